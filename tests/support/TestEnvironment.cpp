/*
 * Finds the test's folders and fixtures, hashes files and adapts the environment of programs that
 * a test starts.
 */
#include "tests/support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace qxtest {

QString TempRoot() {
  return QString::fromLocal8Bit(qgetenv("QX_TEST_TEMP_ROOT"));
}

QString DataFile(const QString &relativePath) {
  return QDir(QStringLiteral(QX_TEST_DATA_DIR)).filePath(relativePath);
}

QByteArray FileSha256(const QString &fileName) {
  QFile file(fileName);
  QCryptographicHash hash(QCryptographicHash::Sha256);
  return file.open(QIODevice::ReadOnly) && hash.addData(&file) ? hash.result() : QByteArray();
}

QProcessEnvironment WithoutTheTestReaders(QProcessEnvironment environment) {
  // The pcsc-lite client library takes its socket path from this variable; insert replaces an
  // inherited value.
  environment.insert(QStringLiteral("PCSCLITE_CSOCK_NAME"), TempRoot() + QStringLiteral("/no-pcscd"));
  return environment;
}

} // namespace qxtest
