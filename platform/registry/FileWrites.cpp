/*
 * Writes whole buffers to disk with plain write calls, so that the errno value of a failure
 * reaches the caller and can be shown as German text. SaveFile replaces a file through QSaveFile,
 * KeepDamagedCopy makes a new one, and both pass their bytes through WriteAll. Between them a
 * failure travels as an errno value, with 0 for success, until FileErrorCause words it.
 */
#include "platform/registry/FileWrites.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/statvfs.h>
#include <unistd.h>

namespace qxfile {

namespace {

// Writes all bytes to the descriptor; 0, or the errno value that stopped the write.
int WriteAll(int handle, const QByteArray &bytes) {
  for (qsizetype done = 0; done < bytes.size();) {
    const ssize_t written = ::write(handle, bytes.constData() + done, size_t(bytes.size() - done));
    // An interrupted call wrote nothing, so the same offset is tried again.
    if (written < 0 && errno == EINTR)
      continue;
    // A result of 0 sets no errno and would loop forever, as done would not advance; it counts as
    // a full disk.
    if (written <= 0)
      return written < 0 ? errno : ENOSPC;
    done += written;
  }
  return 0;
}

} // namespace

int SaveFile(const QString &fileName, const QByteArray &bytes) {
  QSaveFile file(fileName);
  // Written straight to the temporary file: a write that ends short is seen
  // here, with its cause, not lost in a flush at commit.
  errno = 0;
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    return errno ? errno : EIO;
  if (const int error = WriteAll(file.handle(), bytes)) {
    file.cancelWriting();
    return error;
  }
  // Cleared so that a value left by an earlier call is not reported as the cause of a failed
  // commit.
  errno = 0;
  if (!file.commit())
    return errno ? errno : EIO;
  return 0;
}

QString KeepDamagedCopy(const QString &fileName, const QByteArray &bytes, QString &problem) {
  const QString stem = fileName + QStringLiteral(".damaged-") +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString name = stem;
  for (int n = 2; QFileInfo::exists(name); ++n)
    name = stem + QLatin1Char('-') + QString::number(n);
  QFile copy(name);
  errno = 0;
  // NewOnly fails when another process took the name after the check above, so an existing copy is
  // not overwritten.
  if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
    problem = FileErrorCause(errno ? errno : EIO);
    return {};
  }
  if (const int error = WriteAll(copy.handle(), bytes)) {
    problem = FileErrorCause(error);
    copy.remove();
    return {};
  }
  return name;
}

QString FileErrorCause(int error) {
  switch (error) {
  case EACCES:
  case EPERM:
    return QCoreApplication::translate("Registry", "keine Berechtigung");
  case EROFS:
    return QCoreApplication::translate("Registry", "das Dateisystem ist schreibgeschützt");
  case ENOSPC:
  case EDQUOT:
    return QCoreApplication::translate("Registry", "der Datenträger ist voll");
  case EFBIG:
    return QCoreApplication::translate("Registry", "die Datei ist zu groß");
  case ENOENT:
    return QCoreApplication::translate("Registry", "der Ordner fehlt");
  default:
    return QString::fromLocal8Bit(std::strerror(error));
  }
}

QString LockFileCause(const QString &folder) {
  struct ::statvfs fs {};
  // A disk without free inodes takes no new file even when blocks are left. A failed statvfs
  // counts as not full.
  const bool full =
      ::statvfs(QFile::encodeName(folder).constData(), &fs) == 0 && (fs.f_bavail == 0 || fs.f_favail == 0);
  return full ? FileErrorCause(ENOSPC)
              : QCoreApplication::translate("Registry", "die Sperrdatei kann nicht angelegt werden");
}

} // namespace qxfile
