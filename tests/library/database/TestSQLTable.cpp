/*
 * Checks how values are fitted to table columns and how a table finds its columns. FitText cuts a
 * text to the column's width, FitValue does so for a string in a text column and passes other
 * values through, and TSQLTable looks up columns by name or by key type. No database is needed, as
 * the columns are built in memory.
 */
#include "library/database/QXSQLTable.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace {

// Counting UTF-16 units would split the clef: "a", clef and "b" are three characters but four
// units, and a cut after two units would leave half a surrogate pair.
TEST(SQLTable, FitTextCutsToTheColumnWidthInCharacters) {
  const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E"); // one character, two UTF-16 units
  struct Case {
    int Size;
    QString Text;
    QString Expected;
  } cases[] = {
      {5, QStringLiteral("Kartenwert"), QStringLiteral("Karte")},
      {10, QStringLiteral("Kartenwert"), QStringLiteral("Kartenwert")},
      {20, QStringLiteral("kurz"), QStringLiteral("kurz")},
      {3, QString::fromUtf8("Grüße"), QString::fromUtf8("Grü")},
      {2, QStringLiteral("a") + clef + QStringLiteral("b"), QStringLiteral("a") + clef},
      {1, clef + clef, clef},
      {4, QString(), QString()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Text.toStdString());
    EXPECT_EQ(FitText({QStringLiteral("T"), TSQLType::Text, c.Size}, c.Text), c.Expected);
  }
}

TEST(SQLTable, FitValueLeavesOtherValuesAlone) {
  const TSQLColumn text{QStringLiteral("Unit"), TSQLType::Text, 3};
  EXPECT_EQ(FitValue(text, QStringLiteral("CHF-Franken")), QVariant(QStringLiteral("CHF")));
  EXPECT_TRUE(FitValue(text, QVariant()).isNull());
  // A number is not cut, though its five digits exceed the width of 3.
  EXPECT_EQ(FitValue(text, 12345), QVariant(12345));
  const TSQLColumn binary{QStringLiteral("Data"), TSQLType::Binary, 2};
  EXPECT_EQ(FitValue(binary, QByteArray("abc")), QVariant(QByteArray("abc")));
}

TEST(SQLTable, FindsColumnsIgnoringCaseAndTheKey) {
  const TSQLTable table{QStringLiteral("Cards"),
                        {{"CardNumber", TSQLType::Integer}, {"PK", TSQLType::IdentityPK}}};
  ASSERT_NE(table.Column(QStringLiteral("cardnumber")), nullptr);
  EXPECT_EQ(table.Column(QStringLiteral("cardnumber"))->Name, "CardNumber");
  EXPECT_EQ(table.Column(QStringLiteral("Series")), nullptr);
  // The key is found by its type, not its position: it is the second column here.
  ASSERT_NE(table.KeyColumn(), nullptr);
  EXPECT_EQ(table.KeyColumn()->Name, "PK");
  const TSQLTable keyless{QStringLiteral("Settings"), {{"CardUnit", TSQLType::Text, 10}}};
  EXPECT_EQ(keyless.KeyColumn(), nullptr);
}

} // namespace
