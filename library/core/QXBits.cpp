/*
 * Converts between integers, bytes and their written forms as bits or hexadecimal digits. The
 * functions share no state and work on their arguments alone. BytesToBitText and BitTextToBytes
 * are opposites and put bit 0 first, whereas IntToBitText puts the highest bit first and groups
 * the digits for reading.
 */
#include "library/core/QXBits.h"

#include "library/core/QXExceptions.h"
#include "library/core/QXRange.h"
#include "library/core/QXResourceString.h"

#include <climits>

namespace {

QX_RESOURCESTRING(SInvalidHexInteger, "QXBits", "'$%1' ist kein gültiger Integerwert");

uint32_t Mask(int bit) {
  // The check has to come before the shift, as shifting a 32-bit value by 32 or more is undefined.
  return uint32_t(1) << CheckRange(bit, 0, 31);
}

QChar BitCharacter(bool flag, bool useBitChars) {
  return useBitChars ? QChar(char16_t(flag ? 1 : 0)) : BitCharOf(flag);
}

int HexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9')
    return u - u'0';
  if (u >= u'A' && u <= u'F')
    return u - u'A' + 10;
  if (u >= u'a' && u <= u'f')
    return u - u'a' + 10;
  return -1;
}

} // namespace

bool IsBitSet(uint32_t value, int bit) {
  return (value & Mask(bit)) != 0;
}
uint32_t SetBit(uint32_t value, int bit) {
  return value | Mask(bit);
}
uint32_t ClearBit(uint32_t value, int bit) {
  return value & ~Mask(bit);
}

uint8_t BitValue(int bit, bool flag) {
  return flag ? uint8_t(1u << CheckRange(bit, 0, 7)) : 0;
}

QString BitText(bool flag) {
  return QString(BitCharOf(flag));
}

QString BytesToBitText(const QByteArray &bytes, bool useBitChars) {
  QString text;
  text.reserve(bytes.size() * 8);
  for (const char byte : bytes)
    for (int bit = 0; bit < 8; ++bit)
      text += BitCharacter((uint8_t(byte) >> bit) & 1, useBitChars);
  return text;
}

QByteArray BitTextToBytes(const QString &text, bool useBitChars) {
  const QChar zero = BitCharacter(false, useBitChars);
  // Integer division drops an incomplete last group: 19 characters give 2 bytes.
  QByteArray bytes(text.size() / 8, '\0');
  for (qsizetype i = 0; i < bytes.size() * 8; ++i)
    if (text[i] != zero)
      bytes[i / 8] = char(uint8_t(bytes[i / 8]) | (1u << (i % 8)));
  return bytes;
}

QString IntToBitText(uint32_t value, int bitCount) {
  // Only the upper end is limited; a count of 0 or less passes and gives an empty text.
  CheckRange(bitCount, INT_MIN, 32);
  QString text;
  // 0x1A5 with 12 bits gives "0001  1010 0101"; the blanks added after bit 0 are trimmed at the
  // end.
  for (int bit = bitCount - 1; bit >= 0; --bit) {
    text += BitCharOf((value >> bit) & 1);
    if (bit % 8 == 0)
      text += QLatin1String("  ");
    else if (bit % 4 == 0)
      text += QLatin1Char(' ');
  }
  return text.trimmed();
}

QString StrToHex(const QByteArray &bytes) {
  return QString::fromLatin1(bytes.toHex().toUpper());
}

QByteArray HexToStr(const QString &text) {
  QByteArray bytes;
  bytes.reserve(text.size() / 2 + 1);
  for (qsizetype pos = 0; pos < text.size(); pos += 2) {
    // At an odd end this takes one character, so "1AF" gives 0x1A and 0x0F.
    const QString pair = text.mid(pos, 2);
    int value = 0;
    for (const QChar c : pair) {
      const int digit = HexDigit(c);
      if (digit < 0)
        throw EConvertError(SInvalidHexInteger.Load().arg(pair));
      value = value * 16 + digit;
    }
    bytes += char(value);
  }
  return bytes;
}
