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
  return uInt(std::min<qint64>(count, qint64(1) << 30));
}

} // namespace

// --- TCustomZStream ---

TCustomZStream::TCustomZStream(QIODevice *stream, TDirection direction)
    : m_stream(stream), m_direction(direction), m_streamPos(stream->pos()),
      m_buffer(std::make_unique_for_overwrite<Bytef[]>(ZStreamBufferSize)) {
  open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

TCustomZStream::~TCustomZStream() = default;

bool TCustomZStream::seek(qint64 pos) {
  return Seek(pos, TSeekOrigin::soBeginning) == pos;
}

void TCustomZStream::Fail(const QString &message) const {
  if (m_direction == TDirection::Compression)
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
  if (result < 0)
    RaiseZLibError(result);
  return result;
}

void TCustomZStream::RestoreStreamPosition() {
  if (m_stream->pos() != m_streamPos && !m_stream->seek(m_streamPos))
    RaiseZLibError(Z_ERRNO);
}

void TCustomZStream::RecordStreamPosition() {
  m_streamPos = m_stream->pos();
}

void TCustomZStream::Progress() {
  if (OnProgress)
    OnProgress(this);
}

// --- TZCompressionStream ---

TZCompressionStream::TZCompressionStream(QIODevice *Dest, TZCompressionLevel Level)
    : TCustomZStream(Dest, TDirection::Compression) {
  ResetOutput();
  Check(deflateInit(&m_zstream, ZLibLevel(Level)));
}

TZCompressionStream::TZCompressionStream(TZCompressionLevel Level, QIODevice *Dest)
    : TZCompressionStream(Dest, Level) {}

TZCompressionStream::~TZCompressionStream() {
  try {
    Finish();
  } catch (...) {
    // A destructor must not raise; Finish reports the error to those who ask.
  }
  deflateEnd(&m_zstream);
}

void TZCompressionStream::ResetOutput() {
  m_zstream.next_out = m_buffer.get();
  m_zstream.avail_out = ZStreamBufferSize;
}

void TZCompressionStream::WriteBuffer() {
  const qint64 count = ZStreamBufferSize - m_zstream.avail_out;
  if (count > 0 && m_stream->write(reinterpret_cast<const char *>(m_buffer.get()), count) != count)
    RaiseZLibError(Z_ERRNO);
  ResetOutput();
}

qint64 TZCompressionStream::writeData(const char *data, qint64 maxSize) {
  if (m_finished)
    RaiseInvalidOperation();
  RestoreStreamPosition();
  for (qint64 done = 0; done < maxSize;) {
    const uInt piece = Piece(maxSize - done);
    m_zstream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data + done));
    m_zstream.avail_in = piece;
    while (m_zstream.avail_in > 0) {
      Check(deflate(&m_zstream, Z_NO_FLUSH));
      if (m_zstream.avail_out == 0) {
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
  if (m_finished)
    return;
  m_finished = true;
  m_zstream.next_in = nullptr;
  m_zstream.avail_in = 0;
  RestoreStreamPosition();
  while (Check(deflate(&m_zstream, Z_FINISH)) != Z_STREAM_END)
    WriteBuffer();
  WriteBuffer();
  RecordStreamPosition();
}

void TZCompressionStream::close() {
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
  return qint64(m_zstream.total_in);
}

// --- TZDecompressionStream ---

TZDecompressionStream::TZDecompressionStream(QIODevice *Source)
    : TCustomZStream(Source, TDirection::Decompression) {
  m_zstream.next_in = m_buffer.get();
  m_zstream.avail_in = 0;
  Check(inflateInit(&m_zstream));
}

TZDecompressionStream::~TZDecompressionStream() {
  inflateEnd(&m_zstream);
}

void TZDecompressionStream::FillInput() {
  const qint64 count = m_stream->read(reinterpret_cast<char *>(m_buffer.get()), ZStreamBufferSize);
  if (count < 0)
    RaiseZLibError(Z_ERRNO);
  // A source that ends before the stream end holds damaged data.
  if (count == 0)
    RaiseZLibError(Z_DATA_ERROR);
  m_zstream.next_in = m_buffer.get();
  m_zstream.avail_in = uInt(count);
  RecordStreamPosition();
  Progress();
}

qint64 TZDecompressionStream::Inflate(char *data, qint64 count) {
  RestoreStreamPosition();
  qint64 done = 0;
  while (done < count && !m_streamEnd) {
    if (m_zstream.avail_in == 0)
      FillInput();
    const uInt room = Piece(count - done);
    m_zstream.next_out = reinterpret_cast<Bytef *>(data + done);
    m_zstream.avail_out = room;
    int result = inflate(&m_zstream, Z_NO_FLUSH);
    if (result == Z_NEED_DICT)
      result = Z_DATA_ERROR;
    m_streamEnd = Check(result) == Z_STREAM_END;
    done += room - m_zstream.avail_out;
  }
  // Leave the source just after the compressed data.
  if (m_streamEnd && m_zstream.avail_in > 0) {
    if (!m_stream->seek(m_stream->pos() - m_zstream.avail_in))
      RaiseZLibError(Z_ERRNO);
    RecordStreamPosition();
    m_zstream.avail_in = 0;
  }
  return done;
}

void TZDecompressionStream::Skip(qint64 count) {
  char piece[SkipPieceSize];
  while (count > 0) {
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
    Check(inflateReset(&m_zstream));
    m_zstream.next_in = m_buffer.get();
    m_zstream.avail_in = 0;
    m_streamEnd = false;
    if (!m_stream->seek(0))
      RaiseZLibError(Z_ERRNO);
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
  return qint64(m_zstream.total_out);
}

bool TZDecompressionStream::atEnd() const {
  return !isOpen() || m_streamEnd;
}
