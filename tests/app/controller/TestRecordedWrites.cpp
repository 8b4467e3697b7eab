// A load is recorded before the card is written: no record, no write; the
// record is settled by what the card holds, also after a restart; a card whose
// value copies disagree is shown as such and only cleared.
#include "cards/families/EnergyCards.h"
#include "tests/app/controller/ControllerFixture.h"

namespace {

using namespace qxtest;

const Currency Start = Currency::FromCents(1000);
const Currency Amount = Currency::FromCents(2000);

bool All(const std::vector<Currency> &copies, Currency value) {
  return std::all_of(copies.begin(), copies.end(), [&](Currency copy) { return copy == value; });
}

class RecordedWrites : public ControllerTest {
protected:
  // The writes of the card (operations that store data) during `action`.
  int WritesDuring(const std::function<void()> &action) {
    int writes = 0;
    sim->OnCommand = [&](const QString &operation) { writes += operation.startsWith("Write") ? 1 : 0; };
    action();
    sim->OnCommand = nullptr;
    return writes;
  }

  // An image of the kind whose value copies disagree, as a write cut short
  // leaves it: the bytes of a card of `to` written over one of `from` in
  // address order until the copies differ. Empty when the kind has one copy.
  QByteArray MixedImage(const TCardKind &kind, int number, Currency from, Currency to) {
    QByteArray image = ValueCardImage(kind, number, from);
    const QByteArray target = ValueCardImage(kind, number, to);
    for (qsizetype i = 0; i < image.size(); ++i) {
      if (image[i] == target[i])
        continue;
      image[i] = target[i];
      const std::vector<Currency> copies = ValueCardAccess(*CardOfImage(kind, image))->Value().Copies();
      if (!All(copies, copies.front()))
        return image;
    }
    return {};
  }
};

TEST_P(RecordedWrites, ACardWhoseValueCopiesDisagreeIsShownAsSuchRefusedAndMayBeCleared) {
  int number = 6100;
  int mixed = 0;
  for (const TCardKind &kind : HandledValueCards()) {
    SCOPED_TRACE(kind.Name);
    ++number;
    const bool energy = kind.Class == &TSmartCardClass::Of<TEnergyValueCard>();
    const int row = AddRow(energy ? 0 : number);
    const QByteArray image = MixedImage(kind, energy ? row : number, Start, Start + Amount);
    if (image.isEmpty())
      continue; // the balance has no backup on this card
    ++mixed;
    dialogs->Boxes.clear();
    Insert(kind, image);
    ASSERT_TRUE(shown.Ok);
    EXPECT_TRUE(shown.Inconsistent);
    EXPECT_TRUE(UserActions().back().Notes.startsWith("Uneinheitliche Karte: Kartenwerte "))
        << UserActions().back().Notes.toStdString();

    const size_t cardActions = CardActions().size();
    EXPECT_EQ(WritesDuring([&] { dm->WriteValueCard(false, Amount); }), 0);
    EXPECT_EQ(sim->Memory, image);
    EXPECT_EQ(CardActions().size(), cardActions);
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_TRUE(Texts().front().startsWith("Die Karte ist in einem uneinheitlichen Zustand: Ihre Kartenwerte "
                                           "stimmen nicht überein"))
        << Texts().front().toStdString();

    // Clearing writes every copy of the value: the card is consistent again.
    dialogs->Boxes.clear();
    dm->WriteValueCard(true, Currency());
    EXPECT_TRUE(All(ValuesInReader(kind), Currency()));
    EXPECT_EQ(Texts().join('|').toStdString(), "Karte wurde erstellt.");
    ASSERT_EQ(CardActions().size(), cardActions + 1);
    EXPECT_EQ(CardActions().back().Type, TCardActionType::catClear);
    EXPECT_EQ(CardActions().back().Status, TCardActionStatus::casLoaded);
    EXPECT_TRUE(Row(QStringLiteral("SELECT \"Notes\" FROM \"CardActions\" WHERE \"PK\" = ?"),
                    {CardActions().back().PK})
                    .value(0)
                    .toString()
                    .startsWith("Uneinheitliche Karte: Kartenwerte "))
        << "the clearing records the copies it found";
    Pull();
    Insert(kind, sim->Memory);
    EXPECT_FALSE(shown.Inconsistent);
    EXPECT_EQ(shown.Value, Currency());
    Pull();
  }
  EXPECT_GE(mixed, 7);
}

// The database refuses the record: the card is not touched and the operator is told.
TEST_P(RecordedWrites, ADatabaseThatCannotRecordRefusesTheLoadBeforeTheCardIsTouched) {
  const TCardKind &kind = HandledValueCard("Schulthess");
  const int row = AddRow(4711);
  const QByteArray image = ValueCardImage(kind, 4711, Start);
  struct TCase {
    const char *Name;
    QStringList SQLite, PostgreSQL;
  };
  const TCase cases[] = {
      {"the record's row is refused",
       {"CREATE TRIGGER \"Refuse\" BEFORE INSERT ON \"CardWrites\" BEGIN SELECT RAISE(ABORT, 'refused'); "
        "END"},
       {"CREATE FUNCTION \"Refuse\"() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$ "
        "LANGUAGE plpgsql",
        "CREATE TRIGGER \"Refuse\" BEFORE INSERT ON \"CardWrites\" FOR EACH ROW EXECUTE FUNCTION "
        "\"Refuse\"()"}},
      {"the database takes no writes", {"PRAGMA query_only = 1"}, {"SET default_transaction_read_only = on"}},
  };
  for (const TCase &c : cases) {
    const QStringList &statements = IsPostgreSQL() ? c.PostgreSQL : c.SQLite;
    if (statements.isEmpty())
      continue;
    SCOPED_TRACE(c.Name);
    Insert(kind, image);
    ASSERT_EQ(administration->Selected, row);
    const int cardActions = int(CardActions().size());
    for (const QString &statement : statements)
      ExecSQL(database->Data(), statement);
    dialogs->Boxes.clear();
    EXPECT_EQ(WritesDuring([&] { dm->WriteValueCard(false, Amount); }), 0);
    EXPECT_EQ(sim->Memory, image);
    EXPECT_EQ(
        Texts().join('|').toStdString(),
        "Die Ladung kann nicht in der Datenbank aufgezeichnet werden. Die Karte wurde nicht beschrieben.");
    EXPECT_TRUE(printer.Printed.empty());
    EXPECT_EQ(int(CardActions().size()), cardActions);
    ExecSQL(database->Data(), IsPostgreSQL() ? QStringLiteral("SET default_transaction_read_only = off")
                                             : QStringLiteral("PRAGMA query_only = 0"));
    ExecSQL(database->Data(), QStringLiteral("DROP TRIGGER IF EXISTS \"Refuse\"") +
                                  (IsPostgreSQL() ? QStringLiteral(" ON \"CardWrites\"") : QString()));
    Pull();
  }
}

// The card is pulled before the controller could read it for the load.
TEST_P(RecordedWrites, APullBeforeTheWriteTellsThatNothingWasLoaded) {
  const TCardKind &kind = HandledValueCard("Maltoren");
  AddRow(4711);
  Insert(kind, ValueCardImage(kind, 4711, Start));
  Pull();
  dialogs->Boxes.clear();
  dm->WriteValueCard(false, Amount);
  EXPECT_EQ(
      Texts().join('|').toStdString(),
      "Die Karte konnte nicht gelesen werden. Es wurde nichts auf die Karte geschrieben; die Ladung wurde "
      "nicht ausgeführt.");
  EXPECT_TRUE(CardActions().empty());
}

// The program ends between the card write and the booking: the undecided row
// carries the load over the restart, and the card's next read books it once.
TEST_P(RecordedWrites, AWriteLeftUndecidedIsSettledAfterARestart) {
  const TCardKind &kind = HandledValueCard("Schulthess MF");
  const int row = AddRow(4711);
  Insert(kind, ValueCardImage(kind, 4711, Start));
  // The booking cannot be committed; the card holds the new value.
  ExecSQL(database->Data(), QStringLiteral("DROP TABLE \"UserActions\""));
  dialogs->Boxes.clear();
  dm->WriteValueCard(false, Amount);
  EXPECT_TRUE(All(ValuesInReader(kind), Start + Amount));
  EXPECT_TRUE(Texts().join('|').contains("bleibt als ungeklärt aufgezeichnet"))
      << Texts().join('|').toStdString();
  ASSERT_EQ(CardActions().size(), 1u);
  EXPECT_EQ(CardActions().front().Status, TCardActionStatus::casUndecided);
  EXPECT_EQ(CardActions().front().Units, 20.0);
  EXPECT_TRUE(printer.Printed.empty());
  const QByteArray card = sim->Memory;
  Pull();

  CreateOrExtendTable(ApplicationTable(TableUserActions), Db());
  Restart();
  dialogs->Boxes.clear();
  Insert(kind, card);
  EXPECT_EQ(shown.Value, Start + Amount);
  ASSERT_EQ(CardActions().size(), 1u);
  EXPECT_EQ(CardActions().front().Status, TCardActionStatus::casLoaded);
  EXPECT_EQ(CardActions().front().Card, row);
  EXPECT_EQ(printer.Printed, std::vector<int>({CardActions().front().PK}));
  EXPECT_EQ(CountUserActions(TUserActionType::uatCardWritten), 1);
  EXPECT_EQ(Row(QStringLiteral("SELECT COUNT(*) FROM \"CardWrites\"")).value(0).toInt(), 0);
  Pull();
  Insert(kind, card);
  EXPECT_EQ(CardActions().size(), 1u) << "booked once";
}

QX_INSTANTIATE_DATABASE_TEST(RecordedWrites);

} // namespace
