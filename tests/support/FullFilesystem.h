#pragma once

// A file system that fills up, for tests of what a full disk does. The test
// runs a disabled test of its own program as a child process for which a
// fresh folder is a small tmpfs (root needed; mounted in a private mount
// namespace, or around the child in a chroot where none can be made); the
// child fills it and tries its writes there.
#include <QString>

namespace qxtest {

struct TChildRun {
  bool Started = false; // false: no small file system could be made (Output says why)
  int ExitCode = -1;
  QString Output;
};

// Runs the test `testName` (Suite.DISABLED_Name) of this program on a small file system.
TChildRun RunOnSmallFilesystem(const QString &testName);

// In that child: the folder of the small file system; empty in any other process.
QString SmallFilesystemFolder();

// Fills the small file system until at most `room` bytes are left (whole pages).
bool FillSmallFilesystem(qint64 room);

} // namespace qxtest
