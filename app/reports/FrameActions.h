#pragma once

// The actions of the report frames and the buttons that show them.
#include <QString>

class QAction;
class QToolButton;
class QWidget;

// An action with its caption and its hint (tool tip and status tip).
QAction *NewFrameAction(const QString &name, const QString &caption, const QString &hint, QWidget *parent);
// A text button for the action.
QToolButton *NewFrameButton(QAction *action, QWidget *parent);
