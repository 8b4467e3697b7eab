#pragma once

// The multi-wash card: a 32 KB memory card with up to ten wash programs for
// Spirit washing machines and the table of their liquid-detergent settings
// (FLW table).
//
//   area 0     0..61            the card header, with copies of type (30) and user (38)
//   area 1     1920..2047       card name, clear-FLW, machine generation and FLW-function bytes
//   areas 2-11 2048 + 576 k     the program record of slot k
//   area 12    19328..24127     the FLW table: 150 records of 32 bytes
//
// The programs live in the card's program collection: writing an area
// encodes it from the programs, reading one decodes it into them. A card
// stream carries the image with every area encoded into it.
#include "cards/families/SpiritPrograms.h"
#include "cards/model/MemoryCardProperties.h"
#include "cards/model/NordivCard.h"

#include <memory>

// 127 tells the machine to clear its FLW data.
class TSpiritClearLDDataProperty : public TByteCardProperty {
  QX_DECLARE_CLASS(TSpiritClearLDDataProperty, TByteCardProperty)
public:
  static constexpr uint8_t ClearValue = 127;

  TSpiritClearLDDataProperty(TCustomMemoryCard *card, int address);
  bool GetClear() const { return GetValue() == ClearValue; }
  void SetClear(bool value) { SetValue(value ? ClearValue : 0); }
};

// The machine generation as its code (0x00, 0x01, 0x02 for generations 1, 2, 3).
class TSpiritMachineVersionProperty : public TByteCardProperty {
  QX_DECLARE_CLASS(TSpiritMachineVersionProperty, TByteCardProperty)
public:
  TSpiritMachineVersionProperty(TCustomMemoryCard *card, int address);
  // 0 for a byte that is no generation code.
  uint8_t GetGeneration() const { return MachineGenerationFromCode(GetValue()); }
  // Generation 0..3; the byte takes only the codes of generations 1 and 2.
  void SetGeneration(uint8_t generation) { SetValue(MachineGenerationCode(generation)); }
};

// The detergent function stored as function + 1: the bytes 2 and 3 stand
// for dosing by time (1) and by quantity (2); any byte below 2 for 1.
class TSpiritLDFunctionProperty : public TByteCardProperty {
  QX_DECLARE_CLASS(TSpiritLDFunctionProperty, TByteCardProperty)
public:
  TSpiritLDFunctionProperty(TCustomMemoryCard *card, int address);
  ~TSpiritLDFunctionProperty() override;

  // The function a byte stands for.
  static uint8_t FunctionOfByte(uint8_t value) { return value > 1 ? uint8_t(value - 1) : 1; }
  // The property's own function object, set to the stored function.
  TSpiritLDFunction &GetFunction() const;
  // Stores the function unless it is the current one.
  void SetFunction(const TSpiritLDFunction &function);

private:
  std::unique_ptr<TSpiritLDFunction> m_Function;
};

class TCustomMultiWashCard : public TCustomNordivCard {
  QX_DECLARE_CLASS(TCustomMultiWashCard, TCustomNordivCard)
public:
  static constexpr int ProgramSlots = 10;
  static constexpr int FirstProgramNumber = 31;
  static constexpr int HeaderArea = 0;
  static constexpr int NameArea = 1;
  static constexpr int FirstProgramArea = 2;
  static constexpr int DetergentArea = FirstProgramArea + ProgramSlots;
  static constexpr int HeaderLength = 62;
  static constexpr int NameAreaStart = 1920;
  static constexpr int NameAreaLength = 128;
  static constexpr int ProgramAreaStart = 2048;
  // The FLW table starts behind room for 30 program records.
  static constexpr int DetergentAreaStart = ProgramAreaStart + 30 * TSpiritWashProgram::RecordSize;
  static constexpr int CardNameAddress = 1920;
  static constexpr int CardNameLength = 15;
  static constexpr int ClearLDDataAddress = 2044;
  static constexpr int MachineVersionAddress = 2045;
  static constexpr int LDFunctionAddress = 2047;
  static constexpr int TypeCopyAddress = 30;
  static constexpr int UserCopyAddress = 38;

  // The chip is always SCT_I2CX_256K, whatever is given.
  explicit TCustomMultiWashCard(TSmartCardType type = TSmartCardType::SCT_UNKNOWN);
  ~TCustomMultiWashCard() override;

  static QString GetCardName();
  static TQXCardType CardType() { return TQXCardType::qxMultiWashCard; }
  static TQXCardUser CardUser() { return TQXCardUser::uSchulthess; }

  TSpiritWashProgramCollection &Programs() const { return *m_Programs; }
  // Selects the size of the FLW table (150 records, 200 for generation 2); always 1.
  uint8_t CardGeneration() const { return m_CardGeneration; }
  int DetergentRecordCount() const { return m_CardGeneration == 2 ? 200 : 150; }

  TStringCardProperty *CardNameProperty() const { return m_CardName; }
  TSpiritClearLDDataProperty *ClearLDDataProperty() const { return m_ClearLDData; }
  virtual TSpiritMachineVersionProperty *MachineVersionProperty() const { return m_MachineVersion; }
  TSpiritLDFunctionProperty *LDFunctionProperty() const { return m_LDFunction; }

  // Writes the codes of the card-type and card-user properties' values at
  // their places and at their copies (30 and 38).
  virtual void InitializeCard();
  // AssignFrom of the card's programs.
  virtual void AssignPrograms(const TWashProgramCollection &source);
  void NormalizePrograms() { m_Programs->Normalize(); }

  // --- areas

  int GetWorkSpaceCount() const override { return DetergentArea + 1; }
  // The area with its extent and flags brought up to date; a program area
  // is not writable while its program is a base entry.
  TSmartCardWorkSpace *GetWorkSpace(int index) override;
  void InitWorkSpace(int index, TSmartCardWorkSpace &area) override;
  int WorkSpaceOfAddress(int address) const override;
  // Area 0 with the codes InitializeCard writes; 1 the image; 2..11 the
  // program records; 12 the FLW records of every program (base entries
  // included). EQXCardError when the records do not fit the table.
  QByteArray GetWorkSpaceData(int index) const override;
  void SetWorkSpaceData(int index, const QByteArray &data) override;

  // Every read starts with fresh detergent settings.
  void BeforeRead() override;
  // InitializeCard, then every area is encoded once: an error raises before
  // anything is written.
  void BeforeWrite() override;

  void CreateProperties() override;

  // The image with every area encoded into it.
  QByteArray EncodedImage() const;
  // The body of a card stream carries the encoded image.
  void WriteData(QIODevice &stream) const override;
  // The programs are decoded from the stream's image; a stream that fails
  // leaves the card as it was.
  void ReadData(QIODevice &stream) override;
  // Also the programs and the card generation.
  void Assign(const TQXPersistentBase *Source) override;

protected:
  void Init() override;
  // The raw image and the listings show the encoded image.
  bool SaveFormatToStream(QIODevice &stream, int formatIndex) const override;

private:
  struct TAreaExtent {
    int Start;
    int Length;
  };
  TAreaExtent AreaExtent(int index) const;
  // The function of the FLW records: that of the function byte.
  int DetergentFunction() const;
  // Decodes a program record into slot `slot` of `programs` under `generation`.
  static void DecodeProgramArea(TSpiritWashProgramCollection &programs, int slot, uint8_t generation,
                                const QByteArray &data);
  // Offers every record to every program; a record that no program takes and
  // that names a base program makes a base entry.
  void DecodeDetergentArea(TSpiritWashProgramCollection &programs, uint8_t generation, int function,
                           const QByteArray &data) const;

  std::unique_ptr<TSpiritWashProgramCollection> m_Programs;
  uint8_t m_CardGeneration = 1;
  TStringCardProperty *m_CardName = nullptr;
  TSpiritClearLDDataProperty *m_ClearLDData = nullptr;
  TSpiritMachineVersionProperty *m_MachineVersion = nullptr;
  TSpiritLDFunctionProperty *m_LDFunction = nullptr;
};

class TMultiWashCard : public TCustomMultiWashCard {
  QX_DECLARE_NORDIVCARD(TMultiWashCard, TCustomMultiWashCard)
public:
  using TCustomMultiWashCard::TCustomMultiWashCard;
};
