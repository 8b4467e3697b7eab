#pragma once

// The statements a connection prepares once and runs again with new values.
// On PostgreSQL a statement is prepared on the connection's own libpq handle
// and each run is one round trip to the server (Qt's driver prepares, executes
// and deallocates: three); on SQLite a run parses nothing.
//
// A statement belongs to the session it was prepared in: a connection closed
// and opened again prepares its statements anew. On PostgreSQL a statement
// that creates, alters or drops tables, run through ExecSQL, drops the
// connection's statements, and a statement whose tables another workstation
// changed (its rows have other columns now) is prepared anew and run again,
// outside a transaction. A statement whose result is still being read when it
// runs again gets a second one; the least recently used go when a connection
// holds too many.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

#include <memory>

class TQXRowSource;

// Runs the statement with the values bound in their order (each through
// ParameterValue) and sets `query` to its result; false, with the database's
// error, when the database refuses it.
bool RunPrepared(const QSqlDatabase &connection, const QString &sql, const QVariantList &values,
                 bool forwardOnly, QSqlQuery &query, QSqlError &error);

// Runs a statement without values as it stands (Qt's driver prepares it
// anew) and sets `query` to its result; false, with the database's error,
// when the database refuses it.
bool RunStatement(const QSqlDatabase &connection, const QString &sql, bool forwardOnly, QSqlQuery &query,
                  QSqlError &error);

// Runs the statement with the values (as RunPrepared) and answers its rows,
// to be read a row at a time; null, with the database's error, when it failed
// before its first row. On PostgreSQL the rows come as the server sends them
// until another statement needs the connection (YieldConnection).
std::unique_ptr<TQXRowSource> OpenPrepared(const QSqlDatabase &connection, const QString &sql,
                                           const QVariantList &values, QSqlError &error);

// Before a statement runs on the connection other than through these
// functions: rows the server is still sending are read to their end first.
void YieldConnection(const QSqlDatabase &connection);

// Whether Qt's drivers bind the value as NULL: a null value, and a null text,
// byte array, date or id, and an invalid time or date-time.
bool BindsAsNull(const QVariant &value);

// Forgets the connection's statements (a server drops them when the connection
// is next idle).
void DropPrepared(const QSqlDatabase &connection);

// Whether the statement may change what prepared statements answer: it
// creates, alters or drops something.
bool ChangesSchema(const QString &sql);

// The statements the connection holds prepared now.
int PreparedCount(const QSqlDatabase &connection);
