/*
 * Checks an entry that links to one row of the Cards table by key, or to no row while it is new.
 * Setters change the entry in memory, and ClearModified is the step that writes it, so the tests
 * compare the entry with the row read back by plain SQL before and after that call. The fixture
 * builds the tables afresh through ReorganiseTables and catches operator messages in a fake dialog
 * service, which also shows when a write has failed.
 */
#include "app/database/CardProperties.h"
#include "app/database/DataBaseRows.h"
#include "app/database/DataBaseTables.h"
#include "tests/support/FakeDialogService.h"
#include "tests/support/TestDatabase.h"

namespace {

using qxtest::DatabaseTest;

class CardPropertiesOn : public DatabaseTest {
protected:
  // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
  // asked for here before Db() is used. The tables must exist before the table object is made on
  // them.
  void SetUp() override {
    DatabaseTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return; // no database
    dialogs = qxtest::InstallFakeDialogService();
    ReorganiseTables(Db(), QStringLiteral("3.0.0.0"));
    cards = std::make_unique<TQXADOTable>(Db(), ApplicationTable(TableCards));
  }
  // The table object works on the connection of the base class, so it goes first.
  void TearDown() override {
    cards.reset();
    DatabaseTest::TearDown();
  }
  qint64 AddRow(const TSQLValues &values) {
    return InsertReturningKey(ApplicationTable(TableCards), values, Db());
  }
  // The first five columns are turned into 64-bit integers, so that a row compares with literals
  // such as 4711LL whichever integer type the driver delivers. A missing row gives an empty list,
  // which the loop bound allows for.
  QVariantList StoredRow(qint64 key) {
    QVariantList row =
        Row(QStringLiteral("SELECT \"CardNumber\", \"Status\", \"Parent\", \"Type\", \"Series\", "
                           "\"Description\", \"Notes\" FROM \"Cards\" WHERE \"PK\" = ?"),
            {key});
    for (int i = 0; i < 5 && i < row.size(); ++i)
      row[i] = row[i].toLongLong();
    return row;
  }

  std::shared_ptr<qxtest::TFakeDialogService> dialogs;
  std::unique_ptr<TQXADOTable> cards;
};

TEST_P(CardPropertiesOn, AnExistingRowIsReadThroughTheCodeTablesAndWrittenOnlyByClearModified) {
  const qint64 key = AddRow({{"CardNumber", 4711},
                             {"Status", 1},
                             {"Parent", 3},
                             {"Type", 1},
                             {"Description", QStringLiteral("Karte A")},
                             {"Notes", QStringLiteral("Waschküche")},
                             {"Series", 0}});
  auto card = QXCreate<TCardProperties>(QVariant(key), cards.get());
  EXPECT_EQ(card->PK(), key);
  EXPECT_EQ(card->CardNumber(), 4711);
  EXPECT_EQ(card->Status(), TCardStatus::csInactive);
  EXPECT_EQ(card->Parent(), 3);
  EXPECT_EQ(card->NodeType(), TCardNodeType::ntValueCard);
  EXPECT_EQ(card->Description(), "Karte A");
  EXPECT_EQ(card->Notes(), "Waschküche");
  EXPECT_FALSE(card->Modified());

  card->SetDescription(QStringLiteral("Karte B"));
  card->SetStatus(TCardStatus::csDeleted);
  EXPECT_TRUE(card->Modified());
  // Index 5 is Description in the column order of StoredRow; the database still has the old text
  // although the entry has the new one.
  EXPECT_EQ(StoredRow(key)[5], "Karte A");
  card->ClearModified();
  EXPECT_FALSE(card->Modified());
  EXPECT_EQ(StoredRow(key), QVariantList({4711LL, 2LL, 3LL, 1LL, 0LL, "Karte B", "Waschküche"}));

  card->SetDescription(QStringLiteral("Karte B")); // unchanged: nothing to write
  EXPECT_FALSE(card->Modified());
  EXPECT_TRUE(dialogs->Boxes.empty());
}

TEST_P(CardPropertiesOn, ANewEntryStaysInMemoryUntilClearModifiedAppendsIt) {
  // The freshly built table already has rows, so the count is compared with its starting value and
  // not with 0.
  const int before = Row(QStringLiteral("SELECT COUNT(*) FROM \"Cards\""))[0].toInt();
  auto group = QXCreate<TCardProperties>(cards.get());
  EXPECT_TRUE(group->IsNew());
  EXPECT_EQ(group->PK(), 0);
  group->SetNodeType(TCardNodeType::ntGroup);
  group->SetParent(1);
  group->SetDescription(QStringLiteral("Neue Kartengruppe"));
  EXPECT_EQ(Row(QStringLiteral("SELECT COUNT(*) FROM \"Cards\""))[0].toInt(), before);

  group->ClearModified();
  EXPECT_FALSE(group->IsNew());
  // Appending gives the entry the key of its new row; StoredRow needs that key.
  ASSERT_GT(group->PK(), 0);
  EXPECT_EQ(StoredRow(group->PK()), QVariantList({0LL, 0LL, 1LL, 0LL, 0LL, "Neue Kartengruppe", ""}));

  // A second link finds the stored row.
  auto again = QXCreate<TCardProperties>(QVariant(group->PK()), cards.get());
  EXPECT_EQ(again->Description(), "Neue Kartengruppe");
  EXPECT_EQ(again->NodeType(), TCardNodeType::ntGroup);
}

TEST_P(CardPropertiesOn, RootGroupsAnswerTheirFixedTextsAndAKeyWithoutRowKeepsTheDefaults) {
  const qint64 root =
      Row(QStringLiteral("SELECT \"PK\" FROM \"Cards\" WHERE \"Series\" = 2"))[0].toLongLong();
  // Other texts are put into the row on purpose: the entry must answer the fixed ones for its
  // series and not what is stored.
  ExecSQL(Db(),
          QStringLiteral("UPDATE \"Cards\" SET \"Description\" = 'anders', \"Notes\" = 'x' WHERE \"PK\" = ?"),
          {root});
  auto group = QXCreate<TCardProperties>(QVariant(root), cards.get());
  EXPECT_EQ(group->NodeType(), TCardNodeType::ntRootGroup);
  EXPECT_EQ(group->Series(), TCardSeries::srSeries2);
  EXPECT_EQ(group->Description(), RootGroupDescription(TCardSeries::srSeries2));
  EXPECT_EQ(group->Notes(), RootGroupNotes(TCardSeries::srSeries2));

  // No row has key 0, so Locate fails and the type stays ntUnknown, although code 0 in a stored
  // row would mean ntGroup.
  auto top = QXCreate<TCardProperties>(QVariant(0), cards.get());
  EXPECT_FALSE(top->Locate());
  EXPECT_EQ(top->NodeType(), TCardNodeType::ntUnknown);
  EXPECT_EQ(top->Status(), TCardStatus::csActive);
  EXPECT_EQ(top->Parent(), 0);
}

TEST_P(CardPropertiesOn, AFailedWriteIsShownAndLeavesTheEntryModified) {
  const qint64 key = AddRow({{"CardNumber", 1}, {"Type", 1}, {"Status", 0}, {"Parent", 0}});
  auto card = QXCreate<TCardProperties>(QVariant(key), cards.get());
  card->SetNotes(QStringLiteral("neu"));
  // The row is deleted behind the entry's back, so the write finds nothing to update. The entry
  // must stay modified, since its new notes are stored nowhere.
  ExecSQL(Db(), QStringLiteral("DELETE FROM \"Cards\" WHERE \"PK\" = ?"), {key});
  card->ClearModified();
  ASSERT_EQ(dialogs->Boxes.size(), 1u);
  EXPECT_EQ(dialogs->Boxes[0].Type, mtError);
  EXPECT_TRUE(card->Modified());
}

QX_INSTANTIATE_DATABASE_TEST(CardPropertiesOn);

} // namespace
