#pragma once

#include <QString>

namespace qxtest {

// Root of the private temporary folder of this test process.
QString TempRoot();

// Absolute path of a fixture file under tests/data.
QString DataFile(const QString &relativePath);

} // namespace qxtest
