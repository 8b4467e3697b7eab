/*
 * Creates, extends and fills tables from their TSQLTable definitions on an SQLite or PostgreSQL
 * connection. The table functions work through ExecSQL, which runs a statement and, if the server
 * connection proves lost outside a transaction, reopens it and repeats the statement once.
 * TDBTransaction enters its connection's name in a shared set; nested transactions and the
 * reconnect logic consult that set, so an entry must come and go together with the real
 * transaction. TLockWaitLimit and QueryValue deliberately stay outside ExecSQL, because they must
 * not raise.
 */
#include "library/database/QXDBTables.h"

#include "library/core/QXFormat.h"
#include "library/core/QXLogging.h"
#include "library/database/QXDBError.h"
#include "library/database/QXDBFailure.h"
#include "library/database/QXDBPrepared.h"
#include "library/database/QXSQLBuilder.h"

#include <QDateTime>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

namespace {

constexpr const char *Unit = "QXDBTables";

QX_RESOURCESTRING(SCreateFailed, Unit, "Beim Erstellen der Tabelle %s ist ein Fehler aufgetreten!");
QX_RESOURCESTRING(SStatementFailed, Unit, "Der Datenbankbefehl ist fehlgeschlagen.");
QX_RESOURCESTRING(SFileDamaged, Unit, "Die Datenbankdatei ist beschädigt.");
QX_RESOURCESTRING(SNoKey, Unit, "Die Tabelle %s hat keinen Schlüssel.");
QX_RESOURCESTRING(SNoNewKey, Unit, "Die Tabelle %s hat keinen neuen Schlüssel geliefert.");

// Binds the values to the table's columns, texts cut to width.
struct TBoundRow {
  // Parallel lists: entry i of Columns and entry i of Values belong together, which the positional
  // binding of the insert relies on.
  QStringList Columns;
  QVariantList Values;
};

// Works on the whole row before any SQL runs, so an unknown column raises while the table is still
// untouched.
TBoundRow BindRow(const TSQLTable &table, const TSQLValues &values) {
  TBoundRow row;
  for (const TSQLValue &value : values) {
    const TSQLColumn *column = table.Column(value.Column);
    if (!column)
      throw EQXDatabaseError(Format(SDBNoColumn.Load(), {table.Name, value.Column}));
    // The statement gets the definition's spelling of the name, not the caller's.
    row.Columns << column->Name;
    row.Values << FitValue(*column, value.Value);
  }
  return row;
}

TTableUpdate CreateTable(const TSQLTable &table, const QSqlDatabase &connection) {
  try {
    ExecSQL(connection, CreateTableSQL(DialectOf(connection), table));
  } catch (const EQXDatabaseError &e) {
    // The operator gets a text that names the table, while the database's text and the failure
    // kind are carried over, so a caller can still tell a lock from other failures.
    throw EQXDatabaseError(Format(SCreateFailed.Load(), {table.Name}), e.DatabaseText(), e.Failure());
  }
  // AddedColumns stays empty for a new table; Created alone says that all its columns are new.
  return {true, {}, {}};
}

TTableUpdate ExtendTable(const TSQLTable &table, const QSqlDatabase &connection) {
  TTableUpdate update;
  try {
    const TSQLDialect dialect = DialectOf(connection);
    const QStringList existing = TableColumns(table.Name, connection);
    // Makes the ALTER statements all or none: an exception in the loop leaves the block
    // uncommitted and the destructor rolls back. Inside a caller's transaction this object is
    // passive, and the caller's decides about the columns.
    TDBTransaction transaction(connection);
    for (const TSQLColumn &column : table.Columns) {
      const bool present = std::any_of(existing.begin(), existing.end(), [&](const QString &name) {
        return SameIdentifier(dialect, name, column.Name);
      });
      if (present)
        continue;
      // SQLite's ALTER TABLE cannot add a primary key column, so this is refused with a clear text
      // before the database is asked. The operator's text is left empty because the handler below
      // puts its own in place; columns added earlier in the loop are rolled back.
      if (column.Type == TSQLType::IdentityPK && dialect == TSQLDialect::SQLite)
        throw EQXDatabaseError(QString(), Format("SQLite cannot add the key column %s to an "
                                                 "existing table",
                                                 {column.Name}));
      ExecSQL(connection, AddColumnSQL(dialect, table.Name, column));
      update.AddedColumns << column.Name;
    }
    transaction.Commit();
  } catch (const EQXDatabaseError &e) {
    throw EQXDatabaseError(Format(SDBUpdateFailed.Load(), {table.Name}), e.DatabaseText(), e.Failure());
  }
  return update;
}

// The connections (by name) inside a TDBTransaction.
QSet<QString> &OpenTransactions() {
  // Keyed by name because copies of a QSqlDatabase with the same name share one connection. The
  // set has no lock of its own, hence the restriction to the main thread.
  static QSet<QString> names;
  return names;
}

} // namespace

namespace {

// Begins a transaction; a connection lost before is opened again once.
void BeginTransaction(QSqlDatabase &connection) {
  YieldConnection(connection);
  if (connection.transaction())
    return;
  // The caller enters the connection in OpenTransactions only after this function returns, since
  // ReconnectAfterLoss refuses a connection listed there. On SQLite it answers false, so the first
  // failure is final.
  if (ReconnectAfterLoss(connection, connection.lastError()) && connection.transaction())
    return;
  // Read after the last attempt, so that it describes, for example, a reopening that failed.
  const QSqlError error = connection.lastError();
  throw EQXDatabaseError(SStatementFailed.Load(), error.text(), FailureOf(DialectOf(connection), error));
}

} // namespace

TDBTransaction::TDBTransaction(QSqlDatabase connection) : m_Connection(std::move(connection)) {
  // Either case leaves m_Active false, which turns Commit and the destructor into no-ops. An inner
  // transaction that is abandoned therefore undoes nothing by itself; the outer one must be left
  // uncommitted too.
  if (OpenTransactions().contains(m_Connection.connectionName()) ||
      !m_Connection.driver()->hasFeature(QSqlDriver::Transactions))
    return;
  BeginTransaction(m_Connection);
  // Set only once the database has really begun, so that a later rollback never touches a
  // transaction this object does not own.
  m_Active = true;
  OpenTransactions().insert(m_Connection.connectionName());
}

TDBTransaction::TDBTransaction(QSqlDatabase connection, qint64 writeLockKey)
    : m_Connection(std::move(connection)) {
  const TSQLDialect dialect = DialectOf(m_Connection);
  if (!OpenTransactions().contains(m_Connection.connectionName())) {
    if (dialect == TSQLDialect::SQLite) {
      // Qt's transaction() is a deferred BEGIN: two such writers deadlock, and
      // SQLite then fails one of them at once instead of letting it wait.
      ExecSQL(m_Connection, QStringLiteral("BEGIN IMMEDIATE"));
    } else {
      BeginTransaction(m_Connection);
    }
    m_Active = true;
    OpenTransactions().insert(m_Connection.connectionName());
  }
  // On SQLite the BEGIN IMMEDIATE above is already the write lock. Nested in another transaction,
  // nothing more is taken there.
  if (dialect != TSQLDialect::PostgreSQL)
    return;
  // A constructor that throws gets no destructor call, so the rollback and the removal of the name
  // must happen here. Without the removal, later transactions on this connection would take
  // themselves for nested ones and never begin. A nested object leaves both to the outer one.
  try {
    // The lock has no unlock statement: PostgreSQL frees it when the transaction ends, by commit
    // or rollback. For a nested object that is the end of the outermost transaction. Different
    // keys do not block each other.
    ExecSQL(m_Connection, QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {writeLockKey});
  } catch (...) {
    if (m_Active) {
      m_Connection.rollback();
      OpenTransactions().remove(m_Connection.connectionName());
    }
    throw;
  }
}

TDBTransaction::~TDBTransaction() {
  // Still active means that Commit was never reached, usually because an exception is passing
  // through. The rollback's result is not checked, as nothing may be thrown from here.
  if (m_Active) {
    YieldConnection(m_Connection);
    m_Connection.rollback();
    OpenTransactions().remove(m_Connection.connectionName());
  }
}

void TDBTransaction::Commit() {
  if (!m_Active)
    return;
  // Cleared before the commit is tried, so that the destructor does not roll back again when this
  // method raises. The name goes for the same reason: success or failure, the transaction is over.
  m_Active = false;
  OpenTransactions().remove(m_Connection.connectionName());
  YieldConnection(m_Connection);
  if (!m_Connection.commit()) {
    // Copied before the rollback, which could replace the connection's last error.
    const QSqlError error = m_Connection.lastError();
    // Needed because SQLite keeps a transaction open when its commit fails as busy; the connection
    // would otherwise stay inside it.
    m_Connection.rollback();
    throw EQXDatabaseError(SStatementFailed.Load(), error.text(), FailureOf(DialectOf(m_Connection), error));
  }
}

namespace {

// The first value of a statement's answer; invalid when it fails.
QVariant QueryValue(const QSqlDatabase &connection, const QString &sql) {
  YieldConnection(connection);
  // A plain query instead of ExecSQL: a refusal neither raises nor starts a reconnect, which the
  // destructor of TLockWaitLimit depends on.
  QSqlQuery query(connection);
  return query.exec(sql) && query.next() ? query.value(0) : QVariant();
}

// PostgreSQL's time texts ("30s", "500ms", "1min", "0") in milliseconds; -1 when unknown.
qint64 PostgreSQLMilliseconds(const QString &text) {
  // The order matters, as the first matching ending decides: "500ms" also ends in "s", so "ms"
  // must come first, and the empty ending matches any text, so it must come last. "2min" gives 2 *
  // 60000 = 120000, and a bare "0" gives 0.
  static const std::pair<const char *, qint64> units[] = {{"ms", 1},      {"s", 1000},     {"min", 60000},
                                                          {"h", 3600000}, {"d", 86400000}, {"", 1}};
  for (const auto &[unit, factor] : units) {
    if (!text.endsWith(QLatin1String(unit)))
      continue;
    bool ok = false;
    const qint64 value = text.chopped(qsizetype(qstrlen(unit))).trimmed().toLongLong(&ok);
    // An unlisted unit can still match a shorter ending: "5us" matches "s", leaves "5u", which is
    // no number, and so gives -1.
    return ok ? value * factor : -1;
  }
  return -1;
}

} // namespace

TLockWaitLimit::TLockWaitLimit(QSqlDatabase connection, int milliseconds)
    : m_Connection(std::move(connection)) {
  if (!m_Connection.isOpen())
    return;
  // At least 1, because 0 would mean no limit at all to PostgreSQL and no waiting at all to
  // SQLite.
  const qint64 limit = std::max(milliseconds, 1);
  if (DialectOf(m_Connection) == TSQLDialect::SQLite) {
    const QVariant current = QueryValue(m_Connection, QStringLiteral("PRAGMA busy_timeout"));
    // The time is only ever shortened. With a limit of 2000, a time-out of 5000 becomes 2000 and
    // is put back later, while one of 1000 stays. SQLite's 0 means no waiting and stays as well.
    if (!current.isValid() || current.toLongLong() <= limit)
      return;
    QueryValue(m_Connection, QStringLiteral("PRAGMA busy_timeout = %1").arg(limit));
    m_Restore = QStringLiteral("PRAGMA busy_timeout = %1").arg(current.toLongLong());
  } else {
    const QVariant current = QueryValue(m_Connection, QStringLiteral("SHOW statement_timeout"));
    const qint64 currentMs = PostgreSQLMilliseconds(current.toString());
    // Unlike on SQLite, 0 here means unlimited, so it is shortened too. With a limit of 5000,
    // "30s" reads as 30000 and is replaced, "3s" is kept, and a text that cannot be read leaves
    // the setting alone.
    if (!current.isValid() || currentMs < 0 || (currentMs > 0 && currentMs <= limit))
      return;
    QueryValue(m_Connection, QStringLiteral("SET statement_timeout = %1").arg(limit));
    // Written back as bare milliseconds, the unit PostgreSQL assumes for this setting: "30s"
    // returns as 30000.
    m_Restore = QStringLiteral("SET statement_timeout = %1").arg(currentMs);
  }
}

TLockWaitLimit::~TLockWaitLimit() {
  if (!m_Restore.isEmpty())
    QueryValue(m_Connection, m_Restore);
}

QVariant ParameterValue(TSQLDialect dialect, const QVariant &value) {
  // A null value passes through, so the column receives NULL and not a text.
  if (value.typeId() != QMetaType::QDateTime || value.isNull())
    return value;
  const QDateTime stamp = value.toDateTime();
  // In Qt 6 a variant that holds an empty QDateTime is not null itself, so this needs its own
  // test. A valid stamp of 12:30 UTC on a workstation two hours ahead is bound as 14:30:00.000.
  if (!stamp.isValid())
    return value;
  // Qt's own binding writes PostgreSQL a UTC time, which a column without time
  // zone keeps as UTC wall-clock time. SQLite keeps the text Qt always wrote there.
  return stamp.toLocalTime().toString(dialect == TSQLDialect::SQLite
                                          ? QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")
                                          : QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

namespace {

// A statement with values runs through the connection's prepared statement of
// its text; one without runs as it stands (PostgreSQL prepares no DDL).
bool Execute(const QSqlDatabase &connection, const QString &sql, const QVariantList &values, bool forwardOnly,
             QSqlQuery &query, QSqlError &error) {
  if (!values.isEmpty())
    return RunPrepared(connection, sql, values, forwardOnly, query, error);
  if (!RunStatement(connection, sql, forwardOnly, query, error))
    return false;
  // Prepared statements may rest on the table layout from before the change, so they are dropped
  // once it has succeeded. Statements with values have already returned above, so schema changes
  // must be passed without any.
  if (ChangesSchema(sql))
    DropPrepared(connection);
  return true;
}

} // namespace

EQXDatabaseError StatementFailure(TSQLDialect dialect, const QSqlError &error, const QString &sql) {
  // The statement is appended with its placeholders; the bound values are not added.
  return EQXDatabaseError(SStatementFailed.Load(),
                          error.text() + QLatin1String(" [") + sql + QLatin1Char(']'),
                          FailureOf(dialect, error));
}

bool ReconnectAfterLoss(const QSqlDatabase &connection, const QSqlError &error) {
  const TSQLDialect dialect = DialectOf(connection);
  // Inside a transaction the earlier statements are lost with the connection. Repeating just the
  // last one on a new connection would keep a fragment of the work, so the failure has to reach
  // the caller.
  if (dialect != TSQLDialect::PostgreSQL || OpenTransactions().contains(connection.connectionName()))
    return false;
  YieldConnection(connection);
  // A failure not classed as a lost connection is checked with a harmless query: if that works,
  // the connection lives and repeating the statement would be pointless. A known loss skips the
  // check.
  if (FailureOf(dialect, error) != TDBFailure::ConnectionLost &&
      QSqlQuery(connection).exec(QStringLiteral("SELECT 1")))
    return false; // the statement itself failed
  // The copy refers to the same underlying connection, so closing and opening it also renews the
  // caller's const handle.
  QSqlDatabase reopened(connection);
  reopened.close();
  const bool open = reopened.open();
  GeneralLogger()->Send(QStringLiteral("db connection lost: ") + error.text() +
                            (open ? QStringLiteral(" - reconnected") : QStringLiteral(" - no reconnect")),
                        QStringLiteral("QXDB"));
  return open;
}

QSqlQuery ExecSQL(const QSqlDatabase &connection, const QString &sql, const QVariantList &values,
                  bool forwardOnly) {
  QSqlQuery query;
  QSqlError error;
  // The second run happens only after a successful reopening, and there is no third. If the
  // reopening fails, the error raised below is still that of the first run.
  if (Execute(connection, sql, values, forwardOnly, query, error) ||
      (ReconnectAfterLoss(connection, error) && Execute(connection, sql, values, forwardOnly, query, error)))
    return query;
  throw StatementFailure(DialectOf(connection), error, sql);
}

bool TableExists(const QString &tableName, const QSqlDatabase &connection) {
  // SQLite resolves names without regard to case, hence NOCASE; the PostgreSQL comparison is
  // exact. current_schema() is where PostgreSQL creates a table whose name has no schema.
  const QString sql = DialectOf(connection) == TSQLDialect::SQLite
                          ? QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? "
                                           "COLLATE NOCASE")
                          : QStringLiteral("SELECT 1 FROM information_schema.tables "
                                           "WHERE table_schema = current_schema() AND table_name = ?");
  QSqlQuery query = ExecSQL(connection, sql, {tableName});
  return query.next();
}

QStringList TableNames(const QSqlDatabase &connection) {
  // An underscore is a wildcard in LIKE, so it is escaped: "sqlite_sequence" is left out, but a
  // table named "sqlite2" would be listed.
  const QString sql =
      DialectOf(connection) == TSQLDialect::SQLite
          ? QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND name NOT LIKE "
                           "'sqlite\\_%' ESCAPE '\\' ORDER BY name")
          : QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema NOT IN "
                           "('pg_catalog', 'information_schema') ORDER BY table_name");
  QSqlQuery query = ExecSQL(connection, sql);
  QStringList names;
  while (query.next())
    names << query.value(0).toString();
  return names;
}

void CheckIntegrity(const QSqlDatabase &connection) {
  if (DialectOf(connection) != TSQLDialect::SQLite)
    return;
  // The first problem is enough to refuse the file, and the check ends there.
  const QString sql = QStringLiteral("PRAGMA quick_check(1)");
  QSqlQuery query = ExecSQL(connection, sql);
  // An intact file answers one row, "ok". Without a row the query's error text takes its place, so
  // a check that could not finish also counts as damage.
  const QString answer = query.next() ? query.value(0).toString() : query.lastError().text();
  if (answer != QLatin1String("ok"))
    throw EQXDatabaseError(SFileDamaged.Load(), answer + QLatin1String(": ") + sql, TDBFailure::Damaged);
}

QStringList TableColumns(const QString &tableName, const QSqlDatabase &connection) {
  // The condition is never true, so no row is read, yet the result still describes all columns in
  // order. This works alike in both dialects, and a missing table raises.
  const QSqlRecord record =
      ExecSQL(connection, Format("SELECT * FROM %s WHERE 1 = 0", {QuoteIdentifier(tableName)})).record();
  QStringList names;
  for (int i = 0; i < record.count(); ++i)
    names << record.fieldName(i);
  return names;
}

bool TableIsEmpty(const QString &tableName, const QSqlDatabase &connection) {
  QSqlQuery query = ExecSQL(connection, Format("SELECT 1 FROM %s LIMIT 1", {QuoteIdentifier(tableName)}));
  return !query.next();
}

TTableUpdate CreateOrExtendTable(const TSQLTable &table, const QSqlDatabase &connection) {
  // Indexes come last because they may cover a column that was just added. They lie outside
  // ExtendTable's transaction: if one fails, the new columns stay unless the caller holds a
  // transaction, and a later call adds what is missing.
  TTableUpdate update =
      TableExists(table.Name, connection) ? ExtendTable(table, connection) : CreateTable(table, connection);
  update.AddedIndexes = CreateMissingIndexes(table, connection);
  return update;
}

QStringList CreateMissingIndexes(const TSQLTable &table, const QSqlDatabase &connection) {
  QStringList added;
  try {
    const QString exists =
        DialectOf(connection) == TSQLDialect::SQLite
            ? QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ? COLLATE NOCASE")
            : QStringLiteral(
                  "SELECT 1 FROM pg_indexes WHERE schemaname = current_schema() AND indexname = ?");
    for (const TSQLIndex &index : table.Indexes) {
      // Only the name is compared. An index whose definition changes therefore needs a new name,
      // with the old one in Replaces, or existing databases keep the old form.
      if (ExecSQL(connection, exists, {index.Name}).next())
        continue;
      ExecSQL(connection, CreateIndexSQL(table.Name, index));
      // Dropped only after the new index exists, so a failed creation leaves the old one in use.
      if (!index.Replaces.isEmpty())
        ExecSQL(connection, Format("DROP INDEX IF EXISTS %s", {QuoteIdentifier(index.Replaces)}));
      added << index.Name;
    }
  } catch (const EQXDatabaseError &e) {
    throw EQXDatabaseError(Format(SDBUpdateFailed.Load(), {table.Name}), e.DatabaseText(), e.Failure());
  }
  return added;
}

void InsertRow(const TSQLTable &table, const TSQLValues &values, const QSqlDatabase &connection) {
  const TBoundRow row = BindRow(table, values);
  ExecSQL(connection, InsertSQL(table.Name, row.Columns), row.Values);
}

qint64 InsertReturningKey(const TSQLTable &table, const TSQLValues &values, const QSqlDatabase &connection) {
  // Checked before the insert, so a table without a key raises without gaining a row.
  const TSQLColumn *key = table.KeyColumn();
  if (!key)
    throw EQXDatabaseError(Format(SNoKey.Load(), {table.Name}));
  const TBoundRow row = BindRow(table, values);
  // Naming the key makes the insert answer it as a row, so the value comes from this very insert
  // and not from a separate query.
  QSqlQuery query = ExecSQL(connection, InsertSQL(table.Name, row.Columns, key->Name), row.Values);
  if (!query.next())
    throw EQXDatabaseError(Format(SNoNewKey.Load(), {table.Name}), query.lastError().text());
  const qint64 result = query.value(0).toLongLong();
  query.finish(); // SQLite ends the insert's write only when the statement is done
  return result;
}
