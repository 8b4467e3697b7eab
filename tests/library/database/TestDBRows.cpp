/*
 * Reads rows of a small table through TQXRowStatement, which hands rows to a callback, and through
 * TQXRowCursor, which moves on with Next. The fixture creates "Moves" and inserts four rows before
 * a test body runs, so the expectations name the keys 1 to 4 literally. Values are bound by
 * position to the question marks of the statement. The tests also end or reopen the connection
 * between two reads, to show what statements and cursors do then. Where a file database and
 * PostgreSQL differ, the test branches on IsPostgreSQL().
 */
#include "library/database/QXDBError.h"
#include "library/database/QXDBRows.h"
#include "library/database/QXDBTables.h"
#include "tests/support/StatementLog.h"
#include "tests/support/TestDatabase.h"

#include <QSqlQuery>

namespace {

using qxtest::DatabaseTest;

const TSQLTable kMoves{QStringLiteral("Moves"),
                       {{"PK", TSQLType::IdentityPK},
                        {"Amount", TSQLType::Float},
                        {"Notes", TSQLType::Text, 50},
                        {"Count", TSQLType::Integer}}};

// The first mark is an exclusive lower bound for the key, the second the row limit: {1, 2} gives
// the rows 2 and 3. The test of prepared statements compares this text literally.
const QString kAfterKey = QStringLiteral(
    R"(SELECT "PK", "Amount", "Notes", "Count" FROM "Moves" WHERE "PK" > ? ORDER BY "PK" LIMIT ?)");

struct TSeen {
  qint64 PK;
  bool AmountNull;
  double Amount;
  QString Notes;
  qint64 Count;
  bool operator==(const TSeen &) const = default;
};

void PrintTo(const TSeen &row, std::ostream *out) {
  *out << row.PK << '|' << (row.AmountNull ? "NULL" : std::to_string(row.Amount)) << '|'
       << row.Notes.toStdString() << '|' << row.Count;
}

class DBRows : public DatabaseTest {
protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    // GoogleTest goes on in this method after the base SetUp has skipped or failed, so it must
    // return by itself before it uses the connection.
    if (IsSkipped() || HasFatalFailure())
      return;
    CreateOrExtendTable(kMoves, Db());
    // The rows cover what binding and reading can spoil: umlauts, quotes and a question mark
    // inside a value, a NULL amount beside a real number, a missing text, and the largest 32-bit
    // integer.
    const std::tuple<QVariant, QVariant, int> rows[] = {{19.9, QStringLiteral("Grüße, \"quoted\" ?"), -7},
                                                        {QVariant(), QVariant(), 0},
                                                        {0.0001, QString(), 2147483647},
                                                        {-1234.5, QStringLiteral("x"), 12}};
    for (const auto &[amount, notes, count] : rows)
      InsertRow(kMoves,
                {{QStringLiteral("Amount"), amount},
                 {QStringLiteral("Notes"), notes},
                 {QStringLiteral("Count"), count}},
                Db());
  }

  // Columns are read by position, so a statement that delivers rows must select the four columns
  // in the order of kAfterKey. The one-column statement on "Nowhere" can pass through here only
  // because it fails before a row arrives.
  static std::vector<TSeen> Read(TQXRowStatement &statement, const std::vector<qint64> &values) {
    std::vector<TSeen> seen;
    statement.Run(values, [&seen](const TQXRowValues &row) {
      seen.push_back({row.Integer(0), row.IsNull(1), row.Number(1), row.Text(2), row.Integer(3)});
    });
    return seen;
  }
};

TEST_P(DBRows, RowsComeWithTheirValuesAndTheBoundValuesChooseThem) {
  TQXRowStatement statement(Db(), kAfterKey);
  // Row 2 has a NULL amount, which Number() gives as 0; only AmountNull tells it from a stored
  // zero. Doubles are compared exactly, so they must come back unrounded. A null QString equals an
  // empty one, so Notes does not tell NULL from an empty text.
  const std::vector<TSeen> all = {{1, false, 19.9, QStringLiteral("Grüße, \"quoted\" ?"), -7},
                                  {2, true, 0, QString(), 0},
                                  {3, false, 0.0001, QString(), 2147483647},
                                  {4, false, -1234.5, QStringLiteral("x"), 12}};
  EXPECT_EQ(Read(statement, {0, 10}), all);
  // The same statement again, with other values.
  EXPECT_EQ(Read(statement, {1, 2}), std::vector<TSeen>(all.begin() + 1, all.begin() + 3));
  EXPECT_TRUE(Read(statement, {4, 10}).empty());
}

TEST_P(DBRows, AStatementTheDatabaseRefusesRaisesTheDatabaseError) {
  // The statement is built outside the try block, so the error has to come from running it and not
  // from the constructor.
  TQXRowStatement statement(Db(), QStringLiteral(R"(SELECT "PK" FROM "Nowhere" WHERE "PK" > ?)"));
  try {
    Read(statement, {0});
    FAIL() << "no error";
  } catch (const EQXDatabaseError &error) {
    EXPECT_EQ(error.Message(), QStringLiteral("Der Datenbankbefehl ist fehlgeschlagen."));
    EXPECT_TRUE(error.DatabaseText().contains(QLatin1String("Nowhere")))
        << error.DatabaseText().toStdString();
  }
  // The connection goes on.
  TQXRowStatement good(Db(), kAfterKey);
  EXPECT_EQ(Read(good, {3, 10}).size(), 1u);
}

TEST_P(DBRows, AServerConnectionLostBeforeIsOpenedAgainOnce) {
  if (!IsPostgreSQL())
    GTEST_SKIP() << "a file has no connection to lose";
  TQXRowStatement statement(Db(), kAfterKey);
  // This first read leaves the statement in use on the session that is ended next, so the second
  // read needs both a new connection and a newly prepared statement.
  ASSERT_EQ(Read(statement, {0, 10}).size(), 4u);
  // The session ends itself, so this command reports a failure of its own; the result is ignored
  // on purpose.
  QSqlQuery(Db()).exec(QStringLiteral("SELECT pg_terminate_backend(pg_backend_pid())"));
  EXPECT_EQ(Read(statement, {0, 10}).size(), 4u);
  EXPECT_EQ(Read(statement, {2, 10}).size(), 2u);
}

TEST_P(DBRows, StatementsOfOneTextShareTheConnectionsPreparedOne) {
  // PostgreSQL lists its prepared statements with numbered marks, so the question marks are
  // replaced from the left: the key bound becomes $1 and the limit $2. The other driver has no
  // such list; there the logged runs are reduced to 1 or 0.
  const auto prepared = [this] {
    if (!IsPostgreSQL())
      return qxtest::PreparedRuns(Db(), kAfterKey) > 0 ? 1 : 0;
    QString numbered = kAfterKey;
    for (int mark = 1; numbered.contains(QLatin1Char('?')); ++mark)
      numbered.replace(numbered.indexOf(QLatin1Char('?')), 1, QStringLiteral("$%1").arg(mark));
    return Row(QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements WHERE statement = ?"), {numbered})
        .value(0)
        .toInt();
  };
  // Three statement objects come and go. Preparing once for an object and dropping it with the
  // object would leave none, keeping one for each object would leave three; the expected one is
  // shared.
  for (int i = 0; i < 3; ++i) {
    TQXRowStatement statement(Db(), kAfterKey);
    Read(statement, {0, 10});
    Read(statement, {1, 10});
  }
  EXPECT_EQ(prepared(), 1);
  if (!IsPostgreSQL()) {
    // Three passes with two reads each make 6 runs of the one prepared statement.
    EXPECT_EQ(qxtest::PreparedRuns(Db(), kAfterKey), 6);
  }
}

// A report reads its rows while its page texts and the card events run other
// statements on the connection.
TEST_P(DBRows, ACursorKeepsItsRowsWhileOtherStatementsRun) {
  const TSQLTable other{QStringLiteral("Other"),
                        {{"PK", TSQLType::IdentityPK}, {"Count", TSQLType::Integer}}};
  CreateOrExtendTable(other, Db());
  TQXRowCursor cursor(Db());
  cursor.Open(QStringLiteral(R"(SELECT "PK", "Notes" FROM "Moves" WHERE "PK" > ? ORDER BY "PK")"), {0});
  EXPECT_EQ(cursor.Columns(), QStringList({"PK", "Notes"}));
  std::vector<qint64> keys;
  ASSERT_TRUE(cursor.Next());
  keys.push_back(cursor.Row().Integer(0));
  {
    // This commit falls between two rows of the open cursor, which has delivered only key 1 so far
    // and must go on with key 2.
    TDBTransaction transaction(Db());
    InsertRow(other, {{QStringLiteral("Count"), 1}}, Db());
    transaction.Commit();
  }
  TQXRowStatement inner(Db(), kAfterKey);
  EXPECT_EQ(Read(inner, {0, 10}).size(), 4u);
  ASSERT_TRUE(cursor.Next());
  keys.push_back(cursor.Row().Integer(0));
  QSqlQuery counted = ExecSQL(Db(), QStringLiteral(R"(SELECT COUNT(*) FROM "Other" WHERE "Count" = ?)"), {1});
  ASSERT_TRUE(counted.next());
  EXPECT_EQ(counted.value(0).toInt(), 1);
  while (cursor.Next()) {
    keys.push_back(cursor.Row().Integer(0));
    // Keys 1 and 2 were taken above, so the loop sees 3, whose text is empty, and 4, whose text is
    // "x".
    EXPECT_EQ(cursor.Row().Text(1).isEmpty(), keys.back() == 2 || keys.back() == 3);
  }
  EXPECT_EQ(keys, std::vector<qint64>({1, 2, 3, 4}));
  EXPECT_FALSE(cursor.Next());
}

TEST_P(DBRows, ACursorWhoseConnectionClosesEndsWithTheLostConnection) {
  // The first pass reads on after the connection was closed and expects the error; the second only
  // lets the cursor be destroyed, which must work without its connection.
  for (const bool readOn : {true, false}) {
    TQXRowCursor cursor(Db());
    cursor.Open(QStringLiteral(R"(SELECT "PK" FROM "Moves" WHERE "PK" > ? ORDER BY "PK")"), {0});
    ASSERT_TRUE(cursor.Next());
    Reconnect();
    if (!readOn)
      continue; // the cursor goes with the connection closed under it
    try {
      cursor.Next();
      FAIL() << "no error";
    } catch (const EQXDatabaseError &error) {
      EXPECT_EQ(error.Failure(), IsPostgreSQL() ? TDBFailure::ConnectionLost : TDBFailure::Other);
    }
  }
  TQXRowStatement statement(Db(), kAfterKey);
  EXPECT_EQ(Read(statement, {0, 10}).size(), 4u);
}

QX_INSTANTIATE_DATABASE_TEST(DBRows);

} // namespace
