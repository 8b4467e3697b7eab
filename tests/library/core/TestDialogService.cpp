#include "library/core/QXDialogService.h"
#include "tests/support/FakeDialogService.h"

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
  EXPECT_EQ(SetDialogService(first), nullptr);
  EXPECT_EQ(DialogService(), first);
  EXPECT_EQ(SetDialogService(nullptr), first);
  EXPECT_EQ(DialogService(), nullptr);
}

TEST(DialogService, OneModelessMessageAtATime) {
  qxtest::TFakeDialogService dialogs;
  std::vector<TModalResult> results;
  const auto record = [&](TModalResult result) { results.push_back(result); };

  EXPECT_TRUE(dialogs.ShowModeless("Bitte Karte vorlegen", mtInformation, {mbCancel}, record));
  EXPECT_FALSE(dialogs.ShowModeless("zweite", mtInformation, {mbOK}, record));
  dialogs.ClickModeless(mbCancel);
  EXPECT_FALSE(dialogs.ModelessShown());
  EXPECT_EQ(results, std::vector<TModalResult>{mrCancel});

  // Closed by the program: the callback does not run.
  EXPECT_TRUE(dialogs.ShowModeless("Bitte warten", mtInformation, {mbCancel}, record));
  dialogs.CloseModeless();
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
  EXPECT_EQ(dialogs.MessageBox("Datenbank reorganisieren?", {}, mtConfirmation, {mbYes, mbNo}, mbNo), mrNo);
  ASSERT_EQ(dialogs.Boxes.size(), 2u);
  EXPECT_TRUE(dialogs.Boxes[0].Buttons.Contains(mbNo));
  EXPECT_FALSE(dialogs.Boxes[0].Buttons.Contains(mbOK));
}

} // namespace
