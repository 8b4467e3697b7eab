#pragma once

// The storage-card commands of the reader, kept as data: the APDU header of
// every operation, where its address travels, how much one command moves, and
// what the status words mean. A reader model is corrected here, not in code.
// The virtual card decodes commands with the same table.
#include "platform/syncapi/Apdu.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <optional>

namespace syncapi {

enum class AddressField : uint8_t {
  None, // P1 and P2 as given by the template or the operation
  P1P2, // 16-bit address: P1 high byte, P2 low byte
  Data3 // 24-bit address, big-endian, in front of the command data
};

struct CommandTemplate {
  uint8_t Cla;
  uint8_t Ins;
  uint8_t P1;
  uint8_t P2;
  AddressField Address;
  uint16_t MaxData; // most bytes one command reads (Le) or writes (data after the address)
};

struct StatusWordRule {
  uint16_t Value;
  uint16_t Mask;
  uint32_t Status;
};

struct StorageCommandTable {
  // Contactless (Mifare Classic)
  CommandTemplate GetUid;         // FF CA 00 00 00
  CommandTemplate LoadKey;        // FF 82 <key structure> <key number> 06 <key>
  CommandTemplate Authenticate;   // FF 86 00 00 05 01 <block hi> <block lo> <60|61> <key number>
  CommandTemplate ReadBlock;      // FF B0 <block> 10
  CommandTemplate UpdateBlock;    // FF D6 <block> 10 <16 bytes>
  CommandTemplate ValueOperation; // FF D7 <block> 05 <01 inc|02 dec> <value, 4 bytes big-endian>
                                  // FF D7 <block> 02 03 <target block> (restore and transfer)
  // 2-wire protocol (SLE 4442)
  CommandTemplate SleReadMain;         // FF B0 <address> <Le>
  CommandTemplate SleReadProtection;   // FF B2 00 00 04: the chip's protection bits, 0 = protected
  CommandTemplate SleReadErrorCounter; // FF B1 00 00 01: bit set = attempt left
  CommandTemplate SleUpdateMain;       // FF D6 <address> <Lc> <data>
  CommandTemplate SleWriteProtection;  // FF D1 <address> <Lc> <data equal to the main memory>
  CommandTemplate SleVerifyPsc;        // FF 20 00 00 03 <PSC>
  CommandTemplate SleChangePsc;        // FF 24 00 00 06 <old PSC> <new PSC>
  // I2C memories
  CommandTemplate I2CSelect; // FF A4 00 00 01 <address length 1|2>
  CommandTemplate I2CRead;   // FF B0 00 00 03 <address> <Le>
  CommandTemplate I2CWrite;  // FF D6 00 00 <Lc> <address> <data>

  std::array<StatusWordRule, 14> StatusWords;
};

const StorageCommandTable &DefaultStorageCommands();

// A command of the template with the address placed where the template says.
CommandApdu BuildCommand(const CommandTemplate &command, uint32_t address, const QByteArray &data, int le);
// True when the APDU carries the template's class and instruction.
bool IsCommand(const CommandTemplate &command, const CommandApdu &apdu);
// The address of an addressed APDU; the data after the address goes to payload.
std::optional<uint32_t> CommandAddress(const CommandTemplate &command, const CommandApdu &apdu,
                                       QByteArray &payload);
// The result code of a status word; GeneralError when no rule matches.
uint32_t StatusFromWord(const StorageCommandTable &table, uint16_t sw);

// Geometry of the I2C memories by the card code that SCardI2CInit takes.
struct I2CCardType {
  uint8_t Code;
  uint32_t MemorySize;
  uint16_t PageSize;
  uint8_t AddressLength;
};

const std::array<I2CCardType, 11> &I2CCardTypes();
const I2CCardType *FindI2CCardType(uint8_t code);

} // namespace syncapi
