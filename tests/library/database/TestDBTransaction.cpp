/*
 * Nests TDBTransaction objects on one connection and counts the rows that remain. Without Commit
 * the destructor rolls back, and an inner Commit is final only when the outermost one commits too.
 */
#include "library/database/QXDBTables.h"
#include "tests/support/TestDatabase.h"

namespace {

using DBTransactionOn = qxtest::DatabaseTest;

int Rows(const QSqlDatabase &db) {
  QSqlQuery query = ExecSQL(db, QStringLiteral("SELECT COUNT(*) FROM \"T\""));
  query.next();
  return query.value(0).toInt();
}

TEST_P(DBTransactionOn, AnInnerCommitLeavesTheOuterTransactionToDecide) {
  ExecSQL(Db(), QStringLiteral("CREATE TABLE \"T\" (\"A\" INTEGER)"));
  {
    TDBTransaction outer(Db());
    ExecSQL(Db(), QStringLiteral("INSERT INTO \"T\" VALUES (1)"));
    {
      TDBTransaction inner(Db());
      ExecSQL(Db(), QStringLiteral("INSERT INTO \"T\" VALUES (2)"));
      inner.Commit();
    }
  } // the outer one rolls back
  EXPECT_EQ(Rows(Db()), 0);
  {
    TDBTransaction outer(Db());
    ExecSQL(Db(), QStringLiteral("INSERT INTO \"T\" VALUES (3)"));
    outer.Commit();
  }
  // Counting on a new connection shows that the row was really committed.
  EXPECT_EQ(Rows(Reconnect()), 1);
}

QX_INSTANTIATE_DATABASE_TEST(DBTransactionOn);

} // namespace
