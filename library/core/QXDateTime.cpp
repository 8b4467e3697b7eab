/*
 * Converts between day-count doubles, calendar fields, Qt types and German texts. Split is the
 * shared core: it rounds a value to whole milliseconds and carries a full day over, so the
 * decoders, DayOfWeek and the Qt conversions agree on the date and time. The encoders subtract the
 * time of day when the day number is negative, and Split undoes that by taking the absolute
 * fraction. FormatDateTime walks a format string on top of the decoders; the parsers match a
 * pattern, then leave range checks to the Try encoders.
 */
#include "library/core/QXDateTime.h"

#include "library/core/QXExceptions.h"

#include <QRegularExpression>
#include <cmath>

namespace {

constexpr double MsPerDay = 86400000.0;
// Day 0; 31.12.1899 is 1, 01.01.1900 is 2 and 29.12.1899 is -1.
const QDate BaseDate(1899, 12, 30);

const char *const LongMonths[] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                  "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
const char *const ShortMonths[] = {"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun",
                                   "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
const char *const LongDays[] = {"Sonntag",    "Montag",  "Dienstag", "Mittwoch",
                                "Donnerstag", "Freitag", "Samstag"};
const char *const ShortDays[] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};

// Whole days and milliseconds of the day; negative values count days backwards
// with a positive time of day, as in the original.
void Split(TDateTime value, qint64 &days, qint64 &ms) {
  // Truncation goes toward zero, so -1.25 gives day -1 and 0.25 * 86400000 = 21600000 ms, which is
  // 06:00 on 29.12.1899.
  days = qint64(std::trunc(value.Value));
  ms = qint64(std::llround(std::fabs(value.Value - double(days)) * MsPerDay));
  // Rounding can reach a full day: 1.9999999999 gives 86400000 ms. The carry turns that into day 2
  // with 0 ms, and moves a negative value one day further back; without it the hour would decode
  // as 24.
  if (ms >= qint64(MsPerDay)) {
    ms -= qint64(MsPerDay);
    days += value.Value < 0 ? -1 : 1;
  }
}

QString Two(int v) {
  return QString::number(v).rightJustified(2, QLatin1Char('0'));
}

} // namespace

bool TryEncodeDate(int year, int month, int day, TDateTime &result) {
  if (year < 1 || year > 9999)
    return false;
  // QDate rejects days the month lacks, such as 31.4. or 29.2. outside a leap year. On failure the
  // result is left unchanged.
  const QDate date(year, month, day);
  if (!date.isValid())
    return false;
  result = TDateTime(double(BaseDate.daysTo(date)));
  return true;
}

bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime &result) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
      millisecond > 999)
    return false;
  // 06:00 gives 21600000 / 86400000 = 0.25. The range check keeps the fraction at least 0 and
  // below 1, so it cannot push a day number into the next day.
  result = TDateTime((((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / MsPerDay);
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime result;
  if (!TryEncodeDate(year, month, day, result))
    throw EConvertError(QStringLiteral("Ungültiges Argument für Datumskodierung"));
  return result;
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
  TDateTime result;
  if (!TryEncodeTime(hour, minute, second, millisecond, result))
    throw EConvertError(QStringLiteral("Ungültiges Argument für Zeitkodierung"));
  return result;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  const TDateTime date = EncodeDate(year, month, day);
  const TDateTime time = EncodeTime(hour, minute, second, millisecond);
  // Before day 0 the fraction has to move away from zero: day -1 at 06:00 becomes -1.25, whose
  // whole part is still -1. Adding would give -0.75, which decodes as day 0 at 18:00.
  return TDateTime(date.Value >= 0 ? date.Value + time.Value : date.Value - time.Value);
}

void DecodeDate(TDateTime value, int &year, int &month, int &day) {
  qint64 days = 0, ms = 0;
  Split(value, days, ms);
  const QDate date = BaseDate.addDays(days);
  year = date.year();
  month = date.month();
  day = date.day();
}

void DecodeTime(TDateTime value, int &hour, int &minute, int &second, int &millisecond) {
  qint64 days = 0, ms = 0;
  Split(value, days, ms);
  millisecond = int(ms % 1000);
  ms /= 1000;
  second = int(ms % 60);
  ms /= 60;
  minute = int(ms % 60);
  hour = int(ms / 60);
}

int DayOfWeek(TDateTime value) {
  qint64 days = 0, ms = 0;
  Split(value, days, ms);
  // Qt counts Monday as 1 and Sunday as 7; the remainder turns 7 into 0, so Sunday becomes 1 and
  // Saturday 6 + 1 = 7.
  return BaseDate.addDays(days).dayOfWeek() % 7 + 1;
}

TDateTime DateOf(TDateTime value) {
  return TDateTime(std::trunc(value.Value));
}

// The absolute value keeps the time positive before day 0: -1.25 gives 0.25. This is the raw
// fraction, without Split's rounding to milliseconds.
TDateTime TimeOf(TDateTime value) {
  return TDateTime(std::fabs(value.Value - std::trunc(value.Value)));
}

TDateTime FromQDate(const QDate &value) {
  return TDateTime(double(BaseDate.daysTo(value)));
}

TDateTime FromQDateTime(const QDateTime &value) {
  const QTime time = value.time();
  const double fraction = time.msecsSinceStartOfDay() / MsPerDay;
  const double days = double(BaseDate.daysTo(value.date()));
  return TDateTime(days >= 0 ? days + fraction : days - fraction);
}

QDate ToQDate(TDateTime value) {
  qint64 days = 0, ms = 0;
  Split(value, days, ms);
  return BaseDate.addDays(days);
}

QTime ToQTime(TDateTime value) {
  qint64 days = 0, ms = 0;
  Split(value, days, ms);
  return QTime::fromMSecsSinceStartOfDay(int(ms));
}

QDateTime ToQDateTime(TDateTime value) {
  return QDateTime(ToQDate(value), ToQTime(value));
}

TDateTime Now() {
  return FromQDateTime(QDateTime::currentDateTime());
}

TDateTime Date() {
  return FromQDate(QDate::currentDate());
}

QString LongMonthName(int month) {
  return month >= 1 && month <= 12 ? QString::fromUtf8(LongMonths[month - 1]) : QString();
}
QString ShortMonthName(int month) {
  return month >= 1 && month <= 12 ? QString::fromUtf8(ShortMonths[month - 1]) : QString();
}
QString LongDayName(int day) {
  return day >= 1 && day <= 7 ? QString::fromUtf8(LongDays[day - 1]) : QString();
}
QString ShortDayName(int day) {
  return day >= 1 && day <= 7 ? QString::fromUtf8(ShortDays[day - 1]) : QString();
}

QString FormatDateTime(const QString &format, TDateTime value) {
  int year, month, day, hour, minute, second, ms;
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, minute, second, ms);
  const QString f = format.isEmpty() ? QStringLiteral("c") : format;
  QString out;
  // Set by an hour run and cleared by a year, month, minute or second run; while it is set, m and
  // mm mean minutes. Separators leave it alone, so "hh:mm" prints minutes and "dd.mm" the month.
  bool lastWasHour = false;
  // Looked up ahead of the loop because the hour usually stands before the marker that switches it
  // to the 12-hour clock.
  bool useAmPm = f.contains(QLatin1String("am/pm"), Qt::CaseInsensitive);
  const int n = int(f.size());
  int i = 0;
  // Length of the run of one letter starting at i, in either case; c has to be passed in lower
  // case to match.
  auto run = [&](QChar c) {
    int count = 0;
    while (i + count < n && f[i + count].toLower() == c)
      ++count;
    return count;
  };
  while (i < n) {
    const QChar c = f[i];
    const QChar lc = c.toLower();
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      // Without a closing quote the rest of the format is literal text; i then passes n and ends
      // the loop.
      const int end = int(f.indexOf(c, i + 1));
      const int stop = end < 0 ? n : end;
      out += f.mid(i + 1, stop - i - 1);
      i = stop + 1;
      continue;
    }
    // Has to be consumed as a whole, or its m letters would be read as month or minute.
    if (f.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
      out += hour < 12 ? QStringLiteral("am") : QStringLiteral("pm");
      i += 5;
      continue;
    }
    if (lc == QLatin1Char('c')) {
      // The formats passed to nested calls contain no c, no t and no run of five d, so the
      // recursion ends after one level.
      out += FormatDateTime(QStringLiteral("dd.mm.yyyy"), value);
      if (TimeOf(value).Value != 0)
        out += QLatin1Char(' ') + FormatDateTime(QStringLiteral("hh:nn:ss"), value);
      ++i;
      continue;
    }
    if (lc == QLatin1Char('y')) {
      const int count = run(lc);
      out += count <= 2 ? Two(year % 100) : QString::number(year).rightJustified(4, QLatin1Char('0'));
      i += count;
      lastWasHour = false;
      continue;
    }
    if (lc == QLatin1Char('m')) {
      const int count = run(lc);
      if (lastWasHour && count <= 2) {
        out += count == 1 ? QString::number(minute) : Two(minute);
      } else {
        switch (count) {
        case 1:
          out += QString::number(month);
          break;
        case 2:
          out += Two(month);
          break;
        case 3:
          out += ShortMonthName(month);
          break;
        default:
          out += LongMonthName(month);
          break;
        }
      }
      i += count;
      lastWasHour = false;
      continue;
    }
    if (lc == QLatin1Char('d')) {
      const int count = run(lc);
      switch (count) {
      case 1:
        out += QString::number(day);
        break;
      case 2:
        out += Two(day);
        break;
      case 3:
        out += ShortDayName(DayOfWeek(value));
        break;
      case 4:
        out += LongDayName(DayOfWeek(value));
        break;
      case 5:
        out += FormatDateTime(QStringLiteral("dd.mm.yyyy"), value);
        break;
      default:
        out += FormatDateTime(QStringLiteral("dddd, d. mmmm yyyy"), value);
        break;
      }
      i += count;
      continue;
    }
    if (lc == QLatin1Char('h')) {
      const int count = run(lc);
      int h = hour;
      if (useAmPm) {
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        h = hour % 12;
        if (h == 0)
          h = 12;
      }
      out += count == 1 ? QString::number(h) : Two(h);
      i += count;
      lastWasHour = true;
      continue;
    }
    if (lc == QLatin1Char('n')) {
      const int count = run(lc);
      out += count == 1 ? QString::number(minute) : Two(minute);
      i += count;
      lastWasHour = false;
      continue;
    }
    if (lc == QLatin1Char('s')) {
      const int count = run(lc);
      out += count == 1 ? QString::number(second) : Two(second);
      i += count;
      lastWasHour = false;
      continue;
    }
    if (lc == QLatin1Char('z')) {
      const int count = run(lc);
      out += count == 1 ? QString::number(ms) : QString::number(ms).rightJustified(3, QLatin1Char('0'));
      i += count;
      continue;
    }
    if (lc == QLatin1Char('t')) {
      const int count = run(lc);
      // The nested call looks at its own format, so these times stay on the 24-hour clock even
      // when the outer format contains am/pm.
      out += FormatDateTime(count == 1 ? QStringLiteral("hh:nn") : QStringLiteral("hh:nn:ss"), value);
      i += count;
      continue;
    }
    if (c == QLatin1Char('/')) {
      out += QLatin1Char('.');
      ++i;
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

QString DateToStr(TDateTime value) {
  return FormatDateTime(QStringLiteral("dd.mm.yyyy"), value);
}

QString TimeToStr(TDateTime value) {
  return FormatDateTime(QStringLiteral("hh:nn:ss"), value);
}

QString DateTimeToStr(TDateTime value) {
  return FormatDateTime(QStringLiteral("c"), value);
}

bool TryStrToDate(const QString &text, TDateTime &value) {
  // The year may be left out but not the second dot: "1.2." means the current year. A three-digit
  // year does not match.
  static const QRegularExpression pattern(
      QStringLiteral("^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{2}|\\d{4})?\\s*$"));
  const auto match = pattern.match(text);
  if (!match.hasMatch())
    return false;
  int year = match.captured(3).isEmpty() ? QDate::currentDate().year() : match.captured(3).toInt();
  // Goes by the digits typed, not the value: "49" becomes 2049 and "50" becomes 1950, while "0049"
  // stays year 49.
  if (match.captured(3).size() == 2)
    year += year < 50 ? 2000 : 1900; // the original's two-digit window
  return TryEncodeDate(year, match.captured(2).toInt(), match.captured(1).toInt(), value);
}

bool TryStrToTime(const QString &text, TDateTime &value) {
  static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*$"));
  const auto match = pattern.match(text);
  if (!match.hasMatch())
    return false;
  // Missing seconds are an empty capture, which toInt reads as 0. The pattern admits "25:00";
  // TryEncodeTime refuses it.
  return TryEncodeTime(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(), 0,
                       value);
}

bool TryStrToDateTime(const QString &text, TDateTime &value) {
  const QString trimmed = text.trimmed();
  const int space = int(trimmed.indexOf(QLatin1Char(' ')));
  if (space < 0) {
    // A text without a space is one half alone: with a colon a time on day 0, otherwise a date at
    // midnight.
    if (trimmed.contains(QLatin1Char(':')))
      return TryStrToTime(trimmed, value);
    return TryStrToDate(trimmed, value);
  }
  TDateTime date, time;
  if (!TryStrToDate(trimmed.left(space), date) || !TryStrToTime(trimmed.mid(space + 1), time))
    return false;
  value = TDateTime(date.Value >= 0 ? date.Value + time.Value : date.Value - time.Value);
  return true;
}

namespace {
TDateTime ParseOrThrow(bool (*parse)(const QString &, TDateTime &), const QString &text, const char *what) {
  TDateTime value;
  // Both values go into one arg call, so a "%2" inside the given text is not taken for a
  // placeholder.
  if (!parse(text, value))
    throw EConvertError(QStringLiteral("'%1' ist kein gültiges %2").arg(text, QString::fromUtf8(what)));
  return value;
}
} // namespace

TDateTime StrToDate(const QString &text) {
  return ParseOrThrow(TryStrToDate, text, "Datum");
}
TDateTime StrToTime(const QString &text) {
  return ParseOrThrow(TryStrToTime, text, "Zeit");
}
TDateTime StrToDateTime(const QString &text) {
  return ParseOrThrow(TryStrToDateTime, text, "Datum und Zeit");
}
