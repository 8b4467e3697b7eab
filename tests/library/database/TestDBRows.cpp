#include "library/database/QXDBError.h"
#include "library/database/QXDBRows.h"
#include "library/database/QXDBTables.h"
#include "tests/support/TestDatabase.h"

#include <QSqlQuery>

namespace {

using qxtest::DatabaseTest;

const TSQLTable kMoves{QStringLiteral("Moves"),
                       {{"PK", TSQLType::IdentityPK},
                        {"Amount", TSQLType::Float},
                        {"Notes", TSQLType::Text, 50},
                        {"Count", TSQLType::Integer}}};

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
    if (IsSkipped() || HasFatalFailure())
      return;
    CreateOrExtendTable(kMoves, Db());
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
  ASSERT_EQ(Read(statement, {0, 10}).size(), 4u);
  QSqlQuery(Db()).exec(QStringLiteral("SELECT pg_terminate_backend(pg_backend_pid())"));
  EXPECT_EQ(Read(statement, {0, 10}).size(), 4u);
  EXPECT_EQ(Read(statement, {2, 10}).size(), 2u);
}

TEST_P(DBRows, TheServerForgetsTheStatementWithIt) {
  if (!IsPostgreSQL())
    GTEST_SKIP() << "only a server keeps statements";
  const auto prepared = [this] {
    return Row(QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements WHERE name LIKE 'qx\\_rows%'"))
        .value(0)
        .toInt();
  };
  {
    TQXRowStatement statement(Db(), kAfterKey);
    Read(statement, {0, 10});
    Read(statement, {1, 10});
    EXPECT_EQ(prepared(), 1);
  }
  EXPECT_EQ(prepared(), 0);
}

QX_INSTANTIATE_DATABASE_TEST(DBRows);

} // namespace
