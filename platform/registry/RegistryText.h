#pragma once

// The text form of a registry root file, after the REGEDIT4 export format:
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Firma]
//   @="default value"
//   "Name"="text with \"quotes\", \\ and \n"
//   "Count"=dword:0000001f
//   "Data"=hex:01,02,ff
//   "Other"=hex(7):41,00,00,00
//
// The file is UTF-8. Strings escape \\, \", \n, \r, \t; other control characters and
// unpaired surrogates are written as \uXXXX, so every string survives unchanged.
#include "platform/registry/RegistryTree.h"

#include <QByteArray>
#include <functional>
#include <memory>

namespace qxreg {

QByteArray SerializeRegistry(const RegistryKey &root, const QString &rootName);

// Reports an unreadable line (1-based number) with the reason.
using LineWarning = std::function<void(int line, const QString &reason)>;

// Reads the text of a root file; unreadable lines are reported and skipped, the
// rest is kept. A value counts only in its full form. A line that is neither a
// key line nor a value line may be a damaged key line: the values after it, up
// to the next well-formed key line, are skipped rather than given to the key
// above it.
std::unique_ptr<RegistryKey> ParseRegistry(const QByteArray &text, const QString &rootName,
                                           const LineWarning &warn);

} // namespace qxreg
