#pragma once

// An I2C EEPROM of one of the sizes of I2CCardTypes(). Like the chip, it
// ignores address bits beyond its size (a small chip mirrors its memory),
// wraps a write at its page boundary, and does not answer when the reader
// addresses it with the wrong number of address bytes.
#include "tools/virtualcard/VirtualCard.h"

#include <cstdint>

namespace virtualcard {

class VirtualI2CCard : public VirtualCard {
public:
  // cardCode: one of the codes of syncapi::I2CCardTypes(); memory erased (FF).
  explicit VirtualI2CCard(uint8_t cardCode,
                          const syncapi::StorageCommandTable &commands = syncapi::DefaultStorageCommands());

  QByteArray Atr() const override { return QByteArray::fromHex("3B044932432E"); }
  void Reset() override { m_addressLength = 0; }

  QByteArray Memory() const { return m_memory; }
  void SetMemory(int address, const QByteArray &data) { m_memory.replace(address, data.size(), data); }
  const syncapi::I2CCardType &Type() const { return m_type; }

protected:
  ResponseApdu Process(const CommandApdu &apdu) override;

private:
  // Checks the addressing of a transfer; a status word other than success refuses it.
  uint16_t CheckTransfer(const std::optional<uint32_t> &address) const;

  const syncapi::I2CCardType &m_type;
  QByteArray m_memory;
  uint8_t m_addressLength = 0; // selected by the reader; 0 = none yet
};

} // namespace virtualcard
