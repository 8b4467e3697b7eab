#include "library/core/QXUtils.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

TEST(Utils, NullGuids) {
  EXPECT_TRUE(IsNullGUID(GetNullGUID()));
  EXPECT_TRUE(GetNullGUID().isNull());
  EXPECT_TRUE(IsNullGUID(QUuid(QStringLiteral("{ffffffff-ffff-ffff-ffff-ffffffffffff}"))));
  EXPECT_FALSE(IsNullGUID(QUuid(QStringLiteral("{ffffffff-ffff-ffff-ffff-fffffffffffe}"))));
  EXPECT_FALSE(IsNullGUID(QUuid(QStringLiteral("{00000000-0000-0000-0000-000000000001}"))));
}

// A buffer holding data, opened for reading and writing.
struct Stream {
  explicit Stream(const QByteArray &data = QByteArray()) : Bytes(data), Buffer(&Bytes) {
    Buffer.open(QIODevice::ReadWrite);
  }
  QByteArray Bytes;
  QBuffer Buffer;
};

const QList<QByteArray> Signatures{QByteArrayLiteral("QXCDF\0"), QByteArrayLiteral("QXSCDF\0")};

TEST(Utils, ReadMatchingStringFindsATerminatedCandidate) {
  const struct {
    QByteArray data;
    bool matches;
    QByteArray text;
    qint64 posAfter;
  } cases[] = {
      {QByteArrayLiteral("QXSCDF\0rest"), true, QByteArrayLiteral("QXSCDF\0"), 7},
      {QByteArrayLiteral("QXCDF\0rest"), true, QByteArrayLiteral("QXCDF\0"), 6},
      {QByteArrayLiteral("ZZCDF\0"), false, "ZZ", 0}, // no candidate begins so: back to start
      {QByteArrayLiteral("QXCDX\0"), false, QByteArrayLiteral("QXCDX\0"), 6}, // read but not a candidate
      {"QXC", false, "QXC", 3},                                               // end of data, no terminator
      {"QXCDFGHIJKLMNOP", false, "QXCDFGH", 7}, // stops after the longest candidate
      {"Q", false, "Q", 0},
      {"", false, "", 0},
  };
  for (const auto &c : cases) {
    Stream stream(c.data);
    QByteArray text;
    EXPECT_EQ(ReadMatchingString(stream.Buffer, Signatures, text), c.matches) << c.data.constData();
    EXPECT_EQ(text, c.text) << c.data.constData();
    EXPECT_EQ(stream.Buffer.pos(), c.posAfter) << c.data.constData();
  }
}

TEST(Utils, ReadMatchingStringSpecialCandidates) {
  QByteArray text;
  Stream none("QXCDF");
  EXPECT_FALSE(ReadMatchingString(none.Buffer, {}, text));
  // An empty last candidate accepts any two bytes and leaves the stream unmoved.
  Stream any("ABCD");
  EXPECT_TRUE(ReadMatchingString(any.Buffer, {QByteArrayLiteral("QX\0"), QByteArray()}, text));
  EXPECT_EQ(text, "AB");
  EXPECT_EQ(any.Buffer.pos(), 0);
  // Not when fewer than two bytes are left.
  Stream shortStream("A");
  EXPECT_FALSE(ReadMatchingString(shortStream.Buffer, {QByteArray()}, text));
}

TEST(Utils, WriteTerminatedStringNeedsTheTerminator) {
  Stream stream;
  EXPECT_FALSE(WriteTerminatedString(stream.Buffer, "abc"));
  EXPECT_FALSE(WriteTerminatedString(stream.Buffer, QByteArray()));
  EXPECT_EQ(stream.Buffer.pos(), 0);
  EXPECT_TRUE(WriteTerminatedString(stream.Buffer, QByteArrayLiteral("abc\0")));
  EXPECT_EQ(stream.Bytes, QByteArrayLiteral("abc\0"));

  QByteArray data;
  QBuffer readOnly(&data);
  readOnly.open(QIODevice::ReadOnly);
  EXPECT_FALSE(WriteTerminatedString(readOnly, QByteArrayLiteral("abc\0"))); // a failed write is no success
}

} // namespace
