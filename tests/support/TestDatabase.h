#pragma once

// A fresh, empty database for one test: a SQLite file in the test's private
// folder, or a database of its own on the test PostgreSQL cluster that
// scripts/pg-start runs (found through QX_TEST_PGHOST, QX_TEST_PGPORT and
// QX_TEST_PGUSER), dropped again at the end.
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace qxtest {

enum class TestDriver { SQLite, PostgreSQL };

class TestDatabase {
public:
  explicit TestDatabase(TestDriver driver);
  ~TestDatabase();
  TestDatabase(const TestDatabase &) = delete;
  TestDatabase &operator=(const TestDatabase &) = delete;

  // Why the driver cannot be tested here; empty when it can.
  static QString Unavailable(TestDriver driver);

  // The open connection; check Error() when it is not open.
  QSqlDatabase Connection() const;
  QString Error() const { return m_error; }

  // Closes the connection and opens a new one to the same database.
  QSqlDatabase Reconnect();

  // The program's connection string of the database, for another process.
  QString ConnectionString() const;

private:
  bool Open();
  void DropServerDatabase();

  TestDriver m_driver;
  QString m_connectionName;
  QString m_adminConnectionName;
  QString m_databaseName;
  QString m_error;
};

// Runs every test of a suite once per driver, one fresh database per test.
class DatabaseTest : public ::testing::TestWithParam<TestDriver> {
protected:
  void SetUp() override;
  void TearDown() override;

  QSqlDatabase Db() const { return m_database->Connection(); }
  QSqlDatabase Reconnect() { return m_database->Reconnect(); }
  QString ConnectionString() const { return m_database->ConnectionString(); }
  bool IsPostgreSQL() const { return GetParam() == TestDriver::PostgreSQL; }
  // The first row of a query with positionally bound values, empty when there
  // is none; a failing query is a test failure.
  QVariantList Row(const QString &sql, const QVariantList &values = {});

private:
  std::unique_ptr<TestDatabase> m_database;
};

void PrintTo(TestDriver driver, std::ostream *out);
std::string DriverTestName(const ::testing::TestParamInfo<TestDriver> &info);

} // namespace qxtest

#define QX_INSTANTIATE_DATABASE_TEST(Suite)                                                                  \
  INSTANTIATE_TEST_SUITE_P(Databases, Suite,                                                                 \
                           ::testing::Values(qxtest::TestDriver::SQLite, qxtest::TestDriver::PostgreSQL),    \
                           qxtest::DriverTestName)
