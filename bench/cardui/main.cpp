// bench_cardui: fills a data database with value cards in groups below the two
// root groups and, in the program's main window on the card administration's
// page (its start-up and reader left out),
//   - rebuilds and paints the card tree (TFCardAdministration.SetupComponents,
//     which also updates the main window; the painting of the rest of the
//     window that follows is printed beside) against the least bare C client:
//     one statement, every row copied once, the hierarchy built in memory;
//   - clicks value cards in the tree as the operator does (the selection, the
//     action states with the child count, the main window's UpdateControls
//     and its frames; the painting that follows is printed beside) against
//     the bare client reading the card's row by its key, as a fresh statement.
// Prints program, bare and ratio per database and size, with the heap each
// side's tree holds.
//
// SQLite files in a temporary folder, and PostgreSQL when QX_TEST_PGHOST,
// QX_TEST_PGPORT and QX_TEST_PGUSER are set (see scripts/bench-cardui).
#include "bench/cardui/BareCardTree.h"
#include "bench/database/BenchDatabase.h"
#include "bench/database/BenchFill.h"

#include "app/cardui/CardAdministration.h"
#include "app/cardui/CardProperties.h"
#include "app/controller/DataModule.h"
#include "app/database/DataModule.h"
#include "app/reports/DMReports.h"
#include "app/shell/Progress.h"
#include "app/shell/VRLMain.h"
#include "app/shell/VRLRoot.h"
#include "library/core/QXTiming.h"
#include "library/core/ui/QXAppGui.h"
#include "library/database/QXDBError.h"
#include "library/database/QXDBTables.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeView>
#include <QUuid>

#include <algorithm>
#include <chrono>
#include <optional>

namespace {

QTextStream &Out() {
  static QTextStream out(stdout);
  return out;
}

struct TOptions {
  std::vector<int> Sizes = {10000, 100000};
  int Groups = 500; // below each root group
  int Repeat = 5;
  int Clicks = 200; // value cards clicked per database and size
  bool SQLite = true;
  std::optional<TServerAddress> Server;
};

template <class F> double Milliseconds(F &&run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

QString Ms(double ms, int decimals = 1) {
  return QString::number(ms, 'f', decimals).rightJustified(8) + QLatin1String(" ms");
}

QString Ratio(double program, double bare) {
  return QString::number(program / bare, 'f', 2);
}

std::vector<int64_t> ShownKeys(const TCardTree &tree) {
  std::vector<int64_t> keys;
  std::vector<int> pending{0};
  while (!pending.empty()) {
    const int node = pending.back();
    pending.pop_back();
    keys.push_back(tree[size_t(node)].PK);
    pending.insert(pending.end(), tree[size_t(node)].Children.rbegin(), tree[size_t(node)].Children.rend());
  }
  return keys;
}

// Keeps the main window's start-up from running: the window is shown, its
// start-up (database check, reader, login) is not what is measured.
class TNoStartUp : public QObject {
protected:
  bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::Show; }
};

// The program's main window with its modules on a connection of its own to
// the database, after a login: the card administration's page in front.
class TProgram {
public:
  explicit TProgram(const QSqlDatabase &connection)
      : m_Name(QStringLiteral("bench-module-") + QUuid::createUuid().toString(QUuid::Id128)) {
    QSqlDatabase clone = QSqlDatabase::cloneDatabase(connection, m_Name);
    if (!clone.open())
      throw EQXDatabaseError(QStringLiteral("cannot open a second connection"));
    m_Database = std::make_unique<TDMDB>(m_Name);
    m_Database->SetConnectGate(false);
    m_DM = std::make_unique<TDM>(*m_Database);
    m_Progress = std::make_unique<TFProgress>();
    m_Main = std::make_unique<TFMain>();
    m_Reports = std::make_unique<TDMR>(ReportModuleLinks(*m_Database, *m_DM, *m_Main));
    m_Main->SetModules({m_Database.get(), m_DM.get(), m_Progress.get(), m_Reports.get()});
    m_Main->UsersRegAfterApplySecurity();
    m_Main->installEventFilter(&m_NoStartUp);
    m_Main->show();
    QApplication::processEvents();
  }
  ~TProgram() {
    m_Main.reset();
    m_Reports.reset();
    m_Progress.reset();
    m_DM.reset();
    m_Database.reset();
    QSqlDatabase::database(m_Name, false).close();
    QSqlDatabase::removeDatabase(m_Name);
  }

  TFCardAdministration &Frame() { return *m_Main->FCardAdministration; }
  const TCardTree &Tree() { return static_cast<const TCardTreeModel *>(Frame().TVCards->model())->Tree(); }

  // Rebuilds the tree and paints it.
  void Rebuild() {
    Frame().SetupComponents();
    Frame().TVCards->viewport()->repaint();
  }
  // Shows the entry in the tree, only its group opened, as an operator sees
  // the card to click.
  void Show(int pk) {
    Frame().TVCards->collapseAll();
    Frame().TVCards->expand(IndexOf(0));
    Frame().TVCards->scrollTo(IndexOf(pk));
    QApplication::processEvents();
  }
  // Clicks the entry in the tree: the selection with everything it runs.
  void Click(int pk) { Frame().TVCards->setCurrentIndex(IndexOf(pk)); }
  // Lets the window paint what changed.
  void Paint() { QApplication::processEvents(); }
  TCardProperties *SelectedValueCard() { return Frame().SelectedCard({TCardNodeType::ntValueCard}); }

private:
  QModelIndex IndexOf(int pk) {
    const auto *model = static_cast<const TCardTreeModel *>(Frame().TVCards->model());
    return model->IndexOfNode(model->NodeOfKey(pk));
  }

  QString m_Name;
  TNoStartUp m_NoStartUp;
  std::unique_ptr<TDMDB> m_Database;
  std::unique_ptr<TDM> m_DM;
  std::unique_ptr<TFProgress> m_Progress;
  std::unique_ptr<TFMain> m_Main;
  std::unique_ptr<TDMR> m_Reports;
};

std::unique_ptr<TBareClient> BareClient(const QSqlDatabase &connection, bool sqlite) {
  if (sqlite)
    return std::make_unique<TBareSQLite>(connection.databaseName().toStdString());
  const QString info = QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
                           .arg(connection.hostName())
                           .arg(connection.port())
                           .arg(connection.userName(), connection.databaseName());
  return std::make_unique<TBarePostgreSQL>(info.toStdString());
}

void MeasureTree(TProgram &program, TBareClient &bare, int repeat) {
  // The memory each side's tree holds: the heap it took when it was first built.
  const double heap = HeapMB();
  program.Rebuild();
  const double programMB = HeapMB() - heap;
  const double bareHeap = HeapMB();
  std::optional<TBareCardTree> held = bare.Load();
  const double bareMB = HeapMB() - bareHeap;
  if (ShownKeys(program.Tree()) != ShownKeys(*held))
    throw EQXDatabaseError(QStringLiteral("the program's tree differs from the bare client's"));
  held.reset();
  program.Paint();
  std::vector<double> programTimes, paintTimes, bareTimes;
  for (int i = 0; i < repeat; ++i) {
    programTimes.push_back(Milliseconds([&] { program.Rebuild(); }));
    paintTimes.push_back(Milliseconds([&] { program.Paint(); }));
    bareTimes.push_back(Milliseconds([&] { held = bare.Load(); }));
    held.reset(); // freed outside the time
  }
  const double p = Median(programTimes), b = Median(bareTimes);
  Out() << "    card tree (rebuilt, painted):  program" << Ms(p) << "   bare C" << Ms(b) << "   ratio "
        << Ratio(p, b) << "   (heap held: program " << QString::number(programMB, 'f', 1) << " MB, bare "
        << QString::number(bareMB, 'f', 1) << " MB, ratio " << Ratio(programMB, bareMB)
        << "; painting the rest of the window: " << QString::number(Median(paintTimes), 'f', 2) << " ms more)"
        << Qt::endl;
}

void MeasureClicks(TProgram &program, TBareClient &bare, int clicks) {
  program.Rebuild();
  std::vector<int64_t> cards;
  for (const TCardTreeNode &node : program.Tree())
    if (node.NodeType == TCardNodeType::ntValueCard)
      cards.push_back(node.PK);
  const size_t step = std::max<size_t>(1, cards.size() / size_t(clicks));
  std::vector<double> clickTimes, paintTimes, readTimes;
  const double before = HeapMB();
  program.Click(int(cards.back())); // from one value card to the next, as an operator goes through them
  program.Paint();
  for (size_t i = 0; i < cards.size(); i += step) {
    const int pk = int(cards[i]);
    program.Show(pk);
    clickTimes.push_back(Milliseconds([&] { program.Click(pk); }));
    paintTimes.push_back(Milliseconds([&] { program.Paint(); }));
    TBareCardRow row;
    readTimes.push_back(Milliseconds([&] { bare.ReadRow(pk, row); }));
    const TCardProperties *card = program.SelectedValueCard();
    if (!card || card->CardNumber() != row.CardNumber)
      throw EQXDatabaseError(QStringLiteral("the program selected another card than the bare client read"));
  }
  const double c = Median(clickTimes), r = Median(readTimes);
  Out() << "    click on a value card:         program" << Ms(c, 3) << "   bare C" << Ms(r, 3) << "   ratio "
        << Ratio(c, r) << "   (" << clickTimes.size()
        << " cards, one after the other, each once after the rebuild; "
        << QString::number(HeapMB() - before, 'f', 1)
        << " MB more heap held; painting the window: " << QString::number(Median(paintTimes), 'f', 2)
        << " ms more)" << Qt::endl;
}

void Measure(const TOptions &options, bool sqlite, int cards) {
  std::unique_ptr<TBenchDatabase> database =
      sqlite ? std::make_unique<TBenchDatabase>() : std::make_unique<TBenchDatabase>(*options.Server);
  const QSqlDatabase connection = database->Connection();
  TFillOptions fill;
  fill.Cards = cards;
  fill.Actions = 0;
  fill.Groups = options.Groups;
  fill.SubGroups = 0;
  const TFillResult filled = FillDatabase(fill, connection);
  UpdateStatistics(connection);
  Out() << "  " << database->Description() << ": " << filled.ValueCards << " value cards in " << filled.Groups
        << " groups" << Qt::endl;
  TProgram program(connection);
  std::unique_ptr<TBareClient> bare = BareClient(connection, sqlite);
  MeasureTree(program, *bare, options.Repeat);
  MeasureClicks(program, *bare, options.Clicks);
}

TOptions ParseOptions(const QApplication &app) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Times the card tree and a click on a value card in the program's main window against a "
                     "bare C client on the same database."));
  parser.addHelpOption();
  parser.addOptions({
      {QStringLiteral("cards"), QStringLiteral("Value cards, one size or several separated by commas."),
       QStringLiteral("n[,n...]"), QStringLiteral("10000,100000")},
      {QStringLiteral("groups"), QStringLiteral("Groups below each root group."), QStringLiteral("n"),
       QStringLiteral("500")},
      {QStringLiteral("repeat"), QStringLiteral("Timed rebuilds of each side."), QStringLiteral("n"),
       QStringLiteral("5")},
      {QStringLiteral("clicks"), QStringLiteral("Value cards clicked."), QStringLiteral("n"),
       QStringLiteral("200")},
      {QStringLiteral("database"),
       QStringLiteral("sqlite, postgresql or both (default: both when QX_TEST_PG* are "
                      "set, else sqlite)."),
       QStringLiteral("kind")},
  });
  parser.process(app);
  TOptions options;
  options.Sizes.clear();
  for (const QString &size : parser.value(QStringLiteral("cards")).split(QLatin1Char(','))) {
    bool ok = false;
    options.Sizes.push_back(size.toInt(&ok));
    if (!ok || options.Sizes.back() <= 0)
      throw EQXDatabaseError(QStringLiteral("--cards: not a count: ") + size);
  }
  options.Groups = parser.value(QStringLiteral("groups")).toInt();
  options.Repeat = std::max(1, parser.value(QStringLiteral("repeat")).toInt());
  options.Clicks = std::max(1, parser.value(QStringLiteral("clicks")).toInt());
  if (options.Groups <= 0)
    throw EQXDatabaseError(QStringLiteral("--groups: not a count"));

  const QString kind = parser.value(QStringLiteral("database")).toLower();
  if (!kind.isEmpty() && kind != QLatin1String("sqlite") && kind != QLatin1String("postgresql") &&
      kind != QLatin1String("both"))
    throw EQXDatabaseError(QStringLiteral("--database: sqlite, postgresql or both, not ") + kind);
  options.SQLite = kind != QLatin1String("postgresql");
  options.Server = BenchServer(kind == QLatin1String("both") ? QStringLiteral("postgresql") : kind);
  return options;
}

// The program's folders (registry, settings, data) in a temporary folder, so
// that the run touches none of the machine's.
void PrivateFolders(const QTemporaryDir &folder) {
  for (const auto &[variable, name] : {std::pair{"QX_COMMON_DATA_DIR", "data"},
                                       {"QX_REGISTRY_DIR", "registry"},
                                       {"XDG_CONFIG_HOME", "config"},
                                       {"XDG_DATA_HOME", "share"}}) {
    const QString path = folder.filePath(QString::fromLatin1(name));
    QDir().mkpath(path);
    qputenv(variable, QFile::encodeName(path));
  }
}

} // namespace

int main(int argc, char *argv[]) {
  NameSystemTimeZone(); // as the program's main does
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  const QTemporaryDir folder;
  PrivateFolders(folder);
  QApplication app(argc, argv);
  KeepOnePaintThread(); // as the program's application object does
  TVRLRootOptions rootOptions;
  rootOptions.RegisterReaders = [] {}; // no reader: the clicks are measured, not the card
  const TVRLRoot root(rootOptions);
  try {
    const TOptions options = ParseOptions(app);
    Out() << "least bare card tree: " << kBareTreeSQL << Qt::endl;
    Out() << "tree: median of " << options.Repeat << " rebuilds; clicks: median over the cards" << Qt::endl;
    for (int cards : options.Sizes) {
      if (options.SQLite)
        Measure(options, true, cards);
      if (options.Server)
        Measure(options, false, cards);
    }
    return 0;
  } catch (const EQXDatabaseError &e) {
    QTextStream(stderr) << "bench_cardui: " << e.Message()
                        << (e.DatabaseText().isEmpty() ? QString() : QLatin1String(": ") + e.DatabaseText())
                        << Qt::endl;
  } catch (const std::exception &e) {
    QTextStream(stderr) << "bench_cardui: " << e.what() << Qt::endl;
  }
  return 1;
}
