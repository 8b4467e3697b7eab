/*
 * Runs a statement that Qt's driver prepared directly on SQLite's own handle. StepLocalRows takes
 * the handles out of Qt, checks and binds, then passes the statement to a TLocalRows, which takes
 * the first step at once: a failure up to there comes back through `error`, a later one is thrown
 * by Next. TStepValues reads the columns of the row the statement stands on, so views into a row
 * end with the next step. `done` runs once on each path, called directly before the rows exist and
 * by their destructor afterwards.
 */
#include "library/database/QXDBLocal.h"

#include "library/database/QXDBError.h"
#include "library/database/QXDBPrepared.h"
#include "library/database/QXDBTables.h"
#include "library/database/QXSQLDialect.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlResult>

#include <sqlite3.h>

namespace {

// Qt hands out the handle as a variant that contains a pointer. The type name is compared before
// the cast, as reading another driver's handle this way would be undefined; a mismatch gives null.
template <class T> T *PointerOf(const QVariant &handle, const char *type) {
  if (!handle.isValid() || qstrcmp(handle.typeName(), type) != 0)
    return nullptr;
  return *static_cast<T *const *>(handle.constData());
}

// The error of a statement as Qt's driver makes it: SQLite's message, and its
// (extended) result code as the native code.
QSqlError LocalError(sqlite3 *database, const char *what, QSqlError::ErrorType type, int code) {
  // SQLite keeps the message per connection, so it has to be fetched before another call there
  // replaces it.
  return QSqlError(QString::fromLatin1(what),
                   QString::fromUtf16(static_cast<const char16_t *>(sqlite3_errmsg16(database))), type,
                   QString::number(code));
}

// Binds a value as Qt's driver binds it.
int Bind(sqlite3_stmt *statement, int index, const QVariant &value) {
  // This comes before the switch because a null string or an invalid date still has its type and
  // would otherwise be bound as text or a blob.
  if (BindsAsNull(value))
    return sqlite3_bind_null(statement, index);
  switch (value.typeId()) {
  case QMetaType::QByteArray: {
    const QByteArray bytes = value.toByteArray();
    // SQLITE_TRANSIENT makes SQLite copy the bytes; the local array is gone when this block ends,
    // long before the statement steps.
    return sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
  }
  case QMetaType::Int:
  case QMetaType::Bool:
    return sqlite3_bind_int(statement, index, value.toInt());
  case QMetaType::Double:
    return sqlite3_bind_double(statement, index, value.toDouble());
  // An unsigned 4294967295 does not fit into SQLite's 32-bit binding, so it takes the 64-bit one.
  case QMetaType::UInt:
  case QMetaType::LongLong:
    return sqlite3_bind_int64(statement, index, value.toLongLong());
  // Types without a case of their own are stored as text. Times keep their milliseconds: five past
  // nine becomes "09:05:00.000".
  default: {
    const QString text = value.typeId() == QMetaType::QDateTime
                             ? value.toDateTime().toString(Qt::ISODateWithMs)
                         : value.typeId() == QMetaType::QTime ? value.toTime().toString(u"hh:mm:ss.zzz")
                                                              : value.toString();
    // The length is counted in bytes, not characters: "abc" passes 6.
    return sqlite3_bind_text16(statement, index, text.utf16(), int(text.size() * sizeof(QChar)),
                               SQLITE_TRANSIENT);
  }
  }
}

class TStepValues final : public TQXRowValues {
public:
  explicit TStepValues(sqlite3_stmt *statement) : m_Statement(statement) {}

  bool IsNull(int column) const override { return sqlite3_column_type(m_Statement, column) == SQLITE_NULL; }
  qint64 Integer(int column) const override { return sqlite3_column_int64(m_Statement, column); }
  double Number(int column) const override { return sqlite3_column_double(m_Statement, column); }
  QAnyStringView View(int column) const override {
    // The text must be fetched before its length: this call converts the value to UTF-8, and the
    // byte count then refers to that form. NULL gives a null pointer and length 0.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_Statement, column));
    return QUtf8StringView(text, text ? sqlite3_column_bytes(m_Statement, column) : 0);
  }
  QVariant Value(int column) const override {
    // The type is that of the value in this row, not of the column's declaration; SQLite may hold
    // different types in one column.
    switch (sqlite3_column_type(m_Statement, column)) {
    case SQLITE_INTEGER:
      return qlonglong(sqlite3_column_int64(m_Statement, column));
    case SQLITE_FLOAT:
      return sqlite3_column_double(m_Statement, column);
    case SQLITE_NULL:
      // NULL becomes a valid variant with a null string, so isNull() is true while the type is
      // still QString.
      return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
      return QByteArray(static_cast<const char *>(sqlite3_column_blob(m_Statement, column)),
                        sqlite3_column_bytes(m_Statement, column));
    default:
      return QString(reinterpret_cast<const QChar *>(sqlite3_column_text16(m_Statement, column)),
                     sqlite3_column_bytes16(m_Statement, column) / qsizetype(sizeof(QChar)));
    }
  }

private:
  sqlite3_stmt *m_Statement;
};

// The rows of a prepared query's statement. Closing the connection finalizes
// the statement: the rows then end with an error and leave it alone.
class TLocalRows final : public TQXRowSource {
public:
  TLocalRows(sqlite3 *database, const QSqlQuery &prepared, sqlite3_stmt *statement,
             std::function<void()> done)
      : m_Database(database), m_Prepared(prepared), m_Statement(statement), m_Values(statement),
        m_Done(std::move(done)) {}
  ~TLocalRows() override {
    // The reset ends SQLite's read and must come before m_Done, which may lend the statement to
    // another run. After the connection was closed the statement is freed memory and must not be
    // touched.
    if (Alive())
      sqlite3_reset(m_Statement);
    m_Done();
  }
  TLocalRows(const TLocalRows &) = delete;
  TLocalRows &operator=(const TLocalRows &) = delete;

  // Steps to the first row; false, with the error, when the statement fails.
  bool Start(QSqlError &error) {
    if (Step())
      return true;
    error = m_Error;
    return false;
  }

  bool Next() override {
    // Start has already stepped to the first row, so the first call only reports it. With two
    // rows, the second call steps to row 2 and the third finds the end.
    if (m_FirstPending) {
      m_FirstPending = false;
      return m_OnRow;
    }
    // Stepping a finished statement again would start it over and deliver the rows a second time.
    if (!m_OnRow)
      return false;
    if (!Alive()) {
      // Cleared before the throw, so that a further call answers false instead of throwing again.
      m_OnRow = false;
      throw EQXDatabaseError(QStringLiteral("Der Datenbankbefehl ist fehlgeschlagen."),
                             QStringLiteral("the connection was closed while its rows were read"));
    }
    if (Step())
      return m_OnRow;
    throw StatementFailure(TSQLDialect::SQLite, m_Error, QString::fromUtf8(sqlite3_sql(m_Statement)));
  }
  const TQXRowValues &Row() const override { return m_Values; }
  QStringList Columns() const override {
    QStringList names;
    for (int column = 0; column < sqlite3_column_count(m_Statement); ++column)
      names << QString::fromUtf16(static_cast<const char16_t *>(sqlite3_column_name16(m_Statement, column)))
                   .remove(QLatin1Char('"'));
    return names;
  }

private:
  // Whether the query still holds the statement (its type was checked at the start).
  bool Alive() const {
    // The pointer is only compared, never followed, so the test also holds when the statement has
    // been finalized.
    const QVariant handle = m_Prepared.result()->handle();
    return handle.isValid() && *static_cast<sqlite3_stmt *const *>(handle.constData()) == m_Statement;
  }
  // True means that the step worked, with a row or at the end; m_OnRow tells which.
  bool Step() {
    const int code = sqlite3_step(m_Statement);
    m_OnRow = code == SQLITE_ROW;
    if (m_OnRow || code == SQLITE_DONE)
      return true;
    m_Error = LocalError(m_Database, "Unable to fetch row", QSqlError::ConnectionError, code);
    // Reset after the error was taken, so that a failed statement holds no lock until the rows are
    // destroyed.
    sqlite3_reset(m_Statement);
    return false;
  }

  sqlite3 *m_Database;
  const QSqlQuery &m_Prepared; // lives as long as `m_Done` holds its statement
  sqlite3_stmt *m_Statement;
  TStepValues m_Values;
  std::function<void()> m_Done;
  bool m_OnRow = false;
  bool m_FirstPending = true;
  QSqlError m_Error;
};

} // namespace

std::unique_ptr<TQXRowSource> StepLocalRows(const QSqlDatabase &connection, QSqlQuery &prepared,
                                            const QVariantList &values, std::function<void()> done,
                                            QSqlError &error) {
  auto *database = PointerOf<sqlite3>(connection.driver()->handle(), "sqlite3*");
  auto *statement =
      prepared.result() ? PointerOf<sqlite3_stmt>(prepared.result()->handle(), "sqlite3_stmt*") : nullptr;
  // A statement of another connection is refused too: errors are read from `database` and would
  // then be the wrong ones.
  if (!database || !statement || sqlite3_db_handle(statement) != database) {
    error = QSqlError(QStringLiteral("No SQLite statement of the connection"), QString(),
                      QSqlError::StatementError);
    done();
    return nullptr;
  }
  // SQLite refuses to bind to a statement that is still running, so the reset comes first.
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  // Too few values would leave parameters NULL without notice, so the counts must be equal.
  if (sqlite3_bind_parameter_count(statement) != values.size()) {
    error = QSqlError(QStringLiteral("Parameter count mismatch"), QString(), QSqlError::StatementError);
    done();
    return nullptr;
  }
  const TSQLDialect dialect = TSQLDialect::SQLite;
  // SQLite numbers parameters from 1, the list from 0: values[0] goes to parameter 1.
  for (qsizetype i = 0; i < values.size(); ++i)
    if (const int code = Bind(statement, int(i) + 1, ParameterValue(dialect, values[i])); code != SQLITE_OK) {
      error = LocalError(database, "Unable to bind parameters", QSqlError::StatementError, code);
      sqlite3_reset(statement);
      done();
      return nullptr;
    }
  // From here the rows own `done`; calling it here again would use an emptied function.
  auto rows = std::make_unique<TLocalRows>(database, prepared, statement, std::move(done));
  // `rows` is destroyed on this return, which resets the statement and gives it back; `error` is
  // filled by then.
  if (!rows->Start(error))
    return nullptr;
  return rows;
}
