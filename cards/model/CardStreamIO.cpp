/*
 * Moves single fields of a card stream between a QIODevice and memory, with the byte and integer
 * functions built on ReadStreamBytes and WriteStreamBytes, where a short read or write turns into
 * an exception.
 */
#include "cards/model/CardStreamIO.h"

#include "cards/model/SmartCardErrors.h"
#include "library/core/QXResourceString.h"

#include <QtEndian>

namespace {

QX_RESOURCESTRING(SReadError, "CardStreamIO", "Stream-Lesefehler");
QX_RESOURCESTRING(SWriteError, "CardStreamIO", "Stream-Schreibfehler");

constexpr int64_t ReadPiece = 64 * 1024;

} // namespace

QByteArray ReadStreamBytes(QIODevice &stream, int64_t count) {
  // A negative count would skip the loop and pass for a successful empty read.
  if (count < 0)
    throw ESmartCardError(SReadError.Load());
  QByteArray bytes;
  while (bytes.size() < count) {
    const QByteArray piece = stream.read(std::min<int64_t>(ReadPiece, count - bytes.size()));
    // An empty piece means the end of the stream or an error; without the throw the loop would
    // never end.
    if (piece.isEmpty())
      throw ESmartCardError(SReadError.Load());
    bytes += piece;
  }
  return bytes;
}

uint8_t ReadStreamByte(QIODevice &stream) {
  return uint8_t(ReadStreamBytes(stream, 1)[0]);
}

uint32_t ReadStreamUInt32(QIODevice &stream) {
  return qFromLittleEndian<uint32_t>(ReadStreamBytes(stream, 4).constData());
}

void WriteStreamBytes(QIODevice &stream, const QByteArray &bytes) {
  if (stream.write(bytes) != bytes.size())
    throw ESmartCardError(SWriteError.Load());
}

void WriteStreamByte(QIODevice &stream, uint8_t value) {
  WriteStreamBytes(stream, QByteArray(1, char(value)));
}

void WriteStreamUInt32(QIODevice &stream, uint32_t value) {
  char bytes[4];
  qToLittleEndian(value, bytes);
  WriteStreamBytes(stream, QByteArray(bytes, 4));
}
