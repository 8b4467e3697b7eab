#pragma once

// Runs a test in a time zone (TZ) and restores the process's zone afterwards.
#include <QByteArray>
#include <QtGlobal>
#include <ctime>

namespace qxtest {

class ScopedTimeZone {
public:
  explicit ScopedTimeZone(const char *zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ")) {
    qputenv("TZ", zone);
    tzset();
  }
  ~ScopedTimeZone() {
    if (m_had)
      qputenv("TZ", m_old);
    else
      qunsetenv("TZ");
    tzset();
  }
  ScopedTimeZone(const ScopedTimeZone &) = delete;
  ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
  bool m_had;
  QByteArray m_old;
};

} // namespace qxtest
