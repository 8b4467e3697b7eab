#pragma once

// The serial component's event thread: waits on the open line (poll, with a
// wake-up descriptor for closing), samples the modem lines, the transmit
// queue and the break counter on each pass, and hands every event to the
// main thread, waiting until it has been handled there.
#include "library/core/QXClasses.h"
#include "readers/transport/MainThreadHandOver.h"
#include "readers/transport/RxMessage.h"

#include <QByteArray>

#include <atomic>
#include <cstdint>

#include <functional>
#include <memory>

class TCustomSerial;

class TEventThread : public TQXThread {
  QX_DECLARE_CLASS(TEventThread, TQXThread)
public:
  // A pass waits at most this long before sampling the modem lines again.
  static constexpr int PassMs = 100;

  // The event names the line's events in the order they are handed over.
  enum TEvent { evCTS, evDSR, evRLSD, evTxEmpty, evBreak, evRing, evRxChar };
  // Runs on the main thread; the line state of a modem-line event.
  using TDispatch = std::function<void(TEvent Event, bool State)>;
  using TMessage = std::function<void(const QByteArray &Message)>;

  // `message` is empty unless the thread reads the bytes itself (message mode);
  // `bytesRead` counts the bytes the main thread has read from the line.
  TEventThread(int fd, TRxMessageAssembler assembler, TDispatch dispatch, TMessage message,
               const std::atomic<uint64_t> &bytesRead);
  ~TEventThread() override;

  // Ends the wait and any hand-over and waits for the thread to end.
  void Shutdown();

protected:
  void Execute() override;

private:
  void Synchronize(std::function<void()> call) { m_HandOver.Run(std::move(call)); }
  void SampleLines();
  void ReadMessages();

  int m_Fd;
  int m_Wake;
  TRxMessageAssembler m_Assembler;
  TDispatch m_Dispatch;
  TMessage m_Message;
  TMainThreadHandOver m_HandOver;
  int m_Lines = -1; // modem lines at the last pass, -1 when the line has none
  int m_OutQueue = 0;
  int m_Breaks = -1;
  const std::atomic<uint64_t> &m_BytesRead;
  uint64_t m_ArrivedAtEvent = 0; // bytes that had arrived at the last received-data event
};
