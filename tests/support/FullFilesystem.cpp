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
  if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty()) {
    run.Output = QStringLiteral("unshare is not installed");
    return run;
  }
  QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/qxtest-small-XXXXXX"));
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(FolderVariable), folder.path());
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::MergedChannels);
  // The mount lives in the child's own namespace only and ends with it.
  child.start(
      QStringLiteral("unshare"),
      QStringList{QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                  QStringLiteral("sh"), QStringLiteral("-c"),
                  QStringLiteral("mount -t tmpfs -o size=64k qx-small \"$1\" || exit 99; shift; exec \"$@\""),
                  QStringLiteral("sh"), folder.path(), QCoreApplication::applicationFilePath()} +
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
  if (folder.isEmpty() || !filler.open(QIODevice::Append | QIODevice::Unbuffered))
    return false;
  const QByteArray page(4096, '\0');
  while (FreeBytes(folder) > room)
    if (filler.write(page) != page.size())
      return false;
  return FreeBytes(folder) >= 0;
}

} // namespace qxtest
