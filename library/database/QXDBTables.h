#pragma once

// Tables on a live connection: existence, columns, creating or extending a
// table from its definition without losing data, and writing rows with bound
// values.
#include "library/core/QXResourceString.h"
#include "library/database/QXDBError.h"
#include "library/database/QXSQLDialect.h"
#include "library/database/QXSQLTable.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

struct TSQLValue {
  QString Column;
  QVariant Value;
};
using TSQLValues = std::vector<TSQLValue>;

// The failure of a row that names a column its table lacks.
QX_RESOURCESTRING(SDBNoColumn, "QXDBTables", "Die Tabelle %s hat keine Spalte %s.");
// The warning of a table step (creating, extending or filling a table) that failed.
QX_RESOURCESTRING(SDBUpdateFailed, "QXDBTables",
                  "Bei der Aktualisierung der Tabelle %s ist ein Fehler aufgetreten!");

// What CreateOrExtendTable changed.
struct TTableUpdate {
  bool Created = false;
  QStringList AddedColumns;
  QStringList AddedIndexes;
};

// A transaction on the connection, rolled back unless committed. Inside another
// TDBTransaction on the same connection it does nothing and the outer one
// decides (PostgreSQL would otherwise let the inner commit end the outer one).
// For connections of the main thread.
class TDBTransaction {
public:
  explicit TDBTransaction(QSqlDatabase connection);
  // A transaction that holds the write lock from its start, so that two
  // workstations doing the same work do it one after the other: SQLite takes the
  // file's write lock (BEGIN IMMEDIATE), PostgreSQL the transaction-level advisory
  // lock of that key. Each waits as long as the connection's time-out allows,
  // then raises EQXDatabaseError (TDBFailure::Locked). Inside another
  // transaction on the connection only the advisory lock is taken.
  TDBTransaction(QSqlDatabase connection, qint64 writeLockKey);
  ~TDBTransaction();
  TDBTransaction(const TDBTransaction &) = delete;
  TDBTransaction &operator=(const TDBTransaction &) = delete;

  // Raises EQXDatabaseError when the database refuses the commit; the
  // transaction is rolled back then.
  void Commit();

private:
  QSqlDatabase m_Connection;
  bool m_Active = false;
};

// Shortens the time a statement of the connection waits for a lock that
// another workstation holds (SQLite's busy time-out, PostgreSQL's statement
// time-out) to at most `milliseconds` while it lives, and restores the
// connection's own time afterwards. Never raises; a connection that cannot be
// asked keeps its time.
class TLockWaitLimit {
public:
  TLockWaitLimit(QSqlDatabase connection, int milliseconds);
  ~TLockWaitLimit();
  TLockWaitLimit(const TLockWaitLimit &) = delete;
  TLockWaitLimit &operator=(const TLockWaitLimit &) = delete;

private:
  QSqlDatabase m_Connection;
  QString m_Restore; // the statement that sets the former time again; empty when unchanged
};

// Runs one statement with positionally bound values (each through
// ParameterValue) and answers the executed query; raises EQXDatabaseError when
// the database refuses it. A statement with values runs through the
// connection's prepared statement of its text (QXDBPrepared.h); one that
// creates, alters or drops something drops those. A server connection lost
// before (a restarted server, a network gone for a while) is opened again once
// and the statement repeated, unless it belongs to a transaction, which is
// lost with the connection. A forward-only query keeps no row it has passed.
QSqlQuery ExecSQL(const QSqlDatabase &connection, const QString &sql, const QVariantList &values = {},
                  bool forwardOnly = false);

// The error of a statement the database refused: the operator's text, the
// database's text with the statement, and why it refused.
EQXDatabaseError StatementFailure(TSQLDialect dialect, const QSqlError &error, const QString &sql);

// After a statement failed with `error`: when the server connection is lost and
// no transaction is open on it, opens it again and answers whether it is open.
// False for a statement that failed on a live connection.
bool ReconnectAfterLoss(const QSqlDatabase &connection, const QSqlError &error);

// A value as it is bound to a statement. A date-time becomes the operator's
// wall-clock time as text, which a DATETIME (SQLite) or TIMESTAMP (PostgreSQL)
// column keeps as it is and gives back as a local date-time; anything else is
// unchanged. Code that binds values itself must bind date-times through it.
QVariant ParameterValue(TSQLDialect dialect, const QVariant &value);

// Whether the connection has a table of that name (as the database resolves
// names). Only a table that is really missing answers false: a database that
// cannot be read (locked, no database, unreachable) raises EQXDatabaseError.
bool TableExists(const QString &tableName, const QSqlDatabase &connection);

// The names of the tables and views the database holds besides its own system
// tables (on a server: in every schema of the database), sorted; raises
// EQXDatabaseError.
QStringList TableNames(const QSqlDatabase &connection);

// Checks that the database file's pages and indexes are intact (SQLite's quick
// check, which reads the whole file and changes nothing); a server keeps its
// files itself. Raises EQXDatabaseError (TDBFailure::Damaged, the first damage
// as the database's text) for a damaged file, or with the failure that kept the
// file from being read.
void CheckIntegrity(const QSqlDatabase &connection);

// The names of the table's columns in their order; raises EQXDatabaseError.
QStringList TableColumns(const QString &tableName, const QSqlDatabase &connection);

// Whether the table has no row; raises EQXDatabaseError.
bool TableIsEmpty(const QString &tableName, const QSqlDatabase &connection);

// Creates a missing table with all its columns; else adds each column the table
// lacks, one ALTER per column, all or none. Existing columns are never altered
// or dropped. Then creates the table's indexes that are missing. Raises
// EQXDatabaseError with the operator's warning.
TTableUpdate CreateOrExtendTable(const TSQLTable &table, const QSqlDatabase &connection);

// Creates the indexes of an existing table that the database does not have and
// answers their names; the index a new one replaces is dropped. Raises
// EQXDatabaseError with the table's update warning.
QStringList CreateMissingIndexes(const TSQLTable &table, const QSqlDatabase &connection);

// Inserts one row; texts are cut to their column's width. Raises
// EQXDatabaseError, also for a column the definition does not have.
void InsertRow(const TSQLTable &table, const TSQLValues &values, const QSqlDatabase &connection);

// Inserts one row and answers the key the database gave it.
qint64 InsertReturningKey(const TSQLTable &table, const TSQLValues &values, const QSqlDatabase &connection);
