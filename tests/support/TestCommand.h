#pragma once

// Tests that need what the test command (scripts/test) provides: the private
// PostgreSQL cluster and pcscd, root's right to mount a small file system.
// Run alone, such a test skips when it is missing; under the test command
// (QX_TEST_COMMAND set) it fails instead, so that no run of the test command
// passes with such tests left out.
#include <QString>
#include <gtest/gtest.h>

namespace qxtest {

inline bool UnderTestCommand() {
  return !qEnvironmentVariableIsEmpty("QX_TEST_COMMAND");
}

} // namespace qxtest

// In a test or its SetUp: skips, or fails under the test command, when
// `missing` (the reason) is not empty.
#define QX_SKIP_OUTSIDE_TEST_COMMAND(missing)                                                                \
  do {                                                                                                       \
    if (const QString qxMissing = (missing); !qxMissing.isEmpty()) {                                         \
      if (qxtest::UnderTestCommand())                                                                        \
        FAIL() << qxMissing.toStdString();                                                                   \
      GTEST_SKIP() << qxMissing.toStdString();                                                               \
    }                                                                                                        \
  } while (false)
