// Several processes writing into one root file at the same time lose no value.
#include "tests/platform/registry/RegistryFixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <memory>
#include <vector>

namespace {

constexpr int kWriters = 3;
constexpr int kValuesPerWriter = 30;
const QString kSharedKey = QStringLiteral("\\Software\\Gemeinsam");

// Runs only as a child of the test below, which names the shared folder.
TEST(RegistryWriterProcess, DISABLED_WritesItsValues) {
  const QString shared = qEnvironmentVariable("QX_TEST_SHARED_REGISTRY");
  if (shared.isEmpty())
    GTEST_SKIP();
  qputenv("QX_REGISTRY_DIR", QFile::encodeName(shared));
  const QString writer = qEnvironmentVariable("QX_TEST_WRITER");
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(kSharedKey, true));
  for (int i = 0; i < kValuesPerWriter; ++i)
    registry.WriteInteger(QStringLiteral("Schreiber%1_%2").arg(writer).arg(i), i);
}

TEST_F(RegistryTest, ConcurrentWriterProcessesLoseNoValue) {
  std::vector<std::unique_ptr<QProcess>> writers;
  for (int i = 0; i < kWriters; ++i) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QX_TEST_SHARED_REGISTRY"), qEnvironmentVariable("QX_REGISTRY_DIR"));
    environment.insert(QStringLiteral("QX_TEST_WRITER"), QString::number(i));
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_also_run_disabled_tests"),
                    QStringLiteral("--gtest_filter=RegistryWriterProcess.DISABLED_WritesItsValues")});
    writers.push_back(std::move(process));
  }
  for (const auto &process : writers) {
    ASSERT_TRUE(process->waitForFinished(120000));
    EXPECT_EQ(process->exitCode(), 0) << process->readAll().toStdString();
  }

  TRegistry registry;
  ASSERT_TRUE(registry.OpenKeyReadOnly(kSharedKey));
  EXPECT_EQ(registry.GetValueNames().size(), kWriters * kValuesPerWriter);
  EXPECT_EQ(registry.ReadInteger(QStringLiteral("Schreiber2_29")), 29);
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

} // namespace
