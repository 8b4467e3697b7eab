#include "USLBTerminalSimulator.h"

#include "readers/uslb/USLBDefs.h"

namespace qxtest {

QByteArray USLBAnswerFrame(quint8 A0, quint8 A1, quint8 A2, const QByteArray &data, quint8 T) {
  QByteArray frame;
  frame.append(char(A0)).append(char(A1)).append(char(A2)).append(data).append(char(T));
  frame.append(char(USLBChecksum(frame)));
  return frame;
}

TUSLBTerminalSimulator::TUSLBTerminalSimulator() : Memory(1024, '\0') {
  for (int i = 0; i < Memory.size(); ++i)
    Memory[i] = char(i * 7 + 3);
}

bool TUSLBTerminalSimulator::ReadChar(quint8 &value) {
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

int TUSLBTerminalSimulator::ByteAddress(const QByteArray &frame) const {
  const int address = quint8(frame[3]) * 256 + quint8(frame[4]);
  return ByteAddressing ? address : address * 2;
}

void TUSLBTerminalSimulator::Write(const QByteArray &bytes) {
  Requests.push_back(bytes);
  if (bytes.size() < 4)
    return;
  const quint8 cmd = quint8(bytes[0]), sub = quint8(bytes[1]);
  const bool good = USLBChecksum(bytes.left(bytes.size() - 1)) == quint8(bytes.back());
  Reply(good ? Answer(bytes) : USLBAnswerFrame(cmd, USLB_ERROR_ANSWER, USLB_BAD_CHECKSUM_SENT), cmd, sub);
}

void TUSLBTerminalSimulator::Reply(const QByteArray &answer, quint8 cmd, quint8 sub) {
  QByteArray out = answer;
  for (auto it = Faults.begin(); it != Faults.end(); ++it) {
    if ((it->Cmd >= 0 && it->Cmd != cmd) || (it->Sub >= 0 && it->Sub != sub))
      continue;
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
    }
    break;
  }
  for (char c : out)
    Rx.push_back(quint8(c));
}

QByteArray TUSLBTerminalSimulator::Answer(const QByteArray &frame) {
  const quint8 cmd = quint8(frame[0]), sub = quint8(frame[1]), param = quint8(frame[2]);
  const QByteArray payload = frame.mid(3, frame.size() - 4);
  auto unknown = [&] { return USLBAnswerFrame(cmd, USLB_ERROR_ANSWER, USLB_UNKNOWN_COMMAND); };
  auto noCard = [&] { return USLBAnswerFrame(cmd, USLB_ERROR_ANSWER, 1); };
  const bool card = State >= 100;

  if (cmd == 1 && sub == 90)
    return KnowsReset ? USLBAnswerFrame(1, 90, 0) : unknown();
  if (cmd == 10)
    return USLBAnswerFrame(10, State, CardCode);
  if (cmd == 20 && sub == 10) {
    if (param == 1 && !KnowsInfoParam1)
      return unknown();
    QByteArray word;
    word.append(char(FirmwareWord >> 8)).append(char(FirmwareWord & 0xFF));
    return USLBAnswerFrame(20, 10, TypeByte, word);
  }
  if (cmd == 20 && sub == 120 && payload.size() == 2) {
    if (!KnowsConfig)
      return unknown();
    Config = quint16(quint8(payload[0]) * 256 + quint8(payload[1]));
    return USLBAnswerFrame(20, 120, 0);
  }
  if (cmd != 100)
    return unknown();
  if (!card)
    return noCard();
  switch (sub) {
  case 15: {
    const int address = ByteAddress(frame);
    if (address + param > Memory.size())
      return USLBAnswerFrame(cmd, USLB_ERROR_ANSWER, 8);
    return USLBAnswerFrame(100, 15, param, Memory.mid(address, param));
  }
  case 115: {
    const int address = ByteAddress(frame);
    const QByteArray data = payload.mid(3);
    if (data.size() != param || address + param > Memory.size())
      return USLBAnswerFrame(cmd, USLB_ERROR_ANSWER, 8);
    Memory.replace(address, param, data);
    return USLBAnswerFrame(100, 115, 0);
  }
  case 20:
    return USLBAnswerFrame(100, 20, 0, QByteArray(reinterpret_cast<const char *>(Protection.data()), 32));
  case 120:
    for (int i = 0; i < 32; ++i)
      Protection[i] = quint8(payload[i]);
    return USLBAnswerFrame(100, 120, 0);
  case 35:
    return USLBAnswerFrame(100, 35, ErrorCounter);
  case 30:
    if (param == 0 && payload != Pin)
      return USLBAnswerFrame(cmd, USLB_ERROR_ANSWER, 4);
    return USLBAnswerFrame(100, 30, 0);
  case 130:
    if (param == 0)
      Pin = payload;
    return USLBAnswerFrame(100, 130, 0);
  default:
    return unknown();
  }
}

} // namespace qxtest
