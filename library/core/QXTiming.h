#pragma once

// Time-outs on a 64-bit monotonic millisecond tick count. Every wait and time-out
// of the system reads the time through the installed clock, so tests can put a
// clock of their own in its place.
#include <cstdint>

class TQXClock {
public:
  virtual ~TQXClock() = default;
  virtual uint64_t TickCount() = 0;              // milliseconds, never going back
  virtual void Sleep(uint64_t milliseconds) = 0; // blocks the thread, dispatches nothing
};

// The clock in use: the system's monotonic clock unless another was installed.
TQXClock &Clock();
// Installs a clock (not owned); nullptr restores the system's clock.
void SetClock(TQXClock *clock);

uint64_t GetTickCount();

// True once more than interval milliseconds have passed since start (a tick
// count). The difference is taken modulo 2^64, so a counter that wraps never
// ends the interval early.
bool TimeElapsed(uint64_t start, uint64_t interval);

// Blocks the thread for the given milliseconds; messages are not dispatched and
// stay queued. Returns at the deadline.
void WaitMs(uint64_t milliseconds);

// The process-wide stopwatch. GlobalTimerElapsed starts it when not running and
// stops it when it answers True, so the next call starts a new interval.
void StartGlobalTimer();
bool GlobalTimerElapsed(uint64_t interval);
void ResetGlobalTimer();

// Names the system's time zone in TZ when TZ is not set, so that the C library
// reads /etc/localtime once rather than checking it at every local-time
// conversion (one file status call for each time stamp shown or printed).
// For the start of a process, before its threads.
void NameSystemTimeZone();
