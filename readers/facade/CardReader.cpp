/*
 * Stands in for whichever card reader is chosen and passes the card operations on to it. A reader
 * is chosen by its index in a list filled from the reader instances, by capabilities or by stored
 * settings; each of these ends in ChangeReader, which closes the old reader, configures the new
 * one and chains the facade's events into it. An index is resolved only when a reader is first
 * needed, and the list is built only when it is asked for. A completed change is stored in the
 * registry before it is announced. Calls qualified with TCustomQXCardReader reach the facade's own
 * state, unqualified ones mostly the active reader.
 */
#include "readers/facade/CardReader.h"

#include "library/core/QXAppIdentity.h"
#include "library/core/QXDialogService.h"
#include "library/core/QXRange.h"
#include "library/core/QXRegistry.h"
#include "library/core/QXResourceString.h"
#include "readers/facade/NoCardReader.h"

#include <algorithm>
#include <memory>

namespace {

QX_RESOURCESTRING(SSearchingReaders, "CardReader", "Kartenleser werden gesucht, bitte warten...");
QX_RESOURCESTRING(SUnknownManufacturer, "CardReader", "Unbekannter Hersteller");
QX_RESOURCESTRING(SUnknownHardware, "CardReader", "Unbekannte Hardware");
QX_RESOURCESTRING(SUnknownFirmware, "CardReader", "Unbekannte Firmware");

// Result of a card operation without an active reader.
constexpr quint8 NoReaderResult = 1;
// Results of ReadWords and ReadWordBlock without an active reader, and when the card cannot be read.
constexpr quint8 ResultNoReader = 249;
constexpr quint8 ResultReadFailed = 3;

// Every live facade (they forget a reader instance that is destroyed).
std::vector<TCardReader *> &Facades() {
  // Left allocated to the end of the program, so facades and readers that go during static
  // destruction still find the list.
  static auto *facades = new std::vector<TCardReader *>;
  return *facades;
}

// The high byte comes first: bytes 12 34 (hex) at index 0 give 0x1234. The index counts words, and
// the caller makes sure that both bytes exist.
quint16 WordAt(const QByteArray &bytes, int index) {
  return quint16((quint8(bytes[2 * index]) << 8) | quint8(bytes[2 * index + 1]));
}

QString SmartCardReaderValue() {
  return QString::fromLatin1(SmartCardReaderValueName);
}

} // namespace

TCardReader::TCardReader() : TCustomQXCardReader(false) {
  Facades().push_back(this);
}

// Unhooking comes first because the chained handlers hold this facade, and a reader with another
// owner lives on. The readers created for this facade are freed while it is still registered, so
// ReaderDestroyed can reach it.
TCardReader::~TCardReader() {
  Unhook();
  m_ReaderList.reset();
  for (TCustomQXCardReader *reader : CardReaderInstances())
    if (reader->GetOwner() == this)
      reader->Free();
  std::erase(Facades(), this);
}

// The lists of all facades are dropped, since their entries may belong to the reader that goes.
// Its handlers are not restored, as the reader is ending. The chosen index stays, so ActiveReader
// can resolve it anew; a choice made without an index is lost.
void TCardReader::ReaderDestroyed(TCustomQXCardReader *Reader) {
  for (TCardReader *facade : Facades()) {
    facade->m_ReaderList.reset();
    if (facade->m_ActiveReader == Reader) {
      facade->m_ActiveReader = nullptr;
      facade->m_SavedHandlers = {};
    }
  }
}

QString TCardReader::ApplicationName() {
  if (m_ApplicationName.isEmpty())
    m_ApplicationName = GetProductName();
  return m_ApplicationName;
}

void TCardReader::SetIncludeNoReader(bool Value) {
  if (Value == m_IncludeNoReader)
    return;
  m_IncludeNoReader = Value;
  m_ReaderList.reset();
}

// Resolves a chosen index on first use. With index -1 there is nothing to resolve: either no
// reader is chosen, or ChangeReader has set one directly.
TCustomQXCardReader *TCardReader::ActiveReader() {
  // Resolving builds the reader list, which asks the facade again: no reader yet then.
  if (!m_ActiveReader && m_SelectedIndex >= 0 && !m_Resolving) {
    m_Resolving = true;
    // Clears the flag on every way out, also when building the list raises; left set, it would
    // stop the index from ever being resolved again.
    struct TDone {
      bool &Flag;
      ~TDone() { Flag = false; }
    } done{m_Resolving};
    m_ActiveReader = ResolveIndex(m_SelectedIndex);
    Hook(m_ActiveReader);
  }
  return m_ActiveReader;
}

// Sets the facade's own error state with each call, 0 with a reader and 1 without, so an earlier
// failure does not linger.
TCustomQXCardReader *TCardReader::Forward() {
  TCustomQXCardReader *reader = ActiveReader();
  SetError(&ClassType(), reader ? 0 : 1);
  return reader;
}

// --- forwarded operations

QString TCardReader::GetName() {
  return Forwarded(NoCardReaderName(), [](TCustomQXCardReader &reader) { return reader.GetName(); });
}

quint8 TCardReader::GetCapabilities() {
  return Forwarded(quint8(0), [](TCustomQXCardReader &reader) { return reader.GetCapabilities(); });
}

void TCardReader::GetInfo(TCardReaderInfo &Info) {
  // The texts for unknown values are filled in first, so they remain when there is no reader.
  Info = {SUnknownManufacturer.Load(), SUnknownHardware.Load(), SUnknownFirmware.Load()};
  if (TCustomQXCardReader *reader = Forward())
    reader->GetInfo(Info);
}

TCardReaderSettings *TCardReader::GetReaderSettings() {
  return Forwarded<TCardReaderSettings *>(
      nullptr, [](TCustomQXCardReader &reader) { return reader.GetReaderSettings(); });
}

const TQXClassInfo *TCardReader::GetSettingsClass() {
  return Forwarded<const TQXClassInfo *>(
      nullptr, [](TCustomQXCardReader &reader) { return reader.GetSettingsClass(); });
}

bool TCardReader::GetCardActive() {
  return Forwarded(false, [](TCustomQXCardReader &reader) { return reader.GetCardActive(); });
}

quint8 TCardReader::GetErrorCode() {
  return Forwarded(NoReaderResult, [](TCustomQXCardReader &reader) { return reader.GetErrorCode(); });
}

QString TCardReader::GetErrorText() {
  const QString text =
      Forwarded(QString(), [](TCustomQXCardReader &reader) { return reader.GetErrorText(); });
  // An empty text, whether for want of a reader or from the reader itself, is replaced by the
  // facade's own.
  return text.isEmpty() ? TCustomQXCardReader::GetErrorText() : text;
}

const TQXClassInfo *TCardReader::GetErrorSource() {
  return Forwarded(&ClassType(), [](TCustomQXCardReader &reader) { return reader.GetErrorSource(); });
}

bool TCardReader::GetAcousticEvents() {
  // Without a reader the facade's own setting answers, the same one that ResolveIndex hands to a
  // reader it picks.
  return Forwarded(TCustomQXCardReader::GetAcousticEvents(),
                   [](TCustomQXCardReader &reader) { return reader.GetAcousticEvents(); });
}

bool TCardReader::GetActive() {
  return Forwarded(false, [](TCustomQXCardReader &reader) { return reader.GetActive(); });
}

TSmartCardType TCardReader::GetSmartCardType() {
  return Forwarded(TSmartCardType::SCT_UNKNOWN,
                   [](TCustomQXCardReader &reader) { return reader.GetSmartCardType(); });
}

quint16 TCardReader::GetCardTypeCode() {
  return Forwarded(CardTypeCode(TQXCardType::qxEmpty),
                   [](TCustomQXCardReader &reader) { return reader.GetCardTypeCode(); });
}

quint16 TCardReader::GetCardUserCode() {
  return Forwarded(CardUserCode(TQXCardUser::uUnknown),
                   [](TCustomQXCardReader &reader) { return reader.GetCardUserCode(); });
}

void TCardReader::ForgetCardCodes() {
  if (TCustomQXCardReader *reader = Forward())
    reader->ForgetCardCodes();
}

QString TCardReader::GetInfoText() {
  return Forwarded(QString(), [](TCustomQXCardReader &reader) { return reader.GetInfoText(); });
}

bool TCardReader::IsAvailable() {
  return Forwarded(false, [](TCustomQXCardReader &reader) { return reader.IsAvailable(); });
}

bool TCardReader::GetAborted() {
  return Forwarded(false, [](TCustomQXCardReader &reader) { return reader.GetAborted(); });
}

void TCardReader::SetAcousticEvents(bool Value) {
  if (TCustomQXCardReader *reader = Forward())
    reader->SetAcousticEvents(Value);
}

void TCardReader::SetActive(bool Value) {
  if (TCustomQXCardReader *reader = Forward())
    reader->SetActive(Value);
}

quint8 TCardReader::ReadData(quint16 Address, int Count, QByteArray &Data) {
  return Forwarded(NoReaderResult,
                   [&](TCustomQXCardReader &reader) { return reader.ReadData(Address, Count, Data); });
}

quint8 TCardReader::WriteData(quint16 Address, const QByteArray &Data) {
  return Forwarded(NoReaderResult,
                   [&](TCustomQXCardReader &reader) { return reader.WriteData(Address, Data); });
}

quint8 TCardReader::ReadProtection(TProtectionFlags &Flags) {
  return Forwarded(NoReaderResult, [&](TCustomQXCardReader &reader) { return reader.ReadProtection(Flags); });
}

quint8 TCardReader::WriteProtection(const TProtectionFlags &Flags) {
  return Forwarded(NoReaderResult,
                   [&](TCustomQXCardReader &reader) { return reader.WriteProtection(Flags); });
}

quint8 TCardReader::ReadErrorCounter(quint8 &Counter) {
  return Forwarded(NoReaderResult,
                   [&](TCustomQXCardReader &reader) { return reader.ReadErrorCounter(Counter); });
}

quint8 TCardReader::PresentPIN(quint8 Kind, const QByteArray &PIN) {
  // At most three bytes are passed on: a PIN of 31 32 33 34 arrives as 31 32 33, while a shorter
  // one goes through as it is.
  return Forwarded(NoReaderResult,
                   [&](TCustomQXCardReader &reader) { return reader.PresentPIN(Kind, PIN.left(3)); });
}

quint8 TCardReader::PresentPINBytes(quint8 Kind, quint8 B1, quint8 B2, quint8 B3) {
  return Forwarded(NoReaderResult,
                   [&](TCustomQXCardReader &reader) { return reader.PresentPINBytes(Kind, B1, B2, B3); });
}

quint8 TCardReader::ChangePIN(quint8 Kind, const QByteArray &PIN) {
  return Forwarded(NoReaderResult,
                   [&](TCustomQXCardReader &reader) { return reader.ChangePIN(Kind, PIN.left(3)); });
}

quint8 TCardReader::ChangePINBytes(quint8 Kind, quint8 B1, quint8 B2, quint8 B3) {
  return Forwarded(NoReaderResult,
                   [&](TCustomQXCardReader &reader) { return reader.ChangePINBytes(Kind, B1, B2, B3); });
}

quint8 TCardReader::GetUID(QByteArray &UID) {
  return Forwarded(NoReaderResult, [&](TCustomQXCardReader &reader) { return reader.GetUID(UID); });
}

quint8 TCardReader::MifareAuthenticateDefault(TMifareKeyKind KeyKind, quint8 Block) {
  return Forwarded(NoReaderResult, [&](TCustomQXCardReader &reader) {
    return reader.MifareAuthenticateDefault(KeyKind, Block);
  });
}

quint8 TCardReader::VerifyKey(TMifareKeyKind KeyKind, quint8 Block, const QByteArray &Key) {
  return Forwarded(NoReaderResult,
                   [&](TCustomQXCardReader &reader) { return reader.VerifyKey(KeyKind, Block, Key); });
}

// Without a reader the answer is false for each code, including 0, so success cannot be reported
// when nobody carried out the operation.
bool TCardReader::CheckResultCode(quint8 Code, bool ShowError) {
  return Forwarded(false,
                   [&](TCustomQXCardReader &reader) { return reader.CheckResultCode(Code, ShowError); });
}

bool TCardReader::CheckResult(int Code, bool ShowError) {
  return Forwarded(false, [&](TCustomQXCardReader &reader) { return reader.CheckResult(Code, ShowError); });
}

// --- reader instances and the reader list

void TCardReader::InstantiateReaders() {
  for (const TQXClassInfo *readerClass : CardReaderClasses()) {
    const auto instances = CardReaderInstances();
    // An instance of a derived class also covers its base class, which then gets no reader of its
    // own.
    if (std::any_of(instances.begin(), instances.end(),
                    [&](TCustomQXCardReader *reader) { return reader->InheritsFrom(*readerClass); }))
      continue;
    auto reader = QXCreateAs<TCustomQXCardReader>(*readerClass);
    reader->SetOwner(this);
    reader.release(); // the instance registry holds it; the destructor frees it
  }
}

TCardReaderList *TCardReader::GetReaderList() {
  if (!m_ReaderList)
    BuildReaderList();
  return m_ReaderList.get();
}

// Queries the readers one after another, with a dialog whose Cancel button ends the search early.
// What was gathered up to then is kept as the list until something drops it.
void TCardReader::BuildReaderList() {
  SetAborted(false);
  const std::shared_ptr<IQXDialogService> dialogs = DialogService();
  const bool shown = dialogs && dialogs->ShowModeless(SSearchingReaders.Load(), mtInformation, {mbCancel},
                                                      [this](TModalResult) { Abort(); });
  GetDebugLog().Send(QStringLiteral("Reader list not created yet"));
  // Both calls go to the active reader, if there is one; it is kept silent during the search and
  // gets its setting back at the end.
  const bool acousticEvents = GetAcousticEvents();
  SetAcousticEvents(false);
  struct TRestore {
    TCardReader &Facade;
    bool AcousticEvents;
    IQXDialogService *ShownDialog;
    // Runs on every way out, also when a reader raises, so the sound setting returns and the
    // dialog closes. It is destroyed before the dialog service declared above, so the plain
    // pointer is still valid.
    ~TRestore() {
      Facade.SetAcousticEvents(AcousticEvents);
      if (ShownDialog)
        ShownDialog->CloseModeless();
    }
  } restore{*this, acousticEvents, shown ? dialogs.get() : nullptr};

  // Filled as a local and stored only at the end: an exception leaves no half-built list behind,
  // and the next request starts over.
  auto list = QXCreate<TCardReaderList>(false);
  InstantiateReaders();
  for (TCustomQXCardReader *reader : CardReaderInstances()) {
    if (reader->InheritsFrom(TNoCardReader::ClassInfo()) && !m_IncludeNoReader)
      continue;
    if (TCardReaderList *entries = reader->GetReaderList())
      list->Assign(entries);
    // Lets a click on Cancel be handled between two readers; without it the flag below could not
    // change through the dialog.
    QXApplication()->ProcessMessages();
    // Asks for the facade's own flag, because the overridden GetAborted would ask the active
    // reader instead.
    if (TCustomQXCardReader::GetAborted())
      break;
  }
  m_ReaderList = std::move(list);
}

// Finds the first instance whose settings class is the given one or an ancestor of it, so derived
// settings still lead to their reader. Gives nullptr when none fits.
TCustomQXCardReader *TCardReader::InstanceForSettingsClass(const TQXClassInfo &SettingsClass) {
  for (TCustomQXCardReader *reader : CardReaderInstances()) {
    const TQXClassInfo *readerSettings = reader->GetSettingsClass();
    if (readerSettings && SettingsClass.InheritsFrom(*readerSettings))
      return reader;
  }
  return nullptr;
}

// Passes a missing reader through and leaves the reader as it is when there are no settings, so
// callers can wrap it around a lookup without testing the result.
TCustomQXCardReader *TCardReader::Configured(TCustomQXCardReader *Reader,
                                             const TCardReaderSettings *Settings) {
  if (Reader && Settings)
    Reader->Assign(Settings);
  return Reader;
}

// Goes from the list entry over its settings class to the reader instance. Several entries can
// lead to the same instance; the entry's settings, assigned here, tell them apart.
TCustomQXCardReader *TCardReader::ResolveIndex(int Index) {
  TCardReaderItem *entry = GetReaderList()->Items(Index);
  const TQXClassInfo *settingsClass = entry ? entry->GetSettingsClass() : nullptr;
  if (!settingsClass)
    return nullptr;
  TCustomQXCardReader *reader =
      Configured(InstanceForSettingsClass(*settingsClass), entry->GetReaderSettings());
  // Takes the facade's own setting, since the overridden getter would ask the active reader, which
  // is not yet the one being resolved.
  if (reader)
    reader->SetAcousticEvents(TCustomQXCardReader::GetAcousticEvents());
  return reader;
}

// --- change of reader

void TCardReader::Hook(TCustomQXCardReader *Reader) {
  if (!Reader)
    return;
  // Kept for two purposes: the chained handlers call them first, and Unhook puts them back.
  m_SavedHandlers = {Reader->OnCardInserted, Reader->OnCardActive, Reader->OnCardRemoved, Reader->OnProgress};
  // The reader's former handler is captured as it is now, while the facade's is looked up through
  // the member pointer at each event. A handler assigned to the facade after hooking is therefore
  // called too. It is copied before the call, so it may replace itself while running.
  const auto chain = [this](TNotifyEvent saved, TNotifyEvent TCardReader::*own) {
    return [this, saved = std::move(saved), own](TObject *Sender) {
      if (saved)
        saved(Sender);
      if (const TNotifyEvent handler = this->*own)
        handler(Sender);
    };
  };
  Reader->OnCardInserted = chain(m_SavedHandlers.OnCardInserted, &TCardReader::OnCardInserted);
  Reader->OnCardActive = chain(m_SavedHandlers.OnCardActive, &TCardReader::OnCardActive);
  Reader->OnCardRemoved = chain(m_SavedHandlers.OnCardRemoved, &TCardReader::OnCardRemoved);
  // Both handlers share the same Continue. The facade's runs second and has the last word: if the
  // former handler sets false and this one sets true, the reader gets true.
  Reader->OnProgress = [this, saved = m_SavedHandlers.OnProgress](TObject *Sender, int TotalParts,
                                                                  int PartsComplete, bool &Continue) {
    if (saved)
      saved(Sender, TotalParts, PartsComplete, Continue);
    if (const TProgressEvent handler = OnProgress)
      handler(Sender, TotalParts, PartsComplete, Continue);
  };
}

// Ends the link to the active reader and may be called without one. Handlers that others set on
// the reader while it was hooked are overwritten by the saved ones.
void TCardReader::Unhook() {
  if (m_ActiveReader) {
    m_ActiveReader->OnCardInserted = m_SavedHandlers.OnCardInserted;
    m_ActiveReader->OnCardActive = m_SavedHandlers.OnCardActive;
    m_ActiveReader->OnCardRemoved = m_SavedHandlers.OnCardRemoved;
    m_ActiveReader->OnProgress = m_SavedHandlers.OnProgress;
  }
  m_SavedHandlers = {};
  m_ActiveReader = nullptr;
}

// Gives back whether the old reader was active and leaves activation to the caller, because
// SelectBySettings activates in any case and the others only if it was active before.
bool TCardReader::ChangeReader(int Index, const std::function<TCustomQXCardReader *()> &NewReader) {
  const bool wasActive = GetActive();
  if (wasActive)
    Deactivate();
  // Old and new reader can be the same instance with other settings. So it is deactivated and
  // unhooked before NewReader configures it; otherwise Hook would save the facade's own chain as
  // the former handlers and each event would arrive twice.
  Unhook();
  TCustomQXCardReader *reader = NewReader();
  m_SelectedIndex = Index;
  m_ActiveReader = reader;
  Hook(reader);
  return wasActive;
}

// --- choice of reader

bool TCardReader::AutoSearch() {
  InstantiateReaders();
  for (TCustomQXCardReader *reader : CardReaderInstances())
    if (reader->AutoSearch() && SelectIndex(0))
      return true;
  return false;
}

bool TCardReader::SelectByCapabilities(quint8 Required) {
  // The placeholder is never a reader found, neither the active one nor in
  // the search: start-up must see that no reader is there.
  const auto isPlaceholder = [](TCustomQXCardReader *reader) {
    return reader->InheritsFrom(TNoCardReader::ClassInfo());
  };
  // All required bits must be present, further ones do no harm: 0x05 is met by 0x07 but not by
  // 0x04, and 0 is met by any reader.
  const auto fits = [Required](quint8 capabilities) { return (capabilities & Required) == Required; };
  if (TCustomQXCardReader *active = ActiveReader();
      active && !isPlaceholder(active) && fits(active->GetCapabilities()) && IsAvailable())
    return true;
  InstantiateReaders();
  for (TCustomQXCardReader *reader : CardReaderInstances()) {
    if (isPlaceholder(reader))
      continue;
    // Walks the reader's own list, so no combined list has to be built. A position in it is no
    // index of the facade, hence the -1 passed to ChangeReader.
    const TCardReaderList *entries = reader->GetReaderList();
    for (int i = 0; entries && i < entries->Count(); ++i) {
      TCardReaderItem *entry = entries->Items(i);
      if (!fits(entry->GetCapabilities()))
        continue;
      if (ChangeReader(-1, [&] { return Configured(reader, entry->GetReaderSettings()); }))
        Activate();
      DoCardReaderChange();
      return true;
    }
  }
  return false;
}

// With three entries and index 1 chosen, 1 gives true without any change and 3 gives false. Index
// -1 always runs through, since it also stands for a reader chosen by settings. True means that
// the index was taken; if no reader could be resolved for it, ActiveReader tries again on the next
// use.
bool TCardReader::SelectIndex(int Index) {
  if (Index < -1 || Index >= GetReaderList()->Count() || (Index == m_SelectedIndex && Index != -1))
    return Index == m_SelectedIndex;
  if (ChangeReader(Index, [&] { return ResolveIndex(Index); }))
    Activate();
  DoCardReaderChange();
  return true;
}

// True means that a change took place and the new reader could be activated. Missing settings,
// settings equal to those of the active reader and settings without a matching reader give false
// and leave the present reader in place.
bool TCardReader::SelectBySettings(const TCardReaderSettings *Settings) {
  if (!Settings)
    return false;
  if (TCustomQXCardReader *active = ActiveReader()) {
    const TCardReaderSettings *current = active->GetReaderSettings();
    if (current && current->Equals(Settings))
      return false;
  }
  InstantiateReaders();
  TCustomQXCardReader *reader = InstanceForSettingsClass(Settings->ClassType());
  if (!reader)
    return false;
  const bool wasActive = ChangeReader(-1, [&] { return Configured(reader, Settings); });
  // Activation serves as the test of the new reader, so it happens even if the old one was
  // inactive; the state from before is restored below. A failed choice is neither stored nor
  // announced.
  const bool result = CheckResultCode(Activate(), false);
  if (!wasActive)
    Deactivate();
  if (result)
    DoCardReaderChange();
  return result;
}

void TCardReader::LoadSelection() {
  InstantiateReaders();
  TRegistry registry(KEY_READ);
  registry.SetRootKey(HKEY_CURRENT_USER);
  if (!registry.OpenKeyReadOnly(GetAppRegKey(HKEY_CURRENT_USER)))
    return;
  std::unique_ptr<TCardReaderSettings> settings;
  // Settings that cannot be read are logged and then treated like missing ones: the selection
  // stays as it is. The two exception types are caught separately, each with the same outcome.
  try {
    settings = TCardReaderSettings::CreateFromRegistry(this, registry);
  } catch (const Exception &error) {
    GetDebugLog().SendError(QStringLiteral("Stored reader choice ignored: ") + error.Message());
  } catch (const ERegistryError &error) {
    GetDebugLog().SendError(QStringLiteral("Stored reader choice ignored: ") + error.Message());
  }
  // Falls back to the first entry when settings were stored but choosing by them gave no change.
  if (settings && !SelectBySettings(settings.get()))
    SelectIndex(0);
}

void TCardReader::SaveSelection() {
  TRegistry registry(KEY_ALL_ACCESS);
  registry.SetRootKey(HKEY_CURRENT_USER);
  if (!registry.OpenKey(GetAppRegKey(HKEY_CURRENT_USER), true))
    return;
  // Reads the field instead of calling ActiveReader, so saving never starts a reader search.
  // Without a reader or settings the stored value is deleted, or the next LoadSelection would
  // bring back an earlier choice.
  const TCardReaderSettings *settings = m_ActiveReader ? m_ActiveReader->GetReaderSettings() : nullptr;
  if (settings)
    settings->SaveToRegistry(registry);
  else
    registry.DeleteValue(SmartCardReaderValue());
}

// Stores first and announces afterwards, so a handler that reads the stored choice finds the new
// one.
void TCardReader::DoCardReaderChange() {
  SaveSelection();
  if (const TNotifyEvent handler = OnCardReaderChange)
    handler(this);
}

// --- words

quint8 TCardReader::ReadWords(quint16 WordAddress, TCountedWords &Words) {
  TCustomQXCardReader *reader = Forward();
  if (!reader)
    return ResultNoReader;
  QByteArray bytes;
  // The reader counts in bytes: word 100 starts at byte 200. From word 32768 on the doubled
  // address exceeds 16 bits, which is why it is range-checked and not merely cast.
  if (reader->ReadData(RangeChecked<quint16>(2 * int(WordAddress)), 2 * Words.Count, bytes) != 0)
    return ResultReadFailed;
  // Limited by the bytes received and by the room in the array. An odd last byte is dropped: 7
  // bytes give 3 words.
  const int count = std::min<int>(bytes.size() / 2, int(Words.Words.size()));
  for (int i = 0; i < count; ++i)
    Words.Words[i] = WordAt(bytes, i);
  Words.Count = quint8(count);
  return 0;
}

quint8 TCardReader::ReadWordBlock(quint8 Block, TWordBlock &Words) {
  TCustomQXCardReader *reader = Forward();
  if (!reader)
    return ResultNoReader;
  QByteArray bytes;
  // Blocks are 32 bytes long, so block 3 starts at byte 96. The highest, 255, starts at 8160, so
  // the cast loses nothing.
  if (reader->ReadData(quint16(32 * Block), 32, bytes) != 0)
    return ResultReadFailed;
  // A short answer is padded with zeros, unlike in ReadWords, as there is no count to report: 5
  // bytes give two words and 0 for the rest.
  for (int i = 0; i < int(Words.size()); ++i)
    Words[i] = 2 * i + 1 < bytes.size() ? WordAt(bytes, i) : 0;
  return 0;
}
