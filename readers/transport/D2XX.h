#pragma once

// D2XX device component: drives one FTDI USB device (by index, serial number,
// description or location) through the FTDI calls, with an event thread that
// waits for received bytes and modem-line changes and hands each event to the
// main thread, where the handlers run; the thread waits until the handler has
// run. In message mode the thread reads the bytes itself and hands over whole
// messages.
#include "library/core/QXClasses.h"
#include "readers/transport/FtdiApi.h"
#include "readers/transport/MainThreadHandOver.h"
#include "readers/transport/RxMessage.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

enum class TFTOpenMethod { omDeviceIndex, omDeviceSerial, omDeviceDescription, omDeviceLocation };
enum class TFTBaudrate {
  b300,
  b600,
  b1200,
  b2400,
  b4800,
  b9600,
  b14400,
  b19200,
  b38400,
  b57600,
  b115200,
  b230400,
  b460800,
  b921600
};
enum class TFTParity { pNone, pOdd, pEven, pMark, pSpace };
enum class TFTDataBits { d7bit, d8bit };
enum class TFTStopBits { s1bit, s15bit, s2bit };
enum class TFTFlowControl { fcNone, fcRTS_CTS, fcDTR_DSR, fcXON_XOFF };
enum class TRxModes { rxNormal, rxMessage };
enum class TNotifyError { neDialog, neEvent, neNone };
enum TCommInSignal { cisCTS, cisDSR, cisRI, cisDCD };

using TD2XXNotifyEvent = std::function<void(TObject *Sender)>;
using TD2XXMessageEvent = std::function<void(TObject *Sender, const QByteArray &message)>;
using TD2XXSignalChangeEvent = std::function<void(TObject *Sender, TCommInSignal signal, bool signalState)>;

class TD2XXEventThread;

class TCustomD2XX : public TQXComponent, public TRxMessageOptions {
  QX_DECLARE_CLASS(TCustomD2XX, TQXComponent)
public:
  static constexpr uint8_t XonChar = 17;
  static constexpr uint8_t XoffChar = 19;

  explicit TCustomD2XX(TQXComponent *owner = nullptr, std::shared_ptr<ftdi::IFtdiApi> api = {});
  ~TCustomD2XX() override;

  static uint32_t BaudrateValue(TFTBaudrate value);

  // Lists the devices (closing an open device meanwhile); their number.
  int GetDeviceCount();
  // A copy of the record, or an empty record for an index outside the list.
  ftdi::TDeviceInfo GetDeviceInfo(int Index) const;
  const std::vector<ftdi::TDeviceInfo> &DeviceList() const { return m_DeviceList; }

  bool GetActive() const;
  void SetActive(bool Value) { ReOpenPort(Value); }
  void ReOpenPort(bool Open);

  // The location when set, else the index.
  uint32_t Device() const {
    return m_DeviceLocation != 0 ? m_DeviceLocation : static_cast<uint32_t>(m_DeviceIndex);
  }
  // Up to 16 selects the index, a larger value the location.
  void SetDevice(uint32_t Value);
  TFTOpenMethod DeviceOpenMethod() const { return m_DeviceOpenMethod; }
  void SetDeviceOpenMethod(TFTOpenMethod Value);
  int DeviceIndex() const { return m_DeviceIndex; }
  void SetDeviceIndex(int Value);
  const QByteArray &DeviceSerial() const { return m_DeviceSerial; }
  void SetDeviceSerial(const QByteArray &Value);
  const QByteArray &DeviceDescription() const { return m_DeviceDescription; }
  void SetDeviceDescription(const QByteArray &Value);
  uint32_t DeviceLocation() const { return m_DeviceLocation; }
  void SetDeviceLocation(uint32_t Value);
  TFTBaudrate Baudrate() const { return m_Baudrate; }
  void SetBaudrate(TFTBaudrate Value);
  TFTParity Parity() const { return m_Parity; }
  void SetParity(TFTParity Value);
  TFTDataBits DataBits() const { return m_DataBits; }
  void SetDataBits(TFTDataBits Value);
  TFTStopBits StopBits() const { return m_StopBits; }
  void SetStopBits(TFTStopBits Value);
  TFTFlowControl FlowControl() const { return m_FlowControl; }
  void SetFlowControl(TFTFlowControl Value);
  int GetRxWaiting() const;
  int GetTxWaiting() const;
  int RxWaiting() const { return GetRxWaiting(); }
  int TxWaiting() const { return GetTxWaiting(); }
  TRxModes RxEventMode() const { return m_RxEventMode; }
  void SetRxEventMode(TRxModes value) { m_RxEventMode = value; }
  TNotifyError NotifyErrors() const { return m_NotifyErrors; }
  void SetNotifyErrors(TNotifyError value) { m_NotifyErrors = value; }
  uint32_t ErrorCode() const { return 0; }
  bool EnableBuffer() const { return m_EnableBuffer; }
  void SetEnableBuffer(bool value) { m_EnableBuffer = value; }

  // 1 and the byte when one is waiting, else 0.
  int ReadChar(uint8_t &Byte);
  void Write(const QByteArray &Text);
  virtual void LogError(uint32_t Code, const QString &Message, const QString &Context) const;

  const TD2XXNotifyEvent &OnRxData() const { return m_OnRxData; }
  void SetOnRxData(TD2XXNotifyEvent value) { m_OnRxData = std::move(value); }
  // OnTxEmpty, OnError, OnBreak, OnRing and OnWriteCompleted are not raised by the component.
  const TD2XXNotifyEvent &OnTxEmpty() const { return m_OnTxEmpty; }
  void SetOnTxEmpty(TD2XXNotifyEvent value) { m_OnTxEmpty = std::move(value); }
  const TD2XXNotifyEvent &OnError() const { return m_OnError; }
  void SetOnError(TD2XXNotifyEvent value) { m_OnError = std::move(value); }
  const TD2XXNotifyEvent &OnBreak() const { return m_OnBreak; }
  void SetOnBreak(TD2XXNotifyEvent value) { m_OnBreak = std::move(value); }
  const TD2XXNotifyEvent &OnRing() const { return m_OnRing; }
  void SetOnRing(TD2XXNotifyEvent value) { m_OnRing = std::move(value); }
  const TD2XXNotifyEvent &OnWriteCompleted() const { return m_OnWriteCompleted; }
  void SetOnWriteCompleted(TD2XXNotifyEvent value) { m_OnWriteCompleted = std::move(value); }
  const TD2XXMessageEvent &OnMessage() const { return m_OnMessage; }
  void SetOnMessage(TD2XXMessageEvent value) { m_OnMessage = std::move(value); }
  const TD2XXSignalChangeEvent &OnSignalChange() const { return m_OnSignalChange; }
  void SetOnSignalChange(TD2XXSignalChangeEvent value) { m_OnSignalChange = std::move(value); }

private:
  friend class TD2XXEventThread;
  void OpenDevice();
  void CloseDevice();
  // "Gerät <the device as its open method names it> <what>".
  QString DeviceText(const char *what) const;
  void ApplyBaudrate();
  void ApplyDataCharacteristics();
  void ApplyFlowControl();
  void LogStatus(ftdi::FT_STATUS status, const QString &message, const char *context) const;
  // On the main thread: the modem-line changes and received data the thread saw.
  void ModemStatusChanged(uint32_t modemStatus);

  std::shared_ptr<ftdi::IFtdiApi> m_Api;
  ftdi::FT_HANDLE m_Handle = 0;
  bool m_Open = false;
  bool m_Closing = false;
  TFTOpenMethod m_DeviceOpenMethod = TFTOpenMethod::omDeviceIndex;
  int m_DeviceIndex = 0;
  QByteArray m_DeviceSerial;
  QByteArray m_DeviceDescription;
  uint32_t m_DeviceLocation = 0;
  TFTBaudrate m_Baudrate = TFTBaudrate::b19200;
  TFTParity m_Parity = TFTParity::pNone;
  TFTDataBits m_DataBits = TFTDataBits::d8bit;
  TFTStopBits m_StopBits = TFTStopBits::s1bit;
  TFTFlowControl m_FlowControl = TFTFlowControl::fcNone;
  TRxModes m_RxEventMode = TRxModes::rxNormal;
  TNotifyError m_NotifyErrors = TNotifyError::neDialog;
  bool m_EnableBuffer = true;
  uint32_t m_ModemLines = 0; // CTS, DSR, RI, DCD in bits 4 to 7
  std::vector<ftdi::TDeviceInfo> m_DeviceList;
  std::unique_ptr<TD2XXEventThread> m_Thread;

  TD2XXNotifyEvent m_OnRxData;
  TD2XXNotifyEvent m_OnTxEmpty;
  TD2XXNotifyEvent m_OnError;
  TD2XXNotifyEvent m_OnBreak;
  TD2XXNotifyEvent m_OnRing;
  TD2XXNotifyEvent m_OnWriteCompleted;
  TD2XXMessageEvent m_OnMessage;
  TD2XXSignalChangeEvent m_OnSignalChange;
};

class TD2XX : public TCustomD2XX {
  QX_DECLARE_CLASS(TD2XX, TCustomD2XX)
public:
  using TCustomD2XX::TCustomD2XX;
};

// Waits for the device's events (at most 100 ms a pass, so that it sees the
// end soon) and hands them to the main thread.
class TD2XXEventThread : public TQXThread {
  QX_DECLARE_CLASS(TD2XXEventThread, TQXThread)
public:
  static constexpr int PassMs = 100;
  TD2XXEventThread(TCustomD2XX &owner, std::shared_ptr<ftdi::IFtdiApi> api, ftdi::FT_HANDLE handle,
                   TRxMessageAssembler assembler, TRxModes mode, bool readMessages);
  ~TD2XXEventThread() override;
  void Shutdown();

protected:
  void Execute() override;

private:
  void ReadMessages();

  TCustomD2XX &m_Owner;
  std::shared_ptr<ftdi::IFtdiApi> m_Api;
  ftdi::FT_HANDLE m_Handle;
  TRxMessageAssembler m_Assembler;
  bool m_ReadMessages;
  bool m_RaiseRxData;
  TMainThreadHandOver m_HandOver;
};
