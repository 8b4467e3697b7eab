#pragma once

// Deflate streams over zlib (zlib format: header, deflate data, Adler-32).
//
// Both streams wrap another device that the caller owns and keeps open: the
// compression stream only writes (deflating into its destination), the
// decompression stream only reads (inflating from its source). Each works
// through one 65536-byte buffer and raises OnProgress after every full buffer
// written to the destination, or every buffer read from the source.
//
// The streams are sequential devices opened unbuffered; pos() is the number of
// bytes taken in (compression) or delivered (decompression). Operations in the
// wrong direction and seeks outside the rules below raise "Invalid ZStream
// operation!"; zlib failures raise zlib's message for the code. A source that
// ends before the deflate stream does, or one asking for a preset dictionary,
// holds damaged data: "data error".
#include "library/core/QXExceptions.h"

#include <QIODevice>

#include <functional>
#include <memory>
#include <zlib.h>

class EZLibError : public Exception {
public:
  using Exception::Exception;
};

class EZCompressionError : public EZLibError {
public:
  using EZLibError::EZLibError;
};

class EZDecompressionError : public EZLibError {
public:
  using EZLibError::EZLibError;
};

// Compression levels: zlib levels 0, 1, -1 (zlib's default) and 9.
enum class TZCompressionLevel { zcNone, zcFastest, zcDefault, zcMax };

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

inline constexpr int ZStreamBufferSize = 65536;

class TCustomZStream : public QIODevice {
public:
  ~TCustomZStream() override;

  // Raised with the stream as sender after each buffer transferred.
  std::function<void(QObject *Sender)> OnProgress;

  // The stream's own seek; the result is pos() after it.
  virtual qint64 Seek(qint64 Offset, TSeekOrigin Origin) = 0;

  bool isSequential() const override { return true; }
  // A seek from the beginning.
  bool seek(qint64 pos) override;

protected:
  enum class TDirection { Compression, Decompression };
  TCustomZStream(QIODevice *stream, TDirection direction);

  // Raises the error class of the stream's direction.
  [[noreturn]] void Fail(const QString &message) const;
  [[noreturn]] void RaiseInvalidOperation() const;
  // Raises zlib's own message for the code.
  [[noreturn]] void RaiseZLibError(int code) const;
  // Raises zlib's message for a negative result; else returns the result.
  int Check(int result) const;
  // Puts the wrapped device back where the last transfer left it.
  void RestoreStreamPosition();
  void RecordStreamPosition();
  void Progress();

  QIODevice *m_Stream;
  TDirection m_Direction;
  qint64 m_StreamPos;
  z_stream m_ZStream{};
  std::unique_ptr<Bytef[]> m_Buffer;
};

class TZCompressionStream : public TCustomZStream {
public:
  TZCompressionStream(QIODevice *Dest, TZCompressionLevel Level);
  TZCompressionStream(TZCompressionLevel Level, QIODevice *Dest);
  // Finishes the deflate stream when Finish has not been called; errors are
  // lost there, so callers that need them call Finish (or close) first.
  ~TZCompressionStream() override;

  // Ends the deflate stream and writes the rest to the destination; may raise.
  // Afterwards the stream takes no more data. Only the first call acts.
  void Finish();
  // Finish, then close the device.
  void close() override;

  // Only offset 0 from the current position: the number of bytes taken in.
  qint64 Seek(qint64 Offset, TSeekOrigin Origin) override;
  qint64 pos() const override;

protected:
  qint64 readData(char *data, qint64 maxSize) override;
  qint64 writeData(const char *data, qint64 maxSize) override;

private:
  void WriteBuffer();
  void ResetOutput();

  bool m_Finished = false;
};

class TZDecompressionStream : public TCustomZStream {
public:
  explicit TZDecompressionStream(QIODevice *Source);
  ~TZDecompressionStream() override;

  // Offset 0 from the beginning restarts at the start of the source (position
  // 0, not the position at creation); a forward offset from the current
  // position, or an offset from the beginning beyond pos(), skips forward;
  // offset 0 from the end skips to the stream end. The result is pos().
  qint64 Seek(qint64 Offset, TSeekOrigin Origin) override;
  qint64 pos() const override;
  // True once the stream end has been reached.
  bool atEnd() const override;

protected:
  qint64 readData(char *data, qint64 maxSize) override;
  qint64 writeData(const char *data, qint64 maxSize) override;

private:
  qint64 Inflate(char *data, qint64 count);
  void FillInput();
  void Skip(qint64 count);

  bool m_StreamEnd = false;
};
