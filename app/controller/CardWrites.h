#pragma once

// The record of card writes. A load or a clearing is committed as an undecided
// card action with a CardWrites row before the first byte goes to the card.
// The row keeps what tells the physical card apart from others with its number
// (class, card number before and after the write, chip ID) and the card's bytes
// before and after the write; what a card holds when it is read again decides
// the one write it matches.
#include "app/database/CodeTables.h"
#include "library/core/QXCurrency.h"
#include "library/database/QXDBTables.h"

#include <QByteArray>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <vector>

class TCustomMemoryCard;
class TValueCardAccess;

// A value card as read, as the record compares it.
struct TCardState {
  QString CardClass;
  // The header card number, followed by "/" and the row's number on a card
  // that keeps the number of its card-administration row (energy cards).
  QString CardNumber;
  // The chip's serial number in hex; empty for a chip without one.
  QString ChipID;
  // The card's bytes; the bytes of areas that were not read are 0.
  QByteArray Image;
  // 1 for each byte that a machine changes when it debits the card.
  QByteArray UsageMask;
  // The balance in every place the card keeps it.
  std::vector<Currency> Copies;
  // 1 for each byte of the card's load counter; all 0 on a card without one.
  QByteArray CounterMask;
  // The number the card administration knows the card by.
  int Number = 0;
};

// The state of a card object read from the card, seen through its access.
TCardState CardStateOf(TCustomMemoryCard &card, TValueCardAccess &access);

// A recorded write with its undecided card action.
struct TCardWrite {
  qint64 PK = 0;
  int CardAction = 0;
  TCardActionType Type = TCardActionType::catLoad;
  // The card-administration row the action is booked on, and the card's number.
  int RowPK = 0;
  int Number = 0;
  QString CardClass;
  // The card's number text (see TCardState) before and after the write.
  QString CardNumber;
  QString NewCardNumber;
  QString ChipID;
  Currency OldValue;
  Currency NewValue;
  // The card's bytes before and after the write; empty in rows of older
  // versions, which are decided by the value alone.
  QByteArray OldImage;
  QByteArray NewImage;
  // What the action books: the amount a load adds, the value a clearing removes.
  Currency Units;
  QString Notes;
  // From the card action, when the write was read back.
  QDateTime DateStamp;
  QString UserName;

  bool IsLoad() const { return Type == TCardActionType::catLoad; }
};

enum class TWriteOutcome {
  woLanded,       // the card holds what was written: book it
  woNotMade,      // the card holds what it held before: nothing was loaded
  woInconsistent, // the write was cut short and the value copies disagree
  woUndecided     // the card's state does not tell: another card with this
                  // number, or the card was changed otherwise since
};

// What the card decides of the write; the card is of the write's class, number
// and chip ID.
//  - exactly the bytes after (or before) the write: landed (not made);
//  - a card whose load counter (written last, on its own) has advanced and
//    whose other bytes are those after the write but for what a debit changes:
//    landed, and the card was used since;
//  - each byte the write changes is either as before or as after, every other
//    byte as before: a write cut short, decided by the value copies;
//  - a chip with an ID whose bytes are those after the write but for what a
//    debit changes, where the write changed more than those, with agreeing
//    copies: landed, and the card was used since;
//  - anything else stays undecided.
TWriteOutcome DecideWrite(const TCardWrite &write, const TCardState &card);

// Whether completing or dropping a write took it.
enum class TTaking {
  tkDone,
  tkTakenBefore, // another workstation (or event) completed or dropped it first
  tkFailed       // the database refused within the time-out
};

// The CardWrites table with the card actions the writes belong to, on the
// data connection of the moment.
class TCardWriteRecord {
public:
  explicit TCardWriteRecord(std::function<QSqlDatabase()> connection);

  // Commits the undecided card action (its columns in `cardAction`) and the
  // write's row in one transaction, and sets the write's keys; false when the
  // database refuses them.
  bool Record(TCardWrite &write, const TSQLValues &cardAction);
  // The card action decided, the user action added, the row removed, in one
  // transaction.
  TTaking Complete(const TCardWrite &write, const TSQLValues &userAction);
  // The card action and the row removed, with the user action (none when
  // empty), in one transaction.
  TTaking Drop(const TCardWrite &write, const TSQLValues &userAction);
  // The open writes of the card's class and chip ID whose number before or
  // after the write is the card's, oldest first; false when unreadable.
  bool OpenWritesOf(const TCardState &card, std::vector<TCardWrite> &writes);
  // Every open write, oldest first; false when unreadable.
  bool AllOpenWrites(std::vector<TCardWrite> &writes);
  // Removes the rows whose card action is gone (an older version deleted
  // undecided actions without their row); answers how many.
  int RemoveOrphans();
  // Removes a card action; an open write of it goes with it, recorded by the
  // user action `userAction(write)`. False when the database refused.
  bool DeleteCardAction(int pk, const std::function<TSQLValues(const TCardWrite &)> &userAction);

private:
  bool ReadWrites(const QString &condition, const QVariantList &values, std::vector<TCardWrite> &writes);
  TTaking Take(const TCardWrite &write, const std::function<void(const QSqlDatabase &)> &decide);

  std::function<QSqlDatabase()> m_Connection;
};
