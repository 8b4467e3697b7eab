/*
 * Converts report values between types and writes numbers and date-times as text. Number
 * formatting goes in steps: the format is split into sections and parsed, the value is rounded as
 * a string of decimal digits, and the digits are laid into the section that the rounded result
 * selects. Date-times, dates, texts and day numbers are all brought to one wall-clock form. A
 * value with no reading in the wanted type throws EReportError, while null becomes 0, false, an
 * empty text or an invalid date-time. Parsed formats are kept between calls, separately for each
 * thread.
 */
#include "platform/reportengine/ReportValue.h"

#include "platform/reportengine/ReportError.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace {

// UTC has no clock changes, so a valid date and time stays as given; in a local zone 02:30 could
// fall into the hour skipped in spring.
QDateTime Naive(const QDate &date, const QTime &time) {
  return QDateTime(date, time, Qt::UTC);
}

// The decimal digits of |value| rounded half away from zero to `decimals`
// places, taken from its 15 significant digits: the integer digits (at least
// "0") and exactly `decimals` fraction digits.
struct TDecimalDigits {
  std::string Integer;
  std::string Fraction;
  // Asked after rounding: -0.004 at two places is zero, so it takes the zero section and loses its
  // minus sign.
  bool IsZero() const {
    return Integer.find_first_not_of('0') == std::string::npos &&
           Fraction.find_first_not_of('0') == std::string::npos;
  }
};

// Adds one to the number the first `count` digits make; true when it
// carried into a new first digit.
bool RoundUp(std::string &digits, int count) {
  int i = count - 1;
  for (; i >= 0 && digits[size_t(i)] == '9'; --i)
    digits[size_t(i)] = '0';
  if (i >= 0) {
    ++digits[size_t(i)];
    return false;
  }
  // Every digit was a 9, or count is 0: 999 has become 000 and turns into 1000. The number is one
  // digit longer, so the caller must move its decimal point.
  digits.insert(digits.begin(), '1');
  return true;
}

// The first 15 significant digits of |value| rounded half away from zero,
// and the exponent of the first ("d.dddddddddddddde+XX").
int SignificantDigits(double value, std::string &digits) {
  char buffer[800]; // holds the exact decimal expansion of any double
  const auto print = [&](int precision) {
    return std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific,
                         precision)
        .ptr;
  };
  // Sixteen digits, correctly rounded, decide the rounding unless the last
  // is a 5: then only the exact digits tell a half from a rounded one.
  const char *end = print(15);
  // A printed 5 may be a 4 rounded up. With 767 digits any double is exact, so the sixteenth digit
  // is then the true one.
  if (buffer[16] == '5')
    end = print(766);
  const char *e = std::find(static_cast<const char *>(buffer), end, 'e');
  int exponent = 0;
  // from_chars reads a minus but no plus sign, so the plus is skipped.
  std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
  digits.assign(1, buffer[0]);
  // buffer[1] is the point, buffer[2] to buffer[15] are digits 2 to 15, and buffer[16] is the
  // sixteenth, which only decides the rounding.
  digits.append(buffer + 2, buffer + 16);
  if (buffer[16] >= '5' && RoundUp(digits, 15)) {
    // 999999999999999 has become a 1 with 15 zeros; dropping one zero and raising the exponent
    // keeps the length at 15.
    digits.pop_back();
    ++exponent;
  }
  return exponent;
}

TDecimalDigits RoundDecimal(double value, int decimals) {
  std::string digits;
  const int exponent = SignificantDigits(value, digits);
  // The decimal point lies after `point` digits; pad so that every place
  // up to the rounding place exists.
  int point = exponent + 1;
  if (point < 0) {
    // 0.005 has exponent -3, so point is -2 and the digits become 00500...; at two places the
    // third digit, a 5, rounds 00 up to 01.
    digits.insert(0, size_t(-point), '0');
    point = 0;
  }
  const int keep = point + decimals;
  if (int(digits.size()) < keep + 1)
    digits.append(size_t(keep + 1) - digits.size(), '0');
  const bool roundUp = keep >= 0 && digits[size_t(keep)] >= '5';
  digits.resize(size_t(std::max(keep, 0)));
  // A carry adds a digit in front: 9.996 at two places goes from 999 to 1000, and the point moves
  // from 1 to 2, giving 10.00.
  if (roundUp && RoundUp(digits, keep))
    ++point;
  const size_t integerEnd = std::min(size_t(point), digits.size());
  const size_t first = std::min(digits.find_first_not_of('0'), integerEnd);
  TDecimalDigits result;
  result.Integer = first < integerEnd ? digits.substr(first, integerEnd - first) : std::string(1, '0');
  result.Fraction = digits.substr(integerEnd);
  return result;
}

QString GeneralNumber(double value, const TReportFormatSettings &settings) {
  // The cast to qint64 needs a finite value in range. From 1e15 on the general form below takes
  // over and writes an exponent, as in 1e+15.
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
    return QString::number(qint64(value));
  // Fifteen digits hide the binary tail: 0.1 + 0.2 prints as 0.3.
  QString text = QString::number(value, 'g', 15);
  text.replace(QLatin1Char('.'), settings.DecimalSeparator);
  return text;
}

// One section of a number format.
struct TNumberPattern {
  QString Prefix;
  QString Suffix;
  int IntegerZeros = 0;   // minimum integer digits
  int FractionZeros = 0;  // minimum fraction digits
  int FractionPlaces = 0; // maximum fraction digits
  bool Thousands = false;
  bool HasDigits = false;
};

// "#,##0.0#" gives IntegerZeros 1, FractionZeros 1, FractionPlaces 2 and Thousands. Text before
// the first digit sign or point goes to the prefix, text after it to the suffix.
TNumberPattern ParsePattern(const QString &section) {
  TNumberPattern pattern;
  bool inFraction = false;
  bool afterDigits = false;
  int zerosSeen = 0; // integer zeros from the first "0" on
  bool firstZero = false;
  for (qsizetype i = 0; i < section.size(); ++i) {
    const QChar c = section[i];
    QString literal;
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      // A quote left open runs to the end of the section.
      const qsizetype end = section.indexOf(c, i + 1);
      literal = section.mid(i + 1, (end < 0 ? section.size() : end) - i - 1);
      i = end < 0 ? section.size() : end;
    } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
      pattern.HasDigits = true;
      if (inFraction) {
        ++pattern.FractionPlaces;
        // The last 0 counts, so "0.0#0" asks for three fraction digits.
        if (c == QLatin1Char('0'))
          pattern.FractionZeros = pattern.FractionPlaces;
      } else {
        if (c == QLatin1Char('0'))
          firstZero = true;
        // Signs after the first 0 count as well, # included: "0##" asks for three integer digits.
        if (firstZero)
          ++zerosSeen;
      }
      continue;
    } else if (c == QLatin1Char('.') && !inFraction && !afterDigits) {
      inFraction = true;
      pattern.HasDigits = true;
      continue;
    } else if (c == QLatin1Char(',') && !afterDigits) {
      pattern.Thousands = true;
      continue;
    } else {
      literal = c;
    }
    if (pattern.HasDigits) {
      afterDigits = true;
      pattern.Suffix += literal;
    } else {
      pattern.Prefix += literal;
    }
  }
  pattern.IntegerZeros = zerosSeen;
  return pattern;
}

QStringList SplitSections(const QString &format) {
  QStringList sections;
  QString current;
  QChar quote;
  // Quotes stay in the section for ParsePattern to remove; here they only keep a semicolon inside
  // them from splitting.
  for (QChar c : format) {
    if (!quote.isNull()) {
      if (c == quote)
        quote = QChar();
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      quote = c;
    } else if (c == QLatin1Char(';')) {
      sections << current;
      current.clear();
      continue;
    }
    current += c;
  }
  // Added even when empty, so callers can rely on a first section.
  sections << current;
  return sections;
}

QString ApplyPattern(const TNumberPattern &pattern, const TDecimalDigits &digits, bool negative,
                     const TReportFormatSettings &settings) {
  // A section of text alone replaces the number, sign included.
  if (!pattern.HasDigits)
    return pattern.Prefix + pattern.Suffix;
  std::string_view integer = digits.Integer;
  // Without a 0 before the point the leading zero goes: 0.5 by "#.00" is ".50".
  if (integer == "0" && pattern.IntegerZeros == 0)
    integer = {};
  const size_t zeros = size_t(std::max(pattern.IntegerZeros - int(integer.size()), 0));
  std::string_view fraction = digits.Fraction;
  // The fraction arrives with FractionPlaces digits; trailing zeros beyond FractionZeros are cut,
  // so 2.5 by "0.0##" stays "2.5".
  while (int(fraction.size()) > pattern.FractionZeros && fraction.back() == '0')
    fraction.remove_suffix(1);
  const size_t count = zeros + integer.size();
  QString text;
  text.reserve(pattern.Prefix.size() + pattern.Suffix.size() +
               qsizetype(count + count / 3 + fraction.size()) + 3);
  if (negative)
    text += QLatin1Char('-');
  text += pattern.Prefix;
  // The integer digits after the zeros the pattern asks for, in groups of three when it asks.
  for (size_t i = 0; i < count; ++i) {
    // Counted from the right, padding zeros included: with 7 digits the separators stand before
    // the second and the fifth, as in 1,234,567.
    if (pattern.Thousands && i > 0 && (count - i) % 3 == 0)
      text += settings.ThousandSeparator;
    text += QLatin1Char(i < zeros ? '0' : integer[i - zeros]);
  }
  if (!fraction.empty()) {
    text += settings.DecimalSeparator;
    text += QLatin1StringView(fraction.data(), qsizetype(fraction.size()));
  }
  // Keeps a format such as "#" from printing nothing for 0.
  if (count == 0 && fraction.empty())
    text += QLatin1Char('0');
  return text + pattern.Suffix;
}

// The sections of a number format.
struct TNumberFormat {
  TNumberPattern Positive;
  std::optional<TNumberPattern> Negative; // when given and not empty
  std::optional<TNumberPattern> Zero;     // when given and not empty
};

// The format parsed, once for each of the last formats used.
const TNumberFormat &ParsedNumberFormat(const QString &format) {
  // The returned reference points into this table and holds only until the same thread asks for a
  // new format, so callers must not keep it. Being per thread, the table needs no lock.
  thread_local QHash<QString, TNumberFormat> formats;
  if (const auto known = formats.constFind(format); known != formats.cend())
    return *known;
  // Starting afresh at 64 entries bounds the memory when formats keep changing.
  if (formats.size() >= 64)
    formats.clear();
  const QStringList sections = SplitSections(format);
  TNumberFormat parsed;
  parsed.Positive = ParsePattern(sections[0]);
  if (sections.size() > 1 && !sections[1].isEmpty())
    parsed.Negative = ParsePattern(sections[1]);
  if (sections.size() > 2 && !sections[2].isEmpty())
    parsed.Zero = ParsePattern(sections[2]);
  return *formats.insert(format, parsed);
}

QString TwoDigits(int value) {
  return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

} // namespace

QVariant ReportDateTime(const QDate &date, const QTime &time) {
  return Naive(date, time);
}

bool IsReportNull(const QVariant &value) {
  return !value.isValid() || value.isNull();
}

bool IsReportNumber(const QVariant &value) {
  // Bool is left out, so that ReportToText writes it as True or False and not as 1 or 0.
  switch (value.typeId()) {
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
  case QMetaType::Long:
  case QMetaType::ULong:
  case QMetaType::Short:
  case QMetaType::UShort:
  case QMetaType::Double:
  case QMetaType::Float:
    return !value.isNull();
  default:
    return false;
  }
}

bool IsReportDateTime(const QVariant &value) {
  return !value.isNull() && (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate);
}

double ReportToNumber(const QVariant &value, const TReportFormatSettings &settings) {
  if (IsReportNull(value))
    return 0;
  if (IsReportNumber(value))
    return value.toDouble();
  if (value.typeId() == QMetaType::Bool)
    return value.toBool() ? 1 : 0;
  if (value.typeId() == QMetaType::QString) {
    QString text = value.toString().trimmed();
    if (text.isEmpty())
      return 0;
    // The point is accepted beside the configured separator. Grouped numbers are refused: with a
    // comma as separator, 1.234,56 becomes 1.234.56 and doesn't parse.
    text.replace(settings.DecimalSeparator, QLatin1Char('.'));
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (ok)
      return number;
  }
  throw EReportError(
      QCoreApplication::translate("ReportEngine", "'%1' ist keine gültige Zahl.").arg(value.toString()));
}

QDateTime ReportToDateTime(const QVariant &value) {
  if (IsReportNull(value))
    return QDateTime();
  switch (value.typeId()) {
  case QMetaType::QDateTime: {
    const QDateTime dateTime = value.toDateTime();
    // The time spec is replaced without converting, so the clock time stays as it arrived.
    return Naive(dateTime.date(), dateTime.time());
  }
  case QMetaType::QDate:
    return Naive(value.toDate(), QTime(0, 0));
  case QMetaType::QString: {
    static const QRegularExpression iso(QStringLiteral(
        R"(^\s*(\d{4})-(\d{1,2})-(\d{1,2})(?:[T ](\d{1,2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,3})\d*)?)?)?\s*$)"));
    static const QRegularExpression german(QStringLiteral(
        R"(^\s*(\d{1,2})\.(\d{1,2})\.(\d{4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,3})\d*)?)?)?\s*$)"));
    const QString text = value.toString();
    QRegularExpressionMatch match = iso.match(text);
    int year = 0, month = 0, day = 0;
    if (match.hasMatch()) {
      year = match.captured(1).toInt();
      month = match.captured(2).toInt();
      day = match.captured(3).toInt();
    } else if ((match = german.match(text)).hasMatch()) {
      day = match.captured(1).toInt();
      month = match.captured(2).toInt();
      year = match.captured(3).toInt();
    }
    if (match.hasMatch()) {
      const QDate date(year, month, day);
      // Missing parts read as 0, so a bare date means midnight. Fraction digits are filled up on
      // the right: .5 is 500 ms, not 5.
      const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(),
                       match.captured(7).leftJustified(3, QLatin1Char('0')).toInt());
      // The pattern lets 2024-02-30 through; QDate refuses it here, and it ends in the error
      // below.
      if (date.isValid() && time.isValid())
        return Naive(date, time);
    }
    break;
  }
  default:
    if (IsReportNumber(value)) {
      const double days = value.toDouble();
      // The bound keeps the milliseconds well inside 64 bits. For example, 45322.5 is 31.01.2024
      // 12:00.
      if (std::isfinite(days) && std::fabs(days) < 3e6) {
        const qint64 ms = std::llround(days * 86400000.0);
        return Naive(QDate(1899, 12, 30), QTime(0, 0)).addMSecs(ms);
      }
    }
  }
  throw EReportError(
      QCoreApplication::translate("ReportEngine", "'%1' ist kein gültiges Datum.").arg(value.toString()));
}

bool ReportToBool(const QVariant &value, const TReportFormatSettings &settings) {
  if (value.typeId() == QMetaType::Bool)
    return value.toBool();
  if (value.typeId() == QMetaType::QString) {
    const QString text = value.toString().trimmed();
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
      return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
      return false;
  }
  // Null and empty text come out false here and the text "1" true; a text that is no number
  // throws.
  return ReportToNumber(value, settings) != 0;
}

QString ReportToText(const QVariant &value, const TReportFormatSettings &settings) {
  if (IsReportNull(value))
    return QString();
  if (IsReportNumber(value))
    return GeneralNumber(value.toDouble(), settings);
  if (value.typeId() == QMetaType::Bool)
    return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
  if (IsReportDateTime(value)) {
    const QDateTime dateTime = ReportToDateTime(value);
    return FormatReportDateTime(dateTime.time() == QTime(0, 0) ? QStringLiteral("dd.mm.yyyy")
                                                               : QStringLiteral("dd.mm.yyyy hh:nn:ss"),
                                dateTime);
  }
  return value.toString();
}

QString FormatReportFloat(const QString &format, double value, const TReportFormatSettings &settings) {
  if (!std::isfinite(value))
    return GeneralNumber(value, settings);
  if (format.isEmpty())
    return GeneralNumber(value, settings);
  const TNumberFormat &parsed = ParsedNumberFormat(format);
  // The section is chosen by the value rounded to the positive section's places: -0.004 by
  // "0.00;(0.00);-" counts as zero and prints "-".
  const TDecimalDigits digits = RoundDecimal(value, parsed.Positive.FractionPlaces);
  if (digits.IsZero() && parsed.Zero)
    return ApplyPattern(*parsed.Zero, RoundDecimal(0, parsed.Zero->FractionPlaces), false, settings);
  // The negative section brings its own sign, so no minus is added: -5 by "0.00;(0.00)" is
  // "(5.00)".
  if (value < 0 && !digits.IsZero() && parsed.Negative)
    return ApplyPattern(*parsed.Negative, RoundDecimal(value, parsed.Negative->FractionPlaces), false,
                        settings);
  return ApplyPattern(parsed.Positive, digits, value < 0 && !digits.IsZero(), settings);
}

QString FormatReportDateTime(const QString &format, const QDateTime &value) {
  if (!value.isValid())
    return QString();
  const QDate date = value.date();
  const QTime time = value.time();
  QString result;
  // Set by h and cleared by the next m: in "hh:mm dd.mm" the first mm is the minutes, the second
  // the month.
  bool afterHour = false;
  qsizetype i = 0;
  // Length of the run of `c` at `i` in either case. It is at least 1 for the character standing
  // there, so the loop below moves on.
  auto run = [&](QChar c) {
    qsizetype n = 0;
    while (i + n < format.size() && format[i + n].toLower() == c)
      ++n;
    return n;
  };
  while (i < format.size()) {
    const QChar c = format[i];
    const QChar lower = c.toLower();
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      const qsizetype end = format.indexOf(c, i + 1);
      result += format.mid(i + 1, (end < 0 ? format.size() : end) - i - 1);
      i = end < 0 ? format.size() : end + 1;
      continue;
    }
    const qsizetype n = run(lower);
    if (lower == QLatin1Char('d')) {
      result += n >= 2 ? TwoDigits(date.day()) : QString::number(date.day());
    } else if (lower == QLatin1Char('m')) {
      const int part = afterHour ? time.minute() : date.month();
      result += n >= 2 ? TwoDigits(part) : QString::number(part);
      afterHour = false;
    } else if (lower == QLatin1Char('y')) {
      result += n >= 3 ? QString::number(date.year()).rightJustified(4, QLatin1Char('0'))
                       : TwoDigits(date.year() % 100);
    } else if (lower == QLatin1Char('h')) {
      result += n >= 2 ? TwoDigits(time.hour()) : QString::number(time.hour());
      afterHour = true;
    } else if (lower == QLatin1Char('n')) {
      result += n >= 2 ? TwoDigits(time.minute()) : QString::number(time.minute());
    } else if (lower == QLatin1Char('s')) {
      result += n >= 2 ? TwoDigits(time.second()) : QString::number(time.second());
    } else if (lower == QLatin1Char('z')) {
      result += n >= 3 ? QString::number(time.msec()).rightJustified(3, QLatin1Char('0'))
                       : QString::number(time.msec());
    } else if (c == QLatin1Char('/')) {
      result += QString(n, QLatin1Char('.'));
    } else {
      result += QString(n, c);
    }
    i += n;
  }
  return result;
}
