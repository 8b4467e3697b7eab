#pragma once

// The administration of the program's users: create, edit and delete users,
// set their passwords and their administrator flag. The application always
// keeps at least one administrator; no password is ever shown or read back.
#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TDMDB;
class TUserSecurity;

// One user's data: a new user, an existing one, or a new password.
class TFUserEdit : public QDialog {
  Q_OBJECT
public:
  enum class TMode { emNew, emEdit, emPassword };

  TFUserEdit(TMode mode, QWidget *parent = nullptr);

  // Stores what the dialog holds; false keeps the dialog open (the reason
  // was told to the operator).
  std::function<bool()> OnStore;

  // OK: checks the entries, then stores them; the dialog closes when both succeed.
  void accept() override;

  QLineEdit *EUserName = nullptr;
  QLineEdit *ERealName = nullptr;
  QLineEdit *EPassword = nullptr;
  QLineEdit *EConfirm = nullptr;
  QCheckBox *CBAdministrator = nullptr;

private:
  bool Check();

  TMode m_Mode;
};

class TFUserAdministration : public QDialog {
  Q_OBJECT
public:
  // Key cards are linked to users in the Users table of `database`.
  TFUserAdministration(TUserSecurity &security, TDMDB &database, QWidget *parent = nullptr);

  // Reads the users again; the named one (else the first) is selected.
  void Refresh(const QString &select = QString());
  // The selected user's name; empty when none.
  QString SelectedUser() const;

  void NewUser();
  void EditUser();
  void ChangePassword();
  // Asks, then deletes the user; the key cards linked to it no longer log anybody in.
  void DeleteUser();

  QTreeWidget *LVUsers = nullptr;
  QPushButton *BNew = nullptr;
  QPushButton *BEdit = nullptr;
  QPushButton *BPassword = nullptr;
  QPushButton *BDelete = nullptr;
  QPushButton *BClose = nullptr;

private:
  void UpdateButtons();
  // Runs `change` and tells the operator why it failed; false then.
  bool Store(const std::function<void()> &change);

  TUserSecurity &m_Security;
  TDMDB &m_Database;
};
