// Every test process gets private folders for the registry, the common data,
// the XDG folders and the runtime folder, so no test touches the machine's own.
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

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

// A death test's child process: it ends without cleaning up, and it works in
// the folders of the test that started it (they are in its environment).
bool IsDeathTestChild(int argc, char **argv) {
  for (int i = 1; i < argc; ++i)
    if (QByteArray(argv[i]).startsWith("--gtest_internal_run_death_test"))
      return !qEnvironmentVariableIsEmpty("QX_TEST_TEMP_ROOT");
  return false;
}

} // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");

  std::optional<QTemporaryDir> root;
  if (!IsDeathTestChild(argc, argv)) {
    root.emplace(QDir::tempPath() + QStringLiteral("/qxtest-XXXXXX"));
    if (!root->isValid())
      return 2;
    qputenv("QX_TEST_TEMP_ROOT", QFile::encodeName(root->path()));
    SetPrivateFolder(*root, "QX_REGISTRY_DIR", QStringLiteral("registry"));
    SetPrivateFolder(*root, "QX_COMMON_DATA_DIR", QStringLiteral("common"));
    SetPrivateFolder(*root, "XDG_CONFIG_HOME", QStringLiteral("config"));
    SetPrivateFolder(*root, "XDG_DATA_HOME", QStringLiteral("data"));
    SetPrivateFolder(*root, "XDG_RUNTIME_DIR", QStringLiteral("runtime"));
    SetPrivateFolder(*root, "HOME", QStringLiteral("home"));
  }

  TestApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
