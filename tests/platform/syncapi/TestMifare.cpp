// The contactless operations against emulated Mifare Classic cards: keys,
// access bits, sector geometry, and the card's value blocks.
#include "platform/syncapi/SyncCardApi.h"
#include "platform/syncapi/SyncStatus.h"
#include "tools/virtualcard/InMemoryCardChannel.h"
#include "tools/virtualcard/VirtualMifareCard.h"

#include <QtEndian>
#include <algorithm>
#include <gtest/gtest.h>

using namespace syncapi;
using virtualcard::InMemoryCardChannel;
using virtualcard::VirtualMifareCard;

namespace {

// The mode byte of an authentication, which chooses the key of the sector that is compared.
constexpr uint8_t KeyA = 0x60;
constexpr uint8_t KeyB = 0x61;
const QByteArray TransportKey = QByteArray::fromHex("FFFFFFFFFFFF");
const QByteArray SectorKeyA = QByteArray::fromHex("A0A1A2A3A4A5");
const QByteArray SectorKeyB = QByteArray::fromHex("B0B1B2B3B4B5");
// Data blocks: read A|B, write B, increment B, decrement A|B; trailer: keys and access bits written with B.
const QByteArray ValueAccess = QByteArray::fromHex("08778F69");

// Gives each test a fresh 1K card, with the API on top of a channel that leads to it. The members
// are declared in the order they depend on each other, since the channel is built from the card
// and the API from the channel.
class SyncApiMifare : public ::testing::Test {
protected:
  VirtualMifareCard card{VirtualMifareCard::Model::Classic1K};
  InMemoryCardChannel channel{card};
  SyncCardApi api{channel};

  uint32_t Auth(uint32_t block, uint8_t mode, const QByteArray &key) {
    // The second zero is the key slot. The test that needs another slot calls the API itself.
    return api.SCardCLMifareStdAuthent(block, mode, 0, 0, key);
  }
  // Sector 1 (blocks 4..7) set up as a value sector with its own keys.
  void MakeValueSector() {
    // A trailer is 6 bytes of key A, 4 of access bits and 6 of key B. SetBlock places it on the
    // card directly, so no authentication is needed and no access rule applies.
    card.SetBlock(7, SectorKeyA + ValueAccess + SectorKeyB);
    card.SetBlock(4, VirtualMifareCard::ValueBlock(100, 4));
  }
  // The card's value operation: FF D7 <block> 05 <op> <value> or 02 03 <target>.
  uint16_t ValueCommand(uint8_t block, const QByteArray &data) {
    QByteArray response;
    // The command goes to the channel directly, not through the API. The card still knows the
    // authentication made earlier through the API. The -1 means that no Le byte is sent.
    const CommandApdu apdu = BuildCommand(DefaultStorageCommands().ValueOperation, block, data, -1);
    EXPECT_EQ(channel.Transmit(apdu.Encode(), response), 0u);
    // An answer that cannot be decoded yields the status word of an empty ResponseApdu, so the
    // caller's comparison fails instead of an empty optional being read.
    return ResponseApdu::Decode(response).value_or(ResponseApdu{}).Sw;
  }
  // One byte of operation, then the value with its highest byte first: 0x01 and 50 give 01 00 00
  // 00 32.
  static QByteArray Operation(uint8_t op, int32_t value) {
    QByteArray data(5, '\0');
    data[0] = static_cast<char>(op);
    qToBigEndian(value, data.data() + 1);
    return data;
  }
};

TEST_F(SyncApiMifare, ReadsUidAndWritesDataBlocksWithTheTransportKey) {
  QByteArray uid;
  ASSERT_EQ(api.SCardCLGetUID(uid), SyncStatus::Success);
  EXPECT_EQ(uid, QByteArray::fromHex("A1B2C3D4"));

  // Authenticating for block 1 opens its whole sector, blocks 0 to 3, so block 0 can be read
  // below.
  ASSERT_EQ(Auth(1, KeyA, TransportKey), SyncStatus::Success);
  const QByteArray data = QByteArray::fromHex("00112233445566778899AABBCCDDEEFF");
  ASSERT_EQ(api.SCardCLMifareStdWrite(1, data), SyncStatus::Success);
  QByteArray read;
  ASSERT_EQ(api.SCardCLMifareStdRead(1, read), SyncStatus::Success);
  EXPECT_EQ(read, data);
  ASSERT_EQ(api.SCardCLMifareStdRead(0, read), SyncStatus::Success);
  // The check byte is the XOR of the four UID bytes: A1 ^ B2 ^ C3 ^ D4 = 04.
  EXPECT_EQ(read.left(5), QByteArray::fromHex("A1B2C3D404")) << "UID and its check byte";
  EXPECT_EQ(api.SCardCLMifareStdWrite(0, data), SyncStatus::AccessDenied)
      << "the manufacturer block is read-only";
  // A block is written whole, and 15 bytes are refused rather than padded.
  EXPECT_EQ(api.SCardCLMifareStdWrite(1, data.left(15)), SyncStatus::InvalidParameter);
}

TEST_F(SyncApiMifare, TrailerHidesKeyA) {
  ASSERT_EQ(Auth(3, KeyA, TransportKey), SyncStatus::Success);
  QByteArray read;
  ASSERT_EQ(api.SCardCLMifareStdRead(3, read), SyncStatus::Success);
  // Key A reads as zeros, whereas key B is shown as stored under these access bits.
  EXPECT_EQ(read, QByteArray::fromHex("000000000000FF078069FFFFFFFFFFFF"));
}

TEST_F(SyncApiMifare, WrongKeyFailsAndEndsTheAuthentication) {
  ASSERT_EQ(Auth(1, KeyA, TransportKey), SyncStatus::Success);
  EXPECT_EQ(Auth(1, KeyA, SectorKeyA), SyncStatus::AuthenticationFailed);
  QByteArray read;
  // The earlier authentication was good for this very block, but the failed attempt has ended it.
  EXPECT_EQ(api.SCardCLMifareStdRead(1, read), SyncStatus::AccessDenied);
  // A mode that is neither key A nor key B, and below it a key one byte short, are refused as
  // parameters. Neither is reported as a failed authentication.
  EXPECT_EQ(Auth(1, 0x62, TransportKey), SyncStatus::InvalidParameter);
  EXPECT_EQ(api.SCardCLMifareStdAuthent(1, KeyA, 0, 0, TransportKey.left(5)), SyncStatus::InvalidParameter);
}

TEST_F(SyncApiMifare, AuthenticationCoversOneSectorOnly) {
  ASSERT_EQ(Auth(4, KeyA, TransportKey), SyncStatus::Success);
  QByteArray read;
  EXPECT_EQ(api.SCardCLMifareStdRead(7, read), SyncStatus::Success);
  // Blocks 8 and 3 are the nearest ones outside sector 1, one on each side.
  EXPECT_EQ(api.SCardCLMifareStdRead(8, read), SyncStatus::AccessDenied);
  EXPECT_EQ(api.SCardCLMifareStdRead(3, read), SyncStatus::AccessDenied);
  // A block the card does not have is told apart from one that is merely locked.
  EXPECT_EQ(api.SCardCLMifareStdRead(64, read), SyncStatus::InvalidParameter) << "a 1K card has 64 blocks";
}

TEST_F(SyncApiMifare, KeyIsLoadedOnlyWhenItsSlotHoldsAnother) {
  // Counts the key load commands sent since the test began, so the expected numbers add up.
  // begin() and end() come from two calls, which requires Sent() to refer to the same list each
  // time.
  const auto loads = [&] {
    return std::count_if(channel.Sent().begin(), channel.Sent().end(),
                         [](const QByteArray &apdu) { return apdu.startsWith(QByteArray::fromHex("FF82")); });
  };
  MakeValueSector();
  ASSERT_EQ(Auth(0, KeyA, TransportKey), SyncStatus::Success);
  ASSERT_EQ(Auth(8, KeyA, TransportKey), SyncStatus::Success);
  // The second authentication found its key already in slot 0.
  EXPECT_EQ(loads(), 1);
  // Slot 1 is filled here for the second load, and slot 0 keeps its key.
  ASSERT_EQ(api.SCardCLMifareStdAuthent(4, KeyA, 0, 1, SectorKeyA), SyncStatus::Success);
  // The slot remembers the key bytes, not their use: the key was loaded for mode A and now serves
  // for mode B without another load.
  ASSERT_EQ(Auth(12, KeyB, TransportKey), SyncStatus::Success) << "slot 0 still holds the transport key";
  EXPECT_EQ(loads(), 2);
  ASSERT_EQ(Auth(4, KeyB, SectorKeyB), SyncStatus::Success);
  ASSERT_EQ(Auth(0, KeyA, TransportKey), SyncStatus::Success) << "slot 0 was loaded with another key";
  // Slot 0 was loaded twice more, first with the key B of sector 1 and then with the transport key
  // again.
  EXPECT_EQ(loads(), 4);
  QByteArray read;
  EXPECT_EQ(api.SCardCLMifareStdRead(1, read), SyncStatus::Success);
}

TEST_F(SyncApiMifare, ReadableKeyBDoesNotServeAsKey) {
  // Transport access bits let key A read key B: key B then grants nothing.
  ASSERT_EQ(Auth(1, KeyB, TransportKey), SyncStatus::Success);
  QByteArray read;
  // The authentication itself succeeds. The refusal comes with the first access to a block.
  EXPECT_EQ(api.SCardCLMifareStdRead(1, read), SyncStatus::AccessDenied);
}

TEST_F(SyncApiMifare, AccessBitsDecideWhichKeyMayWrite) {
  MakeValueSector();
  const QByteArray data(16, '\x42');
  ASSERT_EQ(Auth(5, KeyA, SectorKeyA), SyncStatus::Success);
  QByteArray read;
  EXPECT_EQ(api.SCardCLMifareStdRead(5, read), SyncStatus::Success);
  // Key A may read this block but not write it.
  EXPECT_EQ(api.SCardCLMifareStdWrite(5, data), SyncStatus::AccessDenied);
  EXPECT_EQ(api.SCardCLMifareStdWrite(7, SectorKeyA + ValueAccess + TransportKey), SyncStatus::AccessDenied);
  ASSERT_EQ(api.SCardCLMifareStdRead(7, read), SyncStatus::Success);
  // Both keys are masked with zeros, and only the access bits come through.
  EXPECT_EQ(read, QByteArray(6, '\0') + ValueAccess + QByteArray(6, '\0')) << "key B is not readable here";

  ASSERT_EQ(Auth(5, KeyB, SectorKeyB), SyncStatus::Success);
  EXPECT_EQ(api.SCardCLMifareStdWrite(5, data), SyncStatus::Success);
  // Inconsistent access bits would lock the sector: refused, trailer unchanged.
  EXPECT_EQ(api.SCardCLMifareStdWrite(7, SectorKeyA + QByteArray::fromHex("FFFFFF69") + SectorKeyB),
            SyncStatus::InvalidParameter);
  EXPECT_EQ(card.Block(7), SectorKeyA + ValueAccess + SectorKeyB);
  // Replaces key A and repeats the access bits and key B, because a trailer can only be written as
  // a whole.
  ASSERT_EQ(api.SCardCLMifareStdWrite(7, TransportKey + ValueAccess + SectorKeyB), SyncStatus::Success);
  // The new key A is valid at once.
  EXPECT_EQ(Auth(5, KeyA, TransportKey), SyncStatus::Success);
}

TEST_F(SyncApiMifare, ValueBlocksFollowTheirAccessBits) {
  MakeValueSector();
  ASSERT_EQ(Auth(4, KeyA, SectorKeyA), SyncStatus::Success);
  // The refused increment leaves the value at 100, which the next result depends on.
  EXPECT_EQ(ValueCommand(4, Operation(0x01, 50)), Sw::SecurityNotSatisfied) << "increment needs key B";
  EXPECT_EQ(ValueCommand(4, Operation(0x02, 30)), Sw::Success);
  // 100 - 30 = 70.
  EXPECT_EQ(card.Block(4), VirtualMifareCard::ValueBlock(70, 4));
  EXPECT_EQ(ValueCommand(4, QByteArray::fromHex("0305")), Sw::Success) << "restore 4 into 5";
  // The copy keeps the address byte of its source, so block 5 holds the value with address 4.
  EXPECT_EQ(card.Block(5), VirtualMifareCard::ValueBlock(70, 4));

  ASSERT_EQ(Auth(4, KeyB, SectorKeyB), SyncStatus::Success);
  EXPECT_EQ(ValueCommand(4, Operation(0x01, 50)), Sw::Success);
  EXPECT_EQ(card.Block(4), VirtualMifareCard::ValueBlock(120, 4));
  // 120 plus the largest 32-bit value does not fit. The command is refused and the block keeps its
  // 120.
  EXPECT_EQ(ValueCommand(4, Operation(0x01, 0x7FFFFFFF)), Sw::WrongData) << "no silent overflow";
  EXPECT_EQ(card.Block(4), VirtualMifareCard::ValueBlock(120, 4));
  EXPECT_EQ(ValueCommand(4, Operation(0x02, 121)), Sw::Success);
  // Values are signed: 120 - 121 = -1 is a valid result.
  EXPECT_EQ(card.Block(4), VirtualMifareCard::ValueBlock(-1, 4));

  card.SetBlock(6, QByteArray(16, '\x01'));
  EXPECT_EQ(ValueCommand(6, Operation(0x01, 1)), Sw::WrongData) << "block 6 is not in value format";
}

// The first 32 sectors have 4 blocks each and end at block 127. The 8 sectors after them have 16
// each, 128 + 8 * 16 = 256 blocks in all.
TEST(SyncApiMifare4K, LargeSectorsHaveSixteenBlocks) {
  VirtualMifareCard card(VirtualMifareCard::Model::Classic4K);
  InMemoryCardChannel channel(card);
  SyncCardApi api(channel);
  EXPECT_EQ(card.BlockCount(), 256);
  EXPECT_EQ(card.Atr().toHex(), QByteArray("3b8f8001804f0ca0000003060300020000000069"));

  // Block 200 belongs to the sector of blocks 192 to 207. Blocks 206 and 207 are its last data
  // block and its trailer, 191 and 208 its neighbours outside.
  ASSERT_EQ(api.SCardCLMifareStdAuthent(200, 0x60, 0, 0, TransportKey), SyncStatus::Success);
  const QByteArray data(16, '\x24');
  ASSERT_EQ(api.SCardCLMifareStdWrite(206, data), SyncStatus::Success);
  EXPECT_EQ(card.Block(206), data);
  QByteArray read;
  EXPECT_EQ(api.SCardCLMifareStdRead(207, read), SyncStatus::Success);
  // The access bits follow the 6 bytes of key A.
  EXPECT_EQ(read.mid(6, 4), QByteArray::fromHex("FF078069"));
  EXPECT_EQ(api.SCardCLMifareStdRead(208, read), SyncStatus::AccessDenied);
  EXPECT_EQ(api.SCardCLMifareStdRead(191, read), SyncStatus::AccessDenied);
  // Sector 39 is the last one, so its trailer is the last block of the card.
  EXPECT_EQ(VirtualMifareCard::TrailerOfSector(39), 255);
}

} // namespace
