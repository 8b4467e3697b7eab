/*
 * Ties an object to one row of a TQXADOTable, found by record number or, in the unique variant, by
 * key values. Init positions the data set and loads the fields; changes then go through BeginEdit
 * and Post. A new link has no row until Post succeeds, after which UpdateKey records where the row
 * is. Links move the data set's current row, so code sharing it cannot count on its position.
 */
#include "library/database/QXDataLink.h"

#include "library/core/QXLogging.h"
#include "library/database/QXDBError.h"
#include "library/database/QXDBMessages.h"

namespace {
constexpr int MaxKeyFields = 255;
}

TQXDataLink::TQXDataLink(int RecNo, TQXADOTable *DataSet)
    : m_DataSet(DataSet), m_RecNo(RecNo), m_IsNew(RecNo == -1) {
  if (!m_DataSet)
    throw EQXDatabaseError(QStringLiteral("DataSet ist nicht initialisiert."));
}

void TQXDataLink::Init() {
  TQXObject::Init();
  if (Locate())
    LoadFields();
}

bool TQXDataLink::Locate() {
  // There is no row to look for yet; true lets Init go on to LoadFields.
  if (m_IsNew)
    return true;
  if (!m_DataSet->Active())
    return false;
  m_DataSet->SetRecNo(m_RecNo);
  // Asks for the position again, because the data set may not have reached the requested number.
  return m_DataSet->RecNo() == m_RecNo;
}

void TQXDataLink::UpdateKey() {
  m_RecNo = m_DataSet->RecNo();
}

void TQXDataLink::SetModified() {
  m_Modified = true;
}
void TQXDataLink::LoadFields() {
  m_Modified = false;
}
void TQXDataLink::ClearModified() {
  m_Modified = false;
}
void TQXDataLink::OpenDataSet() {
  m_DataSet->Open();
}
void TQXDataLink::CloseDataSet() {
  m_DataSet->Close();
}

bool TQXDataLink::Connected() {
  const bool connected = m_WritingThrough || m_ReadingThrough;
  if (connected)
    OpenDataSet();
  return connected;
}

void TQXDataLink::BeginEdit() {
  const TDataSetState state = m_DataSet->State();
  // An edit already under way is kept; a second Append would start another row.
  if (state == dsEdit || state == dsInsert)
    return;
  if (m_IsNew)
    m_DataSet->Append();
  else
    m_DataSet->Edit();
}

bool TQXDataLink::Post() {
  // A new row is posted even without changes, an unmodified existing one is not.
  if (!m_Modified && !m_IsNew)
    return true;
  try {
    m_DataSet->Post();
  } catch (const Exception &e) {
    // Leaves the edit state, so that the next BeginEdit starts afresh.
    m_DataSet->Cancel();
    if (const auto *databaseError = dynamic_cast<const EQXDatabaseError *>(&e);
        databaseError && !databaseError->DatabaseText().isEmpty())
      GeneralLogger()->SendError(e.Message() + QLatin1String(": ") + databaseError->DatabaseText());
    DBMessage(e.Message(), mtError);
    return false;
  }
  // The row's final number or key can be read only after the post.
  if (m_IsNew) {
    UpdateKey();
    m_IsNew = false;
  }
  return true;
}

// --- unique data link

TQXUniqueDataLink::TQXUniqueDataLink(const QVariant &KeyValues, TQXADOTable *DataSet)
    : TQXDataLink(0, DataSet), m_KeyValues(KeyValues) {}

TQXUniqueDataLink::TQXUniqueDataLink(TQXADOTable *DataSet) : TQXDataLink(DataSet) {}

void TQXUniqueDataLink::Init() {
  // A closed data set opens with the linked row.
  if (!IsNew())
    DataSet()->OpenOnKey(GetKeyFields(), m_KeyValues);
  TQXDataLink::Init();
}

bool TQXUniqueDataLink::Locate() {
  if (IsNew())
    return true;
  if (!DataSet()->Active())
    return false;
  return DataSet()->Locate(GetKeyFields(), m_KeyValues);
}

void TQXUniqueDataLink::UpdateKey() {
  // "A;B" yields a list of values in the order of the names, a single field the bare value,
  // matching what Locate is given.
  const QStringList fields = GetKeyFields().split(QLatin1Char(';'), Qt::SkipEmptyParts);
  if (fields.size() > 1) {
    QVariantList values;
    for (int i = 0; i < fields.size() && i < MaxKeyFields; ++i)
      values << DataSet()->FieldValue(fields[i].trimmed());
    m_KeyValues = values;
  } else if (!fields.isEmpty()) {
    m_KeyValues = DataSet()->FieldValue(fields.front().trimmed());
  }
  DataSet()->Refresh();
}
