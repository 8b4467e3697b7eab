/*
 * Checks that the four access bytes of a Mifare sector trailer are built from four condition rows
 * and a user byte and can be read back unchanged. Encoding spreads the three bits of each row over
 * nibbles in the first three bytes and stores every nibble a second time inverted. Decoding reads
 * the plain nibbles, while the validity check compares both copies. A damaged trailer can
 * therefore still be decoded, and callers have to ask for validity separately.
 */
#include "cards/model/MifareDefs.h"

#include <gtest/gtest.h>

namespace {

QByteArray Hex(const char *text) {
  return QByteArray::fromHex(text);
}

TEST(MifareAccess, TransportConfiguration) {
  const QByteArray bytes = MifareAccessBytes(0, 0, 0, 4, 0x69);
  // Row 4 sets only the third bit of the trailer: its plain nibble 8 opens the third byte and its
  // inverse 7 closes the second.
  EXPECT_EQ(bytes, Hex("FF078069"));
  EXPECT_EQ(MifareTransportAccessBytes(), bytes);
  for (int block = 0; block < 3; ++block)
    EXPECT_EQ(MifareDataBlockCondition(bytes, block), 0);
  EXPECT_EQ(MifareTrailerCondition(bytes), 4);
  EXPECT_EQ(MifareUserByte(bytes), 0x69);
  EXPECT_TRUE(MifareAccessBytesValid(bytes));
  EXPECT_EQ(MifareConditionText(MifareTrailerCondition(bytes)), "001");
}

TEST(MifareAccess, ConditionTextsFollowTheRowOrder) {
  // The first digit of a text weighs 2, the second 1 and the third 4, so row 3 is 110 and row 4 is
  // 001.
  const char *texts[] = {"000", "010", "100", "110", "001", "011", "101", "111", "???"};
  for (uint8_t row = 0; row <= 8; ++row)
    EXPECT_EQ(MifareConditionText(row), texts[row]) << int(row);
  EXPECT_EQ(MifareConditionText(255), "???");
}

// Every combination of rows survives the round trip and passes the inversion check.
TEST(MifareAccess, EveryRowRoundTrips) {
  for (uint8_t row = 0; row < 8; ++row)
    for (int slot = 0; slot < 4; ++slot) {
      uint8_t rows[4] = {0, 0, 0, 4};
      rows[slot] = row;
      const QByteArray bytes = MifareAccessBytes(rows[0], rows[1], rows[2], rows[3], uint8_t(row * 17));
      ASSERT_TRUE(MifareAccessBytesValid(bytes)) << int(row) << " " << slot;
      for (int block = 0; block < 3; ++block)
        EXPECT_EQ(MifareDataBlockCondition(bytes, block), rows[block]);
      EXPECT_EQ(MifareTrailerCondition(bytes), rows[3]);
      EXPECT_EQ(MifareUserByte(bytes), uint8_t(row * 17));
    }
}

// Access bytes widely used on issued cards.
TEST(MifareAccess, KnownAccessBytes) {
  // For rows 2, 2, 2, 5 the nibbles of the first, second and third bits are 7, 8 and 8; with their
  // inverses 8, 7 and 7 they pack into 78 77 88.
  struct Case {
    uint8_t Rows[4];
    const char *Bytes;
  } cases[] = {
      {{0, 0, 0, 5}, "7F078800"}, // keys written with key B
      {{2, 2, 2, 5}, "78778800"}, // data written with key B as well
  };
  for (const Case &c : cases) {
    const QByteArray bytes = MifareAccessBytes(c.Rows[0], c.Rows[1], c.Rows[2], c.Rows[3], 0);
    EXPECT_EQ(bytes.toHex().toUpper(), QByteArray(c.Bytes)) << c.Bytes;
  }
}

TEST(MifareAccess, DecodingIgnoresTheInvertedCopies) {
  QByteArray damaged = MifareAccessBytes(0, 0, 3, 4, 0x69);
  // The first byte holds inverted nibbles only, so clearing it fails the check but leaves the
  // decoded rows intact.
  damaged[0] = char(0x00);
  EXPECT_FALSE(MifareAccessBytesValid(damaged));
  EXPECT_EQ(MifareDataBlockCondition(damaged, 2), 3);
  EXPECT_EQ(MifareTrailerCondition(damaged), 4);
  EXPECT_FALSE(MifareAccessBytesValid(Hex("FF07")));
  EXPECT_FALSE(MifareAccessBytesValid(QByteArray()));
  EXPECT_EQ(MifareTrailerCondition(QByteArray()), 0);
}

TEST(MifareAccess, BlocksBeyondTheConditionsAreRowZero) {
  // Row 7 in every slot, the trailer's included, makes a stray read visible as a value other than
  // 0.
  const QByteArray bytes = MifareAccessBytes(7, 7, 7, 7, 0);
  for (int block : {-1, 3, 4, 15})
    EXPECT_EQ(MifareDataBlockCondition(bytes, block), 0) << block;
}

// In a sector of 16 blocks each condition covers a group of five blocks.
TEST(MifareAccess, SixteenBlockSectorsUseBlockGroups) {
  const QByteArray bytes = MifareAccessBytes(1, 3, 6, 4, 0);
  for (int block = 0; block < 16; ++block) {
    const uint8_t expected = block < 5 ? 1 : block < 10 ? 3 : block < 15 ? 6 : 0;
    EXPECT_EQ(MifareDataBlockCondition(bytes, block, 16), expected) << block;
  }
}

} // namespace
