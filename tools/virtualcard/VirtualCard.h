#pragma once

// A card emulated in memory: it answers the ATR request and the storage-card
// APDUs of the reader's command table. One thread at a time uses a card.
#include "platform/syncapi/Apdu.h"
#include "platform/syncapi/StorageCommands.h"

#include <QByteArray>

namespace virtualcard {

using syncapi::CommandApdu;
using syncapi::ResponseApdu;
namespace Sw = syncapi::Sw;

class VirtualCard {
public:
  explicit VirtualCard(const syncapi::StorageCommandTable &commands = syncapi::DefaultStorageCommands())
      : m_commands(commands) {}
  virtual ~VirtualCard() = default;
  VirtualCard(const VirtualCard &) = delete;
  VirtualCard &operator=(const VirtualCard &) = delete;

  virtual QByteArray Atr() const = 0;
  // Power off, power on and reset all end the session: no PSC presented, no
  // key authenticated, no addressing selected.
  virtual void Reset() = 0;
  // Answers one command APDU: data followed by SW1 SW2.
  QByteArray Transmit(const QByteArray &command);

protected:
  virtual ResponseApdu Process(const CommandApdu &apdu) = 0;
  const syncapi::StorageCommandTable &Commands() const { return m_commands; }

  static ResponseApdu Status(uint16_t sw) { return {{}, sw}; }
  static ResponseApdu Answer(const QByteArray &data) { return {data, Sw::Success}; }
  // The status word for a command that this chip does not know.
  ResponseApdu Unknown(const CommandApdu &apdu) const;

private:
  const syncapi::StorageCommandTable &m_commands;
};

} // namespace virtualcard
