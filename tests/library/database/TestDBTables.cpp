/*
 * Creates and extends tables from TSQLTable descriptions, inserts rows by column name and checks
 * what the database then holds. A description goes to CreateOrExtendTable, whose result tells
 * whether the table was created and which columns were added; InsertRow and InsertReturningKey use
 * the same description to fill it. The checks read back mostly with handwritten SQL, so they do
 * not rest on the code that wrote the rows. Names are quoted in that SQL because PostgreSQL would
 * fold them to lower case otherwise. Differences between the two dialects are spelled out by
 * branches on IsPostgreSQL().
 */
#include "library/database/QXDBError.h"
#include "library/database/QXDBTables.h"
#include "library/database/QXSQLDialect.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/TestDatabase.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

using qxtest::DatabaseTest;

// The earlier state of the table kCards describes: the name is the same, and "Status", "Series"
// and "Notes" are absent. "Status" stands in the middle of kCards, which makes the place of an
// added column visible.
const TSQLTable kOldCards{
    QStringLiteral("Cards"),
    {{"PK", TSQLType::IdentityPK}, {"CardNumber", TSQLType::Integer}, {"Description", TSQLType::Text, 50}}};

const TSQLTable kCards{QStringLiteral("Cards"),
                       {{"PK", TSQLType::IdentityPK},
                        {"CardNumber", TSQLType::Integer},
                        {"Status", TSQLType::TinyInt},
                        {"Description", TSQLType::Text, 50},
                        {"Series", TSQLType::TinyInt},
                        {"Notes", TSQLType::Text, 255}}};

using DBTables = DatabaseTest;

TEST_P(DBTables, CreatesAMissingTableWithAllColumnsInOrder) {
  EXPECT_EQ(DialectOf(Db()), IsPostgreSQL() ? TSQLDialect::PostgreSQL : TSQLDialect::SQLite);
  EXPECT_FALSE(TableExists(QStringLiteral("Cards"), Db()));
  const TTableUpdate update = CreateOrExtendTable(kCards, Db());
  EXPECT_TRUE(update.Created);
  EXPECT_TRUE(TableExists(QStringLiteral("Cards"), Db()));
  EXPECT_EQ(TableColumns(QStringLiteral("Cards"), Db()),
            QStringList({"PK", "CardNumber", "Status", "Description", "Series", "Notes"}));
  EXPECT_TRUE(TableIsEmpty(QStringLiteral("Cards"), Db()));

  // A second call with the same description must find nothing to do, as a program may call it at
  // each start.
  const TTableUpdate again = CreateOrExtendTable(kCards, Db());
  EXPECT_FALSE(again.Created);
  EXPECT_TRUE(again.AddedColumns.isEmpty());
}

TEST_P(DBTables, TableNamesResolveAsTheDatabaseResolvesThem) {
  CreateOrExtendTable(kCards, Db());
  // SQLite folds case of quoted names; PostgreSQL keeps them exact.
  EXPECT_EQ(TableExists(QStringLiteral("cards"), Db()), !IsPostgreSQL());
  EXPECT_FALSE(TableExists(QStringLiteral("Card"), Db()));
  // The quote and the command behind it must be treated as part of a name. The next check shows
  // that the table is still there.
  EXPECT_FALSE(TableExists(QStringLiteral("Cards'; DROP TABLE \"Cards\"; --"), Db()));
  EXPECT_TRUE(TableExists(QStringLiteral("Cards"), Db()));
}

TEST_P(DBTables, ExtendingAddsMissingColumnsAndKeepsTheRows) {
  CreateOrExtendTable(kOldCards, Db());
  const qint64 first =
      InsertReturningKey(kOldCards, {{"CardNumber", 4711}, {"Description", QStringLiteral("Karte A")}}, Db());
  InsertReturningKey(kOldCards, {{"CardNumber", 4712}, {"Description", QStringLiteral("Karte B")}}, Db());

  const TTableUpdate update = CreateOrExtendTable(kCards, Db());
  EXPECT_FALSE(update.Created);
  // Added columns are reported in the order of the description, without those that existed.
  EXPECT_EQ(update.AddedColumns, QStringList({"Status", "Series", "Notes"}));
  // New columns go to the end, so an extended table has another order than a newly created one:
  // "Description" is third here and fourth in kCards. Statements must therefore name their columns
  // and not count on positions.
  EXPECT_EQ(TableColumns(QStringLiteral("Cards"), Db()),
            QStringList({"PK", "CardNumber", "Description", "Status", "Series", "Notes"}));

  const QVariantList row = Row(QStringLiteral("SELECT \"CardNumber\", \"Description\", \"Series\" "
                                              "FROM \"Cards\" WHERE \"PK\" = ?"),
                               {first});
  ASSERT_EQ(row.size(), 3);
  EXPECT_EQ(row[0].toInt(), 4711);
  EXPECT_EQ(row[1].toString(), "Karte A");
  // Rows from before the extension hold NULL in the added columns.
  EXPECT_TRUE(row[2].isNull());
  EXPECT_EQ(Row(QStringLiteral("SELECT COUNT(*) FROM \"Cards\""))[0].toInt(), 2);
}

TEST_P(DBTables, AKeyColumnAddedLaterIsAllOrNothing) {
  // The table starts without a key but with one row, so adding the key also has to number a row
  // that exists.
  const TSQLTable keyless{QStringLiteral("Users"), {{"Status", TSQLType::TinyInt}}};
  const TSQLTable keyed{
      QStringLiteral("Users"),
      {{"PK", TSQLType::IdentityPK}, {"Status", TSQLType::TinyInt}, {"Shortname", TSQLType::Text, 10}}};
  CreateOrExtendTable(keyless, Db());
  InsertRow(keyless, {{"Status", 1}}, Db());

  if (IsPostgreSQL()) {
    // PostgreSQL gives the existing row the key 1 when the identity column is added.
    EXPECT_EQ(CreateOrExtendTable(keyed, Db()).AddedColumns, QStringList({"PK", "Shortname"}));
    EXPECT_EQ(Row(QStringLiteral("SELECT \"PK\" FROM \"Users\""))[0].toInt(), 1);
    return;
  }
  // SQLite cannot add a key to an existing table: nothing is added at all.
  try {
    CreateOrExtendTable(keyed, Db());
    FAIL() << "no error";
  } catch (const EQXDatabaseError &e) {
    EXPECT_EQ(e.Message(), "Bei der Aktualisierung der Tabelle Users ist ein Fehler aufgetreten!");
  }
  // "Shortname" alone could have been added in SQLite. Its absence shows that a failed extension
  // leaves no part of its columns behind.
  EXPECT_EQ(TableColumns(QStringLiteral("Users"), Db()), QStringList({"Status"}));
}

TEST_P(DBTables, AFailedCreateNamesTheTable) {
  // "A" and "a" clash only in SQLite, since PostgreSQL tells quoted names apart by case. The exact
  // repetition of "A" makes the creation fail in both.
  const TSQLTable broken{QStringLiteral("Broken"),
                         {{"A", TSQLType::Integer}, {"a", TSQLType::Integer}, {"A", TSQLType::Integer}}};
  try {
    CreateOrExtendTable(broken, Db());
    FAIL() << "no error";
  } catch (const EQXDatabaseError &e) {
    EXPECT_EQ(e.Message(), "Beim Erstellen der Tabelle Broken ist ein Fehler aufgetreten!");
    EXPECT_FALSE(e.DatabaseText().isEmpty());
  }
  EXPECT_FALSE(TableExists(QStringLiteral("Broken"), Db()));
}

TEST_P(DBTables, KeysCountOnAndDeletedKeysAreNeverReused) {
  CreateOrExtendTable(kCards, Db());
  const qint64 k1 = InsertReturningKey(kCards, {{"CardNumber", 1}}, Db());
  const qint64 k2 = InsertReturningKey(kCards, {{"CardNumber", 2}}, Db());
  // A row without values must still be inserted and get its key, with the other columns left to
  // the database.
  const qint64 k3 = InsertReturningKey(kCards, {}, Db());
  EXPECT_EQ(k2, k1 + 1);
  EXPECT_EQ(k3, k2 + 1);

  // This removes the two highest keys. With the keys 1, 2 and 3 only 1 remains, and a database
  // that took the highest key plus one would give 2 again; expected is 4.
  ExecSQL(Db(), QStringLiteral("DELETE FROM \"Cards\" WHERE \"PK\" >= ?"), {k2});
  // The new connection shows that the counter is kept in the database and not in the session.
  Reconnect();
  const qint64 k4 = InsertReturningKey(kCards, {{"CardNumber", 4}}, Db());
  EXPECT_EQ(k4, k3 + 1);
  EXPECT_EQ(Row(QStringLiteral("SELECT \"CardNumber\" FROM \"Cards\" WHERE \"PK\" = ?"), {k4})[0].toInt(), 4);
}

TEST_P(DBTables, ReservedWordsWorkAsTableAndColumnNames) {
  // "User" and "Order" are SQL keywords, and "User" names both the table and a column. The
  // creating and inserting statements work only if they quote these names.
  const TSQLTable reserved{QStringLiteral("User"),
                           {{"PK", TSQLType::IdentityPK},
                            {"User", TSQLType::Integer},
                            {"Value", TSQLType::Text, 50},
                            {"Type", TSQLType::TinyInt},
                            {"Order", TSQLType::Integer}}};
  CreateOrExtendTable(reserved, Db());
  const qint64 key = InsertReturningKey(
      reserved, {{"User", 7}, {"Value", QStringLiteral("2010050300")}, {"Type", 2}, {"Order", 3}}, Db());
  const QVariantList row = Row(QStringLiteral("SELECT \"User\", \"Value\", \"Type\", \"Order\" FROM \"User\" "
                                              "WHERE \"PK\" = ?"),
                               {key});
  ASSERT_EQ(row.size(), 4);
  EXPECT_EQ(row[0].toInt(), 7);
  EXPECT_EQ(row[1].toString(), "2010050300");
  EXPECT_EQ(row[2].toInt(), 2);
  EXPECT_EQ(row[3].toInt(), 3);
}

TEST_P(DBTables, TextsAreCutToTheColumnWidth) {
  const TSQLTable table{QStringLiteral("Settings"), {{"CardUnit", TSQLType::Text, 10}}};
  CreateOrExtendTable(table, Db());
  // The key "cardunit" finds the column "CardUnit", so column names are matched without regard to
  // case. The cut at 10 characters falls after the blank: "Schweizer" has nine letters and the
  // blank is the tenth.
  InsertRow(table, {{"cardunit", QString::fromUtf8("Schweizer Franken äöü")}}, Db());
  EXPECT_EQ(Row(QStringLiteral("SELECT \"CardUnit\" FROM \"Settings\""))[0].toString(), "Schweizer ");
}

TEST_P(DBTables, EveryColumnTypeKeepsItsValue) {
  const TSQLTable table{QStringLiteral("CardActions"),
                        {{"PK", TSQLType::IdentityPK},
                         {"DateStamp", TSQLType::DateTime},
                         {"Receipt", TSQLType::DateTime},
                         {"Type", TSQLType::TinyInt},
                         {"Data", TSQLType::Binary, 256},
                         {"Units", TSQLType::Float},
                         {"Printed", TSQLType::Boolean},
                         {"Notes", TSQLType::Text, 255}}};
  CreateOrExtendTable(table, Db());
  // Quotes, semicolon, backslash, comment dashes and both styles of parameter marks must arrive as
  // plain text.
  const QString notes = QString::fromUtf8("O'Brien; \\ \"Zürich\" -- $1 ?");
  // The 250 milliseconds check that a time is not cut to whole seconds.
  const QDateTime stamp(QDate(2026, 12, 12), QTime(14, 33, 10, 250));
  // Zero bytes at the start and the end would be lost if the data were handled as a terminated
  // string.
  const QByteArray data = QByteArray::fromHex("00ff10c3a4275c00");
  const qint64 key = InsertReturningKey(table,
                                        {{"DateStamp", stamp},
                                         {"Receipt", QVariant(QMetaType(QMetaType::QDateTime))},
                                         {"Type", 255},
                                         {"Data", data},
                                         {"Units", 12.35},
                                         {"Printed", true},
                                         {"Notes", notes}},
                                        Db());
  const QVariantList row =
      Row(QStringLiteral("SELECT \"DateStamp\", \"Receipt\", \"Type\", \"Data\", \"Units\", \"Printed\", "
                         "\"Notes\" FROM \"CardActions\" WHERE \"PK\" = ?"),
          {key});
  ASSERT_EQ(row.size(), 7);
  EXPECT_EQ(row[0].toDateTime(), stamp);
  EXPECT_TRUE(row[1].isNull());
  EXPECT_EQ(row[2].toInt(), 255);
  EXPECT_EQ(row[3].toByteArray(), data);
  EXPECT_DOUBLE_EQ(row[4].toDouble(), 12.35);
  EXPECT_TRUE(row[5].toBool());
  EXPECT_EQ(row[6].toString(), notes);
}

TEST_P(DBTables, DateTimesKeepTheOperatorsWallClockTimeInWinterAndSummer) {
  // The fixed zone makes the expected texts independent of the machine: Zurich is one hour ahead
  // of UTC in January and two hours in July.
  qxtest::ScopedTimeZone zone("Europe/Zurich");
  if (IsPostgreSQL())
    ExecSQL(Db(), QStringLiteral("SET TIME ZONE 'UTC'")); // a server in another zone than the workstation
  const TSQLTable table{QStringLiteral("UserActions"),
                        {{"PK", TSQLType::IdentityPK}, {"DateStamp", TSQLType::DateTime}}};
  CreateOrExtendTable(table, Db());
  const struct {
    QDateTime Stamp;
    QString WallClock;
  } cases[] = {
      {QDateTime(QDate(2024, 1, 15), QTime(0, 21, 5, 123)),
       "2024-01-15 00:21:05.123"}, // winter, after midnight
      {QDateTime(QDate(2024, 7, 1), QTime(23, 59, 59, 999)), "2024-07-01 23:59:59.999"}, // summer
      {QDateTime(QDate(2024, 7, 1), QTime(22, 30), Qt::UTC), "2024-07-02 00:30:00.000"}, // kept as local time
  };
  // The database itself turns the stamp into text, so the check sees what is stored without a time
  // conversion by Qt. SQLite keeps the stamp as text with a "T" between date and time, which is
  // replaced to match the form of PostgreSQL.
  const QString text = IsPostgreSQL() ? R"(to_char("DateStamp", 'YYYY-MM-DD HH24:MI:SS.MS'))"
                                      : R"(replace("DateStamp", 'T', ' '))";
  for (const auto &c : cases) {
    const qint64 key = InsertReturningKey(table, {{"DateStamp", c.Stamp}}, Db());
    QSqlQuery query = ExecSQL(
        Db(), QStringLiteral(R"(SELECT "DateStamp", %1 FROM "UserActions" WHERE "PK" = ?)").arg(text), {key});
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(1).toString(), c.WallClock);
    // What comes back is the same moment in local time, also for the stamp that was given in UTC.
    EXPECT_EQ(query.value(0).toDateTime(), c.Stamp.toLocalTime()) << c.WallClock.toStdString();
  }
  // A day's range holds the actions of the operator's day.
  const auto count = [&](QDate day) {
    return Row(QStringLiteral(
                   R"(SELECT COUNT(*) FROM "UserActions" WHERE "DateStamp" >= ? AND "DateStamp" < ?)"),
               {ParameterValue(DialectOf(Db()), QDateTime(day, QTime(0, 0))),
                ParameterValue(DialectOf(Db()), QDateTime(day.addDays(1), QTime(0, 0)))})[0]
        .toInt();
  };
  // The January stamp at 00:21 local time is 23:21 UTC of the day before. Had the time been stored
  // in UTC, the row would be counted here and not on the 15th.
  EXPECT_EQ(count(QDate(2024, 1, 14)), 0);
  EXPECT_EQ(count(QDate(2024, 1, 15)), 1);
  EXPECT_EQ(count(QDate(2024, 7, 1)), 1);
  EXPECT_EQ(count(QDate(2024, 7, 2)), 1);
}

TEST_P(DBTables, AValueForAnUnknownColumnIsRefused) {
  CreateOrExtendTable(kCards, Db());
  EXPECT_THROW(InsertRow(kCards, {{"Colour", 1}}, Db()), EQXDatabaseError);
  const TSQLTable keyless{QStringLiteral("Settings"), {{"CardUnit", TSQLType::Text, 10}}};
  CreateOrExtendTable(keyless, Db());
  // A table without an identity column has no key to return, so the call must refuse.
  EXPECT_THROW(InsertReturningKey(keyless, {}, Db()), EQXDatabaseError);
  // Both refusals must come without leaving a row behind, not after an insert.
  EXPECT_TRUE(TableIsEmpty(QStringLiteral("Cards"), Db()));
  EXPECT_TRUE(TableIsEmpty(QStringLiteral("Settings"), Db()));
}

QX_INSTANTIATE_DATABASE_TEST(DBTables);

} // namespace
