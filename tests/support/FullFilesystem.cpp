/*
 * Runs a disabled test of this program on a tmpfs of 64 KiB that it can fill up. The parent
 * creates a folder, names it in an environment variable and starts a shell that mounts the tmpfs
 * there and then runs the test. In the child, the other two functions find the folder through that
 * variable. Exit code 99 is reserved for a failed mount, so a test run this way must not end with
 * it.
 */
#include "tests/support/FullFilesystem.h"
#include "tests/support/ChildTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <sys/statvfs.h>

namespace qxtest {

namespace {

const char FolderVariable[] = "QX_TEST_SMALL_FILESYSTEM";
constexpr int ChildTimeoutMs = 120000;

qint64 FreeBytes(const QString &folder) {
  struct ::statvfs fs {};
  if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0)
    return -1;
  return qint64(fs.f_bavail) * qint64(fs.f_frsize);
}

} // namespace

TChildRun RunOnSmallFilesystem(const QString &testName) {
  TChildRun run;
  for (const char *tool : {"mountpoint", "unshare", "mount"})
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
      run.Output = QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool));
      return run;
    }
  QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/qxtest-small-XXXXXX"));
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(FolderVariable), folder.path());
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::MergedChannels);
  // The mount lives in the child's own mount namespace and ends with it. In a
  // chroot whose root is no mount point no namespace can be made private:
  // there the folder is mounted around the child and unmounted after it.
  const QString script = QStringLiteral(R"(
    folder=$1; shift
    if mountpoint -q /; then
      exec unshare --mount --propagation private \
        sh -c 'mount -t tmpfs -o size=64k qx-small "$0" || exit 99; exec "$@"' "$folder" "$@"
    fi
    mount -t tmpfs -o size=64k qx-small "$folder" || exit 99
    "$@"; status=$?
    umount "$folder"; exit $status)");
  // The first argument after the script becomes $0, so the second "sh" is only a name and the
  // folder is $1. After the shift, "$@" is this program with its test arguments.
  child.start(QStringLiteral("sh"), QStringList{QStringLiteral("-c"), script, QStringLiteral("sh"),
                                                folder.path(), QCoreApplication::applicationFilePath()} +
                                        ChildTestArguments(testName));
  if (!child.waitForFinished(ChildTimeoutMs)) {
    child.kill();
    child.waitForFinished();
  }
  run.Output = QString::fromLocal8Bit(child.readAll());
  run.Started = child.exitStatus() == QProcess::NormalExit && child.exitCode() != 99 &&
                child.error() != QProcess::FailedToStart;
  run.ExitCode = child.exitCode();
  return run;
}

QString SmallFilesystemFolder() {
  return qEnvironmentVariable(FolderVariable);
}

bool FillSmallFilesystem(qint64 room) {
  const QString folder = SmallFilesystemFolder();
  QFile filler(QDir(folder).filePath(QStringLiteral("filler")));
  // Unbuffered, so that each page reaches the file system at once and the next FreeBytes counts
  // it.
  if (folder.isEmpty() || !filler.open(QIODevice::Append | QIODevice::Unbuffered))
    return false;
  const QByteArray page(4096, '\0');
  while (FreeBytes(folder) > room)
    if (filler.write(page) != page.size())
      return false;
  // A failed query gives -1, which ends the loop for any room of zero or more; here it becomes
  // false.
  return FreeBytes(folder) >= 0;
}

} // namespace qxtest
