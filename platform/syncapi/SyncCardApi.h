#pragma once

// The synchronous-card operations of the reader (2-wire SLE 4442, I2C memories,
// contactless Mifare Classic), carried out with storage-card APDUs over a card
// channel. Every operation answers 0 for success or a result code (SyncStatus.h,
// or the PC/SC code of a failed transmission). One object serves one connected
// card; it remembers the I2C memory type chosen by SCardI2CInit.
#include "platform/syncapi/CardChannel.h"
#include "platform/syncapi/StorageCommands.h"

#include <QByteArray>
#include <cstdint>
#include <map>

namespace syncapi {

class SyncCardApi {
public:
  explicit SyncCardApi(ICardChannel &card, const StorageCommandTable &commands = DefaultStorageCommands())
      : m_card(card), m_commands(commands) {}

  // 2-wire protocol, SLE 4442 (256 bytes of main memory, 32 protectable bytes).
  uint32_t SCard2WBPReadData(uint32_t length, QByteArray &data, uint32_t address);
  uint32_t SCard2WBPWriteData(const QByteArray &data, uint32_t address);
  // 4 bytes; bit (a mod 8) of byte (a div 8) set means byte a is write-protected.
  uint32_t SCard2WBPReadProtectionMemory(QByteArray &flags);
  // Protects the bytes from address on; data must equal what they hold.
  uint32_t SCard2WBPWriteProtectionMemory(const QByteArray &data, uint32_t address);
  uint32_t SCard2WBPPresentPIN(const QByteArray &pin);
  uint32_t SCard2WBPChangePIN(const QByteArray &oldPin, const QByteArray &newPin);
  // The chip's error counter: one set bit per PSC attempt left (0x07 = all three).
  uint32_t SCard2WBPReadErrorCounter(uint8_t &counter);

  // I2C memories; cardCode selects the geometry (I2CCardTypes()).
  uint32_t SCardI2CInit(uint8_t cardCode);
  uint32_t SCardI2CReadData(QByteArray &data, uint32_t address, uint32_t length);
  // Split at the page boundaries of the selected type: the chip wraps within a page.
  uint32_t SCardI2CWriteData(const QByteArray &data, uint32_t address);

  // Contactless, Mifare Classic 1K and 4K.
  uint32_t SCardCLGetUID(QByteArray &uid);
  // authMode 0x60 (key A) or 0x61 (key B); the 6-byte key is loaded into the
  // reader's key store (keyStructure, keyNumber), unless this object loaded
  // it there already, and used from there.
  uint32_t SCardCLMifareStdAuthent(uint32_t block, uint8_t authMode, uint8_t keyStructure, uint8_t keyNumber,
                                   const QByteArray &key);
  uint32_t SCardCLMifareStdRead(uint32_t block, QByteArray &data);
  uint32_t SCardCLMifareStdWrite(uint32_t block, const QByteArray &data);

private:
  static constexpr int AnyLength = -1;

  uint32_t Exchange(const CommandApdu &command, QByteArray *answer = nullptr, int expectedLength = AnyLength);
  uint32_t ReadChunked(const CommandTemplate &command, uint32_t address, uint32_t length, QByteArray &data);
  // Writes in commands of at most the template's size, none crossing a boundary of `page` bytes.
  uint32_t WriteChunked(const CommandTemplate &command, uint32_t address, const QByteArray &data,
                        uint32_t page);

  ICardChannel &m_card;
  const StorageCommandTable &m_commands;
  const I2CCardType *m_i2c = nullptr;
  // The keys loaded into the reader's key store, by (structure << 8 | number).
  std::map<uint16_t, QByteArray> m_loadedKeys;
};

} // namespace syncapi
