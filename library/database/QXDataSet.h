#pragma once

// A table of the database as a data set: its rows, read when they are first
// needed after opening, a current row, editing and appending through bound
// statements, and an open that is retried within a time-out and counted per
// user. Opening, appending, locating a row by the table's key and editing that
// row cost the same however many rows the table holds: until the rows are
// needed, only that one row is read.
#include "library/database/QXSQLTable.h"

#include <QSqlDatabase>
#include <QSqlRecord>

#include <vector>

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

class TQXADOTable {
public:
  // The table of that definition on the connection.
  TQXADOTable(QSqlDatabase connection, TSQLTable definition);
  virtual ~TQXADOTable() = default;
  TQXADOTable(const TQXADOTable &) = delete;
  TQXADOTable &operator=(const TQXADOTable &) = delete;

  const QString &TableName() const { return m_Definition.Name; }
  const TSQLTable &Definition() const { return m_Definition; }
  QSqlDatabase Connection() const { return m_Connection; }

  bool Active() const { return m_State != dsInactive; }
  TDataSetState State() const { return m_State; }
  // Opens the table; its rows (ordered by the key when the table has one) are
  // read when first needed, and the first becomes current. Raises
  // EQXDatabaseError when the table cannot be read.
  void Open();
  // Opens the table as Open does; on the table's key, with the row of that
  // key read as it opens, in one statement (see Locate).
  void OpenOnKey(const QString &keyFields, const QVariant &keyValues);
  // Drops the rows and any pending edit.
  void Close();
  // Reads the rows again, keeping the current row number where it still exists;
  // while only one row is held, that row.
  void Refresh();

  // Tries to open until it succeeds or the time-out has elapsed, pausing
  // between attempts; at least one attempt is made. A table that stays closed
  // is named to the operator when ShowError is set. Never raises.
  bool OpenTable(int timeOutMs, bool showError);
  // Opens (see OpenTable) and counts the user when the table is or becomes open.
  void OpenRef(bool showError, int timeOutMs = 5000);
  // Counts a user less; the last one closes the table.
  void CloseRef();
  int OpenCount() const { return m_OpenCount; }

  int RecordCount() const {
    RequireRows();
    return int(m_Rows.size());
  }
  // The current row, 0 for the first; -1 without rows.
  int RecNo() const {
    RequireRows();
    return m_RecNo;
  }
  // Makes the row current when it exists; pending edits are cancelled.
  void SetRecNo(int recNo);
  // Makes the first row whose fields (names separated by ";") hold the values
  // current; one value, or a QVariantList of one value per field. Texts
  // compare exactly. False (current row unchanged) when none matches. While
  // the rows are not read, a locate on the table's key reads just that row.
  bool Locate(const QString &keyFields, const QVariant &keyValues);

  bool HasField(const QString &name) const;
  // The field of the current row, or of the row being edited or appended.
  QVariant FieldValue(const QString &name) const;
  // Only while editing or appending; texts are cut to the column's width.
  // Raises EQXDatabaseError for a field the table does not have.
  void SetFieldValue(const QString &name, const QVariant &value);

  // Starts an edit of the current row / a new row at the end.
  void Edit();
  void Append();
  // Writes the edited or appended row; the appended row becomes current with
  // the key the database gave it, without the other rows being read again.
  // Raises EQXDatabaseError and stays in the edit state then.
  void Post();
  // Drops the pending edit.
  void Cancel();

private:
  void ReadRows() const;
  // Reads the rows unless they are read; the row held meanwhile stays current.
  void RequireRows() const;
  // Reads the row with that key alone and holds it; false when there is none.
  bool ReadKeyedRow(const TSQLColumn &key, const QVariant &value);
  // The key column when the fields name it alone, with its value (perhaps
  // null); null when they name other fields.
  const TSQLColumn *KeyOf(const QString &keyFields, const QVariant &keyValues, QVariant &value) const;
  void StartBrowsing(const QSqlRecord &fields);
  // The row being browsed: the one held, or the current one of the rows read.
  QSqlRecord &CurrentRow();
  void RequireActive() const;
  QString SelectSQL() const;
  // The one row of a key value (bound).
  QString KeyedSelectSQL(const TSQLColumn &key) const;

  QSqlDatabase m_Connection;
  TSQLTable m_Definition;
  TDataSetState m_State = dsInactive;
  QSqlRecord m_Fields; // the table's columns, read on opening
  mutable bool m_RowsRead = false;
  mutable std::vector<QSqlRecord> m_Rows;
  mutable int m_RecNo = -1;
  // While the rows are not read: the row located by key or appended last,
  // which is current.
  mutable QSqlRecord m_Held;
  QSqlRecord m_Buffer; // the row being edited or appended
  int m_OpenCount = 0;
};

// Whether the data set's table exists on its connection; any error answers false.
bool DataSetTableExists(const TQXADOTable &dataSet);
// The same with the warning "Tabelle %s existiert nicht!" when it does not.
bool DataSetTableExistsMsg(const TQXADOTable &dataSet);

// Asks before the database is reorganised, naming what will be reorganised;
// "No" is the default button. True only for "Yes".
bool ConfirmReorganisation(const QString &what);
