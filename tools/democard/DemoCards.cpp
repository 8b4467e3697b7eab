#include "tools/democard/DemoCards.h"

#include "cards/families/SchulthessCards.h"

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
