#pragma once

// Helpers of the widget tests: waiting on the event loop, and acting on the
// modal dialog that the code under test opens.
#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace qxtest {

// Handles events (deferred deletions included) until `done` holds; false when it does not within a generous
// limit.
inline bool WaitUntil(const std::function<bool()> &done) {
  QDeadlineTimer deadline(10000);
  while (!done()) {
    if (deadline.hasExpired())
      return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    // Outside a running loop deferred deletions wait; handle them too.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

// Runs `act` on the modal dialog of type T once it is open.
template <class T> void WhenModalOpens(std::function<void(T *)> act) {
  auto *poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
      poll->stop();
      poll->deleteLater();
      act(dialog);
    }
  });
  poll->start(5);
}

} // namespace qxtest
