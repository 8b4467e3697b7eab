#pragma once

// The login dialog of the user security: user name and password, or an
// inserted card. A registered key card names its linked user, who is then
// logged in without a password (none can be read back); an administration
// card confirms the dialog as it stands.
#include "app/dialogs/UserSecurityFrontEnd.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TDM;
class TDMDB;

class TFUserLogon : public QDialog {
  Q_OBJECT
public:
  // Sets the controller's user through `dm`; key cards are looked up in the
  // Users table of `database`.
  TFUserLogon(TDM &dm, TDMDB &database, QWidget *parent = nullptr);

  // Answers the login request: on its first attempt a key card already in the
  // reader answers at once; else the dialog shows the request's user name and
  // an empty password. mrOk fills the request from the dialog (the password
  // is not kept here) and names the card that answered; else mrCancel.
  int Execute(TLoginRequest &request);
  // After the user security let the request in: the user of the card that
  // answered it becomes the controller's user (recorded as logged on).
  void LoggedIn(const TLoginRequest &request);

  // The card in the reader (SLE chips only): a registered key card fills in its
  // user and closes the dialog with mrOk; an administration card confirms
  // the dialog as OK does.
  void CardInserted();

  // OK: an empty user name or password keeps the dialog open with the focus there.
  void accept() override;

  QLineEdit *EUser = nullptr;
  QLineEdit *EPassword = nullptr;
  QLabel *LHint = nullptr;
  QPushButton *BOK = nullptr;
  QPushButton *BCancel = nullptr;

protected:
  // The focus on the first empty entry; the auto-logoff timer.
  void showEvent(QShowEvent *event) override;

private:
  TDM &m_DM;
  TDMDB &m_Database;
  // The user named by a key card, during one Execute.
  bool m_KeyCard = false;
  // The Users row of the card that answered (0: an administration card), during one Execute.
  std::optional<int> m_CardUserID;
};
