/*
 * Checks the string helpers for repeating, padding, splitting into fields, digit sums, boolean
 * texts and shell quoting. Most tests walk a table of inputs with expected results and print the
 * input on failure, so a new edge case is a new row. The shell quoting test runs a real sh through
 * QProcess and compares what the shell understood with the original text.
 */
#include "library/core/QXExceptions.h"
#include "library/core/QXStrUtils.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

TEST(StrUtils, RepeatStringCutsThePatternToTheCount) {
  const struct {
    const char *pattern;
    // The length of the result in characters, not the number of repeats: "ab" with 5 gives
    // "ababa". Zero, a negative count or an empty pattern gives an empty string.
    int count;
    const char *expected;
  } cases[] = {{"ab", 5, "ababa"}, {"*", 3, "***"}, {"abc", 2, "ab"},
               {"ab", 0, ""},      {"ab", -4, ""},  {"", 7, ""}};
  for (const auto &c : cases)
    EXPECT_EQ(RepeatString(QString::fromUtf8(c.pattern), c.count).toStdString(), c.expected)
        << c.pattern << " x " << c.count;
}

TEST(StrUtils, PadStringAlignsAndRepeatsTheFill) {
  const struct {
    const char *text;
    // Centring puts the odd fill character on the right: "ab" in width 5 needs three, one before
    // and two after. The alignment value 7 centres too, and the fill starts afresh on each side,
    // as in "xyabxy". Text that is already wide enough is never cut.
    int width, alignment;
    const char *fill, *expected;
  } cases[] = {
      {"7", 3, paRightAligned, "0", "007"},       {"ab", 5, paCentered, "*", "*ab**"},
      {"ab", 5, paLeftAligned, "-", "ab---"},     {"ab", 6, 7, "xy", "xyabxy"},
      {"ab", 7, paRightAligned, "xy", "xyxyxab"}, {"abcdef", 3, paRightAligned, "0", "abcdef"},
      {"abc", 3, paCentered, "*", "abc"},         {"ä", 3, paRightAligned, "ö", "ööä"},
      {"ab", 5, paRightAligned, "", "ab"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(PadString(QString::fromUtf8(c.text), c.width, c.alignment, QString::fromUtf8(c.fill)),
              QString::fromUtf8(c.expected))
        << c.text << " width " << c.width << " alignment " << c.alignment;
}

TEST(StrUtils, GetDelimitedFieldReadsPlainAndQuotedFields) {
  const struct {
    // Fields count from 1. Index 0 and an index past the last field give an empty string, so the
    // result can't tell a missing field from an empty one.
    int index;
    const char *text;
    char separator;
    const char *expected;
  } cases[] = {
      {3, "a;;c", ';', "c"},
      {2, "a;;c", ';', ""},
      {4, "a;;c", ';', ""},
      {1, "", ';', ""},
      {0, "a;b", ';', ""},
      {2, "1.2.3.4", '.', "2"},
      {2, "a;\"b;c\";d", ';', "b;c"},
      {3, "a;\"b;c\";d", ';', "d"},
      {1, "\"say \"\"hi\"\"\";x", ';', "say \"hi\""},
      {2, "\"say \"\"hi\"\"\";x", ';', "x"},
      {1, "\"\";x", ';', ""},
      {2, "\"\";x", ';', "x"},
      {1, "\"open;field", ';', "open;field"},
      {2, "\"open;field", ';', ""},
      {1, "ab\"c\";d", ';', "ab\"c\""},     // quotes inside a plain field are ordinary
      {1, "\"ab\"c;d\";e", ';', "ab\"c;d"}, // a quote before other text does not close
      {2, "\"ab\"c;d\";e", ';', "e"},
      {1, ";x", ';', ""},
      {2, "a;", ';', ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(GetDelimitedField(c.index, QString::fromUtf8(c.text), QLatin1Char(c.separator)).toStdString(),
              c.expected)
        << "field " << c.index << " of " << c.text;
  EXPECT_EQ(GetSemicolonField(2, QStringLiteral("x;\"y;z\"")), QStringLiteral("y;z"));
}

TEST(StrUtils, DigitSumRefusesNegativeValues) {
  EXPECT_EQ(DigitSum(0), 0);
  EXPECT_EQ(DigitSum(9), 9);
  EXPECT_EQ(DigitSum(1907), 17);
  // The largest value has 19 digits, which add up to 88.
  EXPECT_EQ(DigitSum(INT64_MAX), 88);
  EXPECT_THROW(DigitSum(-1), EConvertError);
}

TEST(StrUtils, BooleanTexts) {
  EXPECT_EQ(BoolToText(true), QStringLiteral("True"));
  EXPECT_EQ(BoolToText(false), QStringLiteral("False"));
  // Case and surrounding spaces don't matter. Numbers are read with a decimal comma and are true
  // unless zero, so "0,5" is true while "1.5" is refused below.
  const struct {
    const char *text;
    bool expected;
  } cases[] = {{"True", true}, {"true", true}, {" FALSE ", false}, {"False", false}, {"0", false},
               {"1", true},    {"-3", true},   {"0,0", false},     {"0,5", true}};
  for (const auto &c : cases)
    EXPECT_EQ(StrToBoolean(QString::fromUtf8(c.text)), c.expected) << c.text;
  for (const char *bad : {"", "yes", "1.5", "nan", "Truex"})
    EXPECT_THROW(StrToBoolean(QString::fromUtf8(bad)), EConvertError) << bad;
  EXPECT_TRUE(IntToBoolean(-1));
  EXPECT_FALSE(IntToBoolean(0));
}

TEST(StrUtils, ShellQuotedIsReadBackByTheShellAsOneWord) {
  for (const QString &text :
       {QStringLiteral("/var/lib/qx/Vorlan.db"), QStringLiteral("/var/lib/MALTOREN AG/Vorlan/"),
        QStringLiteral("it's"), QStringLiteral("$HOME `id` \\ \"*\""), QStringLiteral("ä;b"), QString()}) {
    QProcess shell;
    // The shell's printf repeats its format for every further argument, so a text that fell apart
    // into two words would show up as two pairs of brackets.
    shell.start(QStringLiteral("sh"),
                {QStringLiteral("-c"), QStringLiteral("printf '[%s]' ") + ShellQuoted(text)});
    ASSERT_TRUE(shell.waitForFinished(30000)) << text.toStdString();
    EXPECT_EQ(QString::fromUtf8(shell.readAllStandardOutput()), QLatin1Char('[') + text + QLatin1Char(']'))
        << text.toStdString();
  }
  EXPECT_EQ(ShellQuoted(QStringLiteral("/var/lib/qx/Vorlan.db")), QStringLiteral("/var/lib/qx/Vorlan.db"))
      << "a plain path as it is";
}

} // namespace
