/*
 * Checks calendar helpers built on the day-count date type: period boundaries, day and week
 * numbers, years from card bytes, minute counts as text, the locale's date separator and the
 * conversion of a date to whole minutes. Most cases sit in tables on either side of a boundary,
 * where an off-by-one shows. Only the separator test touches process-wide state, the default
 * locale.
 */
#include "library/core/QXDateUtils.h"
#include "library/core/QXExceptions.h"
#include "tests/support/DefaultLocale.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(DateUtils, YearAndQuarterBoundaries) {
  const TDateTime date = EncodeDateTime(2021, 8, 17, 13, 45, 0, 0);
  EXPECT_EQ(StartOfYear(date), EncodeDate(2021, 1, 1));
  // The result is midnight at the start of 31 December, not the last moment of the year.
  EXPECT_EQ(EndOfYear(date), EncodeDate(2021, 12, 31));
  const struct {
    int month, quarterMonth;
  } quarters[] = {{1, 1}, {3, 1}, {4, 4}, {6, 4}, {7, 7}, {9, 7}, {10, 10}, {12, 10}};
  for (const auto &q : quarters)
    EXPECT_EQ(StartOfQuarter(EncodeDate(2020, q.month, 15)), EncodeDate(2020, q.quarterMonth, 1)) << q.month;
  EXPECT_EQ(StartOfYear(EncodeDate(1899, 6, 1)), EncodeDate(1899, 1, 1)); // before the base date
}

TEST(DateUtils, DayAndIsoWeekOfYear) {
  const struct {
    int y, m, d, dayOfYear, week;
  } cases[] = {
      {2021, 1, 1, 1, 53},     // a Friday: last week of 2020
      {2015, 12, 31, 365, 53}, // a Thursday
      {2014, 12, 29, 363, 1},  // a Monday: week 1 of 2015
      {2020, 12, 31, 366, 53}, {2021, 1, 4, 4, 1}, {2019, 12, 30, 364, 1}, {2024, 2, 29, 60, 9},
  };
  for (const auto &c : cases) {
    // The time of 18:00 shows that the fraction does not push a date into the next day.
    const TDateTime date = EncodeDateTime(c.y, c.m, c.d, 18, 0, 0, 0);
    EXPECT_EQ(DayOfYear(date), c.dayOfYear) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(WeekOfYear(date), c.week) << c.y << "-" << c.m << "-" << c.d;
  }
}

TEST(DateUtils, CardYearToYear) {
  const struct {
    // The century changes between 80 and 81: 80 gives 2080, 81 gives 1981. 200 giving 1972 follows
    // neither sum, so large values need care when this is changed.
    int cardYear, year;
  } cases[] = {{0, 2000},  {25, 2025}, {80, 2080},  {81, 1981},
               {95, 1995}, {99, 1999}, {100, 2000}, {200, 1972}};
  for (const auto &c : cases)
    EXPECT_EQ(CardYearToYear(uint8_t(c.cardYear)), c.year) << c.cardYear;
}

TEST(DateUtils, MinuteTexts) {
  const struct {
    int minutes;
    const char *time, *decimal;
  } cases[] = {
      {90, "01:30", "01,50"},     {1, "00:01", "00,02"},      {0, "00:00", "00,00"},
      {-30, "-00:30", "-00,50"},  {-630, "-10:30", "-10,50"}, {59, "00:59", "00,98"},
      {6000, "100:00", "100,00"}, {-90, "-1:30", "-1,50"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(MinutesToTimeText(c.minutes).toStdString(), c.time) << c.minutes;
    EXPECT_EQ(MinutesToDecimalText(c.minutes).toStdString(), c.decimal) << c.minutes;
  }
}

TEST(DateUtils, TheDateSeparatorIsTheLocales) {
  const std::pair<const char *, char> cases[] = {{"de_CH", '.'}, {"en_US", '/'}, {"nl_NL", '-'},
                                                 {"sv_SE", '-'}, {"hu_HU", '.'}, {"C", '.'}};
  for (const auto &[name, separator] : cases) {
    // Declared inside the loop so that each locale lasts for one case only.
    qxtest::TDefaultLocale locale{QLocale(QString::fromLatin1(name))};
    EXPECT_EQ(SystemDateSeparator(), QLatin1Char(separator)) << name;
  }
}

TEST(DateUtils, DateTimeToMinutesIgnoresSecondsAndRefusesOverflow) {
  // Day 1 gives 1440 minutes and 01:02 gives 62; the 59.999 seconds are dropped, not rounded up.
  EXPECT_EQ(DateTimeToMinutes(EncodeDateTime(1899, 12, 31, 1, 2, 59, 999)), 1440 + 62);
  EXPECT_EQ(DateTimeToMinutes(EncodeDateTime(2000, 1, 1, 0, 0, 0, 0)), 36526 * 1440);
  EXPECT_EQ(DateTimeToMinutes(TDateTime(-1.25)), -1440 + 6 * 60); // 29.12.1899 06:00
  EXPECT_EQ(DateTimeToMinutes(TDateTime(0.9999999999)), 1440);    // rounds to the next midnight
  // The last minute that fits 32 bits, and the next one.
  EXPECT_EQ(DateTimeToMinutes(TDateTime(1491308 + (2 * 60 + 7) / 1440.0)), INT32_MAX);
  EXPECT_EQ(DateTimeToMinutes(TDateTime(1491308 + (2 * 60 + 8) / 1440.0)), 0);
  EXPECT_EQ(DateTimeToMinutes(TDateTime(-1491309.0)), 0);
  // NaN fails every ordered comparison, so a check that only asks whether the value is too large
  // or too small would let it pass.
  EXPECT_EQ(DateTimeToMinutes(TDateTime(std::numeric_limits<double>::quiet_NaN())), 0);
  EXPECT_EQ(DateTimeToMinutes(TDateTime(1e300)), 0);
}

} // namespace
