/*
 * Tests the security settings dialog, with the logon mode and automatic logoff on its first page
 * and the grid of registered key cards on its second. Tests that use the fixture's dialog first
 * insert an administration card with card events ignored, then let Execute run their steps.
 * Changing to the second page opens the users table and leaving it closes the table, so the grid
 * can be used only in between. Results are read from the global settings, the messages and,
 * through KeyCards, from the database itself.
 */
#include "tests/app/dialogs/LogonFixture.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QUuid>

namespace {

using namespace qxtest;
using S = TSmartCardType;

class SecuritySettings : public LogonTest {
protected:
  // Opens the dialog (the main window has found the administration card), runs
  // `act` in it; true when it was confirmed.
  bool Execute(std::function<void(TFSecuritySettings *)> act) {
    WhenModalOpens<TFSecuritySettings>(std::move(act));
    return securitySettings->exec() == QDialog::Accepted;
  }
  // Inserts the card while the dialog shows, and pulls it again.
  void Present(const QByteArray &image, TSmartCardType chip = S::SCT_SLE_4442) {
    Insert(image, chip);
    Pull();
  }
  // Reads the table with SQL instead of the grid's model, so it shows what was really stored. Null
  // and empty texts look alike: card 7 without a description gives 7||AB|anna|0.
  QStringList KeyCards() {
    QStringList rows;
    QSqlQuery query = ExecSQL(Db(), QStringLiteral(R"(SELECT "CardNo", "Description", "Shortname", "UserName",
                                                     "Status" FROM "Users" ORDER BY "PK")"));
    // The five texts go into a single arg call, which replaces the markers in one pass; chained
    // calls would also replace a marker that stands inside a description.
    while (query.next())
      rows << QStringLiteral("%1|%2|%3|%4|%5")
                  .arg(query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                       query.value(3).toString(), query.value(4).toString());
    return rows;
  }
  static QString Cell(TFSecuritySettings *dialog, int row, int column) {
    return dialog->DBGIdentity->model()->index(row, column).data().toString();
  }
};

// Times are stored in milliseconds and shown in minutes: 300000 shows as 5, and 7 minutes are
// stored as 420000. A stored 0 means no automatic logoff; answer 0 is then checked and the minutes
// show 99.
struct TSettingsCase {
  const char *Case;
  TSecurityMode Mode;
  int AutoLogoffTime; // stored
  int ShownMode, ShownAnswer, ShownMinutes;
  bool Extended, Minutes, KeyCardPage;
  // what the operator chooses, and what is stored then
  int Mode2, Answer2, Minutes2;
  TSecurityMode StoredMode;
  int StoredTime;
};

TEST_P(SecuritySettings, TheSettingsAreShownAndStoredWithTheirVisibilityRules) {
  using M = TSecurityMode;
  // The rows cover the edges. 90000 is one and a half minutes and shows as 1, the rest being
  // dropped. Mode 0 hides the logoff group, yet its answer and 7 minutes are still stored. With
  // answer 0 the time becomes 0, whatever the edit holds, here 20.
  const TSettingsCase cases[] = {
      {"five minutes", M::smKeyCard, 300000, 2, 1, 5, true, true, true, 2, 1, 5, M::smKeyCard, 300000},
      {"unrestricted", M::smNone, 0, 0, 0, 99, false, false, false, 0, 1, 7, M::smNone, 420000},
      {"administration card, off", M::smMasterCard, 0, 1, 0, 99, true, false, false, 1, 0, 20,
       M::smMasterCard, 0},
      {"one and a half minutes", M::smMasterCard, 90000, 1, 1, 1, true, true, false, 2, 1, 99, M::smKeyCard,
       5940000},
  };
  for (const TSettingsCase &c : cases) {
    SCOPED_TRACE(c.Case);
    GlobalSettings().SetSecurityMode(c.Mode);
    GlobalSettings().SetAutoLogoffTime(c.AutoLogoffTime);
    dm->SetIgnoreCardEvents(true);
    Insert(CodedCard(1300));
    EXPECT_TRUE(Execute([&](TFSecuritySettings *dialog) {
      EXPECT_EQ(dialog->PCEnergyKey->currentIndex(), 0);
      EXPECT_EQ(dialog->RGAppStart->checkedId(), c.ShownMode);
      EXPECT_EQ(dialog->RGAutoLogOff->checkedId(), c.ShownAnswer);
      EXPECT_EQ(dialog->SETimeOut->value(), c.ShownMinutes);
      EXPECT_EQ(dialog->GBExtended->isVisible(), c.Extended);
      EXPECT_EQ(dialog->SETimeOut->isVisible(), c.Extended && c.Minutes);
      // isVisible is false for an edit or label in a hidden group, while isVisibleTo asks for its
      // state within the group. That is why this check also works in mode 0.
      EXPECT_EQ(dialog->LMinutes->isVisibleTo(dialog->GBExtended), c.Minutes);
      EXPECT_EQ(dialog->PCEnergyKey->isTabVisible(1), c.KeyCardPage);
      // The button index equals the mode: 0 is smNone, 1 smMasterCard, 2 smKeyCard.
      dialog->RBAppStart[size_t(c.Mode2)]->click();
      dialog->RBAutoLogOff[size_t(c.Answer2)]->click();
      dialog->SETimeOut->setValue(c.Minutes2);
      EXPECT_EQ(dialog->GBExtended->isVisible(), c.Mode2 != 0);
      EXPECT_EQ(dialog->PCEnergyKey->isTabVisible(1), c.Mode2 == 2);
      EXPECT_EQ(dialog->SETimeOut->isVisibleTo(dialog->GBExtended), c.Answer2 == 1);
      dialog->BOK->click();
    }));
    EXPECT_EQ(GlobalSettings().SecurityMode(), c.StoredMode);
    EXPECT_EQ(GlobalSettings().AutoLogoffTime(), c.StoredTime);
    // OK has to pass the new time on to the logoff timer as well, not just to the settings.
    EXPECT_EQ(int(dm->TAutoLogoff().Interval()), c.StoredTime);
    Pull();
  }
}

TEST_P(SecuritySettings, CancelKeepsTheSettings) {
  GlobalSettings().SetSecurityMode(TSecurityMode::smMasterCard);
  GlobalSettings().SetAutoLogoffTime(300000);
  dm->SetIgnoreCardEvents(true);
  Insert(CodedCard(1300));
  EXPECT_FALSE(Execute([](TFSecuritySettings *dialog) {
    // Both choices differ from the stored ones, so a dialog that stored them despite Cancel would
    // leave smNone and 0.
    dialog->RBAppStart[0]->click();
    dialog->RBAutoLogOff[0]->click();
    dialog->BCancel->click();
  }));
  EXPECT_EQ(GlobalSettings().SecurityMode(), TSecurityMode::smMasterCard);
  EXPECT_EQ(GlobalSettings().AutoLogoffTime(), 300000);
}

TEST_P(SecuritySettings, AKeyCardInsertedIsRegisteredWithItsNumber) {
  AddUser(QStringLiteral("anna"), QStringLiteral("geheim"));
  GlobalSettings().SetSecurityMode(TSecurityMode::smKeyCard);
  dm->SetIgnoreCardEvents(true);
  Insert(CodedCard(1300));
  // Switched back on, because here the insertion of a card has to start the registration by
  // itself.
  dm->SetIgnoreCardEvents(false);
  QStringList texts;
  EXPECT_TRUE(Execute([&](TFSecuritySettings *dialog) {
    Pull();
    dialog->PCEnergyKey->setCurrentIndex(1);
    ASSERT_EQ(dialog->PCEnergyKey->currentIndex(), 1);
    Present(CodedCard(5119, S::SCT_SLE_4442, 12, 345)); // the controller clicks the button
    // The two parts make 12 * 1000 + 345 = 12345; the card with 0 and 7 further down becomes 7.
    EXPECT_EQ(Cell(dialog, 0, 0), "12345");
    // The description is being edited.
    EXPECT_EQ(dialog->DBGIdentity->currentIndex(), dialog->DBGIdentity->model()->index(0, 1));
    auto *editor = dialog->DBGIdentity->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    // The test does not commit this text. The dialog has to post it when the next cards arrive or
    // at OK, and KeyCards checks that it was kept.
    editor->setText(QStringLiteral("Annas Karte"));
    Present(CodedCard(5119, S::SCT_SLE_4442, 12, 345)); // registered already: no second row
    Present(CodedCard(5119, S::SCT_SLE_4442, 0, 7));
    texts = Messages();
    QAbstractItemModel *model = dialog->DBGIdentity->model();
    // Row 1 is the card numbered 7; columns 2 and 3 are its short name and its user.
    EXPECT_TRUE(model->setData(model->index(1, 2), QStringLiteral("AB")));
    EXPECT_TRUE(model->setData(model->index(1, 3), QStringLiteral("anna")));
    dialog->BOK->click();
  }));
  // The card presented twice must be passed over silently, without a message.
  EXPECT_TRUE(texts.isEmpty()) << texts.join('|').toStdString();
  EXPECT_EQ(KeyCards(), QStringList({"12345|Annas Karte|||0", "7||AB|anna|0"}));
}

TEST_P(SecuritySettings, OnlyAKeyCardOnAnSLEChipIsRegistered) {
  GlobalSettings().SetSecurityMode(TSecurityMode::smKeyCard);
  dm->SetIgnoreCardEvents(true);
  Insert(CodedCard(1300));
  QStringList texts;
  EXPECT_FALSE(Execute([&](TFSecuritySettings *dialog) {
    dialog->PCEnergyKey->setCurrentIndex(1);
    // The administration card is still in the reader.
    dialog->BBAddIdentity->click();
    Pull();
    // With events ignored, the click on the button is what checks the card, so each click can be
    // matched to one message.
    dm->SetIgnoreCardEvents(true);
    // The card type is right and the chip is not, so the message names the chip instead of a type
    // number.
    Insert(CodedCard(5119, S::SCT_I2C_2K, 1, 1), S::SCT_I2C_2K);
    dialog->BBAddIdentity->click();
    Pull();
    Insert(CodedCard(5119, S::SCT_SLE_4428, 1, 2), S::SCT_SLE_4428);
    // The detection is done first, so that the error set up next hits the read started by the
    // button.
    manager->DetectCardClass();
    sim->FailNext(QStringLiteral("ReadData"), SimAddressError);
    dialog->BBAddIdentity->click();
    Pull();
    dialog->BBAddIdentity->click();
    texts = Messages();
    dialog->BCancel->click();
  }));
  // One message for each click, in order: administration card, wrong chip, failed read, empty
  // reader.
  EXPECT_EQ(texts,
            QStringList({"Falsche oder unbekannte Karte gefunden [1300].",
                         "Falsche oder unbekannte Karte gefunden [!SLE4442].", "Fehler beim Lesen der Karte.",
                         "Keine Karte gefunden. Bitte Karte einstecken."}));
  EXPECT_TRUE(KeyCards().isEmpty());
}

TEST_P(SecuritySettings, TheGridShowsOddRecordsOnYellowAndDeletesAfterAsking) {
  GlobalSettings().SetSecurityMode(TSecurityMode::smKeyCard);
  for (int number : {1001, 1002, 1003})
    AddKeyCard(number, QString(), QStringLiteral("Karte %1").arg(number));
  dm->SetIgnoreCardEvents(true);
  Insert(CodedCard(1300));
  EXPECT_FALSE(Execute([&](TFSecuritySettings *dialog) {
    QAbstractItemModel *model = dialog->DBGIdentity->model();
    EXPECT_EQ(model->rowCount(), 0) << "the table opens with the page";
    dialog->PCEnergyKey->setCurrentIndex(1);
    ASSERT_EQ(model->rowCount(), 3);
    const QStringList headers = {"Kartennr.", "Beschreibung", "Kurzzeichen", "Benutzer"};
    for (int column = 0; column < 4; ++column)
      EXPECT_EQ(model->headerData(column, Qt::Horizontal).toString(), headers[column]);
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
    // Rows 0 and 2 are yellow. Row 1 has no background: an empty variant converts to an invalid
    // colour, which equals QColor().
    for (int row = 0; row < 3; ++row)
      EXPECT_EQ(model->index(row, 1).data(Qt::BackgroundRole).value<QColor>(),
                row % 2 == 0 ? QColor(255, 255, 160) : QColor())
          << row;

    // The middle card, 1002, is deleted, so 1003 has to move up into row 1.
    dialog->DBGIdentity->setCurrentIndex(model->index(1, 1));
    dialogs->Answers = {mrNo};
    dialog->ABBDelete->click();
    EXPECT_EQ(model->rowCount(), 3);
    dialogs->Answers = {mrYes};
    dialog->ABBDelete->click();
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(Cell(dialog, 1, 0), "1003");
    dialog->PCEnergyKey->setCurrentIndex(0);
    EXPECT_EQ(model->rowCount(), 0) << "leaving the page closes the table";
    dialog->BCancel->click();
  }));
  EXPECT_EQ(Messages(), QStringList({"Wollen Sie die gewählte Key Card wirklich löschen?",
                                     "Wollen Sie die gewählte Key Card wirklich löschen?"}));
  // The dialog was cancelled, yet 1002 is gone: a deletion takes effect with the answer Yes and
  // does not wait for OK.
  EXPECT_EQ(KeyCards(), QStringList({"1001|Karte 1001|||0", "1003|Karte 1003|||0"}));
}

TEST_P(SecuritySettings, ThePageStaysWhenTheUsersTableCannotBeOpened) {
  GlobalSettings().SetSecurityMode(TSecurityMode::smKeyCard);
  // Without the table the second page cannot be filled, so the dialog must report an error and
  // stay on page 0.
  ExecSQL(Db(), QStringLiteral(R"(DROP TABLE "Users")"));
  dm->SetIgnoreCardEvents(true);
  Insert(CodedCard(1300));
  // Starts at -1, so steps that did not run cannot pass for page 0.
  int page = -1;
  EXPECT_FALSE(Execute([&](TFSecuritySettings *dialog) {
    dialog->PCEnergyKey->setCurrentIndex(1);
    page = dialog->PCEnergyKey->currentIndex();
    dialog->BCancel->click();
  }));
  EXPECT_EQ(page, 0);
  ASSERT_FALSE(dialogs->Boxes.empty());
  EXPECT_EQ(dialogs->Boxes.back().Type, mtError);
}

TEST_P(SecuritySettings, TheUserColumnOffersTheUsersOfTheUserSecurity) {
  AddUser(QStringLiteral("anna"), QStringLiteral("geheim"));
  GlobalSettings().SetSecurityMode(TSecurityMode::smKeyCard);
  AddKeyCard(1001, QStringLiteral("bert")); // a user deleted since
  dm->SetIgnoreCardEvents(true);
  Insert(CodedCard(1300));
  QStringList offered;
  QString shown;
  EXPECT_TRUE(Execute([&](TFSecuritySettings *dialog) {
    dialog->PCEnergyKey->setCurrentIndex(1);
    const QModelIndex user = dialog->DBGIdentity->model()->index(0, 3);
    dialog->DBGIdentity->setCurrentIndex(user);
    // The combo box exists as a child of the grid while the cell is being edited, so edit has to
    // come before the search.
    dialog->DBGIdentity->edit(user);
    auto *combo = dialog->DBGIdentity->findChild<QComboBox *>();
    ASSERT_NE(combo, nullptr);
    for (int i = 0; i < combo->count(); ++i)
      offered << combo->itemText(i);
    shown = combo->currentText();
    combo->setCurrentIndex(combo->findText(QStringLiteral("anna")));
    dialog->BOK->click(); // posts the cell being edited
  }));
  // The empty entry stands for no user. The name bert belongs to no user any more, but is offered
  // at the end because the row still holds it.
  EXPECT_EQ(offered, QStringList({"", "anna", "master", "bert"}));
  EXPECT_EQ(shown, "bert");
  EXPECT_EQ(KeyCards(), QStringList({"1001|||anna|0"}));
}

// The program block makes the dialog before the start-up connects to the
// database: the key cards are read on the connection as it is when they show.
TEST_P(SecuritySettings, TheKeyCardsShowOnTheDatabaseConnectedAfterTheDialogWasMade) {
  // Qt keeps its connections by name for the whole process, and a second one under the same name
  // would replace the first; hence the unique name.
  const QString name = QStringLiteral("later-") + QUuid::createUuid().toString(QUuid::Id128);
  TDMDB later(name);
  later.SetConnectGate(false);
  int ended = 0;
  later.OnTerminate = [&] { ++ended; };
  // Made while no connection of that name is open yet. It is declared after later, on which it is
  // built, so it is destroyed first.
  TFSecuritySettings dialog(*dm, later);
  // Opens the test's database under the name given to later, so the card added next is visible
  // through both connections.
  ASSERT_TRUE(QSqlDatabase::cloneDatabase(Db(), name).open());
  AddKeyCard(4002, QStringLiteral("anna"));
  GlobalSettings().SetSecurityMode(TSecurityMode::smKeyCard);
  dialogs->Answers = {mrNo}; // a connection that cannot be restored is not tried again
  int page = -1, rows = -1;
  WhenModalOpens<TFSecuritySettings>([&](TFSecuritySettings *shown) {
    shown->PCEnergyKey->setCurrentIndex(1);
    page = shown->PCEnergyKey->currentIndex();
    rows = shown->DBGIdentity->model()->rowCount();
    shown->reject();
  });
  dialog.exec();
  EXPECT_EQ(page, 1);
  EXPECT_EQ(rows, 1);
  // A message or a call of OnTerminate would mean that the dialog took the connection for lost.
  EXPECT_TRUE(Messages().isEmpty()) << Messages().join('|').toStdString();
  EXPECT_EQ(ended, 0);
}

QX_INSTANTIATE_DATABASE_TEST(SecuritySettings);

} // namespace
