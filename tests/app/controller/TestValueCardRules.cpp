// What a load writes besides the amount, the value limits, the refusals that
// leave the card and the rows untouched, and how a read card finds its row.
#include "app/database/GlobalSettings.h"
#include "cards/families/EnergyCards.h"
#include "cards/families/MaltorenCards.h"
#include "cards/families/SchulthessCards.h"
#include "cards/families/VZugCards.h"
#include "tests/app/controller/ControllerFixture.h"

namespace {

using namespace qxtest;

Currency Cents(int64_t cents) {
  return Currency::FromCents(cents);
}

// The cast is to a reference, so a card of another class throws std::bad_cast instead of yielding
// a null pointer that would be used unnoticed.
template <class C> C &As(TCustomMemoryCard &card) {
  return dynamic_cast<C &>(card);
}

class ValueCardRules : public ControllerTest {
protected:
  // Puts the card in, booked on a row of the series, and loads (or clears) it.
  void Write(const TCardKind &kind, const QByteArray &image, bool clear, Currency amount, int row) {
    // The row is selected twice because reading the card changes the selection: it moves to the
    // row of the card, or to 0 for an energy card without one. Without the second assignment the
    // write would be booked on that row instead of the one the case asks for.
    administration->Selected = row;
    Insert(kind, image);
    administration->Selected = row;
    // Removes the messages of the insertion, so that Shown() returns those of the write alone.
    dialogs->Boxes.clear();
    dm->WriteValueCard(clear, amount);
  }
  int Count(const char *table) {
    // A table name cannot be bound as a parameter, so it is put into the quoted identifier. The
    // callers pass literals.
    return Row(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(QLatin1String(table))).value(0).toInt();
  }
  std::string Shown() const { return Texts().join('|').toStdString(); }
};

// --- the fields of a load

struct TFieldsCase {
  const char *Kind;
  // Prepares the image before the card is inserted, with values that differ from those expected
  // after the load, so that an untouched field is noticed.
  std::function<void(TCustomNordivCard &)> Before;
  std::function<void(TCustomMemoryCard &)> AfterLoad;
  // May be empty; the loop then skips the clearing for that kind.
  std::function<void(TCustomMemoryCard &)> AfterClearing;
};

TEST_P(ValueCardRules, ALoadSetsTheFieldsOfItsClass) {
  // Expects the load count to go from the prepared 7 to 8, the wash-kitchen number from 2000 to
  // 1234 and the debit value from 300 to 0. It is generic because it is called with three
  // different card classes.
  const auto memoryLoad = [](auto &card) {
    EXPECT_EQ(card.LoadCountProperty()->GetValue(), 8);
    EXPECT_EQ(card.WashKitchenNumberProperty()->GetValue(), 1234);
    EXPECT_EQ(card.DebitValueProperty()->GetValue(), 0);
  };
  // The Mifare kinds are checked by byte offset and share one set of expectations, so their three
  // classes must agree on these positions.
  const auto mifareLoad = [](TCustomMemoryCard &card) {
    EXPECT_EQ(card.ReadWord(80), 1234) << "Waschküchennummer";
    EXPECT_EQ(card.ReadWord(92), 0) << "Kreditdatum";
    EXPECT_EQ(card.ImageCopy(96 + 12, 4), QByteArray::fromHex("00ff00ff")) << "the value block's address";
  };
  // Fills the three places that mifareLoad checks with other values: 2000 must become 1234, 40000
  // must become 0, and the four address bytes must be replaced.
  const auto mifareBefore = [](TCustomNordivCard &card) {
    card.WriteWord(80, 2000);
    card.WriteWord(92, 40000);
    card.WriteRawBytes(96 + 12, QByteArray::fromHex("05fa05fa"));
  };
  const TFieldsCase cases[] = {
      {"Maltoren",
       [](TCustomNordivCard &card) {
         auto &maltoren = As<TMaltorenValueCard>(card);
         maltoren.LoadCountProperty()->SetValue(7);
         maltoren.WashKitchenNumberProperty()->SetValue(2000);
         maltoren.DebitValueProperty()->SetValue(300);
       },
       [&](TCustomMemoryCard &card) { memoryLoad(As<TMaltorenValueCard>(card)); },
       {}},
      {"V-Zug",
       [](TCustomNordivCard &card) {
         auto &vzug = As<TVZugValueCard>(card);
         vzug.LoadCountProperty()->SetValue(7);
         vzug.WashKitchenNumberProperty()->SetValue(2000);
         vzug.DebitValueProperty()->SetValue(300);
       },
       [&](TCustomMemoryCard &card) { memoryLoad(As<TVZugValueCard>(card)); },
       {}},
      {"Schulthess",
       [](TCustomNordivCard &card) {
         auto &schulthess = As<TSchulthessValueCard>(card);
         schulthess.LoadCountProperty()->SetValue(7);
         schulthess.WashKitchenNumberProperty()->SetValue(2000);
         // Differs from 1234, the number an energy card gets from a load. A load that wrote the
         // operator number here as well would therefore fail the check for 1500.
         schulthess.OperatorNumberProperty()->SetValue(1500);
         schulthess.CardValue4Property()->SetValue(Cents(500));
         schulthess.DebitValueProperty()->SetValue(300);
       },
       [&](TCustomMemoryCard &card) {
         auto &schulthess = As<TSchulthessValueCard>(card);
         memoryLoad(schulthess);
         EXPECT_EQ(schulthess.CardValue4Property()->GetValue(), Currency());
         EXPECT_EQ(schulthess.OperatorNumberProperty()->GetValue(), 1500)
             << "a load keeps the operator number";
       },
       [](TCustomMemoryCard &card) {
         EXPECT_EQ(As<TSchulthessValueCard>(card).OperatorNumberProperty()->GetValue(), 0)
             << "a clearing removes the operator number";
       }},
      {"Maltoren MF", mifareBefore, mifareLoad, {}},
      {"Schulthess MF", mifareBefore, mifareLoad, {}},
      {"V-Zug MF", mifareBefore, mifareLoad, {}},
  };
  int number = 6000;
  for (const TFieldsCase &c : cases) {
    SCOPED_TRACE(c.Kind);
    const TCardKind &kind = HandledValueCard(c.Kind);
    const int row = AddRow(++number);
    // The card carries the same number as the row just added, since a load is refused when the two
    // differ.
    Write(kind, ValueCardImage(kind, number, Cents(1000), false, c.Before), false, Cents(2000), row);
    ASSERT_EQ(Shown(), "Karte wurde erstellt.");
    // Works on a card object built from the reader after the write, not on the object that
    // prepared the image.
    c.AfterLoad(*CardInReader(kind));
    if (c.AfterClearing) {
      dm->WriteValueCard(true, Currency());
      c.AfterClearing(*CardInReader(kind));
    }
    Pull();
  }
}

// --- limits

TEST_P(ValueCardRules, AmountsUpToTheLimitLoadAndBeyondItLeaveCardAndRowsAlone) {
  // Max is the highest balance a kind may hold, not the highest amount. With 10.00 already on the
  // card, a Maltoren card takes up to 640.00 and a Schulthess card up to 180.00.
  const struct {
    const char *Kind;
    Currency Max;
  } cases[] = {{"Maltoren", Cents(65000)},      {"Maltoren MF", Cents(65000)}, {"Schulthess", Cents(19000)},
               {"Schulthess MF", Cents(65000)}, {"V-Zug", Cents(19000)},       {"V-Zug MF", Cents(65000)},
               {"Energie", Cents(65000)}};
  int number = 7000;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Kind);
    const TCardKind &kind = HandledValueCard(c.Kind);
    const bool energy = kind.Name == QLatin1String("Energie");
    // The number advances for the numbered kinds alone; for the energy card the key of the row
    // takes its place in the image.
    const int row = AddRow(energy ? 0 : ++number);
    const QByteArray image = ValueCardImage(kind, energy ? row : number, Cents(1000));

    // One unit of the card past the limit.
    const Currency past = c.Max - Cents(1000) + Cents(1);
    Write(kind, image, false, past, row);
    EXPECT_EQ(sim->Memory, image) << "the card is not written";
    EXPECT_EQ(Shown(),
              Format("Der Ladebetrag von %0:f ist zu gross für den Restbetrag von 10.00. Der Kartenwert "
                     "muss zwischen %1:f und %2:f liegen.",
                     {past, ValueCardAccess(*CardInReader(kind))->Value().GetMin(), c.Max},
                     TFormatSettings::Invariant())
                  .toStdString());
    EXPECT_EQ(dialogs->Boxes.back().Type, mtWarning);
    // Holds for the later kinds because the table is emptied at the end of each pass.
    EXPECT_EQ(Count("CardActions"), 0);

    // Exactly up to the limit.
    dm->WriteValueCard(false, c.Max - Cents(1000));
    // The limit itself is allowed: 10.00 plus 640.00 gives exactly 650.00.
    EXPECT_EQ(ValueCardAccess(*CardInReader(kind))->Value().GetValue(), c.Max);
    EXPECT_EQ(Count("CardActions"), 1);
    ExecSQL(Db(), QStringLiteral("DELETE FROM \"CardActions\""));
    Pull();
  }
}

TEST_P(ValueCardRules, TheLimitMessageUsesTheDecimalSeparatorOfTheLocale) {
  // Set before the card is inserted, because the note of the read, checked at the end, is
  // formatted with this locale as well.
  QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
  const TCardKind &kind = HandledValueCard("Schulthess");
  const int row = AddRow(4711);
  // 180.50 plus 10.00 is 190.50 and exceeds the limit of 190.00, so the message appears with a
  // fraction in one of its numbers.
  Write(kind, ValueCardImage(kind, 4711, Cents(18050)), false, Cents(1000), row);
  EXPECT_EQ(Shown(),
            "Der Ladebetrag von 10,00 ist zu gross für den Restbetrag von 180,50. Der Kartenwert muss "
            "zwischen 0,00 und 190,00 liegen.");
  // Index 0 is the insertion and index 1 the read.
  EXPECT_EQ(UserActions()[1].Notes, "Wertkarte mit 180,50 CHF");
}

// --- refusals

TEST_P(ValueCardRules, ALoadNeedsTheRowOfTheCardInTheReader) {
  const TCardKind &kind = HandledValueCard("Maltoren");
  const int own = AddRow(4800);
  const int other = AddRow(4801);
  const QByteArray image = ValueCardImage(kind, 4800, Cents(1000));
  const char *refusal =
      "Es wurde keine Karte für die Ladung zugewiesen. Wählen Sie eine Karte aus der Kartenverwaltung.";

  // No value card selected: refused before the card is touched.
  Insert(kind, image);
  administration->Selected = 0;
  // Forgets the calls made while the card was inserted and read, so that an access by the refused
  // write would show up in the list.
  sim->Calls.clear();
  dialogs->Boxes.clear();
  dm->WriteValueCard(false, Cents(2000));
  EXPECT_EQ(Shown(), refusal);
  EXPECT_TRUE(sim->Calls.isEmpty());

  // A group is no value card.
  administration->Selected = RootGroup(TCardSeries::srSeries1);
  dialogs->Boxes.clear();
  dm->WriteValueCard(false, Cents(2000));
  EXPECT_EQ(Shown(), refusal);

  // The row of another card: both numbers are named.
  administration->Selected = other;
  dialogs->Boxes.clear();
  dm->WriteValueCard(false, Cents(2000));
  EXPECT_EQ(Shown(), "Die Karte im Kartenleser (4800) ist nicht die in der Kartenverwaltung gewählte Karte "
                     "(4801). Wählen Sie die Karte im Kartenleser in der Kartenverwaltung aus.");
  // Checked once for the three refusals together: the memory still equals the image that was
  // inserted.
  EXPECT_EQ(sim->Memory, image);
  EXPECT_EQ(Count("CardActions"), 0);

  // The same card loads as soon as its own row is selected, so the refusals above came from the
  // selection and not from the card.
  administration->Selected = own;
  dialogs->Boxes.clear();
  dm->WriteValueCard(false, Cents(2000));
  EXPECT_EQ(Shown(), "Karte wurde erstellt.");
}

TEST_P(ValueCardRules, AnEnergyCardIsBookedOnItsOwnRowOrOnAnyWhileNoOtherHoldsIt) {
  const TCardKind &kind = HandledValueCard("Energie");
  const int first = AddRow(0);
  const int second = AddRow(0);
  const int deleted = AddRow(0);
  // Status 2 marks the row as deleted while it stays in the table. This is a different case from
  // the key 99999, for which no row exists.
  ExecSQL(Db(), QStringLiteral("UPDATE \"Cards\" SET \"Status\" = 2 WHERE \"PK\" = ?"), {deleted});
  // Customer is the row key stored on the card and Selected the row chosen for booking. They may
  // differ as long as Customer does not point to a row that is still in use: first with second is
  // refused, 0 or the deleted row with second loads.
  const struct {
    const char *Case;
    int Customer;
    int Selected;
    bool Loads;
  } cases[] = {
      {"its own row", first, first, true},
      {"the row of another card", first, second, false},
      {"a new card", 0, second, true},
      {"the row of another card that was deleted", deleted, second, true},
      {"a row no longer there", 99999, first, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Case);
    const QByteArray image = ValueCardImage(kind, c.Customer, Cents(1000));
    Write(kind, image, false, Cents(500), c.Selected);
    auto card = CardInReader(kind);
    if (c.Loads) {
      EXPECT_EQ(Shown(), "Karte wurde erstellt.");
      // The load moves the card to its new row: a card with customer number 0 booked on the second
      // row carries the key of that row afterwards.
      EXPECT_EQ(As<TEnergyValueCard>(*card).CustomerNumberProperty()->GetValue(), uint32_t(c.Selected));
    } else {
      EXPECT_EQ(sim->Memory, image);
      EXPECT_EQ(Shown(),
                Format("Die Karte im Kartenleser (%d) ist nicht die in der Kartenverwaltung gewählte "
                       "Karte (%d). Wählen Sie die Karte im Kartenleser in der Kartenverwaltung aus.",
                       {c.Customer, c.Selected})
                    .toStdString());
    }
    Pull();
  }
}

TEST_P(ValueCardRules, ClassesTheControllerDoesNotHandleAreNeitherShownNorWritten) {
  const TCardKind unhandled[] = {
      {"Talvero", &TSmartCardClass::Of<TTalveroValueCard>(), TSmartCardType::SCT_SLE_4442},
      {"Energie MF", &TSmartCardClass::Of<TEnergyMFValueCard>(), TSmartCardType::SCT_CL_MIFARE_4K},
  };
  for (const TCardKind &kind : unhandled) {
    SCOPED_TRACE(kind.Name);
    // Gives the later write a selected row, so that it fails because of the card class and not for
    // want of a selection.
    const int row = AddRow(4900);
    dialogs->Boxes.clear();
    Insert(kind, CardImage(kind, 4900));
    EXPECT_FALSE(shown.Ok);
    // -1 stands for a card whose value could not be read; 0 would look like an empty card.
    EXPECT_EQ(shown.Value, Currency::FromUnits(-1));
    EXPECT_EQ(Shown(), "Funktion " + kind.Class->ClassName().toStdString() + " ist nicht implementiert!");
    EXPECT_EQ(CountUserActions(TUserActionType::uatCardRead), 0);

    // Taken after the failed read, and inserted again by Write, so the comparison below covers the
    // write attempt.
    const QByteArray image = sim->Memory;
    Write(kind, image, false, Cents(500), row);
    EXPECT_EQ(Shown(),
              "Falsche oder unbekannte Karte gefunden [" + kind.Class->ClassName().toStdString() + "].");
    EXPECT_EQ(sim->Memory, image);
    Pull();
  }
}

// --- finding the row of a read card

// A card no row holds yet gets its row under the selected group, so that it can be loaded.
TEST_P(ValueCardRules, AReadCardSelectsItsRowOrAddsAMissingOne) {
  // The energy kind is left out because a read adds no row for it; a separate test covers that.
  const char *kinds[] = {"Maltoren",   "Maltoren MF",    "Maltoren MF Custom11",
                         "Schulthess", "Schulthess I2C", "Schulthess MF",
                         "V-Zug",      "V-Zug MF"};
  int number = 8000;
  for (const char *name : kinds) {
    SCOPED_TRACE(name);
    const TCardKind &kind = HandledValueCard(name);
    // Each kind uses two numbers, one with a row and one without: 8001 and 8002 for the first
    // kind, 8003 and 8004 for the second.
    ++number;
    const int known = AddRow(number);
    Insert(kind, ValueCardImage(kind, number, Cents(1000)));
    EXPECT_EQ(administration->Selected, known);
    Pull();

    ++number;
    // The selection is a card row here, yet the new row is expected under the root group of the
    // series and not under that card.
    administration->Selected = known;
    const int rows = Count("Cards");
    Insert(kind, ValueCardImage(kind, number, Cents(1000)));
    EXPECT_EQ(Count("Cards"), rows + 1);
    EXPECT_EQ(Row(QStringLiteral("SELECT \"CardNumber\", \"Description\", \"Parent\" FROM \"Cards\" WHERE "
                                 "\"PK\" = ?"),
                  {administration->Selected}),
              QVariantList({number, QString::number(number), RootGroup(TCardSeries::srSeries1)}));
    dialogs->Boxes.clear();
    dm->WriteValueCard(false, Cents(500));
    EXPECT_EQ(Shown(), "Karte wurde erstellt.");
    // 10.00 on the card plus 5.00 gives 15.00, which shows that the added row can be used for a
    // load at once.
    EXPECT_EQ(ValuesInReader(kind).front(), Cents(1500));
    Pull();
  }
}

TEST_P(ValueCardRules, AnEnergyCardWithoutItsRowLeavesNoRowSelected) {
  const TCardKind &kind = HandledValueCard("Energie");
  const int row = AddRow(0);
  // Reads a card with a row first, so that a selection exists which the second card has to reset
  // to 0.
  Insert(kind, ValueCardImage(kind, row, Cents(1000)));
  EXPECT_EQ(administration->Selected, row);
  Pull();
  Insert(kind, ValueCardImage(kind, 99999, Cents(1000)));
  EXPECT_TRUE(shown.Ok);
  EXPECT_EQ(administration->Selected, 0) << "the operator chooses the row the card is booked on";
}

// A Mifare serial number beyond the Integer range is kept as its 32-bit pattern.
TEST_P(ValueCardRules, AMifareSerialNumberAboveTheIntegerRangeFindsItsRow) {
  const TCardKind &kind = HandledValueCard("Schulthess MF");
  // 0xC3B2A104 is 3283263748 unsigned and -1011703548 as a 32-bit int. The row and the card both
  // hold the negative form, so comparing them works without a conversion.
  const int number = int(uint32_t(0xC3B2A104));
  const int row = AddRow(number);
  Insert(kind, ValueCardImage(kind, number, Cents(1000)));
  EXPECT_EQ(shown.Number, number);
  EXPECT_EQ(administration->Selected, row);
  // %u turns the same bits back into the positive number that the operator sees.
  EXPECT_EQ(Format("%u", {shown.Number}), "3283263748");
  dm->WriteValueCard(false, Cents(500));
  EXPECT_EQ(Shown(), "Karte wurde erstellt.");

  // This number differs from the card's in its last digit alone and is negative as an int too, so
  // the message has to print both as unsigned.
  administration->Selected = AddRow(int(uint32_t(0xC3B2A105)));
  dialogs->Boxes.clear();
  dm->WriteValueCard(false, Cents(500));
  EXPECT_EQ(Shown(),
            "Die Karte im Kartenleser (3283263748) ist nicht die in der Kartenverwaltung gewählte Karte "
            "(3283263749). Wählen Sie die Karte im Kartenleser in der Kartenverwaltung aus.");
}

// --- the energy value card

class EnergyValueCard : public ValueCardRules {
protected:
  const TCardKind &kind = HandledValueCard("Energie");
  TEnergyValueCard &Card() {
    // Builds a new card object from the reader at each call and destroys the previous one. A
    // reference returned earlier is invalid after the next call, so the tests use the result
    // within one expression.
    m_Card = CardInReader(kind);
    return As<TEnergyValueCard>(*m_Card);
  }

private:
  std::unique_ptr<TCustomMemoryCard> m_Card;
};

TEST_P(EnergyValueCard, TheMachineNumberStaysOnlyForALoadUnderTheSameOperatorAndRow) {
  const int row = AddRow(0);
  const auto image = [&](int customer, uint16_t operatorNo) {
    return ValueCardImage(kind, customer, Cents(1000), false, [&](TCustomNordivCard &card) {
      // The last argument must be the same here and in the ReadWord of the check, or the two would
      // not treat the word alike.
      card.WriteWord(20, 42, true); // "Automatennummer"
      As<TEnergyValueCard>(card).OperatorNumberProperty()->SetValue(operatorNo);
    });
  };
  // The first case keeps 42. The others change one condition each: operator 2000 instead of 1234,
  // customer 0 instead of the row, or a clearing instead of a load.
  const struct {
    const char *Case;
    int Customer;
    uint16_t OperatorNo;
    bool Clear;
    uint16_t Machine;
  } cases[] = {{"same operator and row", row, 1234, false, 42},
               {"another operator", row, 2000, false, 0},
               {"another row", 0, 1234, false, 0},
               {"a clearing", row, 1234, true, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Case);
    Write(kind, image(c.Customer, c.OperatorNo), c.Clear, Cents(500), row);
    EXPECT_EQ(Shown(), "Karte wurde erstellt.");
    EXPECT_EQ(Card().ReadWord(20, true), c.Machine);
    // A clearing writes the operator number here, unlike on a Schulthess card, where it leaves 0.
    EXPECT_EQ(Card().OperatorNumberProperty()->GetValue(), 1234);
    EXPECT_EQ(Card().CustomerNumberProperty()->GetValue(), uint32_t(row));
    Pull();
  }
}

TEST_P(EnergyValueCard, TheSeriesOfTheRowSwitchesTheModeWhenTheValueSurvivesIt) {
  const int normalRow = AddRow(0, TCardSeries::srSeries1);
  const int bigRow = AddRow(0, TCardSeries::srSeries2);
  // The value on the card decides whether the mode may change, not the amount. 12.00 becomes big
  // and ends at 22.00, 12.50 is refused for its cents, and 12.50 passes when it is cleared because
  // nothing remains to convert. In the other direction 300.00 fits a normal card and 700.00 does
  // not.
  const struct {
    const char *Case;
    bool BigBefore;
    Currency Before;
    int Row;
    bool Clear;
    Currency Amount;
    const char *Refusal; // empty: written
    bool BigAfter;
    Currency After;
  } cases[] = {
      {"normal to big", false, Cents(1200), bigRow, false, Cents(1000), "", true, Cents(2200)},
      {"normal with cents to big", false, Cents(1250), bigRow, false, Cents(1000),
       "Die Karte kann nicht in eine grosse Wertkarte umgewandelt werden: Der Kartenwert von 12.50 CHF hat "
       "Nachkommastellen, eine grosse Wertkarte speichert nur ganze Beträge. Die Karte wurde nicht "
       "beschrieben.",
       false, Cents(1250)},
      {"cleared with cents to big", false, Cents(1250), bigRow, true, Currency(), "", true, Currency()},
      {"big to normal", true, Cents(30000), normalRow, false, Cents(1000), "", false, Cents(31000)},
      {"big above 650 to normal", true, Cents(70000), normalRow, false, Cents(1000),
       "Die Karte kann nicht in eine normale Wertkarte umgewandelt werden: Der Kartenwert von 700.00 CHF ist "
       "grösser als der Höchstwert einer normalen Wertkarte von 650.00 CHF. Die Karte wurde nicht "
       "beschrieben.",
       true, Cents(70000)},
      {"big stays big", true, Cents(70000), bigRow, false, Cents(1000), "", true, Cents(71000)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Case);
    const int row = c.Row;
    const QByteArray image = ValueCardImage(kind, row, c.Before, c.BigBefore);
    Write(kind, image, c.Clear, c.Amount, row);
    // Tests the first character, which is zero for an empty string.
    if (*c.Refusal) {
      EXPECT_EQ(Shown(), c.Refusal);
      EXPECT_EQ(sim->Memory, image) << "nothing is written";
    } else {
      EXPECT_EQ(Shown(), "Karte wurde erstellt.");
      // Device and protocol version have to change together with the mode: 1 for a big card, 0 for
      // a normal one.
      const uint8_t version = c.BigAfter ? 1 : 0;
      EXPECT_EQ(Card().IDProperty()->Device()->GetValue(), version);
      EXPECT_EQ(Card().IDProperty()->ProtocolVersion()->GetValue(), version);
    }
    EXPECT_EQ(Card().IsBigValueCard(), c.BigAfter);
    EXPECT_EQ(Card().CardValueProperty()->GetValue(), c.After);
    // Both refused cases keep their mode, so 0 is expected there, the operator number of the
    // prepared image. "big stays big" keeps its mode too, but has no refusal and therefore expects
    // 1234.
    EXPECT_EQ(Card().OperatorNumberProperty()->GetValue(),
              c.BigBefore == c.BigAfter && *c.Refusal ? 0 : 1234);
    Pull();
  }
}

// Operator number 65535 would turn a normal card into a big one (12.00 into 1200 units).
TEST_P(EnergyValueCard, AnOperatorNumberTheCardCannotHoldIsRefused) {
  const int row = AddRow(0);
  // One number above and one below the permitted 1000 to 9999.
  for (const quint16 operatorNo : {quint16(65535), quint16(500)}) {
    SCOPED_TRACE(operatorNo);
    // Changed before the write, which takes the operator number from the settings.
    GlobalSettings().Operator().SetOperatorNo(operatorNo);
    const QByteArray image = ValueCardImage(kind, row, Cents(1200));
    Write(kind, image, false, Cents(1000), row);
    EXPECT_EQ(Shown(),
              Format("Die Betreibernummer %d kann nicht auf eine Energie-Wertkarte geschrieben werden. "
                     "Stellen Sie in den Optionen eine Betreibernummer zwischen 1000 und 9999 ein. Die "
                     "Karte wurde nicht beschrieben.",
                     {int(operatorNo)})
                  .toStdString());
    EXPECT_EQ(sim->Memory, image);
    // The value is checked along with the mode, since the same stored units read as a hundred
    // times the amount in big mode.
    EXPECT_FALSE(Card().IsBigValueCard());
    EXPECT_EQ(Card().CardValueProperty()->GetValue(), Cents(1200));
    Pull();
  }
}

// Big mode needs the SLE header: on an I2C chip the card stays normal.
TEST_P(EnergyValueCard, OnAChipWithoutBigModeASeries2RowLeavesTheCardNormal) {
  // Same card class as the energy kind but another chip type, so a difference in behaviour comes
  // from the chip.
  const TCardKind i2c{"Energie I2C", kind.Class, TSmartCardType::SCT_I2C_2K};
  const int row = AddRow(0, TCardSeries::srSeries2);
  // A Series 2 row would switch an SLE card to big mode; here the load still succeeds, 12.00 plus
  // 10.00 giving 22.00 in normal mode.
  Write(i2c, ValueCardImage(i2c, row, Cents(1200)), false, Cents(1000), row);
  EXPECT_EQ(Shown(), "Karte wurde erstellt.");
  auto card = CardInReader(i2c);
  auto &energy = As<TEnergyValueCard>(*card);
  EXPECT_FALSE(energy.IsBigValueCard());
  EXPECT_EQ(energy.CardValueProperty()->GetValue(), Cents(2200));
  EXPECT_EQ(energy.IDProperty()->Device()->GetValue(), 0);
}

QX_INSTANTIATE_DATABASE_TEST(ValueCardRules);
// Needs its own instantiation: although the fixture derives from ValueCardRules, GoogleTest
// registers parameterized tests per suite, so the base's instantiation does not run these.
QX_INSTANTIATE_DATABASE_TEST(EnergyValueCard);

} // namespace
