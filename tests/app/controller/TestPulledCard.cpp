// A card pulled at any reader command of a load never loses or duplicates
// money: afterwards it holds its old value and no load was booked, or the new
// value with exactly one load row, or - only where it holds neither - the
// operator was told that it is inconsistent and that was recorded.
#include "tests/app/controller/ControllerFixture.h"

namespace {

using namespace qxtest;

const Currency Start = Currency::FromCents(1000);
const Currency Amount = Currency::FromCents(2000);

bool All(const std::vector<Currency> &copies, Currency value) {
  return std::all_of(copies.begin(), copies.end(), [&](Currency copy) { return copy == value; });
}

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
  int Count(const char *table) {
    return Row(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(QLatin1String(table))).value(0).toInt();
  }
  // The user actions that record an inconsistent card.
  int CountInconsistent() {
    return Row(QStringLiteral("SELECT COUNT(*) FROM \"UserActions\" WHERE \"Type\" = ? AND \"Notes\" = ?"),
               {UserActionTypeCode(TUserActionType::uatCardWritten),
                QStringLiteral("Uneinheitliche Karte nach Schreibfehler (bisher 10.00, neu 30.00)")})
        .value(0)
        .toInt();
  }
};

TEST_P(PulledCard, AtEveryCommandOfALoadTheCardAndTheRowsAgree) {
  int number = 5100;
  for (const TCardKind &kind : HandledValueCards()) {
    if (kind.Descendant)
      continue; // a descendant takes the road of its class
    ++number;
    const bool energy = kind.Name == QLatin1String("Energie");
    const int row = AddRow(energy ? 0 : number);
    const QByteArray image = ValueCardImage(kind, energy ? row : number, Start);

    Insert(kind, image);
    const int events = LoadPullingAt(-1);
    ASSERT_GT(events, 0) << kind.Name;
    Pull();

    int outcomes[3] = {};
    for (int pullAt = 0; pullAt < events; ++pullAt) {
      SCOPED_TRACE(testing::Message() << kind.Name << ", pulled at event " << pullAt << " of " << events);
      Insert(kind, image);
      const int cardActions = Count("CardActions");
      const int inconsistent = CountInconsistent();
      dialogs->Boxes.clear();
      printer.Printed.clear();

      LoadPullingAt(pullAt);
      if (!manager->CardPresent())
        Insert(kind, sim->Memory); // the same card as the pull left it

      const std::vector<Currency> values = ValuesInReader(kind);
      const int booked = Count("CardActions") - cardActions;
      if (All(values, Start)) {
        ++outcomes[0];
        EXPECT_EQ(booked, 0);
        EXPECT_TRUE(printer.Printed.empty());
      } else if (All(values, Start + Amount)) {
        ++outcomes[1];
        ASSERT_EQ(booked, 1);
        const TCardActionRow last = CardActions().back();
        EXPECT_EQ(last.Type, TCardActionType::catLoad);
        EXPECT_EQ(last.Card, row);
        EXPECT_EQ(last.Units, 20.0);
        EXPECT_EQ(printer.Printed, std::vector<int>({last.PK}));
        EXPECT_TRUE(Texts().contains("Karte wurde erstellt.")) << Texts().join('|').toStdString();
      } else {
        ++outcomes[2];
        EXPECT_EQ(booked, 0);
        EXPECT_TRUE(printer.Printed.empty());
        EXPECT_EQ(CountInconsistent(), inconsistent + 1);
        EXPECT_TRUE(Texts().filter("uneinheitlichen Zustand").size() == 1) << Texts().join('|').toStdString();
      }
      Pull();
    }
    // Early pulls keep the old value, late ones book the new one.
    EXPECT_GT(outcomes[0], 0) << kind.Name;
    EXPECT_GT(outcomes[1], 0) << kind.Name;
    std::cout << kind.Name << ": " << events << " events, old " << outcomes[0] << ", new " << outcomes[1]
              << ", inconsistent " << outcomes[2] << "\n";
  }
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
  const int booked = Count("CardActions");
  dialogs->Boxes.clear();
  LoadPullingAt(events - 2);
  ASSERT_FALSE(manager->CardPresent());
  EXPECT_EQ(Texts().join('|').toStdString(),
            "Fehler beim Schreiben der Karte. Die Karte wurde während des Schreibens entfernt. Stecken Sie "
            "dieselbe Karte wieder ein, damit geprüft werden kann, ob die Ladung ausgeführt wurde.");
  const QByteArray pulled = sim->Memory;
  EXPECT_TRUE(All(ValuesInReader(kind), Start + Amount));
  EXPECT_EQ(Count("CardActions"), booked);

  Insert(kind, ValueCardImage(kind, 4712, Start));
  EXPECT_EQ(shown.Number, 4712);
  EXPECT_EQ(Count("CardActions"), booked);
  Pull();

  dialogs->Boxes.clear();
  Insert(kind, pulled);
  EXPECT_EQ(Count("CardActions"), booked + 1);
  EXPECT_EQ(CardActions().back().Card, row);
  EXPECT_EQ(Texts().join('|').toStdString(), "Karte wurde erstellt.");
  EXPECT_EQ(shown.Value, Start + Amount);
  Pull();
  Insert(kind, pulled);
  EXPECT_EQ(Count("CardActions"), booked + 1) << "booked once";
}

QX_INSTANTIATE_DATABASE_TEST(PulledCard);

} // namespace
