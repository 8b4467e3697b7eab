#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace qxtest {

// A double click as a widget receives it from the window system: press,
// release, double click, release.
inline void DoubleClick(QWidget *widget, QPoint pos) {
  const QPointF local(pos), global(widget->mapToGlobal(pos));
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                            QEvent::MouseButtonRelease}) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, global, Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  }
}

} // namespace qxtest
