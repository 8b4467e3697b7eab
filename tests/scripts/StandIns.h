#pragma once

// Stand-ins for the tools and scripts that a script under test calls, and
// copies of the project's scripts to run in a tree of their own; every one an
// executable file that any user may run.
#include <QFile>
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

namespace qxtest {

inline void WriteExecutable(const QString &path, const QByteArray &contents) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(contents);
  file.close();
  ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                  QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                  QFileDevice::ExeOther));
}

// A shell script of `body` (without its first line).
inline void WriteStandIn(const QString &path, const QByteArray &body) {
  WriteExecutable(path, "#!/bin/sh\n" + body);
}

// The project's script scripts/<name>, copied to `path`.
inline void CopyScript(const char *name, const QString &path) {
  QFile script(QStringLiteral(QX_SOURCE_DIR "/scripts/") + QLatin1String(name));
  ASSERT_TRUE(script.open(QIODevice::ReadOnly)) << name;
  WriteExecutable(path, script.readAll());
}

struct TScriptRun {
  int ExitCode = -1;
  QString Output, Errors;
};

// Runs the script until it ends (at most a minute) with the environment.
inline TScriptRun RunScript(const QString &path, const QProcessEnvironment &environment,
                            const QStringList &arguments = {}) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(path, arguments);
  EXPECT_TRUE(process.waitForFinished(60000)) << path.toStdString();
  return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
          QString::fromLocal8Bit(process.readAllStandardError())};
}

} // namespace qxtest
