#pragma once

// The data a report reads: named data sets with a current row. A data set is
// opened at its first use in a report run. A master-data band runs through
// the rows of its data set; every other reference reads the data set's
// current row (its first row, or null fields when it has none).
#include "platform/reportengine/ReportValue.h"

#include <QString>
#include <QStringList>
#include <QVariant>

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
