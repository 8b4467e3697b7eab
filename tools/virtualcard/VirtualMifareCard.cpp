/*
 * Emulates a MIFARE Classic card with its sector keys and access conditions. A session goes
 * through LoadKey, which fills a key slot, then Authenticate, which compares that slot with the
 * sector trailer and opens one sector; reads, writes and value operations then ask ActiveKey for
 * the key in force. What that key may do comes from the access bits in the stored trailer, looked
 * up in two rights tables. All blocks lie in one byte array, and SetBlock changes it without
 * checking any rights.
 */
#include "tools/virtualcard/VirtualMifareCard.h"

#include <QtEndian>
#include <array>
#include <limits>

namespace virtualcard {

namespace {

// Keys allowed to do an operation: bit 1 key A, bit 2 key B.
constexpr uint8_t A = 1;
constexpr uint8_t B = 2;
constexpr uint8_t AB = A | B;
constexpr uint8_t Never = 0;

// Data blocks by access condition C1 C2 C3; Decrement also stands for transfer and restore.
struct DataRights {
  // The masks are ANDed with the active key, so KeyA and KeyB must have the same values as A and
  // B.
  uint8_t Read, Write, Increment, Decrement;
};
// ConditionOf supplies the index, with C1 as the highest bit, so the order of the rows matters:
// condition 110 is row 6.
constexpr std::array<DataRights, 8> DataBlockRights{{
    {AB, AB, AB, AB},            // 000 transport configuration
    {AB, Never, Never, AB},      // 001 value block, decrement only
    {AB, Never, Never, Never},   // 010 read only
    {B, B, Never, Never},        // 011
    {AB, B, Never, Never},       // 100
    {B, Never, Never, Never},    // 101
    {AB, B, B, AB},              // 110 value block, recharge with key B
    {Never, Never, Never, Never} // 111 blocked
}};

struct TrailerRights {
  uint8_t WriteKeyA, ReadAccess, WriteAccess, ReadKeyB, WriteKeyB;
};
// Only rows 000, 001 and 010 let key B be read, and KeyBReadable relies on that column to decide
// whether key B counts as a key at all.
constexpr std::array<TrailerRights, 8> TrailerBlockRights{{
    {A, A, Never, A, A},              // 000
    {A, A, A, A, A},                  // 001 transport configuration
    {Never, A, Never, A, Never},      // 010
    {B, AB, B, Never, B},             // 011
    {B, AB, Never, Never, B},         // 100
    {Never, AB, B, Never, Never},     // 101
    {Never, AB, Never, Never, Never}, // 110
    {Never, AB, Never, Never, Never}  // 111
}};

constexpr int SmallSectors = 32; // sectors 0..31 have 4 blocks, 32..39 have 16
constexpr int SmallSectorBlocks = 4;
constexpr int LargeSectorBlocks = 16;
constexpr qsizetype KeyLength = 6;
constexpr int AccessOffset = 6;
// A trailer holds key A in bytes 0 to 5, the access bytes in 6 to 9 and key B from 10 on.
constexpr int KeyBOffset = 10;
const QByteArray TransportTrailer = QByteArray::fromHex("FFFFFFFFFFFFFF078069FFFFFFFFFFFF");

// The cast keeps a byte such as FF at 255; a signed char would turn it into -1 and spoil shifts
// and comparisons.
uint8_t ByteAt(const QByteArray &bytes, int index) {
  return static_cast<uint8_t>(bytes.at(index));
}

// Each condition bit is stored twice, once inverted. Byte 6 holds the inverse of C1 in its low
// half and of C2 in its high half, and the low half of byte 7 holds the inverse of C3. FF 07 80
// passes: F matches the inverse of 0, F the inverse of 0, and 7 the inverse of 8.
bool AccessBitsValid(const QByteArray &trailer) {
  const uint8_t b6 = ByteAt(trailer, 6), b7 = ByteAt(trailer, 7), b8 = ByteAt(trailer, 8);
  return (b6 & 0x0F) == (~b7 >> 4 & 0x0F) && (b6 >> 4) == (~b8 & 0x0F) && (b7 & 0x0F) == (~b8 >> 4 & 0x0F);
}

// C1 C2 C3 of a block group (0..2 data, 3 trailer) as a number 0..7.
int ConditionOf(const QByteArray &trailer, int group) {
  // Bit number `group` of each half byte belongs to the group. With bytes 7 and 8 at 07 80, group
  // 3 has C1 = 0, C2 = 0 and C3 = 1, which gives 1, while group 0 gives 0.
  const uint8_t b7 = ByteAt(trailer, 7), b8 = ByteAt(trailer, 8);
  const int c1 = b7 >> (4 + group) & 1, c2 = b8 >> group & 1, c3 = b8 >> (4 + group) & 1;
  return c1 << 2 | c2 << 1 | c3;
}

// Sector 32 starts at block 128 and sector 33 at 144. A sector number one past the last gives the
// number of blocks, 64 for 16 sectors and 256 for 40, which the constructor and TrailerOfSector
// use.
int FirstBlockOfSector(int sector) {
  return sector < SmallSectors
             ? sector * SmallSectorBlocks
             : SmallSectors * SmallSectorBlocks + (sector - SmallSectors) * LargeSectorBlocks;
}

// In a small sector each block is a group of its own. In a large one five data blocks share a
// group: block 135 has offset 7 in sector 32 and belongs to group 1, and offset 15, the trailer,
// gives 3.
int GroupOfBlock(int block) {
  const int offset = block - FirstBlockOfSector(VirtualMifareCard::SectorOfBlock(block));
  return block < SmallSectors * SmallSectorBlocks ? offset : std::min(offset / 5, 3);
}

// Accepts the layout that ValueBlock builds: the value, its complement and the value again, then
// the address byte alternating with its complement. The value 1 is stored as 01 00 00 00, FE FF FF
// FF, 01 00 00 00.
bool IsValueBlock(const QByteArray &block) {
  const auto word = [&](int at) { return qFromLittleEndian<uint32_t>(block.constData() + at); };
  return word(0) == word(8) && word(0) == ~word(4) && block.at(12) == block.at(14) &&
         block.at(13) == block.at(15) && ByteAt(block, 12) == static_cast<uint8_t>(~ByteAt(block, 13));
}

// The bytes of part [from, to) of a trailer are unchanged or the key may write them.
bool MayChange(const QByteArray &old, const QByteArray &data, int from, int to, uint8_t rights, uint8_t key) {
  // Comparing the old bytes lets a caller rewrite a whole trailer while holding rights to only
  // some of its parts.
  return (rights & key) || old.mid(from, to - from) == data.mid(from, to - from);
}

} // namespace

VirtualMifareCard::VirtualMifareCard(Model model, const QByteArray &uid,
                                     const syncapi::StorageCommandTable &commands)
    : VirtualCard(commands), m_uid(uid), m_model(model) {
  const int sectors = model == Model::Classic1K ? 16 : 40;
  m_memory = QByteArray(FirstBlockOfSector(sectors) * BlockSize, '\0');
  for (int sector = 0; sector < sectors; ++sector)
    SetBlock(TrailerOfSector(sector), TransportTrailer);
  QByteArray manufacturer = uid;
  // The check byte is the XOR of the UID bytes: 01 02 03 04 gives 04.
  char bcc = 0;
  for (char byte : uid)
    bcc = static_cast<char>(bcc ^ byte);
  manufacturer.append(bcc);
  manufacturer.append(QByteArray::fromHex(model == Model::Classic1K ? "080400" : "180200"));
  // The filler is a full block long and left() cuts the surplus, so block 0 is filled whatever the
  // length of the UID.
  manufacturer.append(QByteArray(BlockSize, '\x11'));
  SetBlock(0, manufacturer.left(BlockSize));
}

QByteArray VirtualMifareCard::Atr() const {
  return QByteArray::fromHex(m_model == Model::Classic1K ? "3B8F8001804F0CA000000306030001000000006A"
                                                         : "3B8F8001804F0CA0000003060300020000000069");
}

// The loaded keys go too, so a new session needs LoadKey before Authenticate. Sector -1 matches no
// block.
void VirtualMifareCard::Reset() {
  m_keyStore.clear();
  m_authenticatedSector = -1;
  m_authenticatedKey = None;
}

int VirtualMifareCard::SectorOfBlock(int block) {
  const int small = SmallSectors * SmallSectorBlocks;
  return block < small ? block / SmallSectorBlocks : SmallSectors + (block - small) / LargeSectorBlocks;
}

// Going back one from the next sector's start fits both sector sizes: sector 31 gives 127, sector
// 39 gives 255.
int VirtualMifareCard::TrailerOfSector(int sector) {
  return FirstBlockOfSector(sector + 1) - 1;
}

// The unsigned copy gives the complement and the byte order a plain bit pattern to work on, so
// negative values are stored in two's complement.
QByteArray VirtualMifareCard::ValueBlock(int32_t value, uint8_t address) {
  QByteArray block(BlockSize, '\0');
  const auto v = static_cast<uint32_t>(value);
  qToLittleEndian<uint32_t>(v, block.data());
  qToLittleEndian<uint32_t>(~v, block.data() + 4);
  qToLittleEndian<uint32_t>(v, block.data() + 8);
  block[12] = block[14] = static_cast<char>(address);
  block[13] = block[15] = static_cast<char>(~address);
  return block;
}

// Short data is padded with zeros and long data is cut, so a replacement inside the memory never
// shifts the blocks behind it.
void VirtualMifareCard::SetBlock(int block, const QByteArray &data) {
  m_memory.replace(block * BlockSize, BlockSize, data.leftJustified(BlockSize, '\0', true));
}

ResponseApdu VirtualMifareCard::Process(const CommandApdu &apdu) {
  const syncapi::StorageCommandTable &commands = Commands();
  if (syncapi::IsCommand(commands.GetUid, apdu))
    return apdu.P1 == 0 ? Answer(m_uid) : Status(Sw::FunctionNotSupported);
  if (syncapi::IsCommand(commands.LoadKey, apdu))
    return LoadKey(apdu);
  if (syncapi::IsCommand(commands.Authenticate, apdu))
    return Authenticate(apdu);
  const bool read = syncapi::IsCommand(commands.ReadBlock, apdu);
  const bool update = syncapi::IsCommand(commands.UpdateBlock, apdu);
  const bool value = syncapi::IsCommand(commands.ValueOperation, apdu);
  if (!read && !update && !value)
    return Unknown(apdu);
  const syncapi::CommandTemplate &command = read     ? commands.ReadBlock
                                            : update ? commands.UpdateBlock
                                                     : commands.ValueOperation;
  QByteArray data;
  const auto block = syncapi::CommandAddress(command, apdu, data);
  // The comparison is unsigned and comes before the casts to int, so a huge address is refused and
  // cannot turn negative.
  if (!block || *block >= static_cast<uint32_t>(BlockCount()))
    return Status(Sw::WrongAddress);
  if (read)
    return apdu.Le == BlockSize ? Read(static_cast<int>(*block)) : Status(Sw::WrongLength);
  if (update)
    return data.size() == BlockSize ? Write(static_cast<int>(*block), data) : Status(Sw::WrongLength);
  return ValueOperation(static_cast<int>(*block), data);
}

ResponseApdu VirtualMifareCard::LoadKey(const CommandApdu &apdu) {
  if (apdu.Data.size() != KeyLength)
    return Status(Sw::WrongLength);
  if (apdu.P1 != 0x00)
    return Status(Sw::FunctionNotSupported); // only the volatile key store
  // The key is not compared with anything yet; loading the same slot again replaces it.
  m_keyStore[apdu.P2] = apdu.Data;
  return Status(Sw::Success);
}

// The data is 01, the block number high byte first, the key type and the key slot. 01 00 07 60 00
// asks for block 7 with key A from slot 0, which is checked against the trailer of sector 1.
ResponseApdu VirtualMifareCard::Authenticate(const CommandApdu &apdu) {
  const QByteArray &data = apdu.Data;
  if (data.size() != 5)
    return Status(Sw::WrongLength);
  const int block = ByteAt(data, 1) << 8 | ByteAt(data, 2);
  const uint8_t keyType = ByteAt(data, 3);
  if (ByteAt(data, 0) != 0x01 || (keyType != 0x60 && keyType != 0x61))
    return Status(Sw::WrongData);
  if (block >= BlockCount())
    return Status(Sw::WrongAddress);
  const auto stored = m_keyStore.find(ByteAt(data, 4));
  if (stored == m_keyStore.end())
    return Status(Sw::ConditionsNotSatisfied);
  // The old session is dropped before the comparison, so a wrong key leaves no sector open. The
  // refusals above return earlier and keep it.
  m_authenticatedSector = -1;
  m_authenticatedKey = None;
  const QByteArray trailer = Block(TrailerOfSector(SectorOfBlock(block)));
  const int keyOffset = keyType == 0x60 ? 0 : KeyBOffset;
  if (trailer.mid(keyOffset, KeyLength) != stored->second)
    return Status(Sw::VerificationFailed);
  m_authenticatedSector = SectorOfBlock(block);
  m_authenticatedKey = keyType == 0x60 ? KeyA : KeyB;
  return Status(Sw::Success);
}

bool VirtualMifareCard::KeyBReadable(int sector) const {
  return TrailerBlockRights[ConditionOf(Block(TrailerOfSector(sector)), 3)].ReadKeyB != Never;
}

// Gives the key in force for this block, or None outside the authenticated sector. With trailer
// condition 001, key B can authenticate but still gives None here, because that condition makes it
// readable.
VirtualMifareCard::Key VirtualMifareCard::ActiveKey(int block) const {
  const int sector = SectorOfBlock(block);
  if (sector != m_authenticatedSector)
    return None;
  // A key B that can be read is data, not a key.
  if (m_authenticatedKey == KeyB && KeyBReadable(sector))
    return None;
  return m_authenticatedKey;
}

// The trailer is read afresh on each call, so new access bits apply from the next command on.
uint8_t VirtualMifareCard::AccessCondition(int block) const {
  return static_cast<uint8_t>(ConditionOf(Block(TrailerOfSector(SectorOfBlock(block))), GroupOfBlock(block)));
}

ResponseApdu VirtualMifareCard::Read(int block) const {
  const Key key = ActiveKey(block);
  if (key == None)
    return Status(Sw::SecurityNotSatisfied);
  const QByteArray stored = Block(block);
  if (block != TrailerOfSector(SectorOfBlock(block)))
    return DataBlockRights[AccessCondition(block)].Read & key ? Answer(stored)
                                                              : Status(Sw::SecurityNotSatisfied);
  // Key A never reads back; the rest only where the access bits allow.
  const TrailerRights &rights = TrailerBlockRights[AccessCondition(block)];
  // Parts the key may not read stay zero and the read still succeeds. Under trailer condition 001,
  // key A sees the access bytes and key B, with zeros in place of key A.
  QByteArray visible(BlockSize, '\0');
  if (rights.ReadAccess & key)
    visible.replace(AccessOffset, 4, stored.mid(AccessOffset, 4));
  if (rights.ReadKeyB & key)
    visible.replace(KeyBOffset, KeyLength, stored.mid(KeyBOffset, KeyLength));
  return Answer(visible);
}

ResponseApdu VirtualMifareCard::Write(int block, const QByteArray &data) {
  const Key key = ActiveKey(block);
  // Block 0 holds the manufacturer data and refuses writes whatever the access bits say.
  if (key == None || block == 0)
    return Status(Sw::SecurityNotSatisfied);
  if (block == TrailerOfSector(SectorOfBlock(block)))
    return WriteTrailer(block, data);
  if (!(DataBlockRights[AccessCondition(block)].Write & key))
    return Status(Sw::SecurityNotSatisfied);
  SetBlock(block, data);
  return Status(Sw::Success);
}

// Rights are judged by the old trailer, not by the access bits being written. Read returns zeros
// for key A, so a caller that writes back what it read would set key A to zeros where it has the
// right, and be refused where it has not, unless the key is zero already. One SetBlock at the end
// makes the change all or nothing.
ResponseApdu VirtualMifareCard::WriteTrailer(int block, const QByteArray &data) {
  const Key key = ActiveKey(block);
  const QByteArray old = Block(block);
  const TrailerRights &rights = TrailerBlockRights[AccessCondition(block)];
  // A part the key may not write must stay as it is; then nothing is written.
  if (!MayChange(old, data, 0, KeyLength, rights.WriteKeyA, key) ||
      !MayChange(old, data, AccessOffset, KeyBOffset, rights.WriteAccess, key) ||
      !MayChange(old, data, KeyBOffset, BlockSize, rights.WriteKeyB, key))
    return Status(Sw::SecurityNotSatisfied);
  // Inconsistent access bits would lock the sector for good.
  if (!AccessBitsValid(data))
    return Status(Sw::WrongData);
  SetBlock(block, data);
  return Status(Sw::Success);
}

// Runs the operation and its transfer in one step, so no intermediate value outlives the command.
// The block must already be a valid value block, because the result is worked out from its stored
// value.
ResponseApdu VirtualMifareCard::ValueOperation(int block, const QByteArray &data) {
  enum : uint8_t { Increment = 0x01, Decrement = 0x02, Restore = 0x03 };
  const Key key = ActiveKey(block);
  if (key == None || block == 0 || block == TrailerOfSector(SectorOfBlock(block)))
    return Status(Sw::SecurityNotSatisfied);
  if (data.isEmpty())
    return Status(Sw::WrongLength);
  const uint8_t operation = ByteAt(data, 0);
  const QByteArray source = Block(block);
  const DataRights &rights = DataBlockRights[AccessCondition(block)];
  if (!IsValueBlock(source))
    return Status(Sw::WrongData);
  if (operation == Restore) {
    if (data.size() != 2)
      return Status(Sw::WrongLength);
    // The second data byte names the target block, which must lie in the authenticated sector too.
    const int target = ByteAt(data, 1);
    if (target >= BlockCount() || ActiveKey(target) == None ||
        target == TrailerOfSector(SectorOfBlock(target)))
      return Status(Sw::SecurityNotSatisfied);
    if (!(rights.Decrement & key) || !(DataBlockRights[AccessCondition(target)].Decrement & key))
      return Status(Sw::SecurityNotSatisfied);
    // The whole block is copied, so the target also takes over the source's address byte.
    SetBlock(target, source);
    return Status(Sw::Success);
  }
  if (data.size() != 5 || (operation != Increment && operation != Decrement))
    return Status(data.size() != 5 ? Sw::WrongLength : Sw::WrongData);
  // The result is transferred back into the block: increment needs the transfer right too.
  const bool allowed = operation == Increment ? (rights.Increment & key) && (rights.Decrement & key)
                                              : (rights.Decrement & key);
  if (!allowed)
    return Status(Sw::SecurityNotSatisfied);
  // The amount arrives high byte first, while the stored value is low byte first. With 64 bits the
  // sum cannot overflow: 2147483647 + 1 becomes 2147483648 and the range check below refuses it. A
  // negative amount is refused as well, since decrementing by -5 would raise the value of a block
  // that allows only decrement.
  const int64_t amount = qFromBigEndian<int32_t>(data.constData() + 1);
  const int64_t current = qFromLittleEndian<int32_t>(source.constData());
  const int64_t result = operation == Increment ? current + amount : current - amount;
  if (amount < 0 || result < std::numeric_limits<int32_t>::min() ||
      result > std::numeric_limits<int32_t>::max())
    return Status(Sw::WrongData);
  // Byte 12 is passed on so that the block keeps its address byte.
  SetBlock(block, ValueBlock(static_cast<int32_t>(result), ByteAt(source, 12)));
  return Status(Sw::Success);
}

} // namespace virtualcard
