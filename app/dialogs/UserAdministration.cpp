/*
 * Lists the program's users in a dialog and lets the operator create, edit, delete them and set
 * their passwords. Each of the create, edit and password actions opens a TFUserEdit whose fields
 * depend on its mode and hands it an OnStore callback. The entry dialog checks its fields first
 * and calls OnStore from accept, so a change that cannot be stored leaves it open with the entries
 * intact. The changes go through Store, which turns security and database exceptions into a
 * message and false. The list is read again after a successful change that can alter it, so its
 * rows serve as the source for the next edit.
 */
#include "app/dialogs/UserAdministration.h"

#include "app/database/DataBaseTables.h"
#include "app/database/DataModule.h"
#include "library/core/QXDialogService.h"
#include "library/core/QXFormat.h"
#include "library/core/QXResourceString.h"
#include "library/database/QXDBError.h"
#include "library/database/QXDBTables.h"
#include "library/database/QXSQLDialect.h"
#include "platform/usersecurity/UserSecurity.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr const char *Unit = "UserAdministration";

// Shown in the Administrator column, which is empty for other users. EditUser reads the flag back
// by testing that cell for text, so a translation of this string must not be empty.
QX_RESOURCESTRING(SYes, Unit, "Ja");
QX_RESOURCESTRING(SNewUser, Unit, "Neuer Benutzer");
QX_RESOURCESTRING(SEditUser, Unit, "Benutzer bearbeiten");
QX_RESOURCESTRING(SChangePassword, Unit, "Kennwort ändern");
QX_RESOURCESTRING(SNoUserName, Unit, "Bitte geben Sie einen Benutzernamen ein.");
QX_RESOURCESTRING(SNoPassword, Unit, "Bitte geben Sie ein Kennwort ein.");
QX_RESOURCESTRING(SPasswordsDiffer, Unit, "Die Kennwörter stimmen nicht überein.");
QX_RESOURCESTRING(SConfirmDelete, Unit, "Wollen Sie den Benutzer %s wirklich löschen?");

// Limits in characters for the two name fields; the first one also sets the minimum width of the
// user name field.
constexpr int UserNameWidth = 30;
constexpr int RealNameWidth = 40;

QString EditCaption(TFUserEdit::TMode mode) {
  switch (mode) {
  case TFUserEdit::TMode::emNew:
    return SNewUser.Load();
  case TFUserEdit::TMode::emEdit:
    return SEditUser.Load();
  case TFUserEdit::TMode::emPassword:
    break;
  }
  // Reached for emPassword, whose case breaks out of the switch instead of returning.
  return SChangePassword.Load();
}

QLineEdit *PasswordEdit(QWidget *parent) {
  auto *edit = new QLineEdit(parent);
  edit->setEchoMode(QLineEdit::Password);
  return edit;
}

// Refuses with the operator's message and puts the focus where it is needed.
bool Refuse(const QString &text, QLineEdit *focus) {
  ShowOperatorMessage(text, mtWarning);
  focus->setFocus();
  focus->selectAll();
  // The constant false lets Check report and fail in one return statement.
  return false;
}

} // namespace

// --- TFUserEdit

TFUserEdit::TFUserEdit(TMode mode, QWidget *parent) : QDialog(parent), m_Mode(mode) {
  setObjectName(QStringLiteral("TFUserEdit"));
  setWindowTitle(EditCaption(mode));
  auto *form = new QFormLayout;
  EUserName = new QLineEdit(this);
  EUserName->setObjectName(QStringLiteral("EUserName"));
  EUserName->setMaxLength(UserNameWidth);
  ERealName = new QLineEdit(this);
  ERealName->setObjectName(QStringLiteral("ERealName"));
  ERealName->setMaxLength(RealNameWidth);
  EPassword = PasswordEdit(this);
  EPassword->setObjectName(QStringLiteral("EPassword"));
  EConfirm = PasswordEdit(this);
  EConfirm->setObjectName(QStringLiteral("EConfirm"));
  CBAdministrator = new QCheckBox(QStringLiteral("&Administrator"), this);
  CBAdministrator->setObjectName(QStringLiteral("CBAdministrator"));

  // A new user gets both groups of fields, an existing one only the names and the flag, a password
  // change only the two password fields.
  const bool names = mode != TMode::emPassword;
  const bool passwords = mode != TMode::emEdit;
  form->addRow(QStringLiteral("&Benutzername:"), EUserName);
  if (names)
    form->addRow(QStringLiteral("&Name:"), ERealName);
  if (passwords) {
    form->addRow(QStringLiteral("&Kennwort:"), EPassword);
    form->addRow(QStringLiteral("Kennwort &bestätigen:"), EConfirm);
  }
  if (names)
    form->addRow(QString(), CBAdministrator);
  // All the fields exist in each mode, but those without a form row belong to no layout. As
  // children of the dialog they would be drawn over its top left corner if they were not hidden.
  ERealName->setVisible(names);
  CBAdministrator->setVisible(names);
  EPassword->setVisible(passwords);
  EConfirm->setVisible(passwords);
  // The user name identifies the record to change, so it can be typed only for a new user. In the
  // other modes the caller fills it in for display.
  EUserName->setReadOnly(mode != TMode::emNew);

  auto *buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(QStringLiteral("&Abbrechen"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  // Ties the dialog to its size hint, so it fits the rows of the mode and cannot be resized by
  // hand.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  EUserName->setMinimumWidth(fontMetrics().averageCharWidth() * UserNameWidth);
  (mode == TMode::emNew ? EUserName : mode == TMode::emEdit ? ERealName : EPassword)->setFocus();
}

// The order of the tests decides which message comes first: name, then missing password, then
// mismatch. A name of blanks counts as empty, whereas a password is taken as typed, blanks
// included. Editing asks for nothing, so even an empty real name passes.
bool TFUserEdit::Check() {
  if (m_Mode == TMode::emNew && EUserName->text().trimmed().isEmpty())
    return Refuse(SNoUserName.Load(), EUserName);
  if (m_Mode == TMode::emEdit)
    return true;
  if (EPassword->text().isEmpty())
    return Refuse(SNoPassword.Load(), EPassword);
  if (EPassword->text() != EConfirm->text()) {
    // Only the repetition is emptied; the first entry stays, so the operator can just type the
    // confirmation again.
    EConfirm->clear();
    return Refuse(SPasswordsDiffer.Load(), EConfirm);
  }
  return true;
}

// OnStore runs only after Check has passed, and an unset OnStore counts as success. The passwords
// are cleared after storing, because the callback reads them from the fields; the other fields
// keep their text for the caller, which reads them after exec.
void TFUserEdit::accept() {
  if (!Check() || (OnStore && !OnStore()))
    return;
  EPassword->clear();
  EConfirm->clear();
  QDialog::accept();
}

// --- TFUserAdministration

TFUserAdministration::TFUserAdministration(TUserSecurity &security, TDMDB &database, QWidget *parent)
    : QDialog(parent), m_Security(security), m_Database(database) {
  setObjectName(QStringLiteral("TFUserAdministration"));
  setWindowTitle(QStringLiteral("Benutzerverwaltung"));
  LVUsers = new QTreeWidget(this);
  LVUsers->setObjectName(QStringLiteral("LVUsers"));
  LVUsers->setHeaderLabels(
      {QStringLiteral("Benutzername"), QStringLiteral("Name"), QStringLiteral("Administrator")});
  LVUsers->setRootIsDecorated(false);
  LVUsers->setAllColumnsShowFocus(true);
  LVUsers->header()->setStretchLastSection(false);
  LVUsers->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  LVUsers->setColumnWidth(0, fontMetrics().averageCharWidth() * 18);
  LVUsers->setMinimumWidth(fontMetrics().averageCharWidth() * 60);

  // Builds a button bound to one of the member functions. Without autoDefault these buttons do not
  // take the Enter key in the dialog; that remains with BClose.
  const auto button = [this](const char *name, const QString &caption, void (TFUserAdministration::*slot)()) {
    auto *b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, slot);
    return b;
  };
  BNew = button("BNew", QStringLiteral("&Neu..."), &TFUserAdministration::NewUser);
  BEdit = button("BEdit", QStringLiteral("&Bearbeiten..."), &TFUserAdministration::EditUser);
  BPassword = button("BPassword", QStringLiteral("&Kennwort..."), &TFUserAdministration::ChangePassword);
  BDelete = button("BDelete", QStringLiteral("&Löschen"), &TFUserAdministration::DeleteUser);
  BClose = new QPushButton(QStringLiteral("&Schließen"), this);
  BClose->setObjectName(QStringLiteral("BClose"));
  connect(BClose, &QPushButton::clicked, this, &QDialog::accept);

  auto *buttons = new QVBoxLayout;
  for (QPushButton *b : {BNew, BEdit, BPassword, BDelete})
    buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(BClose);
  auto *layout = new QHBoxLayout(this);
  layout->addWidget(LVUsers, 1);
  layout->addLayout(buttons);

  connect(LVUsers, &QTreeWidget::itemSelectionChanged, this, &TFUserAdministration::UpdateButtons);
  connect(LVUsers, &QTreeWidget::itemDoubleClicked, this, &TFUserAdministration::EditUser);
  Refresh();
  resize(sizeHint().width(), fontMetrics().height() * 20);
}

// Rebuilds the list from scratch, so item pointers held from before the call are invalid
// afterwards. If reading fails, the operator sees the reason and the dialog stays usable with an
// empty list.
void TFUserAdministration::Refresh(const QString &select) {
  LVUsers->clear();
  try {
    for (const TSecurityUser &user : m_Security.Users()) {
      auto *item = new QTreeWidgetItem(
          LVUsers, {user.UserName, user.RealName, user.Administrator ? SYes.Load() : QString()});
      if (user.UserName == select)
        LVUsers->setCurrentItem(item);
    }
  } catch (const EUserSecurityError &e) {
    ShowOperatorMessage(e.Message(), mtError);
  }
  // Applies when no name was asked for, as after a deletion, or when the name is not in the list.
  if (!LVUsers->currentItem() && LVUsers->topLevelItemCount() > 0)
    LVUsers->setCurrentItem(LVUsers->topLevelItem(0));
  // Needed for an empty list too, where no item is selected that could trigger the update.
  UpdateButtons();
}

QString TFUserAdministration::SelectedUser() const {
  // The current item can be deselected, for example with Ctrl and a click, so being current is not
  // enough.
  const QTreeWidgetItem *item = LVUsers->currentItem();
  return item && item->isSelected() ? item->text(0) : QString();
}

void TFUserAdministration::UpdateButtons() {
  const bool selected = !SelectedUser().isEmpty();
  for (QPushButton *b : {BEdit, BPassword, BDelete})
    b->setEnabled(selected);
}

// Exceptions of other types pass through to the caller. A refusal by the user security is shown as
// a warning, a database failure as an error with the database's own text on a second line.
bool TFUserAdministration::Store(const std::function<void()> &change) {
  try {
    change();
    return true;
  } catch (const EUserSecurityError &e) {
    ShowOperatorMessage(e.Message(), mtWarning);
  } catch (const EQXDatabaseError &e) {
    ShowOperatorMessage(e.Message() + QLatin1Char('\n') + e.DatabaseText(), mtError);
  }
  return false;
}

void TFUserAdministration::NewUser() {
  TFUserEdit edit(TFUserEdit::TMode::emNew, this);
  // The lambdas capture the dialog by reference, which is valid because they run only inside exec,
  // while it is still in scope.
  edit.OnStore = [&] {
    return Store([&] {
      m_Security.AddUser(edit.EUserName->text().trimmed(), edit.ERealName->text(), edit.EPassword->text(),
                         edit.CBAdministrator->isChecked());
    });
  };
  // Trimmed just as for AddUser, so that the comparison in Refresh finds the new row.
  if (edit.exec() == QDialog::Accepted)
    Refresh(edit.EUserName->text().trimmed());
}

void TFUserAdministration::EditUser() {
  const QString name = SelectedUser();
  if (name.isEmpty())
    return;
  TFUserEdit edit(TFUserEdit::TMode::emEdit, this);
  edit.EUserName->setText(name);
  // Name and flag come from the list's cells, not from a fresh query.
  const QTreeWidgetItem *item = LVUsers->currentItem();
  edit.ERealName->setText(item->text(1));
  edit.CBAdministrator->setChecked(!item->text(2).isEmpty());
  edit.OnStore = [&] {
    return Store(
        [&] { m_Security.UpdateUser(name, edit.ERealName->text(), edit.CBAdministrator->isChecked()); });
  };
  if (edit.exec() == QDialog::Accepted)
    Refresh(name);
}

void TFUserAdministration::ChangePassword() {
  const QString name = SelectedUser();
  if (name.isEmpty())
    return;
  TFUserEdit edit(TFUserEdit::TMode::emPassword, this);
  edit.EUserName->setText(name);
  // No Refresh follows, since the list shows nothing that depends on the password.
  edit.OnStore = [&] { return Store([&] { m_Security.SetPassword(name, edit.EPassword->text()); }); };
  edit.exec();
}

void TFUserAdministration::DeleteUser() {
  const QString name = SelectedUser();
  // No is the default button, and any answer but Yes leaves the user alone.
  if (name.isEmpty() || ShowOperatorMessage(Format(SConfirmDelete.Load(), {name}), mtConfirmation,
                                            {mbYes, mbNo}, mbNo) != mrYes)
    return;
  const QSqlDatabase connection = m_Database.Data();
  // Deleting the user and unlinking the key cards belong together: Commit is reached only if
  // neither step throws. The card rows stay in the table with UserName set to NULL, so they can be
  // linked to another user.
  if (Store([&] {
        TDBTransaction transaction(connection);
        m_Security.DeleteUser(name);
        ExecSQL(connection,
                Format("UPDATE %s SET %s = NULL WHERE %s = ?",
                       {QuoteIdentifier(TableUsers), QuoteIdentifier(QStringLiteral("UserName")),
                        QuoteIdentifier(QStringLiteral("UserName"))}),
                {name});
        transaction.Commit();
      }))
    Refresh();
}
