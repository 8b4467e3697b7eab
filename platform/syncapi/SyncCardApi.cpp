/*
 * Turns card operations into storage-card APDUs and checks the answers. An operation validates its
 * arguments, builds commands from the table and passes them to Exchange, directly or through
 * ReadChunked and WriteChunked, which split long transfers. The object keeps two pieces of state:
 * the I2C type, which SCardI2CInit must set before I2C reads and writes, and the keys already
 * loaded into the reader. Output parameters are assigned only after success.
 */
#include "platform/syncapi/SyncCardApi.h"

#include "platform/syncapi/SyncStatus.h"

#include <algorithm>

namespace syncapi {

namespace {

constexpr uint32_t SleMemorySize = 256;
constexpr uint32_t SleProtectedBytes = 32;
constexpr qsizetype PscLength = 3;
constexpr qsizetype MifareKeyLength = 6;
constexpr int MifareBlockSize = 16;
constexpr qsizetype MaxUidLength = 15;
constexpr uint32_t MaxBlock = 0xFFFF;

constexpr uint32_t MaxShortData = 255; // Lc of a short APDU
constexpr uint32_t MaxShortLe = 256;

// Subtracting after the first test avoids the overflow that address + length could have. With size
// 256, address 250 takes 6 bytes but not 7, and address 256 takes only length 0.
bool FitsIn(uint32_t address, uint64_t length, uint32_t size) {
  return address <= size && length <= size - address;
}

// What one command may move, whatever the table says: a short APDU's limits.
uint32_t ReadLimit(const CommandTemplate &command) {
  // The lower bound of 1 keeps the chunk loops advancing even if a table entry says 0.
  return std::clamp<uint32_t>(command.MaxData, 1, MaxShortLe);
}
uint32_t WriteLimit(const CommandTemplate &command) {
  const uint32_t addressBytes = command.Address == AddressField::Data3 ? 3 : 0;
  // Address bytes in the data field count towards Lc, so a Data3 command has room for 255 - 3 =
  // 252 bytes of payload.
  return std::clamp<uint32_t>(command.MaxData, 1, MaxShortData - addressBytes);
}

} // namespace

// Sends one command and reduces the outcome to a single result code, checking in order the
// transmission, the presence of a status word, its meaning and the data length. The answer is
// written only when all of these pass.
uint32_t SyncCardApi::Exchange(const CommandApdu &command, QByteArray *answer, int expectedLength) {
  QByteArray raw;
  if (const uint32_t result = m_card.Transmit(command.Encode(), raw); result != SyncStatus::Success)
    return result;
  const auto response = ResponseApdu::Decode(raw);
  if (!response)
    return SyncStatus::GeneralError;
  // The status comes before the length check: a refused command usually returns no data, and a
  // length error would hide the real reason.
  if (const uint32_t status = StatusFromWord(m_commands, response->Sw); status != SyncStatus::Success)
    return status;
  const qsizetype size = response->Data.size();
  if (expectedLength != AnyLength && size != expectedLength)
    return SyncStatus::GeneralError;
  // Applies also with AnyLength: a card may return fewer bytes than requested, but more count as
  // an error.
  if (command.Le >= 0 && size > command.Le)
    return SyncStatus::GeneralError;
  if (answer)
    *answer = response->Data;
  return SyncStatus::Success;
}

// Reads piece by piece into a local buffer, so a failure midway leaves data unchanged. Each piece
// must have exactly the requested length, otherwise later bytes would end up at the wrong offset.
// Length 0 sends no command and yields empty data.
uint32_t SyncCardApi::ReadChunked(const CommandTemplate &command, uint32_t address, uint32_t length,
                                  QByteArray &data) {
  QByteArray result;
  for (uint32_t done = 0; done < length;) {
    const uint32_t count = std::min(length - done, ReadLimit(command));
    QByteArray chunk;
    const uint32_t status = Exchange(BuildCommand(command, address + done, {}, static_cast<int>(count)),
                                     &chunk, static_cast<int>(count));
    if (status != SyncStatus::Success)
      return status;
    result.append(chunk);
    done += count;
  }
  data = result;
  return SyncStatus::Success;
}

// Stops at the first failing command; pieces sent before it stay written on the card, and the
// caller is not told how many there were. Empty data sends nothing and succeeds.
uint32_t SyncCardApi::WriteChunked(const CommandTemplate &command, uint32_t address, const QByteArray &data,
                                   uint32_t page) {
  const auto length = static_cast<uint32_t>(data.size());
  for (uint32_t done = 0; done < length;) {
    const uint32_t position = address + done;
    // The smallest of three limits: what is left, the distance to the next page boundary and the
    // command's capacity. With page 8, address 6 and 10 bytes, the first command takes 8 - 6 = 2
    // bytes and the second, now at address 8, the remaining 8.
    const uint32_t count = std::min({length - done, page - position % page, WriteLimit(command)});
    const uint32_t status = Exchange(BuildCommand(command, position, data.mid(done, count), -1));
    if (status != SyncStatus::Success)
      return status;
    done += count;
  }
  return SyncStatus::Success;
}

uint32_t SyncCardApi::SCard2WBPReadData(uint32_t length, QByteArray &data, uint32_t address) {
  if (!FitsIn(address, length, SleMemorySize))
    return SyncStatus::InvalidParameter;
  return ReadChunked(m_commands.SleReadMain, address, length, data);
}

uint32_t SyncCardApi::SCard2WBPWriteData(const QByteArray &data, uint32_t address) {
  if (!FitsIn(address, static_cast<uint64_t>(data.size()), SleMemorySize))
    return SyncStatus::InvalidParameter;
  // Passing the memory size as the page means no boundary falls inside the range, so only the
  // command limit splits the write: 256 bytes from address 0 go as 255 and 1.
  return WriteChunked(m_commands.SleUpdateMain, address, data, SleMemorySize);
}

uint32_t SyncCardApi::SCard2WBPReadProtectionMemory(QByteArray &flags) {
  // One bit for each of the 32 protectable bytes makes 4 bytes.
  constexpr int Length = SleProtectedBytes / 8;
  QByteArray chipBits;
  const uint32_t status =
      Exchange(BuildCommand(m_commands.SleReadProtection, 0, {}, Length), &chipBits, Length);
  if (status != SyncStatus::Success)
    return status;
  // The chip clears a bit to protect its byte; the flags set it.
  for (char &bits : chipBits)
    bits = static_cast<char>(~bits);
  flags = chipBits;
  return SyncStatus::Success;
}

uint32_t SyncCardApi::SCard2WBPWriteProtectionMemory(const QByteArray &data, uint32_t address) {
  if (!FitsIn(address, static_cast<uint64_t>(data.size()), SleProtectedBytes))
    return SyncStatus::InvalidParameter;
  // As with the main memory, the page equals the whole area, so the 32 bytes at most fit in one
  // command.
  return WriteChunked(m_commands.SleWriteProtection, address, data, SleProtectedBytes);
}

uint32_t SyncCardApi::SCard2WBPPresentPIN(const QByteArray &pin) {
  // A PSC of the wrong length is refused here, before a command goes out that could cost one of
  // the card's attempts.
  if (pin.size() != PscLength)
    return SyncStatus::InvalidParameter;
  return Exchange(BuildCommand(m_commands.SleVerifyPsc, 0, pin, -1));
}

uint32_t SyncCardApi::SCard2WBPChangePIN(const QByteArray &oldPin, const QByteArray &newPin) {
  if (oldPin.size() != PscLength || newPin.size() != PscLength)
    return SyncStatus::InvalidParameter;
  // Both codes travel in one 6-byte field, the old one first.
  return Exchange(BuildCommand(m_commands.SleChangePsc, 0, oldPin + newPin, -1));
}

uint32_t SyncCardApi::SCard2WBPReadErrorCounter(uint8_t &counter) {
  QByteArray answer;
  const uint32_t status = Exchange(BuildCommand(m_commands.SleReadErrorCounter, 0, {}, 1), &answer, 1);
  // The expected length of 1 given to Exchange guarantees that byte 0 exists here.
  if (status == SyncStatus::Success)
    counter = static_cast<uint8_t>(answer.at(0));
  return status;
}

uint32_t SyncCardApi::SCardI2CInit(uint8_t cardCode) {
  // The old selection is dropped first, so after an unknown code or a refused select command,
  // reads and writes answer NotInitialised instead of using the geometry of another type.
  m_i2c = nullptr;
  const I2CCardType *type = FindI2CCardType(cardCode);
  if (!type)
    return SyncStatus::InvalidParameter;
  const QByteArray addressLength(1, static_cast<char>(type->AddressLength));
  const uint32_t status = Exchange(BuildCommand(m_commands.I2CSelect, 0, addressLength, -1));
  if (status == SyncStatus::Success)
    m_i2c = type;
  return status;
}

uint32_t SyncCardApi::SCardI2CReadData(QByteArray &data, uint32_t address, uint32_t length) {
  if (!m_i2c)
    return SyncStatus::NotInitialised;
  if (!FitsIn(address, length, m_i2c->MemorySize))
    return SyncStatus::InvalidParameter;
  return ReadChunked(m_commands.I2CRead, address, length, data);
}

uint32_t SyncCardApi::SCardI2CWriteData(const QByteArray &data, uint32_t address) {
  if (!m_i2c)
    return SyncStatus::NotInitialised;
  if (!FitsIn(address, static_cast<uint64_t>(data.size()), m_i2c->MemorySize))
    return SyncStatus::InvalidParameter;
  // The page size of the selected type keeps each command within one page.
  return WriteChunked(m_commands.I2CWrite, address, data, m_i2c->PageSize);
}

uint32_t SyncCardApi::SCardCLGetUID(QByteArray &uid) {
  QByteArray answer;
  // UIDs differ in length, so no exact length is demanded; the result is checked for 1 to 15 bytes
  // below.
  const uint32_t status = Exchange(BuildCommand(m_commands.GetUid, 0, {}, 256), &answer);
  if (status != SyncStatus::Success)
    return status;
  if (answer.isEmpty() || answer.size() > MaxUidLength)
    return SyncStatus::GeneralError;
  uid = answer;
  return SyncStatus::Success;
}

// Works in two steps: load the key into the reader's slot if needed, then authenticate the block
// with the key number. All arguments are checked before either command is sent.
uint32_t SyncCardApi::SCardCLMifareStdAuthent(uint32_t block, uint8_t authMode, uint8_t keyStructure,
                                              uint8_t keyNumber, const QByteArray &key) {
  if (block > MaxBlock || (authMode != 0x60 && authMode != 0x61) || key.size() != MifareKeyLength)
    return SyncStatus::InvalidParameter;
  // A key already in its slot on this connection is not sent again.
  const uint16_t slot = static_cast<uint16_t>(keyStructure << 8 | keyNumber);
  if (const auto loaded = m_loadedKeys.find(slot); loaded == m_loadedKeys.end() || loaded->second != key) {
    // Forgetting the slot before loading matters twice: after a failed load no stale entry can
    // suppress the next attempt, and emplace below would not replace an existing entry.
    m_loadedKeys.erase(slot);
    CommandApdu load = BuildCommand(m_commands.LoadKey, 0, key, -1);
    // The LoadKey template has no address field, so the slot is put into P1 and P2 by hand.
    load.P1 = keyStructure;
    load.P2 = keyNumber;
    if (const uint32_t status = Exchange(load); status != SyncStatus::Success)
      return status;
    m_loadedKeys.emplace(slot, key);
  }
  QByteArray data;
  // For block 4 with mode 0x60 and key number 0 the data is 01 00 04 60 00.
  data.append(char(0x01)).append(static_cast<char>(block >> 8)).append(static_cast<char>(block));
  data.append(static_cast<char>(authMode)).append(static_cast<char>(keyNumber));
  return Exchange(BuildCommand(m_commands.Authenticate, 0, data, -1));
}

uint32_t SyncCardApi::SCardCLMifareStdRead(uint32_t block, QByteArray &data) {
  if (block > MaxBlock)
    return SyncStatus::InvalidParameter;
  QByteArray answer;
  // Asks for 16 bytes and accepts only 16, so data always receives a whole block.
  const uint32_t status =
      Exchange(BuildCommand(m_commands.ReadBlock, block, {}, MifareBlockSize), &answer, MifareBlockSize);
  if (status == SyncStatus::Success)
    data = answer;
  return status;
}

uint32_t SyncCardApi::SCardCLMifareStdWrite(uint32_t block, const QByteArray &data) {
  // Only whole blocks are written. Unlike the memory-card writes this is a single command, so
  // there is no splitting and no partly finished sequence.
  if (block > MaxBlock || data.size() != MifareBlockSize)
    return SyncStatus::InvalidParameter;
  return Exchange(BuildCommand(m_commands.UpdateBlock, block, data, -1));
}

} // namespace syncapi
