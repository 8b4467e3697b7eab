#pragma once

// Assembles framed messages from received bytes: a start character opens a
// message, the end character closes it, followed by a number of trailer bytes
// (a checksum, say). Bytes outside a message are dropped.
#include <QByteArray>

#include <cstdint>

class TRxMessageAssembler {
public:
  char StartChar = 0x02;
  char EndChar = 0x03;
  uint16_t AppendCount = 0;

  // Takes one byte; true when it completed a message (then in Message()).
  bool Add(char byte);
  const QByteArray &Message() const { return m_Text; }
  void Reset();

private:
  enum State { Idle = 0, Inside = 1, Trailer = 2, Complete = 3 };
  State m_State = Idle;
  QByteArray m_Text;
  uint16_t m_TrailerLeft = 0;
};
