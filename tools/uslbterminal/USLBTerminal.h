#pragma once

// A USLB terminal with one contact memory card: it answers request frames from
// its own card memory, protection bits, error counter and PIN.
#include <QByteArray>

#include <array>

class TUSLBTerminal {
public:
  TUSLBTerminal();
  virtual ~TUSLBTerminal() = default;

  // The answer to one request frame (an error answer 90 for a bad checksum).
  QByteArray Answer(const QByteArray &frame);
  // Takes bytes of a request stream and answers every frame completed by them.
  QByteArray Feed(const QByteArray &bytes);
  // The length of the request frame that starts with these three header bytes.
  static int RequestLength(quint8 Cmd, quint8 Sub, quint8 Param);

  // Puts a blank card of the chip with this card code in (an SLE 4442 as it
  // leaves its maker, other chips cleared), or pulls the card. The
  // event frame to send; empty unless the host asked for card events.
  QByteArray PutBlankCard(quint8 code);
  QByteArray PullCard();
  // Puts the card pulled last back in, as it was.
  QByteArray PutCardBack();
  // The event frame of the current status; empty unless the host asked for card events.
  QByteArray CardEvent() const;

  // The card: byte memory, byte addressing (SLE 4442) or word addressing.
  QByteArray Memory;
  bool ByteAddressing = false;
  std::array<quint8, 32> Protection{};
  quint8 ErrorCounter = 3;
  QByteArray Pin = QByteArray("\x11\x22\x33", 3);

  quint8 State = 10; // 100 with a card, 10 without
  quint8 CardCode = 0;
  quint8 TypeByte = 189;
  quint16 FirmwareWord = 743;
  bool KnowsInfoParam1 = true;
  bool KnowsReset = true;
  bool KnowsConfig = true;
  quint16 Config = 0;

private:
  QByteArray CardAnswer(quint8 sub, quint8 param, const QByteArray &frame, const QByteArray &payload);
  int ByteAddress(const QByteArray &frame) const;

  QByteArray m_Pending;
  quint8 m_PulledCode = 0;
};

// An answer frame A0 A1 A2 data T with its checksum.
QByteArray USLBAnswerFrame(quint8 A0, quint8 A1, quint8 A2, const QByteArray &data = {}, quint8 T = 0);
