#pragma once

// While it lives, the process's default locale (QLocale()) is the given one.
#include <QLocale>

namespace qxtest {

class TDefaultLocale {
public:
  explicit TDefaultLocale(const QLocale &locale) { QLocale::setDefault(locale); }
  ~TDefaultLocale() { QLocale::setDefault(m_Previous); }
  TDefaultLocale(const TDefaultLocale &) = delete;
  TDefaultLocale &operator=(const TDefaultLocale &) = delete;

private:
  QLocale m_Previous;
};

} // namespace qxtest
