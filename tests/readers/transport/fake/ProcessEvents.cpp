/*
 * Runs Qt events in short slices until a condition holds or time is up; the last check still
 * counts a condition met in the final slice.
 */
#include "tests/readers/transport/fake/ProcessEvents.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace pcscfake {

bool ProcessEventsUntil(const std::function<bool()> &done, int limitMs) {
  const QDeadlineTimer deadline(limitMs);
  while (!done() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return done();
}

} // namespace pcscfake
