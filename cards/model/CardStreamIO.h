#pragma once

// Reading and writing the fields of a card stream. A stream that ends early or
// does not take the bytes raises ESmartCardError; integers are little-endian.
#include <QByteArray>
#include <QIODevice>

#include <cstdint>

// Exactly `count` bytes; the bytes are read in pieces, so a count taken from
// the stream never allocates more than the stream holds.
QByteArray ReadStreamBytes(QIODevice &stream, int64_t count);
uint8_t ReadStreamByte(QIODevice &stream);
uint32_t ReadStreamUInt32(QIODevice &stream);

void WriteStreamBytes(QIODevice &stream, const QByteArray &bytes);
void WriteStreamByte(QIODevice &stream, uint8_t value);
void WriteStreamUInt32(QIODevice &stream, uint32_t value);
