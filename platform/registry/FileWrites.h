#pragma once

// Whole-file writes and copies that name the cause of a failure in the
// operator's words, for the registry root files and the library's files.
#include <QByteArray>
#include <QString>

namespace qxfile {

// Writes `bytes` as the file `fileName` through a temporary file beside it that
// is renamed into place; a failed or short write (a full disk, a size limit)
// leaves the old file as it was. 0, or the errno value of the failure.
int SaveFile(const QString &fileName, const QByteArray &bytes);

// Writes `bytes` as a new file beside `fileName`, named
// "<file name>.damaged-<yyyyMMdd-HHmmss>" (a number added when that exists):
// the copy's path, or empty with the cause in `problem`.
QString KeepDamagedCopy(const QString &fileName, const QByteArray &bytes, QString &problem);

// The cause of a failed file operation (an errno value), e.g. "keine
// Berechtigung" or "der Datenträger ist voll".
QString FileErrorCause(int error);

// The cause of a lock file that could not be made in `folder`: a full disk,
// else that the lock file cannot be made.
QString LockFileCause(const QString &folder);

} // namespace qxfile
