/*
 * Checks the dialog that selects the database: confirming it unchanged, choosing another file and
 * entering a server. The fixture points the settings at an empty SQLite file in a temporary folder
 * and hands them to the dialog, and Execute registers the operator's steps before the modal dialog
 * opens. The outcome is read from the messages, the count of restarts and the settings objects.
 */
#include "app/dialogs/DBSettings.h"
#include "library/core/QXAppIdentity.h"
#include "library/database/QXDBConnection.h"
#include "tests/app/dialogs/DialogsFixture.h"
#include "tests/support/DatabaseSettingsRoot.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

using namespace qxtest;

using TRoot = qxtest::TDatabasesRoot;

class DBSettings : public DialogsTest {
protected:
  void SetUp() override {
    DialogsTest::SetUp();
    // A skip or fatal failure in the base's SetUp does not stop this function, so it has to check
    // before it uses what the base prepares.
    if (IsSkipped() || HasFatalFailure())
      return;
    SetCompanyName(QStringLiteral("MALTOREN AG"));
    SetProductName(QStringLiteral("Vorlan"));
    root = QXCreate<TRoot>();
    root->Load();
    current = folder.filePath(QStringLiteral("daten.db"));
    ASSERT_TRUE(CreateEmptySQLiteDatabase(current));
    root->Databases->Jet->SetFileName(current);
    // The registry outlives a test: no server database is named at the start.
    root->Databases->Server->_Database()->SetValue(QString());
    // Counts the request instead of restarting, so the test goes on after a confirmed change.
    database->OnRestart = [this] { ++restarts; };
    dialog = std::make_unique<TFDBSettings>(*database);
    dialog->SetDatabaseSettings(root->Databases->Jet, root->Databases->Server);
  }
  void TearDown() override {
    // The dialog was given objects of root and built on the base's database, so it goes first,
    // then root, then the base.
    dialog.reset();
    root.reset();
    DialogsTest::TearDown();
  }

  // Opens the dialog, runs `act` in it.
  void Execute(std::function<void(TFDBSettings *)> act) {
    WhenModalOpens<TFDBSettings>(std::move(act));
    dialog->exec();
  }

  QTemporaryDir folder;
  QString current;
  std::unique_ptr<TRoot> root;
  std::unique_ptr<TFDBSettings> dialog;
  int restarts = 0;
};

TEST_P(DBSettings, TheSameDatabaseChangesNothing) {
  Execute([&](TFDBSettings *shown) {
    EXPECT_EQ(QDir::fromNativeSeparators(shown->BEDataBase->text()), current);
    EXPECT_TRUE(shown->MInfo->isReadOnly());
    EXPECT_TRUE(shown->MInfo->toPlainText().startsWith("Einstellung der Datenbankdatei."));
    EXPECT_EQ(shown->EServerPassword->echoMode(), QLineEdit::Password);
    // OK, not Cancel: the missing restart has to come from the unchanged values.
    shown->BBOK->click();
  });
  EXPECT_TRUE(Messages().isEmpty());
  EXPECT_EQ(restarts, 0);
}

TEST_P(DBSettings, ANewFileNameMakesTheEmptyDatabaseAndRestarts) {
  const QString chosen = folder.filePath(QStringLiteral("zweite"));
  // Replaces the file selection, so no second window needs operating; the button must pass the
  // current file as the start.
  dialog->ChooseFile = [&](const QString &start) {
    EXPECT_EQ(start, current);
    return chosen;
  };
  Execute([](TFDBSettings *shown) {
    shown->BEDataBaseButton->click();
    shown->BBOK->click();
  });
  // No answer is set for this question here, so it gets the fixture's default one, which lets the
  // restart go ahead.
  EXPECT_EQ(Messages(), QStringList({"Um die Datenbank zu ändern, muss die Applikation neugestartet werden. "
                                     "Wollen Sie fortfahren?"}));
  EXPECT_EQ(restarts, 1);
  // The extension is added to a name typed without one.
  EXPECT_TRUE(QFileInfo::exists(chosen + QStringLiteral(".db")));
  EXPECT_EQ(root->Databases->Jet->FileName(), chosen + QStringLiteral(".db"));
}

TEST_P(DBSettings, AServerDatabaseIsStoredAndUsed) {
  Execute([](TFDBSettings *shown) {
    shown->EHost->setText(QStringLiteral("db.example"));
    shown->SEPort->setValue(5432);
    shown->EServerDatabase->setText(QStringLiteral("vorlan"));
    shown->EServerUser->setText(QStringLiteral("kasse"));
    shown->EServerPassword->setText(QStringLiteral("geheim"));
    shown->BBOK->click();
  });
  EXPECT_EQ(restarts, 1);
  // A second root loads the settings afresh, so the test sees what was stored and not the objects
  // the dialog worked on.
  auto again = QXCreate<TRoot>();
  again->Load();
  EXPECT_TRUE(again->Databases->Server->Configured());
  EXPECT_EQ(ServerDatabase(*again->Databases->Server),
            (TServerDatabase{"db.example", 5432, "vorlan", "kasse", "geheim"}));
  // Entering a server leaves the file name as it was.
  EXPECT_EQ(again->Databases->Jet->FileName(), current);
}

QX_INSTANTIATE_DATABASE_TEST(DBSettings);

} // namespace
