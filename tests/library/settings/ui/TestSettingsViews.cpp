// Projections of settings nodes onto tree views and tab bars.
#include "library/settings/QXSettingsList.h"
#include "library/settings/ui/QXSettingsViews.h"
#include "tests/library/settings/SettingsFixtures.h"

#include <QTabBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace qxtest;

namespace {

// With a single property, this entry appears in the tree as a leaf: its property gets no item of
// its own.
class TEntry : public TAbstractQXSettingsSimplePropertyListItem {
public:
  using TAbstractQXSettingsSimplePropertyListItem::TAbstractQXSettingsSimplePropertyListItem;

protected:
  void CreateProperties() override { AddString(this, "Name", "x"); }
};

const TResourceString SNumber{nullptr, "Nummer"};
const TResourceString SReports{nullptr, "Berichte"};
const TResourceString SHidden{nullptr, "Verborgen"};
const TResourceString SList{nullptr, "Liste"};

// Memory destination: Number, a hidden value, group "Reports" (Path), an
// empty group and a list with one entry.
struct TViewTree {
  // Declared above Root so that its nullptr initializer runs before the build function sets it.
  TQXSettingsPropertyList *List = nullptr;
  std::unique_ptr<TTestSettings> Root = MemoryTree([this](TCustomQXSettings *n) {
    QXSettingsCreate<TQXSPInteger>(n, "Number", SNumber, TResourceString{}, 1);
    // Sits between visible nodes, so a hidden property that slipped through would shift the items
    // the tests count.
    QXSettingsCreate<TQXSPInteger>(n, "Secret", SHidden, TResourceString{}, 1)->SetHidden(true);
    QXSettingsCreate<TTestGroup>([](TCustomQXSettings *g) { AddString(g, "Path", "p"); }, n, "Reports",
                                 SReports, TResourceString{});
    // Has nothing to show and so must not appear in the tree.
    AddGroup(n, "Empty", {});
    List = QXSettingsCreate<TQXSettingsPropertyList>(n, "List", SList, TResourceString{},
                                                     QXSettingsListItemClass<TEntry>());
    // One entry, so that the list has a child to show.
    List->AddItem();
  });
  // The only destination at first; a test may add more behind it, and this index stays right.
  TAbstractQXSettings *Destination() const { return Root->SubSettings()->Items(0); }
};

QStringList Texts(const QTreeWidgetItem *item) {
  QStringList texts;
  for (int i = 0; i < item->childCount(); ++i)
    texts << item->child(i)->text(0);
  return texts;
}

TEST(SettingsViews, ATreeShowsVisiblePropertiesFirstThenVisibleChildren) {
  TViewTree tree;
  QTreeWidget view;
  AssignSettingsToTree(tree.Destination(), &view);
  // Five nodes were made, but the hidden value and the empty group are left out.
  ASSERT_EQ(view.topLevelItemCount(), 3);
  EXPECT_EQ(view.topLevelItem(0)->text(0), "Nummer");
  EXPECT_EQ(view.topLevelItem(1)->text(0), "Berichte");
  EXPECT_EQ(view.topLevelItem(2)->text(0), "Liste");
  EXPECT_EQ(view.topLevelItem(1)->childCount(), 1);
  // Each item leads back to its settings object, which is how the editor knows what was selected.
  EXPECT_EQ(SettingsObjectOf(view.topLevelItem(0)), tree.Destination()->Properties()->Items(0));
  EXPECT_EQ(SettingsObjectOf(view.topLevelItem(2)), tree.List);
  // the list shows its entry, the entry of one property shows no children
  EXPECT_EQ(Texts(view.topLevelItem(2)), QStringList{"Eintrag 0"});
  EXPECT_EQ(view.topLevelItem(2)->child(0)->childCount(), 0);

  // Filling the same view again replaces the items; appending would give six.
  AssignSettingsToTree(tree.Destination(), &view);
  EXPECT_EQ(view.topLevelItemCount(), 3);
}

TEST(SettingsViews, AnItemShowsTheNodeWithItsImage) {
  TViewTree tree;
  QTreeWidget view;
  // Owned by the view, which deletes it.
  auto *item = new QTreeWidgetItem(&view);
  QPixmap pixmap(4, 4);
  pixmap.fill(Qt::red);
  // Only index 7 holds a real picture. Any other choice would give a null icon, so the check below
  // proves which index was used.
  const TQXImageList images{QIcon(), QIcon(), QIcon(), QIcon(), QIcon(), QIcon(), QIcon(), QIcon(pixmap)};
  AssignSettingsToItem(tree.Destination(), item, images);
  EXPECT_EQ(item->text(0), "Memory");
  EXPECT_FALSE(item->icon(0).isNull()); // image 7: any other node
  EXPECT_EQ(Texts(item), (QStringList{"Nummer", "Berichte", "Liste"}));
  EXPECT_EQ(SettingsObjectOf(item), tree.Destination());
}

TEST(SettingsViews, TabsShowTheVisibleDestinationsOfTheRootOrTheNodeItself) {
  TViewTree tree;
  // A destination without content, which gets no tab.
  QXSettingsCreate<TMemoryDestination>(tree.Root.get(), QStringLiteral("Leer"), TBuildNode{});
  QXSettingsCreate<TMemoryDestination>(tree.Root.get(), QStringLiteral("Zweite"),
                                       [](TCustomQXSettings *n) { AddInteger(n, "N", 0); });
  QTabBar tabs;
  AssignSettingsToTabs(tree.Root.get(), &tabs);
  ASSERT_EQ(tabs.count(), 2);
  EXPECT_EQ(tabs.tabText(0), "Memory");
  EXPECT_EQ(tabs.tabText(1), "Zweite");
  EXPECT_EQ(tabs.currentIndex(), 0);
  // Tab numbers and child numbers differ: the children are Memory, Leer and Zweite, and as Leer is
  // skipped, tab 1 stands for child 2.
  EXPECT_EQ(SettingsObjectOf(&tabs, 1), tree.Root->SubSettings()->Items(2));

  // Number and the hidden value are properties, not children, so child 0 is the group "Berichte".
  auto *group = tree.Destination()->SubSettings()->Items(0);
  // A node that is not the root gets a single tab for itself, and the two earlier tabs are gone.
  AssignSettingsToTabs(group, &tabs);
  ASSERT_EQ(tabs.count(), 1);
  EXPECT_EQ(tabs.tabText(0), "Berichte");
  // Follows the same rule as the tabs: Leer is missing here too, so Zweite comes second.
  const auto strings = SettingsStrings(tree.Root.get());
  ASSERT_EQ(strings.size(), 2);
  EXPECT_EQ(strings[1].first, "Zweite");
}

} // namespace
