#pragma once

// The memory card kinds of V-Zug laundry machines (key set uVZUG). What
// distinguishes a kind is its layout, kept as a field table (CardLayout.h).
#include "cards/families/CardLayout.h"
#include "cards/model/CommonCards.h"

#include <vector>

// The wash-kitchen number: 1000..19999 and the given extra values.
class TVZugWashKitchenNumberCardProperty : public TWordCardProperty {
  QX_DECLARE_CLASS(TVZugWashKitchenNumberCardProperty, TCustomMemoryCardProperty)
public:
  TVZugWashKitchenNumberCardProperty(TCustomMemoryCard *card, int address, const TResourceString *caption,
                                     std::vector<uint16_t> extraValues, uint16_t defaultValue);
  QString GetHint() const override;
};

// The base of the memory kinds: the header with the backups of card type and
// user and three test places, then the kind's own layout.
class TVZugCard : public TCustomNordivCard {
  QX_DECLARE_CLASS(TVZugCard, TCustomNordivCard)
public:
  using TCustomNordivCard::TCustomNordivCard;

  static TQXCardUser CardUser() { return TQXCardUser::uVZUG; }

  void CreateProperties() override;

  // The field of the header extension or of the kind's layout at a (relative) address.
  TCustomMemoryCardProperty *FieldAt(int address) const;
  template <class P>
  P *FieldAs(int address) const {
    return dynamic_cast<P *>(FieldAt(address));
  }
  // The fields the family's layouts made, in table order.
  std::vector<TCardLayout::TEntry> LayoutFields() const;

protected:
  // The kind's own fields; none for the kinds of the header alone.
  virtual TCardLayoutDef KindLayout() const { return {}; }

private:
  TCardLayout m_Header;
  TCardLayout m_Kind;
};

// The value card: its balance is a plain word in hundredths, kept six times.
class TVZugValueCard : public TVZugCard {
  QX_DECLARE_NORDIVCARD(TVZugValueCard, TVZugCard)
public:
  using TVZugCard::TVZugCard;
  static QString GetCardName();
  static TQXCardType CardType() { return TQXCardType::qxValueCard; }
  static TCardLayoutDef Layout();

  TWordCardProperty *LoadCountProperty() const { return FieldAs<TWordCardProperty>(10); }
  TWordCardProperty *WashKitchenNumberProperty() const { return FieldAs<TWordCardProperty>(12); }
  // The balance word; writing it writes its backups.
  TWordCardProperty *CardValue1Property() const { return FieldAs<TWordCardProperty>(14); }
  TWordCardProperty *DebitValueProperty() const { return FieldAs<TWordCardProperty>(26); }

  // The balance as money, and its limits.
  Currency GetCardValue() const;
  Currency CardValueMin() const;
  Currency CardValueMax() const;
  // False, changing nothing, for an amount outside the limits or finer than hundredths.
  bool SetCardValue(Currency value);

protected:
  TCardLayoutDef KindLayout() const override { return Layout(); }
};

TCardLayoutDef VZugVorlanLayout();
TCardLayoutDef VZugParameterLayout();
TCardLayoutDef VZugAdminLayout();
TCardLayoutDef VZugCashInitLayout();

// A kind that differs from the others only by type, name and layout table.
#define QX_VZUG_KIND(cls, type, layout)                                                                     \
  class cls : public TVZugCard {                                                                            \
    QX_DECLARE_NORDIVCARD(cls, TVZugCard)                                                                   \
  public:                                                                                                   \
    using TVZugCard::TVZugCard;                                                                             \
    static QString GetCardName();                                                                           \
    static TQXCardType CardType() { return TQXCardType::type; }                                             \
                                                                                                            \
  protected:                                                                                                \
    TCardLayoutDef KindLayout() const override { return layout; }                                           \
  };

QX_VZUG_KIND(TVZugVorlanCard, qxVorlanCard, VZugVorlanLayout())
QX_VZUG_KIND(TVZugParameterCard, qxParameterCard, VZugParameterLayout())
QX_VZUG_KIND(TVZugAdminCard, qxAdminCard, VZugAdminLayout())
QX_VZUG_KIND(TVZugCashInitCard, qxAdminCard11, VZugCashInitLayout())
// The kinds whose layout is the memory header alone.
QX_VZUG_KIND(TVZugCounterCard, qxCounterCard, TCardLayoutDef{})
QX_VZUG_KIND(TVZugServiceCard, qxServiceCard, TCardLayoutDef{})
#undef QX_VZUG_KIND

// The classes to register, in order, under "V-ZUG".
std::vector<TCardClassRegistration> RegisterVZugCards();
// Unit end (traced only).
void FinalizeVZugCards();
