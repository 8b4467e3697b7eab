/*
 * Checks how amounts are formatted and how TQXNumEdit moves between typed text, value and
 * displayed text. FormatDisplayValue is tested alone with format strings; the edit is then driven
 * by key events, by SetValue and by focus changes. While the edit has the focus it shows the plain
 * number, otherwise the display format. Input that breaks a rule is handled in one of two ways: by
 * default the offending key is dropped, and with SetKeepRefusedInput the text stays, has no value
 * and Refusal names the rule.
 */
#include "library/core/ui/QXNumEdit.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <functional>

namespace {

Currency Amount(const char *text) {
  return Currency::Parse(QString::fromLatin1(text));
}

// Types the text key by key, as the operator would.
void Type(QLineEdit &edit, const QString &text) {
  for (QChar c : text) {
    // The key code can be 0 because a line edit inserts the event's text. One event per character
    // makes the edit judge each intermediate text, and sendEvent delivers it even to an edit that
    // is neither shown nor focused.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(&edit, &press);
  }
}

TEST(NumEdit, DisplayFormatsShowTheirSectionsSeparatorsAndRounding) {
  struct TCase {
    const char *Format;
    const char *Value;
    const char *German;
    const char *Swiss; // '.' decimal, '\'' thousands
  };
  // In a format '.' marks the decimals and ',' asks for grouping, whatever separators the output
  // uses. '#' leaves out a digit that is not needed: 0.5 under "#.##" becomes ",5". A second
  // section formats negative amounts and must bring its own sign; a third is for zero, and its
  // quotes are shown too.
  const TCase cases[] = {
      {"0.00;0.00", "25", "25,00", "25.00"},
      {"0.00;0.00", "-25.5", "25,50", "25.50"}, // the negative section has no sign
      {"0;0", "25.5", "26", "26"},              // half away from zero
      {"0;0", "-25.5", "26", "26"},
      {"0.00", "0.005", "0,01", "0.01"},
      {"0.00", "-0.004", "0,00", "0.00"}, // no sign for what rounds to zero
      {"0.00", "-1.5", "-1,50", "-1.50"},
      {"0;(0)", "-5", "(5)", "(5)"},
      {"#,##0.00", "1234567.891", "1.234.567,89", "1'234'567.89"},
      {"#.##", "0.5", ",5", ".5"},
      {"0.000", "12.3456", "12,346", "12.346"},
      {"0.00;-0.00;\"null\"", "0", "\"null\"", "\"null\""},
  };
  // Decimal separator first, then thousands. Without this argument the German separators are
  // expected.
  const TFormatSettings swiss{QLatin1Char('.'), QLatin1Char('\'')};
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.Format) + " " + c.Value);
    EXPECT_EQ(FormatDisplayValue(QString::fromLatin1(c.Format), Amount(c.Value)).toStdString(), c.German);
    EXPECT_EQ(FormatDisplayValue(QString::fromLatin1(c.Format), Amount(c.Value), swiss).toStdString(),
              c.Swiss);
  }
}

TEST(NumEdit, TypingAcceptsOnlyNumbersTheEditAllows) {
  struct TCase {
    bool IntegersOnly;
    int Min, Max;
    const char *Typed;
    const char *Shown;
  };
  // Each key is judged against the text so far: for "651" the 65 is within 650, the final 1 would
  // exceed it and is dropped. In "12,5" just the comma is dropped, which leaves 125. A minus is
  // refused when the minimum is 1, a fifth decimal is refused, and limits of 0 and 0 mean no
  // limits.
  const TCase cases[] = {
      {true, 1, 650, "650", "650"},         {true, 1, 650, "651", "65"},   {true, 1, 65000, "65000", "65000"},
      {true, 1, 65000, "65001", "6500"},    {true, 1, 650, "12,5", "125"}, {false, 1, 650, "12,55", "12,55"},
      {false, 1, 650, "1,23456", "1,2345"}, {true, 1, 650, "-5", "5"},     {true, -10, 10, "-11", "-1"},
      {true, 0, 0, "-123456", "-123456"},   {true, 1, 650, "5a", "5"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Typed);
    TQXNumEdit edit;
    edit.SetIntegersOnly(c.IntegersOnly);
    edit.SetMinValue(Currency::FromUnits(c.Min));
    edit.SetMaxValue(Currency::FromUnits(c.Max));
    Type(edit, QString::fromLatin1(c.Typed));
    EXPECT_EQ(edit.text().toStdString(), c.Shown);
    EXPECT_EQ(edit.Value(), Amount(c.Shown));
    EXPECT_TRUE(edit.HasValue());
  }
}

TEST(NumEdit, TheValueIsShownFormattedUnlessTheEditHasTheFocus) {
  QWidget window;
  auto *edit = new TQXNumEdit(&window);
  auto *other = new QLineEdit(&window);
  other->move(0, 40);
  edit->SetIntegersOnly(true);
  edit->SetDisplayFormat(QStringLiteral("0.00;0.00"));
  EXPECT_FALSE(edit->HasValue());
  // An empty edit also reports zero, so HasValue is what tells "nothing entered" from an entered
  // 0.
  EXPECT_EQ(edit->Value(), Currency());
  EXPECT_EQ(edit->text(), "");

  edit->SetValue(Amount("25")); // whole numbers only
  EXPECT_EQ(edit->text(), "25,00");
  EXPECT_EQ(edit->Value(), Amount("25"));
  int entered = 0;
  QObject::connect(edit, &TQXNumEdit::entered, [&] { ++entered; });
  window.show();
  // A widget receives the focus event only in the active window; without this the edit would keep
  // its formatted text.
  QApplication::setActiveWindow(&window);
  edit->setFocus();
  EXPECT_EQ(edit->text(), "25");
  EXPECT_EQ(entered, 1);
  // Otherwise the typed 40 would be added to the 25 already in the edit.
  edit->clear();
  Type(*edit, QStringLiteral("40"));
  other->setFocus();
  EXPECT_EQ(edit->text(), "40,00");
  EXPECT_EQ(edit->Value(), Amount("40"));

  edit->ClearValue();
  EXPECT_FALSE(edit->HasValue());
  EXPECT_EQ(edit->text(), "");
}

// Setting the value the edit holds shows it as the program shows it, whatever
// text stands in the edit.
TEST(NumEdit, SettingTheValueItHoldsShowsItAgain) {
  TQXNumEdit edit;
  // Needed for the second change below: without it the last key of 700 would be dropped and no
  // refused text would be left standing.
  edit.SetKeepRefusedInput(true);
  edit.SetMaxValue(Currency::FromUnits(650));
  edit.SetDisplayFormat(QStringLiteral("0.00;0.00"));
  // Each entry leaves a different text in the edit before the same 25 is set again. A setter that
  // returned early on an equal value would leave "25,000" standing after the first one.
  const std::function<void()> changes[] = {
      [&] { Type(edit, QStringLiteral("0")); }, // typed into the same amount: 25,000
      [&] {
        edit.clear();
        Type(edit, QStringLiteral("700"));
      },                                             // refused: above the maximum
      [&] { edit.setText(QStringLiteral("Text")); }, // set from outside
  };
  for (const auto &change : changes) {
    edit.SetValue(Amount("25"));
    ASSERT_EQ(edit.text().toStdString(), "25,00");
    change();
    edit.SetValue(Amount("25"));
    EXPECT_EQ(edit.text().toStdString(), "25,00");
    // Setting the value also clears the refusal that 700 left behind.
    EXPECT_EQ(edit.Refusal(), TNumEditRefusal::nrNone);
    EXPECT_EQ(edit.Value(), Amount("25"));
  }
}

// Whole numbers only is a rule for typing: an amount the program sets keeps
// its decimals, in the edit and in the value.
TEST(NumEdit, AValueSetByTheProgramKeepsItsDecimalsUnderWholeNumbersOnly) {
  QWidget window;
  auto *edit = new TQXNumEdit(&window);
  auto *other = new QLineEdit(&window);
  other->move(0, 40);
  edit->SetIntegersOnly(true);
  edit->SetDisplayFormat(QStringLiteral("0.00;0.00"));
  for (const char *amount : {"7.5", "19.9", "25"}) {
    SCOPED_TRACE(amount);
    edit->SetValue(Amount(amount));
    EXPECT_EQ(edit->Value(), Amount(amount));
    EXPECT_EQ(edit->text(), FormatDisplayValue(QStringLiteral("0.00"), Amount(amount)));
  }
  window.show();
  QApplication::setActiveWindow(&window);
  edit->setFocus();
  // The last amount of the loop, without the decimals of the display format.
  EXPECT_EQ(edit->text(), "25");
  // Set while the edit has the focus, so it appears as plain "7,5"; leaving the edit then formats
  // it to "7,50" without rounding to a whole number.
  edit->SetValue(Amount("7.5"));
  EXPECT_EQ(edit->text(), "7,5");
  other->setFocus();
  EXPECT_EQ(edit->text(), "7,50");
  EXPECT_EQ(edit->Value(), Amount("7.5"));
}

// An edit that keeps refused input never changes what was typed: input that
// breaks a rule stays as typed, has no value and names the rule.
TEST(NumEdit, RefusedInputStaysAsTypedAndNamesTheRule) {
  using R = TNumEditRefusal;
  struct TCase {
    bool IntegersOnly;
    int Min, Max;
    const char *Typed;
    const char *Shown;
    R Refusal;
  };
  // Whole units are judged by amount, not by characters: "12,00" passes and "12,5" does not. The
  // decimal separator is the comma, so "12.50" is no number, and neither is a text with five
  // decimals. Letters are still dropped in this mode, which is why "5a" becomes a valid "5".
  const TCase cases[] = {
      {true, 1, 650, "650", "650", R::nrNone},
      {true, 1, 650, "700", "700", R::nrAboveMax},
      {true, 1, 650, "12,5", "12,5", R::nrWholeUnits},
      {true, 1, 650, "12,00", "12,00", R::nrNone},
      {true, 1, 650, "12.50", "12.50", R::nrNoNumber},
      {false, 1, 650, "12,55", "12,55", R::nrNone},
      {true, 1, 650, "0", "0", R::nrBelowMin},
      {true, 1, 650, "-5", "-5", R::nrBelowMin},
      {false, 1, 650, "1,23456", "1,23456", R::nrNoNumber},
      {true, 1, 650, "5a", "5", R::nrNone},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Typed);
    TQXNumEdit edit;
    edit.SetKeepRefusedInput(true);
    edit.SetIntegersOnly(c.IntegersOnly);
    edit.SetMinValue(Currency::FromUnits(c.Min));
    edit.SetMaxValue(Currency::FromUnits(c.Max));
    Type(edit, QString::fromLatin1(c.Typed));
    EXPECT_EQ(edit.text().toStdString(), c.Shown);
    EXPECT_EQ(edit.Refusal(), c.Refusal);
    // A refusal and a value exclude each other; refused text reports zero as its value.
    EXPECT_EQ(edit.HasValue(), c.Refusal == R::nrNone);
    // The shown text has a decimal comma, which is turned into a point before it is parsed for
    // comparison.
    if (c.Refusal == R::nrNone)
      EXPECT_EQ(edit.Value(), Amount(QString::fromLatin1(c.Shown)
                                         .replace(QLatin1Char(','), QLatin1Char('.'))
                                         .toLatin1()
                                         .constData()));
    else
      EXPECT_EQ(edit.Value(), Currency());
  }
}

} // namespace
