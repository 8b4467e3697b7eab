#pragma once

// Tests that need processes of their own run a disabled test of their own
// program as a child process.
#include <QProcess>
#include <QStringList>

#include <initializer_list>
#include <memory>
#include <utility>

namespace qxtest {

// The arguments that make this program run only the (disabled) test `testName`.
QStringList ChildTestArguments(const QString &testName);

// Starts this program as a child process running only `testName`, with the
// variables added to its environment; its output and errors are merged.
std::unique_ptr<QProcess> StartChildTest(const QString &testName,
                                         std::initializer_list<std::pair<QString, QString>> variables);

} // namespace qxtest
