#pragma once

// Bit, bit-text and hexadecimal helpers.
#include <QByteArray>
#include <QChar>
#include <QString>
#include <cstdint>

// Bit numbers 0 to 31; any other raises ERangeError.
bool IsBitSet(uint32_t value, int bit);
uint32_t SetBit(uint32_t value, int bit);
uint32_t ClearBit(uint32_t value, int bit);

// 1 shl bit when flag, else 0; bit must be 0 to 7 (ERangeError).
uint8_t BitValue(int bit, bool flag);

constexpr uint8_t BoolToBit(bool flag) {
  return flag ? 1 : 0;
}
QString BitText(bool flag); // "1" or "0"
constexpr QChar BitCharOf(bool flag) {
  return flag ? QLatin1Char('1') : QLatin1Char('0');
}

// Each byte as 8 characters, bit 0 first: "1"/"0", or with useBitChars the
// characters with the codes 1 and 0.
QString BytesToBitText(const QByteArray &bytes, bool useBitChars = false);
// Complete groups of 8 characters, the first character being bit 0; the zero
// character clears a bit, any other sets it. A shorter rest is ignored.
QByteArray BitTextToBytes(const QString &text, bool useBitChars = false);
// Bits bitCount-1 down to 0 of value, one blank between groups of 4 and two
// between groups of 8 (counted from bit 0); more than 32 bits raise ERangeError.
QString IntToBitText(uint32_t value, int bitCount);

// Two upper-case hexadecimal digits per byte, and back; a pair that is not
// hexadecimal raises EConvertError, a single last digit is converted alone.
QString StrToHex(const QByteArray &bytes);
QByteArray HexToStr(const QString &text);
