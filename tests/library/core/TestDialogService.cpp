/*
 * Checks the numbers behind the message buttons, the installing of a dialog service, the fake
 * service other tests script their answers with, and the reports about damaged files. The
 * installed service is shared by the whole process, so a test that installs one takes it out again
 * at its end. Damage reports pass through that service, or wait as long as there is none.
 */
#include "library/core/QXDamagedFiles.h"
#include "library/core/QXDialogService.h"
#include "tests/support/FakeDialogService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

TEST(DialogService, ButtonsGiveTheirModalResults) {
  const std::pair<TMsgDlgBtn, TModalResult> cases[] = {
      {mbYes, 6},    {mbNo, 7},  {mbOK, 1},      {mbCancel, 2},    {mbAbort, 3}, {mbRetry, 4},
      {mbIgnore, 5}, {mbAll, 8}, {mbNoToAll, 9}, {mbYesToAll, 10}, {mbHelp, 0},
  };
  for (const auto &[button, result] : cases)
    EXPECT_EQ(ModalResultOf(button), result) << button;
}

TEST(DialogService, InstallingReturnsThePreviousService) {
  auto first = std::make_shared<qxtest::TFakeDialogService>();
  // Expects that no service is installed yet: one left behind by an earlier test in the same
  // process would come back here instead of null.
  EXPECT_EQ(SetDialogService(first), nullptr);
  EXPECT_EQ(DialogService(), first);
  // Installing null is how a service is taken out; the caller gets the old one back.
  EXPECT_EQ(SetDialogService(nullptr), first);
  EXPECT_EQ(DialogService(), nullptr);
}

TEST(DialogService, OneModelessMessageAtATime) {
  qxtest::TFakeDialogService dialogs;
  std::vector<TModalResult> results;
  const auto record = [&](TModalResult result) { results.push_back(result); };

  EXPECT_TRUE(dialogs.ShowModeless("Bitte Karte vorlegen", mtInformation, {mbCancel}, record));
  // Refused because the first message is still open. The refused text is not recorded either,
  // which is why "Bitte warten" is found at index 1 below.
  EXPECT_FALSE(dialogs.ShowModeless("zweite", mtInformation, {mbOK}, record));
  dialogs.ClickModeless(mbCancel);
  EXPECT_FALSE(dialogs.ModelessShown());
  EXPECT_EQ(results, std::vector<TModalResult>{mrCancel});

  // Closed by the program: the callback does not run.
  EXPECT_TRUE(dialogs.ShowModeless("Bitte warten", mtInformation, {mbCancel}, record));
  dialogs.CloseModeless();
  // A click after the close must find no callback left, so the results stay at the one entry from
  // the first message.
  dialogs.ClickModeless(mbCancel);
  EXPECT_EQ(results.size(), 1u);
  EXPECT_EQ(dialogs.ModelessCloseCount, 1);
  ASSERT_EQ(dialogs.ModelessMessages.size(), 2u);
  EXPECT_EQ(dialogs.ModelessMessages[1].Text, QStringLiteral("Bitte warten"));
}

TEST(DialogService, MessageBoxesAnswerFromTheScriptElseWithTheDefault) {
  qxtest::TFakeDialogService dialogs;
  dialogs.Answers = {mrYes};
  EXPECT_EQ(dialogs.MessageBox("Datenbank reorganisieren?", {}, mtConfirmation, {mbYes, mbNo}, mbNo), mrYes);
  // The single scripted answer was used up by the first call, so this one falls back to the
  // default button: mbNo gives mrNo.
  EXPECT_EQ(dialogs.MessageBox("Datenbank reorganisieren?", {}, mtConfirmation, {mbYes, mbNo}, mbNo), mrNo);
  ASSERT_EQ(dialogs.Boxes.size(), 2u);
  EXPECT_TRUE(dialogs.Boxes[0].Buttons.Contains(mbNo));
  EXPECT_FALSE(dialogs.Boxes[0].Buttons.Contains(mbOK));
}

// Settings files are read before the program can show a message: their damage
// waits for the window and is told then, once, as any other damage.
TEST(DamagedFiles, ADamageFoundBeforeTheDialogsIsToldOnceTheyAreThere) {
  ReportDamagedFile(QStringLiteral("/reg/HKEY_CURRENT_USER.reg"), QStringLiteral("/reg/kopie"));
  TellDamagedFiles(); // still no dialogs: it keeps waiting
  const auto dialogs = qxtest::InstallFakeDialogService();
  EXPECT_TRUE(dialogs->Boxes.empty());
  // The same file reported twice while waiting must end in one box, not two.
  ReportDamagedFile(QStringLiteral("/reg/HKEY_CURRENT_USER.reg"), QStringLiteral("/reg/kopie")); // read again

  TellDamagedFiles();
  ASSERT_EQ(dialogs->Boxes.size(), 1u);
  EXPECT_EQ(dialogs->Boxes[0].Type, mtWarning);
  EXPECT_EQ(dialogs->Boxes[0].Text,
            "Die Einstellungsdatei \"/reg/HKEY_CURRENT_USER.reg\" ist beschädigt; was nicht gelesen werden "
            "konnte, wird übergangen. Die beschädigte Datei ist als \"/reg/kopie\" aufbewahrt.");
  // Nothing is waiting any more, so this adds no box; the second box counted below comes from the
  // next report alone.
  TellDamagedFiles();
  ReportDamagedFile(QStringLiteral("/reg/HKEY_USERS.reg"), QString()); // found with dialogs: told at once
  ASSERT_EQ(dialogs->Boxes.size(), 2u);
  EXPECT_THAT(dialogs->Boxes[1].Text.toStdString(),
              testing::HasSubstr("Eine Kopie der beschädigten Datei konnte nicht angelegt werden."));
  // Leaves the process without a service, as the tests that expect none need it.
  SetDialogService(nullptr);
}

} // namespace
