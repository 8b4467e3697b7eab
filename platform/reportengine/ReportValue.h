#pragma once

// Values of report expressions: null, numbers, texts, truth values and
// date-times, carried in a QVariant, with the conversions and the number and
// date texts that templates use.
//
// Date-times are wall-clock times: the engine keeps them as QDateTime in UTC
// spec (no time-zone arithmetic is ever applied to them), whatever spec they
// arrive with.
#include <QChar>
#include <QDateTime>
#include <QString>
#include <QVariant>

struct TReportFormatSettings {
  QChar DecimalSeparator = QLatin1Char('.');
  QChar ThousandSeparator = QLatin1Char(',');
};

// A wall-clock date-time value.
QVariant ReportDateTime(const QDate &date, const QTime &time = QTime(0, 0));

bool IsReportNull(const QVariant &value);
bool IsReportNumber(const QVariant &value);
bool IsReportDateTime(const QVariant &value);

// The value as a number: numbers as they are, null and the empty text 0, truth
// values 1 and 0, texts written with "." or the decimal separator. EReportError
// for anything else.
double ReportToNumber(const QVariant &value, const TReportFormatSettings &settings);
// The value as a wall-clock date-time: date-times and dates, texts in ISO form
// ("2024-01-31", "2024-01-31T10:05:00.000", "2024-01-31 10:05") or German form
// ("31.01.2024", "31.01.2024 10:05:00"), numbers as days since 30.12.1899.
// EReportError for anything else; null gives an invalid date-time.
QDateTime ReportToDateTime(const QVariant &value);
// The value as a truth value: truth values, numbers other than 0, the texts
// "True"/"False" in any case. EReportError for anything else.
bool ReportToBool(const QVariant &value, const TReportFormatSettings &settings);
// The text a template shows for the value: null as "", whole numbers without
// decimals, other numbers with up to 15 significant digits, date-times as
// "dd.mm.yyyy hh:nn:ss" (the time left out at midnight), truth values as
// "True"/"False".
QString ReportToText(const QVariant &value, const TReportFormatSettings &settings);

// A number by a format of "0" (digit), "#" (digit when needed), "." (decimal
// point), "," (thousands separator), text in quotes, any other character
// before or after the digits; up to three sections "positive;negative;zero".
// Rounds half away from zero on the decimal value. An empty format gives the
// general text of the number.
QString FormatReportFloat(const QString &format, double value, const TReportFormatSettings &settings);

// A date-time by a format of d, dd, m, mm (minutes after h), yy, yyyy, h, hh,
// n, nn, s, ss, z, zzz, "/" (the date separator "."), ":" and text in quotes.
QString FormatReportDateTime(const QString &format, const QDateTime &value);
