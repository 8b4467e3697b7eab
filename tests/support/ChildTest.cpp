/*
 * Starts this same program again for a single test, with the given variables laid over the
 * inherited environment; the caller owns the process and does the waiting.
 */
#include "tests/support/ChildTest.h"

#include <QCoreApplication>

namespace qxtest {

QStringList ChildTestArguments(const QString &testName) {
  // The filter alone would select a disabled test but not run it.
  return {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + testName};
}

std::unique_ptr<QProcess> StartChildTest(const QString &testName,
                                         std::initializer_list<std::pair<QString, QString>> variables) {
  auto process = std::make_unique<QProcess>();
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const auto &[name, value] : variables)
    environment.insert(name, value);
  process->setProcessEnvironment(environment);
  process->setProcessChannelMode(QProcess::MergedChannels);
  process->start(QCoreApplication::applicationFilePath(), ChildTestArguments(testName));
  return process;
}

} // namespace qxtest
