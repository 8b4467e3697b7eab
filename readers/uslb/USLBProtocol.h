#pragma once

// The frame protocol of a USLB or UniReader terminal: requests and answers with
// their checksum, the commands, the connection (open, reset, configuration,
// close), card-event frames and long reads and writes split into frames.
// Commands poll the channel and read the time through the installed clock.
#include "readers/uslb/USLBChannel.h"
#include "readers/uslb/USLBDefs.h"

#include <array>
#include <functional>
#include <vector>

struct TUSLBCardStatus {
  quint8 State = 0;
  quint8 CardCode = 0;
  quint8 Extra = 0;
  bool CardPresent() const { return USLBCardPresent(State, CardCode); }
};

struct TUSLBReaderInfo {
  quint8 TypeByte = 0;
  int Firmware = 0;
};

struct TUSLBAnswer {
  quint8 A0 = 0, A1 = 0, A2 = 0;
  QByteArray Data;
  quint8 T = 0, Chk = 0;
};

class TUSLBProtocol {
public:
  // Interface selectors.
  static constexpr quint8 InterfaceSerial = 0;
  static constexpr quint8 InterfaceD2XX = 1;

  TUSLBProtocol();
  virtual ~TUSLBProtocol();

  // The channels (not owned) for the two interface selectors.
  void SetChannel(quint8 selector, IUSLBChannel *channel);
  quint8 InterfaceSelector() const { return m_Interface; }
  void SetInterfaceSelector(quint8 value) { m_Interface = value; }

  // Transport operations, routed on the interface selector; EUSLBError 249 for
  // a selector that is neither serial nor D2XX.
  bool IsOpen();
  void SetOpen(bool value);
  int RxWaiting();
  int TxWaiting();
  bool ReadChar(quint8 &value);
  void Write(const QByteArray &bytes);
  void LogError(int code, const QString &message, const QString &context);

  // Connection.
  bool Active() { return IsOpen(); }
  void SetActive(bool value);

  // Commands; each answers the result code (0 = success).
  quint8 Reset(bool Wait);
  quint8 GetStatus(TUSLBCardStatus &Status);
  quint8 GetReaderInfo(TUSLBReaderInfo &Info);
  quint8 SetConfig(quint8 Param, quint16 Word);
  // Buf is counted: the byte count followed by the bytes.
  quint8 ReadBlock(int WordAddress, int Count, QByteArray &Buf);
  quint8 WriteBlock(int WordAddress, const QByteArray &Buf);
  quint8 ReadProtection(std::array<bool, 32> &Flags);
  quint8 WriteProtection(const std::array<bool, 32> &Flags);
  quint8 ReadErrorCounter(quint8 &Counter);
  quint8 PresentPIN(quint8 Kind, quint8 B1, quint8 B2, quint8 B3);
  quint8 ChangePIN(quint8 Kind, quint8 B1, quint8 B2, quint8 B3);

  // Long transfers at a byte address, split into frames of at most 64 bytes.
  quint8 ReadData(int Address, int Count, QByteArray &Data);
  quint8 WriteData(int Address, const QByteArray &Data);

  // Reads an answer; with AnyCommand an answer to another command (an event
  // frame) is taken too. True when it arrived whole, checked and without error.
  // Without AnyCommand an event frame that comes before the answer is kept.
  bool ReceiveAnswer(int Timeout, bool AnyCommand);
  // The channel's received-data event.
  void HandleCardEvent();

  // Result handling: true for 0; otherwise, with ShowError, a message dialog.
  bool CheckResult(bool ShowError);
  quint8 ResultCode() const { return m_ResultCode; }
  void SetResultCode(quint8 value) { m_ResultCode = value; }
  QString ResultText() const { return USLBResultText(m_ResultCode); }

  bool Lock();
  bool Unlock();

  const TUSLBAnswer &LastAnswer() const { return m_Answer; }
  const QByteArray &LastRequest() const { return m_Request; }
  bool TimedOut() const { return m_TimedOut; }
  uint64_t LastSendTick() const { return m_SendTick; }
  const TUSLBCardStatus &CardStatus() const { return m_CardStatus; }
  void SetCardStatus(const TUSLBCardStatus &value) { m_CardStatus = value; }
  void ClearCardStatus() { m_CardStatus = {}; }
  const TUSLBReaderInfo &ReaderInfo() const { return m_ReaderInfo; }
  void ClearReaderInfo() { m_ReaderInfo = {}; }
  bool UserAbort() const { return m_UserAbort; }

  // The chip in the terminal; an SLE 4442 is addressed by bytes.
  TSmartCardType CardType() const { return m_CardType; }
  void SetCardType(TSmartCardType value) { m_CardType = value; }

  bool Searching() const { return m_Searching; }
  void SetSearching(bool value) { m_Searching = value; }

  // Published settings.
  int ComTimeout = 300;
  int ComTimeoutRead = 500;
  int ComTimeoutWrite = 1000;
  bool ResetOnActivate = true;
  bool EnableEventOnCard = true;
  // Restarts of a long write after the terminal reported a bad checksum.
  int MaxWriteRestarts = 3;
  // The reset wait setting: pause = setting / 10 per poll, limit = setting * 10.
  int ResetWaitSetting = 600;

  // Events.
  std::function<bool(int TotalParts, int PartsComplete)> OnProgress;
  std::function<void(int State)> OnCard;
  std::function<void()> OnComStarted;
  std::function<void()> OnComEnded;
  std::function<void()> OnCardInserted;
  std::function<void()> OnCardRemoved;

protected:
  virtual void DoCardInserted();
  virtual void DoCardRemoved();
  virtual bool DoProgress(int TotalParts, int PartsComplete);
  virtual void ProcessMessages();
  virtual bool Terminating();
  // The channel of an interface selector (0 or 1); null when none is set.
  virtual IUSLBChannel *ChannelFor(quint8 selector) { return m_Channels[selector]; }

private:
  IUSLBChannel &Channel();
  void SendRequest(quint8 Cmd, quint8 Sub, quint8 Param, const QByteArray &payload = {});
  // Locks, sends, receives, unlocks; the result code.
  quint8 Command(quint8 Cmd, quint8 Sub, quint8 Param, const QByteArray &payload, int Timeout);
  bool ReadByte(int Timeout, quint8 &value);
  bool WaitRx(int Timeout);
  quint8 RepeatConfig(quint16 Word, std::initializer_list<quint8> stopCodes);
  int BlockAddress(int WordAddress) const;
  void HandleEventFrame(const TUSLBCardStatus &status);
  // Reads on until `frame` holds `length` bytes; false when they did not come in time.
  bool ReadFrameRest(QByteArray &frame, int length, int Timeout);
  // Reads what waits, unlooked at: bytes without a frame boundary to go by.
  void DropWaitingBytes();
  // Reads the rest of the frame that starts with `frame` (its header, read
  // already) and of `length` bytes in all, unlooked at; a frame of unknown
  // length leaves no boundary, and all that waits goes.
  void DiscardFrame(QByteArray frame, int length, int Timeout);
  // Stale bytes (a late answer) waiting before a request: read frame by frame,
  // by each frame's length, never scanned; an event frame among them is kept.
  void DiscardStaleFrames();
  // Keeps a whole event frame when its checksum holds.
  void KeepEventFrame(const QByteArray &frame);
  // Reports the event frames kept while a command ran, in their order.
  void ReportKeptEvents();
  quint8 PinCommand(quint8 Sub, quint8 Kind, quint8 B1, quint8 B2, quint8 B3, int Timeout);

  std::array<IUSLBChannel *, 2> m_Channels{nullptr, nullptr};
  quint8 m_Interface = InterfaceSerial;
  bool m_Locked = false;
  QByteArray m_Request;
  quint8 m_Cmd = 0;
  TUSLBAnswer m_Answer;
  quint8 m_ResultCode = 0;
  bool m_TimedOut = false;
  uint64_t m_SendTick = 0;
  TUSLBCardStatus m_CardStatus;
  TUSLBReaderInfo m_ReaderInfo;
  TSmartCardType m_CardType = TSmartCardType::SCT_UNKNOWN;
  bool m_Searching = false;
  bool m_UserAbort = false;
  // Card events that arrived while a command ran.
  std::vector<TUSLBCardStatus> m_KeptEvents;
};
