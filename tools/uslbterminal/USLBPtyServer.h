#pragma once

// Serves a USLB terminal on a pseudo-terminal, in a thread of its own: a
// program opens the slave side as its serial line. At a baud rate other than 0
// the server models the line: each byte takes the time of 10 bits to arrive
// and to leave, so a request is taken only when its last byte has arrived and
// an answer arrives at the line's pace.
#include "tools/uslbterminal/USLBTerminal.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class TUSLBPtyServer {
public:
  explicit TUSLBPtyServer(int baudrate = 0);
  ~TUSLBPtyServer();
  TUSLBPtyServer(const TUSLBPtyServer &) = delete;
  TUSLBPtyServer &operator=(const TUSLBPtyServer &) = delete;

  // Opens the pseudo-terminal and starts serving; false (with the reason) when it cannot.
  bool Start(QString &error);
  // The device the program opens.
  const QString &SlaveName() const { return m_SlaveName; }

  // Card insertion and removal, with an event frame when the host asked for them.
  void InsertCard(quint8 code);
  void RemoveCard();
  // Puts the card removed last back in.
  void ReinsertCard();
  // A silent terminal reads requests and answers nothing.
  void SetSilent(bool value);
  // Runs `call` on the terminal between two bytes of the line.
  void WithTerminal(const std::function<void(TUSLBTerminal &)> &call);

  // Bytes that crossed the line in each direction.
  uint64_t BytesReceived() const { return m_Received; }
  uint64_t BytesSent() const { return m_Sent; }

private:
  using Clock = std::chrono::steady_clock;
  void Serve();
  // When bytes that are there now start to cross a line that is free from `free` on.
  Clock::time_point LineStart(Clock::time_point free) const;
  // Waits until the next byte has crossed the line; `free` moves on by one byte's time.
  void Pace(Clock::time_point &free);
  void Send(const QByteArray &bytes);

  const Clock::duration m_ByteTime;
  int m_Master = -1;
  int m_Slave = -1;
  QString m_SlaveName;
  std::thread m_Thread;
  std::atomic<bool> m_Stop{false};
  std::atomic<bool> m_Silent{false};
  std::mutex m_Mutex;   // guards the terminal
  std::mutex m_Sending; // one sender at a time: the serving thread, a card event
  TUSLBTerminal m_Terminal;
  Clock::time_point m_InFree;
  Clock::time_point m_OutFree;
  std::atomic<uint64_t> m_Received{0};
  std::atomic<uint64_t> m_Sent{0};
};
