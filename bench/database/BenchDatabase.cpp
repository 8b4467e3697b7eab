/*
 * Makes a throwaway database, registers a named Qt connection to it and takes both away again in
 * the destructor. The two constructors end in Open, and Connection looks the connection up by
 * name, so no member holds a QSqlDatabase that would outlive its registration. On a server a
 * second, administrative connection stays registered for the object's lifetime, because PostgreSQL
 * does not let a session drop the database it is connected to. BenchServer picks the route from
 * the kind and the environment; the two memory readings stand apart from the database code.
 */
#include "bench/database/BenchDatabase.h"

#include "library/database/QXDBConnection.h"
#include "library/database/QXDBError.h"
#include "library/database/QXDBTables.h"
#include "library/database/QXSQLDialect.h"

#include <QFile>
#include <QSqlError>
#include <QUuid>

#include <malloc.h>

namespace {

const QString kApplicationName = QStringLiteral("Vorlan bench_database");

// Id128 gives 32 hex digits without braces or hyphens, so "qx_bench_" plus a name is 41
// characters, within PostgreSQL's 63-byte limit for identifiers.
QString NewName() {
  return QUuid::createUuid().toString(QUuid::Id128);
}

QString ServerConnectionString(const TServerAddress &server, const QString &catalog) {
  return BuildConnectionString(ckServerUser, server.Host + QLatin1Char(':') + QString::number(server.Port),
                               server.User, QString(), catalog, kApplicationName);
}

} // namespace

TBenchDatabase::TBenchDatabase()
    : m_folder(std::make_unique<QTemporaryDir>()), m_connectionName(QStringLiteral("bench-") + NewName()) {
  if (!m_folder->isValid())
    throw EQXDatabaseError(QStringLiteral("no temporary folder"), m_folder->errorString());
  const QString file = m_folder->filePath(QStringLiteral("bench.sqlite"));
  if (!CreateEmptySQLiteDatabase(file))
    throw EQXDatabaseError(QStringLiteral("cannot create ") + file);
  // Set before Open, whose error text names the place.
  m_place = file;
  Open(BuildConnectionString(ckFile, file, QString(), QString(), QString(), kApplicationName));
}

TBenchDatabase::TBenchDatabase(const TServerAddress &server)
    : m_connectionName(QStringLiteral("bench-") + NewName()),
      m_adminConnectionName(QStringLiteral("bench-admin-") + NewName()),
      m_serverDatabase(QStringLiteral("qx_bench_") + NewName()) {
  QSqlDatabase admin =
      ConnectionFromString(ServerConnectionString(server, QStringLiteral("postgres")), m_adminConnectionName);
  if (!admin.open())
    throw EQXDatabaseError(QStringLiteral("cannot reach the server"), admin.lastError().text());
  // A database name cannot be bound as a parameter, so it goes into the text as a quoted
  // identifier.
  ExecSQL(admin, QStringLiteral("CREATE DATABASE ") + QuoteIdentifier(m_serverDatabase));
  m_place =
      QStringLiteral("%1@%2:%3/%4").arg(server.User, server.Host).arg(server.Port).arg(m_serverDatabase);
  Open(ServerConnectionString(server, m_serverDatabase));
}

void TBenchDatabase::Open(const QString &connectionString) {
  QSqlDatabase db = ConnectionFromString(connectionString, m_connectionName);
  if (!db.open())
    throw EQXDatabaseError(QStringLiteral("cannot open ") + m_place, db.lastError().text());
}

TBenchDatabase::~TBenchDatabase() {
  // The argument false keeps the lookup from reopening the connection. The temporary handle dies
  // with this statement, as removeDatabase wants no handle left in use.
  QSqlDatabase::database(m_connectionName, false).close();
  QSqlDatabase::removeDatabase(m_connectionName);
  // An empty name marks the SQLite route: its file goes with m_folder, which is destroyed after
  // this body, when the connection is already closed.
  if (m_adminConnectionName.isEmpty())
    return;
  {
    QSqlDatabase admin = QSqlDatabase::database(m_adminConnectionName, false);
    try {
      // FORCE ends sessions still connected to the database, which would otherwise make the drop
      // fail.
      ExecSQL(
          admin,
          QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(QuoteIdentifier(m_serverDatabase)));
    } catch (const EQXDatabaseError &) {
      // the server goes away with its private cluster anyway
    }
    admin.close();
  }
  QSqlDatabase::removeDatabase(m_adminConnectionName);
}

QSqlDatabase TBenchDatabase::Connection() const {
  return QSqlDatabase::database(m_connectionName, false);
}

QString TBenchDatabase::Description() const {
  const QSqlDatabase db = Connection();
  const bool sqlite = DialectOf(db) == TSQLDialect::SQLite;
  QSqlQuery query =
      ExecSQL(db, sqlite ? QStringLiteral("SELECT sqlite_version()") : QStringLiteral("SHOW server_version"));
  const QString version = query.next() ? query.value(0).toString() : QString();
  return QStringLiteral("%1 %2, %3")
      .arg(sqlite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL"), version, m_place);
}

std::optional<TServerAddress> BenchServer(const QString &kind) {
  const QString host = qEnvironmentVariable("QX_TEST_PGHOST");
  const QString port = qEnvironmentVariable("QX_TEST_PGPORT");
  const QString user = qEnvironmentVariable("QX_TEST_PGUSER");
  const bool serverGiven = !host.isEmpty() && !port.isEmpty() && !user.isEmpty();
  // With no kind, all three variables must be set to choose the server; with only two of them the
  // run falls through to SQLite.
  if (kind == QLatin1String("postgresql") || (kind.isEmpty() && serverGiven)) {
    if (!serverGiven)
      throw EQXDatabaseError(
          QStringLiteral("PostgreSQL needs QX_TEST_PGHOST, QX_TEST_PGPORT and QX_TEST_PGUSER"));
    return TServerAddress{host, port.toInt(), user};
  }
  if (!kind.isEmpty() && kind != QLatin1String("sqlite"))
    throw EQXDatabaseError(QStringLiteral("--database: sqlite or postgresql, not ") + kind);
  return std::nullopt;
}

double ResidentMB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly))
    return 0;
  // The kernel gives the value in kB: "VmRSS: 204800 kB" loses its six-character label, splits at
  // the blank and yields 200.0. Without such a line, or without /proc, the answer is 0.
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:"))
      return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
  return 0;
}

double HeapMB() {
  const struct mallinfo2 heap = mallinfo2();
  return double(heap.uordblks + heap.hblkhd) / 1048576.0;
}
