// The settings editor: editor frames of every property kind, edit-mode
// locking, bold changed items, the list actions and both dialogs.
#include "library/settings/QXSettingsList.h"
#include "library/settings/QXSettingsServices.h"
#include "library/settings/ui/QXSettingsEditor.h"
#include "library/settings/ui/QXSettingsImages.h"
#include "library/settings/ui/QXSettingsViews.h"
#include "tests/library/settings/SettingsFixtures.h"
#include "tests/support/FakeDialogService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QTranslator>
#include <QTreeWidget>

#include "library/core/ui/QXNumEdit.h"

#include <gtest/gtest.h>

using namespace qxtest;

namespace {

// The tests compare these German texts literally. STextFilter alone has a context, because the
// test translator has to recognise it by context and text together.
const TResourceString SNumber{nullptr, "Nummer"};
const TResourceString SNumberHint{nullptr, "Eine ganze Zahl"};
const TResourceString SName{nullptr, "Name"};
const TResourceString SFolder{nullptr, "Ordner"};
const TResourceString SFile{nullptr, "Datei"};
const TResourceString SKey{nullptr, "Schlüssel"};
const TResourceString SList{nullptr, "Liste"};
const TResourceString SOther{nullptr, "Andere"};
const TResourceString STextFilter{"TestSettingsEditor", "Texte (*.txt)|*.txt"};

// An entry with exactly one property. The list test depends on that: selecting such an entry shows
// the text frame of its one property at once, and Item() gives that property.
class TEntry : public TAbstractQXSettingsSimplePropertyListItem {
public:
  using TAbstractQXSettingsSimplePropertyListItem::TAbstractQXSettingsSimplePropertyListItem;

protected:
  void CreateProperties() override { AddString(this, "Name", "neu"); }
};

// A property whose editor frame class nobody registered.
class TUnframed : public TQXSPString {
public:
  using TQXSPString::TQXSPString;
  QString DefaultEditFrameClass() const override { return QStringLiteral("TUnknownEditFrame"); }
};

// Stands in for the system's file and folder dialogs: it notes what was asked and replies with
// Answer at once, so no real dialog blocks the test.
class TFakeFileDialogs : public IQXSettingsFileDialogs {
public:
  // One reply for both kinds of dialog. Left empty it acts like a cancelled dialog: both methods
  // return false.
  QString Answer;
  std::vector<TQXFileNameRequest> FileRequests;
  QStringList FolderRequests;
  bool SelectFolder(QWidget *, QString &folder) override {
    // Recorded before the next line overwrites the parameter, so the list holds the start folder
    // that the frame passed in and not the reply.
    FolderRequests << folder;
    folder = Answer;
    return !Answer.isEmpty();
  }
  bool SelectFileName(QWidget *, const TQXFileNameRequest &request, QString &fileName) override {
    FileRequests.push_back(request);
    fileName = Answer;
    return !Answer.isEmpty();
  }
};

// A memory destination with a number, a name, a binary key, a folder, a file
// name and a list of names; a second destination "Andere" with one number.
struct TEditorTree {
  // Declared above Root, because the initializer of Root already uses the path as the value of
  // Folder; the directory therefore also outlives the tree.
  QTemporaryDir Dir;
  // Raw pointers into the tree that Root holds; nothing here deletes them. They have to stay above
  // Root: members are initialized in order of declaration, so a nullptr initializer further down
  // would wipe out a pointer the build function has just set.
  TMemoryDestination *Memory = nullptr;
  TQXSPInteger *Number = nullptr;
  TQXSPString *Name = nullptr;
  TQXSPBinaryString *Key = nullptr;
  TQXSPFolder *Folder = nullptr;
  TQXSPFileName *File = nullptr;
  TQXSettingsPropertyList *List = nullptr;
  TQXSPInteger *OtherNumber = nullptr;
  std::unique_ptr<TTestSettings> Root = QXCreate<TTestSettings>([this](TTestSettings *root) {
    Memory =
        QXSettingsCreate<TMemoryDestination>(root, QStringLiteral("Memory"), [this](TCustomQXSettings *n) {
          Number = QXSettingsCreate<TQXSPInteger>(n, "Number", SNumber, SNumberHint, 5);
          // The numeric edit takes its upper bound from here; the frame test expects it as
          // Currency::FromUnits(1000).
          Number->SetMax(1000);
          Name = QXSettingsCreate<TQXSPString>(n, "Name", SName, TResourceString{}, "Anna");
          // Two bytes, shown in the text frame as two hex digits each: "0AFF".
          Key = QXSettingsCreate<TQXSPBinaryString>(n, "Key", SKey, TResourceString{},
                                                    QByteArray("\x0a\xff", 2));
          // Made visible because the tests look for this item in the tree. The test of the single
          // property dialog hides it again.
          Key->SetHidden(false);
          Folder =
              QXSettingsCreate<TQXSPFolder>(n, "Folder", SFolder, TResourceString{}, Dir.path(), true, false);
          // Load() runs while the tree is built, so the text passed here is in the language of
          // that moment. The translator test installs its language only afterwards and still
          // expects the translated filter.
          File = QXSettingsCreate<TQXSPFileName>(n, "File", SFile, TResourceString{}, QString(), false,
                                                 STextFilter.Load(), ".txt", true);
          List = QXSettingsCreate<TQXSettingsPropertyList>(n, "List", SList, TResourceString{},
                                                           QXSettingsListItemClass<TEntry>());
        });
    // Has a property named "Number" just like the first destination, but with its own caption, so
    // a test can tell which destination the tree shows.
    QXSettingsCreate<TMemoryDestination>(root, QStringLiteral("Andere"), [this](TCustomQXSettings *n) {
      OtherNumber = QXSettingsCreate<TQXSPInteger>(n, "Number", SOther, TResourceString{}, 1);
    });
  });
};

class SettingsEditor : public ::testing::Test {
protected:
  // The editor opens through the settings services.
  TQXSettingsServices services;

  // Registers the editor frames and puts the fake dialog service in place, so a message box lands
  // in Dialogs->Boxes instead of waiting for a user.
  void SetUp() override {
    RegisterQXSettingsEditor();
    Dialogs = InstallFakeDialogService();
  }
  // Undoes the hooks, which are set through free functions and would otherwise reach into the next
  // test. The file dialogs are reset even if the test never set any.
  void TearDown() override {
    FinalizeQXSettingsEditor();
    SetSettingsFileDialogs(nullptr);
    SetDialogService(nullptr);
  }

  // Asked for anew on each use. The form is there before the dialog opens, as the timers need it
  // as their context, and still after it has closed.
  TQXSettingsEditorForm *Form() const { return SettingsEditorForm(); }
  TFQXSettingsFrame *Frame() const { return Form()->FrmSettings1; }
  QTreeWidget *Tree() const { return Frame()->TVSettings; }

  // Runs `whileShown` once the editor shows, then closes it with `result`.
  TModalResult EditTree(TAbstractQXSettings *node, const std::function<void()> &whileShown,
                        int result = QDialog::Accepted) {
    // Has to be set up before Edit(), which blocks: the timer fires only in the event loop of the
    // open dialog. Capturing by reference works because Edit() returns only after done(). An
    // ASSERT that fails in whileShown leaves just that function, so done() still runs and the
    // dialog does not hang.
    QTimer::singleShot(0, Form(), [&] {
      whileShown();
      Form()->done(result);
    });
    return node->Edit();
  }

  // Selects the object's tree item; the editor frame that shows it.
  template <class Frame = TCustomQXSettingsPropertyEditFrame> Frame *Select(const TObject *object) const {
    // The template parameter hides the method of the same name, hence this->Frame(). EXPECT is
    // used since ASSERT cannot stand in a function that returns a value.
    QTreeWidgetItem *item = this->Frame()->FindItem(object);
    EXPECT_NE(item, nullptr);
    // Changing the current item switches the property frame at once, so the frame can be read
    // right below. The cast gives null if the property is shown in a frame of another type or in
    // none, which the callers check for.
    Tree()->setCurrentItem(item);
    return dynamic_cast<Frame *>(
        this->Frame()->FrmQXSettingsProperty1->FrmQXSettingsPropertyEdit1->CurrentFrame());
  }

  // Boxes keeps the message boxes in the order they came up; Answers holds the replies a test
  // prepares.
  std::shared_ptr<TFakeDialogService> Dialogs;
};

// Captions of the direct children in tree order; deeper levels are left out.
QStringList ChildTexts(const QTreeWidgetItem *item) {
  QStringList texts;
  for (int i = 0; i < item->childCount(); ++i)
    texts << item->child(i)->text(0);
  return texts;
}

TEST_F(SettingsEditor, TheDialogShowsOneTabPerDestinationAndTheTreeOfTheFirst) {
  TEditorTree tree;
  EXPECT_EQ(
      EditTree(tree.Root.get(),
               [&] {
                 EXPECT_EQ(Form()->windowTitle(), "Einstellungen");
                 ASSERT_EQ(Form()->TCSubSettings->count(), 2);
                 EXPECT_EQ(Form()->TCSubSettings->tabText(1), "Andere");
                 EXPECT_EQ(Frame()->GBSettings->title(), "Memory");
                 QStringList top;
                 for (int i = 0; i < Tree()->topLevelItemCount(); ++i)
                   top << Tree()->topLevelItem(i)->text(0);
                 // The properties come in the order of their creation. The list, a node of its
                 // own, follows them.
                 EXPECT_EQ(top, (QStringList{"Nummer", "Name", "Schlüssel", "Ordner", "Datei", "Liste"}));
                 // no registry destination: no save-as-default box
                 EXPECT_TRUE(Frame()->CBSaveAsDefault->isHidden());

                 Form()->TCSubSettings->setCurrentIndex(1);
                 EXPECT_EQ(Frame()->GBSettings->title(), "Andere");
                 EXPECT_EQ(Tree()->topLevelItem(0)->text(0), "Andere");

                 // Called without a template argument, so any editor frame is accepted and the
                 // class name below tells which one came up.
                 auto *numeric = Select(tree.OtherNumber);
                 ASSERT_NE(numeric, nullptr);
                 EXPECT_EQ(numeric->ClassName(), "TQXSPNumericEditFrame");
               }),
      mrOk);
  // The form outlives the dialog but the tree ends with this test, so after closing the form must
  // hold neither the node nor its tabs.
  EXPECT_EQ(Form()->Node(), nullptr);
  EXPECT_EQ(Form()->TCSubSettings->count(), 0);
}

TEST_F(SettingsEditor, EachPropertyKindIsEditedInItsFrame) {
  TEditorTree tree;
  QTemporaryDir other;
  // Kept outside the lambda so the test can change Answer and read the requests while the editor
  // uses the same object.
  auto files = std::make_shared<TFakeFileDialogs>();
  SetSettingsFileDialogs(files);
  EditTree(tree.Root.get(), [&] {
    auto *numeric = Select<TQXSPNumericEditFrame>(tree.Number);
    ASSERT_NE(numeric, nullptr);
    EXPECT_TRUE(numeric->NEValue->IntegersOnly());
    EXPECT_EQ(numeric->NEValue->MaxValue(), Currency::FromUnits(1000));
    EXPECT_EQ(numeric->NEValue->Value(), Currency::FromUnits(5));
    // The pattern for each kind: AEdit unlocks the frame, the edit is changed, AEditApply writes
    // to the property. The store gets the values only when the dialog closes with OK.
    numeric->AEdit->trigger();
    numeric->NEValue->SetValue(Currency::FromUnits(42));
    numeric->AEditApply->trigger();
    EXPECT_EQ(tree.Number->Value(), 42);

    auto *text = Select<TQXSPTextEditFrame>(tree.Name);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->MValue->toPlainText(), "Anna");
    // Set while the frame already shows "Anna" but before editing starts, so the limit must still
    // take effect on a frame that is already up.
    tree.Name->SetMaxLength(5);
    text->AEdit->trigger();
    // returns are not taken, the length is limited
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Sent straight to the widget, which needs no keyboard focus and is handled before the call
    // returns.
    QCoreApplication::sendEvent(text->MValue, &enter);
    EXPECT_EQ(text->MValue->toPlainText(), "Anna");
    // Eleven characters against a limit of five: "Berta-Maria" is cut to "Berta".
    text->MValue->setPlainText("Berta-Maria");
    EXPECT_EQ(text->MValue->toPlainText(), "Berta");
    text->AEditApply->trigger();
    EXPECT_EQ(tree.Name->Value(), "Berta");

    auto *binary = Select<TQXSPTextEditFrame>(tree.Key);
    EXPECT_EQ(binary->MValue->toPlainText(), "0AFF");
    binary->AEdit->trigger();
    // Read back as hex pairs: "01FE" becomes the bytes 0x01 and 0xFE.
    binary->MValue->setPlainText("01FE");
    binary->AEditApply->trigger();
    EXPECT_EQ(tree.Key->Bytes(), QByteArray("\x01\xfe", 2));

    auto *folder = Select<TQXSPFolderEditFrame>(tree.Folder);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->BEValue->text(), tree.Dir.path());
    folder->AEdit->trigger();
    // The temporary directory is new and empty, so this subfolder cannot exist.
    folder->BEValue->setText(other.path() + "/fehlt");
    folder->AEditApply->trigger();
    // a folder that does not exist is not taken; the old value shows again
    EXPECT_EQ(tree.Folder->Value(), tree.Dir.path());
    EXPECT_EQ(folder->BEValue->text(), tree.Dir.path());
    folder->AEdit->trigger();
    files->Answer = other.path();
    folder->BEValueButton->trigger();
    // Comparing the whole list shows two things: the dialog was asked once, and it started from
    // the folder in the edit.
    EXPECT_EQ(files->FolderRequests, QStringList{tree.Dir.path()});
    folder->AEditApply->trigger();
    EXPECT_EQ(tree.Folder->Value(), other.path());

    auto *file = Select<TQXSPFileNameEditFrame>(tree.File);
    ASSERT_NE(file, nullptr);
    file->AEdit->trigger();
    // No such file is ever created. Unlike the folder above, a file name is taken without the file
    // being there.
    files->Answer = other.filePath("liste.txt");
    file->BEValueButton->trigger();
    // ASSERT, because the lines below index the first request.
    ASSERT_EQ(files->FileRequests.size(), 1u);
    EXPECT_EQ(files->FileRequests[0].Filter, "Texte (*.txt)|*.txt");
    EXPECT_EQ(files->FileRequests[0].DefaultExt, ".txt");
    EXPECT_TRUE(files->FileRequests[0].SaveDialog);
    EXPECT_EQ(file->BEValue->text(), other.filePath("liste.txt"));
    file->AEditApply->trigger();
    EXPECT_EQ(tree.File->Value(), other.filePath("liste.txt"));
  });
  // OK saved every value
  EXPECT_EQ(tree.Memory->Values()->Value("Settings", "Number"), "42");
  EXPECT_EQ(tree.Memory->Values()->Value("Settings", "Name"), "Berta");
  EXPECT_EQ(tree.Memory->Values()->Value("Settings", "Folder"), other.path());
}

// The settings are made before the language is chosen: a file filter made
// from a resource string is asked for in the language of the moment.
TEST_F(SettingsEditor, AFileFilterIsAskedForInTheLanguageOfNow) {
  // Translates only the file filter, from "Texte (*.txt)|*.txt" to "Text files (*.txt)|*.txt".
  class TEnglish : public QTranslator {
  public:
    // A QTranslator that has loaded no file reports itself as empty, and Qt takes that to mean it
    // has nothing to offer.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override {
      // Both sides are compared by content, not by pointer. The null string for any other text
      // tells Qt to look further, so the rest of the editor stays German.
      return QByteArray(context) == STextFilter.Context && QByteArray(source) == STextFilter.Text
                 ? QStringLiteral("Text files (*.txt)|*.txt")
                 : QString();
    }
  };
  TEditorTree tree;
  TEnglish english;
  // Must come after the tree is built; installed earlier, the filter would be English from the
  // start and the test would prove nothing.
  QCoreApplication::installTranslator(&english);
  auto files = std::make_shared<TFakeFileDialogs>();
  SetSettingsFileDialogs(files);
  EditTree(tree.Root.get(), [&] {
    auto *file = Select<TQXSPFileNameEditFrame>(tree.File);
    ASSERT_NE(file, nullptr);
    file->AEdit->trigger();
    // Answer is empty, so the fake acts as if cancelled. The request is recorded all the same, and
    // it is all this test needs.
    file->BEValueButton->trigger();
    ASSERT_EQ(files->FileRequests.size(), 1u);
    EXPECT_EQ(files->FileRequests[0].Filter.toStdString(), "Text files (*.txt)|*.txt");
  });
  // The other tests compare German texts.
  QCoreApplication::removeTranslator(&english);
}

TEST_F(SettingsEditor, EditingLocksEverythingElseUntilApplyOrCancel) {
  TEditorTree tree;
  // a second frame, as a second dialog would hold it
  TQXSPFrame second;
  // Shown outside the form, so it can prove that an edit in one frame also blocks editing in
  // frames elsewhere.
  second.ShowProperty(tree.OtherNumber, true);
  auto *secondFrame =
      dynamic_cast<TCustomQXSettingsPropertyEditFrame *>(second.FrmQXSettingsPropertyEdit1->CurrentFrame());
  ASSERT_NE(secondFrame, nullptr);
  EXPECT_TRUE(secondFrame->AEdit->isEnabled());

  EditTree(
      tree.Root.get(),
      [&] {
        auto *numeric = Select<TQXSPNumericEditFrame>(tree.Number);
        ASSERT_NE(numeric, nullptr);
        // Before editing the value can be seen but not changed: the container is disabled and only
        // AEdit is on offer.
        EXPECT_FALSE(numeric->PEditFrameContainer->isEnabled());
        EXPECT_TRUE(numeric->AEditApply->isVisible() == false && numeric->AEdit->isEnabled());
        numeric->AEdit->trigger();

        EXPECT_TRUE(numeric->Editing());
        EXPECT_TRUE(numeric->PEditFrameContainer->isEnabled());
        EXPECT_FALSE(numeric->AEdit->isVisible());
        EXPECT_TRUE(numeric->AEditApply->isVisible());
        // Starting an edit has disabled AEdit in the unrelated frame too, so two properties are
        // never edited at once.
        EXPECT_FALSE(secondFrame->AEdit->isEnabled());
        EXPECT_FALSE(Tree()->isEnabled());
        EXPECT_FALSE(Frame()->CBSaveAsDefault->isEnabled());
        EXPECT_FALSE(Form()->TCSubSettings->isEnabled());
        EXPECT_FALSE(Form()->DB->isEnabled());
        EXPECT_FALSE(Frame()->FrmQXSettingsProperty1->TTop->isEnabled());
        // neither the tab nor Escape takes the dialog away from the edit
        Form()->TCSubSettings->setCurrentIndex(1);
        // Disabling the tab bar stops the user but not a call to setCurrentIndex(), so the form
        // itself has to go back to tab 0.
        EXPECT_EQ(Form()->TCSubSettings->currentIndex(), 0);
        EXPECT_EQ(Frame()->GBSettings->title(), "Memory");
        // QDialog calls reject() on Escape. While an edit is open the form must ignore it and stay
        // visible.
        Form()->reject();
        EXPECT_TRUE(Form()->isVisible());

        numeric->NEValue->SetValue(Currency::FromUnits(99));
        // 99 was only in the edit: the property still holds 5, and the edit shows 5 again.
        numeric->AEditCancel->trigger();
        EXPECT_FALSE(numeric->Editing());
        EXPECT_EQ(tree.Number->Value(), 5);
        EXPECT_EQ(numeric->NEValue->Value(), Currency::FromUnits(5));
        // Cancelling releases everything that was locked above, including the frame outside the
        // form.
        EXPECT_TRUE(secondFrame->AEdit->isEnabled());
        EXPECT_TRUE(Tree()->isEnabled());
        EXPECT_TRUE(Frame()->CBSaveAsDefault->isEnabled());
        EXPECT_TRUE(Form()->TCSubSettings->isEnabled());
        EXPECT_TRUE(Form()->DB->isEnabled());
      },
      QDialog::Rejected);
}

TEST_F(SettingsEditor, CancelReloadsTheStoredValuesAndOkSavesThem) {
  TEditorTree tree;
  // Goes through the frame like a user would. The last check shows that Apply changes the property
  // itself while the dialog is still open.
  auto setNumber = [&](int value) {
    auto *numeric = Select<TQXSPNumericEditFrame>(tree.Number);
    ASSERT_NE(numeric, nullptr);
    numeric->AEdit->trigger();
    numeric->NEValue->SetValue(Currency::FromUnits(value));
    numeric->AEditApply->trigger();
    EXPECT_EQ(tree.Number->Value(), value);
  };
  // Apply had already set the property to 7, so Cancel has to bring 5 back from the store and not
  // just skip the saving.
  EXPECT_EQ(EditTree(
                tree.Root.get(), [&] { setNumber(7); }, QDialog::Rejected),
            mrCancel);
  EXPECT_EQ(tree.Number->Value(), 5);
  EXPECT_EQ(tree.Memory->Values()->Value("Settings", "Number"), "5");

  EXPECT_EQ(EditTree(tree.Root.get(), [&] { setNumber(8); }), mrOk);
  EXPECT_EQ(tree.Memory->Values()->Value("Settings", "Number"), "8");
  // Opening the editor again must show the saved 8 and nothing left over from the sessions before.
  EditTree(tree.Root.get(), [&] {
    EXPECT_EQ(Select<TQXSPNumericEditFrame>(tree.Number)->NEValue->Value(), Currency::FromUnits(8));
  });
}

// The property does not check its range: the editor is its only guard.
TEST_F(SettingsEditor, ANumberOutsideTheRangeIsRefusedWithTheRangeAndNothingStored) {
  TEditorTree tree;
  tree.Number->SetMin(1);
  tree.Number->SetMax(65535);
  EditTree(tree.Root.get(), [&] {
    auto *numeric = Select<TQXSPNumericEditFrame>(tree.Number);
    ASSERT_NE(numeric, nullptr);
    numeric->AEdit->trigger();
    // Below the range as typed (the edit lets it in: more digits could
    // bring it in); above it as a stored value outside the range shows.
    const struct {
      // Only names the case in the failure output, through SCOPED_TRACE.
      const char *Name;
      // insert() goes in as typed text, while SetValue() sets the number directly and so can hold
      // 65536, one above the maximum.
      std::function<void()> Enter;
    } cases[] = {{"typed below", [&] { numeric->NEValue->insert("0"); }},
                 {"held above", [&] { numeric->NEValue->SetValue(Currency::FromUnits(65536)); }}};
    for (const auto &c : cases) {
      SCOPED_TRACE(c.Name);
      // Emptied on each pass, so that exactly one new box is expected per case.
      Dialogs->Boxes.clear();
      // Otherwise the inserted digit would join the digits already there: a "0" after the 5 gives
      // 50, which is in range and would be accepted.
      numeric->NEValue->clear();
      c.Enter();
      numeric->AEditApply->trigger();
      EXPECT_EQ(tree.Number->Value(), 5);
      ASSERT_EQ(Dialogs->Boxes.size(), 1u);
      EXPECT_EQ(Dialogs->Boxes[0].Text, "Der Wert muss zwischen 1 und 65535 liegen.");
      EXPECT_EQ(Dialogs->Boxes[0].Type, mtWarning);
      // Still editing, so that the operator corrects the value.
      EXPECT_TRUE(numeric->Editing());
    }
    Dialogs->Boxes.clear();
    numeric->NEValue->clear();
    // The upper bound itself is valid: 65535 is stored, editing ends and no box appears.
    numeric->NEValue->insert("65535");
    numeric->AEditApply->trigger();
    EXPECT_FALSE(numeric->Editing());
    EXPECT_EQ(tree.Number->Value(), 65535);
    EXPECT_TRUE(Dialogs->Boxes.empty());
  });
}

TEST_F(SettingsEditor, AnItemIsBoldExactlyWhileItsObjectReportsChanged) {
  TEditorTree tree;
  EditTree(tree.Root.get(), [&] {
    // the editor saved the fresh tree: nothing is changed
    QTreeWidgetItem *number = Frame()->FindItem(tree.Number);
    QTreeWidgetItem *name = Frame()->FindItem(tree.Name);
    // Asks the delegate for the font it would draw with instead of looking at pixels. It makes a
    // new delegate per call, so the answer can only come from the state of the item's object.
    auto isBold = [&](QTreeWidgetItem *item) {
      QStyleOptionViewItem option;
      // initStyleOption() is protected in the delegate; the using declaration makes it callable
      // here.
      struct TOpen : TQXSettingsChangedDelegate {
        using TQXSettingsChangedDelegate::initStyleOption;
        using TQXSettingsChangedDelegate::TQXSettingsChangedDelegate;
      } delegate(Tree());
      delegate.initStyleOption(&option, Tree()->indexFromItem(item));
      return option.font.bold();
    };
    EXPECT_FALSE(isBold(number));
    EXPECT_FALSE(isBold(name));

    auto *numeric = Select<TQXSPNumericEditFrame>(tree.Number);
    numeric->AEdit->trigger();
    numeric->NEValue->SetValue(Currency::FromUnits(6));
    numeric->AEditApply->trigger();
    EXPECT_TRUE(isBold(number));
    // The change belongs to one property, so its neighbour stays plain.
    EXPECT_FALSE(isBold(name));

    // Saving straight on the destination, past the editor, also clears the changed state, and the
    // item follows without being selected or rebuilt.
    tree.Memory->Save();
    EXPECT_FALSE(isBold(number));
  });
}

TEST_F(SettingsEditor, TheTreeHintIsTheHintOfTheItemUnderTheMouse) {
  TEditorTree tree;
  EditTree(tree.Root.get(), [&] {
    QWidget *viewport = Tree()->viewport();
    // A tooltip event for an item view goes to its viewport, in viewport coordinates.
    // visualItemRect() gives the same coordinates, so its centre can be passed on as it is.
    auto hover = [&](const QPoint &pos) {
      QHelpEvent event(QEvent::ToolTip, pos, viewport->mapToGlobal(pos));
      QCoreApplication::sendEvent(viewport, &event);
    };
    // a hidden tip fades out first
    auto hidden = [] {
      QElapsedTimer fading;
      fading.start();
      // Lets events run so that the fading can finish, for two seconds at most; after that the tip
      // counts as still visible and the check fails.
      while (QToolTip::isVisible() && fading.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      return !QToolTip::isVisible();
    };
    hover(Tree()->visualItemRect(Frame()->FindItem(tree.Number)).center());
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "Eine ganze Zahl");
    // no hint over an item without one, nor below the items
    hover(Tree()->visualItemRect(Frame()->FindItem(tree.Name)).center());
    EXPECT_TRUE(hidden());
    // Brings a tip up again first. Without it nothing would be showing and the next check would
    // pass whatever the hover does.
    hover(Tree()->visualItemRect(Frame()->FindItem(tree.Number)).center());
    // A point near the lower edge of the viewport, where no item lies.
    hover(QPoint(5, viewport->height() - 5));
    EXPECT_TRUE(hidden());
  });
}

TEST_F(SettingsEditor, TheListActionsAddCopyAndDeleteEntries) {
  TEditorTree tree;
  EditTree(tree.Root.get(), [&] {
    QTreeWidgetItem *listItem = Frame()->FindItem(tree.List);
    Tree()->setCurrentItem(listItem);
    TQXSPFrame *property = Frame()->FrmQXSettingsProperty1;
    EXPECT_EQ(property->GBSettingsProperty->title(), "Liste");
    EXPECT_TRUE(property->AAdd->isVisible() && property->AAdd->isEnabled());
    // The list itself can take entries but cannot be deleted.
    EXPECT_FALSE(property->ADelete->isVisible());

    property->AAdd->trigger();
    ASSERT_EQ(tree.List->Count(), 1);
    // Looked up again instead of using the old pointer, since changes to the list rebuild its tree
    // items.
    listItem = Frame()->FindItem(tree.List);
    EXPECT_EQ(ChildTexts(listItem), QStringList{"Eintrag 0"});
    // The new entry is selected at once, in the tree and in the property frame.
    EXPECT_EQ(SettingsObjectOf(Tree()->currentItem()), tree.List->Items(0));
    EXPECT_EQ(property->Settings(), tree.List->Items(0));
    // an entry of one property shows that property's frame and all three actions
    auto *text = dynamic_cast<TQXSPTextEditFrame *>(property->FrmQXSettingsPropertyEdit1->CurrentFrame());
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(property->ADelete->isVisible() && property->ACopy->isEnabled());

    text->AEdit->trigger();
    text->MValue->setPlainText("Kopie");
    text->AEditApply->trigger();
    // the apply rebuilt the list's item and shows the list
    EXPECT_EQ(property->Settings(), tree.List);
    // Applying moved the selection to the list, and ACopy works on the entry that is shown, so the
    // entry is selected again.
    Tree()->setCurrentItem(Frame()->FindItem(tree.List->Items(0)));
    property->ACopy->trigger();
    ASSERT_EQ(tree.List->Count(), 2);
    auto *copy = dynamic_cast<TAbstractQXSettingsSimplePropertyListItem *>(tree.List->Items(1));
    // The copy takes over the applied value "Kopie", not the default "neu" that a new entry starts
    // with.
    EXPECT_EQ(copy->Item()->Text(), "Kopie");
    EXPECT_EQ(ChildTexts(Frame()->FindItem(tree.List)), (QStringList{"Eintrag 0", "Eintrag 1"}));
    EXPECT_EQ(SettingsObjectOf(Tree()->currentItem()), copy);

    // No and Cancel keep the entry, Yes deletes it
    Dialogs->Answers = {mrNo, mrCancel, mrYes};
    for (int i = 0; i < 3; ++i) {
      // Selected afresh on each pass, so that ADelete acts on the first entry whatever the pass
      // before left selected.
      Tree()->setCurrentItem(Frame()->FindItem(tree.List->Items(0)));
      property->ADelete->trigger();
    }
    ASSERT_EQ(Dialogs->Boxes.size(), 3u);
    EXPECT_EQ(Dialogs->Boxes[0].Text, "Soll der Eintrag \"Eintrag 0\" wirklich gelöscht werden?");
    EXPECT_EQ(Dialogs->Boxes[0].Buttons, (TMsgDlgButtons{mbYes, mbNo, mbCancel}));
    ASSERT_EQ(tree.List->Count(), 1);
    EXPECT_EQ(dynamic_cast<TAbstractQXSettingsSimplePropertyListItem *>(tree.List->Items(0))->Item()->Text(),
              "Kopie");
    // Captions follow the position: with the first entry gone, the copy moves up from "Eintrag 1"
    // to "Eintrag 0".
    EXPECT_EQ(ChildTexts(Frame()->FindItem(tree.List)), QStringList{"Eintrag 0"});
    EXPECT_EQ(property->Settings(), tree.List);
  });
  // A list is stored in a section of its own below its parent's, with the number of entries under
  // "Count".
  EXPECT_EQ(tree.Memory->Values()->Value("Settings\\List", "Count"), "1");
}

TEST_F(SettingsEditor, ANonEditableEditorShowsValuesWithoutEditing) {
  TEditorTree tree;
  tree.Name->SetEnabled(false);
  // Not done through EditTree, because that calls Edit() and the editor has to be opened here as
  // not editable.
  QTimer::singleShot(0, Form(), [&] {
    auto *numeric = Select(tree.Number);
    // A read-only editor still shows AEdit, but greyed out; for the disabled property below the
    // action and its tool bar disappear.
    EXPECT_TRUE(numeric->AEdit->isVisible());
    EXPECT_FALSE(numeric->AEdit->isEnabled());
    // a disabled property offers no edit at all
    auto *text = Select(tree.Name);
    EXPECT_FALSE(text->AEdit->isVisible());
    EXPECT_TRUE(text->TTop->isHidden());
    Tree()->setCurrentItem(Frame()->FindItem(tree.List));
    EXPECT_FALSE(Frame()->FrmQXSettingsProperty1->AAdd->isEnabled());
    Form()->done(QDialog::Accepted);
  });
  // Blocks until the timer above calls done(); the second argument turns editing off for the whole
  // editor.
  SettingsEditorForm()->Execute(tree.Root.get(), false);
}

TEST_F(SettingsEditor, APropertyWithoutEditorFrameIsReported) {
  TEditorTree tree;
  // Added to the finished tree before the editor opens, so it gets an item like the other
  // properties.
  auto *odd = QXSettingsCreate<TUnframed>(tree.Memory, "Odd", SName, TResourceString{}, "x");
  // The error message ends with this address. The hook is cleared again after the dialog, as it is
  // not among those TearDown resets.
  SetSettingsSupportAddress([] { return QStringLiteral("hilfe@example.org"); });
  EditTree(tree.Root.get(), [&] {
    // The item can be selected, but no frame is created for it and the edit area stays hidden.
    EXPECT_EQ(Select(odd), nullptr);
    EXPECT_TRUE(Frame()->FrmQXSettingsProperty1->FrmQXSettingsPropertyEdit1->isHidden());
  });
  SetSettingsSupportAddress({});
  ASSERT_EQ(Dialogs->Boxes.size(), 1u);
  EXPECT_EQ(Dialogs->Boxes[0].Type, mtError);
  // The message names TQXSPString, since TUnframed declares no class name of its own.
  EXPECT_EQ(Dialogs->Boxes[0].Text,
            "Die Klasse für die Bearbeitung von Eigenschaft \"TQXSPString\" ist nicht "
            "definiert.\n\nBitte wenden Sie sich an den Support: hilfe@example.org");
}

TEST_F(SettingsEditor, TheSinglePropertyDialogEditsOneVisibleProperty) {
  TEditorTree tree;
  tree.Key->SetHidden(true);
  // (a dialog shown here would wait for ever)
  EXPECT_EQ(tree.Key->Edit(), mrCancel);
  // A hidden property is turned down before anything is read from the store.
  EXPECT_FALSE(tree.Key->Loaded());

  TFSettingsPropertyEditor *dialog = SettingsPropertyEditor();
  // Set up before Edit() for the same reason as in EditTree, but on the small dialog, which has a
  // form of its own.
  QTimer::singleShot(0, dialog, [&] {
    EXPECT_EQ(dialog->windowTitle(), "Nummer");
    EXPECT_EQ(dialog->FrmQXSettingsProperty1->MSettingsPropertyHint->toPlainText(), "Eine ganze Zahl");
    auto *numeric = dynamic_cast<TQXSPNumericEditFrame *>(
        dialog->FrmQXSettingsProperty1->FrmQXSettingsPropertyEdit1->CurrentFrame());
    ASSERT_NE(numeric, nullptr);
    numeric->AEdit->trigger();
    // The buttons are locked during an edit as in the large editor, so accept() below works only
    // after Apply.
    EXPECT_FALSE(dialog->DB->isEnabled());
    numeric->NEValue->SetValue(Currency::FromUnits(12));
    numeric->AEditApply->trigger();
    EXPECT_TRUE(dialog->DB->isEnabled());
    dialog->accept();
  });
  EXPECT_EQ(tree.Number->Edit(), mrOk);
  EXPECT_EQ(tree.Memory->Values()->Value("Settings", "Number"), "12");
}

TEST(SettingsEditorImages, TheImageListsHoldEveryImageInBothSizes) {
  // Needs no fixture, as the images are loaded without an editor form.
  const TDMQXSettings *images = DMQXSettings();
  ASSERT_EQ(images->ILDefaultSmall().size(), 20);
  ASSERT_EQ(images->ILDefaultBig().size(), 20);
  // The last small and the first big image stand for their lists. value(0) yields an invalid size
  // for an icon without pixmaps, so the check fails instead of crashing.
  EXPECT_EQ(images->ILDefaultSmall()[19].availableSizes().value(0), QSize(16, 16));
  EXPECT_EQ(images->ILDefaultBig()[0].availableSizes().value(0), QSize(32, 32));
  // Comes last, as the pointer above must not be used once the images are released.
  FinalizeDMQXSettings();
}

TEST(SettingsEditorFileDialogs, DelphiFiltersBecomeQtFilters) {
  // Delphi lists label and masks in turn, split by "|", with ";" between masks. Qt wants "label
  // (masks)" with spaces between masks and ";;" between filters. A label that already ends in its
  // mask does not get it twice, even if the case differs, as with *.mdb and *.MDB. An empty filter
  // stays empty.
  const std::pair<QString, QString> cases[] = {
      {"Texte|*.txt", "Texte (*.txt)"},
      {"Microsoft Access-Dateien (*.mdb)|*.MDB", "Microsoft Access-Dateien (*.mdb)"},
      {"Daten|*.csv;*.txt|Alle|*", "Daten (*.csv *.txt);;Alle (*)"},
      {"", ""},
  };
  for (const auto &[filter, expected] : cases)
    EXPECT_EQ(QtFileFilter(filter), expected) << filter.toStdString();
}

} // namespace
