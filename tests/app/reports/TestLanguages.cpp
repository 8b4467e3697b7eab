/*
 * Tests how numbered texts are looked up and how the references inside them, Get(n) for another
 * text and Chr(n) for a character, are expanded. The fixture puts a few entries into the program's
 * string table and installs a fake dialog service, so that warnings can be counted and read
 * instead of shown. ExpandTexts is tested on loose texts, GetResourceText on entries of the table.
 * The last test needs neither, as TLanguageText searches its own list of lines.
 */
#include "app/reports/Languages.h"
#include "tests/support/FakeDialogService.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Texts of the string table for one test, removed afterwards.
class Languages : public ::testing::Test {
protected:
  void SetUp() override {
    dialogs = std::make_shared<qxtest::TFakeDialogService>();
    SetDialogService(dialogs);
    Add(12, "zwölf");
    Add(20, "LC_EmptyStr");
    Add(21, "LC_EmptyStr ");
    // Two delete characters, of which one must survive; the next entry consists of one alone and
    // becomes empty.
    Add(22, "ab\x7f\x7f");
    Add(23, "\x7f");
    // Refers to itself, while 31 and 32 refer to each other, so expansion would never end without
    // a stop.
    Add(30, "a Get(30)");
    Add(31, "Get(32)");
    Add(32, "x Get(31)");
    Add(40, "Get(12) und Get(41)");
    Add(41, "Chr(65)");
    // The closing bracket is left out on purpose: such a reference makes the whole text empty.
    Add(42, "Get(12");
  }
  void TearDown() override {
    // The string table belongs to the whole program, so entries left behind would be seen by later
    // tests.
    for (quint16 id : m_Added)
      ProgramStringTable().Remove(id);
    SetDialogService(nullptr);
  }
  void Add(quint16 id, const char *text) {
    ProgramStringTable().Add(id, TResourceString{nullptr, text});
    m_Added.push_back(id);
  }

  std::shared_ptr<qxtest::TFakeDialogService> dialogs;

private:
  std::vector<quint16> m_Added;
};

// A reference that cannot be resolved empties the whole result, including the text before it: "x
// Get(12" gives nothing, not "x ". In "Chr(67)hr(65)" the first reference yields C, which
// completes "Chr(65)" and so becomes A.
TEST_F(Languages, ExpandsTextAndCharacterReferences) {
  const std::pair<const char *, QString> cases[] = {
      {"Get(12)x", QStringLiteral("zwölfx")},
      {"Get(12)", QStringLiteral("zwölf")},
      {"abc Get(12)", QStringLiteral("abc zwölf")},
      {"Get(12) und Get(12)", QStringLiteral("zwölf und zwölf")},
      {"Get(40)", QStringLiteral("zwölf und A")}, // references inside inserted texts too
      {"Get( 12)", QStringLiteral("zwölf")},
      {"Chr(65)", QStringLiteral("A")},
      {"Chr(321)", QStringLiteral("A")}, // the low 8 bits
      {"Chr(0)", QString(QChar(0))},
      {"Chr(67)hr(65)", QStringLiteral("A")}, // the search starts again at the beginning
      {"Get()", QString()},
      {"Get(12", QString()},
      {"x Get(12", QString()},
      {"Get(70000)", QString()},
      {"Get(-1)", QString()},
      {"Get(1a)", QString()},
      {"Chr(x)", QString()},
      {"Get(31)", QString()}, // texts that refer to each other in a loop
      {"ohne Verweis", QStringLiteral("ohne Verweis")},
  };
  for (const auto &[text, expected] : cases)
    EXPECT_EQ(ExpandTexts(QString::fromUtf8(text)), expected) << text;
}

TEST_F(Languages, GivesTheTextOfAnEntry) {
  const std::pair<quint16, QString> cases[] = {
      {12, QStringLiteral("zwölf")},
      {20, QString()},                      // exactly "LC_EmptyStr"
      {21, QStringLiteral("LC_EmptyStr ")}, // not exactly
      {22, QStringLiteral("ab\x7f")},       // only the last delete character goes
      {23, QString()},                      // an empty text on purpose, without a warning
      {40, QStringLiteral("zwölf und A")},
      {42, QString()},
      {5, QString()},
  };
  // Texts 20, 23 and 5 come back empty without a box: the first two are marked as empty, and 5
  // lies in the range that stays silent.
  for (const auto &[id, expected] : cases)
    EXPECT_EQ(GetResourceText(id), expected) << id;
  EXPECT_EQ(dialogs->Boxes.size(), 1u) << "only text 42 is empty after expansion";
}

TEST_F(Languages, WarnsOfAMissingTextAboveNine) {
  EXPECT_EQ(GetResourceText(5), QString());
  EXPECT_TRUE(dialogs->Boxes.empty());
  EXPECT_EQ(GetResourceText(500), QString());
  ASSERT_EQ(dialogs->Boxes.size(), 1u);
  EXPECT_EQ(dialogs->Boxes[0].Text, QStringLiteral("Der Text Nr. 500 ist nicht vorhanden."));
  EXPECT_EQ(dialogs->Boxes[0].Type, mtWarning);
  EXPECT_EQ(dialogs->Boxes[0].Buttons, TMsgDlgButtons({mbOK}));
}

// Each call warns once and names the number that was asked for, not the one where the loop was
// noticed: 31 is reported, not 32.
TEST_F(Languages, EndsATextThatRefersToItselfWithOneWarning) {
  EXPECT_EQ(GetResourceText(30), QString());
  EXPECT_EQ(GetResourceText(31), QString());
  ASSERT_EQ(dialogs->Boxes.size(), 2u);
  EXPECT_EQ(dialogs->Boxes[0].Text, QStringLiteral("Der Text Nr. 30 ist nicht vorhanden."));
  EXPECT_EQ(dialogs->Boxes[1].Text, QStringLiteral("Der Text Nr. 31 ist nicht vorhanden."));
  EXPECT_EQ(GetResourceText(12), QStringLiteral("zwölf")); // and the next text expands again
}

// A line is split at its first equals sign, so the text of 12 keeps its second one. A line without
// the sign and a missing number both give an empty text, and 300 characters are cut to 255.
TEST(LanguageText, FindsTheLineOfAnIdentifier) {
  TLanguageText text;
  text.SLText() << QStringLiteral("1=eins") << QStringLiteral("12=zwölf=12") << QStringLiteral("7")
                << QStringLiteral("3=") + QString(300, QLatin1Char('x'));
  EXPECT_EQ(text.GetText(12), QStringLiteral("zwölf=12"));
  EXPECT_EQ(text.GetText(1), QStringLiteral("eins"));
  EXPECT_EQ(text.GetText(7), QString());
  EXPECT_EQ(text.GetText(2), QString());
  EXPECT_EQ(text.GetText(3).size(), 255);
}

} // namespace
