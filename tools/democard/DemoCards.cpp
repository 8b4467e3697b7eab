/*
 * Builds card images in memory. The value card is filled through its card class's properties,
 * while the administration and key cards are 0xFF-filled memories with 16-bit words written
 * straight into them.
 */
#include "tools/democard/DemoCards.h"

#include "cards/families/SchulthessCards.h"
#include "cards/model/QXCardDefs.h"

namespace {

constexpr int SleMemorySize = 256;

// A blank SLE 4442 main memory whose type word (word 6) is that of `type`.
QByteArray AccessCardImage(TQXCardType type) {
  QByteArray image(SleMemorySize, char(0xFF));
  // Word 6 starts at byte 12, high byte first: 1300 is 0x0514 and is stored as 05 14.
  const quint16 code = CardTypeCode(type);
  image[12] = char(code >> 8);
  image[13] = char(code & 0xFF);
  return image;
}

} // namespace

QByteArray SchulthessValueCardImage(int number, Currency value) {
  std::unique_ptr<TCustomSmartCard> created =
      TSmartCardClass::Of<TSchulthessValueCard>().Create(TSmartCardType::SCT_SLE_4442);
  auto &card = dynamic_cast<TSchulthessValueCard &>(*created);
  {
    TCardUpdateMode update(card);
    card.SetDefaults();
    card.CardTypeProperty()->SetDefault();
    card.CardUserProperty()->SetDefault();
    card.CardNumberProperty()->SetValue(number);
  }
  card.CardValue1Property()->SetValue(value);
  return card.Image();
}

QByteArray AdministrationCardImage() {
  return AccessCardImage(TQXCardType::qxAdminCard);
}

QByteArray KeyCardImage(int number) {
  QByteArray image = AccessCardImage(TQXCardType::qxKeyCard);
  // Number 12345 splits into 12 and 345, so bytes 8 to 11 become 00 0C 01 59.
  const quint16 words[] = {quint16(number / 1000), quint16(number % 1000)};
  for (int i = 0; i < 2; ++i) {
    image[8 + 2 * i] = char(words[i] >> 8);
    image[9 + 2 * i] = char(words[i] & 0xFF);
  }
  return image;
}
