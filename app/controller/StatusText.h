#pragma once

// The status-text stack: every long operation shows its text in the main
// window's status pane and restores the one before when it ends. Up to 100
// texts are saved; use TStatusText so that the text is popped on every path.
#include <QString>

// The status pane (implemented by the main window).
class IStatusPane {
public:
  virtual ~IStatusPane() = default;
  virtual QString StatusText() const = 0;
  // Shows the text and repaints.
  virtual void SetStatusText(const QString &text) = 0;
};

// The pane the stack shows its texts in; null shows nothing.
void SetStatusPane(IStatusPane *pane);
// Saves the text shown now, shows `text` and processes messages. On a full
// stack the text is shown but nothing is saved; its pop then restores nothing.
void PushStatus(const QString &text);
// Shows the last saved text again and processes messages; nothing on an empty stack.
void PopStatus();
// The text shown now (the pane's, when one is set).
QString CurrentStatus();
// The number of pushes not popped yet.
int StatusDepth();

inline constexpr int MaxStatusTexts = 100;

// Pushes a status text for the lifetime of the object.
class TStatusText {
public:
  explicit TStatusText(const QString &text) { PushStatus(text); }
  ~TStatusText() { PopStatus(); }
  TStatusText(const TStatusText &) = delete;
  TStatusText &operator=(const TStatusText &) = delete;
};
