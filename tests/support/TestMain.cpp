// The shared main of every test program. Each test gets private folders for
// the registry, the common data, the XDG folders, the runtime folder and the
// home folder, fresh for every test (so no test touches the machine's own or
// sees another test's), and fresh library services (identity, loggers, error
// list, start-up chain, switches, dummy application, dialog service; see
// library/core/QXLibraryServices.h). Tests that need further services build
// them themselves, e.g. the application's root (app/shell/VRLRoot.h).
#include "library/core/QXLibraryServices.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#ifdef QX_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

namespace {

void SetPrivateFolder(const QString &root, const char *variable, const QString &name) {
  const QString path = QDir(root).filePath(name);
  QDir().mkpath(path);
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv(variable, QFile::encodeName(path));
}

// A death test's child process: it ends without cleaning up and gets no test
// events.
bool IsDeathTestChild(int argc, char **argv) {
  for (int i = 1; i < argc; ++i)
    if (QByteArray(argv[i]).startsWith("--gtest_internal_run_death_test"))
      return true;
  return false;
}

// Points the environment at the private folders below `root`.
void UsePrivateFolders(const QString &root) {
  qputenv("QX_TEST_TEMP_ROOT", QFile::encodeName(root));
  SetPrivateFolder(root, "QX_REGISTRY_DIR", QStringLiteral("registry"));
  SetPrivateFolder(root, "QX_COMMON_DATA_DIR", QStringLiteral("common"));
  SetPrivateFolder(root, "XDG_CONFIG_HOME", QStringLiteral("config"));
  SetPrivateFolder(root, "XDG_DATA_HOME", QStringLiteral("data"));
  SetPrivateFolder(root, "XDG_RUNTIME_DIR", QStringLiteral("runtime"));
  SetPrivateFolder(root, "HOME", QStringLiteral("home"));
}

// Gives every test its own folders below the process's temporary folder and
// its own library services; both end with the test. Work that a test left
// queued on the event loop is dropped with it.
class TPerTestEnvironment : public ::testing::EmptyTestEventListener {
public:
  explicit TPerTestEnvironment(QString processRoot) : m_ProcessRoot(std::move(processRoot)) {
    s_Instance = this;
  }
  ~TPerTestEnvironment() override { s_Instance = nullptr; }

  static void EndServices() {
    if (s_Instance)
      s_Instance->m_Services.reset();
  }

  void OnTestStart(const ::testing::TestInfo &) override {
    m_TestRoot = std::make_unique<QTemporaryDir>(QDir(m_ProcessRoot).filePath(QStringLiteral("test-XXXXXX")));
    UsePrivateFolders(m_TestRoot->path());
    m_Services = std::make_unique<TQXLibraryServices>();
  }

  void OnTestEnd(const ::testing::TestInfo &) override {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::removePostedEvents(nullptr);
    m_Services.reset();
    UsePrivateFolders(m_ProcessRoot);
    m_TestRoot.reset();
  }

private:
  static inline TPerTestEnvironment *s_Instance = nullptr;
  QString m_ProcessRoot;
  std::unique_ptr<QTemporaryDir> m_TestRoot;
  std::unique_ptr<TQXLibraryServices> m_Services;
};

} // namespace

void qxtest::EndLibraryServices() {
  TPerTestEnvironment::EndServices();
}

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");

  // A death test's child works in the folders of the test that started it
  // (they are in its environment) and runs its one test with library
  // services of its own, which the process's end takes.
  const bool deathTestChild = IsDeathTestChild(argc, argv);
  std::optional<QTemporaryDir> root;
  if (!deathTestChild || qEnvironmentVariableIsEmpty("QX_TEST_TEMP_ROOT")) {
    root.emplace(QDir::tempPath() + QStringLiteral("/qxtest-XXXXXX"));
    if (!root->isValid())
      return 2;
    UsePrivateFolders(root->path());
  }

  TestApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  if (deathTestChild)
    static_cast<void>(new TQXLibraryServices);
  else
    ::testing::UnitTest::GetInstance()->listeners().Append(new TPerTestEnvironment(root->path()));
  return RUN_ALL_TESTS();
}
