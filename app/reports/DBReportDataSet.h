#pragma once

// A statement on the data connection as a report's data set: its rows read
// forward, a row at a time as the database sends them (TQXRowCursor), so that
// memory does not grow with the rows, and every value as Qt's driver gives it.
// Fields named in DateTimeFields are turned into date-times (SQLite hands
// them over as text).
#include "library/database/QXDBRows.h"
#include "platform/reportengine/ReportDataSet.h"

#include <QHash>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class TDBReportDataSet : public TReportDataSet {
public:
  TDBReportDataSet(QSqlDatabase connection, QString sql, QVariantList values = {},
                   QStringList dateTimeFields = {});

  void SetSQL(const QString &sql, const QVariantList &values);
  void SetConnection(QSqlDatabase connection);
  const QString &SQL() const { return m_SQL; }
  const QVariantList &Values() const { return m_Values; }

  void Open() override;
  void Close() override;
  bool Eof() const override { return !m_OnRow; }
  void Next() override;
  bool HasField(const QString &field) const override;
  QVariant FieldValue(const QString &field) const override;
  QStringList FieldNames() const override { return m_Columns; }

private:
  int FieldIndex(const QString &field) const;
  // The next row, the database's error as the report's.
  void Advance();

  QSqlDatabase m_Connection;
  QString m_SQL;
  QVariantList m_Values;
  QStringList m_DateTimeFields;
  std::unique_ptr<TQXRowCursor> m_Cursor;
  QStringList m_Columns;
  std::map<QString, int> m_Fields;     // lower-case name -> column
  mutable QHash<QString, int> m_Exact; // name as asked for -> column
  std::vector<bool> m_IsDateTime;
  // The current row's values as asked for, each read once: a report asks
  // for a field in several places.
  mutable std::vector<std::optional<QVariant>> m_RowValues;
  bool m_OnRow = false;
};
