#include "library/core/QXCipher.h"

#include <gtest/gtest.h>

namespace {

// 0x00, 0x01, ... (n bytes)
QByteArray Counting(int n) {
  QByteArray data(n, Qt::Uninitialized);
  for (int i = 0; i < n; ++i)
    data[i] = char(i);
  return data;
}

QByteArray Hex(const char *hex) {
  return QByteArray::fromHex(hex);
}

// Indexes at which two equally long byte strings differ.
std::vector<int> Differences(const QByteArray &a, const QByteArray &b) {
  std::vector<int> at;
  for (int i = 0; i < a.size(); ++i)
    if (a[i] != b[i])
      at.push_back(i);
  return at;
}

QByteArray Flipped(QByteArray data, int index, char mask = 0x5A) {
  data[index] = char(data[index] ^ mask);
  return data;
}

} // namespace

TEST(Cipher, KeysAreTheBytesOfTheirTexts) {
  EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(CardStreamKey.data()), RijndaelKeySize),
            QByteArray("K7mPqrs-W3Z8v_a4#$%b6NQ+!RT&*Hx?"));
  EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(DatabasePasswordKey.data()), RijndaelKeySize),
            Hex("5e1f09c7a2d84b36f0e9c13a7b5d2e8f46a0c9b1d37e5f28094b6a1ce3d7f50b"));
}

// Vectors computed once with an independent implementation of the mode on the
// AES-256 of python3-cryptography (counting bytes 0x00, 0x01, ... as plain text).
TEST(Cipher, KnownVectors) {
  EXPECT_EQ(RijndaelInitVector(CardStreamKey), Hex("81F5E405ACDF9663D4264908EA9A1759"));
  EXPECT_EQ(RijndaelInitVector(DatabasePasswordKey), Hex("ac9cebbe3752bbf01e445c4da0d8a254"));

  struct Case {
    const TRijndaelKey &key;
    QByteArray plain;
    const char *cipher;
  };
  // clang-format off
  const Case cases[] = {
      {CardStreamKey, Counting(0), ""},
      {CardStreamKey, Counting(1), "b6"},
      {CardStreamKey, Counting(15), "b6873ce15b370ce536fac9cf44ac40"},
      {CardStreamKey, Counting(16), "c786292b274c72f660862c0d7036b8c0"},
      {CardStreamKey, Counting(17), "c786292b274c72f660862c0d7036b8c012"},
      {CardStreamKey, Counting(31), "c786292b274c72f660862c0d7036b8c012e4d85c8d737e7b5f94bd85716a92"},
      {CardStreamKey, Counting(32), "c786292b274c72f660862c0d7036b8c0a806874bfae19d9a93b6083f7d69dac9"},
      {CardStreamKey, Counting(33), "c786292b274c72f660862c0d7036b8c0a806874bfae19d9a93b6083f7d69dac92b"},
      {CardStreamKey, Counting(100),
       "c786292b274c72f660862c0d7036b8c0a806874bfae19d9a93b6083f7d69dac985c338c88987360efdeca728d633ea8a"
       "02dbc112b39a06015541329e9b8c46cf3656df39c8b5762812ee4465c7b44e1c3dee99600718d8fee716e1b285bcb96d"
       "86bc91fc"},
      {DatabasePasswordKey, Counting(0), ""},
      {DatabasePasswordKey, Counting(1), "9c"},
      {DatabasePasswordKey, Counting(15), "9c7a9ae1c766bb470df13fbfc5c978"},
      {DatabasePasswordKey, Counting(16), "c8fb4b0ff9682bd3270e828afceedc0e"},
      {DatabasePasswordKey, Counting(17), "c8fb4b0ff9682bd3270e828afceedc0ef4"},
      {DatabasePasswordKey, Counting(31), "c8fb4b0ff9682bd3270e828afceedc0ef46c719ec96a5cefa3f437b8a6514f"},
      {DatabasePasswordKey, Counting(32), "c8fb4b0ff9682bd3270e828afceedc0e7dbe1e9ef21b61ab6384fbc23d9a60b8"},
      {DatabasePasswordKey, Counting(33), "c8fb4b0ff9682bd3270e828afceedc0e7dbe1e9ef21b61ab6384fbc23d9a60b890"},
      {DatabasePasswordKey, Counting(100),
       "c8fb4b0ff9682bd3270e828afceedc0e7dbe1e9ef21b61ab6384fbc23d9a60b854ba99aadf05e0bf1e1f2f2abb557c2e"
       "254bdabdb9ab6aa01d6999a2a26d1eedf71ea6102b0ec3a6d91dc31ba80f7ae8d5282e2b11d76a240d1dac495e772d28"
       "b6d83ffd"},
      {DatabasePasswordKey, QByteArray("Passwort"), "cc66cb13b4ae724f"},
  };
  // clang-format on
  for (const Case &c : cases) {
    SCOPED_TRACE(c.plain.size());
    EXPECT_EQ(RijndaelEncode(c.key, c.plain).toHex(), QByteArray(c.cipher));
    EXPECT_EQ(RijndaelDecode(c.key, Hex(c.cipher)), c.plain);
  }
}

TEST(Cipher, RoundTripsEveryLengthWithBothKeys) {
  for (const TRijndaelKey *key : {&CardStreamKey, &DatabasePasswordKey}) {
    for (int length : {0, 1, 15, 16, 17, 32, 141}) {
      SCOPED_TRACE(length);
      const QByteArray plain = Counting(length);
      const QByteArray cipher = RijndaelEncode(*key, plain);
      EXPECT_EQ(cipher.size(), length);
      if (length > 0) {
        EXPECT_NE(cipher, plain);
      }
      EXPECT_EQ(RijndaelDecode(*key, cipher), plain);
    }
  }
  EXPECT_NE(RijndaelEncode(CardStreamKey, Counting(141)), RijndaelEncode(DatabasePasswordKey, Counting(141)));
}

TEST(Cipher, ChangedPlainByteChangesItsBlockAndEverythingAfter) {
  const QByteArray plain = Counting(141);
  const QByteArray cipher = RijndaelEncode(CardStreamKey, plain);

  // Byte 35 lies in block 2 (bytes 32..47).
  const std::vector<int> changed = Differences(cipher, RijndaelEncode(CardStreamKey, Flipped(plain, 35)));
  ASSERT_FALSE(changed.empty());
  EXPECT_EQ(changed.front(), 32);
  EXPECT_GE(changed.size(), 100u); // blocks 2..7 and the tail of 13 bytes, all garbled

  // A tail byte changes itself, by the same bits, and the tail bytes after it.
  const QByteArray tailChanged = RijndaelEncode(CardStreamKey, Flipped(plain, 130));
  EXPECT_EQ(tailChanged.left(130), cipher.left(130));
  EXPECT_EQ(char(tailChanged[130] ^ cipher[130]), char(0x5A));
  EXPECT_GE(Differences(cipher.mid(131), tailChanged.mid(131)).size(), 8u);
}

TEST(Cipher, ChangedCipherByteGarblesItsBlockAndFlipsTheSameBitsInLaterBlocks) {
  const QByteArray plain = Counting(141);
  const QByteArray cipher = RijndaelEncode(CardStreamKey, plain);

  // In a full block: that block is garbled, every later full block has the
  // same bits flipped at the same place, and the tail is garbled until the
  // change has been shifted out of the state (byte 3 of a block: 4 tail bytes).
  {
    const QByteArray decoded = RijndaelDecode(CardStreamKey, Flipped(cipher, 35));
    EXPECT_EQ(decoded.left(32), plain.left(32));
    EXPECT_NE(decoded.mid(32, 16), plain.mid(32, 16));
    for (int block = 3; block < 8; ++block) {
      const int at = block * 16 + 3;
      EXPECT_EQ(Differences(plain.mid(block * 16, 16), decoded.mid(block * 16, 16)), std::vector<int>{3});
      EXPECT_EQ(char(decoded[at] ^ plain[at]), char(0x5A)) << block;
    }
    EXPECT_GE(Differences(plain.mid(128, 4), decoded.mid(128, 4)).size(), 3u);
    EXPECT_EQ(decoded.mid(132), plain.mid(132));
  }
  // In the tail: that byte by the same bits, the tail bytes after it garbled.
  {
    const QByteArray decoded = RijndaelDecode(CardStreamKey, Flipped(cipher, 130));
    EXPECT_EQ(decoded.left(130), plain.left(130));
    EXPECT_EQ(char(decoded[130] ^ plain[130]), char(0x5A));
    EXPECT_GE(Differences(plain.mid(131), decoded.mid(131)).size(), 8u);
  }
}

TEST(Cipher, SHA256Digest) {
  EXPECT_EQ(SHA256Digest(QByteArray("abc")).toHex(),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(SHA256Digest(QByteArray()).toHex(),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(SHA256Digest(Counting(141)).size(), SHA256DigestSize);
}
