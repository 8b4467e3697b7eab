// bench_cardui: fills a data database with value cards in groups below the two
// root groups, then
//   - builds and shows the card administration's tree
//     (TFCardAdministration.SetupComponents, painted) against the least bare C
//     client (libsqlite3 or libpq: one statement, the hierarchy built in
//     memory, every row copied out), and prints the former road of one
//     statement per entry and kind beside it;
//   - selects value cards after the module's data sets were closed
//     (TDMDB.CloseDataSets, then SelectCardByID and SelectedCard, whose link
//     reads the card's row) against the bare client reading the row by its
//     key, with the memory the selections added.
// Prints the times and their ratios per database and size.
//
// SQLite files in a temporary folder, and PostgreSQL when QX_TEST_PGHOST,
// QX_TEST_PGPORT and QX_TEST_PGUSER are set (see scripts/bench-cardui).
#include "bench/cardui/BareCardTree.h"
#include "bench/database/BenchDatabase.h"
#include "bench/database/BenchFill.h"

#include "app/cardui/CardAdministration.h"
#include "app/database/DataModule.h"
#include "app/database/GlobalSettings.h"
#include "library/core/QXLibraryServices.h"
#include "library/core/QXTiming.h"
#include "library/database/QXDBError.h"
#include "library/database/QXDBTables.h"

#include "app/database/CardProperties.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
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
  int Selections = 200; // value cards selected per database and size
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

bool HasParentTypeIndex(const QSqlDatabase &connection, bool sqlite) {
  QSqlQuery query = ExecSQL(
      connection, sqlite ? QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND "
                                          "tbl_name = 'Cards' AND sql IS NOT NULL")
                         : QStringLiteral("SELECT indexdef FROM pg_indexes WHERE tablename = 'Cards'"));
  while (query.next()) {
    const QString definition = query.value(0).toString().remove(QLatin1Char('"')).remove(QLatin1Char(' '));
    if (definition.contains(QLatin1String("(Parent,Type")))
      return true;
  }
  return false;
}

// The program's frame on a connection of its own to the database.
class TProgram {
public:
  explicit TProgram(const QSqlDatabase &connection) {
    const QString name = QStringLiteral("bench-module-") + QUuid::createUuid().toString(QUuid::Id128);
    QSqlDatabase clone = QSqlDatabase::cloneDatabase(connection, name);
    if (!clone.open())
      throw EQXDatabaseError(QStringLiteral("cannot open a second connection"));
    m_Database = std::make_unique<TDMDB>(name);
    m_Database->SetConnectGate(false);
    m_Frame = std::make_unique<TFCardAdministration>(*m_Database);
    m_Frame->resize(320, 600);
    m_Frame->show();
    QApplication::processEvents();
  }
  ~TProgram() {
    m_Frame.reset();
    m_Database.reset();
  }

  // Builds the tree and paints it.
  void Show() {
    m_Frame->SetupComponents();
    m_Frame->TVCards->viewport()->repaint();
    QApplication::processEvents();
  }
  const TCardTree &Tree() const {
    return static_cast<const TCardTreeModel *>(m_Frame->TVCards->model())->Tree();
  }
  TFCardAdministration &Frame() { return *m_Frame; }
  TDMDB &Database() { return *m_Database; }

private:
  std::unique_ptr<TDMDB> m_Database;
  std::unique_ptr<TFCardAdministration> m_Frame;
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

  TProgram program(connection);
  std::unique_ptr<TBareClient> bare = BareClient(connection, sqlite);
  // Once each to warm the caches and to check that they read the same tree.
  program.Show();
  const TBareCardTree bareTree = bare->Load();
  const TBareCardTree levelTree = bare->LoadByLevel();
  if (ShownKeys(program.Tree()) != ShownKeys(bareTree) || ShownKeys(bareTree) != ShownKeys(levelTree))
    throw EQXDatabaseError(QStringLiteral("the program's tree differs from the bare clients'"));
  std::vector<double> programTimes, bareTimes, levelTimes;
  for (int i = 0; i < options.Repeat; ++i) {
    programTimes.push_back(Milliseconds([&] { program.Show(); }));
    bareTimes.push_back(Milliseconds([&] { bare->Load(); }));
    levelTimes.push_back(Milliseconds([&] { bare->LoadByLevel(); }));
  }
  const double p = Median(programTimes), b = Median(bareTimes);
  Out() << "  " << (sqlite ? "SQLite    " : "PostgreSQL")
        << QString::number(filled.ValueCards).rightJustified(7) << " value cards, " << filled.Groups
        << " groups, index Cards(Parent, Type) "
        << (HasParentTypeIndex(connection, sqlite) ? "present" : "absent ") << ", " << bareTree.Nodes.size()
        << " entries shown" << Qt::endl;
  Out() << "    card tree:       program" << Ms(p) << "   least bare C (1 statement)" << Ms(b) << "   ratio "
        << QString::number(p / b, 'f', 2) << "   (bare C, " << levelTree.Queries
        << " statements:" << Ms(Median(levelTimes)) << ")" << Qt::endl;

  // Selections of value cards, each after the data sets were closed.
  std::vector<int64_t> shown;
  for (const TBareCardNode &node : bareTree.Nodes)
    if (node.Row.Type == NodeTypeCode(TCardNodeType::ntValueCard))
      shown.push_back(node.Row.PK);
  const size_t step = std::max<size_t>(1, shown.size() / size_t(options.Selections));
  std::vector<double> linkTimes, selectTimes, readTimes;
  const double rssBefore = ResidentMB();
  for (size_t i = 0; i < shown.size(); i += step) {
    const int pk = int(shown[i]);
    program.Database().CloseDataSets();
    program.Frame().SelectCardByID(0, {});
    TCardProperties *card = nullptr;
    selectTimes.push_back(Milliseconds([&] {
      program.Frame().SelectCardByID(pk, {TCardNodeType::ntValueCard});
      linkTimes.push_back(
          Milliseconds([&] { card = program.Frame().SelectedCard({TCardNodeType::ntValueCard}); }));
    }));
    TBareCardRow row;
    readTimes.push_back(Milliseconds([&] { bare->ReadRow(pk, row); }));
    if (!card || card->CardNumber() != row.CardNumber)
      throw EQXDatabaseError(QStringLiteral("the program selected another card than the bare client read"));
  }
  const double linkMs = Median(linkTimes), selectMs = Median(selectTimes), readMs = Median(readTimes);
  Out() << "    card selection:  program" << Ms(linkMs, 3) << "   bare C keyed read" << Ms(readMs, 3)
        << "   ratio " << QString::number(linkMs / readMs, 'f', 2) << "   (" << linkTimes.size()
        << " cards, after CloseDataSets; memory " << QString::number(ResidentMB() - rssBefore, 'f', 1)
        << " MB more)" << Qt::endl;
  Out() << "      with selecting it in the tree (its action states):" << Ms(selectMs, 3) << "   ratio "
        << QString::number(selectMs / readMs, 'f', 2) << Qt::endl;
}

TOptions ParseOptions(const QApplication &app) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Times building and showing the card tree against a bare C client on the same database."));
  parser.addHelpOption();
  parser.addOptions({
      {QStringLiteral("cards"), QStringLiteral("Value cards, one size or several separated by commas."),
       QStringLiteral("n[,n...]"), QStringLiteral("10000,100000")},
      {QStringLiteral("groups"), QStringLiteral("Groups below each root group."), QStringLiteral("n"),
       QStringLiteral("500")},
      {QStringLiteral("repeat"), QStringLiteral("Timed runs of each side."), QStringLiteral("n"),
       QStringLiteral("5")},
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

} // namespace

int main(int argc, char *argv[]) {
  NameSystemTimeZone(); // as the program's main does
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const TQXLibraryServices services;
  TQXOwnedService<TGlobalSettings> settings;
  settings.Install(QXCreate<TGlobalSettings>());
  try {
    const TOptions options = ParseOptions(app);
    Out() << "least bare card tree: " << kBareTreeSQL << Qt::endl;
    Out() << "building and showing the tree (program) against reading it bare, median of " << options.Repeat
          << " runs; selections: median over the cards" << Qt::endl;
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
