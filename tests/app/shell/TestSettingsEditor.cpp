// The settings editor on the application's settings tree.
#include "app/shell/VRLSettings.h"

#include "library/core/QXFolders.h"
#include "library/core/QXRegistry.h"
#include "library/settings/QXSettingsServices.h"
#include "library/settings/ui/QXSettingsEditor.h"
#include "tests/app/shell/MainWindowFixture.h"
#include "tests/support/FakeDialogService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Works the settings editor from inside its dialog and then reads the result back from the
// registry. The fixture starts each test with a cleared registry, registers settings and editor,
// and creates the root of the tree last. EditSettings queues a callback, opens the dialog and
// accepts it once the callback is done. What the callback chose must then be found both for the
// current user and for the default user.
const QString AppKey = QStringLiteral("\\Software\\MALTOREN AG\\Vorlan");

class AppSettingsEditor : public ::testing::Test {
protected:
  void SetUp() override {
    qxtest::ClearRegistry();
    RegisterVRLSettings();
    // The folder for all users, as an administrator makes it.
    ASSERT_TRUE(QDir().mkpath(GetMachineAppDataFolder()));
    RegisterQXSettingsEditor();
    dialogs = qxtest::InstallFakeDialogService();
    root = QXCreate<TVRLSettings>();
  }
  void TearDown() override {
    root.reset();
    FinalizeQXSettingsEditor();
  }

  // Edits the application's settings; `whileShown` runs in the shown dialog, which OK closes.
  static TModalResult EditSettings(const std::function<void(TQXSettingsEditorForm *)> &whileShown) {
    TQXSettingsEditorForm *form = SettingsEditorForm();
    // Queued before Edit, because Edit returns only when the dialog is closed. The captures by
    // reference hold as both locals outlive that call.
    QTimer::singleShot(0, form, [&] {
      whileShown(form);
      // Reached even when an ASSERT in whileShown fails, since that leaves only the callback;
      // otherwise the dialog would stay open and the test would hang.
      form->done(QDialog::Accepted);
    });
    return AppSettings()->Edit();
  }

  // The fallback -1 tells a missing entry from a stored 0, the value the test expects.
  static int StoredPrintMode(HKEY root, const QString &key) {
    return TQXRegIniFile(root, KEY_READ, true, false, key).ReadInteger("Settings\\Reports", "PrintMode", -1);
  }

  std::shared_ptr<qxtest::TFakeDialogService> dialogs;
  TQXSettingsServices services;
  std::unique_ptr<TVRLSettings> root;
};

TEST_F(AppSettingsEditor, ThePrintOutputIsChosenInAComboBoxAndSavedAsDefault) {
  const TModalResult result = EditSettings([](TQXSettingsEditorForm *form) {
    QTabBar *tabs = form->TCSubSettings;
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "Datenbanken");
    EXPECT_EQ(tabs->tabText(1), "Aktueller Benutzer");
    tabs->setCurrentIndex(1);
    TFQXSettingsFrame *frame = form->FrmSettings1;
    EXPECT_TRUE(frame->CBSaveAsDefault->isVisibleTo(form));
    EXPECT_FALSE(frame->CBSaveAsDefault->isChecked());

    frame->TVSettings->setCurrentItem(frame->FindItem(AppSettings()->User()->Reports()->Output()));
    auto *combo = dynamic_cast<TQXSPComboBoxEditFrame *>(
        frame->FrmQXSettingsProperty1->FrmQXSettingsPropertyEdit1->CurrentFrame());
    ASSERT_NE(combo, nullptr);
    QStringList texts;
    for (int i = 0; i < combo->CBValue->count(); ++i)
      texts << combo->CBValue->itemText(i);
    EXPECT_EQ(texts, (QStringList{"Bildschirm", "Drucker", "Dialog"}));
    EXPECT_EQ(combo->CBValue->currentText(), "Drucker");

    // Each change takes three steps: start editing, choose, apply. From "Drucker" at index 1 the
    // choice goes to 2, back to 1 and ends at 0, so the stored value differs from the one shown at
    // first.
    combo->AEdit->trigger();
    combo->CBValue->setCurrentIndex(2);
    combo->AEditApply->trigger();
    EXPECT_EQ(AppSettings()->User()->Reports()->Output()->Value(), poDialog);
    combo->AEdit->trigger();
    combo->CBValue->setCurrentIndex(1);
    combo->AEditApply->trigger();
    EXPECT_EQ(AppSettings()->User()->Reports()->Output()->Value(), poPrinter);
    combo->AEdit->trigger();
    combo->CBValue->setCurrentIndex(0);
    combo->AEditApply->trigger();

    frame->CBSaveAsDefault->click();
    EXPECT_TRUE(AppSettings()->User()->SaveDefaultsRequest());
  });
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(StoredPrintMode(HKEY_CURRENT_USER, AppKey), 0);
  // saved as default for new users too
  EXPECT_EQ(StoredPrintMode(HKEY_USERS, "\\.DEFAULT" + AppKey), 0);
  EXPECT_TRUE(dialogs->Boxes.empty());
}

} // namespace
