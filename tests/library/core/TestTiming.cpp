#include "library/core/QXTiming.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScopedTimeZone.h"

#include <QFileInfo>

#include <gtest/gtest.h>
#include <numeric>

namespace {

using qxtest::FakeClock;

TEST(Timing, TimeElapsedOnlyAfterTheInterval) {
  FakeClock clock(5000);
  const uint64_t start = GetTickCount();
  EXPECT_FALSE(TimeElapsed(start, 100));
  clock.Advance(100);
  EXPECT_FALSE(TimeElapsed(start, 100));
  clock.Advance(1);
  EXPECT_TRUE(TimeElapsed(start, 100));
  EXPECT_TRUE(TimeElapsed(start, 0));
}

TEST(Timing, TimeElapsedSurvivesTheCounterWrapping) {
  // A start just below the wrap with a long interval: the wrap itself does not
  // end the interval, and nothing overflows.
  const uint64_t nearWrap = UINT64_MAX - 10;
  FakeClock clock(nearWrap);
  const uint64_t interval = 60000;
  EXPECT_FALSE(TimeElapsed(nearWrap, interval));
  clock.Advance(20); // wrapped
  ASSERT_LT(clock.Now, nearWrap);
  EXPECT_FALSE(TimeElapsed(nearWrap, interval));
  clock.Advance(interval - 20);
  EXPECT_FALSE(TimeElapsed(nearWrap, interval));
  clock.Advance(1);
  EXPECT_TRUE(TimeElapsed(nearWrap, interval));
  EXPECT_FALSE(TimeElapsed(nearWrap, UINT64_MAX));
}

TEST(Timing, WaitMsEndsAtItsDeadline) {
  for (const uint64_t ms : {0u, 1u, 250u}) {
    FakeClock clock(UINT64_MAX - 100);
    const uint64_t start = clock.Now;
    WaitMs(ms);
    const uint64_t slept = std::accumulate(clock.Sleeps.begin(), clock.Sleeps.end(), uint64_t(0));
    EXPECT_EQ(slept, ms + 1) << ms;
    EXPECT_TRUE(TimeElapsed(start, ms));
  }
}

TEST(Timing, WaitMsOnTheSystemClockWaitsAtLeastTheTime) {
  const uint64_t start = GetTickCount();
  WaitMs(20);
  EXPECT_TRUE(TimeElapsed(start, 20));
}

TEST(Timing, GlobalTimerRestartsAfterEachElapsedInterval) {
  FakeClock clock(0);                   // a tick count of 0 is an ordinary start
  EXPECT_FALSE(GlobalTimerElapsed(50)); // starts the stopwatch at 0
  clock.Advance(51);
  EXPECT_TRUE(GlobalTimerElapsed(50));  // stops it
  EXPECT_FALSE(GlobalTimerElapsed(50)); // a new interval from now
  clock.Advance(30);
  StartGlobalTimer();
  clock.Advance(30);
  EXPECT_FALSE(GlobalTimerElapsed(50));
  ResetGlobalTimer();
  clock.Advance(100);
  EXPECT_FALSE(GlobalTimerElapsed(50)); // restarted by the call
  ResetGlobalTimer();
}

} // namespace

// The system's zone is named for a process without TZ; a zone given stays.
TEST(Timing, TheSystemTimeZoneIsNamedOnlyWhereTZIsUnset) {
  const qxtest::ScopedTimeZone zurich("Europe/Zurich");
  NameSystemTimeZone();
  EXPECT_EQ(qgetenv("TZ"), "Europe/Zurich");
  qunsetenv("TZ");
  NameSystemTimeZone();
  EXPECT_EQ(qgetenv("TZ"), QFileInfo::exists(QStringLiteral("/etc/localtime")) ? ":/etc/localtime" : "");
}
