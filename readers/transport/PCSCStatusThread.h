#pragma once

// The connector's status thread: waits on a PC/SC context of its own for the
// next state change of one reader and hands each result to `report` (which
// queues it to the main thread). A failed wait is reported once until a wait
// succeeds again; after it the thread backs off (doubling up to MaxBackOffMs)
// and, when pcscd went away, establishes its context anew.
#include "library/core/QXClasses.h"
#include "readers/transport/PcscApi.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class TPCSCStatusThread : public TQXThread {
  QX_DECLARE_CLASS(TPCSCStatusThread, TQXThread)
public:
  static constexpr int FirstBackOffMs = 200;
  static constexpr int MaxBackOffMs = 3200;

  // Receives the result of each wait and the state then known.
  using TReport = std::function<void(LONG Result, DWORD State)>;

  TPCSCStatusThread(std::shared_ptr<pcsc::IPcscApi> api, QString reader, TReport report);
  ~TPCSCStatusThread() override;

  // Ends the wait (cancelling the context) and waits for the thread to end.
  void Shutdown();

protected:
  void Execute() override;

private:
  // A new context; false when terminated or it could not be established.
  bool EstablishContext();
  void ReleaseContext();
  // Sleeps the back-off unless terminated meanwhile; doubles it.
  void BackOff();
  void ReportOnce(LONG result);

  std::shared_ptr<pcsc::IPcscApi> m_Api;
  QString m_Reader;
  TReport m_Report;
  std::mutex m_Mutex;
  std::condition_variable m_Changed;
  SCARDCONTEXT m_Context = 0;
  bool m_HasContext = false;
  bool m_Done = false;
  DWORD m_State = SCARD_STATE_UNAWARE; // the last state seen, passed back in the next wait
  int m_BackOffMs = FirstBackOffMs;
  LONG m_LastReported = SCARD_S_SUCCESS;
};
