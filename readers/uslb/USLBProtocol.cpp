/*
 * Turns card and terminal operations into request frames on the selected channel and checks the
 * answers. Command takes the lock, sends, receives, and releases the lock before it reports card
 * events that arrived in between. The operations built on it share m_Answer, m_ResultCode and
 * m_TimedOut, so they must read these before the next command overwrites them. A channel has to be
 * set and opened first; SetActive opens it and configures the terminal. Event frames that arrive
 * while no command runs enter through HandleCardEvent.
 */
#include "readers/uslb/USLBProtocol.h"

#include "library/core/QXApplication.h"
#include "library/core/QXTiming.h"

#include <algorithm>
#include <utility>

namespace {

constexpr quint8 CmdReset = 1;
constexpr quint8 CmdStatus = 10;
constexpr quint8 CmdInfo = 20;
constexpr quint8 CmdCard = 100;
constexpr quint8 StateRemoved = 10;
constexpr int EventFrameLength = 5;
// The longest wait between two looks at the receiver; a channel that can
// wakes up as soon as a byte arrives.
constexpr int RxPollMs = 10;
// The wait between two looks at the transmitter: a frame's bytes leave in a
// few milliseconds.
constexpr uint64_t TxPollMs = 1;

// An unknown header (length 0) carries no checksum to check; a data part
// beyond the receive buffer is no answer the protocol requests.
bool AnswerLengthKnown(int length) {
  return length >= 5 && length - 5 <= USLB_MAX_DATA;
}

// Rounds up, so 64 bytes are one part, 65 are two and 0 are none.
int PartsOf(qsizetype bytes) {
  return int((bytes + USLB_MAX_BLOCK - 1) / USLB_MAX_BLOCK);
}

// High byte first: 0x0102 is sent as 1, 2.
QByteArray WordBytes(quint16 word) {
  QByteArray bytes;
  bytes.append(char(word >> 8)).append(char(word & 0xFF));
  return bytes;
}

// Frees the lock also when sending or receiving throws. It unlocks only if it took the lock
// itself; otherwise a refused nested command would release the lock of the command still running.
class TProtocolLock {
public:
  explicit TProtocolLock(TUSLBProtocol &protocol) : m_Protocol(protocol), m_Locked(protocol.Lock()) {}
  ~TProtocolLock() {
    if (m_Locked)
      m_Protocol.Unlock();
  }
  TProtocolLock(const TProtocolLock &) = delete;
  TProtocolLock &operator=(const TProtocolLock &) = delete;
  bool Locked() const { return m_Locked; }

private:
  TUSLBProtocol &m_Protocol;
  bool m_Locked;
};

} // namespace

using enum TSmartCardType;

TUSLBProtocol::TUSLBProtocol() = default;
TUSLBProtocol::~TUSLBProtocol() = default;

void TUSLBProtocol::SetChannel(quint8 selector, IUSLBChannel *channel) {
  // The selector indexes m_Channels, so it is checked before use.
  if (selector > InterfaceD2XX)
    throw EUSLBError(USLB_BAD_INTERFACE, USLBResultText(USLB_BAD_INTERFACE));
  m_Channels[selector] = channel;
}

// The channel methods below all go through here, so each of them can raise EUSLBError with code
// 249 when the selected interface has no channel.
IUSLBChannel &TUSLBProtocol::Channel() {
  IUSLBChannel *channel = m_Interface <= InterfaceD2XX ? ChannelFor(m_Interface) : nullptr;
  if (!channel)
    throw EUSLBError(USLB_BAD_INTERFACE, USLBResultText(USLB_BAD_INTERFACE));
  return *channel;
}

bool TUSLBProtocol::IsOpen() {
  return Channel().IsOpen();
}
void TUSLBProtocol::SetOpen(bool value) {
  Channel().SetOpen(value);
}
int TUSLBProtocol::RxWaiting() {
  return Channel().RxWaiting();
}
int TUSLBProtocol::TxWaiting() {
  return Channel().TxWaiting();
}
bool TUSLBProtocol::ReadChar(quint8 &value) {
  return Channel().ReadChar(value);
}
void TUSLBProtocol::Write(const QByteArray &bytes) {
  Channel().Write(bytes);
}
void TUSLBProtocol::LogError(int code, const QString &message, const QString &context) {
  Channel().LogError(code, message, context);
}

// Refuses at once instead of waiting. The open test comes first, so a closed line gives 242 even
// if the lock is still held.
bool TUSLBProtocol::Lock() {
  if (!IsOpen()) {
    m_ResultCode = USLB_NOT_OPEN;
    return false;
  }
  if (m_Locked) {
    m_ResultCode = USLB_BUSY;
    return false;
  }
  m_Locked = true;
  return true;
}

bool TUSLBProtocol::Unlock() {
  const bool was = m_Locked;
  m_Locked = false;
  return was;
}

bool TUSLBProtocol::CheckResult(bool ShowError) {
  if (m_ResultCode == USLB_OK)
    return true;
  if (ShowError) {
    if (auto dialogs = DialogService())
      dialogs->MessageBox(ResultText(), QString(), USLBResultDlgType(m_ResultCode), {mbOK}, mbOK);
  }
  return false;
}

void TUSLBProtocol::SendRequest(quint8 Cmd, quint8 Sub, quint8 Param, const QByteArray &payload) {
  // Built before anything is touched: a payload that is too long throws here, with received bytes
  // and m_Cmd unchanged.
  const QByteArray frame = USLBBuildFrame(Cmd, Sub, Param, payload);
  TQXClock &clock = Clock();
  // Leftovers of an earlier exchange must go before the write, or ReceiveAnswer would take them
  // for the start of the new answer.
  DiscardStaleFrames();
  // A transmitter that never drains is left to the answer's time-out.
  const uint64_t start = clock.TickCount();
  while (TxWaiting() > 0 && !TimeElapsed(start, uint64_t(ComTimeoutWrite)))
    clock.Sleep(TxPollMs);
  // ReceiveAnswer compares the first answer byte with m_Cmd to tell this command's answer from a
  // late one.
  m_Cmd = Cmd;
  m_Request = frame;
  Write(frame);
  const uint64_t sent = clock.TickCount();
  while (TxWaiting() > 0 && !TimeElapsed(sent, uint64_t(ComTimeoutWrite)))
    clock.Sleep(TxPollMs);
  // Taken after the transmitter has drained or its time-out has passed, so the sending time is not
  // part of what is measured from here.
  m_SendTick = clock.TickCount();
}

// A byte that is already waiting succeeds even with a Timeout of 0. Since the clock is checked
// only between two waits, the limit can be overrun by about one RxPollMs.
bool TUSLBProtocol::WaitRx(int Timeout) {
  TQXClock &clock = Clock();
  const uint64_t start = clock.TickCount();
  while (RxWaiting() <= 0) {
    if (TimeElapsed(start, uint64_t(Timeout))) {
      m_TimedOut = true;
      return false;
    }
    Channel().WaitForRx(RxPollMs);
  }
  return true;
}

// Timeout starts anew for each byte: it limits the gap between bytes, not the length of the whole
// answer.
bool TUSLBProtocol::ReadByte(int Timeout, quint8 &value) {
  return WaitRx(Timeout) && ReadChar(value);
}

// Reads one frame into m_Answer and returns true only for result 0. With AnyCommand the frame may
// belong to any command and event frames are not set aside, which is how HandleCardEvent receives
// them. On failure m_Answer may be partly filled, so the result must be checked before the answer
// is used.
bool TUSLBProtocol::ReceiveAnswer(int Timeout, bool AnyCommand) {
  m_ResultCode = USLB_OK;
  m_TimedOut = false;
  m_Answer = {};

  quint8 header[3] = {};
  // Repeats only after a kept event frame; everything else leaves the loop or the method.
  for (;;) {
    for (int i = 0; i < 3; ++i) {
      if (!ReadByte(Timeout, header[i])) {
        m_ResultCode = USLB_TIMEOUT;
        LogError(m_ResultCode,
                 i == 0 ? QStringLiteral("Keine Antwort erhalten, Timeout erreicht!")
                        : QStringLiteral("Nur %1 von 3 Zeichen erhalten, Timeout erreicht!").arg(i),
                 QStringLiteral("TCustomUSLB.ReceiveAnswer.GetHeader"));
        return false;
      }
    }
    // A card event sent before the answer: kept, and the answer follows.
    if (AnyCommand || header[0] != CmdStatus || m_Cmd == CmdStatus)
      break;
    QByteArray frame(reinterpret_cast<const char *>(header), 3);
    if (!ReadFrameRest(frame, EventFrameLength, Timeout)) {
      m_ResultCode = USLB_TIMEOUT;
      return false;
    }
    KeepEventFrame(frame);
  }
  m_Answer.A0 = header[0];
  m_Answer.A1 = header[1];
  m_Answer.A2 = header[2];

  const int length = USLBAnswerLength(m_Answer.A0, m_Answer.A1, m_Answer.A2);
  // An answer to another command (a late one) goes whole, so that nothing of
  // it is read as a frame of its own.
  if (m_Answer.A0 != m_Cmd && !AnyCommand) {
    DiscardFrame(QByteArray(reinterpret_cast<const char *>(header), 3), length, Timeout);
    m_ResultCode = USLB_INVALID_ANSWER;
    return false;
  }
  if (!AnswerLengthKnown(length)) {
    // Without a known length the end of the frame cannot be found, so what is waiting is dropped
    // to let the next read start at a header.
    DropWaitingBytes();
    m_ResultCode = USLB_INVALID_ANSWER;
    return false;
  }

  QByteArray rest;
  for (int i = 0; i < length - 3; ++i) {
    quint8 value = 0;
    if (!ReadByte(Timeout, value)) {
      m_ResultCode = USLB_TIMEOUT;
      LogError(m_ResultCode,
               QStringLiteral("Nur %1 von %2 Zeichen erhalten, Timeout erreicht!").arg(i).arg(length),
               QStringLiteral("TCustomUSLB.ReceiveAnswer.GetData"));
      return false;
    }
    rest.append(char(value));
  }
  // rest holds data, T and checksum. For a length of 37 it has 34 bytes: 32 of data, T at index 32
  // and the checksum at index 33.
  m_Answer.Data = rest.left(length - 5);
  m_Answer.T = quint8(rest.at(length - 5));
  m_Answer.Chk = quint8(rest.at(length - 4));

  // The checksum covers everything before it: header, data and T.
  const QByteArray checked = QByteArray(reinterpret_cast<const char *>(header), 3) + rest.left(length - 4);
  if (USLBChecksum(checked) != m_Answer.Chk) {
    m_ResultCode = USLB_BAD_CHECKSUM;
    LogError(m_ResultCode, QStringLiteral("Checksumme ist nicht korrekt!"),
             QStringLiteral("TCustomUSLB.ReceiveAnswer"));
    return false;
  }
  // An error answer is a valid frame whose A2 is the terminal's result code: A1 = 190 with A2 = 1
  // yields result 1, no card.
  if (m_Answer.A1 == USLB_ERROR_ANSWER)
    m_ResultCode = m_Answer.A2;
  return m_ResultCode == USLB_OK;
}

quint8 TUSLBProtocol::Command(quint8 Cmd, quint8 Sub, quint8 Param, const QByteArray &payload, int Timeout) {
  {
    // The block ends the lock's life before ReportKeptEvents runs. A card handler often sends
    // commands of its own, and these would be refused with 243 while the lock was held.
    TProtocolLock lock(*this);
    if (!lock.Locked())
      return m_ResultCode;
    SendRequest(Cmd, Sub, Param, payload);
    ReceiveAnswer(Timeout, false);
  }
  ReportKeptEvents();
  return m_ResultCode;
}

bool TUSLBProtocol::ReadFrameRest(QByteArray &frame, int length, int Timeout) {
  while (frame.size() < length) {
    quint8 value = 0;
    if (!ReadByte(Timeout, value))
      return false;
    frame.append(char(value));
  }
  return true;
}

void TUSLBProtocol::DropWaitingBytes() {
  quint8 stale = 0;
  // The pause gives a frame still coming in time to deliver its next byte; dropping ends once
  // nothing is waiting after it.
  while (RxWaiting() > 0 && ReadChar(stale))
    Clock().Sleep(1);
}

// frame already holds the header bytes read so far. A known length is read out exactly, so a
// following frame stays intact; an unknown length or a time-out drops whatever is waiting.
void TUSLBProtocol::DiscardFrame(QByteArray frame, int length, int Timeout) {
  if (!AnswerLengthKnown(length) || !ReadFrameRest(frame, length, Timeout))
    DropWaitingBytes();
}

// Takes the waiting bytes apart frame by frame instead of clearing them in one go, so that card
// events among them are kept for ReportKeptEvents.
void TUSLBProtocol::DiscardStaleFrames() {
  while (RxWaiting() > 0) {
    QByteArray frame;
    if (!ReadFrameRest(frame, 3, ComTimeout))
      return;
    const int length = USLBAnswerLength(quint8(frame[0]), quint8(frame[1]), quint8(frame[2]));
    if (quint8(frame[0]) != CmdStatus || length != EventFrameLength)
      DiscardFrame(std::move(frame), length, ComTimeout);
    else if (ReadFrameRest(frame, EventFrameLength, ComTimeout))
      KeepEventFrame(frame);
  }
}

// A frame with a wrong checksum is dropped without touching the result code. For 10, 100, 42, 0
// the fifth byte must be 68.
void TUSLBProtocol::KeepEventFrame(const QByteArray &frame) {
  if (USLBChecksum(frame.left(EventFrameLength - 1)) == quint8(frame.back()))
    m_KeptEvents.push_back({quint8(frame[1]), quint8(frame[2]), quint8(frame[3])});
}

void TUSLBProtocol::ReportKeptEvents() {
  if (m_KeptEvents.empty())
    return;
  // The caller reads the answer after the command: a handler's own command
  // must not change it.
  const TUSLBAnswer answer = m_Answer;
  const quint8 result = m_ResultCode;
  const bool timedOut = m_TimedOut;
  // The queue is emptied before the handlers run. A handler's command ends in this method as well
  // and would otherwise report the same events again.
  const std::vector<TUSLBCardStatus> events = std::exchange(m_KeptEvents, {});
  for (const TUSLBCardStatus &status : events)
    HandleEventFrame(status);
  m_Answer = answer;
  m_ResultCode = result;
  m_TimedOut = timedOut;
}

// With Wait, polls the status until the terminal answers: a setting of 500 means a look about
// every 50 ms for roughly 5000 ms. The result is then that of the last status request, not of the
// reset command. Without Wait it sleeps the setting once and returns the reset's own result.
quint8 TUSLBProtocol::Reset(bool Wait) {
  quint8 r = Command(CmdReset, 90, 0, {}, ComTimeout);
  // A terminal that does not know the command counts as reset.
  if (r == USLB_UNKNOWN_COMMAND)
    r = m_ResultCode = USLB_OK;
  const uint64_t pause = uint64_t(ResetWaitSetting / 10);
  if (Wait) {
    const uint64_t start = Clock().TickCount();
    TUSLBCardStatus status;
    do {
      Clock().Sleep(pause);
      ProcessMessages();
      // Only a time-out keeps the loop going; any other result shows that the terminal responds
      // again.
      r = GetStatus(status);
    } while (r == USLB_TIMEOUT && !Terminating() && !TimeElapsed(start, uint64_t(ResetWaitSetting) * 10));
  } else {
    Clock().Sleep(uint64_t(ResetWaitSetting));
  }
  return r;
}

// Status is written only on success, so the caller's value survives a failure.
quint8 TUSLBProtocol::GetStatus(TUSLBCardStatus &Status) {
  const quint8 r = Command(CmdStatus, 0, 0, {}, ComTimeout);
  if (r == USLB_OK)
    Status = {m_Answer.A1, m_Answer.A2, m_Answer.T};
  return r;
}

quint8 TUSLBProtocol::GetReaderInfo(TUSLBReaderInfo &Info) {
  quint8 r = Command(CmdInfo, 10, 1, {}, ComTimeout);
  // A terminal that rejects parameter 1 as unknown is asked again with 0.
  if (r == USLB_UNKNOWN_COMMAND)
    r = Command(CmdInfo, 10, 0, {}, ComTimeout);
  // The firmware needs two data bytes, and an answer in the five-byte form has none.
  if (r == USLB_OK && m_Answer.Data.size() < 2)
    r = m_ResultCode = USLB_INVALID_ANSWER;
  if (r == USLB_OK) {
    Info.TypeByte = m_Answer.A2;
    Info.Firmware = USLBFirmware(quint8(m_Answer.Data.at(0)), quint8(m_Answer.Data.at(1)));
    m_ReaderInfo = Info;
  }
  return r;
}

quint8 TUSLBProtocol::SetConfig(quint8 Param, quint16 Word) {
  return Command(CmdInfo, 120, Param, WordBytes(Word), ComTimeout);
}

// Callers count in words of two bytes, while an SLE 4442 is addressed in bytes. Byte address 32
// arrives as word 16 and is sent as 32 for that card, as 16 for others.
int TUSLBProtocol::BlockAddress(int WordAddress) const {
  const int address = m_CardType == SCT_SLE_4442 ? WordAddress * 2 : WordAddress;
  if (address < 0 || address > 0xFFFF)
    throw ERangeError(QStringLiteral("USLB block address out of range: %1").arg(address));
  return address;
}

// On success Buf starts with the count byte, followed by the data, so it is Count + 1 long;
// ReadData strips that byte. On failure Buf keeps its old content.
quint8 TUSLBProtocol::ReadBlock(int WordAddress, int Count, QByteArray &Buf) {
  if (Count < 0 || Count > USLB_MAX_BLOCK)
    throw ERangeError(QStringLiteral("USLB block length out of range: %1").arg(Count));
  QByteArray payload = WordBytes(quint16(BlockAddress(WordAddress)));
  payload.append(char(0));
  quint8 r = Command(CmdCard, 15, quint8(Count), payload, ComTimeoutRead);
  // The counted buffer must hold exactly the bytes asked for.
  if (r == USLB_OK && (m_Answer.A2 != Count || m_Answer.Data.size() != Count))
    r = m_ResultCode = USLB_INVALID_ANSWER;
  if (r == USLB_OK)
    Buf = QByteArray(1, char(m_Answer.A2)) + m_Answer.Data;
  return r;
}

quint8 TUSLBProtocol::WriteBlock(int WordAddress, const QByteArray &Buf) {
  if (Buf.size() > USLB_MAX_BLOCK)
    throw ERangeError(QStringLiteral("USLB block length out of range: %1").arg(Buf.size()));
  // The payload is two address bytes, a zero and the data: at most 67 bytes, within
  // USLB_MAX_PAYLOAD.
  QByteArray payload = WordBytes(quint16(BlockAddress(WordAddress)));
  payload.append(char(0)).append(Buf);
  return Command(CmdCard, 115, quint8(Buf.size()), payload, ComTimeoutWrite);
}

quint8 TUSLBProtocol::ReadProtection(std::array<bool, 32> &Flags) {
  quint8 r = Command(CmdCard, 20, 0, {}, ComTimeoutRead);
  // Checked before the loop, which reads 32 data bytes by index.
  if (r == USLB_OK && m_Answer.Data.size() < 32)
    r = m_ResultCode = USLB_INVALID_ANSWER;
  if (r == USLB_OK)
    for (int i = 0; i < 32; ++i)
      Flags[i] = quint8(m_Answer.Data.at(i)) == 1;
  return r;
}

quint8 TUSLBProtocol::WriteProtection(const std::array<bool, 32> &Flags) {
  QByteArray payload;
  for (bool flag : Flags)
    payload.append(char(flag ? 1 : 0));
  return Command(CmdCard, 120, 0, payload, ComTimeoutWrite);
}

quint8 TUSLBProtocol::ReadErrorCounter(quint8 &Counter) {
  const quint8 r = Command(CmdCard, 35, 0, {}, ComTimeoutRead);
  if (r == USLB_OK)
    Counter = m_Answer.A2;
  return r;
}

// The kind is sent reversed, as 3 - Kind. Only kind 3, sent as 0, carries the three PIN bytes;
// kinds 0 to 2 go out as 3 to 1 with zeros, and B1 to B3 are ignored. A larger kind would wrap
// around in the byte, hence the range check.
quint8 TUSLBProtocol::PinCommand(quint8 Sub, quint8 Kind, quint8 B1, quint8 B2, quint8 B3, int Timeout) {
  if (Kind > 3)
    throw ERangeError(QStringLiteral("USLB PIN kind out of range: %1").arg(Kind));
  QByteArray payload(3, char(0));
  if (Kind == 3) {
    payload[0] = char(B1);
    payload[1] = char(B2);
    payload[2] = char(B3);
  }
  return Command(CmdCard, Sub, quint8(3 - Kind), payload, Timeout);
}

quint8 TUSLBProtocol::PresentPIN(quint8 Kind, quint8 B1, quint8 B2, quint8 B3) {
  return PinCommand(30, Kind, B1, B2, B3, ComTimeoutRead);
}

quint8 TUSLBProtocol::ChangePIN(quint8 Kind, quint8 B1, quint8 B2, quint8 B3) {
  return PinCommand(130, Kind, B1, B2, B3, ComTimeoutWrite);
}

// Tries up to three times and returns the last result. A code in stopCodes ends the attempts
// early.
quint8 TUSLBProtocol::RepeatConfig(quint16 Word, std::initializer_list<quint8> stopCodes) {
  quint8 r = USLB_OK;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (attempt > 0)
      ProcessMessages();
    r = SetConfig(0, Word);
    if (r == USLB_OK || std::find(stopCodes.begin(), stopCodes.end(), r) != stopCodes.end())
      break;
  }
  return r;
}

void TUSLBProtocol::SetActive(bool value) {
  if (value == IsOpen())
    return;
  if (!value) {
    // Word 0 switches the card events off. This and the status request below need the open line,
    // so both come before SetOpen(false).
    if (!m_Searching)
      RepeatConfig(0, {USLB_EEP_ERROR, USLB_UNKNOWN_COMMAND});
    TUSLBCardStatus status;
    // After closing no removal can be received, so a card still inserted is reported as removed
    // now.
    if (GetStatus(status) == USLB_OK && status.CardPresent())
      DoCardRemoved();
    SetOpen(false);
    ClearCardStatus();
    if (!m_Searching && OnComEnded)
      OnComEnded();
    return;
  }
  // An exception raised while opening is not passed on: the line is closed again, and an error
  // from that closing is dropped too. Callers see the outcome from IsOpen.
  try {
    m_ResultCode = USLB_OK;
    SetOpen(true);
    if (!IsOpen()) {
      m_ResultCode = USLB_OPEN_FAILED;
      return;
    }
    if (ResetOnActivate) {
      // A search uses the single fixed pause instead of polling until the terminal answers. Its
      // result is cleared next, so a failed reset does not count as a failed opening.
      Reset(!m_Searching);
      m_ResultCode = USLB_OK;
    }
    if (!m_Searching) {
      RepeatConfig(EnableEventOnCard ? USLB_CONFIG_EVENT_ON_CARD : 0, {USLB_UNKNOWN_COMMAND});
      Clock().Sleep(100);
      if (OnComStarted)
        OnComStarted();
      TUSLBCardStatus status;
      // With event frames off, a card that is already inserted has to be asked for.
      if (!EnableEventOnCard && GetStatus(status) == USLB_OK && status.CardPresent())
        DoCardInserted();
    }
  } catch (...) {
    try {
      SetOpen(false);
    } catch (...) {
    }
  }
}

void TUSLBProtocol::HandleCardEvent() {
  // A command in progress owns the channel and drains what it does not expect.
  if (m_Locked)
    return;
  // Frames that arrived together (a card pulled and put back) are each handled.
  do {
    if (!ReceiveAnswer(ComTimeout, true))
      return;
    // Frames of other commands are read and ignored. The loop checks IsOpen again because a card
    // handler may have closed the line.
    if (m_Answer.A0 == CmdStatus)
      HandleEventFrame({m_Answer.A1, m_Answer.A2, m_Answer.T});
  } while (IsOpen() && RxWaiting() > 0);
}

void TUSLBProtocol::HandleEventFrame(const TUSLBCardStatus &status) {
  if (status.State == StateRemoved)
    DoCardRemoved();
  else if (status.CardPresent())
    DoCardInserted();
  // Stored after the insert and remove calls, since both clear the card status. States that are
  // neither are still stored and passed to OnCard.
  m_CardStatus = status;
  // State 100, card code 42 and extra 0 give 42 * 256 + 100 = 10852.
  if (!m_Searching && OnCard)
    OnCard(status.Extra * 65536 + status.CardCode * 256 + status.State);
}

void TUSLBProtocol::DoCardInserted() {
  // Cleared before the handler runs, so that it cannot see the status of the previous card.
  ClearCardStatus();
  if (OnCardInserted)
    OnCardInserted();
}

void TUSLBProtocol::DoCardRemoved() {
  ClearCardStatus();
  if (OnCardRemoved)
    OnCardRemoved();
}

bool TUSLBProtocol::DoProgress(int TotalParts, int PartsComplete) {
  // Without a progress handler the transfer goes on.
  return OnProgress ? OnProgress(TotalParts, PartsComplete) : true;
}

void TUSLBProtocol::ProcessMessages() {
  QXApplication()->ProcessMessages();
}

bool TUSLBProtocol::Terminating() {
  return QXApplication()->IsTerminating();
}

// Reads in blocks of up to 64 bytes: 150 bytes take 64, 64 and 22, reported as parts 1 to 3 of 3.
// A failing block gets one retry, and only after result 90 or a time-out. Data keeps the blocks
// read before a stop.
quint8 TUSLBProtocol::ReadData(int Address, int Count, QByteArray &Data) {
  Data.clear();
  m_UserAbort = false;
  if (Count <= 0)
    return USLB_OK;
  int wordAddress = Address / 2;
  bool goOn = true;
  quint8 r = USLB_OK;
  do {
    const int n = std::min(Count - int(Data.size()), USLB_MAX_BLOCK);
    QByteArray buf;
    r = ReadBlock(wordAddress, n, buf);
    if (r == USLB_BAD_CHECKSUM_SENT && m_CardType != SCT_SLE_4442)
      Reset(true);
    if (r == USLB_BAD_CHECKSUM_SENT || m_TimedOut)
      r = ReadBlock(wordAddress, n, buf);
    if (r == USLB_OK) {
      Data.append(buf.mid(1));
      goOn = DoProgress(PartsOf(Count), PartsOf(Data.size()));
      m_UserAbort = !goOn;
      // Addresses advance in words, so a block of 64 bytes moves on by 32.
      wordAddress += int(buf.size() - 1) / 2;
      ProcessMessages();
    }
    Clock().Sleep(10);
  } while (Data.size() < Count && r == USLB_OK && goOn && !Terminating());
  // A stop by the progress handler replaces the block's result with 248.
  return m_UserAbort ? USLB_USER_ABORT : r;
}

// Empty Data sends nothing and returns 0. Blocks written before an error or an abort stay on the
// card.
quint8 TUSLBProtocol::WriteData(int Address, const QByteArray &Data) {
  QByteArray rest = Data;
  bool goOn = true;
  m_UserAbort = false;
  const int start = Address / 2;
  int wordAddress = start;
  int frameLength = Address % USLB_MAX_BLOCK;
  if (frameLength == 0)
    frameLength = USLB_MAX_BLOCK;
  int restarts = 0;
  uint64_t pumped = Clock().TickCount();
  quint8 r = USLB_OK;
  while (!rest.isEmpty() && r == USLB_OK && goOn && !Terminating()) {
    const QByteArray frame = rest.left(frameLength);
    frameLength = USLB_MAX_BLOCK;
    r = WriteBlock(wordAddress, frame);
    if (r == USLB_BAD_CHECKSUM_SENT) {
      if (m_CardType != SCT_SLE_4442)
        Reset(true);
      // A terminal that keeps seeing bad checksums ends the write with 90.
      if (restarts++ < MaxWriteRestarts) {
        rest = Data;
        wordAddress = start;
        r = USLB_OK;
      }
    } else {
      // After a time-out the same block is sent once more, and that second result counts.
      if (m_TimedOut)
        r = WriteBlock(wordAddress, frame);
      if (r == USLB_OK) {
        // Removed only after success, because the progress is worked out from what is left.
        rest.remove(0, frame.size());
        goOn = DoProgress(PartsOf(Data.size()), PartsOf(Data.size() - rest.size()));
        m_UserAbort = !goOn;
        wordAddress += int(frame.size()) / 2;
        // Messages are processed at most about every 100 ms here, not after each block as in
        // ReadData.
        if (TimeElapsed(pumped, 100)) {
          ProcessMessages();
          pumped = Clock().TickCount();
        }
      }
    }
    Clock().Sleep(10);
  }
  return m_UserAbort ? USLB_USER_ABORT : r;
}
