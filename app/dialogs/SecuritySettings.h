#pragma once

// The security settings: how the program starts (without restriction, with an
// administration card, with a key card), the auto-logoff, and the key cards
// registered in the table Users, each linked to the user it logs in.
#include <QDialog>

#include <array>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class TDM;
class TDMDB;
class TKeyCardDelegate;
class TKeyCardModel;

class TFSecuritySettings : public QDialog {
  Q_OBJECT
public:
  // The controller `dm` checks the cards and owns the auto-logoff timer; the
  // key cards are rows of the Users table of `database`.
  TFSecuritySettings(TDM &dm, TDMDB &database, QWidget *parent = nullptr);
  ~TFSecuritySettings() override;

  // Registers the key card in the reader: a new Users row with its number,
  // the focus on its description. Only on the key-card page, which shows with
  // "Mit Key Card".
  void AddKeyCardIdentity();
  // Asks, then deletes the selected key card.
  void DeleteKeyCard();

  // OK: the start mode and the auto-logoff into the settings and the timer.
  void accept() override;
  // Cancel: the settings stay; a key card's row edited is kept.
  void reject() override;

  QTabWidget *PCEnergyKey = nullptr;
  QWidget *TSGeneral = nullptr;
  QWidget *TSKeyCards = nullptr;
  // "Uneingeschränkt", "Mit Verwaltungskarte", "Mit Key Card" (ids 0, 1, 2).
  QButtonGroup *RGAppStart = nullptr;
  std::array<QRadioButton *, 3> RBAppStart{};
  QGroupBox *GBExtended = nullptr;
  // "Nein", "Ja" (ids 0, 1).
  QButtonGroup *RGAutoLogOff = nullptr;
  std::array<QRadioButton *, 2> RBAutoLogOff{};
  QLabel *LTimeOut = nullptr;
  QSpinBox *SETimeOut = nullptr;
  QLabel *LMinutes = nullptr;
  QTableView *DBGIdentity = nullptr;
  QPushButton *BBAddIdentity = nullptr;
  QPushButton *ABBDelete = nullptr;
  QPushButton *BOK = nullptr;
  QPushButton *BCancel = nullptr;

protected:
  // The page "Allgemein" with the stored settings.
  void showEvent(QShowEvent *event) override;

private:
  void UpdateVisibility();
  // Leaving "Allgemein" opens the Users table, and stays unless that succeeds;
  // leaving the key cards posts the grid's edit and closes the table.
  void PageChanged(int index);
  // Writes the cell being edited.
  void PostGrid();
  bool KeyCardPageShown() const;

  TDM &m_DM;
  TDMDB &m_Database;
  TKeyCardModel *m_Model = nullptr;
  TKeyCardDelegate *m_Delegate = nullptr;
  int m_Page = 0;
};
