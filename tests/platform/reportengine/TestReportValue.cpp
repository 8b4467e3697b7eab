/*
 * Pins down how report values become text, numbers, booleans and date-times. The format tests run
 * tables of a format, a value and the expected text through FormatReportFloat and
 * FormatReportDateTime. The conversion tests feed QVariants of different kinds to the ReportTo
 * functions and expect either a result or an EReportError. Two constant settings stand for
 * different separators, so the same input can be checked under both.
 */
#include "platform/reportengine/ReportError.h"
#include "platform/reportengine/ReportValue.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// The first character is the decimal separator, the second the thousands separator.
const TReportFormatSettings kSwiss{QLatin1Char('.'), QLatin1Char('\'')};
const TReportFormatSettings kGerman{QLatin1Char(','), QLatin1Char('.')};

struct TFloatCase {
  const char *Format;
  double Value;
  const char *Expected;
};

TEST(FormatReportFloat, FollowsTheFormatSections) {
  // Sections are split by semicolons: positive, negative, zero. The section for zero is chosen
  // after rounding, so 0.001 under two decimals prints the dash, and -0.001 loses its minus sign.
  // The results agree with taking the value to 15 significant digits first: 2.675 is stored
  // slightly too low, yet reads 2.67500000000000 there and gives 2.68.
  const TFloatCase cases[] = {
      {"0.00", 7.6, "7.60"},
      {"0.00", 7.599999904632568, "7.60"}, // a single-precision 7.6 read back as double
      {"0.00", 2.675, "2.68"},             // rounded on the decimal value, half away from zero
      {"0.00", 0.125, "0.13"},
      {"0", 2.5, "3"},
      {"0", -2.5, "-3"},
      {"0.00", 999.995, "1000.00"},
      {"0", 857704442088998.5, "857704442088999"}, // a half in the 16th digit rounds its 15 up
      {"0", 99999999999999.95, "100000000000000"},
      {"0.00", 3327720558391.815, "3327720558391.81"}, // held as 3327720558391.81499...
      {"0.00", -0.001, "0.00"},
      {"#,##0.00", 1234567.891, "1'234'567.89"},
      {"#,##0.00", 12.5, "12.50"},
      {"#.##", 0.5, ".5"},
      {"0.##", 3, "3"},
      {"0.0#", 3.1, "3.1"},
      {"0.0#", 3.125, "3.13"},
      {"00000", 42, "00042"},
      {"0.00 'CHF'", 20, "20.00 CHF"},
      {"'Fr. '0.00", 5, "Fr. 5.00"},
      {"0.00;(0.00)", -5, "(5.00)"},
      {"0.00;(0.00)", 5, "5.00"},
      {"0.00;;'-'", 0, "-"},
      {"0.00;;'-'", 0.001, "-"},
      {"", 12.5, "12.5"},
      {"", 20, "20"},
  };
  for (const TFloatCase &c : cases)
    EXPECT_EQ(FormatReportFloat(QString::fromUtf8(c.Format), c.Value, kSwiss), QString::fromUtf8(c.Expected))
        << c.Format << " " << c.Value;
  // The comma and point in the format are only placeholders. The settings supply the characters
  // that are written, here the other way round.
  EXPECT_EQ(FormatReportFloat(QStringLiteral("#,##0.00"), 1234.5, kGerman), QStringLiteral("1.234,50"));
}

TEST(FormatReportDateTime, WritesTheFormatLetters) {
  const QDateTime moment = QDateTime(QDate(2024, 1, 31), QTime(9, 5, 7, 42), Qt::UTC);
  // The slash stands for the date separator and comes out as a point, quoted text is copied as it
  // is, and zzz pads the 42 milliseconds to 042.
  const std::pair<const char *, const char *> cases[] = {
      {"dd.mm.yyyy hh:nn", "31.01.2024 09:05"},
      {"d.m.yy", "31.1.24"},
      {"hh:mm:ss", "09:05:07"}, // m after h is the minute
      {"dd/mm/yyyy", "31.01.2024"},
      {"'am' dd.mm.", "am 31.01."},
      {"h:n:s.zzz", "9:5:7.042"},
  };
  for (const auto &[format, expected] : cases)
    EXPECT_EQ(FormatReportDateTime(QString::fromUtf8(format), moment), QString::fromUtf8(expected)) << format;
  // An invalid moment gives an empty text, not an error.
  EXPECT_EQ(FormatReportDateTime(QStringLiteral("dd.mm.yyyy"), QDateTime()), QString());
}

TEST(ReportValues, ReadDateTimesInEveryFormTheDatabasesGive) {
  const QDateTime expected(QDate(2024, 1, 31), QTime(10, 5, 30), Qt::UTC);
  // The local time must keep its clock reading and not be shifted to UTC. The last form is a day
  // number counted from 30 December 1899: 45322 days plus 36330 / 86400 for 10:05:30. That
  // fraction has no exact binary form, so the conversion must still land on the full second.
  const QVariant forms[] = {
      QStringLiteral("2024-01-31T10:05:30.000"),
      QStringLiteral("2024-01-31 10:05:30"),
      QStringLiteral("31.01.2024 10:05:30"),
      QDateTime(QDate(2024, 1, 31), QTime(10, 5, 30), Qt::LocalTime),
      QDate(1899, 12, 30).daysTo(QDate(2024, 1, 31)) + (10 * 3600 + 5 * 60 + 30) / 86400.0,
  };
  for (const QVariant &form : forms)
    EXPECT_EQ(ReportToDateTime(form), expected) << form.toString().toStdString();
  EXPECT_EQ(ReportToDateTime(QStringLiteral("2024-01-31")),
            QDateTime(QDate(2024, 1, 31), QTime(0, 0), Qt::UTC));
  EXPECT_FALSE(ReportToDateTime(QVariant()).isValid());
  // A day that does not exist is refused and not carried over into March.
  EXPECT_THROW(ReportToDateTime(QStringLiteral("31.02.2024")), EReportError);
  EXPECT_THROW(ReportToDateTime(QStringLiteral("gestern")), EReportError);
}

TEST(ReportValues, ShowEachKindAsText) {
  EXPECT_EQ(ReportToText(QVariant(), kSwiss), QString());
  EXPECT_EQ(ReportToText(20.0, kSwiss), QStringLiteral("20"));
  EXPECT_EQ(ReportToText(7.5, kSwiss), QStringLiteral("7.5"));
  EXPECT_EQ(ReportToText(7.5, kGerman), QStringLiteral("7,5"));
  EXPECT_EQ(ReportToText(qint64(1234567), kSwiss), QStringLiteral("1234567"));
  EXPECT_EQ(ReportToText(true, kSwiss), QStringLiteral("True"));
  // A time of midnight is left out of the text. Any other time is written with its seconds, as the
  // next check shows.
  EXPECT_EQ(ReportToText(ReportDateTime(QDate(2024, 1, 31)), kSwiss), QStringLiteral("31.01.2024"));
  EXPECT_EQ(ReportToText(ReportDateTime(QDate(2024, 1, 31), QTime(10, 5)), kSwiss),
            QStringLiteral("31.01.2024 10:05:00"));
}

TEST(ReportValues, ConvertTextsToNumbersOnlyWhenTheyAreNumbers) {
  EXPECT_EQ(ReportToNumber(QStringLiteral(" 7.5 "), kSwiss), 7.5);
  EXPECT_EQ(ReportToNumber(QStringLiteral("7,5"), kGerman), 7.5);
  EXPECT_EQ(ReportToNumber(QStringLiteral(""), kSwiss), 0);
  // A null value counts as 0, whereas text that is no number throws.
  EXPECT_EQ(ReportToNumber(QVariant(), kSwiss), 0);
  EXPECT_THROW(ReportToNumber(QStringLiteral("zwölf"), kSwiss), EReportError);
  EXPECT_TRUE(ReportToBool(QStringLiteral("true"), kSwiss));
  EXPECT_FALSE(ReportToBool(0, kSwiss));
  EXPECT_THROW(ReportToBool(QStringLiteral("vielleicht"), kSwiss), EReportError);
}

} // namespace
