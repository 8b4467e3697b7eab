// A deterministic sweep over damaged card streams: every cut and every
// single-byte change of valid streams keeps the promise of CardStreamCheck.h.
#include "CardStreamCheck.h"

#include "cards/model/CommonCards.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

using S = TSmartCardType;

// The image byte at i is i * 7 + 5 cut to eight bits: 5, 12, 19 and so on. As 7 is odd, the
// pattern repeats only after 256 bytes, so a byte that lands in a wrong place within such a
// stretch shows.
QByteArray Stream(S type, bool enciphered) {
  auto card = QXCreate<TNordivCard>(type);
  QByteArray image(card->MemorySize(), '\0');
  for (int i = 0; i < image.size(); ++i)
    image[i] = char(i * 7 + 5);
  card->SetImage(image);
  card->SetProtectionMemory("\x0F\xF0\x55\xAA");
  card->SetChipID(QStringLiteral("04112233445566"));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  card->SaveToStream(buffer, enciphered);
  return bytes;
}

struct Seed {
  const char *Name;
  QByteArray Bytes;
};

// The headerless seed is the plain I2C stream from its sixth byte on. SeedsLoad demands that it
// loads too, so the loader has to cope with both beginnings.
std::vector<Seed> Seeds() {
  const QByteArray i2c = Stream(S::SCT_I2C_1K, false);
  return {
      {"I2C", i2c},
      {"I2C without header", i2c.mid(5)},
      {"I2C enciphered", Stream(S::SCT_I2C_1K, true)},
      {"SLE 4442", Stream(S::SCT_SLE_4442, false)},
      {"SLE 4442 enciphered", Stream(S::SCT_SLE_4442, true)},
      {"Mifare 1K", Stream(S::SCT_CL_MIFARE_1K, false)},
  };
}

void Expect(const QByteArray &bytes, const QString &what) {
  const QString fault = CheckCardStream(bytes);
  EXPECT_TRUE(fault.isEmpty()) << what.toStdString() << ": " << fault.toStdString();
}

TEST(CardStreamFuzz, SeedsLoad) {
  for (const Seed &seed : Seeds()) {
    Expect(seed.Bytes, QString::fromLatin1(seed.Name));
    // The card starts as a type that no seed is made from, so a type that has changed after
    // loading proves that the stream set it.
    auto card = QXCreate<TNordivCard>(S::SCT_I2C_2K);
    QByteArray bytes = seed.Bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_NO_THROW(card->LoadFromStream(buffer)) << seed.Name;
    EXPECT_NE(card->GetSmartCardType(), S::SCT_I2C_2K) << seed.Name;
  }
}

TEST(CardStreamFuzz, EveryCut) {
  for (const Seed &seed : Seeds())
    for (int length = 0; length < seed.Bytes.size(); ++length)
      Expect(seed.Bytes.left(length), QStringLiteral("%1 cut at %2").arg(seed.Name).arg(length));
}

TEST(CardStreamFuzz, EveryChangedByte) {
  for (const Seed &seed : Seeds())
    for (int at = 0; at < seed.Bytes.size(); ++at)
      for (char mask : {'\x01', '\x80', '\xFF'}) {
        QByteArray bytes = seed.Bytes;
        // Each mask has at least one bit set, so the byte does change: 0x05 becomes 0x04, 0x85 or
        // 0xFA.
        bytes[at] = char(bytes[at] ^ mask);
        Expect(bytes, QStringLiteral("%1 byte %2 ^ %3").arg(seed.Name).arg(at).arg(int(uint8_t(mask))));
      }
}

} // namespace
