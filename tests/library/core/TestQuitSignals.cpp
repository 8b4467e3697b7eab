// The quit signals: delivered as a call from the event loop, never inside the
// handler; one receiver per process; the replaced handlers come back.
#include "library/core/QXExceptions.h"
#include "library/core/QXQuitSignals.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <csignal>

namespace {

sighandler_t Disposition(int signal) {
  struct sigaction current = {};
  sigaction(signal, nullptr, &current);
  return current.sa_handler;
}

TEST(QuitSignals, ASignalIsCalledFromTheEventLoopAndTheOldHandlersComeBack) {
  std::signal(SIGUSR1, SIG_IGN);
  std::vector<int> received;
  {
    TQXQuitSignals quit({SIGUSR1, SIGUSR2}, [&received](int signal) { received.push_back(signal); });
    EXPECT_THROW(TQXQuitSignals({SIGUSR1}, [](int) {}), EQXException) << "a second receiver";
    std::raise(SIGUSR2);
    std::raise(SIGUSR1);
    EXPECT_TRUE(received.empty()) << "nothing runs in the handler";
    const QDeadlineTimer deadline(30000);
    while (received.size() < 2 && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    EXPECT_EQ(received, std::vector<int>({SIGUSR2, SIGUSR1}));
  }
  EXPECT_EQ(Disposition(SIGUSR1), SIG_IGN);
  EXPECT_EQ(Disposition(SIGUSR2), SIG_DFL);
  EXPECT_NO_THROW(TQXQuitSignals({SIGUSR1}, [](int) {})) << "the receiver's place is free again";
  std::signal(SIGUSR1, SIG_DFL);
}

} // namespace
