#pragma once

// The main window: the pages of the value card, the card administration, the
// protocols and the reports; the status bar with the status texts, a clock,
// the progress of card transfers and the reader; the menus, the tray icon and
// the start-up that brings up the database, the settings, the card reader and
// the login. It is the controller's main window (IMainWindow) and the pane of
// the status-text stack.
#include "app/controller/ControllerPorts.h"
#include "app/controller/StatusText.h"
#include "app/database/DataBaseVersion.h"
#include "library/core/QXApplication.h"

#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QSplitter;
class QSystemTrayIcon;
class QTabWidget;
class QTimer;
class IValueCardController;
class TDM;
class TDMDB;
class TDMR;
class TFActionProtocol;
class TFCardActions;
class TFCardAdministration;
class TFCardPropertiesView;
class TFProgress;
class TFReports;
class TFValueCard;
class TQXFormState;
struct TReportModuleLinks;

// The modules the main window works with; the program block creates them
// after the window.
struct TMainModules {
  TDMDB *DMDB = nullptr;
  TDM *DM = nullptr;
  TFProgress *FProgress = nullptr;
  // The report module: the report pages and the receipts of the lists.
  TDMR *DMR = nullptr;
};

// The dialogs and the user security the main window opens. One that is not
// set is not offered: its menu entry is not shown, and the start-up goes on
// without it.
struct TMainDialogs {
  // TFMasterSettings.Execute: 0 all pages, 1 a new database's company data,
  // 2 the card reader. The modal result.
  std::function<int(int Mode)> MasterSettings;
  // TFSecuritySettings; the modal result.
  std::function<int()> SecuritySettings;
  // TFCardLogon at start-up; the modal result.
  std::function<int()> CardLogon;
  // The user security: a login (false when it was cancelled or refused),
  // logout, whether a user is logged in.
  std::function<bool()> Login;
  std::function<void()> Logout;
  std::function<bool()> LoggedIn;
  // The administration commands: a login that starts without a user name,
  // the command for an administrator, then a normal login; its result.
  std::function<bool(const std::function<void()> &ForAdministrator)> ForcedLogin;
  // The administration of the users.
  std::function<void()> UserAdministration;
};

// The program's exit code when its start-up failed for another reason than the
// database (DatabaseFailureExitCode).
inline constexpr int StartUpFailedExitCode = 1;

class TFMain;

// What the report module reads: the data database, the report settings, the
// value card selected in the main window's card administration and the user
// logged in with the controller.
TReportModuleLinks ReportModuleLinks(TDMDB &DataModule, const TDM &DM, const TFMain &Main);

class TFMain : public QMainWindow, public IMainWindow, public IStatusPane {
  Q_OBJECT
public:
  static constexpr int MinWidth = 610;
  static constexpr int MinHeight = 450;

  explicit TFMain(QWidget *parent = nullptr);
  ~TFMain() override;

  // Hosts the frames of the modules in the pages and wires the window to the
  // controller.
  void SetModules(const TMainModules &Modules);
  void SetDialogs(TMainDialogs Dialogs);

  // The start-up: database, settings, card reader, login. Runs once, from the
  // event loop after the window was first shown.
  void Initialize();
  // Whether Initialize has ended (the window is usable, or the program ends).
  bool StartedUp() const { return m_StartedUp; }

  void LoadSettings();
  // The settings tree, then the database-held settings.
  void SaveSettings();
  // Logs the user out and in again; a failed login ends the program.
  void Logon();

  // Ends the program: the application object terminates with ExitCode
  // (replaceable for tests).
  std::function<void()> OnTerminate;
  // 0, or why the program ends: DatabaseFailureExitCode when the start-up
  // refused the database, StartUpFailedExitCode when it failed otherwise.
  int ExitCode() const { return m_ExitCode; }
  // The options of the start-up's database check; the start-up adds the
  // switch "R" and the progress window.
  TCheckDataBaseOptions CheckOptions;
  bool IsTerminating() const;

  // --- IMainWindow
  bool IsVisible() const override;
  bool IsApplicationActive() const override;
  void BringToFront() override;
  TActiveForm ActiveForm() const override;
  void ShowValueCard() override;
  void UpdateControls() override;
  void CardActionsChanged() override;
  void SetProgress(int totalParts, int partsComplete) override;
  void ShowReaderName(const QString &name) override;
  void ExecuteSecuritySettings() override;

  // --- IStatusPane
  QString StatusText() const override;
  void SetStatusText(const QString &text) override;
  void ResetProgress();

  // --- components
  QTabWidget *PCMain = nullptr;
  QWidget *TSValueCard = nullptr;
  QWidget *TSCardAdministration = nullptr;
  QWidget *TSVorlanProtocol = nullptr;
  QWidget *TSUserActions = nullptr;
  QWidget *TSReports = nullptr;
  QSplitter *SPCardAdministration = nullptr;
  QTabWidget *PCCardAdministration = nullptr;
  QWidget *TSCAValueCard = nullptr;
  QWidget *TSCAVorlanProtocol = nullptr;
  QWidget *TSCAReports = nullptr;
  TFCardAdministration *FCardAdministration = nullptr;
  TFCardPropertiesView *FCACardProperties = nullptr;
  TFValueCard *FSimpleValueCard = nullptr;
  TFValueCard *FCAValueCard = nullptr;
  TFCardActions *FCAVorlanProtocol = nullptr;
  TFReports *FCAReports = nullptr;
  TFCardActions *FVorlanProtocol = nullptr;
  TFActionProtocol *FUserActions = nullptr;
  TFReports *FReports = nullptr;

  QLabel *SP = nullptr;
  QLabel *SPClock = nullptr;
  QProgressBar *PB = nullptr;
  QLabel *SPCardReader = nullptr;

  QMenu *MFile = nullptr;
  QMenu *MExtras = nullptr;
  // The languages of the localizer ("Sprache" under "E&xtras").
  QMenu *MLanguage = nullptr;
  QMenu *MHelp = nullptr;
  QAction *AFQuit = nullptr;
  QAction *AEMasterSettings = nullptr;
  QAction *AESecuritySettings = nullptr;
  QAction *AHSupport = nullptr;
  QAction *AHAbout = nullptr;
  QAction *ASMasterSettings = nullptr;
  QAction *AHReportConfiguration = nullptr;
  QAction *ASUserAdministration = nullptr;
  QAction *ASRestore = nullptr;

  QSystemTrayIcon *TI = nullptr;
  TQXFormState *FS = nullptr;
  TQXTimer TStartUp;

  // --- handlers
  void AEMasterSettingsExecute();
  void ASMasterSettingsExecute();
  void SPCardReaderClick();
  void AESecuritySettingsExecute();
  void AHSupportExecute();
  void AHAboutExecute();
  void ASUserAdministrationExecute();
  void AHReportConfigurationExecute();
  void TIMinimizeApp();
  void TIRestoreApp();
  // After every login: the pages are shown and the card administration chosen.
  void UsersRegAfterApplySecurity();

signals:
  // Initialize has ended.
  void StartedUpChanged();

protected:
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void changeEvent(QEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void CreateActions();
  void CreateMenus();
  void FillLanguageMenu();
  void SelectMenuLanguage(int index);
  void RetranslateTexts();
  void CreatePages();
  void CreateStatusBar();
  void CreateTrayIcon();
  void CreateFormState();
  QWidget *AddPage(QTabWidget *pages, const char *name, const QString &caption);
  // The pages of the modules and their frames.
  void CreateCardAdministrationPage();
  void CreateValueCardPages();
  void CreateListPages();
  TFCardActions *NewCardActions(QWidget *page, const char *name);
  TFReports *NewReports(QWidget *page, const char *name);
  TFActionProtocol *NewUserActions(QWidget *page, const char *name);
  // Names the frame and lays it out on its page; on a page in view it shows at once, in the
  // window's language and with the layout the window keeps for it.
  void AddFrame(QWidget *page, QWidget *frame, const char *name) const;
  void UpdateDialogActions();

  // Initialize's steps.
  bool CheckDataBase();
  // The card manager with the controller's handlers; asks again while no
  // reader is found. False when the operator gave up.
  bool OpenCardReader();
  // Lets the event of a card already in the reader pass unshown.
  void PassCardInReader();

  void RecordUserAction(int type, const QString &notes);
  // Ends the program; a non-zero exit code is kept for its end.
  void Terminate(int exitCode = 0);
  // The master settings in a mode, then what follows them.
  void ExecuteMasterSettings(int mode);
  void RebuildCardTree();
  // The administration command after a forced login; a failed login afterwards ends the program.
  void AdministrationCommand(const std::function<void()> &command);

  bool ValueCardSelected() const;
  bool PageVisible(QTabWidget *pages, QWidget *page) const;
  void SetPageVisible(QTabWidget *pages, QWidget *page, bool visible);
  // Changes the page without recording it.
  void ShowPage(QTabWidget *pages, QWidget *page);
  void PCMainChanging(int index);
  void PCCardAdministrationChanging(int index);
  void PCMainChange();
  void PCCardAdministrationChange();
  // Hosts a frame on a page: how the page is refreshed when it is shown, and
  // how the value card is read into it (none: the page shows no value card).
  void HostFrame(QWidget *page, std::function<void()> refresh, std::function<void()> readCard = {});
  // Hosts a frame that `make` creates when the page is first shown.
  void HostFrameMadeWhenShown(QWidget *page, std::function<void()> make, std::function<void()> refresh);
  void MakeFrame(QWidget *page);
  void RefreshPage(QWidget *page);
  void FSRestoreState();

  struct TPageFrame {
    std::function<void()> Make; // until the frame is made
    std::function<void()> Refresh;
    std::function<void()> ReadCard;
  };
  std::map<QWidget *, TPageFrame> m_Frames;
  std::unique_ptr<IValueCardController> m_ValueCardController;
  TMainModules m_Modules;
  TMainDialogs m_Dialogs;
  QTimer *m_Clock = nullptr;
  bool m_StartUpQueued = false;
  bool m_StartedUp = false;
  bool m_Terminating = false;
  int m_ExitCode = 0;
  bool m_Closed = false;
  // A close waits for the card work to end.
  bool m_CloseWaiting = false;
  // Set while code changes a page: only the operator's changes are recorded.
  int m_PagesByCode = 0;
};
