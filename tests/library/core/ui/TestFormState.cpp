/*
 * Checks that a form's layout can be written to the registry and put back into a later form. A
 * typical test builds one TStateForm in an inner scope, changes its widgets, saves through a close
 * or SaveState and lets the scope destroy it. A second TStateForm then restores from the same key
 * while it is being constructed, because the constructor shows the form. Layout passes between the
 * two through that key under HKEY_CURRENT_USER. Further tests cover storage that is read-only,
 * damaged, absent or assigned by hand.
 */
#include "library/core/ui/QXForms.h"
#include "platform/registry/RegistryRootFile.h"
#include "tests/library/core/ui/UiTestSupport.h"
#include "tests/support/FakeDialogService.h"

#include <QComboBox>
#include <QHeaderView>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using qxtest::WaitUntil;

// A form with one child of every kind the form state keeps.
struct TStateForm {
  explicit TStateForm(bool withStorage = true) {
    Form.setObjectName("FMain");
    if (withStorage)
      new TQXRegIniFileEx(&Form, HKEY_CURRENT_USER, "\\Software\\Test\\Vorlan");
    // The state object is created before the widgets it keeps. That works because they are
    // restored when the form is first shown, not here.
    State = new TQXFormState(&Form);
    State->SetHandleCombo(true);
    State->SetHandleDBGrid(true);

    auto *layout = new QVBoxLayout(&Form);
    Tabs = new QTabWidget;
    Tabs->setObjectName("PCCards");
    for (const char *page : {"Karte", "Ladungen", "Berichte"})
      Tabs->addTab(new QWidget, page);
    layout->addWidget(Tabs);

    Splitter = new QSplitter;
    Splitter->setObjectName("SplitterMain");
    Tree = new QTreeView;
    Tree->setObjectName("TVCards");
    TreeModel.setHorizontalHeaderLabels({"Name", "Status", "Notiz"});
    Tree->setModel(&TreeModel);
    Splitter->addWidget(Tree);
    Grid = new QTableView;
    Grid->setObjectName("DBGActions");
    GridModel.setHorizontalHeaderLabels({"Datum", "Karte", "Betrag"});
    Grid->setModel(&GridModel);
    Splitter->addWidget(Grid);
    layout->addWidget(Splitter);

    Combo = new QComboBox;
    Combo->setObjectName("CBReader");
    Combo->addItems({"Omnikey", "USLB", "Keiner"});
    layout->addWidget(Combo);

    // These are the defaults a restore has to replace, so they are set before the show; set after
    // it, they would overwrite the restored sizes.
    Form.resize(700, 500);
    Splitter->setSizes({300, 400});
    Form.show();
  }

  // Owns the widgets below through Qt parenting, so their pointers are valid only as long as Form
  // lives.
  QWidget Form;
  TQXFormState *State;
  QTabWidget *Tabs;
  QSplitter *Splitter;
  QTreeView *Tree;
  QStandardItemModel TreeModel;
  QTableView *Grid;
  QStandardItemModel GridModel;
  QComboBox *Combo;
};

// Header texts from left to right as displayed: each visual position is mapped to its logical
// column first. Hidden columns are still counted, so a hidden "Karte" stays in the list.
QStringList VisualColumns(const QTableView *grid) {
  QStringList columns;
  for (int visual = 0; visual < grid->horizontalHeader()->count(); ++visual)
    columns << grid->model()
                   ->headerData(grid->horizontalHeader()->logicalIndex(visual), Qt::Horizontal)
                   .toString();
  return columns;
}

TEST(FormState, LayoutRoundTripsIntoAFreshWindow) {
  QRect geometry;
  int splitterPosition = 0;
  {
    TStateForm saved;
    saved.Form.setGeometry(40, 50, 720, 520);
    geometry = saved.Form.geometry();
    saved.Tabs->setCurrentIndex(2);
    saved.Splitter->setSizes({180, 520});
    // Read back instead of assuming 180, since the splitter may adjust requested sizes to the
    // space and minimum widths it has.
    splitterPosition = saved.Splitter->sizes().value(0);
    saved.Tree->header()->resizeSection(1, 77);
    // moveSection takes visual positions, while the two calls after it take logical columns.
    // Moving 2 to 0 gives the logical order 2, 0, 1 on screen, and column 0 is still "Datum".
    saved.Grid->horizontalHeader()->moveSection(2, 0); // Betrag first
    saved.Grid->setColumnWidth(0, 91);                 // Datum
    saved.Grid->setColumnHidden(1, true);              // Karte
    saved.Combo->setCurrentIndex(1);
    saved.Form.close(); // saves
  }
  TStateForm fresh; // restores when first shown
  EXPECT_EQ(fresh.Form.geometry(), geometry);
  EXPECT_EQ(fresh.Tabs->currentIndex(), 2);
  // Guards the next check: had the splitter stayed at the default 300, equality would prove
  // nothing.
  EXPECT_NE(splitterPosition, 300);
  EXPECT_EQ(fresh.Splitter->sizes().value(0), splitterPosition);
  EXPECT_EQ(fresh.Tree->header()->sectionSize(1), 77);
  EXPECT_EQ(VisualColumns(fresh.Grid), QStringList({"Betrag", "Datum", "Karte"}));
  EXPECT_EQ(fresh.Grid->columnWidth(0), 91);
  EXPECT_TRUE(fresh.Grid->isColumnHidden(1));
  EXPECT_EQ(fresh.Combo->currentText(), "USLB");
  EXPECT_FALSE(fresh.Form.isMinimized());
}

// A list made when its page is first shown, after the form's state was restored.
TEST(FormState, APartMadeAfterTheFormWasShownIsRestoredOnRequest) {
  // Adds the page after the constructor has shown the form, so the restore at first show cannot
  // reach its list. The model is a child of the list and dies with it.
  const auto addList = [](TStateForm &form) {
    auto *page = new QWidget;
    auto *list = new QTreeView(page);
    list->setObjectName("TVLate");
    auto *model = new QStandardItemModel(list);
    model->setHorizontalHeaderLabels({"Datum", "Text"});
    list->setModel(model);
    form.Tabs->addTab(page, "Später");
    return page;
  };
  {
    TStateForm saved;
    addList(saved)->findChild<QTreeView *>()->header()->resizeSection(0, 133);
    saved.Form.close(); // saves
  }
  TStateForm fresh;
  QWidget *page = addList(fresh);
  auto *list = page->findChild<QTreeView *>();
  // Shows that the default width differs from 133, so the final check can pass only through
  // RestorePartState.
  ASSERT_NE(list->header()->sectionSize(0), 133);
  fresh.State->RestorePartState(page);
  EXPECT_EQ(list->header()->sectionSize(0), 133);
}

TEST(FormState, AFormStillOpenWhenTheEventLoopEndsIsSaved) {
  {
    TStateForm saved;
    saved.Tabs->setCurrentIndex(1);
    // Queued so that it runs inside exec; an exit called before the loop starts would have no
    // effect. The form is never closed here, so the end of the loop has to trigger the save.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); }); // as Terminate does
    QApplication::exec();
  }
  TStateForm fresh;
  EXPECT_EQ(fresh.Tabs->currentIndex(), 1);
}

TEST(FormState, HiddenPageIsNotSelectedAndOptionsLimitWhatIsKept) {
  {
    TStateForm saved;
    saved.Tabs->setCurrentIndex(1);
    saved.Combo->setCurrentIndex(2);
    saved.State->SaveState();
  }
  TStateForm fresh;
  // The constructor has already restored page 1 and "Keiner". Both are set back to index 0 so that
  // the explicit RestoreState below has something to change.
  fresh.Tabs->setCurrentIndex(0);
  fresh.Tabs->setTabVisible(1, false);
  fresh.Combo->setCurrentIndex(0);
  fresh.State->SetHandleCombo(false);
  fresh.State->RestoreState();
  EXPECT_EQ(fresh.Tabs->currentIndex(), 0);
  EXPECT_EQ(fresh.Combo->currentText(), "Omnikey");

  fresh.State->SetHandleCombo(true);
  fresh.State->SetHandlePageControl(false);
  // With the page visible again, the switched-off page control option is the one reason left for
  // the index to stay 0.
  fresh.Tabs->setTabVisible(1, true);
  fresh.State->RestoreState();
  EXPECT_EQ(fresh.Tabs->currentIndex(), 0);
  EXPECT_EQ(fresh.Combo->currentText(), "Keiner");
}

TEST(FormState, FormSavedMinimisedIsMinimisedAfterRestore) {
  {
    TStateForm saved;
    saved.Form.showMinimized();
    ASSERT_TRUE(WaitUntil([&] { return saved.Form.isMinimized(); }));
    saved.State->SaveState();
  }
  int restored = 0;
  TStateForm fresh;
  // Attached after the first show, so the restore done there is not counted and exactly one call
  // is expected.
  fresh.State->OnRestoreState = [&](TQXFormState *) { ++restored; };
  fresh.Form.showNormal();
  fresh.State->RestoreState();
  EXPECT_EQ(restored, 1);
  EXPECT_FALSE(fresh.Form.isMinimized()); // not at once
  EXPECT_TRUE(WaitUntil([&] { return fresh.Form.isMinimized(); }));
}

TEST(FormState, AStorageThatRefusesWritesDoesNotKeepTheFormOpen) {
  TStateForm form;
  SetRegistryRootReadOnly(HKEY_CURRENT_USER, true);
  // Lifts the write lock on every way out of the test, so later tests can save again.
  const auto writable = qScopeGuard([] { SetRegistryRootReadOnly(HKEY_CURRENT_USER, false); });
  EXPECT_TRUE(form.Form.close());
  EXPECT_FALSE(form.Form.isVisible());
  EXPECT_NO_THROW(TQXRegIniFileEx(nullptr, HKEY_CURRENT_USER, "\\Software\\Test\\Neu")); // cannot be created
}

TEST(FormState, AValueOfTheWrongTypeIsSkippedAndTheRestRestored) {
  {
    TStateForm saved;
    saved.Tabs->setCurrentIndex(2);
    saved.Form.close();
  }
  TRegistry registry; // the current user's root
  // The false means the key is not created if absent, so this also proves that closing saved under
  // a subkey named after the form.
  ASSERT_TRUE(registry.OpenKey("\\Software\\Test\\Vorlan\\FMain", false));
  registry.WriteBinaryData("Width", QByteArray("\x01\x02", 2));
  TStateForm fresh; // a damaged geometry must not keep the form from showing
  EXPECT_TRUE(fresh.Form.isVisible());
  EXPECT_EQ(fresh.Tabs->currentIndex(), 2);
}

TEST(FormState, WithoutStorageTheFirstShowReportsIt) {
  // Must be in place before the form is built, because the constructor's show already raises the
  // message.
  auto dialogs = qxtest::InstallFakeDialogService();
  TStateForm form(false);
  ASSERT_EQ(dialogs->Boxes.size(), 1u);
  EXPECT_EQ(
      dialogs->Boxes[0].Text,
      "Kann Fensterstatus nicht wiederherstellen, keine TQXRegIniFileEx-Komponente auf FMain definiert!");
  EXPECT_EQ(dialogs->Boxes[0].Type, mtError);
  form.Form.hide();
  form.Form.show();
  EXPECT_EQ(dialogs->Boxes.size(), 1u); // once
  form.State->SaveState();              // nothing to write to, no failure
}

TEST(FormState, StorageIsFoundOnAnotherFormAndCanBeSetOrCleared) {
  QWidget storageForm;
  auto *storage = new TQXRegIniFileEx(&storageForm, HKEY_CURRENT_USER, "\\Software\\Test\\Vorlan");
  storageForm.show();
  TStateForm form(false);
  // The form has no storage of its own, so this one was found on storageForm.
  EXPECT_EQ(form.State->RegIniFile(), storage);
  EXPECT_TRUE(form.State->AutoSetRegIniFile());

  // Declared after form and therefore destroyed before it. Clearing it from the state below keeps
  // form from holding a dangling pointer.
  TQXRegIniFileEx own(nullptr, HKEY_CURRENT_USER, "\\Software\\Test\\Andere");
  form.State->SetRegIniFile(&own);
  EXPECT_FALSE(form.State->AutoSetRegIniFile());
  form.State->SetAutoSetRegIniFile(true); // clears the one set
  // Null although storageForm still has a storage: switching to automatic drops the assigned one
  // without searching again at once.
  EXPECT_EQ(form.State->RegIniFile(), nullptr);
  form.State->SetRegIniFile(nullptr);
  EXPECT_TRUE(form.State->AutoSetRegIniFile());
}

} // namespace
