/*
 * Derives year and quarter bounds, day and week numbers and minute counts from a TDateTime, and
 * formats minute counts as text. The date functions decode the value and encode a new one, which
 * drops the time of day.
 */
#include "library/core/QXDateUtils.h"

#include "library/core/QXStrUtils.h"

#include <QLocale>

#include <cmath>
#include <limits>
#include <utility>

namespace {

int YearOf(TDateTime date) {
  int year = 0, month = 0, day = 0;
  DecodeDate(date, year, month, day);
  return year;
}

// Hours toward zero, padded to two characters, with a "-" for negative values
// whose hour part has none.
QString HourPart(int minutes) {
  // -30 minutes divide to 0 hours, which has no sign of its own, hence "-00"; -90 gives "-1" by
  // itself.
  const QString hours = PadString(QString::number(minutes / 60), 2, paRightAligned, QStringLiteral("0"));
  return minutes < 0 && minutes / 60 == 0 ? QLatin1Char('-') + hours : hours;
}

QString TwoDigits(int value) {
  return PadString(QString::number(value), 2, paRightAligned, QStringLiteral("0"));
}

} // namespace

TDateTime StartOfYear(TDateTime date) {
  return EncodeDate(YearOf(date), 1, 1);
}

TDateTime EndOfYear(TDateTime date) {
  return EncodeDate(YearOf(date), 12, 31);
}

TDateTime StartOfQuarter(TDateTime date) {
  int year = 0, month = 0, day = 0;
  DecodeDate(date, year, month, day);
  // Integer division finds the quarter: August gives 7 / 3 * 3 + 1 = 7, so 1 July.
  return EncodeDate(year, (month - 1) / 3 * 3 + 1, 1);
}

int DayOfYear(TDateTime date) {
  return ToQDate(date).dayOfYear();
}

int WeekOfYear(TDateTime date) {
  return ToQDate(date).weekNumber();
}

int CardYearToYear(uint8_t cardYear) {
  return (cardYear & 0x7F) + (cardYear <= 80 ? 2000 : 1900);
}

QString MinutesToTimeText(int minutes) {
  return HourPart(minutes) + QLatin1Char(':') + TwoDigits(std::abs(minutes % 60));
}

QString MinutesToDecimalText(int minutes) {
  // 5 minutes give 8.33, so 8 hundredths; 59 give 98, so rounding never reaches 100.
  const int hundredths = int(std::lround(std::abs(minutes % 60) * 100 / 60.0));
  return HourPart(minutes) + QLatin1Char(',') + TwoDigits(hundredths);
}

QChar SystemDateSeparator() {
  const QLocale locale;
  const QChar dot = QLatin1Char('.');
  if (locale.language() == QLocale::C)
    return dot;
  // The character after the first field of the format ("dd.MM.yy", "M/d/yy").
  const QString format = locale.dateFormat(QLocale::ShortFormat);
  qsizetype end = 0;
  while (end < format.size() && format[end].isLetter())
    ++end;
  if (end == 0 || end == format.size() || format[end].isSpace() || format[end] == QLatin1Char('\''))
    return dot;
  return format[end];
}

int DateTimeToMinutes(TDateTime date) {
  // Rejects values that would not survive the integer conversions below. The extra day of slack
  // leaves the exact limit to the final range test.
  if (!std::isfinite(date.Value) ||
      std::fabs(date.Value) > double(std::numeric_limits<int>::max()) / 1440.0 + 1)
    return 0;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  DecodeTime(date, hour, minute, second, millisecond);
  // 1.9999999999 decodes as 00:00 of day 2, so the day must come from the same rounding; the
  // truncated 1 would lose 1440 minutes.
  const auto days = int64_t(FromQDate(ToQDate(date)).Value); // whole days after rounding the time
  const int64_t minutes = days * 1440 + hour * 60 + minute;
  return std::in_range<int>(minutes) ? int(minutes) : 0;
}
