// The 2-wire operations against an emulated SLE 4442.
#include "platform/syncapi/SyncCardApi.h"
#include "platform/syncapi/SyncStatus.h"
#include "tools/virtualcard/InMemoryCardChannel.h"
#include "tools/virtualcard/VirtualSle4442Card.h"

#include <gtest/gtest.h>

using namespace syncapi;
using virtualcard::InMemoryCardChannel;
using virtualcard::VirtualSle4442Card;

namespace {

// The card holds this PSC of three bytes from the start; WrongPsc has the same length, so it is
// refused by comparison and not as an invalid parameter.
const QByteArray Psc = QByteArray::fromHex("123456");
const QByteArray WrongPsc = QByteArray::fromHex("654321");

// The members are built in the order they are declared, card first, then the channel over it, then
// the API over the channel. Keep that order, since each initialiser uses the member before it.
class SyncApiSle4442 : public ::testing::Test {
protected:
  VirtualSle4442Card card{Psc};
  InMemoryCardChannel channel{card};
  SyncCardApi api{channel};

  // The counter starts as 0xEE, which no test expects, so a failed read cannot pass for a real
  // value. EXPECT is used because ASSERT needs a function returning void.
  uint8_t ErrorCounter() {
    uint8_t counter = 0xEE;
    EXPECT_EQ(api.SCard2WBPReadErrorCounter(counter), SyncStatus::Success);
    return counter;
  }
};

TEST_F(SyncApiSle4442, ReadsWithoutPscInChunksOfAnyLength) {
  card.SetMemory(32, "Wertkarte");
  QByteArray data;
  ASSERT_EQ(api.SCard2WBPReadData(256, data, 0), SyncStatus::Success);
  EXPECT_EQ(data, card.Memory());
  // The nine characters written at address 32 come back alone, so the third argument is the start
  // address and the first the length.
  ASSERT_EQ(api.SCard2WBPReadData(9, data, 32), SyncStatus::Success);
  EXPECT_EQ(data, QByteArray("Wertkarte"));
  EXPECT_EQ(ErrorCounter(), 0x07) << "a read presents no PSC";
}

TEST_F(SyncApiSle4442, RefusesRangesBeyondTheMainMemory) {
  QByteArray data = "unchanged";
  // Address 255 is the last of 256, so two bytes from there end one past the memory.
  EXPECT_EQ(api.SCard2WBPReadData(2, data, 255), SyncStatus::InvalidParameter);
  // In 32-bit arithmetic 0xFFFFFFFF + 1 is 0, so a check of the bare sum against 256 would let
  // this range through.
  EXPECT_EQ(api.SCard2WBPReadData(1, data, 0xFFFFFFFF), SyncStatus::InvalidParameter);
  EXPECT_EQ(data, QByteArray("unchanged"));
  EXPECT_EQ(api.SCard2WBPWriteData("xy", 255), SyncStatus::InvalidParameter);
  // All three ranges must be refused before a command goes out to the card.
  EXPECT_TRUE(channel.Sent().isEmpty());
}

TEST_F(SyncApiSle4442, WritesOnlyAfterTheRightPsc) {
  EXPECT_EQ(api.SCard2WBPWriteData("abc", 40), SyncStatus::AccessDenied);
  ASSERT_EQ(api.SCard2WBPPresentPIN(Psc), SyncStatus::Success);
  ASSERT_EQ(api.SCard2WBPWriteData("abc", 40), SyncStatus::Success);
  EXPECT_EQ(card.Memory().mid(40, 3), QByteArray("abc"));
  // A reset of the card ends the PSC session.
  card.Reset();
  EXPECT_EQ(api.SCard2WBPWriteData("xyz", 40), SyncStatus::AccessDenied);
  EXPECT_EQ(card.Memory().mid(40, 3), QByteArray("abc"));
}

TEST_F(SyncApiSle4442, ErrorCounterGoesDownWithWrongPscsUntilLocked) {
  // The counter is a bit mask with one bit for each attempt left: 0x07 is three, 0x03 two, 0x01
  // one and 0x00 none. The steps share one card, so their order matters.
  const struct {
    QByteArray pin;
    uint32_t status;
    uint8_t counterAfter;
  } steps[] = {
      {WrongPsc, SyncStatus::WrongPin, 0x03},
      {WrongPsc, SyncStatus::WrongPin, 0x01},
      {Psc, SyncStatus::Success, 0x07}, // the right PSC gives all attempts back
      {WrongPsc, SyncStatus::WrongPin, 0x03},
      {WrongPsc, SyncStatus::WrongPin, 0x01},
      {WrongPsc, SyncStatus::PinLocked, 0x00},
      {Psc, SyncStatus::PinLocked, 0x00}, // locked for good, even for the right PSC
  };
  for (const auto &step : steps) {
    EXPECT_EQ(api.SCard2WBPPresentPIN(step.pin), step.status) << step.pin.toHex().constData();
    // Reading the counter uses up no attempt, otherwise the next step would start from a lower
    // value.
    EXPECT_EQ(ErrorCounter(), step.counterAfter);
  }
  EXPECT_EQ(api.SCard2WBPWriteData("x", 40), SyncStatus::AccessDenied);
}

TEST_F(SyncApiSle4442, WrongPscEndsAnEarlierPscSession) {
  ASSERT_EQ(api.SCard2WBPPresentPIN(Psc), SyncStatus::Success);
  ASSERT_EQ(api.SCard2WBPPresentPIN(WrongPsc), SyncStatus::WrongPin);
  EXPECT_EQ(api.SCard2WBPWriteData("x", 40), SyncStatus::AccessDenied);
}

TEST_F(SyncApiSle4442, ProtectionFlagsAreSetForProtectedBytes) {
  QByteArray flags;
  ASSERT_EQ(api.SCard2WBPReadProtectionMemory(flags), SyncStatus::Success);
  // Each bit stands for one byte of memory, lowest bit first, so 0x0F in the first flag byte means
  // addresses 0 to 3.
  EXPECT_EQ(flags, QByteArray::fromHex("0F000000")) << "the chip header, bytes 0..3, comes protected";

  ASSERT_EQ(api.SCard2WBPPresentPIN(Psc), SyncStatus::Success);
  ASSERT_EQ(api.SCard2WBPWriteData("\x10\x20", 9), SyncStatus::Success);
  // Protection is granted only for bytes that match the comparison data.
  EXPECT_EQ(api.SCard2WBPWriteProtectionMemory("\x10\x21", 9), SyncStatus::InvalidParameter);
  ASSERT_EQ(api.SCard2WBPReadProtectionMemory(flags), SyncStatus::Success);
  EXPECT_EQ(flags, QByteArray::fromHex("0F000000"));
  ASSERT_EQ(api.SCard2WBPWriteProtectionMemory("\x10\x20", 9), SyncStatus::Success);
  ASSERT_EQ(api.SCard2WBPReadProtectionMemory(flags), SyncStatus::Success);
  // Addresses 9 and 10 are bits 1 and 2 of the second flag byte, 0x02 + 0x04 = 0x06.
  EXPECT_EQ(flags, QByteArray::fromHex("0F060000"));

  // A protected byte keeps its value; the write is refused as a whole.
  EXPECT_EQ(api.SCard2WBPWriteData("abc", 8), SyncStatus::AccessDenied);
  // Byte 8 is not protected, yet it still reads FF and not 'a': no part of the range is written
  // when one byte in it is refused.
  EXPECT_EQ(card.Memory().mid(8, 3), QByteArray::fromHex("FF1020"));
  // Writing the value it already holds is harmless.
  EXPECT_EQ(api.SCard2WBPWriteData(QByteArray::fromHex("AA1020"), 8), SyncStatus::Success);
  // The four flag bytes cover addresses 0 to 31, so 32 is the first that cannot be protected.
  EXPECT_EQ(api.SCard2WBPWriteProtectionMemory("x", 32), SyncStatus::InvalidParameter);
}

TEST_F(SyncApiSle4442, ChangesThePscAfterPresentingIt) {
  const QByteArray newPsc = QByteArray::fromHex("0A0B0C");
  EXPECT_EQ(api.SCard2WBPChangePIN(Psc, newPsc), SyncStatus::AccessDenied);
  ASSERT_EQ(api.SCard2WBPPresentPIN(Psc), SyncStatus::Success);
  // Inside a PSC session a wrong old PSC gives a different status from the missing session above,
  // and the card keeps its PSC.
  EXPECT_EQ(api.SCard2WBPChangePIN(WrongPsc, newPsc), SyncStatus::AuthenticationFailed);
  EXPECT_EQ(card.Psc(), Psc);
  ASSERT_EQ(api.SCard2WBPChangePIN(Psc, newPsc), SyncStatus::Success);
  EXPECT_EQ(card.Psc(), newPsc);
  card.Reset();
  // The reset has ended the session, so this success shows that the card now compares with the new
  // PSC.
  EXPECT_EQ(api.SCard2WBPPresentPIN(newPsc), SyncStatus::Success);
  EXPECT_EQ(api.SCard2WBPPresentPIN("\x01\x02"), SyncStatus::InvalidParameter);
}

TEST_F(SyncApiSle4442, OtherChipsCommandsAreUnsupported) {
  EXPECT_EQ(api.SCardI2CInit(14), SyncStatus::UnsupportedCard);
  QByteArray uid;
  EXPECT_EQ(api.SCardCLGetUID(uid), SyncStatus::UnsupportedCard);
}

TEST_F(SyncApiSle4442, PulledCardAnswersWithThePcscCode) {
  channel.Remove();
  QByteArray data;
  // The expected value is the PC/SC code itself and not one of the SyncStatus names, so callers
  // must be ready for both.
  EXPECT_EQ(api.SCard2WBPReadData(4, data, 0), 0x80100069u);
}

} // namespace
