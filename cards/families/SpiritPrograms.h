#pragma once

// The upper half of the Spirit wash-program model: the wash program with its
// 576-byte program record, its 32-byte detergent (FLW) records and the values
// derived from its modules, and the collection of the program slots of a card.
//
// Texts that go on the card are Windows-1252; the degree sign of a
// temperature is the byte 0xB0.
#include "cards/families/SpiritModel.h"

#include <QByteArray>
#include <QChar>
#include <QIODevice>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// A wash program: number, name, status and modules.
class TWashProgram : public TQXPersistent {
  QX_DECLARE_CLASS(TWashProgram, TQXPersistent)
public:
  static constexpr int RemarkCount = 3;

  TWashProgram();
  ~TWashProgram() override;

  virtual int ModuleCount() const { return m_Modules.Count(); }
  // Remark 1..3; empty for any other index.
  virtual QString Remark(int index) const;
  // The kind of module i; 0 outside the modules.
  virtual uint8_t ModuleKind(int index) const;
  // Module i; null outside the modules.
  virtual TSpiritModule *Module(int index) const;
  virtual void SetHeaderWord(uint16_t value);
  virtual void SetNumber(uint8_t value);
  virtual void SetName(const QString &value);
  virtual void SetStatus(uint8_t value);
  // The module takes the place of module `index`, which is freed; ERangeError outside the modules.
  virtual void SetModule(int index, std::unique_ptr<TSpiritModule> module);
  virtual void SetLetter(QChar value);
  virtual QString ListName() = 0;
  virtual QString ShortListName() = 0;
  virtual uint8_t GetNumber() const = 0;
  // The file is read through LoadFromStream; EQXException naming the file
  // when it cannot be opened.
  virtual void LoadFromFile(const QString &fileName);
  // Program files carry nothing yet: the program stays as it is.
  virtual void LoadFromStream(QIODevice &stream);
  // Writes what SaveToStream gives under a temporary name and renames it into
  // place; EQXException, with the file untouched, when it gives nothing or the
  // file cannot be written.
  virtual void SaveToFile(const QString &fileName);
  // Program files carry nothing yet: writes nothing.
  virtual void SaveToStream(QIODevice &stream);
  // BuildParameterOptions of every module.
  virtual void RebuildOptions();
  virtual void ResetDetergentFlags();

  void SetShortNumber(int32_t value);
  int32_t ShortNumber() const { return m_ShortNumber; }
  QChar Letter() const { return m_Letter; }
  QString Name() const { return m_Texts[0]; }
  uint8_t Number() const { return m_Number; }
  uint8_t Status() const { return m_Status; }
  uint16_t HeaderWord() const { return m_HeaderWord; }
  const TWashModuleList &Modules() const { return m_Modules; }

  bool Modified() const { return m_Modified; }
  void Changed() { m_Modified = true; }
  void ClearModified() { m_Modified = false; }

protected:
  // From another wash program: short number, letter, texts, number, status,
  // header word and copies of the modules; the target is then not modified.
  void AssignTo(TQXPersistentBase *Dest) const override;
  TWashModuleList &ModuleList() { return m_Modules; }
  // Sets a field without the setters' checks (decoding).
  void StoreNumber(uint8_t value) { m_Number = value; }

private:
  // Stores a changed value and marks the program modified.
  template <class T> void Store(T &field, const T &value) {
    if (value == field)
      return;
    field = value;
    Changed();
  }

  int32_t m_ShortNumber = 0;
  QChar m_Letter = QLatin1Char('A');
  // Text 0 is the name, 1..3 the remarks.
  std::array<QString, RemarkCount + 1> m_Texts;
  uint8_t m_Number = 0;
  uint8_t m_Status = 0;
  uint16_t m_HeaderWord = 0;
  TWashModuleList m_Modules{this};
  bool m_Modified = false;
};

// The number 0..255 of the machine's base program a program refers to; 0 for none.
class TSpiritBaseProgram : public TSpiritExtendedValue {
  QX_DECLARE_CLASS(TSpiritBaseProgram, TSpiritExtendedValue)
public:
  using TSpiritExtendedValue::TSpiritExtendedValue;
  void CreateDefinition(TDefinition &definition) const override;
  void CreateOptions(QStringList &options) const override;
};

class TSpiritWashProgram : public TWashProgram {
  QX_DECLARE_CLASS(TSpiritWashProgram, TWashProgram)
public:
  static constexpr int RecordSize = 576;
  static constexpr int RecordHeaderSize = 64;
  // The module records that fit behind the record header.
  static constexpr int MaxModules = (RecordSize - RecordHeaderSize) / TSpiritModule::RecordSize;
  static constexpr int DetergentRecordSize = 32;
  static constexpr int PhaseCount = 15;
  static constexpr int NameLength = 17;
  static constexpr uint8_t FirstNumber = 31;
  static constexpr uint8_t LastNumber = 50;
  static constexpr uint8_t StatusU = 0x55;
  static constexpr uint8_t StatusBaseEntry = 254;
  static constexpr uint8_t StatusEmpty = 255;

  TSpiritWashProgram();
  ~TSpiritWashProgram() override;

  // 1..30 is taken as 31..60; only 31..50 is stored. Does not mark the program modified.
  void SetNumber(uint8_t value) override;
  uint8_t GetNumber() const override { return Number(); }

  bool IsStatusU() const { return Status() == StatusU; }
  bool IsEmpty() const { return Status() == StatusEmpty; }
  // A program a read made for a detergent record of a base program that no slot took.
  bool IsBaseEntry() const { return Status() == StatusBaseEntry; }
  void SetEmpty(bool value);
  void SetBaseEntry(bool value);
  bool IsBaseProgramSet() const { return m_BaseProgram->Value() != 0; }

  void ClearModules();
  // Appends the module; ERangeError when the program holds MaxModules already.
  void AddModule(std::unique_ptr<TSpiritModule> module);

  uint8_t MachineGeneration() const { return m_MachineGeneration; }
  // A new generation rebuilds the modules' options.
  void SetMachineGeneration(uint8_t value);
  // TSpiritWA08TemperatureDefinition for generation 2, else TSpiritWA05TemperatureDefinition.
  const TQXClassInfo &TemperatureDefinitionClass() const;
  // Code and temperature under the program's temperature definition.
  int CodeOf(int temperature) const { return SpiritCodeOf(m_MachineGeneration, temperature); }
  int TemperatureOf(int code) const { return SpiritTemperatureOf(m_MachineGeneration, code); }

  TSpiritTemperature &Temperature() const { return *m_Temperature; }
  TSpiritBaseProgram &BaseProgram() const { return *m_BaseProgram; }
  const TSpiritMachineVariant &MachineVariant() const { return *m_MachineVariant; }
  uint8_t HeaderByte28() const { return m_HeaderByte28; }

  // --- the card's records

  // 576 bytes; none for a base entry. ERangeError (nothing encoded) when a
  // derived value does not fit its byte.
  QByteArray EncodeRecord(bool withHeaderWord = false);
  // ERangeError, with the program unchanged, unless the record has 576
  // bytes and at most MaxModules modules.
  void DecodeRecord(const QByteArray &record);
  // One 32-byte record per temperature variant; none for an empty program.
  QByteArray EncodeDetergentRecords(int function);
  // Whether the record belongs to the program (and was taken); ERangeError
  // unless it has 32 bytes.
  bool DecodeDetergentRecord(int function, const QByteArray &record);

  // --- values derived from the modules

  // Whole minutes (rounded up) of the modules of phase 0..14; 0 for any
  // other index. ERangeError above 255.
  uint8_t PhaseValue(int index);
  uint8_t MaxWashTemperature();
  uint8_t MaxMainWashTemperature();
  uint8_t MaxOtherWashTemperature();
  uint8_t SpinClass();
  // 0..15; ERangeError above.
  uint8_t MaxMainWashLevel();
  uint8_t MaxOtherWashLevel();

  // --- texts

  // The displayed temperature, "°C", a blank and the name, blank-filled and cut to 17.
  QString ListName() override;
  // The nominal temperature, "°C", a blank and the name, cut to 17.
  QString ShortListName() override;
  // "S" and number - 30.
  QString ShortName() const;
  QString ListText();
  QString ListLine();

protected:
  // From another Spirit program also the machine generation, base program,
  // temperature, machine variant and header byte 28.
  void AssignTo(TQXPersistentBase *Dest) const override;

private:
  enum class TDisplayGroup { Main, Other };
  uint8_t MaxWashTemperatureOf(TDisplayGroup group);
  uint8_t MaxWashLevelOf(TDisplayGroup group);
  // Byte 2 of a detergent record of variant v: the variant's temperature code
  // for a multi-temperature base program, else the temperature index.
  uint8_t DetergentTemperatureByte(int variant) const;
  // The variants of the temperature: 0, or 0..2, or 1..2.
  std::vector<int> Variants() const;
  // The number for messages: the program number, or the base program's.
  int DisplayNumber() const;

  // The generation comes first: the temperature's option list depends on it.
  uint8_t m_MachineGeneration = 1;
  uint8_t m_HeaderByte28 = 0;
  std::unique_ptr<TSpiritBaseProgram> m_BaseProgram;
  std::unique_ptr<TSpiritTemperature> m_Temperature;
  const TSpiritMachineVariant *m_MachineVariant;
};

// --- collections

// A list control, without widgets, that a collection fills with its programs.
class TWashProgramListView {
public:
  virtual ~TWashProgramListView() = default;
  // The selected item; -1 for none.
  virtual int ItemIndex() const = 0;
  // Selects an item; false (and no change) when there is no such item.
  virtual bool SetItemIndex(int index) = 0;
  virtual int Count() const = 0;
  // The program of an item; null outside the items.
  virtual TWashProgram *Item(int index) const = 0;
  virtual void Clear() = 0;
  virtual void Add(const QString &text, TWashProgram *program) = 0;
  // Fires the control's click event when one is assigned.
  virtual void Click() = 0;
};

// The program slots of a card, numbered from the first number on; owns its programs.
class TWashProgramCollection : public TObject {
  QX_DECLARE_CLASS(TWashProgramCollection, TObject)
public:
  TWashProgramCollection(int capacity, int firstNumber);
  ~TWashProgramCollection() override;

  int Capacity() const { return m_Capacity; }
  int FirstNumber() const { return m_FirstNumber; }
  int Count() const { return int(m_Items.size()); }
  // ERangeError outside the list.
  TWashProgram *Items(int index) const;

  virtual void Normalize() = 0;
  virtual void NormalizeAndSort();
  virtual std::unique_ptr<TWashProgram> NewProgram() const = 0;
  virtual void Pack() = 0;
  // Copies the source's programs into this collection's, at the source's
  // numbers; programs are added where this collection has too few.
  virtual void AssignFrom(const TWashProgramCollection &source);
  // Fills the control with the programs (not the base entries), keeping the
  // selected program selected.
  virtual void FillList(TWashProgramListView &list, bool longForm) = 0;
  // Frees every program, then NormalizeAndSort.
  virtual void Clear();

  TWashProgram *AddProgram();
  // ERangeError outside 0..Count.
  TWashProgram *InsertProgram(int index);
  // Ascending by number; programs of equal number keep their order.
  virtual void SortByNumber();
  void ResetDetergentFlags();

protected:
  // Frees the program at `index`.
  void Delete(int index);
  std::vector<std::unique_ptr<TWashProgram>> &ItemList() { return m_Items; }

private:
  int m_Capacity;
  int m_FirstNumber;
  std::vector<std::unique_ptr<TWashProgram>> m_Items;
};

// The slots come first, numbered by position; base entries stand after them
// and are never numbered as slots.
class TSpiritWashProgramCollection : public TWashProgramCollection {
  QX_DECLARE_CLASS(TSpiritWashProgramCollection, TWashProgramCollection)
public:
  using TWashProgramCollection::TWashProgramCollection;

  TSpiritWashProgram *Items(int index) const { return static_cast<TSpiritWashProgram *>(Base::Items(index)); }
  TSpiritWashProgram *AddProgram() { return static_cast<TSpiritWashProgram *>(Base::AddProgram()); }
  TSpiritWashProgram *InsertProgram(int index) {
    return static_cast<TSpiritWashProgram *>(Base::InsertProgram(index));
  }

  // Slots are numbered from the first number (41 when the first used slot
  // of a ten-slot collection from 31 has 41 or more); missing slots are
  // added empty.
  void Normalize() override;
  std::unique_ptr<TWashProgram> NewProgram() const override;
  // Frees the base entries, then Normalize.
  void Pack() override;
  void FillList(TWashProgramListView &list, bool longForm) override;
  // Base entries last.
  void SortByNumber() override;

private:
  using Base = TWashProgramCollection;
  // Moves the base entries behind the slots, keeping the order of both; gives the number of slots.
  int SeparateBaseEntries();
};
