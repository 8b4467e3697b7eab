// Deflate streams: the decompression stream delivers what zlib itself inflates
// from the same bytes, or raises EZDecompressionError where zlib finds them
// damaged; what it delivers deflates and inflates back unchanged. The stored
// form of a binary file reads, or raises EQXException; what was read writes a
// form that reads back to the same form, and the file it holds is written
// whole or not without an error.
#include "FuzzChecks.h"

#include "library/core/QXBinaryFile.h"
#include "library/core/QXZLib.h"

#include <QBuffer>
#include <QScopeGuard>

#include <optional>

namespace {

constexpr qsizetype OutputLimit = 1 << 20;

// zlib's own inflation: the bytes, nothing when damaged, or the first
// OutputLimit bytes when there are more.
std::optional<QByteArray> Inflated(const QByteArray &bytes, bool &tooLong) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK)
    return std::nullopt;
  stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
  stream.avail_in = uInt(bytes.size());
  QByteArray out(OutputLimit, '\0');
  stream.next_out = reinterpret_cast<Bytef *>(out.data());
  stream.avail_out = uInt(out.size());
  const int result = inflate(&stream, Z_FINISH);
  const qsizetype produced = qsizetype(stream.total_out);
  inflateEnd(&stream);
  tooLong = result != Z_STREAM_END && stream.avail_out == 0;
  if (result != Z_STREAM_END && !tooLong)
    return std::nullopt;
  out.truncate(produced);
  return out;
}

QByteArray Deflated(const QByteArray &plain) {
  return qxfuzz::Written([&](QIODevice &out) {
    TZCompressionStream stream(&out, TZCompressionLevel::zcDefault);
    stream.write(plain);
    stream.Finish();
  });
}

// Reads at most OutputLimit bytes from the decompression stream.
QByteArray ReadInflated(const QByteArray &bytes) {
  return qxfuzz::ReadFrom(bytes, [](QIODevice &in) {
    TZDecompressionStream stream(&in);
    QByteArray read;
    while (!stream.atEnd() && read.size() < OutputLimit) {
      const QByteArray piece = stream.read(qMin<qsizetype>(65536, OutputLimit - read.size()));
      if (piece.isEmpty())
        break;
      read += piece;
    }
    return read;
  });
}

QString CheckStream(const QByteArray &bytes) {
  bool tooLong = false;
  const std::optional<QByteArray> expected = Inflated(bytes, tooLong);
  QByteArray read;
  try {
    read = ReadInflated(bytes);
  } catch (const EZDecompressionError &error) {
    if (expected)
      return QStringLiteral("an intact stream raised: ") + error.Message();
    return QString();
  }
  if (!expected)
    return QStringLiteral("a damaged stream was read as %1 bytes").arg(read.size());
  if (read != *expected)
    return QStringLiteral("read %1 bytes, zlib inflates %2 other bytes")
        .arg(read.size())
        .arg(expected->size());
  if (!tooLong && ReadInflated(Deflated(read)) != read)
    return QStringLiteral("the bytes read do not deflate and inflate back unchanged");
  return QString();
}

QByteArray Form(const TCustomBinaryFile &file) {
  return qxfuzz::Written([&](QIODevice &out) { file.WriteForm(out); });
}

// A binary file that loads no file from disk, whatever its form names.
std::unique_ptr<TCustomBinaryFile> NewBinaryFile() {
  auto file = std::make_unique<TCustomBinaryFile>();
  file->SetOnLoadFromFile([](TObject *, QString &, bool &load) { load = false; });
  return file;
}

void Quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// Reads the form without the warnings Qt gives on damaged values.
void ReadForm(TCustomBinaryFile &file, const QByteArray &bytes) {
  const QtMessageHandler previous = qInstallMessageHandler(Quiet);
  const auto restore = qScopeGuard([&] { qInstallMessageHandler(previous); });
  qxfuzz::ReadFrom(bytes, [&](QIODevice &in) { file.ReadForm(in); });
}

QString CheckBinaryFileForm(const QByteArray &bytes) {
  auto file = NewBinaryFile();
  try {
    ReadForm(*file, bytes);
  } catch (const EQXException &) {
    return QString();
  }
  const QByteArray form = Form(*file);
  auto copy = NewBinaryFile();
  try {
    ReadForm(*copy, form);
  } catch (const EQXException &error) {
    return QStringLiteral("a written form does not read: ") + error.Message();
  }
  if (Form(*copy) != form)
    return QStringLiteral("a written form reads back to another form");
  if (file->FileSize() <= OutputLimit) {
    QByteArray out;
    try {
      out = qxfuzz::Written([&](QIODevice &device) { file->SaveToStream(device); });
    } catch (const EQXException &) {
      return QString();
    } catch (const EZLibError &) {
      return QString();
    }
    if (out.size() < file->FileSize())
      return QStringLiteral("the file writes %1 bytes without an error, not its size %2")
          .arg(out.size())
          .arg(file->FileSize());
  }
  return QString();
}

} // namespace

// The first byte chooses: even a deflate stream, odd a binary file's form.
QString CheckZLib(const QByteArray &bytes) {
  return qxfuzz::Guard([&] {
    if (bytes.isEmpty())
      return QString();
    return quint8(bytes[0]) % 2 == 0 ? CheckStream(bytes.mid(1)) : CheckBinaryFileForm(bytes.mid(1));
  });
}
