/*
 * Drives a PC/SC card reader through a connector and offers card reading, writing, PIN and key
 * checks to the program. Connector events and method calls both lead to a card state (chip type,
 * PIN, operations object) that belongs to one connection; FollowConnection drops that state when
 * the connector's connection count has moved. A card method picks its branch by the ATR, sends its
 * operation through Run, which keeps the status in m_Status, and reports a result code through
 * SetResult or Fail. The settings class carries the reader number to and from the reader.
 */
#include "readers/omnikey/OKReaders.h"

#include "cards/model/CardPSC.h"
#include "cards/model/CardStreamIO.h"
#include "cards/model/MifareKeys.h"
#include "library/core/QXApplication.h"
#include "platform/syncapi/SyncStatus.h"
#include "readers/omnikey/OKMessages.h"
#include "readers/omnikey/OKReaderNames.h"

#include <bit>

namespace {

QX_RESOURCESTRING(SNoReader, "OKReaders", "Ohne Kartenleser");
QX_RESOURCESTRING(SNotImplemented, "OKReaders", "Funktion %s ist nicht implementiert!");

using syncapi::SyncCardApi;
namespace SyncStatus = syncapi::SyncStatus;

// No reader: the connector's number for "none".
constexpr int NoReaderNumber = 0x7FFFFFFF;
constexpr quint8 CapabilitiesContactless = CardReaderCapMifare | CardReaderCapCardEvents;
constexpr quint8 CapabilitiesContact =
    CardReaderCapCardEvents | CardReaderCapFamily8 | CardReaderCapFamily4 | CardReaderCapFamily2;
constexpr int MifareBlockSize = 16;
constexpr int PINSize = 3;
// One bit per PIN attempt left: 0x07 is three, 0x03 is two, 0 is none.
constexpr uint8_t AllPINAttempts = 0x07;
constexpr uint8_t MifareAuthKeyA = 0x60;
constexpr uint8_t MifareAuthKeyB = 0x61;

QByteArray KeyBytes(const TMifareKey &key) {
  return QByteArray(reinterpret_cast<const char *>(key.data()), static_cast<qsizetype>(key.size()));
}

// Holds the address of the ATR, not a copy. The arrays are defined further down and are built
// after this table, so a copy taken here would be empty.
struct TCardName {
  const char *Name;
  const QByteArray *Atr;
};

// RegisterCards and UnregisterCards both walk this table, and the name is what a card is
// unregistered by. A card added here also needs a branch in CardKind to be read or written.
const TCardName CardNames[] = {
    {"I2C", &TOKCardReader::AtrI2C},
    {"SLE 4442", &TOKCardReader::AtrSLE4442},
    {"MIFARE 1K", &TOKCardReader::AtrMifare1K},
    {"MIFARE 4K", &TOKCardReader::AtrMifare4K},
};

} // namespace

// CardKind compares these arrays whole, so a card whose ATR differs in a single byte counts as
// Unknown.
const QByteArray TOKCardReader::AtrSLE4442 = QByteArray::fromHex("3B04A2131091");
const QByteArray TOKCardReader::AtrI2C = QByteArray::fromHex("3B044932432E");
const QByteArray TOKCardReader::AtrMifare1K = QByteArray::fromHex("3B8F8001804F0CA000000306030001000000006A");
const QByteArray TOKCardReader::AtrMifare4K = QByteArray::fromHex("3B8F8001804F0CA0000003060300020000000069");

// --- TOKSettings

QString TOKSettings::GetText() const {
  return Format("ID: %0:d\r\n", {m_ReaderNumber});
}

void TOKSettings::LoadFromStream(QIODevice &Stream) {
  // The number travels as 32 unsigned bits and the cast brings the sign back: -1 is written as
  // 0xFFFFFFFF and read as -1 again.
  m_ReaderNumber = qint32(ReadStreamUInt32(Stream));
}

// The cast yields null both for a null Other and for settings of another class, so both compare
// unequal; the log gets a class name in the second case alone.
bool TOKSettings::Equals(const TCardReaderSettings *Other) const {
  const TQXDebugLog log = GetDebugLog();
  const auto *other = dynamic_cast<const TOKSettings *>(Other);
  if (!other) {
    log.SendMsgValue(QStringLiteral("Wrong class"), Other ? Other->ClassName() : QString());
    return false;
  }
  log.Send(QStringLiteral("IsEqual"));
  return other->m_ReaderNumber == m_ReaderNumber;
}

void TOKSettings::SaveToStream(QIODevice &Stream) const {
  TCardReaderSettings::SaveToStream(Stream);
  WriteStreamUInt32(Stream, quint32(m_ReaderNumber));
}

// The destination decides what happens: settings merely take the number, a reader is switched to
// it, and other classes are left to the base class.
void TOKSettings::AssignTo(TQXPersistentBase *Dest) const {
  const TQXDebugLog log = GetDebugLog();
  if (auto *settings = dynamic_cast<TOKSettings *>(Dest)) {
    settings->m_ReaderNumber = m_ReaderNumber;
  } else if (auto *reader = dynamic_cast<TOKCardReader *>(Dest)) {
    log.SendMsgValue(QStringLiteral("TOKSettings.ReaderNumber"), m_ReaderNumber);
    const bool active = reader->GetActive();
    // The number changes while the reader is inactive. The former state is remembered first, so an
    // inactive reader is not opened by a mere assignment.
    if (active)
      reader->Deactivate();
    reader->PCSCReader().SetUseReaderNum(m_ReaderNumber);
    if (active)
      reader->Activate();
    // Read back from the connector, so the log shows the number it holds after the call and not
    // the one asked for.
    log.SendMsgValue(QStringLiteral("TOKCardReader.PCSCReader.UseReaderNum"),
                     reader->PCSCReader().UseReaderNum());
  } else {
    TCardReaderSettings::AssignTo(Dest);
  }
}

// --- TOKCardReader: life and events

TOKCardReader::TOKCardReader(std::shared_ptr<pcsc::IPcscApi> Api)
    : m_Connector(QXCreate<TPCSCConnector>(nullptr, std::move(Api))) {
  // Insertions and removals pass through ConnectorCardEvent, which filters repeats and holds
  // events back during size detection; the card-active event is passed on directly. The handlers
  // capture this, which works because the reader owns the connector.
  m_Connector->SetOnCardInserted([this](TObject *) { ConnectorCardEvent(TConnectorEvent::Inserted); });
  m_Connector->SetOnCardActive([this](TObject *) { DoCardActive(); });
  m_Connector->SetOnCardRemoved([this](TObject *) { ConnectorCardEvent(TConnectorEvent::Removed); });
  m_Connector->SetOnReaderListChange([this](TObject *) { ConnectorReaderListChange(); });
  RegisterCards();
}

TOKCardReader::~TOKCardReader() {
  UnregisterCards();
  m_Connector->CloseAll();
  // The channel was opened by the connector, so it is dropped while the connector object still
  // exists.
  ForgetCardApi();
}

void TOKCardReader::RegisterCards() {
  GetDebugLog().EnterMethod(QStringLiteral("RegisterCards"));
  for (const TCardName &card : CardNames)
    m_Connector->RegisterCard(QString::fromLatin1(card.Name), *card.Atr);
  GetDebugLog().ExitMethod(QStringLiteral("RegisterCards"));
}

void TOKCardReader::UnregisterCards() {
  GetDebugLog().EnterMethod(QStringLiteral("UnregisterCards"));
  for (const TCardName &card : CardNames)
    m_Connector->UnregisterCard(QString::fromLatin1(card.Name));
  GetDebugLog().ExitMethod(QStringLiteral("UnregisterCards"));
}

// Turns connector events into the reader's own, without repeats. From the starting state
// (m_Inserted false, m_Removed true) a Removed is swallowed, an Inserted passes, a second Inserted
// is swallowed and the next Removed passes.
void TOKCardReader::ConnectorCardEvent(TConnectorEvent Event) {
  if (!m_NotDetecting) {
    // During size detection the event is only queued. Handling it now would forget the card's
    // state in the middle of the detection.
    m_DeferredEvents.push_back(Event);
    return;
  }
  const bool inserted = Event == TConnectorEvent::Inserted;
  if (inserted ? m_Inserted : m_Removed)
    return;
  m_Inserted = inserted;
  m_Removed = !inserted;
  // The old card's state goes before the handlers run, so a handler that asks for the card type
  // does not get the previous card's answer.
  ForgetCard();
  // Taking over the count here keeps the next FollowConnection from discarding what the handlers
  // learn about this card, as long as no further connection is made.
  m_CardConnection = m_Connector->Connections();
  if (inserted)
    DoCardInserted();
  else
    DoCardRemoved();
}

void TOKCardReader::ConnectorReaderListChange() {
  // Filters the connector's own list in place, so positions count Omnikey readers: with another
  // reader first and an Omnikey second, the Omnikey ends up at index 0.
  m_Connector->ReaderList().removeIf([](const QString &name) { return !IsOmnikeyReaderName(name); });
}

void TOKCardReader::ClearPIN() {
  // Leaves three zero bytes, not an empty array. Whether m_PIN is of any use is told by
  // m_PINVerified, not by its content.
  m_PIN.fill('\0', PINSize);
  m_PINVerified = false;
}

void TOKCardReader::AssignTo(TQXPersistentBase *Dest) const {
  if (auto *settings = dynamic_cast<TOKSettings *>(Dest)) {
    // The opposite direction of TOKSettings::AssignTo; GetReaderSettings and GetReaderList use it
    // to take the current number.
    settings->SetReaderNumber(m_Connector->UseReaderNum());
    GetDebugLog().SendMsgValue(QStringLiteral("TOKCardReader.PCSCReader.UseReaderNum"),
                               m_Connector->UseReaderNum());
  } else {
    TCustomQXCardReader::AssignTo(Dest);
  }
}

// --- the reader and its devices

QString TOKCardReader::GetName() {
  // A negative number stands for no reader; GetCapabilities, GetInfo and IsAvailable apply the
  // same test.
  if (m_Connector->UseReaderNum() < 0)
    return SNoReader.Load();
  return OKReaderDisplayName(m_Connector->SelectedReader(), m_Connector->UseReaderNum());
}

quint8 TOKCardReader::GetCapabilities() {
  if (m_Connector->UseReaderNum() < 0)
    return 0;
  // The reader's name decides: "OMNIKEY CardMan 5321-CL 0" gets the contactless set with Mifare, a
  // name without such a mark gets the contact card families.
  return IsContactlessReaderName(m_Connector->SelectedReader()) ? CapabilitiesContactless
                                                                : CapabilitiesContact;
}

void TOKCardReader::GetInfo(TCardReaderInfo &Info) {
  // Without a reader the caller's structure is overwritten with an empty one, so no values of an
  // earlier reader remain in it.
  Info = m_Connector->UseReaderNum() < 0 ? TCardReaderInfo{} : OKReaderInfo(m_Connector->SelectedReader());
}

TCardReaderSettings *TOKCardReader::GetReaderSettings() {
  GetDebugLog().Send(QStringLiteral("GetReaderSettings"));
  // The settings object is created once, stays owned by the reader and is refilled on each call. A
  // caller that wants to keep a number must copy it, as the next call changes the same object.
  if (!m_Settings) {
    m_Settings = QXCreate<TOKSettings>();
    m_Settings->SetReader(this);
  }
  m_Settings->Assign(this);
  return m_Settings.get();
}

bool TOKCardReader::GetActive() {
  return m_Connector->Opened();
}

void TOKCardReader::SetActive(bool Value) {
  // Closed, the reader sees no card come or go: whatever it knew of a card is
  // void, and a card present when it opens again arrives anew.
  if (Value != m_Connector->Opened()) {
    // With these flags ConnectorCardEvent lets the next insertion through and swallows a removal,
    // since no card has been reported yet.
    ForgetCard();
    m_Inserted = false;
    m_Removed = true;
  }
  // Runs even when the state does not change, because Open or Close may leave the channel's card
  // handle behind. The operations must go before the connector closes.
  ForgetCardApi();
  if (Value)
    SetResult(m_Connector->Open() ? OKResult::Success : OKResult::OpenFailed);
  else {
    m_Connector->Close();
    SetResult(OKResult::Success);
  }
}

bool TOKCardReader::IsAvailable() {
  return m_Connector->UseReaderNum() >= 0;
}

bool TOKCardReader::AutoSearch() {
  GetDebugLog().EnterMethod(QStringLiteral("AutoSearch"));
  // Nothing is selected while the list is renewed; if no reader turns up, this number stays set.
  // Otherwise number 0, the first Omnikey reader, is taken.
  m_Connector->SetUseReaderNum(NoReaderNumber);
  const bool found = m_Connector->UpdateReaderList() && m_Connector->NumReaders() > 0;
  if (found)
    m_Connector->SetUseReaderNum(0);
  GetDebugLog().ExitMethod(QStringLiteral("AutoSearch"));
  return found;
}

// Builds the list on the first call by selecting, opening and recording one reader after another,
// then puts the former number, activity and acoustic setting back. Later calls return the same
// list without looking for readers again.
TCardReaderList *TOKCardReader::GetReaderList() {
  if (m_ReaderList)
    return m_ReaderList.get();
  GetDebugLog().Send(QStringLiteral("Reader list not created yet"));
  m_ReaderList = std::make_unique<TCardReaderList>();
  // Takes the selected number before the loop below changes it; without this copy the last reader
  // visited would stay selected.
  TOKSettings kept;
  kept.Assign(this);
  const bool active = GetActive();
  const bool acoustic = GetAcousticEvents();
  // Silenced for the tour, so that opening reader after reader does not sound for cards lying in
  // them.
  SetAcousticEvents(false);
  Deactivate();
  m_Connector->UpdateReaderList();
  for (int number = 0; number < m_Connector->NumReaders(); ++number) {
    m_Connector->SetUseReaderNum(number);
    Activate();
    auto item = QXCreate<TCardReaderItem>();
    item->SetOwner(this);
    // The item is filled while this reader is open, so it can take what the reader reports about
    // itself at that moment.
    item->AssignFrom(*this);
    m_ReaderList->Add(item.release());
    Deactivate();
  }
  // The reader is inactive here, so the assignment just selects the old number; opening it again
  // is left to the next step, which goes by the state noted before the loop.
  Assign(&kept);
  if (active)
    Activate();
  SetAcousticEvents(acoustic);
  return m_ReaderList.get();
}

// --- the card

TOKCardReader::TCardKind TOKCardReader::CardKind() const {
  const QByteArray &atr = m_Connector->AttrCardATR();
  if (atr.isEmpty())
    return TCardKind::Unknown;
  if (atr == AtrSLE4442)
    return TCardKind::SLE4442;
  if (atr == AtrI2C)
    return TCardKind::I2C;
  if (atr == AtrMifare1K)
    return TCardKind::Mifare1K;
  if (atr == AtrMifare4K)
    return TCardKind::Mifare4K;
  return TCardKind::Unknown;
}

// Gives the operations object for the card handle now held, building a new one when the handle has
// changed or none exists. If no channel can be opened the result is null, and the next call tries
// again because m_Api is still empty.
SyncCardApi *TOKCardReader::CardApi() {
  FollowConnection();
  const SCARDHANDLE handle = m_Connector->CardHandle();
  if (handle != m_ApiHandle || !m_Api) {
    // The operations object refers to the old channel, so it has to go before m_Channel is
    // replaced.
    m_Api.reset();
    m_Channel = m_Connector->OpenCardChannel();
    m_ApiHandle = handle;
    if (m_Channel)
      m_Api = std::make_unique<SyncCardApi>(*m_Channel);
  }
  return m_Api.get();
}

void TOKCardReader::ForgetCardApi() {
  // Operations first, then the channel they refer to. Clearing the handle as well makes CardApi
  // start from nothing.
  m_Api.reset();
  m_Channel.reset();
  m_ApiHandle = 0;
}

void TOKCardReader::ForgetCard() {
  ResetCardCaches();
  ClearPIN();
  ForgetCardApi();
}

// Compares the connector's connection count with the one the card state belongs to. If the count
// went from 4 to 5, the chip type and PIN learnt under 4 are dropped, even if the same card is
// still in the reader.
void TOKCardReader::FollowConnection() {
  if (m_Connector->Connections() == m_CardConnection)
    return;
  m_CardConnection = m_Connector->Connections();
  ForgetCard();
  // A card is held: when it leaves, that is reported, even if its arrival was not.
  if (m_Connector->Connected())
    m_Removed = false;
}

// The common path for single card operations. CardApi calls FollowConnection first, so a changed
// connection clears the card state before the operation starts, and m_Status is overwritten
// whether or not a card answers.
uint32_t TOKCardReader::Run(const std::function<uint32_t(SyncCardApi &)> &operation) {
  SyncCardApi *api = CardApi();
  m_Status = api ? operation(*api) : OKStatus::NoConnection;
  return m_Status;
}

// Returns the code it records, so that a method can record its result and leave in one statement.
quint8 TOKCardReader::SetResult(quint8 Code) {
  SetError(&TOKCardReader::ClassInfo(), Code);
  return Code;
}

// For failures found without asking the card: it sets the status too, so LastStatus does not show
// that of an earlier operation.
quint8 TOKCardReader::Fail(quint8 Code, uint32_t Status) {
  m_Status = Status;
  return SetResult(Code);
}

bool TOKCardReader::GetCardActive() {
  const TQXDebugLog log = GetDebugLog();
  log.EnterMethod(QStringLiteral("GetCardActive"));
  log.SendMsgValue(QStringLiteral("Connected"), m_Connector->Connected());
  log.SendMsgValue(QStringLiteral("AttrCardATR"), QString::fromLatin1(m_Connector->AttrCardATR().toHex()));
  // The query may itself connect: without a connection or an ATR it tries once, and the answer is
  // then taken from the connector's state.
  if (!m_Connector->Connected() || m_Connector->AttrCardATR().isEmpty())
    m_Connector->Connect();
  // Connect may have started a new connection, and the state of the earlier one must not be used
  // with it.
  FollowConnection();
  const bool active = m_Connector->Connected() && !m_Connector->AttrCardATR().isEmpty();
  log.SendMsgValue(QStringLiteral("Connected"), m_Connector->Connected());
  log.SendMsgValue(QStringLiteral("AttrCardATR"), QString::fromLatin1(m_Connector->AttrCardATR().toHex()));
  log.ExitMethod(QStringLiteral("GetCardActive"));
  return active;
}

TSmartCardType TOKCardReader::GetSmartCardType() {
  TCardReaderLock lock(*this);
  // A busy reader yields Unknown without touching the cached type, so a later call can still
  // succeed.
  if (!lock.Locked())
    return TSmartCardType::SCT_UNKNOWN;
  // Must come before the cache is looked at, or the chip type of a card from an earlier connection
  // would be returned.
  FollowConnection();
  if (CachedSmartCardType() != TSmartCardType::SCT_UNKNOWN)
    return CachedSmartCardType();
  if (!m_Connector->Connected())
    m_Connector->Connect();
  FollowConnection();
  switch (m_Connector->Connected() ? CardKind() : TCardKind::Unknown) {
  case TCardKind::SLE4442:
    SetCachedSmartCardType(TSmartCardType::SCT_SLE_4442);
    break;
  case TCardKind::I2C:
    // The ATR names the card as I2C but not its memory size, so the type is left to the detection.
    DetectI2CSize();
    break;
  case TCardKind::Mifare1K:
    SetCachedSmartCardType(TSmartCardType::SCT_CL_MIFARE_1K);
    break;
  case TCardKind::Mifare4K:
    SetCachedSmartCardType(TSmartCardType::SCT_CL_MIFARE_4K);
    break;
  case TCardKind::Unknown:
    break;
  }
  return CachedSmartCardType();
}

// Reads Count bytes from contact cards in chunks; for Mifare, Count plays no part and one read is
// made at Address. Data is emptied before the lock is tried, so a busy reader returns none, while
// a transfer that fails midway leaves the chunks read until then.
quint8 TOKCardReader::ReadData(quint16 Address, int Count, QByteArray &Data) {
  Data.clear();
  TCardReaderLock lock(*this);
  if (!lock.Locked())
    return SetResult(OKResult::ReadFailed);
  FollowConnection();
  switch (const TCardKind kind = CardKind()) {
  case TCardKind::I2C:
    // TransferChunked takes its chunk size from the detected chip type, so the detection has to
    // run first. Its status does not decide the result, as the transfer starts again from 0.
    DetectI2CSize();
    [[fallthrough]];
  case TCardKind::SLE4442:
    ReadChunked(kind, Address, Count, Data);
    break;
  case TCardKind::Mifare1K:
  case TCardKind::Mifare4K:
    Run([&](SyncCardApi &api) { return api.SCardCLMifareStdRead(Address, Data); });
    break;
  case TCardKind::Unknown:
    m_Status = SyncStatus::UnsupportedCard;
    break;
  }
  return SetResult(m_Status == 0 ? OKResult::Success : OKResult::ReadFailed);
}

quint8 TOKCardReader::WriteData(quint16 Address, const QByteArray &Data) {
  TCardReaderLock lock(*this);
  if (!lock.Locked())
    return SetResult(OKResult::WriteFailed);
  FollowConnection();
  switch (const TCardKind kind = CardKind()) {
  case TCardKind::I2C:
    DetectI2CSize();
    [[fallthrough]];
  case TCardKind::SLE4442:
    WriteChunked(kind, Address, Data);
    break;
  case TCardKind::Mifare1K:
  case TCardKind::Mifare4K:
    // With 15 or 17 bytes the card is not touched. Contact cards have no such rule, since their
    // data is cut into chunks.
    if (Data.size() != MifareBlockSize)
      m_Status = SyncStatus::InvalidParameter; // a block is written whole or not at all
    else
      Run([&](SyncCardApi &api) { return api.SCardCLMifareStdWrite(Address, Data); });
    break;
  case TCardKind::Unknown:
    m_Status = SyncStatus::UnsupportedCard;
    break;
  }
  return SetResult(m_Status == 0 ? OKResult::Success : OKResult::WriteFailed);
}

uint32_t TOKCardReader::ReadChunked(TCardKind Kind, quint32 Address, int Count, QByteArray &Data) {
  // Shared by both functions below: the transfer fills it, and it is appended to Data once the
  // chunk counts as good.
  QByteArray part;
  return TransferChunked(
      Address, Count,
      [&](SyncCardApi &api, quint32 address, int, int length) {
        // The two operations take their arguments in different order: length, buffer, address for
        // SLE 4442, but buffer, address, length for I2C.
        return Kind == TCardKind::SLE4442 ? api.SCard2WBPReadData(quint32(length), part, address)
                                          : api.SCardI2CReadData(part, address, quint32(length));
      },
      [&] { Data.append(part); });
}

uint32_t TOKCardReader::WriteChunked(TCardKind Kind, quint32 Address, const QByteArray &Data) {
  return TransferChunked(Address, static_cast<int>(Data.size()),
                         [&](SyncCardApi &api, quint32 address, int offset, int length) {
                           const QByteArray part = Data.mid(offset, length);
                           return Kind == TCardKind::SLE4442 ? api.SCard2WBPWriteData(part, address)
                                                             : api.SCardI2CWriteData(part, address);
                         });
}

// Splits a transfer into page-sized pieces. With a page of 16 and Count 40 there are (40 + 15) /
// 16 = 3 chunks, at offsets 0, 16 and 32 with lengths 16, 16 and 8. A Count of zero or less gives
// no chunk and status 0.
uint32_t TOKCardReader::TransferChunked(quint32 Address, int Count, const TChunkTransfer &Transfer,
                                        const std::function<void()> &Keep) {
  // An unknown chip may have no page size; at least 1 avoids a division by zero and then moves
  // single bytes.
  const int chunk = qMax<int>(1, ChipPageSize(CachedSmartCardType()));
  const int chunks = (qMax(Count, 0) + chunk - 1) / chunk;
  IQXApplication *application = QXApplication();
  application->ProcessMessagesEvery(ProcessMessagesIntervalMs, -1);
  // Clears an abort left from an earlier transfer, which would otherwise make this one end as
  // Aborted.
  SetAborted(false);
  m_Status = 0;
  for (int i = 0; i < chunks; ++i) {
    const int offset = i * chunk;
    const int length = qMin(chunk, Count - offset);
    Run([&](SyncCardApi &api) { return Transfer(api, Address + quint32(offset), offset, length); });
    // Progress is reported for a failed chunk too, and before Keep, so a chunk after which the
    // operator stops is not added to the data.
    const bool go = DoProgress(chunks, i + 1);
    application->ProcessMessagesEvery(ProcessMessagesIntervalMs, -1);
    if (m_Status != 0 || !go)
      break;
    if (Keep)
      Keep();
  }
  // An abort outranks the chunk's own status, also when it comes during the last chunk.
  if (GetAborted())
    m_Status = OKStatus::Aborted;
  return m_Status;
}

quint8 TOKCardReader::ReadProtection(TProtectionFlags &Flags) {
  Flags = {};
  if (CardKind() != TCardKind::SLE4442)
    return Fail(OKResult::ReadProtectionFailed, SyncStatus::UnsupportedCard);
  QByteArray text;
  if (Run([&](SyncCardApi &api) { return api.SCard2WBPReadProtectionMemory(text); }) != 0)
    return SetResult(OKResult::ReadProtectionFailed);
  Flags = ProtectionFlagsFromText(text);
  return SetResult(OKResult::Success);
}

quint8 TOKCardReader::WriteProtection(const TProtectionFlags &Flags) {
  // Nothing to change is no failure: an error here after the data was
  // written would have the operator load the card twice.
  TProtectionFlags current;
  // Fail below replaces the status of this read, so a failed read and differing flags both end as
  // UnsupportedCard.
  if (ReadProtection(current) == OKResult::Success && current == Flags)
    return SetResult(OKResult::Success);
  return Fail(OKResult::WriteProtectionFailed, SyncStatus::UnsupportedCard);
}

quint8 TOKCardReader::ReadErrorCounter(quint8 &Counter) {
  Counter = 0;
  uint8_t bits = 0;
  if (Run([&](SyncCardApi &api) { return api.SCard2WBPReadErrorCounter(bits); }) != 0)
    return SetResult(OKResult::ErrorCounterFailed);
  // The number of set bits is the number of attempts left: 0x07 gives 3, 0x03 gives 2. A failed
  // read leaves Counter at 0 as well, so the result code must be checked to tell it from a card
  // with none left.
  Counter = static_cast<quint8>(std::popcount(static_cast<uint8_t>(bits & AllPINAttempts)));
  return SetResult(OKResult::Success);
}

quint8 TOKCardReader::CardPIN(quint8 Kind, quint8 B1, quint8 B2, quint8 B3, QByteArray &PIN) {
  constexpr quint8 PINGiven = 3;
  QByteArray header;
  // The card's first 32 bytes are read even when the PIN is given, so a card that cannot be read
  // fails here before its error counter is at stake. A nonzero result is a failure, as Success is
  // 0.
  if (const quint8 result = ReadData(0, 32, header))
    return result;
  if (Kind == PINGiven) {
    const char given[PINSize] = {char(B1), char(B2), char(B3)};
    PIN = QByteArray(given, PINSize);
  } else {
    // Without a given PIN, the PIN is computed from the card's own header and Kind; B1 to B3 are
    // then ignored.
    const TCardPSC psc = DeriveCardPSC(header, Kind);
    PIN = QByteArray(reinterpret_cast<const char *>(psc.data()), PINSize);
  }
  return OKResult::Success;
}

// Cards other than SLE 4442 need no PIN here: the call succeeds and presents nothing. For an SLE
// 4442 the PIN is worked out first, then the error counter is read, and only then is the PIN sent.
quint8 TOKCardReader::PresentPINBytes(quint8 Kind, quint8 B1, quint8 B2, quint8 B3) {
  SetResult(OKResult::Success);
  if (CardKind() != TCardKind::SLE4442)
    return OKResult::Success;
  QByteArray pin;
  if (const quint8 result = CardPIN(Kind, B1, B2, B3, pin))
    return result;
  // A wrong PIN costs one of three attempts for good: present it only while
  // none has been used.
  uint8_t attempts = 0;
  if (Run([&](SyncCardApi &api) { return api.SCard2WBPReadErrorCounter(attempts); }) != 0)
    return SetResult(OKResult::ErrorCounterFailed);
  // 0x07 lets the PIN through; 0x03 is refused as WrongPin and 0 as PinLocked, without costing an
  // attempt.
  if ((attempts & AllPINAttempts) != AllPINAttempts)
    return Fail(OKResult::PINFailed, attempts == 0 ? SyncStatus::PinLocked : SyncStatus::WrongPin);
  // Kept as the old PIN that ChangePINBytes has to send. It is stored before the outcome is known,
  // so m_PINVerified must be consulted before it is used.
  m_PIN = pin;
  m_PINVerified = Run([&](SyncCardApi &api) { return api.SCard2WBPPresentPIN(pin); }) == 0;
  return SetResult(m_PINVerified ? OKResult::Success : OKResult::PINFailed);
}

// The arguments describe the new PIN; the old one is m_PIN from the last presentation. After
// success m_PINVerified stays set and m_PIN holds the new PIN, so a further change needs no new
// presentation.
quint8 TOKCardReader::ChangePINBytes(quint8 Kind, quint8 B1, quint8 B2, quint8 B3) {
  if (CardKind() != TCardKind::SLE4442)
    return SetResult(OKResult::NotSLE4442);
  QByteArray pin;
  if (const quint8 result = CardPIN(Kind, B1, B2, B3, pin))
    return result;
  // Tested after CardPIN on purpose: reading the header goes through FollowConnection, which
  // clears the flag if the connection has changed meanwhile.
  if (!m_PINVerified)
    return Fail(OKResult::PINFailed, SyncStatus::AccessDenied);
  if (Run([&](SyncCardApi &api) { return api.SCard2WBPChangePIN(m_PIN, pin); }) != 0)
    return SetResult(OKResult::PINFailed);
  m_PIN = pin; // the card's PIN now
  return SetResult(OKResult::Success);
}

quint8 TOKCardReader::GetUID(QByteArray &UID) {
  constexpr qsizetype MaxUIDSize = 15;
  UID.clear();
  if (Run([&](SyncCardApi &api) { return api.SCardCLGetUID(UID); }) != 0) {
    // A failed operation may have left bytes in the buffer; the caller gets an empty UID.
    UID.clear();
    return SetResult(m_Connector->Connected() ? OKResult::UIDFailed : OKResult::UIDNoCard);
  }
  // Cuts longer answers to 15 bytes; a UID of 4 or 7 bytes passes unchanged.
  UID.truncate(MaxUIDSize);
  return SetResult(OKResult::Success);
}

quint8 TOKCardReader::MifareAuthenticateDefault(TMifareKeyKind KeyKind, quint8 Block) {
  // For the transport and MAD keys VerifyKey brings its own key and ignores the one passed here.
  return VerifyKey(KeyKind, Block, QByteArray());
}

quint8 TOKCardReader::VerifyKey(TMifareKeyKind KeyKind, quint8 Block, const QByteArray &Key) {
  const TCardKind kind = CardKind();
  // Other cards have no sector keys, so the check succeeds with status 0 and sends nothing.
  if (kind != TCardKind::Mifare1K && kind != TCardKind::Mifare4K)
    return Fail(OKResult::Success, 0);
  QByteArray key;
  // Key A is the default, and it also applies to the transport and MAD keys; KeyB alone changes
  // the mode.
  uint8_t mode = MifareAuthKeyA;
  switch (KeyKind) {
  case TMifareKeyKind::Transport:
    key = KeyBytes(MifareTransportKey);
    break;
  case TMifareKeyKind::MADKeyA:
    key = KeyBytes(MifareMADKeyA);
    break;
  case TMifareKeyKind::KeyA:
    key = Key;
    break;
  case TMifareKeyKind::KeyB:
    key = Key;
    mode = MifareAuthKeyB;
    break;
  default:
    // A key kind without a case is a programming error and raises an exception, so no result code
    // is set.
    throw EOKCardReaderError(
        Format(SNotImplemented.Load(), {Format("TOKCardReader.VerifyKey(%d)", {int(KeyKind)})}));
  }
  if (Run([&](SyncCardApi &api) { return api.SCardCLMifareStdAuthent(Block, mode, 0, 0, key); }) != 0)
    return SetResult(OKResult::PINFailed);
  return SetResult(OKResult::Success);
}

bool TOKCardReader::CheckResult(int Code, bool ShowError) {
  // The cast keeps the bits: a status such as 0x81F0000C has its top bit set and is negative as an
  // int.
  return OKCheckResult(static_cast<uint32_t>(Code), ShowError);
}

// The codes have gaps, from 17 to 19 and from 22 to 25, so they cannot be had by counting up from
// the first.
uint8_t OKI2CCardCode(TSmartCardType Type) {
  using enum TSmartCardType;
  switch (Type) {
  case SCT_I2C_1K:
    return 13;
  case SCT_I2C_2K:
    return 14;
  case SCT_I2C_4K:
    return 15;
  case SCT_I2C_8K:
    return 16;
  case SCT_I2C_16K:
    return 17;
  case SCT_I2CX_32K:
    return 19;
  case SCT_I2CX_64K:
    return 20;
  case SCT_I2CX_128K:
    return 21;
  case SCT_I2CX_256K:
    return 22;
  case SCT_I2CX_512K:
    return 25;
  case SCT_I2CX_1024K:
    return 26;
  default:
    return 0;
  }
}

void RegisterOKReaders() {
  RegisterCardReader(TOKCardReader::ClassInfo());
  RegisterClass(TOKSettings::ClassInfo());
}
