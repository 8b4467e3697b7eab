#include "tests/support/TestEnvironment.h"

#include <QDir>

namespace qxtest {

QString TempRoot() {
  return QString::fromLocal8Bit(qgetenv("QX_TEST_TEMP_ROOT"));
}

QString DataFile(const QString &relativePath) {
  return QDir(QStringLiteral(QX_TEST_DATA_DIR)).filePath(relativePath);
}

} // namespace qxtest
