// bench_reports: fills a data database with a million card actions and a
// million user actions and times the two protocol lists the way the operator
// uses them, against the least bare C client (libsqlite3, libpq) doing the
// same:
//   - first screen: the list read anew until the rows in sight are there,
//     against the bare client reading those rows;
//   - last row: the list read anew and moved to its last row (End), against
//     the bare client counting the rows and reading the last block;
//   - a walk over every row (a scroll through the whole list), against the
//     bare client streaming every row (one row held at a time);
// with the memory the process holds after each. Then the value-card report
// over 100,000 loads written as a PDF, against the same bands painted with
// bare Qt on a QPdfWriter from the bare client's rows.
//
// SQLite file in a temporary folder by default; PostgreSQL when QX_TEST_PGHOST,
// QX_TEST_PGPORT and QX_TEST_PGUSER are set (see scripts/bench-reports).
#include "bench/database/BenchDatabase.h"
#include "bench/reports/BareClient.h"
#include "bench/reports/BareReport.h"
#include "bench/reports/BareTexts.h"

#include "app/database/CodeTables.h"
#include "app/database/DataBaseRows.h"
#include "app/database/DataBaseTables.h"
#include "app/database/GlobalSettings.h"
#include "app/reports/ActionProtocol.h"
#include "app/reports/DMReports.h"
#include "app/reports/VorlanProtocol.h"
#include "library/core/QXFormat.h"
#include "library/core/QXLibraryServices.h"
#include "library/core/QXTiming.h"
#include "library/database/QXDBError.h"
#include "library/database/QXDBTables.h"
#include "library/database/QXSQLDialect.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <chrono>

namespace {

QTextStream &Out() {
  static QTextStream out(stdout);
  return out;
}

// The defaults here are also the ones ParseOptions gives the command line. An empty Server means
// SQLite.
struct TOptions {
  int Rows = 1000000;
  int ReportRows = 100000;
  int Repeat = 5;
  std::optional<TServerAddress> Server;
  QString KeepFolder; // where the report's two PDFs are copied, when set
  bool ReportOnly = false;
};

// A steady clock, so that a change of the system time during a run cannot distort the result.
template <class F> double Milliseconds(F &&run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy because it sorts. There must be at least one time; with an even count the upper of
// the two middle ones is taken, so of 4 times the third smallest.
double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

QString Ms(double ms) {
  return QString::number(ms, 'f', ms < 10 ? 2 : 1).rightJustified(9) + QLatin1String(" ms");
}

// A ratio above 1 means the program is slower: 12 ms against 8 ms gives 1.50.
void Line(const QString &label, double program, double bare, const QString &extra = QString()) {
  Out() << "  " << label.leftJustified(34) << " program" << Ms(program) << "   bare" << Ms(bare)
        << "   ratio " << QString::number(program / bare, 'f', 2) << extra << Qt::endl;
}

// Fill writes its rows in this form and MeasureReport builds its date range with it, so in SQLite,
// where dates are kept as text, bounds and rows compare correctly character by character.
QByteArray Stamp(const QDateTime &moment, bool sqlite) {
  return moment
      .toString(sqlite ? QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")
                       : QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
      .toLatin1();
}

// Row i is dated i * 86 seconds after this moment. Row 1000 comes 86,000 seconds later, at
// 06:53:20 on the next day.
const QDateTime kStart(QDate(2021, 1, 1), QTime(7, 0));
// A million rows over 1000 days: 1000 a day.
constexpr int kSecondsApart = 86;

std::vector<qint64> AddCards(const QSqlDatabase &connection, int count) {
  // The new cards all hang below one existing node, the one with the smallest key among those of
  // type 2.
  QSqlQuery rootQuery =
      ExecSQL(connection, QStringLiteral("SELECT MIN(\"PK\") FROM \"Cards\" WHERE \"Type\" = 2"));
  rootQuery.next();
  const qint64 parent = rootQuery.value(0).toLongLong();
  std::vector<qint64> cards;
  // All cards go in with one commit. It has to come before the bare client writes: that client has
  // its own connection, which sees only committed cards, and SQLite allows one writer at a time.
  TDBTransaction transaction(connection);
  for (int i = 0; i < count; ++i)
    cards.push_back(
        InsertReturningKey(ApplicationTable(TableCards),
                           {{QStringLiteral("CardNumber"), 1000 + i},
                            {QStringLiteral("Status"), 0},
                            {QStringLiteral("Parent"), parent},
                            {QStringLiteral("Type"), NodeTypeCode(TCardNodeType::ntValueCard)},
                            {QStringLiteral("Description"), QStringLiteral("Wertkarte %1").arg(1000 + i)},
                            {QStringLiteral("Series"), 1}},
                           connection));
  transaction.Commit();
  return cards;
}

// Writes both tables through the bare client's bulk load, which is much faster than single inserts
// through Qt. The values stand in the order of the column names given to Load.
void Fill(TBareClient &bare, const QSqlDatabase &connection, int rows) {
  const bool sqlite = DialectOf(connection) == TSQLDialect::SQLite;
  const std::vector<qint64> cards = AddCards(connection, 1000);
  // Both callbacks count with this variable through a reference, so it has to go back to 0 before
  // the second load.
  int i = 0;
  bare.Load("CardActions", {"DateStamp", "Type", "User", "Card", "CardStatus", "VorlandUnits", "Notes"},
            [&](QList<QByteArray> &values) {
              if (i >= rows)
                return false;
              // The last of every ten rows is a clearing: 9, 19, 29 and so on.
              const bool clearing = i % 10 == 9;
              // Amounts run from 5.50 to 100.50 in steps of 5 and repeat every 20 rows. Row 9 is a
              // clearing at 07:12:54 (9 * 86 = 774 seconds after the start) with 5 + 9 * 5 = 50,
              // written as "50.50".
              values = {Stamp(kStart.addSecs(qint64(i) * kSecondsApart), sqlite),
                        QByteArray::number(clearing ? CardActionTypeCode(TCardActionType::catClear)
                                                    : CardActionTypeCode(TCardActionType::catLoad)),
                        "1",
                        QByteArray::number(cards[size_t(i * 7919) % cards.size()]),
                        QByteArray::number(CardActionStatusCode(TCardActionStatus::casLoaded)),
                        QByteArray::number(5 + i % 20 * 5) + ".50",
                        QByteArray()};
              ++i;
              return true;
            });
  i = 0;
  bare.Load("UserActions", {"DateStamp", "Type", "User", "Card", "Notes"}, [&](QList<QByteArray> &values) {
    if (i >= rows)
      return false;
    // Type codes run from 0 to 13 in turn and every third row has notes. The user is 1, the one
    // the user-action list is later opened for.
    values = {Stamp(kStart.addSecs(qint64(i) * kSecondsApart), sqlite), QByteArray::number(i % 14), "1", "0",
              i % 3 == 0 ? QByteArray("Wertkarte mit 20.00 CHF") : QByteArray()};
    ++i;
    return true;
  });
}

// The statement of the list as the bare client runs it; the oldest rows first
// when `oldest` is set.
QByteArray BareListSQL(const QString &table, const QStringList &columns, const QString &condition, int limit,
                       bool oldest = false) {
  // PK and DateStamp always take columns 0 and 1, and the given columns follow from 2.
  // CardActionTexts and UserActionTexts read by these positions, so the callers' column order must
  // match them.
  QStringList quoted{QStringLiteral("\"PK\""), QStringLiteral("\"DateStamp\"")};
  for (const QString &column : columns)
    quoted << QuoteIdentifier(column);
  // PK breaks ties between equal stamps, so the order is fixed and the oldest rows first are
  // exactly the reverse of the newest first.
  QString sql = QStringLiteral("SELECT %1 FROM %2%3 ORDER BY \"DateStamp\" %4, \"PK\" %4")
                    .arg(quoted.join(QStringLiteral(", ")), QuoteIdentifier(table),
                         condition.isEmpty() ? QString() : QStringLiteral(" WHERE (%1)").arg(condition),
                         oldest ? QStringLiteral("ASC") : QStringLiteral("DESC"));
  // A limit of 0 leaves the clause out and reads the whole list.
  if (limit > 0)
    sql += QStringLiteral(" LIMIT %1").arg(limit);
  return sql.toUtf8();
}

// Needs the same condition as the list's own statement. The result is a single row, so the number
// sought is its value and not the client's row count.
QByteArray BareCountSQL(const QString &table, const QString &condition) {
  return QStringLiteral("SELECT COUNT(*) FROM %1%2")
      .arg(QuoteIdentifier(table),
           condition.isEmpty() ? QString() : QStringLiteral(" WHERE (%1)").arg(condition))
      .toUtf8();
}

// What MeasureList needs to drive one list and its bare counterpart. The pointers are borrowed:
// frame and view belong to Run and outlive the measurement. The statements must select the same
// rows as the list, newest first except for the last block.
struct TListUnderTest {
  QString Name;
  QWidget *Frame;
  TActionListView *View;
  std::function<void()> Refresh;
  QByteArray AllSQL;
  std::function<QByteArray(int)> FirstSQL;
  QByteArray CountSQL;
  QByteArray LastBlockSQL;
  // The texts the list shows of a row, built bare.
  void (*Describe)(const TBareRow &row, const TBareCodeTexts &codes, TBareRowTexts &texts);
};

void MeasureList(const TListUnderTest &list, TBareClient &bare, const TBareCodeTexts &codes, int repeat) {
  // The bare client's rows with their texts, as the list holds them.
  std::vector<TBareRowTexts> held;
  // Each row described adds an entry to held, so held has to be emptied after every run, outside
  // the timed part.
  const auto describe = [&](const TBareRow &row) { list.Describe(row, codes, held.emplace_back()); };
  TActionListView &view = *list.View;
  TActionListModel &model = *view.Model();
  // The frame has to be shown and its events handled before the rows in sight are counted, as the
  // layout gives the view its height only then.
  list.Frame->show();
  QCoreApplication::processEvents();
  const int visible = view.VisibleRows();
  Out() << list.Name << " (" << visible << " rows in sight):" << Qt::endl;
  list.Refresh();
  QCoreApplication::processEvents();
  const int rows = model.rowCount();
  // Both sides must see the same number of rows, otherwise the times would compare different work.
  const TBareResult all = bare.Fetch(list.AllSQL);
  if (all.Rows != rows)
    throw EQXDatabaseError(
        QStringLiteral("the list has %1 rows, the bare statement %2").arg(rows).arg(all.Rows));

  // First screen: short, so ten times as many runs.
  std::vector<double> program, paint, first;
  for (int run = 0; run < repeat * 10; ++run) {
    program.push_back(Milliseconds([&] {
      list.Refresh();
      for (int row = 0; row < visible; ++row)
        model.Row(row);
    }));
    // Painting is timed apart because the bare client paints nothing; it appears in the extra text
    // and not in the ratio.
    paint.push_back(Milliseconds([&] { view.viewport()->repaint(); }));
    first.push_back(Milliseconds([&] { bare.Fetch(list.FirstSQL(visible), describe); }));
    // Compares the number of rows and the first row's first two texts, to show that both sides
    // built the same thing. A table with fewer rows than are in sight also ends the run here.
    if (held.size() != size_t(visible) || model.Row(0)->Texts.Value(0).toStdString() != held[0][0] ||
        model.Row(0)->Texts.Value(1).toStdString() != held[0][1])
      throw EQXDatabaseError(QStringLiteral("the bare client's first screen differs from the list's"));
    held.clear();
  }
  const double rssStart = ResidentMB();
  Line(QStringLiteral("first screen"), Median(program), Median(first),
       QStringLiteral("   (painting the rows: %1 ms more)").arg(Median(paint), 0, 'f', 2));

  // The last row: End, then the rows in sight.
  std::vector<double> end, countAndLast;
  for (int run = 0; run < repeat; ++run) {
    // The events are handled inside the timed part because the list's row count is settled there,
    // and the last row cannot be found without it.
    end.push_back(Milliseconds([&] {
      list.Refresh();
      QCoreApplication::processEvents(); // the count
      view.SetCurrentRow(model.rowCount() - 1);
      for (int row = view.TopRow(); row < model.rowCount(); ++row)
        model.Row(row);
    }));
    // The last block's statement sorts the oldest rows first: they stand at the end of a list that
    // shows the newest first, and a limit then reads them without passing over all the others.
    countAndLast.push_back(Milliseconds([&] {
      bare.Fetch(list.CountSQL);
      bare.Fetch(list.LastBlockSQL, describe);
    }));
    held.clear();
  }
  Line(QStringLiteral("to the last row (End)"), Median(end), Median(countAndLast),
       QStringLiteral("   (bare counts, then reads the last block)"));
  const double rssEnd = ResidentMB();

  // A walk over every row, a block at a time as a scroll through the list
  // reads them; each walk after a bare stream that builds each row's texts
  // (one row held at a time), so that both see the same load.
  quint64 characters = 0;
  std::vector<double> walks, streams;
  for (int run = 0; run < repeat; ++run) {
    // One set of texts is reused for every streamed row, so the bare side holds a single row
    // however long the list is.
    TBareRowTexts row;
    streams.push_back(Milliseconds([&] {
      bare.Stream(list.AllSQL, [&](const TBareRow &values) {
        list.Describe(values, codes, row);
        // The lengths are added up on both sides so that the texts built are really used; the sum
        // itself is not reported.
        characters += quint64(row[1].size());
      });
    }));
    // Every walk starts from a list read anew, with its count settled, and neither is part of the
    // walk's time.
    list.Refresh();
    QCoreApplication::processEvents();
    walks.push_back(Milliseconds([&] {
      for (int row = 0; row < rows; ++row)
        characters += quint64(model.Row(row)->Texts.Value(1).size());
    }));
  }
  const double walk = Median(walks);
  const double rssWalk = ResidentMB();
  Line(QStringLiteral("every row, first to last, with texts"), walk, Median(streams),
       QStringLiteral("   (%1 blocks held, %2 statements)").arg(model.HeldBlocks()).arg(model.Statements()));
  Out() << QStringLiteral(
               "  memory held: %1 MB after the first screens, %2 MB after the last row, %3 MB after "
               "every row")
               .arg(rssStart, 0, 'f', 1)
               .arg(rssEnd, 0, 'f', 1)
               .arg(rssWalk, 0, 'f', 1)
        << Qt::endl;
  list.Frame->hide();
  Q_UNUSED(characters);
}

// Times the program's report module against BareReport over the same date range, both writing PDFs
// into a temporary folder that goes away at the end of the function.
void MeasureReport(const QSqlDatabase &connection, TBareClient &bare, const TOptions &options) {
  const int reportRows = options.ReportRows;
  // At most three runs, whatever --repeat says, as one report takes long compared with a list's
  // first screen.
  const int repeat = std::min(options.Repeat, 3);
  QTemporaryDir folder;
  TReportModuleLinks links;
  links.DataConnection = [connection] { return connection; };
  links.ReportFolder = [&folder] { return folder.path(); };
  links.PrintOutput = [] { return poPreview; };
  TDMR module(links);
  const QString pdf = folder.filePath(QStringLiteral("report.pdf"));
  // Replaces the module's output, so that OutputReport writes the PDF in place of a preview. The
  // lambda refers to pdf, which must live as long as the module is used.
  module.Output = [&pdf](TReportEngine &report, TReportOutputKind) {
    report.ExportToPdf(pdf);
    return true;
  };
  module.LoadReports();
  if (!module.LoadReport(module.Report(), module.ReportFileName(module.BFVorlansValueCard())))
    throw EQXDatabaseError(QStringLiteral("the value-card report does not load"));
  // Fill writes about 1000 rows a day, so the wanted number of rows is turned into whole days, at
  // least one. 100,000 rows give 100 days, from 1 January to 10 April 2021.
  const int days = std::max(1, reportRows / 1000);
  const TRRFDate range{true, kStart.date(), kStart.date().addDays(days - 1)};
  module.SetLadungen(range, std::nullopt);
  const bool sqlite = DialectOf(connection) == TSQLDialect::SQLite;
  // BareReport reads the columns by position, so their order here is fixed. The upper bound is the
  // start of the day after the last and is excluded, which takes in the whole last day. The left
  // join keeps actions without a card, whose texts then print empty.
  const QByteArray bareSQL =
      QStringLiteral(
          "SELECT a.\"DateStamp\", c.\"CardNumber\", c.\"Description\", a.\"Type\", "
          "a.\"VorlandUnits\" FROM \"CardActions\" a LEFT JOIN \"Cards\" c ON a.\"Card\" = c.\"PK\" "
          "WHERE a.\"DateStamp\" >= '%1' AND a.\"DateStamp\" < '%2' AND a.\"Type\" IN (0, 2) "
          "ORDER BY a.\"DateStamp\", a.\"PK\"")
          .arg(QString::fromLatin1(Stamp(range.From.startOfDay(), sqlite)),
               QString::fromLatin1(Stamp(range.To.addDays(1).startOfDay(), sqlite)))
          .toUtf8();
  const QString barePdf = folder.filePath(QStringLiteral("bare.pdf"));
  std::vector<double> program, bareTimes;
  int pages = 0, barePages = 0;
  for (int run = 0; run < repeat; ++run) {
    program.push_back(Milliseconds([&] { module.OutputReport(module.Report(), true); }));
    pages = module.Report().PageCount();
    bareTimes.push_back(Milliseconds([&] { barePages = BareReport(bare, bareSQL, barePdf); }));
  }
  const double ms = Median(program);
  Out() << QStringLiteral("value-card report over %1 days (%2 loads and clearings) as PDF:")
               .arg(days)
               .arg(days * 1000)
        << Qt::endl;
  Line(QStringLiteral("report"), ms, Median(bareTimes),
       QStringLiteral("   (%1 pages, %2 MB; bare Qt: %3 pages, %4 MB)")
           .arg(pages)
           .arg(QFileInfo(pdf).size() / 1048576.0, 0, 'f', 1)
           .arg(barePages)
           .arg(QFileInfo(barePdf).size() / 1048576.0, 0, 'f', 1));
  // Has to happen before the function returns, because the temporary folder is deleted with its
  // files.
  if (!options.KeepFolder.isEmpty()) {
    const QDir keep(options.KeepFolder);
    for (const QString &file : {pdf, barePdf}) {
      const QString copy = keep.filePath(QFileInfo(file).fileName());
      // QFile::copy does not overwrite, so the copy of an earlier run is removed first.
      QFile::remove(copy);
      if (!QFile::copy(file, copy))
        throw EQXDatabaseError(QStringLiteral("cannot copy the PDF to %1").arg(copy));
    }
  }
}

// The program's texts of the codes, by stored code, for the bare client.
TBareCodeTexts ProgramCodeTexts() {
  TBareCodeTexts codes;
  // Grows the list as far as the code needs; codes skipped on the way get empty texts. Code 2 put
  // into an empty list leaves entries 0 and 1 empty.
  const auto put = [](std::vector<std::string> &texts, int code, const QString &text) {
    if (texts.size() <= size_t(code))
      texts.resize(size_t(code) + 1);
    texts[size_t(code)] = text.toStdString();
  };
  // The loops go from 0 to the enumerator named as the last one, so a value added behind it is
  // left out until the bound is moved.
  for (int type = 0; type <= int(TCardActionType::catClear); ++type)
    put(codes.CardActionTypes, CardActionTypeCode(TCardActionType(type)),
        CardActionTypeText(TCardActionType(type)));
  for (int status = 0; status <= int(TCardActionStatus::casUndecided); ++status)
    put(codes.CardActionStatuses, CardActionStatusCode(TCardActionStatus(status)),
        CardActionStatusText(TCardActionStatus(status)));
  for (int type = 0; type <= int(TUserActionType::uatPageChanged); ++type)
    put(codes.UserActionTypes, UserActionTypeCode(TUserActionType(type)),
        UserActionTypeText(TUserActionType(type)));
  codes.Unit = GlobalSettings().CardUnit().toStdString();
  codes.DecimalSeparator = RegionalFormatSettings().DecimalSeparator.toLatin1();
  return codes;
}

// The order matters: the tables are brought up to date first, then filled, then measured. The bare
// client works on the same database through a second connection, so it sees only what has been
// committed.
void Run(const TOptions &options) {
  std::unique_ptr<TBenchDatabase> database =
      options.Server ? std::make_unique<TBenchDatabase>(*options.Server) : std::make_unique<TBenchDatabase>();
  const QSqlDatabase connection = database->Connection();
  Out() << "database: " << database->Description() << Qt::endl;
  ReorganiseTables(connection, QStringLiteral("3.0.0.0"));
  std::unique_ptr<TBareClient> bare = TBareClient::Open(connection);
  // ANALYZE gives the query planner statistics about the filled tables, so both sides are planned
  // with their real size in view. Its time counts as part of the filling.
  const double fillMs = Milliseconds([&] {
    Fill(*bare, connection, options.Rows);
    ExecSQL(connection, QStringLiteral("ANALYZE"));
  });
  Out() << "filled " << options.Rows << " card actions and " << options.Rows << " user actions in "
        << QString::number(fillMs / 1000, 'f', 1)
        << " s (the tables with their indexes as the program makes them)" << Qt::endl;
  Out() << "median of " << options.Repeat << " runs; TZ "
        << (qEnvironmentVariableIsSet("TZ") ? qgetenv("TZ") : "unset") << Qt::endl;

  if (options.ReportOnly) {
    MeasureReport(connection, *bare, options);
    return;
  }
  const TBareCodeTexts codes = ProgramCodeTexts();
  TCardActionsLinks links;
  links.DataConnection = [connection] { return connection; };
  TFCardActions cardActions(links);
  // The size decides how many rows are in sight, and with that how much the first-screen
  // measurement reads.
  cardActions.resize(900, 700);
  const QStringList cardColumns = {QStringLiteral("Type"), QStringLiteral("Receipt"),
                                   QStringLiteral("CardStatus"), QStringLiteral("VorlandUnits"),
                                   QStringLiteral("Notes")};
  // An empty condition takes in the whole table. The last argument of the last-block statement
  // turns the order round, so that its limit picks the rows at the list's end.
  MeasureList({QStringLiteral("card-action list"), &cardActions, cardActions.TLBCardActions(),
               [&] { cardActions.Refresh(); }, BareListSQL(TableCardActions, cardColumns, QString(), 0),
               [&](int limit) { return BareListSQL(TableCardActions, cardColumns, QString(), limit); },
               BareCountSQL(TableCardActions, QString()),
               BareListSQL(TableCardActions, cardColumns, QString(), TActionListModel::BlockRows, true),
               CardActionTexts},
              *bare, codes, options.Repeat);

  TFActionProtocol protocol([connection] { return connection; }, [] { return 1; });
  protocol.resize(900, 700);
  QStringList listed;
  for (int type = int(TUserActionType::uatCardInserted); type <= int(TUserActionType::uatUserLoggedOff);
       ++type)
    listed << QString::number(UserActionTypeCode(TUserActionType(type)));
  // Has to pick the same rows as the protocol window does for user 1; if the two part ways, the
  // row check in MeasureList ends the run.
  const QString condition =
      QStringLiteral("\"User\" = 1 AND \"Type\" IN (%1)").arg(listed.join(QStringLiteral(", ")));
  const QStringList userColumns = {QStringLiteral("Type"), QStringLiteral("Notes")};
  MeasureList({QStringLiteral("user-action list"), &protocol, protocol.TLBUserActions(),
               [&] { protocol.Refresh(); }, BareListSQL(TableUserActions, userColumns, condition, 0),
               [&](int limit) { return BareListSQL(TableUserActions, userColumns, condition, limit); },
               BareCountSQL(TableUserActions, condition),
               BareListSQL(TableUserActions, userColumns, condition, TActionListModel::BlockRows, true),
               UserActionTexts},
              *bare, codes, options.Repeat);

  MeasureReport(connection, *bare, options);
}

// Refuses 0, negative numbers, texts that are not numbers and values too large for an int. Median
// relies on this, as it needs at least one run.
int PositiveOption(const QCommandLineParser &parser, const QString &name) {
  bool ok = false;
  const int value = parser.value(name).toInt(&ok);
  if (!ok || value <= 0)
    throw EQXDatabaseError(QStringLiteral("--%1: not a valid count: %2").arg(name, parser.value(name)));
  return value;
}

TOptions ParseOptions(const QCoreApplication &app) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Times the card-action and user-action lists over many "
                                                  "rows against a bare C client, and a report over many "
                                                  "loads. PostgreSQL is used when QX_TEST_PGHOST, "
                                                  "QX_TEST_PGPORT and QX_TEST_PGUSER are set, else SQLite."));
  parser.addHelpOption();
  // A fresh object supplies the default values of the options below, so an option left out parses
  // back to the same number.
  TOptions options;
  parser.addOptions({
      {QStringLiteral("rows"), QStringLiteral("Card actions and user actions to write."), QStringLiteral("n"),
       QString::number(options.Rows)},
      {QStringLiteral("report-rows"), QStringLiteral("Loads and clearings in the report."),
       QStringLiteral("n"), QString::number(options.ReportRows)},
      {QStringLiteral("repeat"), QStringLiteral("Timed runs of each measurement."), QStringLiteral("n"),
       QString::number(options.Repeat)},
      {QStringLiteral("database"),
       QStringLiteral("sqlite or postgresql (default: postgresql when QX_TEST_PG* are set)."),
       QStringLiteral("kind")},
      {QStringLiteral("report-only"), QStringLiteral("Times the value-card report only, not the lists.")},
      {QStringLiteral("keep"),
       QStringLiteral("Copies the report's PDFs (report.pdf, bare.pdf) into the folder."),
       QStringLiteral("folder")},
  });
  // Ends the process itself for --help or an unknown option, so the lines below see only valid
  // option names.
  parser.process(app);
  options.Rows = PositiveOption(parser, QStringLiteral("rows"));
  options.ReportRows = PositiveOption(parser, QStringLiteral("report-rows"));
  options.Repeat = PositiveOption(parser, QStringLiteral("repeat"));
  options.ReportOnly = parser.isSet(QStringLiteral("report-only"));
  options.KeepFolder = parser.value(QStringLiteral("keep"));
  options.Server = BenchServer(parser.value(QStringLiteral("database")).toLower());
  return options;
}

} // namespace

int main(int argc, char *argv[]) {
  NameSystemTimeZone(); // as the program's main does
  // The platform is chosen when QApplication is constructed, so this has to come before it.
  // Without a display the benchmark still runs, and a platform set by the user is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const TQXLibraryServices services;
  TQXOwnedService<TGlobalSettings> settings;
  // The settings have to be in place before Run, because ProgramCodeTexts asks them for the card
  // unit.
  settings.Install(QXCreate<TGlobalSettings>());
  // Errors from the program's database layer carry the database's own text, which is added when
  // present; the bare client's arrive as std::exception. Either way the exit code is 1, so a
  // calling script can notice.
  try {
    Run(ParseOptions(app));
    return 0;
  } catch (const EQXDatabaseError &e) {
    QTextStream(stderr) << "bench_reports: " << e.Message()
                        << (e.DatabaseText().isEmpty() ? QString() : QLatin1String(": ") + e.DatabaseText())
                        << Qt::endl;
  } catch (const std::exception &e) {
    QTextStream(stderr) << "bench_reports: " << e.what() << Qt::endl;
  }
  return 1;
}
