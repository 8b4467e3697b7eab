#pragma once

// A simulated card reader for tests of reader and card code: a list of
// devices, a card with a memory image that can be inserted and removed,
// scripted failures (a result code or an exception per operation) and a log
// of every call. Every card operation takes the reader's try-lock; while
// another command holds it the operation answers BusyCode at once.
//
//   auto reader = QXCreate<qxtest::TSimulatedCardReader>();
//   reader->Devices = {{"Simulator 1", CardReaderCapMifare}};
//   reader->InsertCard(QByteArray(256, '\0'), TSmartCardType::SCT_I2C_2K);
//   reader->PassNext("ReadData");     // the first read runs,
//   reader->FailNext("ReadData", 7);  // the second answers 7
//
// TSimulatedCardReader registers with RegisterCardReader when a test wants the
// facade to use it (RegisterSimulatedCardReader). A test that needs a second
// reader class derives from TCustomSimulatedCardReader and
// TCustomSimulatedSettings the same way.
#include "readers/facade/QXSmartCardReader.h"

#include <QStringList>

#include <deque>
#include <map>
#include <vector>

namespace qxtest {

// Result codes of the simulated reader.
inline constexpr quint8 SimNoCard = 1;
inline constexpr quint8 SimBusy = 2;
inline constexpr quint8 SimAddressError = 4;
inline constexpr quint8 SimAborted = 5;
inline constexpr quint8 SimWrongPIN = 6;
inline constexpr quint8 SimNotMifare = 7;
inline constexpr quint8 SimOpenFailed = 8;
inline constexpr quint8 SimAuthFailed = 9;

// The keys of a Mifare sector.
struct TSimulatedSectorKeys {
  QByteArray KeyA;
  QByteArray KeyB;
};

// The settings of a simulated reader: the device number.
class TCustomSimulatedSettings : public TCardReaderSettings {
  QX_DECLARE_CLASS(TCustomSimulatedSettings, TCardReaderSettings)
public:
  qint32 Device = 0;

  QString GetText() const override;
  void LoadFromStream(QIODevice &Stream) override;
  bool Equals(const TCardReaderSettings *Other) const override;
  void SaveToStream(QIODevice &Stream) const override;

protected:
  // To settings of the same class and to a simulated reader.
  void AssignTo(TQXPersistentBase *Dest) const override;
};

struct TSimulatedDevice {
  TSimulatedDevice(QString AName, quint8 ACapabilities = 0, bool AAvailable = true, quint8 AOpenResult = 0,
                   TCardReaderInfo AInfo = {})
      : Name(std::move(AName)), Capabilities(ACapabilities), Available(AAvailable), OpenResult(AOpenResult),
        Info(std::move(AInfo)) {}

  QString Name;
  quint8 Capabilities = 0;
  bool Available = true;
  quint8 OpenResult = 0; // result of opening the device
  TCardReaderInfo Info;
};

class TCustomSimulatedCardReader : public TCustomQXCardReader {
  QX_DECLARE_CLASS(TCustomSimulatedCardReader, TCustomQXCardReader)
public:
  // --- the simulation
  std::vector<TSimulatedDevice> Devices; // read when the reader list is built
  bool AutoSearchResult = false;
  // The card's memory, protection flags, PIN (3 bytes), error counter and UID.
  // On Mifare chips addresses are block numbers, a block 16 bytes of Memory.
  QByteArray Memory;
  TProtectionFlags Protection{};
  QByteArray PIN = QByteArray(3, '\0');
  quint8 ErrorCounter = 3;
  QByteArray UID;
  // Mifare: the keys of a sector. Reading or writing a block of a sector
  // listed here needs that sector authenticated by the last key check; a
  // sector not listed takes any key and needs none.
  std::map<int, TSimulatedSectorKeys> SectorKeys;
  // ReadData and WriteData report progress in this many parts (0: none).
  int ProgressParts = 0;
  // Runs inside every card operation while the lock is held (e.g. to issue a second command).
  std::function<void(const QString &Operation)> OnCommand;
  // Runs when the reader list is built (e.g. to press Cancel on the search message).
  std::function<void()> OnSearch;
  // Every call: the operation's name and its arguments, e.g. "ReadData 0 16".
  QStringList Calls;

  // The next call of Operation answers Code without doing anything.
  void FailNext(const QString &Operation, quint8 Code);
  // The next call of Operation runs as usual (so that a later one can be scripted).
  void PassNext(const QString &Operation);
  // The next call of Operation throws EQXException with Message.
  void ThrowNext(const QString &Operation, const QString &Message = QStringLiteral("Simulierter Fehler"));
  // A card arrives (card-inserted event) or leaves (card-removed event).
  void InsertCard(const QByteArray &Memory, TSmartCardType Type);
  void RemoveCard();
  int Device() const { return m_Device; }
  void SetDevice(int Device) { m_Device = Device; }
  // The reader list is built again on its next use.
  void ForgetReaderList() { m_ReaderList.reset(); }

  // --- the reader interface
  QString GetName() override;
  quint8 GetCapabilities() override;
  void GetInfo(TCardReaderInfo &Info) override;
  TCardReaderSettings *GetReaderSettings() override;
  bool GetCardActive() override { return m_CardPresent; }
  QString GetErrorText() override;
  bool GetActive() override { return m_Active; }
  TSmartCardType GetSmartCardType() override;
  TCardReaderList *GetReaderList() override;
  bool IsAvailable() override;
  void SetActive(bool Value) override;
  bool AutoSearch() override;
  quint8 ReadData(quint16 Address, int Count, QByteArray &Data) override;
  quint8 WriteData(quint16 Address, const QByteArray &Data) override;
  quint8 ReadProtection(TProtectionFlags &Flags) override;
  quint8 WriteProtection(const TProtectionFlags &Flags) override;
  quint8 ReadErrorCounter(quint8 &Counter) override;
  quint8 PresentPINBytes(quint8 Kind, quint8 B1, quint8 B2, quint8 B3) override;
  quint8 ChangePINBytes(quint8 Kind, quint8 B1, quint8 B2, quint8 B3) override;
  quint8 GetUID(QByteArray &UID) override;
  quint8 MifareAuthenticateDefault(TMifareKeyKind KeyKind, quint8 Block) override;
  quint8 VerifyKey(TMifareKeyKind KeyKind, quint8 Block, const QByteArray &Key) override;
  // Shows the text of a failure through the dialog service when ShowError.
  bool CheckResult(int Code, bool ShowError) override;

protected:
  TCustomSimulatedCardReader() = default;

private:
  using TOperation = std::function<quint8()>;
  // Logs the call, takes the lock, applies a scripted failure, runs Body and
  // stores its result as the error code.
  quint8 Command(const QString &Call, bool NeedsCard, const TOperation &Body);
  // Reports ProgressParts parts; SimAborted when a handler stops it.
  quint8 TransferWithProgress();
  const TSimulatedDevice *CurrentDevice() const;
  // The byte range of an access (Mifare: blocks of the authenticated sector);
  // a result code when the access is refused.
  quint8 MemoryRange(quint16 Address, qsizetype Count, qsizetype &Start) const;
  quint8 Authenticate(quint8 Block, const QByteArray &Key, bool AsKeyB);

  int m_Device = 0;
  bool m_Active = false;
  bool m_CardPresent = false;
  TSmartCardType m_CardType = TSmartCardType::SCT_UNKNOWN;
  int m_AuthenticatedSector = -1;
  std::map<QString, std::deque<std::function<quint8()>>> m_Scripted;
  std::unique_ptr<TCustomSimulatedSettings> m_Settings;
  std::unique_ptr<TCardReaderList> m_ReaderList;
};

class TSimulatedReaderSettings : public TCustomSimulatedSettings {
  QX_DECLARE_CLASS(TSimulatedReaderSettings, TCustomSimulatedSettings)
};

class TSimulatedCardReader : public TCustomSimulatedCardReader {
  QX_DECLARE_CLASS(TSimulatedCardReader, TCustomSimulatedCardReader)
public:
  TSimulatedCardReader() = default;
  const TQXClassInfo *GetSettingsClass() override { return &TSimulatedReaderSettings::ClassInfo(); }
};

// Registers TSimulatedCardReader and its settings class.
void RegisterSimulatedCardReader();

} // namespace qxtest
