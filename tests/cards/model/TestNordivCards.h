#pragma once

// Card kinds of the header tests: one with a fixed card type and user, one of any type and user.
#include "cards/model/NordivCard.h"

namespace qxtest {

// A card kind with a fixed type and user on every chip.
class THeaderCard : public TCustomNordivCard {
  QX_DECLARE_NORDIVCARD(THeaderCard, TCustomNordivCard)
public:
  using TCustomNordivCard::TCustomNordivCard;
  static QString GetCardName() { return QStringLiteral("Kopfkarte"); }
  static TSmartCardTypes SupportedSmartCardTypes() {
    return TSmartCardTypes::Range(TSmartCardType::SCT_I2C_1K, TSmartCardType::SCT_CL_MIFARE_4K);
  }
  static TQXCardType CardType() { return TQXCardType::qxValueCard; }
  static TQXCardUser CardUser() { return TQXCardUser::uSchulthess; }
};

// A card kind of any type and user.
class TAnyHeaderCard : public THeaderCard {
  QX_DECLARE_NORDIVCARD(TAnyHeaderCard, THeaderCard)
public:
  using THeaderCard::THeaderCard;
  static TQXCardType CardType() { return TQXCardType::qxUnknown; }
  static TQXCardUser CardUser() { return TQXCardUser::uUnknown; }
};

// A card kind of contact chips alone.
class TContactHeaderCard : public THeaderCard {
  QX_DECLARE_NORDIVCARD(TContactHeaderCard, THeaderCard)
public:
  using THeaderCard::THeaderCard;
  static TSmartCardTypes SupportedSmartCardTypes() {
    return TSmartCardTypes::Range(TSmartCardType::SCT_I2C_1K, TSmartCardType::SCT_I2C_16K);
  }
};

// A card of the kind on the chip, its image filled with one byte.
template <class C = THeaderCard> std::unique_ptr<C> NewCard(TSmartCardType type, char fill = '\xFF') {
  auto card = QXCreate<C>(type);
  card->SetImage(QByteArray(card->MemorySize(), fill));
  return card;
}

} // namespace qxtest
