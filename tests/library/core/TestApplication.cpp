/*
 * Checks the application object and the timer: when messages are pumped, which application is the
 * current one, which events are raised, and what process exit changes. Pump tests run on a fake
 * clock that is advanced by hand, so their intervals are exact, while the timer test waits in real
 * time through the Qt event loop. The registered application and the dummy behind it are shared by
 * the whole process. A test that registers its own object therefore has to unregister it before
 * the object goes out of scope. The exit test runs in a child process, because it ends the process
 * it looks at.
 */
#include "library/core/QXApplication.h"
#include "tests/support/FakeClock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

using qxtest::FakeClock;

// An application whose pump is counted and whose termination the test sets.
class TCountingApplication : public TQXDummyApplication {
public:
  int Pumps = 0;
  bool Terminating = false;

  bool IsTerminating() const override { return Terminating; }
  void ProcessMessages() override { ++Pumps; }
  // Makes the interval logic of PumpEvery reachable here; the pumps it causes are counted in
  // ProcessMessages.
  bool ProcessMessagesEvery(int Interval, int SleepMs) override { return PumpEvery(Interval, SleepMs); }
};

// Handles events until `done` holds; false when it does not within a generous limit.
bool WaitUntil(const std::function<bool()> &done) {
  QDeadlineTimer deadline(10000);
  while (!done()) {
    if (deadline.hasExpired())
      return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  }
  return true;
}

TEST(Application, ProcessMessagesEveryPumpsOncePerInterval) {
  FakeClock clock;
  TCountingApplication app;
  EXPECT_FALSE(app.ProcessMessagesEvery(100, -1)); // new arguments start the interval
  clock.Advance(100);
  // Exactly 100 ms is not yet enough: the interval has to be exceeded, so the pump comes at 101
  // ms.
  EXPECT_FALSE(app.ProcessMessagesEvery(100, -1));
  clock.Advance(1);
  EXPECT_TRUE(app.ProcessMessagesEvery(100, -1));
  EXPECT_FALSE(app.ProcessMessagesEvery(100, -1)); // the interval starts again after a pump
  EXPECT_EQ(app.Pumps, 1);
  EXPECT_TRUE(clock.Sleeps.empty()); // -1: no sleep

  // A tight loop over one simulated second pumps about ten times.
  for (int ms = 0; ms < 1000; ++ms) {
    // If the interval restarts at the pump, each one needs 101 steps: 1000 steps give nine, and
    // the pump from above makes ten. The limits leave room for one more.
    clock.Advance(1);
    app.ProcessMessagesEvery(100, -1);
  }
  EXPECT_GE(app.Pumps, 10);
  EXPECT_LE(app.Pumps, 11);
}

TEST(Application, ProcessMessagesEveryRestartsOnNewArgumentsAndSleepsWhenAsked) {
  FakeClock clock;
  TCountingApplication app;
  app.ProcessMessagesEvery(100, -1);
  clock.Advance(150);
  // 150 ms would be enough for a pump under the old arguments, so false here shows that a changed
  // sleep alone restarts the interval.
  EXPECT_FALSE(app.ProcessMessagesEvery(100, 5)); // other sleep: interval starts anew
  clock.Advance(101);
  EXPECT_TRUE(app.ProcessMessagesEvery(100, 5));
  EXPECT_EQ(clock.Sleeps, std::vector<uint64_t>{5});
  clock.Advance(101);
  EXPECT_FALSE(app.ProcessMessagesEvery(100, 0));
  clock.Advance(101);
  EXPECT_TRUE(app.ProcessMessagesEvery(100, 0));
  // A sleep of 0 is still carried out and recorded, unlike -1. Of each pair of calls with the same
  // sleep, one has slept.
  EXPECT_EQ(clock.Sleeps, (std::vector<uint64_t>{5, 0}));
}

TEST(Application, QXApplicationAnswersTheRegisteredOneElseTheDummy) {
  IQXApplication *dummy = QXApplication();
  ASSERT_NE(dummy, nullptr);
  EXPECT_NE(dynamic_cast<TQXDummyApplication *>(dummy), nullptr);

  TCountingApplication first;
  TCountingApplication second;
  RegisterApplication(&first);
  RegisterApplication(&second); // one is registered already
  EXPECT_EQ(QXApplication(), &first);
  UnregisterApplication(&second); // not the registered one
  EXPECT_EQ(QXApplication(), &first);
  UnregisterApplication(&first);
  // The same dummy object comes back, not a new one, so settings made on it outlast a registered
  // application.
  EXPECT_EQ(QXApplication(), dummy);
}

TEST(Application, DummyRaisesItsEventsAndNeverPumps) {
  IQXApplication *app = QXApplication();
  QStringList calls;
  const auto record = [&calls](const QString &name) { return [&calls, name](TObject *) { calls << name; }; };
  app->SetOnBeforeInitialize(record("BeforeInitialize"));
  // Records "?" if the flag is still off, so the list compared below also proves that Initialized
  // is set before this event is raised.
  app->SetOnAfterInitialize([&](TObject *) { calls << (app->GetInitialized() ? "AfterInitialize" : "?"); });
  app->SetOnBeforeRun(record("BeforeRun"));
  app->SetOnAfterRun(record("AfterRun"));

  // This is the shared dummy, so the check holds as long as nothing earlier in the process has
  // initialized it.
  EXPECT_FALSE(app->GetInitialized());
  app->Initialize();
  EXPECT_EQ(app->Run(), 0);
  EXPECT_EQ(calls, QStringList({"BeforeInitialize", "AfterInitialize", "BeforeRun", "AfterRun"}));
  EXPECT_FALSE(app->GetRunning());

  FakeClock clock;
  clock.Advance(100000);
  EXPECT_FALSE(app->ProcessMessagesEvery(100, -1));
  app->Terminate();
  EXPECT_FALSE(app->IsTerminating());

  app->SetTitle("Vorlan");
  EXPECT_EQ(app->GetTitle(), "Vorlan");
  EXPECT_EQ(app->GetExeName(), ProgramFileName());
  EXPECT_EQ(app->GetVersionText(), GetVersionText());
}

TEST(Application, EventsStaySilentWhileTerminating) {
  TCountingApplication app;
  int raised = 0;
  app.SetOnBeforeInitialize([&](TObject *) { ++raised; });
  app.SetOnAfterRun([&](TObject *) { ++raised; });
  app.Terminating = true;
  app.Initialize();
  app.Run();
  EXPECT_EQ(raised, 0);
  // Terminating silences the events but does not stop Initialize from doing its work.
  EXPECT_TRUE(app.GetInitialized());
}

TEST(Application, ProcessTerminatingFlagTurnsOnAtProcessExit) {
  // A fresh process, so that the unit's exit procedure is installed after the test's.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // Registered before the unit's own exit procedure, so it runs after it.
        std::atexit([] { std::_Exit(IsProcessTerminating() ? 3 : 4); });
        if (IsProcessTerminating() || QXApplication()->IsTerminating())
          std::_Exit(5);
        std::exit(0);
      },
      ::testing::ExitedWithCode(3), "");
}

TEST(Timer, FiresWhileEnabledWithIntervalAndHandler) {
  TQXTimer timer;
  int fired = 0;
  timer.SetInterval(5);
  EXPECT_FALSE(timer.Active()); // no handler yet
  // A new timer is already enabled, so setting the handler is enough to make it run; Start is not
  // needed. Stopping from within the handler has to work as well.
  timer.SetOnTimer([&](TObject *sender) {
    EXPECT_EQ(sender, &timer);
    if (++fired == 2)
      timer.Stop();
  });
  EXPECT_TRUE(timer.Active());
  ASSERT_TRUE(WaitUntil([&] { return fired == 2; }));
  EXPECT_FALSE(timer.Active());
  EXPECT_FALSE(timer.Enabled());

  timer.SetInterval(0);
  timer.Start();
  EXPECT_FALSE(timer.Active()); // interval 0 never runs
  // Enabled stayed on while the interval was 0, so a valid interval sets the timer going without
  // another Start.
  timer.SetInterval(5);
  EXPECT_TRUE(timer.Active());
  timer.Restart();
  EXPECT_TRUE(timer.Active());
  // The handler stops the timer at the count of 2 alone, so from here on it keeps firing and the
  // count may already be past 3 when it is looked at.
  ASSERT_TRUE(WaitUntil([&] { return fired >= 3; }));
}

} // namespace
