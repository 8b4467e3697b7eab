#pragma once

// Date helpers for years, quarters, week numbers and minute texts.
#include "library/core/QXDateTime.h"

#include <QString>
#include <cstdint>

TDateTime StartOfYear(TDateTime date);    // 1 January of its year
TDateTime EndOfYear(TDateTime date);      // 31 December of its year
TDateTime StartOfQuarter(TDateTime date); // first day of its quarter
int DayOfYear(TDateTime date);            // 1 for 1 January
int WeekOfYear(TDateTime date);           // ISO 8601 week number

// Year of a card's year byte: up to 80 in 2000..2080, above in the 1900s (bit 7 ignored).
int CardYearToYear(uint8_t cardYear);

// "hh:nn" and "hh,dd" (hundredths of an hour) of a number of minutes, a leading
// "-" for negative values.
QString MinutesToTimeText(int minutes);
QString MinutesToDecimalText(int minutes);

// The system's date separator: the one of the short date format of the
// process's locale (QLocale(): from LC_ALL, LC_TIME or LANG unless the program
// set another default); "." under the C locale, which names none.
QChar SystemDateSeparator();

// Whole minutes since 30.12.1899 (seconds ignored); 0 when out of the 32-bit range.
int DateTimeToMinutes(TDateTime date);
