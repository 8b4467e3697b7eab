#pragma once

// The private pcscd with the virtual readers that scripts/test starts
// (scripts/pcscd-start): their names and vpcd ports, or why they are absent.
#include <QString>

#include <cstdint>

namespace pcscfake {

struct VpcdTestEnvironment {
  // The first virtual reader's PC/SC name and its vpcd port.
  QString reader;
  uint16_t port = 0;
  // The second virtual reader of the same vpcd device.
  QString secondReader;
  uint16_t secondPort = 0;

  // Empty when the environment is there, else the reason for skipping.
  static QString Missing();
  static VpcdTestEnvironment Get();
};

} // namespace pcscfake
