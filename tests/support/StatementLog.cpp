#include "tests/support/StatementLog.h"

#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>

namespace qxtest {

namespace {

sqlite3 *HandleOf(const QSqlDatabase &connection) {
  if (connection.driverName() != QLatin1String("QSQLITE"))
    return nullptr;
  const QVariant handle = connection.driver()->handle();
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
    return nullptr;
  return *static_cast<sqlite3 *const *>(handle.constData());
}

} // namespace

int PreparedRuns(const QSqlDatabase &connection, const QString &sql) {
  // Qt's driver hands SQLite the statement with its marks named by position.
  QString prepared;
  int mark = 0;
  for (const QChar c : sql)
    prepared += c == QLatin1Char('?') ? QStringLiteral(":%1").arg(mark++) : QString(c);
  sqlite3 *handle = HandleOf(connection);
  int runs = 0;
  for (sqlite3_stmt *statement = handle ? sqlite3_next_stmt(handle, nullptr) : nullptr; statement;
       statement = sqlite3_next_stmt(handle, statement))
    if (QString::fromUtf8(sqlite3_sql(statement)) == prepared)
      runs = std::max(runs, sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_RUN, 0));
  return runs;
}

TStatementLog::TStatementLog(const QSqlDatabase &connection) {
  m_Handle = HandleOf(connection);
  if (!m_Handle)
    return;
  sqlite3_trace_v2(static_cast<sqlite3 *>(m_Handle), SQLITE_TRACE_STMT, &TStatementLog::Traced, this);
}

TStatementLog::~TStatementLog() {
  if (m_Handle)
    sqlite3_trace_v2(static_cast<sqlite3 *>(m_Handle), 0, nullptr, nullptr);
}

int TStatementLog::Traced(unsigned type, void *context, void *statement, void *) {
  if (type != SQLITE_TRACE_STMT)
    return 0;
  char *expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement));
  static_cast<TStatementLog *>(context)->m_Statements << QString::fromUtf8(expanded);
  sqlite3_free(expanded);
  return 0;
}

} // namespace qxtest
