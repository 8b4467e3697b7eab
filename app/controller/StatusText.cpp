/*
 * Keeps one process-wide stack of replaced status texts. A push saves what is on show, a pop puts
 * it back, and both end in the same display step, which also runs the message loop.
 */
#include "app/controller/StatusText.h"

#include "library/core/QXApplication.h"
#include "library/core/QXLogging.h"

#include <vector>

namespace {

struct TStatusStack {
  IStatusPane *Pane = nullptr;
  QString Shown; // the text shown when no pane is set
  std::vector<QString> Saved;
  int Unsaved = 0; // pushes onto the full stack, not popped yet
};

TStatusStack &Stack() {
  static TStatusStack stack;
  return stack;
}

void Show(const QString &text) {
  TStatusStack &stack = Stack();
  stack.Shown = text;
  if (stack.Pane)
    stack.Pane->SetStatusText(text);
  QXApplication()->ProcessMessages();
}

} // namespace

void SetStatusPane(IStatusPane *pane) {
  Stack().Pane = pane;
}

QString CurrentStatus() {
  const TStatusStack &stack = Stack();
  return stack.Pane ? stack.Pane->StatusText() : stack.Shown;
}

void PushStatus(const QString &text) {
  TStatusStack &stack = Stack();
  if (int(stack.Saved.size()) < MaxStatusTexts) {
    stack.Saved.push_back(CurrentStatus());
  } else {
    // With 102 nested pushes, 100 texts are saved and 2 counted here; the first two pops only
    // bring this back to 0.
    ++stack.Unsaved;
    GeneralLogger()->SendError(QStringLiteral("status stack full: ") + text);
  }
  Show(text);
}

void PopStatus() {
  TStatusStack &stack = Stack();
  if (stack.Unsaved > 0) {
    --stack.Unsaved;
    return;
  }
  if (stack.Saved.empty())
    return;
  // Taken off before showing, because messages processed there may push or pop too.
  const QString text = stack.Saved.back();
  stack.Saved.pop_back();
  Show(text);
}

int StatusDepth() {
  const TStatusStack &stack = Stack();
  return int(stack.Saved.size()) + stack.Unsaved;
}
