// APDU parsing and the checks on card answers: what comes from the card or the
// reader is bounds-checked before use.
#include "platform/syncapi/Apdu.h"
#include "platform/syncapi/SyncCardApi.h"
#include "platform/syncapi/SyncStatus.h"

#include <gtest/gtest.h>

using namespace syncapi;

namespace {

TEST(SyncApiApdu, DecodesTheFourShortCasesAndRejectsMalformedOnes) {
  const struct {
    const char *hex;
    bool valid;
    qsizetype dataSize;
    int le;
  } cases[] = {
      {"FFCA0000", true, 0, -1},           // case 1
      {"FFCA000000", true, 0, 256},        // case 2, Le 00 = 256
      {"FFB0000410", true, 0, 16},         // case 2
      {"FF20000003123456", true, 3, -1},   // case 3
      {"FFB000000300010220", true, 3, 32}, // case 4
      {"FFCA00", false, 0, 0},             // header cut short
      {"FF2000000512", false, 0, 0},       // fewer data bytes than Lc
      {"FF20000003123456000000", false, 0, 0},
      {"FF200000001234", false, 0, 0}, // Lc 0 followed by data
  };
  for (const auto &c : cases) {
    const auto apdu = CommandApdu::Decode(QByteArray::fromHex(c.hex));
    ASSERT_EQ(apdu.has_value(), c.valid) << c.hex;
    if (!apdu)
      continue;
    EXPECT_EQ(apdu->Data.size(), c.dataSize) << c.hex;
    EXPECT_EQ(apdu->Le, c.le) << c.hex;
    EXPECT_EQ(apdu->Encode(), QByteArray::fromHex(c.hex)) << c.hex;
  }
  EXPECT_FALSE(ResponseApdu::Decode(QByteArray::fromHex("90")).has_value());
}

// Answers every command with a fixed reply.
class ScriptedChannel : public ICardChannel {
public:
  explicit ScriptedChannel(QByteArray reply) : m_reply(std::move(reply)) {}
  uint32_t Transmit(const QByteArray &, QByteArray &response) override {
    response = m_reply;
    return 0;
  }

private:
  QByteArray m_reply;
};

TEST(SyncApiApdu, AnswersThatDoNotFitTheCommandAreErrors) {
  const struct {
    const char *reply;
    uint32_t status;
  } cases[] = {
      {"", SyncStatus::GeneralError},           // no status word
      {"9000", SyncStatus::GeneralError},       // no data where 16 bytes are due
      {"0102039000", SyncStatus::GeneralError}, // too few
      {"6A82", SyncStatus::GeneralError},       // a status word of no rule
      {"6D00", SyncStatus::UnsupportedCard},
  };
  for (const auto &c : cases) {
    ScriptedChannel channel(QByteArray::fromHex(c.reply));
    SyncCardApi api(channel);
    QByteArray data = "untouched";
    EXPECT_EQ(api.SCardCLMifareStdRead(4, data), c.status) << c.reply;
    EXPECT_EQ(data, QByteArray("untouched")) << c.reply;
  }
  ScriptedChannel longUid(QByteArray(16, '\x01') + QByteArray::fromHex("9000"));
  QByteArray uid;
  EXPECT_EQ(SyncCardApi(longUid).SCardCLGetUID(uid), SyncStatus::GeneralError);
}

} // namespace
