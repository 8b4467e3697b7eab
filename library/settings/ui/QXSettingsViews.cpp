/*
 * Turns settings nodes into tree items and tabs that remember their object. ForVisibleItems picks
 * the visible properties and children in a fixed order for the tree and for the tabs of a
 * TQXAbstractSettings. AddItems and AssignSettingsToItem call each other, so one call fills a
 * whole subtree. The address of the object is stored as a number in the item or tab, and
 * SettingsObjectOf turns it back into a pointer; the views own no settings objects, so items must
 * be removed or rebuilt when an object is freed.
 */
#include "library/settings/ui/QXSettingsViews.h"
#include "library/settings/QXSettingsDestinations.h"
#include "library/settings/QXSettingsList.h"

#include <QTabBar>
#include <QTreeWidget>

namespace {

constexpr int ObjectRole = Qt::UserRole + 1;

// The parameter type matters: a derived pointer is converted to TObject first, and the number is
// later read back as exactly that type. From there dynamic_cast leads to the real class.
QVariant ObjectData(TObject *object) {
  return QVariant::fromValue(quintptr(object));
}
// Data that was never set reads as 0 and gives a null pointer.
TObject *ObjectFromData(const QVariant &data) {
  return reinterpret_cast<TObject *>(data.value<quintptr>());
}

// Calls add for each visible property, then each visible child of the node.
template <class AddProperty, class AddNode>
void ForVisibleItems(const TAbstractQXSettings *node, AddProperty addProperty, AddNode addNode) {
  // Properties come before child nodes, and a null collection is skipped.
  if (const TQXSettingsPropertyCollection *properties = node->Properties())
    for (int i = 0; i < properties->Count(); ++i)
      if (properties->Items(i)->Visible())
        addProperty(properties->Items(i));
  if (const TQXSettingsCollection *children = node->SubSettings())
    for (int i = 0; i < children->Count(); ++i)
      if (QXSettingsChildVisible(children->Items(i)))
        addNode(children->Items(i));
}

void AddItems(const TAbstractQXSettings *node, QTreeWidgetItem *parent, QTreeWidget *tree,
              const TQXImageList &images) {
  // A null parent makes top-level items of the tree. With a parent the tree is not used and may be
  // null, as AssignSettingsToItem passes it.
  auto newItem = [&] { return parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree); };
  ForVisibleItems(
      node, [&](TCustomQXSettingsProperty *p) { AssignPropertyToItem(p, newItem(), images); },
      [&](TAbstractQXSettings *child) { AssignSettingsToItem(child, newItem(), images); });
}

void Describe(QTreeWidgetItem *item, TObject *object, const QString &caption, int imageIndex,
              const TQXImageList &images) {
  item->setText(0, caption);
  item->setIcon(0, images.value(imageIndex));
  item->setData(0, ObjectRole, ObjectData(object));
}

} // namespace

TObject *SettingsObjectOf(const QTreeWidgetItem *item) {
  return item ? ObjectFromData(item->data(0, ObjectRole)) : nullptr;
}

// An index outside the bar has no data and gives null.
TObject *SettingsObjectOf(const QTabBar *tabs, int index) {
  return ObjectFromData(tabs->tabData(index));
}

// The node must not be null. It gets no item itself; its properties and children become the top
// level.
void AssignSettingsToTree(TAbstractQXSettings *node, QTreeWidget *tree, const TQXImageList &images) {
  tree->clear();
  AddItems(node, nullptr, tree, images);
}

void AssignSettingsToItem(TAbstractQXSettings *node, QTreeWidgetItem *item, const TQXImageList &images) {
  Describe(item, node, node->Caption(), node->ImageIndex(), images);
  // takeChildren hands over ownership, so the old items are deleted here and pointers to them
  // become invalid. A simple list entry stays a leaf, because TQXSPFrame shows its item in place
  // of the entry.
  qDeleteAll(item->takeChildren());
  if (!node->InheritsFrom(TAbstractQXSettingsSimplePropertyListItem::ClassInfo()))
    AddItems(node, item, nullptr, images);
}

void AssignPropertyToItem(TCustomQXSettingsProperty *property, QTreeWidgetItem *item,
                          const TQXImageList &images) {
  Describe(item, property, property->Caption(), property->ImageIndex(), images);
}

QList<TAbstractQXSettings *> SettingsTabObjects(TAbstractQXSettings *node) {
  // Any other node is its own single tab, visible or not.
  if (!dynamic_cast<TQXAbstractSettings *>(node))
    return {node};
  QList<TAbstractQXSettings *> destinations;
  ForVisibleItems(
      node, [](TCustomQXSettingsProperty *) {}, [&](TAbstractQXSettings *child) { destinations << child; });
  return destinations;
}

// Follows the order of AssignSettingsToTabs, so the same index means the same object in both.
QList<std::pair<QString, TAbstractQXSettings *>> SettingsStrings(TAbstractQXSettings *node) {
  QList<std::pair<QString, TAbstractQXSettings *>> strings;
  for (TAbstractQXSettings *object : SettingsTabObjects(node))
    strings.append({object->Caption(), object});
  return strings;
}

void AssignSettingsToTabs(TAbstractQXSettings *node, QTabBar *tabs, const TQXImageList &images) {
  while (tabs->count() > 0)
    tabs->removeTab(0);
  for (TAbstractQXSettings *object : SettingsTabObjects(node)) {
    const int index = tabs->addTab(images.value(object->ImageIndex()), object->Caption());
    tabs->setTabToolTip(index, object->Hint());
    tabs->setTabData(index, ObjectData(object));
    const auto *custom = dynamic_cast<const TCustomQXSettings *>(object);
    // A hidden tab keeps its index. This matters for a single node, which SettingsTabObjects
    // returns without checking its visibility.
    tabs->setTabVisible(index, !custom || custom->Visible());
  }
  if (tabs->count() > 0)
    tabs->setCurrentIndex(0);
}
