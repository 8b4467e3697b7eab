/*
 * Reorganises test databases and compares the rows left in the application's tables with the
 * expected ones. Each test brings the database to a starting state (empty, already filled, an
 * older layout, one root group only), runs the code and reads the Cards table back in key order.
 * Keys are assigned by the database, so expected rows are built around the key just read, and root
 * keys then serve to check the parents of other cards.
 */
#include "app/database/DataBaseRows.h"
#include "app/database/DataBaseTables.h"
#include "library/database/QXDBTables.h"
#include "tests/support/TestDatabase.h"

namespace {

using qxtest::DatabaseTest;

class DataBaseRowsOn : public DatabaseTest {
protected:
  // Every Cards row as (PK, Parent, Type, Status, Series, Description, Notes), by PK.
  std::vector<QVariantList> CardRows() {
    std::vector<QVariantList> rows;
    QSqlQuery query =
        ExecSQL(Db(), QStringLiteral("SELECT \"PK\", \"Parent\", \"Type\", \"Status\", \"Series\", "
                                     "\"Description\", \"Notes\" FROM \"Cards\" ORDER BY \"PK\""));
    while (query.next()) {
      QVariantList row;
      // The first five columns are converted to qint64 whatever integer type the driver delivers.
      // Null is left alone, because toLongLong() would turn an empty Series into 0, which is a
      // valid series code here.
      for (int i = 0; i < 7; ++i)
        row << (i < 5 && !query.value(i).isNull() ? QVariant(query.value(i).toLongLong()) : query.value(i));
      rows.push_back(row);
    }
    return rows;
  }
  // Builds the expected row in the column order of CardRows(): top level (parent 0), type 2,
  // status 0. The key is passed in because the database assigns it.
  QVariantList RootGroup(qint64 key, TCardSeries series) {
    return {
        key, 0LL, 2LL, 0LL, qint64(SeriesCode(series)), RootGroupDescription(series), RootGroupNotes(series)};
  }
  int Count(const char *table) {
    return Row(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(QLatin1String(table)))[0].toInt();
  }
};

TEST_P(DataBaseRowsOn, ANewDatabaseGetsItsRowsRootGroupsAndSampleCard) {
  EXPECT_TRUE(ReorganiseTables(Db(), QStringLiteral("3.0.0.0")).NewDatabase);
  const std::vector<QVariantList> cards = CardRows();
  ASSERT_EQ(cards.size(), 3u);
  const qint64 root1 = cards[0][0].toLongLong();
  EXPECT_EQ(cards[0], RootGroup(root1, TCardSeries::srSeries1));
  EXPECT_EQ(cards[1], RootGroup(cards[1][0].toLongLong(), TCardSeries::srSeries2));
  EXPECT_EQ(cards[2], QVariantList({cards[2][0].toLongLong(), root1, 1LL, 0LL, 0LL,
                                    QStringLiteral("Muster Karte"), QStringLiteral("Beispielkarte")}));
  EXPECT_EQ(Count("Settings"), 1);
  EXPECT_EQ(Count("OperatorData"), 1);
  // Counts cannot be negative, so a sum of 0 means that all three tables are empty.
  EXPECT_EQ(Count("Users") + Count("UserActions") + Count("CardActions"), 0);
  const QVariantList content = Row(
      QStringLiteral("SELECT \"Value\" FROM \"DatabaseVersion\" WHERE \"VersionType\" = 'ContentVersion'"));
  EXPECT_EQ(content, QVariantList{QStringLiteral("3.0.0.0")});
  const QVariantList structure = Row(
      QStringLiteral("SELECT \"Value\" FROM \"DatabaseVersion\" WHERE \"VersionType\" = 'StructureVersion'"));
  // The structure row exists but has no value after ReorganiseTables() alone. The size is asserted
  // first because structure[0] needs an element.
  ASSERT_EQ(structure.size(), 1);
  EXPECT_TRUE(structure[0].isNull());
}

TEST_P(DataBaseRowsOn, ASecondRunAddsNothingAndRestoresTheRootGroupTexts) {
  ReorganiseTables(Db(), QStringLiteral("3.0.0.0"));
  const std::vector<QVariantList> before = CardRows();
  // Spoils the notes of both root groups. The comparison with the earlier rows includes the keys,
  // so it also shows that no card was added or renumbered.
  ExecSQL(Db(), QStringLiteral("UPDATE \"Cards\" SET \"Notes\" = 'x' WHERE \"Type\" = 2"));
  EXPECT_FALSE(ReorganiseTables(Db(), QStringLiteral("3.0.0.1")).NewDatabase);
  EXPECT_EQ(CardRows(), before);
  EXPECT_EQ(Count("Settings"), 1);
  EXPECT_EQ(Count("OperatorData"), 1);
  EXPECT_EQ(Count("DatabaseVersion"), 2);
}

TEST_P(DataBaseRowsOn, AnOlderCardsTableGetsRootGroupsAndItsTopLevelRowsMoveUnderTheFirst) {
  TSQLTable older = ApplicationTable(TableCards);
  // Works on a copy, and the index must match the position of Series in the table definition.
  older.Columns.erase(older.Columns.begin() + 6); // no Series yet
  CreateOrExtendTable(older, Db());
  const auto add = [&](int parent, int type, const char *description) {
    return InsertReturningKey(older,
                              {{"Parent", parent},
                               {"Type", type},
                               {"Status", 0},
                               {"Description", QString::fromLatin1(description)}},
                              Db());
  };
  // One top-level group, one card inside it and one top-level card: only the rows with parent 0
  // are expected to move.
  const qint64 group = add(0, 0, "Haus A");
  const qint64 inGroup = add(int(group), 1, "Karte 1");
  const qint64 topCard = add(0, 1, "Karte 2");

  ReorganiseTables(Db(), QStringLiteral("3.0.0.0"));
  const std::vector<QVariantList> cards = CardRows();
  ASSERT_EQ(cards.size(), 5u);
  // Rows come by key, so the three older ones keep places 0 to 2 and the new root groups follow at
  // 3 and 4.
  const qint64 root1 = cards[3][0].toLongLong();
  EXPECT_EQ(cards[3], RootGroup(root1, TCardSeries::srSeries1));
  EXPECT_EQ(cards[4], RootGroup(cards[4][0].toLongLong(), TCardSeries::srSeries2));
  EXPECT_EQ(cards[0][0].toLongLong(), group);
  EXPECT_EQ(cards[0][1].toLongLong(), root1);
  EXPECT_EQ(cards[1][0].toLongLong(), inGroup);
  EXPECT_EQ(cards[1][1].toLongLong(), group);
  EXPECT_EQ(cards[2][0].toLongLong(), topCard);
  EXPECT_EQ(cards[2][1].toLongLong(), root1);
  EXPECT_TRUE(cards[0][4].isNull()); // Series stays empty until edited
}

TEST_P(DataBaseRowsOn, OnlyAMissingSecondRootGroupIsAdded) {
  // Calls the single steps instead of ReorganiseTables(), which would add both root groups at
  // once.
  CreateOrExtendTables(ApplicationTables(), Db());
  const qint64 root1 = AddRootGroup(TCardSeries::srSeries1, Db());
  const qint64 card =
      InsertReturningKey(ApplicationTable(TableCards), {{"Parent", 0}, {"Type", 1}, {"Status", 0}}, Db());
  FillCards(Db());
  const std::vector<QVariantList> cards = CardRows();
  ASSERT_EQ(cards.size(), 3u);
  EXPECT_EQ(cards[0], RootGroup(root1, TCardSeries::srSeries1));
  EXPECT_EQ(cards[1][0].toLongLong(), card);
  EXPECT_EQ(cards[1][1].toLongLong(), 0); // stays where it was: root group 1 exists
  EXPECT_EQ(cards[2], RootGroup(cards[2][0].toLongLong(), TCardSeries::srSeries2));
}

QX_INSTANTIATE_DATABASE_TEST(DataBaseRowsOn);

} // namespace
