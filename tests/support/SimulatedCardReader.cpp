#include "tests/support/SimulatedCardReader.h"

#include "cards/model/CardStreamIO.h"
#include "library/core/QXDialogService.h"

namespace qxtest {

namespace {

QByteArray ThreeBytes(quint8 b1, quint8 b2, quint8 b3) {
  const char bytes[] = {char(b1), char(b2), char(b3)};
  return QByteArray(bytes, 3);
}

} // namespace

// --- TCustomSimulatedSettings

QString TCustomSimulatedSettings::GetText() const {
  return Format("Simulator %0:d\r\n", {Device});
}

void TCustomSimulatedSettings::LoadFromStream(QIODevice &Stream) {
  Device = qint32(ReadStreamUInt32(Stream));
}

bool TCustomSimulatedSettings::Equals(const TCardReaderSettings *Other) const {
  const auto *other = dynamic_cast<const TCustomSimulatedSettings *>(Other);
  return other && &other->ClassType() == &ClassType() && other->Device == Device;
}

void TCustomSimulatedSettings::SaveToStream(QIODevice &Stream) const {
  TCardReaderSettings::SaveToStream(Stream);
  WriteStreamUInt32(Stream, quint32(Device));
}

void TCustomSimulatedSettings::AssignTo(TQXPersistentBase *Dest) const {
  if (auto *settings = dynamic_cast<TCustomSimulatedSettings *>(Dest);
      settings && Dest->InheritsFrom(ClassType()))
    settings->Device = Device;
  else if (auto *reader = dynamic_cast<TCustomSimulatedCardReader *>(Dest))
    reader->SetDevice(Device);
  else
    TCardReaderSettings::AssignTo(Dest);
}

// --- TCustomSimulatedCardReader: the simulation

void TCustomSimulatedCardReader::FailNext(const QString &Operation, quint8 Code) {
  m_Scripted[Operation].push_back([Code] { return Code; });
}

void TCustomSimulatedCardReader::PassNext(const QString &Operation) {
  m_Scripted[Operation].push_back(nullptr);
}

void TCustomSimulatedCardReader::ThrowNext(const QString &Operation, const QString &Message) {
  m_Scripted[Operation].push_back([Message]() -> quint8 { throw EQXException(Message); });
}

void TCustomSimulatedCardReader::InsertCard(const QByteArray &CardMemory, TSmartCardType Type) {
  Memory = CardMemory;
  m_CardType = Type;
  m_CardPresent = true;
  m_AuthenticatedSector = -1;
  DoCardInserted();
}

void TCustomSimulatedCardReader::RemoveCard() {
  m_CardPresent = false;
  m_AuthenticatedSector = -1;
  DoCardRemoved();
}

namespace {

constexpr qsizetype SimBlockSize = 16;

int SectorOfBlock(int Block) {
  return Block < 128 ? Block / 4 : 32 + (Block - 128) / 16;
}

// The transport key, or key A of the application directory.
QByteArray DefaultKey(TMifareKeyKind KeyKind) {
  return KeyKind == TMifareKeyKind::MADKeyA ? QByteArray::fromHex("a0a1a2a3a4a5") : QByteArray(6, char(0xFF));
}

} // namespace

quint8 TCustomSimulatedCardReader::MemoryRange(quint16 Address, qsizetype Count, qsizetype &Start) const {
  Start = Address;
  if (IsMifareChip(m_CardType)) {
    if (Count != SimBlockSize)
      return SimAddressError;
    if (SectorKeys.count(SectorOfBlock(Address)) && m_AuthenticatedSector != SectorOfBlock(Address))
      return SimAuthFailed;
    Start = Address * SimBlockSize;
  }
  return Count < 0 || Start + Count > Memory.size() ? SimAddressError : 0;
}

quint8 TCustomSimulatedCardReader::Authenticate(quint8 Block, const QByteArray &Key, bool AsKeyB) {
  if (!IsMifareChip(m_CardType))
    return SimNotMifare;
  const int sector = SectorOfBlock(Block);
  const auto keys = SectorKeys.find(sector);
  const bool accepted = keys == SectorKeys.end() || (AsKeyB ? keys->second.KeyB : keys->second.KeyA) == Key;
  m_AuthenticatedSector = accepted ? sector : -1;
  return accepted ? 0 : SimAuthFailed;
}

const TSimulatedDevice *TCustomSimulatedCardReader::CurrentDevice() const {
  return m_Device >= 0 && m_Device < int(Devices.size()) ? &Devices[m_Device] : nullptr;
}

quint8 TCustomSimulatedCardReader::Command(const QString &Call, bool NeedsCard, const TOperation &Body) {
  Calls.append(Call);
  TCardReaderLock lock(*this);
  if (!lock.Locked())
    return SimBusy;
  const QString operation = Call.section(QLatin1Char(' '), 0, 0);
  if (OnCommand)
    OnCommand(operation);
  TOperation step;
  if (auto scripted = m_Scripted.find(operation); scripted != m_Scripted.end() && !scripted->second.empty()) {
    step = std::move(scripted->second.front());
    scripted->second.pop_front();
  }
  quint8 result;
  if (step) {
    result = step();
  } else if (NeedsCard && !m_CardPresent) {
    result = SimNoCard;
  } else {
    result = Body();
  }
  SetError(&ClassType(), result);
  return result;
}

quint8 TCustomSimulatedCardReader::TransferWithProgress() {
  for (int part = 0; part < ProgressParts; ++part)
    if (!DoProgress(ProgressParts, part))
      return SimAborted;
  DoProgress(ProgressParts, ProgressParts);
  return 0;
}

// --- the reader interface

QString TCustomSimulatedCardReader::GetName() {
  const TSimulatedDevice *device = CurrentDevice();
  return device ? device->Name : QStringLiteral("Simulator");
}

quint8 TCustomSimulatedCardReader::GetCapabilities() {
  const TSimulatedDevice *device = CurrentDevice();
  return device ? device->Capabilities : 0;
}

void TCustomSimulatedCardReader::GetInfo(TCardReaderInfo &Info) {
  if (const TSimulatedDevice *device = CurrentDevice())
    Info = device->Info;
}

TCardReaderSettings *TCustomSimulatedCardReader::GetReaderSettings() {
  if (!m_Settings) {
    auto settings = TCardReaderSettings::CreateOfClass(*GetSettingsClass(), this);
    m_Settings.reset(static_cast<TCustomSimulatedSettings *>(settings.release()));
  }
  m_Settings->Device = m_Device;
  return m_Settings.get();
}

QString TCustomSimulatedCardReader::GetErrorText() {
  static const std::map<quint8, QString> texts = {
      {SimNoCard, QStringLiteral("Keine Karte im Leser")},
      {SimBusy, QStringLiteral("Kartenleser ist beschäftigt")},
      {SimAddressError, QStringLiteral("Adresse außerhalb des Kartenspeichers")},
      {SimWrongPIN, QStringLiteral("Falsche PIN")},
      {SimNotMifare, QStringLiteral("Keine Mifare-Karte")},
      {SimAuthFailed, QStringLiteral("Schlüssel falsch")},
      {SimOpenFailed, QStringLiteral("Kartenleser kann nicht geöffnet werden")},
  };
  const auto text = texts.find(GetErrorCode());
  if (GetAborted() || text == texts.end())
    return TCustomQXCardReader::GetErrorText();
  return text->second;
}

TSmartCardType TCustomSimulatedCardReader::GetSmartCardType() {
  return m_CardPresent ? m_CardType : TSmartCardType::SCT_UNKNOWN;
}

TCardReaderList *TCustomSimulatedCardReader::GetReaderList() {
  if (m_ReaderList)
    return m_ReaderList.get();
  Calls.append(QStringLiteral("GetReaderList"));
  auto list = QXCreate<TCardReaderList>();
  const int current = m_Device;
  for (m_Device = 0; m_Device < int(Devices.size()); ++m_Device) {
    auto item = QXCreate<TCardReaderItem>();
    item->SetOwner(this);
    item->AssignFrom(*this);
    list->Add(item.release());
  }
  m_Device = current;
  m_ReaderList = std::move(list);
  if (OnSearch)
    OnSearch();
  return m_ReaderList.get();
}

bool TCustomSimulatedCardReader::IsAvailable() {
  const TSimulatedDevice *device = CurrentDevice();
  return device && device->Available;
}

void TCustomSimulatedCardReader::SetActive(bool Value) {
  Calls.append(QStringLiteral("SetActive %1").arg(int(Value)));
  const TSimulatedDevice *device = CurrentDevice();
  const quint8 result = !Value ? 0 : device ? device->OpenResult : SimOpenFailed;
  m_Active = Value && result == 0;
  SetError(&ClassType(), result);
}

bool TCustomSimulatedCardReader::AutoSearch() {
  Calls.append(QStringLiteral("AutoSearch"));
  return AutoSearchResult;
}

quint8 TCustomSimulatedCardReader::ReadData(quint16 Address, int Count, QByteArray &Data) {
  return Command(QStringLiteral("ReadData %1 %2").arg(Address).arg(Count), true, [&]() -> quint8 {
    qsizetype start = 0;
    if (const quint8 result = MemoryRange(Address, Count, start))
      return result;
    if (const quint8 result = TransferWithProgress())
      return result;
    Data = Memory.mid(start, Count);
    return 0;
  });
}

quint8 TCustomSimulatedCardReader::WriteData(quint16 Address, const QByteArray &Data) {
  return Command(QStringLiteral("WriteData %1 %2").arg(Address).arg(QString::fromLatin1(Data.toHex())), true,
                 [&]() -> quint8 {
                   qsizetype start = 0;
                   if (const quint8 result = MemoryRange(Address, Data.size(), start))
                     return result;
                   if (const quint8 result = TransferWithProgress())
                     return result;
                   Memory.replace(start, Data.size(), Data);
                   return 0;
                 });
}

quint8 TCustomSimulatedCardReader::ReadProtection(TProtectionFlags &Flags) {
  return Command(QStringLiteral("ReadProtection"), true, [&]() -> quint8 {
    Flags = Protection;
    return 0;
  });
}

quint8 TCustomSimulatedCardReader::WriteProtection(const TProtectionFlags &Flags) {
  return Command(QStringLiteral("WriteProtection"), true, [&]() -> quint8 {
    Protection = Flags;
    return 0;
  });
}

quint8 TCustomSimulatedCardReader::ReadErrorCounter(quint8 &Counter) {
  return Command(QStringLiteral("ReadErrorCounter"), true, [&]() -> quint8 {
    Counter = ErrorCounter;
    return 0;
  });
}

quint8 TCustomSimulatedCardReader::PresentPINBytes(quint8 Kind, quint8 B1, quint8 B2, quint8 B3) {
  const QByteArray presented = ThreeBytes(B1, B2, B3);
  return Command(
      QStringLiteral("PresentPINBytes %1 %2").arg(Kind).arg(QString::fromLatin1(presented.toHex())), true,
      [&]() -> quint8 {
        // Kinds 0-2 derive the PIN from the card: the simulation accepts them.
        if (Kind != 3 || presented == PIN) {
          ErrorCounter = 3;
          return 0;
        }
        if (ErrorCounter > 0)
          --ErrorCounter;
        return SimWrongPIN;
      });
}

quint8 TCustomSimulatedCardReader::ChangePINBytes(quint8 Kind, quint8 B1, quint8 B2, quint8 B3) {
  const QByteArray changed = ThreeBytes(B1, B2, B3);
  return Command(QStringLiteral("ChangePINBytes %1 %2").arg(Kind).arg(QString::fromLatin1(changed.toHex())),
                 true, [&]() -> quint8 {
                   PIN = changed;
                   return 0;
                 });
}

quint8 TCustomSimulatedCardReader::GetUID(QByteArray &CardUID) {
  return Command(QStringLiteral("GetUID"), true, [&]() -> quint8 {
    CardUID = UID;
    return 0;
  });
}

quint8 TCustomSimulatedCardReader::MifareAuthenticateDefault(TMifareKeyKind KeyKind, quint8 Block) {
  return Command(QStringLiteral("MifareAuthenticateDefault %1 %2").arg(int(KeyKind)).arg(Block), true,
                 [&]() -> quint8 { return Authenticate(Block, DefaultKey(KeyKind), false); });
}

quint8 TCustomSimulatedCardReader::VerifyKey(TMifareKeyKind KeyKind, quint8 Block, const QByteArray &Key) {
  return Command(
      QStringLiteral("VerifyKey %1 %2 %3").arg(int(KeyKind)).arg(Block).arg(QString::fromLatin1(Key.toHex())),
      true, [&]() -> quint8 {
        switch (KeyKind) {
        case TMifareKeyKind::Transport:
        case TMifareKeyKind::MADKeyA:
          return Authenticate(Block, DefaultKey(KeyKind), false);
        case TMifareKeyKind::KeyA:
          return Authenticate(Block, Key, false);
        case TMifareKeyKind::KeyB:
          return Authenticate(Block, Key, true);
        }
        return SimAuthFailed;
      });
}

bool TCustomSimulatedCardReader::CheckResult(int Code, bool ShowError) {
  if (Code == 0)
    return true;
  if (ShowError && DialogService()) {
    SetError(&ClassType(), quint8(Code));
    DialogService()->MessageBox(GetErrorText(), QString(), mtError, {mbOK}, mbOK);
  }
  return false;
}

void RegisterSimulatedCardReader() {
  RegisterCardReader(TSimulatedCardReader::ClassInfo());
  RegisterClass(TSimulatedReaderSettings::ClassInfo());
}

} // namespace qxtest
