#pragma once

// Statements run on a PostgreSQL connection's own libpq handle, beside Qt's
// driver: a prepared statement runs in one round trip, and its values reach
// the caller as Qt's driver would give them (types, nulls, errors), also when
// they are read as the server's text a row at a time.
#include "library/database/QXDBRows.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

#include <libpq-fe.h>

#include <memory>
#include <vector>

class QSqlDriver;

using TServerResultPtr = std::unique_ptr<PGresult, decltype(&PQclear)>;

// The connection's libpq handle; null for a connection of another database
// or a closed one.
PGconn *ServerHandle(const QSqlDatabase &connection);
PGconn *ServerHandle(const QSqlDriver *driver);

// Whether a statement can run on the handle now: Qt may be reading another
// result on it.
bool ServerIdle(PGconn *handle);

// The statement with $1, $2, ... for its "?" marks (none inside quotes).
QByteArray NumberedMarks(const QString &sql);

enum class TServerStep { Prepare, Run };

// The error of a failed result (of the connection, without one) as Qt's
// driver gives it: the server's message and its SQLSTATE as the native code.
QSqlError ServerError(PGconn *handle, const PGresult *result, TServerStep step);

// Whether a prepared statement failed because its tables changed since it was
// prepared (the server's rows would have other columns).
bool ServerPlanChanged(const QSqlError &error);

// Values as a prepared statement takes them: as text, bytes as binary, null
// as Qt's driver binds null (ParameterValue applied).
class TServerValues {
public:
  explicit TServerValues(const QVariantList &values);

  int Count() const { return int(m_Values.size()); }
  const char *const *Values() const { return m_Values.data(); }
  const int *Lengths() const { return m_Lengths.data(); }
  const int *Formats() const { return m_Formats.data(); }

private:
  std::vector<QByteArray> m_Texts;
  std::vector<const char *> m_Values;
  std::vector<int> m_Lengths;
  std::vector<int> m_Formats;
};

// Runs the prepared statement `name` with the values and sets `query` to its
// result, which reads as Qt's driver would read it; false, with the error,
// when the server refuses it.
bool RunServerStatement(const QSqlDriver *driver, PGconn *handle, const QByteArray &name, const QString &sql,
                        const TServerValues &values, bool forwardOnly, QSqlQuery &query, QSqlError &error);

// The rows of a prepared statement as the server sends them, one held at a
// time, until the connection is needed for another statement: then the rest
// is read first (ReadRest).
class TServerRows : public TQXRowSource {
public:
  // Whether the server is still sending this statement's rows.
  virtual bool Streaming() const = 0;
  // Reads the rows not yet read, so that the connection is free.
  virtual void ReadRest() = 0;
  // Leaves the handle alone from now on: the connection was closed.
  virtual void Abandon() = 0;
};

// Runs the prepared statement `name` with the values and answers its rows;
// null, with the error, when it failed before its first row.
std::unique_ptr<TServerRows> OpenServerRows(PGconn *handle, const QByteArray &name, const QString &sql,
                                            const TServerValues &values, QSqlError &error);
