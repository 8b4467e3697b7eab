/*
 * Hands the rows of a prepared statement to its reader one at a time. A cursor owns the source
 * OpenPrepared gives it and drops it on Close, at the next Open or with itself; a row statement
 * opens such a cursor for each run.
 */
#include "library/database/QXDBRows.h"

#include "library/database/QXDBPrepared.h"
#include "library/database/QXDBTables.h"
#include "library/database/QXSQLDialect.h"

TQXRowCursor::TQXRowCursor(QSqlDatabase connection) : m_Connection(std::move(connection)) {}

TQXRowCursor::~TQXRowCursor() = default;

void TQXRowCursor::Open(const QString &sql, const QVariantList &values) {
  Close();
  m_SQL = sql;
  QSqlError error;
  m_Source = OpenPrepared(m_Connection, sql, values, error);
  if (!m_Source && ReconnectAfterLoss(m_Connection, error))
    m_Source = OpenPrepared(m_Connection, sql, values, error);
  if (!m_Source)
    throw StatementFailure(DialectOf(m_Connection), error, sql);
}

bool TQXRowCursor::Next() {
  if (!m_Source)
    return false;
  try {
    return m_Source->Next();
  } catch (...) {
    // The failed source is dropped, so a further Next answers false instead of reading it again.
    Close();
    throw;
  }
}

QStringList TQXRowCursor::Columns() const {
  return m_Source ? m_Source->Columns() : QStringList();
}

void TQXRowCursor::Close() {
  m_Source.reset();
}

TQXRowStatement::TQXRowStatement(QSqlDatabase connection, QString sql)
    : m_Connection(std::move(connection)), m_SQL(std::move(sql)) {}

void TQXRowStatement::Run(const std::vector<qint64> &values,
                          const std::function<void(const TQXRowValues &)> &row) {
  // A local cursor, so the run also ends when `row` throws.
  TQXRowCursor cursor(m_Connection);
  cursor.Open(m_SQL, QVariantList(values.begin(), values.end()));
  while (cursor.Next())
    row(cursor.Row());
}
