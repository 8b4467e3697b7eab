#include "readers/facade/QXSmartCardReader.h"

#include "library/core/QXFormat.h"
#include "library/core/QXResourceString.h"
#include "readers/facade/CardReader.h"
#include "readers/facade/NoCardReader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

namespace {

QX_RESOURCESTRING(SAborted, "QXSmartCardReader", "Abbruch durch den Benutzer!");
QX_RESOURCESTRING(SUnknownError, "QXSmartCardReader", "Unbekannter Fehler: %1:8x (%0:s)");
QX_RESOURCESTRING(SNoTerminal, "QXSmartCardReader", "Kein Kartenterminal gefunden!");
QX_RESOURCESTRING(SReaderInfo, "QXSmartCardReader",
                  "Info über aktives Kartenterminal:\r\n\r\nTyp: %0:s\r\n%1:sHersteller: %2:s\r\nGerät: "
                  "%3:s\r\nFirmware: %4:s\r\n");

const QString UnitName = QStringLiteral("QXSmartCardReader");

TQXDebugLog UnitLog() {
  return TQXDebugLog(ComponentLogger(), UnitName);
}

// Registries and hooks; readers live on the main thread, the mutex only keeps
// the lists whole when a transport thread asks.
struct TUnitState {
  std::mutex Mutex;
  std::vector<const TQXClassInfo *> Classes;
  std::vector<TCustomQXCardReader *> Instances;
  TReadCardCodeFunc ReadCardTypeCode;
  TReadCardCodeFunc ReadCardUserCode;
  TCardReaderBeepFunc Beep;
};

TUnitState &Unit() {
  static TUnitState *state = new TUnitState;
  return *state;
}

void Beep(TCardReaderSound sound) {
  const TCardReaderBeepFunc beep = Unit().Beep;
  if (beep)
    beep(sound);
}

// Fills a cached code through the card manager's function while it holds the unknown code.
quint16 CachedCardCode(TCustomQXCardReader &reader, quint16 &cache, quint16 unknown,
                       const TReadCardCodeFunc &read, const char *what) {
  if (cache == unknown) {
    if (read)
      cache = read(reader);
    else
      reader.GetDebugLog().SendError(QStringLiteral("No function installed to read the %1").arg(what));
  }
  return cache;
}

} // namespace

// --- TCustomQXCardReader
//
// Events run on a copy of their handler: a handler may replace it (a change of
// reader does) while it runs.

TCustomQXCardReader::TCustomQXCardReader(bool RegisterInstance)
    : m_CachedCardTypeCode(CardTypeCode(TQXCardType::qxEmpty)),
      m_CachedCardUserCode(CardUserCode(TQXCardUser::uUnknown)) {
  if (!RegisterInstance)
    return;
  TUnitState &unit = Unit();
  std::lock_guard lock(unit.Mutex);
  if (std::find(unit.Instances.begin(), unit.Instances.end(), this) != unit.Instances.end()) {
    UnitLog().Send(QStringLiteral("Card reader already registered"));
    return;
  }
  UnitLog().Send(QStringLiteral("Registering card reader"));
  unit.Instances.push_back(this);
}

TCustomQXCardReader::~TCustomQXCardReader() {
  {
    TUnitState &unit = Unit();
    std::lock_guard lock(unit.Mutex);
    if (std::erase(unit.Instances, this) > 0)
      UnitLog().SendMsgValue(QStringLiteral("Unregistering card reader"), ClassName());
  }
  TCardReader::ReaderDestroyed(this);
}

bool TCustomQXCardReader::Lock() {
  return !m_Busy.exchange(true);
}

bool TCustomQXCardReader::Unlock() {
  if (m_Busy.exchange(false))
    return true;
  GetDebugLog().SendError(QStringLiteral("Unlock without Lock"));
  return false;
}

QString TCustomQXCardReader::GetErrorText() {
  if (m_Aborted)
    return SAborted.Load();
  return Format(SUnknownError.Load(), {ClassName(), unsigned(GetErrorCode())});
}

int TCustomQXCardReader::GetMemorySize() {
  return int(ChipMemorySize(GetSmartCardType()));
}

TQXCardType TCustomQXCardReader::GetCardType() {
  return CardTypeFromCode(GetCardTypeCode());
}

quint16 TCustomQXCardReader::GetCardTypeCode() {
  return CachedCardCode(*this, m_CachedCardTypeCode, CardTypeCode(TQXCardType::qxEmpty),
                        Unit().ReadCardTypeCode, "card type code");
}

TQXCardUser TCustomQXCardReader::GetCardUser() {
  return CardUserFromCode(GetCardUserCode());
}

quint16 TCustomQXCardReader::GetCardUserCode() {
  return CachedCardCode(*this, m_CachedCardUserCode, CardUserCode(TQXCardUser::uUnknown),
                        Unit().ReadCardUserCode, "card user code");
}

QString TCustomQXCardReader::GetInfoText() {
  const TCardReaderList *list = GetReaderList();
  if (!list || list->Count() == 0)
    return SNoTerminal.Load();
  TCardReaderInfo info;
  GetInfo(info);
  const TCardReaderSettings *settings = GetReaderSettings();
  return Format(SReaderInfo.Load(), {GetName(), settings ? settings->GetText() : QString(), info.Manufacturer,
                                     info.Hardware, info.Firmware});
}

void TCustomQXCardReader::ForgetCardCodes() {
  m_CachedCardTypeCode = CardTypeCode(TQXCardType::qxEmpty);
  m_CachedCardUserCode = CardUserCode(TQXCardUser::uUnknown);
}

void TCustomQXCardReader::ResetCardCaches() {
  m_CachedSmartCardType = TSmartCardType::SCT_UNKNOWN;
  ForgetCardCodes();
}

void TCustomQXCardReader::CardChanged(TCardReaderSound Sound, const TNotifyEvent &Event) {
  if (GetAcousticEvents())
    Beep(Sound);
  ResetCardCaches();
  if (const TNotifyEvent handler = Event)
    handler(this);
}

void TCustomQXCardReader::DoCardInserted() {
  CardChanged(TCardReaderSound::Inserted, OnCardInserted);
}

void TCustomQXCardReader::DoCardActive() {
  if (const TNotifyEvent handler = OnCardActive)
    handler(this);
}

void TCustomQXCardReader::DoCardRemoved() {
  CardChanged(TCardReaderSound::Removed, OnCardRemoved);
}

bool TCustomQXCardReader::DoProgress(int TotalParts, int PartsComplete) {
  bool Continue = true;
  const TProgressEvent handler = OnProgress;
  if (handler && PartsComplete < TotalParts)
    handler(this, TotalParts, PartsComplete, Continue);
  m_Aborted = !Continue;
  return Continue;
}

quint8 TCustomQXCardReader::Activate() {
  SetActive(true);
  return GetErrorCode();
}

quint8 TCustomQXCardReader::Deactivate() {
  SetActive(false);
  return GetErrorCode();
}

namespace {

// The first three bytes of a PIN, missing ones 0.
std::array<quint8, 3> PINBytes(const QByteArray &PIN) {
  std::array<quint8, 3> bytes{};
  for (int i = 0; i < std::min<int>(3, PIN.size()); ++i)
    bytes[i] = quint8(PIN[i]);
  return bytes;
}

} // namespace

quint8 TCustomQXCardReader::PresentPIN(quint8 Kind, const QByteArray &PIN) {
  const auto b = PINBytes(PIN);
  return PresentPINBytes(Kind, b[0], b[1], b[2]);
}

quint8 TCustomQXCardReader::ChangePIN(quint8 Kind, const QByteArray &PIN) {
  const auto b = PINBytes(PIN);
  return ChangePINBytes(Kind, b[0], b[1], b[2]);
}

bool TCustomQXCardReader::CheckResultCode(quint8 Code, bool ShowError) {
  (void)ShowError;
  return Code == 0;
}

quint16 TCustomQXCardReader::RoundToWord(double Value) {
  return quint16(qint64(std::nearbyint(Value)) & 0xFFFF);
}

quint16 TCustomQXCardReader::AdjustSLECount(quint16 Count) {
  return IsProtectedSLE() ? quint16(Count + 1) : Count;
}

int TCustomQXCardReader::AdjustSLEWordAddress(int Address) {
  return IsProtectedSLE() ? Address + 16 : Address;
}

int TCustomQXCardReader::SLEWordToByteAddress(int Address) {
  return IsProtectedSLE() ? 2 * Address + 32 : Address;
}

int TCustomQXCardReader::AdjustSLEWordIndex(int Index) {
  return IsProtectedSLE() ? Index + 16 : Index;
}

bool TCustomQXCardReader::IsMifare() {
  return IsMifareChip(GetSmartCardType());
}

bool TCustomQXCardReader::IsProtectedSLE() {
  return HasProtectionMemoryChip(GetSmartCardType());
}

bool TCustomQXCardReader::IsSLECard() {
  return HasSLEHeaderChip(GetSmartCardType());
}

bool TCustomQXCardReader::IsSLE4442() {
  return GetSmartCardType() == TSmartCardType::SCT_SLE_4442;
}

void TCustomQXCardReader::SetError(const TQXClassInfo *Source, quint8 Code) {
  m_ErrorSource = Source;
  m_ErrorCode = Code;
}

// --- hooks and registries

void SetReadCardTypeCodeHook(TReadCardCodeFunc Hook) {
  Unit().ReadCardTypeCode = std::move(Hook);
}

void SetReadCardUserCodeHook(TReadCardCodeFunc Hook) {
  Unit().ReadCardUserCode = std::move(Hook);
}

void SetCardReaderBeepHook(TCardReaderBeepFunc Hook) {
  Unit().Beep = std::move(Hook);
}

void RegisterCardReader(const TQXClassInfo &ReaderClass) {
  const TQXDebugLog log = UnitLog();
  log.EnterMethod(QStringLiteral("RegisterCardReader"));
  if (!ReaderClass.InheritsFrom(TCustomQXCardReader::ClassInfo()))
    QXRaiseNotDerived(ReaderClass, TCustomQXCardReader::ClassInfo());
  if (!ReaderClass.InheritsFrom(TCardReader::ClassInfo())) {
    TUnitState &unit = Unit();
    std::lock_guard lock(unit.Mutex);
    if (std::find(unit.Classes.begin(), unit.Classes.end(), &ReaderClass) != unit.Classes.end()) {
      log.SendMsgValue(QStringLiteral("Class already registered"), ReaderClass.ClassName());
    } else {
      log.SendMsgValue(QStringLiteral("Registering class"), ReaderClass.ClassName());
      unit.Classes.push_back(&ReaderClass);
    }
  }
  log.ExitMethod(QStringLiteral("RegisterCardReader"));
}

std::vector<const TQXClassInfo *> CardReaderClasses() {
  TUnitState &unit = Unit();
  std::lock_guard lock(unit.Mutex);
  return unit.Classes;
}

std::vector<TCustomQXCardReader *> CardReaderInstances() {
  TUnitState &unit = Unit();
  std::lock_guard lock(unit.Mutex);
  return unit.Instances;
}

void RegisterQXSmartCardReader() {
  TraceUnitInitializationEnter(ComponentLogger(), UnitName);
  RegisterCardReader(TNoCardReader::ClassInfo());
  RegisterClass(TNoCardReaderSettings::ClassInfo());
  TraceUnitInitializationExit(ComponentLogger(), UnitName);
}

void FinalizeQXSmartCardReader() {
  TraceUnitFinalizationEnter(ComponentLogger(), UnitName);
  try {
    FreeAccessorCardReader();
  } catch (const std::exception &error) {
    UnitLog().SendError(QString::fromUtf8(error.what()));
  }
  TUnitState &unit = Unit();
  std::lock_guard lock(unit.Mutex);
  unit.Classes.clear();
  unit.Instances.clear();
  TraceUnitFinalizationExit(ComponentLogger(), UnitName);
}
