/*
 * Settles recorded card writes by comparing what the card holds now with the bytes kept before and
 * after the write. CardStateOf turns a card object into bytes, masks and value copies;
 * OpenWritesOf finds the rows that may belong to that card, and DecideWrite judges one of them
 * without touching the database. Complete and Drop then carry the result out, both through Take,
 * which removes the row first so that a write is booked or dropped once. The connection is asked
 * for again in each database operation, so none is kept between calls.
 */
#include "app/controller/CardWrites.h"

#include "app/controller/TableRetry.h"
#include "app/controller/ValueCards.h"
#include "app/database/DataBaseTables.h"
#include "cards/model/MemoryCard.h"
#include "cards/model/MifareCardProperties.h"
#include "cards/model/NordivCard.h"
#include "library/core/QXFormat.h"
#include "library/core/QXRange.h"
#include "library/database/QXSQLDialect.h"

#include <algorithm>

namespace {

// The card's bytes as read: those of areas not read are 0.
QByteArray ReadBytes(TCustomMemoryCard &card) {
  const QByteArray &image = card.Image();
  // Starts with zeros in the full image size, so that offsets here are the card's own addresses
  // and images of equal size can be compared byte by byte.
  QByteArray bytes(image.size(), '\0');
  for (int i = 0; i < card.GetWorkSpaceCount(); ++i) {
    const auto *area = dynamic_cast<const TMemoryCardWorkSpace *>(card.GetWorkSpace(i));
    if (!area || !area->Loaded())
      continue;
    // The clamps cut an area that reaches beyond the image; one that lies wholly outside gets
    // start equal to end and copies nothing.
    const qsizetype start = std::clamp<qsizetype>(area->Start(), 0, image.size());
    const qsizetype end =
        std::clamp<qsizetype>(qsizetype(area->Start()) + area->Length(), start, image.size());
    std::copy(image.begin() + start, image.begin() + end, bytes.begin() + start);
  }
  return bytes;
}

// 1 for each byte of the fields' places: a value block is its whole block.
QByteArray MaskOf(const std::vector<TCustomMemoryCardProperty *> &fields, qsizetype size) {
  QByteArray mask(size, '\0');
  for (const TCustomMemoryCardProperty *field : fields) {
    const bool block = dynamic_cast<const TMifareValueBlockCardProperty *>(field) != nullptr;
    const qsizetype start = std::clamp<qsizetype>(field->GetAddress(), 0, size);
    // A value block at address 64 marks bytes 64 to 79, whatever its GetSize says; any other field
    // marks GetSize bytes. The end is clamped to the image as well.
    const qsizetype end = std::clamp<qsizetype>(start + (block ? 16 : field->GetSize()), start, size);
    std::fill(mask.begin() + start, mask.begin() + end, '\1');
  }
  return mask;
}

// Whether a and b agree in every byte the mask leaves out.
bool EqualOutside(const QByteArray &a, const QByteArray &b, const QByteArray &mask) {
  // Runs over a's length, so b must be at least as long; DecideWrite makes sure of that by its
  // size check. A byte beyond the mask's end counts as left out and has to agree.
  for (qsizetype i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && (i >= mask.size() || mask[i] == 0))
      return false;
  return true;
}

// Whether `now` is a write from `before` to `after` cut short: each byte the
// write changes is as before or as after, every other byte as before.
bool CutShortBetween(const QByteArray &before, const QByteArray &after, const QByteArray &now) {
  // One test serves both kinds of byte: where the write changes nothing, before and after are the
  // same, so any other value fails. For before 10 20 and after 10 30, the bytes 10 20 and 10 30
  // pass, while 11 30 fails on its first byte.
  for (qsizetype i = 0; i < now.size(); ++i)
    if (now[i] != before[i] && now[i] != after[i])
      return false;
  return true;
}

// A byte is 1 where either mask has it.
QByteArray Either(const QByteArray &a, const QByteArray &b) {
  // The result has a's length; bytes that only b covers are dropped.
  QByteArray mask = a;
  for (qsizetype i = 0; i < mask.size() && i < b.size(); ++i)
    mask[i] = char(mask[i] | b[i]);
  return mask;
}

// Whether the load counter's bytes went from before towards after, in one
// copy at least: each counter byte is as before or as after, and one the write
// changes is as after.
bool CounterAdvanced(const QByteArray &before, const QByteArray &after, const QByteArray &now,
                     const QByteArray &counter) {
  bool advanced = false;
  // Example: with a counter byte going from 4 to 5, a 5 on the card counts as advanced, a 4 does
  // not, and a 6 ends the search with false, as a later write may have put it there. A write that
  // leaves the counter bytes alone, or a mask of zeros, gives false too.
  for (qsizetype i = 0; i < now.size() && i < counter.size(); ++i) {
    if (counter[i] == 0)
      continue;
    if (now[i] != before[i] && now[i] != after[i])
      return false;
    advanced = advanced || (before[i] != after[i] && now[i] == after[i]);
  }
  return advanced;
}

// True for an empty list, so callers must treat a card without copies on their own.
bool AllEqual(const std::vector<Currency> &copies, Currency value) {
  return std::all_of(copies.begin(), copies.end(), [&](Currency copy) { return copy == value; });
}

// The decision by the value copies alone.
TWriteOutcome ByValue(const TCardWrite &write, const std::vector<Currency> &copies) {
  if (copies.empty())
    return TWriteOutcome::woUndecided;
  // Example for a load from 5 to 15: copies 15, 15 mean landed; 5, 5 not made; 15, 5 inconsistent;
  // 7, 7 undecided. The new value is asked first, so a write that leaves the value as it was
  // counts as landed.
  if (AllEqual(copies, write.NewValue))
    return TWriteOutcome::woLanded;
  if (AllEqual(copies, write.OldValue))
    return TWriteOutcome::woNotMade;
  if (!AllEqual(copies, copies.front()))
    return TWriteOutcome::woInconsistent;
  // The copies agree, but on a value that is neither the old nor the new one.
  return TWriteOutcome::woUndecided;
}

// The header card number as text; never null (see ChipIDText).
QString HeaderNumberText(const TCustomMemoryCard &card) {
  const auto *nordiv = dynamic_cast<const TCustomNordivCard *>(&card);
  return QLatin1String("") + (nordiv ? nordiv->CardNumberProperty()->GetText() : QString());
}

// A chip ID as the CardWrites row keeps it: hex digits, as a Mifare serial
// number's bytes (a 0 among them) are no text a server database takes. Never
// null: an empty text is stored as one, not as NULL, so that "=" finds it.
QString ChipIDText(const TCustomMemoryCard &card) {
  // Two hex digits for each UTF-8 byte: the text "A1" is kept as "4131".
  return QLatin1String("") + QString::fromLatin1(card.ChipID().toUtf8().toHex());
}

// Currency as its 1/10000 units in text, exact in any database.
QString RawText(Currency value) {
  // An amount of 12.50 becomes "125000".
  return QString::number(value.Raw());
}

Currency FromRawText(const QVariant &text) {
  bool ok = false;
  const qint64 raw = text.toString().toLongLong(&ok);
  // Text that is no number, NULL included, gives -1 unit and not 0, because 0 is a balance a card
  // can really have.
  return ok ? Currency::FromRaw(raw) : Currency::FromUnits(-1);
}

QString Quoted(const char *name) {
  return QuoteIdentifier(QString::fromLatin1(name));
}

QString Column(const QString &table, const char *name) {
  // The table name is needed because ReadWrites joins three tables that each have a PK column.
  return QuoteIdentifier(table) + QLatin1Char('.') + Quoted(name);
}

} // namespace

TCardState CardStateOf(TCustomMemoryCard &card, TValueCardAccess &access) {
  TCardState state;
  state.CardClass = card.CardClass().ClassName();
  state.CardNumber = HeaderNumberText(card);
  // Gives for example "123/45". The cast writes the number as unsigned, so a negative one appears
  // without a minus sign. OpenWritesOf cuts this suffix off again for old rows.
  if (access.Selection() == TCardSelection::csPK)
    state.CardNumber += QLatin1Char('/') + QString::number(uint32_t(access.Number()));
  state.ChipID = ChipIDText(card);
  // Must come before the masks, which take their size from the image.
  state.Image = ReadBytes(card);
  state.UsageMask = MaskOf(access.UsageFields(), state.Image.size());
  state.CounterMask = MaskOf(access.LoadCounter(), state.Image.size());
  state.Copies = access.Value().Copies();
  state.Number = access.Number();
  return state;
}

TWriteOutcome DecideWrite(const TCardWrite &write, const TCardState &card) {
  const QByteArray &before = write.OldImage;
  const QByteArray &after = write.NewImage;
  const QByteArray &now = card.Image;
  // Without two images of the card's present size there is nothing to compare byte by byte, so the
  // value copies decide alone.
  if (before.isEmpty() || after.size() != before.size() || now.size() != before.size())
    return ByValue(write, card.Copies);
  if (now == after)
    return TWriteOutcome::woLanded;
  if (now == before)
    return TWriteOutcome::woNotMade;
  // Asked before the cut-short test: a write whose counter has advanced was carried through, even
  // if debits have changed the value since. Only usage and counter bytes may differ from the image
  // after the write; a difference elsewhere leads on to the tests below.
  if (CounterAdvanced(before, after, now, card.CounterMask) &&
      EqualOutside(now, after, Either(card.UsageMask, card.CounterMask)))
    return TWriteOutcome::woLanded;
  // A mixture of old and new bytes says nothing by itself, so a load from 5 to 15 that broke off
  // counts as landed only if every copy already reads 15.
  if (CutShortBetween(before, after, now))
    return ByValue(write, card.Copies);
  // Used since the write landed: only a debit's bytes differ from after it,
  // and the write changed more than those on this very chip.
  const bool consistent = card.Copies.empty() || AllEqual(card.Copies, card.Copies.front());
  // The last condition matters when the write changed nothing but usage bytes: the card would then
  // fit the image before the write just as well, and a match would prove nothing. Copies that
  // disagree or a chip without an ID also leave the write undecided.
  if (!card.ChipID.isEmpty() && consistent && EqualOutside(now, after, card.UsageMask) &&
      !EqualOutside(before, after, card.UsageMask))
    return TWriteOutcome::woLanded;
  return TWriteOutcome::woUndecided;
}

// --- the table

TCardWriteRecord::TCardWriteRecord(std::function<QSqlDatabase()> connection)
    : m_Connection(std::move(connection)) {}

// The keys are put into `write` before the commit, so they are valid only when true comes back.
bool TCardWriteRecord::Record(TCardWrite &write, const TSQLValues &cardAction) {
  return WithinTimeOut(TableCardWrites, [&] {
    const QSqlDatabase connection = m_Connection();
    TDBTransaction transaction(connection);
    // The action goes first, because the write's row refers to it by the key returned here.
    write.CardAction =
        RangeChecked<int>(InsertReturningKey(ApplicationTable(TableCardActions), cardAction, connection));
    write.PK = InsertReturningKey(ApplicationTable(TableCardWrites),
                                  {{QStringLiteral("CardAction"), write.CardAction},
                                   {QStringLiteral("CardClass"), write.CardClass},
                                   {QStringLiteral("CardNumber"), write.CardNumber},
                                   {QStringLiteral("NewCardNumber"), write.NewCardNumber},
                                   {QStringLiteral("ChipID"), write.ChipID},
                                   {QStringLiteral("Number"), write.Number},
                                   {QStringLiteral("OldValue"), RawText(write.OldValue)},
                                   {QStringLiteral("NewValue"), RawText(write.NewValue)},
                                   {QStringLiteral("OldImage"), write.OldImage},
                                   {QStringLiteral("NewImage"), write.NewImage},
                                   {QStringLiteral("UserName"), write.UserName}},
                                  connection);
    transaction.Commit();
  });
}

TTaking TCardWriteRecord::Take(const TCardWrite &write,
                               const std::function<void(const QSqlDatabase &)> &decide) {
  TTaking taking = TTaking::tkFailed;
  const bool done = WithinTimeOut(TableCardWrites, [&] {
    const QSqlDatabase connection = m_Connection();
    TDBTransaction transaction(connection);
    // The first statement: of two workstations deciding the same write, the
    // second waits here for the first and then finds no row.
    QSqlQuery query = ExecSQL(
        connection, Format("DELETE FROM %s WHERE %s = ?", {QuoteIdentifier(TableCardWrites), Quoted("PK")}),
        {write.PK});
    // Leaves before `decide` and before the commit, so nothing is booked a second time.
    if (query.numRowsAffected() != 1) {
      taking = TTaking::tkTakenBefore;
      return;
    }
    decide(connection);
    transaction.Commit();
    taking = TTaking::tkDone;
  });
  // A failure overrides whatever the function had set before it.
  return done ? taking : TTaking::tkFailed;
}

TTaking TCardWriteRecord::Complete(const TCardWrite &write, const TSQLValues &userAction) {
  // The action gets the status casLoaded for a clearing as well as for a load; the type of the
  // write is not looked at.
  return Take(write, [&](const QSqlDatabase &connection) {
    ExecSQL(connection,
            Format("UPDATE %s SET %s = ? WHERE %s = ?",
                   {QuoteIdentifier(TableCardActions), Quoted("CardStatus"), Quoted("PK")}),
            {CardActionStatusCode(TCardActionStatus::casLoaded), write.CardAction});
    InsertRow(ApplicationTable(TableUserActions), userAction, connection);
  });
}

TTaking TCardWriteRecord::Drop(const TCardWrite &write, const TSQLValues &userAction) {
  // The write's row is already gone here, so the action can be deleted without leaving a row that
  // points to nothing.
  return Take(write, [&](const QSqlDatabase &connection) {
    ExecSQL(connection,
            Format("DELETE FROM %s WHERE %s = ?", {QuoteIdentifier(TableCardActions), Quoted("PK")}),
            {write.CardAction});
    if (!userAction.empty())
      InsertRow(ApplicationTable(TableUserActions), userAction, connection);
  });
}

// `condition` goes into the SQL text as it is, so it must be built from column names and
// placeholders, with the data in `values` in the order of the question marks.
bool TCardWriteRecord::ReadWrites(const QString &condition, const QVariantList &values,
                                  std::vector<TCardWrite> &writes) {
  const QString &w = TableCardWrites;
  const QString &a = TableCardActions;
  const QString &u = TableUsers;
  // The inner join leaves out rows whose card action is gone, which RemoveOrphans deletes; the
  // left join keeps writes whose action names no known user. The columns are read below by
  // position, so a change to this list must be matched there.
  const QString sql =
      Format("SELECT %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s FROM %s INNER JOIN "
             "%s ON %s = %s LEFT JOIN %s ON %s = %s WHERE %s ORDER BY %s",
             {Column(w, "PK"),
              Column(w, "CardAction"),
              Column(w, "CardClass"),
              Column(w, "CardNumber"),
              Column(w, "NewCardNumber"),
              Column(w, "ChipID"),
              Column(w, "OldValue"),
              Column(w, "NewValue"),
              Column(w, "OldImage"),
              Column(w, "NewImage"),
              Column(w, "Number"),
              Column(w, "UserName"),
              Column(a, "Type"),
              Column(a, "Card"),
              Column(a, "DateStamp"),
              Column(u, "Description"),
              Column(u, "Shortname"),
              QuoteIdentifier(w),
              QuoteIdentifier(a),
              Column(w, "CardAction"),
              Column(a, "PK"),
              QuoteIdentifier(u),
              Column(u, "PK"),
              Column(a, "User"),
              condition,
              Column(w, "PK")});
  return WithinTimeOut(TableCardWrites, [&] {
    // Cleared inside the function, so that running it again could not double the rows.
    writes.clear();
    QSqlQuery query = ExecSQL(m_Connection(), sql, values);
    while (query.next()) {
      TCardWrite write;
      write.PK = query.value(0).toLongLong();
      write.CardAction = query.value(1).toInt();
      write.CardClass = query.value(2).toString();
      write.CardNumber = query.value(3).toString();
      // Rows of older versions knew no number after the write.
      write.NewCardNumber = query.value(4).isNull() ? write.CardNumber : query.value(4).toString();
      write.ChipID = query.value(5).toString();
      write.OldValue = FromRawText(query.value(6));
      write.NewValue = FromRawText(query.value(7));
      write.OldImage = query.value(8).toByteArray();
      write.NewImage = query.value(9).toByteArray();
      write.Number = query.value(10).toInt();
      write.UserName = query.value(11).toString();
      write.Type = CardActionTypeFromCode(query.value(12).toInt());
      write.RowPK = query.value(13).toInt();
      write.DateStamp = query.value(14).toDateTime();
      // Rows of older versions: the key card's user of the action, where there was one.
      for (int column : {15, 16})
        if (write.UserName.isEmpty())
          write.UserName = query.value(column).toString();
      // A load from 5 to 15 books 10; a clearing of a card that held 12.50 books 12.50.
      write.Units = write.IsLoad() ? write.NewValue - write.OldValue : write.OldValue;
      writes.push_back(write);
    }
  });
}

bool TCardWriteRecord::OpenWritesOf(const TCardState &card, std::vector<TCardWrite> &writes) {
  // A row of an older version names the header card number only.
  const QString condition =
      Format("%s = ? AND %s = ? AND (%s = ? OR %s = ? OR (%s IS NULL AND %s = ?))",
             {Column(TableCardWrites, "CardClass"), Column(TableCardWrites, "ChipID"),
              Column(TableCardWrites, "CardNumber"), Column(TableCardWrites, "NewCardNumber"),
              Column(TableCardWrites, "NewCardNumber"), Column(TableCardWrites, "CardNumber")});
  // "123/45" becomes "123"; a number without a slash stays whole. It is compared only with rows
  // whose NewCardNumber is NULL.
  const QString header = card.CardNumber.section(QLatin1Char('/'), 0, 0);
  // The card's number is bound twice, since a write that changes the number may be met on the card
  // in its state before or after.
  return ReadWrites(condition, {card.CardClass, card.ChipID, card.CardNumber, card.CardNumber, header},
                    writes);
}

bool TCardWriteRecord::AllOpenWrites(std::vector<TCardWrite> &writes) {
  // A condition that is true for every row, as ReadWrites needs some text after WHERE.
  return ReadWrites(QStringLiteral("1 = 1"), {}, writes);
}

int TCardWriteRecord::RemoveOrphans() {
  // Stays 0 when the statement did not succeed, so 0 does not prove that there were no orphans.
  int removed = 0;
  WithinTimeOut(TableCardWrites, [&] {
    QSqlQuery query = ExecSQL(m_Connection(), Format("DELETE FROM %s WHERE %s NOT IN (SELECT %s FROM %s)",
                                                     {QuoteIdentifier(TableCardWrites), Quoted("CardAction"),
                                                      Quoted("PK"), QuoteIdentifier(TableCardActions)}));
    removed = query.numRowsAffected();
  });
  return removed;
}

bool TCardWriteRecord::DeleteCardAction(int pk,
                                        const std::function<TSQLValues(const TCardWrite &)> &userAction) {
  std::vector<TCardWrite> open;
  // Stops before anything is deleted if the open writes cannot be read, as their user actions
  // could not be recorded then. An action without an open write gives an empty list and is simply
  // deleted.
  if (!ReadWrites(Format("%s = ?", {Column(TableCardWrites, "CardAction")}), {pk}, open))
    return false;
  return WithinTimeOut(TableCardActions, [&] {
    const QSqlDatabase connection = m_Connection();
    TDBTransaction transaction(connection);
    for (const TCardWrite &write : open) {
      QSqlQuery query = ExecSQL(
          connection, Format("DELETE FROM %s WHERE %s = ?", {QuoteIdentifier(TableCardWrites), Quoted("PK")}),
          {write.PK});
      // Decided meanwhile: the action is no longer undecided.
      if (query.numRowsAffected() == 1)
        InsertRow(ApplicationTable(TableUserActions), userAction(write), connection);
    }
    // Takes any row of the action that the loop did not remove, so that none outlives its action.
    ExecSQL(connection,
            Format("DELETE FROM %s WHERE %s = ?", {QuoteIdentifier(TableCardWrites), Quoted("CardAction")}),
            {pk});
    ExecSQL(connection,
            Format("DELETE FROM %s WHERE %s = ?", {QuoteIdentifier(TableCardActions), Quoted("PK")}), {pk});
    transaction.Commit();
  });
}
