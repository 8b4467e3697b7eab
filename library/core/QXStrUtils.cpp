/*
 * Pads, splits, converts and quotes short texts. The field functions walk a separated list from
 * its start, with ReadField consuming one field per step and handing its end position to the next.
 * The conversions raise EConvertError with a translated message when the input does not fit.
 */
#include "library/core/QXStrUtils.h"

#include "library/core/QXExceptions.h"
#include "library/core/QXResourceString.h"

#include <QRegularExpression>
#include <cmath>

namespace {

QX_RESOURCESTRING(SInvalidInteger, "QXStrUtils", "'%1' ist kein gültiger Integerwert");
QX_RESOURCESTRING(SInvalidBoolean, "QXStrUtils", "'%1' ist kein gültiger boolescher Wert");

} // namespace

QString RepeatString(const QString &pattern, int count) {
  if (pattern.isEmpty() || count <= 0)
    return QString();
  // Rounds the number of repeats up, then cuts: "ab" for count 5 is repeated (5 + 1) / 2 = 3 times
  // and cut to "ababa".
  return pattern.repeated((count + pattern.size() - 1) / pattern.size()).left(count);
}

QString PadString(const QString &text, int width, int alignment, const QString &fill) {
  const int missing = width - int(text.size());
  if (missing <= 0)
    return text;
  switch (alignment) {
  case paLeftAligned:
    return text + RepeatString(fill, missing);
  case paRightAligned:
    return RepeatString(fill, missing) + text;
  default:
    // Each side starts the pattern anew; with 5 missing, 2 go left and 3 right.
    return RepeatString(fill, missing / 2) + text + RepeatString(fill, missing - missing / 2);
  }
}

namespace {

constexpr QChar Quote = QLatin1Char('"');

// Reads the field that starts at pos and leaves pos on the separator behind it
// (or at the end of the text).
QString ReadField(const QString &text, qsizetype &pos, QChar separator) {
  const qsizetype length = text.size();
  QString value;
  if (pos < length && text[pos] == Quote) {
    // The doubled quote must be tested before the closing one. In "a;""b";c the separator after a
    // is kept, the pair gives one quote, and the quote before the second separator ends the field,
    // leaving a;"b and pos on that separator.
    for (++pos; pos < length; ++pos) {
      if (text[pos] != Quote) {
        value += text[pos];
      } else if (pos + 1 < length && text[pos + 1] == Quote) {
        value += Quote;
        ++pos;
      } else if (pos + 1 == length || text[pos + 1] == separator) {
        ++pos;
        break;
      } else {
        value += Quote; // a lone quote inside the field is an ordinary character
      }
    }
    return value;
  }
  const qsizetype end = text.indexOf(separator, pos);
  const qsizetype stop = end < 0 ? length : end;
  value = text.mid(pos, stop - pos);
  pos = stop;
  return value;
}

} // namespace

QString GetDelimitedField(int index, const QString &text, QChar separator) {
  qsizetype pos = 0;
  // Each round must start behind a separator, so fields before the wanted one are read and
  // discarded. An index below 1 never enters the loop.
  for (int field = 1; field <= index && pos < text.size(); ++field) {
    QString value = ReadField(text, pos, separator);
    if (field == index)
      return value;
    ++pos; // the separator
  }
  return QString();
}

QString GetSemicolonField(int index, const QString &text) {
  return GetDelimitedField(index, text, QLatin1Char(';'));
}

int DigitSum(int64_t value) {
  if (value < 0)
    throw EConvertError(SInvalidInteger.Load().arg(value));
  int sum = 0;
  for (; value > 0; value /= 10)
    sum += int(value % 10);
  return sum;
}

QString BoolToText(bool value) {
  return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool StrToBoolean(const QString &text) {
  // A number (with the German decimal comma) counts as False when 0, else True.
  const QString trimmed = text.trimmed();
  bool isNumber = false;
  const double number = QString(trimmed).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&isNumber);
  if (isNumber && std::isfinite(number) && !trimmed.contains(QLatin1Char('.')))
    return number != 0.0;
  if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
    return true;
  if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
    return false;
  throw EConvertError(SInvalidBoolean.Load().arg(text));
}

QString ShellQuoted(const QString &text) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./:=+,@%-]+$"));
  if (plain.match(text).hasMatch())
    return text;
  // A single quote cannot be escaped inside single quotes, so the word is closed, an escaped quote
  // added and the word reopened: it's becomes 'it'\''s'. An empty text becomes ''.
  return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("'\\''")) +
         QLatin1Char('\'');
}
