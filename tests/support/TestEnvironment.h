#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

namespace qxtest {

// Root of the private temporary folder of the running test (fresh for every test).
QString TempRoot();

// Absolute path of a fixture file under tests/data.
QString DataFile(const QString &relativePath);

// The SHA-256 of a file's bytes; empty when it cannot be read.
QByteArray FileSha256(const QString &fileName);

// The environment of a program the test starts, kept away from the test
// command's pcscd: its virtual readers belong to the tests that lock them, and
// a program that opened one would disturb their cards.
QProcessEnvironment WithoutTheTestReaders(QProcessEnvironment environment);

// Ends the library services that the running test got from the test main
// (TestMain.cpp) before the test ends, for a test of what happens without them.
void EndLibraryServices();

} // namespace qxtest
