#pragma once

// Whether the program runs in the hands of its developers; the application
// object skips its start-up update check then.
#include <QByteArray>
#include <QString>

// True when the program runs out of a build tree: its folder or a folder above
// it holds the build system's cache ("CMakeCache.txt").
bool IsDevelopmentEnvironmentRunning();
bool IsDevelopmentFolder(const QString &programFolder);

// True when a debugger traces the process.
bool IsDebuggerAttached();
// The tracer's process id from the text of /proc/<pid>/status (0: none).
qint64 TracerPidOf(const QByteArray &status);
