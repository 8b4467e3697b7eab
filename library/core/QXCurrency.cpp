/*
 * Converts money between raw counts, whole units, cents, card integers and German text, and does
 * the arithmetic on it. Results that could leave the 64-bit range go through overflow-checked
 * helpers that throw ERangeError, so an amount never wraps silently. TryParse turns that exception
 * into a false result, and Parse turns false into an EConvertError carrying the text.
 */
#include "library/core/QXCurrency.h"

#include "library/core/QXExceptions.h"
#include "library/core/QXResourceString.h"

#include <limits>

namespace {

QX_RESOURCESTRING(SInvalidCurrency, "QXCurrency", "'%1' ist kein gültiger Währungsbetrag");

// Limited to 18 because 10^18 is the largest power of ten an int64_t can hold.
int64_t Pow10(int decimals) {
  if (decimals < 0 || decimals > 18)
    throw ERangeError();
  int64_t result = 1;
  for (int i = 0; i < decimals; ++i)
    result *= 10;
  return result;
}

int64_t CheckedMul(int64_t a, int64_t b) {
  int64_t result = 0;
  if (__builtin_mul_overflow(a, b, &result))
    throw ERangeError();
  return result;
}

int64_t CheckedAdd(int64_t a, int64_t b) {
  int64_t result = 0;
  if (__builtin_add_overflow(a, b, &result))
    throw ERangeError();
  return result;
}

} // namespace

Currency Currency::FromUnits(int64_t units) {
  return Currency(CheckedMul(units, Scale));
}

Currency Currency::FromCents(int64_t cents) {
  return Currency(CheckedMul(cents, Scale / 100));
}

// Up to four decimals the value is scaled up exactly: 12345 with 2 decimals becomes raw 1234500,
// that is 123,45. Beyond four the surplus digits are divided away, so 1234567 with 6 decimals
// becomes raw 12345.
Currency Currency::FromScaled(int64_t scaled, int decimals) {
  if (decimals <= 4)
    return Currency(CheckedMul(scaled, Pow10(4 - decimals)));
  return Currency(scaled / Pow10(decimals - 4));
}

int64_t Currency::ToScaled(int decimals) const {
  if (decimals <= 4)
    return m_Raw / Pow10(4 - decimals);
  return CheckedMul(m_Raw, Pow10(decimals - 4));
}

QString Currency::ToString(int decimals, bool grouped) const {
  if (decimals < 0)
    decimals = 0;
  if (decimals > 4)
    decimals = 4;
  const bool negative = m_Raw < 0;
  // Work on the magnitude as unsigned so that the minimum value has one too.
  const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(m_Raw) : uint64_t(m_Raw);
  const uint64_t units = magnitude / Scale;
  uint64_t fraction = magnitude % Scale;
  // Drops the digits not asked for without rounding: 5678 at two decimals becomes 56.
  for (int i = decimals; i < 4; ++i)
    fraction /= 10;

  QString digits = QString::number(units);
  if (grouped) {
    // Works from the right so that the positions still to come stay valid: 1234567 becomes
    // 1234.567, then 1.234.567.
    for (int pos = digits.size() - 3; pos > 0; pos -= 3)
      digits.insert(pos, QLatin1Char('.'));
  }
  // The sign depends on the digits left after truncation, so raw -50 at two decimals gives "0,00"
  // and not "-0,00".
  QString text = negative && (units != 0 || fraction != 0) ? QStringLiteral("-") : QString();
  text += digits;
  // Padding restores leading zeros lost in the number: raw 500 gives fraction 5, shown as "05".
  if (decimals > 0)
    text += QLatin1Char(',') + QString::number(fraction).rightJustified(decimals, QLatin1Char('0'));
  return text;
}

bool Currency::TryParse(const QString &input, Currency &value) {
  QString text = input.trimmed();
  if (text.isEmpty())
    return false;
  bool negative = false;
  if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
    negative = text.startsWith(QLatin1Char('-'));
    text.remove(0, 1);
  }
  // A ',' is the decimal mark and '.' groups thousands ("1.234,50"); without a
  // ',' a single '.' is taken as the decimal mark ("12.34").
  int decimalPos = text.lastIndexOf(QLatin1Char(','));
  // A lone '.' is decimal even before three digits: "1.234" gives raw 12340, while "1.234.567" is
  // read as whole units.
  if (decimalPos < 0 && text.count(QLatin1Char('.')) == 1)
    decimalPos = text.indexOf(QLatin1Char('.'));
  QString whole = decimalPos >= 0 ? text.left(decimalPos) : text;
  const QString fractionText = decimalPos >= 0 ? text.mid(decimalPos + 1) : QString();
  whole.remove(QLatin1Char('.'));
  if (whole.isEmpty() && fractionText.isEmpty())
    return false;
  int64_t raw = 0;
  try {
    for (QChar c : whole) {
      if (!c.isDigit())
        return false;
      raw = CheckedAdd(CheckedMul(raw, 10), c.digitValue());
    }
    raw = CheckedMul(raw, Scale);
    int64_t unit = Scale;
    for (QChar c : fractionText) {
      if (!c.isDigit())
        return false;
      // After four digits unit is 0, so further digits are still checked but add nothing.
      unit /= 10;
      raw = CheckedAdd(raw, int64_t(c.digitValue()) * unit); // digits beyond four truncate
    }
  } catch (const ERangeError &) {
    return false;
  }
  // raw was built from digits alone and is not negative here, so negating it cannot overflow.
  // value is assigned only on success and keeps its old content otherwise.
  value = Currency(negative ? -raw : raw);
  return true;
}

Currency Currency::Parse(const QString &text) {
  Currency value;
  if (!TryParse(text, value))
    throw EConvertError(SInvalidCurrency.Load().arg(text));
  return value;
}

Currency Currency::operator+(Currency other) const {
  return Currency(CheckedAdd(m_Raw, other.m_Raw));
}

Currency Currency::operator-(Currency other) const {
  int64_t result = 0;
  if (__builtin_sub_overflow(m_Raw, other.m_Raw, &result))
    throw ERangeError();
  return Currency(result);
}

Currency Currency::operator-() const {
  // The minimum has no positive counterpart in 64 bits.
  if (m_Raw == std::numeric_limits<int64_t>::min())
    throw ERangeError();
  return Currency(-m_Raw);
}

Currency Currency::operator*(int64_t factor) const {
  return Currency(CheckedMul(m_Raw, factor));
}
