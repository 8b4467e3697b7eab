/*
 * Packs access-condition rows into the bytes of a sector trailer, reads rows back from them and
 * checks the stored inversions. A row is split by C1, C2 and C3 on the way in and joined by Row on
 * the way back, so these helpers must agree on the bit order. The reading functions use the plain
 * bits and do not test the inverted ones; a caller that needs that test calls
 * MifareAccessBytesValid itself.
 */
#include "cards/model/MifareDefs.h"

namespace {

constexpr int ConditionSlots = 4; // data blocks (or groups) 0..2 and the trailer
constexpr int TrailerSlot = 3;

// A byte past the end reads as 0, so the reading functions accept short or empty arrays; an empty
// one gives row 0 for every slot.
uint8_t AccessByte(const QByteArray &bytes, int index) {
  return index < bytes.size() ? uint8_t(bytes[index]) : 0;
}

bool Bit(uint8_t value, int bit) {
  return (value >> bit) & 1;
}

// C1, C2 and C3 of a row.
bool C1(uint8_t row) {
  return Bit(row, 1);
}
bool C2(uint8_t row) {
  return Bit(row, 0);
}
bool C3(uint8_t row) {
  return Bit(row, 2);
}

uint8_t Row(bool c1, bool c2, bool c3) {
  return uint8_t(c1 << 1 | c2 | c3 << 2);
}

// The row of condition slot 0..3 from the plain bits.
uint8_t SlotCondition(const QByteArray &accessBytes, int slot) {
  // For the bytes FF 07 80 and slot 3, bit 7 of 07 is 0, bit 3 of 80 is 0 and bit 7 of 80 is 1, so
  // the result is row 4.
  const uint8_t byte7 = AccessByte(accessBytes, 1);
  const uint8_t byte8 = AccessByte(accessBytes, 2);
  return Row(Bit(byte7, 4 + slot), Bit(byte8, slot), Bit(byte8, 4 + slot));
}

} // namespace

QByteArray MifareAccessBytes(uint8_t row0, uint8_t row1, uint8_t row2, uint8_t trailerRow, uint8_t userByte) {
  const uint8_t rows[ConditionSlots] = {row0, row1, row2, trailerRow};
  uint8_t c1 = 0, c2 = 0, c3 = 0;
  for (int slot = 0; slot < ConditionSlots; ++slot) {
    // Each of c1, c2 and c3 gathers one condition bit of the four slots, with slot n at bit n.
    c1 |= uint8_t(C1(rows[slot]) << slot);
    c2 |= uint8_t(C2(rows[slot]) << slot);
    c3 |= uint8_t(C3(rows[slot]) << slot);
  }
  const uint8_t low = 0x0F;
  QByteArray bytes(MifareAccessBytesSize, '\0');
  // The mask drops the high bits that ~ sets after promotion to int. Rows 0, 0, 0, 4 give c1 = 0,
  // c2 = 0, c3 = 8, hence FF, 07 and 80.
  bytes[0] = char(uint8_t((~c2 & low) << 4 | (~c1 & low)));
  bytes[1] = char(uint8_t(c1 << 4 | (~c3 & low)));
  bytes[2] = char(uint8_t(c3 << 4 | c2));
  bytes[3] = char(userByte);
  return bytes;
}

QByteArray MifareTransportAccessBytes() {
  return MifareAccessBytes(0, 0, 0, MifareTransportTrailerRow, MifareTransportUserByte);
}

uint8_t MifareDataBlockCondition(const QByteArray &accessBytes, int block, int blocksInSector) {
  // In a sector of 16 blocks five blocks share a slot: block 7 falls in slot 7 / 5 = 1, and block
  // 15, the trailer, is beyond the limit of 15.
  const int blocksPerSlot = blocksInSector > 4 ? 5 : 1;
  if (block < 0 || block >= TrailerSlot * blocksPerSlot)
    return 0;
  return SlotCondition(accessBytes, block / blocksPerSlot);
}

uint8_t MifareTrailerCondition(const QByteArray &accessBytes) {
  return SlotCondition(accessBytes, TrailerSlot);
}

uint8_t MifareUserByte(const QByteArray &accessBytes) {
  return AccessByte(accessBytes, 3);
}

bool MifareAccessBytesValid(const QByteArray &accessBytes) {
  if (accessBytes.size() < 3)
    return false;
  const uint8_t byte6 = AccessByte(accessBytes, 0);
  const uint8_t byte7 = AccessByte(accessBytes, 1);
  const uint8_t byte8 = AccessByte(accessBytes, 2);
  // Compares low nibbles alone; callers shift a high nibble down first. For 07 80 the C3 pair is 8
  // and 7, whose XOR is F, so it passes.
  const auto complements = [](uint8_t plain, uint8_t inverted) {
    return ((plain ^ inverted) & 0x0F) == 0x0F;
  };
  return complements(byte7 >> 4, byte6) && complements(byte8, byte6 >> 4) && complements(byte8 >> 4, byte7);
}

QString MifareConditionText(uint8_t row) {
  if (row > 7)
    return QStringLiteral("???");
  QString text;
  for (bool bit : {C1(row), C2(row), C3(row)})
    text += bit ? QLatin1Char('1') : QLatin1Char('0');
  return text;
}
