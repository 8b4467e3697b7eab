// scripts/run in a tree of its own, with stand-ins for the set-up, the build
// and the program (each says how it was called): without a graphical session
// it says so at once and sets up, builds and starts nothing.
#include "tests/scripts/StandIns.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using qxtest::WriteStandIn;

class Run : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_Tree.isValid());
    ASSERT_TRUE(QDir(m_Tree.path()).mkpath(QStringLiteral("scripts")));
    ASSERT_TRUE(QDir(m_Tree.path()).mkpath(QStringLiteral("build/app")));
    qxtest::CopyScript("run", m_Tree.filePath(QStringLiteral("scripts/run")));
    WriteStandIn(m_Tree.filePath(QStringLiteral("scripts/install-deps")), "echo install-deps\n");
    WriteStandIn(m_Tree.filePath(QStringLiteral("scripts/build")), "echo build \"$@\"\n");
    WriteStandIn(m_Tree.filePath(QStringLiteral("build/app/vorlan")), "echo vorlan \"$@\"\n");
  }

  qxtest::TScriptRun RunWith(const QStringList &variables) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The tests may themselves run in a graphical session or with a Qt platform set. Inherited
    // values would decide the outcome, so only what the caller passes may count.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "BUILD_DIR"})
      environment.remove(QString::fromLatin1(name));
    // Splits at the first equals sign: "DISPLAY=:1" gives the name DISPLAY and the value ":1". The
    // second section runs to the end, so a value may contain equals signs of its own.
    for (const QString &variable : variables)
      environment.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
    return qxtest::RunScript(m_Tree.filePath(QStringLiteral("scripts/run")), environment,
                             {QStringLiteral("/L")});
  }

  QTemporaryDir m_Tree;
};

TEST_F(Run, WithoutAGraphicalSessionItSaysSoBeforeTheSetUp) {
  const qxtest::TScriptRun run = RunWith({});
  EXPECT_NE(run.ExitCode, 0);
  EXPECT_EQ(run.Output, QString()) << "nothing set up, built or started";
  EXPECT_TRUE(run.Errors.contains(QStringLiteral("needs a graphical session"))) << run.Errors.toStdString();
  EXPECT_TRUE(run.Errors.contains(QStringLiteral("xvfb-run -a scripts/demo"))) << run.Errors.toStdString();
}

TEST_F(Run, WithADisplayOrAPlatformOfItsOwnItSetsUpBuildsAndStarts) {
  for (const QString &variable : {QStringLiteral("DISPLAY=:1"), QStringLiteral("WAYLAND_DISPLAY=wayland-0"),
                                  QStringLiteral("QT_QPA_PLATFORM=offscreen")}) {
    SCOPED_TRACE(variable.toStdString());
    const qxtest::TScriptRun run = RunWith({variable});
    EXPECT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    // Comparing the whole output checks the order of the steps too, and that the /L given by
    // RunWith reaches the program and not the build.
    EXPECT_EQ(run.Output, QStringLiteral("install-deps\nbuild --target vorlan\nvorlan /L\n"));
  }
}

} // namespace
