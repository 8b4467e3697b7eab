#pragma once

// Access conditions of Mifare Classic sector trailers. The four access bytes
// are trailer bytes 6..9: three bytes with the condition bits C1 C2 C3 of the
// data blocks (or block groups) 0..2 and of the trailer (3), each bit also
// stored inverted, then the user byte.
//
// A condition row numbers the eight bit triples in the order of the chip
// maker's access tables: row r has C1 = bit 1, C2 = bit 0 and C3 = bit 2 of r,
// so row 0 is "000", row 1 "010", row 2 "100", row 4 "001".
#include <QByteArray>
#include <QString>

#include <cstdint>

inline constexpr int MifareAccessBytesSize = 4;
// Row 3 and 4 make a data block a value block.
inline constexpr uint8_t MifareValueRowIncrement = 3;
inline constexpr uint8_t MifareValueRowDecrement = 4;
// Data rows 0, 0, 0, trailer row 4 and user byte 0x69: FF 07 80 69.
inline constexpr uint8_t MifareTransportTrailerRow = 4;
inline constexpr uint8_t MifareTransportUserByte = 0x69;

// The four access bytes of the rows (each 0..7) and the user byte.
QByteArray MifareAccessBytes(uint8_t row0, uint8_t row1, uint8_t row2, uint8_t trailerRow, uint8_t userByte);
// The transport configuration's access bytes.
QByteArray MifareTransportAccessBytes();
// The row of a data block, read from the plain bits alone. In a sector of 4
// blocks the conditions belong to blocks 0, 1 and 2; in a sector of 16 blocks
// to the groups 0-4, 5-9 and 10-14. Any other block gives row 0.
uint8_t MifareDataBlockCondition(const QByteArray &accessBytes, int block, int blocksInSector = 4);
// The trailer's row (bit 7 of byte 7, bits 3 and 7 of byte 8).
uint8_t MifareTrailerCondition(const QByteArray &accessBytes);
uint8_t MifareUserByte(const QByteArray &accessBytes);
// Whether every inverted bit is the complement of its plain bit; a chip
// blocks its sector for good when a trailer fails this.
bool MifareAccessBytesValid(const QByteArray &accessBytes);
// "000" .. "111" as C1 C2 C3; "???" above 7.
QString MifareConditionText(uint8_t row);
