#pragma once

// A bare C client on the benchmark's database, the baseline of the program's
// lists: libsqlite3 on the SQLite file, libpq on the PostgreSQL database.
#include <QByteArray>
#include <QList>
#include <QSqlDatabase>

#include <functional>
#include <memory>

struct TBareResult {
  qint64 Rows = 0;
  quint64 Checksum = 0; // over every value read
};

// The values of the current row, each read in the form the database keeps it
// (SQLite's integers and floats as numbers, PostgreSQL's text parsed).
class TBareRow {
public:
  virtual ~TBareRow() = default;
  virtual bool IsNull(int column) const = 0;
  // Null for SQL NULL.
  virtual const char *Text(int column) const = 0;
  virtual long long Integer(int column) const = 0;
  virtual double Number(int column) const = 0;
};

class TBareClient {
public:
  // A client on the same database as the connection.
  static std::unique_ptr<TBareClient> Open(const QSqlDatabase &connection);
  virtual ~TBareClient() = default;

  // Sees each row.
  using TRowValues = std::function<void(const TBareRow &row)>;
  // Runs the statement and reads every value of every row, the rows at once.
  virtual TBareResult Fetch(const QByteArray &sql, const TRowValues &row = {}) = 0;
  // The same, holding one row at a time as the rows come (PostgreSQL's
  // single-row mode).
  virtual TBareResult Stream(const QByteArray &sql, const TRowValues &row = {}) = 0;
  // Writes rows of texts into the columns: `next` fills the values of the next
  // row and answers false after the last one.
  virtual void Load(const QByteArray &table, const QList<QByteArray> &columns,
                    const std::function<bool(QList<QByteArray> &)> &next) = 0;
};
