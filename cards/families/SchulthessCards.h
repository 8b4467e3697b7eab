#pragma once

// The memory and Mifare card kinds of Schulthess laundry machines and the
// kinds of the Talvero key set that reuse the memory layouts. What
// distinguishes a kind is its layout, kept as a field table (CardLayout.h).
#include "cards/families/CardLayout.h"
#include "cards/families/PointerAreaCard.h"
#include "cards/model/CommonCards.h"
#include "cards/model/MifareCardProperties.h"

#include <array>
#include <utility>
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
class TSchulthessCard : public TCustomNordivCard, public TCardLayoutFields {
  QX_DECLARE_CLASS(TSchulthessCard, TCustomNordivCard)
public:
  using TCustomNordivCard::TCustomNordivCard;

  static TQXCardUser CardUser() { return TQXCardUser::uSchulthess; }

  void CreateProperties() override;

  // The table of the memory header's extension.
  static TCardLayoutDef HeaderLayout();

protected:
  // The kind's own fields; none for the kinds of the header alone.
  virtual TCardLayoutDef KindLayout() const { return {}; }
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
#define QX_SCHULTHESS_KIND(cls, type, layout)                                                                \
  class cls : public TSchulthessCard {                                                                       \
    QX_DECLARE_NORDIVCARD(cls, TSchulthessCard)                                                              \
  public:                                                                                                    \
    using TSchulthessCard::TSchulthessCard;                                                                  \
    static QString GetCardName();                                                                            \
    static TQXCardType CardType() { return TQXCardType::type; }                                              \
                                                                                                             \
  protected:                                                                                                 \
    TCardLayoutDef KindLayout() const override { return layout; }                                            \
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
class TSchulthessCollectorCard : public TPointerAreaCard<TSchulthessCard> {
  QX_DECLARE_NORDIVCARD(TSchulthessCollectorCard, TSchulthessCard)
public:
  using TPointerAreaCard::TPointerAreaCard;
  static QString GetCardName();
  static TQXCardType CardType() { return TQXCardType::qxCollectorCard; }
  static TCardLayoutDef Layout();

  static constexpr uint16_t NewCardPointer = 255;

  // Area 0 "Karten-Header", 1 "Daten", 2 "Reserve" for a pointer on a chip
  // of `memorySize` bytes; every extent lies inside the memory.
  static TExtent AreaExtent(int index, uint16_t pointer, int memorySize);

  int GetWorkSpaceCount() const override { return 3; }

protected:
  TCardLayoutDef KindLayout() const override { return Layout(); }
  TExtent ExtentFor(int index, uint16_t pointer, int memorySize) const override {
    return AreaExtent(index, pointer, memorySize);
  }
  uint16_t InitialPointer() const override { return NewCardPointer; }
};

// The Talvero kinds: a Schulthess kind under the key set uTalvero.
#define QX_TALVERO_KIND(cls, parent)                                                                         \
  class cls : public parent {                                                                                \
    QX_DECLARE_NORDIVCARD(cls, parent)                                                                       \
  public:                                                                                                    \
    using parent::parent;                                                                                    \
    static QString GetCardName();                                                                            \
    static TQXCardUser CardUser() { return TQXCardUser::uTalvero; }                                          \
  };

QX_TALVERO_KIND(TTalveroValueCard, TSchulthessValueCard)
QX_TALVERO_KIND(TTalveroVorlanCard, TSchulthessVorlanCard)
QX_TALVERO_KIND(TTalveroParameterCard, TSchulthessParameterCard)
QX_TALVERO_KIND(TTalveroAdminCard, TSchulthessAdminCard)
QX_TALVERO_KIND(TTalveroCashInitCard, TSchulthessCashInitCard)
QX_TALVERO_KIND(TTalveroCounterCard, TSchulthessCounterCard)
QX_TALVERO_KIND(TTalveroServiceCard, TSchulthessServiceCard)
#undef QX_TALVERO_KIND

// --- Mifare kinds

// A wash-kitchen number: 1000..19999 and the caller's extra values.
class TSchulthessWashKitchenNumberCardProperty : public TWordCardProperty {
  QX_DECLARE_CLASS(TSchulthessWashKitchenNumberCardProperty, TWordCardProperty)
public:
  TSchulthessWashKitchenNumberCardProperty(TCustomMemoryCard *card, int address,
                                           const TResourceString *caption, std::vector<uint16_t> extraValues,
                                           uint16_t defaultValue);
  QString GetHint() const override;
};

// Mifare dates limited to day 0 .. day 65535, default day 0.
class TSchulthessMFDateProperty : public TMFDateCardProperty {
  QX_DECLARE_CLASS(TSchulthessMFDateProperty, TMFDateCardProperty)
public:
  TSchulthessMFDateProperty(TCustomMemoryCard *card, int address, const TResourceString *caption);
  QString GetHint() const override;
};

class TSchulthessMFDateTimeProperty : public TMFDateTimeCardProperty {
  QX_DECLARE_CLASS(TSchulthessMFDateTimeProperty, TMFDateTimeCardProperty)
public:
  TSchulthessMFDateTimeProperty(TCustomMemoryCard *card, int address, const TResourceString *caption);
  QString GetHint() const override;
};

// A device serial number: 1000..19999, or 0xFFFFFFFF; default 1000.
class TSchulthessMFDeviceSerialNumber : public TCardinalCardProperty {
  QX_DECLARE_CLASS(TSchulthessMFDeviceSerialNumber, TCardinalCardProperty)
public:
  TSchulthessMFDeviceSerialNumber(TCustomMemoryCard *card, int address, const TResourceString *caption);
  QString GetHint() const override;
};

// The balance of a Mifare value card: a value block of 0.00 .. 650.00.
class TSchulthessMFValueCardProperty : public TMifareValueBlockCardProperty {
  QX_DECLARE_CLASS(TSchulthessMFValueCardProperty, TMifareValueBlockCardProperty)
public:
  using TMifareValueBlockCardProperty::TMifareValueBlockCardProperty;
  Currency GetMax() const override;
  Currency GetMin() const override;
  QString GetHint() const override;
};

// The operation time of the machine-information block: 32 bits, little-endian
// on Mifare, two words with the high word first on other chips.
class TSchulthessMIOperationTime : public TCardinalCardProperty {
  QX_DECLARE_CLASS(TSchulthessMIOperationTime, TCardinalCardProperty)
public:
  using TCardinalCardProperty::TCardinalCardProperty;
  uint32_t GetValue() const override;
  void SetValue(uint32_t value) override;
};

// The text fields of the machine-information block: raw bytes, shown by the
// field's own rule (TextOf).
class TSchulthessMIStringProperty : public TStringCardProperty {
  QX_DECLARE_CLASS(TSchulthessMIStringProperty, TStringCardProperty)
public:
  using TStringCardProperty::TStringCardProperty;
  QByteArray RawBytes() const;
  QString GetText() const override { return TextOf(RawBytes()); }

protected:
  virtual QString TextOf(const QByteArray &bytes) const { return QString::fromLatin1(bytes); }
};

#define QX_SCHULTHESS_MI_FIELD(cls)                                                                          \
  class cls : public TSchulthessMIStringProperty {                                                           \
    QX_DECLARE_CLASS(cls, TSchulthessMIStringProperty)                                                       \
  public:                                                                                                    \
    using TSchulthessMIStringProperty::TSchulthessMIStringProperty;                                          \
    static QString Text(const QByteArray &bytes);                                                            \
                                                                                                             \
  protected:                                                                                                 \
    QString TextOf(const QByteArray &bytes) const override { return Text(bytes); }                           \
  };

QX_SCHULTHESS_MI_FIELD(TSchulthessMISoftwareNo)
QX_SCHULTHESS_MI_FIELD(TSchulthessMISoftwareRevision)
QX_SCHULTHESS_MI_FIELD(TSchulthessMISoftwareDate)
QX_SCHULTHESS_MI_FIELD(TSchulthessMISerialNo)
QX_SCHULTHESS_MI_FIELD(TSchulthessMIProductionDate)
QX_SCHULTHESS_MI_FIELD(TSchulthessMIIncrementalNo)
QX_SCHULTHESS_MI_FIELD(TSchulthessMILastService)
QX_SCHULTHESS_MI_FIELD(TSchulthessMITechnician)
QX_SCHULTHESS_MI_FIELD(TSchulthessMITime)
#undef QX_SCHULTHESS_MI_FIELD

// Numbers of a list entry: the caption ("%d. Zähler") gets Index + 1.
template <class Base> class TIndexedCardProperty : public Base {
public:
  template <class... Args>
  TIndexedCardProperty(int index, Args &&...args) : Base(std::forward<Args>(args)...), m_Index(index) {}
  int Index() const { return m_Index; }
  QString GetCaption() const override;

private:
  int m_Index;
};

class TIndexedByteCardProperty : public TIndexedCardProperty<TByteCardProperty> {
  QX_DECLARE_CLASS(TIndexedByteCardProperty, TByteCardProperty)
public:
  using TIndexedCardProperty::TIndexedCardProperty;
};

class TIndexedWordCardProperty : public TIndexedCardProperty<TWordCardProperty> {
  QX_DECLARE_CLASS(TIndexedWordCardProperty, TWordCardProperty)
public:
  using TIndexedCardProperty::TIndexedCardProperty;
};

// Eight bytes: low byte first on Mifare, most significant byte first elsewhere.
class TIndexedUInt64CardProperty : public TIndexedCardProperty<TUInt64CardProperty> {
  QX_DECLARE_CLASS(TIndexedUInt64CardProperty, TUInt64CardProperty)
public:
  using TIndexedCardProperty::TIndexedCardProperty;
  int64_t GetValue() const override;
  void SetValue(int64_t value) override;
};

// A price in one byte of tenths: 0.0 .. 25.5; the erased byte 0xFF (25.5)
// is the default and an extra value.
class TIndexedCurrencyCardProperty : public TIndexedCardProperty<TCurrencyCardProperty> {
  QX_DECLARE_CLASS(TIndexedCurrencyCardProperty, TCurrencyCardProperty)
public:
  TIndexedCurrencyCardProperty(int index, TCustomMemoryCard *card, int address,
                               const TResourceString *caption, bool readOnly);
  Currency GetValue() const override;
  // The value times 10, further decimals cut off.
  void SetValue(Currency value) override;
  int GetSize() const override { return 1; }
};

// A group of member properties at fixed offsets from a base. The group itself
// is never written or defaulted as a whole and shows "[" + class name + "]".
class TSchulthessMFContainerProperty : public TCustomMemoryCardProperty {
  QX_DECLARE_CLASS(TSchulthessMFContainerProperty, TCustomMemoryCardProperty)
public:
  TSchulthessMFContainerProperty(TCustomMemoryCard *card, int address);

  bool GetAvailable() const override { return false; }
  bool IsValid() const override { return true; }
  QString GetText() const override;
  QString GetHint() const override { return {}; }
  QString GetValuesText() const override { return {}; }
  void SetText(const QString &) override {}
  void Increment() override {}
  void Decrement() override {}
  void SetDefault() override {}
};

// The machine-information block: 256 bytes, every member read-only.
class TASPBusDParameters : public TSchulthessMFContainerProperty {
  QX_DECLARE_CLASS(TASPBusDParameters, TSchulthessMFContainerProperty)
public:
  TASPBusDParameters(TCustomMemoryCard *card, int address);
  int GetSize() const override { return 256; }
  // The member at an offset from the base; null when there is none.
  TCustomMemoryCardProperty *Member(int offset) const;

private:
  std::vector<std::pair<int, TCustomMemoryCardProperty *>> m_Members;
};

// One price: program number and temperature index (read-only), price.
class TSchulthessUITableDataItem : public TSchulthessMFContainerProperty {
  QX_DECLARE_CLASS(TSchulthessUITableDataItem, TSchulthessMFContainerProperty)
public:
  TSchulthessUITableDataItem(TCustomMemoryCard *card, int address, int index);
  int GetSize() const override { return 3; }
  void SetDefault() override;
  TIndexedByteCardProperty *ProgramNumber() const { return m_ProgramNumber; }
  TIndexedByteCardProperty *TemperatureIndex() const { return m_TemperatureIndex; }
  TIndexedCurrencyCardProperty *Price() const { return m_Price; }

private:
  TIndexedByteCardProperty *m_ProgramNumber;
  TIndexedByteCardProperty *m_TemperatureIndex;
  TIndexedCurrencyCardProperty *m_Price;
};

// The price table: 270 items of 3 bytes, five to a block, skipping byte 15
// of each block and the sector trailers.
class TSchulthessUITableData : public TSchulthessMFContainerProperty {
  QX_DECLARE_CLASS(TSchulthessUITableData, TSchulthessMFContainerProperty)
public:
  static constexpr int ItemCount = 270;
  TSchulthessUITableData(TCustomMemoryCard *card, int address);
  int GetSize() const override { return 864; }
  void SetDefault() override;
  TSchulthessUITableDataItem *Items(int index) const { return m_Items.at(size_t(index)); }

private:
  std::vector<TSchulthessUITableDataItem *> m_Items;
};

// One entry of the cash-card log, every member read-only.
class TSchulthessCashCardLogItem : public TSchulthessMFContainerProperty {
  QX_DECLARE_CLASS(TSchulthessCashCardLogItem, TSchulthessMFContainerProperty)
public:
  static constexpr int ProgramCount = 5;
  TSchulthessCashCardLogItem(TCustomMemoryCard *card, int address, int index);
  int GetSize() const override { return 16; }
  void SetDefault() override;
  TIndexedWordCardProperty *Counter() const { return m_Counter; }
  TIndexedUInt64CardProperty *CardNumber() const { return m_CardNumber; }
  TIndexedByteCardProperty *ProgramPointer() const { return m_ProgramPointer; }
  TIndexedByteCardProperty *ProgramNumber(int i) const { return m_ProgramNumbers.at(size_t(i)); }

private:
  TIndexedWordCardProperty *m_Counter;
  TIndexedUInt64CardProperty *m_CardNumber;
  TIndexedByteCardProperty *m_ProgramPointer;
  std::array<TIndexedByteCardProperty *, ProgramCount> m_ProgramNumbers;
};

// The cash-card log: 20 entries of 16 bytes, skipping the sector trailers.
class TSchulthessCashCardLog : public TSchulthessMFContainerProperty {
  QX_DECLARE_CLASS(TSchulthessCashCardLog, TSchulthessMFContainerProperty)
public:
  static constexpr int ItemCount = 20;
  TSchulthessCashCardLog(TCustomMemoryCard *card, int address);
  int GetSize() const override { return 320; }
  void SetDefault() override;
  TSchulthessCashCardLogItem *Items(int index) const { return m_Items.at(size_t(index)); }

private:
  std::vector<TSchulthessCashCardLogItem *> m_Items;
};

// The base of the Mifare kinds: the Mifare header under the Schulthess key
// set, then the kind's own layout.
class TSchulthessMFCard : public TCustomNordivMFCard, public TCardLayoutFields {
  QX_DECLARE_CLASS(TSchulthessMFCard, TCustomNordivMFCard)
public:
  using TCustomNordivMFCard::TCustomNordivMFCard;

  static TQXCardUser CardUser() { return TQXCardUser::uSchulthess; }
  static TMifareKeyRoutine KeyAlgorithm() { return MifareKeyRoutine(TQXCardUser::uSchulthess); }

  void CreateProperties() override;

protected:
  virtual TCardLayoutDef KindLayout() const { return {}; }
  // The card blank's chip and texts.
  void FillCardData(TNordivCardData &data, TSmartCardType chip) const;
};

class TSchulthessMFValueCard : public TSchulthessMFCard {
  QX_DECLARE_NORDIVCARD(TSchulthessMFValueCard, TSchulthessMFCard)
public:
  using TSchulthessMFCard::TSchulthessMFCard;
  static QString GetCardName();
  static TQXCardType CardType() { return TQXCardType::qxValueCard; }
  static TSmartCardTypes SupportedSmartCardTypes() { return {TSmartCardType::SCT_CL_MIFARE_1K}; }
  static TCardLayoutDef Layout();
  void GetCardData(TNordivCardData &data) const override;

  TSchulthessWashKitchenNumberCardProperty *WashKitchenNumberProperty() const {
    return FieldAs<TSchulthessWashKitchenNumberCardProperty>(80);
  }
  TSchulthessMFDateProperty *CreditDateProperty() const { return FieldAs<TSchulthessMFDateProperty>(92); }
  // The balance; writing it writes its backup at 128.
  TSchulthessMFValueCardProperty *CardValueProperty() const {
    return FieldAs<TSchulthessMFValueCardProperty>(96);
  }

protected:
  TCardLayoutDef KindLayout() const override { return Layout(); }
};

// A Mifare kind that differs from the others only by type, name, chip and layout.
#define QX_SCHULTHESS_MF_KIND(cls, parent, type, chip, layout)                                               \
  class cls : public parent {                                                                                \
    QX_DECLARE_NORDIVCARD(cls, parent)                                                                       \
  public:                                                                                                    \
    using parent::parent;                                                                                    \
    static QString GetCardName();                                                                            \
    static TQXCardType CardType() { return TQXCardType::type; }                                              \
    static TSmartCardTypes SupportedSmartCardTypes() { return {TSmartCardType::chip}; }                      \
    void GetCardData(TNordivCardData &data) const override;                                                  \
                                                                                                             \
  protected:                                                                                                 \
    TCardLayoutDef KindLayout() const override { return layout; }                                            \
  };

TCardLayoutDef SchulthessMFVorlanLayout();
TCardLayoutDef SchulthessMFWashKitchenLayout();
TCardLayoutDef SchulthessMFHardwareTestLayout();
TCardLayoutDef SchulthessMFDataAdminLayout();

QX_SCHULTHESS_MF_KIND(TSchulthessMFVorlanCard, TSchulthessMFCard, qxVorlanCard, SCT_CL_MIFARE_1K,
                      SchulthessMFVorlanLayout())
QX_SCHULTHESS_MF_KIND(TSchulthessMFCounterCard, TSchulthessMFCard, qxCounterCard, SCT_CL_MIFARE_1K,
                      TCardLayoutDef{})
QX_SCHULTHESS_MF_KIND(TSchulthessMFServiceCard, TSchulthessMFCard, qxServiceCard, SCT_CL_MIFARE_1K,
                      TCardLayoutDef{})
QX_SCHULTHESS_MF_KIND(TSchulthessMFAdminCard, TSchulthessMFCard, qxAdminCard, SCT_CL_MIFARE_1K,
                      SchulthessMFWashKitchenLayout())
QX_SCHULTHESS_MF_KIND(TSchulthessMFWashCard, TSchulthessMFCard, qxMultiWashCard, SCT_CL_MIFARE_4K,
                      SchulthessMFWashKitchenLayout())
#undef QX_SCHULTHESS_MF_KIND

// The hardware-test card: blocks 124..243 are also read and written.
class TSchulthessMFHardwareTestCard : public TSchulthessMFCard {
  QX_DECLARE_NORDIVCARD(TSchulthessMFHardwareTestCard, TSchulthessMFCard)
public:
  using TSchulthessMFCard::TSchulthessMFCard;
  static QString GetCardName();
  static TQXCardType CardType() { return TQXCardType::qxServiceCard2; }
  static TSmartCardTypes SupportedSmartCardTypes() { return {TSmartCardType::SCT_CL_MIFARE_4K}; }
  void GetCardData(TNordivCardData &data) const override;
  void InitWorkSpace(int index, TSmartCardWorkSpace &area) override;

protected:
  TCardLayoutDef KindLayout() const override { return SchulthessMFHardwareTestLayout(); }
};

// The data/administration card: the administration card's wash-kitchen
// number, the machine's variant bytes, the machine-information block, the
// price table and the cash-card log.
class TSchulthessMFDataAdminCard : public TSchulthessMFAdminCard {
  QX_DECLARE_NORDIVCARD(TSchulthessMFDataAdminCard, TSchulthessMFAdminCard)
public:
  static constexpr int MachineInfoAddress = 1152;
  static constexpr int PriceTableAddress = 2048;
  static constexpr int CashCardLogAddress = 3072;

  using TSchulthessMFAdminCard::TSchulthessMFAdminCard;
  static QString GetCardName();
  static TQXCardType CardType() { return TQXCardType::qxAdminCard4; }
  static TSmartCardTypes SupportedSmartCardTypes() { return {TSmartCardType::SCT_CL_MIFARE_4K}; }
  void GetCardData(TNordivCardData &data) const override;
  void InitWorkSpace(int index, TSmartCardWorkSpace &area) override;

  TASPBusDParameters *MachineInfo() const { return FieldAs<TASPBusDParameters>(MachineInfoAddress); }
  TSchulthessUITableData *PriceTable() const { return FieldAs<TSchulthessUITableData>(PriceTableAddress); }
  TSchulthessCashCardLog *CashCardLog() const { return FieldAs<TSchulthessCashCardLog>(CashCardLogAddress); }

protected:
  TCardLayoutDef KindLayout() const override { return SchulthessMFDataAdminLayout(); }
  // The program numbers 31..50 in price items 250..269.
  void Init() override;
};

// The classes to register, in order: the memory kinds under "Schulthess",
// the Mifare kinds under "Schulthess MF", then the Talvero kinds under "Talvero".
std::vector<TCardClassRegistration> RegisterSchulthessCards();
// Unit end (traced only).
void FinalizeSchulthessCards();
