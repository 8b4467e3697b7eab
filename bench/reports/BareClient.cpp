/*
 * Runs the benchmark's statements through the plain C calls of SQLite and libpq, behind one
 * interface. Open picks one of two clients by the Qt driver name, and each client keeps a database
 * connection of its own from construction to destruction. Queries count their rows and add up a
 * checksum, lend the current row to a callback, or both; the row is a thin view over the statement
 * or result and copies nothing. Load pulls rows from a callback until it answers false. Checked
 * calls that fail end in an exception thrown by Fail.
 */
#include "bench/reports/BareClient.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <charconv>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace {

[[noreturn]] void Fail(const char *what, const char *detail) {
  throw std::runtime_error(std::string(what) + ": " + (detail ? detail : ""));
}

// The name goes between the quotes as it is, so it must not hold a double quote itself.
QByteArray Quoted(const QByteArray &name) {
  return '"' + name + '"';
}

// Reads through the statement, so one object serves a whole loop and shows whichever row was
// stepped to last. Text pointers hold only until the next step.
class TStepRow final : public TBareRow {
public:
  explicit TStepRow(sqlite3_stmt *statement) : m_Statement(statement) {}
  bool IsNull(int column) const override { return sqlite3_column_type(m_Statement, column) == SQLITE_NULL; }
  const char *Text(int column) const override {
    return reinterpret_cast<const char *>(sqlite3_column_text(m_Statement, column));
  }
  long long Integer(int column) const override { return sqlite3_column_int64(m_Statement, column); }
  double Number(int column) const override { return sqlite3_column_double(m_Statement, column); }

private:
  sqlite3_stmt *m_Statement;
};

// Borrows the result: neither the view nor its text pointers may be used after PQclear.
class TResultRow final : public TBareRow {
public:
  TResultRow(const PGresult *result, int row) : m_Result(result), m_Row(row) {}
  bool IsNull(int column) const override { return PQgetisnull(m_Result, m_Row, column) != 0; }
  const char *Text(int column) const override {
    // libpq gives an empty string for SQL NULL, so the test is needed to tell NULL from an empty
    // text.
    return IsNull(column) ? nullptr : PQgetvalue(m_Result, m_Row, column);
  }
  long long Integer(int column) const override {
    // SQL NULL arrives as an empty string and parses to 0, the number SQLite also gives for NULL.
    return std::strtoll(PQgetvalue(m_Result, m_Row, column), nullptr, 10);
  }
  double Number(int column) const override {
    const char *text = PQgetvalue(m_Result, m_Row, column);
    double value = 0;
    // from_chars reads a decimal point whatever the locale is, and leaves value at 0 when there is
    // nothing to parse.
    std::from_chars(text, text + PQgetlength(m_Result, m_Row, column), value);
    return value;
  }

private:
  const PGresult *m_Result;
  int m_Row;
};

class TBareSQLite : public TBareClient {
public:
  explicit TBareSQLite(const QByteArray &file) {
    // Without SQLITE_OPEN_CREATE a missing file is an error instead of a new, empty database.
    if (sqlite3_open_v2(file.constData(), &m_Db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      Fail("sqlite3_open_v2", sqlite3_errmsg(m_Db));
  }
  ~TBareSQLite() override { sqlite3_close(m_Db); }

  // SQLite hands out rows one step at a time anyway, so there is no separate way to get them all
  // at once.
  TBareResult Fetch(const QByteArray &sql, const TRowValues &row) override { return Stream(sql, row); }

  TBareResult Stream(const QByteArray &sql, const TRowValues &row) override {
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(m_Db, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK)
      Fail("sqlite3_prepare_v2", sqlite3_errmsg(m_Db));
    TBareResult result;
    const int columns = sqlite3_column_count(statement);
    const TStepRow current(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
      ++result.Rows;
      // With a callback the reading is left to it and Checksum stays 0; the PostgreSQL client adds
      // up its lengths in both cases.
      if (row) {
        row(current);
        continue;
      }
      for (int column = 0; column < columns; ++column) {
        // Integers add their value, floats their whole part and texts their length in bytes; NULL
        // and blobs add nothing. A row of 7, 2.9 and "abc" adds 7 + 2 + 3 = 12.
        switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER:
          result.Checksum += quint64(sqlite3_column_int64(statement, column));
          break;
        case SQLITE_FLOAT:
          result.Checksum += quint64(sqlite3_column_double(statement, column));
          break;
        case SQLITE_TEXT:
          sqlite3_column_text(statement, column);
          result.Checksum += quint64(sqlite3_column_bytes(statement, column));
          break;
        default:
          break;
        }
      }
    }
    sqlite3_finalize(statement);
    return result;
  }

  void Load(const QByteArray &table, const QList<QByteArray> &columns,
            const std::function<bool(QList<QByteArray> &)> &next) override {
    QByteArrayList quoted, marks;
    for (const QByteArray &column : columns) {
      quoted << Quoted(column);
      marks << "?";
    }
    const QByteArray sql =
        "INSERT INTO " + Quoted(table) + " (" + quoted.join(", ") + ") VALUES (" + marks.join(", ") + ")";
    // One transaction spans all rows; otherwise SQLite would commit after each insert, which is
    // far slower.
    sqlite3_exec(m_Db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(m_Db, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK)
      Fail("sqlite3_prepare_v2", sqlite3_errmsg(m_Db));
    QList<QByteArray> values;
    while (next(values)) {
      // Parameters count from 1. SQLITE_TRANSIENT makes SQLite copy the bytes, as the next call of
      // next may overwrite values.
      for (int i = 0; i < values.size(); ++i)
        sqlite3_bind_text(statement, i + 1, values[i].constData(), int(values[i].size()), SQLITE_TRANSIENT);
      if (sqlite3_step(statement) != SQLITE_DONE)
        Fail("sqlite3_step", sqlite3_errmsg(m_Db));
      // A reset statement can run again but keeps its bindings, so each row has to supply a value
      // for every column.
      sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    if (sqlite3_exec(m_Db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
      Fail("COMMIT", sqlite3_errmsg(m_Db));
  }

private:
  sqlite3 *m_Db = nullptr;
};

class TBarePostgreSQL : public TBareClient {
public:
  explicit TBarePostgreSQL(const QSqlDatabase &connection) {
    // No password is passed on; libpq then looks in its own places, such as PGPASSWORD or the
    // password file.
    const QByteArray info = QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
                                .arg(connection.hostName())
                                .arg(connection.port())
                                .arg(connection.userName(), connection.databaseName())
                                .toUtf8();
    m_Connection = PQconnectdb(info.constData());
    if (PQstatus(m_Connection) != CONNECTION_OK)
      Fail("PQconnectdb", PQerrorMessage(m_Connection));
  }
  ~TBarePostgreSQL() override { PQfinish(m_Connection); }

  TBareResult Fetch(const QByteArray &sql, const TRowValues &row) override {
    // PQexec returns only when the whole result is in memory, which is what sets this apart from
    // Stream.
    PGresult *rows = PQexec(m_Connection, sql.constData());
    if (PQresultStatus(rows) != PGRES_TUPLES_OK)
      Fail("PQexec", PQresultErrorMessage(rows));
    TBareResult result;
    result.Rows = PQntuples(rows);
    const int columns = PQnfields(rows);
    for (int index = 0; index < result.Rows; ++index) {
      for (int column = 0; column < columns; ++column)
        result.Checksum += quint64(PQgetlength(rows, index, column));
      if (row)
        row(TResultRow(rows, index));
    }
    PQclear(rows);
    return result;
  }

  TBareResult Stream(const QByteArray &sql, const TRowValues &row) override {
    // Single-row mode can only be switched on right after sending, before the first PQgetResult.
    if (!PQsendQuery(m_Connection, sql.constData()) || !PQsetSingleRowMode(m_Connection))
      Fail("PQsendQuery", PQerrorMessage(m_Connection));
    TBareResult result;
    while (PGresult *part = PQgetResult(m_Connection)) {
      const ExecStatusType status = PQresultStatus(part);
      // Each row comes as a result of its own. After the last one an empty PGRES_TUPLES_OK
      // follows, then null, which ends the loop.
      if (status == PGRES_SINGLE_TUPLE) {
        ++result.Rows;
        for (int column = 0; column < PQnfields(part); ++column)
          result.Checksum += quint64(PQgetlength(part, 0, column));
        if (row)
          row(TResultRow(part, 0));
      } else if (status != PGRES_TUPLES_OK) {
        // The message belongs to part and has to be copied before PQclear frees it. Reading the
        // remaining results frees the connection for its next statement.
        const std::string error = PQresultErrorMessage(part);
        PQclear(part);
        while (PGresult *rest = PQgetResult(m_Connection))
          PQclear(rest);
        Fail("PQgetResult", error.c_str());
      }
      PQclear(part);
    }
    return result;
  }

  void Load(const QByteArray &table, const QList<QByteArray> &columns,
            const std::function<bool(QList<QByteArray> &)> &next) override {
    QByteArrayList quoted;
    for (const QByteArray &column : columns)
      quoted << Quoted(column);
    const QByteArray sql = "COPY " + Quoted(table) + " (" + quoted.join(", ") + ") FROM STDIN";
    PGresult *start = PQexec(m_Connection, sql.constData());
    if (PQresultStatus(start) != PGRES_COPY_IN)
      Fail("COPY", PQresultErrorMessage(start));
    PQclear(start);
    QByteArray buffer;
    QList<QByteArray> values;
    while (next(values)) {
      // This is COPY's text format: tabs part the values and a newline ends the row. Values go in
      // unescaped, so they must hold no tab, newline or backslash.
      buffer += values.join('\t') + '\n';
      // Rows are gathered until they pass 1 MiB (1,048,576 bytes), which saves a libpq call per
      // row; the call after the loop sends what is left.
      if (buffer.size() > (1 << 20)) {
        PQputCopyData(m_Connection, buffer.constData(), int(buffer.size()));
        buffer.clear();
      }
    }
    PQputCopyData(m_Connection, buffer.constData(), int(buffer.size()));
    // A null message ends the copy normally; a text here would make the server reject it. Whether
    // the rows were accepted shows only in the result read next.
    PQputCopyEnd(m_Connection, nullptr);
    PGresult *end = PQgetResult(m_Connection);
    if (PQresultStatus(end) != PGRES_COMMAND_OK)
      Fail("COPY", PQresultErrorMessage(end));
    PQclear(end);
    // The connection takes the next statement once the end of the results is read.
    while (PGresult *rest = PQgetResult(m_Connection))
      PQclear(rest);
  }

private:
  PGconn *m_Connection = nullptr;
};

} // namespace

std::unique_ptr<TBareClient> TBareClient::Open(const QSqlDatabase &connection) {
  // Any driver other than QSQLITE is taken for PostgreSQL. Only the names are taken from the Qt
  // connection, so its open transactions do not cover this client's work.
  if (connection.driverName() == QLatin1String("QSQLITE"))
    return std::make_unique<TBareSQLite>(connection.databaseName().toUtf8());
  return std::make_unique<TBarePostgreSQL>(connection);
}
