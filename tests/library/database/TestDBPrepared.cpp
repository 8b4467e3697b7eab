/*
 * Tests the prepared statements that ExecSQL and the insert helpers keep for each connection, once
 * for every database driver the suite is instantiated with. The fixture fills a table with four
 * rows, and the tests run the same SQL text repeatedly, watching round trips, run counts or the
 * server's own list of statements. Results are compared with those of a plain QSqlQuery on the
 * same connection. Further tests disturb the kept statements: by overlapping reads, a reopened
 * connection, a changed table, a refused command and more statements than are kept.
 */
#include "library/database/QXDBError.h"
#include "library/database/QXDBPrepared.h"
#include "library/database/QXDBRows.h"
#include "library/database/QXDBTables.h"
#include "tests/support/RoundTrips.h"
#include "tests/support/StatementLog.h"
#include "tests/support/TestDatabase.h"

#include <QDateTime>
#include <QSqlField>
#include <QSqlRecord>

#include <functional>

namespace {

using qxtest::DatabaseTest;

// One column for each kind of value the binding and reading tests compare. The order matters: the
// INSERT in the value test lists these columns after the key in the same sequence.
const TSQLTable kMoves{QStringLiteral("Moves"),
                       {{"PK", TSQLType::IdentityPK},
                        {"Stamp", TSQLType::DateTime},
                        {"Kind", TSQLType::TinyInt},
                        {"Count", TSQLType::Integer},
                        {"Amount", TSQLType::Float},
                        {"Done", TSQLType::Boolean},
                        {"Data", TSQLType::Binary, 256},
                        {"Notes", TSQLType::Text, 50}}};

// Also serves as the lookup text for PreparedRuns, so the statement that is run and the one that
// is counted must be this same string. The star makes the number of columns follow the table,
// which the test of changed tables relies on.
const QString kByKey = QStringLiteral(R"(SELECT * FROM "Moves" WHERE "PK" = ?)");

class DBPrepared : public DatabaseTest {
protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    // A skip or fatal failure in the base class only returns from its own SetUp. Without this
    // check the table would be created on a database that may not be there.
    if (IsSkipped() || HasFatalFailure())
      return;
    CreateOrExtendTable(kMoves, Db());
    // In the new table the keys count up from 1 as well, so row n has key n and Count n. The tests
    // use this to tell whether the right row was read.
    for (int i = 1; i <= 4; ++i)
      Insert(Db(), i);
  }

  static qint64 Insert(const QSqlDatabase &connection, int count) {
    // Sets only Count and Notes, leaving the other columns null, and gives back the key the
    // database assigned.
    return InsertReturningKey(kMoves,
                              {{QStringLiteral("Count"), count},
                               {QStringLiteral("Notes"), QStringLiteral("Bewegung %1").arg(count)}},
                              connection);
  }

  // Gives -1 when no row has the key, which no row inserted here holds as its Count.
  static int CountOf(const QSqlDatabase &connection, qint64 key) {
    QSqlQuery query = ExecSQL(connection, kByKey, {key});
    return query.next() ? query.value(QStringLiteral("Count")).toInt() : -1;
  }

  // The statements the server holds prepared for this connection.
  int ServerStatements() {
    // The backslash makes the underscore literal, as LIKE would otherwise take it for any single
    // character. The view pg_prepared_statements shows the current session only, so other
    // connections do not disturb the count.
    return Row(QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements WHERE name LIKE 'qx\\_%'"))
        .value(0)
        .toInt();
  }
};

// The program's repeated statements: a keyed read, an append with its new
// key, a row written, a change.
TEST_P(DBPrepared, ARepeatedStatementIsPreparedOnceAndRunsInOneRoundTrip) {
  // Each case runs once to get its statement prepared and then five more times with changing
  // values. SQL must be the exact text the helper produces, since it is used to look up the
  // prepared statement.
  const struct {
    const char *Name;
    QString SQL; // as the database sees it
    std::function<void(const QSqlDatabase &, int)> Run;
  } cases[] = {
      {"keyed read", kByKey,
       [](const QSqlDatabase &db, int i) { EXPECT_EQ(CountOf(db, 1 + i % 4), 1 + i % 4); }},
      {"append with its key",
       QStringLiteral(R"(INSERT INTO "Moves" ("Count", "Notes") VALUES (?, ?) RETURNING "PK")"),
       [](const QSqlDatabase &db, int i) { EXPECT_GT(Insert(db, 10 + i), 4); }},
      {"row written", QStringLiteral(R"(INSERT INTO "Moves" ("Kind") VALUES (?))"),
       [](const QSqlDatabase &db, int i) {
         InsertRow(kMoves, {{QStringLiteral("Kind"), i}}, db);
       }},
      {"change", QStringLiteral(R"(UPDATE "Moves" SET "Amount" = ? WHERE "PK" = ?)"),
       [](const QSqlDatabase &db, int i) {
         // The command repeats the text in the SQL field, and the row with key 2 always exists, so
         // exactly one row is changed on each run.
         EXPECT_EQ(
             ExecSQL(db, QStringLiteral(R"(UPDATE "Moves" SET "Amount" = ? WHERE "PK" = ?)"), {i * 1.5, 2})
                 .numRowsAffected(),
             1);
       }},
  };
  constexpr int Runs = 5;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    qxtest::TRoundTrips trips(Db());
    c.Run(Db(), 0); // prepares it where it is not yet
    const int ran = qxtest::PreparedRuns(Db(), c.SQL);
    // Discards the traffic of the first run, which may include preparing the statement.
    trips.Clear();
    for (int i = 1; i <= Runs; ++i)
      c.Run(Db(), i);
    // Where round trips can be observed, five runs must cost exactly five. Elsewhere the run
    // counter of the kept statement has to rise by five: a statement prepared anew would start its
    // count over and miss ran + Runs.
    if (trips.Available()) {
      EXPECT_EQ(trips.Count(), Runs) << trips.Sent().toStdString();
    } else {
      EXPECT_GT(ran, 0);
      EXPECT_EQ(qxtest::PreparedRuns(Db(), c.SQL), ran + Runs);
    }
  }
}

// The rows of a query, each value as the query gives it.
std::vector<QVariantList> Rows(QSqlQuery &query) {
  // Reads the query to its end, so the caller can neither read the rows again from here nor expect
  // any left over.
  std::vector<QVariantList> rows;
  while (query.next()) {
    QVariantList row;
    for (int column = 0; column < query.record().count(); ++column)
      row << query.value(column);
    rows.push_back(row);
  }
  return rows;
}

void ExpectSameValues(const std::vector<QVariantList> &rows, const std::vector<QVariantList> &expected,
                      const QStringList &columns) {
  // The sizes must agree before the loops index both lists. A fatal failure leaves only this
  // function, and the calling test goes on.
  ASSERT_EQ(rows.size(), expected.size());
  for (size_t row = 0; row < rows.size(); ++row)
    for (int column = 0; column < columns.size(); ++column) {
      const QVariant &value = rows[row][column], &wanted = expected[row][column];
      SCOPED_TRACE(
          QStringLiteral("row %1, %2: %3").arg(row).arg(columns[column], wanted.toString()).toStdString());
      // Type and null state are checked apart from the value, because QVariant's comparison
      // converts between numeric types: an int 1 and a 64-bit 1 would pass as equal.
      EXPECT_EQ(value.metaType(), wanted.metaType());
      EXPECT_EQ(value.isNull(), wanted.isNull());
      EXPECT_EQ(value, wanted);
      if (value.typeId() == QMetaType::QDateTime) {
        // QDateTime compares points in time, so two equal values can still differ in being local
        // or UTC.
        EXPECT_EQ(value.toDateTime().timeSpec(), wanted.toDateTime().timeSpec());
      }
    }
}

// A prepared statement binds values as Qt's driver binds them (nulls and
// empty values included), and its result and a cursor's rows read as the
// driver reads the same statement: columns, types, nulls, values.
TEST_P(DBPrepared, ValuesBindAndReadAsTheDriverBindsAndReadsThem) {
  if (IsPostgreSQL())
    ExecSQL(Db(), QStringLiteral("SET TIME ZONE 'UTC'")); // a server in another zone than the workstation
  // Four sets of values in the order of the INSERT below: ordinary values, limits with empty
  // binary and text, an invalid time, and nulls. The nulls come both with and without a type, and
  // the question mark inside the first text must not be taken for a placeholder.
  const QVariantList kinds[] = {
      {QDateTime(QDate(2024, 7, 1), QTime(23, 59, 59, 250)), 255, -7, 12.35, true,
       QByteArray::fromHex("00ff5c27"), QString::fromUtf8("Zürich 'x' ?")},
      {QDateTime(QDate(2024, 1, 15), QTime(0, 21, 5)), 0, 2147483647, -0.1, false, QByteArray(""),
       QString("")},
      {QDateTime(QDate(2024, 3, 31), QTime(2, 30)), 1, 0, 1e-7, false, QByteArray("x"),
       QString("a")}, // an hour the clocks skip: no valid time
      {QVariant(QMetaType(QMetaType::QDateTime)), QVariant(), QVariant(QMetaType(QMetaType::Int)),
       QVariant(QMetaType(QMetaType::Double)), QVariant(QMetaType(QMetaType::Bool)), QByteArray(), QString()},
  };
  const QString insert = QStringLiteral(
      R"(INSERT INTO "Moves" ("Stamp", "Kind", "Count", "Amount", "Done", "Data", "Notes") VALUES (?, ?, ?, ?, ?, ?, ?))");
  for (const QVariantList &values : kinds) {
    // Every set is inserted twice, first through the kept statement and then through a query of
    // the driver, so neighbouring rows must turn out equal.
    ExecSQL(Db(), insert, values); // prepared
    QSqlQuery own(Db());           // the driver's own
    ASSERT_TRUE(own.prepare(insert));
    for (const QVariant &value : values)
      own.addBindValue(ParameterValue(DialectOf(Db()), value));
    ASSERT_TRUE(own.exec()) << own.lastError().text().toStdString();
  }
  // For PostgreSQL the casts add result types the table itself lacks, such as a zoned time, a
  // date, an exact number and 64-bit integers. The row count over the whole result is asked for on
  // both databases.
  const QString extras =
      IsPostgreSQL()
          ? QStringLiteral(R"(, CAST("Stamp" AS TIMESTAMPTZ) AS "Zoned", CAST("Stamp" AS DATE) AS "Day",
          CAST("Kind" AS NUMERIC) AS "Exact", CAST("Count" AS BIGINT) AS "Big", -CAST("Count" AS BIGINT) AS "Negative",
          COUNT(*) OVER () AS "Rows")")
          : QStringLiteral(R"(, COUNT(*) OVER () AS "Rows")");
  const QString read = QStringLiteral(R"(SELECT *%1 FROM "Moves" WHERE "PK" > ? ORDER BY "PK")").arg(extras);
  QSqlQuery own(Db());
  // The reference is run without any parameter: the one question mark in the text is replaced by
  // 4, which skips the fixture's rows.
  ASSERT_TRUE(own.exec(QString(read).replace(QLatin1Char('?'), QLatin1String("4"))));
  const QSqlRecord fields = own.record();
  QStringList columns;
  for (int column = 0; column < fields.count(); ++column)
    columns << fields.fieldName(column);
  const std::vector<QVariantList> expected = Rows(own);
  // Four sets stored twice give eight rows. In the comparison that follows, mid(1) drops the key,
  // the only column in which the two rows of a pair must differ.
  ASSERT_EQ(expected.size(), 8u);
  // Each pair of rows holds the same values: the first bound by the prepared
  // statement, the second by the driver.
  for (size_t row = 0; row < expected.size(); row += 2)
    ExpectSameValues({expected[row].mid(1)}, {expected[row + 1].mid(1)}, columns.mid(1));

  // The same text, now prepared with 4 as a bound value, has to match the reference in column
  // names, types and lengths as well as in its rows.
  QSqlQuery prepared = ExecSQL(Db(), read, {4});
  const QSqlRecord preparedFields = prepared.record();
  ASSERT_EQ(preparedFields.count(), fields.count());
  for (int column = 0; column < fields.count(); ++column) {
    EXPECT_EQ(preparedFields.fieldName(column), columns[column]);
    EXPECT_EQ(preparedFields.field(column).metaType(), fields.field(column).metaType()) << column;
    EXPECT_EQ(preparedFields.field(column).length(), fields.field(column).length()) << column;
  }
  ExpectSameValues(Rows(prepared), expected, columns);

  // The cursor fetches the rows by its own route. Copying them into the same shape lets one
  // comparison serve both ways of reading.
  TQXRowCursor cursor(Db());
  cursor.Open(read, {4});
  EXPECT_EQ(cursor.Columns(), columns);
  std::vector<QVariantList> cursorRows;
  while (cursor.Next()) {
    QVariantList row;
    for (int column = 0; column < columns.size(); ++column)
      row << cursor.Row().Value(column);
    cursorRows.push_back(row);
  }
  ExpectSameValues(cursorRows, expected, columns);
}

TEST_P(DBPrepared, AStatementStillReadWhenItRunsAgainLeavesThatRunItsRows) {
  const QString after = QStringLiteral(R"(SELECT "Count" FROM "Moves" WHERE "PK" > ? ORDER BY "PK")");
  for (const bool forwardOnly : {false, true}) {
    // Stops after the first of four rows, so this result is still open when the same text runs
    // again with another parameter. The second run must give 3 and 4, and the first must then go
    // on with 2, 3 and 4, which fails if both share one result. Both reading modes are tried.
    QSqlQuery first = ExecSQL(Db(), after, {0}, forwardOnly);
    ASSERT_TRUE(first.next());
    EXPECT_EQ(first.value(0).toInt(), 1);
    {
      QSqlQuery second = ExecSQL(Db(), after, {2}, forwardOnly);
      QList<int> counts;
      while (second.next())
        counts << second.value(0).toInt();
      EXPECT_EQ(counts, QList<int>({3, 4}));
    }
    QList<int> rest;
    while (first.next())
      rest << first.value(0).toInt();
    EXPECT_EQ(rest, QList<int>({2, 3, 4}));
  }
}

TEST_P(DBPrepared, AConnectionOpenedAgainPreparesItsStatementsAgain) {
  // Interrupt breaks the connection between two reads of the same statement. ServerOnly cases are
  // passed over for SQLite, which has no server process to end.
  const struct {
    const char *Name;
    bool ServerOnly;
    std::function<void(QSqlDatabase &)> Interrupt;
  } cases[] = {
      {"closed and opened", false,
       [](QSqlDatabase &db) {
         db.close();
         ASSERT_TRUE(db.open());
       }},
      {"lost with its server process", true,
       [](QSqlDatabase &db) {
         // The query ends the very session it runs in, so its own result is ignored. Nothing is
         // reopened here: the next CountOf has to notice the loss, connect again and prepare its
         // statement anew.
         QSqlQuery(db).exec(QStringLiteral("SELECT pg_terminate_backend(pg_backend_pid())"));
       }},
  };
  for (const auto &c : cases) {
    if (c.ServerOnly && !IsPostgreSQL())
      continue;
    SCOPED_TRACE(c.Name);
    QSqlDatabase db = Db();
    EXPECT_EQ(CountOf(db, 3), 3);
    c.Interrupt(db);
    EXPECT_EQ(CountOf(db, 3), 3);
    EXPECT_EQ(CountOf(db, 4), 4);
    // A new server session starts without prepared statements, so exactly one must be there after
    // two reads. For SQLite the run counter must stand at 2, the reads since reopening: the read
    // before the interruption no longer counts.
    if (IsPostgreSQL())
      EXPECT_EQ(ServerStatements(), 1);
    else
      EXPECT_EQ(qxtest::PreparedRuns(db, kByKey), 2);
  }
}

TEST_P(DBPrepared, EachConnectionRunsItsOwnStatement) {
  // A second database with the same driver and table, in which key 1 holds 40 instead of 1.
  // Statements kept by their text alone would read the wrong database, and the second round asks
  // again when both are already prepared.
  qxtest::TestDatabase other(GetParam());
  ASSERT_TRUE(other.Connection().isOpen()) << other.Error().toStdString();
  CreateOrExtendTable(kMoves, other.Connection());
  Insert(other.Connection(), 40);
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(CountOf(Db(), 1), 1);
    EXPECT_EQ(CountOf(other.Connection(), 1), 40);
  }
}

TEST_P(DBPrepared, ATableChangedSinceItsStatementWasPreparedIsReadWithItsNewColumns) {
  // Through the prepared statement, and through one prepared anew.
  const auto columns = [](const QSqlDatabase &db) {
    // The kept statement must report as many columns as a second text that has not been run with
    // the old columns in every case. Calling this after each change tests both at once.
    const int prepared = ExecSQL(db, kByKey, {1}).record().count();
    EXPECT_EQ(ExecSQL(db, QStringLiteral(R"(SELECT * FROM "Moves" WHERE 1 = 0)")).record().count(), prepared);
    return prepared;
  };
  const int before = columns(Db());
  // Here, as the reorganisation extends a table.
  TSQLTable extended = kMoves;
  extended.Columns.push_back({"Place", TSQLType::Text, 20});
  CreateOrExtendTable(extended, Db());
  EXPECT_EQ(columns(Db()), before + 1);
  // On another workstation, outside and inside a transaction here.
  QSqlDatabase peer = QSqlDatabase::cloneDatabase(Db(), QStringLiteral("peer"));
  // A clone takes over the settings but not the open session, so it acts as a separate workstation
  // and has to be opened itself.
  ASSERT_TRUE(peer.open());
  ExecSQL(peer, QStringLiteral(R"(ALTER TABLE "Moves" ADD COLUMN "Room" INTEGER)"));
  // PostgreSQL refuses a prepared statement whose result columns have changed. Outside a
  // transaction it can be prepared again and repeated unnoticed, which is not possible within one,
  // because the error has already spoilt the transaction.
  EXPECT_EQ(columns(Db()), before + 2);
  ExecSQL(peer, QStringLiteral(R"(ALTER TABLE "Moves" ADD COLUMN "Floor" INTEGER)"));
  {
    TDBTransaction transaction(Db());
    if (IsPostgreSQL()) // the server refuses the statement once; the transaction is lost with it
      EXPECT_THROW(columns(Db()), EQXDatabaseError);
    else
      EXPECT_EQ(columns(Db()), before + 3);
  }
  // The transaction ended without a commit, but the column was added by the peer and stays. The
  // statement has to work again after the refusal.
  EXPECT_EQ(columns(Db()), before + 3);
  peer.close();
  // The handle is emptied before removal, since the name may not be in use at that point.
  peer = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("peer"));
}

TEST_P(DBPrepared, ARefusedStatementRaisesTheDatabaseErrorAndTheConnectionGoesOn) {
  // The fixture's counts 1 to 4 are distinct, so the index can be built, and from here on a second
  // row with Count 1 is refused.
  ExecSQL(Db(), QStringLiteral(R"(CREATE UNIQUE INDEX "MovesCount" ON "Moves" ("Count"))"));
  {
    TDBTransaction transaction(Db());
    // Succeeds and is then undone: the refused insert is caught inside the block, and the
    // transaction leaves its scope without a commit.
    Insert(Db(), 5);
    try {
      Insert(Db(), 1);
      FAIL() << "no error";
    } catch (const EQXDatabaseError &error) {
      // The message is the general sentence for the operator, while the database's own words and
      // the failed command are found in DatabaseText.
      EXPECT_EQ(error.Message(), QStringLiteral("Der Datenbankbefehl ist fehlgeschlagen."));
      EXPECT_TRUE(error.DatabaseText().contains(QLatin1String("Count")))
          << error.DatabaseText().toStdString();
      EXPECT_TRUE(error.DatabaseText().contains(QLatin1String("INSERT INTO")))
          << error.DatabaseText().toStdString();
    }
  }
  try {
    // The table does not exist, so this statement can fail while being prepared, unlike the insert
    // above, which had already run successfully.
    ExecSQL(Db(), QStringLiteral(R"(SELECT * FROM "Nowhere" WHERE "PK" = ?)"), {1});
    FAIL() << "no error";
  } catch (const EQXDatabaseError &error) {
    EXPECT_TRUE(error.DatabaseText().contains(QLatin1String("Nowhere")))
        << error.DatabaseText().toStdString();
  }
  // The transaction was rolled back; the statements run on.
  const QString withCount = QStringLiteral(R"(SELECT COUNT(*) FROM "Moves" WHERE "Count" = ?)");
  QSqlQuery none = ExecSQL(Db(), withCount, {5});
  ASSERT_TRUE(none.next());
  EXPECT_EQ(none.value(0).toInt(), 0);
  // Count 5 can be inserted despite the unique index only because the earlier row with 5 was
  // rolled back. Reading it by its new key also shows that the insert and the keyed read both
  // still work.
  EXPECT_EQ(CountOf(Db(), Insert(Db(), 5)), 5);
}

TEST_P(DBPrepared, AConnectionKeepsItsMostRecentlyUsedStatements) {
  // The number is put into the text itself, so this makes 100 different statements rather than one
  // with 100 values.
  for (int i = 0; i < 100; ++i)
    ExecSQL(Db(), QStringLiteral(R"(SELECT "Count" + %1 FROM "Moves" WHERE "PK" = ?)").arg(i), {1});
  EXPECT_LE(PreparedCount(Db()), 64);
  if (IsPostgreSQL()) {
    // A statement dropped here must be released on the server too, or a long session would pile
    // them up there. Equal counts on both sides show that nothing is left behind.
    EXPECT_EQ(ServerStatements(), PreparedCount(Db()));
  }
}

// Runs each test of the fixture once per driver; the value test and the second database ask for
// the current one through IsPostgreSQL and GetParam.
QX_INSTANTIATE_DATABASE_TEST(DBPrepared);

} // namespace
