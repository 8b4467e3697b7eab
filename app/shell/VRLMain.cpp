#include "app/shell/VRLMain.h"

#include "app/cardui/CardAdministration.h"
#include "app/cardui/CardPropertiesView.h"
#include "app/cardui/ValueCard.h"
#include "app/cardui/ValueCardController.h"
#include "app/controller/DataModule.h"
#include "app/database/DataBaseVersion.h"
#include "app/database/DataModule.h"
#include "app/database/GlobalSettings.h"
#include "app/database/SettingsRows.h"
#include "app/dialogs/KeyCards.h"
#include "app/dialogs/LogonDialogs.h"
#include "app/reports/ActionProtocol.h"
#include "app/reports/DMReports.h"
#include "app/reports/FRModules.h"
#include "app/reports/Reports.h"
#include "app/reports/VorlanProtocol.h"
#include "app/shell/Progress.h"
#include "app/shell/SupportMail.h"
#include "app/shell/VRLIcon.h"
#include "app/shell/VRLSettings.h"
#include "cards/manager/QXCardManager.h"
#include "library/core/QXAppIdentity.h"
#include "library/core/QXCmdLine.h"
#include "library/core/QXDamagedFiles.h"
#include "library/core/QXDialogService.h"
#include "library/core/QXExceptions.h"
#include "library/core/QXFormat.h"
#include "library/core/QXLocalization.h"
#include "library/core/QXLogging.h"
#include "library/core/QXRegistry.h"
#include "library/core/QXResourceString.h"
#include "library/core/QXTiming.h"
#include "library/core/ui/QXAbout.h"
#include "library/core/ui/QXAppGui.h"
#include "library/core/ui/QXFormTranslator.h"
#include "library/core/ui/QXForms.h"
#include "library/core/ui/QXRegIniEx.h"
#include "readers/facade/CardReader.h"
#include "readers/facade/CardReaderItem.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr const char *Unit = "VRLMain";

QX_RESOURCESTRING(SCaption, Unit, "Vorlan");
QX_RESOURCESTRING(SStarting, Unit, "Programm starten...");
QX_RESOURCESTRING(SCheckingVersion, Unit, "Version der Tabellen überprüfen...");
QX_RESOURCESTRING(SLoadingSettings, Unit, "Einstellungen werden geladen...");
QX_RESOURCESTRING(SNoReaderFound, Unit,
                  "Es konnte kein Kartenleser gefunden werden. OK drücken, um die Suche fortzusetzen oder "
                  "Abbrechen drücken, um die Applikation zu beenden.");
QX_RESOURCESTRING(SNoReaderAttached, Unit,
                  "Es ist kein Kartenleser angeschlossen. Für diese Funktion wird ein Kartenleser benötigt!");
QX_RESOURCESTRING(SNoAdminCard, Unit, "Keine Verwaltungskarte in der Station!");
QX_RESOURCESTRING(SPageChanged, Unit, "Auf Fenster '%0:s' zu Blatt '%1:s'");

QX_RESOURCESTRING(SValueCardPage, Unit, "Werkarten");
QX_RESOURCESTRING(SCardAdministrationPage, Unit, "Kartenverwaltung");
QX_RESOURCESTRING(SVorlanProtocolPage, Unit, "Ladungen");
QX_RESOURCESTRING(SUserActionsPage, Unit, "Protokoll");
QX_RESOURCESTRING(SReportsPage, Unit, "Berichte");

QX_RESOURCESTRING(SFileMenu, Unit, "&Datei");
QX_RESOURCESTRING(SExtrasMenu, Unit, "E&xtras");
QX_RESOURCESTRING(SHelpMenu, Unit, "&?");
QX_RESOURCESTRING(SQuit, Unit, "&Beenden");
QX_RESOURCESTRING(SQuitHint, Unit, "Beendet das Programm");
QX_RESOURCESTRING(SMasterSettings, Unit, "&Optionen...");
QX_RESOURCESTRING(SMasterSettingsHint, Unit, "Einstellungen des Programms bearbeiten");
QX_RESOURCESTRING(SSecuritySettings, Unit, "&Sicherheitseinstellungen...");
QX_RESOURCESTRING(SSecuritySettingsHint, Unit, "Programmstart und Key Cards einstellen");
QX_RESOURCESTRING(SSupport, Unit, "Kunden&support");
QX_RESOURCESTRING(SSupportHint, Unit, "Eine Email an den Kundensupport schreiben");
QX_RESOURCESTRING(SAbout, Unit, "&Info...");
QX_RESOURCESTRING(SAboutHint, Unit, "Zeigt Informationen über die Applikation an.");
QX_RESOURCESTRING(SMainOptions, Unit, "Mainoptions");
QX_RESOURCESTRING(SReportConfiguration, Unit, "Berichtskonfiguration");
QX_RESOURCESTRING(SUserAdministration, Unit, "Benutzerverwaltung");
QX_RESOURCESTRING(SRestore, Unit, "&Wiederherstellen");
QX_RESOURCESTRING(SReaderHint, Unit, "Kartenleser wählen");
QX_RESOURCESTRING(SLanguageMenu, Unit, "Sprache");

constexpr int AboutOnStartMs = 3000;
constexpr int AboutMs = 5000;
constexpr int StartUpTimerMs = 500;
// How long the start-up lets a card already in the reader announce itself,
// in intervals of the controller's push timer.
constexpr int CardInReaderIntervals = 20;
// How often a step that waits for the card work looks again.
constexpr int WaitPollMs = 20;

enum TMasterSettingsMode { msmAll = 0, msmNewDatabase = 1, msmCardReader = 2 };

void Trace(const QString &text) {
  GeneralLogger()->Send(text, QStringLiteral("TFMain.Initialize"));
}

void ProcessMessages() {
  QCoreApplication::processEvents();
}

QAction *NewAction(QObject *owner, const char *name, const TResourceString &caption,
                   const TResourceString &hint = {}) {
  auto *action = new QAction(caption.Load(), owner);
  action->setObjectName(QLatin1String(name));
  if (hint.IsAssigned()) {
    action->setToolTip(hint.Load());
    action->setStatusTip(hint.Load());
  }
  return action;
}

// Runs `action` from the event loop as soon as `wait` answers false, looking
// every WaitPollMs.
void WhenDone(QObject *context, std::function<bool()> wait, std::function<void()> action) {
  auto *timer = new QTimer(context);
  timer->setInterval(WaitPollMs);
  QObject::connect(timer, &QTimer::timeout, context,
                   [timer, wait = std::move(wait), action = std::move(action)] {
                     if (wait())
                       return;
                     timer->stop();
                     timer->deleteLater();
                     action();
                   });
  timer->start();
}

QString PageCaption(const QTabWidget *pages, const QWidget *page) {
  QString caption = pages->tabText(pages->indexOf(page));
  return caption.remove(QLatin1Char('&'));
}

} // namespace

TFMain::TFMain(QWidget *parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("FMain"));
  setWindowTitle(SCaption.Load());
  setWindowIcon(VorlanIcon());
  setMinimumSize(MinWidth, MinHeight);
  OnTerminate = [this] {
    TQXApplication *application = GuiApplication();
    if (application && m_ExitCode != 0)
      application->TerminateWith(m_ExitCode);
    else
      QXApplication()->Terminate();
  };

  CreateActions();
  CreateMenus();
  CreatePages();
  CreateStatusBar();
  CreateTrayIcon();
  CreateFormState();

  TStartUp.SetEnabled(false);
  TStartUp.SetInterval(StartUpTimerMs);
  TStartUp.SetOnTimer([this](TObject *) { TStartUp.Stop(); });

  // Centred on the screen until the form state places the window.
  resize(800, 600);
  if (const QScreen *screen = QGuiApplication::primaryScreen()) {
    QRect frame = geometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  SetStatusPane(this);
  UpdateDialogActions();
}

TFMain::~TFMain() {
  SetStatusPane(nullptr);
  if (m_Modules.DM)
    m_Modules.DM->SetMainWindow(nullptr);
}

// --- construction

void TFMain::CreateActions() {
  AFQuit = NewAction(this, "AFQuit", SQuit, SQuitHint);
  AEMasterSettings = NewAction(this, "AEMasterSettings", SMasterSettings, SMasterSettingsHint);
  AESecuritySettings = NewAction(this, "AESecuritySettings", SSecuritySettings, SSecuritySettingsHint);
  AHSupport = NewAction(this, "AHSupport", SSupport, SSupportHint);
  AHAbout = NewAction(this, "AHAbout", SAbout, SAboutHint);
  ASMasterSettings = NewAction(this, "ASMasterSettings", SMainOptions);
  AHReportConfiguration = NewAction(this, "AHReportConfiguration", SReportConfiguration);
  AHReportConfiguration->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  ASUserAdministration = NewAction(this, "ASUserAdministration", SUserAdministration);
  ASUserAdministration->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  ASRestore = NewAction(this, "ASRestore", SRestore);
  // The hidden actions work through their shortcuts only.
  addActions({ASMasterSettings, AHReportConfiguration, ASUserAdministration});

  connect(AFQuit, &QAction::triggered, this, &QWidget::close);
  connect(AEMasterSettings, &QAction::triggered, this, [this] { AEMasterSettingsExecute(); });
  connect(AESecuritySettings, &QAction::triggered, this, [this] { AESecuritySettingsExecute(); });
  connect(AHSupport, &QAction::triggered, this, [this] { AHSupportExecute(); });
  connect(AHAbout, &QAction::triggered, this, [this] { AHAboutExecute(); });
  connect(ASMasterSettings, &QAction::triggered, this, [this] { ASMasterSettingsExecute(); });
  connect(ASUserAdministration, &QAction::triggered, this, [this] { ASUserAdministrationExecute(); });
  connect(AHReportConfiguration, &QAction::triggered, this, [this] { AHReportConfigurationExecute(); });
  connect(ASRestore, &QAction::triggered, this, [this] { TIRestoreApp(); });
}

void TFMain::CreateMenus() {
  MFile = menuBar()->addMenu(SFileMenu.Load());
  MFile->setObjectName(QStringLiteral("MFile"));
  MFile->addAction(AFQuit);
  MExtras = menuBar()->addMenu(SExtrasMenu.Load());
  MExtras->setObjectName(QStringLiteral("MExtras"));
  MLanguage = MExtras->addMenu(SLanguageMenu.Load());
  MLanguage->setObjectName(QStringLiteral("MLanguage"));
  FillLanguageMenu();
  MExtras->addActions({AEMasterSettings, AESecuritySettings});
  MHelp = menuBar()->addMenu(SHelpMenu.Load());
  MHelp->setObjectName(QStringLiteral("MHelp"));
  MHelp->addActions({AHSupport, AHAbout});
}

// One item per language of the localizer, captioned with the language's name.
void TFMain::FillLanguageMenu() {
  MLanguage->clear();
  TQXLocalizerOnFly *localizer = Localizer();
  MLanguage->menuAction()->setVisible(localizer && localizer->Languages().size() > 1);
  if (!localizer)
    return;
  auto *group = new QActionGroup(MLanguage);
  const std::vector<TQXLanguage> &languages = localizer->Languages();
  for (size_t i = 0; i < languages.size(); ++i) {
    QAction *item = MLanguage->addAction(LanguageName(languages[i].Locale));
    item->setObjectName(QStringLiteral("MILanguage") + languages[i].Abbreviation);
    item->setCheckable(true);
    item->setChecked(languages[i].Locale == localizer->CurrentLocale());
    group->addAction(item);
    connect(item, &QAction::triggered, this, [this, i] { SelectMenuLanguage(int(i)); });
  }
}

void TFMain::SelectMenuLanguage(int index) {
  TQXLocalizerOnFly *localizer = Localizer();
  if (!localizer)
    return;
  localizer->SetLanguage(index);
  localizer->StoreLanguage();
}

// The window's own texts in the language just loaded.
void TFMain::RetranslateTexts() {
  setWindowTitle(SCaption.Load());
  const struct {
    QAction *Action;
    const TResourceString &Caption, &Hint;
  } actions[] = {{AFQuit, SQuit, SQuitHint},
                 {AEMasterSettings, SMasterSettings, SMasterSettingsHint},
                 {AESecuritySettings, SSecuritySettings, SSecuritySettingsHint},
                 {AHSupport, SSupport, SSupportHint},
                 {AHAbout, SAbout, SAboutHint},
                 {ASMasterSettings, SMainOptions, {}},
                 {AHReportConfiguration, SReportConfiguration, {}},
                 {ASUserAdministration, SUserAdministration, {}},
                 {ASRestore, SRestore, {}}};
  for (const auto &entry : actions) {
    entry.Action->setText(entry.Caption.Load());
    if (entry.Hint.IsAssigned()) {
      entry.Action->setToolTip(entry.Hint.Load());
      entry.Action->setStatusTip(entry.Hint.Load());
    }
  }
  MFile->setTitle(SFileMenu.Load());
  MExtras->setTitle(SExtrasMenu.Load());
  MHelp->setTitle(SHelpMenu.Load());
  MLanguage->setTitle(SLanguageMenu.Load());
  FillLanguageMenu();
  const struct {
    QTabWidget *Pages;
    QWidget *Page;
    const TResourceString &Caption;
  } pages[] = {{PCMain, TSValueCard, SValueCardPage},
               {PCMain, TSCardAdministration, SCardAdministrationPage},
               {PCMain, TSVorlanProtocol, SVorlanProtocolPage},
               {PCMain, TSUserActions, SUserActionsPage},
               {PCMain, TSReports, SReportsPage},
               {PCCardAdministration, TSCAValueCard, SValueCardPage},
               {PCCardAdministration, TSCAVorlanProtocol, SVorlanProtocolPage},
               {PCCardAdministration, TSCAReports, SReportsPage}};
  for (const auto &entry : pages)
    if (entry.Pages && entry.Page && entry.Pages->indexOf(entry.Page) >= 0)
      entry.Pages->setTabText(entry.Pages->indexOf(entry.Page), entry.Caption.Load());
  SPCardReader->setToolTip(SReaderHint.Load());
  // The texts the frames make from the data (the tree, the lists, the value
  // shown) are made again: the rebuild updates the pages shown.
  if (m_StartedUp && FCardAdministration)
    FCardAdministration->SetupComponents();
}

void TFMain::CreatePages() {
  PCMain = new QTabWidget(this);
  PCMain->setObjectName(QStringLiteral("PCMain"));
  PCMain->setDocumentMode(false);
  setCentralWidget(PCMain);
  connect(PCMain, &QTabWidget::currentChanged, this, [this](int index) { PCMainChanging(index); });
  // Hidden until the first login has applied the page visibility.
  PCMain->setVisible(false);
}

QWidget *TFMain::AddPage(QTabWidget *pages, const char *name, const QString &caption) {
  auto *page = new QWidget(pages);
  page->setObjectName(QLatin1String(name));
  auto *layout = new QVBoxLayout(page);
  layout->setContentsMargins(6, 6, 6, 6);
  ++m_PagesByCode;
  pages->addTab(page, caption);
  --m_PagesByCode;
  return page;
}

void TFMain::CreateStatusBar() {
  QStatusBar *bar = statusBar();
  bar->setObjectName(QStringLiteral("SB"));
  SP = new QLabel(bar);
  SP->setObjectName(QStringLiteral("SP"));
  SP->setAccessibleName(QStringLiteral("SP"));
  SPClock = new QLabel(bar);
  SPClock->setObjectName(QStringLiteral("SPClock"));
  PB = new QProgressBar(bar);
  PB->setObjectName(QStringLiteral("PB"));
  PB->setTextVisible(false);
  PB->setRange(0, 1);
  PB->setValue(0);
  PB->setFixedWidth(120);
  PB->setMaximumHeight(14);
  SPCardReader = new QLabel(bar);
  SPCardReader->setObjectName(QStringLiteral("SPCardReader"));
  SPCardReader->setToolTip(SReaderHint.Load());
  SPCardReader->installEventFilter(this);
  bar->addWidget(SP, 1);
  bar->addPermanentWidget(SPClock);
  bar->addPermanentWidget(PB);
  bar->addPermanentWidget(SPCardReader);

  m_Clock = new QTimer(this);
  const auto tick = [this] {
    SPClock->setText(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
  };
  connect(m_Clock, &QTimer::timeout, this, tick);
  tick();
  m_Clock->start(1000);
}

void TFMain::CreateTrayIcon() {
  TI = new QSystemTrayIcon(VorlanIcon(), this);
  TI->setObjectName(QStringLiteral("TI"));
  auto *menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("PMTray"));
  menu->addAction(ASRestore);
  menu->addAction(AFQuit);
  TI->setContextMenu(menu);
  connect(TI, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
      TIRestoreApp();
  });
}

void TFMain::CreateFormState() {
  // The form state keeps the layout under the application's key of the current user.
  auto *ini = new TQXRegIniFileEx(this, HKEY_CURRENT_USER, GetAppRegKey(HKEY_CURRENT_USER));
  ini->setObjectName(QStringLiteral("QXRegIniFile"));
  FS = new TQXFormState(this);
  FS->setObjectName(QStringLiteral("FS"));
  FS->SetSection(QStringLiteral("FMain"));
  FS->SetRegIniFile(ini);
  FS->OnRestoreState = [this](TQXFormState *) { FSRestoreState(); };
}

void TFMain::SetModules(const TMainModules &Modules) {
  m_Modules = Modules;
  if (!m_Modules.DMDB)
    return;
  if (m_Modules.DM)
    m_ValueCardController = std::make_unique<TDMValueCardController>(*m_Modules.DM);

  // The pages in their order; a page whose module is missing is not created.
  if (m_ValueCardController)
    TSValueCard = AddPage(PCMain, "TSValueCard", SValueCardPage.Load());
  TSCardAdministration = AddPage(PCMain, "TSCardAdministration", SCardAdministrationPage.Load());
  CreateCardAdministrationPage();
  CreateValueCardPages();
  CreateListPages();
  // Without a page of its own the card administration needs no room beside the tree.
  PCCardAdministration->setVisible(PCCardAdministration->count() > 0);

  if (m_Modules.DM) {
    m_Modules.DM->SetMainWindow(this);
    m_Modules.DM->SetCardAdministration(FCardAdministration);
    m_Modules.DM->SetReceiptPrinter(m_Modules.DMR);
  }
  // Before the first login every page is hidden.
  for (int i = 0; i < PCMain->count(); ++i)
    SetPageVisible(PCMain, PCMain->widget(i), false);
  UpdateDialogActions();
}

void TFMain::CreateCardAdministrationPage() {
  SPCardAdministration = new QSplitter(Qt::Horizontal, TSCardAdministration);
  SPCardAdministration->setObjectName(QStringLiteral("SPCardAdministration"));
  SPCardAdministration->setChildrenCollapsible(false);
  TSCardAdministration->layout()->addWidget(SPCardAdministration);
  auto *tree = new QSplitter(Qt::Vertical, SPCardAdministration);
  tree->setObjectName(QStringLiteral("SPCardTree"));
  tree->setChildrenCollapsible(false);
  FCardAdministration = new TFCardAdministration(*m_Modules.DMDB, tree);
  FCardAdministration->OnUpdateControls = [this] { UpdateControls(); };
  FCACardProperties = new TFCardPropertiesView(*FCardAdministration, tree);
  FCACardProperties->setObjectName(QStringLiteral("FCACardProperties"));
  tree->addWidget(FCardAdministration);
  tree->addWidget(FCACardProperties);
  tree->setStretchFactor(0, 3);
  tree->setStretchFactor(1, 1);
  // Wide enough for the names of the root groups below the top, also at the
  // window's minimum size.
  tree->setMinimumWidth(tree->fontMetrics().averageCharWidth() * 38);
  PCCardAdministration = new QTabWidget(SPCardAdministration);
  PCCardAdministration->setObjectName(QStringLiteral("PCCardAdministration"));
  connect(PCCardAdministration, &QTabWidget::currentChanged, this,
          [this](int index) { PCCardAdministrationChanging(index); });
  SPCardAdministration->addWidget(tree);
  SPCardAdministration->addWidget(PCCardAdministration);
  SPCardAdministration->setStretchFactor(0, 2);
  SPCardAdministration->setStretchFactor(1, 3);
}

void TFMain::CreateValueCardPages() {
  if (!m_ValueCardController)
    return;
  const auto host = [this](QWidget *page, const char *name) {
    auto *frame = new TFValueCard(*m_ValueCardController, *FCardAdministration, page);
    AddFrame(page, frame, name);
    HostFrame(
        page, [frame] { frame->Refresh(); }, [frame] { frame->ReadCard(); });
    return frame;
  };
  FSimpleValueCard = host(TSValueCard, "FSimpleValueCard");
  TSCAValueCard = AddPage(PCCardAdministration, "TSCAValueCard", SValueCardPage.Load());
  FCAValueCard = host(TSCAValueCard, "FCAValueCard");
}

TFCardActions *TFMain::NewCardActions(QWidget *page, const char *name) {
  TCardActionsLinks links;
  links.DataConnection = [this] { return m_Modules.DMDB->Data(); };
  links.ReceiptPrinter = m_Modules.DMR;
  links.DeleteCardAction = [this](int pk) { m_Modules.DM->DeleteCardAction(pk); };
  links.SelectedCardID = [this] { return FCardAdministration->SelectedCardID({TCardNodeType::ntValueCard}); };
  auto *frame = new TFCardActions(std::move(links), page);
  AddFrame(page, frame, name);
  return frame;
}

TFReports *TFMain::NewReports(QWidget *page, const char *name) {
  auto *frame = new TFReports(*m_Modules.DMR, page);
  AddFrame(page, frame, name);
  return frame;
}

TFActionProtocol *TFMain::NewUserActions(QWidget *page, const char *name) {
  auto *frame = new TFActionProtocol([this] { return m_Modules.DMDB->Data(); },
                                     [this] { return m_Modules.DM->UserID(); }, page);
  AddFrame(page, frame, name);
  return frame;
}

void TFMain::AddFrame(QWidget *page, QWidget *frame, const char *name) const {
  frame->setObjectName(QLatin1String(name));
  page->layout()->addWidget(frame);
  // Made after its window was shown: translated, its kept layout restored, and shown now.
  if (page->isVisible()) {
    TranslateForm(frame);
    FS->RestorePartState(frame);
    frame->show();
  }
}

void TFMain::CreateListPages() {
  // The lists delete card actions and print receipts through the controller
  // and the report module. Each is made when its page is first shown.
  if (!m_Modules.DM || !m_Modules.DMR)
    return;
  const auto host = [this](QTabWidget *pages, const char *pageName, const QString &caption, auto *&frame,
                           auto newFrame, const char *frameName) {
    QWidget *page = AddPage(pages, pageName, caption);
    HostFrameMadeWhenShown(
        page, [this, &frame, newFrame, page, frameName] { frame = (this->*newFrame)(page, frameName); },
        [&frame] { frame->Refresh(); });
    return page;
  };
  TSCAVorlanProtocol = host(PCCardAdministration, "TSCAVorlanProtocol", SVorlanProtocolPage.Load(),
                            FCAVorlanProtocol, &TFMain::NewCardActions, "FCAVorlanProtocol");
  TSCAReports = host(PCCardAdministration, "TSCAReports", SReportsPage.Load(), FCAReports,
                     &TFMain::NewReports, "FCAReports");
  TSVorlanProtocol = host(PCMain, "TSVorlanProtocol", SVorlanProtocolPage.Load(), FVorlanProtocol,
                          &TFMain::NewCardActions, "FVorlanProtocol");
  TSUserActions = host(PCMain, "TSUserActions", SUserActionsPage.Load(), FUserActions,
                       &TFMain::NewUserActions, "FUserActions");
  TSReports = host(PCMain, "TSReports", SReportsPage.Load(), FReports, &TFMain::NewReports, "FReports");
}

TReportModuleLinks ReportModuleLinks(TDMDB &DataModule, const TDM &DM, const TFMain &Main) {
  TReportModuleLinks links;
  links.DataConnection = [&DataModule] { return DataModule.Data(); };
  links.ReportFolder = [] { return AppSettings()->User()->Reports()->Path()->Value(); };
  links.PrintOutput = [] { return AppSettings()->User()->Reports()->Output()->Value(); };
  links.SelectedCardID = [&Main] {
    return Main.FCardAdministration ? Main.FCardAdministration->SelectedCardID({TCardNodeType::ntValueCard})
                                    : 0;
  };
  links.UserID = [&DM] { return DM.UserID(); };
  return links;
}

void TFMain::SetDialogs(TMainDialogs Dialogs) {
  m_Dialogs = std::move(Dialogs);
  UpdateDialogActions();
}

void TFMain::UpdateDialogActions() {
  AEMasterSettings->setVisible(bool(m_Dialogs.MasterSettings));
  ASMasterSettings->setEnabled(bool(m_Dialogs.MasterSettings));
  // Offered once a login has applied the page visibility.
  AESecuritySettings->setVisible(bool(m_Dialogs.SecuritySettings) && PCMain->isVisibleTo(this));
  AESecuritySettings->setEnabled(AESecuritySettings->isVisible());
  ASUserAdministration->setEnabled(m_Dialogs.ForcedLogin && m_Dialogs.UserAdministration);
  AHReportConfiguration->setEnabled(m_Dialogs.ForcedLogin && m_Modules.DMR);
  MExtras->menuAction()->setVisible(AEMasterSettings->isVisible() || AESecuritySettings->isVisible());
  SPCardReader->setCursor(m_Dialogs.MasterSettings ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// --- start-up

void TFMain::showEvent(QShowEvent *event) {
  QMainWindow::showEvent(event);
  // The start-up runs once, from the event loop rather than inside the show.
  if (!m_StartUpQueued) {
    m_StartUpQueued = true;
    QTimer::singleShot(0, this, [this] { Initialize(); });
  }
}

void TFMain::Initialize() {
  if (m_StartedUp || !m_Modules.DMDB || !m_Modules.DM)
    return;
  const auto startedUp = qScopeGuard([this] {
    m_StartedUp = true;
    emit StartedUpChanged();
  });
  TDMDB &dmdb = *m_Modules.DMDB;
  TDM &dm = *m_Modules.DM;

  Trace(QStringLiteral("gate"));
  dmdb.SetConnectGate(false);
  setEnabled(false);
  SP->setText(SStarting.Load());
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
  const auto enabled = qScopeGuard([this] { setEnabled(true); });
  ProcessMessages();
  setEnabled(true);

  PushStatus(SStarting.Load());
  const auto status = qScopeGuard([this] {
    PopStatus();
    // The start-up's own text goes with it.
    if (SP->text() == SStarting.Load())
      SP->clear();
    ProcessMessages();
    if (!IsTerminating())
      TStartUp.Start();
  });
  try {
    Trace(QStringLiteral("about"));
    if (TQXAbout *about = AboutBox())
      about->ShowFor(AboutOnStartMs);
    show();
    ProcessMessages();
    // The settings files were read before the program could show a message.
    TellDamagedFiles();

    Trace(QStringLiteral("settings"));
    AppSettings()->Load();
    dmdb.SetDatabase(AppSettings()->Databases()->DataDatabase());
    Trace(QStringLiteral("database"));
    if (!CheckDataBase()) {
      // A restart after the surface version was raised is no failure.
      Terminate(dmdb.LastCheck().RestartRequired ? 0 : DatabaseFailureExitCode);
      return;
    }
    RecordUserAction(int(TUserActionType::uatProgramStarted), QString());
    Trace(QStringLiteral("load settings"));
    LoadSettings();
    if (m_Modules.DMR)
      m_Modules.DMR->LoadReports();

    if (!IsTerminating()) {
      Trace(QStringLiteral("card reader"));
      dm.SetIgnoreCardEvents(true);
      if (!OpenCardReader()) {
        dm.SetIgnoreCardEvents(false);
        return;
      }
      PassCardInReader();
      const TSecurityMode mode = GlobalSettings().SecurityMode();
      if ((mode == TSecurityMode::smMasterCard || mode == TSecurityMode::smKeyCard) && m_Dialogs.CardLogon) {
        Trace(QStringLiteral("card logon"));
        if (m_Dialogs.CardLogon() != mrOk) {
          Terminate();
          return;
        }
      }
      Trace(QStringLiteral("logon"));
      Logon();
      if (IsTerminating())
        return;
      RebuildCardTree();
      dm.TellOpenCardWrites(false);
    }
    if (dmdb.LastCheck().NewDatabase && !IsTerminating() && m_Dialogs.MasterSettings) {
      Trace(QStringLiteral("new database"));
      ASMasterSettingsExecute();
    }
  } catch (const EAbort &) {
    Terminate();
  } catch (const Exception &error) {
    // A start-up that did not complete leaves no half-working window behind.
    ShowOperatorMessage(error.Message(), mtError);
    Terminate(StartUpFailedExitCode);
  }
}

bool TFMain::CheckDataBase() {
  TStatusText status(SCheckingVersion.Load());
  TCheckDataBaseOptions options = CheckOptions;
  options.ForceReorganise =
      options.ForceReorganise || (CmdLineSwitches() && CmdLineSwitches()->HasSwitch(QStringLiteral("R")));
  if (TFProgress *progress = m_Modules.FProgress)
    options.OnProgress = [progress](const QString &text) { progress->ShowMessage(text); };
  const bool ok = m_Modules.DMDB->CheckDataBase(false, options);
  if (m_Modules.FProgress)
    m_Modules.FProgress->hide();
  ResetProgress();
  return ok;
}

bool TFMain::OpenCardReader() {
  TDM *dm = m_Modules.DM;
  TQXCardManager *manager = CardManager();
  for (;;) {
    if (!manager || IsTerminating())
      return false;
    if (manager->Initialize(
            {}, false, CardReaderCapMifare, 0,
            [dm](TObject *sender, int total, int complete, bool &Continue) {
              dm->CardTerminal1Progress(sender, total, complete, Continue);
            },
            [dm](TObject *sender) { dm->CardTerminal1CardRemoved(sender); }, {},
            [dm](TObject *sender) { dm->CardTerminal1CardInserted(sender); },
            [dm](TObject *sender) { dm->CardTerminal1CardReaderChange(sender); }))
      return true;
    if (IsTerminating())
      return false;
    if (ShowOperatorMessage(SNoReaderFound.Load(), mtWarning, {mbOK, mbCancel}, mbOK) != mrOk) {
      close();
      return false;
    }
  }
}

void TFMain::PassCardInReader() {
  TDM &dm = *m_Modules.DM;
  const auto pass = qScopeGuard([&dm] {
    while (dm.TCardEventPush().Active())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    dm.SetIgnoreCardEvents(false);
  });
  dm.TCardEventPush().Stop();
  ProcessMessages();
  WaitMs(uint64_t(CardInReaderIntervals) * dm.TCardEventPush().Interval());
  ProcessMessages();
}

void TFMain::LoadSettings() {
  TStatusText status(SLoadingSettings.Load());
  ::LoadSettings(GlobalSettings(), m_Modules.DMDB->Data());
  GlobalSettings().SetUser(InstallationCardUser());
}

void TFMain::SaveSettings() {
  AppSettings()->Save();
  TStatusText status(SLoadingSettings.Load());
  ::SaveSettings(GlobalSettings(), m_Modules.DMDB->Data());
}

void TFMain::Logon() {
  if (m_Dialogs.LoggedIn && m_Dialogs.Logout && m_Dialogs.LoggedIn())
    m_Dialogs.Logout();
  if (m_Modules.DM)
    m_Modules.DM->CheckOperatorNo();
  if (m_Dialogs.Login && !m_Dialogs.Login()) {
    Terminate();
    return;
  }
  UsersRegAfterApplySecurity();
  ProcessMessages();
  UpdateControls();
}

void TFMain::UsersRegAfterApplySecurity() {
  if (!m_Modules.DM)
    return;
  for (int i = 0; i < PCMain->count(); ++i)
    SetPageVisible(PCMain, PCMain->widget(i), true);
  for (QWidget *page : {TSCardAdministration, TSValueCard, TSVorlanProtocol})
    if (PageVisible(PCMain, page)) {
      ShowPage(PCMain, page);
      break;
    }
  PCMain->setVisible(true);
  UpdateDialogActions();
}

void TFMain::RebuildCardTree() {
  if (FCardAdministration && PageVisible(PCMain, TSCardAdministration))
    FCardAdministration->SetupComponents();
}

bool TFMain::IsTerminating() const {
  return m_Terminating || QXApplication()->IsTerminating();
}

void TFMain::Terminate(int exitCode) {
  m_Terminating = true;
  if (exitCode != 0)
    m_ExitCode = exitCode;
  if (OnTerminate)
    OnTerminate();
}

void TFMain::RecordUserAction(int type, const QString &notes) {
  if (m_Modules.DM)
    m_Modules.DM->AddUserAction(TUserActionType(type), notes, 0);
}

// --- shutdown

void TFMain::closeEvent(QCloseEvent *event) {
  // A close that comes while the controller works on a card (a write
  // processes messages) runs once that work has ended, so that all it
  // records comes before the program's end.
  if (!m_Closed && m_Modules.DM && m_Modules.DM->CardWorkBusy()) {
    event->ignore();
    if (!std::exchange(m_CloseWaiting, true))
      WhenDone(
          this, [dm = m_Modules.DM] { return dm->CardWorkBusy(); },
          [this] {
            m_CloseWaiting = false;
            close();
          });
    return;
  }
  if (!m_Closed) {
    m_Closed = true;
    // A logout or shutdown of the session waits for no answer: the trace keeps the list.
    if (m_Modules.DM) {
      const TQXApplication *application = GuiApplication();
      m_Modules.DM->TellOpenCardWrites(true, !application || !application->QuitRequested());
    }
    if (TQXCardManager *manager = CardManager())
      manager->DeactivateReader();
    if (m_Dialogs.LoggedIn && m_Dialogs.Logout && m_Dialogs.LoggedIn())
      m_Dialogs.Logout();
    RecordUserAction(int(TUserActionType::uatProgramEnded), QString());
  }
  TI->hide();
  QMainWindow::closeEvent(event);
}

// --- the window and the tray

void TFMain::changeEvent(QEvent *event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::LanguageChange && MFile)
    RetranslateTexts();
  if (event->type() != QEvent::WindowStateChange)
    return;
  if (isMinimized())
    QTimer::singleShot(0, this, [this] {
      if (isMinimized())
        TIMinimizeApp();
    });
  else if (TI->isVisible() && isVisible())
    TIRestoreApp();
}

void TFMain::TIMinimizeApp() {
  // Without a tray the window stays minimised on the task bar.
  if (!QSystemTrayIcon::isSystemTrayAvailable() || TI->isVisible())
    return;
  RecordUserAction(int(TUserActionType::uatProgramMinimized), QString());
  TI->setToolTip(windowTitle());
  TI->show();
  hide();
}

void TFMain::TIRestoreApp() {
  if (TI->isVisible()) {
    RecordUserAction(int(TUserActionType::uatProgramRestored), QString());
    TI->hide();
    if (m_Modules.DM)
      m_Modules.DM->RestartAutoLogoff();
  }
  // Only a minimised or hidden window is restored; a maximised one stays so.
  if (isMinimized())
    setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

bool TFMain::IsVisible() const {
  return isVisible();
}

bool TFMain::IsApplicationActive() const {
  return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void TFMain::BringToFront() {
  TIRestoreApp();
}

TActiveForm TFMain::ActiveForm() const {
  const QWidget *form = QApplication::activeModalWidget();
  if (!form)
    form = QApplication::activeWindow();
  if (!form)
    return isVisible() ? TActiveForm::afMain : TActiveForm::afOther;
  if (form == this || isAncestorOf(form))
    return TActiveForm::afMain;
  return TLogonDialogs::FormOf(form);
}

// --- pages

bool TFMain::PageVisible(QTabWidget *pages, QWidget *page) const {
  if (!pages || !page)
    return false;
  const int index = pages->indexOf(page);
  return index >= 0 && pages->isTabVisible(index);
}

void TFMain::SetPageVisible(QTabWidget *pages, QWidget *page, bool visible) {
  if (!pages || !page)
    return;
  ++m_PagesByCode;
  pages->setTabVisible(pages->indexOf(page), visible);
  --m_PagesByCode;
}

void TFMain::ShowPage(QTabWidget *pages, QWidget *page) {
  if (!PageVisible(pages, page))
    return;
  ++m_PagesByCode;
  pages->setCurrentWidget(page);
  --m_PagesByCode;
}

bool TFMain::ValueCardSelected() const {
  return FCardAdministration && FCardAdministration->SelectedCardID({TCardNodeType::ntValueCard}) != 0;
}

void TFMain::PCMainChanging(int index) {
  if (m_PagesByCode > 0 || index < 0)
    return;
  RecordUserAction(int(TUserActionType::uatPageChanged),
                   Format(SPageChanged.Load(), {windowTitle(), PageCaption(PCMain, PCMain->widget(index))}));
  PCMainChange();
}

void TFMain::PCCardAdministrationChanging(int index) {
  if (m_PagesByCode > 0 || index < 0)
    return;
  QWidget *page = PCCardAdministration->widget(index);
  // The pages of a value card only while one is selected.
  if (page != TSCAValueCard && !ValueCardSelected()) {
    ShowPage(PCCardAdministration, TSCAValueCard);
    return;
  }
  RecordUserAction(int(TUserActionType::uatPageChanged),
                   Format(SPageChanged.Load(), {windowTitle(), PageCaption(PCCardAdministration, page)}));
  PCCardAdministrationChange();
}

void TFMain::HostFrame(QWidget *page, std::function<void()> refresh, std::function<void()> readCard) {
  m_Frames[page] = {{}, std::move(refresh), std::move(readCard)};
}

void TFMain::HostFrameMadeWhenShown(QWidget *page, std::function<void()> make,
                                    std::function<void()> refresh) {
  m_Frames[page] = {std::move(make), std::move(refresh), {}};
  page->installEventFilter(this);
}

void TFMain::MakeFrame(QWidget *page) {
  const auto frame = m_Frames.find(page);
  if (frame == m_Frames.end() || !frame->second.Make)
    return;
  page->removeEventFilter(this);
  std::exchange(frame->second.Make, {})();
}

void TFMain::RefreshPage(QWidget *page) {
  // A frame not made yet is refreshed once its page has been shown.
  const auto frame = m_Frames.find(page);
  if (frame != m_Frames.end() && !frame->second.Make && frame->second.Refresh)
    frame->second.Refresh();
}

void TFMain::CardActionsChanged() {
  // The lists in view read their rows again; the others do when they are shown.
  for (QTabWidget *pages : {PCMain, PCCardAdministration})
    if (QWidget *page = pages ? pages->currentWidget() : nullptr;
        page && (page == TSVorlanProtocol || page == TSCAVorlanProtocol || page == TSUserActions))
      RefreshPage(page);
}

void TFMain::PCMainChange() {
  RefreshPage(PCMain->currentWidget());
}

void TFMain::PCCardAdministrationChange() {
  if (PCCardAdministration)
    RefreshPage(PCCardAdministration->currentWidget());
}

void TFMain::FSRestoreState() {
  if (!PCCardAdministration || PageVisible(PCCardAdministration, PCCardAdministration->currentWidget()))
    return;
  for (int i = 0; i < PCCardAdministration->count(); ++i)
    if (PCCardAdministration->isTabVisible(i)) {
      ShowPage(PCCardAdministration, PCCardAdministration->widget(i));
      return;
    }
}

void TFMain::ShowValueCard() {
  const auto readInto = [this](QWidget *page) {
    const auto frame = m_Frames.find(page);
    if (!page || frame == m_Frames.end() || !frame->second.ReadCard)
      return false;
    frame->second.ReadCard();
    return true;
  };
  if (PageVisible(PCMain, TSCardAdministration) && readInto(TSCAValueCard)) {
    ShowPage(PCMain, TSCardAdministration);
    ShowPage(PCCardAdministration, TSCAValueCard);
  } else if (PageVisible(PCMain, TSValueCard) && readInto(TSValueCard)) {
    ShowPage(PCMain, TSValueCard);
  }
}

void TFMain::UpdateControls() {
  QString title = QXApplication()->GetTitle();
  if (title.isEmpty())
    title = GetApplicationTitle();
  setWindowTitle(title);
  if (TI->toolTip() != title)
    TI->setToolTip(title);
  const bool valueCard = ValueCardSelected();
  if (FCAValueCard)
    FCAValueCard->GBWriteCard->setVisible(valueCard);
  SetPageVisible(PCCardAdministration, TSCAVorlanProtocol, valueCard);
  SetPageVisible(PCCardAdministration, TSCAReports, valueCard);
  if (!valueCard)
    ShowPage(PCCardAdministration, TSCAValueCard);
  else
    FSRestoreState();
  if (FCACardProperties)
    FCACardProperties->Refresh();
  PCMainChange();
  PCCardAdministrationChange();
}

// --- status bar

QString TFMain::StatusText() const {
  return SP->text();
}

void TFMain::SetStatusText(const QString &text) {
  SP->setText(text);
  SP->repaint();
}

void TFMain::ResetProgress() {
  PB->setRange(0, 1);
  PB->setValue(0);
}

void TFMain::SetProgress(int totalParts, int partsComplete) {
  if (totalParts <= 0) {
    ResetProgress();
    return;
  }
  PB->setRange(0, totalParts);
  PB->setValue(std::clamp(partsComplete, 0, totalParts));
}

void TFMain::ShowReaderName(const QString &name) {
  SPCardReader->setText(name);
}

bool TFMain::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::Show && watched->isWidgetType())
    MakeFrame(static_cast<QWidget *>(watched));
  if (watched == SPCardReader && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
    SPCardReaderClick();
  return QMainWindow::eventFilter(watched, event);
}

// --- actions

void TFMain::ExecuteMasterSettings(int mode) {
  if (!m_Dialogs.MasterSettings)
    return;
  const int result = m_Dialogs.MasterSettings(mode);
  if (result == mrOk)
    SaveSettings();
  else if (mode == msmNewDatabase) {
    // A new database without its company data is not used.
    Terminate();
    return;
  }
  LoadSettings();
  if (mode == msmAll) {
    if (m_Modules.DM)
      m_Modules.DM->CheckOperatorNo();
    UpdateControls();
    return;
  }
  Logon();
  if (!IsTerminating())
    RebuildCardTree();
}

void TFMain::AEMasterSettingsExecute() {
  ExecuteMasterSettings(msmAll);
}

void TFMain::ASMasterSettingsExecute() {
  ExecuteMasterSettings(msmNewDatabase);
}

void TFMain::SPCardReaderClick() {
  ExecuteMasterSettings(msmCardReader);
}

void TFMain::ExecuteSecuritySettings() {
  // The controller asks while it handles the administration card, perhaps
  // under a message: the dialog opens once it is done (so that it takes the
  // key cards put in while it shows) and no modal window is in front, and
  // only while that card is still in the reader.
  const quint64 card = CardManager()->CardGeneration();
  WhenDone(
      this, [dm = m_Modules.DM] { return QApplication::activeModalWidget() || (dm && dm->CardEventBusy()); },
      [this, card] {
        if (CardManager()->CardGeneration() == card)
          AESecuritySettingsExecute();
      });
}

void TFMain::AESecuritySettingsExecute() {
  if (!m_Dialogs.SecuritySettings || !AESecuritySettings->isEnabled() || !AESecuritySettings->isVisible() ||
      !m_Modules.DM)
    return;
  TDM &dm = *m_Modules.DM;
  const auto autoLogoff = qScopeGuard([&dm] {
    const TSecurityMode mode = GlobalSettings().SecurityMode();
    dm.TAutoLogoff().SetEnabled(GlobalSettings().AutoLogoff() &&
                                (mode == TSecurityMode::smMasterCard || mode == TSecurityMode::smKeyCard));
  });
  if (!dm.ReaderActive()) {
    ShowOperatorMessage(SNoReaderAttached.Load(), mtWarning);
    return;
  }
  if (!dm.CheckCard(true))
    return;
  TCardReader *reader = CardManager()->Reader();
  TWordBlock words{};
  if (!reader || !reader->CheckResult(reader->ReadWordBlock(0, words), true))
    return;
  const quint16 cardType = CardTypeWord(CardManager()->ChipType(), words);
  if (cardType != CardTypeCode(TQXCardType::qxAdminCard)) {
    ShowOperatorMessage(SNoAdminCard.Load(), mtInformation);
    return;
  }
  if (m_Dialogs.SecuritySettings() == mrOk)
    SaveSettings();
  LoadSettings();
}

void TFMain::AHSupportExecute() {
  SendSupportMail(this, AppSettings()->User()->Support()->Address()->Value(), QXApplication()->GetTitle(),
                  ProgramContentVersion());
}

void TFMain::AHAboutExecute() {
  if (TQXAbout *about = AboutBox())
    about->ShowFor(AboutMs);
}

void TFMain::AdministrationCommand(const std::function<void()> &command) {
  if (!m_Dialogs.ForcedLogin)
    return;
  if (!m_Dialogs.ForcedLogin(command)) {
    Terminate();
    return;
  }
  UsersRegAfterApplySecurity();
}

void TFMain::ASUserAdministrationExecute() {
  if (m_Dialogs.UserAdministration)
    AdministrationCommand(m_Dialogs.UserAdministration);
}

void TFMain::AHReportConfigurationExecute() {
  if (!m_Modules.DMR)
    return;
  AdministrationCommand([this] {
    FRUserVariables().CopyToClipboard();
    m_Modules.DMR->DesignReport(this);
  });
}
