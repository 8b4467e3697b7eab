/*
 * Serves one database table as rows with a current one, reading as little as the caller needs.
 * Opening fetches just the columns; locating or appending by key holds a single row in m_Held, and
 * the first call that needs row numbers or a search on other fields makes RequireRows load m_Rows
 * and carry the held row over. m_RowsRead tells which of the two stores is in use. Edit or Append
 * fills m_Buffer, SetFieldValue changes it, and Post writes it with bound parameters before
 * bringing the rows in memory up to date; Cancel discards it.
 */
#include "library/database/QXDataSet.h"

#include "library/core/QXFormat.h"
#include "library/core/QXResourceString.h"
#include "library/core/QXTiming.h"
#include "library/database/QXDBError.h"
#include "library/database/QXDBMessages.h"
#include "library/database/QXDBTables.h"
#include "library/database/QXSQLBuilder.h"
#include "library/database/QXSQLDialect.h"

#include <QSqlField>
#include <QSqlQuery>

namespace {

constexpr const char *Unit = "QXDataSet";

QX_RESOURCESTRING(SNotOpen, Unit, "Die Tabelle %s ist nicht geöffnet.");
QX_RESOURCESTRING(SOpenFailed, Unit, "Fehler beim Öffnen des SQL-DataSets \"%0:s\" auf Verbindung \"%1:s\"!");
QX_RESOURCESTRING(SNotEditing, Unit, "Die Tabelle %s wird nicht bearbeitet.");
QX_RESOURCESTRING(SNoRowToEdit, Unit, "Die Tabelle %s hat keine Zeile zum Bearbeiten.");
QX_RESOURCESTRING(SNewRowMissing, Unit, "Die neue Zeile der Tabelle %s wurde nicht gefunden.");
QX_RESOURCESTRING(SRowMissing, Unit, "Die Zeile der Tabelle %s wurde nicht gefunden.");
QX_RESOURCESTRING(STableMissing, Unit, "Tabelle %s existiert nicht!");
QX_RESOURCESTRING(SConfirmReorganisation, Unit,
                  "Die Datenbank muss reorganisiert oder neu erstellt werden. Sind bereits Daten vorhanden, "
                  "wird dringend empfohlen, davor eine Datensicherung anzulegen. Folgende Daten werden "
                  "reorganisiert:\n\n%s\n\nWollen Sie fortfahren?");

// The pause between two attempts to open a table.
constexpr uint64_t OpenRetryPauseMs = 100;

// The field's value for a bound parameter: a null of the field's type stays null.
QVariant BindValue(const QSqlRecord &record, int index) {
  return record.isNull(index) ? QVariant(record.field(index).metaType()) : record.value(index);
}

QString ConnectionText(const QSqlDatabase &connection) {
  // A server gives "host/database", a database file without host just its name, and a connection
  // with neither "?".
  if (!connection.hostName().isEmpty())
    return connection.hostName() + QLatin1Char('/') + connection.databaseName();
  return connection.databaseName().isEmpty() ? QStringLiteral("?") : connection.databaseName();
}

} // namespace

TQXADOTable::TQXADOTable(QSqlDatabase connection, TSQLTable definition)
    : m_Connection(std::move(connection)), m_Definition(std::move(definition)) {}

QString TQXADOTable::SelectSQL() const {
  QString sql = Format("SELECT * FROM %s", {QuoteIdentifier(TableName())});
  // The fixed order keeps row numbers comparable between two reads, which Refresh relies on when
  // it keeps m_RecNo.
  if (const TSQLColumn *key = m_Definition.KeyColumn())
    sql += QLatin1String(" ORDER BY ") + QuoteIdentifier(key->Name);
  return sql;
}

QString TQXADOTable::KeyedSelectSQL(const TSQLColumn &key) const {
  return Format("SELECT * FROM %s WHERE %s = ?", {QuoteIdentifier(TableName()), QuoteIdentifier(key.Name)});
}

void TQXADOTable::ReadRows() const {
  QSqlQuery query = ExecSQL(m_Connection, SelectSQL(), {}, true);
  // Collected apart and moved in at the end, so a statement that raises leaves the former rows in
  // place.
  std::vector<QSqlRecord> rows;
  while (query.next())
    rows.push_back(query.record());
  m_Rows = std::move(rows);
}

void TQXADOTable::RequireRows() const {
  // On a closed table nothing is read, so RecordCount answers 0 and RecNo -1 instead of raising.
  if (m_RowsRead || !Active())
    return;
  ReadRows();
  // Set only after the read succeeded; after a failure the next access tries again.
  m_RowsRead = true;
  m_RecNo = m_Rows.empty() ? -1 : 0;
  if (m_Held.isEmpty())
    return;
  // The held row becomes current again by its key, which is copied before m_Held is cleared. The
  // search runs backwards, as a row just appended stands at the end: with 3 rows it visits 2, 1,
  // 0. If the row is gone by now, the first row stays current.
  const TSQLColumn *key = m_Definition.KeyColumn();
  const QVariant heldKey = key ? m_Held.value(key->Name) : QVariant();
  m_Held.clear();
  for (size_t row = m_Rows.size(); heldKey.isValid() && row-- > 0;)
    if (m_Rows[row].value(key->Name) == heldKey) {
      m_RecNo = int(row);
      return;
    }
}

void TQXADOTable::Open() {
  if (Active())
    return;
  // The condition is never true, so no row is transferred, yet the result still describes the
  // columns.
  StartBrowsing(
      ExecSQL(m_Connection, Format("SELECT * FROM %s WHERE 1 = 0", {QuoteIdentifier(TableName())})).record());
}

void TQXADOTable::OpenOnKey(const QString &keyFields, const QVariant &keyValues) {
  if (Active())
    return;
  QVariant value;
  const TSQLColumn *key = KeyOf(keyFields, keyValues, value);
  // Other fields than the key, or a null key, cannot name one row; the table then opens without a
  // held row.
  if (!key || value.isNull()) {
    Open();
    return;
  }
  QSqlQuery query = ExecSQL(m_Connection, KeyedSelectSQL(*key), {value}, true);
  // The record supplies the column list alone; its values are nulled because m_Fields serves
  // Append as an empty row.
  QSqlRecord fields = query.record();
  for (int i = 0; i < fields.count(); ++i)
    fields.setNull(i);
  // Must come before the row is held, since it clears m_Held. Without a match the table is open
  // all the same, with nothing held.
  StartBrowsing(fields);
  if (query.next())
    m_Held = query.record();
}

void TQXADOTable::StartBrowsing(const QSqlRecord &fields) {
  m_Fields = fields;
  m_State = dsBrowse;
  m_RowsRead = false;
  m_Rows.clear();
  m_Held.clear();
  m_RecNo = -1;
}

const TSQLColumn *TQXADOTable::KeyOf(const QString &keyFields, const QVariant &keyValues,
                                     QVariant &value) const {
  const TSQLColumn *key = m_Definition.KeyColumn();
  if (!key || keyFields.trimmed().compare(key->Name, Qt::CaseInsensitive) != 0)
    return nullptr;
  // A single value and a list of one are treated alike: 7 and [7] both give 7, while [7, 8] is no
  // single key and gives null.
  const QVariantList values =
      keyValues.typeId() == QMetaType::QVariantList ? keyValues.toList() : QVariantList{keyValues};
  if (values.size() != 1)
    return nullptr;
  value = values.front();
  return key;
}

// m_OpenCount is left as it is, so closing directly does not settle the users counted by OpenRef.
void TQXADOTable::Close() {
  m_State = dsInactive;
  m_RowsRead = false;
  m_Rows.clear();
  m_Held.clear();
  m_Buffer.clear();
  m_RecNo = -1;
}

void TQXADOTable::Refresh() {
  RequireActive();
  // A pending edit is dropped here, not written.
  m_State = dsBrowse;
  m_Buffer.clear();
  if (!m_RowsRead) {
    // The rows are read when they are needed; the row held is read again.
    const TSQLColumn *key = m_Definition.KeyColumn();
    // If the held row no longer exists, nothing is held, and the next field access reads all rows
    // and starts at the first.
    if (key && !m_Held.isEmpty() && !ReadKeyedRow(*key, m_Held.value(key->Name)))
      m_Held.clear();
    return;
  }
  ReadRows();
  // With row 4 current and 3 rows left, row 2 becomes current; with none left it is -1. The next
  // step moves -1 to 0 once there are rows.
  if (m_RecNo >= RecordCount())
    m_RecNo = RecordCount() - 1;
  if (m_RecNo < 0 && RecordCount() > 0)
    m_RecNo = 0;
}

// m_Held is replaced only when a row was found, so a miss leaves the current row alone, as Locate
// promises.
bool TQXADOTable::ReadKeyedRow(const TSQLColumn &key, const QVariant &value) {
  if (value.isNull())
    return false;
  QSqlQuery query = ExecSQL(m_Connection, KeyedSelectSQL(key), {value}, true);
  if (!query.next())
    return false;
  m_Held = query.record();
  return true;
}

QSqlRecord &TQXADOTable::CurrentRow() {
  // Once the rows are read, m_RecNo must not be -1 here; Edit checks that before it calls.
  return m_RowsRead ? m_Rows[size_t(m_RecNo)] : m_Held;
}

void TQXADOTable::RequireActive() const {
  if (!Active())
    throw EQXDatabaseError(Format(SNotOpen.Load(), {TableName()}));
}

bool TQXADOTable::OpenTable(int timeOutMs, bool showError) {
  if (Active())
    return true;
  const uint64_t start = GetTickCount();
  for (;;) {
    // A lock held elsewhere is waited for no longer than the time left.
    const uint64_t elapsed = GetTickCount() - start;
    // With a time-out of 5000 and 1200 ms elapsed, 3800 remain. Comparing before subtracting keeps
    // the unsigned difference from wrapping; once the time is used up, the lock wait still gets
    // the retry pause of 100 ms.
    const int left = timeOutMs > 0 && uint64_t(timeOutMs) > elapsed ? int(uint64_t(timeOutMs) - elapsed) : 0;
    try {
      TLockWaitLimit limit(m_Connection, std::max(left, int(OpenRetryPauseMs)));
      Open();
    } catch (const Exception &) {
      // not open; the time-out decides
    }
    if (Active() || timeOutMs <= 0 || TimeElapsed(start, uint64_t(timeOutMs)))
      break;
    WaitMs(OpenRetryPauseMs);
  }
  if (!Active() && showError)
    DBMessage(Format(SOpenFailed.Load(), {TableName().isEmpty() ? QStringLiteral("?") : TableName(),
                                          ConnectionText(m_Connection)}),
              mtError);
  return Active();
}

void TQXADOTable::OpenRef(bool showError, int timeOutMs) {
  // A failed open is not counted, so the caller has to check Active() before it owes a CloseRef.
  if (OpenTable(timeOutMs, showError))
    ++m_OpenCount;
}

void TQXADOTable::CloseRef() {
  --m_OpenCount;
  // Closes at exactly 0, so each call must match an OpenRef that succeeded.
  if (m_OpenCount == 0)
    Close();
}

void TQXADOTable::SetRecNo(int recNo) {
  RequireActive();
  RequireRows();
  // An invalid number returns before Cancel, so a pending edit survives it.
  if (recNo < 0 || recNo >= RecordCount())
    return;
  Cancel();
  m_RecNo = recNo;
}

bool TQXADOTable::Locate(const QString &keyFields, const QVariant &keyValues) {
  RequireActive();
  QVariant keyValue;
  if (const TSQLColumn *key = KeyOf(keyFields, keyValues, keyValue); key && !m_RowsRead) {
    // Only the wanted row, unless it is the one held already.
    const bool held = !m_Held.isEmpty() && !keyValue.isNull() && m_Held.value(key->Name) == keyValue;
    if (!held && !ReadKeyedRow(*key, keyValue))
      return false;
    Cancel();
    return true;
  }
  const QStringList fields = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  // One field may come with a bare value; several need a list of equal length, so "a;b" with 5
  // finds nothing.
  const QVariantList values = fields.size() == 1 && keyValues.typeId() != QMetaType::QVariantList
                                  ? QVariantList{keyValues}
                                  : keyValues.toList();
  if (fields.isEmpty() || values.size() != fields.size())
    return false;
  RequireRows();
  for (int row = 0; row < RecordCount(); ++row) {
    const QSqlRecord &record = m_Rows[size_t(row)];
    bool match = true;
    for (int i = 0; match && i < fields.size(); ++i) {
      const int index = record.indexOf(fields[i].trimmed());
      if (index < 0)
        return false;
      const QVariant stored = record.value(index);
      const QVariant &wanted = values[i];
      // Unlike in SQL, null matches null here.
      if (stored.isNull() || wanted.isNull())
        match = stored.isNull() && wanted.isNull();
      else if (stored.typeId() == QMetaType::QString || wanted.typeId() == QMetaType::QString)
        match = stored.toString() == wanted.toString();
      else
        match = stored == wanted;
    }
    if (match) {
      Cancel();
      m_RecNo = row;
      return true;
    }
  }
  return false;
}

bool TQXADOTable::HasField(const QString &name) const {
  if (m_State == dsEdit || m_State == dsInsert)
    return m_Buffer.contains(name);
  if (Active())
    return m_Fields.contains(name);
  // A closed table has no columns read yet, so the definition answers.
  return m_Definition.Column(name) != nullptr;
}

QVariant TQXADOTable::FieldValue(const QString &name) const {
  RequireActive();
  if (m_State == dsEdit || m_State == dsInsert)
    return m_Buffer.value(name);
  // Checked before RequireRows, so reading fields of a located row does not load the whole table.
  if (!m_RowsRead && !m_Held.isEmpty())
    return m_Held.value(name);
  RequireRows();
  // Without rows the answer is an invalid QVariant, not an error.
  if (m_RecNo < 0)
    return QVariant();
  return m_Rows[size_t(m_RecNo)].value(name);
}

void TQXADOTable::SetFieldValue(const QString &name, const QVariant &value) {
  if (m_State != dsEdit && m_State != dsInsert)
    throw EQXDatabaseError(Format(SNotEditing.Load(), {TableName()}));
  const int index = m_Buffer.indexOf(name);
  if (index < 0)
    throw EQXDatabaseError(Format(SDBNoColumn.Load(), {TableName(), name}));
  const TSQLColumn *column = m_Definition.Column(name);
  // A column the definition does not know takes the value unchanged.
  m_Buffer.setValue(index, column ? FitValue(*column, value) : value);
}

void TQXADOTable::Edit() {
  RequireActive();
  if (m_State == dsEdit || m_State == dsInsert)
    return;
  if (m_RowsRead || m_Held.isEmpty()) {
    RequireRows();
    if (m_RecNo < 0)
      throw EQXDatabaseError(Format(SNoRowToEdit.Load(), {TableName()}));
  }
  // Edits work on a copy: the former row stays intact for Cancel and for the conditions Post
  // builds.
  m_Buffer = CurrentRow();
  m_State = dsEdit;
}

void TQXADOTable::Append() {
  RequireActive();
  if (m_State == dsEdit || m_State == dsInsert)
    return;
  // m_RecNo and m_Held stay untouched, so Cancel returns to the row that was current before.
  m_Buffer = m_Fields;
  for (int i = 0; i < m_Buffer.count(); ++i)
    m_Buffer.setNull(i);
  m_State = dsInsert;
}

void TQXADOTable::Post() {
  if (m_State != dsEdit && m_State != dsInsert)
    return;
  const TSQLColumn *key = m_Definition.KeyColumn();
  const int keyIndex = key ? m_Buffer.indexOf(key->Name) : -1;
  if (m_State == dsInsert) {
    TSQLValues values;
    // Nulls are left out so the database can apply its column defaults, and the key is left for it
    // to assign.
    for (int i = 0; i < m_Buffer.count(); ++i)
      if (i != keyIndex && !m_Buffer.isNull(i) && m_Definition.Column(m_Buffer.fieldName(i)))
        values.push_back({m_Buffer.fieldName(i), m_Buffer.value(i)});
    if (!key) {
      InsertRow(m_Definition, values, m_Connection);
      ReadRows(); // a table without key, e.g. the one row of the settings
      m_RowsRead = true;
      m_RecNo = RecordCount() - 1;
    } else {
      // Only the new row is read, as the database stored it.
      const qint64 newKey = InsertReturningKey(m_Definition, values, m_Connection);
      QSqlQuery query = ExecSQL(m_Connection, KeyedSelectSQL(*key), {newKey});
      if (!query.next())
        throw EQXDatabaseError(Format(SNewRowMissing.Load(), {TableName()}));
      if (m_RowsRead) {
        // The new key is the highest, so adding the row at the end keeps the key order.
        m_Rows.push_back(query.record());
        m_RecNo = RecordCount() - 1;
      } else {
        m_Held = query.record();
      }
    }
    m_State = dsBrowse;
    m_Buffer.clear();
    return;
  }
  // An edit: the row is found by its key, or by all its former values.
  const QSqlRecord &old = CurrentRow();
  // Placeholders are positional, so values takes the assignments first and the conditions after
  // them: SET "A" = ?, "B" = ? WHERE "Id" = ? binds A, B, Id.
  QStringList assignments, conditions;
  QVariantList values;
  for (int i = 0; i < m_Buffer.count(); ++i) {
    if (i == keyIndex)
      continue;
    assignments << QuoteIdentifier(m_Buffer.fieldName(i)) + QLatin1String(" = ?");
    values << BindValue(m_Buffer, i);
  }
  for (int i = 0; i < old.count(); ++i) {
    if (keyIndex >= 0 && i != old.indexOf(key->Name))
      continue;
    const QString column = QuoteIdentifier(old.fieldName(i));
    // A comparison with = never holds for null in SQL, so a null needs IS NULL and binds no value.
    if (old.isNull(i)) {
      conditions << column + QLatin1String(" IS NULL");
    } else {
      conditions << column + QLatin1String(" = ?");
      values << old.value(i);
    }
  }
  if (!assignments.isEmpty()) {
    QSqlQuery query = ExecSQL(m_Connection,
                              Format("UPDATE %s SET %s WHERE %s",
                                     {QuoteIdentifier(TableName()), assignments.join(QLatin1String(", ")),
                                      conditions.join(QLatin1String(" AND "))}),
                              values);
    // No row hit means it was changed or deleted meanwhile. A driver that cannot tell the number
    // answers -1, which passes.
    if (query.numRowsAffected() == 0)
      throw EQXDatabaseError(Format(SRowMissing.Load(), {TableName()}));
  }
  // The buffer is taken over without reading again; values the database itself alters show after a
  // Refresh. Reached only if nothing raised, so a failed update keeps its buffer.
  CurrentRow() = m_Buffer;
  m_State = dsBrowse;
  m_Buffer.clear();
}

void TQXADOTable::Cancel() {
  if (m_State == dsEdit || m_State == dsInsert) {
    m_State = dsBrowse;
    m_Buffer.clear();
  }
}

bool DataSetTableExists(const TQXADOTable &dataSet) {
  try {
    // Copies of a QSqlDatabase share one connection, so opening it here opens it for the data set
    // too.
    QSqlDatabase connection = dataSet.Connection();
    if (!connection.isOpen() && !connection.open())
      return false;
    return TableExists(dataSet.TableName(), connection);
  } catch (...) {
    return false;
  }
}

bool DataSetTableExistsMsg(const TQXADOTable &dataSet) {
  if (DataSetTableExists(dataSet))
    return true;
  DBMessage(Format(STableMissing.Load(), {dataSet.TableName()}), mtWarning);
  return false;
}

bool ConfirmReorganisation(const QString &what) {
  return DBMessage(Format(SConfirmReorganisation.Load(), {what}), mtConfirmation, {mbYes, mbNo}, mbNo) ==
         mrYes;
}
