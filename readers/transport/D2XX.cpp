/*
 * Runs a serial connection over an FTDI device: it lists the devices, opens one by index, serial
 * number, description or location, sets up the line, and moves bytes. Changing which device is
 * meant goes through ReOpenPort, which closes an open port, lists again and opens. OpenDevice also
 * starts an event thread that watches the same handle and passes modem line changes, received data
 * or whole messages to the owner through m_HandOver. The thread must have ended before the handle
 * is closed, which is why CloseDevice shuts it down first.
 */
#include "readers/transport/D2XX.h"

#include "library/core/QXTiming.h"

#include <chrono>

using namespace ftdi;

namespace {

// Indexed by the value of TFTBaudrate, so the order must match the enumeration: index 5 is 9600,
// index 6 is 14400. A new rate needs its entry at the same place in both.
constexpr uint32_t BaudRates[] = {300,   600,   1200,  2400,   4800,   9600,   14400,
                                  19200, 38400, 57600, 115200, 230400, 460800, 921600};
// Indexed by TFTFlowControl in the same way.
constexpr uint16_t FlowControls[] = {0, 0x100, 0x200, 0x400};
// The modem lines in the order their changes are reported.
constexpr struct {
  // The four bits together make up 0xF0, the mask used wherever a modem status is stored or
  // compared.
  uint32_t Bit;
  TCommInSignal Signal;
} ModemLines[] = {{0x10, cisCTS}, {0x20, cisDSR}, {0x40, cisRI}, {0x80, cisDCD}};

} // namespace

TCustomD2XX::TCustomD2XX(TQXComponent *owner, std::shared_ptr<IFtdiApi> api)
    : TQXComponent(owner), m_Api(api ? std::move(api) : DefaultFtdiApi()) {}

TCustomD2XX::~TCustomD2XX() {
  // Closes an open device, which also ends the thread while the members it uses still exist.
  ReOpenPort(false);
  m_Thread.reset();
  GetDebugLog().Send(QStringLiteral("Call inherited destroy"));
}

uint32_t TCustomD2XX::BaudrateValue(TFTBaudrate value) {
  return BaudRates[static_cast<int>(value)];
}

// More than a getter: it rebuilds m_DeviceList from the driver, and an open device is closed for
// that time and opened again afterwards. A failed listing leaves the list empty and returns 0.
int TCustomD2XX::GetDeviceCount() {
  const bool wasOpen = m_Open;
  if (wasOpen) {
    GetDebugLog().Send(QStringLiteral("Oops, D2XX connection was active while calling GetDeviceCount!"));
    CloseDevice();
  }
  m_DeviceList.clear();
  uint32_t count = 0;
  const FT_STATUS status = m_Api->CreateDeviceInfoList(count);
  if (status != FT_OK) {
    LogStatus(status, QStringLiteral("DeviceInfoList konnte nicht erstellt werden"),
              "TCustomD2XX.GetDeviceCount");
  } else if (count > 0) {
    std::vector<TDeviceInfo> list;
    // The driver's list has no registry behind it here: a failed listing lists nothing.
    if (m_Api->GetDeviceInfoList(list) == FT_OK) {
      for (TDeviceInfo &info : list) {
        // OpenDevice compares these shortened texts with the wanted serial number and description,
        // so a longer wanted value finds no entry.
        info.SerialNumber.truncate(16);
        info.Description.truncate(64);
        GetDebugLog().SendMsgValue(
            QStringLiteral("FDeviceInfo"),
            Format("Flags=%d Type=%d ID=%.8x LocId=%.8x SerialNumber=%s Description=%s",
                   {info.Flags, info.Type, info.ID, info.LocId, QString::fromLatin1(info.SerialNumber),
                    QString::fromLatin1(info.Description)}));
      }
      m_DeviceList = std::move(list);
    }
  }
  // Comes after the new list is in place, because OpenDevice looks the device up in it. ReOpenPort
  // would list the devices a second time.
  if (wasOpen)
    OpenDevice();
  return static_cast<int>(m_DeviceList.size());
}

TDeviceInfo TCustomD2XX::GetDeviceInfo(int Index) const {
  // Answers from the list of the last GetDeviceCount; an index outside it gives an empty entry, so
  // before the first listing each index does.
  return Index >= 0 && Index < static_cast<int>(m_DeviceList.size()) ? m_DeviceList[Index] : TDeviceInfo();
}

bool TCustomD2XX::GetActive() const {
  // Stricter than m_Open: the event thread must exist and not have been told to end.
  return m_Open && m_Thread && !m_Thread->Terminated();
}

// Setters pass the present m_Open, so an open port is opened again with the new choice and a
// closed one stays closed. If no device is listed, the port stays closed whatever was asked.
void TCustomD2XX::ReOpenPort(bool Open) {
  if (m_Open)
    CloseDevice();
  if (Open && GetDeviceCount() > 0)
    OpenDevice();
}

QString TCustomD2XX::DeviceText(const char *what) const {
  switch (m_DeviceOpenMethod) {
  case TFTOpenMethod::omDeviceIndex:
    return Format(QStringLiteral("Gerät %0:d ") + QString::fromUtf8(what), {m_DeviceIndex});
  case TFTOpenMethod::omDeviceSerial:
    return Format(QStringLiteral("Gerät %0:s ") + QString::fromUtf8(what),
                  {QString::fromLatin1(m_DeviceSerial)});
  case TFTOpenMethod::omDeviceDescription:
    return Format(QStringLiteral("Gerät %0:s ") + QString::fromUtf8(what),
                  {QString::fromLatin1(m_DeviceDescription)});
  // Leaves the switch so that the location, shown in hexadecimal, is also the answer for a value
  // without a case.
  case TFTOpenMethod::omDeviceLocation:
    break;
  }
  return Format(QStringLiteral("Gerät 0x%0:x ") + QString::fromUtf8(what), {m_DeviceLocation});
}

// Expects the port to be closed. When the driver refuses, it logs the reason and returns with
// m_Open still false, so callers learn the outcome from the state and not from a return value.
void TCustomD2XX::OpenDevice() {
  FT_HANDLE handle = 0;
  FT_STATUS status;
  switch (m_DeviceOpenMethod) {
  case TFTOpenMethod::omDeviceIndex:
    status = m_Api->Open(m_DeviceIndex, handle);
    break;
  case TFTOpenMethod::omDeviceSerial:
    status = m_Api->OpenEx(TOpenBy::SerialNumber, m_DeviceSerial, 0, handle);
    break;
  case TFTOpenMethod::omDeviceDescription:
    status = m_Api->OpenEx(TOpenBy::Description, m_DeviceDescription, 0, handle);
    break;
  default:
    status = m_Api->OpenEx(TOpenBy::Location, {}, m_DeviceLocation, handle);
    break;
  }
  if (status != FT_OK) {
    LogStatus(status, DeviceText("konnte nicht geöffnet werden!"), "TCustomD2XX.ReOpenPort");
    return;
  }
  // The fields the open method did not name come from the device list.
  for (int i = 0; i < static_cast<int>(m_DeviceList.size()); ++i) {
    const TDeviceInfo &info = m_DeviceList[i];
    const bool match =
        m_DeviceOpenMethod == TFTOpenMethod::omDeviceIndex         ? i == m_DeviceIndex
        : m_DeviceOpenMethod == TFTOpenMethod::omDeviceSerial      ? info.SerialNumber == m_DeviceSerial
        : m_DeviceOpenMethod == TFTOpenMethod::omDeviceDescription ? info.Description == m_DeviceDescription
                                                                   : info.LocId == m_DeviceLocation;
    if (!match)
      continue;
    // Opened by serial number and found at entry 2, the device gets index 2 and that entry's
    // description and location. The members are set directly, as the setters would change the open
    // method and reopen the port.
    m_DeviceIndex = i;
    m_DeviceSerial = info.SerialNumber;
    m_DeviceDescription = info.Description;
    m_DeviceLocation = info.LocId;
    break;
  }
  LogStatus(FT_OK, DeviceText("geöffnet!"), "TCustomD2XX.ReOpenPort");
  m_Handle = handle;
  m_Api->SetDtr(m_Handle, true);
  m_Api->SetRts(m_Handle, true);
  // Must be set before the three Apply calls, which do nothing while the port counts as closed.
  m_Open = m_Handle != 0;
  ApplyBaudrate();
  ApplyDataCharacteristics();
  ApplyFlowControl();
  m_Closing = false;
  uint32_t modem = 0;
  // The starting point for ModemStatusChanged: lines already on at opening are not reported as
  // changes. If the status cannot be read, they are taken as off.
  m_ModemLines = m_Api->GetModemStatus(m_Handle, modem) == FT_OK ? modem & 0xF0 : 0;
  const TRxMessageAssembler assembler = MessageAssembler();
  // The receive mode and whether a message handler is set are fixed here for the life of the
  // thread; the handlers themselves are looked up at each event.
  m_Thread = std::make_unique<TD2XXEventThread>(*this, m_Api, m_Handle, assembler, m_RxEventMode,
                                                m_RxEventMode == TRxModes::rxMessage && m_OnMessage);
  m_Thread->Start();
}

void TCustomD2XX::CloseDevice() {
  // The thread ends before the device goes: it never uses a closed handle.
  m_Closing = true;
  if (m_Thread) {
    m_Thread->Shutdown();
    m_Thread.reset();
  }
  // Drops whatever still waits in both directions. This and lowering the lines need the handle, so
  // they come before Close; a failed purge is logged but does not stop the closing.
  const FT_STATUS purge = m_Api->Purge(m_Handle, FT_PURGE_RX | FT_PURGE_TX);
  if (purge != FT_OK)
    LogStatus(purge, QStringLiteral("Transaktion auf Schnittstellen konnte nicht abgebrochen werden!"),
              "TCustomD2XX.ReOpenPort");
  m_Api->SetDtr(m_Handle, false);
  m_Api->SetRts(m_Handle, false);
  const FT_STATUS status = m_Api->Close(m_Handle);
  LogStatus(status, DeviceText(status == FT_OK ? "geschlossen!" : "konnte nicht geschlossen werden!"),
            "TCustomD2XX.ReOpenPort");
  // Set even if Close reported an error, so no further call uses this handle.
  m_Open = false;
}

void TCustomD2XX::SetDevice(uint32_t Value) {
  // One number serves two purposes: 3 selects the device with index 3, 17 and above are taken as a
  // location.
  if (Value <= 16)
    SetDeviceIndex(static_cast<int>(Value));
  else
    SetDeviceLocation(Value);
}

void TCustomD2XX::SetDeviceOpenMethod(TFTOpenMethod Value) {
  if (Value == m_DeviceOpenMethod)
    return;
  m_DeviceOpenMethod = Value;
  ReOpenPort(m_Open);
}

// Setting a device field also selects the matching open method: a new serial number makes the port
// open by serial number from then on. An equal value changes nothing, the open method included.
#define QX_D2XX_DEVICE_SETTER(Name, Type, Member, Method)                                                    \
  void TCustomD2XX::Set##Name(Type Value) {                                                                  \
    if (Value == Member)                                                                                     \
      return;                                                                                                \
    Member = Value;                                                                                          \
    m_DeviceOpenMethod = TFTOpenMethod::Method;                                                              \
    ReOpenPort(m_Open);                                                                                      \
  }
QX_D2XX_DEVICE_SETTER(DeviceIndex, int, m_DeviceIndex, omDeviceIndex)
QX_D2XX_DEVICE_SETTER(DeviceSerial, const QByteArray &, m_DeviceSerial, omDeviceSerial)
QX_D2XX_DEVICE_SETTER(DeviceDescription, const QByteArray &, m_DeviceDescription, omDeviceDescription)
QX_D2XX_DEVICE_SETTER(DeviceLocation, uint32_t, m_DeviceLocation, omDeviceLocation)
#undef QX_D2XX_DEVICE_SETTER

#define QX_D2XX_LINE_SETTER(Name, Type, Member, Apply)                                                       \
  void TCustomD2XX::Set##Name(Type Value) {                                                                  \
    Member = Value;                                                                                          \
    Apply();                                                                                                 \
  }
QX_D2XX_LINE_SETTER(Baudrate, TFTBaudrate, m_Baudrate, ApplyBaudrate)
QX_D2XX_LINE_SETTER(Parity, TFTParity, m_Parity, ApplyDataCharacteristics)
QX_D2XX_LINE_SETTER(DataBits, TFTDataBits, m_DataBits, ApplyDataCharacteristics)
QX_D2XX_LINE_SETTER(StopBits, TFTStopBits, m_StopBits, ApplyDataCharacteristics)
QX_D2XX_LINE_SETTER(FlowControl, TFTFlowControl, m_FlowControl, ApplyFlowControl)
#undef QX_D2XX_LINE_SETTER

void TCustomD2XX::ApplyBaudrate() {
  // On a closed port the setter just stores the value; OpenDevice applies it later. The other two
  // Apply methods work alike.
  if (m_Open)
    m_Api->SetBaudRate(m_Handle, BaudrateValue(m_Baudrate));
}

void TCustomD2XX::ApplyDataCharacteristics() {
  // The driver takes data bits, stop bits and parity in one call, so each of their setters sends
  // all three. Stop bits and parity go out as the enumerators' numbers, which must therefore be
  // the driver's own.
  if (m_Open)
    m_Api->SetDataCharacteristics(m_Handle, m_DataBits == TFTDataBits::d7bit ? 7 : 8,
                                  static_cast<uint8_t>(m_StopBits), static_cast<uint8_t>(m_Parity));
}

void TCustomD2XX::ApplyFlowControl() {
  if (m_Open)
    m_Api->SetFlowControl(m_Handle, FlowControls[static_cast<int>(m_FlowControl)], XonChar, XoffChar);
}

int TCustomD2XX::GetRxWaiting() const {
  uint32_t count = 0;
  // A closed port and a failed query both give 0, so 0 does not prove that the line is quiet.
  return m_Open && m_Api->GetQueueStatus(m_Handle, count) == FT_OK ? static_cast<int>(count) : 0;
}

int TCustomD2XX::GetTxWaiting() const {
  uint32_t rx = 0, tx = 0, events = 0;
  return m_Open && m_Api->GetStatus(m_Handle, rx, tx, events) == FT_OK ? static_cast<int>(tx) : 0;
}

// Returns how many bytes were read, 1 or 0; Byte is left untouched with 0. Looking at the queue
// first keeps the read from waiting for a byte that has not arrived.
int TCustomD2XX::ReadChar(uint8_t &Byte) {
  if (!m_Open || GetRxWaiting() <= 0)
    return 0;
  QByteArray data;
  const FT_STATUS status = m_Api->Read(m_Handle, data, 1);
  if (status != FT_OK) {
    LogStatus(status, QStringLiteral("Daten konnten nicht empfangen werden!"), "TCustomD2XX.ReadChar");
    return 0;
  }
  if (data.isEmpty())
    return 0;
  Byte = static_cast<uint8_t>(data[0]);
  return 1;
}

void TCustomD2XX::Write(const QByteArray &Text) {
  if (m_Handle == 0 || !m_Open)
    return;
  // Without buffering, earlier bytes must have left the transmit queue before new ones are added.
  // GetTxWaiting gives 0 on a failed query too, which ends the wait; after the time limit the data
  // is written all the same.
  if (!m_EnableBuffer) {
    // Bounded: a device that stops taking bytes does not hold the program.
    const uint64_t start = Clock().TickCount();
    while (GetTxWaiting() > 0 && !TimeElapsed(start, 10000))
      Clock().Sleep(1);
  }
  uint32_t written = 0;
  const FT_STATUS status = m_Api->Write(m_Handle, Text, written);
  if (status != FT_OK)
    LogStatus(status, QStringLiteral("Daten konnten nicht gesendet werden!"), "TCustomD2XX.WriteChar");
}

void TCustomD2XX::LogError(uint32_t Code, const QString &Message, const QString &Context) const {
  const QString text = Context + QStringLiteral(" - ") + Message;
  // Code 0 marks a plain message, so LogStatus can report successes such as "geöffnet!" by the
  // same route as errors.
  if (Code != 0)
    GetDebugLog().SendError(Format("%s (%d)", {text, Code}));
  else
    GetDebugLog().Send(text);
}

void TCustomD2XX::LogStatus(FT_STATUS status, const QString &message, const char *context) const {
  // Only a missing driver brings a further reason, which is appended to the message when it is not
  // empty.
  const QString reason = status == FT_DRIVER_MISSING ? m_Api->DriverError() : QString();
  LogError(status, reason.isEmpty() ? message : message + QStringLiteral(": ") + reason,
           QString::fromLatin1(context));
}

// The exclusive or finds the lines that differ: with 0x30 stored and 0x10 arriving, 0x20 has
// changed and cisDSR is reported as off.
void TCustomD2XX::ModemStatusChanged(uint32_t modemStatus) {
  const uint32_t changed = (modemStatus ^ m_ModemLines) & 0xF0;
  // Stored before the handlers run, so a status that arrives while one is active is compared with
  // the new state.
  m_ModemLines = modemStatus & 0xF0;
  // The handler is copied before each call, so it can replace or clear the event while it runs.
  for (const auto &line : ModemLines)
    if (changed & line.Bit)
      if (const TD2XXSignalChangeEvent handler = m_OnSignalChange)
        handler(this, line.Signal, (modemStatus & line.Bit) != 0);
}

// --- event thread

TD2XXEventThread::TD2XXEventThread(TCustomD2XX &owner, std::shared_ptr<IFtdiApi> api, FT_HANDLE handle,
                                   TRxMessageAssembler assembler, TRxModes mode, bool readMessages)
    : TQXThread(true), m_Owner(owner), m_Api(std::move(api)), m_Handle(handle), m_Assembler(assembler),
      m_ReadMessages(readMessages), m_RaiseRxData(mode == TRxModes::rxNormal) {}

TD2XXEventThread::~TD2XXEventThread() {
  // CloseDevice has normally called Shutdown already, so Shutdown must bear a second call.
  Shutdown();
}

// The order matters: the flag ends the loop, stopping the hand-over releases a call that is still
// pending, and then the thread is awaited. Awaiting it first could block both sides if the thread
// were waiting for the caller to take an event.
void TD2XXEventThread::Shutdown() {
  Terminate();
  m_HandOver.Stop();
  WaitFor();
}

void TD2XXEventThread::Execute() {
  GetDebugLog().Send(QStringLiteral("Enter TD2XXEventThread.Execute"));
  auto lastFailure = std::chrono::steady_clock::time_point();
  while (!Terminated() && !m_HandOver.Stopping()) {
    bool signalled = false;
    const FT_STATUS waited =
        m_Api->WaitForEvent(m_Handle, FT_EVENT_RXCHAR | FT_EVENT_MODEM_STATUS, PassMs, signalled);
    // Shutdown may have come during the wait; the device is then not asked again.
    if (Terminated() || m_HandOver.Stopping())
      break;
    uint32_t rx = 0, tx = 0, events = 0;
    // The status is fetched whether or not the wait was signalled, so bytes already queued are
    // noticed after a timeout too. A failed wait skips the query and keeps its own status.
    const FT_STATUS status = waited == FT_OK ? m_Api->GetStatus(m_Handle, rx, tx, events) : waited;
    if (status != FT_OK) {
      const auto now = std::chrono::steady_clock::now();
      // Limits the log to one entry per second while a device, for instance an unplugged one,
      // keeps failing.
      if (now - lastFailure >= std::chrono::seconds(1)) {
        lastFailure = now;
        GetDebugLog().SendError(QStringLiteral("Events konnten nicht überwacht werden (2)!"));
      }
      // A device that fails at once is not asked again before the next pass.
      std::this_thread::sleep_for(std::chrono::milliseconds(PassMs));
      continue;
    }
    if (events & FT_EVENT_MODEM_STATUS) {
      uint32_t modem = 0;
      if (m_Api->GetModemStatus(m_Handle, modem) == FT_OK)
        m_HandOver.Run([this, modem] { m_Owner.ModemStatusChanged(modem); });
    }
    // Waiting bytes count even without a receive event, so data whose event was missed is picked
    // up in the next pass.
    if (!(events & FT_EVENT_RXCHAR) && rx == 0)
      continue;
    // In message mode the thread takes the bytes from the driver itself. Otherwise it merely
    // announces them and they stay queued for ReadChar, so the event comes again on later passes
    // until someone reads them.
    if (m_ReadMessages) {
      ReadMessages();
    } else if (m_RaiseRxData && rx > 0) {
      // The main thread may have read the bytes meanwhile (a command's answer):
      // an event with nothing waiting is no event.
      m_HandOver.Run([this] {
        if (m_Owner.GetRxWaiting() <= 0)
          return;
        if (const TD2XXNotifyEvent handler = m_Owner.m_OnRxData)
          handler(&m_Owner);
      });
    }
  }
  GetDebugLog().Send(QStringLiteral("Exit TD2XXEventThread.Execute"));
}

// Takes everything waiting in one read, which may complete no message, one or several. The
// beginning of an unfinished message stays in m_Assembler, and the next read goes on from there.
void TD2XXEventThread::ReadMessages() {
  uint32_t count = 0;
  QByteArray data;
  if (m_Api->GetQueueStatus(m_Handle, count) != FT_OK || count == 0 ||
      m_Api->Read(m_Handle, data, count) != FT_OK)
    return;
  // Each finished message is copied into the hand-over, because the assembler goes on with the
  // bytes that follow.
  for (const char byte : data)
    if (m_Assembler.Add(byte))
      m_HandOver.Run([this, message = m_Assembler.Message()] {
        if (const TD2XXMessageEvent handler = m_Owner.m_OnMessage)
          handler(&m_Owner, message);
      });
}
