#pragma once

// The process-wide application object as library, card and reader code see it:
// IQXApplication answers whether the program is terminating, keeps the user
// interface alive during long operations (ProcessMessages,
// ProcessMessagesEvery) and tells the program's name, title and version.
//
// A GUI program registers its application object (library/core/ui); without
// one, QXApplication() answers the dummy of the library's services, which
// pumps nothing and turns terminating only at process exit. This unit also
// holds TQXTimer.
#include "library/core/QXClasses.h"
#include "library/core/QXVersionInfo.h"

#include <QString>

#include <functional>
#include <memory>

class QTimer;

using TNotifyEvent = std::function<void(TObject *Sender)>;
// May change the title the single-instance check settles on.
using TQXTitleEvent = std::function<void(TObject *Sender, QString &Title)>;

class IQXApplication : public virtual IQXInterface {
public:
  virtual TNotifyEvent GetOnAfterInitialize() const = 0;
  virtual TNotifyEvent GetOnAfterRun() const = 0;
  virtual TNotifyEvent GetOnBeforeInitialize() const = 0;
  virtual TNotifyEvent GetOnBeforeRun() const = 0;
  virtual QString GetExeName() const = 0;
  // The program's version resource.
  virtual const TQXVersionInfo *GetVersionInfo() const = 0;
  virtual bool GetInitialized() const = 0;
  virtual TQXTitleEvent GetOnTitle() const = 0;
  // True only inside the message loop.
  virtual bool GetRunning() const = 0;
  virtual bool IsTerminating() const = 0;
  virtual QString GetTitle() const = 0;
  virtual QString GetVersionText() const = 0;
  virtual void SetOnAfterInitialize(TNotifyEvent value) = 0;
  virtual void SetOnAfterRun(TNotifyEvent value) = 0;
  virtual void SetOnBeforeInitialize(TNotifyEvent value) = 0;
  virtual void SetOnBeforeRun(TNotifyEvent value) = 0;
  virtual void SetOnTitle(TQXTitleEvent value) = 0;
  virtual void SetTitle(const QString &value) = 0;
  // Pumps messages at most once per Interval milliseconds and then sleeps
  // SleepMs when that is 0 or more; true when it pumped.
  virtual bool ProcessMessagesEvery(int Interval, int SleepMs) = 0;
  virtual void Initialize() = 0;
  // Handles the pending events once.
  virtual void ProcessMessages() = 0;
  // Runs the message loop; the program's exit code.
  virtual int Run() = 0;
  virtual void Terminate() = 0;
};

// The part every application object shares: the events, the version
// information and the Initialized and Running states. An event is raised only
// when a handler is assigned and the application is not terminating.
class TCustomQXApplication : public TQXComponent, public virtual IQXApplication {
  QX_DECLARE_CLASS(TCustomQXApplication, TQXComponent)
public:
  explicit TCustomQXApplication(TQXComponent *owner = nullptr);

  TNotifyEvent GetOnAfterInitialize() const override { return m_OnAfterInitialize; }
  TNotifyEvent GetOnAfterRun() const override { return m_OnAfterRun; }
  TNotifyEvent GetOnBeforeInitialize() const override { return m_OnBeforeInitialize; }
  TNotifyEvent GetOnBeforeRun() const override { return m_OnBeforeRun; }
  TQXTitleEvent GetOnTitle() const override { return m_OnTitle; }
  void SetOnAfterInitialize(TNotifyEvent value) override { m_OnAfterInitialize = std::move(value); }
  void SetOnAfterRun(TNotifyEvent value) override { m_OnAfterRun = std::move(value); }
  void SetOnBeforeInitialize(TNotifyEvent value) override { m_OnBeforeInitialize = std::move(value); }
  void SetOnBeforeRun(TNotifyEvent value) override { m_OnBeforeRun = std::move(value); }
  void SetOnTitle(TQXTitleEvent value) override { m_OnTitle = std::move(value); }

  const TQXVersionInfo *GetVersionInfo() const override;
  QString GetVersionText() const override;
  bool GetInitialized() const override { return m_Initialized; }
  bool GetRunning() const override { return m_Running; }

protected:
  void DoEvent(const TNotifyEvent &event);
  void DoTitle(QString &Title);
  void SetInitialized(bool value) { m_Initialized = value; }
  void SetRunning(bool value) { m_Running = value; }
  // ProcessMessagesEvery over this object's ProcessMessages and the installed clock.
  bool PumpEvery(int Interval, int SleepMs);

private:
  TNotifyEvent m_OnAfterInitialize;
  TNotifyEvent m_OnAfterRun;
  TNotifyEvent m_OnBeforeInitialize;
  TNotifyEvent m_OnBeforeRun;
  TQXTitleEvent m_OnTitle;
  bool m_Initialized = false;
  bool m_Running = false;
  int m_PumpInterval = 0;
  int m_PumpSleep = 0;
  uint64_t m_LastPumpTick;
};

// The application object of a console program or a library.
class TQXDummyApplication : public TCustomQXApplication {
  QX_DECLARE_CLASS(TQXDummyApplication, TCustomQXApplication)
public:
  explicit TQXDummyApplication(TQXComponent *owner = nullptr) : TCustomQXApplication(owner) {}

  // The program file.
  QString GetExeName() const override;
  bool IsTerminating() const override;
  QString GetTitle() const override { return m_Title; }
  void SetTitle(const QString &value) override { m_Title = value; }
  bool ProcessMessagesEvery(int, int) override { return false; }
  // Raises the before- and after-initialise events around setting Initialized.
  void Initialize() override;
  void ProcessMessages() override {}
  // Raises the before- and after-run events; answers 0.
  int Run() override;
  void Terminate() override {}

private:
  QString m_Title;
};

// Stores `application` when none is registered.
void RegisterApplication(IQXApplication *application);
// Clears the registration when `application` is the registered one.
void UnregisterApplication(IQXApplication *application);
// The registered application, else the dummy application of the library
// scope (QXLibraryServices.h); null without either.
IQXApplication *QXApplication();

// The process-terminating flag: set when the process exits.
bool IsProcessTerminating();

// A timer on the event loop. It runs while Enabled, Interval is not 0 and
// OnTimer is assigned; changing any of them starts the interval anew. OnTimer
// may stop or restart its timer but must not free it.
class TQXTimer : public TQXComponent {
  QX_DECLARE_CLASS(TQXTimer, TQXComponent)
public:
  explicit TQXTimer(TQXComponent *owner = nullptr);
  ~TQXTimer() override;

  bool Enabled() const { return m_Enabled; }
  void SetEnabled(bool value);
  // Milliseconds.
  quint32 Interval() const { return m_Interval; }
  void SetInterval(quint32 value);
  const TNotifyEvent &OnTimer() const { return m_OnTimer; }
  void SetOnTimer(TNotifyEvent value);
  // Whether the timer is counting now.
  bool Active() const;

  void Start() { SetEnabled(true); }
  void Stop() { SetEnabled(false); }
  // Stop, then Start: the interval begins again.
  void Restart();

private:
  void Update();

  std::unique_ptr<QTimer> m_Timer;
  bool m_Enabled = true;
  quint32 m_Interval = 1000;
  TNotifyEvent m_OnTimer;
};
