// A card pulled at every APDU of a load, through the private pcscd, the
// Omnikey reader and our virtual chips, for every handled value-card kind; the
// card comes back (a) to the same program, (b) after the program was started
// again, (c) while the window is in the tray or a logon dialog is open, and is
// then loaded again. Afterwards every copy of the card's value and the rows
// agree - the old value and no load, or the value of the loads booked - or the
// card is inconsistent, that was recorded, and it takes no load. On SQLite and
// PostgreSQL; every QX_SWEEP_STRIDE-th position (default 8 here, 1 for all).
#include "app/controller/DataModule.h"
#include "app/database/DataBaseRows.h"
#include "app/database/GlobalSettings.h"
#include "cards/families/EnergyCards.h"
#include "cards/families/MaltorenCards.h"
#include "cards/families/SchulthessCards.h"
#include "cards/families/VZugCards.h"
#include "cards/manager/QXCardManager.h"
#include "cards/model/MifareCard.h"
#include "cards/model/MifareKeys.h"
#include "library/core/QXService.h"
#include "tests/app/controller/ControllerDoubles.h"
#include "tests/app/controller/OpenWriteCounts.h"
#include "tests/readers/omnikey/OKCardManagerFixture.h"
#include "tests/support/TestDatabase.h"
#include "tools/virtualcard/VirtualSle4442Card.h"

#include <QLocale>
#include <QUuid>
#include <gtest/gtest.h>

#include <iostream>

using namespace virtualcard;

namespace {

// Measures one undisturbed load in APDUs for each available database and card kind, then repeats
// it from the same chip state with the card pulled at one position after another. Sweep drives
// this: MakeChip supplies a chip with a saved start state, PutIn and TakeOut move it and wait for
// the controller to settle, and StartProgram puts a new controller on the same database. After the
// card's return its value copies are decoded from the chip's memory and compared with the change
// in booked loads, receipts and recorded inconsistencies.
const Currency Amount = Currency::FromCents(2000);

// Unset, unreadable and negative values all end in 8, as the Qt call gives 0 for the first two.
int Stride() {
  const int stride = qEnvironmentVariableIntValue("QX_SWEEP_STRIDE");
  return stride > 0 ? stride : 8;
}

enum class TComeBack { SameProgram, AfterRestart, WhileAway };

struct TPcscKind {
  const char *Name;
  const TSmartCardClass *Class;
  TSmartCardType Chip;
  TQXCardClass Format; // what the card manager formats a memory chip as
};

// Sweep compares the addresses kept here to recognise the energy card, so Of<C>() must return the
// same lasting object each time.
template <class C> TPcscKind Kind(const char *name, TSmartCardType chip) {
  return {name, &TSmartCardClass::Of<C>(), chip, TQXCardClass::Of<C>()};
}

// MakeChip treats every chip type except SCT_SLE_4442 as Mifare, and every type left except the 1K
// as a 4K, so a kind with another chip needs a branch there first.
const std::vector<TPcscKind> &Kinds() {
  using S = TSmartCardType;
  static const std::vector<TPcscKind> kinds = {
      Kind<TMaltorenValueCard>("Maltoren", S::SCT_SLE_4442),
      Kind<TSchulthessValueCard>("Schulthess", S::SCT_SLE_4442),
      Kind<TVZugValueCard>("V-Zug", S::SCT_SLE_4442),
      Kind<TEnergyValueCard>("Energie", S::SCT_SLE_4442),
      Kind<TMaltorenMFValueCard>("Maltoren MF", S::SCT_CL_MIFARE_1K),
      Kind<TSchulthessMFValueCard>("Schulthess MF", S::SCT_CL_MIFARE_1K),
      Kind<TVZugMFValueCard>("V-Zug MF", S::SCT_CL_MIFARE_1K),
      Kind<TMaltorenMFValueCardCustom11>("Maltoren MF Custom11", S::SCT_CL_MIFARE_4K),
  };
  return kinds;
}

// Decodes an image without the controller or the reader. Ownership passes from created to card
// through release(), and the kind's class must derive from TCustomMemoryCard for the cast to yield
// a card.
std::unique_ptr<TCustomMemoryCard> CardOf(const TPcscKind &kind, const QByteArray &image) {
  std::unique_ptr<TCustomSmartCard> created = kind.Class->Create(kind.Chip);
  std::unique_ptr<TCustomMemoryCard> card(dynamic_cast<TCustomMemoryCard *>(created.release()));
  card->SetImage(image);
  return card;
}

// A virtual chip of the kind, holding a value card of 10.00 (a memory chip
// formatted by the card manager holds 0.00).
class TChip {
public:
  virtual ~TChip() = default;
  virtual VirtualCard &Card() = 0;
  virtual QByteArray Memory() const = 0;
  virtual void Restore() = 0; // back to the state before the first load
};

class TSleChip : public TChip {
public:
  VirtualSle4442Card Chip;
  QByteArray Saved, SavedProtection;
  VirtualCard &Card() override { return Chip; }
  QByteArray Memory() const override { return Chip.Memory(); }
  // The counter is put back as well, because a pull in the middle of a PSC check can leave an
  // attempt spent. Saved and SavedProtection must have been filled, which MakeChip does.
  void Restore() override {
    Chip.SetMemory(0, Saved);
    Chip.SetProtectionBits(SavedProtection);
    Chip.SetErrorCounter(0x07);
  }
};

class TMifareChip : public TChip {
public:
  explicit TMifareChip(VirtualMifareCard::Model model, const QByteArray &uid) : Chip(model, uid) {}
  VirtualMifareCard Chip;
  std::vector<QByteArray> Saved;
  VirtualCard &Card() override { return Chip; }
  // Joins the blocks in order into the layout SetImage takes: 64 blocks of 16 bytes make 1024
  // bytes for a 1K chip.
  QByteArray Memory() const override {
    QByteArray memory;
    for (int block = 0; block < Chip.BlockCount(); ++block)
      memory += Chip.Block(block);
    return memory;
  }
  void Restore() override {
    for (int block = 0; block < Chip.BlockCount(); ++block)
      Chip.SetBlock(block, Saved[size_t(block)]);
  }
};

class PulledThroughPcscd : public oktest::OKCardManagerEndToEnd {
protected:
  void SetUp() override {
    OKCardManagerEndToEnd::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    QLocale::setDefault(QLocale(QStringLiteral("de_CH")));
    for (const auto &family :
         {RegisterMaltorenCards(), RegisterEnergyCards(), RegisterVZugCards(), RegisterSchulthessCards()})
      RegisterCardClasses(family);
    m_GlobalSettings.Install(QXCreate<TGlobalSettings>());
    GlobalSettings().SetCardUnit(QStringLiteral("CHF"));
    GlobalSettings().Operator().SetOperatorNo(1234);
    m_Window.OnShowValueCard = [this] {
      ++m_Reads;
      m_DM->ReadValueCard(m_Value, m_Number, m_Inconsistent);
    };
    const auto chain = [](TNotifyEvent first, std::function<void(TObject *)> then) {
      return [first, then](TObject *sender) {
        first(sender);
        then(sender);
      };
    };
    // The handlers look up m_DM when the event comes, so StartProgram can replace the controller
    // without binding them again. There is no controller until OpenDatabase has run, so no card
    // may be put in before.
    m_Manager->OnCardInserted = chain(m_Manager->OnCardInserted,
                                      [this](TObject *sender) { m_DM->CardTerminal1CardInserted(sender); });
    m_Manager->OnCardRemoved =
        chain(m_Manager->OnCardRemoved, [this](TObject *sender) { m_DM->CardTerminal1CardRemoved(sender); });
  }

  void TearDown() override {
    OKCardManagerEndToEnd::TearDown();
    m_DM.reset();
    m_Administration.reset();
    m_Database.reset();
    m_Db.reset();
    QLocale::setDefault(QLocale::c());
  }

  void OpenDatabase(qxtest::TestDriver driver) {
    // Sweep calls this once per driver, so what the previous one left is released first, the
    // controller ahead of the objects it uses.
    m_DM.reset();
    m_Administration.reset();
    m_Database.reset();
    m_Db = std::make_unique<qxtest::TestDatabase>(driver);
    ASSERT_TRUE(m_Db->Connection().isOpen());
    ReorganiseTables(m_Db->Connection(), QStringLiteral("3.0.0.0"));
    const QString connection = QStringLiteral("controller-") + QUuid::createUuid().toString(QUuid::Id128);
    ASSERT_TRUE(QSqlDatabase::cloneDatabase(m_Db->Connection(), connection).open());
    m_Database = std::make_unique<TDMDB>(connection);
    m_Administration = std::make_unique<qxtest::TFakeCardAdministration>(m_Database->Data());
    StartProgram();
  }
  // Acts as a program start: what the old controller kept in memory is gone, while the database,
  // the administration and the window stay. The short intervals keep the two card timers from
  // slowing down every position.
  void StartProgram() {
    m_DM = std::make_unique<TDM>(*m_Database);
    m_DM->TCardEventPush().SetInterval(1);
    m_DM->TCardEventPull().SetInterval(1);
    m_DM->SetMainWindow(&m_Window);
    m_DM->SetCardAdministration(m_Administration.get());
    m_DM->SetReceiptPrinter(&m_Printer);
  }

  // Puts the chip in and lets the controller handle the card event.
  void PutIn(TChip &chip) {
    // Read before the card is lent, so that an insertion reported at once is not missed. Settle
    // follows because the controller's work on the card goes on after the event itself.
    const int inserted = m_Inserted;
    m_Connection = std::make_unique<pcscfake::LentCard>(chip.Card(), m_Vpcd.reader, m_Vpcd.port);
    ASSERT_TRUE(pcscfake::ProcessEventsUntil([&] { return m_Inserted > inserted; }));
    Settle();
  }
  void TakeOut() {
    const int removed = m_Removed;
    ASSERT_TRUE(m_Connection->Close());
    ASSERT_TRUE(pcscfake::ProcessEventsUntil([&] { return m_Removed > removed; }));
    Settle();
  }
  // The controller is done with a card event once neither timer is active; a check made earlier
  // could meet it still at work.
  void Settle() {
    pcscfake::ProcessEventsUntil(
        [&] { return !m_DM->TCardEventPush().Active() && !m_DM->TCardEventPull().Active(); });
  }

  int Count(const char *sql, const QVariantList &values = {}) {
    QSqlQuery query = ExecSQL(m_Db->Connection(), QString::fromLatin1(sql), values);
    return query.next() ? query.value(0).toInt() : -1;
  }
  // Counts only actions whose status is casLoaded. Rows pile up over the positions of a sweep, so
  // Sweep takes the difference from a count made before the load.
  int Loads(int row) {
    return Count(
        "SELECT COUNT(*) FROM \"CardActions\" WHERE \"Card\" = ? AND \"Type\" = 0 AND \"CardStatus\" = ?",
        {row, CardActionStatusCode(TCardActionStatus::casLoaded)});
  }
  int Undecided() { return qxtest::UndecidedCount(m_Db->Connection()); }
  int Inconsistencies() { return qxtest::InconsistencyCount(m_Db->Connection()); }
  QString Texts() const {
    QStringList texts;
    for (const qxtest::TShownBox &box : m_Dialogs->Boxes)
      texts << box.Text;
    return texts.join(QLatin1Char('|'));
  }

  std::unique_ptr<TChip> MakeChip(const TPcscKind &kind, int index);
  void Sweep(TComeBack comeBack);

  std::unique_ptr<qxtest::TestDatabase> m_Db;
  TQXOwnedService<TGlobalSettings> m_GlobalSettings;
  std::unique_ptr<TDMDB> m_Database;
  std::unique_ptr<TDM> m_DM;
  std::unique_ptr<qxtest::TFakeCardAdministration> m_Administration;
  qxtest::TFakeMainWindow m_Window;
  qxtest::TFakeReceiptPrinter m_Printer;
  int m_Reads = 0;
  Currency m_Value;
  int m_Number = 0;
  bool m_Inconsistent = false;
};

std::unique_ptr<TChip> PulledThroughPcscd::MakeChip(const TPcscKind &kind, int index) {
  if (kind.Chip == TSmartCardType::SCT_SLE_4442) {
    auto chip = std::make_unique<TSleChip>();
    chip->Chip.SetProtectionBits(QByteArray::fromHex("30FF1FF8")); // as the chips leave their maker
    m_Window.Visible = false; // formatted without the controller reading it
    PutIn(*chip);
    m_Manager->FormatCard(kind.Format);
    TakeOut();
    m_Window.Visible = true;
    chip->Saved = chip->Chip.Memory();
    chip->SavedProtection = chip->Chip.ProtectionBits();
    return chip;
  }
  const QByteArray uid = QByteArray::fromHex("04C0FF00") + char(index);
  const bool classic1K = kind.Chip == TSmartCardType::SCT_CL_MIFARE_1K;
  auto chip = std::make_unique<TMifareChip>(
      classic1K ? VirtualMifareCard::Model::Classic1K : VirtualMifareCard::Model::Classic4K, uid);
  std::unique_ptr<TCustomSmartCard> created = kind.Class->Create(kind.Chip);
  auto &card = dynamic_cast<TCustomNordivMFCard &>(*created);
  card.SetChipID(QString::fromLatin1(uid));
  {
    TCardUpdateMode update(card);
    card.SetDefaults();
    card.CardTypeProperty()->SetDefault();
    card.CardUserProperty()->SetDefault();
    ValueCardAccess(card)->Value().SetValue(Currency::FromCents(1000));
  }
  const auto bytes = [](const TMifareKey &key) {
    return QByteArray(reinterpret_cast<const char *>(key.data()), qsizetype(key.size()));
  };
  for (int block = 1; block < chip->Chip.BlockCount(); ++block) {
    const int sector = VirtualMifareCard::SectorOfBlock(block);
    if (block != VirtualMifareCard::TrailerOfSector(sector)) {
      chip->Chip.SetBlock(block,
                          card.ImageCopy(block * VirtualMifareCard::BlockSize, VirtualMifareCard::BlockSize));
      continue;
    }
    // The keys come from the card object, so the trailers written here match the keys its class
    // uses. They go before and after the four access bytes.
    const auto *area = dynamic_cast<TMifareWorkSpace *>(card.GetWorkSpace(block));
    chip->Chip.SetBlock(block,
                        bytes(area->GetKeyA(0)) + QByteArray::fromHex("78778869") + bytes(area->GetKeyB(0)));
  }
  // Starts at 0, unlike the loop above, because Restore writes every block back by its index.
  for (int block = 0; block < chip->Chip.BlockCount(); ++block)
    chip->Saved.push_back(chip->Chip.Block(block));
  return chip;
}

void PulledThroughPcscd::Sweep(TComeBack comeBack) {
  for (qxtest::TestDriver driver : {qxtest::TestDriver::SQLite, qxtest::TestDriver::PostgreSQL}) {
    if (!qxtest::TestDatabase::Unavailable(driver).isEmpty())
      continue;
    SCOPED_TRACE(driver == qxtest::TestDriver::SQLite ? "SQLite" : "PostgreSQL");
    ASSERT_NO_FATAL_FAILURE(OpenDatabase(driver));
    int held = 0, positions = 0, index = 0;
    for (const TPcscKind &kind : Kinds()) {
      SCOPED_TRACE(kind.Name);
      std::unique_ptr<TChip> chip = MakeChip(kind, ++index);
      ASSERT_FALSE(HasFatalFailure());
      const bool energy = kind.Class == &TSmartCardClass::Of<TEnergyValueCard>();
      const std::unique_ptr<TCustomMemoryCard> start = CardOf(kind, chip->Memory());
      const Currency startValue = ValueCardAccess(*start)->Value().GetValue();
      const int number = ValueCardAccess(*start)->Number();
      // The energy card's row carries 0 instead of the card's number. The loads do not depend on
      // it, since Selected is set by hand before they are written.
      const int row = int(m_Administration->AddRow(energy ? 0 : number, 0));

      // The whole load: its APDUs.
      PutIn(*chip);
      m_Administration->Selected = row;
      // Read after PutIn has settled, so apdus counts the load alone and not the reading before
      // it.
      const int before = m_Connection->Commands();
      m_DM->WriteValueCard(false, Amount);
      const int apdus = m_Connection->Commands() - before;
      ASSERT_TRUE(Texts().contains("Karte wurde erstellt.")) << Texts().toStdString();
      TakeOut();

      int outcomes[3] = {};
      // With 20 APDUs and a stride of 8 the positions are 1, 9 and 17.
      for (int pullAt = 1; pullAt <= apdus; pullAt += Stride()) {
        SCOPED_TRACE(testing::Message() << "pulled at APDU " << pullAt << " of " << apdus);
        // Every position starts from the same chip contents, so the value expected is startValue
        // plus the loads booked since, whatever an earlier position left on the chip.
        chip->Restore();
        PutIn(*chip);
        m_Administration->Selected = row;
        const int booked = Loads(row);
        const int inconsistencies = Inconsistencies();
        // Emptied so that the texts and receipts checked below belong to this position alone.
        m_Dialogs->Boxes.clear();
        m_Printer.Printed.clear();
        const int removed = m_Removed;
        // Armed only now, so that pullAt counts into the load and not into the reading done by
        // PutIn.
        m_Connection->PullAfter(pullAt);
        m_DM->WriteValueCard(false, Amount);
        if (!pcscfake::ProcessEventsUntil([&] { return m_Removed > removed; })) {
          // The failure is noted and the card taken out by hand, so that the sweep can go on.
          ADD_FAILURE() << "the card was not pulled";
          m_Connection->Close();
          pcscfake::ProcessEventsUntil([&] { return m_Removed > removed; });
        }
        Settle();
        m_Connection.reset();
        switch (comeBack) {
        case TComeBack::SameProgram:
          PutIn(*chip);
          break;
        case TComeBack::AfterRestart:
          // The new controller is in place before the card returns, so it has only the database
          // and the card to settle the broken load from.
          StartProgram();
          PutIn(*chip);
          break;
        case TComeBack::WhileAway: {
          const int reads = m_Reads;
          // An even position hides the window and an odd one opens the logon dialog, so a stride
          // of 1 alternates the two.
          if (pullAt % 2 == 0)
            m_Window.Visible = false;
          else
            m_Window.Form = TActiveForm::afUserLogon;
          PutIn(*chip);
          EXPECT_EQ(m_Reads, reads) << "not read while away";
          m_Window.Visible = true;
          m_Window.Form = TActiveForm::afMain;
          m_Administration->Selected = row;
          // How many of these two loads are booked is left open; the checks below scale with the
          // count, so a card of 10.00 with two booked must hold 50.00.
          m_DM->WriteValueCard(false, Amount);
          m_DM->WriteValueCard(false, Amount);
          break;
        }
        }

        // Taken from the chip's memory and not from the controller, whose own idea of the value
        // may be wrong. The temporary card lives until the end of this statement; the copies
        // outlast it.
        const std::vector<Currency> copies = ValueCardAccess(*CardOf(kind, chip->Memory()))->Value().Copies();
        const int loads = Loads(row) - booked;
        bool ok = Undecided() == 0;
        if (std::all_of(copies.begin(), copies.end(),
                        [&](Currency copy) { return copy == copies.front(); })) {
          ++outcomes[loads == 0 ? 0 : 1];
          // A card of 10.00 with one load booked must hold 1000 + 2000 cents in each copy, and
          // exactly one receipt must have been printed.
          ok = ok && copies.front() == startValue + Currency::FromCents(2000 * loads) &&
               int(m_Printer.Printed.size()) == loads;
          if (loads == 0)
            ok = ok && Texts().contains("nicht ausgeführt");
        } else {
          ++outcomes[2];
          // The inconsistency must be recorded exactly once, and one more attempt to load must
          // leave every byte of the chip and the number of booked loads as they were.
          ok = ok && Inconsistencies() == inconsistencies + 1;
          const QByteArray memory = chip->Memory();
          m_DM->WriteValueCard(false, Amount);
          ok = ok && chip->Memory() == memory && Loads(row) - booked == loads;
        }
        EXPECT_TRUE(ok) << "card " << copies.front().ToString().toStdString() << ", " << loads
                        << " loads booked, texts: " << Texts().toStdString();
        held += ok ? 1 : 0;
        ++positions;
        TakeOut();
      }
      std::cout << kind.Name << ": " << apdus << " APDUs, old " << outcomes[0] << ", new " << outcomes[1]
                << ", inconsistent " << outcomes[2] << "\n";
    }
    std::cout << "positions held: " << held << " / " << positions << "\n";
  }
}

TEST_F(PulledThroughPcscd, PutBackIntoTheSameProgram) {
  Sweep(TComeBack::SameProgram);
}

TEST_F(PulledThroughPcscd, PutBackAfterTheProgramWasStartedAgain) {
  Sweep(TComeBack::AfterRestart);
}

// The controller has not read the card before the new loads, so WriteValueCard itself has to deal
// with a load left undecided.
TEST_F(PulledThroughPcscd, PutBackWhileAwayThenLoadedAgain) {
  Sweep(TComeBack::WhileAway);
}

} // namespace
