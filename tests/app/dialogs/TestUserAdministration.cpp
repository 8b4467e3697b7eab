/*
 * Drives the user administration through its dialogs against a database and checks the list, the
 * message boxes and the stored rows. Two users are there at the start: master, who exists already,
 * and anna, whom SetUp adds. A user dialog is scripted before the call that opens it, because that
 * call returns only when the dialog has closed. Logins are checked through a separate security
 * object, so they test what was stored and not what the dialog holds.
 */
#include "app/dialogs/UserAdministration.h"
#include "app/dialogs/UserSecurityFrontEnd.h"
#include "tests/app/dialogs/DialogsFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

using qxtest::MasterPassword;
using qxtest::WhenModalOpens;

class UserAdministration : public qxtest::DialogsTest {
protected:
  void SetUp() override {
    DialogsTest::SetUp();
    // A skip or a fatal failure in the base SetUp only returns from that function; without this
    // check the lines below would still run.
    if (IsSkipped() || HasFatalFailure())
      return;
    AddUser(QStringLiteral("anna"), QStringLiteral("geheim"));
    security = std::make_unique<TUserSecurity>(Security());
    dialog = std::make_unique<TFUserAdministration>(*security, *database);
  }
  void TearDown() override {
    // The dialog was built on the security object and the database, so it goes first and the base
    // fixture last.
    dialog.reset();
    security.reset();
    DialogsTest::TearDown();
  }

  // One line per row in the order shown, its three columns joined by a bar: bert|Bert Beispiel|Ja
  // is an administrator, an empty last part means none.
  QStringList Lines() const {
    QStringList lines;
    for (int i = 0; i < dialog->LVUsers->topLevelItemCount(); ++i) {
      const QTreeWidgetItem *item = dialog->LVUsers->topLevelItem(i);
      lines << item->text(0) + QLatin1Char('|') + item->text(1) + QLatin1Char('|') + item->text(2);
    }
    return lines;
  }
  void Select(const QString &name) {
    const auto found = dialog->LVUsers->findItems(name, Qt::MatchExactly, 0);
    // The assertion leaves only Select, not the calling test; it keeps found[0] from being read on
    // an empty list.
    ASSERT_EQ(found.size(), 1);
    dialog->LVUsers->setCurrentItem(found[0]);
  }
  // Fills the user dialog when it opens and presses OK, then Cancel when it is
  // still open; answers through `stayedOpen` whether OK was refused.
  void WhenEditOpens(std::function<void(TFUserEdit *)> fill, bool *stayedOpen = nullptr) {
    // Arm this before the click or call that opens the dialog. fill is copied, but stayedOpen is
    // written while the dialog runs, so the caller's variable must live until then.
    WhenModalOpens<TFUserEdit>([fill, stayedOpen](TFUserEdit *edit) {
      fill(edit);
      edit->accept();
      if (stayedOpen)
        *stayedOpen = edit->isVisible();
      // A refused OK leaves the modal loop running; without the Cancel the test would hang in it.
      if (edit->isVisible())
        edit->reject();
    });
  }
  bool CanLogin(const QString &name, const QString &password) {
    TUserSecurity check = Security();
    return check.Login(name, password);
  }

  std::unique_ptr<TUserSecurity> security;
  std::unique_ptr<TFUserAdministration> dialog;
};

TEST_P(UserAdministration, ANewUserLogsInWithItsPasswordWhichIsStoredAsAHashOnly) {
  EXPECT_EQ(Lines(), QStringList({"anna|anna|", "master|master|Ja"}));
  WhenEditOpens([](TFUserEdit *edit) {
    EXPECT_FALSE(edit->EUserName->isReadOnly());
    EXPECT_EQ(edit->EPassword->echoMode(), QLineEdit::Password);
    // The list and the login below know this user as bert, without the blanks.
    edit->EUserName->setText(QStringLiteral(" bert "));
    edit->ERealName->setText(QStringLiteral("Bert Beispiel"));
    edit->EPassword->setText(QStringLiteral("Wäsche 1"));
    edit->EConfirm->setText(QStringLiteral("Wäsche 1"));
    edit->CBAdministrator->setChecked(true);
  });
  dialog->BNew->click();
  EXPECT_TRUE(Messages().isEmpty());
  EXPECT_EQ(Lines(), QStringList({"anna|anna|", "bert|Bert Beispiel|Ja", "master|master|Ja"}));
  EXPECT_EQ(dialog->SelectedUser(), "bert");
  EXPECT_TRUE(CanLogin(QStringLiteral("bert"), QStringLiteral("Wäsche 1")));
  EXPECT_EQ(Count(QStringLiteral("UCS_USERS"), QStringLiteral("\"USER_PWD\" LIKE '%Wäsche%'")), 0);
}

struct TRefusedEntry {
  const char *UserName, *Password, *Confirm;
  const char *Message;
  const char *Focus; // the edit that gets the focus
};

TEST_P(UserAdministration, RefusedEntriesKeepTheDialogOpenAndStoreNothing) {
  // Each entry breaks one rule and keeps the others: the second has an empty password with an
  // equal confirmation, so a mismatch cannot be what stops it, and the last is complete but takes
  // a name in use.
  const TRefusedEntry cases[] = {
      {"  ", "x", "x", "Bitte geben Sie einen Benutzernamen ein.", "EUserName"},
      {"carl", "", "", "Bitte geben Sie ein Kennwort ein.", "EPassword"},
      {"carl", "eins", "zwei", "Die Kennwörter stimmen nicht überein.", "EConfirm"},
      {"anna", "x", "x", "Der Benutzer anna existiert bereits.", nullptr},
  };
  for (const TRefusedEntry &c : cases) {
    SCOPED_TRACE(c.Message);
    dialogs->Boxes.clear();
    bool stayedOpen = false;
    QString focus;
    WhenEditOpens(
        [&](TFUserEdit *edit) {
          edit->show();
          edit->activateWindow();
          edit->EUserName->setText(QString::fromUtf8(c.UserName));
          edit->EPassword->setText(QString::fromUtf8(c.Password));
          edit->EConfirm->setText(QString::fromUtf8(c.Confirm));
          // finished comes with the Cancel, after the refused OK has moved the focus. edit is
          // captured by value because the parameter is gone by the time the signal arrives; focus
          // lives in the loop and may be captured by reference.
          QObject::connect(edit, &QDialog::finished, [&, edit] {
            if (QWidget *widget = edit->focusWidget())
              focus = widget->objectName();
          });
        },
        &stayedOpen);
    dialog->NewUser();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(Messages(), QStringList({QString::fromUtf8(c.Message)}));
    if (c.Focus) {
      EXPECT_EQ(focus, c.Focus);
    }
  }
  EXPECT_EQ(Count(QStringLiteral("UCS_USERS")), 2);
}

TEST_P(UserAdministration, TheLastAdministratorCanNeitherLoseTheFlagNorBeDeleted) {
  Select(QStringLiteral("master"));
  bool stayedOpen = false;
  WhenEditOpens(
      [](TFUserEdit *edit) {
        EXPECT_TRUE(edit->EUserName->isReadOnly());
        // isVisibleTo asks whether the edit would show together with its dialog, so the answer
        // does not depend on the dialog being on screen.
        EXPECT_FALSE(edit->EPassword->isVisibleTo(edit));
        EXPECT_TRUE(edit->CBAdministrator->isChecked());
        edit->ERealName->setText(QStringLiteral("Chef"));
        edit->CBAdministrator->setChecked(false);
      },
      &stayedOpen);
  dialog->BEdit->click();
  EXPECT_TRUE(stayedOpen);
  dialogs->Answers = {mrYes};
  dialog->BDelete->click();
  const QString last = QStringLiteral("Es muss mindestens ein Administrator bestehen bleiben.");
  // Three boxes in order: the refusal in the edit dialog, the question before deleting, and the
  // refusal after Yes. The check for the last administrator thus comes after the question.
  EXPECT_EQ(Messages(), QStringList({last, "Wollen Sie den Benutzer master wirklich löschen?", last}));
  EXPECT_EQ(Lines(), QStringList({"anna|anna|", "master|master|Ja"}));

  // With anna an administrator too, master may go.
  Select(QStringLiteral("anna"));
  WhenEditOpens([](TFUserEdit *edit) { edit->CBAdministrator->setChecked(true); });
  dialog->EditUser();
  Select(QStringLiteral("master"));
  dialogs->Answers = {mrYes};
  dialog->DeleteUser();
  EXPECT_EQ(Lines(), QStringList({"anna|anna|Ja"}));
}

TEST_P(UserAdministration, DeletingAUserUnlinksItsKeyCardsAndNoLaterUserInheritsThem) {
  const int card = AddKeyCard(4002, QStringLiteral("anna"), QStringLiteral("Annas Karte"));
  AddKeyCard(4003, QStringLiteral("master"));
  Select(QStringLiteral("anna"));
  dialogs->Answers = {mrNo};
  dialog->DeleteUser();
  EXPECT_EQ(Lines().size(), 2);
  EXPECT_EQ(dialogs->Boxes.back().DefaultButton, mbNo);

  dialogs->Answers = {mrYes};
  dialog->DeleteUser();
  EXPECT_EQ(Lines(), QStringList({"master|master|Ja"}));
  // The card's row outlives its user: UserName becomes NULL while the description stays. Were the
  // name left in place, the anna added below would own card 4002 again, which the last count rules
  // out.
  const QVariantList row = Row(R"(SELECT "UserName", "Description" FROM "Users" WHERE "PK" = ?)", {card});
  ASSERT_EQ(row.size(), 2);
  EXPECT_TRUE(row[0].isNull());
  EXPECT_EQ(row[1].toString(), "Annas Karte");
  EXPECT_EQ(Count(TableUsers, QStringLiteral("\"UserName\" = 'master'")), 1);
  AddUser(QStringLiteral("anna"), QStringLiteral("neu"));
  EXPECT_EQ(Count(TableUsers, QStringLiteral("\"UserName\" = 'anna'")), 0);
}

TEST_P(UserAdministration, ANewPasswordReplacesTheOldOne) {
  Select(QStringLiteral("anna"));
  // The password button opens the same TFUserEdit as New and Edit, here with the real name hidden.
  WhenEditOpens([](TFUserEdit *edit) {
    EXPECT_EQ(edit->EUserName->text(), "anna");
    EXPECT_FALSE(edit->ERealName->isVisibleTo(edit));
    edit->EPassword->setText(QStringLiteral("neu"));
    edit->EConfirm->setText(QStringLiteral("neu"));
  });
  dialog->BPassword->click();
  EXPECT_FALSE(CanLogin(QStringLiteral("anna"), QStringLiteral("geheim")));
  EXPECT_TRUE(CanLogin(QStringLiteral("anna"), QStringLiteral("neu")));
  EXPECT_TRUE(CanLogin(QStringLiteral("master"), MasterPassword));
}

TEST_P(UserAdministration, ButtonsNeedASelectedUser) {
  // Clearing the selection leaves Qt's current item as it is; the buttons are expected to go by
  // the selection.
  dialog->LVUsers->clearSelection();
  for (QPushButton *button : {dialog->BEdit, dialog->BPassword, dialog->BDelete})
    EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
  EXPECT_TRUE(dialog->BNew->isEnabled());
  Select(QStringLiteral("anna"));
  EXPECT_TRUE(dialog->BDelete->isEnabled());
}

QX_INSTANTIATE_DATABASE_TEST(UserAdministration);

} // namespace
