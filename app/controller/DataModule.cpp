/*
 * Handles cards put into and taken out of the reader, and loads or clears value cards. An
 * insertion or removal starts a one-shot timer, whose handler later passes the card to the window
 * it concerns. A write settles older open writes of the card, sets the new fields in the card's
 * image, records the action as undecided, writes the card and then books it. Because the record
 * comes before the write, an interrupted write can be decided later by comparing the card's bytes
 * with the record. Messages and status texts let other events run, so busy flags are kept and card
 * objects are fetched again after them.
 */
#include "app/controller/DataModule.h"

#include "app/controller/StatusText.h"
#include "app/controller/TableRetry.h"
#include "app/database/CardEntry.h"
#include "app/database/DataBaseTables.h"
#include "app/database/GlobalSettings.h"
#include "app/database/SettingsRows.h"
#include "cards/manager/QXCardManager.h"
#include "library/core/QXFormat.h"
#include "library/core/QXLogging.h"
#include "library/core/QXRange.h"
#include "library/core/QXResourceString.h"
#include "library/core/QXTiming.h"
#include "library/database/QXDBError.h"
#include "library/database/QXSQLDialect.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QScopeGuard>
#include <QSqlRecord>

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr const char *Unit = "DataModule";

QX_RESOURCESTRING(SReadingCard, Unit, "Karte wird gelesen...");
QX_RESOURCESTRING(SWritingCard, Unit, "Karte wird beschrieben...");
QX_RESOURCESTRING(SNoCard, Unit, "Keine Karte gefunden. Bitte Karte einstecken.");
QX_RESOURCESTRING(SWrongCard, Unit, "Falsche oder unbekannte Karte gefunden [%s].");
QX_RESOURCESTRING(SCardBlocked, Unit,
                  "Karte ist blockiert und kann nicht länger verwendet werden [PIN Verify].");
QX_RESOURCESTRING(SNotImplemented, Unit, "Funktion %s ist nicht implementiert!");
// The digit before the colon is the index of the argument, so the caller's list must keep its
// order. One argument may appear twice, as the unit %1:s does in SInconsistentCard.
QX_RESOURCESTRING(SValueCardNotes, Unit, "Wertkarte mit %0:f %1:s");
QX_RESOURCESTRING(
    SAmountTooLarge, Unit,
    "Der Ladebetrag von %0:f ist zu gross für den Restbetrag von %1:f. Der Kartenwert muss zwischen "
    "%2:f und %3:f liegen.");
QX_RESOURCESTRING(
    SNoCardAssigned, Unit,
    "Es wurde keine Karte für die Ladung zugewiesen. Wählen Sie eine Karte aus der Kartenverwaltung.");
QX_RESOURCESTRING(SOtherCard, Unit,
                  "Die Karte im Kartenleser (%0:u) ist nicht die in der Kartenverwaltung gewählte Karte "
                  "(%1:u). Wählen Sie die Karte im Kartenleser in der Kartenverwaltung aus.");
QX_RESOURCESTRING(SCardCleared, Unit, "Karte gelöscht");
QX_RESOURCESTRING(SCardCreated, Unit, "Karte wurde erstellt.");
QX_RESOURCESTRING(SOldValueKept, Unit,
                  "Fehler beim Schreiben der Karte. Die Karte hat ihren bisherigen Kartenwert von %0:f %1:s "
                  "behalten; die %2:s wurde nicht ausgeführt.");
QX_RESOURCESTRING(
    SInconsistentCard, Unit,
    "Fehler beim Schreiben der Karte. Die Karte ist in einem uneinheitlichen Zustand: Sie enthält "
    "weder den bisherigen Kartenwert von %0:f %1:s noch den neuen von %2:f %1:s. Die %3:s wurde "
    "nicht verbucht; lassen Sie die Karte prüfen.");
QX_RESOURCESTRING(SInconsistentNotes, Unit,
                  "Uneinheitliche Karte nach Schreibfehler (bisher %0:f, neu %1:f)");
QX_RESOURCESTRING(
    SPutCardBack, Unit,
    "Fehler beim Schreiben der Karte. Die Karte wurde während des Schreibens entfernt. Stecken Sie "
    "dieselbe Karte wieder ein, damit geprüft werden kann, ob die %s ausgeführt wurde.");
QX_RESOURCESTRING(
    SNotBooked, Unit,
    "Die Karte wurde beschrieben, die %s konnte aber nicht in der Datenbank verbucht werden. Sie "
    "bleibt als ungeklärt aufgezeichnet und wird beim nächsten Lesen der Karte verbucht. Es wird "
    "keine Quittung gedruckt.");
QX_RESOURCESTRING(
    SNotRecorded, Unit,
    "Die %s kann nicht in der Datenbank aufgezeichnet werden. Die Karte wurde nicht beschrieben.");
QX_RESOURCESTRING(SNotSettled, Unit,
                  "Eine frühere %s dieser Karte ist noch ungeklärt und konnte nicht in der Datenbank geklärt "
                  "werden. Die Karte wird nicht beschrieben; sie wird beim nächsten Lesen erneut geprüft.");
QX_RESOURCESTRING(
    SOpenWritesUnreadable, Unit,
    "Die offenen Ladungen und Löschungen dieser Karte können nicht aus der Datenbank gelesen werden. "
    "Die Karte wird nicht beschrieben, bis die Datenbank wieder erreichbar ist.");
QX_RESOURCESTRING(
    SCardNotRead, Unit,
    "Die Karte konnte nicht gelesen werden. Es wurde nichts auf die Karte geschrieben; die %s wurde "
    "nicht ausgeführt.");
QX_RESOURCESTRING(
    SCardInconsistent, Unit,
    "Die Karte ist in einem uneinheitlichen Zustand: Ihre Kartenwerte stimmen nicht überein (%0:s "
    "%1:s). Sie kann nicht geladen werden. Löschen Sie die Karte, um sie wieder in einen "
    "einheitlichen Zustand zu bringen, oder lassen Sie sie prüfen.");
QX_RESOURCESTRING(SInconsistentCopies, Unit, "Uneinheitliche Karte: Kartenwerte %s");
QX_RESOURCESTRING(
    SOperatorNoTooSmall, Unit,
    "Die Betreibernummer %d ist für Energie-Wertkarten nicht gültig. Stellen Sie in den Optionen "
    "eine Betreibernummer zwischen 1000 und 9999 ein.");

QX_RESOURCESTRING(SAmountFiner, Unit,
                  "Der Ladebetrag von %0:s %1:s kann nicht geladen werden: Diese Karte speichert Beträge in "
                  "Schritten von %2:s %1:s. Die Karte wurde nicht beschrieben.");
QX_RESOURCESTRING(SAmountNotKept, Unit,
                  "Der Ladebetrag von %0:s %1:s kann nicht auf diese Karte geschrieben werden. Die Karte "
                  "wurde nicht beschrieben.");
QX_RESOURCESTRING(SEarlierBooked, Unit,
                  "Die unterbrochene %0:s von %1:f %2:s vom %3:s ist auf der Karte. Sie wurde jetzt "
                  "verbucht.");
QX_RESOURCESTRING(SEarlierNotMade, Unit,
                  "Die unterbrochene %0:s von %1:f %2:s vom %3:s wurde nicht ausgeführt: Die Karte hat ihren "
                  "bisherigen Kartenwert von %4:f %2:s behalten.");
QX_RESOURCESTRING(SNotMadeNotes, Unit, "%0:s von %1:f %2:s vom %3:s nicht ausgeführt (Karte %4:u)");
QX_RESOURCESTRING(SDeletedNotes, Unit, "Ungeklärte %0:s von %1:f %2:s vom %3:s gelöscht (Karte %4:u)");
QX_RESOURCESTRING(
    STakenElsewhere, Unit,
    "Die %0:s von %1:f %2:s vom %3:s wurde inzwischen an einem anderen Arbeitsplatz geklärt. Sie wird "
    "hier nicht verbucht, und es wird keine Quittung gedruckt.");
QX_RESOURCESTRING(
    SOtherCardOpen, Unit,
    "Für eine Karte mit der Nummer %0:u ist eine %1:s von %2:f %3:s vom %4:s (Benutzer %5:s) noch "
    "ungeklärt. Die Karte im Kartenleser enthält weder, was jene Karte vor dem Schreiben enthielt, "
    "noch was auf sie geschrieben wurde: Es ist eine andere Karte mit dieser Nummer, oder sie wurde "
    "seither verändert. Die %1:s bleibt ungeklärt, bis jene Karte eingesteckt wird; diese Karte kann "
    "gelesen und geladen werden.");
QX_RESOURCESTRING(
    SChangedCardOpen, Unit,
    "Für diese Karte ist eine %0:s von %1:f %2:s vom %3:s (Benutzer %4:s) noch ungeklärt. Die Karte "
    "wurde seither verändert, so dass sich nicht mehr feststellen lässt, ob die %0:s ausgeführt wurde. "
    "Sie bleibt ungeklärt, bis sie im Ladungsprotokoll gelöscht wird; die Karte kann gelesen und "
    "geladen werden.");
QX_RESOURCESTRING(SConfirmNewLoad, Unit,
                  "Soll die neue Ladung von %0:f %1:s jetzt auf die Karte geschrieben werden?");
QX_RESOURCESTRING(SConfirmNewClear, Unit, "Soll die Karte jetzt gelöscht werden?");
QX_RESOURCESTRING(SNewWriteNotMade, Unit,
                  "Die %s wurde nicht ausgeführt; die Karte wurde nicht beschrieben.");
// The %s takes one SOpenLine for each open write, joined by line breaks in TellOpenCardWrites.
QX_RESOURCESTRING(
    SOpenAtStart, Unit,
    "Diese Ladungen und Löschungen sind noch ungeklärt, weil das Schreiben ihrer Karte unterbrochen "
    "wurde. Stecken Sie die Karten wieder ein; beim Lesen wird geklärt, ob sie ausgeführt wurden.\n\n%s");
QX_RESOURCESTRING(
    SOpenAtQuit, Unit,
    "Diese Ladungen und Löschungen sind noch ungeklärt, weil das Schreiben ihrer Karte unterbrochen "
    "wurde. Stecken Sie die Karten nach dem nächsten Start wieder ein; beim Lesen wird geklärt, ob sie "
    "ausgeführt wurden.\n\n%s");
QX_RESOURCESTRING(SOpenLine, Unit, "Karte %0:u: %1:s von %2:f %3:s vom %4:s (Benutzer %5:s)");
QX_RESOURCESTRING(SUnknownUser, Unit, "unbekannt");

TModalResult Message(const QString &text, TMsgDlgType type) {
  if (const std::shared_ptr<IQXDialogService> service = DialogService())
    return service->MessageBox(text, QString(), type, {mbOK}, mbOK);
  // Without a dialog service the text goes to the log and counts as confirmed, so BookLoad still
  // goes on to the receipt.
  GeneralLogger()->SendError(text, QStringLiteral("TDM"));
  return mrOk;
}

void Log(const QString &text) {
  GeneralLogger()->Send(text, QStringLiteral("TDM"));
}

// A text with amounts, in the separators of the operator's locale.
QString Money(const TResourceString &format, std::initializer_list<TFormatArg> args) {
  return Format(format.Load(), args, RegionalFormatSettings());
}

// Makes the next read of the card take the card's own bytes, not the image.
void ForgetImage(TCustomMemoryCard &card) {
  for (int i = 0; i < card.GetWorkSpaceCount(); ++i)
    if (TSmartCardWorkSpace *area = card.GetWorkSpace(i)) {
      area->SetLoaded(false);
      // With this mark cleared too, fields that a refused write had set in the image no longer
      // count as changes.
      area->SetModified(false);
    }
}

// True for an empty list.
bool AllEqual(const std::vector<Currency> &copies, Currency value) {
  return std::all_of(copies.begin(), copies.end(), [&](Currency copy) { return copy == value; });
}

bool Consistent(const std::vector<Currency> &copies) {
  // A card without copies counts as consistent, and the test keeps front() away from an empty
  // list. Copies of 10, 30 and 30 are inconsistent.
  return copies.empty() || AllEqual(copies, copies.front());
}

// "10.00 / 30.00 / 30.00", in the separators of the operator's locale.
QString CopiesText(const std::vector<Currency> &copies) {
  QStringList texts;
  for (Currency copy : copies)
    texts << Format("%f", {copy}, RegionalFormatSettings());
  return texts.join(QStringLiteral(" / "));
}

// An amount with as many decimals as it has (at least two), in the
// separators of the operator's locale: 20.005, 20.50.
QString ExactAmount(Currency amount) {
  int decimals = 2;
  // Adds decimals until the rounded amount equals the real one, at most four. 20.5 fits at once
  // and shows two; 20.005 is changed by rounding to two and so shows three.
  while (decimals < 4 && Currency::FromScaled(amount.ToScaled(decimals), decimals) != amount)
    ++decimals;
  return Format("%.*f", {decimals, amount}, RegionalFormatSettings());
}

// The date and time of a write as the operator's texts show it.
QString StampText(const QDateTime &stamp) {
  return stamp.isValid() ? stamp.toString(QStringLiteral("dd.MM.yyyy hh:mm")) : QStringLiteral("?");
}

QString UserText(const TCardWrite &write) {
  return write.UserName.isEmpty() ? SUnknownUser.Load() : write.UserName;
}

// The card's bytes after a write whose state is `after` once its load counter
// has advanced too; the card object is left as it is.
QByteArray WithLoadCounted(const TCustomMemoryCard &card, const TCardState &after) {
  // The mask marks the load counter's bytes with 1. Without such a byte there is nothing to count
  // and the image is already what the card will hold.
  if (!after.CounterMask.contains('\1'))
    return after.Image;
  // The counter is advanced on a scratch card of the same class and type, since doing it on the
  // real object would put the counter into the first write, which has to go without it.
  std::unique_ptr<TCustomSmartCard> created = card.CardClass().Create(card.GetSmartCardType());
  auto *copy = dynamic_cast<TCustomMemoryCard *>(created.get());
  std::unique_ptr<TValueCardAccess> access = copy ? ValueCardAccess(*copy) : nullptr;
  if (!access)
    return after.Image;
  copy->SetImage(card.Image());
  access->AdvanceLoadCounter();
  QByteArray image = after.Image;
  // Only the marked bytes come from the scratch card; everything else stays as in `after`. The
  // second bound covers images of different length.
  for (qsizetype i = 0; i < image.size() && i < copy->Image().size(); ++i)
    if (after.CounterMask[i])
      image[i] = copy->Image()[i];
  return image;
}

// Whether the card keeps a load counter (written on its own, after the rest).
bool CountsLoads(TCustomMemoryCard &card) {
  const std::unique_ptr<TValueCardAccess> access = ValueCardAccess(card);
  // A card the program has no value access for, or one with an empty counter, is written in a
  // single step.
  return access && !access->LoadCounter().empty();
}

// A write's card is the card in the reader: its class and chip ID, and its
// number before or after the write.
bool IsCardOf(const TCardWrite &write, const TCardState &card) {
  // Both numbers are accepted because the write itself can change the number: an energy card takes
  // its row's. After an interruption the card may carry either one. Where neither side has a chip
  // ID, class and number alone decide.
  return write.CardClass == card.CardClass && write.ChipID == card.ChipID &&
         (write.CardNumber == card.CardNumber || write.NewCardNumber == card.CardNumber);
}

// Clears a flag when the scope ends, also by an exception.
class TFlagScope {
public:
  // Two scopes on one flag must not nest: the end of the inner one would clear the flag while the
  // outer one is still at work.
  explicit TFlagScope(bool &flag) : m_Flag(flag) { m_Flag = true; }
  ~TFlagScope() { m_Flag = false; }
  TFlagScope(const TFlagScope &) = delete;
  TFlagScope &operator=(const TFlagScope &) = delete;

private:
  bool &m_Flag;
};

// A card event's handling: busy before its status text is pushed, idle again
// before it is popped, as both process messages. The card's event that comes
// again in the push finds the controller busy; a dialog that opens in the pop
// (the security settings) takes the cards put in while it shows.
class TCardEventScope {
public:
  TCardEventScope(bool &busy, const QString &status) : m_Busy(busy) {
    m_Busy = true;
    try {
      PushStatus(status);
    } catch (...) {
      // A destructor does not run for an object whose constructor threw, so the flag has to be
      // cleared here; otherwise the controller would stay busy for good.
      m_Busy = false;
      throw;
    }
  }
  ~TCardEventScope() {
    m_Busy = false;
    PopStatus();
  }
  TCardEventScope(const TCardEventScope &) = delete;
  TCardEventScope &operator=(const TCardEventScope &) = delete;

private:
  // Refers to the controller's own flag, which therefore has to outlive the scope.
  bool &m_Busy;
};

} // namespace

// --- application events

TApplicationEvents::TApplicationEvents(std::function<void()> onInput) : m_OnInput(std::move(onInput)) {
  // A filter on the application object sees the events of the objects in the application's thread,
  // so a single one notices input in all windows.
  if (QCoreApplication *application = QCoreApplication::instance())
    application->installEventFilter(this);
}

TApplicationEvents::~TApplicationEvents() {
  if (QCoreApplication *application = QCoreApplication::instance())
    application->removeEventFilter(this);
}

bool TApplicationEvents::eventFilter(QObject *watched, QEvent *event) {
  // Keys, clicks, the wheel and mere mouse movement count as the operator being present.
  switch (event->type()) {
  case QEvent::KeyPress:
  case QEvent::KeyRelease:
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonRelease:
  case QEvent::MouseButtonDblClick:
  case QEvent::MouseMove:
  case QEvent::Wheel:
    if (m_OnInput)
      m_OnInput();
    break;
  default:
    break;
  }
  // The event is passed on, not consumed; the filter just watches.
  return QObject::eventFilter(watched, event);
}

// --- TDM

TDM::TDM(TDMDB &database) : m_Database(database), m_Writes([&database] { return database.Data(); }) {
  // The reader's event returns at once and the real work runs later from the timer. The handlers
  // can therefore open dialogs and read the card outside the reader's callback.
  const auto oneShot = [](TQXTimer &timer, std::function<void()> handler) {
    timer.SetInterval(10);
    timer.SetEnabled(false);
    timer.SetOnTimer([&timer, handler = std::move(handler)](TObject *) {
      // Stopped before the handler runs, so that the handler may start the timer again, as
      // CardInsertedHandler does for a missed card, without that start being undone.
      timer.Stop();
      handler();
    });
  };
  oneShot(m_CardEventPush, [this] { CardInsertedHandler(); });
  oneShot(m_CardEventPull, [this] { CardRemovedHandler(); });
  // Stays off until it is enabled elsewhere; RestartAutoLogoff leaves a disabled timer alone.
  m_AutoLogoff.SetEnabled(false);
  m_AutoLogoff.SetOnTimer([this](TObject *) {
    m_AutoLogoff.Stop();
    // Without a logoff handler the whole program is ended instead.
    if (OnAutoLogoff)
      OnAutoLogoff();
    else
      QXApplication()->Terminate();
  });
  m_AE = std::make_unique<TApplicationEvents>([this] { RestartAutoLogoff(); });
}

TDM::~TDM() = default;

QString TDM::CardUnit() const {
  return GlobalSettings().CardUnit();
}

// --- events

bool TDM::CardWorkBusy() const {
  // A started timer counts as work too, since its handler is still to come.
  return m_CardEventBusy || m_WritingCard || m_CardEventPush.Active() || m_CardEventPull.Active();
}

void TDM::CardTerminal1CardInserted(TObject *) {
  // Insertions are dropped while the program is hidden or ending. Removals are held back only
  // while it is ending.
  if (m_MainWindow && m_MainWindow->IsVisible() && !QXApplication()->IsTerminating())
    m_CardEventPush.Start();
}

void TDM::CardTerminal1CardRemoved(TObject *) {
  if (!QXApplication()->IsTerminating())
    m_CardEventPull.Start();
}

void TDM::CardTerminal1Progress(TObject *, int totalParts, int partsComplete, bool &) {
  if (m_MainWindow)
    m_MainWindow->SetProgress(totalParts, partsComplete);
}

void TDM::CardTerminal1CardReaderChange(TObject *) {
  if (!m_MainWindow)
    return;
  m_MainWindow->ShowReaderName(CardManager()->ReaderName());
  m_MainWindow->UpdateControls();
}

void TDM::CardInsertedHandler() {
  RestartAutoLogoff();
  // Logged before the checks below, so an insertion leaves its row even when card events are
  // ignored or another card is being handled.
  AddUserAction(TUserActionType::uatCardInserted, QString(), 0);
  if (m_IgnoreCardEvents)
    return;
  if (m_CardEventBusy) {
    // Only noted here; the handler that is still running looks at the flag when it ends.
    m_CardEventMissed = true;
    return;
  }
  const TCardEventScope busy(m_CardEventBusy, SReadingCard.Load());
  // Read after the scope has pushed its status text, because the push processes messages and the
  // card may have changed during it.
  const quint64 card = CardManager()->CardGeneration();
  // Runs on each return from here on. Being declared after `busy`, it runs before that scope ends.
  // If the generation is unchanged, the missed event was this same card's and is dropped.
  const auto next = qScopeGuard([this, card] {
    // Another card put in meanwhile (under a message of this one) is handled next.
    if (std::exchange(m_CardEventMissed, false) && CardManager()->CardGeneration() != card)
      m_CardEventPush.Start();
  });
  // A card pulled before its event ran (during a load, which tells of it) is no news.
  quint16 code = 0;
  // The presence test comes before CheckCard, which would otherwise show its message about a
  // missing card for one that was simply pulled out again.
  if (!ReaderActive() || !CardManager()->CardPresent() || !CheckCard(false) || !ReadTypeCode(code))
    return;
  const TQXCardType kind = CardKindFromTypeCode(code);
  const bool adminOrKey = kind == TQXCardType::qxAdminCard || kind == TQXCardType::qxKeyCard;
  // The value pages tell that the card in the reader is none of theirs.
  if (kind != TQXCardType::qxValueCard && m_MainWindow)
    m_MainWindow->UpdateControls();
  // Service, transaction, collector and time cards end here, as do unknown codes, which
  // CardKindFromTypeCode returns as qxTimeCard_New. The message therefore shows the raw code and
  // not the kind.
  if (kind != TQXCardType::qxValueCard && kind != TQXCardType::qxParameterCard && !adminOrKey) {
    Message(Format(SWrongCard.Load(), {QString::number(code)}), mtInformation);
    return;
  }
  // Done before the active form is asked for, as coming to the front can change which form that
  // is.
  if (m_MainWindow && !m_MainWindow->IsApplicationActive())
    m_MainWindow->BringToFront();
  const TActiveForm form = m_MainWindow ? m_MainWindow->ActiveForm() : TActiveForm::afOther;
  const bool logon = form == TActiveForm::afUserLogon || form == TActiveForm::afCardLogon;
  // While someone is logging on, value and parameter cards are passed over without a message.
  if (logon && !adminOrKey)
    return;
  if (kind == TQXCardType::qxValueCard) {
    if (m_MainWindow)
      m_MainWindow->ShowValueCard();
  } else if (adminOrKey && m_LogonDialogs && form == TActiveForm::afUserLogon) {
    m_LogonDialogs->UserLogonCardInserted();
  } else if (adminOrKey && m_LogonDialogs && form == TActiveForm::afCardLogon) {
    m_LogonDialogs->CardLogonCardInserted();
  } else if (kind == TQXCardType::qxAdminCard && m_MainWindow &&
             (form == TActiveForm::afMain || form == TActiveForm::afOther)) {
    // Under a message or another window the main window opens them once that has closed.
    m_MainWindow->ExecuteSecuritySettings();
  } else if (kind == TQXCardType::qxKeyCard && m_LogonDialogs && form == TActiveForm::afSecuritySettings) {
    m_LogonDialogs->AddKeyCardIdentity();
  }
}

void TDM::CardRemovedHandler() {
  RestartAutoLogoff();
  AddUserAction(TUserActionType::uatCardRemoved, QString(), 0);
  if (m_MainWindow)
    m_MainWindow->UpdateControls();
}

// --- card operations

TQXCardType TDM::CardKindFromTypeCode(quint16 code) {
  using T = TQXCardType;
  static constexpr std::array<T, 10> Kinds = {
      T::qxValueCard, T::qxServiceCard,   T::qxServiceCard7, T::qxTransactionCard, T::qxAdminCard,
      T::qxKeyCard,   T::qxCollectorCard, T::qxServiceCard9, T::qxTimeCard_New,    T::qxParameterCard};
  // The first kind with this code wins. An unknown code gives qxTimeCard_New, so a caller cannot
  // tell it from a real card of that kind.
  for (T kind : Kinds)
    if (CardTypeCode(kind) == code)
      return kind;
  return T::qxTimeCard_New;
}

// Tells the operator the reason itself, so callers just return on false.
bool TDM::CheckCard(bool verify) {
  TQXCardManager *manager = CardManager();
  if (!manager->CardPresent()) {
    Message(SNoCard.Load(), mtInformation);
    return false;
  }
  if (!manager->DetectCardClass()) {
    Message(Format(SWrongCard.Load(), {QString::number(manager->CardTypeCode())}), mtError);
    return false;
  }
  const TSmartCardType chip = manager->ChipType();
  const bool mifare = chip == TSmartCardType::SCT_CL_MIFARE_1K || chip == TSmartCardType::SCT_CL_MIFARE_4K;
  // The read is made only for its result: on the two MIFARE types a failure is reported as a
  // blocked card. For other chips `verify` changes nothing.
  if (verify && mifare && !manager->ReadCard(false, true, false)) {
    Message(SCardBlocked.Load(), mtError);
    return false;
  }
  return true;
}

bool TDM::ReaderActive() {
  return CardManager()->ReaderActive();
}

// Leaves `code` untouched when it returns false.
bool TDM::ReadTypeCode(quint16 &code) {
  TQXCardManager *manager = CardManager();
  if (!manager->CardPresent())
    return false;
  code = manager->CardTypeCode();
  return true;
}

// Gives the card freshly read, or null without a message. Callers must let go of accessors and
// card pointers they got earlier and use the returned one.
TCustomMemoryCard *TDM::ReadCardAgain() {
  TQXCardManager *manager = CardManager();
  if (!manager->DetectCardClass())
    return nullptr;
  TCustomMemoryCard *card = manager->Card();
  if (!card)
    return nullptr;
  // Must come before the read, which could otherwise be answered from the image already in memory.
  ForgetImage(*card);
  return manager->ReadCard(false, true, false) ? manager->Card() : nullptr;
}

bool TDM::ReadValueCard(Currency &value, int &number, bool &inconsistent) {
  TStatusText status(SReadingCard.Load());
  // Set first, so that a failed read leaves -1, which cannot be mistaken for an empty card with
  // the value 0.
  value = Currency::FromUnits(-1);
  number = 0;
  inconsistent = false;
  TCustomMemoryCard *card = ReadCardAgain();
  if (!card)
    return false;
  std::unique_ptr<TValueCardAccess> access = ValueCardAccess(*card);
  if (!access) {
    // Nothing on this card is a balance the controller knows how to read.
    Message(Format(SNotImplemented.Load(), {card->CardClass().ClassName()}), mtError);
    return false;
  }
  // The accessor works on the card object, which may be replaced while settling shows its
  // messages, so it is released first.
  access.reset();
  // A decided write means a message may have been shown, so the card is read once more. A failed
  // settling does not stop a mere read, whereas it does stop a write.
  if (SettleCardWrites(*card) == TSettled::sDecided && !(card = ReadCardAgain()))
    return false;
  access = ValueCardAccess(*card);
  if (!access)
    return false;
  const int cardNumber = access->Number();
  const TCardSelection selection = access->Selection();
  const Currency cardValue = access->Value().GetValue();
  const std::vector<Currency> copies = access->Value().Copies();
  // Everything needed has been copied by now; logging and selecting the row run without a hold on
  // the card.
  access.reset();
  inconsistent = !Consistent(copies);
  AddUserAction(TUserActionType::uatCardRead,
                inconsistent ? Format(SInconsistentCopies.Load(), {CopiesText(copies)})
                             : Money(SValueCardNotes, {cardValue, CardUnit()}),
                cardNumber);
  SelectRow(selection, cardNumber);
  value = cardValue;
  number = cardNumber;
  return true;
}

void TDM::SelectRow(TCardSelection selection, int number) {
  if (!m_CardAdministration)
    return;
  switch (selection) {
  case TCardSelection::csNumberAddMissing:
    // A card known by its number gets a row of its own when none has that number, so an unfamiliar
    // card can be used right away.
    if (!m_CardAdministration->SelectCardByNumber(number))
      m_CardAdministration->AddValueCard(number);
    break;
  case TCardSelection::csPK:
    // A card whose row is not found leaves no row selected: the operator
    // chooses the row the card is booked on.
    if (!m_CardAdministration->SelectCardByID(number, {TCardNodeType::ntValueCard}))
      m_CardAdministration->SelectCardByID(0, {TCardNodeType::ntValueCard});
    break;
  }
}

bool TDM::NewValue(const TCardValue &value, Currency amount, Currency &result, QString &refusal) const {
  const Currency current = value.GetValue();
  // An amount of zero or less means clearing, so the result is 0. Otherwise a card with 30 and an
  // amount of 20 gives 50.
  result = amount > Currency() ? current + amount : Currency();
  // The limits apply to the resulting value, not to the amount, and to a clearing as well.
  // `result` is set even when the answer is no.
  if (value.IsAllowed(result))
    return true;
  refusal = Money(SAmountTooLarge, {amount, current, value.GetMin(), value.GetMax()});
  return false;
}

// On refusal the operator is told and the value stays as it was.
bool TDM::AddToValue(TCardValue &value, Currency amount) {
  Currency result;
  QString refusal;
  if (!NewValue(value, amount, result, refusal)) {
    Message(refusal, mtWarning);
    return false;
  }
  value.SetValue(result);
  return true;
}

// Wraps the property for the duration of the call, so that it follows the same limits as a value
// on a card.
bool TDM::AddToValue(TCurrencyCardProperty &property, Currency amount) {
  TCurrencyCardValue value(property);
  return AddToValue(value, amount);
}

bool TDM::IsValueCardRow(int pk) {
  QVariantList row;
  const bool read = WithinTimeOut(QStringLiteral("Cards"), [&] {
    QSqlQuery query =
        ExecSQL(m_Database.Data(),
                Format("SELECT %s, %s FROM %s WHERE %s = ?",
                       {QuoteIdentifier(QStringLiteral("Type")), QuoteIdentifier(QStringLiteral("Status")),
                        QuoteIdentifier(TableCards), QuoteIdentifier(QStringLiteral("PK"))}),
                {pk});
    // Emptied inside the function, so that a repeated attempt does not keep the row of an earlier
    // one.
    row.clear();
    if (query.next())
      row = {query.value(0), query.value(1)};
  });
  if (!read)
    return true; // unknown: the card may belong to another row
  // A missing row, a row of another type and a deleted one all leave the card's number free for
  // another row.
  return !row.isEmpty() && NodeTypeFromCode(row[0].toInt()) == TCardNodeType::ntValueCard &&
         StatusFromCode(row[1].toInt()) != TCardStatus::csDeleted;
}

bool TDM::RowBelongsToCard(int rowPK, int rowCardNumber, TCardSelection selection, int cardNumber) {
  if (selection != TCardSelection::csPK)
    return rowCardNumber == cardNumber;
  // Suppose row 12 is selected and the card carries 17. If 17 is an existing value card's row the
  // card belongs there and is refused; if that row is gone or deleted, the card may be booked on
  // row 12.
  return cardNumber == rowPK || !IsValueCardRow(cardNumber);
}

// Each refusal shows its own message here, so callers simply stop on null.
TCustomMemoryCard *TDM::CardForWrite(TCardActionType type, int rowPK, int rowCardNumber) {
  TCustomMemoryCard *card = ReadCardAgain();
  if (!card) {
    Message(Format(SCardNotRead.Load(), {CardActionTypeText(type)}), mtWarning);
    return nullptr;
  }
  const std::unique_ptr<TValueCardAccess> access = ValueCardAccess(*card);
  if (!access) {
    Message(Format(SWrongCard.Load(), {card->CardClass().ClassName()}), mtInformation);
    return nullptr;
  }
  if (!RowBelongsToCard(rowPK, rowCardNumber, access->Selection(), access->Number())) {
    // The row's number as the card carries it: an energy card names its row's PK.
    const int rowNumber = access->Selection() == TCardSelection::csPK ? rowPK : rowCardNumber;
    Message(Format(SOtherCard.Load(), {access->Number(), rowNumber}), mtInformation);
    return nullptr;
  }
  return card;
}

bool TDM::ConfirmNewWrite(TCardActionType type, Currency amount) {
  const QString question = type == TCardActionType::catLoad ? Money(SConfirmNewLoad, {amount, CardUnit()})
                                                            : SConfirmNewClear.Load();
  const std::shared_ptr<IQXDialogService> service = DialogService();
  // Without a dialog service the answer is no, unlike in Message: a card must not be written
  // unless someone agreed to it.
  if (service && service->MessageBox(question, QString(), mtConfirmation, {mbYes, mbNo}, mbYes) == mrYes)
    return true;
  Message(Format(SNewWriteNotMade.Load(), {CardActionTypeText(type)}), mtInformation);
  return false;
}

void TDM::WriteValueCard(bool Delete, Currency amount) {
  // Held for the whole method, dialogs included, so that CardWorkBusy reports the write until the
  // last message is closed.
  TFlagScope writing(m_WritingCard);
  TStatusText status(SWritingCard.Load());
  if (Delete)
    amount = Currency();
  // An amount of zero or less also makes this a clearing. `fields.Delete` stays false then, so a
  // card whose copies disagree is still refused in that case.
  const TCardActionType type = amount > Currency() ? TCardActionType::catLoad : TCardActionType::catClear;
  TCardProperties *row =
      m_CardAdministration ? m_CardAdministration->SelectedCard({TCardNodeType::ntValueCard}) : nullptr;
  if (!row) {
    Message(SNoCardAssigned.Load(), mtInformation);
    return;
  }
  TValueCardWrite fields;
  fields.Delete = Delete;
  fields.OperatorNo = GlobalSettings().Operator().GetOperatorNo();
  // The row object lasts only until the tree is next rebuilt. Its data is copied here, before the
  // messages of the following steps let other events run.
  fields.RowPK = row->PK();
  fields.BigValueCard = CardSeries(row) == SeriesCode(TCardSeries::srSeries2);
  fields.CardUnit = CardUnit();
  TCustomMemoryCard *card = CardSettledForWrite(type, amount, fields, row->CardNumber());
  if (!card)
    return;

  // Holds for a clearing as well as for a load. It has to agree with WithLoadCounted, which puts
  // the advanced counter into the recorded new image; otherwise a finished write would not match
  // its record.
  const bool countLoad = CountsLoads(*card);
  TCardWrite write;
  TMsgDlgType refusalType = mtError;
  QString refusal = SetUpWrite(*card, type, amount, fields, write, refusalType);
  // The record must be stored before the card is touched. If that fails nothing is written,
  // because an interrupted write without a record could never be settled.
  if (refusal.isEmpty() && !RecordCardWrite(write)) {
    refusal = Format(SNotRecorded.Load(), {CardActionTypeText(type)});
    refusalType = mtError;
  }
  if (!refusal.isEmpty()) {
    // The card stays as it is; the image the fields were set in is dropped.
    ForgetImage(*card);
    Message(refusal, refusalType);
    return;
  }
  // The lists already show the action as undecided while the card is being written.
  CardActionsChanged();

  QString cause;
  // A failure does not prove that the card is unchanged, so the outcome is decided by reading it
  // again.
  if (!WriteToCard(countLoad, cause)) {
    SettleFailedWrite(write, cause);
    return;
  }
  // The card now holds the new value and the record is closed. If that fails, the record stays
  // open and the next reading of the card books it.
  switch (m_Writes.Complete(write, CompletionAction(write))) {
  case TTaking::tkDone:
    CardActionsChanged();
    BookLoad(write, true);
    break;
  case TTaking::tkTakenBefore:
    CardActionsChanged();
    Message(Money(STakenElsewhere,
                  {CardActionTypeText(type), write.Units, CardUnit(), StampText(write.DateStamp)}),
            mtWarning);
    break;
  case TTaking::tkFailed:
    Message(Format(SNotBooked.Load(), {CardActionTypeText(type)}), mtError);
    break;
  }
}

TCustomMemoryCard *TDM::CardSettledForWrite(TCardActionType type, Currency amount,
                                            const TValueCardWrite &fields, int rowCardNumber) {
  // With an open write, the first pass decides it, the second reads the card again and asks
  // whether to go on, and the third reads it once more and returns it without asking. With nothing
  // open, the first pass returns the card.
  for (bool settledBefore = false;;) {
    TCustomMemoryCard *card = CardForWrite(type, fields.RowPK, rowCardNumber);
    if (!card)
      return nullptr;
    const TSettled settled = SettleCardWrites(*card);
    // An earlier write that cannot be settled blocks the new one, which would overwrite the very
    // bytes that decide it.
    if (settled == TSettled::sFailed)
      return nullptr;
    if (settled == TSettled::sDecided) {
      settledBefore = true;
      continue; // the card as it is now
    }
    const std::vector<Currency> copies = ValueCardAccess(*card)->Value().Copies();
    // A clearing is let through, as it is the way to bring the copies back into agreement. A load
    // would have no reliable value to add to.
    if (!Consistent(copies) && !fields.Delete) {
      Message(Money(SCardInconsistent, {CopiesText(copies), CardUnit()}), mtError);
      return nullptr;
    }
    if (!settledBefore)
      return card;
    // The operator has just been told about an earlier write, which may be the very load now being
    // repeated, so the new one needs a fresh yes.
    if (!ConfirmNewWrite(type, amount))
      return nullptr;
    settledBefore = false; // read again: the question let other events run
  }
}

// Sets the new fields in the card's image and fills `write`, without touching the card itself. An
// empty result means ready to record; otherwise it is the text of the refusal, and the caller has
// to drop the image, which may be partly changed.
QString TDM::SetUpWrite(TCustomMemoryCard &card, TCardActionType type, Currency amount,
                        const TValueCardWrite &fields, TCardWrite &write, TMsgDlgType &refusalType) {
  const std::unique_ptr<TValueCardAccess> access = ValueCardAccess(card);
  TCardValue &value = access->Value();
  // Taken before any field is set, as these are the bytes that later show whether an interrupted
  // write left the card as it was.
  const TCardState before = CardStateOf(card, *access);
  write.Type = type;
  write.RowPK = fields.RowPK;
  write.CardClass = before.CardClass;
  write.CardNumber = before.CardNumber;
  write.ChipID = before.ChipID;
  write.OldImage = before.Image;
  write.OldValue = value.GetValue();
  // The clearing of a card whose copies disagree records them all.
  if (!Consistent(before.Copies))
    write.Notes = Format(SInconsistentCopies.Load(), {CopiesText(before.Copies)});

  // A refusal of the card's fields is an error, an amount the card cannot take a warning.
  refusalType = mtError;
  if (const QString refusal = access->BeforeAmount(fields); !refusal.isEmpty())
    return refusal;
  refusalType = mtWarning;
  // With two decimals the step is 0.01, so a load of 20.005 is refused here instead of being
  // rounded on the card.
  if (type == TCardActionType::catLoad && !value.Keeps(amount)) {
    const Currency step = Currency::FromScaled(1, value.Decimals());
    return Format(SAmountFiner.Load(), {ExactAmount(amount), CardUnit(),
                                        Format("%.*f", {value.Decimals(), step}, RegionalFormatSettings())});
  }
  Currency newValue;
  QString refusal;
  if (!NewValue(value, amount, newValue, refusal))
    return refusal;
  // The order matters: the amount goes in between the two groups of fields, and `after` is taken
  // once all of them are set.
  value.SetValue(newValue);
  access->AfterAmount(fields);
  const TCardState after = CardStateOf(card, *access);
  // Read back from the image, not copied from `newValue`, so that the record holds what the card
  // really stores.
  write.NewValue = value.GetValue();
  // The number the card is known by once written (an energy card takes its row's).
  write.Number = after.Number;
  write.NewCardNumber = after.CardNumber;
  write.NewImage = WithLoadCounted(card, after);
  // What the action books is what the card's value changes by.
  write.Units = write.IsLoad() ? write.NewValue - write.OldValue : write.OldValue;
  // The difference read back has to equal the amount exactly; otherwise the booking and the
  // receipt would differ from what was asked for.
  if (write.IsLoad() && write.Units != amount)
    return Format(SAmountNotKept.Load(), {ExactAmount(amount), CardUnit()});
  return {};
}

bool TDM::WriteToCard(bool countLoad, QString &cause) {
  TQXCardManager *manager = CardManager();
  try {
    // Writes everything except the advanced counter, so an interruption here leaves the old
    // counter on the card.
    bool written = manager->WriteCard(false, false);
    // The load counter last, on its own: once it has advanced, the rest is on the card.
    if (written && countLoad) {
      // Card and accessor are fetched anew after the first write. If they cannot be had, the write
      // counts as failed although the first part is on the card, and settling decides.
      TCustomMemoryCard *card = manager->Card();
      std::unique_ptr<TValueCardAccess> access = card ? ValueCardAccess(*card) : nullptr;
      if (!access)
        return false;
      access->AdvanceLoadCounter();
      access.reset();
      written = manager->WriteCard(false, false);
    }
    cause = manager->ResultText();
    return written;
  } catch (const Exception &e) {
    // An exception is treated like any failed write, so the caller still reads the card again and
    // settles the record.
    cause = e.Message();
    return false;
  }
}

void TDM::BookLoad(const TCardWrite &write, bool immediate) {
  const QString text = immediate ? SCardCreated.Load()
                                 : Money(SEarlierBooked, {CardActionTypeText(write.Type), write.Units,
                                                          CardUnit(), StampText(write.DateStamp)});
  // Clearings get the message too, but a receipt is printed only for a load and only once the
  // message returns mrOk.
  if (Message(text, mtInformation) == mrOk && write.IsLoad())
    PrintReceipt(write.CardAction);
}

void TDM::PrintReceipt(int cardActionPK) {
  if (m_ReceiptPrinter)
    m_ReceiptPrinter->PrintReceipt(cardActionPK, false);
  else
    Log(Format("Kein Quittungsdrucker: Quittung der Kartenaktion %d nicht gedruckt", {cardActionPK}));
}

void TDM::CardActionsChanged() {
  if (m_MainWindow)
    m_MainWindow->CardActionsChanged();
}

TSQLValues TDM::CompletionAction(const TCardWrite &write) const {
  // Just builds the values of the log row; they are handed to the record's completion, which makes
  // the booking.
  if (write.IsLoad())
    return UserActionValues(TUserActionType::uatCardWritten,
                            Money(SValueCardNotes, {write.Units, CardUnit()}), 0);
  return UserActionValues(TUserActionType::uatCardCleared, SCardCleared.Load(), 0);
}

// Carries out a decision: books or drops the write and tells the operator. `immediate` means the
// write failed just now, and chooses texts about it instead of about an earlier one. False means
// the database could not take the decision and the write is still open.
bool TDM::Decide(const TCardWrite &write, TWriteOutcome outcome, const QString &cause, bool immediate) {
  const QString action = CardActionTypeText(write.Type);
  const QString stamp = StampText(write.DateStamp);
  const QString causeText = cause.isEmpty() ? QString() : QStringLiteral("\n\n") + cause;
  TTaking taking = TTaking::tkFailed;
  switch (outcome) {
  case TWriteOutcome::woLanded:
    Log(QStringLiteral("Die Karte enthält den neuen Wert: verbucht ") + cause);
    taking = m_Writes.Complete(write, CompletionAction(write));
    // Message and receipt follow only if this call closed the record; otherwise a load settled at
    // two workstations would get two receipts.
    if (taking == TTaking::tkDone)
      BookLoad(write, immediate);
    break;
  // The card still has its old value, so the action is taken out and a log row keeps its amount,
  // time and card number.
  case TWriteOutcome::woNotMade:
    taking = m_Writes.Drop(
        write, UserActionValues(TUserActionType::uatCardWritten,
                                Money(SNotMadeNotes, {action, write.Units, CardUnit(), stamp, write.Number}),
                                write.Number));
    if (taking == TTaking::tkDone)
      Message(immediate ? Money(SOldValueKept, {write.OldValue, CardUnit(), action}) + causeText
                        : Money(SEarlierNotMade, {action, write.Units, CardUnit(), stamp, write.OldValue}),
              mtError);
    break;
  case TWriteOutcome::woInconsistent:
    // Neither the old nor the new value can be vouched for, so nothing is booked; the log row
    // keeps both amounts.
    taking = m_Writes.Drop(
        write, UserActionValues(TUserActionType::uatCardWritten,
                                Money(SInconsistentNotes, {write.OldValue, write.NewValue}), write.Number));
    if (taking == TTaking::tkDone)
      Message(Money(SInconsistentCard, {write.OldValue, CardUnit(), write.NewValue, action}) + causeText,
              mtError);
    break;
  case TWriteOutcome::woUndecided:
    return true;
  }
  if (taking == TTaking::tkTakenBefore)
    Message(Money(STakenElsewhere, {action, write.Units, CardUnit(), stamp}), mtWarning);
  // A write that another workstation has settled counts as settled here too.
  return taking != TTaking::tkFailed;
}

// Compares the card with its open writes. sDecided obliges the caller to read the card again
// before using it, sFailed means the database could not be read or updated, and sNothing means no
// record was changed.
TDM::TSettled TDM::SettleCardWrites(TCustomMemoryCard &card) {
  std::unique_ptr<TValueCardAccess> access = ValueCardAccess(card);
  if (!access)
    return TSettled::sNothing;
  // Decided before a message may let another card event replace the card object.
  const TCardState state = CardStateOf(card, *access);
  access.reset();
  std::vector<TCardWrite> writes;
  if (!m_Writes.OpenWritesOf(state, writes)) {
    Message(SOpenWritesUnreadable.Load(), mtError);
    return TSettled::sFailed;
  }
  // One read decides one write: the oldest whose bytes the card holds.
  TSettled settled = TSettled::sNothing;
  // Points into `writes`, which must therefore stay unchanged until the messages below have been
  // shown.
  std::vector<const TCardWrite *> undecided;
  for (const TCardWrite &write : writes) {
    // After the first decision the remaining writes are put down as undecided without a
    // comparison. CardSettledForWrite then reads the card again and gives them another turn.
    const TWriteOutcome outcome =
        settled == TSettled::sDecided ? TWriteOutcome::woUndecided : DecideWrite(write, state);
    if (outcome == TWriteOutcome::woUndecided) {
      undecided.push_back(&write);
      continue;
    }
    if (!Decide(write, outcome, QString(), false)) {
      Message(Format(SNotSettled.Load(), {CardActionTypeText(write.Type)}), mtError);
      return TSettled::sFailed;
    }
    settled = TSettled::sDecided;
  }
  if (settled == TSettled::sDecided)
    CardActionsChanged();
  for (const TCardWrite *write : undecided) {
    const QString action = CardActionTypeText(write->Type);
    const QString stamp = StampText(write->DateStamp);
    // Without a chip ID another card with the same number cannot be ruled out, and the text says
    // so. With one it is the same card, whose content has changed since.
    Message(state.ChipID.isEmpty()
                ? Money(SOtherCardOpen,
                        {write->Number, action, write->Units, CardUnit(), stamp, UserText(*write)})
                : Money(SChangedCardOpen, {action, write->Units, CardUnit(), stamp, UserText(*write)}),
            mtWarning);
  }
  return settled;
}

void TDM::SettleFailedWrite(const TCardWrite &write, const QString &cause) {
  // Only a card still in the reader can show what became of the write.
  TCustomMemoryCard *card = CardManager()->CardPresent() ? ReadCardAgain() : nullptr;
  std::unique_ptr<TValueCardAccess> access = card ? ValueCardAccess(*card) : nullptr;
  if (access) {
    const TCardState state = CardStateOf(*card, *access);
    // Released before Decide shows a message, during which the card object may be replaced.
    access.reset();
    const TWriteOutcome outcome =
        IsCardOf(write, state) ? DecideWrite(write, state) : TWriteOutcome::woUndecided;
    if (outcome != TWriteOutcome::woUndecided) {
      if (!Decide(write, outcome, cause, true))
        Message(Format(SNotSettled.Load(), {CardActionTypeText(write.Type)}), mtError);
      CardActionsChanged();
      return;
    }
  }
  // The record stays undecided until the card is read again.
  Message(Format(SPutCardBack.Load(), {CardActionTypeText(write.Type)}), mtWarning);
}

// --- the record of a card write

bool TDM::RecordCardWrite(TCardWrite &write) {
  write.DateStamp = QDateTime::currentDateTime();
  // The name is stored with the write, so that another workstation can later tell whose it was.
  // Without a logon name the description from the user table is used.
  write.UserName = LoggedInUserName ? LoggedInUserName() : QString();
  if (write.UserName.isEmpty())
    write.UserName = UserDescription();
  // The action row starts as undecided with empty data columns; the old and new images are handed
  // over in `write`.
  return m_Writes.Record(
      write, {{QStringLiteral("DateStamp"), write.DateStamp},
              {QStringLiteral("Type"), CardActionTypeCode(write.Type)},
              {QStringLiteral("User"), m_UserID},
              {QStringLiteral("Card"), write.RowPK},
              {QStringLiteral("OldData"), QByteArray()},
              {QStringLiteral("Data"), QByteArray()},
              {QStringLiteral("CardStatus"), CardActionStatusCode(TCardActionStatus::casUndecided)},
              {QStringLiteral("VorlandUnits"), CurrencyToFloat(write.Units)},
              {QStringLiteral("Notes"), write.Notes}});
}

void TDM::TellOpenCardWrites(bool quitting, bool ask) {
  // Records whose card action is gone are removed at start only, before the list is read, so that
  // they are not reported as open.
  if (!quitting)
    if (const int orphans = m_Writes.RemoveOrphans())
      Log(Format("%d offene Kartenschreibvorgänge ohne Kartenaktion entfernt", {orphans}));
  std::vector<TCardWrite> writes;
  // A failed read is passed over like an empty list; the records stay and are found again when
  // their card is read.
  if (!m_Writes.AllOpenWrites(writes) || writes.empty())
    return;
  QStringList lines;
  for (const TCardWrite &write : writes)
    lines << Money(SOpenLine, {write.Number, CardActionTypeText(write.Type), write.Units, CardUnit(),
                               StampText(write.DateStamp), UserText(write)});
  const QString text =
      Format((quitting ? SOpenAtQuit : SOpenAtStart).Load(), {lines.join(QLatin1Char('\n'))});
  if (ask)
    Message(text, mtWarning);
  else
    Log(text);
}

// --- rows

qint64 TDM::AppendRow(const QString &table, const TSQLValues &values) {
  // Remains -1 unless the insert succeeds, and callers test for a negative key.
  qint64 key = -1;
  if (!WithinTimeOut(table,
                     [&] { key = InsertReturningKey(ApplicationTable(table), values, m_Database.Data()); }))
    return -1;
  return key;
}

int TDM::AddCardAction(TCardActionType type, int card, const QString &notes, const QByteArray &data,
                       const QByteArray &oldData, Currency units, TCardActionStatus status) {
  const qint64 key =
      AppendRow(TableCardActions, {{QStringLiteral("DateStamp"), QDateTime::currentDateTime()},
                                   {QStringLiteral("Type"), CardActionTypeCode(type)},
                                   {QStringLiteral("User"), m_UserID},
                                   {QStringLiteral("Card"), card},
                                   {QStringLiteral("OldData"), oldData},
                                   {QStringLiteral("Data"), data},
                                   {QStringLiteral("CardStatus"), CardActionStatusCode(status)},
                                   {QStringLiteral("VorlandUnits"), CurrencyToFloat(units)},
                                   {QStringLiteral("Notes"), notes}});
  // The failure value is passed on as it is; a real key is checked against the range of int before
  // it is narrowed.
  return key < 0 ? -1 : RangeChecked<int>(key);
}

TSQLValues TDM::UserActionValues(TUserActionType type, const QString &notes, int card) const {
  // The time is that of the call. When an old write is settled, the row therefore bears the time
  // of settling, and the notes name the time of the write.
  return {{QStringLiteral("DateStamp"), QDateTime::currentDateTime()},
          {QStringLiteral("Type"), UserActionTypeCode(type)},
          {QStringLiteral("User"), m_UserID},
          {QStringLiteral("Card"), card},
          {QStringLiteral("Notes"), notes}};
}

void TDM::AddUserAction(TUserActionType type, const QString &notes, int card) {
  // The result is dropped: a log row that cannot be stored does not hold up the handling of the
  // card.
  AppendRow(TableUserActions, UserActionValues(type, notes, card));
}

void TDM::DeleteCardAction(int pk) {
  // A function is passed instead of finished values, because the notes need the open write's data
  // and only the key is known here.
  m_Writes.DeleteCardAction(pk, [this](const TCardWrite &write) {
    return UserActionValues(TUserActionType::uatCardWritten,
                            Money(SDeletedNotes, {CardActionTypeText(write.Type), write.Units, CardUnit(),
                                                  StampText(write.DateStamp), write.Number}),
                            write.Number);
  });
}

// --- the logged-in user

void TDM::SetUserID(int id) {
  // Set before logging, since both the description and the log row's user column are taken from
  // it.
  m_UserID = id;
  AddUserAction(TUserActionType::uatUserLoggedOn, UserDescription(), 0);
}

QString TDM::UserColumn(const QString &column) {
  // 0 stands for nobody logged on, and no query is made.
  if (m_UserID == 0)
    return QString();
  QStringList values;
  WithinTimeOut(TableUsers, [&] {
    values.clear();
    QSqlQuery query = ExecSQL(m_Database.Data(),
                              Format("SELECT * FROM %s WHERE (%s = ?)",
                                     {QuoteIdentifier(TableUsers), QuoteIdentifier(QStringLiteral("PK"))}),
                              {m_UserID});
    while (query.next())
      values << query.record().value(column).toString();
  });
  // A missing user and a failed read both give an empty text.
  return values.size() == 1 ? values.front() : QString();
}

QString TDM::UserShortName() {
  return UserColumn(QStringLiteral("Shortname"));
}

QString TDM::UserDescription() {
  return UserColumn(QStringLiteral("Description"));
}

void TDM::RestartAutoLogoff() {
  // Input must not start a timer that was deliberately left off.
  if (m_AutoLogoff.Enabled())
    m_AutoLogoff.Restart();
}

// --- card administration and settings

quint8 TDM::CardSeries(TCardProperties *card) {
  if (!card)
    return 0;
  // A root group carries its series itself. For other nodes the series is looked up from the
  // stored entry of the parent.
  if (card->NodeType() == TCardNodeType::ntRootGroup)
    return quint8(SeriesCode(card->Series()));
  return CardSeriesOfEntry(card->Parent());
}

quint8 TDM::CardSeriesOfEntry(int key) {
  std::optional<TCardEntry> entry;
  // An unreadable database and a missing entry both give 0, so callers cannot tell them apart.
  if (!WithinTimeOut(TableCards, [&] { entry = ReadCardEntry(m_Database.Data(), key); }) || !entry)
    return 0;
  return entry->RootSeries;
}

bool TDM::CheckOperatorNo() {
  const TGlobalSettings &settings = GlobalSettings();
  const quint16 operatorNo = settings.Operator().GetOperatorNo();
  // The lower limit binds just this one user setting: 999 is refused there, while 1000 passes. For
  // other settings any number is accepted.
  if (settings.User() != TQXCardUser::uUser8 || operatorNo >= 1000)
    return true;
  Message(Format(SOperatorNoTooSmall.Load(), {int(operatorNo)}), mtWarning);
  return false;
}

QString TDM::ValueDisplayFormat(int decimals) {
  if (decimals < 1)
    return QStringLiteral("0;0");
  // Two decimals give "0.00;0.00", with the same pattern in both sections; fewer than one gives
  // "0;0", without a decimal point.
  const QString zeros(decimals, QLatin1Char('0'));
  return QStringLiteral("0.") + zeros + QStringLiteral(";0.") + zeros;
}
