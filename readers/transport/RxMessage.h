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

// The framing a component's message mode uses, as its published properties.
class TRxMessageOptions {
public:
  char MessageStartChar() const { return m_MessageStartChar; }
  void SetMessageStartChar(char value) { m_MessageStartChar = value; }
  char MessageEndChar() const { return m_MessageEndChar; }
  void SetMessageEndChar(char value) { m_MessageEndChar = value; }
  uint16_t MessageAppendCount() const { return m_MessageAppendCount; }
  void SetMessageAppendCount(uint16_t value) { m_MessageAppendCount = value; }

protected:
  // An assembler for these options.
  TRxMessageAssembler MessageAssembler() const {
    TRxMessageAssembler assembler;
    assembler.StartChar = m_MessageStartChar;
    assembler.EndChar = m_MessageEndChar;
    assembler.AppendCount = m_MessageAppendCount;
    return assembler;
  }

private:
  char m_MessageStartChar = 0x02;
  char m_MessageEndChar = 0x03;
  uint16_t m_MessageAppendCount = 0;
};
