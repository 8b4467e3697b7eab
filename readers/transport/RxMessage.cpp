/*
 * Runs the framing state machine one byte at a time. Trailer bytes are taken by count before the
 * start character is tested, so a checksum equal to StartChar stays data.
 */
#include "readers/transport/RxMessage.h"

bool TRxMessageAssembler::Add(char byte) {
  if (m_State == Trailer) {
    m_Text.append(byte);
    if (--m_TrailerLeft == 0) {
      m_State = Complete;
      return true;
    }
    return false;
  }
  // A start character inside an unfinished message discards it and begins anew.
  if (byte == StartChar) {
    m_State = Inside;
    m_Text = QByteArray(1, byte);
    return false;
  }
  if (m_State != Inside)
    return false;
  m_Text.append(byte);
  if (byte != EndChar)
    return false;
  if (AppendCount == 0) {
    m_State = Complete;
    return true;
  }
  m_State = Trailer;
  m_TrailerLeft = AppendCount;
  return false;
}

void TRxMessageAssembler::Reset() {
  m_State = Idle;
  m_Text.clear();
  m_TrailerLeft = 0;
}
