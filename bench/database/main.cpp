// bench_database: fills a data database with value cards in groups and card
// actions, then times the card administration's tree and the card-action list
// of one month, each read the program's way and as the same bare SQL on the same
// connection, and prints both times and their ratio. Run twice: on the tables
// without the program's indexes (primary keys only), then with them made again.
//
// SQLite file in a temporary folder by default; PostgreSQL when QX_TEST_PGHOST,
// QX_TEST_PGPORT and QX_TEST_PGUSER are set (see scripts/bench).
#include "bench/database/BenchDatabase.h"
#include "bench/database/BenchFill.h"
#include "bench/database/BenchQueries.h"

#include "app/database/DataBaseTables.h"
#include "library/core/QXLibraryServices.h"
#include "library/database/QXDBError.h"
#include "library/database/QXDBTables.h"
#include "library/database/QXSQLDialect.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <algorithm>
#include <chrono>
#include <optional>

namespace {

// One stream serves the whole run, made at the first call. Its lines end in Qt::endl, which also
// flushes, so the results so far are visible while a long pass is still running.
QTextStream &Out() {
  static QTextStream out(stdout);
  return out;
}

struct TOptions {
  TFillOptions Fill;
  // Null until ParseOptions sets it. It is the first day of the listed period, and MeasurePass
  // derives the last day from it.
  QDate MonthFrom;
  int Repeat = 5;
  // True gives two passes, without and with the indexes; --no-indexes turns it into a single pass.
  bool IndexPass = true;
  // Empty means the SQLite file: Run then makes the database without a server address.
  std::optional<TServerAddress> Server;
};

struct TTimes {
  double Median = 0;
  double Min = 0;
};

// Takes the times by value because it sorts them. The list must not be empty, which holds because
// PositiveOption refuses a repeat count of 0. With an even count the median is the upper of the
// two middle values: of 4 times it is the third smallest.
TTimes Summary(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times.front()};
}

// The steady clock is used because a change of the system time can't distort it. The result of run
// is dropped before the second clock reading, so freeing the rows counts towards the time, for
// both routes alike.
template <class F> double Milliseconds(F &&run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Pads the number to 9 characters so that the columns line up: 12.34 becomes five spaces and 12.3,
// then the unit.
QString Ms(double ms) {
  return QString::number(ms, 'f', 1).rightJustified(9) + QLatin1String(" ms");
}

// Runs both routes once to warm caches and check that they agree, then in turn
// `repeat` times each, and prints one line named after the rows read.
template <class Program, class Bare, class Same, class Label>
void Compare(int repeat, Program program, Bare bare, Same same, Label label) {
  // These rows are kept beyond the check because the label takes its counts from them. Neither of
  // the two first runs is timed.
  const auto rows = bare();
  if (!same(program(), rows))
    throw EQXDatabaseError(label(rows) + QLatin1String(": the program's rows differ from the bare SQL's"));
  std::vector<double> programTimes, bareTimes;
  // The routes take turns, so a slow drift of the machine or its caches falls on both instead of
  // on whichever ran last.
  for (int i = 0; i < repeat; ++i) {
    programTimes.push_back(Milliseconds(program));
    bareTimes.push_back(Milliseconds(bare));
  }
  // The ratio below divides the medians, so one slow outlier hardly moves it. Medians of 30 ms and
  // 20 ms print 1.50: the program's way takes half as long again.
  const TTimes p = Summary(programTimes), b = Summary(bareTimes);
  Out() << "  " << label(rows).leftJustified(52) << " program" << Ms(p.Median) << " (min" << Ms(p.Min)
        << ")   bare SQL" << Ms(b.Median) << " (min" << Ms(b.Min) << ")   ratio "
        << QString::number(p.Median / b.Median, 'f', 2) << Qt::endl;
}

void MeasurePass(const QString &title, const TOptions &options, const QSqlDatabase &connection) {
  Out() << title << ", median of " << options.Repeat << " runs:" << Qt::endl;
  Compare(
      options.Repeat, [&] { return LoadCardTree(connection, {TCardStatus::csActive}); },
      [&] { return LoadCardTreeBare(connection); },
      [](const TCardTree &a, const TCardTree &b) {
        // The query count must match too, otherwise the ratio would compare different numbers of
        // statements and not two ways of running the same ones.
        return a.Rows == b.Rows && a.Queries == b.Queries && a.Checksum == b.Checksum;
      },
      [](const TCardTree &tree) {
        return QStringLiteral("card tree, active entries (%1 queries, %2 rows)")
            .arg(tree.Queries)
            .arg(tree.Rows);
      });
  const QDate from = options.MonthFrom;
  // Going one month on and one day back gives the right end for months of any length: 01.02.2024
  // leads to 01.03.2024 and then 29.02.2024. Both days belong to the range.
  const QDate to = from.addMonths(1).addDays(-1);
  Compare(
      options.Repeat, [&] { return LoadCardActions(connection, from, to); },
      [&] { return LoadCardActionsBare(connection, from, to); },
      [](const TCardActionList &a, const TCardActionList &b) {
        return a.Rows.size() == b.Rows.size() && a.Checksum == b.Checksum;
      },
      [&](const TCardActionList &list) {
        return QStringLiteral("card actions %1 to %2 (%3 rows)")
            .arg(from.toString(QStringLiteral("dd.MM.yyyy")), to.toString(QStringLiteral("dd.MM.yyyy")))
            .arg(list.Rows.size());
      });
}

// The indexes the program creates on the two tables the passes read.
const std::vector<const TSQLTable *> &IndexedTables() {
  // Only addresses are stored, so the table definitions must stay in place for the rest of the
  // run.
  static const std::vector<const TSQLTable *> tables = {&ApplicationTable(TableCards),
                                                        &ApplicationTable(TableCardActions)};
  return tables;
}

// The statement has no IF EXISTS, so each index in the table definitions must be present. The
// statistics are renewed afterwards so that the next pass is planned for the tables as they now
// are.
void DropIndexes(const QSqlDatabase &connection) {
  for (const TSQLTable *table : IndexedTables())
    for (const TSQLIndex &index : table->Indexes)
      ExecSQL(connection, QStringLiteral("DROP INDEX ") + QuoteIdentifier(index.Name));
  UpdateStatistics(connection);
}

// Counterpart of DropIndexes, working on the same table list, so what was dropped there is made
// again here.
void AddIndexes(const QSqlDatabase &connection) {
  for (const TSQLTable *table : IndexedTables())
    CreateMissingIndexes(*table, connection);
  UpdateStatistics(connection);
}

void Run(const TOptions &options) {
  std::unique_ptr<TBenchDatabase> database =
      options.Server ? std::make_unique<TBenchDatabase>(*options.Server) : std::make_unique<TBenchDatabase>();
  // Declared after the database object and therefore released before it; the handle must not
  // outlive its owner.
  const QSqlDatabase connection = database->Connection();
  Out() << "database: " << database->Description() << Qt::endl;

  // Declared outside the lambda because Milliseconds discards what the timed call returns.
  TFillResult filled;
  const double fillMs = Milliseconds([&] { filled = FillDatabase(options.Fill, connection); });
  const double statisticsMs = Milliseconds([&] { UpdateStatistics(connection); });
  Out() << "filled " << filled.ValueCards << " value cards in 2 root groups and " << filled.Groups
        << " groups, " << filled.CardActions << " card actions over " << options.Fill.Months
        << " months from " << options.Fill.FirstDay.toString(QStringLiteral("dd.MM.yyyy")) << ": "
        << QString::number(fillMs / 1000, 'f', 1) << " s (statistics "
        << QString::number(statisticsMs / 1000, 'f', 1) << " s)" << Qt::endl;
  // Compares the texts character by character before anything is timed. A change to the SQL
  // builders therefore stops the run until the fixed text is adapted, even if only the spacing
  // differs.
  if (CardLevelSQL({TCardStatus::csActive}) != kBareCardLevelSQL ||
      CardActionRangeSQL() != kBareCardActionRangeSQL)
    throw EQXDatabaseError(QStringLiteral("the program's statements differ from the bare ones"));
  Out() << "card tree level:   " << kBareCardLevelSQL << Qt::endl;
  Out() << "card-action list:  " << kBareCardActionRangeSQL << Qt::endl;

  if (!options.IndexPass) {
    MeasurePass(QStringLiteral("tables as the program creates them"), options, connection);
    return;
  }
  // The pass without indexes comes first, so the same filled rows serve both passes and the time
  // to make the indexes can be measured in between.
  DropIndexes(connection);
  MeasurePass(QStringLiteral("tables without the program's indexes (primary keys only)"), options,
              connection);
  // Includes the renewal of the statistics, since AddIndexes does both.
  const double indexMs = Milliseconds([&] { AddIndexes(connection); });
  MeasurePass(QStringLiteral("with the program's indexes on Cards and CardActions, made in %1 s")
                  .arg(indexMs / 1000, 0, 'f', 1),
              options, connection);
}

// Text that is no number or doesn't fit an int fails through ok, and negative values are refused
// as well. Zero passes only with allowZero: "--actions 0" is accepted, "--repeat 0" throws.
int PositiveOption(const QCommandLineParser &parser, const QString &name, bool allowZero = false) {
  bool ok = false;
  const int value = parser.value(name).toInt(&ok);
  if (!ok || value < 0 || (value == 0 && !allowZero))
    throw EQXDatabaseError(QStringLiteral("--%1: not a valid count: %2").arg(name, parser.value(name)));
  return value;
}

TOptions ParseOptions(const QCoreApplication &app) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Times the card tree and the card-action list of a filled data database, each read the "
                     "program's way and as the same bare SQL. PostgreSQL is used when QX_TEST_PGHOST, "
                     "QX_TEST_PGPORT and QX_TEST_PGUSER are set, else a SQLite file in a temporary folder."));
  parser.addHelpOption();
  // Created before the options are declared, because the defaults shown in the help come from its
  // fields. The same texts are read back when an option isn't given.
  TOptions options;
  parser.addOptions({
      {QStringLiteral("cards"), QStringLiteral("Value cards to write."), QStringLiteral("n"),
       QString::number(options.Fill.Cards)},
      {QStringLiteral("actions"), QStringLiteral("Card actions to write."), QStringLiteral("n"),
       QString::number(options.Fill.Actions)},
      {QStringLiteral("groups"), QStringLiteral("Groups below each root group."), QStringLiteral("n"),
       QString::number(options.Fill.Groups)},
      {QStringLiteral("subgroups"), QStringLiteral("Groups below each group (0: none)."), QStringLiteral("n"),
       QString::number(options.Fill.SubGroups)},
      {QStringLiteral("month"),
       QStringLiteral("Month of the card-action list, yyyy-MM (default: the middle of the data)."),
       QStringLiteral("yyyy-MM")},
      {QStringLiteral("repeat"), QStringLiteral("Timed runs of each query."), QStringLiteral("n"),
       QString::number(options.Repeat)},
      {QStringLiteral("database"),
       QStringLiteral("sqlite or postgresql (default: postgresql when QX_TEST_PG* are set)."),
       QStringLiteral("kind")},
      {QStringLiteral("no-indexes"), QStringLiteral("One pass on the tables as the program creates them.")},
  });
  // Ends the program itself after --help or an unknown option, so the lines below see only
  // arguments that were parsed.
  parser.process(app);
  options.Fill.Cards = PositiveOption(parser, QStringLiteral("cards"));
  options.Fill.Actions = PositiveOption(parser, QStringLiteral("actions"), true);
  options.Fill.Groups = PositiveOption(parser, QStringLiteral("groups"), true);
  options.Fill.SubGroups = PositiveOption(parser, QStringLiteral("subgroups"), true);
  options.Repeat = PositiveOption(parser, QStringLiteral("repeat"));
  options.IndexPass = !parser.isSet(QStringLiteral("no-indexes"));
  // The default must be set before --month may replace it. The division drops the remainder: 24 or
  // 25 months of data both give the month 12 after the first day.
  options.MonthFrom = options.Fill.FirstDay.addMonths(options.Fill.Months / 2);
  if (parser.isSet(QStringLiteral("month"))) {
    // A day is added to make a full date: "2024-03" is read as 2024-03-01, while "2024-13" gives
    // an invalid date and is refused below.
    options.MonthFrom = QDate::fromString(parser.value(QStringLiteral("month")) + QLatin1String("-01"),
                                          QStringLiteral("yyyy-MM-dd"));
    if (!options.MonthFrom.isValid())
      throw EQXDatabaseError(QStringLiteral("--month: not a month: ") +
                             parser.value(QStringLiteral("month")));
  }

  // Lower case lets "SQLite" and "sqlite" mean the same. Without the option the text is empty and
  // the choice is left to BenchServer.
  options.Server = BenchServer(parser.value(QStringLiteral("database")).toLower());
  return options;
}

} // namespace

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  // Lives until main returns, so it spans the whole run, including the handling of errors.
  const TQXLibraryServices services;
  try {
    Run(ParseOptions(app));
    return 0;
  } catch (const EQXDatabaseError &e) {
    QTextStream(stderr) << "bench_database: " << e.Message()
                        << (e.DatabaseText().isEmpty() ? QString() : QLatin1String(": ") + e.DatabaseText())
                        << Qt::endl;
  } catch (const std::exception &e) {
    QTextStream(stderr) << "bench_database: " << e.what() << Qt::endl;
  }
  return 1;
}
