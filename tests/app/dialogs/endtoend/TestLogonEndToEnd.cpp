// Administration and key cards through the private pcscd that scripts/test
// starts, the Omnikey reader and a virtual SLE 4442: the administration card
// opens the security settings, a key card is registered there and then logs
// its user on at the start; an unregistered key card is refused.
#include "app/controller/DataModule.h"
#include "app/database/DataBaseRows.h"
#include "app/database/GlobalSettings.h"
#include "app/database/UCSTables.h"
#include "app/dialogs/CardLogon.h"
#include "app/dialogs/LogonDialogs.h"
#include "app/dialogs/SecuritySettings.h"
#include "app/dialogs/UserLogon.h"
#include "library/core/QXService.h"
#include "tests/app/controller/ControllerDoubles.h"
#include "tests/library/core/ui/UiTestSupport.h"
#include "tests/readers/omnikey/OKCardManagerFixture.h"
#include "tests/support/TestDatabase.h"
#include "tools/virtualcard/VirtualSle4442Card.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QUuid>

namespace {

using qxtest::WhenModalOpens;
using virtualcard::VirtualSle4442Card;

// The main window: the active modal dialog decides the active form, and the
// security settings of an administration card open from the event loop, after
// the controller has handled the card.
class TMainWindow : public qxtest::TFakeMainWindow {
public:
  TFSecuritySettings *SecuritySettings = nullptr;
  int Confirmed = 0;

  TActiveForm ActiveForm() const override {
    const QWidget *modal = QApplication::activeModalWidget();
    return modal ? TLogonDialogs::FormOf(modal) : TActiveForm::afMain;
  }
  void ExecuteSecuritySettings() override {
    TFakeMainWindow::ExecuteSecuritySettings();
    QTimer::singleShot(0, [this] { Confirmed += SecuritySettings->exec() == QDialog::Accepted ? 1 : 0; });
  }
};

// A virtual SLE 4442 whose header carries the type code; a key card carries
// its number a * 1000 + b in the words 4 and 5.
std::unique_ptr<VirtualSle4442Card> Card(quint16 typeCode, quint16 a = 0, quint16 b = 0) {
  auto chip = std::make_unique<VirtualSle4442Card>();
  QByteArray words;
  for (quint16 value : {a, b, typeCode})
    words.append(char(value >> 8)).append(char(value));
  chip->SetMemory(8, words);
  return chip;
}

class LogonEndToEnd : public oktest::OKCardManagerEndToEnd {
protected:
  void SetUp() override {
    m_GlobalSettings.Install(QXCreate<TGlobalSettings>());
    OKCardManagerEndToEnd::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    m_SavedMode = GlobalSettings().SecurityMode();
    m_Db = std::make_unique<qxtest::TestDatabase>(qxtest::TestDriver::SQLite);
    ASSERT_TRUE(m_Db->Connection().isOpen());
    ReorganiseTables(m_Db->Connection(), QStringLiteral("3.0.0.0"));
    ASSERT_TRUE(HandleUCSTables(m_Db->Connection(), {}, TPasswordCost::Minimum()));
    ProgramUserSecurity(m_Db->Connection(), TPasswordCost::Minimum())
        .AddUser(QStringLiteral("anna"), QStringLiteral("Anna"), QStringLiteral("geheim"), false);
    const QString connection = QStringLiteral("logon-") + QUuid::createUuid().toString(QUuid::Id128);
    ASSERT_TRUE(QSqlDatabase::cloneDatabase(m_Db->Connection(), connection).open());
    m_Database = std::make_unique<TDMDB>(connection);
    m_Database->SetConnectGate(false);
    m_DM = std::make_unique<TDM>(*m_Database);
    m_UserLogon = std::make_unique<TFUserLogon>(*m_DM, *m_Database);
    m_CardLogon = std::make_unique<TFCardLogon>(*m_DM, *m_Database);
    m_SecuritySettings = std::make_unique<TFSecuritySettings>(*m_DM, *m_Database);
    m_LogonDialogs = std::make_unique<TLogonDialogs>(*m_UserLogon, *m_CardLogon, *m_SecuritySettings);
    m_Window.SecuritySettings = m_SecuritySettings.get();
    m_DM->SetMainWindow(&m_Window);
    m_DM->SetLogonDialogs(m_LogonDialogs.get());

    // The program block binds the controller's handlers to the card manager.
    TDM *dm = m_DM.get();
    const auto chain = [](TNotifyEvent first, std::function<void(TObject *)> then) {
      return [first, then](TObject *sender) {
        first(sender);
        then(sender);
      };
    };
    m_Manager->OnCardInserted =
        chain(m_Manager->OnCardInserted, [dm](TObject *sender) { dm->CardTerminal1CardInserted(sender); });
    m_Manager->OnCardRemoved =
        chain(m_Manager->OnCardRemoved, [dm](TObject *sender) { dm->CardTerminal1CardRemoved(sender); });
  }

  void TearDown() override {
    OKCardManagerEndToEnd::TearDown();
    m_LogonDialogs.reset();
    m_SecuritySettings.reset();
    m_CardLogon.reset();
    m_UserLogon.reset();
    m_DM.reset();
    m_Database.reset();
    m_Db.reset();
    GlobalSettings().SetSecurityMode(m_SavedMode);
  }

  // Puts the card in and lets the controller handle it.
  void Present(VirtualSle4442Card &card) {
    ASSERT_NO_FATAL_FAILURE(Insert(card));
    Settle();
  }
  void Pull() {
    ASSERT_NO_FATAL_FAILURE(Remove());
    Settle();
  }
  void Settle() {
    EXPECT_TRUE(pcscfake::ProcessEventsUntil(
        [&] { return !m_DM->TCardEventPush().Active() && !m_DM->TCardEventPull().Active(); }));
  }
  QStringList Messages() const {
    QStringList texts;
    for (const qxtest::TShownBox &box : m_Dialogs->Boxes)
      texts << box.Text;
    return texts;
  }
  QVariantList Row(const QString &sql) {
    QSqlQuery query = ExecSQL(m_Db->Connection(), sql);
    QVariantList row;
    if (query.next())
      for (int i = 0; i < query.record().count(); ++i)
        row << query.value(i);
    return row;
  }

  // The installation's settings, as the program's root holds them.
  TQXOwnedService<TGlobalSettings> m_GlobalSettings;
  TSecurityMode m_SavedMode = TSecurityMode::smNone;
  std::unique_ptr<qxtest::TestDatabase> m_Db;
  std::unique_ptr<TDMDB> m_Database;
  std::unique_ptr<TDM> m_DM;
  std::unique_ptr<TFUserLogon> m_UserLogon;
  std::unique_ptr<TFCardLogon> m_CardLogon;
  std::unique_ptr<TFSecuritySettings> m_SecuritySettings;
  std::unique_ptr<TLogonDialogs> m_LogonDialogs;
  TMainWindow m_Window;
};

TEST_F(LogonEndToEnd, AnAdministrationCardOpensTheSecuritySettingsWhereAKeyCardIsRegistered) {
  const auto administration = Card(1300);
  const auto key = Card(5119, 4, 2);
  bool shown = false;
  QStringList texts;
  WhenModalOpens<TFSecuritySettings>([&](TFSecuritySettings *dialog) {
    shown = true;
    dialog->RBAppStart[2]->click(); // "Mit Key Card"
    dialog->PCEnergyKey->setCurrentIndex(1);
    // The administration card is still in the reader: the button refuses it.
    dialog->BBAddIdentity->click();
    texts = Messages();
    m_Dialogs->Boxes.clear();
    Pull();
    // The controller registers a key card put in while the dialog is active.
    Present(*key);
    QAbstractItemModel *grid = dialog->DBGIdentity->model();
    EXPECT_EQ(grid->rowCount(), 1);
    grid->setData(grid->index(0, 3), QStringLiteral("anna"));
    dialog->BOK->click();
  });
  ASSERT_NO_FATAL_FAILURE(Present(*administration));
  EXPECT_TRUE(pcscfake::ProcessEventsUntil([&] { return m_Window.Confirmed == 1; }));
  EXPECT_TRUE(shown);
  EXPECT_EQ(texts, QStringList({"Falsche oder unbekannte Karte gefunden [1300]."}));
  EXPECT_TRUE(Messages().isEmpty()) << Messages().join('|').toStdString();
  EXPECT_EQ(GlobalSettings().SecurityMode(), TSecurityMode::smKeyCard);
  EXPECT_EQ(Row(QStringLiteral(R"(SELECT COUNT(*), MIN("CardNo"), MIN("UserName") FROM "Users")")),
            QVariantList({1, 4002, QStringLiteral("anna")}));
  EXPECT_EQ(key->ErrorCounter(), 0x07) << "no PSC was presented";
}

TEST_F(LogonEndToEnd, ARegisteredKeyCardLogsItsUserOnAtTheStart) {
  const qint64 row = InsertReturningKey(ApplicationTable(TableUsers),
                                        {{QStringLiteral("Status"), 0},
                                         {QStringLiteral("CardNo"), 4002},
                                         {QStringLiteral("Description"), QStringLiteral("Annas Karte")},
                                         {QStringLiteral("UserName"), QStringLiteral("anna")}},
                                        m_Db->Connection());
  GlobalSettings().SetSecurityMode(TSecurityMode::smKeyCard);
  const auto key = Card(5119, 4, 2);
  // The start-up lets the event of the card already in the reader pass.
  m_DM->SetIgnoreCardEvents(true);
  ASSERT_NO_FATAL_FAILURE(Present(*key));
  EXPECT_EQ(m_CardLogon->ShowModal(), mrOk);
  EXPECT_EQ(m_DM->UserID(), int(row));

  TUserSecurityFrontEnd users(*m_Database, TPasswordCost::Minimum(), nullptr);
  users.OnLogin = [this](TLoginRequest &request) { return m_UserLogon->Execute(request); };
  ASSERT_TRUE(users.Login());
  EXPECT_EQ(users.CurrentUser(), "anna");
  EXPECT_TRUE(Messages().isEmpty()) << Messages().join('|').toStdString();
  EXPECT_EQ(Row(QStringLiteral(R"(SELECT COUNT(*) FROM "UCS_LOGIN_TRACE")")), QVariantList{1});
}

TEST_F(LogonEndToEnd, AnUnregisteredKeyCardIsRefused) {
  GlobalSettings().SetSecurityMode(TSecurityMode::smKeyCard);
  const auto key = Card(5119, 4, 3);
  bool stillShown = false;
  WhenModalOpens<TFCardLogon>([&](TFCardLogon *dialog) {
    Present(*key);
    stillShown = dialog->isVisible();
    dialog->SBCancel->click();
  });
  EXPECT_EQ(m_CardLogon->ShowModal(), mrCancel);
  EXPECT_TRUE(stillShown);
  EXPECT_EQ(Messages(), QStringList({"Karte ist nicht registriert!"}));
  EXPECT_EQ(m_DM->UserID(), 0);
}

} // namespace
