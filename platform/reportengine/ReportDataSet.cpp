/*
 * Runs an SQL query and offers its result row by row. Open executes the query, maps the column
 * names to positions and moves to the first row; Next moves on until m_OnRow turns false. Fields
 * can be read only after Open, and changing the SQL or the connection closes the data set, so it
 * must be opened again.
 */
#include "platform/reportengine/ReportDataSet.h"

#include "platform/reportengine/ReportError.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlRecord>

TSqlReportDataSet::TSqlReportDataSet(QSqlDatabase connection, QString sql, QVariantList values,
                                     QStringList dateTimeFields)
    : m_Connection(std::move(connection)), m_SQL(std::move(sql)), m_Values(std::move(values)),
      m_DateTimeFields(std::move(dateTimeFields)) {}

void TSqlReportDataSet::SetSQL(const QString &sql, const QVariantList &values) {
  Close();
  m_SQL = sql;
  m_Values = values;
}

void TSqlReportDataSet::SetConnection(QSqlDatabase connection) {
  Close();
  m_Connection = std::move(connection);
}

void TSqlReportDataSet::Open() {
  Close();
  m_Query = QSqlQuery(m_Connection);
  // A forward-only query on PostgreSQL reads row by row and is cut off by the
  // next query on the connection; there the rows are read at once.
  m_Query.setForwardOnly(m_Connection.driverName() != QLatin1String("QPSQL"));
  bool ok = m_Query.prepare(m_SQL);
  // Values are bound by position, so m_Values must follow the order of the placeholders in the
  // SQL.
  for (const QVariant &value : m_Values)
    m_Query.addBindValue(value);
  ok = ok && m_Query.exec();
  if (!ok) {
    // Must be read before Close, which replaces the query and with it the error.
    const QString reason = m_Query.lastError().text();
    Close();
    throw EReportError(
        QCoreApplication::translate("ReportEngine", "Die Daten des Berichts konnten nicht gelesen werden: %1")
            .arg(reason));
  }
  const QSqlRecord record = m_Query.record();
  m_IsDateTime.assign(size_t(record.count()), false);
  for (int i = 0; i < record.count(); ++i) {
    m_Fields.emplace(record.fieldName(i).toLower(), i);
    m_IsDateTime[size_t(i)] = m_DateTimeFields.contains(record.fieldName(i), Qt::CaseInsensitive);
  }
  m_OnRow = m_Query.next();
}

void TSqlReportDataSet::Close() {
  m_Query = QSqlQuery();
  m_Fields.clear();
  // The cached positions belong to the old result and could point at wrong columns after the next
  // Open.
  m_Exact.clear();
  m_IsDateTime.clear();
  m_OnRow = false;
}

void TSqlReportDataSet::Next() {
  if (m_OnRow)
    m_OnRow = m_Query.next();
}

int TSqlReportDataSet::FieldIndex(const QString &field) const {
  // The answer is remembered per exact spelling, also -1 for a missing field, which spares the
  // lower-casing on repeated reads.
  if (const auto exact = m_Exact.constFind(field); exact != m_Exact.constEnd())
    return *exact;
  const auto it = m_Fields.find(field.toLower());
  const int index = it == m_Fields.end() ? -1 : it->second;
  m_Exact.insert(field, index);
  return index;
}

bool TSqlReportDataSet::HasField(const QString &field) const {
  return FieldIndex(field) >= 0;
}

QVariant TSqlReportDataSet::FieldValue(const QString &field) const {
  const int index = FieldIndex(field);
  if (index < 0 || !m_OnRow)
    return QVariant();
  const QVariant value = m_Query.value(index);
  // Nulls skip the conversion and are returned as the query gave them.
  if (m_IsDateTime[size_t(index)] && !IsReportNull(value))
    return ReportToDateTime(value);
  return value;
}

QStringList TSqlReportDataSet::FieldNames() const {
  QStringList names;
  const QSqlRecord record = m_Query.record();
  for (int i = 0; i < record.count(); ++i)
    names << record.fieldName(i);
  return names;
}
