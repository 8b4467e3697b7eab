// The main window around the start-up: its form state, the security settings
// reached with an administration card, the status-text stack in its pane, the
// report designer of Ctrl+R for an administrator.
#include "tests/app/shell/MainWindowFixture.h"

#include "app/controller/StatusText.h"
#include "app/database/GlobalSettings.h"
#include "cards/manager/QXCardManager.h"
#include "library/core/QXRegistry.h"
#include "library/core/ui/QXAbout.h"
#include "tests/support/QtPrinters.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>

#include <optional>

namespace qxtest {
namespace {

using UA = TUserActionType;

// A card of the vendor's family on an SLE 4442 chip whose type word (word 6) is `type`.
QByteArray CardOfType(quint16 type) {
  QByteArray memory(256, char(0xFF));
  memory[12] = char(type >> 8);
  memory[13] = char(type & 0xFF);
  return memory;
}

class MainWindow : public MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    TMainDialogs dialogs;
    dialogs.SecuritySettings = [this] {
      trace << QStringLiteral("security settings");
      GlobalSettings().SetSecurityMode(TSecurityMode::smMasterCard);
      GlobalSettings().SetAutoLogoffTime(5 * 60000);
      return mrOk;
    };
    main->SetDialogs(dialogs);
  }
};

TEST_F(MainWindow, IsTheProgramsWindowWithItsMinimumSize) {
  RunStartUp();
  EXPECT_EQ(main->windowTitle(), QStringLiteral("Vorlan"));
  EXPECT_EQ(main->minimumSize(), QSize(610, 450));
  EXPECT_EQ(main->objectName(), QStringLiteral("FMain"));
  EXPECT_TRUE(main->AESecuritySettings->isVisible()) << "offered once the login has applied the pages";
  EXPECT_FALSE(main->AEMasterSettings->isVisible()) << "no options dialog is set";
}

TEST_F(MainWindow, KeepsItsLayoutUnderFMain) {
  RunStartUp();
  main->resize(700, 520);
  main->close();
  main = std::make_unique<TFMain>();
  main->show();
  EXPECT_EQ(main->size(), QSize(700, 520));
  EXPECT_EQ(TQXRegIniFile(HKEY_CURRENT_USER, KEY_READ, true, false, GetAppRegKey(HKEY_CURRENT_USER))
                .ReadInteger(QStringLiteral("FMain"), QStringLiteral("Width"), 0),
            700);
}

TEST_F(MainWindow, AnAdministrationCardInTheReaderOpensTheSecuritySettings) {
  RunStartUp();
  // The main window is the active form once the about box has gone.
  if (TQXAbout *about = ExistingAboutBox())
    about->Form()->close();
  main->activateWindow();
  sim->InsertCard(CardOfType(1300), TSmartCardType::SCT_SLE_4442);
  // The dialog opens from the event loop once the controller has handled the card.
  ASSERT_TRUE(ProcessEventsUntil(
      [this] { return !dm->TCardEventPush().Active() && !dm->CardEventBusy() && !trace.isEmpty(); }));
  EXPECT_EQ(trace, QStringList({QStringLiteral("security settings")}));
  EXPECT_TRUE(dm->TAutoLogoff().Enabled()) << "auto-logoff in the administration-card mode";
  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join('\n').toStdString();
}

// The security settings open once the controller has handled the card, so
// that the key cards put in while they show are taken.
TEST_F(MainWindow, TheSecuritySettingsOfAnAdministrationCardTakeTheCardsPutInThen) {
  // Messages are processed where the program's application object processes them.
  struct TPumpingApplication : TQXDummyApplication {
    void ProcessMessages() override { QCoreApplication::processEvents(); }
  } application;
  RegisterApplication(&application);
  const auto registered = qScopeGuard([&] { UnregisterApplication(&application); });
  std::optional<bool> busyAtOpen;
  TMainDialogs dialogs;
  dialogs.SecuritySettings = [this, &busyAtOpen] {
    busyAtOpen = dm->CardEventBusy();
    return mrCancel;
  };
  main->SetDialogs(dialogs);
  RunStartUp();
  if (TQXAbout *about = ExistingAboutBox())
    about->Form()->close();
  main->activateWindow();
  sim->InsertCard(CardOfType(1300), TSmartCardType::SCT_SLE_4442);
  ASSERT_TRUE(ProcessEventsUntil([&] { return busyAtOpen.has_value(); }));
  EXPECT_FALSE(*busyAtOpen);
}

// An administration card put in while a modal window (a message) is in
// front opens the security settings once that window has closed.
TEST_F(MainWindow, AnAdministrationCardPutInUnderAMessageOpensTheSecuritySettingsAfterIt) {
  RunStartUp();
  if (TQXAbout *about = ExistingAboutBox())
    about->Form()->close();
  main->activateWindow();
  QDialog message(main.get());
  QTimer::singleShot(0, &message, [&] {
    sim->InsertCard(CardOfType(1300), TSmartCardType::SCT_SLE_4442);
    EXPECT_TRUE(ProcessEventsUntil([this] { return !dm->CardWorkBusy(); }));
    EXPECT_TRUE(trace.isEmpty()) << "not under the message";
    message.reject();
  });
  message.exec();
  ASSERT_TRUE(ProcessEventsUntil([this] { return !trace.isEmpty(); }));
  EXPECT_EQ(trace, QStringList({QStringLiteral("security settings")}));
  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join('\n').toStdString();
}

struct TSecurityCase {
  const char *Name;
  bool Reader;
  bool Card;
  quint16 Type;
  const char *Message; // the message shown, or none when the dialog opens
};

class SecuritySettingsAction : public MainWindow, public ::testing::WithParamInterface<TSecurityCase> {};

TEST_P(SecuritySettingsAction, NeedsAReaderAndAnAdministrationCard) {
  RunStartUp();
  const TSecurityCase &c = GetParam();
  if (c.Card)
    sim->InsertCard(CardOfType(c.Type), TSmartCardType::SCT_SLE_4442);
  ASSERT_TRUE(ProcessEventsUntil([this] { return !dm->TCardEventPush().Active() && !dm->CardEventBusy(); }));
  trace.clear();
  dialogs->Boxes.clear();
  if (!c.Reader)
    CardManager()->DeactivateReader();
  main->AESecuritySettings->trigger();
  if (c.Message) {
    EXPECT_EQ(Boxes(), QStringList({QString::fromUtf8(c.Message)}));
    EXPECT_TRUE(trace.isEmpty());
  } else {
    EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join('\n').toStdString();
    EXPECT_EQ(trace, QStringList({QStringLiteral("security settings")}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SecuritySettingsAction,
    ::testing::Values(
        TSecurityCase{"AdministrationCard", true, true, 1300, nullptr},
        TSecurityCase{
            "NoReader", false, true, 1300,
            "Es ist kein Kartenleser angeschlossen. Für diese Funktion wird ein Kartenleser benötigt!"},
        TSecurityCase{"NoCard", true, false, 0, "Keine Karte gefunden. Bitte Karte einstecken."},
        TSecurityCase{"KeyCard", true, true, 5119, "Keine Verwaltungskarte in der Station!"}),
    [](const ::testing::TestParamInfo<TSecurityCase> &info) { return std::string(info.param.Name); });

// The type word is word 6 on every SLE chip and word 0 on others, as the card logon reads it.
TEST_F(MainWindow, AnAdministrationCardOnEverySleChipOpensTheSecuritySettings) {
  RunStartUp();
  const struct {
    TSmartCardType Chip;
    int Word; // the card-type word
  } cards[] = {{TSmartCardType::SCT_SLE_4442, 6},
               {TSmartCardType::SCT_SLE_4432, 6},
               {TSmartCardType::SCT_SLE_4428, 6},
               {TSmartCardType::SCT_I2C_2K, 0}};
  for (const auto &card : cards) {
    SCOPED_TRACE(int(card.Chip));
    QByteArray memory(256, char(0xFF));
    memory[2 * card.Word] = char(1300 >> 8);
    memory[2 * card.Word + 1] = char(1300 & 0xFF);
    sim->InsertCard(memory, card.Chip);
    ASSERT_TRUE(
        ProcessEventsUntil([this] { return !dm->TCardEventPush().Active() && !dm->CardEventBusy(); }));
    trace.clear();
    dialogs->Boxes.clear();
    main->AESecuritySettings->trigger();
    EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join('\n').toStdString();
    EXPECT_EQ(trace, QStringList({QStringLiteral("security settings")}));
    sim->RemoveCard();
    ASSERT_TRUE(ProcessEventsUntil([this] { return !dm->TCardEventPull().Active(); }));
  }
}

// A card put in while another program is active brings the window to the front as it was.
TEST_F(MainWindow, ComingToTheFrontKeepsAMaximisedWindowMaximised) {
  RunStartUp();
  main->showMaximized();
  main->BringToFront();
  EXPECT_TRUE(main->isMaximized());
  EXPECT_TRUE(main->isVisible());

  main->showMinimized();
  main->BringToFront();
  EXPECT_FALSE(main->isMinimized());
  EXPECT_TRUE(main->isMaximized()) << "a minimised maximised window comes back maximised";

  main->showNormal();
  main->hide();
  main->BringToFront();
  EXPECT_TRUE(main->isVisible());
  EXPECT_FALSE(main->isMaximized());
}

TEST_F(MainWindow, ShowsTheStatusTextsAndTheProgress) {
  RunStartUp();
  PushStatus(QStringLiteral("Karte wird gelesen..."));
  EXPECT_EQ(main->SP->text(), QStringLiteral("Karte wird gelesen..."));
  PopStatus();
  EXPECT_TRUE(main->SP->text().isEmpty());
  main->SetProgress(8, 3);
  EXPECT_EQ(main->PB->maximum(), 8);
  EXPECT_EQ(main->PB->value(), 3);
  main->SetProgress(0, 0);
  EXPECT_EQ(main->PB->value(), 0);
}

} // namespace
} // namespace qxtest

namespace qxtest {
namespace {

struct TReportConfigurationCase {
  const char *Name;
  bool Administrator;   // the forced login gives an administrator
  bool LoginAfterwards; // the normal login afterwards succeeds
  bool Designer;        // the designer opens
};

class ReportConfiguration : public MainWindowTest,
                            public ::testing::WithParamInterface<TReportConfigurationCase> {};

TEST_P(ReportConfiguration, OpensTheDesignerForAnAdministratorOnly) {
  const TReportConfigurationCase &c = GetParam();
  TMainDialogs dialogs;
  dialogs.ForcedLogin = [&](const std::function<void()> &forAdministrator) {
    trace << QStringLiteral("forced login");
    if (c.Administrator)
      forAdministrator();
    return c.LoginAfterwards;
  };
  main->SetDialogs(dialogs);
  RunStartUp();
  QGuiApplication::clipboard()->clear();
  // The designer is modal: it is closed as soon as it shows.
  QString designer;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (QWidget *modal = QApplication::activeModalWidget()) {
      designer = modal->metaObject()->className();
      modal->close();
    }
  });
  closer.start(20);
  ASSERT_TRUE(main->AHReportConfiguration->isEnabled());
  main->AHReportConfiguration->trigger();
  EXPECT_EQ(trace.count(QStringLiteral("forced login")), 1);
  EXPECT_EQ(!designer.isEmpty(), c.Designer) << designer.toStdString();
  EXPECT_EQ(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("Resources")), c.Designer)
      << "the report names and variables for the designer";
  EXPECT_EQ(terminated, c.LoginAfterwards ? 0 : 1) << "a failed login afterwards ends the program";
}

INSTANTIATE_TEST_SUITE_P(Cases, ReportConfiguration,
                         ::testing::Values(TReportConfigurationCase{"Administrator", true, true, true},
                                           TReportConfigurationCase{"OtherUser", false, true, false},
                                           TReportConfigurationCase{"LoginFailsAfterwards", false, false,
                                                                    false}),
                         [](const ::testing::TestParamInfo<TReportConfigurationCase> &info) {
                           return std::string(info.param.Name);
                         });

} // namespace
} // namespace qxtest
