/*
 * Holds the shared behaviour of application objects, the registration of the process-wide one, the
 * exit flag and a timer. QXApplication prefers the registered object and falls back to the dummy
 * service. The registration sits behind a mutex in a unit created on first use, and creating that
 * unit also installs the exit handler that sets the terminating flag. Application events pass
 * through one check that mutes them once the application is terminating.
 */
#include "library/core/QXApplication.h"

#include "library/core/QXService.h"
#include "library/core/QXTiming.h"

#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace {

std::atomic<bool> ProcessTerminating{false};

void SetProcessTerminating() {
  ProcessTerminating.store(true);
}

// The unit's state; its exit procedure sets the process-terminating flag.
struct TApplicationUnit {
  TApplicationUnit() { std::atexit(SetProcessTerminating); }
  std::mutex Mutex;
  IQXApplication *Registered = nullptr;
};

TApplicationUnit &Unit() {
  // Never deleted, so the mutex and the registration stay usable while static objects are being
  // destroyed at exit.
  static TApplicationUnit *unit = new TApplicationUnit;
  return *unit;
}

} // namespace

// --- TCustomQXApplication

TCustomQXApplication::TCustomQXApplication(TQXComponent *owner)
    : TQXComponent(owner), m_LastPumpTick(GetTickCount()) {}

const TQXVersionInfo *TCustomQXApplication::GetVersionInfo() const {
  return ProgramVersionInfo();
}

QString TCustomQXApplication::GetVersionText() const {
  return ::GetVersionText(GetVersionInfo());
}

void TCustomQXApplication::DoEvent(const TNotifyEvent &event) {
  if (event && !IsTerminating())
    event(this);
}

void TCustomQXApplication::DoTitle(QString &Title) {
  if (m_OnTitle && !IsTerminating())
    m_OnTitle(this, Title);
}

bool TCustomQXApplication::PumpEvery(int Interval, int SleepMs) {
  // A new pair of arguments restarts the measurement, so with (200, 10) the first call only notes
  // the time and a call at least 200 ms later pumps.
  if (Interval != m_PumpInterval || SleepMs != m_PumpSleep) {
    m_PumpInterval = Interval;
    m_PumpSleep = SleepMs;
    m_LastPumpTick = GetTickCount();
  }
  // A negative interval counts as 0.
  if (!TimeElapsed(m_LastPumpTick, uint64_t(std::max(Interval, 0))))
    return false;
  ProcessMessages();
  if (SleepMs >= 0)
    Clock().Sleep(uint64_t(SleepMs));
  // Taken after the pump and the sleep, so their duration does not count towards the next
  // interval.
  m_LastPumpTick = GetTickCount();
  return true;
}

// --- TQXDummyApplication

QString TQXDummyApplication::GetExeName() const {
  return ProgramFileName();
}

bool TQXDummyApplication::IsTerminating() const {
  return IsProcessTerminating();
}

void TQXDummyApplication::Initialize() {
  DoEvent(GetOnBeforeInitialize());
  SetInitialized(true);
  DoEvent(GetOnAfterInitialize());
}

int TQXDummyApplication::Run() {
  DoEvent(GetOnBeforeRun());
  DoEvent(GetOnAfterRun());
  return 0;
}

// --- registration

void RegisterApplication(IQXApplication *application) {
  TApplicationUnit &unit = Unit();
  std::lock_guard lock(unit.Mutex);
  // The first registration wins; a later one is ignored until the first is unregistered.
  if (!unit.Registered)
    unit.Registered = application;
}

void UnregisterApplication(IQXApplication *application) {
  TApplicationUnit &unit = Unit();
  std::lock_guard lock(unit.Mutex);
  if (unit.Registered == application)
    unit.Registered = nullptr;
}

IQXApplication *QXApplication() {
  TApplicationUnit &unit = Unit();
  std::lock_guard lock(unit.Mutex);
  if (unit.Registered)
    return unit.Registered;
  return QXService<TQXDummyApplication>();
}

bool IsProcessTerminating() {
  // Makes sure the exit handler is installed even if nothing else has used the unit yet.
  Unit();
  return ProcessTerminating.load();
}

// --- TQXTimer

TQXTimer::TQXTimer(TQXComponent *owner) : TQXComponent(owner), m_Timer(std::make_unique<QTimer>()) {
  QObject::connect(m_Timer.get(), &QTimer::timeout, m_Timer.get(), [this] {
    if (m_OnTimer)
      m_OnTimer(this);
  });
}

TQXTimer::~TQXTimer() = default;

void TQXTimer::SetEnabled(bool value) {
  if (value == m_Enabled)
    return;
  m_Enabled = value;
  Update();
}

void TQXTimer::SetInterval(quint32 value) {
  if (value == m_Interval)
    return;
  m_Interval = value;
  Update();
}

void TQXTimer::SetOnTimer(TNotifyEvent value) {
  // Handlers cannot be compared, so each assignment restarts the interval, even with the same
  // handler.
  m_OnTimer = std::move(value);
  Update();
}

bool TQXTimer::Active() const {
  return m_Timer->isActive();
}

void TQXTimer::Restart() {
  // SetEnabled ignores an unchanged value, so Start alone would not restart a running timer. A
  // disabled timer ends up enabled.
  Stop();
  Start();
}

void TQXTimer::Update() {
  m_Timer->stop();
  // QTimer takes a signed int, so an interval of 3000000000 is cut to 2147483647 instead of
  // turning negative.
  if (m_Enabled && m_Interval != 0 && m_OnTimer)
    m_Timer->start(int(std::min<quint32>(m_Interval, INT32_MAX)));
}
