#pragma once

// The one thing the synchronous-card operations need from a connected card:
// sending a command APDU and receiving the answer.
#include <QByteArray>
#include <cstdint>

namespace syncapi {

class ICardChannel {
public:
  virtual ~ICardChannel() = default;
  // Sends one command APDU. On success (0) the response holds the answer data
  // followed by SW1 SW2; otherwise the result is a PC/SC error code.
  virtual uint32_t Transmit(const QByteArray &command, QByteArray &response) = 0;
};

} // namespace syncapi
