#pragma once

// The emulated terminal on an in-process byte channel. It can be told to
// misbehave for the next matching request (error code, silence, bad checksum,
// short answer, wrong command byte, wrong count, another frame, a frame of
// its own, such as a card event, sent before the answer, an answer that
// arrives late).
#include "readers/uslb/USLBChannel.h"
#include "tools/uslbterminal/USLBTerminal.h"

#include <deque>
#include <vector>

namespace qxtest {

struct TUSLBFault {
  enum TKind { ErrorCode, Silent, BadChecksum, Truncate, WrongCmd, WrongCount, Replace, Precede, Late };
  TKind Kind;
  int Cmd = -1; // -1 matches any
  int Sub = -1;
  quint8 Code = 0;       // ErrorCode: the terminal's code; WrongCount: the count sent
  int Keep = 0;          // Truncate: bytes of the answer that arrive; Late: ms after the request
  QByteArray Frame = {}; // Replace: the answer sent instead; Precede: the bytes sent before the answer
};

struct TUSLBLogEntry {
  int Code;
  QString Message;
  QString Context;
};

class TUSLBTerminalSimulator final : public IUSLBChannel, public TUSLBTerminal {
public:
  // IUSLBChannel
  bool IsOpen() override { return Open; }
  void SetOpen(bool value) override { Open = value && CanOpen; }
  int RxWaiting() override;
  int TxWaiting() override { return 0; }
  bool ReadChar(quint8 &value) override;
  void Write(const QByteArray &bytes) override;
  void LogError(int code, const QString &message, const QString &context) override {
    Log.push_back({code, message, context});
  }

  // Queues an event frame and raises OnDataReceived.
  void SendCardEvent(quint8 State, quint8 CardCode, quint8 Extra = 0);
  // Inserts a card of the given code (status 100) or removes it (status 10),
  // with an event frame when the terminal is configured for them.
  void InsertCard(quint8 CardCode);
  void RemoveCard();

  bool CanOpen = true;
  bool Open = false;

  std::deque<TUSLBFault> Faults;
  std::vector<QByteArray> Requests; // every frame written
  std::vector<TUSLBLogEntry> Log;
  std::deque<quint8> Rx;

private:
  // Moves the late answers that are due by the clock into Rx.
  void DeliverLate();

  struct TLateAnswer {
    uint64_t Due;
    QByteArray Bytes;
  };
  std::deque<TLateAnswer> m_Late;
};

} // namespace qxtest
