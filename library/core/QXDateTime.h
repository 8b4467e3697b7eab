#pragma once

// TDateTime as in the original: days since 30.12.1899, the fraction being the
// time of day. Texts use the German conventions regardless of the process locale.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

struct TDateTime {
  double Value = 0.0;

  constexpr TDateTime() = default;
  constexpr explicit TDateTime(double value) : Value(value) {}
  constexpr auto operator<=>(const TDateTime &) const = default;
};

// Encoding and decoding; EncodeDate/EncodeTime throw EConvertError on an invalid
// date or time, the Try forms answer false.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
bool TryEncodeDate(int year, int month, int day, TDateTime &result);
bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime &result);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond);
void DecodeDate(TDateTime value, int &year, int &month, int &day);
void DecodeTime(TDateTime value, int &hour, int &minute, int &second, int &millisecond);
int DayOfWeek(TDateTime value); // 1 = Sunday .. 7 = Saturday, as the original

TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

TDateTime Now();
TDateTime Date();

TDateTime FromQDateTime(const QDateTime &value);
TDateTime FromQDate(const QDate &value);
QDateTime ToQDateTime(TDateTime value);
QDate ToQDate(TDateTime value);
QTime ToQTime(TDateTime value);

// FormatDateTime with the original's format letters: d dd ddd dddd ddddd dddddd,
// m mm mmm mmmm (minutes after h), yy yyyy, h hh, n nn, s ss, z zzz, am/pm,
// c (short date and long time), t tt, "/" and ":" separators, '...' and "..." literals.
QString FormatDateTime(const QString &format, TDateTime value);
QString DateToStr(TDateTime value);     // "dd.mm.yyyy"
QString TimeToStr(TDateTime value);     // "hh:nn:ss"
QString DateTimeToStr(TDateTime value); // "dd.mm.yyyy hh:nn:ss", time left out at midnight
// Parses German date and time texts ("1.2.2009", "01.02.2009 13:45", "13:45:10"); throws EConvertError.
TDateTime StrToDate(const QString &text);
TDateTime StrToTime(const QString &text);
TDateTime StrToDateTime(const QString &text);
bool TryStrToDate(const QString &text, TDateTime &value);
bool TryStrToTime(const QString &text, TDateTime &value);
bool TryStrToDateTime(const QString &text, TDateTime &value);

// German month and day names.
QString LongMonthName(int month);  // 1..12
QString ShortMonthName(int month); // 1..12
QString LongDayName(int day);      // 1 = Sunday
QString ShortDayName(int day);     // 1 = Sunday
