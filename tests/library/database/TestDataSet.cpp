/*
 * Edits tables through TQXADOTable and through data links, which tie an object to one row by key
 * or by row number. A link works on a table shared with others: Locate makes its row current,
 * LoadFields copies that row into the link, and ClearModified writes the copy back. Handwritten
 * SQL checks what reached the database, and a fake dialog service collects the error boxes, so
 * failures can be counted without a user. Other tests measure how opening behaves under a
 * time-out, a lock or several users of one table.
 */
#include "library/database/QXDBError.h"
#include "library/database/QXDBTables.h"
#include "library/database/QXDataLink.h"
#include "tests/support/DBPeer.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeDialogService.h"
#include "tests/support/StatementLog.h"
#include "tests/support/TestDatabase.h"

#include <QElapsedTimer>
#include <QSqlQuery>

namespace {

using qxtest::DatabaseTest;

const TSQLTable kCards{QStringLiteral("Cards"),
                       {{"PK", TSQLType::IdentityPK},
                        {"CardNumber", TSQLType::Integer},
                        {"Description", TSQLType::Text, 10},
                        {"Series", TSQLType::TinyInt}}};

// Has no key column, so an edited row can be found again only by the values it had before.
const TSQLTable kSettings{QStringLiteral("Settings"),
                          {{"CardUnit", TSQLType::Text, 10}, {"ReceiptCount", TSQLType::Integer}}};

// A card row: the key field "PK", cached description and number.
class TCardLink : public TQXUniqueDataLink {
public:
  using TQXUniqueDataLink::TQXUniqueDataLink;
  // Names the column that the key given to QXCreate is compared with.
  QString GetKeyFields() const override { return QStringLiteral("PK"); }

  QString Description;
  int CardNumber = 0;

  // The setter changes the cached member and marks the link as modified. The row itself is written
  // only while writing through is switched on, which ClearModified does.
  void SetDescription(const QString &value) { SetField(Description, value, QStringLiteral("Description")); }
  void SetCardNumber(int value) { SetField(CardNumber, value, QStringLiteral("CardNumber")); }

  // Copies from whatever row is current in the table, so the row of the link has to be current
  // before this runs.
  void LoadFields() override {
    Description = DataSet()->FieldValue(QStringLiteral("Description")).toString();
    CardNumber = DataSet()->FieldValue(QStringLiteral("CardNumber")).toInt();
    TQXUniqueDataLink::LoadFields();
  }
  // Writes the cached fields back through the row.
  void ClearModified() override {
    SetWritingThrough(true);
    SetDescription(Description);
    SetCardNumber(CardNumber);
    SetWritingThrough(false);
    TQXUniqueDataLink::ClearModified();
  }
};

// A link keyed by two fields.
class TPairLink : public TQXUniqueDataLink {
public:
  using TQXUniqueDataLink::TQXUniqueDataLink;
  // The key value is a list in this order: {7, 2} means "CardNumber" 7 and "Series" 2.
  QString GetKeyFields() const override { return QStringLiteral("CardNumber;Series"); }
};

class DataSet : public DatabaseTest {
protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return; // no database
    dialogs = qxtest::InstallFakeDialogService();
    CreateOrExtendTable(kCards, Db());
  }
  // Inserts past the table object under test, so an open table does not learn of the row by
  // itself.
  qint64 AddCard(int number, const QString &description, int series = 0) {
    return InsertReturningKey(
        kCards, {{"CardNumber", number}, {"Description", description}, {"Series", series}}, Db());
  }
  std::shared_ptr<qxtest::TFakeDialogService> dialogs;
};

TEST_P(DataSet, EditsAndAppendsRowsWithTextsCutToWidth) {
  AddCard(1, QStringLiteral("Eins"));
  TQXADOTable table(Db(), kCards);
  table.Open();
  ASSERT_EQ(table.RecordCount(), 1);
  table.Edit();
  table.SetFieldValue(QStringLiteral("Description"), QStringLiteral("Ein sehr langer Name"));
  table.Post();
  // The column holds 10 characters, blanks included, which ends the name after the "l" of
  // "langer".
  EXPECT_EQ(Row(R"(SELECT "Description" FROM "Cards")"), QVariantList{"Ein sehr l"});

  table.Append();
  table.SetFieldValue(QStringLiteral("CardNumber"), 2);
  table.SetFieldValue(QStringLiteral("Description"), QStringLiteral("Zwei"));
  table.Post();
  EXPECT_EQ(table.RecordCount(), 2);
  EXPECT_EQ(table.FieldValue(QStringLiteral("Description")).toString(), "Zwei");
  // The key was made by the database during Post and must be readable from the current row without
  // a new search.
  EXPECT_GT(table.FieldValue(QStringLiteral("PK")).toLongLong(), 1);
  EXPECT_THROW(table.SetFieldValue(QStringLiteral("Description"), "x"), EQXDatabaseError); // not editing

  // A table without key finds its row by the former values.
  CreateOrExtendTable(kSettings, Db());
  // "ReceiptCount" stays NULL here. In SQL a comparison with "=" never matches NULL, so the row
  // must still be found although one of its former values is empty.
  InsertRow(kSettings, {{"CardUnit", QStringLiteral("CHF")}}, Db());
  TQXADOTable settings(Db(), kSettings);
  settings.Open();
  settings.Edit();
  settings.SetFieldValue(QStringLiteral("ReceiptCount"), 3);
  settings.Post();
  EXPECT_EQ(Row(R"(SELECT "CardUnit", "ReceiptCount" FROM "Settings")"), QVariantList({"CHF", 3}));
}

TEST_P(DataSet, AnAppendedRowIsCurrentBeforeAndAfterTheOtherRowsAreRead) {
  for (int i = 1; i <= 3; ++i)
    AddCard(i, QStringLiteral("Karte %1").arg(i));
  TQXADOTable cards(Db(), kCards);
  // The arguments are the time-out in milliseconds and whether a failure shows a box.
  ASSERT_TRUE(cards.OpenTable(5000, false));
  AddCard(4, QStringLiteral("von nebenan")); // another workstation, after the open
  cards.Append();
  cards.SetFieldValue(QStringLiteral("CardNumber"), 5);
  cards.SetFieldValue(QStringLiteral("Description"), QStringLiteral("Neue Karte mit langem Namen"));
  cards.Post();
  const qint64 key = cards.FieldValue(QStringLiteral("PK")).toLongLong();
  EXPECT_EQ(Row(R"(SELECT "CardNumber" FROM "Cards" WHERE "PK" = ?)", {key}), QVariantList{5});
  EXPECT_EQ(cards.FieldValue(QStringLiteral("Description")).toString(), "Neue Karte"); // as stored
  // Three rows from the start, one from the neighbour and the appended one make 5. Asking for the
  // count needs all rows, which must not move the table off the new one.
  EXPECT_EQ(cards.RecordCount(), 5);
  // Row numbers count from 0 and follow the key here, so the fifth row has number 4.
  EXPECT_EQ(cards.RecNo(), 4);
  EXPECT_EQ(cards.FieldValue(QStringLiteral("PK")).toLongLong(), key);
  // Editing after the other rows were read must still change the appended row and not the one
  // where reading ended.
  cards.Edit();
  cards.SetFieldValue(QStringLiteral("Series"), 2);
  cards.Post();
  EXPECT_EQ(Row(R"(SELECT "Series" FROM "Cards" WHERE "PK" = ?)", {key}), QVariantList{2});

  cards.Append(); // with the rows read
  cards.SetFieldValue(QStringLiteral("CardNumber"), 6);
  cards.Post();
  EXPECT_EQ(cards.RecordCount(), 6);
  EXPECT_EQ(cards.FieldValue(QStringLiteral("CardNumber")).toInt(), 6);

  // A table without key appends too.
  CreateOrExtendTable(kSettings, Db());
  TQXADOTable settings(Db(), kSettings);
  settings.Open();
  settings.Append();
  settings.SetFieldValue(QStringLiteral("CardUnit"), QStringLiteral("EUR"));
  settings.Post();
  EXPECT_EQ(settings.FieldValue(QStringLiteral("CardUnit")).toString(), "EUR");
  EXPECT_EQ(Row(R"(SELECT COUNT(*) FROM "Settings")")[0].toInt(), 1);
}

TEST_P(DataSet, OpenTableRetriesWithPausesUntilTheTimeOut) {
  // The fake clock records the pauses, so the test need not wait for them in real time.
  qxtest::FakeClock clock;
  TQXADOTable missing(Db(), TSQLTable{QStringLiteral("Fehlt"), {{"A", TSQLType::Integer}}});
  EXPECT_FALSE(missing.OpenTable(0, false)); // one attempt, no pause
  EXPECT_TRUE(clock.Sleeps.empty());
  EXPECT_TRUE(dialogs->Boxes.empty());

  EXPECT_FALSE(missing.OpenTable(1000, true));
  // Between 9 and 11 pauses in 1000 ms mean about 100 ms for one; the range leaves room for
  // rounding at both ends.
  EXPECT_GE(clock.Sleeps.size(), 9u);
  EXPECT_LE(clock.Sleeps.size(), 11u);
  ASSERT_EQ(dialogs->Boxes.size(), 1u);
  EXPECT_TRUE(
      dialogs->Boxes[0].Text.startsWith("Fehler beim Öffnen des SQL-DataSets \"Fehlt\" auf Verbindung"));
  // The plain check stays silent, while the variant with Msg shows the box that is checked next.
  EXPECT_FALSE(DataSetTableExists(missing));
  EXPECT_FALSE(DataSetTableExistsMsg(missing));
  EXPECT_EQ(dialogs->Boxes.back().Text, "Tabelle Fehlt existiert nicht!");

  TQXADOTable cards(Db(), kCards);
  EXPECT_TRUE(DataSetTableExists(cards));
  clock.Sleeps.clear();
  EXPECT_TRUE(cards.OpenTable(0, true));
  EXPECT_TRUE(clock.Sleeps.empty());
}

TEST_P(DataSet, AnOpenGivesUpWithinItsTimeOutWhileAnotherWorkstationHoldsALock) {
  // The connection waits 30 s for a lock, as the database settings configure it.
  const QString wait =
      IsPostgreSQL() ? QStringLiteral("SHOW statement_timeout") : QStringLiteral("PRAGMA busy_timeout");
  // Both settings count in milliseconds, so either connection would wait 30 seconds for a lock.
  ExecSQL(Db(), IsPostgreSQL() ? QStringLiteral("SET statement_timeout = 30000")
                               : QStringLiteral("PRAGMA busy_timeout = 30000"));
  QSqlQuery before = ExecSQL(Db(), wait);
  ASSERT_TRUE(before.next());
  // The value is kept as the database words it, since PostgreSQL answers "30s" and SQLite 30000.
  const QString configured = before.value(0).toString();
  before.finish();

  qxtest::TDBPeer peer(QStringLiteral("lock"), ConnectionString(), kCards.Name);
  // The peer reports once it holds the lock. Without waiting for this line the open could come
  // first and succeed.
  ASSERT_EQ(peer.ReadLine(), "locked") << peer.Errors().toStdString();
  TQXADOTable cards(Db(), kCards);
  QElapsedTimer timer;
  timer.start();
  // This test runs on the real clock, because the wait happens inside the database and not in the
  // pauses between attempts.
  EXPECT_FALSE(cards.OpenTable(1000, true));
  const qint64 elapsed = timer.elapsed();
  EXPECT_GE(elapsed, 900);
  EXPECT_LT(elapsed, 3000); // the time-out and one short attempt, not the 30 s lock wait
  ASSERT_EQ(dialogs->Boxes.size(), 1u);
  EXPECT_TRUE(dialogs->Boxes[0].Text.startsWith("Fehler beim Öffnen des SQL-DataSets \"Cards\""));

  QSqlQuery after = ExecSQL(Db(), wait);
  ASSERT_TRUE(after.next());
  // To give up in time, the open must shorten the wait of the connection. The setting belongs to
  // the whole connection, so it has to be back afterwards, also after a failure.
  EXPECT_EQ(after.value(0).toString(), configured);
  after.finish();
  // Closing its input makes the peer let go of the lock, and the same table object can then be
  // opened.
  peer.CloseInput();
  EXPECT_TRUE(cards.OpenTable(1000, false));
}

TEST_P(DataSet, OpenRefCountsItsUsers) {
  TQXADOTable cards(Db(), kCards);
  cards.OpenRef(false);
  cards.OpenRef(false);
  // Two users opened the table, so the first CloseRef only counts down and the second closes it.
  cards.CloseRef();
  EXPECT_TRUE(cards.Active());
  cards.CloseRef();
  EXPECT_FALSE(cards.Active());
  EXPECT_EQ(cards.OpenCount(), 0);

  cards.Open();
  cards.CloseRef(); // without OpenRef: negative, the table stays as it is
  EXPECT_EQ(cards.OpenCount(), -1);
  EXPECT_TRUE(cards.Active());

  TQXADOTable missing(Db(), TSQLTable{QStringLiteral("Fehlt"), {{"A", TSQLType::Integer}}});
  // An open that fails is not counted, so the caller owes no CloseRef for it.
  missing.OpenRef(false, 0);
  EXPECT_EQ(missing.OpenCount(), 0);
}

TEST_P(DataSet, AUniqueLinkLoadsWritesThroughAndAppends) {
  const qint64 key = AddCard(7, QStringLiteral("Sieben"));
  AddCard(8, QStringLiteral("Acht"));
  TQXADOTable cards(Db(), kCards);
  // A link by key reads its row on creation and therefore cannot do without a table.
  EXPECT_THROW(QXCreate<TCardLink>(QVariant(key), nullptr), EQXDatabaseError);

  // The table was not opened before; creating the link is enough to get at the row.
  auto link = QXCreate<TCardLink>(QVariant(key), &cards);
  EXPECT_EQ(link->Description, "Sieben");
  EXPECT_EQ(link->CardNumber, 7);
  EXPECT_FALSE(link->Modified());

  link->SetDescription(QStringLiteral("Neu"));
  EXPECT_TRUE(link->Modified());
  // The database still holds the old text, since the setter changed only the link.
  EXPECT_EQ(Row(R"(SELECT "Description" FROM "Cards" WHERE "PK" = ?)", {key}), QVariantList{"Sieben"});
  link->ClearModified();
  EXPECT_FALSE(link->Modified());
  EXPECT_EQ(Row(R"(SELECT "Description" FROM "Cards" WHERE "PK" = ?)", {key}), QVariantList{"Neu"});

  // Without a key the link stands for a row that does not exist yet; ClearModified appends it.
  auto added = QXCreate<TCardLink>(&cards);
  EXPECT_TRUE(added->IsNew());
  // Assigning the member directly leaves out the setter and its mark, yet ClearModified writes the
  // value because it sends the cached fields regardless.
  added->Description = QStringLiteral("Neue Karte");
  added->ClearModified();
  EXPECT_FALSE(added->IsNew());
  const qint64 newKey = added->GetKeyValues().toLongLong();
  EXPECT_GT(newKey, key);
  EXPECT_EQ(Row(R"(SELECT "Description" FROM "Cards" WHERE "PK" = ?)", {newKey}), QVariantList{"Neue Karte"});
  EXPECT_TRUE(dialogs->Boxes.empty());
}

// A link by key reads its one row, whatever the table holds; the other rows
// are read only when something needs them, and the linked row stays current.
TEST_P(DataSet, AUniqueLinkReadsOnlyItsRowUntilTheOthersAreNeeded) {
  for (int i = 1; i <= 5; ++i)
    AddCard(i, QStringLiteral("Karte %1").arg(i));
  const qint64 key = AddCard(6, QStringLiteral("Sechs"));
  TQXADOTable cards(Db(), kCards);
  qxtest::TStatementLog log(Db());

  auto link = QXCreate<TCardLink>(QVariant(key), &cards);
  EXPECT_EQ(link->Description, "Sechs");
  // The log is not available everywhere; without it only the values are checked.
  if (log.Available()) {
    // An ORDER BY would show that the whole table was read. The next check allows a single lookup
    // by key.
    EXPECT_TRUE(log.Matching(QStringLiteral("ORDER BY")).isEmpty())
        << log.Statements().join('\n').toStdString();
    EXPECT_EQ(log.Matching(QStringLiteral("WHERE \"PK\" = ")).size(), 1);
  }
  link->SetDescription(QStringLiteral("Neu"));
  link->SetCardNumber(60);
  link->ClearModified();
  EXPECT_EQ(Row(R"(SELECT "Description", "CardNumber" FROM "Cards" WHERE "PK" = ?)", {key}),
            QVariantList({"Neu", 60}));
  // Another row by key, then one that does not exist: the current row stays.
  const QVariant first = Row(R"(SELECT MIN("PK") FROM "Cards")")[0];
  ASSERT_TRUE(cards.Locate(QStringLiteral("PK"), first));
  EXPECT_EQ(cards.FieldValue(QStringLiteral("Description")).toString(), "Karte 1");
  // Neither an unknown key nor a null key may move the table, so "Karte 1" is still current after
  // both.
  EXPECT_FALSE(cards.Locate(QStringLiteral("PK"), key + 100));
  EXPECT_FALSE(cards.Locate(QStringLiteral("PK"), QVariant()));
  EXPECT_EQ(cards.FieldValue(QStringLiteral("Description")).toString(), "Karte 1");
  if (log.Available()) {
    EXPECT_TRUE(log.Matching(QStringLiteral("ORDER BY")).isEmpty());
  }

  // Another workstation changes the row: a refresh reads it again.
  ExecSQL(Db(), R"(UPDATE "Cards" SET "Description" = 'Anders' WHERE "PK" = ?)", {first});
  cards.Refresh();
  EXPECT_EQ(cards.FieldValue(QStringLiteral("Description")).toString(), "Anders");

  // The rows read at last keep the located row current.
  ASSERT_TRUE(link->Locate());
  EXPECT_EQ(cards.RecordCount(), 6);
  EXPECT_EQ(cards.FieldValue(QStringLiteral("PK")).toLongLong(), key);
  // The linked card was inserted last of six and row numbers start at 0, hence 5.
  EXPECT_EQ(cards.RecNo(), 5);
  EXPECT_EQ(cards.FieldValue(QStringLiteral("Description")).toString(), "Neu");
}

TEST_P(DataSet, APostThatFailsIsReportedAndCancelled) {
  const qint64 key = AddCard(7, QStringLiteral("Sieben"));
  TQXADOTable cards(Db(), kCards);
  auto link = QXCreate<TCardLink>(QVariant(key), &cards);
  // The link has loaded its row already, so the failure comes only when it writes.
  ExecSQL(Db(), R"(DROP TABLE "Cards")");
  link->SetDescription(QStringLiteral("Neu"));
  link->ClearModified(); // writes both cached fields, each post fails
  ASSERT_EQ(dialogs->Boxes.size(), 2u);
  EXPECT_EQ(dialogs->Boxes[0].Type, mtError);
  // A failed post must cancel the edit. If the table stayed in the edit state, the second field
  // would meet a row still being edited.
  EXPECT_EQ(cards.State(), dsBrowse);
}

TEST_P(DataSet, UpdateKeyOfTwoKeyFieldsFillsTheListInOrder) {
  AddCard(7, QStringLiteral("Sieben"), 2);
  TQXADOTable cards(Db(), kCards);
  auto link = QXCreate<TPairLink>(QVariant(QVariantList{7, 2}), &cards);
  ASSERT_TRUE(link->Locate());
  // UpdateKey takes the key fields from the current row, so the Locate before it is needed.
  link->UpdateKey();
  const QVariantList key = link->GetKeyValues().toList();
  ASSERT_EQ(key.size(), 2);
  EXPECT_EQ(key[0].toInt(), 7);
  EXPECT_EQ(key[1].toInt(), 2);

  // "CardNumber" 7 exists but not with "Series" 1; a match on one of the two fields must not be
  // enough.
  auto none = QXCreate<TPairLink>(QVariant(QVariantList{7, 1}), &cards);
  EXPECT_FALSE(none->Locate());
}

TEST_P(DataSet, ARowNumberLinkLocatesItsRow) {
  AddCard(1, QStringLiteral("Eins"));
  AddCard(2, QStringLiteral("Zwei"));
  TQXADOTable cards(Db(), kCards);
  cards.Open();
  // An integer instead of a QVariant key makes a link by row number, counted from 0: 1 is the
  // second card, and 5 lies beyond the two rows.
  auto second = QXCreate<TQXDataLink>(1, &cards);
  EXPECT_TRUE(second->Locate());
  EXPECT_EQ(cards.FieldValue(QStringLiteral("Description")).toString(), "Zwei");
  auto beyond = QXCreate<TQXDataLink>(5, &cards);
  EXPECT_FALSE(beyond->Locate());
}

QX_INSTANTIATE_DATABASE_TEST(DataSet);

} // namespace
