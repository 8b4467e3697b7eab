/*
 * Checks the zlib compression and decompression streams against each other and against zlib's own
 * one-call functions, so that an error made alike in both directions is still noticed. Compress
 * and DecompressAll push data through the streams over in-memory buffers, and ZLibCompress and
 * ZLibUncompress are the independent counterpart. Other tests cover progress calls, the position
 * of the wrapped device, damaged data, failing writes and the seeks each direction allows.
 * Compressed output is complete only after Finish, close or the destructor, so the tests read it
 * only then.
 */
#include "library/core/QXZLib.h"

#include <QBuffer>

#include <gtest/gtest.h>
#include <random>

namespace {

constexpr qint64 MiB = 1024 * 1024;

// Bytes that do not compress.
QByteArray RandomBytes(qint64 size) {
  // The fixed seed gives the same bytes on every call, so a test can call again for the expected
  // data and failures repeat.
  std::mt19937 random(12345);
  QByteArray data(size, Qt::Uninitialized);
  for (char &c : data)
    c = char(random());
  return data;
}

// Bytes that compress well.
QByteArray TextBytes(qint64 size) {
  const QByteArray line = "Wertkarte 4711 geladen: 12,50 EUR\r\n";
  QByteArray data;
  while (data.size() < size)
    data += line;
  return data.left(size);
}

// Deflates through a compression stream, writing in pieces of the given size.
QByteArray Compress(const QByteArray &plain, TZCompressionLevel level = TZCompressionLevel::zcMax,
                    qint64 piece = std::numeric_limits<qint64>::max()) {
  QBuffer dest;
  dest.open(QIODevice::ReadWrite);
  TZCompressionStream stream(&dest, level);
  // With the default piece the first step ends the loop after one write. Empty input writes
  // nothing, and Finish alone produces a valid empty stream.
  for (qint64 at = 0; at < plain.size(); at += piece)
    EXPECT_EQ(stream.write(plain.constData() + at, std::min(piece, plain.size() - at)),
              std::min(piece, plain.size() - at));
  stream.Finish();
  return dest.data();
}

// zlib's own one-call functions, for checking the format both ways.
QByteArray ZLibCompress(const QByteArray &plain) {
  // The worst-case size for this input; compress2 takes it as the room available and replaces it
  // with the length actually written, to which the result is then cut.
  uLongf size = compressBound(uLong(plain.size()));
  QByteArray out(qsizetype(size), Qt::Uninitialized);
  EXPECT_EQ(compress2(reinterpret_cast<Bytef *>(out.data()), &size,
                      reinterpret_cast<const Bytef *>(plain.constData()), uLong(plain.size()), 6),
            Z_OK);
  return out.left(qsizetype(size));
}

QByteArray ZLibUncompress(const QByteArray &compressed, qint64 size) {
  // At least one byte is reserved so that there is a real output buffer even when nothing is
  // expected. Data longer than the expected size fails the check for Z_OK instead of being cut
  // silently.
  QByteArray out(qMax<qint64>(size, 1), Qt::Uninitialized);
  uLongf outSize = uLongf(out.size());
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef *>(out.data()), &outSize,
                       reinterpret_cast<const Bytef *>(compressed.constData()), uLong(compressed.size())),
            Z_OK);
  return out.left(qsizetype(outSize));
}

// A read-only buffer over the bytes.
struct Source {
  // The buffer points at this object's own copy of the bytes, so the Source must outlive any
  // stream that reads from it.
  explicit Source(const QByteArray &bytes) : data(bytes) {
    buffer.setBuffer(&data);
    buffer.open(QIODevice::ReadOnly);
  }
  QByteArray data;
  QBuffer buffer;
};

QByteArray DecompressAll(const QByteArray &compressed) {
  Source source(compressed);
  TZDecompressionStream stream(&source.buffer);
  return stream.readAll();
}

// E is named by the caller and F is deduced. An exception of another type is not caught here and
// fails the test by itself.
template <class E, class F> void ExpectError(F &&call, const char *message) {
  try {
    call();
    ADD_FAILURE() << "no exception, expected " << message;
  } catch (const E &e) {
    EXPECT_EQ(e.Message(), QString::fromLatin1(message));
  }
}

} // namespace

TEST(ZLib, RoundTripsAcrossBufferBoundaries) {
  // The sizes lie just below, at and just above 65536, the size of the streams' buffer, with an
  // empty input and one of many buffers besides.
  for (qint64 size : {qint64(0), qint64(1), qint64(65535), qint64(65536), qint64(65537), MiB}) {
    for (const QByteArray &plain : {RandomBytes(size), TextBytes(size)}) {
      SCOPED_TRACE(size);
      const QByteArray compressed = Compress(plain);
      EXPECT_EQ(ZLibUncompress(compressed, size), plain);
      EXPECT_EQ(DecompressAll(compressed), plain);
      EXPECT_EQ(DecompressAll(ZLibCompress(plain)), plain);
    }
  }
}

TEST(ZLib, PieceSizesDoNotMatter) {
  const QByteArray plain = RandomBytes(200000);
  const QByteArray compressed = Compress(plain);
  for (qint64 piece : {1, 1000, 65536, 70000}) {
    SCOPED_TRACE(piece);
    // The output must match byte for byte, so the sizes of the writes leave no trace in the
    // compressed data.
    EXPECT_EQ(Compress(plain, TZCompressionLevel::zcMax, piece), compressed);

    Source source(compressed);
    TZDecompressionStream stream(&source.buffer);
    QByteArray read;
    while (!stream.atEnd())
      read += stream.read(piece);
    EXPECT_EQ(read, plain);
    EXPECT_EQ(stream.pos(), plain.size());
    // Reading on at the end yields nothing and is not an error.
    EXPECT_EQ(stream.read(piece), QByteArray());
  }
}

TEST(ZLib, LevelMapping) {
  // The second zlib header byte carries the level class: 0 for levels 0 and 1,
  // 2 for the default level, 3 for level 9.
  struct Case {
    TZCompressionLevel level;
    unsigned char flags;
  };
  // The class sits in the top two bits: 0x01 has 00, 0x9C has 10, which is 2, and 0xDA has 11,
  // which is 3.
  const Case cases[] = {{TZCompressionLevel::zcNone, 0x01},
                        {TZCompressionLevel::zcFastest, 0x01},
                        {TZCompressionLevel::zcDefault, 0x9C},
                        {TZCompressionLevel::zcMax, 0xDA}};
  const QByteArray plain = TextBytes(100000);
  for (const Case &c : cases) {
    const QByteArray compressed = Compress(plain, c.level);
    EXPECT_EQ(uchar(compressed[1]), c.flags) << int(c.level);
    EXPECT_EQ(DecompressAll(compressed), plain);
  }
  // Level 0 stores, level 1 deflates.
  EXPECT_GT(Compress(plain, TZCompressionLevel::zcNone).size(), plain.size());
  EXPECT_LT(Compress(plain, TZCompressionLevel::zcFastest).size(), plain.size() / 10);

  QBuffer dest;
  dest.open(QIODevice::WriteOnly);
  // The constructor also takes its arguments the other way round; the output must be the same as
  // with the device first.
  TZCompressionStream reversed(TZCompressionLevel::zcNone, &dest);
  reversed.write(plain);
  reversed.Finish();
  EXPECT_EQ(dest.data(), Compress(plain, TZCompressionLevel::zcNone));
}

TEST(ZLib, CompressionProgressAfterEveryFullBuffer) {
  const QByteArray plain = RandomBytes(MiB);
  QBuffer dest;
  dest.open(QIODevice::ReadWrite);
  // The stream starts at the device's current position, so these six bytes must survive, and 6 is
  // taken off every size below.
  dest.write("PREFIX");
  TZCompressionStream stream(&dest, TZCompressionLevel::zcNone);
  std::vector<qint64> written;
  stream.OnProgress = [&](QObject *sender) {
    EXPECT_EQ(sender, &stream);
    written.push_back(dest.size() - 6);
  };
  stream.write(plain);
  // Taken before Finish, when only full buffers have reached the device. Finish writes the
  // remainder without a progress call, so the number of calls is this size divided by the buffer
  // size.
  const qint64 beforeFinish = dest.size() - 6;
  stream.Finish();

  ASSERT_EQ(qint64(written.size()), beforeFinish / ZStreamBufferSize);
  ASSERT_EQ(written.size(), size_t(MiB / ZStreamBufferSize)); // stored data: 16 full buffers
  for (size_t i = 0; i < written.size(); ++i)
    EXPECT_EQ(written[i], qint64(i + 1) * ZStreamBufferSize);
  EXPECT_TRUE(dest.data().startsWith("PREFIX"));
  EXPECT_EQ(ZLibUncompress(dest.data().mid(6), MiB), plain);
}

TEST(ZLib, DecompressionProgressAfterEveryBufferRead) {
  const QByteArray compressed = Compress(RandomBytes(MiB), TZCompressionLevel::zcNone);
  Source source("PREFIX" + compressed);
  // The compressed data begins at offset 6, so the source has to stand there before the stream
  // reads.
  source.buffer.seek(6);
  TZDecompressionStream stream(&source.buffer);
  std::vector<qint64> read;
  stream.OnProgress = [&](QObject *sender) {
    EXPECT_EQ(sender, &stream);
    read.push_back(source.buffer.pos() - 6);
  };
  EXPECT_EQ(stream.readAll().size(), MiB);

  // Rounded up, as the last read is only partly filled: stored data is slightly longer than 1 MiB,
  // which makes 16 full reads and a short one, 17 in all.
  const qint64 reads = (compressed.size() + ZStreamBufferSize - 1) / ZStreamBufferSize;
  ASSERT_EQ(qint64(read.size()), reads);
  for (size_t i = 0; i < read.size(); ++i)
    EXPECT_EQ(read[i], std::min<qint64>(qint64(i + 1) * ZStreamBufferSize, compressed.size()));
}

TEST(ZLib, SourceIsLeftJustAfterTheCompressedData) {
  const QByteArray compressed = Compress(TextBytes(70000));
  // The compressed text and the trailer fit into one buffer, so the stream reads the trailer too
  // and has to move the source back to the end of its own data.
  Source source(compressed + "TRAILER");
  TZDecompressionStream stream(&source.buffer);
  EXPECT_EQ(stream.readAll(), TextBytes(70000));
  EXPECT_TRUE(stream.atEnd());
  EXPECT_EQ(source.buffer.pos(), compressed.size());
  EXPECT_EQ(source.buffer.readAll(), "TRAILER");
}

TEST(ZLib, WrappedDeviceIsPutBackWhereTheStreamLeftIt) {
  // Three buffers long, so the cut at 100000 falls inside the second one: part of the output is
  // already on the device and part is still held by the stream.
  const QByteArray plain = RandomBytes(3 * ZStreamBufferSize);
  QBuffer dest;
  dest.open(QIODevice::ReadWrite);
  {
    TZCompressionStream stream(&dest, TZCompressionLevel::zcNone);
    stream.write(plain.left(100000));
    // The stream keeps its own position and returns to it before writing; otherwise the next
    // buffer would overwrite data from offset 10 on.
    dest.seek(10); // someone else moves the destination
    stream.write(plain.mid(100000));
    dest.seek(20);
    stream.Finish();
  }
  EXPECT_EQ(ZLibUncompress(dest.data(), plain.size()), plain);

  Source source(dest.data());
  TZDecompressionStream stream(&source.buffer);
  const QByteArray head = stream.read(100000);
  // The same holds for reading: the stream goes on where it stopped and not at offset 5.
  source.buffer.seek(5);
  EXPECT_EQ(head + stream.readAll(), plain);
}

TEST(ZLib, DamagedDataIsADataError) {
  const QByteArray good = Compress(TextBytes(100000));
  QByteArray badHeader = good;
  // The low half of the first byte names the method, where 8 is deflate; 0x79 turns it into 9.
  badHeader[0] = 0x79;
  QByteArray badBody = good;
  badBody[good.size() / 2] = char(badBody[good.size() / 2] ^ 0x10);
  QByteArray badCheck = good;
  // The last four bytes are the checksum of the plain data, so this damage shows only after
  // everything has been inflated.
  badCheck[good.size() - 1] = char(badCheck[good.size() - 1] ^ 0x01);
  // A header asking for a preset dictionary (id 1).
  const QByteArray needsDictionary = QByteArray::fromHex("782000000001") + good.mid(2);

  // Cutting five bytes removes the checksum and the last byte before it. An empty source is an
  // error as well, unlike the compressed form of empty data, which has a header and a checksum.
  for (const QByteArray &damaged :
       {badHeader, badBody, badCheck, needsDictionary, good.left(good.size() - 5), QByteArray()}) {
    SCOPED_TRACE(damaged.size());
    ExpectError<EZDecompressionError>([&] { DecompressAll(damaged); }, "data error");
  }
}

TEST(ZLib, CompressionRules) {
  QBuffer dest;
  dest.open(QIODevice::ReadWrite);
  TZCompressionStream stream(&dest, TZCompressionLevel::zcDefault);
  stream.write("abcde", 5);
  // A seek by 0 from the current position is allowed because it only asks for the position,
  // counted in plain bytes taken in and not in compressed bytes written.
  EXPECT_EQ(stream.Seek(0, TSeekOrigin::soCurrent), 5);
  EXPECT_EQ(stream.pos(), 5);

  const char *const invalid = "Invalid ZStream operation!";
  char byte;
  ExpectError<EZCompressionError>([&] { stream.read(&byte, 1); }, invalid);
  ExpectError<EZCompressionError>([&] { stream.Seek(1, TSeekOrigin::soCurrent); }, invalid);
  ExpectError<EZCompressionError>([&] { stream.Seek(0, TSeekOrigin::soBeginning); }, invalid);
  ExpectError<EZCompressionError>([&] { stream.Seek(0, TSeekOrigin::soEnd); }, invalid);
  ExpectError<EZCompressionError>([&] { stream.seek(5); }, invalid);

  // Closing finishes the stream, so the data is complete and the later Finish must not add to it.
  stream.close();
  EXPECT_FALSE(stream.isOpen());
  stream.Finish(); // acts once
  EXPECT_EQ(ZLibUncompress(dest.data(), 5), "abcde");
  ExpectError<EZCompressionError>(
      [&] {
        // A finished stream can't be brought back into use by opening it again.
        stream.open(QIODevice::WriteOnly);
        stream.write("f", 1);
      },
      invalid);
}

TEST(ZLib, DestructorFinishesAnUnfinishedStream) {
  QBuffer dest;
  dest.open(QIODevice::ReadWrite);
  {
    TZCompressionStream stream(&dest, TZCompressionLevel::zcMax);
    stream.write(TextBytes(1000));
  }
  EXPECT_EQ(ZLibUncompress(dest.data(), 1000), TextBytes(1000));
}

TEST(ZLib, WriteFailuresAreFileErrors) {
  QByteArray bytes;
  QBuffer readOnly(&bytes);
  readOnly.open(QIODevice::ReadOnly);
  {
    TZCompressionStream stream(&readOnly, TZCompressionLevel::zcMax);
    // Three bytes don't fill the buffer, so nothing reaches the device yet and the failure appears
    // only in Finish.
    stream.write("abc", 3); // still in the buffer
    ExpectError<EZCompressionError>([&] { stream.Finish(); }, "file error");
  } // the destructor stays quiet
  {
    TZCompressionStream stream(&readOnly, TZCompressionLevel::zcNone);
    // Two buffers' worth of stored data can't be held back, so here the write itself meets the
    // failing device.
    ExpectError<EZCompressionError>([&] { stream.write(RandomBytes(2 * ZStreamBufferSize)); }, "file error");
  }
}

TEST(ZLib, DecompressionSeekRules) {
  const QByteArray plain = RandomBytes(100000);
  Source source(Compress(plain));
  TZDecompressionStream stream(&source.buffer);
  const char *const invalid = "Invalid ZStream operation!";

  EXPECT_EQ(stream.read(100), plain.left(100));
  // Forward seeks skip plain bytes: 100 were read, 50 more are passed over, and the next read
  // starts at 150.
  EXPECT_EQ(stream.Seek(50, TSeekOrigin::soCurrent), 150);
  EXPECT_EQ(stream.read(10), plain.mid(150, 10));
  EXPECT_EQ(stream.Seek(20000, TSeekOrigin::soBeginning), 20000);
  EXPECT_EQ(stream.read(10), plain.mid(20000, 10));

  // The position is now 20010, after the seek to 20000 and ten bytes read. From the beginning, a
  // target other than 0 must lie beyond it, so even 20010 is refused; from the end only the offset
  // 0 is accepted.
  for (auto [offset, origin] : {std::pair{qint64(100), TSeekOrigin::soBeginning},
                                {qint64(20010), TSeekOrigin::soBeginning},
                                {qint64(-1), TSeekOrigin::soCurrent},
                                {qint64(1), TSeekOrigin::soEnd},
                                {qint64(-1), TSeekOrigin::soEnd}}) {
    SCOPED_TRACE(offset);
    // The bindings are copied into captures of their own, since a lambda can't portably capture a
    // structured binding before C++20.
    ExpectError<EZDecompressionError>([&, offset = offset, origin = origin] { stream.Seek(offset, origin); },
                                      invalid);
  }
  ExpectError<EZDecompressionError>([&] { stream.write("x", 1); }, invalid);

  // Back to the start: inflation begins again at the start of the source.
  EXPECT_EQ(stream.Seek(0, TSeekOrigin::soBeginning), 0);
  // Rewinding moves the source as well, so it needs a source that can seek.
  EXPECT_EQ(source.buffer.pos(), 0);
  EXPECT_EQ(stream.read(10), plain.left(10));

  EXPECT_EQ(stream.Seek(0, TSeekOrigin::soEnd), plain.size());
  EXPECT_TRUE(stream.atEnd());
  EXPECT_EQ(stream.Seek(0, TSeekOrigin::soBeginning), 0);
  // A target past the end stops at the end, and the return value tells the position reached, here
  // 100000.
  EXPECT_EQ(stream.Seek(plain.size() + 1000, TSeekOrigin::soBeginning), plain.size());

  // The device's absolute seek is a seek from the beginning.
  EXPECT_TRUE(stream.seek(0));
  EXPECT_TRUE(stream.seek(500));
  EXPECT_EQ(stream.read(10), plain.mid(500, 10));
  // The device's form of the call can't return the position, so it reports a target past the end
  // as false.
  EXPECT_FALSE(stream.seek(plain.size() + 1));
}
