/*
 * Stands in for a serial line with a terminal at its end, all in one process. Write lets the
 * terminal work out its answer at once, applies the first matching entry of Faults, which is used
 * up by this, and puts the result into Rx for ReadChar to take. Delayed answers wait in m_Late and
 * move to Rx when the reading side next looks after they are due.
 */
#include "USLBTerminalSimulator.h"

#include "readers/uslb/USLBDefs.h"

namespace qxtest {

void TUSLBTerminalSimulator::DeliverLate() {
  // Only the front entry is checked, so an answer queued behind one with a longer delay waits for
  // that one too.
  while (!m_Late.empty() && Clock().TickCount() >= m_Late.front().Due) {
    for (char c : m_Late.front().Bytes)
      Rx.push_back(quint8(c));
    m_Late.pop_front();
  }
}

int TUSLBTerminalSimulator::RxWaiting() {
  DeliverLate();
  return int(Rx.size());
}

bool TUSLBTerminalSimulator::ReadChar(quint8 &value) {
  DeliverLate();
  if (Rx.empty())
    return false;
  value = Rx.front();
  Rx.pop_front();
  return true;
}

void TUSLBTerminalSimulator::SendCardEvent(quint8 state, quint8 code, quint8 extra) {
  for (char c : USLBAnswerFrame(10, state, code, {}, extra))
    Rx.push_back(quint8(c));
  if (OnDataReceived)
    OnDataReceived();
}

void TUSLBTerminalSimulator::InsertCard(quint8 code) {
  State = 100;
  CardCode = code;
  if (Config & USLB_CONFIG_EVENT_ON_CARD)
    SendCardEvent(State, CardCode);
}

void TUSLBTerminalSimulator::RemoveCard() {
  State = 10;
  CardCode = 0;
  if (Config & USLB_CONFIG_EVENT_ON_CARD)
    SendCardEvent(State, CardCode);
}

void TUSLBTerminalSimulator::Write(const QByteArray &bytes) {
  Requests.push_back(bytes);
  // A frame under four bytes is recorded but gets no answer and uses up no fault.
  if (bytes.size() < 4)
    return;
  const quint8 cmd = quint8(bytes[0]), sub = quint8(bytes[1]);
  QByteArray out = Answer(bytes);
  for (auto it = Faults.begin(); it != Faults.end(); ++it) {
    if ((it->Cmd >= 0 && it->Cmd != cmd) || (it->Sub >= 0 && it->Sub != sub))
      continue;
    // Copied because erase destroys the entry that the iterator points to.
    const TUSLBFault fault = *it;
    Faults.erase(it);
    switch (fault.Kind) {
    case TUSLBFault::ErrorCode:
      out = USLBAnswerFrame(cmd, USLB_ERROR_ANSWER, fault.Code);
      break;
    case TUSLBFault::Silent:
      out.clear();
      break;
    case TUSLBFault::BadChecksum:
      out[out.size() - 1] = char(out.back() ^ 0x5A);
      break;
    case TUSLBFault::Truncate:
      out.truncate(fault.Keep);
      break;
    case TUSLBFault::WrongCmd:
      out = USLBAnswerFrame(quint8(cmd + 1), 10, 0);
      break;
    case TUSLBFault::WrongCount:
      out = USLBAnswerFrame(quint8(out[0]), quint8(out[1]), fault.Code, QByteArray(fault.Code, '\0'));
      break;
    case TUSLBFault::Replace:
      out = fault.Frame;
      break;
    case TUSLBFault::Precede:
      out.prepend(fault.Frame);
      break;
    case TUSLBFault::Late:
      m_Late.push_back({Clock().TickCount() + uint64_t(fault.Keep), out});
      out.clear();
      break;
    }
    break;
  }
  for (char c : out)
    Rx.push_back(quint8(c));
}

} // namespace qxtest
