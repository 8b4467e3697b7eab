/*
 * Runs prepared statements on the libpq handle inside Qt's PostgreSQL driver and turns the answers
 * into Qt values. TServerValues turns the bound values into the arrays libpq takes;
 * RunServerStatement then waits for the whole result and wraps it in a QSqlQuery, while
 * OpenServerRows fetches it row by row. Both read column values through ServerValue and describe
 * failures through ServerError. Streamed rows share the connection's handle: until their last
 * answer is read, by the reader, ReadRest or the destructor, the handle can run nothing else.
 */
#include "library/database/QXDBServer.h"

#include "library/database/QXDBPrepared.h"
#include "library/database/QXDBRows.h"
#include "library/database/QXDBTables.h"
#include "library/database/QXSQLDialect.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <optional>

namespace {

// The type OIDs whose values Qt's driver does not give as text.
enum : Oid {
  BoolOid = 16,
  ByteaOid = 17,
  Int8Oid = 20,
  Int2Oid = 21,
  Int4Oid = 23,
  Float4Oid = 700,
  Float8Oid = 701,
  DateOid = 1082,
  TimeOid = 1083,
  TimestampOid = 1114,
  TimestampTzOid = 1184,
  TimeTzOid = 1266,
  NumericOid = 1700,
};

// A type not listed is read as text. Numeric counts as a double here, but ServerValue gives it as
// text under the high precision policy.
QMetaType TypeOf(Oid type) {
  switch (type) {
  case BoolOid:
    return QMetaType(QMetaType::Bool);
  case Int8Oid:
    return QMetaType(QMetaType::LongLong);
  case Int2Oid:
  case Int4Oid:
    return QMetaType(QMetaType::Int);
  case NumericOid:
  case Float4Oid:
  case Float8Oid:
    return QMetaType(QMetaType::Double);
  case DateOid:
    return QMetaType(QMetaType::QDate);
  case TimeOid:
  case TimeTzOid:
    return QMetaType(QMetaType::QTime);
  case TimestampOid:
  case TimestampTzOid:
    return QMetaType(QMetaType::QDateTime);
  case ByteaOid:
    return QMetaType(QMetaType::QByteArray);
  default:
    return QMetaType(QMetaType::QString);
  }
}

// The server writes the special values as words, so they are compared before the conversion. Text
// that is no number gives an invalid QVariant, not 0.
QVariant DoubleOf(QByteArrayView text) {
  if (text.compare("NaN", Qt::CaseInsensitive) == 0)
    return qQNaN();
  if (text.compare("Infinity", Qt::CaseInsensitive) == 0)
    return qInf();
  if (text.compare("-Infinity", Qt::CaseInsensitive) == 0)
    return -qInf();
  bool ok = false;
  const double value = QByteArray::fromRawData(text.data(), text.size()).toDouble(&ok);
  return ok ? QVariant(value) : QVariant();
}

// Digits at text[from, from + count) as a number; -1 when they are not all digits.
int Digits(const char *text, int from, int count) {
  int value = 0;
  for (int i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9')
      return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// A time stamp without zone ("yyyy-MM-dd hh:mm:ss", with at most three digits
// of a second after a point) as the local date-time Qt's ISO parse makes of
// it, without a parse of its own; null for any other text.
std::optional<QDateTime> LocalStamp(const char *text, int length) {
  // The length is tested first so that the fixed positions exist. Length 20 would be a point
  // without digits. A zone can fit the length too: "2024-05-01 10:20:30+02" has 22 characters, but
  // is refused because position 19 is no point.
  if (length < 19 || length > 23 || length == 20 || text[4] != '-' || text[7] != '-' || text[10] != ' ' ||
      text[13] != ':' || text[16] != ':' || (length > 19 && text[19] != '.'))
    return std::nullopt;
  int milliseconds = 0;
  // Each digit weighs a tenth of the one before, so a shortened fraction comes out right: ".25"
  // adds 200 and 50 and gives 250 milliseconds.
  for (int i = 20, scale = 100; i < length; ++i, scale /= 10) {
    if (text[i] < '0' || text[i] > '9')
      return std::nullopt;
    milliseconds += (text[i] - '0') * scale;
  }
  const QDate date(Digits(text, 0, 4), Digits(text, 5, 2), Digits(text, 8, 2));
  const QTime time(Digits(text, 11, 2), Digits(text, 14, 2), Digits(text, 17, 2), milliseconds);
  if (!date.isValid() || !time.isValid())
    return std::nullopt;
  return QDateTime(date, time);
}

// A value of a result as Qt's driver gives it.
QVariant ServerValue(const PGresult *result, int row, int column, QSql::NumericalPrecisionPolicy policy) {
  // A column outside the result gives an invalid QVariant; libpq is not asked for it.
  if (column < 0 || column >= PQnfields(result))
    return QVariant();
  const Oid type = PQftype(result, column);
  const QMetaType metaType = TypeOf(type);
  // A NULL keeps the type of its column, so a null integer differs from a null text.
  if (PQgetisnull(result, row, column))
    return QVariant(metaType, nullptr);
  const char *text = PQgetvalue(result, row, column);
  const int length = PQgetlength(result, row, column);
  switch (metaType.id()) {
  case QMetaType::Bool:
    return QVariant(text[0] == 't');
  case QMetaType::LongLong: // as Qt's driver: unsigned unless negative
    if (text[0] == '-')
      return QByteArray::fromRawData(text, length).toLongLong();
    return QByteArray::fromRawData(text, length).toULongLong();
  case QMetaType::Int:
    // libpq ends each value with a zero byte, so atoi needs no length; both integer types mapped
    // here fit an int.
    return std::atoi(text);
  case QMetaType::Double:
    // As a double, a numeric with many digits would be rounded; the text keeps them all.
    if (type == NumericOid && policy == QSql::HighPrecision)
      return QString::fromLatin1(text, length);
    return DoubleOf(QByteArrayView(text, length));
  case QMetaType::QDate:
    return QDate::fromString(QString::fromLatin1(text, length), Qt::ISODate);
  case QMetaType::QTime:
    return QTime::fromString(QString::fromLatin1(text, length), Qt::ISODate);
  case QMetaType::QDateTime:
    // Stamps with a zone or with more than three digits of a second fail the quick reading and go
    // through Qt's parse, then to local time.
    if (const std::optional<QDateTime> stamp = LocalStamp(text, length))
      return *stamp;
    return QDateTime::fromString(QString::fromLatin1(text, length), Qt::ISODate).toLocalTime();
  case QMetaType::QByteArray: {
    size_t size = 0;
    // libpq allocates the unescaped bytes, so they are copied into the QByteArray and given back
    // with PQfreemem.
    unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &size);
    const QByteArray value(reinterpret_cast<const char *>(bytes), qsizetype(size));
    PQfreemem(bytes);
    return value;
  }
  default:
    return QString::fromUtf8(text, length);
  }
}

// A result of the server read as Qt's driver reads its own: the same types,
// nulls, sizes and field descriptions.
class TServerResult final : public QSqlResult {
public:
  // Takes over `result`, which is cleared with this object. All rows are in memory already, so the
  // result is active from the start and stands before its first row without being executed.
  TServerResult(const QSqlDriver *driver, PGresult *result, const QString &sql, bool forwardOnly)
      : QSqlResult(driver), m_Result(result, PQclear), m_Rows(PQntuples(result)) {
    setQuery(sql);
    setForwardOnly(forwardOnly);
    // A command without rows, such as an update, ends with PGRES_COMMAND_OK and is no select.
    setSelect(PQresultStatus(result) == PGRES_TUPLES_OK);
    setActive(true);
    setAt(QSql::BeforeFirstRow);
  }

protected:
  QVariant data(int column) override {
    return ServerValue(m_Result.get(), at(), column, numericalPrecisionPolicy());
  }
  bool isNull(int column) override { return PQgetisnull(m_Result.get(), at(), column) != 0; }
  bool reset(const QString &) override { return false; } // a prepared statement's result runs only once
  // Since all rows are held, any row can be fetched in any order; one out of range leaves the
  // position as it was.
  bool fetch(int row) override {
    if (row < 0 || row >= m_Rows)
      return false;
    setAt(row);
    return true;
  }
  bool fetchFirst() override { return fetch(0); }
  // Without rows this asks for row -1, which fetch refuses.
  bool fetchLast() override { return fetch(m_Rows - 1); }
  int size() override { return isSelect() && !isForwardOnly() ? m_Rows : -1; }
  // PQcmdTuples gives an empty text for a command that counts no rows, which atoi turns into 0.
  int numRowsAffected() override { return std::atoi(PQcmdTuples(m_Result.get())); }
  QVariant lastInsertId() const override {
    const Oid id = PQoidValue(m_Result.get());
    return id == InvalidOid ? QVariant() : QVariant(id);
  }
  QSqlRecord record() const override {
    constexpr int HeaderSize = 4; // the server's length word in a type modifier
    QSqlRecord fields;
    const PGresult *result = m_Result.get();
    for (int column = 0; column < PQnfields(result); ++column) {
      const Oid type = PQftype(result, column);
      QSqlField field(QString::fromUtf8(PQfname(result, column)), TypeOf(type));
      // libpq answers -1 as the size of a type of variable length, and -1 as the modifier when the
      // column declares none.
      int length = PQfsize(result, column);
      int precision = PQfmod(result, column);
      if (type == TimestampOid || type == TimestampTzOid) {
        precision = 3;
      } else if (type == NumericOid) {
        if (precision != -1) {
          // The modifier of a numeric holds the precision in its upper 16 bits and the scale
          // below, with the header size added: numeric(10,2) has 655366, which gives length 10
          // and, after taking off 4, precision 2.
          length = precision >> 16;
          precision = (precision - HeaderSize) & 0xffff;
        }
      } else if (length == -1 && precision >= HeaderSize) {
        // The modifier of a varchar is its declared length plus the header: varchar(20) has 24,
        // which gives length 20.
        length = precision - HeaderSize;
        precision = -1;
      }
      field.setLength(length);
      field.setPrecision(precision);
      fields.append(field);
    }
    return fields;
  }

private:
  TServerResultPtr m_Result;
  int m_Rows;
};

// Digits of a decimal text with at most one point, as an integer and the
// number of digits after the point; false for any other text.
bool ParseDecimal(const char *text, qint64 &value, int &decimals) {
  // "-12.50" gives value -1250 and decimals 2.
  const bool negative = *text == '-';
  text += negative ? 1 : 0;
  value = 0;
  // -1 means that no point was seen yet; a second point is then taken for a character that is no
  // digit and refused.
  decimals = -1;
  int digits = 0;
  for (; *text; ++text) {
    if (*text == '.' && decimals < 0) {
      decimals = 0;
      continue;
    }
    // Eighteen digits fit into a qint64, so the sum below cannot overflow.
    if (*text < '0' || *text > '9' || ++digits > 18)
      return false;
    value = value * 10 + (*text - '0');
    decimals += decimals >= 0 ? 1 : 0;
  }
  value = negative ? -value : value;
  decimals = std::max(decimals, 0);
  // An empty text, a lone sign or a lone point has no digits and is refused.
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
    // libpq gives an empty text for NULL, which ParseDecimal refuses, so no test for null is
    // needed. A text with decimals, such as "5.0", gives 0 as well.
    return ParseDecimal(PQgetvalue(m_Result, m_Row, column), value, decimals) && decimals == 0 ? value : 0;
  }
  double Number(int column) const override {
    // A division of two exact integers rounds as the conversion of the text would.
    static constexpr double kScale[] = {1,    10,   100,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                        1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    const char *text = PQgetvalue(m_Result, m_Row, column);
    qint64 value = 0;
    int decimals = 0;
    // Integers below 2^53 and the powers of ten up to 1e18 are exact as doubles: "12.50" becomes
    // 1250 / 100 = 12.5. Longer numbers and those with an exponent take the slower conversion.
    if (ParseDecimal(text, value, decimals) && qAbs(value) < (qint64(1) << 53))
      return double(value) / kScale[decimals];
    return QByteArray::fromRawData(text, PQgetlength(m_Result, m_Row, column)).toDouble();
  }
  QAnyStringView View(int column) const override {
    // Points into the result's own memory without a copy, so the view ends when the result is
    // cleared.
    return QUtf8StringView(PQgetvalue(m_Result, m_Row, column), PQgetlength(m_Result, m_Row, column));
  }
  QVariant Value(int column) const override {
    // A numeric always comes as a double here, whatever precision policy a query or driver has.
    return ServerValue(m_Result, m_Row, column, QSql::LowPrecisionDouble);
  }

private:
  // Not owned: whoever holds the result must keep it while these values are read.
  const PGresult *m_Result;
  int m_Row;
};

// Reads and drops the rest of a statement whose rows are no longer wanted.
void Discard(PGconn *handle) {
  // PQgetResult answers null only when the statement is finished; until then the handle takes no
  // other statement.
  while (PGresult *rest = PQgetResult(handle))
    PQclear(rest);
}

// The rows of a statement a row at a time as the server sends them; read
// ahead into memory when the connection is needed meanwhile.
class TStreamedRows final : public TServerRows {
public:
  TStreamedRows(PGconn *handle, QString sql) : m_Handle(handle), m_SQL(std::move(sql)) {}
  ~TStreamedRows() override {
    // Rows left by a reader that stopped early are read off the handle here. After the last
    // answer, ReadRest or Abandon the handle is no longer touched.
    if (m_Streaming)
      Discard(m_Handle);
  }
  TStreamedRows(const TStreamedRows &) = delete;
  TStreamedRows &operator=(const TStreamedRows &) = delete;

  // Sends the statement and reads its first answer; false, with the error,
  // when the statement failed before its first row.
  bool Start(const QByteArray &name, const TServerValues &values, QSqlError &error) {
    // A 0 means that nothing was sent, so there is no answer to read and the rows must not count
    // as streaming. The last argument asks for values in text form.
    if (!PQsendQueryPrepared(m_Handle, name.constData(), values.Count(), values.Values(), values.Lengths(),
                             values.Formats(), 0)) {
      error = ServerError(m_Handle, nullptr, TServerStep::Run);
      m_Streaming = false;
      return false;
    }
    // Has effect only after the send and before the first PQgetResult.
    PQsetSingleRowMode(m_Handle); // else the rows come in one result
    TServerResultPtr first = Fetch();
    const ExecStatusType status = PQresultStatus(first.get());
    // PGRES_TUPLES_OK as the first answer is a result without rows; it still names its columns.
    if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK) {
      // The error is taken before Finish reads on, which leaves the handle free for the next
      // statement.
      error = ServerError(m_Handle, first.get(), TServerStep::Run);
      Finish();
      return false;
    }
    for (int column = 0; column < PQnfields(first.get()); ++column)
      m_Columns << QString::fromUtf8(PQfname(first.get(), column));
    // The first row had to be read to learn whether the statement works, so it waits here for the
    // first Next.
    if (status == PGRES_SINGLE_TUPLE)
      m_Next = std::move(first);
    else
      Finish();
    return true;
  }

  bool Next() override {
    // The row kept by Start comes first, then the rows read ahead or those still at the server.
    TServerResultPtr next = m_Next ? std::move(m_Next) : Fetch();
    const ExecStatusType status = PQresultStatus(next.get());
    if (status == PGRES_SINGLE_TUPLE) {
      m_Current = std::move(next);
      // In single row mode each result holds one row, so the row is always 0. The result of the
      // row before was cleared just above, and its views with it.
      m_Values = TResultValues(m_Current.get(), 0);
      return true;
    }
    m_Current.reset();
    // The status of a null result is PGRES_FATAL_ERROR, so the end must be told by the pointer and
    // not by the status alone.
    if (!next || status == PGRES_TUPLES_OK) {
      Finish();
      return false;
    }
    // Also reached for an error that ReadRest met: it waits among the results read ahead and is
    // raised when the reader comes to it.
    const QSqlError failure = ServerError(m_Handle, next.get(), TServerStep::Run);
    Finish();
    throw StatementFailure(TSQLDialect::PostgreSQL, failure, m_SQL);
  }
  const TQXRowValues &Row() const override { return m_Values; }
  QStringList Columns() const override { return m_Columns; }

  bool Streaming() const override { return m_Streaming; }
  // Lets go of the handle without reading from it: the destructor then discards nothing and Fetch
  // asks the server for nothing more.
  void Abandon() override {
    m_Streaming = false;
    m_Next.reset();
  }
  // Frees the handle by moving the remaining answers, errors included, into memory. A row waiting
  // in m_Next stays there, and as Next takes it first, the order is kept.
  void ReadRest() override {
    while (m_Streaming) {
      TServerResultPtr part(PQgetResult(m_Handle), PQclear);
      m_Streaming = part != nullptr;
      if (part)
        m_ReadAhead.push_back(std::move(part));
    }
  }

private:
  // The next answer of the server, or the next read ahead; null after the last.
  TServerResultPtr Fetch() {
    if (!m_ReadAhead.empty()) {
      TServerResultPtr part = std::move(m_ReadAhead.front());
      m_ReadAhead.pop_front();
      return part;
    }
    // The handle may be running another statement by now, so it must not be asked for results that
    // are not ours.
    if (!m_Streaming)
      return {nullptr, PQclear};
    TServerResultPtr part(PQgetResult(m_Handle), PQclear);
    m_Streaming = part != nullptr;
    return part;
  }
  // Drops what the statement still answers.
  void Finish() {
    // Runs until the null that ends the statement; each result is cleared as soon as it is
    // fetched.
    while (Fetch()) {
    }
  }

  PGconn *m_Handle;
  QString m_SQL;
  // True while the handle may still hold answers to this statement.
  bool m_Streaming = true;
  TServerResultPtr m_Next{nullptr, PQclear};
  TServerResultPtr m_Current{nullptr, PQclear};
  TResultValues m_Values{nullptr, 0};
  std::deque<TServerResultPtr> m_ReadAhead;
  QStringList m_Columns;
};

} // namespace

PGconn *ServerHandle(const QSqlDatabase &connection) {
  return ServerHandle(connection.driver());
}

// The handle stays the driver's own. Null when the driver is missing or not PostgreSQL's, or names
// another type for its handle.
PGconn *ServerHandle(const QSqlDriver *driver) {
  if (!driver || driver->dbmsType() != QSqlDriver::PostgreSQL)
    return nullptr;
  const QVariant handle = driver->handle();
  // The driver names the handle's type by the typedef or by the struct behind it.
  const QByteArrayView type(handle.typeName());
  if (type != "PGconn*" && type != "pg_conn*")
    return nullptr;
  // The variant holds the pointer itself, so its data is the address of a PGconn pointer; the type
  // names were compared first because this cast checks nothing.
  return *static_cast<PGconn *const *>(handle.constData());
}

bool ServerIdle(PGconn *handle) {
  // An open transaction counts as idle; only a statement still running, or rows still to be read,
  // make the handle busy.
  return handle && PQstatus(handle) == CONNECTION_OK && PQtransactionStatus(handle) != PQTRANS_ACTIVE;
}

// Turns each "?" outside quotes into PostgreSQL's numbered form: "a = ? and b = '?' and c = ?"
// becomes "a = $1 and b = '?' and c = $2".
QByteArray NumberedMarks(const QString &sql) {
  QString numbered;
  numbered.reserve(sql.size() + 8);
  QChar quote;
  int mark = 0;
  for (const QChar c : sql) {
    if (!quote.isNull()) {
      // A doubled quote inside a text closes it and opens it again at once, so 'it''s ?' keeps its
      // mark.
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

// Without a result, as when sending failed, the message comes from the handle and there is no
// code. With one, the SQLSTATE follows the message in brackets and is also kept as the native
// code, which ServerPlanChanged reads.
QSqlError ServerError(PGconn *handle, const PGresult *result, TServerStep step) {
  QString message = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(handle));
  const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  const QString code = state ? QString::fromLatin1(state) : QString();
  if (!code.isEmpty())
    message += QLatin1Char('(') + code + QLatin1Char(')');
  // The state of the connection decides the type, so a caller can tell a lost connection from a
  // refused statement.
  const QSqlError::ErrorType type =
      PQstatus(handle) == CONNECTION_OK ? QSqlError::StatementError : QSqlError::ConnectionError;
  return QSqlError(step == TServerStep::Prepare ? QStringLiteral("QPSQL: Unable to prepare statement")
                                                : QStringLiteral("QPSQL: Unable to create query"),
                   message, type, code);
}

bool ServerPlanChanged(const QSqlError &error) {
  return error.nativeErrorCode() == QLatin1String("0A000"); // "cached plan must not change result type"
}

// m_Values points into the texts held by m_Texts, so this object must live until the call that
// sends the values returns.
TServerValues::TServerValues(const QVariantList &values) {
  m_Texts.reserve(size_t(values.size()));
  for (const QVariant &given : values) {
    const QVariant value = ParameterValue(TSQLDialect::PostgreSQL, given);
    int format = 0;
    QByteArray text;
    const bool null = BindsAsNull(value);
    if (!null) {
      switch (value.typeId()) {
      case QMetaType::Bool:
        text = value.toBool() ? "true" : "false";
        break;
      case QMetaType::Double:
      case QMetaType::Float: {
        const double number = value.toDouble();
        // The shortest text that reads back as the same double: 0.1 goes as "0.1". A float is
        // widened first, so 0.1f goes as "0.10000000149011612".
        text = qIsNaN(number)   ? QByteArray("NaN")
               : qIsInf(number) ? QByteArray(number < 0 ? "-Infinity" : "Infinity")
                                : QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
        break;
      }
      case QMetaType::QByteArray:
        text = value.toByteArray();
        format = 1; // the bytes as they are
        break;
      case QMetaType::QDate:
        text = value.toDate().toString(Qt::ISODate).toLatin1();
        break;
      case QMetaType::QTime:
        text = value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).toLatin1();
        break;
      default:
        text = value.toString().toUtf8();
        break;
      }
    }
    // libpq takes a null pointer as NULL. Such a value adds no text but still fills its place in
    // the three arrays: 5, NULL and "a" make three entries and two texts. The text must be added
    // before the next line takes its length from the back.
    m_Values.push_back(null ? nullptr : m_Texts.emplace_back(std::move(text)).constData());
    m_Lengths.push_back(null ? 0 : int(m_Texts.back().size()));
    m_Formats.push_back(format);
  }
}

// Waits for the complete result. On failure `query` is left as it was.
bool RunServerStatement(const QSqlDriver *driver, PGconn *handle, const QByteArray &name, const QString &sql,
                        const TServerValues &values, bool forwardOnly, QSqlQuery &query, QSqlError &error) {
  PGresult *result = PQexecPrepared(handle, name.constData(), values.Count(), values.Values(),
                                    values.Lengths(), values.Formats(), 0);
  const ExecStatusType status = PQresultStatus(result);
  if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
    // The result now belongs to TServerResult, and that to the query, so PQclear is called here
    // only on failure.
    query = QSqlQuery(new TServerResult(driver, result, sql, forwardOnly));
    return true;
  }
  // The message is read from the result, so the result is cleared after it.
  error = ServerError(handle, result, TServerStep::Run);
  PQclear(result);
  return false;
}

std::unique_ptr<TServerRows> OpenServerRows(PGconn *handle, const QByteArray &name, const QString &sql,
                                            const TServerValues &values, QSqlError &error) {
  auto rows = std::make_unique<TStreamedRows>(handle, sql);
  // A failed Start leaves nothing unread, so the handle is free again when the rows are destroyed
  // here.
  if (!rows->Start(name, values, error))
    return nullptr;
  return rows;
}
