// The start modes saved by the security settings, at the start of the main
// window with the real logon dialogs and the user security: without
// restriction, with an administration card, with a key card.
#include "tests/app/shell/MainWindowFixture.h"

#include "app/database/DataBaseRows.h"
#include "app/database/DataBaseTables.h"
#include "app/database/GlobalSettings.h"
#include "app/database/SettingsRows.h"
#include "app/dialogs/CardLogon.h"
#include "app/dialogs/LogonDialogs.h"
#include "app/dialogs/SecuritySettings.h"
#include "app/dialogs/UserLogon.h"
#include "app/dialogs/UserSecurityFrontEnd.h"
#include "tests/library/core/ui/UiTestSupport.h"

#include <QLineEdit>
#include <QPushButton>

namespace qxtest {
namespace {

// The initial password of the administrator 'master'.
const QString MasterPassword = QStringLiteral("Tamvik58");

// A card of the vendor's family on an SLE 4442 chip: the type word (word 6)
// and the key-card number a * 1000 + b (words 4 and 5).
QByteArray CardOfType(quint16 type, quint16 a = 0, quint16 b = 0) {
  QByteArray memory(256, '\0');
  const auto word = [&memory](int address, quint16 value) {
    memory[address] = char(value >> 8);
    memory[address + 1] = char(value);
  };
  word(8, a);
  word(10, b);
  word(12, type);
  return memory;
}

class StartModes : public MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // A first start builds the database; the modes are saved into it.
    TMainDialogs first;
    first.MasterSettings = [](int) { return mrOk; };
    main->SetDialogs(std::move(first));
    RunStartUp();
    main.reset();
    trace.clear();
  }
  void TearDown() override {
    main.reset();
    if (dm)
      dm->SetLogonDialogs(nullptr);
    logonDialogs.reset();
    cardLogon.reset();
    userLogon.reset();
    securitySettings.reset();
    users.reset();
    GlobalSettings().SetSecurityMode(TSecurityMode::smNone);
    MainWindowTest::TearDown();
  }

  // Saves the mode into the database, then starts the program again with the
  // logon dialogs wired as the program block wires them.
  void StartIn(TSecurityMode mode) {
    GlobalSettings().SetSecurityMode(mode);
    ASSERT_TRUE(SaveSettings(GlobalSettings(), database->Data()));
    GlobalSettings().SetSecurityMode(TSecurityMode::smNone);
    dm = std::make_unique<TDM>(*database);
    main = std::make_unique<TFMain>();
    main->OnTerminate = [this] { ++terminated; };
    main->CheckOptions.PasswordCost = TPasswordCost::Minimum();
    main->SetModules({database, dm.get(), progress.get()});
    users = std::make_unique<TUserSecurityFrontEnd>(*database, TPasswordCost::Minimum(), nullptr);
    userLogon = std::make_unique<TFUserLogon>(*dm, *database);
    cardLogon = std::make_unique<TFCardLogon>(*dm, *database);
    securitySettings = std::make_unique<TFSecuritySettings>(*dm, *database);
    logonDialogs = std::make_unique<TLogonDialogs>(*userLogon, *cardLogon, *securitySettings);
    dm->SetLogonDialogs(logonDialogs.get());
    users->OnLogin = [this](TLoginRequest &request) {
      trace << QStringLiteral("login request");
      return TModalResult(userLogon->Execute(request));
    };
    TMainDialogs dialogs;
    dialogs.CardLogon = [this] {
      trace << QStringLiteral("card logon");
      return cardLogon->ShowModal();
    };
    dialogs.Login = [this] { return users->Login(); };
    dialogs.Logout = [this] { users->Logout(); };
    dialogs.LoggedIn = [this] { return users->LoggedIn(); };
    main->SetDialogs(std::move(dialogs));
    RunStartUp();
  }
  // Answers the login dialog with the administrator's name and password.
  void AnswerLoginAsMaster() {
    WhenModalOpens<TFUserLogon>([this](TFUserLogon *dialog) {
      trace << QStringLiteral("login dialog");
      dialog->EUser->setText(QStringLiteral("master"));
      dialog->EPassword->setText(MasterPassword);
      dialog->BOK->click();
    });
  }

  std::unique_ptr<TUserSecurityFrontEnd> users;
  std::unique_ptr<TFUserLogon> userLogon;
  std::unique_ptr<TFCardLogon> cardLogon;
  std::unique_ptr<TFSecuritySettings> securitySettings;
  std::unique_ptr<TLogonDialogs> logonDialogs;
};

TEST_F(StartModes, UnrestrictedAsksOnlyForTheLogin) {
  AnswerLoginAsMaster();
  StartIn(TSecurityMode::smNone);
  EXPECT_EQ(trace, QStringList({"login request", "login dialog"}));
  EXPECT_EQ(users->CurrentUser(), "master");
  EXPECT_EQ(terminated, 0);
}

TEST_F(StartModes, AnAdministrationCardInTheReaderPassesTheCardLogon) {
  sim->InsertCard(CardOfType(1300), TSmartCardType::SCT_SLE_4442);
  AnswerLoginAsMaster();
  StartIn(TSecurityMode::smMasterCard);
  EXPECT_EQ(trace, QStringList({"card logon", "login request", "login dialog"}));
  EXPECT_EQ(dm->UserID(), 0);
  EXPECT_EQ(users->CurrentUser(), "master");
  EXPECT_EQ(terminated, 0);
  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join('\n').toStdString();
}

TEST_F(StartModes, ARegisteredKeyCardLogsItsUserOnWithoutAPassword) {
  const qint64 row = InsertReturningKey(ApplicationTable(TableUsers),
                                        {{QStringLiteral("Status"), 0},
                                         {QStringLiteral("CardNo"), 4002},
                                         {QStringLiteral("UserName"), QStringLiteral("master")}},
                                        database->Data());
  sim->InsertCard(CardOfType(5119, 4, 2), TSmartCardType::SCT_SLE_4442);
  StartIn(TSecurityMode::smKeyCard);
  EXPECT_EQ(trace, QStringList({"card logon", "login request"})) << "no dialog shows";
  EXPECT_EQ(dm->UserID(), int(row));
  EXPECT_EQ(users->CurrentUser(), "master");
  EXPECT_EQ(terminated, 0);
  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join('\n').toStdString();
}

TEST_F(StartModes, WithoutACardTheCardLogonWaitsAndCancelEndsTheProgram) {
  WhenModalOpens<TFCardLogon>([this](TFCardLogon *dialog) {
    trace << QStringLiteral("waits");
    dialog->SBCancel->click();
  });
  StartIn(TSecurityMode::smKeyCard);
  EXPECT_EQ(trace, QStringList({"card logon", "waits"})) << "no login follows";
  EXPECT_EQ(terminated, 1);
  EXPECT_FALSE(users->LoggedIn());
}

} // namespace
} // namespace qxtest
