#include "library/database/QXDBPrepared.h"

#include "library/database/QXDBError.h"
#include "library/database/QXDBLocal.h"
#include "library/database/QXDBRows.h"
#include "library/database/QXDBServer.h"
#include "library/database/QXDBTables.h"
#include "library/database/QXSQLDialect.h"

#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QSqlResult>
#include <QUuid>

#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

namespace {

// Statements a connection holds at most; the least recently used go first.
constexpr size_t MaxStatements = 64;

// --- statements prepared through Qt (SQLite)

// A statement prepared through Qt, lent to one run at a time.
struct TLocalStatement {
  QSqlQuery Query;
  qsizetype Values = 0;
  bool ForwardOnly = false;
  qint64 SchemaVersion = -1; // of the tables it was prepared for; -1 when its columns cannot change
  bool Lent = false;
  quint64 Used = 0;

  // Whether the statement is still prepared on the connection: closing a
  // connection finalizes its statements.
  bool Prepared(const QSqlDatabase &connection) const {
    if (Query.driver() != connection.driver() || !Query.result())
      return false;
    const QVariant handle = Query.result()->handle();
    return handle.isValid() && (handle.metaType().flags() & QMetaType::IsPointer) &&
           *static_cast<void *const *>(handle.constData()) != nullptr;
  }
};

// Ends the statement's run (SQLite ends its read or write then) and makes it
// free for the next.
void GiveBack(TLocalStatement &statement) {
  statement.Query.finish();
  statement.Lent = false;
}

// The run of a lent statement as a query of its own; the statement is given
// back when the last copy of the query goes.
class TLentResult final : public QSqlResult {
public:
  TLentResult(const QSqlDriver *driver, std::shared_ptr<TLocalStatement> statement)
      : QSqlResult(driver), m_Statement(std::move(statement)) {
    setQuery(Query().lastQuery());
    setForwardOnly(Query().isForwardOnly());
    setSelect(Query().isSelect());
    setActive(Query().isActive());
    setAt(Query().at());
  }
  ~TLentResult() override { GiveBack(*m_Statement); }
  TLentResult(const TLentResult &) = delete;
  TLentResult &operator=(const TLentResult &) = delete;

  QVariant handle() const override { return Query().result()->handle(); }

protected:
  QVariant data(int column) override { return Query().value(column); }
  bool isNull(int column) override { return Query().isNull(column); }
  bool reset(const QString &) override { return false; } // a lent statement runs only as lent
  bool fetch(int row) override { return Moved(Query().seek(row)); }
  bool fetchNext() override { return Moved(Query().next()); }
  bool fetchPrevious() override { return Moved(Query().previous()); }
  bool fetchFirst() override {
    return Moved(Query().at() == QSql::BeforeFirstRow ? Query().next() : Query().first());
  }
  bool fetchLast() override { return Moved(Query().last()); }
  int size() override { return Query().size(); }
  int numRowsAffected() override { return Query().numRowsAffected(); }
  QSqlRecord record() const override { return Query().record(); }
  QVariant lastInsertId() const override { return Query().lastInsertId(); }
  void detachFromResultSet() override { Query().finish(); }

private:
  QSqlQuery &Query() const { return m_Statement->Query; }
  bool Moved(bool moved) {
    setAt(Query().at());
    return moved;
  }

  std::shared_ptr<TLocalStatement> m_Statement;
};

// --- the statements of one connection

class TConnectionStatements {
public:
  // A statement of `sql` for `values` bound values that no run uses now,
  // prepared when there is none; null, with the error, when the database
  // refuses it. With a schema version (not -1), one prepared for another
  // version is prepared anew.
  std::shared_ptr<TLocalStatement> Lend(const QSqlDatabase &connection, const QString &sql, qsizetype values,
                                        bool forwardOnly, qint64 schemaVersion, QSqlError &error) {
    std::vector<std::shared_ptr<TLocalStatement>> &pool = m_Local[sql];
    std::erase_if(pool, [&](const std::shared_ptr<TLocalStatement> &statement) {
      return !statement->Lent && (!statement->Prepared(connection) ||
                                  (schemaVersion >= 0 && statement->SchemaVersion != schemaVersion));
    });
    for (const std::shared_ptr<TLocalStatement> &statement : pool)
      if (!statement->Lent && statement->Values == values && statement->ForwardOnly == forwardOnly) {
        statement->Lent = true;
        statement->Used = ++m_Uses;
        return statement;
      }
    auto statement = std::make_shared<TLocalStatement>();
    statement->Query = QSqlQuery(connection);
    statement->Query.setForwardOnly(forwardOnly);
    if (!statement->Query.prepare(sql)) {
      error = statement->Query.lastError();
      if (pool.empty())
        m_Local.remove(sql);
      return nullptr;
    }
    statement->Values = values;
    statement->ForwardOnly = forwardOnly;
    statement->SchemaVersion = schemaVersion;
    statement->Lent = true;
    statement->Used = ++m_Uses;
    pool.push_back(statement);
    KeepWithinLimit();
    return statement;
  }

  // The name of the statement of `sql` prepared in the session of the handle,
  // prepared now when it is not; empty, with the error, when the server
  // refuses it. The handle must be idle (ServerIdle).
  QByteArray ServerStatement(PGconn *handle, const QString &sql, QSqlError &error) {
    AttachSession(handle);
    if (PQtransactionStatus(handle) == PQTRANS_IDLE)
      DeallocateDropped(handle);
    if (const auto found = m_Server.find(sql); found != m_Server.end()) {
      found->Used = ++m_Uses;
      return found->Name;
    }
    const QByteArray name = "qx_" + QByteArray::number(++s_ServerNames);
    const TServerResultPtr prepared(
        PQprepare(handle, name.constData(), NumberedMarks(sql).constData(), 0, nullptr), PQclear);
    if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) {
      error = ServerError(handle, prepared.get(), TServerStep::Prepare);
      return {};
    }
    m_Server.insert(sql, {name, ++m_Uses});
    KeepWithinLimit();
    if (PQtransactionStatus(handle) == PQTRANS_IDLE)
      DeallocateDropped(handle);
    return name;
  }

  // Forgets the server's statement of `sql`; the server drops it when the
  // connection is next idle.
  void ForgetServerStatement(const QString &sql) {
    if (const auto found = m_Server.find(sql); found != m_Server.end()) {
      m_Dropped.push_back(found->Name);
      m_Server.erase(found);
    }
  }

  // The rows the server still sends on the connection's handle, read to
  // their end before another statement runs there.
  TServerRows *Streaming = nullptr;

  void DropAll() {
    for (const TServerStatement &statement : std::as_const(m_Server))
      m_Dropped.push_back(statement.Name);
    m_Server.clear();
    m_Local.clear(); // a statement lent now goes when its run ends
  }

  int Count() const {
    qsizetype count = m_Server.size();
    for (const auto &pool : m_Local)
      count += pool.size();
    return int(count);
  }

private:
  struct TServerStatement {
    QByteArray Name;
    quint64 Used = 0;
  };

  // A handle of another connection, or of the connection opened again, is
  // another session: the statements prepared before are gone with theirs.
  void AttachSession(PGconn *handle) {
    const int backend = PQbackendPID(handle);
    if (handle == m_Handle && backend == m_Backend)
      return;
    m_Server.clear();
    m_Dropped.clear();
    m_Handle = handle;
    m_Backend = backend;
  }

  // One round trip for all the statements forgotten since the last.
  void DeallocateDropped(PGconn *handle) {
    if (m_Dropped.empty())
      return;
    QByteArray sql;
    for (const QByteArray &name : m_Dropped)
      sql += "DEALLOCATE \"" + name + "\";";
    m_Dropped.clear();
    PQclear(PQexec(handle, sql.constData()));
  }

  void KeepWithinLimit() {
    while (size_t(Count()) > MaxStatements) {
      // The least recently used statement that no run uses now.
      quint64 oldest = std::numeric_limits<quint64>::max();
      QString oldestSQL;
      bool onServer = false;
      for (auto it = m_Server.cbegin(); it != m_Server.cend(); ++it)
        if (it->Used < oldest) {
          oldest = it->Used;
          oldestSQL = it.key();
          onServer = true;
        }
      for (auto it = m_Local.cbegin(); it != m_Local.cend(); ++it)
        for (const std::shared_ptr<TLocalStatement> &statement : *it)
          if (!statement->Lent && statement->Used < oldest) {
            oldest = statement->Used;
            oldestSQL = it.key();
            onServer = false;
          }
      if (oldest == std::numeric_limits<quint64>::max())
        return; // every statement is in use
      if (onServer) {
        ForgetServerStatement(oldestSQL);
        continue;
      }
      auto &pool = m_Local[oldestSQL];
      std::erase_if(pool, [oldest](const std::shared_ptr<TLocalStatement> &statement) {
        return !statement->Lent && statement->Used == oldest;
      });
      if (pool.empty())
        m_Local.remove(oldestSQL);
    }
  }

  static inline std::atomic<quint64> s_ServerNames{0};
  QHash<QString, std::vector<std::shared_ptr<TLocalStatement>>> m_Local;
  QHash<QString, TServerStatement> m_Server;
  std::vector<QByteArray> m_Dropped; // server statements to deallocate
  PGconn *m_Handle = nullptr;
  int m_Backend = 0; // the server process of the session the statements are prepared in
  quint64 m_Uses = 0;
};

// The statements by the connection's driver, which a connection keeps as long
// as it exists; they go with it.
using TRegistry = std::unordered_map<const QSqlDriver *, std::unique_ptr<TConnectionStatements>>;

QMutex &RegistryMutex() {
  static QMutex mutex;
  return mutex;
}

TRegistry &Registry() {
  static auto *registry = new TRegistry; // outlives the drivers freed at exit
  return *registry;
}

TConnectionStatements &StatementsOf(const QSqlDatabase &connection) {
  QSqlDriver *driver = connection.driver();
  const QMutexLocker lock(&RegistryMutex());
  auto [entry, added] = Registry().try_emplace(driver);
  if (added) {
    entry->second = std::make_unique<TConnectionStatements>();
    QObject::connect(driver, &QObject::destroyed, [driver] {
      std::unique_ptr<TConnectionStatements> gone;
      const QMutexLocker lock(&RegistryMutex());
      if (const auto found = Registry().find(driver); found != Registry().end()) {
        gone = std::move(found->second);
        Registry().erase(found);
      }
    });
  }
  return *entry->second;
}

// --- runs

// The values of the current row of a query.
class TQueryValues final : public TQXRowValues {
public:
  TQueryValues(const QSqlQuery &query, int columns) : m_Query(query), m_Held(size_t(columns)) {}
  bool IsNull(int column) const override { return m_Query.isNull(column); }
  qint64 Integer(int column) const override { return m_Query.value(column).toLongLong(); }
  double Number(int column) const override { return m_Query.value(column).toDouble(); }
  QAnyStringView View(int column) const override {
    QString &held = m_Held.at(size_t(column));
    held = m_Query.value(column).toString();
    return held;
  }
  QVariant Value(int column) const override { return m_Query.value(column); }

private:
  const QSqlQuery &m_Query;
  mutable std::vector<QString> m_Held;
};

// The rows of a query of Qt's driver.
class TQueryRows final : public TQXRowSource {
public:
  explicit TQueryRows(QSqlQuery query)
      : m_Query(std::move(query)), m_Columns(m_Query.record()), m_Values(m_Query, m_Columns.count()) {}
  bool Next() override { return m_Query.next(); }
  const TQXRowValues &Row() const override { return m_Values; }
  QStringList Columns() const override {
    QStringList names;
    for (int column = 0; column < m_Columns.count(); ++column)
      names << m_Columns.fieldName(column);
    return names;
  }

private:
  QSqlQuery m_Query;
  QSqlRecord m_Columns;
  TQueryValues m_Values;
};

// A statement prepared and run through Qt's driver alone: on a PostgreSQL
// connection whose handle is busy with a result Qt is still reading.
bool RunThroughQt(const QSqlDatabase &connection, const QString &sql, const QVariantList &values,
                  bool forwardOnly, QSqlQuery &query, QSqlError &error) {
  query = QSqlQuery(connection);
  query.setForwardOnly(forwardOnly);
  if (query.prepare(sql)) {
    const TSQLDialect dialect = DialectOf(connection);
    for (const QVariant &value : values)
      query.addBindValue(ParameterValue(dialect, value));
    if (query.exec())
      return true;
  }
  error = query.lastError();
  return false;
}

// Whether the statement may read whatever columns its tables have when it
// runs: a "*" outside quotes other than in COUNT(*) (a product too, to be safe).
bool ReadsAllColumns(const QString &sql) {
  static const QRegularExpression quotedOrCount(QStringLiteral(R"('[^']*'|"[^"]*"|\bCOUNT\s*\(\s*\*\s*\))"),
                                                QRegularExpression::CaseInsensitiveOption);
  return sql.contains(QLatin1Char('*')) && QString(sql).remove(quotedOrCount).contains(QLatin1Char('*'));
}

bool IsQuery(const QString &sql) {
  static const QRegularExpression query(QStringLiteral(R"(^\s*(SELECT|WITH)\b)"),
                                        QRegularExpression::CaseInsensitiveOption);
  return query.match(sql).hasMatch();
}

// The version of a SQLite connection's tables, read by a statement that
// first brings the connection's picture of the tables up to date and then
// holds the connection's read of the database until it ends: the tables
// cannot change meanwhile. A statement that reads whatever columns its tables
// have runs within it, prepared for that version: else SQLite could prepare
// it anew for other columns inside Qt's driver, which reads the new number of
// columns into room for the former.
class TSchemaRead {
public:
  explicit TSchemaRead(const QSqlDatabase &connection) {
    QSqlError ignored;
    m_Read = StatementsOf(connection)
                 .Lend(connection,
                       QStringLiteral("SELECT schema_version, (SELECT 1 FROM sqlite_master "
                                      "LIMIT 1) FROM pragma_schema_version"),
                       0, true, -1, ignored);
    if (m_Read && m_Read->Query.exec() && m_Read->Query.next())
      m_Version = m_Read->Query.value(0).toLongLong();
  }
  ~TSchemaRead() {
    if (m_Read)
      GiveBack(*m_Read);
  }
  TSchemaRead(const TSchemaRead &) = delete;
  TSchemaRead &operator=(const TSchemaRead &) = delete;

  // -1 when it could not be read.
  qint64 Version() const { return m_Version; }

private:
  std::shared_ptr<TLocalStatement> m_Read;
  qint64 m_Version = -1;
};

// Whether a statement runs within a TSchemaRead: a query of SQLite that reads
// whatever columns its tables have.
bool NeedsSchemaRead(const QSqlDatabase &connection, const QString &sql) {
  return DialectOf(connection) == TSQLDialect::SQLite && IsQuery(sql) && ReadsAllColumns(sql);
}

// Through a statement of SQLite's connection prepared once; one that reads
// whatever columns its tables have for the version of its tables. Another
// statement with "*" is prepared anew each time.
bool RunLent(const QSqlDatabase &connection, const QString &sql, const QVariantList &values, bool forwardOnly,
             QSqlQuery &query, QSqlError &error) {
  std::optional<TSchemaRead> schema;
  if (ReadsAllColumns(sql)) {
    if (IsQuery(sql))
      schema.emplace(connection);
    if (!schema || schema->Version() < 0)
      return RunThroughQt(connection, sql, values, forwardOnly, query, error);
  }
  const std::shared_ptr<TLocalStatement> statement =
      StatementsOf(connection)
          .Lend(connection, sql, values.size(), forwardOnly, schema ? schema->Version() : -1, error);
  if (!statement)
    return false;
  const TSQLDialect dialect = DialectOf(connection);
  for (qsizetype i = 0; i < values.size(); ++i)
    statement->Query.bindValue(int(i), ParameterValue(dialect, values[i]));
  if (!statement->Query.exec()) {
    error = statement->Query.lastError();
    GiveBack(*statement);
    return false;
  }
  query = QSqlQuery(new TLentResult(connection.driver(), statement));
  return true;
}

// Runs `run` with the name of the server's statement of `sql`. A statement
// whose tables changed since it was prepared (SQLSTATE 0A000 when it runs) is
// prepared again and run once more, unless a transaction was lost with it.
bool WithServerStatement(const QSqlDatabase &connection, PGconn *handle, const QString &sql, QSqlError &error,
                         const std::function<bool(const QByteArray &name, QSqlError &error)> &run) {
  TConnectionStatements &statements = StatementsOf(connection);
  for (int attempt = 0;; ++attempt) {
    const QByteArray name = statements.ServerStatement(handle, sql, error);
    if (name.isEmpty())
      return false;
    if (run(name, error))
      return true;
    if (!ServerPlanChanged(error))
      return false;
    statements.ForgetServerStatement(sql);
    if (attempt > 0 || PQtransactionStatus(handle) != PQTRANS_IDLE)
      return false;
  }
}

// Server rows known to the connection while they stream, so that another
// statement has them read to their end first. Rows whose connection was closed
// meanwhile (its handle gone) end with a lost connection.
class TRegisteredRows final : public TQXRowSource {
public:
  TRegisteredRows(const QSqlDatabase &connection, PGconn *handle, std::unique_ptr<TServerRows> rows)
      : m_Driver(connection.driver()), m_Handle(handle), m_Backend(PQbackendPID(handle)),
        m_Rows(std::move(rows)) {
    StatementsOf(connection).Streaming = m_Rows.get();
  }
  ~TRegisteredRows() override {
    {
      const QMutexLocker lock(&RegistryMutex());
      if (const auto found = Registry().find(m_Driver.get());
          found != Registry().end() && found->second->Streaming == m_Rows.get())
        found->second->Streaming = nullptr;
    }
    if (!HandleAlive())
      m_Rows->Abandon();
  }
  TRegisteredRows(const TRegisteredRows &) = delete;
  TRegisteredRows &operator=(const TRegisteredRows &) = delete;

  bool Next() override {
    if (m_Rows->Streaming() && !HandleAlive()) {
      m_Rows->Abandon();
      throw EQXDatabaseError(QStringLiteral("Der Datenbankbefehl ist fehlgeschlagen."),
                             QStringLiteral("the connection was closed while its rows were read"),
                             TDBFailure::ConnectionLost);
    }
    return m_Rows->Next();
  }
  const TQXRowValues &Row() const override { return m_Rows->Row(); }
  QStringList Columns() const override { return m_Rows->Columns(); }

private:
  bool HandleAlive() const {
    return m_Driver && ServerHandle(m_Driver.get()) == m_Handle && PQbackendPID(m_Handle) == m_Backend;
  }

  QPointer<QSqlDriver> m_Driver;
  PGconn *m_Handle;
  int m_Backend;
  std::unique_ptr<TServerRows> m_Rows;
};

// The rows of a statement of SQLite's connection prepared once, stepped here.
std::unique_ptr<TQXRowSource> StepLent(const QSqlDatabase &connection, const QString &sql,
                                       const QVariantList &values, QSqlError &error) {
  const std::shared_ptr<TLocalStatement> statement =
      StatementsOf(connection).Lend(connection, sql, values.size(), true, -1, error);
  if (!statement)
    return nullptr;
  return StepLocalRows(
      connection, statement->Query, values, [statement] { GiveBack(*statement); }, error);
}

} // namespace

bool RunPrepared(const QSqlDatabase &connection, const QString &sql, const QVariantList &values,
                 bool forwardOnly, QSqlQuery &query, QSqlError &error) {
  YieldConnection(connection);
  PGconn *handle = ServerHandle(connection);
  if (!handle)
    return DialectOf(connection) == TSQLDialect::SQLite
               ? RunLent(connection, sql, values, forwardOnly, query, error)
               : RunThroughQt(connection, sql, values, forwardOnly, query, error);
  if (PQstatus(handle) != CONNECTION_OK) {
    error = ServerError(handle, nullptr, TServerStep::Run); // lost with an earlier statement
    return false;
  }
  if (!ServerIdle(handle))
    return RunThroughQt(connection, sql, values, forwardOnly, query, error);
  const TServerValues bound(values);
  return WithServerStatement(connection, handle, sql, error, [&](const QByteArray &name, QSqlError &failure) {
    return RunServerStatement(connection.driver(), handle, name, sql, bound, forwardOnly, query, failure);
  });
}

bool RunStatement(const QSqlDatabase &connection, const QString &sql, bool forwardOnly, QSqlQuery &query,
                  QSqlError &error) {
  YieldConnection(connection);
  std::optional<TSchemaRead> schema;
  if (NeedsSchemaRead(connection, sql))
    schema.emplace(connection);
  query = QSqlQuery(connection);
  query.setForwardOnly(forwardOnly);
  if (query.exec(sql))
    return true;
  error = query.lastError();
  return false;
}

std::unique_ptr<TQXRowSource> OpenPrepared(const QSqlDatabase &connection, const QString &sql,
                                           const QVariantList &values, QSqlError &error) {
  YieldConnection(connection);
  PGconn *handle = ServerHandle(connection);
  if (handle && PQstatus(handle) != CONNECTION_OK) {
    error = ServerError(handle, nullptr, TServerStep::Run);
    return nullptr;
  }
  if (handle && ServerIdle(handle)) {
    std::unique_ptr<TServerRows> rows;
    const TServerValues bound(values);
    if (!WithServerStatement(connection, handle, sql, error, [&](const QByteArray &name, QSqlError &failure) {
          rows = OpenServerRows(handle, name, sql, bound, failure);
          return rows != nullptr;
        }))
      return nullptr;
    return std::make_unique<TRegisteredRows>(connection, handle, std::move(rows));
  }
  if (!handle && DialectOf(connection) == TSQLDialect::SQLite)
    return StepLent(connection, sql, values, error);
  // Qt's driver, busy with another result of its own, answers with all the rows at once.
  QSqlQuery query;
  if (!RunThroughQt(connection, sql, values, false, query, error))
    return nullptr;
  return std::make_unique<TQueryRows>(std::move(query));
}

void YieldConnection(const QSqlDatabase &connection) {
  TConnectionStatements &statements = StatementsOf(connection);
  if (TServerRows *rows = std::exchange(statements.Streaming, nullptr); rows && rows->Streaming())
    rows->ReadRest();
}

bool BindsAsNull(const QVariant &value) {
  if (value.isNull())
    return true;
  switch (value.typeId()) {
  case QMetaType::QString:
    return value.toString().isNull();
  case QMetaType::QByteArray:
    return value.toByteArray().isNull();
  case QMetaType::QDateTime:
    return !value.toDateTime().isValid();
  case QMetaType::QDate:
    return value.toDate().isNull();
  case QMetaType::QTime:
    return !value.toTime().isValid();
  case QMetaType::QUuid:
    return value.toUuid().isNull();
  default:
    return false;
  }
}

void DropPrepared(const QSqlDatabase &connection) {
  StatementsOf(connection).DropAll();
}

bool ChangesSchema(const QString &sql) {
  static const QRegularExpression statement(QStringLiteral("^\\s*(CREATE|ALTER|DROP)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
  return statement.match(sql).hasMatch();
}

int PreparedCount(const QSqlDatabase &connection) {
  return StatementsOf(connection).Count();
}
