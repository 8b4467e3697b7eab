#pragma once

// The card logon at start-up: waits for an administration card or a
// registered key card, whichever start mode asked for one.
#include <QDialog>

class QLabel;
class QPushButton;
class TDM;
class TDMDB;

class TFCardLogon : public QDialog {
  Q_OBJECT
public:
  // Logs on through the controller `dm`; key cards are looked up in the
  // Users table of `database`.
  TFCardLogon(TDM &dm, TDMDB &database, QWidget *parent = nullptr);

  // A card already in the reader is tried first; when it logs on, mrOk at once
  // without showing the dialog. Then the controller takes card events again
  // and, unless logged on, the dialog waits for a card: mrOk, or mrCancel when
  // the operator cancels (the start-up then ends the program).
  int ShowModal();

  // The card in the reader: an administration card logs on as user 0, a
  // registered key card as its Users row; both close the dialog with mrOk.
  // Any other card is named to the operator.
  void CardInserted();
  bool LoggedOn() const { return m_LoggedOn; }

  QLabel *LIdentity = nullptr;
  QPushButton *SBCancel = nullptr;

protected:
  // The text for the start mode, the width after it, the auto-logoff timer.
  void showEvent(QShowEvent *event) override;

private:
  void LogOn(int userID);

  TDM &m_DM;
  TDMDB &m_Database;
  bool m_LoggedOn = false;
};
