// scripts/test in a tree of its own, with stand-ins for the set-up, the build,
// the servers and ctest (which says how it was called): QX_TEST_JOBS limits
// the tests run at the same time, the processors' number by default.
#include "tests/scripts/StandIns.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using qxtest::WriteStandIn;

class TestCommand : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_Tree.isValid());
    for (const char *folder : {"scripts", "build", "bin"})
      ASSERT_TRUE(QDir(m_Tree.path()).mkpath(QString::fromLatin1(folder)));
    qxtest::CopyScript("test", m_Tree.filePath(QStringLiteral("scripts/test")));
    for (const char *stage : {"install-deps", "check-format", "build", "pg-stop"})
      WriteStandIn(m_Tree.filePath(QStringLiteral("scripts/") + QLatin1String(stage)), "exit 0\n");
    // Prints the shell command that does nothing. The test compares the whole output, so this line
    // must not reach the output of scripts/test.
    WriteStandIn(m_Tree.filePath(QStringLiteral("scripts/pg-start")), "echo :\n");
    WriteStandIn(m_Tree.filePath(QStringLiteral("scripts/pcscd-start")), "touch \"$1/env\"\n");
    WriteStandIn(m_Tree.filePath(QStringLiteral("scripts/pcscd-stop")), "rm -rf \"$1\"\n");
    // A fixed count makes the expected default -j 8 on any host.
    WriteStandIn(m_Tree.filePath(QStringLiteral("bin/nproc")), "echo 8\n");
    WriteStandIn(m_Tree.filePath(QStringLiteral("bin/ctest")), "echo ctest \"$@\"\n");
  }

  qxtest::TScriptRun RunWith(const char *jobs) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The tree's bin comes first, so its nproc and ctest hide the host's, while the shell and the
    // other tools are still found behind it.
    environment.insert(QStringLiteral("PATH"),
                       m_Tree.filePath(QStringLiteral("bin:")) + environment.value(QStringLiteral("PATH")));
    environment.remove(QStringLiteral("BUILD_DIR"));
    // This test may itself run under a job limit, which must not leak into the script.
    environment.remove(QStringLiteral("QX_TEST_JOBS"));
    // Null leaves the variable unset, which is how the default is tested.
    if (jobs)
      environment.insert(QStringLiteral("QX_TEST_JOBS"), QString::fromLatin1(jobs));
    return qxtest::RunScript(m_Tree.filePath(QStringLiteral("scripts/test")), environment);
  }

  QTemporaryDir m_Tree;
};

TEST_F(TestCommand, QXTestJobsLimitsTheTestsRunAtOnce) {
  const struct {
    const char *Jobs;
    const char *Ctest; // empty: ctest does not run
  } cases[] = {
      {nullptr, "ctest --output-on-failure -j 8 --timeout 600\n"},
      {"2", "ctest --output-on-failure -j 2 --timeout 600\n"},
      {"0", ""},
      {"viele", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Jobs ? c.Jobs : "unset");
    const qxtest::TScriptRun run = RunWith(c.Jobs);
    // With "2" the given number takes the place of nproc's 8. For "0" and "viele" the output must
    // be empty, so a refused value stops the script before ctest.
    EXPECT_EQ(run.Output.toStdString(), c.Ctest);
    if (*c.Ctest) {
      EXPECT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    } else {
      EXPECT_NE(run.ExitCode, 0);
      EXPECT_TRUE(run.Errors.contains(QStringLiteral("QX_TEST_JOBS must be a number of jobs")))
          << run.Errors.toStdString();
    }
  }
}

} // namespace
