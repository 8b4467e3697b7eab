/*
 * Carries the device-independent half of a reader: the busy flag, the error and abort state, the
 * cached codes of the present card, the card events and the address arithmetic of the SLE chips. A
 * descendant reports insertion and removal through DoCardInserted and DoCardRemoved, which empty
 * the caches; the next code request fills them again through a function of the reader services.
 * Those services are looked up at each use and may be absent; registration, beeps and code reading
 * then drop out.
 */
#include "readers/facade/QXSmartCardReader.h"

#include "library/core/QXFormat.h"
#include "library/core/QXResourceString.h"
#include "readers/facade/CardReader.h"
#include "readers/facade/CardReaderServices.h"

#include <array>
#include <cmath>

namespace {

QX_RESOURCESTRING(SAborted, "QXSmartCardReader", "Abbruch durch den Benutzer!");
// The number before a colon picks the argument: %1 is the error code in hexadecimal, %0 the class
// name, so the call passes them in the reverse order of the text.
QX_RESOURCESTRING(SUnknownError, "QXSmartCardReader", "Unbekannter Fehler: %1:8x (%0:s)");
QX_RESOURCESTRING(SNoTerminal, "QXSmartCardReader", "Kein Kartenterminal gefunden!");
// %1:s stands directly before "Hersteller:", so a settings text that is not empty must bring its
// own line break at the end.
QX_RESOURCESTRING(SReaderInfo, "QXSmartCardReader",
                  "Info über aktives Kartenterminal:\r\n\r\nTyp: %0:s\r\n%1:sHersteller: %2:s\r\nGerät: "
                  "%3:s\r\nFirmware: %4:s\r\n");

void Beep(TCardReaderSound sound) {
  const TCardReaderServices *services = QXService<TCardReaderServices>();
  if (const TCardReaderBeepFunc beep = services ? services->Beep() : TCardReaderBeepFunc())
    beep(sound);
}

// Fills a cached code through the card manager's function while it holds the unknown code.
quint16 CachedCardCode(TCustomQXCardReader &reader, quint16 &cache, quint16 unknown,
                       const TReadCardCodeFunc &read, const char *what) {
  // The unknown code doubles as "not read yet": a card whose code really reads as unknown is read
  // again at each request.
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
  // The descendant's part does not exist yet here, so the receiver of this pointer may store it
  // but must not call the reader's pure virtual methods.
  if (TCardReaderServices *services = QXService<TCardReaderServices>())
    services->AddInstance(this);
}

TCustomQXCardReader::~TCustomQXCardReader() {
  // Runs for a reader created with RegisterInstance false as well, so removal has to cope with an
  // instance that was not added.
  if (TCardReaderServices *services = QXService<TCardReaderServices>())
    services->RemoveInstance(this);
  // The descendant's part is already gone; the pointer can still identify the reader but no longer
  // operate it.
  TCardReader::ReaderDestroyed(this);
}

bool TCustomQXCardReader::Lock() {
  // exchange sets the flag and returns its old value in one step, so of two simultaneous callers
  // just one sees false and wins. The lock does not count: a second Lock by the holder fails too.
  return !m_Busy.exchange(true);
}

bool TCustomQXCardReader::Unlock() {
  if (m_Busy.exchange(false))
    return true;
  GetDebugLog().SendError(QStringLiteral("Unlock without Lock"));
  return false;
}

QString TCustomQXCardReader::GetErrorText() {
  // An abort takes precedence over whatever error code is stored.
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
  const TCardReaderServices *services = QXService<TCardReaderServices>();
  return CachedCardCode(*this, m_CachedCardTypeCode, CardTypeCode(TQXCardType::qxEmpty),
                        services ? services->CardTypeCodeReader() : TReadCardCodeFunc(), "card type code");
}

TQXCardUser TCustomQXCardReader::GetCardUser() {
  return CardUserFromCode(GetCardUserCode());
}

quint16 TCustomQXCardReader::GetCardUserCode() {
  const TCardReaderServices *services = QXService<TCardReaderServices>();
  return CachedCardCode(*this, m_CachedCardUserCode, CardUserCode(TQXCardUser::uUnknown),
                        services ? services->CardUserCodeReader() : TReadCardCodeFunc(), "card user code");
}

QString TCustomQXCardReader::GetInfoText() {
  const TCardReaderList *list = GetReaderList();
  if (!list || list->Count() == 0)
    return SNoTerminal.Load();
  TCardReaderInfo info;
  GetInfo(info);
  // A reader may have no settings; its settings text is then empty.
  const TCardReaderSettings *settings = GetReaderSettings();
  return Format(SReaderInfo.Load(), {GetName(), settings ? settings->GetText() : QString(), info.Manufacturer,
                                     info.Hardware, info.Firmware});
}

// Keeps the cached chip type: writing to a card changes its content, not its chip. ResetCardCaches
// drops both.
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
  // Must come before the handler, which may ask for the card's type or user and would otherwise
  // get the codes of the previous card.
  ResetCardCaches();
  if (const TNotifyEvent handler = Event)
    handler(this);
}

void TCustomQXCardReader::DoCardInserted() {
  CardChanged(TCardReaderSound::Inserted, OnCardInserted);
}

// Neither beeps nor touches the caches, as the card is still the same one.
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
  // Overwritten at each call, so an abort is remembered only until the next progress report. The
  // caller has to stop its work itself when the result is false.
  m_Aborted = !Continue;
  return Continue;
}

quint8 TCustomQXCardReader::Activate() {
  // The result is the stored error code and not GetActive, so SetActive of a descendant must leave
  // a current code behind, 0 included.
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
  // Takes raw bytes and ignores those after the third: the two bytes 12 34 give 12 34 00.
  for (int i = 0; i < std::min<int>(3, PIN.size()); ++i)
    bytes[i] = quint8(PIN[i]);
  return bytes;
}

} // namespace

quint8 TCustomQXCardReader::PresentPIN(quint8 Kind, const QByteArray &PIN) {
  const auto b = PINBytes(PIN);
  // Ends in the virtual byte version, so a descendant normally implements just that one.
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
  // nearbyint follows the current rounding mode, by default halves to even: 2.5 gives 2 and 3.5
  // gives 4. The mask keeps the low 16 bits, so 65537 becomes 1 and -1 becomes 65535. Value must
  // fit a qint64 before the cast.
  return quint16(qint64(std::nearbyint(Value)) & 0xFFFF);
}

quint16 TCustomQXCardReader::AdjustSLECount(quint16 Count) {
  // One more for a chip with protection memory, so 10 becomes 11; 65535 would wrap to 0.
  return IsProtectedSLE() ? quint16(Count + 1) : Count;
}

int TCustomQXCardReader::AdjustSLEWordAddress(int Address) {
  return IsProtectedSLE() ? Address + 16 : Address;
}

int TCustomQXCardReader::SLEWordToByteAddress(int Address) {
  // The byte form of AdjustSLEWordAddress: two bytes per word behind the 16 shifted words. Word 5
  // gives 2 * 5 + 32 = 42, the same as 2 * (5 + 16).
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
  // Only the pointer is kept, so the class info must outlive the reader's use of it. Code 0 clears
  // the error.
  m_ErrorSource = Source;
  m_ErrorCode = Code;
}
