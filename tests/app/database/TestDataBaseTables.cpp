/*
 * Checks the table definitions themselves and then what creating, extending and filling tables
 * from them does to a database. The plain tests need no connection, while the parameterised ones
 * run on the databases the suite is instantiated for. Definitions drive everything: the same list
 * gives the tables to create, the columns expected afterwards and the layout for inserts. An older
 * database is imitated by removing a column from a copy of a definition.
 */
#include "app/database/DataBaseTables.h"
#include "library/database/QXDBError.h"
#include "tests/support/TestDatabase.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

using qxtest::DatabaseTest;

QStringList ColumnNames(const TSQLTable &table) {
  QStringList names;
  for (const TSQLColumn &column : table.Columns)
    names << column.Name;
  return names;
}

QStringList TableNames(const std::vector<TSQLTable> &tables) {
  QStringList names;
  for (const TSQLTable &table : tables)
    names << table.Name;
  return names;
}

// Later tests depend on this order: Cards is read at index 3, and OperatorData must lie between
// Settings and Cards for the failing-table test.
TEST(DataBaseTables, TheApplicationTablesInTheirCreationOrder) {
  EXPECT_EQ(TableNames(ApplicationTables()),
            QStringList({"DatabaseVersion", "Settings", "OperatorData", "Cards", "CardActions", "Users",
                         "UserActions", "CardWrites"}));
  EXPECT_EQ(ColumnNames(ApplicationTable(TableCardActions)),
            QStringList({"PK", "DateStamp", "Type", "User", "Card", "Receipt", "OldData", "Data",
                         "CardStatus", "VorlandUnits", "Notes"}));
  EXPECT_EQ(ColumnNames(ApplicationTable(TableSettings)),
            QStringList({"CardUnit", "CardValueDescription", "CardDecimals", "VorlanValue0", "VorlanValue1",
                         "VorlanValue2", "VorlanValue3", "VorlanValue4", "VorlanValue5", "VorlanValue6",
                         "VorlanValue7", "VorlanValue8", "VorlanValue9", "Security", "AutoLogoff",
                         "ReceiptCount", "PrintHeader"}));
  // An unknown name throws instead of yielding an empty definition.
  EXPECT_THROW(ApplicationTable(QStringLiteral("Nothing")), EQXDatabaseError);
}

using DataBaseTablesOn = DatabaseTest;

TEST_P(DataBaseTablesOn, ANewDatabaseGetsEveryTableWithExactlyItsColumns) {
  std::vector<TSQLTable> all = ApplicationTables();
  all.insert(all.end(), SecurityTables().begin(), SecurityTables().end());
  const std::vector<TTableUpdate> updates = CreateOrExtendTables(all, Db());
  // There is one update per table in the order passed in, and the loop indexes both lists with the
  // same i.
  ASSERT_EQ(updates.size(), all.size());
  for (size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(all[i].Name.toStdString());
    EXPECT_TRUE(updates[i].Created);
    // List equality covers order as well as names, so a missing, extra or misplaced column fails.
    EXPECT_EQ(TableColumns(all[i].Name, Db()), ColumnNames(all[i]));
  }
  // A second run over the same definitions must neither create a table nor add a column.
  for (const TTableUpdate &update : CreateOrExtendTables(all, Db()))
    EXPECT_FALSE(update.Created || !update.AddedColumns.isEmpty());
}

TEST_P(DataBaseTablesOn, AnOlderCardsTableGainsSeriesAndKeepsItsRows) {
  const TSQLTable &cards = ApplicationTable(TableCards);
  TSQLTable older = cards;
  older.Columns.erase(older.Columns.begin() + 6); // Series
  ASSERT_EQ(CreateOrExtendTable(older, Db()).Created, true);
  // The row is written with the older definition, and its key is kept to show that extending the
  // table does not rebuild the row under another key.
  const qint64 key =
      InsertReturningKey(older, {{"CardNumber", 1234}, {"Description", QStringLiteral("Alte Karte")}}, Db());

  // Index 3 is Cards in the creation order.
  EXPECT_EQ(CreateOrExtendTables(ApplicationTables(), Db())[3].AddedColumns, QStringList({"Series"}));
  const QVariantList row =
      Row(QStringLiteral("SELECT \"PK\", \"CardNumber\", \"Description\", \"Series\" FROM \"Cards\""));
  ASSERT_EQ(row.size(), 4);
  EXPECT_EQ(row[0].toLongLong(), key);
  EXPECT_EQ(row[1].toInt(), 1234);
  EXPECT_EQ(row[2].toString(), "Alte Karte");
  // Rows that existed before the column was added hold null in it.
  EXPECT_TRUE(row[3].isNull());
}

TEST_P(DataBaseTablesOn, AFailingTableStopsTheTablesAfterIt) {
  // A view occupies the name, so creating this table fails. Settings, created before it, stays,
  // because CreateOrExtendTables() does not undo earlier tables by itself; Cards, due after it, is
  // never reached.
  ExecSQL(Db(), QStringLiteral("CREATE VIEW \"OperatorData\" AS SELECT 1 AS \"Company\""));
  EXPECT_THROW(CreateOrExtendTables(ApplicationTables(), Db()), EQXDatabaseError);
  EXPECT_TRUE(TableExists(TableSettings, Db()));
  EXPECT_FALSE(TableExists(TableCards, Db()));
}

TEST_P(DataBaseTablesOn, EmptyTablesReceiveTheirDefaultRowsOnce) {
  CreateOrExtendTables(ApplicationTables(), Db());
  // The result names the tables that were filled, so an empty list on the second call means that
  // nothing was inserted.
  EXPECT_EQ(InsertDefaultRows(Db()), QStringList({"Settings", "OperatorData"}));
  EXPECT_TRUE(InsertDefaultRows(Db()).isEmpty());

  // SELECT * relies on the column order checked above: unit, description and decimals at 0 to 2,
  // the ten amounts at 3 to 12, and the remaining four at 13 to 16.
  const QVariantList settings = Row(QStringLiteral("SELECT * FROM \"Settings\""));
  ASSERT_EQ(settings.size(), 17);
  EXPECT_EQ(settings[0].toString(), "CHF");
  EXPECT_EQ(settings[1].toString(), "Kartenwert");
  EXPECT_EQ(settings[2].toInt(), 2);
  const double amounts[10] = {5, 10, 15, 20, 25, 30, 50, 100, 0, 0};
  // For i = 7 this compares settings[10] with 100.
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(settings[3 + i].toDouble(), amounts[i]) << "VorlanValue" << i;
  EXPECT_EQ(settings[13].toInt(), 0);
  EXPECT_EQ(settings[14].toInt(), 0);
  EXPECT_EQ(settings[15].toInt(), 2);
  EXPECT_TRUE(settings[16].toBool());

  const QVariantList operatorData =
      Row(QStringLiteral("SELECT \"ZIPCode\", \"CompanyIDDescr\", \"CompanyID\", \"VAT\" "
                         "FROM \"OperatorData\""));
  ASSERT_EQ(operatorData.size(), 4);
  EXPECT_EQ(operatorData[0].toString(), "9999");
  EXPECT_EQ(operatorData[1].toString(), "MWSt-Nr.");
  EXPECT_EQ(operatorData[2].toString(), "123 456");
  EXPECT_DOUBLE_EQ(operatorData[3].toDouble(), 7.6);
  EXPECT_EQ(Row(QStringLiteral("SELECT COUNT(*) FROM \"Settings\""))[0].toInt(), 1);
}

TEST_P(DataBaseTablesOn, ATableWithARowKeepsIt) {
  CreateOrExtendTables(ApplicationTables(), Db());
  // One row is enough to keep the defaults out, even with most columns unset. The unit must still
  // be EUR, not the default CHF.
  InsertRow(ApplicationTable(TableSettings), {{"CardUnit", QStringLiteral("EUR")}}, Db());
  EXPECT_EQ(InsertDefaultRows(Db()), QStringList({"OperatorData"}));
  EXPECT_EQ(Row(QStringLiteral("SELECT COUNT(*), MIN(\"CardUnit\") FROM \"Settings\"")),
            QVariantList({1, QStringLiteral("EUR")}));
}

TEST_P(DataBaseTablesOn, SecurityTablesHoldHashesAndEnforceTheirKeys) {
  CreateOrExtendTables(SecurityTables(), Db());
  // 32 + 22 + 1 + 70 = 125 characters in the shape of an Argon2id hash; reading it back shows that
  // the column does not shorten it.
  const QString hash = QStringLiteral("$argon2id$v=19$m=262144,t=3,p=1$") + QString(22, 'S') +
                       QLatin1Char('$') + QString(70, 'H');
  // ApplicationTable() also finds the security tables, although ApplicationTables() does not list
  // them.
  const TSQLTable &users = ApplicationTable(QStringLiteral("UCS_USERS"));
  InsertRow(users, {{"USER_NAME", QStringLiteral("master")}, {"USER_PWD", hash}, {"USER_ID", 1}}, Db());
  EXPECT_EQ(Row(QStringLiteral("SELECT \"USER_PWD\" FROM \"UCS_USERS\""))[0].toString(), hash);
  EXPECT_THROW(InsertRow(users, {{"USER_NAME", QStringLiteral("master")}}, Db()), EQXDatabaseError);
  EXPECT_THROW(InsertRow(ApplicationTable(QStringLiteral("UCS_HISTORY")), {{"USER_ID", 1}}, Db()),
               EQXDatabaseError); // USER_PWD may not be empty
}

QX_INSTANTIATE_DATABASE_TEST(DataBaseTablesOn);

} // namespace
