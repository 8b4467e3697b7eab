// scripts/install-deps with stand-ins for dpkg-query (nothing is installed),
// apt-get and sudo (each says how it was called), on a PATH of its own, as
// root and as an ordinary user; a sudo that refuses is told at once.
#include "tests/scripts/StandIns.h"
#include "tests/support/TestCommand.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using qxtest::WriteStandIn;

// PATH holds only this fixture's folder when the script runs, so the host's own apt-get and sudo
// cannot be found. A test that writes no sudo stands for a machine without one.
class InstallDeps : public ::testing::Test {
protected:
  void SetUp() override {
    QX_SKIP_OUTSIDE_TEST_COMMAND(geteuid() == 0 ? QString()
                                                : QStringLiteral("needs root to run as another user"));
    // A folder an ordinary user can use (the test's own is private to root).
    ASSERT_TRUE(m_Bin.isValid());
    QFile::setPermissions(m_Bin.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                            QFileDevice::ExeOther);
    // These are links to the real programs, needed because PATH leads nowhere else.
    for (const char *tool : {"bash", "grep", "id", "sleep"}) {
      const QString found = QStandardPaths::findExecutable(QLatin1String(tool));
      ASSERT_FALSE(found.isEmpty()) << tool;
      ASSERT_TRUE(QFile::link(found, m_Bin.filePath(QLatin1String(tool))));
    }
    // The script, where an ordinary user may run it: the source tree may lie in
    // a folder that only its owner can enter.
    qxtest::CopyScript("install-deps", m_Script);
    // Exit code 1 without output is dpkg-query's answer for a package it does not know, so each
    // package asked for counts as missing.
    WriteStandIn(m_Bin.filePath(QStringLiteral("dpkg-query")), "exit 1\n");
    WriteStandIn(m_Bin.filePath(QStringLiteral("apt-get")), "echo \"apt-get $*\"\n");
  }
  // A sudo that lets the user run anything; its options (-v, -n) are taken.
  void WithSudo() {
    // The loop shifts leading options away. For "sudo -n apt-get update" it drops -n, prints sudo
    // and becomes apt-get update, whose own line follows. For "sudo -v" no argument is left, so it
    // ends with exit code 0.
    WriteSudo("while [ \"${1#-}\" != \"$1\" ]; do shift; done\n"
              "echo sudo\n"
              "[ $# -eq 0 ] || exec \"$@\"\n");
  }
  void WriteSudo(const QByteArray &body) { WriteStandIn(m_Bin.filePath(QStringLiteral("sudo")), body); }

  struct TRun {
    bool Finished;
    int ExitCode;
    QString Output;
  };
  // Runs the script as `user` (0: root) with at most `ms` milliseconds.
  TRun Run(uid_t user, int ms) {
    QProcess process;
    // It starts out empty, so the script inherits PATH and no other variable of the test's
    // environment.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), m_Bin.path());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (user != 0)
      process.setChildProcessModifier([user] {
        // The group changes first, because after setuid the process no longer has the right to
        // change it. This runs in the child between fork and exec, where _exit ends the child
        // without running the exit handlers copied from the test program.
        if (::setgid(user) != 0 || ::setuid(user) != 0)
          ::_exit(126);
      });
    process.start(m_Script, {});
    const bool finished = process.waitForFinished(ms);
    // After the kill the second wait collects the process, so that the output up to then can still
    // be read below. The exit code says nothing in that case, which is why the tests check
    // Finished first.
    if (!finished) {
      process.kill();
      process.waitForFinished();
    }
    return {finished, process.exitCode(), QString::fromLocal8Bit(process.readAll())};
  }

  QTemporaryDir m_Bin{QDir::tempPath() + QStringLiteral("/qxtest-bin-XXXXXX")};
  // Has to stay declared after m_Bin: members are initialised in the order of declaration, and
  // this path is made from that folder.
  const QString m_Script = m_Bin.filePath(QStringLiteral("install-deps"));
};

TEST_F(InstallDeps, RootInstallsTheMissingPackagesItself) {
  WithSudo();
  const TRun run = Run(0, 120000);
  ASSERT_TRUE(run.Finished) << run.Output.toStdString();
  EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
  EXPECT_TRUE(run.Output.contains(QStringLiteral("apt-get install"))) << run.Output.toStdString();
  // A working sudo is on the PATH here, so the absence of its line shows that root went past it.
  EXPECT_FALSE(run.Output.contains(QStringLiteral("sudo"))) << run.Output.toStdString();
}

TEST_F(InstallDeps, AnOrdinaryUserInstallsThroughSudo) {
  WithSudo();
  const TRun run = Run(65534, 120000); // nobody
  ASSERT_TRUE(run.Finished) << run.Output.toStdString();
  EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
  EXPECT_TRUE(run.Output.contains(QStringLiteral("sudo\napt-get install"))) << run.Output.toStdString();
}

TEST_F(InstallDeps, WithoutRootOrSudoItSaysSoAtOnceWithThePackages) {
  // WithSudo is not called, so a search for sudo on the PATH finds nothing.
  const TRun run = Run(65534, 120000); // nobody
  ASSERT_TRUE(run.Finished) << run.Output.toStdString();
  EXPECT_FALSE(run.Output.contains(QStringLiteral("retrying"))) << "it tried again:\n"
                                                                << run.Output.toStdString();
  EXPECT_NE(run.ExitCode, 0);
  EXPECT_FALSE(run.Output.contains(QStringLiteral("apt-get update -q"))) << "apt-get ran:\n"
                                                                         << run.Output.toStdString();
  EXPECT_TRUE(run.Output.contains(QStringLiteral("needs root"))) << run.Output.toStdString();
  EXPECT_TRUE(run.Output.contains(QStringLiteral("sudo"))) << run.Output.toStdString();
  EXPECT_TRUE(run.Output.contains(QStringLiteral("apt-get install --no-install-recommends build-essential")))
      << run.Output.toStdString();
  EXPECT_TRUE(run.Output.contains(QStringLiteral(" vsmartcard-vpcd "))) << run.Output.toStdString();
}

TEST_F(InstallDeps, ASudoThatRefusesIsToldAtOnceWithTheCommandForRoot) {
  const struct {
    const char *Case;
    QByteArray Sudo;
  } cases[] = {
      {"the user may not use sudo",
       "echo sudo-call\necho \"Sorry, user nobody may not run sudo on this host.\" >&2\nexit 1\n"},
      {"a password is needed and there is no terminal",
       "echo sudo-call\nfor a; do [ \"$a\" != -n ] || { echo \"sudo: a password is required\" >&2; exit 1; "
       "}; "
       "done\nexec \"$@\"\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Case);
    // Overwrites the sudo of the case before, as both cases share one folder.
    WriteSudo(c.Sudo);
    const TRun run = Run(65534, 120000); // nobody
    ASSERT_TRUE(run.Finished) << run.Output.toStdString();
    EXPECT_NE(run.ExitCode, 0);
    // A retry, or a second call after the refused one, would make this 2.
    EXPECT_EQ(run.Output.count(QStringLiteral("sudo-call")), 1) << "asked once:\n"
                                                                << run.Output.toStdString();
    EXPECT_FALSE(run.Output.contains(QStringLiteral("retrying"))) << run.Output.toStdString();
    EXPECT_FALSE(run.Output.contains(QStringLiteral("apt-get update -q"))) << "apt-get ran:\n"
                                                                           << run.Output.toStdString();
    EXPECT_TRUE(run.Output.contains(QStringLiteral("sudo refused"))) << run.Output.toStdString();
    EXPECT_TRUE(run.Output.contains(QStringLiteral("as root, run:\n  apt-get update && apt-get install "
                                                   "--no-install-recommends build-essential")))
        << run.Output.toStdString();
  }
}

TEST_F(InstallDeps, AFailingInstallationIsTriedThreeTimesAndThenGivenUp) {
  WriteStandIn(m_Bin.filePath(QStringLiteral("apt-get")), "echo \"apt-get $*\"\nexit 100\n");
  // The name is still a link to the real sleep. Without the removal the next line would write
  // through the link and, as root, overwrite the system's own program.
  QFile::remove(m_Bin.filePath(QStringLiteral("sleep")));
  // Prints the pause instead of waiting, which keeps the test short and lets it check the length.
  WriteStandIn(m_Bin.filePath(QStringLiteral("sleep")), "echo \"pause $1\"\n");
  const TRun run = Run(0, 120000);
  ASSERT_TRUE(run.Finished) << run.Output.toStdString();
  EXPECT_NE(run.ExitCode, 0);
  // Three attempts have two gaps between them, so update is seen 3 times and the retry message 2
  // times.
  EXPECT_EQ(run.Output.count(QStringLiteral("apt-get update -q")), 3) << run.Output.toStdString();
  EXPECT_EQ(run.Output.count(QStringLiteral("retrying")), 2) << "not after the last:\n"
                                                             << run.Output.toStdString();
  EXPECT_TRUE(run.Output.contains(QStringLiteral("attempt 2 of 3 failed, retrying\npause 10\n")))
      << run.Output.toStdString();
  // Without trimmed the output would end in a line break and the last part of the split would be
  // empty.
  EXPECT_TRUE(run.Output.trimmed()
                  .split(QLatin1Char('\n'))
                  .last()
                  .startsWith(QStringLiteral("install-deps: could not install: build-essential ")))
      << run.Output.toStdString();
}

} // namespace
