#pragma once

// Runs the main thread's event loop until a condition holds, for tests of
// code whose events arrive by queued calls.
#include <functional>

namespace pcscfake {

// A limit for a stuck thread or daemon, not a measurement.
inline constexpr int EventWaitLimitMs = 20000;

// Processes events until `done` holds or the limit passed; whether it holds.
bool ProcessEventsUntil(const std::function<bool()> &done, int limitMs = EventWaitLimitMs);

} // namespace pcscfake
