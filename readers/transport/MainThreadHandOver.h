#pragma once

// Hands calls from an event thread to the main thread and waits until each has
// run there, or until Stop (from the main thread) ends every wait; calls that
// reach the main thread after Stop are dropped.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class TMainThreadHandOver {
public:
  // On the event thread.
  void Run(std::function<void()> call);
  void Stop();
  bool Stopping() const;

private:
  struct TState {
    mutable std::mutex Mutex;
    std::condition_variable Changed;
    bool Stopping = false;
    uint64_t Done = 0;
  };
  std::shared_ptr<TState> m_State = std::make_shared<TState>();
  uint64_t m_Queued = 0;
};
