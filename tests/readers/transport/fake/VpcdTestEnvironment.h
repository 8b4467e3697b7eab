#pragma once

// The private pcscd with the virtual reader that scripts/test starts
// (scripts/pcscd-start): its first reader and vpcd port, or why it is absent.
#include <QString>

#include <cstdint>

namespace pcscfake {

struct VpcdTestEnvironment {
  // The first virtual reader's PC/SC name and its vpcd port.
  QString reader;
  uint16_t port = 0;

  // Empty when the environment is there, else the reason for skipping.
  static QString Missing();
  static VpcdTestEnvironment Get();
};

} // namespace pcscfake
