/*
 * Carries a GUI process from its argument list to its exit code and, if asked, on to a restart.
 * Initialize may already terminate the program, so later steps test IsTerminating, which joins the
 * object's own flag with the process-wide state. Run holds the splash in a nested event loop and
 * enters the main loop only if there is a main form. A restart is merely noted when requested; the
 * destructor carries it out once the forms are gone.
 */
#include "library/core/ui/QXAppGui.h"

#include "library/core/QXAppIdentity.h"
#include "library/core/QXCmdLine.h"
#include "library/core/QXDevEnvironment.h"
#include "library/core/QXFormat.h"
#include "library/core/QXResourceString.h"
#include "library/core/ui/QXAbout.h"
#include "library/core/ui/QXDialogsEx.h"
#include "library/core/ui/QXSingleInstance.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QThreadPool>

namespace {

constexpr const char *Unit = "QXAppGui";

QX_RESOURCESTRING(SNoDisplay, Unit,
                  "Das Programm braucht eine grafische Sitzung: Weder DISPLAY noch WAYLAND_DISPLAY ist "
                  "gesetzt, etwa nach einer Anmeldung über ssh oder an der Konsole. Starten Sie es in Ihrer "
                  "Desktop-Sitzung, oder ohne Bildschirm unter einem virtuellen (zum Beispiel mit "
                  "\"xvfb-run -a\").");
QX_RESOURCESTRING(SOneInstance, Unit, "%s unterstützt nur eine Instanz pro Prozess!");
QX_RESOURCESTRING(SUnknownError, Unit, "Unbekannter Fehler");
QX_RESOURCESTRING(SNotResponding, Unit,
                  "Das Programm \"%s\" läuft bereits, reagiert aber nicht. Diese Instanz wird beendet.");
QX_RESOURCESTRING(
    SSearchingUpdates, Unit,
    "Es wird nach verfügbaren Aktualisierungen gesucht. Dieser Vorgang dauert einige Sekunden...");

// Set in TQXApplication's constructor and cleared at the end of its destructor; it does not own
// the object.
TQXApplication *TheGuiApplication = nullptr;

// Quits an event loop when the watched window hides or goes away.
class THideWatcher : public QObject {
public:
  // The watcher keeps a reference to the loop, so the loop must be declared first and outlive it.
  THideWatcher(QWidget *window, QEventLoop &loop) : m_Loop(loop) {
    window->installEventFilter(this);
    connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
  }
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::Hide)
      m_Loop.quit();
    // False lets the window receive the event as usual.
    return false;
  }

private:
  QEventLoop &m_Loop;
};

// The platform's default title: the program's base name, all letters but the first in lower case.
QString DefaultTitle() {
  const QString base = ProgramBaseName();
  // For example "vorLAN" gives "V" + "orlan"; an empty base name gives an empty title.
  return base.left(1).toUpper() + base.mid(1).toLower();
}

// Starts the updater in its folder and waits for it while serving messages.
void RunUpdater(const QString &updater, const QStringList &arguments) {
  QProcess process;
  process.setWorkingDirectory(QFileInfo(updater).absolutePath());
  process.start(updater, arguments);
  if (!process.waitForStarted())
    return;
  IQXApplication *app = QXApplication();
  // An application-wide exit() ends this nested loop too, so the condition is tested again each
  // round and a new loop starts if the updater still runs. No events are served between the state
  // test and the connect, so the finished signal cannot be missed.
  while (process.state() != QProcess::NotRunning && !app->IsTerminating()) {
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    loop.exec();
  }
  // An updater must never be cut off halfway, not even by the end of the program.
  process.waitForFinished(-1);
  app->ProcessMessages();
}

} // namespace

// --- guard

qxdetail::TQXApplicationGuard::TQXApplicationGuard(int argc, char **argv) {
  // This base class is constructed before QApplication, so the throw comes before Qt sets up a
  // second application object. The second test also catches a plain QCoreApplication.
  if (TheGuiApplication || QCoreApplication::instance())
    throw EQXAppGuiException(Format(SOneInstance.Load(), {"TQXApplication"}));
  // Copied now because QApplication removes the options it recognises, such as -platform, from
  // argc and argv, and a restart needs the full list.
  for (int i = 0; i < argc; ++i)
    OriginalArguments << QString::fromLocal8Bit(argv[i]);
}

// --- TQXApplication

void KeepOnePaintThread() {
  // The limit holds for the whole global pool, so other jobs started on it run one after another
  // too.
  QThreadPool::globalInstance()->setMaxThreadCount(1);
}

TQXApplication::TQXApplication(int &argc, char **argv)
    : TQXApplicationGuard(argc, argv), QApplication(argc, argv) {
  TheGuiApplication = this;
  KeepOnePaintThread();
  RegisterApplication(this);
}

// The forms go while the application is still registered, so their destructors can still reach it.
TQXApplication::~TQXApplication() {
  FreeForms();
  if (m_RestartRequested)
    StartAgain();
  m_SingleInstance.reset();
  UnregisterApplication(this);
  TheGuiApplication = nullptr;
}

// A second call, such as the destructor's after the program's own, finds an empty list. A form
// deleted elsewhere has left a null QPointer, and deleting null does nothing.
void TQXApplication::FreeForms() {
  CloseMessageDlgModeless();
  for (auto form = m_Forms.rbegin(); form != m_Forms.rend(); ++form)
    delete form->data();
  m_Forms.clear();
  FreeAboutBox();
  // No event loop need follow this call, so objects marked with deleteLater are destroyed here
  // explicitly.
  sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Exceptions must not travel through Qt's event loop. The handlers are tried in order, so EAbort
// is swallowed before a broader one could show it. After an exception the event counts as not
// handled.
bool TQXApplication::notify(QObject *receiver, QEvent *event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const EAbort &) {
  } catch (const Exception &error) {
    ShowException(error.Message());
  } catch (const std::exception &error) {
    ShowException(QString::fromLocal8Bit(error.what()));
  } catch (...) {
    ShowException(SUnknownError.Load());
  }
  return false;
}

void TQXApplication::ShowException(const QString &message) {
  try {
    ServiceMessageBox(message, GetTitle(), mtError);
  } catch (...) {
    // Showing the box can itself throw, and that must not escape from notify's handler. The "%s"
    // keeps percent signs in the message from being read as formats.
    qWarning("%s", qPrintable(message));
  }
}

QString TQXApplication::GetExeName() const {
  return applicationFilePath();
}

bool TQXApplication::IsTerminating() const {
  return m_Terminated || IsProcessTerminating();
}

QString TQXApplication::GetTitle() const {
  return m_Title.isEmpty() ? DefaultTitle() : m_Title;
}

void TQXApplication::SetTitle(const QString &value) {
  m_Title = value;
  setApplicationDisplayName(value);
}

void TQXApplication::ProcessMessages() {
  processEvents();
}

void TQXApplication::Terminate() {
  m_Terminated = true;
  // The loops running now end with m_ExitCode, and Run gets it back from exec(). TerminateWith
  // therefore stores its code before it calls this.
  exit(m_ExitCode);
  ProcessMessages();
}

void TQXApplication::TerminateWith(int ExitCode) {
  m_ExitCode = ExitCode;
  Terminate();
}

void TQXApplication::RequestQuit() {
  if (m_QuitRequested)
    return;
  // The flag is cleared on every way out, so a request that the main form refused can be made
  // again later.
  const QScopedValueRollback<bool> requested(m_QuitRequested, true);
  if (m_MainLoopRunning && m_MainForm && !m_MainForm->close())
    return;
  Terminate();
}

void TQXApplication::Initialize() {
  static bool checkedOnce = false;
  SetInitialized(true);
  // Qt stacks override cursors. This flag allows one push, however often Initialize is called, to
  // match the single restore in Run.
  if (!m_StartCursorSet) {
    setOverrideCursor(Qt::BusyCursor);
    m_StartCursorSet = true;
  }
  if (!checkedOnce && !IsTerminating()) {
    checkedOnce = true;
    CheckSingleInstance();
    CheckUpdatesOnStart();
  }
  DoEvent(GetOnBeforeInitialize());
  // Tested anew, since the instance check or the event handler may have terminated the program.
  // The after-event is raised in either case.
  if (!IsTerminating()) {
    RunStartupHook();
    const TCmdLineSwitches *switches = CmdLineSwitches();
    if (switches && switches->Processed() && switches->Result() != TQXCmdLineResult::crContinue)
      TerminateWith(CmdLineExitCode(switches->Result()));
  }
  DoEvent(GetOnAfterInitialize());
}

void TQXApplication::CheckSingleInstance() {
  QString title = GetTitle();
  // GetTitle falls back to the default title, so a title equal to it is taken as not set.
  if (title.isEmpty() || title == DefaultTitle())
    title = GetApplicationTitle();
  DoTitle(title);

  m_SingleInstance = std::make_unique<TQXSingleInstance>(GetProductName());
  switch (m_SingleInstance->Acquire([this] { BringToFront(); })) {
  case TQXSingleInstance::TResult::Acquired:
    break;
  // This case leaves the exit code as it is, 0 by default, while a failed hand-over ends with 1.
  case TQXSingleInstance::TResult::HandedOver:
    m_SingleInstance.reset();
    Terminate();
    break;
  case TQXSingleInstance::TResult::HandOverFailed:
    // Two instances would share one database and one card reader.
    m_SingleInstance.reset();
    ServiceMessageBox(Format(SNotResponding.Load(), {title}), QString(), mtWarning);
    TerminateWith(1);
    break;
  }
  if (!IsTerminating())
    SetTitle(title);
}

void TQXApplication::CheckUpdatesOnStart() {
  // The start-up check is off by default and must be switched on before Initialize. The 0 passed
  // on stands for the configured mode, already known here not to be 0.
  if (!IsTerminating() && !IsDevelopmentEnvironmentRunning() && !IsDebuggerAttached() &&
      GetUpdateMode() != 0 && m_CheckUpdatesAtStart)
    CheckForUpdates(0);
}

int TQXApplication::Run() {
  if (!IsTerminating() && m_ShowSplash && !AboutBoxWasShown())
    if (TQXAbout *about = AboutBox())
      about->ShowFor(5000);
  DoEvent(GetOnBeforeRun());
  WaitForSplash();
  if (m_StartCursorSet) {
    restoreOverrideCursor();
    m_StartCursorSet = false;
  }
  SetRunning(true);
  {
    // Clears the running state even if an exception leaves the block, and before the after-run
    // event is raised.
    const auto notRunning = qScopeGuard([this] { SetRunning(false); });
    if (!IsTerminating() && m_MainForm) {
      m_MainForm->show();
      const QScopedValueRollback<bool> running(m_MainLoopRunning, true);
      m_ExitCode = exec();
      // The loop can also end without Terminate, as when Qt quits after the last window closes;
      // from here on CreateForm makes nothing more.
      m_Terminated = true;
    }
  }
  DoEvent(GetOnAfterRun());
  return m_ExitCode;
}

void TQXApplication::WaitForSplash() {
  QPointer<TQXAbout> about = ExistingAboutBox();
  while (about && !IsTerminating() && about->IsVisible()) {
    QEventLoop loop;
    THideWatcher watcher(about->Form(), loop);
    connect(about.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
    // The code is 0 when the splash hides or goes, the value given to exit() otherwise, and -1 if
    // the loop could not start, which is then raised to 0.
    const int code = loop.exec();
    // Still shown: the application was told to quit from elsewhere.
    if (about && about->IsVisible() && !IsTerminating())
      TerminateWith(std::max(code, 0));
  }
}

void TQXApplication::AddForm(QWidget *form) {
  m_Forms.emplace_back(form);
  // The QPointer is null again once the main form is destroyed, so the next form added then takes
  // its place.
  if (!m_MainForm)
    m_MainForm = form;
}

void TQXApplication::BringToFront() {
  QWidget *form = m_MainForm.data();
  if (!form)
    return;
  // Only the minimized bit is cleared, so a maximized window comes back maximized.
  if (form->isMinimized())
    form->setWindowState(form->windowState() & ~Qt::WindowMinimized);
  form->show();
  form->raise();
  form->activateWindow();
}

TQXUpdateMode TQXApplication::GetUpdateMode() {
  // The first call fixes the mode, so SetDefaultUpdateMode has an effect only before it; the check
  // in Initialize may be that call.
  if (!m_UpdateModeRead) {
    m_UpdateMode = ReadUpdateMode(m_DefaultUpdateMode);
    m_UpdateModeRead = true;
  }
  return m_UpdateMode;
}

void TQXApplication::Restart() {
  m_RestartRequested = true;
  Terminate();
  ProcessMessages();
}

void TQXApplication::RestartWith(const QStringList &Parameters, bool /*Flag*/) {
  m_RestartParameters = Parameters;
  Restart();
}

void TQXApplication::StartAgain() {
  // The new instance must find the lock free and no window of this one.
  m_SingleInstance.reset();
  SetTitle(QString());
  // Started as "prog -a" and restarted with "-b", the new process gets "-a -b"; mid(1) drops the
  // program's name.
  const QStringList arguments = OriginalArguments().mid(1) + m_RestartParameters;
  if (!QProcess::startDetached(applicationFilePath(), arguments, QDir::currentPath()))
    GeneralLogger()->SendError(QStringLiteral("Restart failed: ") + applicationFilePath());
}

void TQXApplication::CheckForUpdates(TQXUpdateMode Mode) {
  const QString updater = FindUpdater(applicationDirPath());
  if (updater.isEmpty())
    return;
  std::shared_ptr<IQXDialogService> dialogs = DialogService();
  if (dialogs)
    dialogs->ShowModeless(SSearchingUpdates.Load(), mtInformation, {}, nullptr);
  // Closes the message on every way out, after the updater has ended, an exception included.
  const auto closeMessage = qScopeGuard([&dialogs] {
    if (dialogs)
      dialogs->CloseModeless();
  });
  // Mode 0 with a configured mode of 2 runs the updater with "/Silent". Mode 3 yields an empty
  // list, which still runs it; only a missing list does not.
  if (const std::optional<QStringList> arguments = UpdaterArguments(Mode != 0 ? Mode : GetUpdateMode()))
    RunUpdater(updater, *arguments);
}

// --- functions

TQXApplication *GuiApplication() {
  return TheGuiApplication;
}

QString FindUpdater(const QString &ProgramFolder) {
  const QDir folder(ProgramFolder);
  // Both names are tried in the program's folder before the parent: for /opt/app/bin first
  // /opt/app/bin/Update and /opt/app/bin/Update.exe, then the same two in /opt/app. A folder named
  // "Update" does not count.
  for (const QString &candidateFolder :
       {folder.absolutePath(), QFileInfo(folder.absolutePath()).absolutePath()})
    for (const char *name : {"Update", "Update.exe"}) {
      const QString path = QDir(candidateFolder).filePath(QString::fromLatin1(name));
      if (QFileInfo(path).isFile())
        return path;
    }
  return {};
}

std::optional<QStringList> UpdaterArguments(TQXUpdateMode Mode) {
  switch (Mode) {
  case 1:
    return QStringList{QStringLiteral("/SilentCheck")};
  case 2:
    return QStringList{QStringLiteral("/Silent")};
  case 3:
    return QStringList{};
  default:
    return std::nullopt;
  }
}

QString MissingDisplayMessage(const QStringList &Arguments) {
  if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    return {};
  QString platforms = qEnvironmentVariable("QT_QPA_PLATFORM");
  // The last -platform argument wins over earlier ones and the environment. The loop stops one
  // short of the end, so a trailing -platform without a value is ignored.
  for (qsizetype i = 0; i + 1 < Arguments.size(); ++i)
    if (Arguments[i] == QLatin1String("-platform") || Arguments[i] == QLatin1String("--platform"))
      platforms = Arguments[i + 1];
  // A list of platforms is tried in order; a name may carry options after ":".
  for (const QString &entry : platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    // "xcb;offscreen:x" is cut to "xcb" and "offscreen"; the second needs no display, so no
    // message results. With no platform named, the loop does nothing and the message is returned.
    const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed();
    if (!name.isEmpty() && name != QLatin1String("xcb") && !name.startsWith(QLatin1String("wayland")))
      return {};
  }
  return SNoDisplay.Load();
}
