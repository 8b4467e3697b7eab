#pragma once

// The reader for USLB and UniReader card terminals on a serial line or an FTDI
// USB device: the reader interface over the terminal protocol, the search for
// terminals (stored settings, FTDI devices, FTDI serial converters, serial
// ports 1 to 19 at two baud rates) and the settings that name one terminal.
#include "readers/facade/QXSmartCardReader.h"
#include "readers/transport/D2XX.h"
#include "readers/transport/Serial3.h"
#include "readers/uslb/USLBChannels.h"
#include "readers/uslb/USLBProtocol.h"

#include <QFlags>

#include <memory>
#include <optional>

class TCustomUSLB;

enum class TUSLBInterface { usliSerial = 1, usliD2XX = 2 };
Q_DECLARE_FLAGS(TUSLBInterfaces, TUSLBInterface)
Q_DECLARE_OPERATORS_FOR_FLAGS(TUSLBInterfaces)

// Sender, State = T * 65536 + A2 * 256 + A1 of the event frame.
using TCardEvent = std::function<void(TObject *Sender, int State)>;

// The FTDI device of the terminals: vendor in the high word, product in the low word.
inline constexpr uint32_t USLBDeviceID = 0x0403C9C8;

// The terminal that a reader was set to: a serial port and baud rate, or an
// FTDI device by index, serial number, description or location.
class TUSLBSettings : public TCardReaderSettings {
  QX_DECLARE_CLASS(TUSLBSettings, TCardReaderSettings)
public:
  quint8 Interface = TUSLBProtocol::InterfaceD2XX;
  qint32 Reserved = 0;
  qint32 Baudrate = 0;
  quint8 Port = 1;
  TFTOpenMethod OpenMethod = TFTOpenMethod::omDeviceIndex;
  qint32 DeviceIndex = 0;
  QByteArray DeviceSerial;
  QByteArray DeviceDescription;
  qint32 DeviceLocation = 0;

  // "Schnittstelle: <interface>\r\nPort: <port or device>\r\n"
  QString GetText() const override;
  // An open method other than the four raises ESmartCardError.
  void LoadFromStream(QIODevice &Stream) override;
  bool Equals(const TCardReaderSettings *Other) const override;
  void SaveToStream(QIODevice &Stream) const override;
  // From a TUSLBSettings (all fields) or a TCustomUSLB (its current device).
  void Assign(const TQXPersistentBase *Source) override;

protected:
  // To a TCustomUSLB: sets its interface and the device of that interface.
  void AssignTo(TQXPersistentBase *Dest) const override;
};

class TCustomUSLB : public TCustomQXCardReader {
  QX_DECLARE_CLASS(TCustomUSLB, TCustomQXCardReader)
public:
  // The serial ports and the FTDI calls (the system's unless given).
  explicit TCustomUSLB(std::shared_ptr<ISerialPortList> Ports = {},
                       std::shared_ptr<ftdi::IFtdiApi> Ftdi = {});
  ~TCustomUSLB() override;

  // --- published properties
  TUSLBInterfaces AllowedInterfaces() const { return m_AllowedInterfaces; }
  // Also stores "ForceSerial".
  void SetAllowedInterfaces(TUSLBInterfaces Value);
  int ComTimeout() const { return m_Protocol->ComTimeout; }
  void SetComTimeout(int Value) { m_Protocol->ComTimeout = Value; }
  int ComTimeoutRead() const { return m_Protocol->ComTimeoutRead; }
  void SetComTimeoutRead(int Value) { m_Protocol->ComTimeoutRead = Value; }
  int ComTimeoutWrite() const { return m_Protocol->ComTimeoutWrite; }
  void SetComTimeoutWrite(int Value) { m_Protocol->ComTimeoutWrite = Value; }
  bool ResetOnActivate() const { return m_Protocol->ResetOnActivate; }
  void SetResetOnActivate(bool Value) { m_Protocol->ResetOnActivate = Value; }
  bool EnableEventOnCard() const { return m_Protocol->EnableEventOnCard; }
  void SetEnableEventOnCard(bool Value) { m_Protocol->EnableEventOnCard = Value; }
  bool EnableLogging() const { return m_EnableLogging; }
  void SetEnableLogging(bool Value) { m_EnableLogging = Value; }
  bool ForceSerial() const { return m_ForceSerial; }
  // Also stores "ForceSerial".
  void SetForceSerial(bool Value);
  bool ForceFullSearch() const { return m_ForceFullSearch; }
  void SetForceFullSearch(bool Value) { m_ForceFullSearch = Value; }
  // Filled from the program's name when read while empty.
  QString ApplicationName();
  void SetApplicationName(const QString &Value) { m_ApplicationName = Value; }

  TNotifyEvent OnComStarted;
  TNotifyEvent OnComEnded;
  TCardEvent OnCard;

  // --- the transports and the terminal
  TSerial &Serial();
  TD2XX &D2XX();
  // 0 serial line, 1 FTDI device. A change closes the transport left.
  quint8 InterfaceSelector() const { return m_Protocol->InterfaceSelector(); }
  void SetInterfaceSelector(quint8 Value);
  // 0 no terminal answered, 2 USLB on a serial line, 3 UniReader on a serial
  // line at 19200 baud, 4 UniReader on an FTDI device, 1 another interface.
  quint8 ReaderKind() const;
  // The terminal's result code of the last command (0 = success).
  quint8 ResultCode() const { return m_Protocol->ResultCode(); }
  const TUSLBReaderInfo &ReaderInfo() const { return m_Protocol->ReaderInfo(); }
  TUSLBProtocol &Protocol() { return *m_Protocol; }
  void ClearAvailability() { m_AvailabilityValid = false; }
  // The card status of the last event frame, else asked from the terminal.
  TUSLBCardStatus LastCardStatus();

  // Probes: whether a terminal answers on the current device, on a serial port.
  bool TestCurrent();
  bool TestSerialPort(int Port, int Baud);
  // Reads the stored settings key into the reader.
  void ReadRegistrySettings();
  // "\USLB" under the company key, followed by the stored application name.
  QString SettingsRegKey() const;

  // --- the reader interface
  QString GetName() override;
  quint8 GetCapabilities() override;
  void GetInfo(TCardReaderInfo &Info) override;
  TCardReaderSettings *GetReaderSettings() override;
  const TQXClassInfo *GetSettingsClass() override { return &TUSLBSettings::ClassInfo(); }
  // Refuses with result 242 when the line is closed, 243 while a command runs.
  bool Lock() override;
  bool Unlock() override;
  bool HasError() override;
  bool GetCardActive() override;
  bool GetActive() override;
  TSmartCardType GetSmartCardType() override;
  bool GetAborted() override { return m_Protocol->UserAbort(); }
  bool IsAvailable() override;
  void SetActive(bool Value) override;
  TCardReaderList *GetReaderList() override;
  bool AutoSearch() override;
  void DoCardInserted() override;
  void DoCardRemoved() override;

  quint8 ReadData(quint16 Address, int Count, QByteArray &Data) override;
  quint8 WriteData(quint16 Address, const QByteArray &Data) override;
  quint8 ReadProtection(TProtectionFlags &Flags) override;
  quint8 WriteProtection(const TProtectionFlags &Flags) override;
  quint8 ReadErrorCounter(quint8 &Counter) override;
  quint8 PresentPINBytes(quint8 Kind, quint8 B1, quint8 B2, quint8 B3) override;
  quint8 ChangePINBytes(quint8 Kind, quint8 B1, quint8 B2, quint8 B3) override;
  quint8 GetUID(QByteArray &UID) override;
  // No contactless cards: nothing to authenticate.
  quint8 MifareAuthenticateDefault(TMifareKeyKind, quint8) override { return 0; }
  quint8 VerifyKey(TMifareKeyKind, quint8, const QByteArray &) override { return 0; }
  bool CheckResult(int Code, bool ShowError) override;

protected:
  bool IsDebugLog() const override { return m_EnableLogging; }
  // 0 when the terminal's result code is 0, else 19.
  quint8 CardResult(quint8 Code);

private:
  class TProtocol;
  friend class TUSLBSettings;

  // Reads "ForceSerial" of the UniReader key; null when it is missing or unreadable.
  std::optional<bool> StoredForceSerial() const;
  void StoreForceSerial() const;
  void AddCurrentToList();
  bool SearchD2XX(bool ByLocation);
  bool SearchFtdiSerialPorts();

  std::shared_ptr<ISerialPortList> m_Ports;
  std::shared_ptr<ftdi::IFtdiApi> m_Ftdi;
  std::unique_ptr<TUSLBProtocol> m_Protocol;
  std::unique_ptr<TSerial> m_Serial;
  std::unique_ptr<TD2XX> m_D2XX;
  std::unique_ptr<TUSLBSerialChannel> m_SerialChannel;
  std::unique_ptr<TUSLBD2XXChannel> m_D2XXChannel;
  std::unique_ptr<TUSLBSettings> m_Settings;
  std::unique_ptr<TCardReaderList> m_ReaderList;
  TUSLBInterfaces m_AllowedInterfaces = TUSLBInterface::usliD2XX;
  bool m_EnableLogging;
  bool m_ForceSerial = false;
  bool m_ForceFullSearch = false;
  QString m_ApplicationName;
  bool m_Available = false;
  bool m_AvailabilityValid = false;
};
