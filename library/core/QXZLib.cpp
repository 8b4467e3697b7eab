/*
 * Compresses and decompresses through zlib between a caller's memory and a wrapped device, with
 * one buffer on the device side. Writing deflates into that buffer, which goes to the device
 * whenever it is full and once more in Finish; reading refills it from the device whenever inflate
 * has used it up. Both directions remember the device position after their transfers and return to
 * it before the next one, so other code may move the device between calls. Negative zlib results
 * become exceptions of the stream's direction.
 */
#include "library/core/QXZLib.h"

#include <algorithm>
#include <limits>

namespace {

const char *const InvalidOperation = "Invalid ZStream operation!";

// Skipping forward reads and discards pieces of this size.
constexpr qint64 SkipPieceSize = 8192;

int ZLibLevel(TZCompressionLevel level) {
  switch (level) {
  case TZCompressionLevel::zcNone:
    return Z_NO_COMPRESSION;
  case TZCompressionLevel::zcFastest:
    return Z_BEST_SPEED;
  case TZCompressionLevel::zcDefault:
    return Z_DEFAULT_COMPRESSION;
  case TZCompressionLevel::zcMax:
    return Z_BEST_COMPRESSION;
  }
  return Z_DEFAULT_COMPRESSION;
}

// zlib counts in uInt; larger transfers go through in pieces.
uInt Piece(qint64 count) {
  // The cap of 1 GiB fits a 32-bit uInt; 3 GiB pass as three pieces.
  return uInt(std::min<qint64>(count, qint64(1) << 30));
}

} // namespace

// --- TCustomZStream ---

TCustomZStream::TCustomZStream(QIODevice *stream, TDirection direction)
    : m_Stream(stream), m_Direction(direction), m_StreamPos(stream->pos()),
      m_Buffer(std::make_unique_for_overwrite<Bytef[]>(ZStreamBufferSize)) {
  // Unbuffered keeps QIODevice from reading ahead, so pos(), which comes from zlib's totals,
  // matches what the caller has received. Both directions are opened; the unsupported one raises
  // in readData or writeData.
  open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

TCustomZStream::~TCustomZStream() = default;

bool TCustomZStream::seek(qint64 pos) {
  // A target beyond the end of the decompressed data gives false, since skipping stops there; a
  // seek that the stream does not support raises instead.
  return Seek(pos, TSeekOrigin::soBeginning) == pos;
}

void TCustomZStream::Fail(const QString &message) const {
  if (m_Direction == TDirection::Compression)
    throw EZCompressionError(message);
  throw EZDecompressionError(message);
}

void TCustomZStream::RaiseInvalidOperation() const {
  Fail(QString::fromLatin1(InvalidOperation));
}

void TCustomZStream::RaiseZLibError(int code) const {
  Fail(QString::fromLatin1(zError(code)));
}

int TCustomZStream::Check(int result) const {
  // Positive codes such as Z_STREAM_END and Z_NEED_DICT are not errors here, so callers must look
  // at them themselves.
  if (result < 0)
    RaiseZLibError(result);
  return result;
}

void TCustomZStream::RestoreStreamPosition() {
  // The device is only sought when something has moved it since the last transfer.
  if (m_Stream->pos() != m_StreamPos && !m_Stream->seek(m_StreamPos))
    RaiseZLibError(Z_ERRNO);
}

void TCustomZStream::RecordStreamPosition() {
  m_StreamPos = m_Stream->pos();
}

void TCustomZStream::Progress() {
  if (OnProgress)
    OnProgress(this);
}

// --- TZCompressionStream ---

TZCompressionStream::TZCompressionStream(QIODevice *Dest, TZCompressionLevel Level)
    : TCustomZStream(Dest, TDirection::Compression) {
  ResetOutput();
  // The zero-initialised m_ZStream has null allocator pointers, which makes zlib use its own
  // allocator.
  Check(deflateInit(&m_ZStream, ZLibLevel(Level)));
}

TZCompressionStream::TZCompressionStream(TZCompressionLevel Level, QIODevice *Dest)
    : TZCompressionStream(Dest, Level) {}

TZCompressionStream::~TZCompressionStream() {
  try {
    Finish();
  } catch (...) {
    // A destructor must not raise; Finish reports the error to those who ask.
  }
  // Runs whether or not Finish raised, since zlib's internal state has to be released either way.
  deflateEnd(&m_ZStream);
}

void TZCompressionStream::ResetOutput() {
  m_ZStream.next_out = m_Buffer.get();
  m_ZStream.avail_out = ZStreamBufferSize;
}

void TZCompressionStream::WriteBuffer() {
  // The used part is the size less the free rest: with 65000 bytes free, 536 are written. A short
  // write counts as a failure.
  const qint64 count = ZStreamBufferSize - m_ZStream.avail_out;
  if (count > 0 && m_Stream->write(reinterpret_cast<const char *>(m_Buffer.get()), count) != count)
    RaiseZLibError(Z_ERRNO);
  ResetOutput();
}

qint64 TZCompressionStream::writeData(const char *data, qint64 maxSize) {
  if (m_Finished)
    RaiseInvalidOperation();
  RestoreStreamPosition();
  for (qint64 done = 0; done < maxSize;) {
    const uInt piece = Piece(maxSize - done);
    m_ZStream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data + done));
    m_ZStream.avail_in = piece;
    // The buffer is emptied as soon as it is full, so deflate always finds output room and does
    // not fail with Z_BUF_ERROR. Output that does not fill the buffer stays there, or inside zlib,
    // until a later write or Finish.
    while (m_ZStream.avail_in > 0) {
      Check(deflate(&m_ZStream, Z_NO_FLUSH));
      if (m_ZStream.avail_out == 0) {
        WriteBuffer();
        RecordStreamPosition();
        Progress();
      }
    }
    done += piece;
  }
  return maxSize;
}

void TZCompressionStream::Finish() {
  if (m_Finished)
    return;
  // Set before the work, so that after a failure the destructor does not try again.
  m_Finished = true;
  m_ZStream.next_in = nullptr;
  m_ZStream.avail_in = 0;
  RestoreStreamPosition();
  // Until Z_STREAM_END, deflate has stopped for lack of room, so the buffer is written and the
  // call repeated. The write after the loop takes the last, usually partial buffer.
  while (Check(deflate(&m_ZStream, Z_FINISH)) != Z_STREAM_END)
    WriteBuffer();
  WriteBuffer();
  RecordStreamPosition();
}

void TZCompressionStream::close() {
  // When this raises, the device stays open; a second close then gets past Finish and closes it.
  Finish();
  QIODevice::close();
}

qint64 TZCompressionStream::readData(char *, qint64) {
  RaiseInvalidOperation();
}

qint64 TZCompressionStream::Seek(qint64 Offset, TSeekOrigin Origin) {
  if (Offset != 0 || Origin != TSeekOrigin::soCurrent)
    RaiseInvalidOperation();
  return pos();
}

qint64 TZCompressionStream::pos() const {
  return qint64(m_ZStream.total_in);
}

// --- TZDecompressionStream ---

TZDecompressionStream::TZDecompressionStream(QIODevice *Source)
    : TCustomZStream(Source, TDirection::Decompression) {
  m_ZStream.next_in = m_Buffer.get();
  // No input yet: creating the stream reads nothing, and the first Inflate calls FillInput.
  m_ZStream.avail_in = 0;
  Check(inflateInit(&m_ZStream));
}

TZDecompressionStream::~TZDecompressionStream() {
  inflateEnd(&m_ZStream);
}

// Overwrites the whole buffer, so it may only be called once avail_in is 0.
void TZDecompressionStream::FillInput() {
  const qint64 count = m_Stream->read(reinterpret_cast<char *>(m_Buffer.get()), ZStreamBufferSize);
  if (count < 0)
    RaiseZLibError(Z_ERRNO);
  // A source that ends before the stream end holds damaged data.
  if (count == 0)
    RaiseZLibError(Z_DATA_ERROR);
  m_ZStream.next_in = m_Buffer.get();
  m_ZStream.avail_in = uInt(count);
  RecordStreamPosition();
  Progress();
}

// Delivers count bytes, or fewer only when the deflate stream ends; after that end each call gives
// 0.
qint64 TZDecompressionStream::Inflate(char *data, qint64 count) {
  RestoreStreamPosition();
  qint64 done = 0;
  while (done < count && !m_StreamEnd) {
    if (m_ZStream.avail_in == 0)
      FillInput();
    const uInt room = Piece(count - done);
    m_ZStream.next_out = reinterpret_cast<Bytef *>(data + done);
    m_ZStream.avail_out = room;
    int result = inflate(&m_ZStream, Z_NO_FLUSH);
    // Z_NEED_DICT is positive and would pass Check, so it is turned into an error code first.
    if (result == Z_NEED_DICT)
      result = Z_DATA_ERROR;
    m_StreamEnd = Check(result) == Z_STREAM_END;
    done += room - m_ZStream.avail_out;
  }
  // Leave the source just after the compressed data.
  if (m_StreamEnd && m_ZStream.avail_in > 0) {
    // The last read may have gone past the compressed data: with the source at 65536 and 100 bytes
    // unused, it goes back to 65436.
    if (!m_Stream->seek(m_Stream->pos() - m_ZStream.avail_in))
      RaiseZLibError(Z_ERRNO);
    RecordStreamPosition();
    m_ZStream.avail_in = 0;
  }
  return done;
}

void TZDecompressionStream::Skip(qint64 count) {
  char piece[SkipPieceSize];
  while (count > 0) {
    // Skipping 20000 bytes inflates 8192, 8192 and 3616. A result of 0 means the stream end, where
    // a longer skip stops without an error.
    const qint64 skipped = Inflate(piece, std::min(count, SkipPieceSize));
    if (skipped == 0)
      break;
    count -= skipped;
  }
}

qint64 TZDecompressionStream::readData(char *data, qint64 maxSize) {
  return Inflate(data, maxSize);
}

qint64 TZDecompressionStream::writeData(const char *, qint64) {
  RaiseInvalidOperation();
}

qint64 TZDecompressionStream::Seek(qint64 Offset, TSeekOrigin Origin) {
  if (Origin == TSeekOrigin::soBeginning && Offset == 0) {
    // The only way backwards. The reset also clears total_out, and with it pos().
    Check(inflateReset(&m_ZStream));
    m_ZStream.next_in = m_Buffer.get();
    m_ZStream.avail_in = 0;
    m_StreamEnd = false;
    if (!m_Stream->seek(0))
      RaiseZLibError(Z_ERRNO);
    // Without this, the next Inflate would move the source back to its old position.
    RecordStreamPosition();
  } else if (Origin == TSeekOrigin::soCurrent && Offset >= 0) {
    Skip(Offset);
  } else if (Origin == TSeekOrigin::soBeginning && Offset > pos()) {
    Skip(Offset - pos());
  } else if (Origin == TSeekOrigin::soEnd && Offset == 0) {
    Skip(std::numeric_limits<qint64>::max());
  } else {
    RaiseInvalidOperation();
  }
  return pos();
}

qint64 TZDecompressionStream::pos() const {
  return qint64(m_ZStream.total_out);
}

bool TZDecompressionStream::atEnd() const {
  // QIODevice's own test relies on bytesAvailable, which is 0 for this device. The flag may still
  // be false after the last data byte has been delivered; the next read then gives 0.
  return !isOpen() || m_StreamEnd;
}
