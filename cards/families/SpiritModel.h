#pragma once

// The lower half of the Spirit wash-program model: byte values sharing their
// definitions and option lists by key, the modules (steps) of a program with
// their 8-byte records, the liquid-detergent settings, the temperature model
// and the constants of the machine variant.
//
// Captions and option texts of the form Get(n) stay as they are unless a
// translation hook is installed on the definitions manager.
#include "library/core/QXClasses.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class TSimpleValue;
class TExtendedValue;
class TSpiritModule;
class TWashProgram;
class TSpiritWashProgram;

// The owner of a value or module was of the wrong class.
class EInvalidContainer : public EQXException {
public:
  using EQXException::EQXException;
};

// Raises EInvalidContainer naming the object's class, the owner's class ("nil"
// for none) and the class the owner must be.
[[noreturn]] void RaiseInvalidContainer(const TObject &object, const TObject *owner, const char *required);

class TDefinition : public TQXObject {
  QX_DECLARE_CLASS(TDefinition, TQXObject)
public:
  QString Caption;
  int Minimum = 0;
  int Plain = 0;
  int Offered = 0;
};

// Keeps the definitions and option lists (lines value=text) per key.
class TDefinitionsManager : public TQXObject {
  QX_DECLARE_CLASS(TDefinitionsManager, TQXObject)
public:
  using TTranslateEvent = std::function<QString(const QString &)>;

  // Created from the value's class on first request, then shared by key.
  TDefinition &GetDefinition(const TSimpleValue &value);
  QStringList &GetOptions(const TExtendedValue &value);
  QString Translate(const QString &text) const;

  TTranslateEvent OnTranslate;

private:
  std::map<QString, std::unique_ptr<TDefinition>> m_Definitions;
  std::map<QString, QStringList> m_Options;
};

TDefinitionsManager &GetDefinitionsManager();

// The text of the option line named `name`; null when there is none.
QString OptionText(const QStringList &options, const QString &name, bool *found = nullptr);

class TSimpleValue : public TQXPersistent {
  QX_DECLARE_CLASS(TSimpleValue, TQXPersistent)
public:
  explicit TSimpleValue(TWashProgram *program = nullptr) : m_Program(program) {}

  virtual QString GetText() const;
  virtual void SetValue(uint8_t value);
  uint8_t Value() const { return m_Value; }
  // Stores the byte without marking the program or notifying (defaults).
  void StoreValue(uint8_t value) { m_Value = value; }

  virtual QString Key() const { return m_Key; }
  void SetKey(const QString &key) { m_Key = key; }
  TWashProgram *Program() const { return m_Program; }
  TDefinition &GetDefinition() const { return m_Manager->GetDefinition(*this); }
  TDefinitionsManager &Manager() const { return *m_Manager; }

  // Fills a new definition for this value's key.
  virtual void CreateDefinition(TDefinition &definition) const;
  virtual bool IsStandaloneValue() const { return true; }

  std::function<void(TSimpleValue *)> OnChange;

protected:
  // Checks the owner first (before the definition, which may read the owner).
  void Init() override;
  // EInvalidContainer when the owner is not of the class the value needs.
  virtual void CheckOwner() const {}
  void AssignTo(TQXPersistentBase *Dest) const override;
  virtual void MarkModified();

private:
  TDefinitionsManager *m_Manager = &GetDefinitionsManager();
  QString m_Key;
  TWashProgram *m_Program;
  uint8_t m_Value = 0;
};

class TExtendedValue : public TSimpleValue {
  QX_DECLARE_CLASS(TExtendedValue, TSimpleValue)
public:
  using TSimpleValue::TSimpleValue;

  QString GetText() const override;
  virtual QStringList &GetOptions() const { return Manager().GetOptions(*this); }
  virtual void CreateOptions(QStringList &options) const;
  void CreateDefinition(TDefinition &definition) const override;
};

// The owner must be a TSpiritWashProgram.
class TSpiritSimpleValue : public TSimpleValue {
  QX_DECLARE_CLASS(TSpiritSimpleValue, TSimpleValue)
public:
  explicit TSpiritSimpleValue(TWashProgram *program) : TSimpleValue(program) {}
  TSpiritWashProgram *SpiritProgram() const;
  void CreateDefinition(TDefinition &definition) const override;

protected:
  void CheckOwner() const override;
};

// The owner must be a TSpiritWashProgram or none.
class TSpiritExtendedValue : public TExtendedValue {
  QX_DECLARE_CLASS(TSpiritExtendedValue, TExtendedValue)
public:
  explicit TSpiritExtendedValue(TWashProgram *program = nullptr) : TExtendedValue(program) {}
  TSpiritWashProgram *SpiritProgram() const;
  void CreateDefinition(TDefinition &definition) const override;

protected:
  void CheckOwner() const override;
};

// The owner must be a module.
class TWashParameter : public TExtendedValue {
  QX_DECLARE_CLASS(TWashParameter, TExtendedValue)
public:
  explicit TWashParameter(TSpiritModule *module);
  TSpiritModule *Module() const { return m_Module; }
  void CreateDefinition(TDefinition &definition) const override;

protected:
  void CheckOwner() const override;

private:
  TSpiritModule *m_Module;
};

class TSpiritParameter : public TWashParameter {
  QX_DECLARE_CLASS(TSpiritParameter, TWashParameter)
public:
  explicit TSpiritParameter(TSpiritModule *module);
  bool IsStandaloneValue() const override { return false; }
  bool IsTime() const { return m_IsTime; }
  void SetIsTime(bool value) { m_IsTime = value; }

protected:
  void AssignTo(TQXPersistentBase *Dest) const override;

private:
  bool m_IsTime = false;
};

// The four parameters of a module.
class TSpiritParameters {
public:
  static constexpr int ItemCount = 4;
  explicit TSpiritParameters(TSpiritModule *module);

  int Count() const { return static_cast<int>(m_Items.size()); }
  TSpiritParameter &Items(int index) const { return *m_Items.at(index); }
  void Assign(const TSpiritParameters &source);

private:
  TSpiritModule *m_Module;
  std::vector<std::unique_ptr<TSpiritParameter>> m_Items;
};

class TSpiritDependency : public TSpiritSimpleValue {
  QX_DECLARE_CLASS(TSpiritDependency, TSpiritSimpleValue)
public:
  TSpiritDependency(TWashProgram *program, int index) : TSpiritSimpleValue(program), m_Index(index) {}
  int Index() const { return m_Index; }
  bool Flag() const { return m_Flag; }
  void SetFlag(bool value) { m_Flag = value; }
  void CreateDefinition(TDefinition &definition) const override;

protected:
  void AssignTo(TQXPersistentBase *Dest) const override;

private:
  int m_Index;
  bool m_Flag = false;
};

// --- fixed values of a module

#define QX_MODULE_VALUE(cls)                                                                                 \
  class cls : public TSpiritExtendedValue {                                                                  \
    QX_DECLARE_CLASS(cls, TSpiritExtendedValue)                                                              \
  public:                                                                                                    \
    using TSpiritExtendedValue::TSpiritExtendedValue;                                                        \
    void CreateDefinition(TDefinition &definition) const override;                                           \
    void CreateOptions(QStringList &options) const override;                                                 \
  };
QX_MODULE_VALUE(TSpiritDisplayText)
QX_MODULE_VALUE(TSpiritEntrancePoint)
QX_MODULE_VALUE(TSpiritMultipleModule)
QX_MODULE_VALUE(TSpiritCondition)
#undef QX_MODULE_VALUE

// --- liquid detergent

// A detergent value with a range of options, a caption and a default.
class TLDValue : public TSpiritExtendedValue {
  QX_DECLARE_CLASS(TLDValue, TSpiritExtendedValue)
public:
  using TSpiritExtendedValue::TSpiritExtendedValue;
  void CreateDefinition(TDefinition &definition) const override;
  void CreateOptions(QStringList &options) const override;

protected:
  struct TRange {
    int First, Last;
    const char *Line; // %0:d the value, %1:s the unit
    const char *Unit;
    const char *Caption;
    int Minimum;
  };
  virtual TRange Range() const = 0;
  void Init() override;
};

#define QX_LD_VALUE(cls, first, last, line, unit, caption, minimum)                                          \
  class cls : public TLDValue {                                                                              \
    QX_DECLARE_CLASS(cls, TLDValue)                                                                          \
  public:                                                                                                    \
    using TLDValue::TLDValue;                                                                                \
                                                                                                             \
  protected:                                                                                                 \
    TRange Range() const override { return {first, last, line, unit, caption, minimum}; }                    \
  };
QX_LD_VALUE(TLDDosageQuantityA, 0, 250, "%0:d=%0:d %1:s", "Get(5190)", "Get(5191)", 0)
QX_LD_VALUE(TLDDosageQuantityB, 0, 250, "%0:d=%0:d %1:s", "Get(5190)", "Get(5192)", 0)
QX_LD_VALUE(TLDDosageTimeA, 0, 180, "%0:d=%0:d %1:s", "sec.", "Get(5188)", 0)
QX_LD_VALUE(TLDDosageTimeB, 0, 180, "%0:d=%0:d %1:s", "sec.", "Get(5189)", 0)
QX_LD_VALUE(TLDInRisingTime, 0, 180, "%0:d=%0:d %1:s", "sec.", "Get(5193)", 0)
QX_LD_VALUE(TLDPumpA, 1, 8, "%0:d=Get(5184) %0:d", "", "Get(5185)", 1)
QX_LD_VALUE(TLDPumpB, 1, 8, "%0:d=Get(5184) %0:d", "", "Get(5186)", 1)
QX_LD_VALUE(TSpiritLDPointer, 1, 6, "", "", "Get(5176)", 1)
#undef QX_LD_VALUE

// The detergent setting of one temperature variant.
class TSpiritLDParameter : public TQXPersistent {
  QX_DECLARE_CLASS(TSpiritLDParameter, TQXPersistent)
public:
  explicit TSpiritLDParameter(TWashProgram *program);

  std::unique_ptr<TLDDosageQuantityA> QuantityA;
  std::unique_ptr<TLDDosageQuantityB> QuantityB;
  std::unique_ptr<TLDDosageTimeA> TimeA;
  std::unique_ptr<TLDDosageTimeB> TimeB;
  std::unique_ptr<TLDInRisingTime> InRisingTime;
  std::unique_ptr<TLDPumpA> PumpA;
  std::unique_ptr<TLDPumpB> PumpB;
  bool Decoded = false;

protected:
  void AssignTo(TQXPersistentBase *Dest) const override;
};

class TSpiritLiquidDetergent : public TQXPersistent {
  QX_DECLARE_CLASS(TSpiritLiquidDetergent, TQXPersistent)
public:
  explicit TSpiritLiquidDetergent(TWashProgram *program);

  TSpiritLDPointer &Pointer() const { return *m_Pointer; }
  TSpiritLDParameter &Parameter(int variant) const { return *m_Parameters.at(variant); }

protected:
  void AssignTo(TQXPersistentBase *Dest) const override;

private:
  std::unique_ptr<TSpiritLDPointer> m_Pointer;
  std::array<std::unique_ptr<TSpiritLDParameter>, 3> m_Parameters;
};

// The detergent function of a card: 1 dosing by time, 2 dosing by quantity.
class TSpiritLDFunction : public TExtendedValue {
  QX_DECLARE_CLASS(TSpiritLDFunction, TExtendedValue)
public:
  TSpiritLDFunction() = default;
  void CreateDefinition(TDefinition &definition) const override;
  void CreateOptions(QStringList &options) const override;

protected:
  void Init() override;
};

// --- modules

class TSpiritModule : public TQXPersistent {
  QX_DECLARE_CLASS(TSpiritModule, TQXPersistent)
public:
  static constexpr int DependencyCount = 16;
  static constexpr int RecordSize = 8;

  // The owner must be a TSpiritWashProgram (checked by Init).
  explicit TSpiritModule(TWashProgram *program);
  ~TSpiritModule() override;

  TSpiritWashProgram *Program() const { return m_Program; }
  uint8_t Kind() const { return m_Kind; }
  // The kind of the module's class (Kind follows a decoded record).
  uint8_t ClassKind() const { return m_Setup.Kind; }
  int ParameterCount() const { return m_ParameterCount; }
  int PresentedDependencies() const { return m_Presented; }
  TSpiritParameters &Parameters() const { return *m_Parameters; }
  TSpiritParameter &Parameter(int index) const { return m_Parameters->Items(index); }
  TSpiritDependency &Dependency(int index) const { return *m_Dependencies.at(index); }
  TSpiritDisplayText &DisplayText() const { return *m_DisplayText; }
  TSpiritCondition &Condition() const { return *m_Condition; }
  TSpiritEntrancePoint &EntrancePoint() const { return *m_EntrancePoint; }
  TSpiritMultipleModule &MultipleModule() const { return *m_MultipleModule; }

  uint16_t DependencyMask() const;
  void SetDependencyMask(uint16_t mask);

  // Seconds: the time parameters times 6 s (60 s for kinds 2 and 10).
  int GetTotalTime();
  virtual void ComputeTotalTime();
  virtual void ResetDetergentFlags() {}
  virtual void BuildParameterOptions();

  virtual QByteArray EncodeRecord() const;
  // ERangeError unless `record` has 8 bytes.
  virtual void DecodeRecord(const QByteArray &record);

protected:
  // What a kind sets at construction.
  struct TKindSetup {
    uint8_t Kind;
    int Parameters;
    int Presented;
    std::vector<int> Enabled, Disabled;
    bool Multiple = false;
    uint8_t DisplayText = 0;
    bool EntrancePoint = false;
    uint8_t Condition = 0;
  };
  TSpiritModule(TWashProgram *program, const TKindSetup &setup);
  void Init() override;
  void AssignTo(TQXPersistentBase *Dest) const override;
  virtual int TimeUnit() const { return 6; }

private:
  TWashProgram *m_Owner;
  TSpiritWashProgram *m_Program = nullptr;
  TKindSetup m_Setup;
  uint8_t m_Kind = 0;
  int m_ParameterCount = 0;
  int m_Presented = DependencyCount;
  int m_TotalTime = 0;
  std::unique_ptr<TSpiritParameters> m_Parameters;
  std::array<std::unique_ptr<TSpiritDependency>, DependencyCount> m_Dependencies;
  std::unique_ptr<TSpiritMultipleModule> m_MultipleModule;
  std::unique_ptr<TSpiritEntrancePoint> m_EntrancePoint;
  std::unique_ptr<TSpiritDisplayText> m_DisplayText;
  std::unique_ptr<TSpiritCondition> m_Condition;
};

#define QX_SPIRIT_MODULE(cls, parent)                                                                        \
  class cls : public parent {                                                                                \
    QX_DECLARE_CLASS(cls, parent)                                                                            \
  public:                                                                                                    \
    explicit cls(TWashProgram *program);                                                                     \
  };
QX_SPIRIT_MODULE(TSpiritModule00, TSpiritModule)
QX_SPIRIT_MODULE(TSpiritModule03, TSpiritModule)
QX_SPIRIT_MODULE(TSpiritModule04, TSpiritModule)
QX_SPIRIT_MODULE(TSpiritModule05, TSpiritModule)
QX_SPIRIT_MODULE(TSpiritModule06, TSpiritModule)
QX_SPIRIT_MODULE(TSpiritModule07, TSpiritModule)
QX_SPIRIT_MODULE(TSpiritModule08, TSpiritModule)
QX_SPIRIT_MODULE(TSpiritModule09, TSpiritModule)
#undef QX_SPIRIT_MODULE

class TSpiritModule02 : public TSpiritModule {
  QX_DECLARE_CLASS(TSpiritModule02, TSpiritModule)
public:
  explicit TSpiritModule02(TWashProgram *program);

protected:
  TSpiritModule02(TWashProgram *program, const TKindSetup &setup) : TSpiritModule(program, setup) {}
  int TimeUnit() const override { return 60; }
};

class TSpiritModule10 : public TSpiritModule02 {
  QX_DECLARE_CLASS(TSpiritModule10, TSpiritModule02)
public:
  explicit TSpiritModule10(TWashProgram *program);
};

class TSpiritModule01 : public TSpiritModule {
  QX_DECLARE_CLASS(TSpiritModule01, TSpiritModule)
public:
  static constexpr uint8_t DetergentCondition = 14;
  static constexpr int SlotSize = 4;

  explicit TSpiritModule01(TWashProgram *program);

  TSpiritLiquidDetergent &LiquidDetergent() const { return *m_Detergent; }
  bool IsDetergentModule() const { return Condition().Value() == DetergentCondition; }

  QByteArray EncodeRecord() const override;
  void DecodeRecord(const QByteArray &record) override;
  QByteArray EncodeDetergentSlot(int function, int variant) const;
  // Takes the bytes only into a setting not yet decoded since the last reset.
  void DecodeDetergentSlot(int function, int variant, const QByteArray &slot);
  void ResetDetergentFlags() override;

protected:
  void AssignTo(TQXPersistentBase *Dest) const override;

private:
  std::unique_ptr<TSpiritLiquidDetergent> m_Detergent;
};

// A new module of the kind (0..10) for `program`; null for an unknown kind.
std::unique_ptr<TSpiritModule> CreateSpiritModule(uint8_t kind, TWashProgram *program);

// The modules of a program, owned.
class TWashModuleList {
public:
  explicit TWashModuleList(TWashProgram *program) : m_Program(program) {}

  TWashProgram *Program() const { return m_Program; }
  int Count() const { return static_cast<int>(m_Items.size()); }
  TSpiritModule &Items(int index) const { return *m_Items.at(index); }
  TSpiritModule &Add(std::unique_ptr<TSpiritModule> module);
  // The module takes the place of module `index`, which is freed; ERangeError outside the list.
  void Replace(int index, std::unique_ptr<TSpiritModule> module);
  void Clear() { m_Items.clear(); }
  // Replaces the modules by copies of the source's, each a new module of the same class.
  void Assign(const TWashModuleList &source);

private:
  TWashProgram *m_Program;
  std::vector<std::unique_ptr<TSpiritModule>> m_Items;
};

// --- temperatures

// The program's temperature index; option lines index=name;nominal;display.
// A single-temperature index is the code of that temperature in the
// generation's table (WA05, WA08), so 43, 64 and 55 °C of generation 2 are
// 17, 18 and 19.
class TSpiritTemperature : public TSpiritExtendedValue {
  QX_DECLARE_CLASS(TSpiritTemperature, TSpiritExtendedValue)
public:
  // The owner must be a TSpiritWashProgram.
  explicit TSpiritTemperature(TWashProgram *program) : TSpiritExtendedValue(program) {}

  QString Key() const override;
  QString GetText() const override;
  // Accepted only when the option list has a line with that index.
  void SetValue(uint8_t value) override;
  int NominalTemperature();
  int DisplayTemperature() const;
  bool IsMultiTemperature() const;
  int VariantCount() const;
  uint16_t VariantTemperature(int variant) const;
  void FillTemperatureList(QStringList &list) const;

  void CreateDefinition(TDefinition &definition) const override;
  void CreateOptions(QStringList &options) const override { FillTemperatureList(options); }

protected:
  void CheckOwner() const override;

private:
  // Field 0..2 of the line for the current index; false when there is none.
  bool Field(int field, QString &result) const;
  void SelectByCode(int code);
};

class TSpiritMachineTemperatureDefinition : public TQXObject {
  QX_DECLARE_CLASS(TSpiritMachineTemperatureDefinition, TQXObject)
};

class TSpiritWA05TemperatureDefinition : public TSpiritMachineTemperatureDefinition {
  QX_DECLARE_CLASS(TSpiritWA05TemperatureDefinition, TSpiritMachineTemperatureDefinition)
public:
  static int TemperatureOf(int code);
  static int CodeOf(int temperature);
};

class TSpiritWA08TemperatureDefinition : public TSpiritMachineTemperatureDefinition {
  QX_DECLARE_CLASS(TSpiritWA08TemperatureDefinition, TSpiritMachineTemperatureDefinition)
public:
  static int TemperatureOf(int code);
  static int CodeOf(int temperature);
};

// Temperature of a code under the definition of the machine generation (WA08 for 2).
int SpiritTemperatureOf(uint8_t generation, int code);
int SpiritCodeOf(uint8_t generation, int temperature);

// --- machine variant

struct TCoolDownConstant {
  int Temperature; // threshold, °C
  int Time;        // seconds
};

class TSpiritMachineVariant : public TQXObject {
  QX_DECLARE_CLASS(TSpiritMachineVariant, TQXObject)
public:
  enum TCoolDownList { clA, clB };

  virtual uint8_t Variant() const { return 0; }
  virtual QString Name() const { return QStringLiteral("(default)"); }
  // Extra time of a module kind in units of 10 s.
  int ExtraTime(int kind) const;
  // The time of the last entry whose threshold is below `temperature`; 0 when none is.
  int CoolDownTime(TCoolDownList list, int temperature) const;

protected:
  virtual std::array<int, 7> ExtraTimes() const { return {}; }
  virtual std::vector<TCoolDownConstant> CoolDown(TCoolDownList list) const;
};

class TSpirit55 : public TSpiritMachineVariant {
  QX_DECLARE_CLASS(TSpirit55, TSpiritMachineVariant)
public:
  uint8_t Variant() const override { return 1; }
  QString Name() const override { return QStringLiteral("Spirit 55"); }

protected:
  std::array<int, 7> ExtraTimes() const override { return {0, 6, 6, 0, 6, 6, 6}; }
  std::vector<TCoolDownConstant> CoolDown(TCoolDownList list) const override;
};

TSpiritMachineVariant &GetSpirit55();

// --- code tables

// Spin class of the highest spin index (0..20); 0 for anything else.
int SpinIndexToClass(int index);
// Generations 0..3 are stored as 0xFF, 0x00, 0x01, 0x02.
uint8_t MachineGenerationCode(uint8_t generation);
// 1, 2 or 3 for the codes 0x00, 0x01, 0x02; 0 for every other byte.
uint8_t MachineGenerationFromCode(uint8_t code);
