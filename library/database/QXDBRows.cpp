#include "library/database/QXDBRows.h"

#include "library/database/QXDBTables.h"
#include "library/database/QXSQLDialect.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <optional>

class TQXRowStatement::TRunner {
public:
  virtual ~TRunner() = default;
  // False, with the error, when the statement failed before its first row.
  virtual bool Run(const std::vector<qint64> &values, const std::function<void(const TQXRowValues &)> &row,
                   QSqlError &error) = 0;
};

namespace {

// --- through Qt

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

private:
  const QSqlQuery &m_Query;
  mutable std::vector<QString> m_Held;
};

class TQtRunner final : public TQXRowStatement::TRunner {
public:
  TQtRunner(const QSqlDatabase &connection, const QString &sql) : m_Query(connection), m_SQL(sql) {
    // PostgreSQL answers with all the rows at once rather than a row at a time.
    m_Query.setForwardOnly(DialectOf(connection) != TSQLDialect::PostgreSQL);
  }

  bool Run(const std::vector<qint64> &values, const std::function<void(const TQXRowValues &)> &row,
           QSqlError &error) override {
    if (!m_Prepared && !(m_Prepared = m_Query.prepare(m_SQL))) {
      error = m_Query.lastError();
      return false;
    }
    for (size_t i = 0; i < values.size(); ++i)
      m_Query.bindValue(int(i), values[i]);
    if (!m_Query.exec()) {
      error = m_Query.lastError();
      return false;
    }
    const TQueryValues current(m_Query, m_Query.record().count());
    while (m_Query.next())
      row(current);
    m_Query.finish();
    return true;
  }

private:
  QSqlQuery m_Query;
  QString m_SQL;
  bool m_Prepared = false;
};

// --- on the server's handle

PGconn *HandleOf(const QSqlDatabase &connection) {
  const QSqlDriver *driver = connection.driver();
  if (!driver || driver->dbmsType() != QSqlDriver::PostgreSQL)
    return nullptr;
  const QVariant handle = driver->handle();
  // The driver names the handle's type by the typedef or by the struct behind it.
  const QByteArrayView type(handle.typeName());
  if (type != "PGconn*" && type != "pg_conn*")
    return nullptr;
  return *static_cast<PGconn *const *>(handle.constData());
}

// The statement with $1, $2, ... for its "?" marks (none inside quotes).
QByteArray NumberedMarks(const QString &sql) {
  QString numbered;
  numbered.reserve(sql.size() + 8);
  QChar quote;
  int mark = 0;
  for (const QChar c : sql) {
    if (!quote.isNull()) {
      if (c == quote)
        quote = QChar();
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      quote = c;
    } else if (c == QLatin1Char('?')) {
      numbered += QLatin1Char('$') + QString::number(++mark);
      continue;
    }
    numbered += c;
  }
  return numbered.toUtf8();
}

// Digits of a decimal text with at most one point, as an integer and the
// number of digits after the point; false for any other text.
bool ParseDecimal(const char *text, qint64 &value, int &decimals) {
  const bool negative = *text == '-';
  text += negative ? 1 : 0;
  value = 0;
  decimals = -1;
  int digits = 0;
  for (; *text; ++text) {
    if (*text == '.' && decimals < 0) {
      decimals = 0;
      continue;
    }
    if (*text < '0' || *text > '9' || ++digits > 18)
      return false;
    value = value * 10 + (*text - '0');
    decimals += decimals >= 0 ? 1 : 0;
  }
  value = negative ? -value : value;
  decimals = std::max(decimals, 0);
  return digits > 0;
}

// The values of a row of a result, as text: the server's text form.
class TResultValues final : public TQXRowValues {
public:
  TResultValues(const PGresult *result, int row) : m_Result(result), m_Row(row) {}

  bool IsNull(int column) const override { return PQgetisnull(m_Result, m_Row, column) != 0; }
  qint64 Integer(int column) const override {
    qint64 value = 0;
    int decimals = 0;
    return ParseDecimal(PQgetvalue(m_Result, m_Row, column), value, decimals) && decimals == 0 ? value : 0;
  }
  double Number(int column) const override {
    // A division of two exact integers rounds as the conversion of the text would.
    static constexpr double kScale[] = {1,    10,   100,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                        1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    const char *text = PQgetvalue(m_Result, m_Row, column);
    qint64 value = 0;
    int decimals = 0;
    if (ParseDecimal(text, value, decimals) && qAbs(value) < (qint64(1) << 53))
      return double(value) / kScale[decimals];
    return QByteArray::fromRawData(text, PQgetlength(m_Result, m_Row, column)).toDouble();
  }
  QAnyStringView View(int column) const override {
    return QUtf8StringView(PQgetvalue(m_Result, m_Row, column), PQgetlength(m_Result, m_Row, column));
  }

private:
  const PGresult *m_Result;
  int m_Row;
};

// The error of a failed result (or of the connection, without one) as Qt's
// driver would give it: the SQLSTATE as the native code.
QSqlError ErrorOf(PGconn *handle, const PGresult *result) {
  const QString message =
      QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(handle)).trimmed();
  const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  const QSqlError::ErrorType type =
      PQstatus(handle) == CONNECTION_OK ? QSqlError::StatementError : QSqlError::ConnectionError;
  return QSqlError(QStringLiteral("Unable to execute statement"), message, type,
                   state ? QString::fromLatin1(state) : QString());
}

class TServerRunner final : public TQXRowStatement::TRunner {
public:
  explicit TServerRunner(const QString &sql)
      : m_SQL(NumberedMarks(sql)), m_Name("qx_rows_" + QByteArray::number(++s_Statements)) {}

  // The session of the connection's current handle forgets the statement;
  // a session closed since took it along.
  void Release(PGconn *current) {
    if (current && current == m_Handle && m_Backend != 0 && Usable(current) &&
        PQbackendPID(current) == m_Backend)
      PQclear(PQexec(current, "DEALLOCATE \"" + m_Name + '"'));
  }

  // Whether the statement can run on the connection's handle now: Qt may be
  // reading another result on it.
  static bool Usable(PGconn *handle) {
    return handle && PQstatus(handle) == CONNECTION_OK && PQtransactionStatus(handle) != PQTRANS_ACTIVE;
  }

  void Attach(PGconn *handle) {
    if (handle == m_Handle && PQbackendPID(handle) == m_Backend)
      return;
    m_Handle = handle; // a connection opened again prepares the statement again
    m_Backend = 0;
  }

  bool Run(const std::vector<qint64> &values, const std::function<void(const TQXRowValues &)> &row,
           QSqlError &error) override {
    if (m_Backend == 0) {
      const std::unique_ptr<PGresult, decltype(&PQclear)> prepared(
          PQprepare(m_Handle, m_Name.constData(), m_SQL.constData(), 0, nullptr), PQclear);
      if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) {
        error = ErrorOf(m_Handle, prepared.get());
        return false;
      }
      m_Backend = PQbackendPID(m_Handle);
    }
    std::vector<QByteArray> texts;
    std::vector<const char *> parameters;
    texts.reserve(values.size());
    for (const qint64 value : values)
      parameters.push_back(texts.emplace_back(QByteArray::number(value)).constData());
    // A row at a time, so the rows are described while the server still sends.
    if (!PQsendQueryPrepared(m_Handle, m_Name.constData(), int(parameters.size()), parameters.data(), nullptr,
                             nullptr, 0)) {
      error = ErrorOf(m_Handle, nullptr);
      return false;
    }
    PQsetSingleRowMode(m_Handle); // else the rows come in one result
    bool rowsSeen = false;
    std::optional<QSqlError> failure;
    while (PGresult *part = PQgetResult(m_Handle)) {
      const std::unique_ptr<PGresult, decltype(&PQclear)> result(part, PQclear);
      const ExecStatusType status = PQresultStatus(part);
      if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK) {
        if (!failure)
          failure = ErrorOf(m_Handle, part);
        continue;
      }
      const int rows = failure ? 0 : PQntuples(part);
      try {
        for (int i = 0; i < rows; ++i)
          row(TResultValues(part, i));
      } catch (...) {
        Discard();
        throw;
      }
      rowsSeen = rowsSeen || rows > 0;
    }
    if (!failure)
      return true;
    if (rowsSeen) // rows already handed on: the statement is not repeated
      throw StatementFailure(TSQLDialect::PostgreSQL, *failure, QString::fromUtf8(m_SQL));
    error = *failure;
    return false;
  }

private:
  // Reads and drops the rest of a statement whose rows are no longer wanted.
  void Discard() {
    while (PGresult *rest = PQgetResult(m_Handle))
      PQclear(rest);
  }

private:
  static inline std::atomic<quint64> s_Statements{0};
  QByteArray m_SQL;
  QByteArray m_Name;
  PGconn *m_Handle = nullptr;
  int m_Backend = 0; // the server process the statement is prepared in; 0 before
};

} // namespace

TQXRowStatement::TQXRowStatement(QSqlDatabase connection, QString sql)
    : m_Connection(std::move(connection)), m_SQL(std::move(sql)) {}

TQXRowStatement::~TQXRowStatement() {
  if (m_Server)
    static_cast<TServerRunner &>(*m_Server).Release(HandleOf(m_Connection));
}

void TQXRowStatement::Run(const std::vector<qint64> &values,
                          const std::function<void(const TQXRowValues &)> &row) {
  const auto runOnce = [&](QSqlError &error) {
    PGconn *handle = HandleOf(m_Connection);
    if (handle && PQstatus(handle) != CONNECTION_OK) {
      error = ErrorOf(handle, nullptr); // lost with an earlier statement
      return false;
    }
    if (TServerRunner::Usable(handle)) {
      if (!m_Server)
        m_Server = std::make_unique<TServerRunner>(m_SQL);
      static_cast<TServerRunner &>(*m_Server).Attach(handle);
      return m_Server->Run(values, row, error);
    }
    if (!m_Qt)
      m_Qt = std::make_unique<TQtRunner>(m_Connection, m_SQL);
    return m_Qt->Run(values, row, error);
  };
  QSqlError error;
  if (runOnce(error))
    return;
  if (ReconnectAfterLoss(m_Connection, error)) {
    m_Qt.reset(); // the prepared query went with the connection
    if (runOnce(error))
      return;
  }
  throw StatementFailure(DialectOf(m_Connection), error, m_SQL);
}
