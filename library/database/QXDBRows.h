#pragma once

// A statement that reads many rows, prepared once and run again and again with
// bound integer values. On PostgreSQL it runs on the connection's own libpq
// handle, and each value is handed on as the server sent it: Qt's driver
// would make a QVariant of every value of every row first. On SQLite, and on
// a PostgreSQL connection busy with another result, it runs through Qt.
#include <QAnyStringView>
#include <QSqlDatabase>

#include <functional>
#include <memory>
#include <vector>

// The values of the current row, valid until the next row.
class TQXRowValues {
public:
  virtual ~TQXRowValues() = default;
  virtual bool IsNull(int column) const = 0;
  // 0 for NULL or a value that is no integer.
  virtual qint64 Integer(int column) const = 0;
  // 0 for NULL or a value that is no number.
  virtual double Number(int column) const = 0;
  // The value's text (empty for NULL), valid until the next row.
  virtual QAnyStringView View(int column) const = 0;
  QString Text(int column) const { return View(column).toString(); }
};

class TQXRowStatement {
public:
  // `sql` with one "?" for each value bound at Run.
  TQXRowStatement(QSqlDatabase connection, QString sql);
  ~TQXRowStatement();
  TQXRowStatement(const TQXRowStatement &) = delete;
  TQXRowStatement &operator=(const TQXRowStatement &) = delete;

  // Runs the statement with the values and hands each row to `row`, in the
  // statement's order. A server connection lost before is opened again once
  // and the statement repeated (outside a transaction). Raises
  // EQXDatabaseError when the database refuses the statement.
  void Run(const std::vector<qint64> &values, const std::function<void(const TQXRowValues &)> &row);

  class TRunner;

private:
  QSqlDatabase m_Connection;
  QString m_SQL;
  std::unique_ptr<TRunner> m_Server; // the statement prepared on the server's handle
  std::unique_ptr<TRunner> m_Qt;     // the statement prepared through Qt
};
