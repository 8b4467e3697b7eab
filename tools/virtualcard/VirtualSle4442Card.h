#pragma once

// SLE 4442 behind the 2-wire protocol: 256 bytes of main memory, the first 32
// protectable for good, a three-byte PSC guarded by a three-try error counter.
#include "tools/virtualcard/VirtualCard.h"

#include <cstdint>

namespace virtualcard {

class VirtualSle4442Card : public VirtualCard {
public:
  // A fresh chip: header A2 13 10 91 in bytes 0..3 (protected), the rest FF,
  // all three attempts left.
  explicit VirtualSle4442Card(
      const QByteArray &psc = QByteArray::fromHex("FFFFFF"),
      const syncapi::StorageCommandTable &commands = syncapi::DefaultStorageCommands());

  QByteArray Atr() const override;
  void Reset() override { m_pscVerified = false; }

  // Raw chip state, without the PSC check (set-up and inspection).
  QByteArray Memory() const { return m_memory; }
  void SetMemory(int address, const QByteArray &data) { m_memory.replace(address, data.size(), data); }
  QByteArray ProtectionBits() const { return m_protection; } // 4 bytes, bit cleared = byte protected
  void SetProtectionBits(const QByteArray &bits) {
    if (bits.size() == m_protection.size())
      m_protection = bits;
  }
  uint8_t ErrorCounter() const { return m_errorCounter; }
  // One set bit per attempt left (0x07: all three).
  void SetErrorCounter(uint8_t counter) { m_errorCounter = counter & 0x07; }
  QByteArray Psc() const { return m_psc; }

  static constexpr int MemorySize = 256;
  static constexpr int ProtectableBytes = 32;

protected:
  ResponseApdu Process(const CommandApdu &apdu) override;

private:
  ResponseApdu ReadMain(uint32_t address, int length) const;
  ResponseApdu UpdateMain(uint32_t address, const QByteArray &data);
  ResponseApdu WriteProtection(uint32_t address, const QByteArray &data);
  ResponseApdu VerifyPsc(const QByteArray &psc);
  ResponseApdu ChangePsc(const QByteArray &data);
  bool IsProtected(int address) const;

  QByteArray m_memory;
  QByteArray m_protection;
  QByteArray m_psc;
  uint8_t m_errorCounter = 0x07;
  bool m_pscVerified = false;
};

} // namespace virtualcard
