#pragma once

// The options: the predefined load amounts and the card unit, the operator's
// company record and operator number, the data database, the reports and
// their settings, and the card reader. OK stores them into the settings; the
// caller saves them.
#include "app/reports/PrintOutput.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class TDMDB;
class TDMR;
class TFDBSettings;

// The values of the application's settings tree that the options edit.
struct TOptionsTreeSettings {
  QString ReportFolder;
  TPrintOutput PrintOutput = poPrinter;
};

class TFMasterSettings : public QDialog {
  Q_OBJECT
public:
  // What Execute shows: every page; a new database's company data (not
  // confirming it ends the program); the card reader.
  enum TMode { mmAll = 0, mmNewDatabase = 1, mmCardReader = 2 };
  static constexpr int AmountRows = 10;

  // The database settings dialog `dbSettings` on the page "Datenbank"; the
  // report module `reports` on "Berichte" (none: no reports listed).
  TFMasterSettings(TDMDB &database, TFDBSettings &dbSettings, TDMR *reports, QWidget *parent = nullptr);

  // Loads every page, shows the mode's pages and answers the modal result.
  int Execute(int mode);

  // The settings tree's values: read when the dialog shows, written by OK and
  // "Übernehmen".
  TOptionsTreeSettings TreeSettings;
  // "Übernehmen": the settings are stored; the caller saves them.
  std::function<void()> OnApply;
  // Chooses a folder, starting at the one given; empty when cancelled. A
  // folder dialog by default.
  std::function<QString(const QString &folder)> ChooseFolder;

  // OK: stores every page.
  void accept() override;

  QTabWidget *PCOptions = nullptr;
  QWidget *TSDefaults = nullptr;
  QWidget *TSOperator = nullptr;
  QWidget *TSDatabase = nullptr;
  QWidget *TSReports = nullptr;
  QWidget *TSMisc = nullptr;

  // Vorgaben
  QListWidget *TLBPredefinedCardValues = nullptr;
  QPushButton *ACVEdit = nullptr;
  QPushButton *ACVDelete = nullptr;
  QComboBox *CBCardUnit = nullptr;
  QComboBox *CBCardValue = nullptr;
  QSpinBox *SECardDecimals = nullptr;

  // Betreiber
  QLineEdit *ECompany = nullptr;
  QLineEdit *EName = nullptr;
  QPlainTextEdit *MStreet = nullptr;
  QLineEdit *EZIPCode = nullptr;
  QLineEdit *ECity = nullptr;
  QLineEdit *EPhone = nullptr;
  QLineEdit *EFax = nullptr;
  QLineEdit *EMobile = nullptr;
  QLineEdit *EEmail = nullptr;
  QGroupBox *GBAdditional = nullptr;
  QComboBox *CBCompanyIDType = nullptr;
  QLineEdit *ECompanyID = nullptr;
  QLineEdit *BEOperatorNo = nullptr;
  QToolButton *BEOperatorNoButton = nullptr;
  QDoubleSpinBox *SEVAT = nullptr;

  // Datenbank
  QLineEdit *EDataBase = nullptr;
  QPushButton *ADBSettings = nullptr;

  // Berichte
  QListWidget *LBReports = nullptr;
  QPushButton *AREdit = nullptr;
  QPushButton *ARRestore = nullptr;
  QLineEdit *EReportFolder = nullptr;
  QPushButton *ABSearchReportFolder = nullptr;
  QCheckBox *ACBRPrintHeader = nullptr;
  QSpinBox *SERNumberOfReceipts = nullptr;
  QComboBox *CBPrintOutput = nullptr;

  // Verschiedenes
  QComboBox *CBVCardReader = nullptr;

  QPushButton *ADBOK = nullptr;
  QPushButton *ADBCancel = nullptr;
  QPushButton *ADBApply = nullptr;

protected:
  // The focus as the mode asks.
  void showEvent(QShowEvent *event) override;

private:
  QWidget *CreateDefaultsPage();
  QWidget *CreateOperatorPage();
  QWidget *CreateDatabasePage();
  QWidget *CreateReportsPage();
  QWidget *CreateMiscPage();

  void Load();
  void LoadReports();
  void LoadReaders();
  void Store();
  // Applies the reader chosen, when it is not the current one.
  void StoreReader();

  void SetAmount(int row, qint64 raw);
  void UpdateAmountButtons();
  void ACVEditExecute();
  void ACVDeleteExecute();
  void UpdateReportButtons();
  void AREditExecute();
  void ARRestoreExecute();
  void ABSearchReportFolderClick();
  void BEOperatorNoButtonClick();
  void ADBApplyExecute();

  TDMDB &m_Database;
  TFDBSettings &m_DBSettings;
  TDMR *m_Reports;
  int m_Mode = mmAll;
  quint16 m_OperatorNo = 0;
};
