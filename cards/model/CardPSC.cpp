#include "cards/model/CardPSC.h"

#include "library/core/QXCipher.h"

namespace {

constexpr int ChipHeaderSize = 32;
constexpr int SourceStart = 10;
constexpr int SourceLength = 6;

} // namespace

// The first three bytes of a SHA-256 digest over a fixed label, the kind and
// the six header bytes: the same header always gives the same code. A blank
// header (six bytes 0xFF or six bytes 0x00) belongs to a card that was never
// formatted and still has the factory code.
TCardPSC DeriveCardPSC(const QByteArray &image, int kind) {
  if (image.size() < ChipHeaderSize)
    return FactoryPSC;
  const QByteArray header = image.mid(SourceStart, SourceLength);
  if (header == QByteArray(SourceLength, '\xFF') || header == QByteArray(SourceLength, '\0'))
    return FactoryPSC;
  QByteArray source("QX-PSC");
  source += char(uint8_t(kind));
  source += header;
  const QByteArray digest = SHA256Digest(source);
  return {uint8_t(digest[0]), uint8_t(digest[1]), uint8_t(digest[2])};
}
