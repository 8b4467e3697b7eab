#pragma once

// The reader for Omnikey CardMan readers: finds them through PC/SC, follows
// card insertion and removal through the connector's status events,
// recognises the card by its ATR and reads and writes it with the
// synchronous-card operations (2-wire for SLE 4442, I2C after detecting the
// memory size, contactless Mifare Classic 1K and 4K).
#include "library/core/QXExceptions.h"
#include "platform/syncapi/SyncCardApi.h"
#include "readers/facade/QXSmartCardReader.h"
#include "readers/transport/PCSCConnector.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <vector>

class TOKCardReader;

class EOKCardReaderError : public EQXException {
public:
  using EQXException::EQXException;
};

// Result codes of TOKCardReader.
namespace OKResult {
inline constexpr quint8 Success = 0;
inline constexpr quint8 NotSLE4442 = 2; // ChangePINBytes on another card
inline constexpr quint8 UIDFailed = 3;  // GetUID failed, a card is present
inline constexpr quint8 UIDNoCard = 4;  // GetUID failed, no card
inline constexpr quint8 ErrorCounterFailed = 5;
inline constexpr quint8 ReadFailed = 6;  // also: the reader was busy in ReadData
inline constexpr quint8 WriteFailed = 7; // also: the reader was busy in WriteData
inline constexpr quint8 ReadProtectionFailed = 8;
inline constexpr quint8 WriteProtectionFailed = 9;
inline constexpr quint8 OpenFailed = 11;
inline constexpr quint8 PINFailed = 12; // PIN presentation, PIN change or key
} // namespace OKResult

// Statuses of the reader's own (besides those of the synchronous-card operations).
namespace OKStatus {
inline constexpr uint32_t Aborted = 248;             // the operator stopped a transfer
inline constexpr uint32_t NoConnection = 0x81F0000C; // the connector could not open or connect
} // namespace OKStatus

// The device: the reader's number in the PC/SC reader list.
class TOKSettings : public TCardReaderSettings {
  QX_DECLARE_CLASS(TOKSettings, TCardReaderSettings)
public:
  qint32 ReaderNumber() const { return m_ReaderNumber; }
  void SetReaderNumber(qint32 Value) { m_ReaderNumber = Value; }

  // "ID: <number>\r\n"
  QString GetText() const override;
  void LoadFromStream(QIODevice &Stream) override;
  bool Equals(const TCardReaderSettings *Other) const override;
  void SaveToStream(QIODevice &Stream) const override;

protected:
  // To a TOKSettings: the number. To a TOKCardReader: selects that reader
  // (deactivating and reactivating an active reader).
  void AssignTo(TQXPersistentBase *Dest) const override;

private:
  qint32 m_ReaderNumber = 0;
};

class TOKCardReader : public TCustomQXCardReader {
  QX_DECLARE_CLASS(TOKCardReader, TCustomQXCardReader)
public:
  // The card names and ATRs the reader recognises.
  static const QByteArray AtrSLE4442;
  static const QByteArray AtrI2C;
  static const QByteArray AtrMifare1K;
  static const QByteArray AtrMifare4K;

  explicit TOKCardReader(std::shared_ptr<pcsc::IPcscApi> Api = pcsc::DefaultPcscApi());
  ~TOKCardReader() override;

  TPCSCConnector &PCSCReader() { return *m_Connector; }
  // An I2C chip type to take without detecting the size (SCT_UNKNOWN: detect).
  TSmartCardType I2CForce() const { return m_I2CForce; }
  void SetI2CForce(TSmartCardType Value) { m_I2CForce = Value; }
  // The status of the last synchronous-card operation (0 = success).
  uint32_t LastStatus() const { return m_Status; }

  QString GetName() override;
  quint8 GetCapabilities() override;
  void GetInfo(TCardReaderInfo &Info) override;
  TCardReaderSettings *GetReaderSettings() override;
  const TQXClassInfo *GetSettingsClass() override { return &TOKSettings::ClassInfo(); }

  bool GetCardActive() override;
  bool GetActive() override;
  TSmartCardType GetSmartCardType() override;
  TCardReaderList *GetReaderList() override;
  bool IsAvailable() override;
  void SetActive(bool Value) override;
  bool AutoSearch() override;

  quint8 ReadData(quint16 Address, int Count, QByteArray &Data) override;
  quint8 WriteData(quint16 Address, const QByteArray &Data) override;
  quint8 ReadProtection(TProtectionFlags &Flags) override;
  // Changing the protection is not supported; flags that equal the card's
  // already are success.
  quint8 WriteProtection(const TProtectionFlags &Flags) override;
  quint8 ReadErrorCounter(quint8 &Counter) override;
  // Presented only when the error counter shows all three attempts left.
  quint8 PresentPINBytes(quint8 Kind, quint8 B1, quint8 B2, quint8 B3) override;
  // Only after this card's PIN was presented successfully.
  quint8 ChangePINBytes(quint8 Kind, quint8 B1, quint8 B2, quint8 B3) override;
  quint8 GetUID(QByteArray &UID) override;
  quint8 MifareAuthenticateDefault(TMifareKeyKind KeyKind, quint8 Block) override;
  quint8 VerifyKey(TMifareKeyKind KeyKind, quint8 Block, const QByteArray &Key) override;
  bool CheckResult(int Code, bool ShowError) override;

  // Finds the memory size of an I2C card (or takes I2CForce); the last status.
  uint32_t DetectI2CSize();

protected:
  // To a TOKSettings: the selected reader number.
  void AssignTo(TQXPersistentBase *Dest) const override;

private:
  static constexpr int ProcessMessagesIntervalMs = 100;

  enum class TCardKind { Unknown, SLE4442, I2C, Mifare1K, Mifare4K };
  enum class TConnectorEvent { Inserted, Removed };

  TCardKind CardKind() const;
  // The synchronous-card operations on the connected card; null without one.
  syncapi::SyncCardApi *CardApi();
  // Drops them: the next use starts on the connection then held.
  void ForgetCardApi();
  // Forgets what the reader knows of the card: chip type, codes, PIN and its operations.
  void ForgetCard();
  // Everything known of a card belongs to one connection: a new one may
  // reach another card, so it starts afresh.
  void FollowConnection();
  // Runs one operation on the card (status NoConnection without one) and keeps its status.
  uint32_t Run(const std::function<uint32_t(syncapi::SyncCardApi &)> &operation);
  quint8 SetResult(quint8 Code);
  quint8 Fail(quint8 Code, uint32_t Status);

  // Transfers of SLE 4442 and I2C cards in chunks of the chip's page size.
  uint32_t ReadChunked(TCardKind Kind, quint32 Address, int Count, QByteArray &Data);
  uint32_t WriteChunked(TCardKind Kind, quint32 Address, const QByteArray &Data);
  // (operations, card address, offset in the transfer, length): the chunk's status.
  using TChunkTransfer = std::function<uint32_t(syncapi::SyncCardApi &, quint32, int, int)>;
  // Transfers Count bytes chunk by chunk, reporting progress; Keep runs after
  // each chunk that the transfer goes on from.
  uint32_t TransferChunked(quint32 Address, int Count, const TChunkTransfer &Transfer,
                           const std::function<void()> &Keep = {});
  // The PIN of kind Kind for the card in the reader.
  quint8 CardPIN(quint8 Kind, quint8 B1, quint8 B2, quint8 B3, QByteArray &PIN);

  // Size detection.
  void SelectI2C(TSmartCardType Type);
  uint32_t InitI2C(TSmartCardType Type);
  // Count bytes in one transfer, under the addressing chosen last.
  bool ReadI2C(quint32 Address, int Count, QByteArray &Data);
  bool ReadI2CByte(quint32 Address, quint8 &Value);
  bool WriteI2CByte(quint32 Address, quint8 Value);
  bool WrapTest(TSmartCardType Type);
  bool MirrorTest(TSmartCardType Type);

  void ConnectorCardEvent(TConnectorEvent Event);
  void ConnectorReaderListChange();
  void ClearPIN();
  void RegisterCards();
  void UnregisterCards();

  std::unique_ptr<TPCSCConnector> m_Connector;
  // The channel and the operations of the connected card, renewed with the card handle.
  SCARDHANDLE m_ApiHandle = 0;
  std::unique_ptr<syncapi::ICardChannel> m_Channel;
  std::unique_ptr<syncapi::SyncCardApi> m_Api;
  uint32_t m_Status = 0;
  QByteArray m_PIN;             // the PIN presented last
  bool m_PINVerified = false;   // this card's PIN was presented successfully
  quint64 m_CardConnection = 0; // the connector's connection that the card state belongs to
  bool m_Inserted = false;
  bool m_Removed = true;
  bool m_NotDetecting = true;
  // Card events that arrive while the size detection runs, raised after it.
  std::vector<TConnectorEvent> m_DeferredEvents;
  TSmartCardType m_I2CForce = TSmartCardType::SCT_UNKNOWN;
  std::unique_ptr<TOKSettings> m_Settings;
  std::unique_ptr<TCardReaderList> m_ReaderList;
};

// The I2C card code of the synchronous-card operations for a chip type (0 for a non-I2C type).
uint8_t OKI2CCardCode(TSmartCardType Type);

// Unit start: registers TOKCardReader as a reader class and TOKSettings with the class registry.
void RegisterOKReaders();
