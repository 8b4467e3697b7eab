#pragma once

// The card-event controller: receives the card manager's reader events,
// defers the card work to the event loop with two one-shot timers, dispatches
// an inserted card by its type code, reads and loads value cards, records user
// and card actions, owns the logged-in user and the auto-logoff timer. All of
// its work runs on the main thread; it reaches the windows around it through
// the ports of ControllerPorts.h.
#include "app/controller/CardWrites.h"
#include "app/controller/ControllerPorts.h"
#include "app/controller/ValueCards.h"
#include "app/database/DataModule.h"
#include "cards/model/QXCardDefs.h"
#include "library/core/QXApplication.h"
#include "library/core/QXCurrency.h"
#include "library/database/QXDBTables.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class TCustomMemoryCard;

// Sees every keyboard and mouse event of the application (installed as the
// application's event filter while it lives).
class TApplicationEvents : public QObject {
public:
  explicit TApplicationEvents(std::function<void()> onInput);
  ~TApplicationEvents() override;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  std::function<void()> m_OnInput;
};

class TDM {
public:
  // Rows go to the data database of `database`.
  explicit TDM(TDMDB &database);
  ~TDM();
  TDM(const TDM &) = delete;
  TDM &operator=(const TDM &) = delete;

  // --- the windows around the controller (null: none)
  void SetMainWindow(IMainWindow *window) { m_MainWindow = window; }
  void SetCardAdministration(ICardAdministration *administration) { m_CardAdministration = administration; }
  void SetLogonDialogs(ILogonDialogs *dialogs) { m_LogonDialogs = dialogs; }
  void SetReceiptPrinter(IReceiptPrinter *printer) { m_ReceiptPrinter = printer; }

  // --- components
  // Started by a card-inserted event; runs CardInsertedHandler once. Callers
  // of WriteValueCard start it so that the card is read and shown again.
  TQXTimer &TCardEventPush() { return m_CardEventPush; }
  TQXTimer &TCardEventPull() { return m_CardEventPull; }
  // The security settings set its interval and enable it.
  TQXTimer &TAutoLogoff() { return m_AutoLogoff; }
  // Runs when the auto-logoff time has passed; terminates the application.
  std::function<void()> OnAutoLogoff;
  // The name of the user logged in to the user security; a card write is
  // recorded with it (with the key-card user's description when empty).
  std::function<QString()> LoggedInUserName;

  // --- flags
  // Set while CardInsertedHandler runs; a card put in meanwhile is handled
  // once it ends, unless it is the card it handles.
  bool CardEventBusy() const { return m_CardEventBusy; }
  // Card work is under way or due: an inserted card handled, a value card
  // written, or a card event waiting for the event loop.
  bool CardWorkBusy() const;
  // While set, an inserted card is only recorded.
  bool IgnoreCardEvents() const { return m_IgnoreCardEvents; }
  void SetIgnoreCardEvents(bool value) { m_IgnoreCardEvents = value; }

  // --- the card manager's events
  void CardTerminal1CardInserted(TObject *sender);
  void CardTerminal1CardRemoved(TObject *sender);
  void CardTerminal1Progress(TObject *sender, int totalParts, int partsComplete, bool &Continue);
  void CardTerminal1CardReaderChange(TObject *sender);

  void CardInsertedHandler();
  void CardRemovedHandler();

  // --- card operations
  // The card type of the first entry of the fixed table (1000, 1230, 1237,
  // 1500, 1300, 5119, 3590, 1239, 0, 1290) whose code equals `code`; a code
  // not in the table counts as code 0 (qxTimeCard_New).
  static TQXCardType CardKindFromTypeCode(quint16 code);
  // A readable, known card in the reader; shows its own message when not.
  // With `verify` a Mifare card must also give its header.
  bool CheckCard(bool verify);
  bool ReaderActive();
  // False when no card is present.
  bool ReadTypeCode(quint16 &code);
  // Reads the value card in the reader and selects its row in the card
  // administration; false (value -1, number 0) when there is no card, it
  // cannot be read, or its class is not one the controller handles. A write
  // of this card recorded before and not yet settled is settled first by what
  // the card holds. `inconsistent` tells whether the card's value copies
  // disagree (`value` is then the primary copy's, which the card must not be
  // loaded from).
  bool ReadValueCard(Currency &value, int &number, bool &inconsistent);
  // Loads `amount` onto the value card in the reader, or clears it. The load
  // is recorded as undecided before the first byte goes to the card (no
  // record, no write) and completed after the write; a write that fails is
  // settled by what the card holds, at once or at the card's next read, also
  // after a restart. An older write of the card that its read decides is told
  // first, and the new one is made only when the operator confirms it. An
  // amount finer than the card keeps is refused. A card whose value copies
  // disagree is only cleared.
  void WriteValueCard(bool Delete, Currency amount);
  // New value := value + amount (0 for amount <= 0, a clearing); false with
  // the limit message, the card unchanged, when the value does not allow it.
  bool AddToValue(TCardValue &value, Currency amount);
  bool AddToValue(TCurrencyCardProperty &property, Currency amount);

  // --- rows
  // The new CardActions row's PK; -1 when it could not be written.
  int AddCardAction(TCardActionType type, int card, const QString &notes, const QByteArray &data,
                    const QByteArray &oldData, Currency units, TCardActionStatus status);
  // Recorded on a best-effort basis: a failure is only logged.
  void AddUserAction(TUserActionType type, const QString &notes, int card);
  // Nothing when the row is absent or the table cannot be reached. An
  // undecided action's open write goes with it, recorded as a user action.
  void DeleteCardAction(int pk);

  // Tells the operator which loads and clearings are still undecided (card,
  // amount, date, user), at the start (after the login) or when quitting;
  // unless `ask`, only the trace is told.
  void TellOpenCardWrites(bool quitting, bool ask = true);

  // --- the logged-in user
  int UserID() const { return m_UserID; }
  // Records "Benutzer angemeldet".
  void SetUserID(int id);
  // Columns of the Users row of UserID; empty when there is not exactly one.
  QString UserShortName();
  QString UserDescription();

  // Restarts the auto-logoff timer when it is enabled.
  void RestartAutoLogoff();

  // The series of the root group above the row; 0 for null, for a row not
  // under a root group and for a cycle of parents.
  quint8 CardSeries(TCardProperties *card);
  // The same for the stored entry with this key, read from the database
  // only: a root group's own series; 0 for key 0.
  quint8 CardSeriesOfEntry(int key);
  // False, after a warning, when the installation's cards are energy cards and
  // its operator number is below 1000.
  bool CheckOperatorNo();
  // "0;0" for no decimals, else e.g. "0.00;0.00".
  static QString ValueDisplayFormat(int decimals);

private:
  enum class TSettled { sNothing, sDecided, sFailed };
  QString CardUnit() const;
  // The card in the reader, read afresh from the card (not from the image
  // the manager holds).
  TCustomMemoryCard *ReadCardAgain();
  // The card in the reader read afresh for a write booked on the row; null,
  // after telling the operator, when it is missing, no handled value card or
  // not the row's card.
  TCustomMemoryCard *CardForWrite(TCardActionType type, int rowPK, int rowCardNumber);
  // The row (PK, card number) may take a load of the card: a number-keyed
  // card needs the row of its number; an energy card its own row, or any row
  // while no other value-card row holds it.
  bool RowBelongsToCard(int rowPK, int rowCardNumber, TCardSelection selection, int cardNumber);
  bool IsValueCardRow(int pk);
  void SelectRow(TCardSelection selection, int number);
  // The new value of a load, or the limit message when the value does not allow it.
  bool NewValue(const TCardValue &value, Currency amount, Currency &result, QString &refusal) const;
  TSQLValues UserActionValues(TUserActionType type, const QString &notes, int card) const;
  // Inserts a row within the time-out; its key, or -1.
  qint64 AppendRow(const QString &table, const TSQLValues &values);
  // A column of the Users row of UserID; empty unless there is exactly one.
  QString UserColumn(const QString &column);
  void PrintReceipt(int cardActionPK);
  // Writes the card object the manager holds; with `countLoad` its load
  // counter is advanced and written in a second write after the first. The
  // reader's text (or the error) in `cause`.
  bool WriteToCard(bool countLoad, QString &cause);
  // Records the write before the card is written; false when the database refuses.
  bool RecordCardWrite(TCardWrite &write);
  // The user action that completes the write.
  TSQLValues CompletionAction(const TCardWrite &write) const;
  // What the operator is told of a write that landed: the message and, for a
  // load, its receipt. `immediate`: the write the operator just asked for.
  void BookLoad(const TCardWrite &write, bool immediate);
  // Books, drops or records the write as the card decided it, and tells the
  // operator; `cause` is why the write failed when it just did. False when
  // the database could not take the decision.
  bool Decide(const TCardWrite &write, TWriteOutcome outcome, const QString &cause, bool immediate);
  // Decides at most one open write of the card in the reader (the oldest its
  // bytes match) and tells the operator of the others.
  TSettled SettleCardWrites(TCustomMemoryCard &card);
  // A write that the card manager reported as failed.
  void SettleFailedWrite(const TCardWrite &write, const QString &cause);
  // The card in the reader for a write booked on the row, its earlier writes
  // settled (each told) and, when one was decided, the new write confirmed;
  // null, after telling the operator, when the write is not to be made.
  TCustomMemoryCard *CardSettledForWrite(TCardActionType type, Currency amount, const TValueCardWrite &fields,
                                         int rowCardNumber);
  // Sets the card object's fields for the write and describes it in `write`;
  // the operator's refusal (with its type) when the card cannot take it.
  QString SetUpWrite(TCustomMemoryCard &card, TCardActionType type, Currency amount,
                     const TValueCardWrite &fields, TCardWrite &write, TMsgDlgType &refusalType);
  // Asks whether the write asked for is made after an older one was decided;
  // tells the operator when it is not.
  bool ConfirmNewWrite(TCardActionType type, Currency amount);
  // The card-action lists show the rows as they are now.
  void CardActionsChanged();

  TDMDB &m_Database;
  IMainWindow *m_MainWindow = nullptr;
  ICardAdministration *m_CardAdministration = nullptr;
  ILogonDialogs *m_LogonDialogs = nullptr;
  IReceiptPrinter *m_ReceiptPrinter = nullptr;

  TCardWriteRecord m_Writes;
  TQXTimer m_CardEventPush;
  TQXTimer m_CardEventPull;
  TQXTimer m_AutoLogoff;
  std::unique_ptr<TApplicationEvents> m_AE;

  bool m_CardEventBusy = false;
  // A card was put in while CardEventBusy.
  bool m_CardEventMissed = false;
  bool m_WritingCard = false;
  bool m_IgnoreCardEvents = false;
  int m_UserID = 0;
};
