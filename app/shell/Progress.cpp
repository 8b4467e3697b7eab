/*
 * Shows the progress of the database check in a small tool window, where each ShowMessage call
 * sets the text and moves the bar on by one part.
 */
#include "app/shell/Progress.h"

#include "library/core/QXResourceString.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

QX_RESOURCESTRING(SProgressCaption, "Progress", "Datenbank überprüfen");
QX_RESOURCESTRING(SCheckingDatabase, "Progress", "Datenbank wird überprüft...");

} // namespace

TFProgress::TFProgress(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("FProgress"));
  setWindowTitle(SProgressCaption.Load());
  LDescription = new QLabel(this);
  LDescription->setObjectName(QStringLiteral("LDescription"));
  PBProgress = new QProgressBar(this);
  PBProgress->setObjectName(QStringLiteral("PBProgress"));
  PBProgress->setRange(0, Parts);
  PBProgress->setTextVisible(false);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(LDescription);
  layout->addWidget(PBProgress);
  setMinimumWidth(360);
}

// show() must come first: showEvent resets bar and text and would overwrite the new message. The
// first message thus gives 1, the twentieth 20, and further ones stay at 20.
void TFProgress::ShowMessage(const QString &text) {
  if (!isVisible())
    show();
  LDescription->setText(text);
  PBProgress->setValue(std::min(PBProgress->value() + 1, Parts));
  // Paints at once, without waiting for the caller to return to the event loop; processEvents then
  // runs pending events inside this call.
  repaint();
  QApplication::processEvents();
}

void TFProgress::showEvent(QShowEvent *event) {
  PBProgress->setValue(0);
  LDescription->setText(SCheckingDatabase.Load());
  QWidget::showEvent(event);
}
