/*
 * Builds actions and the text buttons that trigger them; the given parent widget owns each object.
 */
#include "app/reports/FrameActions.h"

#include <QAction>
#include <QToolButton>

QAction *NewFrameAction(const QString &name, const QString &caption, const QString &hint, QWidget *parent) {
  auto *action = new QAction(caption, parent);
  action->setObjectName(name);
  action->setToolTip(hint);
  action->setStatusTip(hint);
  return action;
}

QToolButton *NewFrameButton(QAction *action, QWidget *parent) {
  auto *button = new QToolButton(parent);
  // The button takes its caption, tool tip and enabled state from the action and follows later
  // changes.
  button->setDefaultAction(action);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setMinimumWidth(90);
  return button;
}
