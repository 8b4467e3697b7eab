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

// Puts the card in the simulated reader, with the keys of its key set on a
// Mifare chip. A Mifare chip reports `uid` (its keys derived from it), by
// default the serial number its image carries.
void PutCard(TSimulatedCardReader &reader, const TCardKind &kind, const QByteArray &image,
             const QByteArray &uid = {});

// Another workstation on the test's database: a controller of its own on a
// connection of its own, with a simulated reader and a card manager of its
// own, installed over the test's own while it lives. Make and free it within
// one scope of the test's workstation (e.g. inside one of its reader commands).
class TOtherWorkstation {
public:
  explicit TOtherWorkstation(const QSqlDatabase &database);
  ~TOtherWorkstation();
  TOtherWorkstation(const TOtherWorkstation &) = delete;
  TOtherWorkstation &operator=(const TOtherWorkstation &) = delete;

  // Puts the card in its reader and reads it as the value frame does; the
  // value read, or -1 when the read failed.
  Currency Read(const TCardKind &kind, const QByteArray &image);
  // Loads the card in its reader, booked on the row.
  void Load(int row, Currency amount);
  // What its reader's card holds now.
  QByteArray Memory() const;

  TFakeReceiptPrinter Printer;

private:
  std::unique_ptr<TCardReaderServices> m_Readers;
  std::unique_ptr<TCardManagerServices> m_Cards;
  std::unique_ptr<TDMDB> m_Database;
  std::unique_ptr<TFakeCardAdministration> m_Administration;
  TFakeMainWindow m_Window;
  std::unique_ptr<TDM> m_DM;
  TSimulatedCardReader *m_Sim = nullptr;
};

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

  // The open writes (CardWrites rows) and undecided card actions.
  int Undecided();
  // The card actions of the row with that type and status.
  int Actions(int row, TCardActionType type, TCardActionStatus status);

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
