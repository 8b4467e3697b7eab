/*
 * Waits in a loop for the reader's state to change and reports each result through the callback,
 * on this thread. The last state is passed into the next wait, which returns once the reader
 * differs from it. The mutex guards the context and m_Done, which Shutdown uses to cancel the wait
 * from another thread.
 */
#include "readers/transport/PCSCStatusThread.h"

#include <algorithm>
#include <chrono>

namespace {

// pcscd went away (stopped or restarted): the context is dead.
bool ServiceLost(LONG result) {
  return result == SCARD_E_NO_SERVICE || result == SCARD_E_SERVICE_STOPPED ||
         result == SCARD_E_INVALID_HANDLE;
}

} // namespace

TPCSCStatusThread::TPCSCStatusThread(std::shared_ptr<pcsc::IPcscApi> api, QString reader, TReport report)
    : TQXThread(true), m_Api(std::move(api)), m_Reader(std::move(reader)), m_Report(std::move(report)) {}

TPCSCStatusThread::~TPCSCStatusThread() {
  Shutdown();
}

void TPCSCStatusThread::Shutdown() {
  Terminate();
  // A thread that never started would never set m_Done.
  if (Started()) {
    std::unique_lock lock(m_Mutex);
    while (!m_Done && !Finished()) {
      // A cancel that arrives just before the wait begins is lost: repeat it.
      if (m_HasContext)
        m_Api->Cancel(m_Context);
      m_Changed.notify_all();
      m_Changed.wait_for(lock, std::chrono::milliseconds(10));
    }
  }
  WaitFor();
}

void TPCSCStatusThread::Execute() {
  while (!Terminated()) {
    if (!m_HasContext && !EstablishContext()) {
      BackOff();
      continue;
    }
    DWORD event = 0;
    // Waits without the mutex, which Shutdown needs in order to cancel.
    const LONG result = m_Api->GetStatusChange(m_Context, INFINITE, m_Reader, m_State, event);
    if (Terminated())
      break;
    if (result == SCARD_S_SUCCESS) {
      // Only the change mark is dropped; the event counter in the high word stays part of the
      // known state.
      m_State = event & ~DWORD(SCARD_STATE_CHANGED);
      m_LastReported = SCARD_S_SUCCESS;
      m_BackOffMs = FirstBackOffMs;
      m_Report(result, m_State);
    } else if (result != SCARD_E_CANCELLED && result != SCARD_E_TIMEOUT) {
      ReportOnce(result);
      if (ServiceLost(result))
        ReleaseContext();
      BackOff();
    }
  }
  ReleaseContext();
  std::lock_guard lock(m_Mutex);
  m_Done = true;
  m_Changed.notify_all();
}

bool TPCSCStatusThread::EstablishContext() {
  SCARDCONTEXT context = 0;
  const LONG result = m_Api->EstablishContext(context);
  if (result != SCARD_S_SUCCESS) {
    ReportOnce(result);
    return false;
  }
  std::lock_guard lock(m_Mutex);
  m_Context = context;
  m_HasContext = true;
  // When terminated meanwhile, false leads Execute into BackOff, which then returns at once, and
  // the loop ends.
  return !Terminated();
}

void TPCSCStatusThread::ReleaseContext() {
  // Under the lock, so Shutdown cannot cancel a context that is already released.
  std::lock_guard lock(m_Mutex);
  if (m_HasContext)
    m_Api->ReleaseContext(m_Context);
  m_HasContext = false;
  m_Context = 0;
}

void TPCSCStatusThread::BackOff() {
  std::unique_lock lock(m_Mutex);
  m_Changed.wait_for(lock, std::chrono::milliseconds(m_BackOffMs), [this] { return Terminated(); });
  // Doubles the next delay up to MaxBackOffMs; a successful wait resets it.
  m_BackOffMs = std::min(2 * m_BackOffMs, MaxBackOffMs);
}

void TPCSCStatusThread::ReportOnce(LONG result) {
  if (result == m_LastReported)
    return;
  m_LastReported = result;
  m_Report(result, m_State);
}
