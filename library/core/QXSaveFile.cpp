/*
 * Passes the write to qxfile::SaveFile, whose result 0 means success, and words any other code.
 */
#include "library/core/QXSaveFile.h"

#include "platform/registry/FileWrites.h"

bool SaveFileAtomically(const QString &fileName, const QByteArray &bytes, QString *error) {
  const int failure = qxfile::SaveFile(fileName, bytes);
  if (failure && error)
    *error = qxfile::FileErrorCause(failure);
  return failure == 0;
}
