#pragma once

// The memory card kinds of Schulthess laundry machines and the kinds of the
// Talvero key set that reuse their layouts. What distinguishes a kind is its
// layout, kept as a field table (CardLayout.h).
#include "cards/families/CardLayout.h"
#include "cards/model/CommonCards.h"

#include <vector>

// Valid when the operator number (member 0) is not 0 or value 4 (member 1) is 0.00.
class TSchulthessOperatorAssetCPR : public TMemoryCardPropertyRelation {
  QX_DECLARE_CLASS(TSchulthessOperatorAssetCPR, TMemoryCardPropertyRelation)
public:
  TSchulthessOperatorAssetCPR() { SetMemberCount(2); }
  bool IsValid() const override;
};

// The base of the memory kinds: the header with the backups of card type and
// user and three test places, then the kind's own layout.
class TSchulthessCard : public TCustomNordivCard {
  QX_DECLARE_CLASS(TSchulthessCard, TCustomNordivCard)
public:
  using TCustomNordivCard::TCustomNordivCard;

  static TQXCardUser CardUser() { return TQXCardUser::uSchulthess; }

  void CreateProperties() override;

  // The field of the header extension or of the kind's layout at a (relative) address.
  TCustomMemoryCardProperty *FieldAt(int address) const;
  template <class P>
  P *FieldAs(int address) const {
    return dynamic_cast<P *>(FieldAt(address));
  }
  // The fields the family's layouts made, in table order.
  std::vector<TCardLayout::TEntry> LayoutFields() const;

  // The table of the memory header's extension.
  static TCardLayoutDef HeaderLayout();

protected:
  // The kind's own fields; none for the kinds of the header alone.
  virtual TCardLayoutDef KindLayout() const { return {}; }

private:
  TCardLayout m_Header;
  TCardLayout m_Kind;
};

class TSchulthessValueCard : public TSchulthessCard {
  QX_DECLARE_NORDIVCARD(TSchulthessValueCard, TSchulthessCard)
public:
  using TSchulthessCard::TSchulthessCard;
  static QString GetCardName();
  static TQXCardType CardType() { return TQXCardType::qxValueCard; }
  static TCardLayoutDef Layout();

  TWordCardProperty *LoadCountProperty() const { return FieldAs<TWordCardProperty>(10); }
  TWordCardProperty *WashKitchenNumberProperty() const { return FieldAs<TWordCardProperty>(12); }
  // The balance; writing it writes its backups.
  TCurrencyCardProperty *CardValue1Property() const { return FieldAs<TCurrencyCardProperty>(14); }
  TWordCardProperty *OperatorNumberProperty() const { return FieldAs<TWordCardProperty>(20); }
  TCurrencyCardProperty *CardValue4Property() const { return FieldAs<TCurrencyCardProperty>(24); }
  TWordCardProperty *DebitValueProperty() const { return FieldAs<TWordCardProperty>(26); }

protected:
  TCardLayoutDef KindLayout() const override { return Layout(); }
};

// The layouts of the loading card, of the parameter and administration card
// (wash kitchen), of the service test program card and of the cash-init card
// (shared with other families' cash-init cards).
TCardLayoutDef SchulthessVorlanLayout();
TCardLayoutDef SchulthessWashKitchenLayout();
TCardLayoutDef SchulthessServiceTestLayout();
TCardLayoutDef CashInitCardLayout();

// A kind that differs from the others only by type, name and layout table.
#define QX_SCHULTHESS_KIND(cls, type, layout)                                                               \
  class cls : public TSchulthessCard {                                                                      \
    QX_DECLARE_NORDIVCARD(cls, TSchulthessCard)                                                             \
  public:                                                                                                   \
    using TSchulthessCard::TSchulthessCard;                                                                 \
    static QString GetCardName();                                                                           \
    static TQXCardType CardType() { return TQXCardType::type; }                                             \
                                                                                                            \
  protected:                                                                                                \
    TCardLayoutDef KindLayout() const override { return layout; }                                           \
  };

QX_SCHULTHESS_KIND(TSchulthessVorlanCard, qxVorlanCard, SchulthessVorlanLayout())
QX_SCHULTHESS_KIND(TSchulthessParameterCard, qxParameterCard, SchulthessWashKitchenLayout())
QX_SCHULTHESS_KIND(TSchulthessAdminCard, qxAdminCard, SchulthessWashKitchenLayout())
QX_SCHULTHESS_KIND(TSchulthessCashInitCard, qxAdminCard11, CashInitCardLayout())
QX_SCHULTHESS_KIND(TSchulthessServiceCard2, qxServiceCard2, SchulthessServiceTestLayout())
// The kinds whose layout is the memory header alone.
QX_SCHULTHESS_KIND(TSchulthessServiceCard, qxServiceCard, TCardLayoutDef{})
QX_SCHULTHESS_KIND(TSchulthessCounterCard, qxCounterCard, TCardLayoutDef{})
QX_SCHULTHESS_KIND(TSchulthessProgrammCardWSI, qxProgramCardWSI, TCardLayoutDef{})
QX_SCHULTHESS_KIND(TSchulthessProgrammCardSpirit, qxProgramCardSpirit, TCardLayoutDef{})
QX_SCHULTHESS_KIND(TSchulthessProgrammCardWI, qxProgramCardWI, TCardLayoutDef{})
QX_SCHULTHESS_KIND(TSchulthessProgrammCardUSE, qxProgramCardUSE, TCardLayoutDef{})
QX_SCHULTHESS_KIND(TSchulthessParameterCard2, qxParameterCard2, TCardLayoutDef{})
#undef QX_SCHULTHESS_KIND

// A card that collects the service data of machines. Its three areas follow
// the pointer word at 126 (the word address of the last data word), computed
// afresh on every request and clipped to the chip's memory.
class TSchulthessCollectorCard : public TSchulthessCard {
  QX_DECLARE_NORDIVCARD(TSchulthessCollectorCard, TSchulthessCard)
public:
  using TSchulthessCard::TSchulthessCard;
  static QString GetCardName();
  static TQXCardType CardType() { return TQXCardType::qxCollectorCard; }
  static TCardLayoutDef Layout();

  static constexpr int PointerAddress = 126;
  static constexpr uint16_t NewCardPointer = 255;

  struct TExtent {
    int Start;
    int Length;
  };
  // Area 0 "Karten-Header", 1 "Daten", 2 "Reserve" for a pointer on a chip
  // of `memorySize` bytes; every extent lies inside the memory.
  static TExtent AreaExtent(int index, uint16_t pointer, int memorySize);
  // The pointer word; 255 while the image does not hold it.
  uint16_t DataPointer() const;
  TExtent AreaExtent(int index) const { return AreaExtent(index, DataPointer(), MemorySize()); }

  int GetWorkSpaceCount() const override { return 3; }
  // Also brings the area's extent up to the pointer.
  TSmartCardWorkSpace *GetWorkSpace(int index) override;
  // Names the area and gives it its erase byte and extent; writes nothing.
  void InitWorkSpace(int index, TSmartCardWorkSpace &area) override;
  int WorkSpaceOfAddress(int address) const override;
  QByteArray GetWorkSpaceData(int index) const override;
  void SetWorkSpaceData(int index, const QByteArray &data) override;

protected:
  TCardLayoutDef KindLayout() const override { return Layout(); }
  // A new card object starts with the pointer 255.
  void Init() override;
};

// The Talvero kinds: a Schulthess kind under the key set uTalvero.
#define QX_TALVERO_KIND(cls, parent)                                                                        \
  class cls : public parent {                                                                               \
    QX_DECLARE_NORDIVCARD(cls, parent)                                                                      \
  public:                                                                                                   \
    using parent::parent;                                                                                   \
    static QString GetCardName();                                                                           \
    static TQXCardUser CardUser() { return TQXCardUser::uTalvero; }                                         \
  };

QX_TALVERO_KIND(TTalveroValueCard, TSchulthessValueCard)
QX_TALVERO_KIND(TTalveroVorlanCard, TSchulthessVorlanCard)
QX_TALVERO_KIND(TTalveroParameterCard, TSchulthessParameterCard)
QX_TALVERO_KIND(TTalveroAdminCard, TSchulthessAdminCard)
QX_TALVERO_KIND(TTalveroCashInitCard, TSchulthessCashInitCard)
QX_TALVERO_KIND(TTalveroCounterCard, TSchulthessCounterCard)
QX_TALVERO_KIND(TTalveroServiceCard, TSchulthessServiceCard)
#undef QX_TALVERO_KIND

// The classes to register, in order: the memory kinds under "Schulthess",
// then the Talvero kinds under "Talvero".
std::vector<TCardClassRegistration> RegisterSchulthessCards();
// Unit end (traced only).
void FinalizeSchulthessCards();
