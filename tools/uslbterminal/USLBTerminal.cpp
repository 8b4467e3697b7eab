/*
 * Plays the terminal's side of the request and answer protocol. Feed cuts incoming bytes into
 * frames, Answer checks a frame and serves the terminal commands, and CardAnswer serves command
 * 100, which works on the card's memory, protection bits and PIN. PutBlankCard, PullCard and
 * PutCardBack change State and CardCode, and State decides whether card commands are served. There
 * is no locking here, so calls from several threads must be serialised by the caller.
 */
#include "tools/uslbterminal/USLBTerminal.h"

#include "library/core/QXBits.h"
#include "readers/uslb/USLBDefs.h"

namespace {

constexpr quint8 StateCard = 100;
constexpr quint8 StateNoCard = 10;
constexpr quint8 CodeSLE4442 = 42;
// The protection bits of an SLE 4442 as it leaves its maker.
const char MakerProtection[] = "11110011"
                               "0000000000000"
                               "111111"
                               "00000";

} // namespace

QByteArray USLBAnswerFrame(quint8 A0, quint8 A1, quint8 A2, const QByteArray &data, quint8 T) {
  QByteArray frame;
  frame.append(char(A0)).append(char(A1)).append(char(A2)).append(data).append(char(T));
  frame.append(char(USLBChecksum(frame)));
  return frame;
}

// The pattern starts 3, 10, 17 and wraps at 256, so neighbouring bytes differ and a read that is
// one byte off shows in the data.
TUSLBTerminal::TUSLBTerminal() : Memory(1024, '\0') {
  for (int i = 0; i < Memory.size(); ++i)
    Memory[i] = char(i * 7 + 3);
}

QByteArray TUSLBTerminal::PutBlankCard(quint8 code) {
  const int size = int(ChipMemorySize(USLBChipType(code)));
  ByteAddressing = code == CodeSLE4442;
  Memory = QByteArray(size, ByteAddressing ? '\xFF' : '\0');
  if (ByteAddressing)
    Memory.replace(0, 4, QByteArray::fromHex("A2131091"));
  const TProtectionFlags flags =
      ByteAddressing ? ProtectionFlagsFromText(BitTextToBytes(QString::fromLatin1(MakerProtection)))
                     : TProtectionFlags{};
  // Each flag takes a whole byte, 0 or 1, which is how sub-command 20 sends them.
  for (size_t i = 0; i < Protection.size(); ++i)
    Protection[i] = flags[i] ? 1 : 0;
  ErrorCounter = 3;
  State = StateCard;
  CardCode = code;
  return CardEvent();
}

// The code is saved only while a card is in, so a second pull does not replace it with 0. Memory,
// Protection and Pin stay untouched, so PutCardBack has only State and CardCode to restore.
QByteArray TUSLBTerminal::PullCard() {
  if (State == StateCard)
    m_PulledCode = CardCode;
  State = StateNoCard;
  CardCode = 0;
  return CardEvent();
}

QByteArray TUSLBTerminal::PutCardBack() {
  State = StateCard;
  CardCode = m_PulledCode;
  return CardEvent();
}

QByteArray TUSLBTerminal::CardEvent() const {
  if (!(Config & USLB_CONFIG_EVENT_ON_CARD))
    return {};
  return USLBAnswerFrame(10, State, CardCode);
}

// Header, payload and one checksum byte: a write (100, 115) with Param 16 takes 3 + (3 + 16) + 1 =
// 23 bytes. A command not listed here counts as 4 bytes.
int TUSLBTerminal::RequestLength(quint8 Cmd, quint8 Sub, quint8 Param) {
  int payload = 0;
  if (Cmd == 20 && Sub == 120)
    payload = 2;
  else if (Cmd == 100 && (Sub == 15 || Sub == 30 || Sub == 130))
    payload = 3;
  else if (Cmd == 100 && Sub == 115)
    payload = 3 + Param;
  else if (Cmd == 100 && Sub == 120)
    payload = 32;
  return 3 + payload + 1;
}

QByteArray TUSLBTerminal::Feed(const QByteArray &bytes) {
  m_Pending.append(bytes);
  QByteArray answers;
  // An incomplete frame stays in m_Pending for the next call. A length is at least 4, so each pass
  // removes bytes and the loop ends.
  while (m_Pending.size() >= 3) {
    const int length = RequestLength(quint8(m_Pending[0]), quint8(m_Pending[1]), quint8(m_Pending[2]));
    if (m_Pending.size() < length)
      break;
    answers.append(Answer(m_Pending.left(length)));
    m_Pending.remove(0, length);
  }
  return answers;
}

// The address comes high byte first. Word addressing counts in units of two bytes: address bytes
// 01 00 mean 256, which is byte 512 of Memory. The frame must hold at least five bytes.
int TUSLBTerminal::ByteAddress(const QByteArray &frame) const {
  const int address = quint8(frame[3]) * 256 + quint8(frame[4]);
  return ByteAddressing ? address : address * 2;
}

QByteArray TUSLBTerminal::Answer(const QByteArray &frame) {
  if (frame.size() < 4)
    return {};
  const quint8 cmd = quint8(frame[0]), sub = quint8(frame[1]), param = quint8(frame[2]);
  if (USLBChecksum(frame.left(frame.size() - 1)) != quint8(frame.back()))
    return USLBAnswerFrame(cmd, USLB_ERROR_ANSWER, USLB_BAD_CHECKSUM_SENT);
  const QByteArray payload = frame.mid(3, frame.size() - 4);
  const QByteArray unknown = USLBAnswerFrame(cmd, USLB_ERROR_ANSWER, USLB_UNKNOWN_COMMAND);

  if (cmd == 1 && sub == 90)
    return KnowsReset ? USLBAnswerFrame(1, 90, 0) : unknown;
  if (cmd == 10)
    return USLBAnswerFrame(10, State, CardCode);
  if (cmd == 20 && sub == 10) {
    if (param == 1 && !KnowsInfoParam1)
      return unknown;
    // High byte first: 743 is 02E7 and goes out as 02 E7.
    QByteArray word;
    word.append(char(FirmwareWord >> 8)).append(char(FirmwareWord & 0xFF));
    return USLBAnswerFrame(20, 10, TypeByte, word);
  }
  if (cmd == 20 && sub == 120 && payload.size() == 2) {
    if (!KnowsConfig)
      return unknown;
    Config = quint16(quint8(payload[0]) * 256 + quint8(payload[1]));
    return USLBAnswerFrame(20, 120, 0);
  }
  if (cmd != 100)
    return unknown;
  if (State < 100)
    return USLBAnswerFrame(cmd, USLB_ERROR_ANSWER, 1);
  return CardAnswer(sub, param, frame, payload);
}

QByteArray TUSLBTerminal::CardAnswer(quint8 sub, quint8 param, const QByteArray &frame,
                                     const QByteArray &payload) {
  const QByteArray badAddress = USLBAnswerFrame(100, USLB_ERROR_ANSWER, 8);
  switch (sub) {
  case 15: {
    const int address = ByteAddress(frame);
    // A range that ends exactly at the end of Memory still passes.
    if (address + param > Memory.size())
      return badAddress;
    return USLBAnswerFrame(100, 15, param, Memory.mid(address, param));
  }
  case 115: {
    const int address = ByteAddress(frame);
    // Two address bytes and one more byte come before the data.
    const QByteArray data = payload.mid(3);
    if (data.size() != param || address + param > Memory.size())
      return badAddress;
    Memory.replace(address, param, data);
    return USLBAnswerFrame(100, 115, 0);
  }
  case 20:
    return USLBAnswerFrame(100, 20, 0, QByteArray(reinterpret_cast<const char *>(Protection.data()), 32));
  case 120:
    if (payload.size() != 32)
      return USLBAnswerFrame(100, USLB_ERROR_ANSWER, USLB_UNKNOWN_COMMAND);
    for (int i = 0; i < 32; ++i)
      Protection[i] = quint8(payload[i]);
    return USLBAnswerFrame(100, 120, 0);
  case 35:
    return USLBAnswerFrame(100, 35, ErrorCounter);
  case 30:
    if (param == 0 && payload != Pin)
      return USLBAnswerFrame(100, USLB_ERROR_ANSWER, 4);
    return USLBAnswerFrame(100, 30, 0);
  case 130:
    if (param == 0)
      Pin = payload;
    return USLBAnswerFrame(100, 130, 0);
  default:
    return USLBAnswerFrame(100, USLB_ERROR_ANSWER, USLB_UNKNOWN_COMMAND);
  }
}
