// The start-up of the main window: its order on a new database, a card that
// is already in the reader, no reader, a failed login and a database that
// cannot be used; the shutdown.
#include "tests/app/shell/MainWindowFixture.h"

#include "app/cardui/CardAdministration.h"
#include "app/cardui/ValueCard.h"
#include "app/controller/StatusText.h"
#include "app/database/DataBaseTables.h"
#include "app/database/GlobalSettings.h"
#include "app/shell/VRLProgram.h"
#include "cards/manager/QXCardManager.h"
#include "library/core/QXCmdLine.h"
#include "library/core/QXFolders.h"
#include "library/core/QXRegistry.h"
#include "library/core/ui/QXAbout.h"
#include "library/database/QXDBTables.h"

#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <gmock/gmock.h>

namespace qxtest {
namespace {

using UA = TUserActionType;

// The tests compare this text with the shown boxes word for word. The hook in
// WithoutAReaderTheQuestionRepeatsUntilAReaderIsFound also counts by it, so if the program's
// wording changes and this constant does not, the simulated reader is never plugged in.
const QString NoReaderQuestion =
    QStringLiteral("Es konnte kein Kartenleser gefunden werden. OK drücken, um die Suche fortzusetzen oder "
                   "Abbrechen drücken, um die Applikation zu beenden.");

// RecordDialogs hands its callbacks to the window that exists at that moment, so it has to run
// before RunStartUp, and again after each CreateMain. The trace, the database and the shown boxes
// belong to the fixture and outlive a window; a test that starts twice has to clear what the first
// start left.
class StartUp : public MainWindowTest {
protected:
  // Dialogs that record when they are asked, and what the window showed then.
  void RecordDialogs(bool loginSucceeds = true) {
    TMainDialogs dialogs;
    // loginSucceeds is captured by value because the window calls this long after RecordDialogs
    // has returned.
    dialogs.Login = [this, loginSucceeds] {
      // The state of the reader and the tree is written at the moment of the call. That is how a
      // plain list of strings can prove the order of the start-up steps.
      trace << QStringLiteral("login, reader %1, tree %2")
                   .arg(CardManager()->ReaderActive() ? QStringLiteral("open") : QStringLiteral("closed"))
                   .arg(TreeRows());
      return loginSucceeds;
    };
    dialogs.MasterSettings = [this](int mode) {
      trace << QStringLiteral("options %1, tree %2").arg(mode).arg(TreeRows());
      return mrOk;
    };
    main->SetDialogs(std::move(dialogs));
  }
  // Entries of the card tree below its top.
  int TreeRows() const {
    // Only the direct children of the first top entry count. A model without rows and a top entry
    // without children both give 0, so "tree 0" in a trace means that no entries have been filled
    // in yet.
    const QAbstractItemModel *model = main->FCardAdministration->TVCards->model();
    return model->rowCount() == 0 ? 0 : model->rowCount(model->index(0, 0));
  }
};

TEST_F(StartUp, ANewDatabaseIsBuiltThenTheReaderTheLoginTheCardTreeAndTheOptions) {
  RecordDialogs();
  RunStartUp();

  // The first login sees an empty tree, the options see two entries, and the second login still
  // sees two. So the tree is filled between the first login and the options. The second login
  // comes only after the options have been answered with mrOk.
  EXPECT_EQ(trace,
            QStringList({QStringLiteral("login, reader open, tree 0"), QStringLiteral("options 1, tree 2"),
                         QStringLiteral("login, reader open, tree 2")}))
      << "the login follows the reader; the options of a new database follow the card tree, and a login "
         "follows them";
  // One entry is expected although the login was asked twice: a login adds no user action of its
  // own here.
  EXPECT_EQ(UserActions(), std::vector<UA>({UA::uatProgramStarted}));
  EXPECT_TRUE(AboutBoxWasShown());
  EXPECT_TRUE(main->PCMain->isVisible());
  EXPECT_EQ(main->PCMain->currentWidget(), main->TSCardAdministration);
  // Still active after a good start; AFailedLoginEndsTheProgram expects the opposite, so the two
  // tests together fix what this state depends on.
  EXPECT_TRUE(main->TStartUp.Active());
  EXPECT_TRUE(main->isEnabled());
  EXPECT_TRUE(main->SP->text().isEmpty()) << main->SP->text().toStdString();
  EXPECT_FALSE(dm->IgnoreCardEvents());
  EXPECT_EQ(main->SPCardReader->text(), QStringLiteral("Simulator"));
  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join('\n').toStdString();
  EXPECT_EQ(terminated, 0);
}

TEST_F(StartUp, AKnownDatabaseOpensNoOptions) {
  RecordDialogs();
  RunStartUp();
  // The window goes before its data module: the next line replaces the TDM that the window has
  // been working with.
  main.reset();
  dm = std::make_unique<TDM>(*database);
  CreateMain();
  // The new window has none of the callbacks given to the first one.
  RecordDialogs();
  // The first start on the new database left three entries; without this they would stand before
  // the one that is checked.
  trace.clear();
  RunStartUp();
  // The options are not asked, and so the second login that follows them on a new database is
  // missing too.
  EXPECT_EQ(trace, QStringList({QStringLiteral("login, reader open, tree 0")}));
}

TEST_F(StartUp, ACardInTheReaderIsRecordedAndNotShown) {
  RecordDialogs();
  // The hook runs during the search for readers, before the start-up has gone on to the login and
  // the tree.
  sim->OnSearch = [this] {
    // The reader reports the card as soon as it is open.
    QTimer::singleShot(0, [this] {
      // The zero timer fires only when the event loop runs again, so the card arrives after the
      // search has returned and not in the middle of it.
      sim->InsertCard(SchulthessValueCardImage(1234, Currency::FromUnits(25)), TSmartCardType::SCT_SLE_4442);
    });
  };
  RunStartUp();
  // The insertion is recorded as a user action even though the card is not shown.
  EXPECT_EQ(UserActions(), std::vector<UA>({UA::uatProgramStarted, UA::uatCardInserted}));
  EXPECT_FALSE(dm->IgnoreCardEvents());
  EXPECT_FALSE(dm->TCardEventPush().Active());
  // The value frames do not claim that there is no card.
  const QString notShown =
      QStringLiteral("Eine Karte steckt im Kartenleser. Stecken Sie sie neu ein, um sie anzuzeigen.");
  EXPECT_EQ(main->FCAValueCard->PCardValue->text(), notShown);
  // The second frame is checked after the change to its page, so the text also has to survive the
  // page change.
  main->PCMain->setCurrentWidget(main->TSValueCard);
  EXPECT_EQ(main->FSimpleValueCard->PCardValue->text(), notShown);
}

TEST_F(StartUp, WithoutAReaderTheQuestionRepeatsUntilAReaderIsFound) {
  RecordDialogs();
  // With no device in the simulator the search finds nothing, and the question comes up.
  sim->Devices.clear();
  int asked = 0;
  dialogs->OnMessageBox = [&](const TShownBox &box) {
    // The text is compared first, so other boxes do not raise the count. At the first question
    // asked becomes 1 and nothing happens; at the second it becomes 2 and the device is added
    // before the answer goes back to the program.
    if (box.Text == NoReaderQuestion && ++asked == 2) {
      // The operator plugs a reader in before the second OK.
      sim->Devices = {{QStringLiteral("Simulator"), CardReaderCapMifare}};
      sim->ForgetReaderList();
    }
  };
  RunStartUp();
  // Two questions and not three: the search after the second OK finds the new device.
  EXPECT_EQ(Boxes(), QStringList({NoReaderQuestion, NoReaderQuestion}));
  EXPECT_EQ(dialogs->Boxes[0].Type, mtWarning);
  EXPECT_TRUE(dialogs->Boxes[0].Buttons == TMsgDlgButtons({mbOK, mbCancel}));
  EXPECT_TRUE(CardManager()->ReaderActive());
  EXPECT_TRUE(main->isVisible());
  // Only the first entry matters here. It shows that the login waited until the reader was open.
  EXPECT_EQ(trace.front(), QStringLiteral("login, reader open, tree 0"));
}

TEST_F(StartUp, CancelOnTheReaderQuestionEndsTheProgram) {
  RecordDialogs();
  sim->Devices.clear();
  // The answers are used in order: OK leads to another search and the second question, Cancel then
  // ends the start-up.
  dialogs->Answers = {mrOk, mrCancel};
  RunStartUp();
  EXPECT_EQ(Boxes(), QStringList({NoReaderQuestion, NoReaderQuestion}));
  EXPECT_FALSE(main->isVisible()) << "the main window is closed";
  EXPECT_TRUE(trace.isEmpty()) << "no login, no options: " << trace.join('\n').toStdString();
  // The start is recorded before the reader is found, and the end is recorded although nobody has
  // logged in.
  EXPECT_EQ(UserActions(), std::vector<UA>({UA::uatProgramStarted, UA::uatProgramEnded}));
  // isVisible() would be false in any case because the window is closed. isVisibleTo() asks
  // whether the pages would show if the window did, so it proves that the start-up never uncovered
  // them.
  EXPECT_FALSE(main->PCMain->isVisibleTo(main.get()));
}

TEST_F(StartUp, AFailedLoginEndsTheProgram) {
  RecordDialogs(false);
  RunStartUp();
  EXPECT_EQ(terminated, 1);
  // The fixture adds "terminate" to the trace, which shows that the program ends directly after
  // the refused login.
  EXPECT_EQ(trace, QStringList({QStringLiteral("login, reader open, tree 0"), QStringLiteral("terminate")}))
      << "neither the card tree nor the options follow";
  EXPECT_FALSE(main->PCMain->isVisibleTo(main.get()));
  EXPECT_FALSE(main->TStartUp.Active());
}

TEST_F(StartUp, ADatabaseThatCannotBeUsedEndsTheProgram) {
  RecordDialogs();
  // Something else sits where the database belongs.
  QFile foreign(GetCommonAppDataFolder(true) + QStringLiteral("Vorlan.db"));
  ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
  foreign.write(QByteArray(4096, 'x'));
  // Closing writes the buffered bytes out, so the start-up finds the whole foreign file.
  foreign.close();
  RunStartUp();
  // The number of requests to end is left open; what counts is that there is at least one,
  // together with the exit code below.
  EXPECT_GE(terminated, 1);
  EXPECT_EQ(main->ExitCode(), DatabaseFailureExitCode);
  ASSERT_EQ(dialogs->Boxes.size(), 1u) << Boxes().join('\n').toStdString();
  EXPECT_EQ(dialogs->Boxes[0].Type, mtError);
  // The trace may hold "terminate", so it is searched for login entries and not expected to be
  // empty.
  EXPECT_TRUE(trace.filter(QStringLiteral("login")).isEmpty());
  EXPECT_FALSE(CardManager()->ReaderActive()) << "the reader is not opened";
}

// An administrator sets the installation's card user for the machine; the
// start-up reads it, so the energy-card rules act.
TEST_F(StartUp, TheInstallationsCardUserIsReadFromTheMachineSettings) {
  const QString operatorNoTooSmall = QStringLiteral(
      "Die Betreibernummer 0 ist für Energie-Wertkarten nicht gültig. Stellen Sie in den Optionen eine "
      "Betreibernummer zwischen 1000 und 9999 ein.");
  // Each case gives the stored value and the card user expected from it. An unusable code such as
  // 1234 has to end like a missing value, in uUnknown.
  const struct {
    const char *Case;
    QVariant Stored; // invalid: no value
    TQXCardUser User;
  } cases[] = {{"no value", QVariant(), TQXCardUser::uUnknown},
               {"energy cards (key set 8)", 0x08AA, TQXCardUser::uUser8},
               {"Schulthess cards", 0x01AA, TQXCardUser::uSchulthess},
               {"a code no card user has", 1234, TQXCardUser::uUnknown}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Case);
    // Removes the value written by the case before; otherwise a case that stores nothing would
    // read its predecessor's.
    ClearRegistry();
    if (c.Stored.isValid())
      TQXRegIniFile(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS, false, true, GetAppRegKey(HKEY_LOCAL_MACHINE))
          .WriteInteger(QStringLiteral("Installation"), QStringLiteral("CardUser"), c.Stored.toInt());
    // The global settings outlive the window. Without the reset, the uSchulthess of the third case
    // could still stand when the fourth expects uUnknown.
    GlobalSettings().SetUser(TQXCardUser::uUnknown);
    main.reset();
    dm = std::make_unique<TDM>(*database);
    CreateMain();
    RecordDialogs();
    dialogs->Boxes.clear();
    RunStartUp();
    EXPECT_EQ(GlobalSettings().User(), c.User);
    const bool energy = c.User == TQXCardUser::uUser8;
    // The comparison works both ways: the box has to appear for uUser8 and has to be absent for
    // the three other cases.
    EXPECT_EQ(Boxes().contains(operatorNoTooSmall), energy) << Boxes().join('\n').toStdString();
    // At the top of the tree an energy installation adds no value cards.
    main->FCardAdministration->SelectCardByID(0, {});
    EXPECT_EQ(main->FCardAdministration->ANewValueCard->isEnabled(), !energy);
  }
}

// The current user's settings file is read before the program can show a
// message: its damage is told once the window is up, before the login.
class StartUpWithDamagedSettings : public StartUp {
protected:
  // The damaged file has to be in place before the settings are first read, so it is written in
  // the fixture's preparation step and not in the test body.
  void PrepareRegistry() override {
    QFile file(
        QDir(qEnvironmentVariable("QX_REGISTRY_DIR")).filePath(QStringLiteral("HKEY_CURRENT_USER.reg")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The damage is the section line, which lacks its closing bracket; the header and the value
    // line are well formed.
    file.write("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\MALTOREN AG\\Vorlan\n\"x\"=dword:00000001\n");
  }
};

TEST_F(StartUpWithDamagedSettings, TheDamageIsToldWhenTheWindowIsUp) {
  RecordDialogs();
  dialogs->OnMessageBox = [this](const TShownBox &) {
    trace << QStringLiteral("message, window %1")
                 .arg(main->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"));
  };
  RunStartUp();
  ASSERT_EQ(dialogs->Boxes.size(), 1u) << Boxes().join('\n').toStdString();
  EXPECT_EQ(dialogs->Boxes[0].Type, mtWarning);
  // The folder and the end of the backup's name differ from run to run, so only the fixed parts of
  // the message are compared.
  EXPECT_THAT(Boxes()[0].toStdString(),
              testing::AllOf(testing::StartsWith("Die Einstellungsdatei \""),
                             testing::HasSubstr("HKEY_CURRENT_USER.reg\" ist beschädigt"),
                             testing::HasSubstr("HKEY_CURRENT_USER.reg.damaged-")));
  ASSERT_FALSE(trace.isEmpty());
  // Being the first entry, the message came before the login, which would also have left a line in
  // the trace.
  EXPECT_EQ(trace[0], QStringLiteral("message, window shown"));
  EXPECT_EQ(terminated, 0);
}

TEST_F(StartUp, ClosingDeactivatesTheReaderLogsOutAndRecordsTheEnd) {
  RecordDialogs();
  // The three callbacks share this flag: Login sets it, LoggedIn reports it and Logout clears it.
  // They hold it by reference, so it has to live as long as the window may call them in this test.
  bool loggedIn = false;
  TMainDialogs dialogs;
  dialogs.Login = [&] { return loggedIn = true; };
  dialogs.LoggedIn = [&] { return loggedIn; };
  dialogs.Logout = [&] {
    trace << QStringLiteral("logout");
    loggedIn = false;
  };
  // Replaces the recording dialogs set above. The new Login writes nothing to the trace, which is
  // why "logout" is the only entry expected at the end.
  main->SetDialogs(dialogs);
  RunStartUp();
  ASSERT_TRUE(CardManager()->ReaderActive());
  main->close();
  EXPECT_FALSE(CardManager()->ReaderActive());
  EXPECT_EQ(trace, QStringList({QStringLiteral("logout")}));
  EXPECT_EQ(UserActions(), std::vector<UA>({UA::uatProgramStarted, UA::uatProgramEnded}));
}

// A load left open (its card pulled while it was written) is told after the
// login and again when the program closes.
TEST_F(StartUp, OpenLoadsAreToldAfterTheLoginAndWhenClosing) {
  RecordDialogs();
  RunStartUp();
  // The first start has created the tables. Its window is gone before the rows are written, so
  // only the next start can find them.
  main.reset();
  const QSqlDatabase data = database->Data();
  // The undecided status is what leaves this load open. The returned key ties the write record
  // below to this action.
  const qint64 action =
      InsertReturningKey(ApplicationTable(TableCardActions),
                         {{"DateStamp", QDateTime(QDate(2026, 3, 1), QTime(10, 15))},
                          {"Type", CardActionTypeCode(TCardActionType::catLoad)},
                          {"Card", 1},
                          {"CardStatus", CardActionStatusCode(TCardActionStatus::casUndecided)},
                          {"VorlandUnits", 20.0}},
                         data);
  // The expected line draws on both records: the date comes from the action, the card number and
  // the user's name from this one.
  InsertRow(ApplicationTable(TableCardWrites),
            {{"CardAction", action},
             {"CardClass", "TSchulthessValueCard"},
             {"CardNumber", "4711"},
             {"NewCardNumber", "4711"},
             {"ChipID", ""},
             {"Number", 4711},
             {"OldValue", "100000"},
             {"NewValue", "300000"},
             {"UserName", "anna"}},
            data);
  dm = std::make_unique<TDM>(*database);
  CreateMain();
  RecordDialogs();
  trace.clear();
  // Section -1 is the text after the last line break, so the introduction is dropped and only the
  // line about the load enters the trace.
  dialogs->OnMessageBox = [this](const TShownBox &box) { trace << box.Text.section(QLatin1Char('\n'), -1); };
  RunStartUp();
  const QString line =
      QStringLiteral("Karte 4711: Ladung von 20.00 CHF vom 01.03.2026 10:15 (Benutzer anna)");
  // The load follows the login entry, so the message waits until someone is logged in.
  EXPECT_EQ(trace, QStringList({QStringLiteral("login, reader open, tree 0"), line}));
  ASSERT_EQ(Boxes().size(), 1);
  EXPECT_TRUE(Boxes()[0].startsWith("Diese Ladungen und Löschungen sind noch ungeklärt"))
      << Boxes()[0].toStdString();
  main->close();
  // The boxes are not cleared in between, so the count rises from 1 to 2 and index 1 is the
  // message shown on closing.
  ASSERT_EQ(Boxes().size(), 2);
  EXPECT_TRUE(Boxes()[1].contains("nach dem nächsten Start")) << Boxes()[1].toStdString();
  EXPECT_TRUE(Boxes()[1].endsWith(line));
}

} // namespace
} // namespace qxtest
