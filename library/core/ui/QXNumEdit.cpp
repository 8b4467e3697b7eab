/*
 * Formats amounts held in 1/10000 units and lets the user type them in a line edit. A keystroke
 * passes the validator first, then TakeText turns the text into value and refusal state; in the
 * other direction, SetValue, ClearValue, the format setters and focus changes go through
 * ShowValue, which writes the text. The validator and the edit share the rules in Accepts and
 * ParseNumber. The value keeps its four decimals whatever the display rounds to.
 */
#include "library/core/ui/QXNumEdit.h"

#include <QStringList>
#include <QValidator>

namespace {

constexpr int MaxDecimals = 4; // the grid of Currency

bool IsPlaceholder(QChar c) {
  return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('.') || c == QLatin1Char(',');
}

// Negates after the conversion to unsigned, where even the lowest raw value cannot overflow.
uint64_t Magnitude(Currency value) {
  return value.Raw() < 0 ? uint64_t(0) - uint64_t(value.Raw()) : uint64_t(value.Raw());
}

uint64_t Pow10(int exponent) {
  uint64_t result = 1;
  for (int i = 0; i < exponent; ++i)
    result *= 10;
  return result;
}

// The digits of a magnitude of 1/10000 units, rounded half away from zero to
// `decimals`: the whole part and the fraction as `decimals` digits.
void RoundedParts(uint64_t magnitude, int decimals, uint64_t &whole, QString &fraction) {
  // For 1.2350 (12350) and two decimals the unit is 100: (12350 + 50) / 100 = 124, so whole is 1
  // and fraction "24". With four decimals the unit is 1 and nothing is rounded.
  const int kept = std::min(decimals, MaxDecimals);
  const uint64_t unit = Pow10(MaxDecimals - kept);
  const uint64_t scaled = (magnitude + unit / 2) / unit;
  whole = scaled / Pow10(kept);
  fraction =
      kept > 0 ? QString::number(scaled % Pow10(kept)).rightJustified(kept, QLatin1Char('0')) : QString();
  // Decimals beyond the fourth hold no information and are filled with zeros.
  fraction += QString(decimals - kept, QLatin1Char('0'));
}

// Replaces the span from the first to the last placeholder by the number and keeps the text on
// both sides. With '.' for thousands and ',' for decimals, "#,##0.00 EUR" shows 1234.5678 as
// "1.234,57 EUR". The sign is left to the caller.
QString FormatSection(const QString &section, uint64_t magnitude, const TFormatSettings &settings) {
  int first = -1, last = -1;
  for (int i = 0; i < section.size(); ++i)
    if (IsPlaceholder(section[i])) {
      if (first < 0)
        first = i;
      last = i;
    }
  if (first < 0)
    return section;
  const QString pattern = section.mid(first, last - first + 1);
  const int point = pattern.indexOf(QLatin1Char('.'));
  const QString wholePattern = point >= 0 ? pattern.left(point) : pattern;
  const QString fractionPattern = point >= 0 ? pattern.mid(point + 1) : QString();
  const int minWhole = int(wholePattern.count(QLatin1Char('0')));
  const int minDecimals = int(fractionPattern.count(QLatin1Char('0')));
  const int decimals = minDecimals + int(fractionPattern.count(QLatin1Char('#')));

  uint64_t whole = 0;
  QString fraction;
  RoundedParts(magnitude, decimals, whole, fraction);
  // Takes back the zeros that only a '#' asked for: 1.5 in "0.0##" comes as "500" and ends as "5".
  while (fraction.size() > minDecimals && fraction.endsWith(QLatin1Char('0')))
    fraction.chop(1);
  // Without a '0' before the decimal mark a whole part of zero vanishes: "#.00" shows 0.5 with
  // nothing before the mark. Separators go in from the right, so the positions still to come stay
  // valid.
  QString digits = whole == 0 && minWhole == 0 ? QString() : QString::number(whole);
  digits = digits.rightJustified(minWhole, QLatin1Char('0'));
  if (wholePattern.contains(QLatin1Char(',')))
    for (int pos = int(digits.size()) - 3; pos > 0; pos -= 3)
      digits.insert(pos, settings.ThousandSeparator);
  QString number = digits;
  if (!fraction.isEmpty())
    number += settings.DecimalSeparator + fraction;
  return section.left(first) + number + section.mid(last + 1);
}

// The characters a number is typed with.
bool IsNumberCharacter(QChar c) {
  return c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char(',') ||
         c == QLatin1Char('\'');
}

// Answers Acceptable or Invalid, without Intermediate, so Invalid makes the line edit drop the
// keystroke. Half-typed input must therefore pass as acceptable. The edit owns the validator as
// its child, which keeps m_Edit valid.
class TNumValidator : public QValidator {
public:
  explicit TNumValidator(TQXNumEdit *edit) : QValidator(edit), m_Edit(edit) {}
  State validate(QString &input, int &) const override {
    // Here only the characters are checked; TakeText judges the rules afterwards and marks the
    // text.
    if (m_Edit->KeepRefusedInput())
      return std::all_of(input.begin(), input.end(), IsNumberCharacter) ? Acceptable : Invalid;
    return m_Edit->Accepts(input) ? Acceptable : Invalid;
  }

private:
  TQXNumEdit *m_Edit;
};

} // namespace

QString FormatDisplayValue(const QString &format, Currency value, const TFormatSettings &settings) {
  const QStringList sections = format.split(QLatin1Char(';'));
  const uint64_t magnitude = Magnitude(value);
  // A negative section brings its own sign: "0.00;(0.00)" shows -1.5 in brackets without a '-'. A
  // missing or empty section falls back to the first.
  if (value < Currency() && sections.size() > 1 && !sections[1].isEmpty())
    return FormatSection(sections[1], magnitude, settings);
  if (value == Currency() && sections.size() > 2 && !sections[2].isEmpty())
    return FormatSection(sections[2], magnitude, settings);
  const QString text = FormatSection(sections[0], magnitude, settings);
  // No sign for a value that rounds to zero.
  const bool showsDigit =
      std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() && c != '0'; });
  // In "0.00", -0.004 (raw -40) rounds to zero and loses its sign, while -0.005 rounds to 0.01 and
  // keeps it.
  return value < Currency() && showsDigit ? QLatin1Char('-') + text : text;
}

TQXNumEdit::TQXNumEdit(QWidget *parent) : QLineEdit(parent) {
  setValidator(new TNumValidator(this));
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // textEdited comes from user edits only, not from setText, so the formatted text that ShowValue
  // writes is not parsed back.
  connect(this, &QLineEdit::textEdited, this, [this] { TakeText(); });
}

void TQXNumEdit::SetIntegersOnly(bool value) {
  if (value == m_IntegersOnly)
    return;
  m_IntegersOnly = value;
  ShowValue();
}

void TQXNumEdit::SetDisplayFormat(const QString &value) {
  if (value == m_DisplayFormat)
    return;
  m_DisplayFormat = value;
  ShowValue();
}

// The bounds apply to input from now on; a value already held is neither clipped nor checked, and
// SetValue does not look at them.
void TQXNumEdit::SetMinValue(Currency value) {
  m_MinValue = value;
}

void TQXNumEdit::SetMaxValue(Currency value) {
  m_MaxValue = value;
}

void TQXNumEdit::SetFormatSettings(const TFormatSettings &value) {
  if (value == m_FormatSettings)
    return;
  m_FormatSettings = value;
  ShowValue();
}

void TQXNumEdit::SetKeepRefusedInput(bool value) {
  m_KeepRefusedInput = value;
}

void TQXNumEdit::SetValue(Currency value) {
  // The value shown as it would be shown again: nothing to do.
  if (m_HasValue && value == m_Value && m_Refusal == TNumEditRefusal::nrNone && text() == m_ShownText)
    return;
  m_Value = value;
  m_HasValue = true;
  // The refusal must be gone before ShowValue, which leaves the text alone while one stands.
  SetRefusal(TNumEditRefusal::nrNone);
  ShowValue();
}

void TQXNumEdit::ClearValue() {
  m_Value = Currency();
  m_HasValue = false;
  SetRefusal(TNumEditRefusal::nrNone);
  ShowValue();
}

// For whole numbers the decimal mark itself is refused, so it cannot be typed even where it would
// add nothing, as in "5,".
bool TQXNumEdit::Parse(const QString &input, Currency &value) const {
  return ParseNumber(input, value) && !(m_IntegersOnly && input.contains(m_FormatSettings.DecimalSeparator));
}

// Reads the plain form without thousands separators. With ',' as the mark, "-12,5" gives 12 *
// 10000 = 120000, then 5 * 1000, so raw -125000. One side of the mark may be empty, but not both;
// on failure `value` stays untouched.
bool TQXNumEdit::ParseNumber(const QString &input, Currency &value) const {
  QString text = input;
  const bool negative = text.startsWith(QLatin1Char('-'));
  if (negative)
    text.remove(0, 1);
  const int point = text.indexOf(m_FormatSettings.DecimalSeparator);
  const QString whole = point >= 0 ? text.left(point) : text;
  const QString fraction = point >= 0 ? text.mid(point + 1) : QString();
  if (whole.isEmpty() && fraction.isEmpty())
    return false;
  // Fourteen whole digits and four decimals stay below 10^18, so the 64-bit sum cannot overflow.
  if (fraction.size() > MaxDecimals || whole.size() > 14)
    return false;
  int64_t raw = 0;
  for (QChar c : whole) {
    if (!c.isDigit())
      return false;
    raw = raw * 10 + c.digitValue();
  }
  raw *= Currency::Scale;
  int64_t unit = Currency::Scale;
  for (QChar c : fraction) {
    if (!c.isDigit())
      return false;
    unit /= 10;
    raw += c.digitValue() * unit;
  }
  value = Currency::FromRaw(negative ? -raw : raw);
  return true;
}

// Judges text that may still grow. With a range of 10 to 50, "1" passes because "12" may follow,
// while "51" is refused. A lone "-" passes where negative values are possible, though it gives no
// value yet.
bool TQXNumEdit::Accepts(const QString &text) const {
  if (text.isEmpty())
    return true;
  const bool negativeAllowed = !HasRange() || m_MinValue < Currency();
  if (text == QLatin1String("-"))
    return negativeAllowed;
  Currency value;
  if (!Parse(text, value) || (value < Currency() && !negativeAllowed))
    return false;
  // More digits only move a value further from zero: one past a bound stays past it.
  return !HasRange() || (value <= m_MaxValue && (value >= Currency() || value >= m_MinValue));
}

// Judges the text as a finished number, so in a range of 10 to 50 a "1" is below the minimum here.
// Decimals count by value: "5,0" still is a whole number. The first broken rule wins.
TNumEditRefusal TQXNumEdit::RefusalOf(const QString &text) const {
  Currency value;
  if (text.isEmpty())
    return TNumEditRefusal::nrNone;
  if (!ParseNumber(text, value))
    return TNumEditRefusal::nrNoNumber;
  if (m_IntegersOnly && value.Raw() % Currency::Scale != 0)
    return TNumEditRefusal::nrWholeUnits;
  if (HasRange() && value < m_MinValue)
    return TNumEditRefusal::nrBelowMin;
  if (HasRange() && value > m_MaxValue)
    return TNumEditRefusal::nrAboveMax;
  return TNumEditRefusal::nrNone;
}

void TQXNumEdit::SetRefusal(TNumEditRefusal refusal) {
  if (refusal == m_Refusal)
    return;
  m_Refusal = refusal;
  setStyleSheet(refusal == TNumEditRefusal::nrNone ? QString()
                                                   : QStringLiteral("QLineEdit { color: #c00000; }"));
}

void TQXNumEdit::TakeText() {
  Currency value;
  if (m_KeepRefusedInput) {
    SetRefusal(RefusalOf(text()));
    // An empty text breaks no rule yet is no number, so the refusal alone cannot tell whether
    // there is a value.
    m_HasValue = m_Refusal == TNumEditRefusal::nrNone && ParseNumber(text(), value);
  } else {
    m_HasValue = Parse(text(), value);
  }
  m_Value = m_HasValue ? value : Currency();
}

// Writes no thousands separators, since ParseNumber would reject them when the user goes on
// typing.
QString TQXNumEdit::EditText() const {
  if (!m_HasValue)
    return QString();
  QString format = QStringLiteral("0");
  // Whole numbers only restricts typing; a value set with decimals shows them.
  if (!m_IntegersOnly || m_Value.Raw() % Currency::Scale != 0)
    format += QStringLiteral(".####");
  return FormatDisplayValue(format, m_Value, m_FormatSettings);
}

void TQXNumEdit::ShowValue() {
  if (m_Refusal != TNumEditRefusal::nrNone)
    return; // refused input stays as it was typed
  if (!m_HasValue)
    m_ShownText.clear();
  else if (hasFocus() || m_DisplayFormat.isEmpty())
    m_ShownText = EditText();
  else
    m_ShownText = FormatDisplayValue(m_DisplayFormat, m_Value, m_FormatSettings);
  setText(m_ShownText);
}

void TQXNumEdit::focusInEvent(QFocusEvent *event) {
  QLineEdit::focusInEvent(event);
  ShowValue();
  // Sent after the text has changed to its editing form, so a handler already sees the plain
  // number.
  emit entered();
}

void TQXNumEdit::focusOutEvent(QFocusEvent *event) {
  QLineEdit::focusOutEvent(event);
  // The focus is gone by now, so the text takes the display format again.
  ShowValue();
}
