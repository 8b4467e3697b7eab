#pragma once

// The object view of one row of the card administration (table Cards): a
// group, a value card or a root group, keyed by its PK. A link on a row that
// does not exist yet (a new entry) keeps its values in memory; ClearModified
// appends the row. A link on an existing row caches the fields it read;
// ClearModified writes the changed values into the row in one post.
#include "app/database/CodeTables.h"
#include "library/database/QXDataLink.h"

class TCardProperties : public TQXUniqueDataLink {
  QX_DECLARE_CLASS(TCardProperties, TQXUniqueDataLink)
public:
  // The row whose PK is `key` in `cards` (the Cards table); a key without a
  // row (0 for the top of the tree) keeps the defaults.
  TCardProperties(const QVariant &key, TQXADOTable *cards);
  // A new entry, appended on ClearModified.
  explicit TCardProperties(TQXADOTable *cards);

  QString GetKeyFields() const override { return QStringLiteral("PK"); }
  // The row's PK; 0 for an entry not stored yet.
  int PK() const;

  int CardNumber() const { return m_CardNumber; }
  void SetCardNumber(int value);
  TCardStatus Status() const { return m_Status; }
  void SetStatus(TCardStatus value);
  // The PK of the parent entry, 0 at the top.
  int Parent() const { return m_Parent; }
  void SetParent(int value);
  TCardNodeType NodeType() const { return m_NodeType; }
  void SetNodeType(TCardNodeType value);
  // A root group (series 1 or 2) always answers its fixed texts.
  QString Description() const;
  void SetDescription(const QString &value);
  QString Notes() const;
  void SetNotes(const QString &value);
  TCardSeries Series() const { return m_Series; }
  void SetSeries(TCardSeries value);

  void LoadFields() override;
  // A modified or new entry is written into its row (a new one appended) and
  // posted; a failed post is shown to the operator and leaves it modified.
  void ClearModified() override;

private:
  template <class T> void Change(T &field, const T &value) {
    if (field == value)
      return;
    field = value;
    SetModified();
  }

  int m_CardNumber = 0;
  TCardStatus m_Status = TCardStatus::csActive;
  int m_Parent = 0;
  TCardNodeType m_NodeType = TCardNodeType::ntUnknown;
  QString m_Description;
  QString m_Notes;
  TCardSeries m_Series = TCardSeries::srSeries0;
};
