#pragma once

// The controller on a fresh data database (SQLite and PostgreSQL) and a
// simulated reader under the card manager, with the value-card families
// registered and the windows around it replaced by the doubles.
#include "app/controller/DataModule.h"
#include "app/database/GlobalSettings.h"
#include "cards/manager/CardManagerServices.h"
#include "cards/manager/QXCardManager.h"
#include "library/core/QXService.h"
#include "readers/facade/CardReaderServices.h"
#include "tests/app/CodeTablePrinters.h"
#include "tests/app/controller/ControllerDoubles.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeDialogService.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/SimulatedCardReader.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/ValuePrinters.h"

#include <QLocale>

namespace qxtest {

// A value-card class on a chip.
struct TCardKind {
  const char *Name;
  const TSmartCardClass *Class;
  TSmartCardType Chip;
  // A descendant admitted for its class, taking the same road.
  bool Descendant = false;
};

// The value-card classes the controller handles, on the chips they are tested on.
const std::vector<TCardKind> &HandledValueCards();

// The handled kind of that name.
const TCardKind &HandledValueCard(const char *name);

// A card of the class on its chip: defaults, header codes and the card number
// (the serial number on Mifare chips); `adjust` changes it further.
QByteArray CardImage(const TCardKind &kind, int number,
                     const std::function<void(TCustomNordivCard &)> &adjust = {});

// A value card of the class: header codes and defaults, the number the card
// administration knows it by (header or Mifare serial number; the customer
// number of an energy card) and the value. `bigValueCard` makes an energy card big.
// `adjust` changes the card further before the value is set.
QByteArray ValueCardImage(const TCardKind &kind, int number, Currency value, bool bigValueCard = false,
                          const std::function<void(TCustomNordivCard &)> &adjust = {});

// The card object of an image, to look at what a card holds.
std::unique_ptr<TCustomMemoryCard> CardOfImage(const TCardKind &kind, const QByteArray &image);

class ControllerTest : public DatabaseTest {
protected:
  void SetUp() override;
  void TearDown() override;

  // The program ended and started again: a new controller on the same
  // database and reader, nothing selected in the card administration.
  void Restart();
  // Puts the card in the reader and lets the controller handle it.
  void Insert(const TCardKind &kind, const QByteArray &image);
  void Pull();
  // Runs the event loop until the controller is idle (no timer pending).
  void Settle();

  // A value-card row with the number under the root group of the series; its PK.
  int AddRow(int cardNumber, TCardSeries series = TCardSeries::srSeries1);
  int RootGroup(TCardSeries series);

  // Rows written since the test began, oldest first.
  struct TUserActionRow {
    TUserActionType Type;
    QString Notes;
    int Card;
  };
  std::vector<TUserActionRow> UserActions();
  struct TCardActionRow {
    int PK;
    TCardActionType Type;
    int User;
    int Card;
    TCardActionStatus Status;
    double Units;
  };
  std::vector<TCardActionRow> CardActions();
  // The user actions of that type.
  int CountUserActions(TUserActionType type);

  // What the card in the reader holds now.
  std::unique_ptr<TCustomMemoryCard> CardInReader(const TCardKind &kind) {
    return CardOfImage(kind, sim->Memory);
  }
  std::vector<Currency> ValuesInReader(const TCardKind &kind);
  // The dialog texts shown so far.
  QStringList Texts() const;

  std::shared_ptr<TFakeDialogService> dialogs;
  std::unique_ptr<FakeClock> clock;
  // The installation's settings and the reader and card manager's services,
  // as the program's root holds them.
  TQXOwnedService<TGlobalSettings> globalSettings;
  std::unique_ptr<TCardReaderServices> readers;
  std::unique_ptr<TCardManagerServices> cards;
  std::unique_ptr<TDMDB> database;
  std::unique_ptr<TDM> dm;
  std::unique_ptr<TFakeCardAdministration> administration;
  TFakeMainWindow window;
  TFakeLogonDialogs logon;
  TFakeReceiptPrinter printer;
  TSimulatedCardReader *sim = nullptr;
  TQXCardManager *manager = nullptr;

  // What the value frame read when the main window showed the card.
  struct {
    int Count = 0;
    bool Ok = false;
    Currency Value;
    int Number = 0;
    bool Inconsistent = false;
  } shown;

private:
  void StartController();

  QLocale m_SavedLocale;
};

} // namespace qxtest
