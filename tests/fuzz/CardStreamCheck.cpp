/*
 * Loads arbitrary bytes into a prepared card and judges the outcome by comparing saved streams. A
 * refused load is compared with the card's state before it, an accepted one with a second card
 * loaded from what the first one saves. The result is a fault text, empty when all is well.
 */
#include "CardStreamCheck.h"

#include "cards/model/CommonCards.h"

#include <QBuffer>

namespace {

QByteArray Saved(const TCustomSmartCard &card) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  card.SaveToStream(buffer, false);
  return bytes;
}

// Takes the bytes by value because QBuffer needs a non-const array.
void Load(TCustomSmartCard &card, QByteArray bytes) {
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  card.LoadFromStream(buffer);
}

// A card with a patterned image, a chip ID and one area marked loaded.
template <class C> std::unique_ptr<C> StartCard(TSmartCardType type) {
  auto card = QXCreate<C>(type);
  QByteArray image(card->MemorySize(), '\0');
  // The values wrap at 256, and since 13 is odd, any 256 consecutive bytes all differ, so shifted
  // content shows.
  for (int i = 0; i < image.size(); ++i)
    image[i] = char(i * 13 + 1);
  card->SetImage(image);
  card->SetChipID(QStringLiteral("04A1B2C3"));
  card->GetWorkSpace(1)->SetLoaded(true);
  return card;
}

template <class C> QString CheckOn(TSmartCardType type, const QByteArray &bytes) {
  auto card = StartCard<C>(type);
  const QByteArray before = Saved(*card);
  try {
    Load(*card, bytes);
  } catch (const ESmartCardError &) {
    if (Saved(*card) != before || card->GetSmartCardType() != type || !card->GetWorkSpace(1)->Loaded())
      return QStringLiteral("a failed load changed the card");
    return QString();
  }
  const QByteArray saved = Saved(*card);
  auto copy = StartCard<C>(type);
  // Outside the try block on purpose: an ESmartCardError here must not pass as a refused stream.
  Load(*copy, saved);
  if (Saved(*copy) != saved)
    return QStringLiteral("a loaded card does not load again to the same content");
  return QString();
}

} // namespace

QString CheckCardStream(const QByteArray &bytes) {
  try {
    const QString fault = CheckOn<TNordivCard>(TSmartCardType::SCT_SLE_4442, bytes);
    return fault.isEmpty() ? CheckOn<TNordivMFCard>(TSmartCardType::SCT_CL_MIFARE_1K, bytes) : fault;
  } catch (const std::exception &error) {
    return QStringLiteral("unexpected exception: ") + QString::fromUtf8(error.what());
  }
}
