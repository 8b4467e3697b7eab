// Several processes writing into one root file at the same time lose no value.
#include "tests/platform/registry/RegistryFixture.h"
#include "tests/support/ChildTest.h"

#include <memory>
#include <vector>

namespace {

// The check for Schreiber2_29 below rests on both counts: the last writer is number 2 and its last
// value is 29.
constexpr int kWriters = 3;
constexpr int kValuesPerWriter = 30;
const QString kSharedKey = QStringLiteral("\\Software\\Gemeinsam");

// Runs only as a child of the test below, which names the shared folder.
TEST(RegistryWriterProcess, DISABLED_WritesItsValues) {
  const QString shared = qEnvironmentVariable("QX_TEST_SHARED_REGISTRY");
  // Without the folder from the parent the test skips itself, so a run that includes disabled
  // tests writes nothing here.
  if (shared.isEmpty())
    GTEST_SKIP();
  qputenv("QX_REGISTRY_DIR", QFile::encodeName(shared));
  const QString writer = qEnvironmentVariable("QX_TEST_WRITER");
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(kSharedKey, true));
  // Each name carries the writer's number, as in Schreiber0_5 and Schreiber1_5, so no two
  // processes write the same value and all 90 must be there at the end.
  for (int i = 0; i < kValuesPerWriter; ++i)
    registry.WriteInteger(QStringLiteral("Schreiber%1_%2").arg(writer).arg(i), i);
}

TEST_F(RegistryTest, ConcurrentWriterProcessesLoseNoValue) {
  std::vector<std::unique_ptr<QProcess>> writers;
  // All children are started before the first is waited for, so that their writes can overlap.
  for (int i = 0; i < kWriters; ++i)
    writers.push_back(qxtest::StartChildTest(
        QStringLiteral("RegistryWriterProcess.DISABLED_WritesItsValues"),
        {{QStringLiteral("QX_TEST_SHARED_REGISTRY"), qEnvironmentVariable("QX_REGISTRY_DIR")},
         {QStringLiteral("QX_TEST_WRITER"), QString::number(i)}}));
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
