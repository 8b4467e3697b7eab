/*
 * Detects a build tree by its cache file and a debugger by the tracer id in the process status.
 */
#include "library/core/QXDevEnvironment.h"

#include "library/core/QXFolders.h"

#include <QDir>
#include <QFile>

bool IsDevelopmentFolder(const QString &programFolder) {
  // Climbs from the program folder toward the root; cdUp fails there, which ends the search.
  for (QDir dir(programFolder);;) {
    if (dir.exists(QStringLiteral("CMakeCache.txt")))
      return true;
    if (!dir.cdUp())
      return false;
  }
}

bool IsDevelopmentEnvironmentRunning() {
  return IsDevelopmentFolder(GetSpecialFolder(sfProgram));
}

qint64 TracerPidOf(const QByteArray &status) {
  static const QByteArray Key = QByteArrayLiteral("TracerPid:");
  for (const QByteArray &line : status.split('\n'))
    if (line.startsWith(Key))
      return line.mid(Key.size()).trimmed().toLongLong();
  return 0;
}

bool IsDebuggerAttached() {
  QFile status(QStringLiteral("/proc/self/status"));
  return status.open(QIODevice::ReadOnly) && TracerPidOf(status.readAll()) != 0;
}
