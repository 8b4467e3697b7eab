// bench_filecheck: the cost of the start-up's check of the data file (the
// whole file read once, SQLite's quick check) on a file filled as years of use
// fill it: the program's route (open the connection as the program does, then
// CheckIntegrity) next to the same check run bare through libsqlite3 (open,
// "PRAGMA quick_check(1)", close). Each is timed with the file in the page
// cache (a start soon after another) and with its pages dropped from the cache
// (the first start after the computer started); prints the medians and their
// ratio.
#include "bench/database/BenchDatabase.h"
#include "bench/database/BenchFill.h"

#include "library/core/QXLibraryServices.h"
#include "library/database/QXDBConnection.h"
#include "library/database/QXDBError.h"
#include "library/database/QXDBTables.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>
#include <QUuid>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>

namespace {

QTextStream &Out() {
  static QTextStream out(stdout);
  return out;
}

double Milliseconds(const std::function<void()> &run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Drops the file's pages from the page cache, as after a restart of the computer.
void DropFromCache(const QString &fileName) {
  const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    throw EQXDatabaseError(QStringLiteral("cannot open ") + fileName);
  ::fdatasync(fd);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

// The program's route: a connection as the program makes it, then the check.
void ProgramCheck(const QString &fileName) {
  const QString name = QUuid::createUuid().toString();
  {
    QSqlDatabase connection =
        ConnectionFromString(BuildConnectionString(ckFile, fileName, {}, {}, {}, {}), name);
    if (!connection.open())
      throw EQXDatabaseError(QStringLiteral("cannot open ") + fileName);
    CheckIntegrity(connection);
    connection.close();
  }
  QSqlDatabase::removeDatabase(name);
}

// The same check with the least code of the C library.
void BareCheck(const QString &fileName) {
  sqlite3 *db = nullptr;
  sqlite3_stmt *statement = nullptr;
  const bool ok = sqlite3_open_v2(QFile::encodeName(fileName).constData(), &db, SQLITE_OPEN_READWRITE,
                                  nullptr) == SQLITE_OK &&
                  sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &statement, nullptr) == SQLITE_OK &&
                  sqlite3_step(statement) == SQLITE_ROW &&
                  qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)), "ok") == 0;
  const QString error = QString::fromUtf8(sqlite3_errmsg(db));
  sqlite3_finalize(statement);
  sqlite3_close(db);
  if (!ok)
    throw EQXDatabaseError(QStringLiteral("bare quick check"), error);
}

void Measure(const QString &title, const QString &fileName, int repeat, bool cold) {
  std::vector<double> program, bare;
  for (int i = 0; i < repeat; ++i) {
    if (cold)
      DropFromCache(fileName);
    program.push_back(Milliseconds([&] { ProgramCheck(fileName); }));
    if (cold)
      DropFromCache(fileName);
    bare.push_back(Milliseconds([&] { BareCheck(fileName); }));
  }
  const double p = Median(program), b = Median(bare);
  Out() << "  " << title.leftJustified(28) << " program " << QString::number(p, 'f', 1).rightJustified(8)
        << " ms   bare libsqlite3 " << QString::number(b, 'f', 1).rightJustified(8) << " ms   ratio "
        << QString::number(p / b, 'f', 2) << Qt::endl;
}

void Run(const TFillOptions &fill, int repeat) {
  TBenchDatabase database;
  const QSqlDatabase connection = database.Connection();
  const TFillResult filled = FillDatabase(fill, connection);
  UpdateStatistics(connection);
  const QString fileName = connection.databaseName();
  QSqlDatabase(connection).close();
  Out() << "file " << fileName << ": " << filled.ValueCards << " value cards, " << filled.CardActions
        << " card actions, " << QString::number(double(QFileInfo(fileName).size()) / (1024 * 1024), 'f', 1)
        << " MiB" << Qt::endl;
  Out() << "the start-up's file check, median of " << repeat << " runs:" << Qt::endl;
  BareCheck(fileName); // the file is intact, and in the page cache
  Measure(QStringLiteral("file in the page cache"), fileName, repeat, false);
  Measure(QStringLiteral("file not in the page cache"), fileName, repeat, true);
}

int Count(const QCommandLineParser &parser, const QString &name) {
  bool ok = false;
  const int value = parser.value(name).toInt(&ok);
  if (!ok || value <= 0)
    throw EQXDatabaseError(QStringLiteral("--%1: not a count: %2").arg(name, parser.value(name)));
  return value;
}

} // namespace

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  const TQXLibraryServices services;
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Times the start-up's check of a filled SQLite data file against the bare libsqlite3 "
                     "quick check."));
  parser.addHelpOption();
  TFillOptions fill;
  parser.addOptions({
      {QStringLiteral("cards"), QStringLiteral("Value cards to write."), QStringLiteral("n"),
       QString::number(fill.Cards)},
      {QStringLiteral("actions"), QStringLiteral("Card actions to write."), QStringLiteral("n"),
       QString::number(fill.Actions)},
      {QStringLiteral("repeat"), QStringLiteral("Timed runs of each route."), QStringLiteral("n"),
       QStringLiteral("5")},
  });
  parser.process(app);
  try {
    fill.Cards = Count(parser, QStringLiteral("cards"));
    fill.Actions = Count(parser, QStringLiteral("actions"));
    Run(fill, Count(parser, QStringLiteral("repeat")));
    return 0;
  } catch (const EQXDatabaseError &e) {
    QTextStream(stderr) << "bench_filecheck: " << e.Message()
                        << (e.DatabaseText().isEmpty() ? QString() : QLatin1String(": ") + e.DatabaseText())
                        << Qt::endl;
  }
  return 1;
}
