// A load whose write was cut short stays open until the card it was written to
// comes back: other cards with its number, other workstations and other
// open loads never decide it, and what is booked is what the card gained.
#include "app/database/DataBaseTables.h"
#include "cards/families/EnergyCards.h"
#include "tests/app/controller/ControllerFixture.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QUuid>

namespace {

using namespace qxtest;

const Currency Start = Currency::FromCents(1000);
const Currency Amount = Currency::FromCents(2000);

bool IsEnergy(const TCardKind &kind) {
  return kind.Class == &TSmartCardClass::Of<TEnergyValueCard>();
}

// A card's word field by its caption.
TWordCardProperty *Field(TCustomNordivCard &card, const char *caption) {
  TCustomSmartCardPropertyCollection *properties = card.Properties();
  for (int i = 0; i < properties->Count(); ++i) {
    auto *property = dynamic_cast<TWordCardProperty *>(properties->Items(i));
    if (property && property->GetAvailable() && property->GetCaption() == QString::fromUtf8(caption))
      return property;
  }
  return nullptr;
}

class OpenWrites : public ControllerTest {
protected:
  // A memory value card of the kind with the number the card administration
  // knows it by, told apart from another such card by a test word no load
  // touches (as two physical cards differ).
  QByteArray Card(const TCardKind &kind, int number, Currency value, int test = 0, bool big = false) {
    return ValueCardImage(kind, number, value, big, [&](TCustomNordivCard &card) {
      TWordCardProperty *word = Field(card, "Testplatz 1");
      ASSERT_NE(word, nullptr) << kind.Name;
      word->SetValue(uint16_t(test));
    });
  }

  // Loads the card; the write lands but the program ends before it is booked.
  // Answers what the card holds then; the load stays undecided.
  QByteArray LeaveOpen(const TCardKind &kind, const QByteArray &image, int row, Currency amount = Amount) {
    Insert(kind, image);
    administration->Selected = row;
    ExecSQL(database->Data(), QStringLiteral("DROP TABLE \"UserActions\""));
    dm->WriteValueCard(false, amount);
    CreateOrExtendTable(ApplicationTable(TableUserActions), Db());
    const QByteArray written = sim->Memory;
    Pull();
    return written;
  }

  // The bytes a load of `amount` leaves on the card, made on a row of its own
  // that is removed again.
  QByteArray Loaded(const TCardKind &kind, const QByteArray &image, int row, Currency amount = Amount) {
    Insert(kind, image);
    administration->Selected = row;
    dm->WriteValueCard(false, amount);
    const QByteArray written = sim->Memory;
    Pull();
    ExecSQL(Db(), QStringLiteral("DELETE FROM \"CardActions\""));
    printer.Printed.clear();
    return written;
  }

  int Loads(int row) { return Actions(row, TCardActionType::catLoad, TCardActionStatus::casLoaded); }
  QString Joined() const { return Texts().join('|'); }
  bool Told(const char *text) const { return Joined().contains(QString::fromUtf8(text)); }
};

// The memory families: their cards carry no chip ID, so cards with one number
// differ only by what they hold.
const char *const MemoryCards[] = {"Maltoren", "Schulthess", "Schulthess I2C", "V-Zug", "Energie"};

TEST_P(OpenWrites, AnotherCardWithTheNumberLeavesTheOpenLoadToItsOwnCard) {
  int number = 4710;
  for (const char *name : MemoryCards) {
    const TCardKind &kind = HandledValueCard(name);
    SCOPED_TRACE(kind.Name);
    const int row = AddRow(IsEnergy(kind) ? 0 : ++number);
    const int cardNumber = IsEnergy(kind) ? row : number;
    const int booked = Loads(row);
    const size_t printed = printer.Printed.size();
    const QByteArray mine = LeaveOpen(kind, Card(kind, cardNumber, Start, 1), row);
    ASSERT_EQ(Undecided(), 2);

    // Another card with this number, holding the value the first held: read,
    // told of the open load, and loaded on its own.
    dialogs->Boxes.clear();
    Insert(kind, Card(kind, cardNumber, Start, 2));
    EXPECT_EQ(shown.Value, Start);
    EXPECT_EQ(Undecided(), 2) << "the open load is left alone";
    EXPECT_TRUE(Joined().startsWith(
        QStringLiteral("Für eine Karte mit der Nummer %1 ist eine Ladung von 20.00 CHF vom ")
            .arg(cardNumber)))
        << Joined().toStdString();
    dm->WriteValueCard(false, Currency::FromCents(500));
    EXPECT_EQ(ValuesInReader(kind).front(), Currency::FromCents(1500));
    EXPECT_EQ(Loads(row), booked + 1);
    EXPECT_EQ(Undecided(), 2);
    Pull();

    // The card written to comes back: its load is booked once, with its receipt.
    dialogs->Boxes.clear();
    Insert(kind, mine);
    EXPECT_EQ(shown.Value, Start + Amount);
    EXPECT_EQ(Loads(row), booked + 2);
    EXPECT_EQ(Undecided(), 0);
    EXPECT_EQ(printer.Printed.size(), printed + 2);
    EXPECT_TRUE(Joined().startsWith("Die unterbrochene Ladung von 20.00 CHF vom ")) << Joined().toStdString();
    Pull();
    Insert(kind, mine);
    EXPECT_EQ(Loads(row), booked + 2) << "booked once";
    Pull();
  }
}

// A second open load of a card with the same number is not decided by the first card.
TEST_P(OpenWrites, OneReadDecidesOnlyTheOpenLoadOfItsOwnCard) {
  const TCardKind &kind = HandledValueCard("Schulthess");
  const int row = AddRow(4711);
  const QByteArray first = LeaveOpen(kind, Card(kind, 4711, Start, 1), row);
  const QByteArray second = LeaveOpen(kind, Card(kind, 4711, Start, 2), row);
  ASSERT_EQ(Undecided(), 4);

  dialogs->Boxes.clear();
  Insert(kind, first);
  EXPECT_EQ(Loads(row), 1);
  EXPECT_EQ(printer.Printed.size(), 1u);
  EXPECT_EQ(Undecided(), 2);
  EXPECT_TRUE(Told("Für eine Karte mit der Nummer 4711 ist eine Ladung")) << Joined().toStdString();
  Pull();
  Insert(kind, second);
  EXPECT_EQ(Loads(row), 2);
  EXPECT_EQ(printer.Printed.size(), 2u);
  EXPECT_EQ(Undecided(), 0);
}

// A chip that copies another's bytes, serial number included, but answers with
// an ID of its own is another card: it decides nothing of the first's load.
TEST_P(OpenWrites, ACopyOnAChipWithAnotherIDLeavesTheOpenLoadAlone) {
  const TCardKind &kind = HandledValueCard("Maltoren MF");
  const int row = AddRow(4711);
  const QByteArray written = LeaveOpen(kind, ValueCardImage(kind, 4711, Start), row);
  dialogs->Boxes.clear();
  PutCard(*sim, kind, written, QByteArray::fromHex("0badcafe"));
  Settle();
  EXPECT_EQ(shown.Value, Start + Amount);
  EXPECT_EQ(Loads(row), 0);
  EXPECT_EQ(Undecided(), 2);
  EXPECT_TRUE(Texts().isEmpty()) << Joined().toStdString();
  Pull();
  Insert(kind, written);
  EXPECT_EQ(Loads(row), 1);
  EXPECT_EQ(Undecided(), 0);
}

// Workstation B reads a card with the number of A's card while A writes its card.
TEST_P(OpenWrites, AWriteOfAnotherWorkstationIsDecidedOnlyByItsOwnCard) {
  const TCardKind &kind = HandledValueCard("Maltoren");
  const int row = AddRow(4711);
  const QByteArray mine = Card(kind, 4711, Start, 1);
  const QByteArray after = Loaded(kind, mine, row);
  const struct {
    const char *Case;
    QByteArray OtherCard;
    int Loads;         // booked in all
    size_t PrintedByA; // receipts A prints
    size_t PrintedByB;
    const char *ToldA; // A's last message
  } cases[] = {
      {"another card holding the old value", Card(kind, 4711, Start, 2), 1, 1, 0, "Karte wurde erstellt."},
      {"another card holding the new value", Card(kind, 4711, Start + Amount, 2), 1, 1, 0,
       "Karte wurde erstellt."},
      // A copy of A's card as the write leaves it: B books it, A is told.
      {"a copy of the card as written", after, 1, 0, 1, "an einem anderen Arbeitsplatz geklärt"},
      // A copy as it was before is the same card for B: B finds the load not
      // made; A, whose write then lands, books and prints nothing and says why.
      {"a copy of the card as it was", mine, 0, 0, 0, "an einem anderen Arbeitsplatz geklärt"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Case);
    ExecSQL(Db(), QStringLiteral("DELETE FROM \"CardActions\""));
    printer.Printed.clear();
    Insert(kind, mine);
    administration->Selected = row;
    dialogs->Boxes.clear();
    bool settled = false;
    size_t printedByB = 0;
    sim->OnCommand = [&](const QString &operation) {
      if (settled || !operation.startsWith("Write"))
        return;
      settled = true;
      TOtherWorkstation b(Db());
      b.Read(kind, c.OtherCard);
      printedByB = b.Printer.Printed.size();
    };
    dm->WriteValueCard(false, Amount);
    sim->OnCommand = nullptr;
    ASSERT_TRUE(settled);
    EXPECT_EQ(ValuesInReader(kind).front(), Start + Amount);
    EXPECT_EQ(Loads(row), c.Loads);
    EXPECT_EQ(printer.Printed.size(), c.PrintedByA);
    EXPECT_EQ(printedByB, c.PrintedByB);
    EXPECT_EQ(Undecided(), 0);
    EXPECT_TRUE(Texts().back().contains(QString::fromUtf8(c.ToldA))) << Joined().toStdString();
    Pull();
  }
}

// Two workstations take one open write at the same moment: one books it.
TEST_P(OpenWrites, TwoWorkstationsTakingOneWriteBookItOnce) {
  const TCardKind &kind = HandledValueCard("V-Zug MF");
  const int row = AddRow(4711);
  LeaveOpen(kind, ValueCardImage(kind, 4711, Start), row);
  const QString name = QStringLiteral("other-") + QUuid::createUuid().toString(QUuid::Id128);
  {
    QSqlDatabase other = QSqlDatabase::cloneDatabase(Db(), name);
    ASSERT_TRUE(other.open()) << other.lastError().text().toStdString();
    TCardWriteRecord a([this] { return database->Data(); });
    TCardWriteRecord b([other] { return other; });
    std::vector<TCardWrite> seenByA, seenByB;
    ASSERT_TRUE(a.AllOpenWrites(seenByA));
    ASSERT_TRUE(b.AllOpenWrites(seenByB));
    ASSERT_EQ(seenByA.size(), 1u);
    ASSERT_EQ(seenByB.size(), 1u);
    const TSQLValues action{{"Type", UserActionTypeCode(TUserActionType::uatCardWritten)},
                            {"Notes", "booked"}};
    EXPECT_EQ(b.Complete(seenByB.front(), action), TTaking::tkDone);
    EXPECT_EQ(a.Complete(seenByA.front(), action), TTaking::tkTakenBefore);
    EXPECT_EQ(a.Drop(seenByA.front(), {}), TTaking::tkTakenBefore);
  }
  QSqlDatabase::removeDatabase(name);
  EXPECT_EQ(Loads(row), 1);
  EXPECT_EQ(Undecided(), 0);
  EXPECT_EQ(
      Row(QStringLiteral("SELECT COUNT(*) FROM \"UserActions\" WHERE \"Notes\" = 'booked'")).value(0).toInt(),
      1);
}

// An energy card on a chip without the SLE header carries its customer number
// where the header keeps the card number: the load renumbers the card.
TEST_P(OpenWrites, ACardTheLoadRenumberedIsFoundByItsNewNumber) {
  const TCardKind kind{"Energie I2C", &TSmartCardClass::Of<TEnergyValueCard>(), TSmartCardType::SCT_I2C_2K};
  const int row = AddRow(0);
  const QByteArray written = LeaveOpen(kind, ValueCardImage(kind, 777, Start), row);
  ASSERT_EQ(ValueCardAccess(*CardOfImage(kind, written))->Number(), row);
  ASSERT_EQ(Undecided(), 2);
  dialogs->Boxes.clear();
  Insert(kind, written);
  EXPECT_EQ(Loads(row), 1);
  EXPECT_EQ(printer.Printed.size(), 1u);
  EXPECT_EQ(Undecided(), 0);
  Pull();
  Insert(kind, written);
  administration->Selected = row;
  dm->WriteValueCard(false, Amount);
  EXPECT_EQ(ValuesInReader(kind).front(), Start + Amount + Amount);
  EXPECT_EQ(Loads(row), 2);
}

// The card counts its loads and writes the counter last: an advanced counter
// books the load whatever a machine debited since; an unchanged one with a
// debited balance tells nothing and leaves the load open.
TEST_P(OpenWrites, AnAdvancedLoadCounterBooksTheLoadWhateverWasDebitedSince) {
  const struct {
    const char *Case;
    int DebitCents;
    bool Landed; // the write reached the card
    bool Booked;
  } cases[] = {
      {"landed, then exactly the load debited", 2000, true, true},
      {"landed, then part of it debited", 500, true, true},
      {"not made, then debited", 500, false, false},
  };
  int number = 4800;
  for (const char *name : {"Maltoren", "Schulthess", "V-Zug"})
    for (const auto &c : cases) {
      const TCardKind &kind = HandledValueCard(name);
      SCOPED_TRACE(testing::Message() << name << ", " << c.Case);
      const int row = AddRow(++number);
      const QByteArray image = ValueCardImage(kind, number, Start);
      QByteArray card = LeaveOpen(kind, image, row);
      if (!c.Landed) // the card as it was: the write never reached it
        card = image;
      std::unique_ptr<TCustomMemoryCard> debited = CardOfImage(kind, card);
      const std::unique_ptr<TValueCardAccess> access = ValueCardAccess(*debited);
      const Currency value = access->Value().GetValue() - Currency::FromCents(c.DebitCents);
      access->Value().SetValue(value);
      printer.Printed.clear();
      dialogs->Boxes.clear();
      Insert(kind, debited->Image());
      EXPECT_EQ(shown.Value, value);
      EXPECT_EQ(Loads(row), c.Booked ? 1 : 0);
      EXPECT_EQ(printer.Printed.size(), c.Booked ? 1u : 0u);
      EXPECT_EQ(Undecided(), c.Booked ? 0 : 2);
      EXPECT_EQ(Told("noch ungeklärt"), !c.Booked) << Joined().toStdString();
      Pull();
      ExecSQL(Db(), QStringLiteral("DELETE FROM \"CardWrites\""));
      ExecSQL(Db(), QStringLiteral("DELETE FROM \"CardActions\""));
    }
}

// An amount finer than the card keeps is refused before anything is recorded,
// naming the card's step; the card and the rows are left as they were.
TEST_P(OpenWrites, AnAmountFinerThanTheCardKeepsIsRefusedNamingItsStep) {
  const struct {
    const char *Kind;
    qint64 Raw; // the amount in 1/10000
    bool Big;   // an energy card in its big mode
    const char *Told;
  } cases[] = {
      {"Energie", 205000, true,
       "Der Ladebetrag von 20.50 CHF kann nicht geladen werden: Diese Karte speichert Beträge in Schritten "
       "von "
       "1 CHF. Die Karte wurde nicht beschrieben."},
      {"Maltoren", 200050, false,
       "Der Ladebetrag von 20.005 CHF kann nicht geladen werden: Diese Karte speichert Beträge in Schritten "
       "von 0.01 CHF. Die Karte wurde nicht beschrieben."},
      {"Maltoren MF", 50, false,
       "Der Ladebetrag von 0.005 CHF kann nicht geladen werden: Diese Karte speichert Beträge in Schritten "
       "von "
       "0.01 CHF. Die Karte wurde nicht beschrieben."},
      {"V-Zug", 1005, false,
       "Der Ladebetrag von 0.1005 CHF kann nicht geladen werden: Diese Karte speichert Beträge in Schritten "
       "von 0.01 CHF. Die Karte wurde nicht beschrieben."},
      {"Energie", 200050, false,
       "Der Ladebetrag von 20.005 CHF kann nicht geladen werden: Diese Karte speichert Beträge in Schritten "
       "von 0.01 CHF. Die Karte wurde nicht beschrieben."},
      {"Schulthess", 200050, false,
       "Der Ladebetrag von 20.005 CHF kann nicht geladen werden: Diese Karte speichert Beträge in Schritten "
       "von 0.01 CHF. Die Karte wurde nicht beschrieben."},
      {"Schulthess MF", 200001, false,
       "Der Ladebetrag von 20.0001 CHF kann nicht geladen werden: Diese Karte speichert Beträge in Schritten "
       "von 0.01 CHF. Die Karte wurde nicht beschrieben."},
      {"V-Zug MF", 50, false,
       "Der Ladebetrag von 0.005 CHF kann nicht geladen werden: Diese Karte speichert Beträge in Schritten "
       "von 0.01 CHF. Die Karte wurde nicht beschrieben."},
  };
  int number = 4900;
  for (const auto &c : cases) {
    const TCardKind &kind = HandledValueCard(c.Kind);
    SCOPED_TRACE(kind.Name);
    const int row =
        AddRow(IsEnergy(kind) ? 0 : ++number, c.Big ? TCardSeries::srSeries2 : TCardSeries::srSeries1);
    const QByteArray image = ValueCardImage(kind, IsEnergy(kind) ? row : number, Start, c.Big);
    Insert(kind, image);
    administration->Selected = row;
    dialogs->Boxes.clear();
    dm->WriteValueCard(false, Currency::FromRaw(c.Raw));
    EXPECT_EQ(sim->Memory, image);
    EXPECT_EQ(Joined().toStdString(), c.Told);
    EXPECT_TRUE(CardActions().empty());
    EXPECT_TRUE(printer.Printed.empty());
    Pull();
  }
}

// Deleting an undecided load in the list ends its open write with a record;
// the card, when it comes back, is only read.
TEST_P(OpenWrites, DeletingAnUndecidedLoadEndsItsOpenWriteWithARecord) {
  const TCardKind &kind = HandledValueCard("Schulthess MF");
  const int row = AddRow(4711);
  const QByteArray written = LeaveOpen(kind, ValueCardImage(kind, 4711, Start), row);
  ASSERT_EQ(CardActions().size(), 1u);
  dm->DeleteCardAction(CardActions().front().PK);
  EXPECT_EQ(Undecided(), 0);
  EXPECT_TRUE(CardActions().empty());
  EXPECT_TRUE(
      QRegularExpression(
          QStringLiteral("^Ungeklärte Ladung von 20.00 CHF vom \\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d "
                         "gelöscht \\(Karte 4711\\)$"))
          .match(UserActions().back().Notes)
          .hasMatch())
      << UserActions().back().Notes.toStdString();
  dialogs->Boxes.clear();
  Insert(kind, written);
  EXPECT_EQ(shown.Value, Start + Amount);
  EXPECT_TRUE(Texts().isEmpty()) << Joined().toStdString();
  EXPECT_TRUE(CardActions().empty());

  // A row an older version left without its card action goes at the start.
  ExecSQL(Db(),
          QStringLiteral("INSERT INTO \"CardWrites\" (\"CardAction\", \"CardClass\", \"CardNumber\", "
                         "\"ChipID\", \"OldValue\", \"NewValue\") VALUES (999, 'x', '1', '', '0', '0')"));
  dialogs->Boxes.clear();
  dm->TellOpenCardWrites(false);
  EXPECT_EQ(Row(QStringLiteral("SELECT COUNT(*) FROM \"CardWrites\"")).value(0).toInt(), 0);
  EXPECT_TRUE(Texts().isEmpty());
}

// A card whose load is open comes back unseen (the window in the tray); the
// operator then asks for a new load: the old one is told as what it became,
// and the new one is made only when confirmed.
TEST_P(OpenWrites, ALoadAskedForWhileAnOlderOneIsOpenIsMadeOnlyWhenConfirmed) {
  const TCardKind &kind = HandledValueCard("Maltoren MF");
  const struct {
    const char *Case;
    TModalResult Answer;
    Currency Holds;
    int Loads;
    const char *Told; // after the old load's message
  } cases[] = {
      {"confirmed", mrYes, Start + Amount + Amount, 2,
       "Soll die neue Ladung von 20.00 CHF jetzt auf die Karte geschrieben werden?|Karte wurde erstellt."},
      {"declined", mrNo, Start + Amount, 1,
       "Soll die neue Ladung von 20.00 CHF jetzt auf die Karte geschrieben werden?|Die Ladung wurde nicht "
       "ausgeführt; die Karte wurde nicht beschrieben."},
  };
  int number = 4710;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Case);
    const int row = AddRow(++number);
    const QByteArray written = LeaveOpen(kind, ValueCardImage(kind, number, Start), row);
    window.Visible = false;
    Insert(kind, written);
    window.Visible = true;
    printer.Printed.clear();
    dialogs->Boxes.clear();
    dialogs->Answers = {mrOk, c.Answer};
    administration->Selected = row;
    dm->WriteValueCard(false, Amount);
    EXPECT_EQ(ValuesInReader(kind).front(), c.Holds);
    EXPECT_EQ(Loads(row), c.Loads);
    EXPECT_EQ(printer.Printed.size(), size_t(c.Loads));
    ASSERT_FALSE(Texts().isEmpty());
    EXPECT_TRUE(Texts().front().startsWith("Die unterbrochene Ladung von 20.00 CHF vom "))
        << Joined().toStdString();
    EXPECT_EQ(Texts().mid(1).join('|').toStdString(), c.Told);
    Pull();
  }
}

// Loads left open are told at the start and when quitting; one found not made
// leaves a user action that says so, and the lists are told of each change.
TEST_P(OpenWrites, OpenLoadsAreToldAndALoadNotMadeIsRecorded) {
  const TCardKind &kind = HandledValueCard("V-Zug");
  const int row = AddRow(4711);
  const QByteArray image = ValueCardImage(kind, 4711, Start);
  dm->LoggedInUserName = [] { return QStringLiteral("anna"); };
  LeaveOpen(kind, image, row);
  const QString line =
      QStringLiteral("Karte 4711: Ladung von 20.00 CHF vom \\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d "
                     "\\(Benutzer anna\\)");
  for (const bool quitting : {false, true}) {
    dialogs->Boxes.clear();
    dm->TellOpenCardWrites(quitting);
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^Diese Ladungen und Löschungen sind noch ungeklärt, .*\\n\\n") +
                           line + QLatin1Char('$'))
            .match(Texts().front())
            .hasMatch())
        << Texts().front().toStdString();
    EXPECT_EQ(Texts().front().contains("nach dem nächsten Start"), quitting);
  }

  // The card comes back as it was: not made, and recorded as such.
  const int changes = window.CardActionsChangedCount;
  dialogs->Boxes.clear();
  Insert(kind, image);
  EXPECT_TRUE(Joined().startsWith("Die unterbrochene Ladung von 20.00 CHF vom ")) << Joined().toStdString();
  EXPECT_TRUE(
      Joined().contains("wurde nicht ausgeführt: Die Karte hat ihren bisherigen Kartenwert von 10.00 CHF "
                        "behalten."));
  EXPECT_TRUE(QRegularExpression(
                  QStringLiteral("^Ladung von 20.00 CHF vom \\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d nicht "
                                 "ausgeführt \\(Karte 4711\\)$"))
                  .match(UserActions()[UserActions().size() - 2].Notes)
                  .hasMatch());
  EXPECT_GT(window.CardActionsChangedCount, changes);
  EXPECT_EQ(Undecided(), 0);
  dialogs->Boxes.clear();
  dm->TellOpenCardWrites(true);
  EXPECT_TRUE(Texts().isEmpty());
}

QX_INSTANTIATE_DATABASE_TEST(OpenWrites);

} // namespace
