/*
 * Gives a test its database through named Qt connections and removes it afterwards. The
 * constructor picks unique names, creates a PostgreSQL database over a separate admin connection
 * where needed, and then opens the test's own connection. Later calls look that connection up by
 * name, so the object holds no QSqlDatabase itself. DatabaseTest builds one such object in SetUp
 * and destroys it in TearDown, which drops a server database again.
 */
#include "tests/support/TestDatabase.h"

#include "library/database/QXDBConnection.h"
#include "tests/support/TestCommand.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace qxtest {

namespace {

// Id128 yields 32 hex digits without braces or hyphens, so the name fits both a file name and,
// with its "qx_" prefix, PostgreSQL's limit of 63 bytes.
QString NewName() {
  return QUuid::createUuid().toString(QUuid::Id128);
}

QString Env(const char *name) {
  return qEnvironmentVariable(name);
}

void ConfigureServer(QSqlDatabase &db, const QString &databaseName) {
  db.setHostName(Env("QX_TEST_PGHOST"));
  db.setPort(Env("QX_TEST_PGPORT").toInt());
  db.setUserName(Env("QX_TEST_PGUSER"));
  db.setDatabaseName(databaseName);
}

} // namespace

QString TestDatabase::Unavailable(TestDriver driver) {
  if (driver == TestDriver::PostgreSQL &&
      (Env("QX_TEST_PGHOST").isEmpty() || Env("QX_TEST_PGPORT").isEmpty() || Env("QX_TEST_PGUSER").isEmpty()))
    return QStringLiteral("no PostgreSQL test cluster: QX_TEST_PGHOST, QX_TEST_PGPORT and "
                          "QX_TEST_PGUSER are not set (scripts/test starts one)");
  return QString();
}

TestDatabase::TestDatabase(TestDriver driver)
    : m_driver(driver), m_connectionName(QStringLiteral("test-") + NewName()) {
  if (m_driver == TestDriver::SQLite) {
    m_databaseName = QDir(Env("QX_TEST_TEMP_ROOT")).filePath(NewName() + QStringLiteral(".sqlite"));
  } else {
    m_databaseName = QStringLiteral("qx_") + NewName();
    m_adminConnectionName = QStringLiteral("admin-") + NewName();
    QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_adminConnectionName);
    ConfigureServer(admin, QStringLiteral("postgres"));
    QSqlQuery query(admin);
    // CREATE DATABASE takes no bound parameters, so the name is put into the text; being
    // generated, it holds no quote to escape.
    if (!admin.open() || !query.exec(QStringLiteral("CREATE DATABASE \"%1\"").arg(m_databaseName))) {
      m_error = QStringLiteral("cannot create the test database: ") + admin.lastError().text() +
                query.lastError().text();
      // The test connection stays unregistered, so Connection() returns an invalid one whose
      // isOpen() is false, which SetUp reports.
      return;
    }
  }
  Open();
}

TestDatabase::~TestDatabase() {
  // The temporary handle is gone before the next line; Qt warns when a connection is removed while
  // a handle to it is still in use.
  QSqlDatabase::database(m_connectionName, false).close();
  QSqlDatabase::removeDatabase(m_connectionName);
  if (m_driver == TestDriver::PostgreSQL)
    DropServerDatabase();
}

// The inner block ends the admin handle before its connection is removed. FORCE ends sessions that
// are still open on the database, such as another process's, which would otherwise block the drop.
void TestDatabase::DropServerDatabase() {
  {
    QSqlDatabase admin = QSqlDatabase::database(m_adminConnectionName, false);
    if (admin.isOpen())
      QSqlQuery(admin).exec(
          QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(m_databaseName));
    admin.close();
  }
  QSqlDatabase::removeDatabase(m_adminConnectionName);
}

// Reuses a registered connection, because adding the same name again would replace it and
// invalidate the handles tests already hold.
bool TestDatabase::Open() {
  const bool sqlite = m_driver == TestDriver::SQLite;
  QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
                        ? QSqlDatabase::database(m_connectionName, false)
                        : QSqlDatabase::addDatabase(
                              sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), m_connectionName);
  if (sqlite)
    db.setDatabaseName(m_databaseName);
  else
    ConfigureServer(db, m_databaseName);
  if (!db.open()) {
    m_error = QStringLiteral("cannot open the test database: ") + db.lastError().text();
    return false;
  }
  return true;
}

QSqlDatabase TestDatabase::Connection() const {
  // With false, a closed connection is not silently reopened, so isOpen() tells the true state.
  return QSqlDatabase::database(m_connectionName, false);
}

QString TestDatabase::ConnectionString() const {
  if (m_driver == TestDriver::SQLite)
    return BuildConnectionString(ckFile, m_databaseName, {}, {}, {}, {});
  return BuildConnectionString(ckServerUser, Env("QX_TEST_PGHOST") + QLatin1Char(':') + Env("QX_TEST_PGPORT"),
                               Env("QX_TEST_PGUSER"), {}, m_databaseName, QStringLiteral("Vorlan test"));
}

// Session state such as temporary tables and open transactions is lost. If reopening fails, the
// returned connection is closed and Error() has the reason.
QSqlDatabase TestDatabase::Reconnect() {
  QSqlDatabase::database(m_connectionName, false).close();
  Open();
  return Connection();
}

void DatabaseTest::SetUp() {
  // Has to come first: it returns from SetUp before a connection is tried. TearDown still runs
  // then and resets an empty pointer.
  QX_SKIP_OUTSIDE_TEST_COMMAND(TestDatabase::Unavailable(GetParam()));
  m_database = std::make_unique<TestDatabase>(GetParam());
  ASSERT_TRUE(m_database->Connection().isOpen()) << m_database->Error().toStdString();
}

// A failed prepare carries through `done`, so exec is not tried. A failure and a query without
// rows both return an empty list, so check the size before indexing.
QVariantList DatabaseTest::Row(const QString &sql, const QVariantList &values) {
  QSqlQuery query(Db());
  bool done = query.prepare(sql);
  for (const QVariant &value : values)
    query.addBindValue(value);
  done = done && query.exec();
  EXPECT_TRUE(done) << sql.toStdString() << ": " << query.lastError().text().toStdString();
  QVariantList row;
  if (done && query.next())
    for (int i = 0; i < query.record().count(); ++i)
      row << query.value(i);
  return row;
}

void DatabaseTest::TearDown() {
  m_database.reset();
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TestDriver.
void PrintTo(TestDriver driver, std::ostream *out) {
  *out << (driver == TestDriver::SQLite ? "SQLite" : "PostgreSQL");
}

std::string DriverTestName(const ::testing::TestParamInfo<TestDriver> &info) {
  return ::testing::PrintToString(info.param);
}

} // namespace qxtest
