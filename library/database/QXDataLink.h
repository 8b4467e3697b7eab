#pragma once

// Data links: an object bound to one row of a data set. It caches its fields;
// while WritingThrough (or ReadingThrough) is set, its setters write straight
// into the row. Create a link with QXCreate, so that Init locates the row and
// loads the fields:
//
//   void TCardRow::SetDescription(const QString &value) {
//     SetField(m_Description, value, QStringLiteral("Description"));
//   }
#include "library/core/QXClasses.h"
#include "library/database/QXDataSet.h"

class TQXDataLink : public TQXObject {
  QX_DECLARE_CLASS(TQXDataLink, TQXObject)
public:
  // The row RecNo of the data set; -1 stands for a row appended on the first
  // post. Raises EQXDatabaseError "DataSet ist nicht initialisiert." without data set.
  TQXDataLink(int RecNo, TQXADOTable *DataSet);
  // A new row (RecNo -1).
  explicit TQXDataLink(TQXADOTable *DataSet) : TQXDataLink(-1, DataSet) {}

  TQXADOTable *DataSet() const { return m_DataSet; }
  bool Modified() const { return m_Modified; }
  int RecNo() const { return m_RecNo; }
  bool IsNew() const { return m_IsNew; }
  bool WritingThrough() const { return m_WritingThrough; }
  bool ReadingThrough() const { return m_ReadingThrough; }
  void SetWritingThrough(bool value) { m_WritingThrough = value; }
  void SetReadingThrough(bool value) { m_ReadingThrough = value; }

  // Makes the linked row current; true at once for a new row.
  virtual bool Locate();
  // Takes the key of the current row.
  virtual void UpdateKey();
  virtual void SetModified();
  // Descendants load their cached fields (with WritingThrough set) first.
  virtual void LoadFields();
  // Descendants write their cached fields back (with WritingThrough set) first.
  virtual void ClearModified();
  virtual void OpenDataSet();
  virtual void CloseDataSet();

  // WritingThrough or ReadingThrough; opens the data set then.
  bool Connected();
  // Appends for a new row, edits otherwise; nothing while already editing.
  void BeginEdit();
  // Writes the pending edit when there is one (modified or new). A failure
  // cancels the edit, is shown to the operator and answers false; a new row
  // then stays new.
  bool Post();

protected:
  // Locates the row and loads the fields.
  void Init() override;

  // The setter pattern: an unchanged value of a link that is not connected
  // does nothing; else the cache takes the value, then either the link is
  // marked modified or, connected, the value is written into the row and posted.
  template <class T> void SetField(T &cached, const T &value, const QString &fieldName) {
    const bool connected = Connected();
    if (cached == value && !connected)
      return;
    cached = value;
    if (!connected) {
      SetModified();
    } else if (Locate()) {
      BeginEdit();
      m_DataSet->SetFieldValue(fieldName, QVariant::fromValue(value));
      const bool modified = m_Modified;
      m_Modified = true; // the written field is posted at once
      Post();
      m_Modified = modified;
    }
  }

private:
  TQXADOTable *m_DataSet;
  bool m_Modified = false;
  int m_RecNo;
  bool m_WritingThrough = false;
  bool m_ReadingThrough = false;
  bool m_IsNew;
};

// A link that finds its row by key values rather than by row number.
class TQXUniqueDataLink : public TQXDataLink {
  QX_DECLARE_CLASS(TQXUniqueDataLink, TQXDataLink)
public:
  // KeyValues: one value, or a QVariantList of one value per key field.
  TQXUniqueDataLink(const QVariant &KeyValues, TQXADOTable *DataSet);
  // A new row.
  explicit TQXUniqueDataLink(TQXADOTable *DataSet);

  virtual QVariant GetKeyValues() const { return m_KeyValues; }
  // The key field names separated by ";".
  virtual QString GetKeyFields() const = 0;

  bool Locate() override;
  // Takes the key of the current row: the value of the single key field, or
  // a list with the value of each key field (at most 255); then re-reads the data set.
  void UpdateKey() override;

protected:
  void Init() override;

private:
  QVariant m_KeyValues;
};
