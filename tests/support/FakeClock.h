#pragma once

// A clock for tests: time moves only when the test (or a Sleep) advances it.
// Installed for the lifetime of the object.
#include "library/core/QXTiming.h"

#include <cstdint>
#include <vector>

namespace qxtest {

class FakeClock final : public TQXClock {
public:
  explicit FakeClock(uint64_t start = 1000) : Now(start) { SetClock(this); }
  ~FakeClock() override { SetClock(nullptr); }
  FakeClock(const FakeClock &) = delete;
  FakeClock &operator=(const FakeClock &) = delete;

  uint64_t TickCount() override { return Now; }
  void Sleep(uint64_t milliseconds) override {
    Sleeps.push_back(milliseconds);
    Now += milliseconds;
  }
  void Advance(uint64_t milliseconds) { Now += milliseconds; }

  uint64_t Now;
  std::vector<uint64_t> Sleeps;
};

} // namespace qxtest
