#pragma once

// The main window with its modules (the report module's output recorded) on
// a data database of its own, over the program's root with the simulated card
// reader under the card manager, the scripted dialog service and recording
// dialogs.
#include "app/cardui/CardProperties.h"
#include "app/controller/DataModule.h"
#include "app/database/CodeTables.h"
#include "app/database/DataModule.h"
#include "app/reports/DMReports.h"
#include "app/shell/Progress.h"
#include "app/shell/VRLMain.h"
#include "app/shell/VRLRoot.h"
#include "cards/model/SmartCard.h"
#include "tests/support/FakeDialogService.h"
#include "tests/support/SimulatedCardReader.h"
#include "tools/democard/DemoCards.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qxtest {

// The scripted dialog service that also lets a test act when a message box is
// shown (before it is answered).
class TActingDialogService : public TFakeDialogService {
public:
  std::function<void(const TShownBox &)> OnMessageBox;

  TModalResult MessageBox(const QString &text, const QString &title, TMsgDlgType type, TMsgDlgButtons buttons,
                          TMsgDlgBtn defaultButton) override {
    if (OnMessageBox)
      OnMessageBox({text, title, type, buttons, defaultButton});
    return TFakeDialogService::MessageBox(text, title, type, buttons, defaultButton);
  }
};

// Empties the registry folder of the test process.
void ClearRegistry();

class MainWindowTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  // Runs in SetUp on the empty registry folder, before the root reads it.
  virtual void PrepareRegistry() {}

  // A new main window and report module on the fixture's controller.
  void CreateMain();
  // Shows the window and runs the event loop until the start-up has ended.
  void RunStartUp();
  // Runs the event loop until `done` or 10 s have passed.
  static bool ProcessEventsUntil(const std::function<bool()> &done);

  // The user actions recorded so far, oldest first.
  std::vector<TUserActionType> UserActions();
  std::vector<QString> UserActionNotes(TUserActionType type);
  // The texts of the message boxes shown so far.
  QStringList Boxes() const;

  QTemporaryDir folder;
  // The machine's folder for all users ($QX_COMMON_DATA_DIR); unless a test
  // names one before SetUp, `folder` with the company folder made in it.
  QString machineFolder;
  QByteArray savedDataDir;
  std::shared_ptr<TActingDialogService> dialogs;
  TSimulatedCardReader *sim = nullptr;
  std::unique_ptr<TVRLRoot> root;
  // The root's database module.
  TDMDB *database = nullptr;
  std::unique_ptr<TDM> dm;
  std::unique_ptr<TFProgress> progress;
  std::unique_ptr<TFMain> main;
  // The report module; what it outputs is counted in `outputs`, nothing is printed.
  std::unique_ptr<TDMR> reports;
  std::vector<TReportOutputKind> outputs;
  // What the start-up and the dialogs did, in order.
  QStringList trace;
  int terminated = 0;
};

} // namespace qxtest
