/*
 * Gives each call a ticket number and blocks the caller until the main thread has counted that
 * ticket as done or Stop is set. Each queued call holds a reference to the shared state, so it can
 * still run after the object is gone.
 */
#include "readers/transport/MainThreadHandOver.h"

#include "library/core/QXClasses.h"

void TMainThreadHandOver::Run(std::function<void()> call) {
  const uint64_t ticket = ++m_Queued;
  const std::shared_ptr<TState> state = m_State;
  TQXThread::Queue([state, ticket, call = std::move(call)] {
    bool stopping;
    {
      std::lock_guard lock(state->Mutex);
      stopping = state->Stopping;
    }
    // Run without the lock, so the call may itself use Stop or Stopping.
    if (!stopping)
      call();
    {
      std::lock_guard lock(state->Mutex);
      state->Done = std::max(state->Done, ticket);
    }
    state->Changed.notify_all();
  });
  std::unique_lock lock(state->Mutex);
  state->Changed.wait(lock, [&] { return state->Stopping || state->Done >= ticket; });
}

void TMainThreadHandOver::Stop() {
  {
    std::lock_guard lock(m_State->Mutex);
    m_State->Stopping = true;
  }
  m_State->Changed.notify_all();
}

bool TMainThreadHandOver::Stopping() const {
  std::lock_guard lock(m_State->Mutex);
  return m_State->Stopping;
}
