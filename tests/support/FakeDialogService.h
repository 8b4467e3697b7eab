#pragma once

// A scripted dialog service for tests: records every dialog and answers
// message boxes from a queue of modal results (when the queue is empty, with
// the default button's result). The modeless message stays "shown" until the
// test clicks a button or the code closes it.
//
//   auto dialogs = qxtest::InstallFakeDialogService();
//   dialogs->Answers.push_back(mrNo);
//   ... code under test ...
//   EXPECT_EQ(dialogs->Boxes.size(), 1u);
#include "library/core/QXDialogService.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace qxtest {

struct TShownBox {
  QString Text;
  QString Title;
  TMsgDlgType Type;
  TMsgDlgButtons Buttons;
  TMsgDlgBtn DefaultButton;
};

struct TShownModeless {
  QString Text;
  TMsgDlgType Type;
  TMsgDlgButtons Buttons;
};

class TFakeDialogService : public IQXDialogService {
public:
  std::deque<TModalResult> Answers;
  std::vector<TShownBox> Boxes;
  std::vector<TShownModeless> ModelessMessages;
  int ModelessCloseCount = 0; // CloseModeless calls that closed a shown message
  // Runs right after a modeless message appeared, e.g. to click its cancel button at once.
  std::function<void(TFakeDialogService &)> OnModelessShown;
  // Runs while a message box is shown, before it is answered.
  std::function<void(const TShownBox &)> OnMessageBox;

  TModalResult MessageBox(const QString &text, const QString &title, TMsgDlgType type, TMsgDlgButtons buttons,
                          TMsgDlgBtn defaultButton) override {
    Boxes.push_back({text, title, type, buttons, defaultButton});
    if (OnMessageBox)
      OnMessageBox(Boxes.back());
    if (Answers.empty())
      return ModalResultOf(defaultButton);
    const TModalResult answer = Answers.front();
    Answers.pop_front();
    return answer;
  }

  bool ShowModeless(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons,
                    TModelessResultEvent onResult) override {
    if (m_Shown)
      return false;
    ModelessMessages.push_back({text, type, buttons});
    m_Shown = true;
    m_OnResult = std::move(onResult);
    if (OnModelessShown)
      OnModelessShown(*this);
    return true;
  }

  void CloseModeless() override {
    if (m_Shown)
      ++ModelessCloseCount;
    Close();
  }

  bool ModelessShown() const override { return m_Shown; }

  // The operator clicks a button of the modeless message: it closes, then its
  // callback gets the button's result. Does nothing while none is shown.
  void ClickModeless(TMsgDlgBtn button) {
    if (!m_Shown)
      return;
    TModelessResultEvent onResult = std::move(m_OnResult);
    Close();
    if (onResult)
      onResult(ModalResultOf(button));
  }

private:
  void Close() {
    m_Shown = false;
    m_OnResult = nullptr;
  }

  bool m_Shown = false;
  TModelessResultEvent m_OnResult;
};

// Installs a new fake for the rest of the test (each test runs in its own process).
inline std::shared_ptr<TFakeDialogService> InstallFakeDialogService() {
  auto service = std::make_shared<TFakeDialogService>();
  SetDialogService(service);
  return service;
}

} // namespace qxtest
