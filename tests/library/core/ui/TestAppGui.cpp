/*
 * Tests the application object mostly from outside, in helper processes, because the test process
 * already has a QApplication of its own. A helper reports its progress as lines on standard
 * output, and the tests compare these lines and the exit code. StartHelper launches it,
 * WaitForLine reads up to a marker line, and Finish collects what is left and frees the process;
 * RunHelper joins start and finish where nothing has to happen in between. Output taken by
 * WaitForLine does not appear again in the result of Finish. The display check, the updater search
 * and the updater arguments are called directly.
 */
#include "library/core/ui/QXAppGui.h"
#include "library/core/ui/QXSingleInstance.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <vector>

namespace {

// One run of the helper program: its output lines and exit code.
struct THelperRun {
  QStringList Lines;
  int ExitCode = -1;
  // False when the helper outlived the time limit. Tests assert it first, since exit code and
  // lines say little about a run that was cut off.
  bool Finished = false;
};

// The caller owns the process and hands it to Finish, which deletes it. Standard error goes to the
// test's own, so warnings printed there cannot mix with the lines being compared.
QProcess *StartHelper(const QStringList &arguments) {
  auto *process = new QProcess;
  process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process->start(QStringLiteral(QX_APP_TEST_HELPER), arguments);
  return process;
}

// Waits up to 30 seconds and then takes the output nobody has read yet. Deleting a QProcess that
// is still running kills it, so a hanging helper does not outlive its test.
THelperRun Finish(QProcess *process) {
  THelperRun run;
  run.Finished = process->waitForFinished(30000);
  run.ExitCode = process->exitCode();
  run.Lines = QString::fromUtf8(process->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  delete process;
  return run;
}

THelperRun RunHelper(const QStringList &arguments) {
  return Finish(StartHelper(arguments));
}

// Waits until the running helper has written `line`; the lines read so far go to `seen`.
bool WaitForLine(QProcess *process, const QString &line, QStringList &seen) {
  // Returns at once if the line was read earlier. The 30 seconds apply to each wait, not to the
  // whole loop, and the wait also fails when the helper ends. Lines that arrive together with the
  // marker land in `seen` too.
  while (!seen.contains(line)) {
    if (!process->waitForReadyRead(30000))
      return false;
    seen += QString::fromUtf8(process->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  }
  return true;
}

TEST(AppGui, OnlyOneApplicationObjectPerProcess) {
  int argc = 1;
  char name[] = "test";
  char *argv[] = {name, nullptr};
  try {
    TQXApplication app(argc, argv); // the test's own QApplication exists
    FAIL() << "no exception";
  } catch (const EQXAppGuiException &error) {
    EXPECT_EQ(error.Message(), "TQXApplication unterstützt nur eine Instanz pro Prozess!");
  }
  // The failed construction must not leave itself behind as the registered application.
  EXPECT_EQ(GuiApplication(), nullptr);
}

TEST(AppGui, SecondInstanceRaisesTheFirstFromTheTrayAndEnds) {
  QProcess *first = StartHelper({"instance"});
  QStringList firstLines;
  // Waits until the first instance has hidden itself; a second one started earlier would not test
  // raising it from the tray.
  ASSERT_TRUE(WaitForLine(first, "hidden", firstLines));
  EXPECT_TRUE(firstLines.contains("running"));

  const THelperRun second = RunHelper({"instance"});
  ASSERT_TRUE(second.Finished);
  EXPECT_EQ(second.Lines, QStringList{"ended"}); // before creating any form
  EXPECT_EQ(second.ExitCode, 0);

  const THelperRun firstRun = Finish(first);
  ASSERT_TRUE(firstRun.Finished);
  // Only the lines after "hidden" are left here, as WaitForLine has consumed the earlier ones.
  EXPECT_EQ(firstRun.Lines, QStringList({"main shown", "raised"}));
  EXPECT_EQ(firstRun.ExitCode, 0);

  // The lock is free again: a new start runs.
  QProcess *third = StartHelper({"instance"});
  QStringList thirdLines;
  EXPECT_TRUE(WaitForLine(third, "running", thirdLines));
  // Nobody will raise this instance, so it is killed rather than waited for; Finish then collects
  // and frees it.
  third->kill();
  Finish(third);
}

TEST(AppGui, HeldLockWithoutAnswerWarnsAndEnds) {
  // Used only to learn the lock file's path; the lock itself is taken with a plain QLockFile, so
  // there is an owner but nobody to answer.
  TQXSingleInstance probe("QXAppTestHelper");
  QLockFile lock(probe.LockFileName());
  ASSERT_TRUE(lock.tryLock(0)); // held by this process, which never answers
  const THelperRun run = RunHelper({"instance"});
  ASSERT_TRUE(run.Finished);
  ASSERT_EQ(run.Lines.size(), 2);
  EXPECT_TRUE(run.Lines[0].startsWith(QString("dialog %1 [] ").arg(mtWarning))) << run.Lines[0].toStdString();
  EXPECT_TRUE(run.Lines[0].contains("läuft bereits")) << run.Lines[0].toStdString();
  EXPECT_EQ(run.Lines[1], "ended");
  // Differs from the case above, where the first instance answered and the second one ended with
  // 0.
  EXPECT_EQ(run.ExitCode, 1);
}

TEST(AppGui, RestartStartsOnceMoreWithTheOriginalArguments) {
  const QString record = qxtest::TempRoot() + "/restart.txt";
  // Spaces, umlauts, quotes and an empty last argument, each of which would be lost or split if
  // the restart went through a badly quoted command line.
  const QStringList arguments{"restart", record, "/Lang:DE", "zwei Wörter", "mit \"Anführung\"", ""};
  const THelperRun first = RunHelper(arguments);
  ASSERT_TRUE(first.Finished);
  EXPECT_EQ(first.ExitCode, 0);

  QStringList lines;
  // The restarted program is no child of this test, so its record file is polled instead: 300
  // rounds of 100 ms, at most 30 seconds.
  for (int i = 0; i < 300 && lines.size() < 2; ++i) {
    QThread::msleep(100);
    QFile file(record);
    if (file.open(QIODevice::ReadOnly))
      lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
  }
  ASSERT_EQ(lines.size(), 2);
  // A character that occurs in none of the arguments. Splitting at it keeps the spaces, and it
  // keeps the empty argument too, because split retains empty parts by default.
  const QChar separator(0x1f);
  EXPECT_EQ(lines[0].split(separator), QStringList(arguments) << "running");
  // The new instance took the lock that the old one gave up.
  EXPECT_EQ(lines[1].split(separator), QStringList(arguments) << "/Extra"
                                                              << "running");
}

TEST(AppGui, ExceptionsInTheEventLoopAreShownExceptTheSilentAbort) {
  const THelperRun run = RunHelper({"exceptions"});
  ASSERT_TRUE(run.Finished);
  // Three dialogs and then "alive": the silent abort leaves no line, and the loop goes on after
  // each exception.
  EXPECT_EQ(run.Lines, QStringList({QString("dialog %1 [Helfer] Kaputt").arg(mtError),
                                    QString("dialog %1 [Helfer] plain").arg(mtError),
                                    QString("dialog %1 [Helfer] Unbekannter Fehler").arg(mtError), "alive"}));
  EXPECT_EQ(run.ExitCode, 0);
}

TEST(AppGui, SplashWaitsUntilClickedThenTheLoopRuns) {
  const THelperRun run = RunHelper({"splash"});
  ASSERT_TRUE(run.Finished);
  // The order is the point: "main shown" comes only after the click, although the splash was given
  // 5000 ms.
  EXPECT_EQ(run.Lines,
            QStringList({"splash visible 1 for 5000", "splash clicked", "main shown", "run returned 0"}));
}

TEST(AppGui, TitleFromTheIdentityAndTerminationBeforeRunSkipsSplashFormsAndLoop) {
  const THelperRun run = RunHelper({"terminated"});
  ASSERT_TRUE(run.Finished);
  // Run returns 0 without a form having been created and without the splash having been shown.
  EXPECT_EQ(run.Lines, QStringList({"title QXAppTestHelper Test", "form none", "run returned 0 splash 0"}));
}

TEST(AppGui, CommandLineHelpOrErrorEndsBeforeTheLoop) {
  // Without a switch the loop runs and the result is 0; "/?" also gives 0 but skips the loop; an
  // unknown switch skips it and gives 2.
  struct {
    QStringList Arguments;
    int ExitCode;
    bool Loop;
  } cases[] = {{{"cmdline"}, 0, true}, {{"cmdline", "/?"}, 0, false}, {{"cmdline", "/Unbekannt"}, 2, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Arguments.join(' ').toStdString());
    const THelperRun run = RunHelper(c.Arguments);
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, c.ExitCode);
    EXPECT_EQ(run.Lines.contains("loop"), c.Loop);
    EXPECT_EQ(run.Lines.last(), QString("run returned %1").arg(c.ExitCode));
  }
}

TEST(AppGui, AQuitSignalClosesTheMainFormAsItsCloseDoesAndEndsEveryLoop) {
  // In the refused case the main form declines the first close. Once "close refused" is read, the
  // test writes "finish" to the helper, which reports "work finished" and then closes without a
  // second signal.
  const struct {
    const char *How;
    int Signal;
    const char *Ready; // the line after which the signal is sent
    const char *Busy;  // the line after which the form is told to finish its work
    QStringList Lines; // after the signal
  } cases[] = {
      {"idle", SIGTERM, "main shown", nullptr, {"signal 15", "closed", "run returned 0"}},
      {"dialog", SIGHUP, "dialog open", nullptr, {"signal 1", "closed", "dialog ended", "run returned 0"}},
      {"refused",
       SIGINT,
       "main shown",
       "close refused",
       {"signal 2", "close refused", "work finished", "closed", "run returned 0"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.How);
    QProcess *helper = StartHelper({"quit", c.How});
    QStringList seen;
    ASSERT_TRUE(WaitForLine(helper, c.Ready, seen));
    // Marks the end of what was printed before the signal; everything from this index on belongs
    // to the reaction.
    const qsizetype before = seen.size();
    ASSERT_EQ(::kill(pid_t(helper->processId()), c.Signal), 0);
    if (c.Busy) {
      ASSERT_TRUE(WaitForLine(helper, c.Busy, seen));
      // write only buffers the text; it is sent while Finish waits for the process.
      helper->write("finish\n");
    }
    const THelperRun run = Finish(helper);
    ASSERT_TRUE(run.Finished);
    // Lines after the signal may be split between two readers. In the refused case `seen` gains
    // "signal 2" and "close refused", and Finish delivers the rest; joined they give the full
    // sequence.
    EXPECT_EQ(seen.mid(before) + run.Lines, c.Lines);
    EXPECT_EQ(run.ExitCode, 0);
  }
}

TEST(AppGui, AQuitSignalBeforeTheLoopEndsTheProgramWithoutItsForms) {
  const THelperRun run = RunHelper({"quit", "early"});
  ASSERT_TRUE(run.Finished);
  // The exact list shows that no line about a form appears, yet the program still ends normally
  // with 0.
  EXPECT_EQ(run.Lines, QStringList({"signal 2", "run returned 0"}));
  EXPECT_EQ(run.ExitCode, 0);
}

TEST(AppGui, AProgramWithoutADisplayIsToldSoUnlessQtTakesAPlatformThatNeedsNone) {
  // An empty variable counts like an unset one. A list such as "wayland;offscreen" passes because
  // one entry needs no display, and text after a colon, as in "vnc:size=800x600", does not get in
  // the way. The -platform argument outweighs the variable: "offscreen" in the environment with
  // "-platform xcb" still gives the message.
  const struct {
    const char *Display, *Wayland, *Platform; // null: unset
    QStringList Arguments;
    bool Told;
  } cases[] = {
      {":0", nullptr, nullptr, {}, false},
      {nullptr, "wayland-0", nullptr, {}, false},
      {nullptr, nullptr, nullptr, {}, true},
      {"", "", nullptr, {}, true},
      {nullptr, nullptr, "xcb", {}, true},
      {nullptr, nullptr, "wayland;xcb", {}, true},
      {nullptr, nullptr, "offscreen", {}, false},
      {nullptr, nullptr, "vnc:size=800x600", {}, false},
      {nullptr, nullptr, "wayland;offscreen", {}, false},
      {nullptr, nullptr, nullptr, {"-platform", "offscreen"}, false},
      {nullptr, nullptr, "offscreen", {"-platform", "xcb"}, true},
  };
  const auto set = [](const char *name, const char *value) {
    if (value)
      qputenv(name, value);
    else
      qunsetenv(name);
  };
  const char *const names[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
  // The environment belongs to the whole process and is inherited by helpers started later, so it
  // is put back at the end. The optional keeps "unset" apart from "set but empty".
  std::vector<std::optional<QByteArray>> saved;
  for (const char *name : names)
    saved.push_back(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
  for (const auto &c : cases) {
    SCOPED_TRACE((QStringList{c.Display, c.Wayland, c.Platform} + c.Arguments).join('|').toStdString());
    set("DISPLAY", c.Display);
    set("WAYLAND_DISPLAY", c.Wayland);
    set("QT_QPA_PLATFORM", c.Platform);
    // EXPECT and not ASSERT: a failing case must not leave the test before the variables are
    // restored.
    EXPECT_EQ(!MissingDisplayMessage(QStringList{"vorlan"} + c.Arguments).isEmpty(), c.Told);
  }
  for (size_t i = 0; i < saved.size(); ++i)
    set(names[i], saved[i] ? saved[i]->constData() : nullptr);
}

TEST(AppGui, UpdaterIsFoundBesideTheProgramOrInItsParentFolder) {
  const QString root = qxtest::TempRoot() + "/updates";
  const QString program = root + "/bin";
  QDir().mkpath(program);
  // No updater in either folder gives an empty path.
  EXPECT_EQ(FindUpdater(program), "");
  const auto touch = [](const QString &path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  };
  touch(root + "/Update.exe");
  EXPECT_EQ(FindUpdater(program), root + "/Update.exe");
  touch(program + "/Update.exe");
  EXPECT_EQ(FindUpdater(program), program + "/Update.exe");
  // Three steps of precedence have now been built up: the program's own folder beats its parent,
  // and within a folder "Update" beats "Update.exe".
  touch(program + "/Update");
  EXPECT_EQ(FindUpdater(program), program + "/Update");
  QDir().mkpath(root + "/other/Update"); // a folder is no updater
  EXPECT_EQ(FindUpdater(root + "/other"), root + "/Update.exe");
}

TEST(AppGui, UpdateCheckRunsTheUpdaterInItsFolderAndWaitsForIt) {
  // A copy of the helper with an updater beside it that records its folder and
  // arguments after a pause.
  const QString folder = qxtest::TempRoot() + "/program";
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString program = folder + "/qxapp_test_helper";
  // A real copy, because the updater is looked for beside the running program and the original
  // helper's folder should stay untouched.
  ASSERT_TRUE(QFile::copy(QStringLiteral(QX_APP_TEST_HELPER), program));
  QFile updater(folder + "/Update");
  ASSERT_TRUE(updater.open(QIODevice::WriteOnly));
  // The pause makes the waiting visible: a helper that did not wait would look for ran.txt before
  // it exists. The script records its working folder and its arguments in brackets, so "[]" means
  // none.
  updater.write("#!/bin/sh\nsleep 0.3\necho \"$(pwd) [$*]\" > ran.txt\n");
  updater.close();
  // A newly written file has no execute permission, and the script could not be started without
  // it.
  updater.setPermissions(updater.permissions() | QFileDevice::ExeOwner);

  const QString searching =
      "modeless Es wird nach verfügbaren Aktualisierungen gesucht. Dieser Vorgang dauert einige Sekunden...";
  // Mode "0" ends up with the arguments of mode 1, whereas UpdaterArguments(0) itself yields no
  // result, as the next test shows.
  const std::pair<const char *, const char *> cases[] = {
      {"0", "[/SilentCheck]"}, // the update mode, 1 when none is stored
      {"2", "[/Silent]"},
      {"3", "[]"},
  };
  for (const auto &[mode, arguments] : cases) {
    SCOPED_TRACE(mode);
    // Removes the record of the previous mode, which could otherwise pass for the result of this
    // one.
    QFile::remove(folder + "/ran.txt");
    QProcess process;
    process.start(program, {"update", mode});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
              QStringList({searching, "modeless closed", "updater left " + folder + " " + arguments}));
  }
}

TEST(AppGui, UpdaterArgumentsByMode) {
  EXPECT_EQ(UpdaterArguments(1), QStringList{"/SilentCheck"});
  EXPECT_EQ(UpdaterArguments(2), QStringList{"/Silent"});
  // Mode 3 has a result that is an empty list: the updater runs without arguments. Modes 0 and 4
  // have no result at all.
  EXPECT_EQ(UpdaterArguments(3), QStringList{});
  EXPECT_FALSE(UpdaterArguments(0));
  EXPECT_FALSE(UpdaterArguments(4));
}

} // namespace
