#pragma once

// An in-process USLB terminal on a byte channel: it checks each request frame,
// answers from its own card memory and can be told to misbehave for the next
// matching request (error code, silence, bad checksum, short answer, wrong
// command byte, wrong length).
#include "readers/uslb/USLBChannel.h"

#include <array>
#include <deque>
#include <vector>

namespace qxtest {

struct TUSLBFault {
  enum TKind { ErrorCode, Silent, BadChecksum, Truncate, WrongCmd, WrongCount, Replace };
  TKind Kind;
  int Cmd = -1; // -1 matches any
  int Sub = -1;
  quint8 Code = 0;  // ErrorCode: the terminal's code; WrongCount: the count sent
  int Keep = 0;     // Truncate: bytes of the answer that arrive
  QByteArray Frame = {}; // Replace: the answer sent instead
};

struct TUSLBLogEntry {
  int Code;
  QString Message;
  QString Context;
};

class TUSLBTerminalSimulator final : public IUSLBChannel {
public:
  TUSLBTerminalSimulator();

  // IUSLBChannel
  bool IsOpen() override { return Open; }
  void SetOpen(bool value) override { Open = value && CanOpen; }
  int RxWaiting() override { return int(Rx.size()); }
  int TxWaiting() override { return 0; }
  bool ReadChar(quint8 &value) override;
  void Write(const QByteArray &bytes) override;
  void LogError(int code, const QString &message, const QString &context) override {
    Log.push_back({code, message, context});
  }

  // Queues an event frame and raises OnDataReceived.
  void SendCardEvent(quint8 State, quint8 CardCode, quint8 Extra = 0);
  // Inserts a card of the given code (status 100) or removes it (status 10).
  void InsertCard(quint8 CardCode);
  void RemoveCard();

  // The card: byte memory, byte addressing (SLE 4442) or word addressing.
  QByteArray Memory;
  bool ByteAddressing = false;
  std::array<quint8, 32> Protection{};
  quint8 ErrorCounter = 3;
  QByteArray Pin = QByteArray("\x11\x22\x33", 3);

  quint8 State = 10;
  quint8 CardCode = 0;
  quint8 TypeByte = 189;
  quint16 FirmwareWord = 743;
  bool KnowsInfoParam1 = true;
  bool KnowsReset = true;
  bool KnowsConfig = true;
  quint16 Config = 0;
  bool CanOpen = true;
  bool Open = false;

  std::deque<TUSLBFault> Faults;
  std::vector<QByteArray> Requests;   // every frame written
  std::vector<TUSLBLogEntry> Log;
  std::deque<quint8> Rx;

private:
  QByteArray Answer(const QByteArray &frame);
  void Reply(const QByteArray &answer, quint8 cmd, quint8 sub);
  int ByteAddress(const QByteArray &frame) const;
};

// An answer frame A0 A1 A2 data T with its checksum.
QByteArray USLBAnswerFrame(quint8 A0, quint8 A1, quint8 A2, const QByteArray &data = {}, quint8 T = 0);

} // namespace qxtest
