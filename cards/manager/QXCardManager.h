#pragma once

// The card manager: the process-wide service between the application, the
// card model and the reader facade. It keeps the registries of card classes,
// recognises the class of the card in the reader, owns the card object and
// moves it between card and reader (read, write, format, erase an area), and
// passes the reader's events on to the application.
//
// A transfer (read or write) ends with an error when the card is pulled or
// another card arrives meanwhile, or when the program is closing; the card
// object a transfer works on lives until the transfer is over. The card
// object is dropped on every card-inserted and card-removed event and when the
// reader is switched on or off or changed. Before a write the manager checks
// that the card in the reader is the card the image was read from (the UID on
// Mifare, the chip header with the card number on memory chips), so an image
// read from one card is never written to another.
#include "cards/model/CommonCards.h"
#include "cards/model/MemoryCard.h"
#include "cards/model/NordivCard.h"
#include "readers/facade/CardReader.h"

#include <memory>
#include <optional>
#include <vector>

// --- exceptions of the card manager
#define QX_CARD_MANAGER_EXCEPTION(name)                                                                      \
  class name : public EQXException {                                                                         \
  public:                                                                                                    \
    using EQXException::EQXException;                                                                        \
  };
QX_CARD_MANAGER_EXCEPTION(EQXCardClassNotDefined)
QX_CARD_MANAGER_EXCEPTION(EQXCardClassNotPermitted)
QX_CARD_MANAGER_EXCEPTION(EQXSmartCardTypeNotPermitted)
QX_CARD_MANAGER_EXCEPTION(EQXCardNotFactoryDefault)
QX_CARD_MANAGER_EXCEPTION(EQXErrorReadCard)
QX_CARD_MANAGER_EXCEPTION(EQXErrorWriteCard)
QX_CARD_MANAGER_EXCEPTION(EQXErrorChangePSC)
// Formatting: the PSC is not presented because the card's error counter shows a used attempt.
QX_CARD_MANAGER_EXCEPTION(EQXPSCNotPresented)
#undef QX_CARD_MANAGER_EXCEPTION

// Result bytes of the manager's own (ResultText gives their texts).
inline constexpr quint8 CardManagerAborted = 18;      // the operator (or a progress handler) stopped
inline constexpr quint8 CardManagerCardChanged = 250; // card pulled or replaced, or the program closing
inline constexpr quint8 CardManagerWrongCard = 251;   // the card in the reader is not the one the image is of
inline constexpr quint8 CardManagerPSCRefused = 252;  // the PSC is not presented: an attempt is used up

// A card class as the manager holds it: the card class with its memory-card
// and card-kind class functions. Two values are equal when they name the same class.
class TQXCardClass {
public:
  TQXCardClass() = default;
  TQXCardClass(const TSmartCardClass &Card, const TMemoryCardClass &Memory, const TNordivCardClass &Nordiv)
      : m_Card(&Card), m_Memory(&Memory), m_Nordiv(&Nordiv) {}

  template <class C> static TQXCardClass Of() {
    return {TSmartCardClass::Of<C>(), TMemoryCardClass::Of<C>(), TNordivCardClass::Of<C>()};
  }
  // The class of a family's registration, without making a card of it.
  static TQXCardClass FromRegistration(const TCardClassRegistration &Registration);

  explicit operator bool() const { return m_Card != nullptr; }
  bool operator==(const TQXCardClass &Other) const { return m_Card == Other.m_Card; }

  const TSmartCardClass &Card() const { return *m_Card; }
  QString ClassName() const { return m_Card ? m_Card->ClassName() : QString(); }
  QString GetCardName() const { return m_Card->GetCardName(); }
  TQXCardType CardType() const { return m_Nordiv->CardType(); }
  TQXCardUser CardUser() const { return m_Nordiv->CardUser(); }
  TSmartCardTypes SupportedSmartCardTypes() const { return m_Memory->SupportedSmartCardTypes(); }
  int PSCKind() const { return m_Memory->PSCKind(); }
  // The class supports the chip and its layout fits the chip's memory: only
  // then is it offered, detected or formatted on that chip.
  bool Takes(TSmartCardType Chip) const;
  bool TakesAnyOf(TSmartCardTypes Chips) const;

private:
  const TSmartCardClass *m_Card = nullptr;
  const TMemoryCardClass *m_Memory = nullptr;
  const TNordivCardClass *m_Nordiv = nullptr;
};

class TQXCardListItem : public TQXObject {
  QX_DECLARE_CLASS(TQXCardListItem, TQXObject)
public:
  TQXCardListItem(QString FamilyName, TQXCardClass CardClass)
      : m_Hidden(FamilyName.isEmpty()), m_FamilyName(std::move(FamilyName)), m_CardClass(CardClass) {}

  // Registered without a family name: left out of the menus.
  bool Hidden() const { return m_Hidden; }
  const QString &FamilyName() const { return m_FamilyName; }
  const TQXCardClass &CardClass() const { return m_CardClass; }

private:
  bool m_Hidden;
  QString m_FamilyName;
  TQXCardClass m_CardClass;
};

// An owning list of card classes with their family names.
class TQXCardList : public TQXObject {
  QX_DECLARE_CLASS(TQXCardList, TQXObject)
public:
  void Add(const QString &FamilyName, const TQXCardClass &CardClass);
  int Count() const { return int(m_Items.size()); }
  // ERangeError outside 0 .. Count - 1.
  TQXCardListItem *Items(int Index) const;
  // -1 when absent.
  int IndexOf(const TQXCardClass &CardClass) const;
  void Remove(const TQXCardClass &CardClass);
  // By family name, then by card name, both ordinal.
  void Sort();
  // Clears the item and fills it with one sub-menu per family and one entry
  // "<card name> (<type code> / <user code>)" per visible class that takes
  // a chip type of the set; an entry's tag is its item's index after sorting.
  void BuildMenu(TCardEditMenuItem &Item, int GroupIndex,
                 const std::function<void(const TCardEditMenuItem &)> &OnClick, TSmartCardTypes ChipTypes);

private:
  std::vector<std::unique_ptr<TQXCardListItem>> m_Items;
};

class TQXCardManager : public TQXObject {
  QX_DECLARE_CLASS(TQXCardManager, TQXObject)
public:
  // The manager of the cards in the reader that Facade forwards to (null:
  // no reader; every reader operation gives its neutral answer). The facade
  // outlives the manager (CardManagerServices.h).
  explicit TQXCardManager(TCardReader *Facade = nullptr);
  // Deactivates an active reader and unhooks the facade.
  ~TQXCardManager() override;

  TNotifyEvent OnCardInserted;
  TNotifyEvent OnCardActive;
  TNotifyEvent OnCardRemoved;
  TProgressEvent OnProgress;
  TNotifyEvent OnCardReaderChange;

  bool Initialized() const { return m_Initialized; }
  TQXCardList *AllowedCards() const { return m_AllowedCards.get(); }
  TQXCardList *KnownCards() const { return m_KnownCards.get(); }
  const TQXCardClass &SelectedClass() const { return m_SelectedClass; }
  void SetSelectedClass(const TQXCardClass &Value) { m_SelectedClass = Value; }
  bool ShowErrors() const { return m_ShowErrors; }
  quint8 LastResult() const { return m_LastResult; }
  // The German text of LastResult for the operator: the manager's own text
  // for its results, else the reader's error text; empty after success.
  QString ResultText();
  bool Aborted() const { return m_Aborted; }
  // Changes with every card event (a card put in or pulled, the reader
  // switched or changed): tells the card in the reader from the one before.
  quint64 CardGeneration() const { return m_CardGeneration; }
  bool LastReadResult() const { return m_LastReadResult; }

  // --- registries
  void RegisterKnownCards(const QString &FamilyName, const std::vector<TQXCardClass> &Classes);
  void RegisterAllowedCards(const QString &FamilyName, const std::vector<TQXCardClass> &Classes);
  void RegisterAllowedCard(const TQXCardClass &CardClass) { RegisterAllowedCardFamily(QString(), CardClass); }
  void RegisterAllowedCardFamily(const QString &FamilyName, const TQXCardClass &CardClass);
  void UnRegisterAllowedCard(const TQXCardClass &CardClass);
  // Known classes, the fallback classes and the classes registered as allowed.
  bool IsAllowedCard(const TQXCardClass &CardClass) const;

  // Registers the classes, stores the handlers, chooses and activates a
  // reader; whether the reader is available and active.
  bool Initialize(const std::vector<TQXCardClass> &Classes, bool IncludeNoReader,
                  quint8 PreferredCapabilities, quint8 RequiredCapabilities, TProgressEvent OnProgress = {},
                  TNotifyEvent OnCardRemoved = {}, TNotifyEvent OnCardActive = {},
                  TNotifyEvent OnCardInserted = {}, TNotifyEvent OnCardReaderChange = {});

  // --- reader access (neutral answers until initialised)
  // The facade; the first call hooks its events and restores the stored choice.
  TCardReader *Reader();
  bool CardPresent();
  TSmartCardType ChipType();
  TQXCardType CardType();
  quint16 CardTypeCode();
  TQXCardUser CardUser();
  quint16 CardUserCode();
  bool ReaderActive();
  // "Kein Kartenleser gefunden!" without a reader.
  QString ReaderName();
  TCardReaderList *ReaderList();
  bool ReaderAvailable();
  TCardReaderSettings *ReaderSettings();
  const TQXClassInfo *ReaderSettingsClass();
  bool IncludeNoReader();
  void SetIncludeNoReader(bool Value);
  bool SelectReaderByCapabilities(quint8 Capabilities);
  bool SelectReaderBySettings(const TCardReaderSettings *Settings);
  void SetReaderActive(bool Value);
  bool ActivateReader();
  bool DeactivateReader();
  // Stores the code as LastResult; the reader's verdict (without a reader: code = 0).
  bool CheckResult(quint8 Code, bool Silent = false);

  // --- card access
  // SelectedClass, else the detected class.
  TQXCardClass CardClass();
  // Recognises the class of the present card and selects it (none without a card).
  TQXCardClass DetectCardClass();
  // The card object of CardClass (created on demand), or null.
  TCustomMemoryCard *Card();
  // PresentPSC is accepted for compatibility: reading never presents a PSC.
  bool ReadCard(bool ReadAll = false, bool PresentPSC = false, bool ContinueOnError = false);
  bool WriteCard(bool WriteAll = false, bool ContinueOnError = false);
  quint8 ReadCardData(TCustomMemoryCard &Card, bool ReadAll, bool PresentPSC, bool ContinueOnError);
  // CardManagerPSCRefused, writing nothing, when the card's PSC may not be presented.
  quint8 WriteCardData(TCustomMemoryCard &Card, bool WriteAll, bool ContinueOnError);

  // Formats the card in the reader as a card of the class; raises the
  // exception of the failing check.
  void FormatCard(const TQXCardClass &CardClass);
  // Asks twice, formats with the class of the KnownCards item at the tag.
  void FormatMenuClick(const TCardEditMenuItem &Item);
  // Asks, erases the area at the tag and writes the modified areas.
  virtual void EraseWorkSpaceClick(const TCardEditMenuItem &Item);
  // An empty set takes the present chip type; without a handler FormatMenuClick.
  virtual void BuildFormatMenu(TCardEditMenuItem &Item, int GroupIndex,
                               std::function<void(const TCardEditMenuItem &)> OnClick,
                               TSmartCardTypes ChipTypes);
  virtual void BuildEraseMenu(TCardEditMenuItem &Item,
                              std::function<void(const TCardEditMenuItem &)> OnClick);

  // Ask the operator until a card is present (or absent); false on Cancel
  // or when the program is closing; false before Initialize.
  bool WaitForCard(const QString &Prompt = QString());
  bool WaitForCardRemoval(const QString &Prompt = QString());

  // --- event handling
  virtual void DoCardReaderChange();
  virtual void DoCardInserted();
  virtual void DoCardActive();
  virtual void DoCardRemoved();
  // Whether to continue; a false answer sets Aborted.
  virtual bool DoProgress(int TotalParts, int PartsComplete);
  // The busy message's Cancel: the running transfer stops after its area.
  virtual void Abort() { m_Aborted = true; }

  // --- the card codes the readers cache, read from the card in a reader (the
  // card manager's services let the readers call these)
  quint16 ReadCardTypeCode(TCustomQXCardReader &Reader);
  quint16 ReadCardUserCode(TCustomQXCardReader &Reader);
  // Forgets the Mifare card user remembered by ReadCardTypeCode.
  void ForgetRememberedCardUser();

private:
  class TTransfer;
  class TBusyMessage;

  void RegisterCards(TQXCardList &List, const QString &Trace, const QString &FamilyName,
                     const std::vector<TQXCardClass> &Classes);
  void HookReader(TCardReader &Facade);
  // Drops the card object and the selected class (a card arrived or left,
  // the reader was switched or changed).
  void ForgetCard();
  // Activates or deactivates the reader (its result); a switch forgets the card.
  quint8 SwitchReader(TCardReader &Reader, bool Active);
  // What tells the card in the reader from others: the UID of a Mifare
  // card, the chip header with the card number of a memory card.
  quint8 ReadCardIdentity(TCustomQXCardReader &Reader, const TCustomMemoryCard &Card, QByteArray &Identity);
  // Whether Identity is that of the card Card's image was read from: 0, or
  // CardManagerWrongCard. An image the manager did not read passes.
  quint8 CheckCardIdentity(const TCustomMemoryCard &Card, const QByteArray &Identity) const;
  // A card object that is no longer current: freed now, or when the running transfer ends.
  void RetireCard();
  // Runs Step over every area with progress, abort and card-change checks;
  // Step answers the area's result byte (0 for an area that is not due).
  quint8 ForEachArea(TCustomMemoryCard &Card, const TTransfer &Transfer, bool ContinueOnError,
                     const std::function<quint8(int Index, TMemoryCardWorkSpace &Area)> &Step);
  // Presents the PSC only when every attempt remains; otherwise
  // CardManagerPSCRefused with its text.
  quint8 PresentPSCSafely(TCustomQXCardReader &Reader, quint8 Kind, const TCardPSC &PSC);
  quint8 Refuse(quint8 Code, const QString &Text);

  bool m_Initialized = false;
  TQXCardClass m_SelectedClass;
  std::unique_ptr<TQXCardList> m_AllowedCards;
  std::unique_ptr<TQXCardList> m_KnownCards;
  std::unique_ptr<TCustomMemoryCard> m_Card;
  bool m_ShowErrors = false;
  quint8 m_LastResult = 0;
  QString m_RefusalText; // of the last CardManagerPSCRefused
  // The memory card an image was read from: its chip header (card number
  // included) as it is on the card. A Mifare card's image keeps its UID as chip ID.
  struct TReadFrom {
    const TCustomMemoryCard *Card = nullptr;
    QByteArray Header;
  } m_ReadFrom;
  bool m_Aborted = false;
  bool m_LastReadResult = false;

  TNotifyEvent m_SavedOnCardInserted;
  TNotifyEvent m_SavedOnCardActive;
  TNotifyEvent m_SavedOnCardRemoved;
  TNotifyEvent m_SavedOnCardReaderChange;
  TProgressEvent m_SavedOnProgress;
  TCardReader *m_Facade;
  TCardReader *m_HookedReader = nullptr;
  // The card user whose key set opened the Mifare card in the reader.
  std::optional<TQXCardUser> m_RememberedCardUser;

  // Counts card events; a transfer ends when it changes under it.
  quint64 m_CardGeneration = 0;
  int m_Transfers = 0;
  std::vector<std::unique_ptr<TCustomMemoryCard>> m_RetiredCards;
};

// The manager of the card manager's services (CardManagerServices.h), or null.
TQXCardManager *CardManager();
// RegisterKnownCards on the installed manager (nothing without one).
void RegisterCardClasses(const QString &FamilyName, const std::vector<TQXCardClass> &Classes);
void RegisterCardClasses(const std::vector<TCardClassRegistration> &Registrations);
