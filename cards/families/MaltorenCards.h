#pragma once

// The card kinds of Maltoren controllers: eight kinds on memory chips and the
// Mifare kinds, all under the key set uNordiv_Maltoren. A kind's layout is a
// field table (CardLayout.h); the family's own property classes carry the
// rules of wash-kitchen numbers, device serial numbers and the value block.
#include "cards/families/CardLayout.h"
#include "cards/model/CommonCards.h"
#include "cards/model/MifareCardProperties.h"

#include <vector>

// --- properties

// A wash-kitchen number, 1000..19999 plus the extra values of its use. The
// general-key value is taken and offered only while the card's EditEnabled is on.
class TMaltorenWashKitchenNumberCardProperty : public TWordCardProperty {
  QX_DECLARE_CLASS(TMaltorenWashKitchenNumberCardProperty, TWordCardProperty)
public:
  static constexpr uint16_t GeneralKey = 0xFFFE;

  TMaltorenWashKitchenNumberCardProperty(TCustomMemoryCard *card, int address, const TResourceString *caption,
                                         std::vector<uint16_t> extraValues, uint16_t defaultValue);

  void SetValue(uint16_t value) override;
  // "Generalschlüssel" for the general-key value.
  QString GetCellText() const override;
  QString GetHint() const override;
  QString GetValuesText() const override;

private:
  bool GeneralKeyEnabled() const;
};

// The device serial number of the memory cards: week digits 1..53 at
// (v div 100000) mod 100, and (v div 1000) mod 10 either 1 or 2.
class TMaltorenDeviceSerialNumber : public TCardinalCardProperty {
  QX_DECLARE_CLASS(TMaltorenDeviceSerialNumber, TCardinalCardProperty)
public:
  TMaltorenDeviceSerialNumber(TCustomMemoryCard *card, int address, const TResourceString *caption);

  bool IsAllowed(uint32_t value) const override;
  QString GetHint() const override;
  QString GetValuesText() const override;
};

// The device serial number on Mifare cards: type (301 or 302), year, ISO
// week and a running number, "30x YYKW zzz"; 0xFFFFFFFF is the empty number.
class TMaltorenMFDeviceSerialNumber : public TCardinalCardProperty {
  QX_DECLARE_CLASS(TMaltorenMFDeviceSerialNumber, TCardinalCardProperty)
public:
  static constexpr uint32_t Empty = 0xFFFFFFFF;

  TMaltorenMFDeviceSerialNumber(TCustomMemoryCard *card, int address, const TResourceString *caption);

  bool IsAllowed(uint32_t value) const override;
  // The decimal digits in groups of three, four and three.
  QString GetCellText() const override;
  QString GetHint() const override;
  QString GetValuesText() const override;
};

// The creation time of a hardware-test card, 0..65535 days.
class TMaltorenMFDateTimeProperty : public TMFDateTimeCardProperty {
  QX_DECLARE_CLASS(TMaltorenMFDateTimeProperty, TMFDateTimeCardProperty)
public:
  TMaltorenMFDateTimeProperty(TCustomMemoryCard *card, int address, const TResourceString *caption);
  QString GetHint() const override;
};

// A Mifare date, 0..65535 days, without a hint.
class TMaltorenMFDateProperty : public TMFDateCardProperty {
  QX_DECLARE_CLASS(TMaltorenMFDateProperty, TMFDateCardProperty)
public:
  TMaltorenMFDateProperty(TCustomMemoryCard *card, int address, const TResourceString *caption);
  QString GetHint() const override { return {}; }
};

// The balance of a Mifare value card: a value block of -50.00..650.00.
class TMaltorenMFValueCardProperty : public TMifareValueBlockCardProperty {
  QX_DECLARE_CLASS(TMaltorenMFValueCardProperty, TMifareValueBlockCardProperty)
public:
  using TMifareValueBlockCardProperty::TMifareValueBlockCardProperty;
  Currency GetMax() const override { return Currency::FromCents(65000); }
  Currency GetMin() const override { return Currency::FromCents(-5000); }
};

// Duration (member 0), amount (1) and maximum duration (2) of a load:
// valid when duration is not 0, amount x maximum / duration is at most 999
// or exactly 65535 (all unset), and the maximum is not below the duration.
class TMaltorenAmountDurationCPR : public TMemoryCardPropertyRelation {
  QX_DECLARE_CLASS(TMaltorenAmountDurationCPR, TMemoryCardPropertyRelation)
public:
  TMaltorenAmountDurationCPR() { SetMemberCount(3); }
  bool IsValid() const override;
  // The verdict for plain values.
  static bool IsValid(uint16_t duration, uint16_t amount, uint16_t maximum);
};

// --- kinds

// The fields that a card's layouts made.
class TMaltorenLayoutFields {
public:
  // The field at a (relative) address; null when there is none.
  TCustomMemoryCardProperty *FieldAt(int address) const { return m_Layout.At(address); }
  template <class P>
  P *FieldAs(int address) const {
    return dynamic_cast<P *>(FieldAt(address));
  }
  // In table order, the header extension first.
  const std::vector<TCardLayout::TEntry> &LayoutFields() const { return m_Layout.Entries(); }

protected:
  TCardLayout m_Layout;
};

// --- memory kinds

// The base of the memory kinds: the header with the backups of card type and
// user, then the kind's own layout.
class TMaltorenCard : public TCustomNordivCard, public TMaltorenLayoutFields {
  QX_DECLARE_CLASS(TMaltorenCard, TCustomNordivCard)
public:
  using TCustomNordivCard::TCustomNordivCard;

  static TQXCardUser CardUser() { return TQXCardUser::uNordiv_Maltoren; }

  void CreateProperties() override;

  static TCardLayoutDef HeaderLayout();

protected:
  virtual TCardLayoutDef KindLayout() const { return {}; }
};

class TMaltorenValueCard : public TMaltorenCard {
  QX_DECLARE_NORDIVCARD(TMaltorenValueCard, TMaltorenCard)
public:
  using TMaltorenCard::TMaltorenCard;
  static QString GetCardName();
  static TQXCardType CardType() { return TQXCardType::qxValueCard; }
  static TCardLayoutDef Layout();

  TWordCardProperty *LoadCountProperty() const { return FieldAs<TWordCardProperty>(10); }
  TMaltorenWashKitchenNumberCardProperty *WashKitchenNumberProperty() const {
    return FieldAs<TMaltorenWashKitchenNumberCardProperty>(12);
  }
  // The balance; writing it writes its five copies.
  TCurrencyCardProperty *CardValue1Property() const { return FieldAs<TCurrencyCardProperty>(14); }
  TWordCardProperty *DebitValueProperty() const { return FieldAs<TWordCardProperty>(26); }

protected:
  TCardLayoutDef KindLayout() const override { return Layout(); }
};

// The parameter card: device data and the P-parameters of two loads.
class TMaltorenParameterCard : public TMaltorenCard {
  QX_DECLARE_NORDIVCARD(TMaltorenParameterCard, TMaltorenCard)
public:
  using TMaltorenCard::TMaltorenCard;
  static QString GetCardName();
  static TQXCardType CardType() { return TQXCardType::qxParameterCard; }
  static TCardLayoutDef Layout();

  // Every field that is not valid takes its default; a load whose
  // parameters still break their relation is reported to the operator.
  void ValidateProperties() override;

protected:
  TCardLayoutDef KindLayout() const override { return Layout(); }
};

// The service-test-program card: a header area, a data area that follows
// the pointer word at 126 (18 bytes per service block) and a reserve area up
// to the end of the memory. The extents are computed afresh on every request
// and clipped to the chip's memory.
class TMaltorenServiceCard2 : public TMaltorenCard {
  QX_DECLARE_NORDIVCARD(TMaltorenServiceCard2, TMaltorenCard)
public:
  using TMaltorenCard::TMaltorenCard;
  static QString GetCardName();
  static TQXCardType CardType() { return TQXCardType::qxServiceCard2; }
  static TCardLayoutDef Layout();

  static constexpr int PointerAddress = 126;
  static constexpr uint16_t NewCardPointer = 64;

  struct TExtent {
    int Start;
    int Length;
  };
  // Area 0 "Karten-Header", 1 "Daten", 2 "Reserve" for a pointer on a chip
  // of `memorySize` bytes; every extent lies inside the memory.
  static TExtent AreaExtent(int index, uint16_t pointer, int memorySize);
  // The pointer word; 64 while the image does not hold it.
  uint16_t DataPointer() const;

  int GetWorkSpaceCount() const override { return 3; }
  // Also brings the area's extent up to the pointer.
  TSmartCardWorkSpace *GetWorkSpace(int index) override;
  // Names the area and gives it its erase byte and extent; writes nothing,
  // so a pointer read from the card stays.
  void InitWorkSpace(int index, TSmartCardWorkSpace &area) override;
  int WorkSpaceOfAddress(int address) const override;
  QByteArray GetWorkSpaceData(int index) const override;
  void SetWorkSpaceData(int index, const QByteArray &data) override;

protected:
  TCardLayoutDef KindLayout() const override { return Layout(); }
  // A new card object starts with the pointer 64.
  void Init() override;

private:
  TExtent Extent(int index) const { return AreaExtent(index, DataPointer(), MemorySize()); }
};

TCardLayoutDef MaltorenVorlanLayout();
TCardLayoutDef MaltorenAdminLayout();
TCardLayoutDef MaltorenCashInitLayout();

#define QX_MALTOREN_KIND(cls, type, layout)                                                                 \
  class cls : public TMaltorenCard {                                                                        \
    QX_DECLARE_NORDIVCARD(cls, TMaltorenCard)                                                               \
  public:                                                                                                   \
    using TMaltorenCard::TMaltorenCard;                                                                     \
    static QString GetCardName();                                                                           \
    static TQXCardType CardType() { return TQXCardType::type; }                                             \
                                                                                                            \
  protected:                                                                                                \
    TCardLayoutDef KindLayout() const override { return layout; }                                           \
  };

QX_MALTOREN_KIND(TMaltorenVorlanCard, qxVorlanCard, MaltorenVorlanLayout())
QX_MALTOREN_KIND(TMaltorenAdminCard, qxAdminCard, MaltorenAdminLayout())
QX_MALTOREN_KIND(TMaltorenCashInitCard, qxAdminCard11, MaltorenCashInitLayout())
QX_MALTOREN_KIND(TMaltorenCounterCard, qxCounterCard, TCardLayoutDef{})
QX_MALTOREN_KIND(TMaltorenServiceCard, qxServiceCard, TCardLayoutDef{})
#undef QX_MALTOREN_KIND

// --- Mifare kinds

// The base of the Mifare kinds: the Mifare header, then the kind's layout.
class TMaltorenMFCard : public TCustomNordivMFCard, public TMaltorenLayoutFields {
  QX_DECLARE_CLASS(TMaltorenMFCard, TCustomNordivMFCard)
public:
  using TCustomNordivMFCard::TCustomNordivMFCard;

  static TQXCardUser CardUser() { return TQXCardUser::uNordiv_Maltoren; }
  static TMifareKeyRoutine KeyAlgorithm() { return MifareKeyRoutine(TQXCardUser::uNordiv_Maltoren); }

  void CreateProperties() override;

protected:
  virtual TCardLayoutDef KindLayout() const { return {}; }
  // The blank of a kind: its chip and description; the article numbers and
  // the print layout stay those of the base.
  void FillCardData(TNordivCardData &data, TSmartCardType chip, const QString &description) const;
};

// A Mifare kind of one chip type.
#define QX_MALTOREN_MF_KIND_BODY(cls, parent, type, chip)                                                   \
  QX_DECLARE_NORDIVCARD(cls, parent)                                                                        \
public:                                                                                                     \
  using parent::parent;                                                                                     \
  static QString GetCardName();                                                                             \
  static QString BlankDescription();                                                                        \
  static TSmartCardTypes DefaultSmartCardTypes() { return SupportedSmartCardTypes(); }                      \
  static TSmartCardTypes SupportedSmartCardTypes() { return {TSmartCardType::chip}; }                       \
  static TQXCardType CardType() { return TQXCardType::type; }                                               \
  void GetCardData(TNordivCardData &data) const override {                                                  \
    FillCardData(data, TSmartCardType::chip, BlankDescription());                                           \
  }

// The Mifare value card; its balance is "Kartenguthaben".
class TMaltorenMFValueCard : public TMaltorenMFCard {
  QX_MALTOREN_MF_KIND_BODY(TMaltorenMFValueCard, TMaltorenMFCard, qxValueCard, SCT_CL_MIFARE_1K)
public:
  static TCardLayoutDef Layout();

  TMaltorenWashKitchenNumberCardProperty *WashKitchenNumberProperty() const {
    return FieldAs<TMaltorenWashKitchenNumberCardProperty>(80);
  }
  // The balance; writing it writes its backup block.
  TMaltorenMFValueCardProperty *CardValueProperty() const { return FieldAs<TMaltorenMFValueCardProperty>(96); }

protected:
  TCardLayoutDef KindLayout() const override { return Layout(); }
};

// The value-card variants of other blanks; their name is their blank's description.
#define QX_MALTOREN_MF_VALUE_VARIANT(cls, chip)                                                             \
  class cls : public TMaltorenMFValueCard {                                                                 \
    QX_MALTOREN_MF_KIND_BODY(cls, TMaltorenMFValueCard, qxValueCard, chip)                                  \
  };

QX_MALTOREN_MF_VALUE_VARIANT(TMaltorenMFValueCardID, SCT_CL_MIFARE_1K)
QX_MALTOREN_MF_VALUE_VARIANT(TMaltorenMFValueCardCustom11, SCT_CL_MIFARE_4K)
QX_MALTOREN_MF_VALUE_VARIANT(TMaltorenMFValueCardCustom12, SCT_CL_MIFARE_1K)
#undef QX_MALTOREN_MF_VALUE_VARIANT

TCardLayoutDef MaltorenMFVorlanLayout();
TCardLayoutDef MaltorenMFAdminLayout();

#define QX_MALTOREN_MF_KIND(cls, type, chip, layout)                                                        \
  class cls : public TMaltorenMFCard {                                                                      \
    QX_MALTOREN_MF_KIND_BODY(cls, TMaltorenMFCard, type, chip)                                              \
  protected:                                                                                                \
    TCardLayoutDef KindLayout() const override { return layout; }                                           \
  };

QX_MALTOREN_MF_KIND(TMaltorenMFVorlanCard, qxVorlanCard, SCT_CL_MIFARE_1K, MaltorenMFVorlanLayout())
QX_MALTOREN_MF_KIND(TMaltorenMFCounterCard, qxCounterCard, SCT_CL_MIFARE_1K, TCardLayoutDef{})
QX_MALTOREN_MF_KIND(TMaltorenMFServiceCard, qxServiceCard, SCT_CL_MIFARE_1K, TCardLayoutDef{})
QX_MALTOREN_MF_KIND(TMaltorenMFAdminCard, qxAdminCard, SCT_CL_MIFARE_1K, MaltorenMFAdminLayout())
QX_MALTOREN_MF_KIND(TMaltorenMFGlobalAdminCard, qxAdminCard99, SCT_CL_MIFARE_1K, TCardLayoutDef{})
#undef QX_MALTOREN_MF_KIND

// The hardware-test card: its data in sectors 31..39 is read and written
// with the header blocks.
class TMaltorenMFHardwareTestCard : public TMaltorenMFCard {
  QX_MALTOREN_MF_KIND_BODY(TMaltorenMFHardwareTestCard, TMaltorenMFCard, qxServiceCard2, SCT_CL_MIFARE_4K)
public:
  static TCardLayoutDef Layout();
  static constexpr int FirstDataBlock = 124; // sector 31, block 0
  static constexpr int LastDataBlock = 243;  // sector 39, block 3

  // Also selects the blocks of the data for reading and writing (trailers excepted).
  TSmartCardWorkSpace *GetWorkSpace(int index) override;

protected:
  TCardLayoutDef KindLayout() const override { return Layout(); }
};

// The classes to register, in order: the memory kinds under "Maltoren", then
// the Mifare kinds under "Maltoren MF".
std::vector<TCardClassRegistration> RegisterMaltorenCards();
// Unit end (traced only).
void FinalizeMaltorenCards();
