// The main road on every handled value-card class: the card is put in, read
// and shown, loaded with 20.00, cleared; the card and the rows afterwards.
#include "app/controller/StatusText.h"
#include "cards/families/EnergyCards.h"
#include "cards/families/MaltorenCards.h"
#include "cards/families/SchulthessCards.h"
#include "cards/families/VZugCards.h"
#include "tests/app/controller/ControllerFixture.h"

namespace {

using namespace qxtest;

const Currency Start = Currency::FromCents(1000);
const Currency Amount = Currency::FromCents(2000);

// True for an empty list too, so it proves something only when the reader returns copies.
bool All(const std::vector<Currency> &copies, Currency value) {
  return std::all_of(copies.begin(), copies.end(), [&](Currency copy) { return copy == value; });
}

class ValueCardLoads : public ControllerTest {};

TEST_P(ValueCardLoads, EveryHandledClassIsReadLoadedAndClearedWithItsRows) {
  int number = 4200;
  for (const TCardKind &kind : HandledValueCards()) {
    SCOPED_TRACE(kind.Name);
    ++number;
    const bool energy = kind.Class == &TSmartCardClass::Of<TEnergyValueCard>();
    // An energy card is identified by the key of its row, so its row is created first, with number
    // 0, and the key becomes the card number. The other kinds get the running number, starting at
    // 4201.
    const int row = AddRow(energy ? 0 : number);
    const int cardNumber = energy ? row : number;
    // The rows of earlier kinds stay in the tables, so the counts taken here mark where the rows
    // of this pass begin.
    const size_t userActions = UserActions().size();
    const size_t cardActions = CardActions().size();
    dialogs->Boxes.clear();
    printer.Printed.clear();

    Insert(kind, ValueCardImage(kind, cardNumber, Start));
    ASSERT_TRUE(shown.Ok) << Texts().join('|').toStdString();
    EXPECT_EQ(shown.Value, Start);
    EXPECT_EQ(shown.Number, cardNumber);
    EXPECT_EQ(administration->Selected, row);

    // 10.00 on the card plus 20.00 must give 30.00 in the value copies.
    dm->WriteValueCard(false, Amount);
    EXPECT_TRUE(All(ValuesInReader(kind), Start + Amount));
    EXPECT_EQ(Texts().join("|").toStdString(), "Karte wurde erstellt.");
    dm->WriteValueCard(true, Currency::FromCents(500)); // a clearing ignores the amount
    EXPECT_TRUE(All(ValuesInReader(kind), Currency()));

    const std::vector<TCardActionRow> actions = CardActions();
    // Stops the test here if a row is missing, because the two references below index behind the
    // old count.
    ASSERT_EQ(actions.size(), cardActions + 2);
    const TCardActionRow &load = actions[cardActions];
    const TCardActionRow &clearing = actions[cardActions + 1];
    EXPECT_EQ(load.Type, TCardActionType::catLoad);
    EXPECT_EQ(load.Card, row);
    EXPECT_EQ(load.Status, TCardActionStatus::casLoaded);
    EXPECT_EQ(load.Units, 20.0);
    EXPECT_EQ(clearing.Type, TCardActionType::catClear);
    EXPECT_EQ(clearing.Card, row);
    EXPECT_EQ(clearing.Status, TCardActionStatus::casLoaded);
    // The 30.0 is the 10.00 at the start plus the 20.00 loaded, not the 5.00 passed to the
    // clearing.
    EXPECT_EQ(clearing.Units, 30.0) << "the units of a clearing are the value removed";
    EXPECT_EQ(printer.Printed, std::vector<int>({load.PK})) << "a receipt for the load only";

    std::vector<TUserActionRow> rows = UserActions();
    // Drops the rows of earlier passes, so that index 0 is the insertion of this card.
    rows.erase(rows.begin(), rows.begin() + qsizetype(userActions));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].Type, TUserActionType::uatCardInserted);
    EXPECT_EQ(rows[1].Type, TUserActionType::uatCardRead);
    EXPECT_EQ(rows[1].Notes, "Wertkarte mit 10.00 CHF");
    EXPECT_EQ(rows[1].Card, cardNumber);
    EXPECT_EQ(rows[2].Type, TUserActionType::uatCardWritten);
    // The note of a load names the amount loaded, 20.00, and not the new balance of 30.00, whereas
    // the note of a read names the balance.
    EXPECT_EQ(rows[2].Notes, "Wertkarte mit 20.00 CHF");
    EXPECT_EQ(rows[3].Type, TUserActionType::uatCardCleared);
    EXPECT_EQ(rows[3].Notes, "Karte gelöscht");

    // The callers start the push timer: the card is read and shown again.
    dm->TCardEventPush().Start();
    Settle();
    // The first read showed 10.00, so a zero here reflects the cleared card.
    EXPECT_EQ(shown.Value, Currency());
    Pull();
  }
}

QX_INSTANTIATE_DATABASE_TEST(ValueCardLoads);

} // namespace
