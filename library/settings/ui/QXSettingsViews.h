#pragma once

// Projections of a settings node onto widgets: tree views (properties first,
// then child nodes, each only when visible) and tab bars (one tab per visible
// destination of the root, or one for the node itself). Every item carries
// the node or property it shows; its icon is the object's ImageIndex in the
// given image list.
#include "library/settings/QXSettings.h"
#include "library/settings/QXSettingsProperties.h"

#include <QIcon>
#include <QList>
#include <QString>

class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;

using TQXImageList = QList<QIcon>;

// The node or property an item or tab shows, or null.
TObject *SettingsObjectOf(const QTreeWidgetItem *item);
TObject *SettingsObjectOf(const QTabBar *tabs, int index);

// The tree shows the node's visible properties, then its visible children, as top-level items.
void AssignSettingsToTree(TAbstractQXSettings *node, QTreeWidget *tree, const TQXImageList &images = {});
// The item shows the node: text Caption, icon, the node as data; below it the
// visible properties, then the visible children (a list entry made of one
// property shows no children).
void AssignSettingsToItem(TAbstractQXSettings *node, QTreeWidgetItem *item, const TQXImageList &images = {});
void AssignPropertyToItem(TCustomQXSettingsProperty *property, QTreeWidgetItem *item,
                          const TQXImageList &images = {});

// The objects a list or tab bar shows for a node: the visible destinations of
// the root, or the node itself.
QList<TAbstractQXSettings *> SettingsTabObjects(TAbstractQXSettings *node);
// (Caption, object) of each.
QList<std::pair<QString, TAbstractQXSettings *>> SettingsStrings(TAbstractQXSettings *node);
// The tab bar is cleared and gets one tab per object (caption, hint, icon,
// the object as data); the first tab is selected.
void AssignSettingsToTabs(TAbstractQXSettings *node, QTabBar *tabs, const TQXImageList &images = {});
