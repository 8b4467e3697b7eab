// Property lists (entries renumber, the count loads first, saving rewrites the
// entries and removes the surplus) and the change notifier.
#include "SettingsFixtures.h"
#include "library/settings/QXSettingsList.h"
#include "library/settings/QXSettingsNotifier.h"
#include "library/settings/QXSettingsServices.h"
#include "tests/support/FakeDialogService.h"

#include <gtest/gtest.h>

using namespace qxtest;

namespace {

// The section the list node "Printers" uses below the root's "Settings". An entry adds its index,
// so the third entry lies in "Settings\Printers\2".
const QString ListPath = QStringLiteral("Settings\\Printers");

// An entry that holds a single string property. Printer() casts Item() without a check, which is
// valid because CreateProperties adds nothing but that TQXSPString.
class TPrinterEntry : public TAbstractQXSettingsSimplePropertyListItem {
public:
  using TAbstractQXSettingsSimplePropertyListItem::TAbstractQXSettingsSimplePropertyListItem;
  TQXSPString *Printer() const { return static_cast<TQXSPString *>(Item()); }

protected:
  // "neu" is the default, so an entry that shows it has been created fresh or reset, not filled or
  // loaded.
  void CreateProperties() override { AddString(this, "Printer", "neu"); }
};

struct TListTree {
  TMemoryDestination *Dest = nullptr;
  TQXSettingsPropertyList *List = nullptr;
  // Must stay below Dest and List. Members initialize in declaration order, and this initializer
  // sets both pointers; declared first, its results would be overwritten by their nullptr
  // initializers.
  std::unique_ptr<TTestSettings> Root = MemoryTree(
      [this](TCustomQXSettings *n) {
        List = QXSettingsCreate<TQXSettingsPropertyList>(n, "Printers", TResourceString{}, TResourceString{},
                                                         QXSettingsListItemClass<TPrinterEntry>());
      },
      &Dest);

  TQXSPString *Printer(int index) const {
    return static_cast<TPrinterEntry *>(List->Items(index))->Printer();
  }
  QStringList Names() const {
    QStringList names;
    for (int i = 0; i < List->Count(); ++i)
      names << List->Items(i)->Name();
    return names;
  }
  // Appends to what the list already holds, and gives each new entry a value other than the
  // default "neu" so that its moves can be followed.
  void Fill(const QStringList &printers) {
    for (const QString &printer : printers)
      static_cast<TPrinterEntry *>(List->AddItem())->Printer()->SetValue(printer);
  }
};

TEST(SettingsList, TheCountCreatesAndDeletesEntriesAtTheEnd) {
  TListTree tree;
  tree.Fill({"A", "B", "C"});
  TAbstractQXSettingsPropertyListItem *first = tree.List->Items(0);

  // Going from 3 to 1 drops "B" and "C". The remaining entry must be the same object, not a
  // rebuilt one, so pointers to it stay valid.
  tree.List->_Count()->SetValue(1);
  EXPECT_EQ(tree.Names(), QStringList{"0"});
  EXPECT_EQ(tree.List->Items(0), first);

  // Growing again creates new entries at the end: index 1 holds "neu", not the "B" that stood
  // there before.
  tree.List->_Count()->SetValue(3);
  EXPECT_EQ(tree.Names(), (QStringList{"0", "1", "2"}));
  EXPECT_EQ(tree.Printer(1)->Value(), "neu");
  EXPECT_EQ(tree.List->Items(2)->Caption(), "Eintrag 2");
  EXPECT_EQ(tree.Printer(2)->StorePath(), ListPath + "\\2");
}

TEST(SettingsList, DeletingAnEntryRenumbersTheRest) {
  TListTree tree;
  tree.Fill({"A", "B"});
  // "B" moves from index 1 to 0, and its name follows the index because the name is what the store
  // path is built from.
  tree.List->DeleteItem(0);
  EXPECT_EQ(tree.Names(), QStringList{"0"});
  EXPECT_EQ(tree.Printer(0)->Value(), "B");
  EXPECT_EQ(tree.List->Items(0)->Index(), 0);
}

TEST(SettingsList, LoadingReadsTheCountFirstThenTheEntries) {
  TListTree tree;
  // The values go straight into the store while the tree is still empty, so Load has to create two
  // entries from "Count" before it can read their printers.
  tree.Dest->Values()->WriteInteger(ListPath, "Count", 2);
  tree.Dest->Values()->WriteString(ListPath + "\\0", "Printer", "Laser");
  tree.Dest->Values()->WriteString(ListPath + "\\1", "Printer", "Bon");
  tree.Root->Load();
  ASSERT_EQ(tree.List->Count(), 2);
  EXPECT_EQ(tree.Printer(0)->Value(), "Laser");
  EXPECT_EQ(tree.Printer(1)->Value(), "Bon");
  // Creating entries and setting their values during a load must not count as a change by the
  // user.
  EXPECT_FALSE(tree.Root->Changed());
}

TEST(SettingsList, SavingRewritesEveryEntryAndRemovesWhatIsLeftOver) {
  TListTree tree;
  tree.Fill({"A", "B", "C"});
  tree.Root->Save();
  EXPECT_EQ(tree.Dest->Values()->Value(ListPath, "Count"), "3");

  // "B" and "C" now write to sections 0 and 1. Section 2 still holds the "C" of the first save and
  // would stay behind if saving did not remove it.
  tree.List->DeleteItem(0);
  tree.Root->Save();
  TMemoryStorage &store = *tree.Dest->Values();
  EXPECT_EQ(store.Value(ListPath, "Count"), "2");
  EXPECT_EQ(store.Value(ListPath + "\\0", "Printer"), "B");
  EXPECT_EQ(store.Value(ListPath + "\\1", "Printer"), "C");
  EXPECT_FALSE(store.SectionExists(ListPath + "\\2"));
}

TEST(SettingsList, AFailedSaveLeavesTheStoredEntriesInPlace) {
  auto dialogs = InstallFakeDialogService();
  TListTree tree;
  tree.Fill({"A", "B", "C"});
  tree.Root->Save();
  tree.List->DeleteItem(0);
  // Makes the store fail on the entries' value. The save then shows one box and ends with EAbort,
  // and the old entries must survive: "A" is not overwritten at 0, and "C" is not removed at 2.
  tree.Dest->Values()->FailingIdents.insert("Printer");
  EXPECT_THROW(tree.Root->Save(), EAbort);
  EXPECT_EQ(dialogs->Boxes.size(), 1u);
  tree.Dest->Values()->FailingIdents.clear();
  EXPECT_EQ(tree.Dest->Values()->Value(ListPath + "\\0", "Printer"), "A");
  EXPECT_EQ(tree.Dest->Values()->Value(ListPath + "\\2", "Printer"), "C");
}

TEST(SettingsList, ASurplusEntryThatCannotBeRemovedIsReportedAsTheRootsNotificationAsks) {
  struct TCase {
    TQXErrorNotification Notification;
    bool Aborts;
    size_t Boxes;
  };
  // Abort shows a box and throws, message-and-continue shows the box but finishes, and plain
  // continue finishes without a box.
  for (const TCase c :
       {TCase{nMessageAbort, true, 1}, TCase{nMessageContinue, false, 1}, TCase{nContinue, false, 0}}) {
    SCOPED_TRACE(int(c.Notification));
    auto dialogs = InstallFakeDialogService();
    TListTree tree;
    tree.Fill({"A", "B", "C"});
    tree.Root->Save();
    tree.List->DeleteItem(0);
    // After the deletion, section 2 is the surplus one, so the failure hits its removal and not
    // the writing of entries 0 and 1.
    tree.Dest->Values()->FailingSections.insert(ListPath + "\\2");
    tree.Root->SetErrorNotification(c.Notification);
    if (c.Aborts) {
      EXPECT_THROW(tree.Root->Save(), EAbort);
    } else {
      EXPECT_NO_THROW(tree.Root->Save());
    }
    ASSERT_EQ(dialogs->Boxes.size(), c.Boxes);
    if (c.Boxes) {
      EXPECT_EQ(dialogs->Boxes[0].Text, "Speicherfehler");
    }
    // Holds in the aborting case too: the remaining entries are written before the surplus is
    // removed, so "C" has already reached index 1.
    EXPECT_EQ(tree.Dest->Values()->Value(ListPath + "\\1", "Printer"), "C");
    // The setting must be unchanged after the save, even when Save was left by an exception.
    EXPECT_EQ(tree.Root->ErrorNotification(), c.Notification);
  }
}

// As if the list's section were erased before the entries are written.
TEST(SettingsList, AnEntryValueThatIsNoLongerWrittenDoesNotStayBehind) {
  TListTree tree;
  tree.Fill({"A", "B"});
  tree.Root->Save();
  EXPECT_EQ(tree.Dest->Values()->Value(ListPath + "\\1", "Printer"), "B");

  tree.Printer(1)->SetStoreDefaultValue(false);
  tree.Printer(1)->SetValue("neu");
  tree.Root->Save();
  EXPECT_EQ(tree.Dest->Values()->Value(ListPath + "\\1", "Printer"), "<none>");
  EXPECT_EQ(tree.Dest->Values()->Value(ListPath + "\\0", "Printer"), "A");
}

TEST(SettingsList, TheCountIsAlwaysWrittenAndNeverReset) {
  TListTree tree;
  tree.Fill({"A"});
  TQXSettingsPropertyListCount *count = tree.List->_Count();
  EXPECT_FALSE(count->IsDefault());
  EXPECT_TRUE(count->Hidden());
  // The reset reaches the entry's own value, "A" to "neu", but does not shrink the list. The
  // hidden count also leaves the list with a visible child, its entry.
  tree.Root->ResetToDefault();
  EXPECT_EQ(tree.List->Count(), 1);
  EXPECT_EQ(tree.Printer(0)->Value(), "neu");
  EXPECT_TRUE(tree.List->AnyChildVisible());
}

// --- notifier

class TRecordingListener : public IQXSettingsChangeListener {
public:
  // The log is kept by reference, so several listeners write into one list and the order of their
  // calls can be compared. It must outlive them.
  explicit TRecordingListener(QStringList &log, QString name) : m_Log(log), m_Name(std::move(name)) {}
  void EditStarted() override { m_Log << m_Name + ":started"; }
  void EditFinished() override { m_Log << m_Name + ":finished"; }
  void SettingsChanged(TAbstractQXSettings *Settings) override {
    m_Log << m_Name + ":changed " + Settings->Name();
  }
  void ShowSettings(TAbstractQXSettings *, bool) override {}

private:
  QStringList &m_Log;
  QString m_Name;
};

// Implements the edit interface alone, to show that the notifier takes such listeners next to
// those that also follow changes.
class TEditOnlyListener : public IQXSettingsEditListener {
public:
  explicit TEditOnlyListener(QStringList &log) : m_Log(log) {}
  void EditStarted() override { m_Log << "edit:started"; }
  void EditFinished() override { m_Log << "edit:finished"; }

private:
  QStringList &m_Log;
};

TEST(SettingsNotifier, ListenersKeepTheirIndexAndEmptyEntriesAreSkipped) {
  QStringList log;
  TRecordingListener first(log, "a"), third(log, "c");
  TEditOnlyListener second(log);
  EXPECT_EQ(SettingsNotifier(), nullptr); // no settings services
  TQXSettingsServices services;
  TQXSettingsNotifier *notifier = SettingsNotifier();
  ASSERT_EQ(notifier, &services.Notifier());
  EXPECT_EQ(notifier->AddListener(&first), 0);
  EXPECT_EQ(notifier->AddListener(&second), 1);
  EXPECT_EQ(notifier->AddListener(&third), 2);

  // Removing from the middle leaves an empty slot. The count stays 3 and "c" keeps index 2, which
  // it still needs for its own removal.
  notifier->RemoveListener(1);
  EXPECT_EQ(notifier->ListenerCount(), 3);
  notifier->NotifyEditStarted();
  // Building the tree while listeners are registered adds nothing to the log, as the expected four
  // lines show.
  TListTree tree;
  notifier->NotifyChanged(tree.List);
  EXPECT_EQ(log, (QStringList{"a:started", "c:started", "a:changed Printers", "c:changed Printers"}));

  // Removing the last listener also drops the empty slot before it, so the count falls from 3 to 1
  // and the next listener gets index 1 again.
  notifier->RemoveListener(2);
  EXPECT_EQ(notifier->ListenerCount(), 1);
  EXPECT_EQ(notifier->AddListener(&second), 1);
  log.clear();
  notifier->NotifyEditFinished();
  EXPECT_EQ(log, (QStringList{"a:finished", "edit:finished"}));
  EXPECT_EQ(SettingsNotifier(), notifier);
}

} // namespace
