#pragma once

// The logon dialogs and the security settings on the controller, with a
// simulated reader under the card manager: a main window double whose active
// form is the active modal dialog, and cards whose header carries a type code
// (and a key-card number) on the chip of the test's choice.
#include "app/controller/DataModule.h"
#include "app/database/GlobalSettings.h"
#include "app/dialogs/CardLogon.h"
#include "app/dialogs/LogonDialogs.h"
#include "app/dialogs/SecuritySettings.h"
#include "app/dialogs/UserLogon.h"
#include "cards/manager/CardManagerServices.h"
#include "cards/manager/QXCardManager.h"
#include "readers/facade/CardReaderServices.h"
#include "tests/app/controller/ControllerDoubles.h"
#include "tests/app/dialogs/DialogsFixture.h"
#include "tests/support/SimulatedCardReader.h"

#include <QApplication>

namespace qxtest {

// The main window as the controller asks it: the active modal dialog decides the form.
class TLogonMainWindow : public TFakeMainWindow {
public:
  TActiveForm ActiveForm() const override {
    const QWidget *modal = QApplication::activeModalWidget();
    return modal ? TLogonDialogs::FormOf(modal) : TActiveForm::afMain;
  }
};

// A card with the type code in its header: words 6 (SLE chips) or 0; the
// key-card number a * 1000 + b in the words 4 and 5.
inline QByteArray CodedCard(quint16 typeCode, TSmartCardType chip = TSmartCardType::SCT_SLE_4442, int a = 0,
                            int b = 0) {
  QByteArray image(256, '\0');
  const auto word = [&](int address, int value) {
    image[address] = char(value >> 8);
    image[address + 1] = char(value);
  };
  word(HasSLEHeaderChip(chip) ? 12 : 0, typeCode);
  word(8, a);
  word(10, b);
  return image;
}

class LogonTest : public DialogsTest {
protected:
  void SetUp() override {
    DialogsTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    saved = GlobalSettings().SecurityMode();
    savedTime = GlobalSettings().AutoLogoffTime();
    dm = std::make_unique<TDM>(*database);
    dm->TCardEventPush().SetInterval(1);
    dm->TCardEventPull().SetInterval(1);
    dm->SetMainWindow(&window);
    userLogon = std::make_unique<TFUserLogon>(*dm, *database);
    cardLogon = std::make_unique<TFCardLogon>(*dm, *database);
    securitySettings = std::make_unique<TFSecuritySettings>(*dm, *database);
    logonDialogs = std::make_unique<TLogonDialogs>(*userLogon, *cardLogon, *securitySettings);
    dm->SetLogonDialogs(logonDialogs.get());

    readers = std::make_unique<TCardReaderServices>();
    RegisterSimulatedCardReader();
    CardReader()->InstantiateReaders();
    for (TCustomQXCardReader *reader : CardReaderInstances())
      if (auto *found = dynamic_cast<TSimulatedCardReader *>(reader))
        sim = found;
    ASSERT_NE(sim, nullptr);
    sim->Devices = devices;
    cards = std::make_unique<TCardManagerServices>(*readers);
    manager = CardManager();
    TDM *controller = dm.get();
    ASSERT_TRUE(manager->Initialize(
        {}, false, 0, 0, {}, [controller](TObject *sender) { controller->CardTerminal1CardRemoved(sender); },
        {}, [controller](TObject *sender) { controller->CardTerminal1CardInserted(sender); }));
  }
  void TearDown() override {
    if (IsSkipped()) {
      DialogsTest::TearDown();
      return;
    }
    cards.reset();
    readers.reset();
    logonDialogs.reset();
    securitySettings.reset();
    cardLogon.reset();
    userLogon.reset();
    dm.reset();
    GlobalSettings().SetSecurityMode(saved);
    GlobalSettings().SetAutoLogoffTime(savedTime);
    DialogsTest::TearDown();
  }

  // Puts the card in the reader and lets the controller handle it.
  void Insert(const QByteArray &image, TSmartCardType chip = TSmartCardType::SCT_SLE_4442) {
    sim->InsertCard(image, chip);
    Settle();
  }
  void Pull() {
    sim->RemoveCard();
    Settle();
  }
  // Runs the event loop until the controller has handled the card events.
  void Settle() {
    EXPECT_TRUE(WaitUntil([&] { return !dm->TCardEventPush().Active() && !dm->TCardEventPull().Active(); }));
  }
  // The "Benutzer angemeldet" rows with their user.
  QStringList LogonRows() {
    QStringList rows;
    QSqlQuery query = ExecSQL(Db(), QStringLiteral(R"(SELECT "Notes" FROM "UserActions" WHERE "Type" = ?)"),
                              {UserActionTypeCode(TUserActionType::uatUserLoggedOn)});
    while (query.next())
      rows << query.value(0).toString();
    return rows;
  }

  TSecurityMode saved = TSecurityMode::smNone;
  int savedTime = 0;
  std::unique_ptr<TDM> dm;
  TLogonMainWindow window;
  std::unique_ptr<TFUserLogon> userLogon;
  std::unique_ptr<TFCardLogon> cardLogon;
  std::unique_ptr<TFSecuritySettings> securitySettings;
  std::unique_ptr<TLogonDialogs> logonDialogs;
  // The devices of the simulated reader, the first one chosen.
  std::vector<TSimulatedDevice> devices = {{QStringLiteral("Simulator"), 0}};
  // The reader and card manager's services, as the program's root holds them.
  std::unique_ptr<TCardReaderServices> readers;
  std::unique_ptr<TCardManagerServices> cards;
  TSimulatedCardReader *sim = nullptr;
  TQXCardManager *manager = nullptr;
};

} // namespace qxtest
