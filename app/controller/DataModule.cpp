#include "app/controller/DataModule.h"

#include "app/controller/StatusText.h"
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
#include <set>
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

// Rows are written within this time, retried while the database refuses them.
constexpr uint64_t TableTimeOutMs = 5000;
constexpr uint64_t RetryPauseMs = 100;

TModalResult Message(const QString &text, TMsgDlgType type) {
  if (const std::shared_ptr<IQXDialogService> service = DialogService())
    return service->MessageBox(text, QString(), type, {mbOK}, mbOK);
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
      area->SetModified(false);
    }
}

// Runs `operation` until it succeeds or the time-out has passed; false then.
template <class F> bool WithinTimeOut(const QString &what, F operation) {
  const uint64_t start = GetTickCount();
  for (;;) {
    try {
      operation();
      return true;
    } catch (const EQXDatabaseError &e) {
      if (TimeElapsed(start, TableTimeOutMs)) {
        GeneralLogger()->SendError(what + QLatin1String(": ") + e.Message() + QLatin1Char(' ') +
                                       e.DatabaseText(),
                                   QStringLiteral("TDM"));
        return false;
      }
    }
    WaitMs(RetryPauseMs);
  }
}

// The header card number as text; never null (see ChipIDText).
QString CardNumberText(const TCustomMemoryCard &card) {
  const auto *nordiv = dynamic_cast<const TCustomNordivCard *>(&card);
  return QLatin1String("") + (nordiv ? nordiv->CardNumberProperty()->GetText() : QString());
}

bool AllEqual(const std::vector<Currency> &copies, Currency value) {
  return std::all_of(copies.begin(), copies.end(), [&](Currency copy) { return copy == value; });
}

bool Consistent(const std::vector<Currency> &copies) {
  return copies.empty() || AllEqual(copies, copies.front());
}

// "10.00 / 30.00 / 30.00", in the separators of the operator's locale.
QString CopiesText(const std::vector<Currency> &copies) {
  QStringList texts;
  for (Currency copy : copies)
    texts << Format("%f", {copy}, RegionalFormatSettings());
  return texts.join(QStringLiteral(" / "));
}

// A chip ID as the CardWrites row keeps it: hex digits, as a Mifare serial
// number's bytes (a 0 among them) are no text a server database takes. Never
// null: an empty text is stored as one, not as NULL, so that "=" finds it.
QString ChipIDText(const TCustomMemoryCard &card) {
  return QLatin1String("") + QString::fromLatin1(card.ChipID().toUtf8().toHex());
}

// Currency as its 1/10000 units in text, exact in any database.
QString RawText(Currency value) {
  return QString::number(value.Raw());
}

Currency FromRawText(const QVariant &text) {
  bool ok = false;
  const qint64 raw = text.toString().toLongLong(&ok);
  return ok ? Currency::FromRaw(raw) : Currency::FromUnits(-1);
}

// Deletes the CardWrites row; false when another workstation settled it first.
bool TakeCardWrite(const QSqlDatabase &connection, qint64 pk) {
  QSqlQuery query = ExecSQL(connection,
                            Format("DELETE FROM %s WHERE %s = ?",
                                   {QuoteIdentifier(TableCardWrites), QuoteIdentifier(QStringLiteral("PK"))}),
                            {pk});
  return query.numRowsAffected() == 1;
}

// Clears a flag when the scope ends, also by an exception.
class TFlagScope {
public:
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
  bool &m_Busy;
};

} // namespace

// --- application events

TApplicationEvents::TApplicationEvents(std::function<void()> onInput) : m_OnInput(std::move(onInput)) {
  if (QCoreApplication *application = QCoreApplication::instance())
    application->installEventFilter(this);
}

TApplicationEvents::~TApplicationEvents() {
  if (QCoreApplication *application = QCoreApplication::instance())
    application->removeEventFilter(this);
}

bool TApplicationEvents::eventFilter(QObject *watched, QEvent *event) {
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
  return QObject::eventFilter(watched, event);
}

// --- TDM

TDM::TDM(TDMDB &database) : m_Database(database) {
  const auto oneShot = [](TQXTimer &timer, std::function<void()> handler) {
    timer.SetInterval(10);
    timer.SetEnabled(false);
    timer.SetOnTimer([&timer, handler = std::move(handler)](TObject *) {
      timer.Stop();
      handler();
    });
  };
  oneShot(m_CardEventPush, [this] { CardInsertedHandler(); });
  oneShot(m_CardEventPull, [this] { CardRemovedHandler(); });
  m_AutoLogoff.SetEnabled(false);
  m_AutoLogoff.SetOnTimer([this](TObject *) {
    m_AutoLogoff.Stop();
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
  return m_CardEventBusy || m_WritingCard || m_CardEventPush.Active() || m_CardEventPull.Active();
}

void TDM::CardTerminal1CardInserted(TObject *) {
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
  AddUserAction(TUserActionType::uatCardInserted, QString(), 0);
  if (m_IgnoreCardEvents)
    return;
  if (m_CardEventBusy) {
    m_CardEventMissed = true;
    return;
  }
  const TCardEventScope busy(m_CardEventBusy, SReadingCard.Load());
  const quint64 card = CardManager()->CardGeneration();
  const auto next = qScopeGuard([this, card] {
    // Another card put in meanwhile (under a message of this one) is handled next.
    if (std::exchange(m_CardEventMissed, false) && CardManager()->CardGeneration() != card)
      m_CardEventPush.Start();
  });
  // A card pulled before its event ran (during a load, which tells of it) is no news.
  quint16 code = 0;
  if (!ReaderActive() || !CardManager()->CardPresent() || !CheckCard(false) || !ReadTypeCode(code))
    return;
  const TQXCardType kind = CardKindFromTypeCode(code);
  const bool adminOrKey = kind == TQXCardType::qxAdminCard || kind == TQXCardType::qxKeyCard;
  // The value pages tell that the card in the reader is none of theirs.
  if (kind != TQXCardType::qxValueCard && m_MainWindow)
    m_MainWindow->UpdateControls();
  if (kind != TQXCardType::qxValueCard && kind != TQXCardType::qxParameterCard && !adminOrKey) {
    Message(Format(SWrongCard.Load(), {QString::number(code)}), mtInformation);
    return;
  }
  if (m_MainWindow && !m_MainWindow->IsApplicationActive())
    m_MainWindow->BringToFront();
  const TActiveForm form = m_MainWindow ? m_MainWindow->ActiveForm() : TActiveForm::afOther;
  const bool logon = form == TActiveForm::afUserLogon || form == TActiveForm::afCardLogon;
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
  for (T kind : Kinds)
    if (CardTypeCode(kind) == code)
      return kind;
  return T::qxTimeCard_New;
}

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
  if (verify && mifare && !manager->ReadCard(false, true, false)) {
    Message(SCardBlocked.Load(), mtError);
    return false;
  }
  return true;
}

bool TDM::ReaderActive() {
  return CardManager()->ReaderActive();
}

bool TDM::ReadTypeCode(quint16 &code) {
  TQXCardManager *manager = CardManager();
  if (!manager->CardPresent())
    return false;
  code = manager->CardTypeCode();
  return true;
}

TCustomMemoryCard *TDM::ReadCardAgain() {
  TQXCardManager *manager = CardManager();
  if (!manager->DetectCardClass())
    return nullptr;
  TCustomMemoryCard *card = manager->Card();
  if (!card)
    return nullptr;
  ForgetImage(*card);
  return manager->ReadCard(false, true, false) ? manager->Card() : nullptr;
}

bool TDM::ReadValueCard(Currency &value, int &number, bool &inconsistent) {
  TStatusText status(SReadingCard.Load());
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
  access.reset();
  if (SettleCardWrites(*card) == TSettled::sSettled && !(card = ReadCardAgain()))
    return false;
  access = ValueCardAccess(*card);
  if (!access)
    return false;
  const int cardNumber = access->Number();
  const TCardSelection selection = access->Selection();
  const Currency cardValue = access->Value().GetValue();
  const std::vector<Currency> copies = access->Value().Copies();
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
  result = amount > Currency() ? current + amount : Currency();
  if (value.IsAllowed(result))
    return true;
  refusal = Money(SAmountTooLarge, {amount, current, value.GetMin(), value.GetMax()});
  return false;
}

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
    row.clear();
    if (query.next())
      row = {query.value(0), query.value(1)};
  });
  if (!read)
    return true; // unknown: the card may belong to another row
  return !row.isEmpty() && NodeTypeFromCode(row[0].toInt()) == TCardNodeType::ntValueCard &&
         StatusFromCode(row[1].toInt()) != TCardStatus::csDeleted;
}

bool TDM::RowBelongsToCard(int rowPK, int rowCardNumber, TCardSelection selection, int cardNumber) {
  if (selection != TCardSelection::csPK)
    return rowCardNumber == cardNumber;
  return cardNumber == rowPK || !IsValueCardRow(cardNumber);
}

void TDM::WriteValueCard(bool Delete, Currency amount) {
  TFlagScope writing(m_WritingCard);
  TStatusText status(SWritingCard.Load());
  if (Delete)
    amount = Currency();
  const TCardActionType type = amount > Currency() ? TCardActionType::catLoad : TCardActionType::catClear;
  TCardProperties *row =
      m_CardAdministration ? m_CardAdministration->SelectedCard({TCardNodeType::ntValueCard}) : nullptr;
  if (!row) {
    Message(SNoCardAssigned.Load(), mtInformation);
    return;
  }
  const int rowPK = row->PK();
  const int rowCardNumber = row->CardNumber();
  const bool bigValueCard = CardSeries(row) == SeriesCode(TCardSeries::srSeries2);

  TCustomMemoryCard *card = ReadCardAgain();
  if (!card) {
    Message(Format(SCardNotRead.Load(), {CardActionTypeText(type)}), mtWarning);
    return;
  }
  std::unique_ptr<TValueCardAccess> access = ValueCardAccess(*card);
  if (!access) {
    Message(Format(SWrongCard.Load(), {card->CardClass().ClassName()}), mtInformation);
    return;
  }
  if (!RowBelongsToCard(rowPK, rowCardNumber, access->Selection(), access->Number())) {
    // The row's number as the card carries it: an energy card names its row's PK.
    const int rowNumber = access->Selection() == TCardSelection::csPK ? rowPK : rowCardNumber;
    Message(Format(SOtherCard.Load(), {access->Number(), rowNumber}), mtInformation);
    return;
  }
  access.reset();
  // An earlier write of this card is settled first; the operator then sees
  // the card as it is before anything more is written to it.
  if (SettleCardWrites(*card) != TSettled::sNothing)
    return;
  access = ValueCardAccess(*card);
  const std::vector<Currency> copies = access->Value().Copies();
  if (!Consistent(copies) && !Delete) {
    access.reset();
    Message(Money(SCardInconsistent, {CopiesText(copies), CardUnit()}), mtError);
    return;
  }

  TCardWrite write;
  write.CardClass = card->CardClass().ClassName();
  write.CardNumber = CardNumberText(*card);
  write.ChipID = ChipIDText(*card);
  write.OldValue = access->Value().GetValue();
  write.Type = type;
  write.RowPK = rowPK;
  write.Units = type == TCardActionType::catLoad ? amount : write.OldValue;
  // The clearing of a card whose copies disagree records them all.
  if (!Consistent(copies))
    write.Notes = Format(SInconsistentCopies.Load(), {CopiesText(copies)});

  TValueCardWrite fields;
  fields.Delete = Delete;
  fields.OperatorNo = GlobalSettings().Operator().GetOperatorNo();
  fields.RowPK = rowPK;
  fields.BigValueCard = bigValueCard;
  fields.CardUnit = CardUnit();
  // A refusal of the card's fields is an error, an amount beyond the limits a warning.
  QString refusal = access->BeforeAmount(fields);
  TMsgDlgType refusalType = mtError;
  Currency newValue;
  if (refusal.isEmpty() && !NewValue(access->Value(), amount, newValue, refusal))
    refusalType = mtWarning;
  if (refusal.isEmpty()) {
    access->Value().SetValue(newValue);
    access->AfterAmount(fields);
    write.NewValue = access->Value().GetValue();
    access.reset(); // the card object may go with the next card event
    if (!RecordCardWrite(write))
      refusal = Format(SNotRecorded.Load(), {CardActionTypeText(type)});
  }
  if (!refusal.isEmpty()) {
    // The card stays as it is; the image the fields were set in is dropped.
    access.reset();
    ForgetImage(*card);
    Message(refusal, refusalType);
    return;
  }

  bool written = false;
  QString cause;
  try {
    written = CardManager()->WriteCard(false, false);
    cause = CardManager()->ResultText();
  } catch (const Exception &e) {
    cause = e.Message();
  }
  if (!written) {
    SettleFailedWrite(write, cause);
  } else if (CompleteCardWrite(write)) {
    BookLoad(write);
  } else {
    Message(Format(SNotBooked.Load(), {CardActionTypeText(type)}), mtError);
  }
}

void TDM::BookLoad(const TCardWrite &write) {
  if (Message(SCardCreated.Load(), mtInformation) == mrOk && write.IsLoad())
    PrintReceipt(write.CardAction);
}

void TDM::PrintReceipt(int cardActionPK) {
  if (m_ReceiptPrinter)
    m_ReceiptPrinter->PrintReceipt(cardActionPK, false);
  else
    Log(Format("Kein Quittungsdrucker: Quittung der Kartenaktion %d nicht gedruckt", {cardActionPK}));
}

bool TDM::IsCardOf(const TCardWrite &write, const TCustomMemoryCard &card) {
  return write.CardClass == card.CardClass().ClassName() && write.CardNumber == CardNumberText(card) &&
         write.ChipID == ChipIDText(card);
}

std::vector<Currency> TDM::ValueCopies(TCustomMemoryCard &card) {
  std::unique_ptr<TValueCardAccess> access = ValueCardAccess(card);
  return access ? access->Value().Copies() : std::vector<Currency>();
}

bool TDM::SettleWrite(const TCardWrite &write, const std::vector<Currency> &copies, const QString &cause) {
  const QString action = CardActionTypeText(write.Type);
  const QString causeText = cause.isEmpty() ? QString() : QStringLiteral("\n\n") + cause;
  if (AllEqual(copies, write.NewValue)) {
    Log(QStringLiteral("Die Karte enthält den neuen Wert: verbucht ") + cause);
    if (!CompleteCardWrite(write))
      return false;
    BookLoad(write);
  } else if (AllEqual(copies, write.OldValue)) {
    if (!DropCardWrite(write, QString()))
      return false;
    Message(Money(SOldValueKept, {write.OldValue, CardUnit(), action}) + causeText, mtError);
  } else {
    if (!DropCardWrite(write, Money(SInconsistentNotes, {write.OldValue, write.NewValue})))
      return false;
    Message(Money(SInconsistentCard, {write.OldValue, CardUnit(), write.NewValue, action}) + causeText,
            mtError);
  }
  return true;
}

TDM::TSettled TDM::SettleCardWrites(TCustomMemoryCard &card) {
  std::vector<TCardWrite> writes;
  if (!OpenCardWrites(card, writes)) {
    Message(SOpenWritesUnreadable.Load(), mtError);
    return TSettled::sFailed;
  }
  if (writes.empty())
    return TSettled::sNothing;
  // Decided before a message may let another card event replace the card object.
  const std::vector<Currency> copies = ValueCopies(card);
  for (const TCardWrite &write : writes)
    if (!SettleWrite(write, copies, QString())) {
      Message(Format(SNotSettled.Load(), {CardActionTypeText(write.Type)}), mtError);
      return TSettled::sFailed;
    }
  return TSettled::sSettled;
}

void TDM::SettleFailedWrite(const TCardWrite &write, const QString &cause) {
  TCustomMemoryCard *card = CardManager()->CardPresent() ? ReadCardAgain() : nullptr;
  if (card && IsCardOf(write, *card)) {
    if (!SettleWrite(write, ValueCopies(*card), cause))
      Message(Format(SNotSettled.Load(), {CardActionTypeText(write.Type)}), mtError);
    return;
  }
  // The record stays undecided until the card is read again.
  Message(Format(SPutCardBack.Load(), {CardActionTypeText(write.Type)}), mtWarning);
}

// --- the record of a card write

bool TDM::RecordCardWrite(TCardWrite &write) {
  return WithinTimeOut(TableCardWrites, [&] {
    TDBTransaction transaction(m_Database.Data());
    const qint64 action = InsertReturningKey(
        ApplicationTable(TableCardActions),
        {{QStringLiteral("DateStamp"), QDateTime::currentDateTime()},
         {QStringLiteral("Type"), CardActionTypeCode(write.Type)},
         {QStringLiteral("User"), m_UserID},
         {QStringLiteral("Card"), write.RowPK},
         {QStringLiteral("OldData"), QByteArray()},
         {QStringLiteral("Data"), QByteArray()},
         {QStringLiteral("CardStatus"), CardActionStatusCode(TCardActionStatus::casUndecided)},
         {QStringLiteral("VorlandUnits"), CurrencyToFloat(write.Units)},
         {QStringLiteral("Notes"), write.Notes}},
        m_Database.Data());
    write.CardAction = RangeChecked<int>(action);
    write.PK = InsertReturningKey(ApplicationTable(TableCardWrites),
                                  {{QStringLiteral("CardAction"), write.CardAction},
                                   {QStringLiteral("CardClass"), write.CardClass},
                                   {QStringLiteral("CardNumber"), write.CardNumber},
                                   {QStringLiteral("ChipID"), write.ChipID},
                                   {QStringLiteral("OldValue"), RawText(write.OldValue)},
                                   {QStringLiteral("NewValue"), RawText(write.NewValue)}},
                                  m_Database.Data());
    transaction.Commit();
  });
}

bool TDM::CompleteCardWrite(const TCardWrite &write) {
  const QSqlDatabase connection = m_Database.Data();
  return WithinTimeOut(TableCardWrites, [&] {
    TDBTransaction transaction(connection);
    if (!TakeCardWrite(connection, write.PK))
      return;
    ExecSQL(connection,
            Format("UPDATE %s SET %s = ? WHERE %s = ?",
                   {QuoteIdentifier(TableCardActions), QuoteIdentifier(QStringLiteral("CardStatus")),
                    QuoteIdentifier(QStringLiteral("PK"))}),
            {CardActionStatusCode(TCardActionStatus::casLoaded), write.CardAction});
    if (write.IsLoad())
      InsertUserAction(TUserActionType::uatCardWritten, Money(SValueCardNotes, {write.Units, CardUnit()}), 0);
    else
      InsertUserAction(TUserActionType::uatCardCleared, SCardCleared.Load(), 0);
    transaction.Commit();
  });
}

bool TDM::DropCardWrite(const TCardWrite &write, const QString &notes) {
  const QSqlDatabase connection = m_Database.Data();
  return WithinTimeOut(TableCardWrites, [&] {
    TDBTransaction transaction(connection);
    if (!TakeCardWrite(connection, write.PK))
      return;
    ExecSQL(connection,
            Format("DELETE FROM %s WHERE %s = ?",
                   {QuoteIdentifier(TableCardActions), QuoteIdentifier(QStringLiteral("PK"))}),
            {write.CardAction});
    if (!notes.isEmpty())
      InsertUserAction(TUserActionType::uatCardWritten, notes, 0);
    transaction.Commit();
  });
}

bool TDM::OpenCardWrites(const TCustomMemoryCard &card, std::vector<TCardWrite> &writes) {
  const auto column = [](const QString &table, const char *name) {
    return QuoteIdentifier(table) + QLatin1Char('.') + QuoteIdentifier(QString::fromLatin1(name));
  };
  const QString sql =
      Format("SELECT %s, %s, %s, %s, %s, %s FROM %s INNER JOIN %s ON %s = %s WHERE %s = ? AND %s = ? AND "
             "%s = ? ORDER BY %s",
             {column(TableCardWrites, "PK"), column(TableCardWrites, "CardAction"),
              column(TableCardWrites, "OldValue"), column(TableCardWrites, "NewValue"),
              column(TableCardActions, "Type"), column(TableCardActions, "Card"),
              QuoteIdentifier(TableCardWrites), QuoteIdentifier(TableCardActions),
              column(TableCardWrites, "CardAction"), column(TableCardActions, "PK"),
              column(TableCardWrites, "CardClass"), column(TableCardWrites, "CardNumber"),
              column(TableCardWrites, "ChipID"), column(TableCardWrites, "PK")});
  return WithinTimeOut(TableCardWrites, [&] {
    writes.clear();
    QSqlQuery query = ExecSQL(m_Database.Data(), sql,
                              {card.CardClass().ClassName(), CardNumberText(card), ChipIDText(card)});
    while (query.next()) {
      TCardWrite write;
      write.PK = query.value(0).toLongLong();
      write.CardAction = query.value(1).toInt();
      write.CardClass = card.CardClass().ClassName();
      write.CardNumber = CardNumberText(card);
      write.ChipID = ChipIDText(card);
      write.OldValue = FromRawText(query.value(2));
      write.NewValue = FromRawText(query.value(3));
      write.Type = CardActionTypeFromCode(query.value(4).toInt());
      write.RowPK = query.value(5).toInt();
      write.Units = write.IsLoad() ? write.NewValue - write.OldValue : write.OldValue;
      writes.push_back(write);
    }
  });
}

// --- rows

qint64 TDM::AppendRow(const QString &table, const TSQLValues &values) {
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
  return key < 0 ? -1 : RangeChecked<int>(key);
}

TSQLValues TDM::UserActionValues(TUserActionType type, const QString &notes, int card) const {
  return {{QStringLiteral("DateStamp"), QDateTime::currentDateTime()},
          {QStringLiteral("Type"), UserActionTypeCode(type)},
          {QStringLiteral("User"), m_UserID},
          {QStringLiteral("Card"), card},
          {QStringLiteral("Notes"), notes}};
}

void TDM::AddUserAction(TUserActionType type, const QString &notes, int card) {
  AppendRow(TableUserActions, UserActionValues(type, notes, card));
}

void TDM::InsertUserAction(TUserActionType type, const QString &notes, int card) {
  InsertRow(ApplicationTable(TableUserActions), UserActionValues(type, notes, card), m_Database.Data());
}

void TDM::DeleteCardAction(int pk) {
  WithinTimeOut(TableCardActions, [&] {
    ExecSQL(m_Database.Data(),
            Format("DELETE FROM %s WHERE %s = ?",
                   {QuoteIdentifier(TableCardActions), QuoteIdentifier(QStringLiteral("PK"))}),
            {pk});
  });
}

// --- the logged-in user

void TDM::SetUserID(int id) {
  m_UserID = id;
  AddUserAction(TUserActionType::uatUserLoggedOn, UserDescription(), 0);
}

QString TDM::UserColumn(const QString &column) {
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
  return values.size() == 1 ? values.front() : QString();
}

QString TDM::UserShortName() {
  return UserColumn(QStringLiteral("Shortname"));
}

QString TDM::UserDescription() {
  return UserColumn(QStringLiteral("Description"));
}

void TDM::RestartAutoLogoff() {
  if (m_AutoLogoff.Enabled())
    m_AutoLogoff.Restart();
}

// --- card administration and settings

quint8 TDM::CardSeries(TCardProperties *card) {
  if (!card)
    return 0;
  TCardNodeType type = card->NodeType();
  TCardSeries series = card->Series();
  int parent = card->Parent();
  std::set<int> visited{card->PK()};
  for (;;) {
    if (type == TCardNodeType::ntRootGroup)
      return quint8(SeriesCode(series));
    if (parent == 0)
      return 0;
    if (!visited.insert(parent).second) {
      Log(Format("Kartenverwaltung: Zyklus über Eintrag %d", {parent}));
      return 0;
    }
    QVariantList row;
    const bool read = WithinTimeOut(TableCards, [&] {
      QSqlQuery query =
          ExecSQL(m_Database.Data(),
                  Format("SELECT %s, %s, %s FROM %s WHERE %s = ?",
                         {QuoteIdentifier(QStringLiteral("Parent")), QuoteIdentifier(QStringLiteral("Type")),
                          QuoteIdentifier(QStringLiteral("Series")), QuoteIdentifier(TableCards),
                          QuoteIdentifier(QStringLiteral("PK"))}),
                  {parent});
      row.clear();
      if (query.next())
        row = {query.value(0), query.value(1), query.value(2)};
    });
    if (!read || row.isEmpty())
      return 0;
    parent = row[0].toInt();
    type = NodeTypeFromCode(row[1].toInt());
    series = SeriesFromCode(row[2].toInt());
  }
}

bool TDM::CheckOperatorNo() {
  const TGlobalSettings &settings = GlobalSettings();
  const quint16 operatorNo = settings.Operator().GetOperatorNo();
  if (settings.User() != TQXCardUser::uUser8 || operatorNo >= 1000)
    return true;
  Message(Format(SOperatorNoTooSmall.Load(), {int(operatorNo)}), mtWarning);
  return false;
}

QString TDM::ValueDisplayFormat(int decimals) {
  if (decimals < 1)
    return QStringLiteral("0;0");
  const QString zeros(decimals, QLatin1Char('0'));
  return QStringLiteral("0.") + zeros + QStringLiteral(";0.") + zeros;
}
