#pragma once

// Receives the mailto: URL the desktop would open (QDesktopServices::setUrlHandler).
#include <QObject>
#include <QUrl>

namespace qxtest {

class TMailtoHandler : public QObject {
  Q_OBJECT
public:
  QUrl Opened;
public slots:
  void Open(const QUrl &url) { Opened = url; }
};

} // namespace qxtest
