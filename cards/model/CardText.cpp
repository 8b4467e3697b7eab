#include "cards/model/CardText.h"

#include <array>

namespace {

// Characters of the bytes 0x80..0x9F; 0 where the code page leaves a byte
// undefined (the byte then stands for the control character of its value).
constexpr std::array<char16_t, 32> HighControlRange = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char16_t CharOfByte(uint8_t byte) {
  if (byte >= 0x80 && byte <= 0x9F && HighControlRange[byte - 0x80] != 0)
    return HighControlRange[byte - 0x80];
  return byte;
}

char ByteOfChar(char16_t c) {
  if (c < 0x80 || (c <= 0xFF && (c > 0x9F || HighControlRange[c - 0x80] == 0)))
    return char(c);
  for (size_t i = 0; i < HighControlRange.size(); ++i)
    if (HighControlRange[i] == c)
      return char(0x80 + i);
  return '?';
}

} // namespace

QByteArray CardTextToBytes(const QString &text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  for (QChar c : text)
    bytes += ByteOfChar(c.unicode());
  return bytes;
}

QString CardTextFromBytes(const QByteArray &bytes) {
  QString text;
  text.reserve(bytes.size());
  for (char byte : bytes)
    text += QChar(CharOfByte(uint8_t(byte)));
  return text;
}
