/*
 * Checks the bit and hex helpers against tables of inputs and expected results. The single-bit
 * functions work on a 32-bit word or on one byte and raise ERangeError for a position outside it.
 * The conversions between bytes and bit text run in both directions over the same rows, so each
 * row also proves the round trip. IntToBitText differs from them by writing the highest bit first.
 */
#include "library/core/QXBits.h"
#include "library/core/QXExceptions.h"

#include <gtest/gtest.h>

namespace {

TEST(Bits, SetClearAndTestBitsOverTheWholeWord) {
  // Setting a set bit or clearing a clear one must leave the word as it is. For 0x80 and bit 8,
  // set gives 0x80 + 0x100 = 0x180 while cleared stays 0x80.
  const struct {
    uint32_t value;
    int bit;
    bool isSet;
    uint32_t set, cleared;
  } cases[] = {{0, 0, false, 1, 0},
               {0xFFFFFFFF, 31, true, 0xFFFFFFFF, 0x7FFFFFFF},
               {0x80, 7, true, 0x80, 0},
               {0x80, 8, false, 0x180, 0x80},
               {0x12345678, 3, true, 0x12345678, 0x12345670}};
  for (const auto &c : cases) {
    EXPECT_EQ(IsBitSet(c.value, c.bit), c.isSet) << c.value << " bit " << c.bit;
    EXPECT_EQ(SetBit(c.value, c.bit), c.set) << c.value << " bit " << c.bit;
    EXPECT_EQ(ClearBit(c.value, c.bit), c.cleared) << c.value << " bit " << c.bit;
  }
  // These cross both ends of the range 0..31; shifting a 32-bit value by a negative count or by 32
  // and more is undefined in C++.
  for (int bad : {-1, 32, 40}) {
    EXPECT_THROW(IsBitSet(1, bad), ERangeError) << bad;
    EXPECT_THROW(SetBit(1, bad), ERangeError) << bad;
    EXPECT_THROW(ClearBit(1, bad), ERangeError) << bad;
  }
}

TEST(Bits, BitValueFitsAByte) {
  EXPECT_EQ(BitValue(0, true), 1);
  EXPECT_EQ(BitValue(7, true), 128);
  EXPECT_EQ(BitValue(5, false), 0);
  EXPECT_THROW(BitValue(8, true), ERangeError);
  EXPECT_THROW(BitValue(-1, true), ERangeError);
  EXPECT_EQ(BoolToBit(true), 1);
  EXPECT_EQ(BitText(false), QStringLiteral("0"));
  EXPECT_EQ(BitCharOf(true), QLatin1Char('1'));
}

// Bytes keep their order, and bit 0 of each byte is its leftmost character: 0x80 0x03 gives
// 00000001 and then 11000000.
TEST(Bits, BitTextsPutBitZeroFirst) {
  const struct {
    QByteArray bytes;
    const char *text;
  } cases[] = {{QByteArray("\x01", 1), "10000000"},
               {QByteArray("\x80\x03", 2), "0000000111000000"},
               {QByteArray("\xA5", 1), "10100101"},
               {QByteArray(), ""}};
  for (const auto &c : cases) {
    EXPECT_EQ(BytesToBitText(c.bytes).toStdString(), c.text);
    EXPECT_EQ(BitTextToBytes(QString::fromLatin1(c.text)), c.bytes) << c.text;
  }
  // Incomplete groups are ignored; any character but the zero character sets a bit.
  EXPECT_EQ(BitTextToBytes(QStringLiteral("100000001111")), QByteArray("\x01", 1));
  EXPECT_EQ(BitTextToBytes(QStringLiteral("1111111")), QByteArray());
  EXPECT_EQ(BitTextToBytes(QStringLiteral("x0000000")), QByteArray("\x01", 1));
}

TEST(Bits, BitCharsUseTheCodesOneAndZero) {
  const QString text = BytesToBitText(QByteArray("\x02", 1), true);
  ASSERT_EQ(text.size(), 8);
  EXPECT_EQ(text[0], QChar(0));
  EXPECT_EQ(text[1], QChar(1));
  EXPECT_EQ(BitTextToBytes(text, true), QByteArray("\x02", 1));
  // With bit characters the text "0" is not the zero character and sets the bit.
  EXPECT_EQ(BitTextToBytes(QStringLiteral("00000000"), true), QByteArray("\xFF", 1));
}

TEST(Bits, IntToBitTextGroupsByFourAndEight) {
  // Groups are counted from the lowest bit, so 12 bits split into 4 and 8, with two spaces between
  // the bytes. Leading zeros stay, and a width of 0 gives an empty text.
  const struct {
    uint32_t value;
    int bits;
    const char *expected;
  } cases[] = {{5, 16, "0000 0000  0000 0101"},
               {0xA5, 8, "1010 0101"},
               {0x80000001, 32, "1000 0000  0000 0000  0000 0000  0000 0001"},
               {0x5, 3, "101"},
               {0xFFF, 12, "1111  1111 1111"},
               {7, 0, ""}};
  for (const auto &c : cases)
    EXPECT_EQ(IntToBitText(c.value, c.bits).toStdString(), c.expected) << c.value << "/" << c.bits;
  EXPECT_THROW(IntToBitText(1, 33), ERangeError);
}

TEST(Bits, HexTexts) {
  EXPECT_EQ(StrToHex(QByteArray("\x00\x1f\xab\xff", 4)), QStringLiteral("001FABFF"));
  EXPECT_EQ(StrToHex(QByteArray()), QString());
  // With an odd number of digits the last one becomes a byte of its own: ABC is read as AB and C,
  // giving 0xAB 0x0C.
  const struct {
    const char *text;
    QByteArray bytes;
  } cases[] = {{"001FABFF", QByteArray("\x00\x1f\xab\xff", 4)},
               {"abcd", QByteArray("\xab\xcd", 2)},
               {"ABC", QByteArray("\xab\x0c", 2)},
               {"", QByteArray()}};
  for (const auto &c : cases)
    EXPECT_EQ(HexToStr(QString::fromLatin1(c.text)), c.bytes) << c.text;
  for (const char *bad : {"0G", "1 ", " 1", "+1", "-1", "0x", "12Z"})
    EXPECT_THROW(HexToStr(QString::fromLatin1(bad)), EConvertError) << bad;
}

} // namespace
