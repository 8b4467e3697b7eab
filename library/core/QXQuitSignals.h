#pragma once

// The signals that ask a program to quit (a desktop's logout or shutdown sends
// SIGTERM, a closed terminal SIGHUP, Ctrl-C SIGINT), turned into a call on the
// thread that installed them, from its event loop. The handler only writes the
// signal's number into a pipe; the call happens once the loop reads it, so
// nothing but that write runs inside the handler.
//
//   TQXQuitSignals quit({SIGTERM, SIGHUP, SIGINT}, [&app](int) { app.RequestQuit(); });
//
// One object per process; it restores the handlers it replaced when it goes.
#include <QObject>

#include <csignal>
#include <functional>
#include <initializer_list>
#include <vector>

class QSocketNotifier;

class TQXQuitSignals : public QObject {
public:
  // Raises EQXException when another object is installed or the pipe cannot be made.
  TQXQuitSignals(std::initializer_list<int> Signals, std::function<void(int Signal)> OnSignal);
  ~TQXQuitSignals() override;
  TQXQuitSignals(const TQXQuitSignals &) = delete;
  TQXQuitSignals &operator=(const TQXQuitSignals &) = delete;

private:
  void ReadSignals();

  std::function<void(int)> m_OnSignal;
  std::vector<std::pair<int, struct sigaction>> m_Previous;
  int m_ReadEnd = -1;
  QSocketNotifier *m_Notifier = nullptr;
};
