#pragma once

// The private pcscd with the virtual readers that scripts/test starts
// (scripts/pcscd-start): their names and vpcd ports, or why they are absent.
#include "tools/virtualcard/VpcdConnection.h"

#include <QString>
#include <winscard.h>

#include <cstdint>
#include <memory>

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

// A virtual card in a virtual reader while it lives. It goes in once pcscd
// shows the reader empty and counts as in when pcscd's event counter has moved
// on; it comes out when pcscd's own watch of the reader has seen it go (the
// counter moved on again). The state alone does not tell: a card gone unseen
// and then spoken to (a connect, a command, a reset) shows as absent at once
// while pcscd's watch still holds it, and vpcd puts the next card in its place
// at pcscd's next look, which pcscd then reports neither out nor in.
class LentCard {
public:
  // Throws std::runtime_error when the reader does not become empty or pcscd
  // does not see the card arrive.
  LentCard(virtualcard::VirtualCard &card, const QString &reader, uint16_t port);
  ~LentCard() { Close(); }
  LentCard(const LentCard &) = delete;
  LentCard &operator=(const LentCard &) = delete;

  // Takes the card out; whether pcscd saw it go within the wait limit.
  bool Close();
  bool IsOpen() const { return m_Connection->IsOpen(); }
  void PullAfter(int commands) { m_Connection->PullAfter(commands); }
  int Commands() const { return m_Connection->Commands(); }

private:
  QString m_Reader;
  std::unique_ptr<virtualcard::VpcdConnection> m_Connection;
  DWORD m_PresentCount = 0;
  bool m_Closed = false;
};

} // namespace pcscfake
