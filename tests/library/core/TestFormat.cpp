/*
 * Checks Format against texts with known results: argument order, width, precision, number bases,
 * separators and currency amounts. Most cases sit in one table that runs through Apply with the
 * default settings, which write a decimal comma; separate tests pass other settings or expect
 * EConvertError.
 */
#include "library/core/QXExceptions.h"
#include "library/core/QXFormat.h"

#include <gtest/gtest.h>

namespace {

struct FormatCase {
  const char *format;
  std::vector<TFormatArg> args;
  const char *expected;
};

// Turns a vector into the braced argument list that each call of Format is written with, one
// branch per length. The last branch passes exactly five arguments, so a table row with more needs
// a new branch, or its extra arguments would be dropped unnoticed.
QString Apply(const char *format, const std::vector<TFormatArg> &args) {
  switch (args.size()) {
  case 0:
    return Format(format, {});
  case 1:
    return Format(format, {args[0]});
  case 2:
    return Format(format, {args[0], args[1]});
  case 3:
    return Format(format, {args[0], args[1], args[2]});
  case 4:
    return Format(format, {args[0], args[1], args[2], args[3]});
  default:
    return Format(format, {args[0], args[1], args[2], args[3], args[4]});
  }
}

TEST(Format, TextsOfTheSystem) {
  // Some rows pin down less obvious rules. In "%1:s %0:s %s" the plain %s goes on after the last
  // index used, so after 0 it takes argument 1 and gives "b". "%*d" takes its width from the
  // arguments: 4 and 7 give "   7". A precision on %x is a minimum, so -1 keeps all eight digits.
  // A value rounded to zero loses its minus sign. Raw currency counts ten-thousandths: 1250 is
  // 0.125 and gives "0,1", 1500 is 0.15 and gives "0,2".
  const FormatCase cases[] = {
      {"%0:s (Tag: %1:d)", {QStringLiteral("Fehler"), -7}, "Fehler (Tag: -7)"},
      {"Function not found: %0:s.%1:s", {"lib.so", "Open"}, "Function not found: lib.so.Open"},
      {"%s - %s: \"%s\" (%d) for %s",
       {"TDMDB.CheckDataBase", "before", "open database", 5, "01"},
       "TDMDB.CheckDataBase - before: \"open database\" (5) for 01"},
      {"Bereich %d", {3}, "Bereich 3"},
      {"%.3u", {7}, "007"},
      {"%3d|%-3d|", {5, 5}, "  5|5  |"},
      {"%x", {255}, "FF"},
      {"%.8x", {0xC1010000u}, "C1010000"},
      {"%.2x", {-1}, "FFFFFFFF"},
      {"%f", {12.5}, "12,50"},
      {"%.3f", {-0.0004}, "0,000"},
      {"%n", {1234567.891}, "1.234.567,89"},
      {"%.0n", {999.0}, "999"},
      {"%.2f", {Currency::FromCents(-5000)}, "-50,00"},
      {"%n", {Currency::FromCents(123456)}, "1.234,56"},
      {"%.1f", {Currency::FromRaw(1250)}, "0,1"},
      {"%.1f", {Currency::FromRaw(1500)}, "0,2"},
      {"%.2s|%5s", {"abcdef", "ab"}, "ab|   ab"},
      {"100%%", {}, "100%"},
      {"%1:s %0:s %s", {"a", "b"}, "b a b"},
      {"%*d", {4, 7}, "   7"},
      {"Unbekannter Fehler: %1:8x (%0:s)",
       {"TOmnikeyReader", 0x1F},
       "Unbekannter Fehler:       1F (TOmnikeyReader)"},
      {"Currency-Kartenplatz, Werte von %0:n bis %1:n sind möglich.",
       {Currency::FromUnits(-5), Currency::FromUnits(1000)},
       "Currency-Kartenplatz, Werte von -5,00 bis 1.000,00 sind möglich."},
      {"%1:f %0:s (%2:u)", {"CHF", Currency::FromCents(2500), 1234u}, "25,00 CHF (1234)"},
      {"%0:.3u-%1:.3u-%2:.2u | %3:.3u", {1, 2, 3, 7}, "001-002-03 | 007"},
      {"Transerdaten %3d", {6}, "Transerdaten   6"},
      {"%0:.4x/%1:.2x", {0x2AA, 5}, "02AA/05"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Apply(c.format, c.args), QString::fromUtf8(c.expected)) << c.format;
}

TEST(Format, InvariantSettingsUseTheDecimalPoint) {
  EXPECT_EQ(Format("%n", {1234.5}, TFormatSettings::Invariant()), QStringLiteral("1,234.50"));
}

TEST(Format, RegionalSettingsFollowTheDefaultLocale) {
  // A default-constructed QLocale holds the current default, which is put back at the end because
  // it applies to the whole process.
  const QLocale saved;
  struct {
    const char *Locale;
    const char *Text;
  } const cases[] = {{"de_CH", "25.00 CHF (1234)"}, {"de_DE", "25,00 CHF (1234)"}, {"C", "25.00 CHF (1234)"}};
  for (const auto &c : cases) {
    QLocale::setDefault(QLocale(QString::fromLatin1(c.Locale)));
    // EXPECT rather than ASSERT, so that a failing case does not leave the test before the default
    // locale is restored.
    EXPECT_EQ(Format("%1:f %0:s (%2:u)", {"CHF", Currency::FromCents(2500), 1234u}, RegionalFormatSettings()),
              QString::fromLatin1(c.Text))
        << c.Locale;
  }
  QLocale::setDefault(saved);
}

// In order: a text for a number, a number for a text, too few arguments, an unknown conversion
// letter, and a percent sign with nothing after it.
TEST(Format, MismatchedArgumentsRaise) {
  EXPECT_THROW(Format("%d", {"text"}), EConvertError);
  EXPECT_THROW(Format("%s", {5}), EConvertError);
  EXPECT_THROW(Format("%s %s", {"one"}), EConvertError);
  EXPECT_THROW(Format("%q", {1}), EConvertError);
  EXPECT_THROW(Format("50%", {}), EConvertError);
}

} // namespace
