// The owned lists of properties and child nodes.
#include "library/settings/QXSettings.h"
#include "library/settings/QXSettingsProperties.h"
#include "library/settings/QXSettingsScopes.h"

#include <algorithm>

// --- TAbstractQXSettingsObjectList

TAbstractQXSettingsObjectList::TAbstractQXSettingsObjectList(TAbstractQXSettings *owner)
    : m_Owner(owner), m_List(QXCreate<TQXInterfacedObjectList>(true)) {
  TQXSettingsTrace trace(*this, "Create");
}

TAbstractQXSettingsObjectList::~TAbstractQXSettingsObjectList() {
  TQXSettingsTrace trace(*this, "Destroy");
  // Clearing in the destructor body frees owned items while m_List is still usable. Freeing one
  // can lead back into the tree: a destination, for example, calls RemoveSettings on its owner
  // from its destructor.
  m_List->Clear();
}

int TAbstractQXSettingsObjectList::Count() const {
  return m_List->Count();
}
bool TAbstractQXSettingsObjectList::OwnsObjects() const {
  return m_List->OwnsObjects();
}
void TAbstractQXSettingsObjectList::SetOwnsObjects(bool value) {
  // With ownership off, Clear, Delete, Remove and the destructor drop the items without freeing
  // them, so the caller must hold them elsewhere.
  m_List->SetOwnsObjects(value);
}
TAbstractQXSettings *TAbstractQXSettingsObjectList::Owner() const {
  return m_Owner;
}

QString TAbstractQXSettingsObjectList::StorePath() const {
  // A list without an owner is treated like one whose owner has an empty path: the result is Name
  // alone, with no leading backslash.
  const QString ownerPath = m_Owner ? m_Owner->StorePath() : QString();
  return ownerPath.isEmpty() ? Name() : ownerPath + QLatin1Char('\\') + Name();
}

int TAbstractQXSettingsObjectList::Add(TObject *item) {
  return m_List->Add(item);
}
void TAbstractQXSettingsObjectList::Clear() {
  m_List->Clear();
}
void TAbstractQXSettingsObjectList::Delete(int index) {
  m_List->Delete(index);
}
int TAbstractQXSettingsObjectList::IndexOf(const TObject *item) const {
  return m_List->IndexOf(item);
}
int TAbstractQXSettingsObjectList::Remove(TObject *item) {
  return m_List->Remove(item);
}
void TAbstractQXSettingsObjectList::Extract(TObject *item) {
  m_List->Extract(item);
}

namespace {

// The parts of the list operations that depend on the item type.
bool ItemChanged(const TCustomQXSettingsProperty *p) {
  return p->Changed();
}
// Items returns T*, so the list's type argument alone decides at compile time which overload of
// each pair runs.
bool ItemChanged(const TAbstractQXSettings *node) {
  return node->Changed();
}
bool ItemEnabled(const TCustomQXSettingsProperty *p) {
  return p->Enabled();
}
bool ItemVisible(const TCustomQXSettingsProperty *p) {
  return p->Visible();
}

// Nodes that are not TCustomQXSettings answer through their children.
bool ItemEnabled(const TAbstractQXSettings *node) {
  const auto *custom = dynamic_cast<const TCustomQXSettings *>(node);
  return custom ? custom->Enabled() : node->AnyChildEnabled();
}

bool ItemVisible(const TAbstractQXSettings *node) {
  return QXSettingsChildVisible(node);
}

int ItemLongestStoredName(const TCustomQXSettingsProperty *p) {
  // The separator always counts, even below an empty StorePath: "A\B" and "Path" give 3 + 1 + 4 =
  // 8, an empty path and "Path" give 5.
  return int((p->StorePath() + QLatin1Char('\\') + p->Name()).size());
}

int ItemLongestStoredName(const TAbstractQXSettings *node) {
  const auto *custom = dynamic_cast<const TCustomQXSettings *>(node);
  // 0 leaves the running maximum in LongestStoredName as it is.
  return custom ? custom->LongestStoredName() : 0;
}

QString ItemName(const TCustomQXSettingsProperty *p) {
  return p->Name();
}
// Takes Name(), not the node's own ItemName(), which carries the names of the nodes above as a
// prefix and would never match a plain name in IndexOfName.
QString ItemName(const TAbstractQXSettings *node) {
  return node->Name();
}
void ItemMarkChanged(TCustomQXSettingsProperty *p) {
  p->DoChange();
}
void ItemMarkChanged(TAbstractQXSettings *node) {
  node->MarkChanged();
}

} // namespace

// Hidden is tested here in addition to Visible, so a hidden child does not make AnyVisible true.
// ItemEnabled has no such test: a hidden child can still count as enabled.
bool QXSettingsChildVisible(const TAbstractQXSettings *node) {
  const auto *custom = dynamic_cast<const TCustomQXSettings *>(node);
  return custom ? custom->Visible() && !custom->Hidden() : node->AnyChildVisible();
}

// Add takes any TObject, so the type is checked on reading. One foreign item makes each loop below
// throw as soon as it reaches it.
template <class T> T *TQXSettingsListOf<T>::Items(int index) const {
  auto *item = dynamic_cast<T *>(Item(index));
  if (!item)
    throw EQXSettingsException(QStringLiteral("Ungültige Typumwandlung"));
  return item;
}

template <class T> bool TQXSettingsListOf<T>::Changed() const {
  for (int i = 0; i < Count(); ++i)
    if (ItemChanged(Items(i)))
      return true;
  return false;
}

template <class T> bool TQXSettingsListOf<T>::AnyEnabled() const {
  for (int i = 0; i < Count(); ++i)
    if (ItemEnabled(Items(i)))
      return true;
  return false;
}

template <class T> bool TQXSettingsListOf<T>::AnyVisible() const {
  for (int i = 0; i < Count(); ++i)
    if (ItemVisible(Items(i)))
      return true;
  return false;
}

// Starts from 0, which is therefore the answer for an empty list.
template <class T> int TQXSettingsListOf<T>::LongestStoredName() const {
  int longest = 0;
  for (int i = 0; i < Count(); ++i)
    longest = std::max(longest, ItemLongestStoredName(Items(i)));
  return longest;
}

template <class T> void TQXSettingsListOf<T>::MarkAllChanged() {
  for (int i = 0; i < Count(); ++i)
    ItemMarkChanged(Items(i));
}

// Upper and lower case differ: "Path" does not find "path".
template <class T> int TQXSettingsListOf<T>::IndexOfName(const QString &name) const {
  for (int i = 0; i < Count(); ++i)
    if (ItemName(Items(i)) == name)
      return i;
  return -1;
}

// Nothing is caught here: an exception leaving one item's Load ends the loop, and the items
// registered after it stay unread. Save and ResetToDefault behave alike.
template <class T> void TQXSettingsListOf<T>::Load() {
  TQXSettingsTrace trace(*this, "Load");
  for (int i = 0; i < Count(); ++i)
    Items(i)->Load();
}

template <class T> void TQXSettingsListOf<T>::Save() {
  TQXSettingsTrace trace(*this, "Save");
  for (int i = 0; i < Count(); ++i)
    Items(i)->Save();
}

template <class T> void TQXSettingsListOf<T>::ResetToDefault() {
  TQXSettingsTrace trace(*this, "ResetToDefault");
  for (int i = 0; i < Count(); ++i)
    Items(i)->ResetToDefault();
}

// The member bodies are defined in this .cpp, so other units can link only against the
// instantiations made here. A list of a further item type needs its own line and a matching set of
// Item... overloads.
template class TQXSettingsListOf<TCustomQXSettingsProperty>;
template class TQXSettingsListOf<TAbstractQXSettings>;
