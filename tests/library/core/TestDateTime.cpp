/*
 * Checks a date type that counts days from 30.12.1899 in a double, with the time of day as the
 * fraction. Dates and times are encoded, decoded, converted to and from Qt's types, formatted and
 * parsed, with results compared against fixed values. Formatting and parsing follow German habits,
 * and invalid input must raise an error. The tests are independent of each other.
 */
#include "library/core/QXDateTime.h"
#include "library/core/QXExceptions.h"

#include <gtest/gtest.h>

namespace {

TEST(DateTime, SerialNumbersMatchTheOriginal) {
  const struct {
    int y, m, d;
    double serial;
  } cases[] = {
      {1899, 12, 30, 0}, {1900, 1, 1, 2}, {1899, 12, 29, -1}, {2000, 1, 1, 36526}, {2026, 12, 12, 46368}};
  for (const auto &c : cases) {
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d).Value, c.serial) << c.y << "-" << c.m << "-" << c.d;
    int y, m, d;
    DecodeDate(TDateTime(c.serial), y, m, d);
    // Packs the parts into one number, such as 20261212, so a single comparison covers all three.
    EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d);
  }
  // Negative values count days back with a positive time of day.
  const TDateTime before = EncodeDateTime(1899, 12, 29, 6, 0, 0, 0);
  // Day -1 and a quarter of a day for 06:00: the fraction is added in size, not towards zero.
  // Plain addition would give -0.75.
  EXPECT_DOUBLE_EQ(before.Value, -1.25);
  int h, n, s, ms;
  DecodeTime(before, h, n, s, ms);
  EXPECT_EQ(h, 6);
}

TEST(DateTime, TimesRoundTripToTheMillisecond) {
  // The last millisecond of a day shows a rounding slip at once, as it would carry into the next
  // date.
  const TDateTime t = EncodeDateTime(2009, 5, 3, 23, 59, 59, 999);
  int h, n, s, ms;
  DecodeTime(t, h, n, s, ms);
  EXPECT_EQ(QString::asprintf("%d:%d:%d.%d", h, n, s, ms), QStringLiteral("23:59:59.999"));
  EXPECT_EQ(ToQDateTime(t), QDateTime(QDate(2009, 5, 3), QTime(23, 59, 59, 999)));
  EXPECT_EQ(FromQDateTime(ToQDateTime(t)), t);
}

TEST(DateTime, InvalidPartsRaise) {
  EXPECT_THROW(EncodeDate(2009, 2, 29), EConvertError);
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  TDateTime v;
  EXPECT_TRUE(TryEncodeDate(2008, 2, 29, v));
}

TEST(DateTime, FormatsAreGerman) {
  const TDateTime t = EncodeDateTime(2009, 3, 7, 8, 5, 9, 42);
  // "mm" means the month, but minutes after hours: "hh:mm" gives 08:05, not 08:03. Quoted text is
  // copied, and "/" stands for the date separator, here a point.
  const struct {
    const char *format, *expected;
  } cases[] = {{"dd.mm.yyyy", "07.03.2009"},
               {"d.m.yy", "7.3.09"},
               {"hh:nn:ss", "08:05:09"},
               {"hh:mm", "08:05"},
               {"dddd, d. mmmm yyyy", "Samstag, 7. März 2009"},
               {"ddd mmm", "Sa Mrz"},
               {"yyyymmdd'_'hhnnsszzz", "20090307_080509042"},
               {"c", "07.03.2009 08:05:09"},
               {"dd/mm/yyyy", "07.03.2009"},
               {"h:nn am/pm", "8:05 am"}};
  for (const auto &c : cases)
    EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.format), t), QString::fromUtf8(c.expected)) << c.format;
  // At midnight the time is left out.
  EXPECT_EQ(DateTimeToStr(EncodeDate(2009, 3, 7)), QStringLiteral("07.03.2009"));
  // 7 March 2009 was a Saturday; the count starts with Sunday as 1.
  EXPECT_EQ(DayOfWeek(t), 7);
}

TEST(DateTime, ParsesGermanTexts) {
  EXPECT_EQ(StrToDate(QStringLiteral("1.2.2009")), EncodeDate(2009, 2, 1));
  // The two-digit year 09 is read as 2009.
  EXPECT_EQ(StrToDate(QStringLiteral("01.02.09")), EncodeDate(2009, 2, 1));
  EXPECT_EQ(StrToDateTime(QStringLiteral("01.02.2009 13:45")), EncodeDateTime(2009, 2, 1, 13, 45, 0, 0));
  EXPECT_EQ(StrToTime(QStringLiteral("13:45:10")), EncodeTime(13, 45, 10, 0));
  for (const char *bad : {"", "32.1.2009", "1/2/2009", "25:00", "x"})
    EXPECT_THROW(StrToDateTime(QString::fromUtf8(bad)), EConvertError) << bad;
}

} // namespace
