#pragma once

// A private folder for the checks that read files, emptied before each input
// (damaged files leave copies beside them).
#include <QDir>
#include <QTemporaryDir>

namespace qxfuzz {

inline QString EmptyFolder() {
  static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/qxfuzz-files-XXXXXX"));
  QDir dir(folder.path());
  for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
    dir.remove(name);
  return folder.path();
}

// Writes the bytes to a new file of that name in the emptied folder.
inline QString FileWith(const QString &name, const QByteArray &bytes) {
  const QString path = EmptyFolder() + QLatin1Char('/') + name;
  QFile file(path);
  if (file.open(QIODevice::WriteOnly))
    file.write(bytes);
  return path;
}

} // namespace qxfuzz
