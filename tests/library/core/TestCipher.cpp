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

// Vectors computed independently with a plain AES-256 implementation: CBC from
// the start state for the full blocks, the final part XORed with E(last block).
TEST(Cipher, KnownVectors) {
  EXPECT_EQ(RijndaelInitVector(CardStreamKey), Hex("81F5E405ACDF9663D4264908EA9A1759"));
  EXPECT_EQ(RijndaelInitVector(DatabasePasswordKey), Hex("ac9cebbe3752bbf01e445c4da0d8a254"));

  struct Case {
    const TRijndaelKey &key;
    QByteArray plain;
    QByteArray cipher;
  };
  const Case cases[] = {
      {CardStreamKey, Counting(17), Hex("c786292b274c72f660862c0d7036b8c0f3")},
      {CardStreamKey, Counting(141),
       Hex("c786292b274c72f660862c0d7036b8c0ccb8d65b4164a82fb0bd79a68baa94ab1389f992b32b2a05c92c62c3"
           "0693e0bbb809981b744f6a6dd9610f499133dd47aa689cb909168d5ef870afdf3735443ab7dbc68b1113ea73"
           "d6ecd1a33095a80eb78f26c2e0106e002a9404eb04dd68cc4525306e0c400922fb8050814c940701a894b74b"
           "0fd3c4611bf94b9264")},
      {DatabasePasswordKey, QByteArray("Passwort"), Hex("cc7dbe7654873a51")},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(RijndaelEncode(c.key, c.plain).toHex(), c.cipher.toHex());
    EXPECT_EQ(RijndaelDecode(c.key, c.cipher), c.plain);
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
  EXPECT_GE(changed.size(), 100u); // blocks 2..7 and the final 13 bytes, all garbled

  // A byte of the final partial block changes only itself, by the same bits.
  EXPECT_EQ(Differences(cipher, RijndaelEncode(CardStreamKey, Flipped(plain, 130))), std::vector<int>{130});
}

TEST(Cipher, ChangedCipherByteAffectsOnlyItsBlockAndTheNext) {
  const QByteArray plain = Counting(141);
  const QByteArray cipher = RijndaelEncode(CardStreamKey, plain);

  // In a full block followed by a full block: the block is garbled and the
  // same bits flip at the same place in the next block.
  {
    const QByteArray decoded = RijndaelDecode(CardStreamKey, Flipped(cipher, 35));
    for (int i : Differences(plain, decoded))
      EXPECT_TRUE((i >= 32 && i < 48) || i == 51) << i;
    EXPECT_EQ(char(decoded[51] ^ plain[51]), char(0x5A));
    EXPECT_NE(decoded.mid(32, 16), plain.mid(32, 16));
  }
  // In the last full block: the final partial block is garbled as a whole.
  {
    const QByteArray decoded = RijndaelDecode(CardStreamKey, Flipped(cipher, 115));
    EXPECT_EQ(decoded.left(112), plain.left(112));
    EXPECT_NE(decoded.mid(112, 16), plain.mid(112, 16));
    EXPECT_GT(Differences(plain.mid(128), decoded.mid(128)).size(), 6u);
  }
  // In the final partial block: only that byte, by the same bits.
  EXPECT_EQ(Differences(plain, RijndaelDecode(CardStreamKey, Flipped(cipher, 130))), std::vector<int>{130});
}

TEST(Cipher, SHA256Digest) {
  EXPECT_EQ(SHA256Digest(QByteArray("abc")).toHex(),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(SHA256Digest(QByteArray()).toHex(),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(SHA256Digest(Counting(141)).size(), SHA256DigestSize);
}
