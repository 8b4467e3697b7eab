// The I2C operations against emulated I2C memories of every size.
#include "platform/syncapi/SyncCardApi.h"
#include "platform/syncapi/SyncStatus.h"
#include "tools/virtualcard/InMemoryCardChannel.h"
#include "tools/virtualcard/VirtualI2CCard.h"

#include <gtest/gtest.h>
#include <ostream>

namespace syncapi {
// googletest finds PrintTo through the namespace of its argument, so this has to stay in syncapi.
// Inside the unnamed namespace below it would not be found for I2CCardType.
void PrintTo(const I2CCardType &type, std::ostream *out) {
  *out << type.MemorySize << " bytes";
}
} // namespace syncapi

using namespace syncapi;
using virtualcard::InMemoryCardChannel;
using virtualcard::VirtualI2CCard;

namespace {

// The sizes in the names count bits: Code1K is a memory of 128 bytes, Code4K one of 512. The enum
// is unscoped so that its values pass as plain type codes.
enum : uint8_t { Code1K = 13, Code2K = 14, Code4K = 15, Code16K = 17, Code32K = 19 };

// The pattern repeats after 251 bytes, which matches no page size, so a page written to the wrong
// place shows up. Values stop at 250 and therefore differ from the FF of unwritten memory. With
// seed 1 the bytes start 1, 8, 15.
QByteArray Pattern(qsizetype length, int seed) {
  QByteArray bytes(length, '\0');
  for (qsizetype i = 0; i < length; ++i)
    bytes[i] = static_cast<char>((i * 7 + seed) % 251);
  return bytes;
}

class SyncApiI2CSize : public ::testing::TestWithParam<I2CCardType> {};

TEST_P(SyncApiI2CSize, WritesAcrossPagesAndReadsBackTheWholeMemory) {
  const I2CCardType type = GetParam();
  VirtualI2CCard card(type.Code);
  InMemoryCardChannel channel(card);
  SyncCardApi api(channel);
  ASSERT_EQ(api.SCardI2CInit(type.Code), SyncStatus::Success);

  // Starting off a page boundary: a write that crossed one would wrap on the chip.
  const uint32_t start = 3;
  const QByteArray data = Pattern(type.MemorySize - start, type.Code);
  ASSERT_EQ(api.SCardI2CWriteData(data, start), SyncStatus::Success);
  EXPECT_EQ(card.Memory().mid(start), data);
  // The three bytes before the start must still be unwritten.
  EXPECT_EQ(card.Memory().left(start), QByteArray(start, '\xFF'));

  QByteArray read;
  ASSERT_EQ(api.SCardI2CReadData(read, 0, type.MemorySize), SyncStatus::Success);
  EXPECT_EQ(read, card.Memory());

  // The first byte is the last one in the memory, the second lies just past the end. The whole
  // request is refused, not cut short.
  EXPECT_EQ(api.SCardI2CReadData(read, type.MemorySize - 1, 2), SyncStatus::InvalidParameter);
  EXPECT_EQ(api.SCardI2CWriteData("ab", type.MemorySize - 1), SyncStatus::InvalidParameter);
}

// The memory size becomes part of the test name, so it has to differ from type to type.
INSTANTIATE_TEST_SUITE_P(EverySize, SyncApiI2CSize, ::testing::ValuesIn(I2CCardTypes()),
                         [](const auto &info) { return std::to_string(info.param.MemorySize); });

TEST(SyncApiI2C, WriteCommandsStayWithinOnePage) {
  VirtualI2CCard card(Code4K);
  InMemoryCardChannel channel(card);
  SyncCardApi api(channel);
  ASSERT_EQ(api.SCardI2CInit(Code4K), SyncStatus::Success);
  ASSERT_EQ(api.SCardI2CWriteData(Pattern(40, 1), 10), SyncStatus::Success);

  // 10..15, 16..31, 32..47, 48..49 with 16-byte pages
  QList<QPair<uint32_t, qsizetype>> writes;
  // Sent() also holds commands other than writes, so each one is decoded and filtered.
  for (const QByteArray &sent : channel.Sent()) {
    const auto apdu = CommandApdu::Decode(sent);
    QByteArray payload;
    // CommandAddress fills payload while it returns the address. Braces evaluate from left to
    // right, so payload.size() is read after that. As ordinary function arguments the order would
    // not be guaranteed.
    if (apdu && IsCommand(DefaultStorageCommands().I2CWrite, *apdu))
      writes.append({*CommandAddress(DefaultStorageCommands().I2CWrite, *apdu, payload), payload.size()});
  }
  // The first piece ends at the page boundary, 16 - 10 = 6 bytes. Two full pages follow, and 40 -
  // 6 - 32 = 2 bytes remain.
  const QList<QPair<uint32_t, qsizetype>> expected{{10, 6}, {16, 16}, {32, 16}, {48, 2}};
  EXPECT_EQ(writes, expected);
}

TEST(SyncApiI2C, TransfersNeedTheMemoryTypeFirst) {
  VirtualI2CCard card(Code2K);
  InMemoryCardChannel channel(card);
  SyncCardApi api(channel);
  QByteArray data;
  EXPECT_EQ(api.SCardI2CReadData(data, 0, 1), SyncStatus::NotInitialised);
  EXPECT_EQ(api.SCardI2CInit(18), SyncStatus::InvalidParameter) << "no I2C type has code 18";
  // A refused init must not leave a type selected.
  EXPECT_EQ(api.SCardI2CWriteData("x", 0), SyncStatus::NotInitialised);
}

TEST(SyncApiI2C, SmallChipMirrorsItsMemoryUnderALargerType) {
  VirtualI2CCard card(Code2K);
  InMemoryCardChannel channel(card);
  SyncCardApi api(channel);
  ASSERT_EQ(api.SCardI2CInit(Code4K), SyncStatus::Success);
  // The chip has 256 bytes, so address 511 lands on 511 - 256 = 255.
  ASSERT_EQ(api.SCardI2CWriteData("\x5A", 511), SyncStatus::Success);
  QByteArray data;
  ASSERT_EQ(api.SCardI2CReadData(data, 255, 1), SyncStatus::Success);
  EXPECT_EQ(data, QByteArray("\x5A"));

  // Under its own size and a smaller one, the far addresses are distinct.
  ASSERT_EQ(api.SCardI2CInit(Code1K), SyncStatus::Success);
  ASSERT_EQ(api.SCardI2CWriteData("\x11", 127), SyncStatus::Success);
  ASSERT_EQ(api.SCardI2CReadData(data, 127, 1), SyncStatus::Success);
  EXPECT_EQ(data, QByteArray("\x11"));
  // The write to 127 must not have touched the byte at 255.
  EXPECT_EQ(card.Memory().at(255), '\x5A');
}

TEST(SyncApiI2C, ChipDoesNotAnswerTheWrongNumberOfAddressBytes) {
  // The two cases cover both directions: a chip that expects two address bytes gets one, and a
  // chip that expects one gets two.
  const struct {
    uint8_t chip;
    uint8_t selected;
  } cases[] = {{Code32K, Code16K}, {Code2K, Code32K}};
  for (const auto &c : cases) {
    VirtualI2CCard card(c.chip);
    InMemoryCardChannel channel(card);
    SyncCardApi api(channel);
    // Selecting a type that does not match the chip succeeds. The mismatch shows only at the first
    // transfer.
    ASSERT_EQ(api.SCardI2CInit(c.selected), SyncStatus::Success);
    QByteArray data;
    EXPECT_EQ(api.SCardI2CReadData(data, 0, 1), SyncStatus::NoAcknowledge);
    EXPECT_EQ(api.SCardI2CWriteData("x", 0), SyncStatus::NoAcknowledge);
    // A write without acknowledgement must leave the memory as it was.
    EXPECT_EQ(card.Memory(), QByteArray(card.Type().MemorySize, '\xFF'));
  }
}

} // namespace

namespace {

TEST(SyncApiI2C, CorrectedTableDrivesBothSides) {
  // A reader model with another instruction and oversized transfers: the card
  // decodes with the same table, and commands stay within short APDUs.
  StorageCommandTable commands = DefaultStorageCommands();
  commands.I2CWrite.Ins = 0xD0;
  // A short APDU carries at most 255 data bytes and asks for at most 256, so a limit of 1000 has
  // to be lowered by the API.
  commands.I2CWrite.MaxData = 1000;
  commands.I2CRead.MaxData = 1000;
  VirtualI2CCard card(26, commands); // 131072 bytes, 256-byte pages
  InMemoryCardChannel channel(card);
  SyncCardApi api(channel, commands);
  ASSERT_EQ(api.SCardI2CInit(26), SyncStatus::Success);
  // 600 bytes need several commands each way. Even one full page of 256 bytes is a byte too long
  // for a single write.
  const QByteArray data = Pattern(600, 5);
  ASSERT_EQ(api.SCardI2CWriteData(data, 0), SyncStatus::Success);
  QByteArray read;
  ASSERT_EQ(api.SCardI2CReadData(read, 0, 600), SyncStatus::Success);
  EXPECT_EQ(read, data);
  for (const QByteArray &sent : channel.Sent())
    EXPECT_TRUE(CommandApdu::Decode(sent).has_value()) << sent.toHex().constData();
}

} // namespace
