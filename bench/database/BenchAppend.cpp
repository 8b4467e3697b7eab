// bench_append: the cost of recording one card action as the controller
// records it (one INSERT ... RETURNING through the connection's prepared
// statement) next to the same INSERT ... RETURNING run bare through the C
// library (libsqlite3 / libpq, statement prepared once), on a CardActions table
// grown to each size in turn. Every append is its own transaction, as in the
// program. Prints the median per append, the bare median and their ratio.
//
// SQLite file in a temporary folder by default; PostgreSQL when QX_TEST_PGHOST,
// QX_TEST_PGPORT and QX_TEST_PGUSER are set (see scripts/bench-append).
#include "bench/database/BenchDatabase.h"
#include "bench/database/BenchFill.h"

#include "app/database/CodeTables.h"
#include "app/database/DataBaseRows.h"
#include "app/database/DataBaseTables.h"
#include "library/core/QXLibraryServices.h"
#include "library/database/QXDBError.h"
#include "library/database/QXDBTables.h"
#include "library/database/QXSQLDialect.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <random>

namespace {

// Run grows one table size by size and lets two routes append to it by turns. ProgramAppend goes
// through the Qt connection, while a TBareAppender holds its own C-library connection to the same
// database with the INSERT already prepared. Each append has to be finished before the other
// route's turn, since both write to the same table. The sizes are worked through in ascending
// order because GrowTo only adds rows. Errors travel as EQXDatabaseError up to main, which turns
// them into exit code 1.
QTextStream &Out() {
  static QTextStream out(stdout);
  return out;
}

using Clock = std::chrono::steady_clock;

// Keeps the fraction of a microsecond; Run divides by 1000 to print milliseconds.
double Micro(Clock::duration duration) {
  return std::chrono::duration<double, std::micro>(duration).count();
}

// Takes a copy, so the sort leaves the caller's order alone. With an even count it answers the
// upper of the two middle values: of 200 times, index 100, the 101st smallest. The list must not
// be empty, which ParseOptions ensures by refusing fewer than one append.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Stops after VALUES because the placeholders differ: ? for SQLite, $1 to $9 for PostgreSQL. The
// order of these nine columns fixes the parameter positions in both Append methods.
const char *const kInsertSQL =
    R"(INSERT INTO "CardActions" ("DateStamp", "Type", "User", "Card", "OldData", )"
    R"("Data", "CardStatus", "VorlandUnits", "Notes") VALUES )";

// The bare route: one connection of the C library with the INSERT prepared once.
class TBareAppender {
public:
  // Virtual because Run deletes the appender through a pointer to this base.
  virtual ~TBareAppender() = default;
  // Appends one row and answers its key.
  virtual qint64 Append(const QDateTime &stamp, int card) = 0;
  virtual QString Name() const = 0;
};

// CardActions must exist in the file before construction, as SQLite resolves table and columns
// while preparing.
class TSQLiteAppender : public TBareAppender {
public:
  explicit TSQLiteAppender(const QString &fileName) {
    if (sqlite3_open(QFile::encodeName(fileName).constData(), &m_db) != SQLITE_OK)
      throw EQXDatabaseError(QStringLiteral("sqlite3_open"), QString::fromUtf8(sqlite3_errmsg(m_db)));
    // The program's connection has the same file open; on a lock SQLite retries for up to 30
    // seconds instead of failing at once with SQLITE_BUSY.
    sqlite3_busy_timeout(m_db, 30000);
    const QByteArray sql = QByteArray(kInsertSQL) + "(?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING \"PK\"";
    if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &m_insert, nullptr) != SQLITE_OK)
      throw EQXDatabaseError(QStringLiteral("sqlite3_prepare_v2"), QString::fromUtf8(sqlite3_errmsg(m_db)));
  }
  // The statement goes first: sqlite3_close refuses to close a connection that still has
  // unfinalized statements.
  ~TSQLiteAppender() override {
    sqlite3_finalize(m_insert);
    sqlite3_close(m_db);
  }
  // Bindings outlive a reset, so each call overwrites all nine before stepping. Formatting the
  // time stamp is part of the timed cost.
  qint64 Append(const QDateTime &stamp, int card) override {
    const QByteArray text = stamp.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")).toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, since the text is a local that is gone
    // while the binding still stands.
    sqlite3_bind_text(m_insert, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(m_insert, 2, 0);
    sqlite3_bind_int(m_insert, 3, 1);
    sqlite3_bind_int(m_insert, 4, card);
    // A non-null pointer with length 0 binds an empty blob; a null pointer would bind NULL. The
    // literal lives as long as the program, so SQLITE_STATIC suffices.
    sqlite3_bind_blob(m_insert, 5, "", 0, SQLITE_STATIC);
    sqlite3_bind_blob(m_insert, 6, "", 0, SQLITE_STATIC);
    sqlite3_bind_int(m_insert, 7, 2);
    sqlite3_bind_double(m_insert, 8, 20.0);
    sqlite3_bind_null(m_insert, 9);
    // RETURNING turns the insert into a statement with a result row, so success shows as
    // SQLITE_ROW here.
    if (sqlite3_step(m_insert) != SQLITE_ROW)
      throw EQXDatabaseError(QStringLiteral("sqlite3_step"), QString::fromUtf8(sqlite3_errmsg(m_db)));
    // Read before the next step, which invalidates the column values.
    const qint64 key = sqlite3_column_int64(m_insert, 0);
    sqlite3_step(m_insert); // SQLITE_DONE ends the statement and its transaction
    // Without the reset the next call's binds would be refused with SQLITE_MISUSE.
    sqlite3_reset(m_insert);
    return key;
  }
  QString Name() const override { return QStringLiteral("libsqlite3"); }

private:
  sqlite3 *m_db = nullptr;
  sqlite3_stmt *m_insert = nullptr;
};

class TPostgreSQLAppender : public TBareAppender {
public:
  // Connection parameters not named in the string are taken by libpq from its environment
  // variables and defaults.
  explicit TPostgreSQLAppender(const QSqlDatabase &connection) {
    const QByteArray info = QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
                                .arg(connection.hostName())
                                .arg(connection.port())
                                .arg(connection.userName(), connection.databaseName())
                                .toUtf8();
    m_conn = PQconnectdb(info.constData());
    if (PQstatus(m_conn) != CONNECTION_OK)
      throw EQXDatabaseError(QStringLiteral("PQconnectdb"), QString::fromUtf8(PQerrorMessage(m_conn)));
    const QByteArray sql = QByteArray(kInsertSQL) + "($1, $2, $3, $4, $5, $6, $7, $8, $9) RETURNING \"PK\"";
    // The name "append" is valid within this session only, and Append refers to it. The null type
    // list leaves the server to infer the nine parameter types from the columns.
    PGresult *prepared = PQprepare(m_conn, "append", sql.constData(), 9, nullptr);
    const bool ok = PQresultStatus(prepared) == PGRES_COMMAND_OK;
    // The status is read before the result is freed; the error message belongs to the connection
    // and survives this.
    PQclear(prepared);
    if (!ok)
      throw EQXDatabaseError(QStringLiteral("PQprepare"), QString::fromUtf8(PQerrorMessage(m_conn)));
  }
  ~TPostgreSQLAppender() override { PQfinish(m_conn); }
  qint64 Append(const QDateTime &stamp, int card) override {
    const QByteArray text = stamp.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
    const QByteArray cardText = QByteArray::number(card);
    // All values travel as text. An empty string is an empty value, while the null pointer for
    // Notes means SQL NULL. The pointers into text and cardText need those locals alive until the
    // call returns.
    const char *values[9] = {text.constData(), "0", "1", cardText.constData(), "", "", "2", "20", nullptr};
    // Null lengths and formats mean null-terminated text, and the final 0 asks for the answer as
    // text too. With no BEGIN before it, the insert is committed by the time this returns.
    PGresult *result = PQexecPrepared(m_conn, "append", 9, values, nullptr, nullptr, 0);
    if (PQresultStatus(result) != PGRES_TUPLES_OK) {
      PQclear(result);
      throw EQXDatabaseError(QStringLiteral("PQexecPrepared"), QString::fromUtf8(PQerrorMessage(m_conn)));
    }
    // Converted to a number before PQclear frees the memory PQgetvalue points into.
    const qint64 key = QByteArray(PQgetvalue(result, 0, 0)).toLongLong();
    PQclear(result);
    return key;
  }
  QString Name() const override { return QStringLiteral("libpq"); }

private:
  PGconn *m_conn = nullptr;
};

// The program's route: the controller records a card action through one
// INSERT ... RETURNING of the row's values (TDM.AddCardAction).
qint64 ProgramAppend(const QSqlDatabase &connection, const QDateTime &stamp, int card) {
  // Fills the same nine columns as kInsertSQL, so both routes write rows of the same shape.
  // QByteArray("") is empty but not null, unlike the QString() for Notes.
  return InsertReturningKey(
      ApplicationTable(TableCardActions),
      {{QStringLiteral("DateStamp"), stamp},
       {QStringLiteral("Type"), CardActionTypeCode(TCardActionType::catLoad)},
       {QStringLiteral("User"), 1},
       {QStringLiteral("Card"), card},
       {QStringLiteral("OldData"), QByteArray("")},
       {QStringLiteral("Data"), QByteArray("")},
       {QStringLiteral("CardStatus"), CardActionStatusCode(TCardActionStatus::casLoaded)},
       {QStringLiteral("VorlandUnits"), 20.0},
       {QStringLiteral("Notes"), QString()}},
      connection);
}

// Grows CardActions to `rows` rows with batched inserts.
void GrowTo(qint64 rows, const QSqlDatabase &connection, std::mt19937 &random) {
  // The count includes rows left by earlier appends. After size 10 with 200 appends the table
  // holds 10 + 2 * 10 + 2 * 200 = 430 rows, so size 1000 adds only 570.
  QSqlQuery count = ExecSQL(connection, QStringLiteral(R"(SELECT COUNT(*) FROM "CardActions")"));
  count.next();
  const qint64 present = count.value(0).toLongLong();
  // Ends the read before the writing transaction starts on the same connection.
  count.finish();
  if (present >= rows)
    return;
  // One transaction for the whole growth; a commit per row would make the large sizes very slow to
  // reach.
  TDBTransaction transaction(connection);
  TBatchInsert insert(connection, ApplicationTable(TableCardActions),
                      {QStringLiteral("DateStamp"), QStringLiteral("Type"), QStringLiteral("User"),
                       QStringLiteral("Card"), QStringLiteral("CardStatus"), QStringLiteral("VorlandUnits")});
  std::uniform_int_distribution<int> card(1, 100000);
  const QDateTime first(QDate(2020, 1, 1), QTime(8, 0));
  // Starting at the present count continues the time stamps at one per minute: row 1440 is stamped
  // 2020-01-02 08:00.
  for (qint64 i = present; i < rows; ++i)
    insert.Add({first.addSecs(i * 60), 0, 1, card(random), 2, 20.0});
  // Rows still waiting in the batch have to be sent before the commit.
  insert.Flush();
  transaction.Commit();
}

// An empty Server selects SQLite in Run.
struct TOptions {
  std::vector<qint64> Sizes{10, 1000, 100000, 1000000};
  int Appends = 200;
  std::optional<TServerAddress> Server;
};

void Run(const TOptions &options) {
  std::unique_ptr<TBenchDatabase> database =
      options.Server ? std::make_unique<TBenchDatabase>(*options.Server) : std::make_unique<TBenchDatabase>();
  const QSqlDatabase connection = database->Connection();
  ReorganiseTables(connection, QStringLiteral("3.0.0.0"));
  std::unique_ptr<TBareAppender> bare;
  // Created after ReorganiseTables and before any growth; the one prepared statement then serves
  // every size.
  if (DialectOf(connection) == TSQLDialect::SQLite)
    bare = std::make_unique<TSQLiteAppender>(connection.databaseName());
  else
    bare = std::make_unique<TPostgreSQLAppender>(connection);
  Out() << "database: " << database->Description() << Qt::endl;
  Out() << "median per append of " << options.Appends << ", each its own transaction:" << Qt::endl;
  Out() << QStringLiteral("%1 %2 %3 %4")
               .arg(QStringLiteral("rows in CardActions"), -22)
               .arg(QStringLiteral("program"), 12)
               .arg(QStringLiteral("bare ") + bare->Name(), 18)
               .arg(QStringLiteral("ratio"), 8)
        << Qt::endl;
  // The fixed seed repeats the same card numbers from run to run.
  std::mt19937 random(4711);
  for (const qint64 size : options.Sizes) {
    GrowTo(size, connection, random);
    // Refreshes the planner's statistics after the growth. PostgreSQL rejects VACUUM inside a
    // transaction block, so GrowTo's commit has to come first.
    if (DialectOf(connection) == TSQLDialect::PostgreSQL)
      ExecSQL(connection, QStringLiteral(R"(VACUUM ANALYZE "CardActions")"));
    std::vector<double> program, bareTimes;
    // One stamp for all appends of this size, so both routes write the same values.
    const QDateTime stamp = QDateTime::currentDateTime();
    for (int i = 0; i < 10; ++i) { // untimed: caches and plans warm up after the table grew
      ProgramAppend(connection, stamp, i + 1);
      bare->Append(stamp, i + 1);
    }
    for (int i = 0; i < options.Appends; ++i) {
      // In turn, so that both see the same table and the same machine load.
      auto start = Clock::now();
      ProgramAppend(connection, stamp, i + 1);
      program.push_back(Micro(Clock::now() - start));
      start = Clock::now();
      bare->Append(stamp, i + 1);
      bareTimes.push_back(Micro(Clock::now() - start));
    }
    const double p = Median(program), b = Median(bareTimes);
    // The size printed is the one grown to, not the exact count: for size 10 the timed appends
    // start at 30 rows and end at 430.
    Out() << QStringLiteral("%1 %2 %3 %4")
                 .arg(QLocale::c().toString(size), -22)
                 .arg(QStringLiteral("%1 ms").arg(p / 1000, 0, 'f', 3), 12)
                 .arg(QStringLiteral("%1 ms").arg(b / 1000, 0, 'f', 3), 18)
                 .arg(QString::number(p / b, 'f', 2), 8)
          << Qt::endl;
  }
}

TOptions ParseOptions(const QCoreApplication &app) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Times one card-action append the program's way and bare through the C library on a "
                     "table of each size. PostgreSQL is used when QX_TEST_PGHOST, QX_TEST_PGPORT and "
                     "QX_TEST_PGUSER are set, else a SQLite file in a temporary folder."));
  parser.addHelpOption();
  parser.addOptions({
      {QStringLiteral("sizes"), QStringLiteral("Table sizes, comma-separated."), QStringLiteral("n,n,..."),
       QStringLiteral("10,1000,100000,1000000")},
      {QStringLiteral("appends"), QStringLiteral("Timed appends per size and route."), QStringLiteral("n"),
       QStringLiteral("200")},
      {QStringLiteral("database"),
       QStringLiteral("sqlite or postgresql (default: postgresql when QX_TEST_PG* are set)."),
       QStringLiteral("kind")},
  });
  // Ends the program itself on --help or an unknown option.
  parser.process(app);
  TOptions options;
  options.Sizes.clear();
  for (const QString &size : parser.value(QStringLiteral("sizes")).split(QLatin1Char(','))) {
    bool ok = false;
    options.Sizes.push_back(size.trimmed().toLongLong(&ok));
    // An empty item, as in "10,,1000", fails the conversion and is refused. Size 0 is allowed:
    // GrowTo then adds nothing.
    if (!ok || options.Sizes.back() < 0)
      throw EQXDatabaseError(QStringLiteral("--sizes: not a size: ") + size);
  }
  // GrowTo cannot shrink the table, so "1000,10" has to run as 10, then 1000.
  std::sort(options.Sizes.begin(), options.Sizes.end());
  // Text that is no number converts to 0 and is caught by the check below.
  options.Appends = parser.value(QStringLiteral("appends")).toInt();
  if (options.Appends <= 0)
    throw EQXDatabaseError(QStringLiteral("--appends: not a count"));
  options.Server = BenchServer(parser.value(QStringLiteral("database")).toLower());
  return options;
}

} // namespace

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  // Held for the whole of main, so it outlives the database work in Run.
  const TQXLibraryServices services;
  try {
    Run(ParseOptions(app));
    return 0;
  } catch (const EQXDatabaseError &e) {
    QTextStream(stderr) << "bench_append: " << e.Message()
                        << (e.DatabaseText().isEmpty() ? QString() : QLatin1String(": ") + e.DatabaseText())
                        << Qt::endl;
  }
  return 1;
}
