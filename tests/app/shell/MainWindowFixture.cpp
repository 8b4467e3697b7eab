/*
 * Builds a complete main window for each test and takes it down again. SetUp redirects the data
 * folder and the registry by environment variables before it makes the root, then hangs the data
 * modules, the progress form, the window and the report module on that root. Callbacks write to
 * the shared trace, counter and output list, which tests read afterwards. The remaining helpers
 * run the event loop or read back what the program stored and showed.
 */
#include "tests/app/shell/MainWindowFixture.h"

#include "app/controller/StatusText.h"
#include "app/shell/Progress.h"
#include "cards/families/SchulthessCards.h"
#include "cards/manager/QXCardManager.h"
#include "library/core/ui/QXAbout.h"
#include "readers/facade/CardReaderItem.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QSqlQuery>

namespace qxtest {

void ClearRegistry() {
  QDir registry(qEnvironmentVariable("QX_REGISTRY_DIR"));
  registry.removeRecursively();
  // The removal takes the folder itself too, so "." creates it again, empty.
  registry.mkpath(QStringLiteral("."));
}

void MainWindowTest::SetUp() {
  ASSERT_TRUE(folder.isValid());
  // A new database in a folder of its own: the default file of the settings, in
  // the folder for all users as an administrator makes it.
  savedDataDir = qgetenv("QX_COMMON_DATA_DIR");
  // A derived fixture may have set its own folder before calling SetUp; that one is used as it is,
  // without the subfolder.
  if (machineFolder.isEmpty()) {
    machineFolder = folder.path();
    ASSERT_TRUE(QDir(machineFolder).mkpath(QStringLiteral("MALTOREN AG/Vorlan")));
  }
  qputenv("QX_COMMON_DATA_DIR", QFile::encodeName(machineFolder));
  // The settings of an earlier test in this process are gone.
  ClearRegistry();
  PrepareRegistry();
  dialogs = std::make_shared<TActingDialogService>();
  TVRLRootOptions options;
  options.DialogService = dialogs;
  options.RegisterReaders = RegisterSimulatedCardReader;
  root = std::make_unique<TVRLRoot>(options);

  // The loop below can find the simulated reader only once the instances exist.
  CardReader()->InstantiateReaders();
  for (TCustomQXCardReader *reader : CardReaderInstances())
    if (auto *found = dynamic_cast<TSimulatedCardReader *>(reader))
      sim = found;
  ASSERT_NE(sim, nullptr);
  sim->Devices = {{QStringLiteral("Simulator"), CardReaderCapMifare}};

  database = &root->DataModule();
  database->OnTerminate = [this] { trace << QStringLiteral("database ends the program"); };
  database->OnRestart = [this] { trace << QStringLiteral("restart"); };
  dm = std::make_unique<TDM>(*database);
  progress = std::make_unique<TFProgress>();
  CreateMain();
}

void MainWindowTest::CreateMain() {
  // The old window goes before the report module because it was given a raw pointer to it. On a
  // second call trace, outputs and terminated keep their earlier contents.
  main.reset();
  reports.reset();
  main = std::make_unique<TFMain>();
  main->OnTerminate = [this] {
    ++terminated;
    trace << QStringLiteral("terminate");
  };
  main->CheckOptions.PasswordCost = TPasswordCost::Minimum();
  reports = std::make_unique<TDMR>(ReportModuleLinks(*database, *dm, *main));
  reports->Output = [this](TReportEngine &, TReportOutputKind kind) {
    outputs.push_back(kind);
    return true;
  };
  main->SetModules({database, dm.get(), progress.get(), reports.get()});
}

// Explicit resets are needed: left to the destructors, reports, declared after main, would go
// first while the window still held its pointer.
void MainWindowTest::TearDown() {
  main.reset();
  reports.reset();
  progress.reset();
  dm.reset();
  FreeAboutBox();
  database = nullptr;
  root.reset();
  qputenv("QX_COMMON_DATA_DIR", savedDataDir);
  EXPECT_EQ(StatusDepth(), 0) << "every status text pushed is popped";
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy cursor is taken back";
}

// The condition is tested before the deadline, so one that already holds succeeds without running
// any events.
bool MainWindowTest::ProcessEventsUntil(const std::function<bool()> &done) {
  QDeadlineTimer deadline(10000);
  while (!done()) {
    if (deadline.hasExpired())
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

void MainWindowTest::RunStartUp() {
  main->show();
  // A failed assertion leaves only this method; the calling test runs on unless it checks for the
  // failure.
  ASSERT_TRUE(ProcessEventsUntil([this] { return main->StartedUp(); }));
}

std::vector<TUserActionType> MainWindowTest::UserActions() {
  std::vector<TUserActionType> types;
  QSqlQuery query(database->Data());
  // A failed query gives an empty list, the same as an empty table.
  if (!query.exec(QStringLiteral(R"(SELECT "Type" FROM "UserActions" ORDER BY "PK")")))
    return types;
  while (query.next())
    types.push_back(UserActionTypeFromCode(query.value(0).toInt()));
  return types;
}

std::vector<QString> MainWindowTest::UserActionNotes(TUserActionType type) {
  std::vector<QString> notes;
  QSqlQuery query(database->Data());
  query.prepare(QStringLiteral(R"(SELECT "Notes" FROM "UserActions" WHERE "Type" = ? ORDER BY "PK")"));
  query.addBindValue(UserActionTypeCode(type));
  if (query.exec())
    while (query.next())
      notes.push_back(query.value(0).toString());
  return notes;
}

QStringList MainWindowTest::Boxes() const {
  QStringList texts;
  for (const TShownBox &box : dialogs->Boxes)
    texts << box.Text;
  return texts;
}

} // namespace qxtest
