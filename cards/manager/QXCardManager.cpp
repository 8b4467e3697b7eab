/*
 * Connects the program to the card in the reader: it follows the reader's events, finds the card
 * class that fits the chip, keeps one card object, and reads, writes, formats and erases through
 * it. Reader queries give empty answers until Initialize has run. A card event or a switched
 * reader makes the manager forget the card and raises a generation counter, by which a running
 * transfer notices the change. Reading and writing share the loop in ForEachArea, and both compare
 * the card's identity before touching its areas. CheckResult keeps the last code for ResultText.
 */
#include "cards/manager/QXCardManager.h"

#include "cards/model/MifareCard.h"
#include "cards/model/SC_MifareDefs.h"
#include "library/core/QXDialogService.h"
#include "library/core/QXFormat.h"
#include "library/core/QXLogging.h"
#include "library/core/QXResourceString.h"
#include "library/core/QXTiming.h"

#include <algorithm>
#include <optional>

QX_RESOURCESTRING(SNoReaderFound, "QXCardManager", "Kein Kartenleser gefunden!");
QX_RESOURCESTRING(SReadingCard, "QXCardManager", "Karte wird gelesen, bitte warten...");
QX_RESOURCESTRING(SWritingCard, "QXCardManager", "Karte wird geschrieben, bitte warten...");
QX_RESOURCESTRING(SInsertCard, "QXCardManager", "Karte in den Kartenleser einfügen und mit OK bestätigen.");
QX_RESOURCESTRING(SRemoveCard, "QXCardManager", "Karte aus dem Kartenleser entfernen und mit OK bestätigen.");
QX_RESOURCESTRING(SCardClassNotDefined, "QXCardManager", "Kartenklasse wurde nicht angegeben!");
QX_RESOURCESTRING(SCardClassNotPermitted, "QXCardManager", "Kartenklasse \"%s\" ist nicht erlaubt!");
QX_RESOURCESTRING(SChipTypeNotDefined, "QXCardManager",
                  "Kartentyp \"%s\" ist nicht vollständig implementiert!");
QX_RESOURCESTRING(SChipTypeNotPermitted, "QXCardManager",
                  "Kartentyp \"%0:s\" ist für die Kartenklasse \"%1:s\" nicht zulässig!");
QX_RESOURCESTRING(SPSCNotFactory, "QXCardManager", "PSC entspricht nicht der Werkseinstellung!");
QX_RESOURCESTRING(SCardTypeNotFactory, "QXCardManager", "Kartentyp entspricht nicht der Werkseinstellung!");
QX_RESOURCESTRING(SUserNotFactory, "QXCardManager", "User entspricht nicht der Werkseinstellung!");
QX_RESOURCESTRING(SErrorReadCard, "QXCardManager", "Fehler beim Lesen der Karte!");
QX_RESOURCESTRING(SProtectionNotFactory, "QXCardManager",
                  "Protection Memory entspricht nicht der Werkseinstellung!");
QX_RESOURCESTRING(SMainMemoryNotFactory, "QXCardManager",
                  "Main Memory entspricht nicht der Werkseinstellung (%d)!");
QX_RESOURCESTRING(SErrorWriteCard, "QXCardManager", "Fehler beim Schreiben der Karte!");
QX_RESOURCESTRING(SErrorChangePSC, "QXCardManager", "Fehler beim Ändern des PSC!");
QX_RESOURCESTRING(SAskFormat, "QXCardManager", "Soll die Karte als \"%s\" formatiert werden?");
// Asks whether to cancel, so the answer that lets the formatting go on is No. FormatMenuClick
// depends on this wording.
QX_RESOURCESTRING(SAskCancelFormat, "QXCardManager",
                  "Die Karte wird unwiederruflich überschrieben. Soll der Vorgang abgebrochen werden?");
QX_RESOURCESTRING(SCardFormatted, "QXCardManager",
                  "Die Karte wurde formatiert und kann jetzt verwendet werden!");
QX_RESOURCESTRING(SFormatError, "QXCardManager", "Fehler beim Formatieren der Karte: %s");
QX_RESOURCESTRING(SAskErase, "QXCardManager", "Soll der ausgewählte Bereich überschrieben werden?");
QX_RESOURCESTRING(SAreaErased, "QXCardManager", "Kartenbereich wurde gelöscht!");
QX_RESOURCESTRING(SMenuEntry, "QXCardManager", "%s (%d / %d)");
QX_RESOURCESTRING(SPSCCounterUnreadable, "QXCardManager",
                  "Der Fehlerzähler der Karte kann nicht gelesen werden. Der PSC wird nicht vorgelegt, "
                  "damit die Karte nicht gesperrt wird. Die Karte wurde nicht beschrieben.");
QX_RESOURCESTRING(SPSCAttemptsUsed, "QXCardManager",
                  "Auf der Karte sind nur noch %d von %d PSC-Versuchen frei. Der PSC wird nicht vorgelegt, "
                  "damit die Karte nicht gesperrt wird. Die Karte wurde nicht beschrieben und muss vom "
                  "Service des Herstellers geprüft werden.");
QX_RESOURCESTRING(SAbortedByUser, "QXCardManager", "Abbruch durch den Benutzer!");
QX_RESOURCESTRING(SCardChanged, "QXCardManager",
                  "Die Karte wurde während des Vorgangs entfernt oder gewechselt.");
QX_RESOURCESTRING(
    SWrongCard, "QXCardManager",
    "Im Kartenleser steckt nicht die Karte, die gelesen wurde. Die Karte wurde nicht beschrieben; "
    "bitte die Karte neu lesen.");

namespace {

// The bytes are copied, so a key choice kept in a vector for the length of a transfer does not
// depend on the lifetime of Key.
QByteArray KeyBytes(const TMifareKey &Key) {
  return QByteArray(reinterpret_cast<const char *>(Key.data()), int(Key.size()));
}

QByteArray PSCBytes(const TCardPSC &PSC) {
  return QByteArray(reinterpret_cast<const char *>(PSC.data()), int(PSC.size()));
}

// Readers count the PSC attempts left from 0 to 3.
constexpr int FullPSCAttempts = 3;

// The chip header of a memory card, which holds the card header with the card number.
constexpr int ChipHeaderSize = 32;

// What a write of Data at Address leaves in Bytes, a copy of the card from address 0 on.
void Overlay(QByteArray &Bytes, int Address, const QByteArray &Data) {
  // With Address 16, 32 bytes of Data and 32 bytes in Bytes, bytes 16 to 31 are replaced and the
  // rest of Data is dropped, so an area that reaches past the header does not make it longer. A
  // negative Address skips the part of Data that lies before byte 0.
  for (int i = std::max(0, -Address); i < Data.size() && Address + i < Bytes.size(); ++i)
    Bytes[Address + i] = Data[i];
}

// A key to try on a Mifare block, as the reader takes it (no bytes for the built-in keys).
struct TMifareKeyChoice {
  TMifareKeyKind Kind;
  QByteArray Key;
};
using TMifareKeyChoices = std::vector<TMifareKeyChoice>;

// The card's authentication during one transfer. A Mifare card stays
// authenticated for one sector with one key until a command fails or another
// authentication follows. A block of that sector whose keys, tried in their
// order, come to that key needs no command; a key of the same kind that is
// not that one cannot open the sector (it has one key A and one key B).
class TMifareAuthentication {
public:
  explicit TMifareAuthentication(TCustomQXCardReader &Reader) : m_Reader(Reader) {}

  // Authenticates Block with the first of Choices that opens it and runs
  // Command; a command that fails on a standing authentication (another
  // command may have come between) is tried once more after a fresh one.
  quint8 Run(quint8 Block, const TMifareKeyChoices &Choices, const std::function<quint8()> &Command) {
    // Command does not run unless a key has opened the sector; the caller then gets the code of
    // the last key that failed.
    quint8 result = Authenticate(Block, Choices);
    if (result != 0)
      return result;
    const bool standing = m_Standing;
    result = Command();
    if (result == 0)
      return 0;
    // A failed command ends the authentication on the card, so the remembered sector must go too.
    // Otherwise the next block of that sector would skip the authentication it needs.
    m_Sector = -1;
    // A second try makes sense only if no authentication was sent for this block, because then a
    // stale one may be the cause. After a fresh one the failure is real, and
    // CardManagerCardChanged means the card is no longer the one to work on.
    if (!standing || result == CardManagerCardChanged)
      return result;
    result = Authenticate(Block, Choices);
    if (result == 0)
      result = Command();
    if (result != 0)
      m_Sector = -1;
    return result;
  }

private:
  struct TKey {
    bool IsKeyB = false;
    QByteArray Bytes;
  };

  // Turns a choice into key kind and real bytes, so that choices can be compared with the key that
  // opened the sector. A built-in choice carries no bytes of its own; with the bytes filled in,
  // the transport key and a key A of the same value count as one key.
  static TKey Resolve(const TMifareKeyChoice &Choice) {
    switch (Choice.Kind) {
    case TMifareKeyKind::Transport:
      return {false, KeyBytes(MifareTransportKey)};
    case TMifareKeyKind::MADKeyA:
      return {false, KeyBytes(MifareMADKeyA)};
    case TMifareKeyKind::KeyB:
      return {true, Choice.Key};
    case TMifareKeyKind::KeyA:
      break;
    }
    return {false, Choice.Key};
  }

  // 0 once a key of Choices, tried in order, opens Block's sector; else the last failure.
  quint8 Authenticate(quint8 Block, const TMifareKeyChoices &Choices) {
    const int sector = int(MifareSectorOfBlock(Block));
    m_Standing = false;
    size_t first = 0;
    if (sector == m_Sector) {
      // Looks for a choice that equals the key already in force. If the sector stands open with
      // key A and the choices are two other keys A and then a key B, the loop stops at index 2 and
      // authentication starts there. If the choices hold no equal key and no key of the other
      // kind, they are tried from the first.
      for (size_t i = 0; i < Choices.size(); ++i) {
        const TKey key = Resolve(Choices[i]);
        if (key.IsKeyB != m_Key.IsKeyB) {
          first = i; // the keys before it cannot open the sector
          break;
        }
        if (key.Bytes == m_Key.Bytes) {
          m_Standing = true;
          return 0;
        }
      }
    }
    // Stays 1, a failure, when there is no key to try.
    quint8 result = 1;
    for (size_t i = first; i < Choices.size(); ++i) {
      const TMifareKeyChoice &choice = Choices[i];
      // Built-in keys come without bytes and go to the reader by kind alone; the others are handed
      // over as bytes through VerifyKey.
      const bool builtIn = choice.Kind == TMifareKeyKind::Transport || choice.Kind == TMifareKeyKind::MADKeyA;
      result = builtIn ? m_Reader.MifareAuthenticateDefault(choice.Kind, Block)
                       : m_Reader.VerifyKey(choice.Kind, Block, choice.Key);
      if (result == 0) {
        m_Sector = sector;
        m_Key = Resolve(choice);
        return 0;
      }
      // A refused key also ends the authentication that stood before, even one for another sector,
      // so nothing may be reused after it.
      m_Sector = -1;
    }
    return result;
  }

  TCustomQXCardReader &m_Reader;
  int m_Sector = -1;
  TKey m_Key;
  bool m_Standing = false;
};

// The keys a read tries on a block: the area's keys A, the sector table's
// key, the transport key and, on block 0, key A of the application directory.
TMifareKeyChoices ReadKeys(const TMifareWorkSpace &Area, quint8 Block) {
  TMifareKeyChoices choices;
  // The order decides which key wins and how many failed attempts come first. An area with two
  // keys gives four choices on block 4 (both keys A, the table key, the transport key) and five on
  // block 0, where the directory key is added.
  for (int k = 0; k < Area.GetKeyCount(); ++k)
    choices.push_back({TMifareKeyKind::KeyA, KeyBytes(Area.GetKeyA(k))});
  choices.push_back({TMifareKeyKind::KeyA, KeyBytes(MifareSectorTableKey(Block))});
  choices.push_back({TMifareKeyKind::Transport, {}});
  if (Block == 0)
    choices.push_back({TMifareKeyKind::MADKeyA, {}});
  return choices;
}

// The keys a write tries on a block: the area's keys of the kind its key
// selector names (none for a selector without one), then the sector table's key.
TMifareKeyChoices WriteKeys(const TMifareWorkSpace &Area, quint8 Block) {
  TMifareKeyChoices choices;
  // With two keys and selector 2 the choices are both keys B and then the table key; with selector
  // 1 only the table key is left. Unlike a read, a write does not fall back on the transport key.
  for (int k = 0; k < Area.GetKeyCount(); ++k) {
    switch (Area.GetKeySelector()) {
    case 0:
      choices.push_back({TMifareKeyKind::KeyA, KeyBytes(Area.GetKeyA(k))});
      break;
    case 2:
    case 3:
    case 5:
      choices.push_back({TMifareKeyKind::KeyB, KeyBytes(Area.GetKeyB(k))});
      break;
    default:
      break;
    }
  }
  choices.push_back({TMifareKeyKind::KeyA, KeyBytes(MifareSectorTableKey(Block))});
  return choices;
}

// Whether an area of the card was read or changed.
bool HoldsCardData(TCustomMemoryCard &Card) {
  // Modified areas count as well as loaded ones, so an image that was filled in without reading a
  // card is also taken as data worth keeping.
  for (int i = 0; i < Card.GetWorkSpaceCount(); ++i)
    if (Card.GetWorkSpace(i)->Loaded() || Card.GetWorkSpace(i)->Modified())
      return true;
  return false;
}

void ProcessMessagesEvery100() {
  // Lets waiting messages run in the middle of a transfer, so that a click on Cancel can take
  // effect between two areas. Handlers run from here may change the manager's state, which is why
  // ForEachArea tests for a broken transfer afterwards.
  QXApplication()->ProcessMessagesEvery(100, -1);
}

bool Confirmed(const QString &Prompt) {
  const std::shared_ptr<IQXDialogService> dialogs = DialogService();
  // Without a dialog service the answer is no. The waiting loops rely on this: they end instead of
  // running on with nobody to ask.
  return dialogs && dialogs->MessageBox(Prompt, QString(), mtConfirmation, {mbOK, mbCancel}, mbOK) == mrOk;
}

TModalResult Ask(const QString &Text, TMsgDlgType Type, TMsgDlgButtons Buttons, TMsgDlgBtn Default) {
  const std::shared_ptr<IQXDialogService> dialogs = DialogService();
  // Without a dialog service this gives mrCancel, which none of the callers takes as consent, so
  // formatting and erasing do not start unasked.
  return dialogs ? dialogs->MessageBox(Text, QString(), Type, Buttons, Default) : mrCancel;
}

QString WithoutAccelerator(QString Caption) {
  for (int i = 0; i < Caption.size(); ++i)
    if (Caption[i] == QLatin1Char('&'))
      Caption.remove(i, 1); // "&&" keeps one ampersand
  return Caption;
}

} // namespace

// --- TQXCardClass

TQXCardClass TQXCardClass::FromRegistration(const TCardClassRegistration &Registration) {
  // A registration needs all three classes. CardClass itself must not be null, as both the error
  // text and the result dereference it.
  if (!Registration.MemoryClass || !Registration.NordivClass)
    throw EQXCardClassNotPermitted(
        Format(SCardClassNotPermitted.Load(), {Registration.CardClass->ClassName()}));
  return {*Registration.CardClass, *Registration.MemoryClass, *Registration.NordivClass};
}

bool TQXCardClass::Takes(TSmartCardType Chip) const {
  // An empty card class takes no chip. The list of supported chips is tested first because it is
  // cheap, while the test below has to build a card.
  if (!m_Card || !SupportedSmartCardTypes().Contains(Chip))
    return false;
  // A throwaway card object is built for the chip to see whether the properties of the class lie
  // inside that chip's memory. It is freed on return, and a class that is no memory card fails the
  // cast and counts as not fitting.
  const std::unique_ptr<TCustomSmartCard> card = m_Card->Create(Chip);
  auto *memoryCard = dynamic_cast<TCustomMemoryCard *>(card.get());
  return memoryCard && memoryCard->PropertiesFitMemory();
}

bool TQXCardClass::TakesAnyOf(TSmartCardTypes Chips) const {
  // Goes through the chip types by ordinal because the set is only asked for membership here. An
  // empty set gives false.
  for (int ordinal = 0; ordinal < SmartCardTypeCount; ++ordinal) {
    const TSmartCardType chip = SmartCardTypeFromOrdinal(ordinal);
    if (Chips.Contains(chip) && Takes(chip))
      return true;
  }
  return false;
}

// --- TQXCardList

void TQXCardList::Add(const QString &FamilyName, const TQXCardClass &CardClass) {
  // Does not look for duplicates; RegisterCards does that before it calls this.
  m_Items.push_back(std::make_unique<TQXCardListItem>(FamilyName, CardClass));
}

TQXCardListItem *TQXCardList::Items(int Index) const {
  if (Index < 0 || Index >= Count())
    throw ERangeError();
  return m_Items[size_t(Index)].get();
}

int TQXCardList::IndexOf(const TQXCardClass &CardClass) const {
  // Compares the card classes only, not the family name, so a class already listed under one
  // family is also found when it is registered under another.
  for (int i = 0; i < Count(); ++i)
    if (m_Items[size_t(i)]->CardClass() == CardClass)
      return i;
  return -1;
}

void TQXCardList::Remove(const TQXCardClass &CardClass) {
  // A class that is not in the list is ignored. The indexes of the entries behind the removed one
  // drop by one, so menu tags made earlier no longer fit.
  if (const int index = IndexOf(CardClass); index >= 0)
    m_Items.erase(m_Items.begin() + index);
}

void TQXCardList::Sort() {
  // Orders by family and then by card name; entries equal in both keep their order. Sorting
  // changes the indexes of the entries, and with them the order in which DetectCardClass meets the
  // known classes.
  std::stable_sort(m_Items.begin(), m_Items.end(), [](const auto &a, const auto &b) {
    if (const int c = QString::compare(a->FamilyName(), b->FamilyName()); c != 0)
      return c < 0;
    return QString::compare(a->CardClass().GetCardName(), b->CardClass().GetCardName()) < 0;
  });
}

void TQXCardList::BuildMenu(TCardEditMenuItem &Item, int GroupIndex,
                            const std::function<void(const TCardEditMenuItem &)> &OnClick,
                            TSmartCardTypes ChipTypes) {
  (void)GroupIndex; // the menu model has no radio groups
  Item.Items.clear();
  // Must come before the loop, because each menu entry stores its list index as its tag and
  // FormatMenuClick looks the class up by that index. Sorting afterwards would make the tags point
  // at other classes.
  Sort();
  for (int i = 0; i < Count(); ++i) {
    const TQXCardListItem &entry = *m_Items[size_t(i)];
    // An empty ChipTypes hides every entry, since TakesAnyOf is then false for each class.
    if (entry.Hidden() || !entry.CardClass().TakesAnyOf(ChipTypes))
      continue;
    auto family = std::find_if(Item.Items.begin(), Item.Items.end(), [&](const TCardEditMenuItem &sub) {
      return sub.Caption == entry.FamilyName();
    });
    if (family == Item.Items.end()) {
      Item.Items.push_back({entry.FamilyName(), 0, {}, {}});
      // The insertion may move the menu items in memory, so the iterator is taken anew.
      family = Item.Items.end() - 1;
    }
    const TQXCardClass &cls = entry.CardClass();
    // The caption shows the card name followed by the type and user codes, and the tag is the
    // index in the sorted list.
    family->Items.push_back({Format(SMenuEntry.Load(), {cls.GetCardName(), int(CardTypeCode(cls.CardType())),
                                                        int(CardUserCode(cls.CardUser()))}),
                             i,
                             OnClick,
                             {}});
  }
}

// --- transfers and the busy message

// Marks a running transfer; card objects retired meanwhile are freed when the last one ends.
class TQXCardManager::TTransfer {
public:
  // Notes the card generation at the start; Broken compares against it later. Transfers may nest,
  // as when ReadCard holds one around the one in ReadCardData, so they are counted.
  explicit TTransfer(TQXCardManager &Manager) : m_Manager(Manager), m_Generation(Manager.m_CardGeneration) {
    ++m_Manager.m_Transfers;
  }
  ~TTransfer() {
    // With ReadCard and ReadCardData both holding a transfer the count is 2. The end of the inner
    // one leaves 1 and keeps retired cards alive, because ReadCard still works with its reference;
    // only the drop to 0 frees them.
    if (--m_Manager.m_Transfers == 0)
      m_Manager.m_RetiredCards.clear();
  }
  TTransfer(const TTransfer &) = delete;
  TTransfer &operator=(const TTransfer &) = delete;

  // The card was pulled or replaced, or the program is closing.
  bool Broken() const {
    return m_Manager.m_CardGeneration != m_Generation || QXApplication()->IsTerminating();
  }

private:
  TQXCardManager &m_Manager;
  quint64 m_Generation;
};

// The modeless busy message with Cancel, closed on every path.
class TQXCardManager::TBusyMessage {
public:
  TBusyMessage(TQXCardManager &Manager, const QString &Text) {
    // Remembers whether a message was really shown, so that the destructor closes only its own.
    // The callback holds a reference to the manager, which must therefore outlive the message.
    if (const std::shared_ptr<IQXDialogService> dialogs = DialogService())
      m_Shown = dialogs->ShowModeless(Text, mtInformation, {mbCancel},
                                      [&Manager](TModalResult) { Manager.Abort(); });
  }
  ~TBusyMessage() {
    if (m_Shown)
      if (const std::shared_ptr<IQXDialogService> dialogs = DialogService())
        dialogs->CloseModeless();
  }
  TBusyMessage(const TBusyMessage &) = delete;
  TBusyMessage &operator=(const TBusyMessage &) = delete;

private:
  bool m_Shown = false;
};

// --- TQXCardManager

TQXCardManager::TQXCardManager(TCardReader *Facade)
    : m_AllowedCards(QXCreate<TQXCardList>()), m_KnownCards(QXCreate<TQXCardList>()), m_Facade(Facade) {}

TQXCardManager::~TQXCardManager() {
  // The reader is switched off while the manager's handlers are still in place, and only then are
  // the saved ones put back. The handlers installed by HookReader capture this object, so none may
  // stay on the reader after the destructor.
  if (m_Initialized && m_HookedReader && m_HookedReader->GetActive())
    m_HookedReader->Deactivate();
  if (m_HookedReader) {
    m_HookedReader->OnCardInserted = m_SavedOnCardInserted;
    m_HookedReader->OnCardActive = m_SavedOnCardActive;
    m_HookedReader->OnCardRemoved = m_SavedOnCardRemoved;
    m_HookedReader->OnCardReaderChange = m_SavedOnCardReaderChange;
    m_HookedReader->OnProgress = m_SavedOnProgress;
  }
  m_Card.reset();
  m_RetiredCards.clear();
}

void TQXCardManager::RegisterCards(TQXCardList &List, const QString &Trace, const QString &FamilyName,
                                   const std::vector<TQXCardClass> &Classes) {
  const TQXDebugLog log = GetDebugLog();
  log.EnterMethod(Trace);
  for (const TQXCardClass &cls : Classes) {
    if (!cls)
      continue;
    // A class is registered once per list; a later registration is only logged and keeps the
    // family name of the first.
    if (List.IndexOf(cls) >= 0) {
      log.Send(Format("%s already registered", {cls.ClassName()}));
    } else {
      log.Send(Format("Registering %s", {cls.ClassName()}));
      List.Add(FamilyName, cls);
    }
  }
  log.ExitMethod(Trace);
}

void TQXCardManager::RegisterKnownCards(const QString &FamilyName, const std::vector<TQXCardClass> &Classes) {
  RegisterCards(*m_KnownCards, QStringLiteral("RegisterKnownCards"), FamilyName, Classes);
}

void TQXCardManager::RegisterAllowedCards(const QString &FamilyName,
                                          const std::vector<TQXCardClass> &Classes) {
  RegisterCards(*m_AllowedCards, QStringLiteral("RegisterAllowedCards"), FamilyName, Classes);
}

void TQXCardManager::RegisterAllowedCardFamily(const QString &FamilyName, const TQXCardClass &CardClass) {
  RegisterAllowedCards(FamilyName, {CardClass});
}

void TQXCardManager::UnRegisterAllowedCard(const TQXCardClass &CardClass) {
  const TQXDebugLog log = GetDebugLog();
  log.EnterMethod(QStringLiteral("UnRegisterAllowedCard"));
  m_AllowedCards->Remove(CardClass);
  log.ExitMethod(QStringLiteral("UnRegisterAllowedCard"));
}

bool TQXCardManager::IsAllowedCard(const TQXCardClass &CardClass) const {
  if (!CardClass)
    return false;
  // Every known class is allowed without being registered as such, and so are the two general
  // classes that DetectCardClass falls back on. The list of allowed cards only adds to these.
  return m_KnownCards->IndexOf(CardClass) >= 0 || CardClass == TQXCardClass::Of<TNordivCard>() ||
         CardClass == TQXCardClass::Of<TNordivMFCard>() || m_AllowedCards->IndexOf(CardClass) >= 0;
}

bool TQXCardManager::Initialize(const std::vector<TQXCardClass> &Classes, bool IncludeNoReader,
                                quint8 PreferredCapabilities, quint8 RequiredCapabilities,
                                TProgressEvent onProgress, TNotifyEvent onCardRemoved,
                                TNotifyEvent onCardActive, TNotifyEvent onCardInserted,
                                TNotifyEvent onCardReaderChange) {
  // The classes become allowed but not known: they can be formatted, but DetectCardClass does not
  // look for them.
  RegisterAllowedCards(QString(), Classes);
  OnProgress = std::move(onProgress);
  OnCardRemoved = std::move(onCardRemoved);
  OnCardActive = std::move(onCardActive);
  OnCardInserted = std::move(onCardInserted);
  OnCardReaderChange = std::move(onCardReaderChange);
  // Has to be set before the calls below, since SetIncludeNoReader, the selection methods and
  // ReaderAvailable do nothing or give false until then.
  m_Initialized = true;
  SetIncludeNoReader(IncludeNoReader);
  TCardReader *reader = Reader();
  if (!reader)
    return false;
  // Required capabilities are final: if no reader has them, there is no fallback. Preferred ones
  // fall back to a selection with 0 when no reader is available afterwards. With neither given, a
  // selection is made only if the present reader is not available. When working without a reader
  // is enabled, the selection stays untouched.
  if (!reader->IncludeNoReader()) {
    if (RequiredCapabilities != 0) {
      SelectReaderByCapabilities(RequiredCapabilities);
    } else if (PreferredCapabilities != 0) {
      SelectReaderByCapabilities(PreferredCapabilities);
      if (!ReaderAvailable())
        SelectReaderByCapabilities(0);
    } else if (!ReaderAvailable()) {
      SelectReaderByCapabilities(0);
    }
  }
  return ReaderAvailable() && ActivateReader();
}

// --- reader access

void TQXCardManager::HookReader(TCardReader &Facade) {
  // The handlers found on the reader are saved so that the manager can call them after its own and
  // put them back when it ends. Hooking the same reader twice would save the manager's own
  // handlers, which would then call themselves without end.
  m_SavedOnCardInserted = Facade.OnCardInserted;
  m_SavedOnCardActive = Facade.OnCardActive;
  m_SavedOnCardRemoved = Facade.OnCardRemoved;
  m_SavedOnCardReaderChange = Facade.OnCardReaderChange;
  m_SavedOnProgress = Facade.OnProgress;
  Facade.OnCardInserted = [this](TObject *) { DoCardInserted(); };
  Facade.OnCardActive = [this](TObject *) { DoCardActive(); };
  Facade.OnCardRemoved = [this](TObject *) { DoCardRemoved(); };
  Facade.OnCardReaderChange = [this](TObject *) { DoCardReaderChange(); };
  Facade.OnProgress = [this](TObject *, int Total, int Done, bool &Continue) {
    Continue = DoProgress(Total, Done);
  };
  // Set before LoadSelection, so that an event raised while the selection loads has its sender,
  // and a call of Reader() from a handler does not hook the reader again.
  m_HookedReader = &Facade;
  Facade.LoadSelection();
}

TCardReader *TQXCardManager::Reader() {
  // The reader is hooked on first use, not in the constructor, so until then its event handlers
  // stay as they were.
  if (m_Facade && m_Facade != m_HookedReader)
    HookReader(*m_Facade);
  return m_Facade;
}

bool TQXCardManager::CardPresent() {
  // Before Initialize the reader is not even asked for, which would hook it. The other queries
  // follow the same pattern and answer with their empty value.
  TCardReader *reader = m_Initialized ? Reader() : nullptr;
  return reader && reader->GetCardActive();
}

TSmartCardType TQXCardManager::ChipType() {
  TCardReader *reader = m_Initialized ? Reader() : nullptr;
  return reader ? reader->GetSmartCardType() : TSmartCardType::SCT_UNKNOWN;
}

TQXCardType TQXCardManager::CardType() {
  return CardTypeFromCode(CardTypeCode());
}

quint16 TQXCardManager::CardTypeCode() {
  TCardReader *reader = m_Initialized ? Reader() : nullptr;
  // The scope operator is needed because the method of the same name hides the free function.
  return reader ? reader->GetCardTypeCode() : ::CardTypeCode(TQXCardType::qxUnknown);
}

TQXCardUser TQXCardManager::CardUser() {
  return CardUserFromCode(CardUserCode());
}

quint16 TQXCardManager::CardUserCode() {
  TCardReader *reader = m_Initialized ? Reader() : nullptr;
  return reader ? reader->GetCardUserCode() : ::CardUserCode(TQXCardUser::uUnknown);
}

bool TQXCardManager::ReaderActive() {
  TCardReader *reader = m_Initialized ? Reader() : nullptr;
  return reader && reader->GetActive();
}

QString TQXCardManager::ReaderName() {
  TCardReader *reader = m_Initialized ? Reader() : nullptr;
  return reader && reader->ActiveReader() ? reader->GetName() : SNoReaderFound.Load();
}

TCardReaderList *TQXCardManager::ReaderList() {
  TCardReader *reader = m_Initialized ? Reader() : nullptr;
  return reader ? reader->GetReaderList() : nullptr;
}

bool TQXCardManager::ReaderAvailable() {
  TCardReader *reader = m_Initialized ? Reader() : nullptr;
  return reader && reader->IsAvailable();
}

TCardReaderSettings *TQXCardManager::ReaderSettings() {
  TCardReader *reader = m_Initialized ? Reader() : nullptr;
  return reader ? reader->GetReaderSettings() : nullptr;
}

const TQXClassInfo *TQXCardManager::ReaderSettingsClass() {
  TCardReader *reader = m_Initialized ? Reader() : nullptr;
  return reader ? reader->GetSettingsClass() : nullptr;
}

bool TQXCardManager::IncludeNoReader() {
  TCardReader *reader = m_Initialized ? Reader() : nullptr;
  return reader && reader->IncludeNoReader();
}

void TQXCardManager::SetIncludeNoReader(bool Value) {
  if (TCardReader *reader = m_Initialized ? Reader() : nullptr)
    reader->SetIncludeNoReader(Value);
}

bool TQXCardManager::SelectReaderByCapabilities(quint8 Capabilities) {
  TCardReader *reader = m_Initialized ? Reader() : nullptr;
  return reader && reader->SelectByCapabilities(Capabilities);
}

bool TQXCardManager::SelectReaderBySettings(const TCardReaderSettings *Settings) {
  TCardReader *reader = m_Initialized ? Reader() : nullptr;
  return reader && reader->SelectBySettings(Settings);
}

void TQXCardManager::SetReaderActive(bool Value) {
  // The code of the switch is dropped here; ActivateReader and DeactivateReader do the same work
  // but record it through CheckResult.
  if (TCardReader *reader = m_Initialized ? Reader() : nullptr)
    SwitchReader(*reader, Value);
}

bool TQXCardManager::ActivateReader() {
  TCardReader *reader = m_Initialized ? Reader() : nullptr;
  return reader && CheckResult(SwitchReader(*reader, true));
}

bool TQXCardManager::DeactivateReader() {
  TCardReader *reader = m_Initialized ? Reader() : nullptr;
  // Without a reader the code is 1, so switching off counts as failed.
  return CheckResult(reader ? SwitchReader(*reader, false) : 1);
}

quint8 TQXCardManager::SwitchReader(TCardReader &Reader, bool Active) {
  // A reader switched off sees no card come or go: the card it has then may be another.
  if (Reader.GetActive() != Active)
    ForgetCard();
  return Active ? Reader.Activate() : Reader.Deactivate();
}

QString TQXCardManager::ResultText() {
  switch (m_LastResult) {
  case 0:
    return {};
  case CardManagerAborted:
    return SAbortedByUser.Load();
  case CardManagerCardChanged:
    return SCardChanged.Load();
  case CardManagerWrongCard:
    return SWrongCard.Load();
  case CardManagerPSCRefused:
    // The refusal text was put together by Refuse when the PSC was held back, since it may contain
    // the number of attempts left.
    return m_RefusalText;
  default:
    TCardReader *reader = m_Initialized ? Reader() : nullptr;
    // Codes that are not the manager's own belong to the reader, which knows their text.
    return reader ? reader->GetErrorText() : SNoReaderFound.Load();
  }
}

bool TQXCardManager::CheckResult(quint8 Code, bool Silent) {
  // The code is kept even for a silent check, so ResultText always speaks of the last code that
  // passed through here. With a reader, the reader judges the code and may show the error; without
  // one only 0 is success.
  m_LastResult = Code;
  TCardReader *reader = m_Initialized ? Reader() : nullptr;
  if (reader)
    return reader->CheckResultCode(Code, m_ShowErrors && !Silent);
  return Code == 0;
}

// --- events

void TQXCardManager::DoCardReaderChange() {
  // The card is forgotten before the handlers run, so a handler that asks for the card starts a
  // new detection instead of getting the old object. The handlers for insertion and removal keep
  // the same order.
  ForgetCard();
  if (OnCardReaderChange)
    OnCardReaderChange(m_HookedReader);
  if (m_SavedOnCardReaderChange)
    m_SavedOnCardReaderChange(m_HookedReader);
}

void TQXCardManager::ForgetCard() {
  // Raising the generation is what breaks a running transfer: Broken compares it with the value
  // noted at the transfer's start. The remembered user, the selected class and the card object
  // belong to the old card and go with it.
  ++m_CardGeneration;
  m_RememberedCardUser.reset();
  m_LastReadResult = false;
  m_SelectedClass = {};
  RetireCard();
}

void TQXCardManager::RetireCard() {
  if (!m_Card)
    return;
  // The origin is tied to the card object by its address. It has to be cleared here, as a later
  // object could get the same address and would then be taken for one read from the old card.
  if (m_ReadFrom.Card == m_Card.get())
    m_ReadFrom = {};
  // During a transfer the object is only set aside, because the loop further up the call stack
  // still uses it; the last TTransfer frees it.
  if (m_Transfers > 0)
    m_RetiredCards.push_back(std::move(m_Card));
  else
    m_Card.reset();
}

void TQXCardManager::DoCardInserted() {
  ForgetCard();
  if (OnCardInserted)
    OnCardInserted(m_HookedReader);
  if (m_SavedOnCardInserted)
    m_SavedOnCardInserted(m_HookedReader);
}

void TQXCardManager::DoCardActive() {
  if (OnCardActive)
    OnCardActive(m_HookedReader);
  if (m_SavedOnCardActive)
    m_SavedOnCardActive(m_HookedReader);
}

void TQXCardManager::DoCardRemoved() {
  ForgetCard();
  if (OnCardRemoved)
    OnCardRemoved(m_HookedReader);
  if (m_SavedOnCardRemoved)
    m_SavedOnCardRemoved(m_HookedReader);
}

bool TQXCardManager::DoProgress(int TotalParts, int PartsComplete) {
  bool Continue = true;
  // A report with more parts done than there are in total is ignored. The closing call with 0 of 0
  // passes this test and reaches the handlers.
  if (TotalParts >= PartsComplete) {
    if (OnProgress)
      OnProgress(m_HookedReader, TotalParts, PartsComplete, Continue);
    // The saved handler gets the answer the first one left in Continue, and can change it.
    if (m_SavedOnProgress)
      m_SavedOnProgress(m_HookedReader, TotalParts, PartsComplete, Continue);
  }
  // Once set, the abort stays set, even if a later report allows going on. ForEachArea can
  // therefore ignore the return value and look at the flag after the area is finished; it clears
  // the flag at its start.
  m_Aborted = m_Aborted || !Continue;
  return Continue;
}

// --- card access

TQXCardClass TQXCardManager::CardClass() {
  // A selected class, whether found by detection or set by FormatCard, is used until ForgetCard
  // clears it. While none is selected, each call tries to detect again.
  return m_SelectedClass ? m_SelectedClass : DetectCardClass();
}

TQXCardClass TQXCardManager::DetectCardClass() {
  m_SelectedClass = {};
  if (!CardPresent())
    return {};
  TCardReader &reader = *Reader();
  // The type has to be asked for before the user. On a Mifare chip ReadCardUserCode does not read
  // the card but returns the user that ReadCardTypeCode remembered.
  const quint16 typeCode = reader.GetCardTypeCode();
  const quint16 userCode = reader.GetCardUserCode();
  const TSmartCardType chip = reader.GetSmartCardType();
  TQXCardClass found;
  // The first pass wants both codes to match exactly. It runs over the whole list before the
  // looser pass, so an exact class wins over a general one wherever the two stand.
  for (int i = 0; i < m_KnownCards->Count() && !found; ++i) {
    const TQXCardClass &cls = m_KnownCards->Items(i)->CardClass();
    if (::CardTypeCode(cls.CardType()) == typeCode && ::CardUserCode(cls.CardUser()) == userCode &&
        cls.Takes(chip))
      found = cls;
  }
  // In the second pass qxUnknown and uUnknown in a class stand for any code. A class with type
  // qxUnknown and user uVZUG, for example, takes every card type of that user, provided the chip
  // fits. The first fitting class in list order is taken.
  for (int i = 0; i < m_KnownCards->Count() && !found; ++i) {
    const TQXCardClass &cls = m_KnownCards->Items(i)->CardClass();
    const bool typeFits =
        cls.CardType() == TQXCardType::qxUnknown || ::CardTypeCode(cls.CardType()) == typeCode;
    const bool userFits =
        cls.CardUser() == TQXCardUser::uUnknown || ::CardUserCode(cls.CardUser()) == userCode;
    if (typeFits && userFits && cls.Takes(chip))
      found = cls;
  }
  if (found && !IsAllowedCard(found))
    found = {};
  if (!found) {
    // A present chip without a class of its own still gets a general one, so that it can be read.
    // Only an unknown chip type leaves the result empty.
    if (IsMifareChip(chip))
      found = TQXCardClass::Of<TNordivMFCard>();
    else if (chip != TSmartCardType::SCT_UNKNOWN)
      found = TQXCardClass::Of<TNordivCard>();
  }
  m_SelectedClass = found;
  return found;
}

TCustomMemoryCard *TQXCardManager::Card() {
  const TQXCardClass cls = CardClass();
  if (!cls) {
    RetireCard();
    return nullptr;
  }
  // Compares the class objects themselves. A card object of another class, such as one left from
  // before FormatCard chose its own class, cannot be used further.
  if (m_Card && &m_Card->CardClass() != &cls.Card())
    RetireCard();
  if (!m_Card) {
    const TSmartCardType chip = ChipType();
    std::unique_ptr<TCustomSmartCard> card = cls.Card().Create(chip);
    auto *memoryCard = dynamic_cast<TCustomMemoryCard *>(card.get());
    if (!memoryCard)
      return nullptr;
    // Ownership moves to m_Card only after the cast has succeeded; if it fails, the smart pointer
    // frees the object and the method returns null.
    card.release();
    m_Card.reset(memoryCard);
    if (IsMifareChip(chip)) {
      QByteArray uid;
      // The chip ID is set right away, so that a later read or write can tell whether the same
      // Mifare card is still there. A failure is not shown and leaves the ID unset, which
      // CheckCardIdentity accepts.
      if (CheckResult(Reader()->GetUID(uid), true))
        m_Card->SetChipID(QString::fromLatin1(uid));
    }
  }
  return m_Card.get();
}

bool TQXCardManager::ReadCard(bool ReadAll, bool PresentPSC, bool ContinueOnError) {
  TBusyMessage busy(*this, SReadingCard.Load());
  TCustomMemoryCard *card = Card();
  if (!card)
    return false;
  // A complete image is not read again; the card is read anew only after the object has been
  // replaced.
  if (card->AllWorkSpacesLoaded())
    return true;
  TTransfer transfer(*this); // keeps the card object alive through a card event
  m_LastReadResult = CheckResult(ReadCardData(*card, ReadAll, PresentPSC, ContinueOnError));
  return m_LastReadResult;
}

quint8 TQXCardManager::ForEachArea(TCustomMemoryCard &Card, const TTransfer &Transfer, bool ContinueOnError,
                                   const std::function<quint8(int Index, TMemoryCardWorkSpace &Area)> &Step) {
  m_Aborted = false;
  quint8 result = 0;
  quint8 firstFailure = 0;
  const int count = Card.GetWorkSpaceCount();
  for (int i = 0; i < count; ++i) {
    DoProgress(count, i);
    ProcessMessagesEvery100();
    // The step does its own filtering and returns 0 for an area it skips, so skipped areas count
    // as finished in the progress.
    result = Step(i, *Card.MemoryWorkSpace(i));
    if (result != 0) {
      // If the card was pulled, the reader's own error is only a consequence, so the code is
      // replaced by the real cause. That code ends the loop even with ContinueOnError, because the
      // remaining areas would belong to another card or to none.
      if (Transfer.Broken())
        result = CardManagerCardChanged;
      if (firstFailure == 0)
        firstFailure = result;
      if (!ContinueOnError || result == CardManagerCardChanged)
        break;
      continue;
    }
    DoProgress(count, i + 1);
    ProcessMessagesEvery100();
    // The card is tested again after an area that went well, since the messages just processed may
    // have reported its removal. This comes before the abort test, so a change of card is reported
    // in preference to an abort.
    if (Transfer.Broken()) {
      result = CardManagerCardChanged;
      break;
    }
    if (m_Aborted) {
      result = CardManagerAborted;
      break;
    }
  }
  // A failure passed over keeps the transfer failed.
  return result != 0 ? result : firstFailure;
}

quint8 TQXCardManager::ReadCardData(TCustomMemoryCard &Card, bool ReadAll, bool PresentPSC,
                                    bool ContinueOnError) {
  // Reading needs no PSC on any chip; presenting one would only risk an attempt.
  (void)PresentPSC;
  TTransfer transfer(*this);
  TCardReader *reader = m_Initialized ? Reader() : nullptr;
  if (!reader)
    return 1;
  Card.SetSmartCardType(reader->GetSmartCardType());
  Card.BeforeRead();
  ProcessMessagesEvery100();
  // An image is never made of two cards.
  QByteArray identity;
  if (const quint8 result = ReadCardIdentity(*reader, Card, identity))
    return result;
  // An object that already holds data may only be filled up from the card it belongs to. An empty
  // object may take any card.
  if (HoldsCardData(Card) && CheckCardIdentity(Card, identity) != 0)
    return CardManagerCardChanged;
  // A contactless card is recognised by its chip ID, a memory card by its header bytes, which are
  // kept together with the address of the card object they belong to.
  if (Card.IsContactless())
    Card.SetChipID(QString::fromLatin1(identity));
  else
    m_ReadFrom = {&Card, identity};
  if (Card.HasProtectionMemory()) {
    TProtectionFlags flags{};
    // A failure here does not end the read; the protection text of the card object just stays as
    // it was.
    if (reader->ReadProtection(flags) == 0)
      Card.SetProtectionMemory(ProtectionFlagsToText(flags));
  }
  TMifareAuthentication authentication(*reader);
  const auto readArea = [&](int Index, TMemoryCardWorkSpace &Area) -> quint8 {
    // Areas already loaded are passed over, so a second read after an error fetches only what is
    // still missing. ReadAll adds the areas not marked readable.
    if (!(Area.Readable() || ReadAll) || Area.Loaded())
      return 0;
    const quint8 block = quint8(Area.StartUnit());
    QByteArray data;
    const auto read = [&] { return reader->ReadData(quint16(Area.StartUnit()), Area.Length(), data); };
    const auto *mifare = dynamic_cast<TMifareWorkSpace *>(&Area);
    const quint8 result = mifare ? authentication.Run(block, ReadKeys(*mifare, block), read) : read();
    // The card may have gone while the command ran. Its answer is then dropped, so that the image
    // does not take bytes of uncertain origin.
    if (result == 0 && transfer.Broken())
      return CardManagerCardChanged;
    // A reader may report success and still deliver too few or too many bytes; such data must not
    // go into the image.
    if (result == 0 && data.size() != Area.Length())
      return 1;
    if (result == 0)
      Card.SetWorkSpaceData(Index, data);
    return result;
  };
  quint8 result = 0;
  try {
    result = ForEachArea(Card, transfer, ContinueOnError, readArea);
  } catch (...) {
    // An exception, for instance from a progress handler, must not skip the end of the read:
    // AfterRead runs and the progress is reset before it is passed on.
    Card.AfterRead();
    DoProgress(0, 0);
    throw;
  }
  Card.AfterRead();
  DoProgress(0, 0);
  return result;
}

quint8 TQXCardManager::ReadCardIdentity(TCustomQXCardReader &Reader, const TCustomMemoryCard &Card,
                                        QByteArray &Identity) {
  if (Card.IsContactless())
    return Reader.GetUID(Identity);
  // A chip smaller than 32 bytes is identified by all of its memory. An answer of the wrong length
  // counts as failure, as a shortened header could not be compared.
  const int size = std::min(ChipHeaderSize, Card.MemorySize());
  const quint8 result = Reader.ReadData(0, size, Identity);
  return result == 0 && Identity.size() != size ? 1 : result;
}

quint8 TQXCardManager::CheckCardIdentity(const TCustomMemoryCard &Card, const QByteArray &Identity) const {
  const bool same = Card.IsContactless()
                        ? Card.ChipID().isEmpty() || Card.ChipID() == QString::fromLatin1(Identity)
                        : m_ReadFrom.Card != &Card || m_ReadFrom.Header == Identity;
  return same ? 0 : CardManagerWrongCard;
}

quint8 TQXCardManager::PresentPSCSafely(TCustomQXCardReader &Reader, quint8 Kind, const TCardPSC &PSC) {
  quint8 counter = 0;
  if (Reader.ReadErrorCounter(counter) != 0)
    return Refuse(CardManagerPSCRefused, SPSCCounterUnreadable.Load());
  // With 3 attempts left the PSC is presented; with 2 or fewer it is refused. A wrong PSC can thus
  // cost one attempt at most, because the next call finds the lower counter and stops.
  if (counter < FullPSCAttempts)
    return Refuse(CardManagerPSCRefused, Format(SPSCAttemptsUsed.Load(), {int(counter), FullPSCAttempts}));
  return Reader.PresentPIN(Kind, PSCBytes(PSC));
}

quint8 TQXCardManager::Refuse(quint8 Code, const QString &Text) {
  m_RefusalText = Text;
  return Code;
}

bool TQXCardManager::WriteCard(bool WriteAll, bool ContinueOnError) {
  TBusyMessage busy(*this, SWritingCard.Load());
  const TQXCardClass cls = CardClass();
  TCustomMemoryCard *card = cls ? Card() : nullptr;
  if (!card)
    return false;
  // A fresh object that nobody read or changed (the card was changed since
  // it was read) has nothing to write but a whole image.
  if (!WriteAll && !HoldsCardData(*card))
    return CheckResult(CardManagerCardChanged);
  TTransfer transfer(*this);
  return CheckResult(WriteCardData(*card, WriteAll, ContinueOnError));
}

quint8 TQXCardManager::WriteCardData(TCustomMemoryCard &Card, bool WriteAll, bool ContinueOnError) {
  TTransfer transfer(*this);
  TCardReader *reader = m_Initialized ? Reader() : nullptr;
  if (!reader)
    return 1;
  Card.BeforeWrite();
  Card.ValidateProperties();
  ProcessMessagesEvery100();
  QByteArray identity;
  if (const quint8 result = ReadCardIdentity(*reader, Card, identity))
    return result;
  // Stands before the PSC is presented, so that a card which is not the expected one loses none of
  // its attempts.
  if (const quint8 result = CheckCardIdentity(Card, identity))
    return result;
  if (Card.HasPSC()) {
    const quint8 result = PresentPSCSafely(*reader, quint8(Card.MemoryCardClass().PSCKind()), FactoryPSC);
    // Silent, because WriteCard passes the same code through CheckResult again and would show the
    // error a second time.
    if (!CheckResult(result, true))
      return result;
  }
  if (transfer.Broken())
    return CardManagerCardChanged;
  bool written = false;
  TMifareAuthentication authentication(*reader);
  const auto writeArea = [&](int Index, TMemoryCardWorkSpace &Area) -> quint8 {
    // WriteAll overrides the test for changes but not the one for writable areas.
    if (!Area.Writable() || !(Area.Modified() || WriteAll))
      return 0;
    const quint8 block = quint8(Area.StartUnit());
    // A sector trailer (keys and access bits) is never written by a generic write.
    if (Card.IsMifare() && MifareIsTrailerBlock(block))
      return 0;
    const QByteArray data = Card.GetWorkSpaceData(Index);
    const auto write = [&]() -> quint8 {
      // Nothing reaches a card that is not the one the image was read from.
      if (transfer.Broken())
        return CardManagerCardChanged;
      return reader->WriteData(quint16(Area.StartUnit()), data);
    };
    const auto *mifare = dynamic_cast<TMifareWorkSpace *>(&Area);
    const quint8 result = mifare ? authentication.Run(block, WriteKeys(*mifare, block), write) : write();
    if (result == 0) {
      // The mark is cleared area by area. If a later area fails, the next write without WriteAll
      // sends only those that did not get through.
      Area.SetModified(false);
      written = true;
      // The card keeps its identity through writes of this image, formatting included.
      if (m_ReadFrom.Card == &Card)
        Overlay(m_ReadFrom.Header, Area.StartUnit(), data);
    }
    return result;
  };
  quint8 result = 0;
  try {
    result = ForEachArea(Card, transfer, ContinueOnError, writeArea);
    // The protection comes last and only after all areas have succeeded, because a protected byte
    // can no longer be changed.
    if (result == 0 && Card.HasProtectionMemory() && !transfer.Broken())
      result = reader->WriteProtection(ProtectionFlagsFromText(Card.GetProtectionMemory()));
  } catch (...) {
    if (written)
      reader->ForgetCardCodes();
    Card.AfterWrite();
    DoProgress(0, 0);
    throw;
  }
  // The codes on the card may have changed.
  if (written)
    reader->ForgetCardCodes();
  Card.AfterWrite();
  DoProgress(0, 0);
  return result;
}

// --- formatting and erasing

void TQXCardManager::FormatCard(const TQXCardClass &CardClass) {
  if (!CardClass)
    throw EQXCardClassNotDefined(SCardClassNotDefined.Load());
  if (!IsAllowedCard(CardClass))
    throw EQXCardClassNotPermitted(Format(SCardClassNotPermitted.Load(), {CardClass.ClassName()}));
  TCardReader *reader = m_Initialized ? Reader() : nullptr;
  const TSmartCardType chip = ChipType();
  // A missing reader ends here as well, since ChipType() then gives SCT_UNKNOWN for the message.
  if (!reader || Ord(chip) < 1 || Ord(chip) > 18)
    throw EQXSmartCardTypeNotDefined(Format(SChipTypeNotDefined.Load(), {ChipTypeName(chip)}));
  if (!CardClass.Takes(chip))
    throw EQXSmartCardTypeNotPermitted(
        Format(SChipTypeNotPermitted.Load(), {ChipTypeName(chip), CardClass.ClassName()}));
  // These two chips show their factory state by accepting the factory PSC. The others have to show
  // it by type and user codes of 0 or 0xFFFF, the values of a card nobody has set up.
  if (chip == TSmartCardType::SCT_SLE_4428 || chip == TSmartCardType::SCT_SLE_4442) {
    const quint8 result = PresentPSCSafely(*reader, 0, FactoryPSC);
    if (result == CardManagerPSCRefused)
      throw EQXPSCNotPresented(m_RefusalText);
    if (!CheckResult(result, true))
      throw EQXCardNotFactoryDefault(SPSCNotFactory.Load());
  } else {
    const quint16 typeCode = reader->GetCardTypeCode();
    const quint16 userCode = reader->GetCardUserCode();
    if (typeCode != 0 && typeCode != 0xFFFF)
      throw EQXCardNotFactoryDefault(SCardTypeNotFactory.Load());
    if (userCode != 0 && userCode != 0xFFFF)
      throw EQXCardNotFactoryDefault(SUserNotFactory.Load());
  }
  // Set before the read, so that Card() builds an object of the class to be formatted instead of
  // the one detection would find on a blank card.
  m_SelectedClass = CardClass;
  if (!ReadCard(true, false, false))
    throw EQXErrorReadCard(SErrorReadCard.Load());
  TCustomMemoryCard *card = Card();
  if (!card)
    throw EQXErrorReadCard(SErrorReadCard.Load());
  if (chip == TSmartCardType::SCT_SLE_4442) {
    const QString bits = card->ProtectionText();
    // The text has one character per flag: 8 + 13 + 6 + 5 = 32.
    static const QString factory = QStringLiteral("11110011") + QString(13, QLatin1Char('0')) +
                                   QString(6, QLatin1Char('1')) + QString(5, QLatin1Char('0'));
    if (bits != factory)
      throw EQXCardNotFactoryDefault(SProtectionNotFactory.Load());
  } else if (chip == TSmartCardType::SCT_SLE_4418 || chip == TSmartCardType::SCT_SLE_4428 ||
             chip == TSmartCardType::SCT_SLE_4432) {
    throw EQXSmartCardTypeNotDefined(Format(SChipTypeNotDefined.Load(), {ChipTypeName(chip)}));
  }
  const QByteArray &image = card->Image();
  int first = 0, last = -1;
  char blank = 0;
  // On chips with an SLE header the search starts behind the first 32 bytes, which are not blank
  // even on a new card, and blank means 0xFF. On the others it starts at 0 and blank means 0.
  if (HasSLEHeaderChip(chip)) {
    first = 32;
    last = card->MemorySize() - 32;
    blank = char(0xFF);
  } else {
    first = 0;
    last = 61;
  }
  for (int address = first; address <= last && address < image.size(); ++address)
    if (image[address] != blank)
      throw EQXCardNotFactoryDefault(Format(SMainMemoryNotFactory.Load(), {address}));
  // Comes after the blank check, which has to see the bytes as they were read from the card.
  card->PrepareFormat();
  if (!WriteCard(true, false))
    throw EQXErrorWriteCard(SErrorWriteCard.Load());
  if (HasPSCChip(chip)) {
    const TCardPSC psc = FactoryPSC;
    if (!CheckResult(reader->ChangePIN(quint8(CardClass.PSCKind()), PSCBytes(psc)), true))
      throw EQXErrorChangePSC(SErrorChangePSC.Load());
  }
}

void TQXCardManager::FormatMenuClick(const TCardEditMenuItem &Item) {
  if (Ask(Format(SAskFormat.Load(), {WithoutAccelerator(Item.Caption)}), mtConfirmation,
          {mbYes, mbNo, mbCancel}, mbYes) != mrYes)
    return;
  // The second question has the opposite sense: Yes, the default button, cancels, and closing the
  // dialog does too. Only a deliberate No goes on.
  if (Ask(SAskCancelFormat.Load(), mtConfirmation, {mbYes, mbNo, mbCancel}, mbYes) != mrNo)
    return;
  try {
    // The tag is the index BuildMenu stored, so the menu has to stem from the present order of the
    // known cards.
    FormatCard(m_KnownCards->Items(Item.Tag)->CardClass());
    Ask(SCardFormatted.Load(), mtInformation, {mbOK}, mbOK);
  } catch (const Exception &e) {
    Ask(Format(SFormatError.Load(), {e.Message()}), mtError, {mbOK}, mbOK);
  }
}

void TQXCardManager::EraseWorkSpaceClick(const TCardEditMenuItem &Item) {
  if (Ask(SAskErase.Load(), mtConfirmation, {mbYes, mbNo, mbCancel}, mbYes) != mrYes)
    return;
  TCustomMemoryCard *card = Card();
  if (!card)
    return;
  card->EraseWorkSpace(Item.Tag);
  // WriteAll is false, so only modified areas go to the card and the others stay as they are on
  // it.
  if (WriteCard(false, false))
    Ask(SAreaErased.Load(), mtInformation, {mbOK}, mbOK);
}

void TQXCardManager::BuildFormatMenu(TCardEditMenuItem &Item, int GroupIndex,
                                     std::function<void(const TCardEditMenuItem &)> OnClick,
                                     TSmartCardTypes ChipTypes) {
  const TSmartCardType chip = ChipType();
  // Without a given set the menu is built for the chip in the reader. If there is no known chip
  // either, the set stays empty and the menu gets no entries.
  if (ChipTypes.IsEmpty() && chip != TSmartCardType::SCT_UNKNOWN)
    ChipTypes.Include(chip);
  if (!OnClick)
    OnClick = [this](const TCardEditMenuItem &sender) { FormatMenuClick(sender); };
  m_KnownCards->BuildMenu(Item, GroupIndex, OnClick, ChipTypes);
}

void TQXCardManager::BuildEraseMenu(TCardEditMenuItem &Item,
                                    std::function<void(const TCardEditMenuItem &)> OnClick) {
  TCustomMemoryCard *card = Card();
  if (!card)
    return;
  if (!OnClick)
    OnClick = [this](const TCardEditMenuItem &sender) { EraseWorkSpaceClick(sender); };
  card->BuildWorkSpaceMenu(Item, OnClick);
}

bool TQXCardManager::WaitForCard(const QString &Prompt) {
  if (!m_Initialized)
    return false;
  const QString text = Prompt.isEmpty() ? SInsertCard.Load() : Prompt;
  while (!CardPresent()) {
    if (QXApplication()->IsTerminating() || !Confirmed(text))
      break;
    // Gives the reader a second to recognise the card and then lets its events run before the next
    // test; otherwise the prompt could come back although the card is already in.
    Clock().Sleep(1000);
    QXApplication()->ProcessMessages();
  }
  // Asks once more instead of returning false after a cancel, so a card inserted in the meantime
  // still counts.
  return CardPresent();
}

bool TQXCardManager::WaitForCardRemoval(const QString &Prompt) {
  if (!m_Initialized)
    return false;
  const QString text = Prompt.isEmpty() ? SRemoveCard.Load() : Prompt;
  while (CardPresent()) {
    if (QXApplication()->IsTerminating() || !Confirmed(text))
      break;
    Clock().Sleep(1000);
    QXApplication()->ProcessMessages();
  }
  return !CardPresent();
}

// --- the installed manager

void RegisterCardClasses(const QString &FamilyName, const std::vector<TQXCardClass> &Classes) {
  // Without an installed manager the classes are dropped silently, so the services have to exist
  // before any family is registered.
  if (TQXCardManager *manager = CardManager())
    manager->RegisterKnownCards(FamilyName, Classes);
}

void RegisterCardClasses(const std::vector<TCardClassRegistration> &Registrations) {
  // Registers one class at a time. If a registration is incomplete, FromRegistration throws and
  // the ones before it stay registered.
  for (const TCardClassRegistration &registration : Registrations)
    RegisterCardClasses(registration.Family, {TQXCardClass::FromRegistration(registration)});
}

// --- the card codes

void TQXCardManager::ForgetRememberedCardUser() {
  m_RememberedCardUser.reset();
}

namespace {

// A header word of a memory chip, high byte first, from where the card
// header keeps it; 0xFFFF when it cannot be read.
quint16 ReadHeaderWord(TCustomQXCardReader &Reader, TSmartCardType Chip, TQXHeaderField Field) {
  const int address = HeaderFieldAddress(Chip, Field);
  QByteArray data;
  // A negative address means that this chip keeps no such field; it is treated like a failed read.
  if (address < 0 || Reader.ReadData(quint16(address), 2, data) != 0 || data.size() < 2)
    return 0xFFFF;
  // Bytes 0x01 0x02 give 0x0102 here, while the Mifare header below holds its words low byte first
  // and would give 0x0201.
  return quint16((quint8(data[0]) << 8) | quint8(data[1]));
}

} // namespace

quint16 TQXCardManager::ReadCardTypeCode(TCustomQXCardReader &Reader) {
  if (!Reader.GetCardActive())
    return 0xFFFF;
  const TSmartCardType chip = Reader.GetSmartCardType();
  if (!IsMifareChip(chip))
    return ReadHeaderWord(Reader, chip, TQXHeaderField::CardType);
  constexpr quint8 HeaderBlock = 4;
  const TMifareUserKeyAlgorithms *routines = UserKeyAlgorithms();
  std::optional<TQXCardUser> keySetUser;
  // Tries the registered key sets in turn on the header block. The first whose key opens it names
  // the user, so the order of registration decides if two would fit. Without installed routines
  // the loop does not run and the code is 0xFFFF.
  for (int i = 0; routines && i < routines->Count() && !keySetUser; ++i) {
    QByteArray uid;
    if (Reader.GetUID(uid) != 0)
      continue;
    uint8_t user = 0;
    TMifareKey key{};
    // The routine derives the key from the chip's UID and also fills in the user its key set
    // belongs to.
    routines->Items(i)(QString::fromLatin1(uid), HeaderBlock, MifareKeyTypeA, user,
                       uint8_t(TQXCardType::qxUnknown), 0, key);
    if (Reader.VerifyKey(TMifareKeyKind::KeyA, HeaderBlock, KeyBytes(key)) == 0)
      keySetUser = user < CardUserCount ? TQXCardUser(user) : TQXCardUser::uUnknown;
  }
  QByteArray data;
  // The remembered user must not survive a failed read, or ReadCardUserCode would report the user
  // of an earlier card.
  if (!keySetUser || Reader.ReadData(HeaderBlock, 16, data) != 0 || data.size() < 4) {
    m_RememberedCardUser.reset();
    return 0xFFFF;
  }
  const quint16 code = quint16(quint8(data[0]) | (quint8(data[1]) << 8));
  const quint16 userCode = quint16(quint8(data[2]) | (quint8(data[3]) << 8));
  const TQXCardUser named = CardUserFromCode(userCode);
  // The user written on the card goes before the one the key set belongs to; the key set's user is
  // used only if the card's code is unknown.
  m_RememberedCardUser = named != TQXCardUser::uUnknown ? named : *keySetUser;
  // A type code of 0xFFFF counts as no type, so no user is reported with it either.
  if (code == 0xFFFF)
    m_RememberedCardUser.reset();
  return code;
}

quint16 TQXCardManager::ReadCardUserCode(TCustomQXCardReader &Reader) {
  if (!Reader.GetCardActive())
    return 0xFFFF;
  const TSmartCardType chip = Reader.GetSmartCardType();
  // Reads nothing from the card: ReadCardTypeCode must have run for this card before, otherwise
  // the answer is the code of uUnknown.
  if (IsMifareChip(chip))
    return ::CardUserCode(m_RememberedCardUser.value_or(TQXCardUser::uUnknown));
  return ReadHeaderWord(Reader, chip, TQXHeaderField::CardUser);
}
