/*
 * Runs a statement with bound values and serves its rows to a report one at a time. Open creates
 * the cursor, maps the column names and moves to the first row; Next goes on from there, and
 * FieldValue reads the current row through a cache. Close drops everything tied to the cursor but
 * keeps statement, values and connection, so the set can be opened again. Database errors caught
 * in Open and Next reach the report as EReportError.
 */
#include "app/reports/DBReportDataSet.h"

#include "library/database/QXDBError.h"
#include "platform/reportengine/ReportError.h"
#include "platform/reportengine/ReportValue.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

[[noreturn]] void Unreadable(const EQXDatabaseError &error) {
  throw EReportError(
      QCoreApplication::translate("ReportEngine", "Die Daten des Berichts konnten nicht gelesen werden: %1")
          .arg(error.DatabaseText()));
}

} // namespace

TDBReportDataSet::TDBReportDataSet(QSqlDatabase connection, QString sql, QVariantList values,
                                   QStringList dateTimeFields)
    : m_Connection(std::move(connection)), m_SQL(std::move(sql)), m_Values(std::move(values)),
      m_DateTimeFields(std::move(dateTimeFields)) {}

void TDBReportDataSet::SetSQL(const QString &sql, const QVariantList &values) {
  Close();
  m_SQL = sql;
  m_Values = values;
}

void TDBReportDataSet::SetConnection(QSqlDatabase connection) {
  Close();
  m_Connection = std::move(connection);
}

void TDBReportDataSet::Open() {
  Close();
  m_Cursor = std::make_unique<TQXRowCursor>(m_Connection);
  try {
    m_Cursor->Open(m_SQL, m_Values);
  } catch (const EQXDatabaseError &error) {
    Close();
    Unreadable(error);
  }
  m_Columns = m_Cursor->Columns();
  m_IsDateTime.assign(size_t(m_Columns.size()), false);
  m_RowValues.assign(size_t(m_Columns.size()), std::nullopt);
  for (int i = 0; i < m_Columns.size(); ++i) {
    // emplace keeps the first of two columns whose names are equal once lower-cased; the later one
    // cannot be reached by name.
    m_Fields.emplace(m_Columns[i].toLower(), i);
    m_IsDateTime[size_t(i)] = m_DateTimeFields.contains(m_Columns[i], Qt::CaseInsensitive);
  }
  Advance();
}

void TDBReportDataSet::Close() {
  m_Cursor.reset();
  m_Columns.clear();
  m_Fields.clear();
  m_Exact.clear();
  m_IsDateTime.clear();
  m_RowValues.clear();
  m_OnRow = false;
}

void TDBReportDataSet::Next() {
  if (m_OnRow)
    Advance();
}

void TDBReportDataSet::Advance() {
  // Values cached for the previous row must go, or FieldValue would return them for the new one.
  std::fill(m_RowValues.begin(), m_RowValues.end(), std::nullopt);
  try {
    m_OnRow = m_Cursor->Next();
  } catch (const EQXDatabaseError &error) {
    m_OnRow = false;
    Unreadable(error);
  }
}

int TDBReportDataSet::FieldIndex(const QString &field) const {
  // Misses are remembered too, as -1. Open starts with Close, which empties this cache, so a name
  // asked for too early is looked up afresh.
  if (const auto exact = m_Exact.constFind(field); exact != m_Exact.constEnd())
    return *exact;
  const auto it = m_Fields.find(field.toLower());
  const int index = it == m_Fields.end() ? -1 : it->second;
  m_Exact.insert(field, index);
  return index;
}

bool TDBReportDataSet::HasField(const QString &field) const {
  return FieldIndex(field) >= 0;
}

QVariant TDBReportDataSet::FieldValue(const QString &field) const {
  const int index = FieldIndex(field);
  if (index < 0 || !m_OnRow)
    return QVariant();
  std::optional<QVariant> &value = m_RowValues[size_t(index)];
  // An empty optional means not read yet; a null from the database is stored as a value and not
  // fetched again.
  if (!value) {
    value = m_Cursor->Row().Value(index);
    if (m_IsDateTime[size_t(index)] && !IsReportNull(*value))
      value = ReportToDateTime(*value);
  }
  return *value;
}
