/*
 * Measures and waits out time spans through one replaceable clock. All readings go through
 * GetTickCount to whichever clock SetClock stored, or to SystemClock when none is, and the global
 * stopwatch keeps its start in an optional that is empty while stopped.
 */
#include "library/core/QXTiming.h"

#include <QFileInfo>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace {

class TSystemClock final : public TQXClock {
public:
  uint64_t TickCount() override {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
  }
  void Sleep(uint64_t milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
};

TSystemClock SystemClock;
std::atomic<TQXClock *> InstalledClock{nullptr};
std::optional<uint64_t> GlobalStart;

uint64_t Since(uint64_t start) {
  return GetTickCount() - start;
}

} // namespace

TQXClock &Clock() {
  TQXClock *clock = InstalledClock.load();
  return clock ? *clock : SystemClock;
}

// The clock must outlive its installation, because only the pointer is kept.
void SetClock(TQXClock *clock) {
  InstalledClock.store(clock);
}

uint64_t GetTickCount() {
  return Clock().TickCount();
}

bool TimeElapsed(uint64_t start, uint64_t interval) {
  return Since(start) > interval;
}

void WaitMs(uint64_t milliseconds) {
  // The loop ends only when more than the requested time has passed, hence the extra millisecond:
  // a wait of 10 sleeps 11, and an early wake-up sleeps again for the rest.
  const uint64_t start = GetTickCount();
  for (uint64_t passed = 0; passed <= milliseconds; passed = Since(start))
    Clock().Sleep(milliseconds - passed + 1);
}

void StartGlobalTimer() {
  GlobalStart = GetTickCount();
}

bool GlobalTimerElapsed(uint64_t interval) {
  if (!GlobalStart)
    StartGlobalTimer();
  const bool elapsed = TimeElapsed(*GlobalStart, interval);
  if (elapsed)
    ResetGlobalTimer();
  return elapsed;
}

void ResetGlobalTimer() {
  GlobalStart.reset();
}

void NameSystemTimeZone() {
  if (!qEnvironmentVariableIsSet("TZ") && QFileInfo::exists(QStringLiteral("/etc/localtime")))
    qputenv("TZ", ":/etc/localtime");
}
