#pragma once

// The memory card kinds of V-Zug laundry machines (key set uVZUG). What
// distinguishes a kind is its layout, kept as a field table (CardLayout.h).
#include "cards/families/CardLayout.h"
#include "cards/families/PointerAreaCard.h"
#include "cards/model/CommonCards.h"
#include "cards/model/MifareCardProperties.h"

#include <vector>

// The wash-kitchen number: 1000..19999 and the given extra values.
class TVZugWashKitchenNumberCardProperty : public TWordCardProperty {
  QX_DECLARE_CLASS(TVZugWashKitchenNumberCardProperty, TWordCardProperty)
public:
  TVZugWashKitchenNumberCardProperty(TCustomMemoryCard *card, int address, const TResourceString *caption,
                                     std::vector<uint16_t> extraValues, uint16_t defaultValue);
  QString GetHint() const override;
};

// The base of the memory kinds: the header with the backups of card type and
// user and three test places, then the kind's own layout.
class TVZugCard : public TCustomNordivCard, public TCardLayoutFields {
  QX_DECLARE_CLASS(TVZugCard, TCustomNordivCard)
public:
  using TCustomNordivCard::TCustomNordivCard;

  static TQXCardUser CardUser() { return TQXCardUser::uVZUG; }

  void CreateProperties() override;

protected:
  // The kind's own fields; none for the kinds of the header alone.
  virtual TCardLayoutDef KindLayout() const { return {}; }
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
#define QX_VZUG_KIND(cls, type, layout)                                                                      \
  class cls : public TVZugCard {                                                                             \
    QX_DECLARE_NORDIVCARD(cls, TVZugCard)                                                                    \
  public:                                                                                                    \
    using TVZugCard::TVZugCard;                                                                              \
    static QString GetCardName();                                                                            \
    static TQXCardType CardType() { return TQXCardType::type; }                                              \
                                                                                                             \
  protected:                                                                                                 \
    TCardLayoutDef KindLayout() const override { return layout; }                                            \
  };

QX_VZUG_KIND(TVZugVorlanCard, qxVorlanCard, VZugVorlanLayout())
QX_VZUG_KIND(TVZugParameterCard, qxParameterCard, VZugParameterLayout())
QX_VZUG_KIND(TVZugAdminCard, qxAdminCard, VZugAdminLayout())
QX_VZUG_KIND(TVZugCashInitCard, qxAdminCard11, VZugCashInitLayout())
// The kinds whose layout is the memory header alone.
QX_VZUG_KIND(TVZugCounterCard, qxCounterCard, TCardLayoutDef{})
QX_VZUG_KIND(TVZugServiceCard, qxServiceCard, TCardLayoutDef{})
#undef QX_VZUG_KIND

// A card that collects the service data of machines. Its areas follow the
// pointer word at 126 (the word address of the last data word), computed
// afresh on every request and clipped to the chip's memory.
class TVZugCollectorCard : public TPointerAreaCard<TVZugCard> {
  QX_DECLARE_NORDIVCARD(TVZugCollectorCard, TVZugCard)
public:
  using TPointerAreaCard::TPointerAreaCard;
  static QString GetCardName();
  static TQXCardType CardType() { return TQXCardType::qxCollectorCard; }
  static TCardLayoutDef Layout();

  static constexpr uint16_t NewCardPointer = 255;

  // Area 0 "Karten-Header", 1 "Daten", 2 "Reserve" for a pointer on a chip
  // of `memorySize` bytes; every extent lies inside the memory.
  static TExtent AreaExtent(int index, uint16_t pointer, int memorySize);

  // 2, and 3 on chips of more than 4224 bytes.
  int GetWorkSpaceCount() const override;

protected:
  TCardLayoutDef KindLayout() const override { return Layout(); }
  uint16_t InitialPointer() const override { return NewCardPointer; }
  TExtent ExtentFor(int index, uint16_t pointer, int memorySize) const override {
    return AreaExtent(index, pointer, memorySize);
  }
};

// The service test program card: its pointer counts 16-byte blocks.
class TVZugServiceCard2 : public TVZugCollectorCard {
  QX_DECLARE_NORDIVCARD(TVZugServiceCard2, TVZugCollectorCard)
public:
  using TVZugCollectorCard::TVZugCollectorCard;
  static QString GetCardName();
  static TQXCardType CardType() { return TQXCardType::qxServiceCard2; }
  static TCardLayoutDef Layout();

  static constexpr uint16_t NewCardPointer = 64;

  static TExtent AreaExtent(int index, uint16_t pointer, int memorySize);

protected:
  TCardLayoutDef KindLayout() const override { return Layout(); }
  uint16_t InitialPointer() const override { return NewCardPointer; }
  TExtent ExtentFor(int index, uint16_t pointer, int memorySize) const override {
    return AreaExtent(index, pointer, memorySize);
  }
};

// --- Mifare kinds

// A Mifare date as a day number 0..65535.
class TVZugMFDateProperty : public TMFDateCardProperty {
  QX_DECLARE_CLASS(TVZugMFDateProperty, TMFDateCardProperty)
public:
  TVZugMFDateProperty(TCustomMemoryCard *card, int address, const TResourceString *caption);
  QString GetHint() const override;
};

// A Mifare date with a time of day, the day number 0..65535.
class TVZugMFDateTimeProperty : public TMFDateTimeCardProperty {
  QX_DECLARE_CLASS(TVZugMFDateTimeProperty, TMFDateTimeCardProperty)
public:
  TVZugMFDateTimeProperty(TCustomMemoryCard *card, int address, const TResourceString *caption);
  QString GetHint() const override;
};

// The balance in a Mifare value block: 0.00..650.00.
class TVZugMFValueCardProperty : public TMifareValueBlockCardProperty {
  QX_DECLARE_CLASS(TVZugMFValueCardProperty, TMifareValueBlockCardProperty)
public:
  using TMifareValueBlockCardProperty::TMifareValueBlockCardProperty;
  Currency GetMax() const override;
  Currency GetMin() const override;
  QString GetHint() const override;
};

// A device's serial number: 1000..19999, or all 32 bits set.
class TVZugMFDeviceSerialNumber : public TCardinalCardProperty {
  QX_DECLARE_CLASS(TVZugMFDeviceSerialNumber, TCardinalCardProperty)
public:
  TVZugMFDeviceSerialNumber(TCustomMemoryCard *card, int address, const TResourceString *caption);
  QString GetHint() const override;
};

// The base of the Mifare kinds: the Mifare header, then the kind's own layout.
class TVZugMFCard : public TCustomNordivMFCard, public TCardLayoutFields {
  QX_DECLARE_CLASS(TVZugMFCard, TCustomNordivMFCard)
public:
  using TCustomNordivMFCard::TCustomNordivMFCard;

  static TQXCardUser CardUser() { return TQXCardUser::uVZUG; }
  static TMifareKeyRoutine KeyAlgorithm() { return MifareKeyRoutine(TQXCardUser::uVZUG); }

  void CreateProperties() override;

protected:
  virtual TCardLayoutDef KindLayout() const { return {}; }
  // The blank of a kind on the given chip.
  void FillCardData(TNordivCardData &data, TSmartCardType chip) const;
};

TCardLayoutDef VZugMFValueLayout();
TCardLayoutDef VZugMFVorlanLayout();
TCardLayoutDef VZugMFAdminLayout();
TCardLayoutDef VZugMFHardwareTestLayout();

// A Mifare kind on one chip type.
#define QX_VZUG_MF_KIND(cls, type, chip, layout)                                                             \
  class cls : public TVZugMFCard {                                                                           \
    QX_DECLARE_NORDIVCARD(cls, TVZugMFCard)                                                                  \
  public:                                                                                                    \
    using TVZugMFCard::TVZugMFCard;                                                                          \
    static QString GetCardName();                                                                            \
    static TSmartCardTypes DefaultSmartCardTypes() { return SupportedSmartCardTypes(); }                     \
    static TSmartCardTypes SupportedSmartCardTypes() { return {TSmartCardType::chip}; }                      \
    static TQXCardType CardType() { return TQXCardType::type; }                                              \
    void GetCardData(TNordivCardData &data) const override { FillCardData(data, TSmartCardType::chip); }     \
                                                                                                             \
  protected:                                                                                                 \
    TCardLayoutDef KindLayout() const override { return layout; }                                            \
  };

QX_VZUG_MF_KIND(TVZugMFValueCard, qxValueCard, SCT_CL_MIFARE_1K, VZugMFValueLayout())
QX_VZUG_MF_KIND(TVZugMFVorlanCard, qxVorlanCard, SCT_CL_MIFARE_1K, VZugMFVorlanLayout())
QX_VZUG_MF_KIND(TVZugMFCounterCard, qxCounterCard, SCT_CL_MIFARE_1K, TCardLayoutDef{})
QX_VZUG_MF_KIND(TVZugMFServiceCard, qxServiceCard, SCT_CL_MIFARE_1K, TCardLayoutDef{})
QX_VZUG_MF_KIND(TVZugMFAdminCard, qxAdminCard, SCT_CL_MIFARE_1K, VZugMFAdminLayout())
#undef QX_VZUG_MF_KIND

// The hardware-test card on Mifare 4K: sectors 31 to 39 (blocks 124..243)
// are read and written besides the Mifare layout's blocks.
class TVZugMFHardwareTestCard : public TVZugMFCard {
  QX_DECLARE_NORDIVCARD(TVZugMFHardwareTestCard, TVZugMFCard)
public:
  using TVZugMFCard::TVZugMFCard;
  static QString GetCardName();
  static TSmartCardTypes DefaultSmartCardTypes() { return SupportedSmartCardTypes(); }
  static TSmartCardTypes SupportedSmartCardTypes() { return {TSmartCardType::SCT_CL_MIFARE_4K}; }
  static TQXCardType CardType() { return TQXCardType::qxServiceCard2; }
  void GetCardData(TNordivCardData &data) const override {
    FillCardData(data, TSmartCardType::SCT_CL_MIFARE_4K);
  }

  static constexpr int FirstTestBlock = 124;
  static constexpr int LastTestBlock = 243;

  // The Mifare set-up; the test blocks are also read, and written but for their trailers.
  void InitWorkSpace(int index, TSmartCardWorkSpace &area) override;

protected:
  TCardLayoutDef KindLayout() const override { return VZugMFHardwareTestLayout(); }
};

// The classes to register, in order: the memory kinds under "V-ZUG", the
// Mifare kinds under "V-ZUG MF".
std::vector<TCardClassRegistration> RegisterVZugCards();
// Unit end (traced only).
void FinalizeVZugCards();
