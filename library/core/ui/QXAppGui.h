#pragma once

// The GUI application object: one per process, a QApplication that registers
// itself as the process's IQXApplication. The program's root installs the Qt
// dialog service (TQXDialogService) beside it. It keeps a single instance per
// product and user, runs the start-up chain, creates the forms, shows the about
// box as the splash before the message loop, and restarts the program on
// request. Exceptions that reach the event loop are shown to the operator (the
// silent abort stays silent) and the program goes on.
//
//   TQXApplication app(argc, argv);
//   app.Initialize();
//   app.SetTitle("Vorlan");
//   app.CreateForm(mainWindow);
//   return app.Run();
#include "library/core/QXApplication.h"
#include "library/core/QXDialogService.h"
#include "library/core/QXRegistry.h"

#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class TQXSingleInstance;

class EQXAppGuiException : public EQXException {
public:
  using EQXException::EQXException;
};

class IQXGuiApplication : public virtual IQXApplication {
public:
  virtual TQXUpdateMode GetUpdateMode() = 0;
  virtual bool GetShowSplash() const = 0;
  virtual bool WriteUpdateMode(TQXUpdateMode Mode) = 0;
  virtual void SetShowSplash(bool value) = 0;
  virtual void Restart() = 0;
  virtual void RestartWith(const QStringList &Parameters, bool Flag) = 0;
  virtual void CheckForUpdates(TQXUpdateMode Mode) = 0;
};

namespace qxdetail {
// Refuses a second application object before QApplication is constructed,
// and keeps the program's arguments as they were given.
struct TQXApplicationGuard {
  TQXApplicationGuard(int argc, char **argv);
  QStringList OriginalArguments;
};
} // namespace qxdetail

class TQXApplication : private qxdetail::TQXApplicationGuard,
                       public QApplication,
                       public TCustomQXApplication,
                       public IQXGuiApplication {
public:
  // EQXAppGuiException "TQXApplication unterstützt nur eine Instanz pro Prozess!"
  // when one exists.
  TQXApplication(int &argc, char **argv);
  // Frees the forms and the about box; then, when a restart was asked for,
  // gives the single-instance lock up and starts the program again.
  ~TQXApplication() override;
  // Closes the modeless message and frees the forms and the about box, the
  // last form first: the program does so after Run, while the services the
  // forms use still live.
  void FreeForms();

  bool notify(QObject *receiver, QEvent *event) override;

  QString GetExeName() const override;
  bool IsTerminating() const override;
  QString GetTitle() const override;
  void SetTitle(const QString &value) override;
  bool ProcessMessagesEvery(int Interval, int SleepMs) override { return PumpEvery(Interval, SleepMs); }
  // Once per process: the single-instance check; then the start-up chain.
  // A command line that asked for help or was wrong terminates the program.
  void Initialize() override;
  void ProcessMessages() override;
  // The splash (until it closes or is clicked), then the message loop while
  // a main form exists; nothing of that when terminating. The exit code.
  int Run() override;
  // Ends the message loop (and any nested one) and pumps once.
  void Terminate() override;
  // Terminate with this exit code.
  void TerminateWith(int ExitCode);
  // Quits as the main form's own close does, for a request from outside (a
  // quit signal): closes the main form, which saves and records what its close
  // does or refuses while it finishes its work, then ends every message loop,
  // an open dialog's too. Before the message loop runs it only terminates.
  // A request while one is handled is ignored.
  void RequestQuit();
  // Whether a quit requested from outside is being handled: the main form's
  // close asks the operator nothing then.
  bool QuitRequested() const { return m_QuitRequested; }

  TQXUpdateMode GetUpdateMode() override;
  TQXUpdateMode UpdateMode() { return GetUpdateMode(); }
  // Writes the registry; the value read before stays in use.
  void SetUpdateMode(TQXUpdateMode value) { WriteUpdateMode(value); }
  bool WriteUpdateMode(TQXUpdateMode Mode) override { return ::WriteUpdateMode(Mode); }
  TQXUpdateMode DefaultUpdateMode() const { return m_DefaultUpdateMode; }
  void SetDefaultUpdateMode(TQXUpdateMode value) { m_DefaultUpdateMode = value; }
  bool GetShowSplash() const override { return m_ShowSplash; }
  void SetShowSplash(bool value) override { m_ShowSplash = value; }
  bool CheckUpdatesAtStart() const { return m_CheckUpdatesAtStart; }
  void SetCheckUpdatesAtStart(bool value) { m_CheckUpdatesAtStart = value; }

  // Terminates; the program starts again with its original arguments once
  // this object is gone.
  void Restart() override;
  // Restart with Parameters appended to the arguments (Flag has no use).
  void RestartWith(const QStringList &Parameters, bool Flag) override;
  bool RestartRequested() const { return m_RestartRequested; }
  // Runs the updater ("Update" or "Update.exe" beside the program or in its
  // parent folder) and waits for it; returns at once when there is none.
  void CheckForUpdates(TQXUpdateMode Mode) override;

  // Creates a form owned by the application (nothing while terminating); the
  // first one becomes the main form.
  template <class T> void CreateForm(T *&Reference) {
    Reference = nullptr;
    if (IsTerminating())
      return;
    Reference = new T();
    AddForm(Reference);
  }
  QWidget *MainForm() const { return m_MainForm.data(); }
  // Shows the main form (also from the tray), restores it and brings it to the front.
  void BringToFront();

  // The arguments the program was started with, the program first.
  const QStringList &OriginalArguments() const { return TQXApplicationGuard::OriginalArguments; }

private:
  void AddForm(QWidget *form);
  void CheckSingleInstance();
  void CheckUpdatesOnStart();
  void WaitForSplash();
  void ShowException(const QString &message);
  void StartAgain();

  std::unique_ptr<TQXSingleInstance> m_SingleInstance;
  std::vector<QPointer<QWidget>> m_Forms;
  QPointer<QWidget> m_MainForm;
  QString m_Title;
  TQXUpdateMode m_UpdateMode = 0;
  bool m_UpdateModeRead = false;
  TQXUpdateMode m_DefaultUpdateMode = 1;
  bool m_ShowSplash = true;
  bool m_CheckUpdatesAtStart = false;
  bool m_Terminated = false;
  bool m_MainLoopRunning = false;
  bool m_QuitRequested = false;
  int m_ExitCode = 0;
  bool m_RestartRequested = false;
  QStringList m_RestartParameters;
  bool m_StartCursorSet = false;
};

// The GUI application object, or null in a program without one.
TQXApplication *GuiApplication();

// Qt's raster engine hands every fill of more than 96 rows to the global thread
// pool in parts of 64 rows and waits for them. For the program's windows, waking
// several threads per fill costs more than the fill itself (most of all on a
// virtual machine): one pool thread does the parts. The GUI application sets
// this when it is made.
void KeepOnePaintThread();

// The exit code of a program that found no display to show its windows on.
inline constexpr int NoDisplayExitCode = 1;
// Why the program cannot show its windows: neither DISPLAY nor WAYLAND_DISPLAY
// is set, and Qt would take a platform that needs one (its default, xcb or
// wayland: neither QT_QPA_PLATFORM nor the argument -platform names another,
// such as offscreen). The message for standard error; empty when a window can
// be shown. Reads nothing but the environment and `Arguments`.
QString MissingDisplayMessage(const QStringList &Arguments);

// The updater beside the program or in its parent folder ("Update", then
// "Update.exe"); empty when there is none.
QString FindUpdater(const QString &ProgramFolder);
// The updater's arguments for a mode: 1 "/SilentCheck", 2 "/Silent", 3 none;
// nothing for any other mode (no update check).
std::optional<QStringList> UpdaterArguments(TQXUpdateMode Mode);
