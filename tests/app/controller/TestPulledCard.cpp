// A card pulled at any reader command of a load never loses or duplicates
// money, however it comes back: afterwards every copy of its value and the
// rows agree - the old value and no load booked, or the new value with exactly
// one load row - or, only where it holds neither, the operator was told that
// it is inconsistent, that was recorded, and the card takes no further load.
#include "cards/families/EnergyCards.h"
#include "tests/app/controller/ControllerFixture.h"
#include "tests/app/controller/OpenWriteCounts.h"

namespace {

using namespace qxtest;

const Currency Start = Currency::FromCents(1000);
const Currency Amount = Currency::FromCents(2000);
const Currency OtherValue = Currency::FromCents(700);

bool All(const std::vector<Currency> &copies, Currency value) {
  return std::all_of(copies.begin(), copies.end(), [&](Currency copy) { return copy == value; });
}

// How the pulled card comes back.
enum class TComeBack {
  SameProgram,  // (a) put back into the same program
  AfterRestart, // (b) the program ended and started again before
  WhileAway     // (c) put back while the window is in the tray or a logon dialog is open, then loaded again
};

class PulledCard : public ControllerTest {
protected:
  // Runs a load of the card in the reader and pulls the card at its event
  // number `pullAt` (reader commands and progress reports, counted from 0);
  // answers the number of events the load had.
  int LoadPullingAt(int pullAt) {
    int events = 0;
    const auto event = [&] {
      if (events++ == pullAt)
        sim->RemoveCard();
    };
    sim->OnCommand = [&](const QString &) { event(); };
    window.OnProgress = [&](int, int) { event(); };
    dm->WriteValueCard(false, Amount);
    sim->OnCommand = nullptr;
    window.OnProgress = nullptr;
    Settle();
    return events;
  }
  int CountOf(const QString &sql, const QVariantList &values = {}) {
    return Row(sql, values).value(0).toInt();
  }
  int Count(const char *table) {
    return CountOf(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(QLatin1String(table)));
  }
  int Loads(int row, TCardActionStatus status) { return Actions(row, TCardActionType::catLoad, status); }
  int CountInconsistent() { return InconsistencyCount(Db()); }

  // Every `stride`th position of every handled card kind (QX_SWEEP_STRIDE; 1, every position,
  // when unset).
  void Sweep(TComeBack comeBack);
};

int Stride() {
  const int stride = qEnvironmentVariableIntValue("QX_SWEEP_STRIDE");
  return stride > 0 ? stride : 1;
}

void PulledCard::Sweep(TComeBack comeBack) {
  int number = 5100;
  int held = 0, positions = 0;
  for (const TCardKind &kind : HandledValueCards()) {
    ++number;
    const bool energy = kind.Class == &TSmartCardClass::Of<TEnergyValueCard>();
    const int row = AddRow(energy ? 0 : number);
    const QByteArray image = ValueCardImage(kind, energy ? row : number, Start);
    // Another card with this number, as another card of the installation would be.
    const QByteArray other = ValueCardImage(kind, energy ? row : number, OtherValue);

    Insert(kind, image);
    const int events = LoadPullingAt(-1);
    ASSERT_GT(events, 0) << kind.Name;
    Pull();

    int outcomes[3] = {};
    for (int pullAt = 0; pullAt < events; pullAt += Stride()) {
      SCOPED_TRACE(testing::Message() << kind.Name << ", pulled at event " << pullAt << " of " << events);
      Insert(kind, image);
      const int booked = Loads(row, TCardActionStatus::casLoaded);
      const int inconsistent = CountInconsistent();
      dialogs->Boxes.clear();
      printer.Printed.clear();

      LoadPullingAt(pullAt);
      if (!manager->CardPresent()) {
        const QByteArray pulled = sim->Memory; // the card as the pull left it
        // Read meanwhile, another card with this number leaves the open write alone.
        const int open = Undecided();
        Insert(kind, other);
        EXPECT_EQ(shown.Value, OtherValue);
        EXPECT_EQ(Undecided(), open) << "another card with the number decided the open write";
        Pull();
        switch (comeBack) {
        case TComeBack::SameProgram:
          Insert(kind, pulled);
          break;
        case TComeBack::AfterRestart:
          Restart();
          Insert(kind, pulled);
          break;
        case TComeBack::WhileAway: {
          if (pullAt % 2 == 0)
            window.Visible = false;
          else
            window.Form = TActiveForm::afUserLogon;
          const int reads = shown.Count;
          Insert(kind, pulled);
          EXPECT_EQ(shown.Count, reads) << "not read while away";
          window.Visible = true;
          window.Form = TActiveForm::afMain;
          break;
        }
        }
      }
      if (comeBack == TComeBack::WhileAway) {
        // The operator loads the card shown before, twice: a write that is still open
        // is settled first, and no load is counted twice.
        administration->Selected = row;
        dm->WriteValueCard(false, Amount);
        dm->WriteValueCard(false, Amount);
      }

      const std::vector<Currency> values = ValuesInReader(kind);
      const int loads = Loads(row, TCardActionStatus::casLoaded) - booked;
      bool ok = true;
      const auto check = [&](bool condition, const std::string &what) {
        if (!condition) {
          ADD_FAILURE() << what << "; texts: " << Texts().join('|').toStdString();
          ok = false;
        }
      };
      check(Undecided() == 0, "every recorded write is settled");
      if (All(values, values.front())) {
        ++outcomes[loads == 0 ? 0 : 1];
        check(values.front() == Start + Currency::FromCents(2000 * loads),
              "the card holds " + values.front().ToString().toStdString() + " after " +
                  std::to_string(loads) + " loads booked");
        check(int(printer.Printed.size()) == loads, "one receipt per load booked");
        if (loads == 0)
          check(!Texts().filter("nicht ausgeführt").isEmpty(),
                "the operator is told that nothing was loaded");
      } else {
        ++outcomes[2];
        check(CountInconsistent() == inconsistent + 1, "the inconsistency is recorded once");
        // Loaded again while away, each load is refused, the first after the settle's message.
        check(Texts().filter("uneinheitlichen Zustand").size() == (comeBack == TComeBack::WhileAway ? 3 : 1),
              "the inconsistency is shown");
        // Refused until put right.
        const QByteArray before = sim->Memory;
        dialogs->Boxes.clear();
        dm->WriteValueCard(false, Amount);
        check(sim->Memory == before && Loads(row, TCardActionStatus::casLoaded) - booked == loads &&
                  Texts().join('|').contains("Sie kann nicht geladen werden"),
              "an inconsistent card takes no load");
      }
      ++positions;
      held += ok ? 1 : 0;
      Pull();
    }
    // Early pulls keep the old value, late ones book the new one (loaded again afterwards, the card
    // never keeps the old one).
    if (comeBack != TComeBack::WhileAway) {
      EXPECT_GT(outcomes[0], 0) << kind.Name;
    }
    EXPECT_GT(outcomes[1], 0) << kind.Name;
    std::cout << kind.Name << ": " << events << " events, old " << outcomes[0] << ", new " << outcomes[1]
              << ", inconsistent " << outcomes[2] << "\n";
  }
  std::cout << "positions held: " << held << " / " << positions << "\n";
  EXPECT_EQ(held, positions);
}

TEST_P(PulledCard, PutBackIntoTheSameProgram) {
  Sweep(TComeBack::SameProgram);
}

TEST_P(PulledCard, PutBackAfterTheProgramWasStartedAgain) {
  Sweep(TComeBack::AfterRestart);
}

TEST_P(PulledCard, PutBackWhileAwayThenLoadedAgain) {
  Sweep(TComeBack::WhileAway);
}

// The reader reports a failure while the card stays in it: the card is read
// again at once and decides.
TEST_P(PulledCard, AFailedWriteWithTheCardInTheReaderIsDecidedAtOnce) {
  const TCardKind &kind = HandledValueCard("Schulthess");
  const int row = AddRow(4711);
  const QByteArray image = ValueCardImage(kind, 4711, Start);
  const struct {
    const char *Case;
    std::function<void()> Fail;
    bool Booked;
    const char *Cause;
  } cases[] = {
      {"the data write fails", [&] { sim->FailNext("WriteData", SimAddressError); }, false,
       "Adresse außerhalb des Kartenspeichers"},
      {"a PSC attempt is used up", [&] { sim->ErrorCounter = 2; }, false,
       "Auf der Karte sind nur noch 2 von 3 PSC-Versuchen frei."},
      {"the protection write fails after the data",
       [&] { sim->FailNext("WriteProtection", SimAddressError); }, true, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Case);
    Insert(kind, image);
    administration->Selected = row;
    const int cardActions = Count("CardActions");
    dialogs->Boxes.clear();
    c.Fail();
    dm->WriteValueCard(false, Amount);
    ASSERT_EQ(dialogs->Boxes.size(), 1u);
    const QString text = dialogs->Boxes.front().Text;
    if (c.Booked) {
      EXPECT_TRUE(All(ValuesInReader(kind), Start + Amount));
      EXPECT_EQ(text, "Karte wurde erstellt.");
      EXPECT_EQ(Count("CardActions"), cardActions + 1);
    } else {
      EXPECT_EQ(sim->Memory, image);
      EXPECT_TRUE(
          text.startsWith("Fehler beim Schreiben der Karte. Die Karte hat ihren bisherigen Kartenwert von "
                          "10.00 CHF behalten; die Ladung wurde nicht ausgeführt.\n\n"))
          << text.toStdString();
      EXPECT_TRUE(text.contains(QString::fromUtf8(c.Cause))) << text.toStdString();
      EXPECT_EQ(Count("CardActions"), cardActions);
    }
    sim->ErrorCounter = 3;
    Pull();
  }
}

// A pulled card's load waits for that card; another card in between changes nothing.
TEST_P(PulledCard, APendingLoadWaitsForItsOwnCard) {
  const TCardKind &kind = HandledValueCard("Maltoren MF");
  const int row = AddRow(4711);
  AddRow(4712);
  const QByteArray mine = ValueCardImage(kind, 4711, Start);
  Insert(kind, mine);
  const int events = LoadPullingAt(-1);
  Pull();

  // Every block is written, the card leaves before the write ends.
  Insert(kind, mine);
  const int booked = Loads(row, TCardActionStatus::casLoaded);
  dialogs->Boxes.clear();
  LoadPullingAt(events - 2);
  ASSERT_FALSE(manager->CardPresent());
  EXPECT_EQ(Texts().join('|').toStdString(),
            "Fehler beim Schreiben der Karte. Die Karte wurde während des Schreibens entfernt. Stecken Sie "
            "dieselbe Karte wieder ein, damit geprüft werden kann, ob die Ladung ausgeführt wurde.");
  const QByteArray pulled = sim->Memory;
  EXPECT_TRUE(All(ValuesInReader(kind), Start + Amount));
  EXPECT_EQ(Loads(row, TCardActionStatus::casLoaded), booked);
  EXPECT_EQ(Loads(row, TCardActionStatus::casUndecided), 1) << "recorded before the write";

  Insert(kind, ValueCardImage(kind, 4712, Start));
  EXPECT_EQ(shown.Number, 4712);
  EXPECT_EQ(Loads(row, TCardActionStatus::casLoaded), booked);
  EXPECT_EQ(Loads(row, TCardActionStatus::casUndecided), 1);
  Pull();

  dialogs->Boxes.clear();
  Insert(kind, pulled);
  EXPECT_EQ(Loads(row, TCardActionStatus::casLoaded), booked + 1);
  EXPECT_EQ(Undecided(), 0);
  EXPECT_EQ(CardActions().back().Card, row);
  EXPECT_TRUE(Texts().join('|').startsWith("Die unterbrochene Ladung von 20.00 CHF vom "))
      << Texts().join('|').toStdString();
  EXPECT_EQ(shown.Value, Start + Amount);
  Pull();
  Insert(kind, pulled);
  EXPECT_EQ(Loads(row, TCardActionStatus::casLoaded), booked + 1) << "booked once";
}

QX_INSTANTIATE_DATABASE_TEST(PulledCard);

} // namespace
