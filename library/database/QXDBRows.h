#pragma once

// Statements that read many rows, a row at a time, each value as the database
// sent it: Qt's driver would make a QVariant of every value of every row
// first. A cursor is read by its caller; a row statement hands its rows to a
// function. Both run through the connection's prepared statement of their
// text (QXDBPrepared.h), so that any number of them prepare it once per
// connection. On PostgreSQL the rows come on the connection's own libpq
// handle as the server sends them, one held at a time; a statement that needs
// the connection while a cursor is still open has the cursor's remaining rows
// read first. On SQLite the rows are stepped from SQLite's statement.
#include <QAnyStringView>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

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
  // The value as a QSqlQuery of Qt's driver gives it (type and null included).
  virtual QVariant Value(int column) const = 0;
  QString Text(int column) const { return View(column).toString(); }
};

// The rows of one run of a statement (QXDBPrepared.h makes them).
class TQXRowSource {
public:
  virtual ~TQXRowSource() = default;
  // The next row; false after the last. Raises EQXDatabaseError when the
  // statement fails after its first row.
  virtual bool Next() = 0;
  virtual const TQXRowValues &Row() const = 0;
  virtual QStringList Columns() const = 0;
};

class TQXRowCursor {
public:
  explicit TQXRowCursor(QSqlDatabase connection);
  ~TQXRowCursor();
  TQXRowCursor(const TQXRowCursor &) = delete;
  TQXRowCursor &operator=(const TQXRowCursor &) = delete;

  // Runs `sql` with the values bound to its "?" marks in their order (each
  // through ParameterValue), before its first row; a run still open ends. A
  // server connection lost before is opened again once and the statement
  // repeated (outside a transaction). Raises EQXDatabaseError when the
  // database refuses the statement.
  void Open(const QString &sql, const QVariantList &values = {});
  // The next row; false after the last or when not open. Raises
  // EQXDatabaseError when the statement fails midway.
  bool Next();
  // The current row's values; only after Next answered true.
  const TQXRowValues &Row() const { return m_Source->Row(); }
  // The names of the statement's columns; empty when not open.
  QStringList Columns() const;
  bool IsOpen() const { return m_Source != nullptr; }
  // Ends the run; rows not read are dropped.
  void Close();

private:
  QSqlDatabase m_Connection;
  QString m_SQL;
  std::unique_ptr<TQXRowSource> m_Source;
};

class TQXRowStatement {
public:
  // `sql` with one "?" for each value bound at Run.
  TQXRowStatement(QSqlDatabase connection, QString sql);

  // Runs the statement with the values and hands each row to `row`, in the
  // statement's order; as TQXRowCursor::Open and Next.
  void Run(const std::vector<qint64> &values, const std::function<void(const TQXRowValues &)> &row);

private:
  QSqlDatabase m_Connection;
  QString m_SQL;
};
