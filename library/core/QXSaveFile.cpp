#include "library/core/QXSaveFile.h"

#include <QSaveFile>

bool SaveFileAtomically(const QString &fileName, const QByteArray &bytes, QString *error) {
  QSaveFile file(fileName);
  // Unbuffered: a write that ends short is seen here, not lost in a flush at commit.
  if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(bytes) == bytes.size() &&
      file.commit())
    return true;
  if (error)
    *error = file.errorString();
  return false;
}
