#pragma once

// Serial port component: drives one serial line (termios) by port number, with
// an event thread that waits for the line's events (received data, transmit
// queue empty, modem lines, break, ring) and hands each to the main thread,
// where the handlers run; the thread waits until the handler has run. In
// message mode the thread reads the bytes itself and hands over whole
// messages. Waits and time-outs on the main thread read the installed clock.
#include "library/core/QXClasses.h"
#include "readers/transport/RxMessage.h"
#include "readers/transport/SerialPortList.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

enum eParity { paNone, paOdd, paEven, paMark, paSpace };
enum eDataBits { d7bit, d8bit };
enum eStopBits { st1bit, st15bit, st2bit };
enum eFlowControl { fcNone, fcRTS_CTS, fcDTR_DSR, fcXON_XOF };
enum eOpModes { rxNormal, rxMessage };
enum eNotifyErr { neDialog, neEvent, neNone };
enum eModemInSignal { msCTS, msDSR, msRLSD };

using TNotifyEvent = std::function<void(TObject *Sender)>;
using TRxMessageEvent = std::function<void(TObject *Sender, const QByteArray &RxMessage)>;
using TSignalChangeEvent = std::function<void(TObject *Sender, eModemInSignal Signal, bool SignalState)>;
using TWriteCompletedEvent = std::function<void()>;

// ErrorCode flags (the line's error counters that rose since the last status).
inline constexpr uint32_t CE_RXOVER = 0x0001;
inline constexpr uint32_t CE_OVERRUN = 0x0002;
inline constexpr uint32_t CE_RXPARITY = 0x0004;
inline constexpr uint32_t CE_FRAME = 0x0008;
inline constexpr uint32_t CE_BREAK = 0x0010;

class TEventThread;

class TCustomSerial : public TQXComponent, public TRxMessageOptions {
  QX_DECLARE_CLASS(TCustomSerial, TQXComponent)
public:
  static constexpr int MaxPort = 19;
  using TPortFlags = std::array<bool, MaxPort + 1>;
  using TFTDIPorts = std::array<TFTDIPort, MaxPort + 1>;

  // Scans the ports of `ports` (the system's lines unless given).
  explicit TCustomSerial(TQXComponent *owner = nullptr, std::shared_ptr<ISerialPortList> ports = {});
  ~TCustomSerial() override;

  static bool IsValidBaudrate(int value);

  virtual bool GetActive() const;
  virtual void SetActive(bool Value);
  int Port() const { return m_Port; }
  virtual void SetPort(int Value);
  int Baudrate() const { return m_Baudrate; }
  virtual void SetBaudrate(int Value);
  eParity Parity() const { return m_Parity; }
  virtual void SetParity(eParity Value);
  eDataBits DataBits() const { return m_DataBits; }
  virtual void SetDataBits(eDataBits Value);
  eStopBits StopBits() const { return m_StopBits; }
  virtual void SetStopBits(eStopBits Value);
  uint16_t RxQueueSize() const { return m_RxQueueSize; }
  virtual void SetRxQueueSize(uint16_t Value);
  uint16_t TxQueueSize() const { return m_TxQueueSize; }
  virtual void SetTxQueueSize(uint16_t Value);
  eFlowControl FlowMode() const { return m_FlowMode; }
  virtual void SetFlowMode(eFlowControl Value);
  bool CheckParity() const { return m_CheckParity; }
  virtual void SetCheckParity(bool Value);
  virtual TPortFlags GetFreePorts() const { return m_Free; }
  virtual TFTDIPorts GetFTDIPorts() const { return m_FTDI; }
  virtual TPortFlags GetPresentPorts() const { return m_Present; }
  virtual int GetRxWaiting();
  virtual int GetTxWaiting();
  int RxWaiting() { return GetRxWaiting(); }
  int TxWaiting() { return GetTxWaiting(); }

  eOpModes RxEventMode() const { return m_RxEventMode; }
  void SetRxEventMode(eOpModes value) { m_RxEventMode = value; }
  eNotifyErr NotifyErrors() const { return m_NotifyErrors; }
  void SetNotifyErrors(eNotifyErr value) { m_NotifyErrors = value; }
  uint32_t ErrorCode() const { return m_ErrorCode; }
  bool EnableBuffer() const { return m_EnableBuffer; }
  void SetEnableBuffer(bool value) { m_EnableBuffer = value; }
  bool LogEvents() const { return m_LogEvents; }
  void SetLogEvents(bool value) { m_LogEvents = value; }

  virtual void UpdateStatus();
  virtual void ApplySettings();
  virtual void ReopenPort(bool Open);
  virtual void WriteChar(uint8_t Byte);
  virtual void WriteString(const QByteArray &Text);
  // 1 and the byte, or 0 when none arrived within 100 ms.
  virtual int ReadChar(uint8_t &Byte);
  // Waits at most Milliseconds for a received byte; whether one is waiting.
  bool WaitForRx(int Milliseconds);
  // Reads while bytes arrive, at most RxQueueSize + 1; the length.
  virtual int ReadString(QByteArray &Text);
  virtual void PurgeTxAbort();
  virtual void PurgeRxAbort();
  virtual void PurgeTxClear();
  virtual void PurgeRxClear();
  virtual void SendBreak(int Milliseconds);
  // Line 0 is RTS, line 1 is DTR.
  virtual void SetLine(int Line, bool State);
  void LogError(int Code, const QString &Message, const QString &Context) const;

  const TNotifyEvent &OnRxData() const { return m_OnRxData; }
  void SetOnRxData(TNotifyEvent value) { m_OnRxData = std::move(value); }
  const TNotifyEvent &OnTxEmpty() const { return m_OnTxEmpty; }
  void SetOnTxEmpty(TNotifyEvent value) { m_OnTxEmpty = std::move(value); }
  // Not raised by the component.
  const TNotifyEvent &OnError() const { return m_OnError; }
  void SetOnError(TNotifyEvent value) { m_OnError = std::move(value); }
  const TNotifyEvent &OnBreak() const { return m_OnBreak; }
  void SetOnBreak(TNotifyEvent value) { m_OnBreak = std::move(value); }
  const TNotifyEvent &OnRing() const { return m_OnRing; }
  void SetOnRing(TNotifyEvent value) { m_OnRing = std::move(value); }
  const TRxMessageEvent &OnMessage() const { return m_OnMessage; }
  void SetOnMessage(TRxMessageEvent value) { m_OnMessage = std::move(value); }
  const TSignalChangeEvent &OnSignalChange() const { return m_OnSignalChange; }
  void SetOnSignalChange(TSignalChangeEvent value) { m_OnSignalChange = std::move(value); }
  // Not raised by the component.
  const TWriteCompletedEvent &OnWriteCompleted() const { return m_OnWriteCompleted; }
  void SetOnWriteCompleted(TWriteCompletedEvent value) { m_OnWriteCompleted = std::move(value); }

protected:
  virtual void StartEvents();
  virtual int OpenPortHandle(int port);
  virtual void ScanPorts();

private:
  friend class TEventThread;
  // Writes `data`, waiting at most timeoutMs for the line to take it; the
  // failure texts name the operation.
  void WriteBytes(const QByteArray &data, uint64_t timeoutMs, const char *failText, const char *timeoutText,
                  const char *asyncText);
  void Purge(int queue, const char *name);
  void ClosePort();
  void WaitTxEmpty(uint64_t limitMs);
  // Runs `call` on the main thread unless the port closed meanwhile, and
  // waits until it has run (on the event thread).
  void Synchronize(const std::function<void()> &call);
  void DispatchMessage(const QByteArray &message);
  void LogEvent(const char *text) const;

  std::shared_ptr<ISerialPortList> m_Ports;
  int m_Handle = -1;
  int m_Port = 1;
  int m_Baudrate = 9600;
  eParity m_Parity = paNone;
  eDataBits m_DataBits = d8bit;
  eStopBits m_StopBits = st1bit;
  uint16_t m_RxQueueSize = 1024;
  uint16_t m_TxQueueSize = 1024;
  eFlowControl m_FlowMode = fcNone;
  bool m_CheckParity = true;
  eOpModes m_RxEventMode = rxNormal;
  eNotifyErr m_NotifyErrors = neDialog;
  uint32_t m_ErrorCode = 0;
  bool m_EnableBuffer = true;
  bool m_LogEvents = false;
  bool m_Open = false;
  TPortFlags m_Present{};
  TPortFlags m_Free{};
  TFTDIPorts m_FTDI{};
  // The line's error counters at the last status.
  std::array<int, 5> m_ErrorCounts{};

  std::unique_ptr<TEventThread> m_Thread;
  // Bytes read from the line (the event thread tells new bytes from leftovers by it).
  std::atomic<uint64_t> m_BytesRead{0};
  // Queued calls of a closed session or a freed component are dropped.
  std::shared_ptr<int> m_Alive = std::make_shared<int>(0);
  uint64_t m_Session = 0;

  TNotifyEvent m_OnRxData;
  TNotifyEvent m_OnTxEmpty;
  TNotifyEvent m_OnError;
  TNotifyEvent m_OnBreak;
  TNotifyEvent m_OnRing;
  TRxMessageEvent m_OnMessage;
  TSignalChangeEvent m_OnSignalChange;
  TWriteCompletedEvent m_OnWriteCompleted;
};

class TSerial : public TCustomSerial {
  QX_DECLARE_CLASS(TSerial, TCustomSerial)
public:
  using TCustomSerial::TCustomSerial;
};

// Sets a baud rate that termios has no constant for; false when the line refuses it.
bool SetCustomBaudrate(int fd, int baudrate);
