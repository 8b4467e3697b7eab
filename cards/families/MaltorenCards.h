#pragma once

// The card kinds of Maltoren controllers: eight kinds on memory chips and the
// Mifare kinds, all under the key set uNordiv_Maltoren. A kind's layout is a
// field table (CardLayout.h); the family's own property classes carry the
// rules of wash-kitchen numbers, device serial numbers and the value block.
#include "cards/families/CardLayout.h"
#include "cards/families/PointerAreaCard.h"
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

// --- memory kinds

// The base of the memory kinds: the header with the backups of card type and
// user, then the kind's own layout.
class TMaltorenCard : public TCustomNordivCard, public TCardLayoutFields {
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
class TMaltorenServiceCard2 : public TPointerAreaCard<TMaltorenCard> {
  QX_DECLARE_NORDIVCARD(TMaltorenServiceCard2, TMaltorenCard)
public:
  using TPointerAreaCard::TPointerAreaCard;
  static QString GetCardName();
  static TQXCardType CardType() { return TQXCardType::qxServiceCard2; }
  static TCardLayoutDef Layout();

  static constexpr uint16_t NewCardPointer = 64;

  // Area 0 "Karten-Header", 1 "Daten", 2 "Reserve" for a pointer on a chip
  // of `memorySize` bytes; every extent lies inside the memory.
  static TExtent AreaExtent(int index, uint16_t pointer, int memorySize);

  int GetWorkSpaceCount() const override { return 3; }
  // Also keeps the header area readable and writable.
  TSmartCardWorkSpace *GetWorkSpace(int index) override;

protected:
  TCardLayoutDef KindLayout() const override { return Layout(); }
  TExtent ExtentFor(int index, uint16_t pointer, int memorySize) const override {
    return AreaExtent(index, pointer, memorySize);
  }
  uint16_t InitialPointer() const override { return NewCardPointer; }
};

TCardLayoutDef MaltorenVorlanLayout();
TCardLayoutDef MaltorenAdminLayout();
TCardLayoutDef MaltorenCashInitLayout();

#define QX_MALTOREN_KIND(cls, type, layout)                                                                  \
  class cls : public TMaltorenCard {                                                                         \
    QX_DECLARE_NORDIVCARD(cls, TMaltorenCard)                                                                \
  public:                                                                                                    \
    using TMaltorenCard::TMaltorenCard;                                                                      \
    static QString GetCardName();                                                                            \
    static TQXCardType CardType() { return TQXCardType::type; }                                              \
                                                                                                             \
  protected:                                                                                                 \
    TCardLayoutDef KindLayout() const override { return layout; }                                            \
  };

QX_MALTOREN_KIND(TMaltorenVorlanCard, qxVorlanCard, MaltorenVorlanLayout())
QX_MALTOREN_KIND(TMaltorenAdminCard, qxAdminCard, MaltorenAdminLayout())
QX_MALTOREN_KIND(TMaltorenCashInitCard, qxAdminCard11, MaltorenCashInitLayout())
QX_MALTOREN_KIND(TMaltorenCounterCard, qxCounterCard, TCardLayoutDef{})
QX_MALTOREN_KIND(TMaltorenServiceCard, qxServiceCard, TCardLayoutDef{})
#undef QX_MALTOREN_KIND

// --- Mifare kinds

// The base of the Mifare kinds: the Mifare header, then the kind's layout.
class TMaltorenMFCard : public TCustomNordivMFCard, public TCardLayoutFields {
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
#define QX_MALTOREN_MF_KIND_BODY(cls, parent, type, chip)                                                    \
  QX_DECLARE_NORDIVCARD(cls, parent)                                                                         \
public:                                                                                                      \
  using parent::parent;                                                                                      \
  static QString GetCardName();                                                                              \
  static QString BlankDescription();                                                                         \
  static TSmartCardTypes DefaultSmartCardTypes() {                                                           \
    return SupportedSmartCardTypes();                                                                        \
  }                                                                                                          \
  static TSmartCardTypes SupportedSmartCardTypes() {                                                         \
    return {TSmartCardType::chip};                                                                           \
  }                                                                                                          \
  static TQXCardType CardType() {                                                                            \
    return TQXCardType::type;                                                                                \
  }                                                                                                          \
  void GetCardData(TNordivCardData &data) const override {                                                   \
    FillCardData(data, TSmartCardType::chip, BlankDescription());                                            \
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
  TMaltorenMFValueCardProperty *CardValueProperty() const {
    return FieldAs<TMaltorenMFValueCardProperty>(96);
  }

protected:
  TCardLayoutDef KindLayout() const override { return Layout(); }
};

// The value-card variants of other blanks; their name is their blank's description.
#define QX_MALTOREN_MF_VALUE_VARIANT(cls, chip)                                                              \
  class cls : public TMaltorenMFValueCard {                                                                  \
    QX_MALTOREN_MF_KIND_BODY(cls, TMaltorenMFValueCard, qxValueCard, chip)                                   \
  };

QX_MALTOREN_MF_VALUE_VARIANT(TMaltorenMFValueCardID, SCT_CL_MIFARE_1K)
QX_MALTOREN_MF_VALUE_VARIANT(TMaltorenMFValueCardCustom11, SCT_CL_MIFARE_4K)
QX_MALTOREN_MF_VALUE_VARIANT(TMaltorenMFValueCardCustom12, SCT_CL_MIFARE_1K)
#undef QX_MALTOREN_MF_VALUE_VARIANT

TCardLayoutDef MaltorenMFVorlanLayout();
TCardLayoutDef MaltorenMFAdminLayout();

#define QX_MALTOREN_MF_KIND(cls, type, chip, layout)                                                         \
  class cls : public TMaltorenMFCard {                                                                       \
    QX_MALTOREN_MF_KIND_BODY(cls, TMaltorenMFCard, type, chip)                                               \
  protected:                                                                                                 \
    TCardLayoutDef KindLayout() const override { return layout; }                                            \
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

// --- Mifare parameter card

class TMaltorenMFParameterDirectory;

// A parameter of the word table: an ID word, then its value word; its place
// follows from the parameters listed before it.
class TMaltorenMFWordParameter : public TWordCardProperty {
  QX_DECLARE_CLASS(TMaltorenMFWordParameter, TWordCardProperty)
public:
  TMaltorenMFWordParameter(TCustomMemoryCard *card, TMaltorenMFParameterDirectory *directory, uint16_t id,
                           const TResourceString *caption, uint16_t defaultValue, uint16_t min, uint16_t max);
  uint16_t Id() const { return m_Id; }
  // The value word's address.
  int EffectiveAddress() const override;

private:
  TMaltorenMFParameterDirectory *m_Directory;
  uint16_t m_Id;
};

// Two entries with consecutive IDs: the high word, then the low word.
class TMaltorenMFDWordParameter : public TCardinalCardProperty {
  QX_DECLARE_CLASS(TMaltorenMFDWordParameter, TCardinalCardProperty)
public:
  TMaltorenMFDWordParameter(TCustomMemoryCard *card, TMaltorenMFParameterDirectory *directory, uint16_t id,
                            const TResourceString *caption, uint32_t defaultValue, uint32_t min,
                            uint32_t max);
  uint16_t Id() const { return m_Id; }
  // The high word's address; the low word lies 4 bytes further.
  int EffectiveAddress() const override;
  uint32_t GetValue() const override;
  void SetValue(uint32_t value) override;

private:
  TMaltorenMFParameterDirectory *m_Directory;
  uint16_t m_Id;
};

// A time of day in the word table: the hour in the high byte, the minute in the low byte.
class TMaltorenMFTimeParameter : public TAbstractTimeCardProperty {
  QX_DECLARE_CLASS(TMaltorenMFTimeParameter, TAbstractTimeCardProperty)
public:
  TMaltorenMFTimeParameter(TCustomMemoryCard *card, TMaltorenMFParameterDirectory *directory, uint16_t id,
                           const TResourceString *caption, TDateTime defaultValue);
  uint16_t Id() const { return m_Id; }
  int EffectiveAddress() const override;
  int GetSize() const override { return 2; }
  // Also false for a word whose hour is above 23 or whose minute is above 59.
  bool IsValid() const override;
  TDateTime GetValue() const override;
  // Rounded to the minute.
  void SetValue(TDateTime value) override;

  static TDateTime FromWord(uint16_t word);
  static uint16_t ToWord(TDateTime value);

private:
  TMaltorenMFParameterDirectory *m_Directory;
  uint16_t m_Id;
};

// A counted text: its length byte, then at most field size - 1 characters.
class TMaltorenMFStringParameter : public TStringCardProperty {
  QX_DECLARE_CLASS(TMaltorenMFStringParameter, TStringCardProperty)
public:
  TMaltorenMFStringParameter(TCustomMemoryCard *card, TMaltorenMFParameterDirectory *directory, uint16_t id,
                             const TResourceString *caption, int fieldSize, const QString &defaultValue);
  uint16_t Id() const { return m_Id; }
  int EffectiveAddress() const override;
  // A length byte beyond the field reads as the whole field.
  QString GetValue() const override;
  // A longer text is cut to field size - 1 characters.
  void SetValue(const QString &value) override;
  QString GetValuesText() const override;

private:
  TMaltorenMFParameterDirectory *m_Directory;
  uint16_t m_Id;
};

// The size of the directory in data blocks; read-only, set by the directory.
class TMaltorenMFParameterDirectoryIndexCount : public TByteCardProperty {
  QX_DECLARE_CLASS(TMaltorenMFParameterDirectoryIndexCount, TByteCardProperty)
public:
  TMaltorenMFParameterDirectoryIndexCount(TCustomMemoryCard *card, int address,
                                          const TResourceString *caption,
                                          TMaltorenMFParameterDirectory *directory);
  // Brings the directory up to date.
  void SetDefault() override;

private:
  TMaltorenMFParameterDirectory *m_Directory;
};

// The directory index in sectors 2..30 and the lists of the parameters it
// describes, in creation order. It cannot be edited; it follows the lists.
class TMaltorenMFParameterDirectory : public TCustomMemoryCardProperty {
  QX_DECLARE_CLASS(TMaltorenMFParameterDirectory, TCustomMemoryCardProperty)
public:
  static constexpr int Address = 128;  // sector 2, block 0
  static constexpr int FirstBlock = 8; // the blocks of the index area
  static constexpr int LastBlock = 56;
  static constexpr int WordTableStart = 2560; // sector 34, block 0
  static constexpr int MaxIndexCount = 87;

  explicit TMaltorenMFParameterDirectory(TCustomMemoryCard *card);

  // The version and size bytes; the directory keeps their pointers.
  void SetBytes(TByteCardProperty *version, TMaltorenMFParameterDirectoryIndexCount *indexCount);
  TByteCardProperty *ParameterVersion() const { return m_Version; }
  TMaltorenMFParameterDirectoryIndexCount *IndexCount() const { return m_IndexCount; }

  // Each appends a parameter not yet listed, then updates the directory.
  void AddWordParameter(TCustomMemoryCardProperty *parameter) { AddEntry(parameter, 4); }
  void AddDWordParameter(TCustomMemoryCardProperty *parameter) { AddEntry(parameter, 8); }
  void AddTimeParameter(TCustomMemoryCardProperty *parameter) { AddEntry(parameter, 4); }
  void AddStringParameter(TMaltorenMFStringParameter *parameter);

  // A listed parameter's value address; -1 for one not listed.
  int WordAddress(const TCustomMemoryCardProperty *parameter) const;
  int DWordAddress(const TCustomMemoryCardProperty *parameter) const { return WordAddress(parameter); }
  int TimeAddress(const TCustomMemoryCardProperty *parameter) const { return WordAddress(parameter); }
  int StringAddress(const TMaltorenMFStringParameter *parameter) const;

  // The index entries, 16 bytes each, in order: the six parameter blocks, the
  // word table (when not empty), one per text, the end.
  QByteArray IndexEntries() const;
  // Sets the size byte and writes the index over the directory area.
  void UpdateDirectory();

  QString GetCaption() const override;
  QString GetHint() const override { return {}; }
  QString GetText() const override { return {}; }
  QString GetValuesText() const override { return {}; }
  int GetSize() const override;
  bool GetReadOnly() const override { return true; }
  bool IsValid() const override { return true; }
  // The index entries.
  QByteArray GetData() const override;
  void SetData(const QByteArray &) override {}
  void SetDefault() override {}
  void SetText(const QString &) override {}
  void Increment() override {}
  void Decrement() override {}

private:
  struct TWordEntry {
    TCustomMemoryCardProperty *Parameter;
    int Size; // 4 per entry, 8 for a double word
  };
  void AddEntry(TCustomMemoryCardProperty *parameter, int size);

  TByteCardProperty *m_Version = nullptr;
  TMaltorenMFParameterDirectoryIndexCount *m_IndexCount = nullptr;
  std::vector<TWordEntry> m_Words;
  std::vector<TMaltorenMFStringParameter *> m_Strings;
};

// An area of the parameter card: a block with two keys.
class TMifareParameterCardWorkSpace : public TMifareWorkSpace {
  QX_DECLARE_CLASS(TMifareParameterCardWorkSpace, TMifareWorkSpace)
public:
  using TMifareWorkSpace::TMifareWorkSpace;
  int GetKeyCount() const override { return 2; }
};

// The parameter card of the newer controllers: restrictions (sector 31), the
// factory and working parameter sets (32, 33), the word table and the texts
// from sector 34 on, and their directory in sectors 2..30.
class TMaltorenMFParameterCard : public TMaltorenMFCard {
  QX_DECLARE_NORDIVCARD(TMaltorenMFParameterCard, TMaltorenMFCard)
public:
  using TMaltorenMFCard::TMaltorenMFCard;
  static QString GetCardName();
  static QString BlankDescription();
  static TSmartCardTypes DefaultSmartCardTypes() { return SupportedSmartCardTypes(); }
  static TSmartCardTypes SupportedSmartCardTypes() { return {TSmartCardType::SCT_CL_MIFARE_4K}; }
  static TQXCardType CardType() { return TQXCardType::qxParameterCard; }
  // The blank, with the final flag set.
  void GetCardData(TNordivCardData &data) const override;

  // Also selects the parameter sectors and the directory; the directory's
  // blocks are marked modified on every request, so every write writes them.
  TSmartCardWorkSpace *GetWorkSpace(int index) override;
  TSmartCardWorkSpaceClass WorkSpaceClass() const override;
  // The directory's blocks give their part of the index.
  QByteArray GetWorkSpaceData(int index) const override;
  void CreateProperties() override;

  TMaltorenMFParameterDirectory *Directory() const { return m_Directory; }
  TMaltorenMFParameterDirectoryIndexCount *GetDirectorySize() const { return m_Directory->IndexCount(); }
  TByteCardProperty *GetParameterVersion() const { return m_Directory->ParameterVersion(); }
  // The identified parameters in creation order.
  const std::vector<TCustomMemoryCardProperty *> &Parameters() const { return m_Parameters; }

private:
  TMaltorenMFParameterDirectory *m_Directory = nullptr;
  std::vector<TCustomMemoryCardProperty *> m_Parameters;
};

// The classes to register, in order: the memory kinds under "Maltoren", then
// the Mifare kinds under "Maltoren MF".
std::vector<TCardClassRegistration> RegisterMaltorenCards();
// Unit end (traced only).
void FinalizeMaltorenCards();
