/*
 * Runs the user logon dialog with test cards and a database. Execute fills a TLoginRequest either
 * from a key card already in the reader, without showing the dialog, or from what is typed or
 * inserted while it shows. It leaves the controller's user alone; LoggedIn sets that user and
 * writes the logon row, and belongs after the user security has accepted the request. The last two
 * tests put the user security between these calls.
 */
#include "tests/app/dialogs/LogonFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

using namespace qxtest;
using S = TSmartCardType;

class UserLogon : public LogonTest {
protected:
  // A login request as the user security makes it.
  TLoginRequest Request(const QString &userName = QString(), int attempt = 0) {
    // Attempt 0 lets Execute take a key card in the reader at once; a later attempt, such as 1,
    // has it ask first.
    TLoginRequest request;
    request.UserName = userName;
    request.Attempt = attempt;
    return request;
  }
};

TEST_P(UserLogon, ARegisteredKeyCardInTheReaderNamesItsUserWithoutTheDialog) {
  // The row stores the card number 4002, which the card carries as 4 and 2: 4 * 1000 + 2. The
  // returned key is what the request and later the controller report as the user's ID.
  const int row = AddKeyCard(4002, QStringLiteral("anna"), QStringLiteral("Anna"));
  Insert(CodedCard(5119, S::SCT_SLE_4442, 4, 2));
  TLoginRequest request = Request(QStringLiteral("master"));
  EXPECT_EQ(userLogon->Execute(request), mrOk);
  EXPECT_EQ(request.UserName, "anna");
  EXPECT_TRUE(request.Password.isEmpty());
  EXPECT_TRUE(request.KeyCard);
  EXPECT_EQ(request.CardUserID, row);
  EXPECT_EQ(dm->UserID(), 0) << "not before the user security let the user in";
  EXPECT_TRUE(LogonRows().isEmpty());
  userLogon->LoggedIn(request);
  EXPECT_EQ(dm->UserID(), row);
  EXPECT_EQ(LogonRows(), QStringList({"Anna"}));

  // A later attempt of the same login asks, so that a refused key card does not repeat itself.
  bool shown = false;
  // The card from above is still in the reader; the attempt number 1 makes Execute pass over it.
  WhenModalOpens<TFUserLogon>([&](TFUserLogon *dialog) {
    shown = true;
    EXPECT_EQ(dialog->EUser->text(), "anna");
    dialog->reject();
  });
  request = Request(QStringLiteral("anna"), 1);
  EXPECT_EQ(userLogon->Execute(request), mrCancel);
  EXPECT_TRUE(shown);
  EXPECT_FALSE(request.KeyCard);
}

// The card logon and the security settings read every SLE chip: so does the user logon.
TEST_P(UserLogon, AKeyCardOnEverySleChipNamesItsUser) {
  AddKeyCard(4002, QStringLiteral("anna"));
  for (const TSmartCardType chip : {S::SCT_SLE_4442, S::SCT_SLE_4432, S::SCT_SLE_4428}) {
    SCOPED_TRACE(int(chip));
    // Events are off only during the insertion, so that the controller does not act on the card
    // and Execute finds it in the reader itself.
    dm->SetIgnoreCardEvents(true);
    Insert(CodedCard(5119, chip, 4, 2), chip);
    dm->SetIgnoreCardEvents(false);
    // The dialog shows only when the card does not log on; it is closed then.
    bool shown = false;
    // A card that fails to log on would leave Execute in the dialog's event loop and hang the
    // test; the timer fires inside that loop and cancels. It is declared after shown and so is
    // gone before the variable it writes to.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
      if (auto *dialog = qobject_cast<TFUserLogon *>(QApplication::activeModalWidget())) {
        shown = true;
        dialog->reject();
      }
    });
    closer.start(5);
    TLoginRequest request = Request();
    EXPECT_EQ(userLogon->Execute(request), mrOk);
    EXPECT_FALSE(shown);
    EXPECT_EQ(request.UserName, "anna");
    EXPECT_TRUE(request.KeyCard);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('|').toStdString();
    Pull();
  }
}

struct TRefusedCard {
  const char *Case;
  quint16 Type;
  int A, B;
  TSmartCardType Chip;
  const char *Message;
};

TEST_P(UserLogon, OtherCardsAreNamedAndTheDialogAsks) {
  AddKeyCard(4002, QStringLiteral("anna"));
  AddKeyCard(4003);
  // 4 and 1 give 4001, which has no row; 4 and 3 give 4003, which has a row but no user. 4 and 2
  // would be anna's card, yet on an I2C chip it is refused for the chip. The value card has a
  // readable chip, so its type code 1000 goes into the message.
  const TRefusedCard cases[] = {
      {"unregistered key card", 5119, 4, 1, S::SCT_SLE_4442, "Karte ist nicht registriert!"},
      {"key card without a user", 5119, 4, 3, S::SCT_SLE_4442,
       "Dieser Key Card ist kein Benutzer zugeordnet!"},
      {"key card on I2C", 5119, 4, 2, S::SCT_I2C_2K, "Falsche oder unbekannte Karte gefunden [!SLE4442]."},
      {"card on I2C", 1300, 0, 0, S::SCT_I2C_2K, "Falsche oder unbekannte Karte gefunden [!SLE4442]."},
      {"value card", 1000, 0, 0, S::SCT_SLE_4442, "Falsche oder unbekannte Karte gefunden [1000]."},
  };
  for (const TRefusedCard &c : cases) {
    SCOPED_TRACE(c.Case);
    dialogs->Boxes.clear();
    dm->SetIgnoreCardEvents(true);
    Insert(CodedCard(c.Type, c.Chip, c.A, c.B), c.Chip);
    dm->SetIgnoreCardEvents(false);
    bool shown = false;
    WhenModalOpens<TFUserLogon>([&](TFUserLogon *dialog) {
      shown = true;
      dialog->reject();
    });
    TLoginRequest request = Request(QStringLiteral("master"));
    EXPECT_EQ(userLogon->Execute(request), mrCancel);
    EXPECT_TRUE(shown);
    EXPECT_EQ(Messages(), QStringList({c.Message}));
    EXPECT_EQ(dm->UserID(), 0);
    Pull();
  }
  EXPECT_TRUE(LogonRows().isEmpty());
}

TEST_P(UserLogon, OkNeedsANameAndAPasswordAndTheFocusGoesWhereOneIsMissing) {
  QString focusAtShow, focusAfterOk;
  bool openAfterOk = false;
  WhenModalOpens<TFUserLogon>([&](TFUserLogon *dialog) {
    dialog->activateWindow();
    focusAtShow = dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
    EXPECT_TRUE(dialog->EPassword->text().isEmpty());
    EXPECT_EQ(dialog->EPassword->echoMode(), QLineEdit::Password);
    // The first OK finds no password and must leave the dialog open; the second ends Execute. The
    // states are copied out here because the dialog is closed when Execute returns.
    dialog->BOK->click();
    openAfterOk = dialog->isVisible();
    focusAfterOk = dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
    dialog->EPassword->setText(QStringLiteral("geheim"));
    dialog->BOK->click();
  });
  TLoginRequest request = Request(QStringLiteral("anna"));
  EXPECT_EQ(userLogon->Execute(request), mrOk);
  EXPECT_EQ(focusAtShow, "EPassword");
  EXPECT_TRUE(openAfterOk);
  EXPECT_EQ(focusAfterOk, "EPassword");
  EXPECT_EQ(request.UserName, "anna");
  EXPECT_EQ(request.Password, "geheim");
  EXPECT_FALSE(request.KeyCard);
  // The same dialog object serves the next login below, where a password left in the edit would
  // show up again.
  EXPECT_TRUE(userLogon->EPassword->text().isEmpty()) << "the dialog keeps no password";

  WhenModalOpens<TFUserLogon>([&](TFUserLogon *dialog) {
    dialog->activateWindow();
    focusAtShow = dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
    // Now the password is there and the name is missing, so the focus has to stay on the other
    // edit.
    dialog->EPassword->setText(QStringLiteral("x"));
    dialog->BOK->click();
    openAfterOk = dialog->isVisible();
    focusAfterOk = dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
    dialog->reject();
  });
  request = Request();
  EXPECT_EQ(userLogon->Execute(request), mrCancel);
  EXPECT_EQ(focusAtShow, "EUser");
  EXPECT_TRUE(openAfterOk);
  EXPECT_EQ(focusAfterOk, "EUser");
}

TEST_P(UserLogon, CardsInsertedWhileTheDialogShows) {
  const int row = AddKeyCard(4002, QStringLiteral("anna"), QStringLiteral("Anna"));
  // An administration card confirms what the dialog holds, as OK does.
  bool openAfterAdministrationCard = false;
  WhenModalOpens<TFUserLogon>([&](TFUserLogon *dialog) {
    // The first insertion acts as OK without a password and is refused; after the card is pulled
    // and a password typed, the second one ends the dialog with mrOk.
    Insert(CodedCard(1300));
    openAfterAdministrationCard = dialog->isVisible(); // no password yet
    Pull();
    dialog->EPassword->setText(QStringLiteral("geheim"));
    Insert(CodedCard(1300));
  });
  TLoginRequest request = Request(QStringLiteral("bert"));
  EXPECT_EQ(userLogon->Execute(request), mrOk);
  EXPECT_TRUE(openAfterAdministrationCard);
  EXPECT_EQ(request.UserName, "bert");
  EXPECT_EQ(request.Password, "geheim");
  EXPECT_FALSE(request.KeyCard);
  EXPECT_EQ(request.CardUserID, 0);
  Pull();

  // A key card replaces what was typed by its user.
  WhenModalOpens<TFUserLogon>([&](TFUserLogon *dialog) {
    dialog->EPassword->setText(QStringLiteral("falsch"));
    // No button is pressed: the card itself closes the dialog with mrOk, and the name bert and the
    // typed password give way to anna and an empty password.
    Insert(CodedCard(5119, S::SCT_SLE_4442, 4, 2));
  });
  request = Request(QStringLiteral("bert"), 1);
  EXPECT_EQ(userLogon->Execute(request), mrOk);
  EXPECT_EQ(request.UserName, "anna");
  EXPECT_TRUE(request.Password.isEmpty());
  EXPECT_TRUE(request.KeyCard);
  EXPECT_EQ(request.CardUserID, row);
}

TEST_P(UserLogon, AKeyCardLogsItsUserInThroughTheUserSecurity) {
  AddUser(QStringLiteral("anna"), QStringLiteral("geheim"), true);
  const int row = AddKeyCard(4002, QStringLiteral("anna"), QStringLiteral("Anna"));
  TUserSecurityFrontEnd users(*database, TPasswordCost::Minimum(), nullptr);
  // Login calls OnLogin for each attempt and OnLoggedIn only after accepting the request. Without
  // the second hook the controller would keep user 0 and no logon row would be written.
  users.OnLogin = [this](TLoginRequest &request) { return userLogon->Execute(request); };
  users.OnLoggedIn = [this](const TLoginRequest &request) { userLogon->LoggedIn(request); };
  Insert(CodedCard(5119, S::SCT_SLE_4442, 4, 2));
  ASSERT_TRUE(users.Login());
  EXPECT_EQ(users.CurrentUser(), "anna");
  EXPECT_TRUE(users.IsAdministrator());
  EXPECT_TRUE(Messages().isEmpty());
  EXPECT_EQ(dm->UserID(), row);
  EXPECT_EQ(LogonRows(), QStringList({"Anna"}));
}

// The controller's user is the one the user security let in: a key card it
// refuses records no logon and leaves no user for the next one's loads.
TEST_P(UserLogon, AKeyCardTheUserSecurityRefusesSetsNoUser) {
  // The card has a row, so Execute accepts it and names bert; the refusal comes from the user
  // security. That uses up attempt 0, so the next one shows the dialog although the card is still
  // in the reader.
  AddKeyCard(4002, QStringLiteral("bert"), QStringLiteral("Berts Karte")); // no such user
  TUserSecurityFrontEnd users(*database, TPasswordCost::Minimum(), nullptr);
  users.OnLogin = [this](TLoginRequest &request) { return userLogon->Execute(request); };
  users.OnLoggedIn = [this](const TLoginRequest &request) { userLogon->LoggedIn(request); };
  Insert(CodedCard(5119, S::SCT_SLE_4442, 4, 2));
  // The next attempt asks: the operator logs in with a password.
  WhenModalOpens<TFUserLogon>([](TFUserLogon *dialog) {
    dialog->EUser->setText(QStringLiteral("master"));
    dialog->EPassword->setText(MasterPassword);
    dialog->BOK->click();
  });
  ASSERT_TRUE(users.Login());
  EXPECT_EQ(users.CurrentUser(), "master");
  EXPECT_EQ(Messages(), QStringList({"Benutzername oder Kennwort ist ungültig!"}));
  // master came in with a password, so there is no card user to set; a leftover from bert's card
  // would show here as its row key.
  EXPECT_EQ(dm->UserID(), 0);
  EXPECT_TRUE(LogonRows().isEmpty()) << LogonRows().join('|').toStdString();
}

QX_INSTANTIATE_DATABASE_TEST(UserLogon);

} // namespace
