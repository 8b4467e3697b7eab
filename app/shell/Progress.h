#pragma once

// The window "Datenbank überprüfen": a label and a bar of 20 parts that the
// database check advances by one part per step text. It stays in front of
// the main window while it is shown.
#include <QWidget>

class QLabel;
class QProgressBar;

class TFProgress : public QWidget {
  Q_OBJECT
public:
  static constexpr int Parts = 20;

  explicit TFProgress(QWidget *parent = nullptr);

  // Shows the window when it is hidden, then the text, and advances the bar.
  void ShowMessage(const QString &text);

  QLabel *LDescription = nullptr;
  QProgressBar *PBProgress = nullptr;

protected:
  // Resets the bar and shows "Datenbank wird überprüft...".
  void showEvent(QShowEvent *event) override;
};
