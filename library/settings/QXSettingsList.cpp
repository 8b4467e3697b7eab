// Property lists: entries as child nodes, a count property loaded first.
#include "library/settings/QXSettingsList.h"
#include "library/settings/QXSettingsStorage.h"

namespace {

QX_RESOURCESTRING(SListItemCaption, "QXSettings", "Eintrag %d");
// Serves both as the name of the count property and as the key DoSave() reads before rewriting;
// the two must stay the same, or the old count is not found.
const QString CountName = QStringLiteral("Count");

} // namespace

// --- TQXSettingsPropertyList

TQXSettingsPropertyList::TQXSettingsPropertyList(TCustomQXSettings *parent, QString name,
                                                 TResourceString caption, TResourceString hint,
                                                 TQXSettingsListItemClass itemClass,
                                                 TQXSettingsListCountClass countPropertyClass)
    : TCustomQXSubSettings(parent, std::move(name), caption, hint), m_ItemClass(std::move(itemClass)),
      m_CountPropertyClass(std::move(countPropertyClass)) {}

// Both ways of creation hand the list over as owner, through which the count property later
// reaches Count() and SetItemCount().
void TQXSettingsPropertyList::CreateProperties() {
  m_Count = m_CountPropertyClass ? m_CountPropertyClass(this)
                                 : QXSettingsCreate<TQXSettingsPropertyListCount>(this);
}

int TQXSettingsPropertyList::Count() const {
  return SubSettings() ? SubSettings()->Count() : 0;
}

// The cast is unchecked, so only entries may be added as children of a list.
TAbstractQXSettingsPropertyListItem *TQXSettingsPropertyList::Items(int index) const {
  if (!SubSettings())
    QXRaiseListIndexError(index);
  return static_cast<TAbstractQXSettingsPropertyListItem *>(SubSettings()->Items(index));
}

// Nothing is inserted here: the creating function must leave the entry attached to the list.
// SetItemCount() loops until Count() has grown and would not end otherwise.
TAbstractQXSettingsPropertyListItem *TQXSettingsPropertyList::AddItem() {
  TAbstractQXSettingsPropertyListItem *item = m_ItemClass(this);
  MarkChanged();
  return item;
}

void TQXSettingsPropertyList::DeleteItem(int index) {
  if (!SubSettings())
    QXRaiseListIndexError(index);
  SubSettings()->Delete(index);
  MarkChanged();
}

void TQXSettingsPropertyList::SetItemCount(int count) {
  // A negative count, for instance from a damaged store, empties the list. Deleting from the end
  // keeps the remaining indices: going from 5 entries to 3 deletes index 4, then 3.
  count = std::max(count, 0);
  while (Count() > count)
    DeleteItem(Count() - 1);
  while (Count() < count)
    AddItem();
}

void TQXSettingsPropertyList::DoSave() {
  TAbstractQXSettingsStorage *storage = Storage();
  const bool rewrite = storage && Parent() && Parent()->StoresEnabled();
  int storedCount = 0;
  if (rewrite) {
    // The old count has to be read before the inherited save overwrites it. Marking the list
    // changed matters after a deletion: entry 2 is now entry 1, and its unmarked values would find
    // those of the old entry 1 in the store and pass as already saved.
    ReportingErrors([&] { storedCount = storage->ReadInteger(StorePath(), CountName, 0); });
    MarkChanged();
  }
  TCustomQXSubSettings::DoSave();
  if (rewrite)
    ReportingErrors([&] {
      // Runs after the entries are written, while storedCount still tells how far the earlier list
      // reached. If reading it failed and the error policy let the save go on, it is 0 and only
      // sections that exist are erased.
      DeleteSurplusEntries(*storage, storedCount);
      for (int i = 0; i < Count(); ++i)
        DeleteUnstoredValues(*storage, *Items(i));
    });
}

// The list's own store work fails as the values do: as the error policy asks.
void TQXSettingsPropertyList::ReportingErrors(const std::function<void()> &work) {
  try {
    work();
  } catch (const Exception &e) {
    ReportError(this, e.Message(), ErrorNotification(), ExceptClassOf<EQXSettingsException>(), OnError());
  }
}

// Entries beyond the count: those the stored count names and any further
// numbered sections that follow without a gap.
void TQXSettingsPropertyList::DeleteSurplusEntries(TAbstractQXSettingsStorage &storage, int storedCount) {
  const QString path = StorePath() + QLatin1Char('\\');
  // With 5 stored and 2 present entries, sections 2, 3 and 4 are erased without asking whether
  // they exist, so a gap among them does not end the loop. From 5 on, the first missing section
  // ends it.
  for (int index = Count();; ++index) {
    const QString section = path + QString::number(index);
    if (index >= storedCount && !storage.SectionExists(section))
      break;
    storage.EraseSection(section);
  }
}

// A value left from an earlier entry at this position that is not written now.
void TQXSettingsPropertyList::DeleteUnstoredValues(TAbstractQXSettingsStorage &storage,
                                                   const TAbstractQXSettings &node) {
  // Example: the old entry 0 stored 7 and was deleted, and its successor holds the default, which
  // is not written. Without this deletion the successor would load the 7. Nested nodes are handled
  // by the recursion.
  if (const TQXSettingsPropertyCollection *properties = node.Properties())
    for (int i = 0; i < properties->Count(); ++i) {
      const TCustomQXSettingsProperty *p = properties->Items(i);
      if (!p->StoreItem() && storage.ValueExists(p->StorePath(), p->Name()))
        storage.DeleteKey(p->StorePath(), p->Name());
    }
  if (const TQXSettingsCollection *children = node.SubSettings())
    for (int i = 0; i < children->Count(); ++i)
      DeleteUnstoredValues(storage, *children->Items(i));
}

// --- TAbstractQXSettingsPropertyListItem

TAbstractQXSettingsPropertyListItem::TAbstractQXSettingsPropertyListItem(TQXSettingsPropertyList *list)
    : TCustomQXSubSettings(list, QString(), {}, {}) {}

TQXSettingsPropertyList *TAbstractQXSettingsPropertyListItem::List() const {
  return dynamic_cast<TQXSettingsPropertyList *>(Parent());
}

int TAbstractQXSettingsPropertyListItem::Index() const {
  const TQXSettingsPropertyList *list = List();
  return list && list->SubSettings() ? list->SubSettings()->IndexOf(this) : -1;
}

// Computed from the position at each call, so it shifts when an earlier entry is deleted. It must
// match the section numbers DeleteSurplusEntries() builds.
QString TAbstractQXSettingsPropertyListItem::Name() const {
  return QString::number(Index());
}
QString TAbstractQXSettingsPropertyListItem::Caption() const {
  return Format(SListItemCaption.Load(), {Index()});
}
QString TAbstractQXSettingsPropertyListItem::Hint() const {
  return Caption();
}

TCustomQXSettingsProperty *TAbstractQXSettingsSimplePropertyListItem::Item() const {
  if (!Properties())
    QXRaiseListIndexError(0);
  return Properties()->Items(0);
}

// --- TQXSettingsPropertyListCount

TQXSettingsPropertyListCount::TQXSettingsPropertyListCount(TQXSettingsPropertyList *list)
    : TCustomQXSettingsOrdinalProperty(list, CountName, {}, {}) {
  SetHidden(true);
}

TQXSettingsPropertyList *TQXSettingsPropertyListCount::List() const {
  return static_cast<TQXSettingsPropertyList *>(Owner());
}

qint32 TQXSettingsPropertyListCount::Value() const {
  return List() ? List()->Count() : 0;
}

// Loading arrives here through the ordinal property's DoLoad(), so reading the stored number is
// what creates or deletes the entries.
void TQXSettingsPropertyListCount::SetValue(qint32 value) {
  if (List())
    List()->SetItemCount(value);
}

QVariant TQXSettingsPropertyListCount::GetPropValue(const QString &PropName) const {
  if (PropName == QLatin1String("Value"))
    return QVariant(qint64(Value()));
  return TCustomQXSettingsOrdinalProperty::GetPropValue(PropName);
}

void TQXSettingsPropertyListCount::SetPropValue(const QString &PropName, const QVariant &Value) {
  if (PropName == QLatin1String("Value"))
    SetValue(qint32(Value.toLongLong()));
  else
    TCustomQXSettingsOrdinalProperty::SetPropValue(PropName, Value);
}

void TQXSettingsPropertyListCount::Assign(const TQXPersistentBase *Source) {
  if (const auto *source = dynamic_cast<const TQXSettingsPropertyListCount *>(Source)) {
    TCustomQXSettingsOrdinalProperty::Assign(Source);
    // Adjusts only the number of entries; their contents are not copied here.
    SetValue(source->Value());
    return;
  }
  TCustomQXSettingsOrdinalProperty::Assign(Source);
}
