/*
 * Keeps one card-administration row in memory between reading and posting. LoadFields fills the
 * members from the data set, the setters change them and mark the link modified, and ClearModified
 * writes them back and drops the mark once the post succeeded. Enumerations pass through the code
 * tables in both directions, so the row holds only their integer codes.
 */
#include "app/database/CardProperties.h"

#include "app/database/DataBaseRows.h"

namespace {

// Only the series decides here; the node type is not looked at.
bool HasRootGroupTexts(TCardSeries series) {
  return series == TCardSeries::srSeries1 || series == TCardSeries::srSeries2;
}

} // namespace

TCardProperties::TCardProperties(const QVariant &key, TQXADOTable *cards) : TQXUniqueDataLink(key, cards) {}

TCardProperties::TCardProperties(TQXADOTable *cards) : TQXUniqueDataLink(cards) {}

int TCardProperties::PK() const {
  return IsNew() ? 0 : GetKeyValues().toInt();
}

void TCardProperties::SetCardNumber(int value) {
  Change(m_CardNumber, value);
}
void TCardProperties::SetStatus(TCardStatus value) {
  Change(m_Status, value);
}
void TCardProperties::SetParent(int value) {
  Change(m_Parent, value);
}
void TCardProperties::SetNodeType(TCardNodeType value) {
  Change(m_NodeType, value);
}
void TCardProperties::SetDescription(const QString &value) {
  Change(m_Description, value);
}
void TCardProperties::SetNotes(const QString &value) {
  Change(m_Notes, value);
}
void TCardProperties::SetSeries(TCardSeries value) {
  Change(m_Series, value);
}

// The fixed text covers only what is shown: m_Description keeps the stored or set text, and that
// is what ClearModified writes.
QString TCardProperties::Description() const {
  return HasRootGroupTexts(m_Series) ? RootGroupDescription(m_Series) : m_Description;
}

QString TCardProperties::Notes() const {
  return HasRootGroupTexts(m_Series) ? RootGroupNotes(m_Series) : m_Notes;
}

// Assigns the members directly, because the setters would mark freshly read values as modified.
void TCardProperties::LoadFields() {
  if (IsNew()) { // nothing stored yet
    TQXUniqueDataLink::LoadFields();
    return;
  }
  const TQXADOTable &row = *DataSet();
  const auto number = [&](const char *field) { return row.FieldValue(QLatin1String(field)).toInt(); };
  m_CardNumber = number("CardNumber");
  m_Status = StatusFromCode(number("Status"));
  m_Parent = number("Parent");
  m_NodeType = NodeTypeFromCode(number("Type"));
  m_Description = row.FieldValue(QStringLiteral("Description")).toString();
  m_Notes = row.FieldValue(QStringLiteral("Notes")).toString();
  m_Series = SeriesFromCode(number("Series"));
  TQXUniqueDataLink::LoadFields();
}

void TCardProperties::ClearModified() {
  // A new entry goes on even when no setter changed anything, so one with only default values is
  // stored too.
  if (!Modified() && !IsNew())
    return;
  OpenDataSet();
  if (!Locate())
    return;
  BeginEdit();
  TQXADOTable &row = *DataSet();
  row.SetFieldValue(QStringLiteral("CardNumber"), m_CardNumber);
  row.SetFieldValue(QStringLiteral("Status"), StatusCode(m_Status));
  row.SetFieldValue(QStringLiteral("Parent"), m_Parent);
  row.SetFieldValue(QStringLiteral("Type"), NodeTypeCode(m_NodeType));
  row.SetFieldValue(QStringLiteral("Description"), m_Description);
  row.SetFieldValue(QStringLiteral("Notes"), m_Notes);
  row.SetFieldValue(QStringLiteral("Series"), SeriesCode(m_Series));
  // The mark is dropped only after a successful post; until then the changed values stay in the
  // members and a later call can write them again.
  if (Post())
    TQXUniqueDataLink::ClearModified();
}
