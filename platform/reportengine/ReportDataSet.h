#pragma once

// The data a report reads: named data sets with a current row. A data set is
// opened at its first use in a report run. A master-data band runs through
// the rows of its data set; every other reference reads the data set's
// current row (its first row, or null fields when it has none).
#include "platform/reportengine/ReportValue.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>

class TReportDataSet {
public:
  virtual ~TReportDataSet() = default;

  // (Re)opens the data set on its first row. EReportError when it cannot.
  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual bool Eof() const = 0;
  virtual void Next() = 0;
  // Whether the data set has that field (ignoring case).
  virtual bool HasField(const QString &field) const = 0;
  // The field of the current row; null past the last row.
  virtual QVariant FieldValue(const QString &field) const = 0;
  virtual QStringList FieldNames() const = 0;
};

// A query on a database connection with positionally bound values, read
// forward only where the database allows several such queries at once (SQLite),
// so that memory does not grow with the rows. Fields named in
// DateTimeFields are turned into date-times (SQLite hands them over as text).
class TSqlReportDataSet : public TReportDataSet {
public:
  TSqlReportDataSet(QSqlDatabase connection, QString sql, QVariantList values = {},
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
  QStringList FieldNames() const override;

private:
  int FieldIndex(const QString &field) const;

  QSqlDatabase m_Connection;
  QString m_SQL;
  QVariantList m_Values;
  QStringList m_DateTimeFields;
  QSqlQuery m_Query;
  std::map<QString, int> m_Fields;     // lower-case name -> column
  mutable QHash<QString, int> m_Exact; // name as asked for -> column
  std::vector<bool> m_IsDateTime;
  bool m_OnRow = false;
};
