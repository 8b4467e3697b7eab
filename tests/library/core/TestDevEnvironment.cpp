/*
 * Checks two detections: whether a folder belongs to a build tree, shown by a CMakeCache.txt in it
 * or above it, and which process id a status text names as tracer.
 */
#include "library/core/QXDevEnvironment.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(DevEnvironment, ABuildTreeIsFoundAboveTheProgram) {
  const QString root = qxtest::TempRoot() + QStringLiteral("/build");
  ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/app/shell")));
  // The nested folders alone do not count; the empty cache file made next changes the answer, so
  // this check has to come before it.
  EXPECT_FALSE(IsDevelopmentFolder(root + QStringLiteral("/app/shell")));
  QFile cache(root + QStringLiteral("/CMakeCache.txt"));
  ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
  cache.close();
  EXPECT_TRUE(IsDevelopmentFolder(root + QStringLiteral("/app/shell")));
  EXPECT_TRUE(IsDevelopmentFolder(root));
  // This test program itself runs out of the build tree.
  EXPECT_TRUE(IsDevelopmentEnvironmentRunning());
}

TEST(DevEnvironment, TracerPidFromTheStatusText) {
  // A text without the TracerPid line, even an empty one, gives the same 0 as an untraced process.
  const struct {
    const char *status;
    qint64 pid;
  } cases[] = {{"Name:\tx\nTracerPid:\t0\nUid:\t0\n", 0},
               {"Name:\tx\nTracerPid:\t4711\nUid:\t0\n", 4711},
               {"Name:\tx\n", 0},
               {"", 0}};
  for (const auto &c : cases)
    EXPECT_EQ(TracerPidOf(c.status), c.pid) << c.status;
}

} // namespace
