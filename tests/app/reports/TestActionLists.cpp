/*
 * Checks the card-action list and the user-action protocol against the database: texts, order, row
 * filters, printing, deleting and the reading of long lists in blocks. Rows are inserted first,
 * then a frame is made and refreshed, and its model is asked for rows by position. What the frame
 * does to the outside comes back through its links: receipts are recorded and stamped in the
 * table, deletions are recorded and carried out. The model knows only a first screen of rows until
 * CountRows or the event loop has run, so the tests do one of these before they rely on the full
 * length. The last test checks the date texts alone, without a database.
 */
#include "app/database/GlobalSettings.h"
#include "app/reports/ActionProtocol.h"
#include "app/reports/VorlanProtocol.h"
#include "library/database/QXDBTables.h"
#include "tests/app/reports/ReportsFixture.h"
#include "tests/support/QtPrinters.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QSqlQuery>

#include <random>

namespace {

// Receipts asked for from the list; each stamps its action like a printed receipt.
class TReceipts : public IReceiptPrinter {
public:
  // Must be set before the first PrintReceipt, since calling an empty std::function throws
  // std::bad_function_call.
  std::function<void(int)> Stamp;
  // One entry per request, in order: the action's key and whether a preview was asked for.
  std::vector<std::pair<int, bool>> Printed;
  void PrintReceipt(int cardActionPK, bool preview) override {
    Printed.push_back({cardActionPK, preview});
    Stamp(cardActionPK);
  }
};

class ActionLists : public qxtest::ReportsTest {
protected:
  // The default locale belongs to the whole process, so TearDown has to put the C locale back or
  // later tests would format numbers and dates the Swiss way.
  void SetUp() override {
    ReportsTest::SetUp();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Switzerland));
    // The "IS NULL" condition keeps the first stamp: a second print or a preview of the same
    // action changes no row.
    receipts.Stamp = [this](int pk) {
      ExecSQL(Db(),
              QStringLiteral(
                  "UPDATE \"CardActions\" SET \"Receipt\" = ? WHERE \"PK\" = ? AND \"Receipt\" IS NULL"),
              {QDateTime::currentDateTime(), pk});
    };
  }
  void TearDown() override {
    QLocale::setDefault(QLocale::c());
    ReportsTest::TearDown();
  }

  // Makes a list that is shown and filled. The object name is set before Refresh because the
  // list's choice of rows goes with it: "FCAVorlanProtocol" keeps to the selected card, the
  // default name lists the actions of all cards. The frame holds a pointer to receipts and
  // callbacks into this fixture, so it must not outlive the test.
  std::unique_ptr<TFCardActions> CardActions(const QString &name = QStringLiteral("FVorlanProtocol")) {
    TCardActionsLinks links;
    links.DataConnection = [this] { return Db(); };
    links.ReceiptPrinter = &receipts;
    links.DeleteCardAction = [this](int pk) {
      deleted.push_back(pk);
      ExecSQL(Db(), QStringLiteral("DELETE FROM \"CardActions\" WHERE \"PK\" = ?"), {pk});
    };
    links.SelectedCardID = [this] { return SelectedCardID; };
    auto frame = std::make_unique<TFCardActions>(links);
    frame->setObjectName(name);
    // Size and visibility come before Refresh because the first read is measured by the rows that
    // fit in the view.
    frame->resize(700, 300);
    frame->show();
    frame->Refresh();
    return frame;
  }

  // Every row as the list shows it, once counted.
  static QStringList Texts(TActionListModel &model) {
    // Without the count rowCount() would end after the first screen, and a longer list would be
    // compared only in part.
    model.CountRows();
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
      QStringList cells;
      for (int column = 0; column < model.columnCount(); ++column)
        cells << model.data(model.index(row, column)).toString();
      rows << cells.join(QLatin1Char('|'));
    }
    return rows;
  }

  // Card actions in one transaction: `count` rows, every third sharing its
  // time with the one before, so that ties are ordered by the key.
  std::vector<qint64> AddManyCardActions(int count, int card) {
    // One transaction for all rows spares a commit per row, which matters with the thousands of
    // rows that several blocks need.
    TDBTransaction transaction(Db());
    QSqlQuery insert(Db());
    insert.prepare(
        QStringLiteral("INSERT INTO \"CardActions\" (\"DateStamp\", \"Type\", \"User\", \"Card\", "
                       "\"CardStatus\", \"VorlandUnits\", \"Notes\") VALUES (?, 0, 0, ?, 2, ?, ?)"));
    const QDateTime start(QDate(2024, 1, 1), QTime(8, 0));
    for (int i = 0; i < count; ++i) {
      // The minute is i - (i % 3) / 2 in whole numbers: i = 0, 1, 2, 3, 4, 5 gives 0, 1, 1, 3, 4,
      // 4. Rows 1 and 2 tie, as do 4 and 5, and only the key can order them.
      insert.addBindValue(ParameterValue(DialectOf(Db()), start.addSecs(60 * (i - i % 3 / 2))));
      insert.addBindValue(card);
      insert.addBindValue(i % 100 + 0.5);
      insert.addBindValue(QStringLiteral("Nr. %1").arg(i));
      // An EXPECT, since the ASSERT macros return without a value and this function has to return
      // its keys.
      EXPECT_TRUE(insert.exec());
    }
    transaction.Commit();
    std::vector<qint64> keys;
    // The expected order is asked of the database itself, newest first and the higher key first
    // among equal times, so position n of the result is the key that row n of the list must have.
    QSqlQuery order = ExecSQL(Db(),
                              QStringLiteral("SELECT \"PK\" FROM \"CardActions\" WHERE \"Card\" = ? "
                                             "ORDER BY \"DateStamp\" DESC, \"PK\" DESC"),
                              {card});
    while (order.next())
      keys.push_back(order.value(0).toLongLong());
    return keys;
  }

  TReceipts receipts;
  std::vector<int> deleted;
};

TEST_P(ActionLists, ShowCardActionsNewestFirstWithTheirTexts) {
  const int clearing = AddCardAction(QDateTime(QDate(2024, 3, 2), QTime(9, 15, 30)),
                                     TCardActionType::catClear, SampleCard, 12.5);
  // This load and the next share midnight. The later insert has the higher key and so stands
  // above, and a time of exactly midnight is shown as the date alone.
  const int load =
      AddCardAction(QDateTime(QDate(2024, 3, 1), QTime(0, 0)), TCardActionType::catLoad, SampleCard, 20);
  AddCardAction(QDateTime(QDate(2024, 3, 1), QTime(0, 0)), TCardActionType::catLoad, SampleCard, 5,
                QDateTime(QDate(2024, 3, 1), QTime(0, 1)));
  auto frame = CardActions();
  TActionListModel &model = *frame->Model();
  EXPECT_EQ(Texts(model),
            QStringList({QStringLiteral("02.03.2024 09:15:30|Löschung mit 12.50 CHF|-|Geladen|"),
                         QStringLiteral("01.03.2024|Ladung mit 5.00 CHF|X|Geladen|"),
                         QStringLiteral("01.03.2024|Ladung mit 20.00 CHF|-|Geladen|")}));
  EXPECT_EQ(model.Row(0)->PK, clearing);
  EXPECT_EQ(model.Row(2)->PK, load);
  QHeaderView *header = frame->TLBCardActions()->Header();
  EXPECT_EQ(header->objectName(), QStringLiteral("HCCardActions"));
  QStringList headers;
  for (int i = 0; i < model.columnCount(); ++i)
    headers << model.headerData(i, Qt::Horizontal).toString();
  EXPECT_EQ(headers, QStringList({QStringLiteral("Datum / Zeit"), QStringLiteral("Beschreibung"),
                                  QStringLiteral("Quittung"), QStringLiteral("Kartenstatus"),
                                  QStringLiteral("Bemerkungen")}));
  // The widths of the dialog font, widened with the list's font.
  const double scale = header->sectionSize(0) / 120.0;
  // Column 0 is 120 wide at scale 1. The other columns must have grown by the same factor: at a
  // scale of 1.5 the first would be 180 and the second 300, give or take one pixel of rounding.
  EXPECT_GE(scale, 1.0);
  EXPECT_NEAR(header->sectionSize(1), 200 * scale, 1);
  EXPECT_NEAR(header->sectionSize(2), 60 * scale, 1);
  EXPECT_NEAR(header->sectionSize(3), 80 * scale, 1);
  EXPECT_GE(header->sectionSize(0),
            frame->TLBCardActions()->fontMetrics().horizontalAdvance(QStringLiteral("02.03.2024 09:15:30")));
}

TEST_P(ActionLists, PrintAndDeleteFollowTheCurrentRow) {
  // The older of the two actions, so it stands in row 1 below the clearing.
  const int load =
      AddCardAction(QDateTime(QDate(2024, 3, 1), QTime(8, 0)), TCardActionType::catLoad, SampleCard, 20);
  AddCardAction(QDateTime(QDate(2024, 3, 2), QTime(8, 0)), TCardActionType::catClear, SampleCard, 12.5);
  auto frame = CardActions();
  EXPECT_FALSE(frame->ADelete()->isEnabled());
  EXPECT_FALSE(frame->APrint()->isEnabled());

  // A clearing cannot be printed.
  frame->TLBCardActions()->SetCurrentRow(0);
  EXPECT_TRUE(frame->ADelete()->isEnabled());
  EXPECT_FALSE(frame->APrint()->isEnabled());
  EXPECT_FALSE(frame->APreview()->isEnabled());

  // A load is printed; the row shows "X" afterwards and stays current.
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  // The key event goes straight to the view, so the actions must follow a row change made by
  // keyboard as they follow SetCurrentRow.
  QApplication::sendEvent(frame->TLBCardActions(), &down);
  EXPECT_EQ(frame->TLBCardActions()->CurrentRow(), 1);
  EXPECT_TRUE(frame->APrint()->isEnabled());
  frame->APrintExecute();
  ASSERT_EQ(receipts.Printed.size(), 1u);
  EXPECT_EQ(receipts.Printed[0], std::make_pair(load, false));
  EXPECT_EQ(frame->Model()->Row(1)->Texts.Value(2), QStringLiteral("X"));
  EXPECT_EQ(frame->TLBCardActions()->CurrentRow(), 1);
  const QVariant stamped = Receipt(load);
  frame->APreviewExecute();
  EXPECT_EQ(receipts.Printed.back(), std::make_pair(load, true));
  // The preview calls Stamp too, yet the time of the first print has to stay.
  EXPECT_EQ(Receipt(load), stamped);

  // Delete asks first.
  Dialogs->Answers = {mrNo};
  // Each answer serves the next question. With "No" neither the callback nor the table may be
  // touched.
  frame->ADeleteExecute();
  ASSERT_EQ(Dialogs->Boxes.size(), 1u);
  EXPECT_EQ(Dialogs->Boxes[0].Text,
            QStringLiteral("Soll der gewählte Eintrag 'Ladung mit 20.00 CHF' wirklich gelöscht werden?"));
  EXPECT_EQ(Dialogs->Boxes[0].Type, mtConfirmation);
  EXPECT_EQ(Dialogs->Boxes[0].Buttons, TMsgDlgButtons({mbYes, mbNo}));
  EXPECT_TRUE(deleted.empty());
  Dialogs->Answers = {mrYes};
  frame->ADeleteExecute();
  EXPECT_EQ(deleted, std::vector<int>({load}));
  EXPECT_EQ(frame->Model()->rowCount(), 1);
  // The deleted row was the last one, so the current row moves up from 1 to the one that is left.
  EXPECT_EQ(frame->TLBCardActions()->CurrentRow(), 0);
}

// A load whose card has not told yet whether it holds it: no receipt, and
// deleting it warns that it will not be decided any more.
TEST_P(ActionLists, AnUndecidedLoadIsNotPrintedAndItsDeleteSaysWhatItEnds) {
  const int load =
      AddCardAction(QDateTime(QDate(2024, 3, 1), QTime(8, 0)), TCardActionType::catLoad, SampleCard, 20);
  // AddCardAction writes casLoaded, so the undecided state has to be set afterwards, and before
  // the frame reads the row.
  ExecSQL(Db(), QStringLiteral("UPDATE \"CardActions\" SET \"CardStatus\" = ? WHERE \"PK\" = ?"),
          {CardActionStatusCode(TCardActionStatus::casUndecided), load});
  auto frame = CardActions();
  frame->TLBCardActions()->SetCurrentRow(0);
  EXPECT_EQ(frame->Model()->Row(0)->Texts.Value(3), QStringLiteral("Ungeklärt"));
  // The handlers are called directly, so the refusal must come from them and not only from a
  // disabled action. The boxes are cleared in each round so that one message per attempt can be
  // counted.
  for (const bool preview : {false, true}) {
    Dialogs->Boxes.clear();
    preview ? frame->APreviewExecute() : frame->APrintExecute();
    EXPECT_TRUE(receipts.Printed.empty());
    ASSERT_EQ(Dialogs->Boxes.size(), 1u);
    EXPECT_TRUE(Dialogs->Boxes[0].Text.startsWith(
        QStringLiteral("Für eine ungeklärte Ladung wird keine Quittung gedruckt")));
  }
  EXPECT_TRUE(Receipt(load).isNull());

  Dialogs->Boxes.clear();
  Dialogs->Answers = {mrNo};
  frame->ADeleteExecute();
  ASSERT_EQ(Dialogs->Boxes.size(), 1u);
  EXPECT_TRUE(Dialogs->Boxes[0].Text.startsWith(
      QStringLiteral("Der gewählte Eintrag 'Ladung mit 20.00 CHF' ist ungeklärt")));
  EXPECT_TRUE(Dialogs->Boxes[0].Text.contains(QStringLiteral("bleibt unverbucht")));
  EXPECT_EQ(Dialogs->Boxes[0].Type, mtWarning);
  // "No" is the default button here because a deletion ends the chance to settle the load.
  EXPECT_EQ(Dialogs->Boxes[0].DefaultButton, mbNo);
  EXPECT_TRUE(deleted.empty());
  Dialogs->Answers = {mrYes};
  frame->ADeleteExecute();
  EXPECT_EQ(deleted, std::vector<int>({load}));
}

TEST_P(ActionLists, TheCardAdministrationListsTheSelectedCardOnly) {
  const int other = AddCard(4711, QStringLiteral("Waschküche Ost"));
  AddCardAction(QDateTime(QDate(2024, 3, 1), QTime(8, 0)), TCardActionType::catLoad, SampleCard, 20);
  AddCardAction(QDateTime(QDate(2024, 3, 2), QTime(8, 0)), TCardActionType::catLoad, other, 30);
  AddCardAction(QDateTime(QDate(2024, 3, 3), QTime(8, 0)), TCardActionType::catClear, other, 30);
  SelectedCardID = other;
  auto cardList = CardActions(QStringLiteral("FCAVorlanProtocol"));
  EXPECT_EQ(Texts(*cardList->Model()),
            QStringList({QStringLiteral("03.03.2024 08:00:00|Löschung mit 30.00 CHF|-|Geladen|"),
                         QStringLiteral("02.03.2024 08:00:00|Ladung mit 30.00 CHF|-|Geladen|")}));
  // The same table under the default name: one action of the sample card and two of the other,
  // although a card is selected.
  EXPECT_EQ(CardActions()->Model()->rowCount(), 3);
  SelectedCardID = SampleCard;
  // The selection is read at each Refresh; changing the field alone leaves the list as it was.
  cardList->Refresh();
  EXPECT_EQ(cardList->Model()->rowCount(), 1);
}

TEST_P(ActionLists, ReadRowsInBlocksAndHoldOnlyAFew) {
  // Three blocks more than the model may hold, so a walk through the list must drop some. The last
  // block has only 17 rows, which tests a list that does not end on a block boundary.
  const int blocks = TActionListModel::MaxBlocks + 3;
  const int rows = (blocks - 1) * TActionListModel::BlockRows + 17;
  const std::vector<qint64> expected = AddManyCardActions(rows, SampleCard);
  auto frame = CardActions();
  TActionListModel &model = *frame->Model();
  ASSERT_GT(frame->TLBCardActions()->VisibleRows(), 5);
  // A screen of rows comes at once, the count when the event loop runs.
  EXPECT_EQ(model.rowCount(), frame->TLBCardActions()->VisibleRows() + 1);
  EXPECT_TRUE(model.canFetchMore(QModelIndex()));
  QCoreApplication::processEvents();
  ASSERT_EQ(model.rowCount(), rows);
  // One statement for the first screen and one for the count.
  EXPECT_EQ(model.Statements(), 2);

  // Down the whole list and back up: every row in order, each block read once
  // on the way down (the first one whole once its first screen is passed),
  // and again on the way up once it had to go. Block after block, each
  // statement reads twice the blocks of the one before, up to MaxReadBlocks.
  static_assert(TActionListModel::MaxReadBlocks == 16);
  for (int row = 0; row < rows; ++row)
    ASSERT_EQ(model.Row(row)->PK, expected[size_t(row)]) << row;
  // The list has more blocks than the limit, so after the walk the store is exactly full.
  EXPECT_EQ(model.HeldBlocks(), TActionListModel::MaxBlocks);
  // Block 0 whole, then 1, 2-3, 4-7, 8-15, 16-31 and 32-34.
  EXPECT_EQ(model.Statements(), 2 + 7);
  for (int row = rows - 1; row >= 0; --row)
    ASSERT_EQ(model.Row(row)->PK, expected[size_t(row)]) << row;
  EXPECT_EQ(model.HeldBlocks(), TActionListModel::MaxBlocks);
  // Blocks 0-2 went for 32-34: 2, then 1-0.
  EXPECT_EQ(model.Statements(), 2 + 7 + 2);
  // The blocks were read by statements prepared once, with bound values.
  if (IsPostgreSQL()) {
    // The server's view lists the prepared statements of the current session, so this has to run
    // on the connection the model reads with. The upper bound shows that the statement texts are
    // reused and not made anew for each block.
    const QVariantList prepared =
        Row(QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements WHERE statement LIKE '%LIMIT $%'"));
    ASSERT_EQ(prepared.size(), 1);
    EXPECT_GE(prepared[0].toInt(), 1);
    EXPECT_LE(prepared[0].toInt(), 4);
  }

  // Jumps anywhere, to the end first.
  std::mt19937 random(42);
  // A fixed seed gives the same jumps in every run, so a failure can be repeated. The modulus
  // keeps each jump within 0 and rows - 1.
  std::vector<int> jumps = {rows - 1, 0, rows / 2};
  for (int i = 0; i < 50; ++i)
    jumps.push_back(int(random() % unsigned(rows)));
  for (int row : jumps)
    ASSERT_EQ(model.Row(row)->PK, expected[size_t(row)]) << row;
  EXPECT_LE(model.HeldBlocks(), TActionListModel::MaxBlocks);
  // Positions outside the list give a null pointer instead of a read.
  EXPECT_EQ(model.Row(rows), nullptr);
  EXPECT_EQ(model.Row(-1), nullptr);

  // The view's End key shows the last row.
  TActionListView &view = *frame->TLBCardActions();
  QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
  QApplication::sendEvent(&view, &end);
  EXPECT_EQ(view.CurrentRow(), rows - 1);
  // The last row is in sight when the top row plus the rows that fit reach the end of the list.
  EXPECT_GE(view.TopRow() + view.VisibleRows(), rows);
  EXPECT_FALSE(view.grab().isNull()); // paints the rows in sight
}

TEST_P(ActionLists, KeepWorkingWhenRowsGoAfterTheCount) {
  const int rows = 3 * TActionListModel::BlockRows;
  const std::vector<qint64> expected = AddManyCardActions(rows, SampleCard);
  auto frame = CardActions();
  TActionListModel &model = *frame->Model();
  model.CountRows();
  // Reading the last row of block 0 makes the model hold the row from which the next block is
  // found, before that row is deleted.
  ASSERT_EQ(model.Row(TActionListModel::BlockRows - 1)->PK, expected[TActionListModel::BlockRows - 1]);
  // The anchor of the next block and the last rows disappear.
  ExecSQL(Db(), QStringLiteral("DELETE FROM \"CardActions\" WHERE \"PK\" = ?"),
          {expected[TActionListModel::BlockRows - 1]});
  ExecSQL(Db(), QStringLiteral("DELETE FROM \"CardActions\" WHERE \"PK\" IN (?, ?)"),
          {expected[size_t(rows - 1)], expected[size_t(rows - 2)]});
  // One row before this position is gone, so the rows behind it moved up by one and the old
  // BlockRows + 1 now stands at BlockRows.
  EXPECT_EQ(model.Row(TActionListModel::BlockRows)->PK, expected[TActionListModel::BlockRows + 1]);
  // Until the list is read again its last rows are the oldest that are left.
  ASSERT_NE(model.Row(rows - 1), nullptr);
  // The model still counts all the rows although three are gone. The last position must answer
  // with a row, and the oldest one left is the old rows - 3, since rows - 1 and rows - 2 were
  // deleted.
  EXPECT_EQ(model.Row(rows - 1)->PK, expected[size_t(rows - 3)]);
  frame->Refresh();
  QCoreApplication::processEvents();
  EXPECT_EQ(model.rowCount(), rows - 3);
}

TEST_P(ActionLists, NameATableThatCannotBeReadAndStayEmpty) {
  AddCardAction(QDateTime(QDate(2024, 3, 1), QTime(8, 0)), TCardActionType::catLoad, SampleCard, 20);
  // The table goes before the frame is made, so its first Refresh fails. The fault must be told in
  // one box, not once for the rows and again for the count.
  ExecSQL(Db(), QStringLiteral("DROP TABLE \"CardActions\""));
  auto frame = CardActions();
  EXPECT_EQ(frame->Model()->rowCount(), 0);
  ASSERT_EQ(Dialogs->Boxes.size(), 1u);
  EXPECT_EQ(Dialogs->Boxes[0].Type, mtError);
  EXPECT_FALSE(frame->ADelete()->isEnabled());
}

TEST_P(ActionLists, TheProtocolListsTheUsersActionsWithoutPageChanges) {
  const QDateTime start(QDate(2024, 3, 1), QTime(8, 0));
  AddUserAction(start, TUserActionType::uatProgramStarted, 0, QString());
  AddUserAction(start.addSecs(1), TUserActionType::uatPageChanged, 0, QStringLiteral("Auf Fenster 'Vorlan'"));
  AddUserAction(start.addSecs(2), TUserActionType::uatUserLoggedOn, 7, QStringLiteral("Hans"));
  AddUserAction(start.addSecs(3), TUserActionType::uatProgramMinimized, 7, QString());
  // An action of type uatUnknown is left out like the page changes: the expected list has no entry
  // for 08:00:04.
  AddUserAction(start.addSecs(4), TUserActionType::uatUnknown, 7, QString());
  AddUserAction(start.addSecs(5), TUserActionType::uatCardInserted, 7, QString());
  AddUserAction(start.addSecs(6), TUserActionType::uatPageChanged, 7, QString());
  TFActionProtocol protocol([this] { return Db(); }, [this] { return UserID; });
  protocol.Refresh();
  EXPECT_EQ(Texts(*protocol.Model()),
            QStringList({QStringLiteral("01.03.2024 08:00:00|Programm gestartet|")}));
  // The protocol takes the user through its callback at each Refresh, so the same object turns to
  // user 7 and the start logged under user 0 disappears.
  UserID = 7;
  protocol.Refresh();
  EXPECT_EQ(Texts(*protocol.Model()),
            QStringList({QStringLiteral("01.03.2024 08:00:05|Karte gesteckt|"),
                         QStringLiteral("01.03.2024 08:00:03|Programm minimiert|"),
                         QStringLiteral("01.03.2024 08:00:02|Benutzer angemeldet|Hans")}));
  EXPECT_EQ(protocol.TLBUserActions()->Header()->objectName(), QStringLiteral("HCUserActions"));
}

QX_INSTANTIATE_DATABASE_TEST(ActionLists);

// The text is taken apart as it stands, without a time zone: 02:30 on the day the clocks go
// forward stays 02:30. Fractions of a second are dropped, midnight leaves the date alone, and a
// text that is no valid date, such as month 13, comes back unchanged.
TEST(DateStampText, ReadsBothDatabasesWithoutTimeZones) {
  const std::pair<QString, QString> cases[] = {
      {QStringLiteral("2024-03-31T02:30:05.123"),
       QStringLiteral("31.03.2024 02:30:05")}, // no such time in Zurich
      {QStringLiteral("2024-03-01 08:00:00"), QStringLiteral("01.03.2024 08:00:00")},
      {QStringLiteral("2024-03-01T00:00:00.000"), QStringLiteral("01.03.2024")},
      {QStringLiteral("2024-03-01"), QStringLiteral("01.03.2024")},
      {QStringLiteral("2024-10-27 02:30:00"), QStringLiteral("27.10.2024 02:30:00")},
      {QStringLiteral("2024-13-01 08:00:00"), QStringLiteral("2024-13-01 08:00:00")},
      {QStringLiteral("kein Datum"), QStringLiteral("kein Datum")},
      {QString(), QString()},
  };
  for (const auto &[text, expected] : cases) {
    EXPECT_EQ(DateStampText(text), expected) << text.toStdString();
    EXPECT_EQ(DateStampText(text.toUtf8()), expected) << text.toStdString(); // as the server sends it
  }
}

} // namespace
