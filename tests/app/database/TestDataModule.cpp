/*
 * Runs the database module against a real SQLite or PostgreSQL database and checks how it
 * connects, prepares the tables, recovers a lost connection and switches to another database. The
 * fixture points the stored settings at the test database, hands them to the module and counts its
 * restart and terminate callbacks, so a test sees these requests while its process goes on.
 * Questions go to a fake dialog service, whose recorded boxes and queued answers drive the yes and
 * no branches.
 */
#include "app/database/DataBaseTables.h"
#include "app/database/DataModule.h"
#include "library/core/QXAppIdentity.h"
#include "library/database/QXDBConnection.h"
#include "library/database/QXDBTables.h"
#include "tests/support/DatabaseSettingsRoot.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeDialogService.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>

namespace {

// The dialog service of the tests, with a hook that runs before each answer.
class THookedDialogs : public qxtest::TFakeDialogService {
public:
  // Left empty, it changes nothing. A test sets it to alter the surroundings while a question is
  // open, such as repairing the connection between two questions.
  std::function<void()> BeforeAnswer;
  TModalResult MessageBox(const QString &text, const QString &title, TMsgDlgType type, TMsgDlgButtons buttons,
                          TMsgDlgBtn defaultButton) override {
    if (BeforeAnswer)
      BeforeAnswer();
    return TFakeDialogService::MessageBox(text, title, type, buttons, defaultButton);
  }
};

using TRoot = qxtest::TDatabasesRoot;

class DataModule : public qxtest::DatabaseTest {
protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    // A skip or fatal failure in the base class only ends its own SetUp(), so it has to be checked
    // here before Db() is used.
    if (IsSkipped() || HasFatalFailure())
      return; // no database
    SetCompanyName(QStringLiteral("MALTOREN AG"));
    SetProductName(QStringLiteral("Vorlan"));
    dialogs = std::make_shared<THookedDialogs>();
    SetDialogService(dialogs);
    root = QXCreate<TRoot>();
    root->Load();
    if (IsPostgreSQL()) {
      TQXSSDBServer *server = root->Databases->Server;
      server->_Host()->SetValue(Db().hostName());
      server->_Port()->SetValue(Db().port());
      server->_User()->SetValue(Db().userName());
      server->_Database()->SetValue(Db().databaseName());
      settings = server;
    } else {
      root->Databases->Jet->SetFileName(Db().databaseName());
      settings = root->Databases->Jet;
    }
    module = std::make_unique<TDMDB>();
    module->OnRestart = [this] { ++restarts; };
    module->OnTerminate = [this] { ++terminations; };
    module->SetDatabase(settings);
    // Tests that connect need the gate lifted; with it set, Connect() and CheckDataBase() answer
    // false.
    module->SetConnectGate(false);
  }
  void TearDown() override {
    // The module goes first, before the base teardown and before root, whose settings object it
    // was given.
    module.reset();
    DatabaseTest::TearDown();
  }
  TCheckDataBaseOptions Options() {
    TCheckDataBaseOptions options;
    options.ContentVersion = QStringLiteral("3.0.0.0");
    options.PasswordCost = TPasswordCost::Minimum();
    return options;
  }
  // Makes the module's connection fail to open until Repair().
  void BreakConnection() {
    // QSqlDatabase is a handle to a shared connection, so closing it and changing its port or path
    // here changes the connection the module uses. Qt applies the new values at the next open,
    // hence the close.
    QSqlDatabase connection = module->Data();
    connection.close();
    // Both changes show only on opening: no server is expected on port 1, and SQLite creates a
    // missing file but not the missing folder "fehlt".
    if (IsPostgreSQL())
      connection.setPort(1);
    else
      connection.setDatabaseName(QDir(qxtest::TempRoot()).filePath(QStringLiteral("fehlt/daten.db")));
  }
  void Repair() { module->SetDatabase(settings); }

  std::shared_ptr<THookedDialogs> dialogs;
  std::unique_ptr<TRoot> root;
  // Not owned: points at root's Server or Jet object, whichever fits the driver, and is valid as
  // long as root lives.
  TCustomQXSSDatabase *settings = nullptr;
  std::unique_ptr<TDMDB> module;
  int restarts = 0, terminations = 0;
};

TEST_P(DataModule, TheGateKeepsTheConnectionClosedUntilTheMainWindowLiftsIt) {
  module->SetConnectGate(true);
  EXPECT_FALSE(module->Connect());
  EXPECT_FALSE(module->CheckDataBase(false, Options()));
  EXPECT_FALSE(module->Data().isOpen());

  module->SetConnectGate(false);
  ASSERT_TRUE(module->Connect());
  ASSERT_TRUE(module->CheckDataBase(false, Options()));
  EXPECT_TRUE(module->LastCheck().Reorganised);
  EXPECT_TRUE(dialogs->Boxes.empty()); // a new database is built without questions
  EXPECT_TRUE(TableExists(TableCards, Db()));

  TQXADOTable &cards = module->Table(TableCards);
  ASSERT_TRUE(module->OpenTable(cards, true));
  EXPECT_EQ(cards.RecordCount(), 3); // two root groups and the sample card
  module->CloseDataSets();
  EXPECT_FALSE(cards.Active());
  module->DeleteTableRows(TableCards);
  EXPECT_EQ(Row(R"(SELECT COUNT(*) FROM "Cards")")[0].toInt(), 0);
}

TEST_P(DataModule, AnOldSurfaceVersionIsRaisedAndTheProgramRestartsOnce) {
  ASSERT_TRUE(module->CheckDataBase(false, Options()));
  ExecSQL(module->Data(),
          R"(UPDATE "DatabaseVersion" SET "Value" = '1' WHERE "VersionType" = 'SurfaceVersion')");
  // False is no failure here: the check wrote 2 over the 1 and asked for a restart. The next call
  // finds 2 and answers true, with the restart count still at 1.
  EXPECT_FALSE(module->CheckDataBase(false, Options()));
  EXPECT_EQ(restarts, 1);
  EXPECT_EQ(Row(R"(SELECT "Value" FROM "DatabaseVersion" WHERE "VersionType" = 'SurfaceVersion')"),
            QVariantList{"2"});
  EXPECT_TRUE(module->CheckDataBase(false, Options()));
  EXPECT_EQ(restarts, 1);
}

TEST_P(DataModule, AnUnreachableDatabaseIsNamedAndEndsTheProgram) {
  BreakConnection();
  // A failed open during the check gives one box and ends the program. The question about
  // reconnecting comes from OpenTable(), as the next two tests show.
  EXPECT_FALSE(module->CheckDataBase(false, Options()));
  ASSERT_EQ(dialogs->Boxes.size(), 1u);
  EXPECT_TRUE(dialogs->Boxes[0].Text.startsWith("Auf die " + module->DatabaseName() + " konnte nicht"));
  EXPECT_EQ(terminations, 1);
  EXPECT_EQ(restarts, 0);
}

TEST_P(DataModule, ALostConnectionIsRestoredWhileTheOperatorAgrees) {
  ASSERT_TRUE(module->CheckDataBase(false, Options()));
  TQXADOTable &settingsTable = module->Table(TableSettings);
  // The clock also records the length of each sleep, which the count below reads.
  qxtest::FakeClock clock; // the attempts within the time-out do not wait
  BreakConnection();
  int questions = 0;
  // The first question is agreed to while the connection is still broken, so the module has to ask
  // again. The second runs Repair() before its answer returns, and the attempt after it succeeds.
  dialogs->BeforeAnswer = [&] {
    if (++questions == 2)
      Repair(); // the network is back before the second answer
  };
  EXPECT_TRUE(module->OpenTable(settingsTable, true));
  EXPECT_EQ(questions, 2);
  // Each "Ja" waits a second before the next attempt instead of trying at once.
  EXPECT_EQ(std::count_if(clock.Sleeps.begin(), clock.Sleeps.end(), [](uint64_t ms) { return ms >= 1000; }),
            2);
  EXPECT_EQ(dialogs->Boxes[0].Text, "Die Verbindung zur Datenbank wurde unterbrochen oder kann nicht "
                                    "hergestellt werden. Soll die Verbindung wiederhergestellt werden?");
  EXPECT_EQ(settingsTable.RecordCount(), 1);
  EXPECT_EQ(terminations, 0);
}

TEST_P(DataModule, DecliningTheReconnectEndsTheProgram) {
  ASSERT_TRUE(module->CheckDataBase(false, Options()));
  TQXADOTable &settingsTable = module->Table(TableSettings);
  qxtest::FakeClock clock; // the attempts within the time-out do not wait
  BreakConnection();
  // The one queued answer declines the question; the second box only informs and needs none.
  dialogs->Answers = {mrNo};
  EXPECT_FALSE(module->OpenTable(settingsTable, true));
  ASSERT_EQ(dialogs->Boxes.size(), 2u);
  EXPECT_EQ(dialogs->Boxes[1].Text,
            "Die Applikation wird jetzt beendet. Nicht gespeicherte Änderungen gehen verloren.");
  EXPECT_EQ(dialogs->Boxes[1].Type, mtInformation);
  EXPECT_EQ(terminations, 1);
}

TEST_P(DataModule, ChangingTheDatabaseFileAsksSavesAndRestarts) {
  // The file settings are passed in directly, so this runs on PostgreSQL too, where the module
  // itself uses the server settings.
  TQXSSDBJet *jet = root->Databases->Jet;
  const QString other = QDir(qxtest::TempRoot()).filePath(QStringLiteral("andere.db"));
  ASSERT_TRUE(CreateEmptySQLiteDatabase(other));
  jet->SetFileName(QDir(qxtest::TempRoot()).filePath(QStringLiteral("erste.db")));
  EXPECT_FALSE(module->ChangeDatabaseFile(jet, jet->FileName())); // the same name: nothing
  EXPECT_TRUE(dialogs->Boxes.empty());

  // A queued answer serves one box. It refuses this change, and the same call further down, with
  // the queue empty, is agreed to.
  dialogs->Answers = {mrNo};
  EXPECT_FALSE(module->ChangeDatabaseFile(jet, other));
  EXPECT_NE(jet->FileName(), other);
  EXPECT_EQ(restarts, 0);

  EXPECT_TRUE(module->ChangeDatabaseFile(jet, other));
  EXPECT_EQ(restarts, 1);
  // A second root loaded afresh reads the stored settings, so the name found there was saved and
  // not just set in memory.
  auto again = QXCreate<TRoot>();
  again->Load();
  EXPECT_EQ(again->Databases->Jet->FileName(), other);
}

TEST_P(DataModule, ANewDatabaseFileIsCreatedEmptyOnlyWhenTheRestartIsConfirmed) {
  TQXSSDBJet *jet = root->Databases->Jet;
  jet->SetFileName(QDir(qxtest::TempRoot()).filePath(QStringLiteral("erste.db")));
  const QTemporaryDir folder;
  const QString fresh = folder.filePath(QStringLiteral("neu.db"));
  dialogs->Answers = {mrNo};
  EXPECT_FALSE(module->ChangeDatabaseFile(jet, fresh));
  // The file may be made only after the answer, or a declined change would leave an empty database
  // behind.
  EXPECT_FALSE(QFileInfo::exists(fresh));

  // Where the file cannot be made the program goes on with its database.
  const QString plainFile = folder.filePath(QStringLiteral("datei"));
  ASSERT_TRUE(CreateEmptySQLiteDatabase(plainFile));
  // The parent "datei" is a regular file and no folder, so creating this path fails whatever
  // rights the user has.
  const QString unreachable = plainFile + QStringLiteral("/neu.db");
  dialogs->Boxes.clear();
  EXPECT_FALSE(module->ChangeDatabaseFile(jet, unreachable));
  // The question was agreed to, then the failed creation was reported. The stored name must stay
  // as it was and no restart may follow.
  ASSERT_EQ(dialogs->Boxes.size(), 2u);
  EXPECT_EQ(dialogs->Boxes[1].Type, mtError);
  EXPECT_NE(jet->FileName(), unreachable);
  EXPECT_EQ(restarts, 0);

  EXPECT_TRUE(module->ChangeDatabaseFile(jet, fresh));
  EXPECT_EQ(restarts, 1);
  QSqlDatabase created = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("neu"));
  created.setDatabaseName(fresh);
  EXPECT_TRUE(created.open());
  created.close();
  // Qt wants every handle to a connection gone before removeDatabase(), so this one is replaced by
  // an empty handle.
  created = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("neu"));
}

TEST_P(DataModule, ChangingTheServerDatabaseAsksSavesAndRestarts) {
  TQXSSDBServer *server = root->Databases->Server;
  // Starts as a copy of the stored values, so the first call finds no difference and asks nothing.
  TServerDatabase changed = ServerDatabase(*server);
  EXPECT_FALSE(module->ChangeDatabase(nullptr, QString(), server, changed)); // as stored: nothing
  EXPECT_TRUE(dialogs->Boxes.empty());

  // This host need not answer: the change succeeds by storing the values and asking for a restart.
  changed = {QStringLiteral("db.example"), 5433, QStringLiteral("vorlan"), QStringLiteral("kasse"),
             QStringLiteral("geheim")};
  dialogs->Answers = {mrNo};
  EXPECT_FALSE(module->ChangeDatabase(nullptr, QString(), server, changed));
  EXPECT_NE(ServerDatabase(*server), changed);

  EXPECT_TRUE(module->ChangeDatabase(nullptr, QString(), server, changed));
  EXPECT_EQ(restarts, 1);
  auto again = QXCreate<TRoot>();
  again->Load();
  EXPECT_EQ(ServerDatabase(*again->Databases->Server), changed);
}

// Without this instantiation the TEST_P bodies above would not run.
QX_INSTANTIATE_DATABASE_TEST(DataModule);

} // namespace
