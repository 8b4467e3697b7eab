// The baseline of bench_shell: a bare Qt Widgets window with the main
// window's pages, menus and status bar on an opened SQLite database. Prints
// "ready" once the window has been painted, as the program's window is when it
// counts as started, then ends when its input ends.
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Builds a value page as a fresh, parentless widget tree on each call, because a widget can sit in
// only one place and main needs the page twice. The layouts parent the inner widgets to the frame,
// and addTab then takes the frame.
QWidget *ValueCardFrame() {
  auto *frame = new QWidget;
  auto *layout = new QVBoxLayout(frame);
  auto *value = new QGroupBox(QStringLiteral("Kartenwert"));
  (new QVBoxLayout(value))
      ->addWidget(new QLabel(QStringLiteral("Keine Karte gefunden. Bitte Karte einstecken.")));
  auto *write = new QGroupBox(QStringLiteral("Kartenwert schreiben"));
  auto *rows = new QVBoxLayout(write);
  rows->addWidget(new QPushButton(QStringLiteral("Karte löschen")));
  // The amounts run from 0 to 50 in steps of 5: row 0 gives 0, row 10 gives 50.
  for (int row = 0; row < 11; ++row) {
    auto *line = new QHBoxLayout;
    line->addWidget(new QPushButton(QStringLiteral("CHF auf Karte schreiben")));
    line->addWidget(new QLineEdit(QString::number(row * 5)));
    rows->addLayout(line);
  }
  layout->addWidget(value);
  layout->addWidget(write, 1);
  return frame;
}

// Says "ready" once its first paint (the children's with it) is done.
class TWindow : public QMainWindow {
protected:
  void paintEvent(QPaintEvent *event) override {
    QMainWindow::paintEvent(event);
    // Qt paints again on every expose or resize, so the flag keeps the message and the blocking
    // read to a single time.
    if (m_Painted)
      return;
    m_Painted = true;
    // A zero timer fires only when control is back in the event loop, so the message is not sent
    // from inside the paint handler.
    QTimer::singleShot(0, this, [] {
      std::puts("ready");
      // Output to a pipe is block-buffered. Without the flush the line would stay in the buffer
      // while getchar blocks, and a caller waiting for it would hang.
      std::fflush(stdout);
      std::getchar(); // the caller reads the memory, then closes the input
      QApplication::quit();
    });
  }

private:
  bool m_Painted = false;
};

QWidget *List(const QStringList &headers) {
  auto *table = new QTableWidget(0, int(headers.size()));
  table->setHorizontalHeaderLabels(headers);
  return table;
}

} // namespace

int main(int argc, char **argv) {
  QApplication application(argc, argv);
  QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
  database.setDatabaseName(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
  if (!database.open())
    return 1;
  // This constructor runs the query at once, so the loop below can step through it without an exec
  // call.
  QSqlQuery cards(QStringLiteral(R"(SELECT "PK", "Description" FROM "Cards")"), database);

  // Declared after the application so that it is destroyed first, along with the pages it owns;
  // widgets must not outlive QApplication.
  TWindow window;
  window.setWindowTitle(QStringLiteral("Vorlan"));
  window.setMinimumSize(610, 450);
  window.resize(800, 600);
  window.menuBar()->addMenu(QStringLiteral("&Datei"))->addAction(QStringLiteral("&Beenden"));
  QMenu *extras = window.menuBar()->addMenu(QStringLiteral("E&xtras"));
  extras->addAction(QStringLiteral("&Optionen..."));
  extras->addAction(QStringLiteral("&Sicherheitseinstellungen..."));
  QMenu *help = window.menuBar()->addMenu(QStringLiteral("&?"));
  help->addAction(QStringLiteral("Kunden&support"));
  help->addAction(QStringLiteral("&Info..."));

  const QStringList cardActions{"Datum / Zeit", "Beschreibung", "Quittung", "Kartenstatus", "Bemerkungen"};
  auto *pages = new QTabWidget;
  pages->addTab(ValueCardFrame(), QStringLiteral("Werkarten"));
  auto *administration = new QSplitter;
  auto *tree = new QTreeWidget;
  auto *top = new QTreeWidgetItem(tree, {QStringLiteral("Kartenverwaltung")});
  // The query starts before its first row. Column 1 is the description; with no rows the top item
  // simply stays without children.
  while (cards.next())
    new QTreeWidgetItem(top, {cards.value(1).toString()});
  // Expands only items that already exist, so it has to follow the loop.
  tree->expandAll();
  administration->addWidget(tree);
  auto *cardPages = new QTabWidget;
  cardPages->addTab(ValueCardFrame(), QStringLiteral("Werkarten"));
  cardPages->addTab(List(cardActions), QStringLiteral("Ladungen"));
  cardPages->addTab(new QListWidget, QStringLiteral("Berichte"));
  administration->addWidget(cardPages);
  pages->addTab(administration, QStringLiteral("Kartenverwaltung"));
  pages->addTab(List(cardActions), QStringLiteral("Ladungen"));
  pages->addTab(List({"Datum / Zeit", "Aktion", "Beschreibung"}), QStringLiteral("Protokoll"));
  pages->addTab(new QListWidget, QStringLiteral("Berichte"));
  // Index 1 is the splitter page, so the tree and the nested tabs are part of the first paint.
  pages->setCurrentIndex(1);
  window.setCentralWidget(pages);
  window.statusBar()->addWidget(new QLabel, 1);
  window.statusBar()->addPermanentWidget(new QLabel(QStringLiteral("13.12.2026 12:00:00")));
  window.statusBar()->addPermanentWidget(new QProgressBar);
  window.statusBar()->addPermanentWidget(new QLabel(QStringLiteral("Kartenleser")));
  window.show();
  // The timer set in paintEvent needs this loop to run; its quit call ends the loop with 0.
  return application.exec();
}
