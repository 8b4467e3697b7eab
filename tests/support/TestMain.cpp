// Every test process gets private folders for the registry, the common data,
// the XDG folders and the runtime folder, so no test touches the machine's own.
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef QX_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

namespace {

void SetPrivateFolder(const QTemporaryDir &root, const char *variable, const QString &name) {
  const QString path = root.filePath(name);
  QDir().mkpath(path);
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv(variable, QFile::encodeName(path));
}

} // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");

  QTemporaryDir root(QDir::tempPath() + QStringLiteral("/qxtest-XXXXXX"));
  if (!root.isValid())
    return 2;
  qputenv("QX_TEST_TEMP_ROOT", QFile::encodeName(root.path()));
  SetPrivateFolder(root, "QX_REGISTRY_DIR", QStringLiteral("registry"));
  SetPrivateFolder(root, "QX_COMMON_DATA_DIR", QStringLiteral("common"));
  SetPrivateFolder(root, "XDG_CONFIG_HOME", QStringLiteral("config"));
  SetPrivateFolder(root, "XDG_DATA_HOME", QStringLiteral("data"));
  SetPrivateFolder(root, "XDG_RUNTIME_DIR", QStringLiteral("runtime"));
  SetPrivateFolder(root, "HOME", QStringLiteral("home"));

  TestApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
