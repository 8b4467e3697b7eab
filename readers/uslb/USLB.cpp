/*
 * Drives a card terminal over a serial port or a D2XX device, and searches for such terminals. The
 * reader owns one protocol object, which asks the reader for the channel of the chosen interface;
 * the transport behind it is built on first use. Codes from card reads, writes and PIN commands
 * are reduced to success or one failure value. Settings copy the connection data out of the reader
 * and back, so that building the reader list can try other lines and then restore the first.
 * Availability is cached until cleared, as the probing code does before it tries a line.
 */
#include "readers/uslb/USLB.h"

#include "cards/model/CardStreamIO.h"
#include "cards/model/SmartCardErrors.h"
#include "library/core/QXAppIdentity.h"
#include "library/core/QXFormat.h"
#include "library/core/QXRegistry.h"
#include "library/core/QXResourceString.h"

#include <QBuffer>

namespace {

QX_RESOURCESTRING(SNoReader, "USLB", "ohne");
QX_RESOURCESTRING(SUnknownReader, "USLB", "unbekannt");
QX_RESOURCESTRING(SUSLBName, "USLB", "USLB (COM%d)");
QX_RESOURCESTRING(SUniReaderSerialName, "USLB", "UniReader (COM%d)");
QX_RESOURCESTRING(SUniReaderD2XXName, "USLB", "UniReader (%s)");
QX_RESOURCESTRING(SManufacturer, "USLB", "MALTOREN AG");
// The placeholders are numbered: argument 0 is the interface name and argument 1 the port text, in
// the order in which TUSLBSettings::GetText passes them.
QX_RESOURCESTRING(SSettingsText, "USLB", "Schnittstelle: %0:s\r\nPort: %1:s\r\n");
QX_RESOURCESTRING(SSerialPortText, "USLB", "COM%d / %d Baud");
QX_RESOURCESTRING(SUnknownInterfacePort, "USLB", "AI ?");
QX_RESOURCESTRING(SInterfaceSerial, "USLB", "Seriell (RS232)");
QX_RESOURCESTRING(SInterfaceVCP, "USLB", "USB (VCP)");
QX_RESOURCESTRING(SInterfaceD2XX, "USLB", "USB (D2XX)");

using enum TSmartCardType;

constexpr quint8 IfSerial = TUSLBProtocol::InterfaceSerial;
constexpr quint8 IfD2XX = TUSLBProtocol::InterfaceD2XX;
constexpr int MaxPort = TCustomSerial::MaxPort;
// A new serial transport starts at this rate. The rate also tells the terminals apart: on the
// serial interface ReaderKind takes FastBaud for a UniReader and any other rate for a USLB.
constexpr int SlowBaud = 4800;
constexpr int FirstSerialPort = 2;
constexpr int FastBaud = 19200;
// Every card operation reports this for any failure; the terminal's code stays in the reader.
constexpr quint8 CardOperationFailed = 19;
// The Kind values are the answers of ReaderKind. IsAvailable accepts the last three; KindNone and
// KindOther count as no usable reader.
constexpr quint8 KindNone = 0;
constexpr quint8 KindOther = 1;
constexpr quint8 KindUSLB = 2;
constexpr quint8 KindUniReaderSerial = 3;
constexpr quint8 KindUniReaderD2XX = 4;
constexpr quint8 TypeUniReader = 189;
constexpr quint8 TypeUSLB = 93;

// The device key of a D2XX terminal, by its open method.
QString DeviceKey(TFTOpenMethod Method, int Index, const QByteArray &SerialNumber,
                  const QByteArray &Description, uint32_t Location) {
  // The location is written in hexadecimal, so 33 gives "LocID 21". A value outside the
  // enumeration matches no case and reaches the return below the switch.
  switch (Method) {
  case TFTOpenMethod::omDeviceIndex:
    return Format("Index %0:d", {Index});
  case TFTOpenMethod::omDeviceSerial:
    return Format("Serial %0:s", {QString::fromLatin1(SerialNumber)});
  case TFTOpenMethod::omDeviceDescription:
    return Format("Desc %0:s", {QString::fromLatin1(Description)});
  case TFTOpenMethod::omDeviceLocation:
    return Format("LocID %0:x", {Location});
  }
  return QStringLiteral("DOM ?");
}

QString D2XXDeviceKey(const TD2XX &d2xx) {
  return DeviceKey(d2xx.DeviceOpenMethod(), d2xx.DeviceIndex(), d2xx.DeviceSerial(), d2xx.DeviceDescription(),
                   d2xx.DeviceLocation());
}

// The stream holds the value as an unsigned word; the cast brings negative numbers back, so
// 0xFFFFFFFF reads as -1.
qint32 ReadStreamInt32(QIODevice &Stream) {
  return qint32(ReadStreamUInt32(Stream));
}

// Reads the layout of WriteStreamString: a 32-bit byte count, then that many bytes with no
// terminator. The sign is checked before the count is used as a length; a count of 0 passes.
QByteArray ReadStreamString(QIODevice &Stream) {
  const qint32 length = ReadStreamInt32(Stream);
  if (length < 0)
    throw ESmartCardError(QStringLiteral("Negative string length in the reader settings"));
  return ReadStreamBytes(Stream, length);
}

void WriteStreamString(QIODevice &Stream, const QByteArray &Text) {
  WriteStreamUInt32(Stream, quint32(Text.size()));
  WriteStreamBytes(Stream, Text);
}

// Remembers whether the connection is open and restores that state on leaving.
class TConnectionState {
public:
  explicit TConnectionState(TCustomUSLB &Reader) : m_Reader(Reader), m_WasOpen(Reader.GetActive()) {}
  // A destructor must not let an exception out, so a failed restore is only logged. It switches
  // the protocol directly instead of calling the reader's SetActive, which would ask for the
  // reader information again and overwrite the reader's error.
  ~TConnectionState() {
    try {
      if (m_Reader.GetActive() != m_WasOpen)
        m_Reader.Protocol().SetActive(m_WasOpen);
    } catch (const std::exception &error) {
      m_Reader.GetDebugLog().SendError(QString::fromUtf8(error.what()));
    }
  }
  TConnectionState(const TConnectionState &) = delete;
  TConnectionState &operator=(const TConnectionState &) = delete;
  bool WasOpen() const { return m_WasOpen; }

private:
  TCustomUSLB &m_Reader;
  bool m_WasOpen;
};

} // namespace

// --- the protocol on the reader's transports, created on first use

class TCustomUSLB::TProtocol final : public TUSLBProtocol {
public:
  explicit TProtocol(TCustomUSLB &Reader) : m_Reader(Reader) {}

protected:
  IUSLBChannel *ChannelFor(quint8 selector) override {
    // Calling the accessor builds the transport and its channel together, so the pointer returned
    // next is set. Any selector other than IfSerial gets the D2XX channel. Both channels stay
    // owned by the reader.
    if (selector == IfSerial) {
      m_Reader.Serial();
      return m_Reader.m_SerialChannel.get();
    }
    m_Reader.D2XX();
    return m_Reader.m_D2XXChannel.get();
  }

private:
  TCustomUSLB &m_Reader;
};

// --- TUSLBSettings

QString TUSLBSettings::GetText() const {
  QString port;
  // The port text comes from these settings alone: port 2 at 4800 gives "COM2 / 4800 Baud".
  switch (Interface) {
  case IfSerial:
    port = Format(SSerialPortText.Load(), {int(Port), Baudrate});
    break;
  case IfD2XX:
    port = DeviceKey(OpenMethod, DeviceIndex, DeviceSerial, DeviceDescription, uint32_t(DeviceLocation));
    break;
  default:
    port = SUnknownInterfacePort.Load();
    break;
  }
  QString name = QStringLiteral("?");
  // The interface name depends on the terminal the attached reader knows at the moment, not on the
  // Interface field. Without a USLB reader it stays "?", and with one whose kind is none or other
  // it is empty.
  if (auto *reader = dynamic_cast<TCustomUSLB *>(GetReader())) {
    switch (reader->ReaderKind()) {
    case KindUSLB:
      name = SInterfaceSerial.Load();
      break;
    case KindUniReaderSerial:
      name = SInterfaceVCP.Load();
      break;
    case KindUniReaderD2XX:
      name = SInterfaceD2XX.Load();
      break;
    default:
      name.clear();
      break;
    }
  }
  return Format(SSettingsText.Load(), {name, port});
}

// The first byte selects what follows, in the order SaveToStream writes it. Only the fields of
// that interface are read; the others keep the values they had, and an unknown interface byte
// reads nothing more.
void TUSLBSettings::LoadFromStream(QIODevice &Stream) {
  Interface = ReadStreamByte(Stream);
  if (Interface == IfSerial) {
    Port = ReadStreamByte(Stream);
    Baudrate = ReadStreamInt32(Stream);
  } else if (Interface == IfD2XX) {
    Reserved = ReadStreamInt32(Stream);
    // A stream may end after the reserved word. The open method and device fields then stay as
    // they were.
    if (Stream.bytesAvailable() <= 0)
      return;
    const quint8 method = ReadStreamByte(Stream);
    // Checked before the cast, so that OpenMethod does not take a number for which the switch
    // below and the one in SaveToStream have no case.
    if (method > quint8(TFTOpenMethod::omDeviceLocation))
      throw ESmartCardError(QStringLiteral("Unknown open method %1 in the reader settings").arg(method));
    OpenMethod = TFTOpenMethod(method);
    switch (OpenMethod) {
    case TFTOpenMethod::omDeviceIndex:
      DeviceIndex = ReadStreamInt32(Stream);
      break;
    case TFTOpenMethod::omDeviceSerial:
      DeviceSerial = ReadStreamString(Stream);
      break;
    case TFTOpenMethod::omDeviceDescription:
      DeviceDescription = ReadStreamString(Stream);
      break;
    case TFTOpenMethod::omDeviceLocation:
      DeviceLocation = ReadStreamInt32(Stream);
      break;
    }
  }
}

void TUSLBSettings::SaveToStream(QIODevice &Stream) const {
  TCardReaderSettings::SaveToStream(Stream);
  WriteStreamByte(Stream, Interface);
  if (Interface == IfSerial) {
    WriteStreamByte(Stream, Port);
    WriteStreamUInt32(Stream, quint32(Baudrate));
  } else if (Interface == IfD2XX) {
    // This zero fills the place that LoadFromStream reads into Reserved; leaving it out would
    // shift the open method and all that follows.
    WriteStreamUInt32(Stream, 0);
    // With one device attached its index names it, however it was opened.
    auto *reader = dynamic_cast<TCustomUSLB *>(GetReader());
    const bool single = reader && reader->m_D2XX && reader->m_D2XX->DeviceList().size() == 1;
    // The method written decides which one field follows, so the switch goes by this local value
    // and not by OpenMethod. With a single device attached, settings opened by serial number are
    // stored as an index.
    const TFTOpenMethod method = single ? TFTOpenMethod::omDeviceIndex : OpenMethod;
    WriteStreamByte(Stream, quint8(method));
    switch (method) {
    case TFTOpenMethod::omDeviceIndex:
      WriteStreamUInt32(Stream, quint32(DeviceIndex));
      break;
    case TFTOpenMethod::omDeviceSerial:
      WriteStreamString(Stream, DeviceSerial);
      break;
    case TFTOpenMethod::omDeviceDescription:
      WriteStreamString(Stream, DeviceDescription);
      break;
    case TFTOpenMethod::omDeviceLocation:
      WriteStreamUInt32(Stream, quint32(DeviceLocation));
      break;
    }
  }
}

bool TUSLBSettings::Equals(const TCardReaderSettings *Other) const {
  const auto *other = dynamic_cast<const TUSLBSettings *>(Other);
  if (!other || other->Interface != Interface)
    return false;
  // Only the fields that the interface uses are compared: two serial settings with the same port
  // and rate are equal even if their device fields differ. Interfaces other than these two are
  // equal by their selector alone.
  if (Interface == IfSerial)
    return other->Port == Port && other->Baudrate == Baudrate;
  if (Interface != IfD2XX)
    return true;
  switch (other->OpenMethod) {
  case TFTOpenMethod::omDeviceIndex:
    return OpenMethod == TFTOpenMethod::omDeviceIndex && other->DeviceIndex == DeviceIndex;
  case TFTOpenMethod::omDeviceSerial:
    return other->DeviceSerial == DeviceSerial;
  case TFTOpenMethod::omDeviceDescription:
    return other->DeviceDescription == DeviceDescription;
  case TFTOpenMethod::omDeviceLocation:
    return other->DeviceLocation == DeviceLocation;
  }
  return false;
}

void TUSLBSettings::Assign(const TQXPersistentBase *Source) {
  // Two sources are understood: other settings, copied field by field, and a reader, from which
  // the present connection data is taken. Anything else is left to the base class.
  if (const auto *settings = dynamic_cast<const TUSLBSettings *>(Source)) {
    Interface = settings->Interface;
    Reserved = settings->Reserved;
    Baudrate = settings->Baudrate;
    Port = settings->Port;
    OpenMethod = settings->OpenMethod;
    DeviceIndex = settings->DeviceIndex;
    DeviceSerial = settings->DeviceSerial;
    DeviceDescription = settings->DeviceDescription;
    DeviceLocation = settings->DeviceLocation;
  } else if (const auto *constReader = dynamic_cast<const TCustomUSLB *>(Source)) {
    // A transport not created yet has its first settings: reading them touches no port.
    Interface = constReader->InterfaceSelector();
    // The member is read directly because the accessor Serial() would create the transport. The
    // fallback values match what Serial() sets up, port 2 at 4800, so the result is the same
    // whether or not it exists yet.
    const TSerial *serial = constReader->m_Serial.get();
    Port = quint8(serial ? serial->Port() : FirstSerialPort);
    Baudrate = serial ? serial->Baudrate() : SlowBaud;
    const TD2XX *d2xx = constReader->m_D2XX.get();
    OpenMethod = d2xx ? d2xx->DeviceOpenMethod() : TFTOpenMethod::omDeviceIndex;
    DeviceIndex = d2xx ? d2xx->DeviceIndex() : 0;
    DeviceSerial = d2xx ? d2xx->DeviceSerial() : QByteArray();
    DeviceDescription = d2xx ? d2xx->DeviceDescription() : QByteArray();
    DeviceLocation = d2xx ? qint32(d2xx->DeviceLocation()) : 0;
  } else {
    TCardReaderSettings::Assign(Source);
  }
}

void TUSLBSettings::AssignTo(TQXPersistentBase *Dest) const {
  auto *reader = dynamic_cast<TCustomUSLB *>(Dest);
  if (!reader) {
    TCardReaderSettings::AssignTo(Dest);
    return;
  }
  // The interface is switched first, which closes the transport left behind, and the cached
  // availability is dropped because it belonged to the former line. After that only the fields of
  // the chosen interface are applied; the other transport keeps its own settings.
  reader->SetInterfaceSelector(Interface);
  reader->ClearAvailability();
  if (Interface == IfSerial) {
    reader->Serial().SetPort(Port);
    reader->Serial().SetBaudrate(Baudrate);
  } else if (Interface == IfD2XX) {
    TD2XX &d2xx = reader->D2XX();
    d2xx.SetDeviceOpenMethod(OpenMethod);
    // Only the field that the open method uses is handed over, so a stale serial number or
    // location in these settings does not reach the device.
    switch (OpenMethod) {
    case TFTOpenMethod::omDeviceIndex:
      d2xx.SetDeviceIndex(DeviceIndex);
      break;
    case TFTOpenMethod::omDeviceSerial:
      d2xx.SetDeviceSerial(DeviceSerial);
      break;
    case TFTOpenMethod::omDeviceDescription:
      d2xx.SetDeviceDescription(DeviceDescription);
      break;
    case TFTOpenMethod::omDeviceLocation:
      d2xx.SetDeviceLocation(uint32_t(DeviceLocation));
      break;
    }
  }
}

// --- TCustomUSLB: life, properties and transports

TCustomUSLB::TCustomUSLB(std::shared_ptr<ISerialPortList> Ports, std::shared_ptr<ftdi::IFtdiApi> Ftdi)
    : m_Ports(std::move(Ports)), m_Ftdi(std::move(Ftdi)), m_Protocol(std::make_unique<TProtocol>(*this)),
      m_EnableLogging(USLBLogSwitchGiven()) {
  // D2XX is the interface until settings, the registry or a search choose another. The callbacks
  // below capture this reader, so they are valid only as long as it lives, which holds because the
  // reader owns the protocol.
  m_Protocol->SetInterfaceSelector(IfD2XX);
  m_Protocol->OnCardInserted = [this] { DoCardInserted(); };
  m_Protocol->OnCardRemoved = [this] { DoCardRemoved(); };
  m_Protocol->OnProgress = [this](int Total, int Done) { return DoProgress(Total, Done); };
  m_Protocol->OnCard = [this](int State) {
    // The handler is looked up when the event happens, so it may be set later or left empty.
    // Calling a copy keeps it alive even if it replaces or clears OnCard while it runs.
    if (const TCardEvent handler = OnCard)
      handler(this, State);
  };
  m_Protocol->OnComStarted = [this] {
    if (const TNotifyEvent handler = OnComStarted)
      handler(this);
  };
  m_Protocol->OnComEnded = [this] {
    if (const TNotifyEvent handler = OnComEnded)
      handler(this);
  };
}

TCustomUSLB::~TCustomUSLB() {
  // Closing can fail on a line that has gone away. The exception is caught here because one
  // leaving a destructor would end the program.
  try {
    if (GetActive())
      m_Protocol->SetActive(false);
  } catch (const std::exception &error) {
    GetDebugLog().SendError(QString::fromUtf8(error.what()));
  }
  // The list items and the settings were given a pointer to this reader, so they are released
  // while it is still whole.
  m_ReaderList.reset();
  m_Settings.reset();
  // The channels go first: no transport event reaches a freed channel.
  if (m_Serial)
    m_Serial->SetOnRxData({});
  if (m_D2XX)
    m_D2XX->SetOnRxData({});
  m_Serial.reset();
  m_D2XX.reset();
}

TSerial &TCustomUSLB::Serial() {
  // Transport and channel are created in one step, so a set m_Serial means that m_SerialChannel is
  // set too. The line starts as port 2 with 4800 baud, 8 data bits, no parity and 1 stop bit;
  // settings and searches later change port and rate only.
  if (!m_Serial) {
    m_Serial = std::make_unique<TSerial>(nullptr, m_Ports);
    m_Serial->SetPort(FirstSerialPort);
    m_Serial->SetBaudrate(SlowBaud);
    m_Serial->SetParity(paNone);
    m_Serial->SetDataBits(d8bit);
    m_Serial->SetStopBits(st1bit);
    m_Serial->SetFlowMode(fcNone);
    m_Serial->SetCheckParity(true);
    m_Serial->SetRxEventMode(rxNormal);
    m_SerialChannel = std::make_unique<TUSLBSerialChannel>(*m_Serial);
    m_SerialChannel->OnDataReceived = [this] { m_Protocol->HandleCardEvent(); };
  }
  return *m_Serial;
}

TD2XX &TCustomUSLB::D2XX() {
  // Built like the serial transport, but at 19200 baud and for the first device. Received data
  // takes the same path on both: the channel reports it and the protocol handles it as a card
  // event.
  if (!m_D2XX) {
    m_D2XX = std::make_unique<TD2XX>(nullptr, m_Ftdi);
    m_D2XX->SetDeviceIndex(0);
    m_D2XX->SetBaudrate(TFTBaudrate::b19200);
    m_D2XX->SetParity(TFTParity::pNone);
    m_D2XX->SetDataBits(TFTDataBits::d8bit);
    m_D2XX->SetStopBits(TFTStopBits::s1bit);
    m_D2XX->SetFlowControl(TFTFlowControl::fcNone);
    m_D2XX->SetRxEventMode(TRxModes::rxNormal);
    m_D2XXChannel = std::make_unique<TUSLBD2XXChannel>(*m_D2XX);
    m_D2XXChannel->OnDataReceived = [this] { m_Protocol->HandleCardEvent(); };
  }
  return *m_D2XX;
}

void TCustomUSLB::SetInterfaceSelector(quint8 Value) {
  // The old selector is needed to know which transport to close, so it is read before the protocol
  // is switched. Members are tested instead of using the accessors, which would create a transport
  // just to close it. Choosing the same interface again leaves an open line open.
  const quint8 old = InterfaceSelector();
  if (Value == old)
    return;
  // The transport left behind closes: its events would reach the new one's protocol.
  if (old == IfSerial && m_Serial && m_Serial->GetActive())
    m_Serial->SetActive(false);
  if (old == IfD2XX && m_D2XX && m_D2XX->GetActive())
    m_D2XX->SetActive(false);
  m_Protocol->SetInterfaceSelector(Value);
}

quint8 TCustomUSLB::ReaderKind() const {
  // Without a type byte and a firmware number no terminal has identified itself, whatever
  // interface is chosen. Otherwise the interface decides, and on a serial line the rate: 19200
  // means a UniReader, 4800 a USLB.
  const TUSLBReaderInfo &info = m_Protocol->ReaderInfo();
  if (info.TypeByte == 0 || info.Firmware == 0)
    return KindNone;
  switch (InterfaceSelector()) {
  case IfD2XX:
    return KindUniReaderD2XX;
  case IfSerial:
    return m_Serial && m_Serial->Baudrate() == FastBaud ? KindUniReaderSerial : KindUSLB;
  default:
    return KindOther;
  }
}

void TCustomUSLB::SetAllowedInterfaces(TUSLBInterfaces Value) {
  // The stored value is made from both the allowed interfaces and the force flag, so each of the
  // two setters writes it again.
  m_AllowedInterfaces = Value;
  StoreForceSerial();
}

void TCustomUSLB::SetForceSerial(bool Value) {
  m_ForceSerial = Value;
  StoreForceSerial();
}

QString TCustomUSLB::ApplicationName() {
  // Asked for once and then kept; an empty product name is asked for again on the next call.
  if (m_ApplicationName.isEmpty())
    m_ApplicationName = GetProductName();
  return m_ApplicationName;
}

namespace {

QString UniReaderRegKey() {
  return GetAppRegKey(HKEY_CURRENT_USER) + QStringLiteral("\\UniReader");
}

const QString ForceSerialValue = QStringLiteral("ForceSerial");

} // namespace

// Three answers are possible: the stored true or false, or no value when the key or value is
// missing or the registry reports an error. GetReaderList leaves its flags alone in the last case.
std::optional<bool> TCustomUSLB::StoredForceSerial() const {
  try {
    TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (!registry.OpenKeyReadOnly(UniReaderRegKey()) || !registry.ValueExists(ForceSerialValue))
      return std::nullopt;
    return registry.ReadBool(ForceSerialValue);
  } catch (const ERegistryError &error) {
    GetDebugLog().SendError(error.Message());
    return std::nullopt;
  }
}

// Writes true only if serial is both forced and allowed. A registry error is logged and goes no
// further, so the setters that call this still take effect for the running program.
void TCustomUSLB::StoreForceSerial() const {
  try {
    TRegistry registry(KEY_ALL_ACCESS);
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (registry.OpenKey(UniReaderRegKey(), true))
      registry.WriteBool(ForceSerialValue,
                         m_ForceSerial && m_AllowedInterfaces.testFlag(TUSLBInterface::usliSerial));
  } catch (const ERegistryError &error) {
    GetDebugLog().SendError(error.Message());
  }
}

QString TCustomUSLB::SettingsRegKey() const {
  return GetCompanyRegKey(HKEY_CURRENT_USER) + QStringLiteral("\\USLB") + m_ApplicationName;
}

void TCustomUSLB::ReadRegistrySettings() {
  TRegistry registry(KEY_READ);
  registry.SetRootKey(HKEY_CURRENT_USER);
  const bool open = registry.OpenKeyReadOnly(SettingsRegKey());
  // A missing value, one of another type or out of range reads as missing.
  const auto read = [&](const char *name) -> std::optional<qint32> {
    const QString valueName = QString::fromLatin1(name);
    // If the key could not be opened every value reads as missing, and the lines below fall back
    // to D2XX, location 0 and 4800 baud.
    if (!open || registry.GetDataType(valueName) != rdInteger)
      return std::nullopt;
    return registry.ReadInteger(valueName);
  };
  const qint32 selector = read("Interface").value_or(IfD2XX);
  // Any stored number other than the serial selector becomes D2XX, so an unknown one cannot reach
  // the protocol.
  SetInterfaceSelector(selector == IfSerial ? IfSerial : IfD2XX);
  ClearAvailability();
  D2XX().SetDevice(uint32_t(read("LocationID").value_or(0)));
  Serial().SetBaudrate(read("Baudrate").value_or(SlowBaud));
  // A port outside the range leaves the transport's port as it is, and missing timeouts likewise
  // keep their present values, whereas a missing rate is set back to 4800.
  if (const auto port = read("Port"); port && *port >= 1 && *port <= MaxPort)
    Serial().SetPort(*port);
  if (const auto value = read("ComTimeout"))
    SetComTimeout(*value);
  if (const auto value = read("ComTimeoutRead"))
    SetComTimeoutRead(*value);
  if (const auto value = read("ComTimeoutWrite"))
    SetComTimeoutWrite(*value);
}

// --- names, capabilities, information, settings

QString TCustomUSLB::GetName() {
  // The name follows the terminal that has identified itself, so it is the text for no reader
  // until the reader information has been received, even with a port already chosen.
  switch (ReaderKind()) {
  case KindNone:
    return SNoReader.Load();
  case KindUSLB:
    return Format(SUSLBName.Load(), {Serial().Port()});
  case KindUniReaderSerial:
    return Format(SUniReaderSerialName.Load(), {Serial().Port()});
  case KindUniReaderD2XX:
    return Format(SUniReaderD2XXName.Load(), {D2XXDeviceKey(D2XX())});
  default:
    return SUnknownReader.Load();
  }
}

quint8 TCustomUSLB::GetCapabilities() {
  const TUSLBReaderInfo &info = ReaderInfo();
  constexpr quint8 Basic = CardReaderCapFamily1 | CardReaderCapFamily2 | CardReaderCapFamily8;
  // The USLB gains functions with its firmware: 200110 has the basic set, 200111 to 200351 add the
  // bit 4, and from 200352 on card events are added as well. LastCardStatus relies on the card
  // event bit to decide whether a remembered status may be used.
  switch (info.TypeByte) {
  case TypeUSLB:
    return Basic | (info.Firmware >= 200111 ? 4 : 0) |
           (info.Firmware >= 200352 ? CardReaderCapCardEvents : 0);
  case TypeUniReader:
    return Basic | CardReaderCapFamily4 | CardReaderCapCardEvents;
  default:
    return Basic;
  }
}

void TCustomUSLB::GetInfo(TCardReaderInfo &Info) {
  Info.Manufacturer = SManufacturer.Load();
  // The type byte is padded to three digits, so 93 is shown as "093".
  Info.Hardware = Format("%.3d", {int(ReaderInfo().TypeByte)});
  Info.Firmware = QString::number(ReaderInfo().Firmware);
}

TCardReaderSettings *TCustomUSLB::GetReaderSettings() {
  GetDebugLog().Send(QStringLiteral("GetReaderSettings"));
  // One settings object is created and then refilled on each call. The reader owns it, so a caller
  // must not delete it, and values read through an older pointer change with the next call.
  if (!m_Settings) {
    m_Settings = QXCreate<TUSLBSettings>();
    m_Settings->SetReader(this);
  }
  m_Settings->Assign(this);
  return m_Settings.get();
}

// --- connection and card

bool TCustomUSLB::Lock() {
  return m_Protocol->Lock();
}

bool TCustomUSLB::Unlock() {
  return m_Protocol->Unlock();
}

bool TCustomUSLB::HasError() {
  // Two sources count: the result code of the terminal and the error state kept by the base class.
  // Either alone is enough.
  return ResultCode() != USLB_OK || TCustomQXCardReader::HasError();
}

bool TCustomUSLB::GetActive() {
  return m_Protocol->IsOpen();
}

void TCustomUSLB::SetActive(bool Value) {
  // Taken before the switch, because afterwards a line just opened looks the same as one that was
  // open already.
  const bool opening = Value && !GetActive();
  m_Protocol->SetActive(Value);
  // Name, capabilities and card events follow the terminal on this line.
  if (opening && GetActive() && !m_Protocol->Searching()) {
    TUSLBReaderInfo info;
    if (m_Protocol->GetReaderInfo(info) != USLB_OK)
      m_Protocol->ClearReaderInfo();
  }
  // A line that did not open is a failed activation, not a silent success.
  const bool failed = Value && !GetActive();
  // Closing, or opening with success, also resets the error left by an earlier attempt.
  SetError(&ClassType(), failed ? ResultCode() : USLB_OK);
}

TUSLBCardStatus TCustomUSLB::LastCardStatus() {
  // The remembered status is used only if the terminal reports card changes by itself, no error is
  // pending and the status is not all zero, which is how a cleared one looks. Otherwise a changed
  // card could go unnoticed, so the terminal is asked.
  const TUSLBCardStatus &last = m_Protocol->CardStatus();
  const bool events = EnableEventOnCard() && (GetCapabilities() & CardReaderCapCardEvents);
  if (events && !HasError() && (last.State || last.CardCode || last.Extra))
    return last;
  TUSLBCardStatus status;
  // A failed request gives an empty status, which callers see as no card, and leaves the
  // remembered one unchanged.
  if (m_Protocol->GetStatus(status) != USLB_OK)
    return {};
  m_Protocol->SetCardStatus(status);
  if (status.CardPresent())
    DoCardActive();
  return status;
}

bool TCustomUSLB::GetCardActive() {
  // Card events wait in the message queue for the main thread. Handling them first lets an
  // insertion or removal clear the remembered status before it is read below. The error is tested
  // last because the status request itself may have set it.
  QXApplication()->ProcessMessages();
  return LastCardStatus().CardPresent() && !HasError();
}

TSmartCardType TCustomUSLB::GetSmartCardType() {
  const TUSLBCardStatus status = LastCardStatus();
  return status.CardPresent() ? USLBChipType(status.CardCode) : SCT_UNKNOWN;
}

bool TCustomUSLB::IsAvailable() {
  // The answer is kept until ClearAvailability, so repeated calls do not open the line or send a
  // request.
  if (m_AvailabilityValid)
    return m_Available;
  // Puts the connection back on leaving, so a reader that was closed is closed again after the
  // question.
  TConnectionState state(*this);
  if (!state.WasOpen())
    m_Protocol->SetActive(true);
  // The information names the terminal on this line; another line's is no proof.
  TUSLBReaderInfo info;
  if (!GetActive() || m_Protocol->GetReaderInfo(info) != USLB_OK)
    m_Protocol->ClearReaderInfo();
  // Judged while the line is still open; the state object restores the connection only when the
  // method returns. Both a missing terminal and an unsupported interface make the reader
  // unavailable.
  const quint8 kind = ReaderKind();
  m_Available = kind != KindNone && kind != KindOther;
  m_AvailabilityValid = true;
  return m_Available;
}

void TCustomUSLB::DoCardInserted() {
  // Cleared before the base class is told, so that a handler asking for the card status from there
  // gets a fresh one and not that of the previous card. Removal keeps the same order.
  m_Protocol->ClearCardStatus();
  TCustomQXCardReader::DoCardInserted();
}

void TCustomUSLB::DoCardRemoved() {
  m_Protocol->ClearCardStatus();
  TCustomQXCardReader::DoCardRemoved();
}

// --- card operations

quint8 TCustomUSLB::CardResult(quint8 Code) {
  // Turns the protocol's code into 0 for success or 19 for any failure, without showing a message.
  // The cause can still be read from the reader's result code.
  return CheckResult(Code, false) ? 0 : CardOperationFailed;
}

quint8 TCustomUSLB::ReadData(quint16 Address, int Count, QByteArray &Data) {
  // The protocol is told the chip type before each read or write, since the card may have been
  // changed since the last one. Finding the type may itself send a status request.
  m_Protocol->SetCardType(GetSmartCardType());
  return CardResult(m_Protocol->ReadData(Address, Count, Data));
}

quint8 TCustomUSLB::WriteData(quint16 Address, const QByteArray &Data) {
  m_Protocol->SetCardType(GetSmartCardType());
  return CardResult(m_Protocol->WriteData(Address, Data));
}

quint8 TCustomUSLB::ReadProtection(TProtectionFlags &Flags) {
  return CardResult(m_Protocol->ReadProtection(Flags));
}

quint8 TCustomUSLB::WriteProtection(const TProtectionFlags &Flags) {
  return CardResult(m_Protocol->WriteProtection(Flags));
}

quint8 TCustomUSLB::ReadErrorCounter(quint8 &Counter) {
  return CardResult(m_Protocol->ReadErrorCounter(Counter));
}

quint8 TCustomUSLB::PresentPINBytes(quint8 Kind, quint8 B1, quint8 B2, quint8 B3) {
  // Kinds 0 to 3 go to the terminal; from 4 on the call fails with 19 and nothing is sent, so the
  // result code of the protocol then still belongs to an earlier command.
  if (Kind > 3)
    return CardOperationFailed;
  return CardResult(m_Protocol->PresentPIN(Kind, B1, B2, B3));
}

quint8 TCustomUSLB::ChangePINBytes(quint8 Kind, quint8 B1, quint8 B2, quint8 B3) {
  if (Kind > 3)
    return CardOperationFailed;
  return CardResult(m_Protocol->ChangePIN(Kind, B1, B2, B3));
}

quint8 TCustomUSLB::GetUID(QByteArray &UID) {
  // Reports success with an empty UID, so a caller has to look at the array and not at the result
  // to learn that there is none.
  UID.clear();
  return 0;
}

bool TCustomUSLB::CheckResult(int Code, bool ShowError) {
  if (Code == USLB_OK)
    return true;
  // The message is shown only if the program has a dialog service; the return value is the same
  // with or without it.
  if (ShowError) {
    const quint8 code = quint8(Code);
    if (auto dialogs = DialogService())
      dialogs->MessageBox(USLBResultText(code), QString(), USLBResultDlgType(code), {mbOK}, mbOK);
  }
  return false;
}

// --- probes and search

bool TCustomUSLB::TestCurrent() {
  bool found = false;
  // Marks the protocol as searching for the whole probe. The inner block ends before the mark is
  // taken away, so the connection is put back while it is still set.
  m_Protocol->SetSearching(true);
  {
    TConnectionState state(*this);
    try {
      m_Protocol->SetActive(true);
      TUSLBReaderInfo info;
      quint8 r = m_Protocol->GetReaderInfo(info);
      // Only a timeout earns a second request; any other error code ends the probe.
      if (r != USLB_OK && m_Protocol->TimedOut())
        r = m_Protocol->GetReaderInfo(info);
      found = r == USLB_OK;
    } catch (const EUSLBError &error) {
      GetDebugLog().SendError(QString::fromUtf8(error.what()));
    }
  }
  m_Protocol->SetSearching(false);
  return found;
}

bool TCustomUSLB::TestSerialPort(int Port, int Baud) {
  // The range is tested before the port number is used as an index. A port that is not free is
  // passed over without being opened.
  if (Port < 1 || Port > MaxPort || !Serial().GetFreePorts()[Port])
    return false;
  int baud = Baud == SlowBaud ? SlowBaud : FastBaud;
  SetInterfaceSelector(IfSerial);
  ClearAvailability();
  // Tries the given rate and then the other one: 4800 is followed by 19200, and any rate other
  // than 4800 starts at 19200. On success port and rate stay set, which is how the caller gets to
  // know them.
  for (int attempt = 0; attempt < 2 && !QXApplication()->IsTerminating(); ++attempt) {
    Serial().SetPort(Port);
    Serial().SetBaudrate(baud);
    if (TestCurrent())
      return true;
    baud = baud == SlowBaud ? FastBaud : SlowBaud;
  }
  return false;
}

bool TCustomUSLB::SearchD2XX(bool ByLocation) {
  SetInterfaceSelector(IfD2XX);
  TD2XX &d2xx = D2XX();
  const int count = d2xx.GetDeviceCount();
  // Devices with another ID are skipped without being opened. The application may be closing while
  // the probes run, so that is tested before each device.
  for (int index = 0; index < count && !QXApplication()->IsTerminating(); ++index) {
    const ftdi::TDeviceInfo info = d2xx.GetDeviceInfo(index);
    if (info.ID != USLBDeviceID)
      continue;
    ClearAvailability();
    if (ByLocation) {
      d2xx.SetDeviceLocation(info.LocId);
    } else {
      d2xx.SetDeviceOpenMethod(TFTOpenMethod::omDeviceIndex);
      d2xx.SetDeviceIndex(index);
    }
    if (TestCurrent()) {
      // The two uses differ here. By location, the first terminal that answers ends the search and
      // stays selected. By index, each one is added to the list and the method returns false at
      // the end even if some were found; m_ReaderList must exist by then.
      if (!ByLocation)
        AddCurrentToList();
      else
        return true;
    }
  }
  return false;
}

bool TCustomUSLB::SearchFtdiSerialPorts() {
  SetInterfaceSelector(IfSerial);
  // The converter data is read once for all ports. Only a converter whose product name contains
  // "UniReader" is probed, which spares other devices on the bus, and the fast rate is tried
  // first.
  const TCustomSerial::TFTDIPorts ports = Serial().GetFTDIPorts();
  for (int port = 1; port <= MaxPort && !QXApplication()->IsTerminating(); ++port) {
    QXApplication()->ProcessMessages();
    if (ports[port].FTDI && ports[port].Product.contains(QStringLiteral("UniReader")) &&
        TestSerialPort(port, FastBaud))
      return true;
  }
  return false;
}

bool TCustomUSLB::AutoSearch() {
  const TQXDebugLog log = GetDebugLog();
  log.EnterMethod(QStringLiteral("AutoSearch"));
  // Its destructor writes the closing log entry on each of the returns below. It is declared after
  // the log it refers to and is therefore destroyed before it.
  struct TExit {
    const TQXDebugLog &Log;
    ~TExit() { Log.ExitMethod(QStringLiteral("AutoSearch")); }
  } exit{log};

  TUSLBReaderInfo info;
  // An open terminal that still answers is kept, and the stored settings are not read.
  if (GetActive() && m_Protocol->GetReaderInfo(info) == USLB_OK && !m_Protocol->TimedOut())
    return true;
  // From here the lines go from likely to costly: the stored one, the D2XX devices, serial ports
  // with a matching converter, and at last each serial port. The first hit ends the search and
  // stays selected.
  ReadRegistrySettings();
  if (TestCurrent())
    return true;
  if (m_AllowedInterfaces.testFlag(TUSLBInterface::usliD2XX) && SearchD2XX(true))
    return true;
  if (!m_AllowedInterfaces.testFlag(TUSLBInterface::usliSerial))
    return false;
  if (SearchFtdiSerialPorts())
    return true;
  SetInterfaceSelector(IfSerial);
  m_Protocol->SetActive(false);
  // The slow rate comes first here, but TestSerialPort also tries the fast one, so a port may cost
  // two probes.
  for (int port = 1; port <= MaxPort && !QXApplication()->IsTerminating(); ++port)
    if (TestSerialPort(port, SlowBaud))
      return true;
  return false;
}

void TCustomUSLB::AddCurrentToList() {
  // The item is filled from the reader's present state, so the line to be listed must be selected
  // before the call. The list must exist; release() passes the item on to it.
  auto item = QXCreate<TCardReaderItem>();
  item->SetOwner(this);
  item->AssignFrom(*this);
  m_ReaderList->Add(item.release());
}

TCardReaderList *TCustomUSLB::GetReaderList() {
  // The search runs once; later calls return the same list, which the reader owns.
  if (m_ReaderList)
    return m_ReaderList.get();
  GetDebugLog().Send(QStringLiteral("Reader list not created yet"));
  m_ReaderList = std::make_unique<TCardReaderList>();

  if (const std::optional<bool> stored = StoredForceSerial()) {
    // The stored flag can switch forcing on but not off. The order matters if serial was not
    // allowed: the first setter then stores false, and only the second, which allows serial,
    // stores true again.
    SetForceSerial(m_ForceSerial || *stored);
    if (m_ForceSerial)
      SetAllowedInterfaces(m_AllowedInterfaces | TUSLBInterface::usliSerial);
  }

  TUSLBSettings kept;
  // Copies the connection data before the search changes interface, port and device. The open
  // state is not part of the settings and is kept separately below.
  kept.Assign(this);
  const bool acoustic = GetAcousticEvents();
  SetAcousticEvents(false);
  const bool active = GetActive();
  Deactivate();

  if (m_AllowedInterfaces.testFlag(TUSLBInterface::usliD2XX))
    SearchD2XX(false);
  // Serial ports are slow to probe, so they are tried only if no D2XX terminal was found or if the
  // serial or full search is forced, and only if serial is allowed.
  if ((m_ReaderList->Count() == 0 || m_ForceSerial || m_ForceFullSearch) &&
      m_AllowedInterfaces.testFlag(TUSLBInterface::usliSerial)) {
    SetInterfaceSelector(IfSerial);
    const TCustomSerial::TFTDIPorts ftdiPorts = Serial().GetFTDIPorts();
    for (int port = 1; port <= MaxPort && !QXApplication()->IsTerminating(); ++port) {
      // FTDI ports start at the fast rate of the UniReader and the others at the slow one, so the
      // likely rate is tried first.
      if (!TestSerialPort(port, ftdiPorts[port].FTDI ? FastBaud : SlowBaud))
        continue;
      // The probe has closed the line again, because it was closed before; it is opened here so
      // that the item is filled while the terminal is connected.
      Activate();
      AddCurrentToList();
      Deactivate();
      // One serial terminal is enough unless a full search was asked for.
      if (!m_ForceFullSearch)
        break;
    }
  }

  // The former line must be selected before it is opened again. The sounds come back only after
  // that, so neither the probes nor this opening are heard, and the availability is cleared
  // because the probes have changed it.
  Assign(&kept);
  if (active)
    Activate();
  SetAcousticEvents(acoustic);
  ClearAvailability();
  return m_ReaderList.get();
}
