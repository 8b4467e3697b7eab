#include "tests/support/StatementLog.h"

#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

namespace qxtest {

TStatementLog::TStatementLog(const QSqlDatabase &connection) {
  if (connection.driverName() != QLatin1String("QSQLITE"))
    return;
  const QVariant handle = connection.driver()->handle();
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
    return;
  m_Handle = *static_cast<sqlite3 *const *>(handle.constData());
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
