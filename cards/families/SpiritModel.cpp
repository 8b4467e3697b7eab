/*
 * Models the values, modules and temperatures of a Spirit wash program and converts modules to and
 * from fixed-size byte records. A value finds its caption, limits and selectable texts in one
 * shared definitions manager, by a string key, so values with equal keys share those entries. A
 * module checks its program in Init, then creates its dependencies and fixed values, and fills its
 * parameters' option lists from a table indexed by kind and position. Records are packed and
 * unpacked through these values, so a module must be initialized before it is encoded, decoded or
 * assigned. Lookup tables for temperatures, cool-down times and codes complete the model.
 */
#include "cards/families/SpiritModel.h"

#include "cards/families/SpiritPrograms.h"

// Throws on every call, so callers need no return after it. A null owner is reported as "nil". The
// static casts in the SpiritProgram() methods rely on the owner checks that end here.
void RaiseInvalidContainer(const TObject &object, const TObject *owner, const char *required) {
  throw EInvalidContainer(
      Format("Owner of a %0:s object is not compatible with %1:s, use a %2:s object instead.",
             {object.ClassName(), owner ? owner->ClassName() : QStringLiteral("nil"), required}));
}

namespace {

// Lines first..last, value n with the text Get(firstText + n - first).
void AddGetRange(QStringList &options, int first, int last, int firstText) {
  // An empty range (last below first) adds nothing. With 12, 14 and 5024 the lines are
  // "12=Get(5024)", "13=Get(5025)" and "14=Get(5026)".
  for (int n = first; n <= last; ++n)
    options << Format("%0:d=Get(%1:d)", {n, firstText + n - first});
}

void AddTexts(QStringList &options, std::initializer_list<std::pair<int, const char *>> lines) {
  for (const auto &[value, text] : lines)
    options << QString::number(value) + QLatin1Char('=') + QString::fromUtf8(text);
}

// 0 with `zero`, then 5..last in steps of 5 as tenths of a minute ("5=0.5 min").
void AddTenthMinutes(QStringList &options, const QString &zero, int last) {
  options << QStringLiteral("0=") + zero;
  // Division and remainder by 10 split the tenths without floating point: 5 gives "0.5 min", 150
  // gives "15.0 min" and 255 gives "25.5 min".
  for (int n = 5; n <= last; n += 5)
    options << QStringLiteral("%1=%2.%3 min").arg(n).arg(n / 10).arg(n % 10);
}

} // namespace

// --- definitions manager

TDefinition &TDefinitionsManager::GetDefinition(const TSimpleValue &value) {
  // operator[] leaves an empty slot for a new key, which is then filled once by the first value
  // that asks. Later values with the same key get the same object, so a change to it through one
  // value shows in all of them.
  auto &slot = m_Definitions[value.Key()];
  if (!slot) {
    slot = std::make_unique<TDefinition>();
    value.CreateDefinition(*slot);
  }
  return *slot;
}

QStringList &TDefinitionsManager::GetOptions(const TExtendedValue &value) {
  const QString key = value.Key();
  // Presence of the key decides, not whether the list has lines: a list that CreateOptions leaves
  // empty is kept and not created again. BuildParameterOptions uses this, filling the empty list
  // through the returned reference.
  auto it = m_Options.find(key);
  if (it == m_Options.end()) {
    it = m_Options.emplace(key, QStringList()).first;
    value.CreateOptions(it->second);
  }
  return it->second;
}

// Without a handler the text comes back unchanged, so a placeholder such as "Get(5154)" stays
// visible as it is.
QString TDefinitionsManager::Translate(const QString &text) const {
  return OnTranslate ? OnTranslate(text) : text;
}

// The manager is built on the first call and then shared by every caller, which is what lets
// separate values find the same definitions.
TDefinitionsManager &GetDefinitionsManager() {
  static const std::unique_ptr<TDefinitionsManager> manager = QXCreate<TDefinitionsManager>();
  return *manager;
}

// Looks for the first line whose part before the first '=' equals the name exactly, so "1" does
// not match "10=...". Later '=' signs stay in the returned text. The optional found flag tells a
// missing line from one whose text is empty, since both return an empty string.
QString OptionText(const QStringList &options, const QString &name, bool *found) {
  for (const QString &line : options) {
    const auto eq = line.indexOf(QLatin1Char('='));
    if (eq >= 0 && QStringView(line).left(eq) == name) {
      if (found)
        *found = true;
      return line.mid(eq + 1);
    }
  }
  if (found)
    *found = false;
  return {};
}

// --- values

void TSimpleValue::Init() {
  // The owner check has to come first: fetching the definition asks for the key, and
  // TSpiritTemperature builds its key by dereferencing the program. A wrong owner therefore raises
  // before anything is entered in the manager.
  CheckOwner();
  TQXPersistent::Init();
  // A key set before Init is kept. Otherwise the class name serves, and all values of that class
  // share one definition.
  if (m_Key.isEmpty())
    m_Key = ClassName();
  GetDefinition();
}

QString TSimpleValue::GetText() const {
  return QString::number(m_Value);
}

// Writing the current value again does nothing, so neither the program nor the handler hears of
// it. On a real change the value is stored and the program notified before OnChange runs, so the
// handler already reads the new value.
void TSimpleValue::SetValue(uint8_t value) {
  if (value == m_Value)
    return;
  m_Value = value;
  MarkModified();
  if (OnChange)
    OnChange(this);
}

void TSimpleValue::MarkModified() {
  // A value without a program is allowed and has nobody to notify.
  if (m_Program)
    m_Program->Changed();
}

void TSimpleValue::CreateDefinition(TDefinition &definition) const {
  definition.Plain = 1;
}

// Copies the number straight into the target, without the change notice, the handler or any check
// made by an overridden SetValue. An incompatible target is passed to the base class.
void TSimpleValue::AssignTo(TQXPersistentBase *Dest) const {
  auto *dest = dynamic_cast<TSimpleValue *>(Dest);
  if (!dest)
    return TQXPersistent::AssignTo(Dest);
  dest->m_Value = m_Value;
}

// Looks up the current number in the option lines and translates what follows the '='. A number
// with no line gives an empty text.
QString TExtendedValue::GetText() const {
  return Manager().Translate(OptionText(GetOptions(), QString::number(Value())));
}

void TExtendedValue::CreateOptions(QStringList &) const {}

void TExtendedValue::CreateDefinition(TDefinition &definition) const {
  TSimpleValue::CreateDefinition(definition);
  definition.Offered = 1;
}

// The unchecked cast depends on CheckOwner having accepted the program during Init.
TSpiritWashProgram *TSpiritSimpleValue::SpiritProgram() const {
  return static_cast<TSpiritWashProgram *>(Program());
}

void TSpiritSimpleValue::CheckOwner() const {
  // dynamic_cast turns a null program into null as well, so a missing program is refused here,
  // unlike in TSpiritExtendedValue.
  if (!dynamic_cast<const TSpiritWashProgram *>(Program()))
    RaiseInvalidContainer(*this, Program(), "TSpiritWashProgram");
}

void TSpiritSimpleValue::CreateDefinition(TDefinition &definition) const {
  definition.Plain = 0;
}

TSpiritWashProgram *TSpiritExtendedValue::SpiritProgram() const {
  return static_cast<TSpiritWashProgram *>(Program());
}

void TSpiritExtendedValue::CheckOwner() const {
  // A null program passes this check, so code that uses SpiritProgram() in a derived class must
  // either tolerate null or tighten the check, as TSpiritTemperature does.
  if (Program() && !dynamic_cast<const TSpiritWashProgram *>(Program()))
    RaiseInvalidContainer(*this, Program(), "TSpiritWashProgram");
}

void TSpiritExtendedValue::CreateDefinition(TDefinition &definition) const {
  definition.Plain = 0;
  definition.Offered = 1;
}

// A null module is tolerated here so that CheckOwner can report it by name during Init instead of
// the constructor dereferencing it.
TWashParameter::TWashParameter(TSpiritModule *module)
    : TExtendedValue(module ? module->Program() : nullptr), m_Module(module) {}

void TWashParameter::CheckOwner() const {
  if (!m_Module)
    RaiseInvalidContainer(*this, nullptr, "TSpiritModule");
}

// Leaves the definition as constructed; TSpiritModule::BuildParameterOptions later sets the
// caption and Offered for parameters that have a table entry.
void TWashParameter::CreateDefinition(TDefinition &) const {}

TSpiritParameter::TSpiritParameter(TSpiritModule *module) : TWashParameter(module) {}

void TSpiritParameter::AssignTo(TQXPersistentBase *Dest) const {
  TWashParameter::AssignTo(Dest);
  if (auto *dest = dynamic_cast<TSpiritParameter *>(Dest))
    dest->m_IsTime = m_IsTime;
}

TSpiritParameters::TSpiritParameters(TSpiritModule *module) : m_Module(module) {
  for (int i = 0; i < ItemCount; ++i)
    m_Items.push_back(QXCreate<TSpiritParameter>(module));
}

// Makes this list as long as the source, dropping surplus items and creating the ones that resize
// left null. Items that already exist are kept and overwritten, so references to them stay valid.
void TSpiritParameters::Assign(const TSpiritParameters &source) {
  m_Items.resize(source.m_Items.size());
  for (size_t i = 0; i < m_Items.size(); ++i) {
    if (!m_Items[i])
      m_Items[i] = QXCreate<TSpiritParameter>(m_Module);
    m_Items[i]->Assign(source.m_Items[i].get());
  }
}

// Dependencies start as not offered; TSpiritModule::Init then switches on the ones its setup
// enables.
void TSpiritDependency::CreateDefinition(TDefinition &definition) const {
  definition.Minimum = definition.Plain = definition.Offered = 0;
}

void TSpiritDependency::AssignTo(TQXPersistentBase *Dest) const {
  TSpiritSimpleValue::AssignTo(Dest);
  if (auto *dest = dynamic_cast<TSpiritDependency *>(Dest))
    dest->m_Flag = m_Flag;
}

// --- fixed values of a module

void TSpiritDisplayText::CreateDefinition(TDefinition &definition) const {
  TSpiritExtendedValue::CreateDefinition(definition);
  definition.Caption = QStringLiteral("Get(9200)");
}

void TSpiritDisplayText::CreateOptions(QStringList &options) const {
  // Numbers 0 to 10 map to texts 5013 to 5023 and 12 to 14 to texts 5024 to 5026. Number 11 breaks
  // the sequence with text 5000, so it needs its own line between the two ranges.
  AddGetRange(options, 0, 10, 5013);
  options << QStringLiteral("11=Get(5000)");
  AddGetRange(options, 12, 14, 5024);
}

namespace {
void AddYesNo(QStringList &options) {
  AddTexts(options, {{0, "Get(9535)"}, {1, "Get(9536)"}});
}
} // namespace

void TSpiritEntrancePoint::CreateDefinition(TDefinition &definition) const {
  TSpiritExtendedValue::CreateDefinition(definition);
  definition.Caption = QStringLiteral("Get(9201)");
}

void TSpiritEntrancePoint::CreateOptions(QStringList &options) const {
  AddYesNo(options);
}

void TSpiritMultipleModule::CreateDefinition(TDefinition &definition) const {
  TSpiritExtendedValue::CreateDefinition(definition);
  definition.Caption = QStringLiteral("Get(9203)");
}

void TSpiritMultipleModule::CreateOptions(QStringList &options) const {
  AddYesNo(options);
}

void TSpiritCondition::CreateDefinition(TDefinition &definition) const {
  TSpiritExtendedValue::CreateDefinition(definition);
  definition.Caption = QStringLiteral("Get(5153)");
}

void TSpiritCondition::CreateOptions(QStringList &options) const {
  AddTexts(options,
           {{0, "Get(5154)"}, {8, "Get(5162)"}, {12, "Get(5166)"}, {13, "Get(5167)"}, {14, "Get(5168)"}});
}

// --- liquid detergent

void TLDValue::Init() {
  TSpiritExtendedValue::Init();
  StoreValue(static_cast<uint8_t>(Range().First));
}

void TLDValue::CreateDefinition(TDefinition &definition) const {
  TSpiritExtendedValue::CreateDefinition(definition);
  const TRange range = Range();
  definition.Caption = QString::fromUtf8(range.Caption);
  definition.Minimum = range.Minimum;
}

void TLDValue::CreateOptions(QStringList &options) const {
  const TRange range = Range();
  // An empty line format marks the value whose texts come from numbered resources: First gets text
  // 5177, First + 1 gets 5178, and so on. Other ranges build each line from their own format, the
  // number and the unit.
  if (*range.Line == '\0') // the pump-slot pointer
    return AddGetRange(options, range.First, range.Last, 5177);
  for (int n = range.First; n <= range.Last; ++n)
    options << Format(range.Line, {n, range.Unit});
}

TSpiritLDParameter::TSpiritLDParameter(TWashProgram *program)
    : QuantityA(QXCreate<TLDDosageQuantityA>(program)), QuantityB(QXCreate<TLDDosageQuantityB>(program)),
      TimeA(QXCreate<TLDDosageTimeA>(program)), TimeB(QXCreate<TLDDosageTimeB>(program)),
      InRisingTime(QXCreate<TLDInRisingTime>(program)), PumpA(QXCreate<TLDPumpA>(program)),
      PumpB(QXCreate<TLDPumpB>(program)) {}

// Copies the seven values one by one into the target's own objects, so the two never share a
// value. The Decoded flag is not copied; the target keeps its own.
void TSpiritLDParameter::AssignTo(TQXPersistentBase *Dest) const {
  auto *dest = dynamic_cast<TSpiritLDParameter *>(Dest);
  if (!dest)
    return TQXPersistent::AssignTo(Dest);
  dest->QuantityA->Assign(QuantityA.get());
  dest->QuantityB->Assign(QuantityB.get());
  dest->TimeA->Assign(TimeA.get());
  dest->TimeB->Assign(TimeB.get());
  dest->InRisingTime->Assign(InRisingTime.get());
  dest->PumpA->Assign(PumpA.get());
  dest->PumpB->Assign(PumpB.get());
}

TSpiritLiquidDetergent::TSpiritLiquidDetergent(TWashProgram *program)
    : m_Pointer(QXCreate<TSpiritLDPointer>(program)) {
  for (auto &parameter : m_Parameters)
    parameter = QXCreate<TSpiritLDParameter>(program);
}

void TSpiritLiquidDetergent::AssignTo(TQXPersistentBase *Dest) const {
  auto *dest = dynamic_cast<TSpiritLiquidDetergent *>(Dest);
  if (!dest)
    return TQXPersistent::AssignTo(Dest);
  dest->m_Pointer->Assign(m_Pointer.get());
  for (size_t i = 0; i < m_Parameters.size(); ++i)
    dest->m_Parameters[i]->Assign(m_Parameters[i].get());
}

void TSpiritLDFunction::Init() {
  TExtendedValue::Init();
  // The options are numbered 1 and 2, so 0 would have no text; the function starts at the
  // definition's minimum of 1.
  StoreValue(1);
}

void TSpiritLDFunction::CreateDefinition(TDefinition &definition) const {
  TExtendedValue::CreateDefinition(definition);
  definition.Caption = QStringLiteral("Get(5172)");
  definition.Minimum = 1;
}

void TSpiritLDFunction::CreateOptions(QStringList &options) const {
  AddTexts(options, {{1, "Get(5174)"}, {2, "Get(5175)"}});
}

// --- modules

TSpiritModule::TSpiritModule(TWashProgram *program)
    : TSpiritModule(program, {0, 0, DependencyCount, {}, {}}) {}

// Only records the setup. The values it describes do not exist until Init, which applies the rest
// of m_Setup.
TSpiritModule::TSpiritModule(TWashProgram *program, const TKindSetup &setup)
    : m_Owner(program), m_Setup(setup), m_Kind(setup.Kind), m_ParameterCount(setup.Parameters),
      m_Presented(setup.Presented) {}

TSpiritModule::~TSpiritModule() = default;

void TSpiritModule::Init() {
  // The program must be known before the parameters are built, because a TWashParameter takes its
  // program from the module. Any other owner, or none, raises here.
  m_Program = dynamic_cast<TSpiritWashProgram *>(m_Owner);
  if (!m_Program)
    RaiseInvalidContainer(*this, m_Owner, "TSpiritWashProgram");
  TQXPersistent::Init();
  m_Parameters = std::make_unique<TSpiritParameters>(this);
  for (int i = 0; i < DependencyCount; ++i) {
    auto dependency = std::make_unique<TSpiritDependency>(m_Program, i);
    // The key must be set before initialization, since TSimpleValue::Init would otherwise use the
    // class name and all the dependencies would share one definition. With the module class and
    // index in the key, each position has its own definition, shared by modules of the same class.
    dependency->SetKey(Format("%0:s.%1:s%2:d", {ClassName(), dependency->ClassName(), i}));
    QXInitialize(*dependency);
    m_Dependencies[i] = std::move(dependency);
  }
  // These flags live in the shared definitions, so they hold for every module of this class.
  // Disabled indices are applied last and win if an index is in both lists.
  for (int i : m_Setup.Enabled)
    m_Dependencies[i]->GetDefinition().Offered = 1;
  for (int i : m_Setup.Disabled)
    m_Dependencies[i]->GetDefinition().Offered = 0;
  m_MultipleModule = QXCreate<TSpiritMultipleModule>(m_Program);
  m_EntrancePoint = QXCreate<TSpiritEntrancePoint>(m_Program);
  m_DisplayText = QXCreate<TSpiritDisplayText>(m_Program);
  m_Condition = QXCreate<TSpiritCondition>(m_Program);
  // The starting values go in through StoreValue; SetValue would report a nonzero default as a
  // change to the program.
  m_MultipleModule->StoreValue(m_Setup.Multiple);
  m_EntrancePoint->StoreValue(m_Setup.EntrancePoint);
  m_DisplayText->StoreValue(m_Setup.DisplayText);
  m_Condition->StoreValue(m_Setup.Condition);
  BuildParameterOptions();
}

// Dependency i becomes bit i, so flags on 9 and 10 alone give 0x0600. SetDependencyMask reverses
// this.
uint16_t TSpiritModule::DependencyMask() const {
  uint16_t mask = 0;
  for (int i = 0; i < DependencyCount; ++i)
    if (m_Dependencies[i]->Flag())
      mask |= uint16_t(1u << i);
  return mask;
}

void TSpiritModule::SetDependencyMask(uint16_t mask) {
  for (int i = 0; i < DependencyCount; ++i)
    m_Dependencies[i]->SetFlag(mask & (1u << i));
}

// Recomputes on each call, so the result follows the current parameter values and needs no
// invalidation when one changes.
int TSpiritModule::GetTotalTime() {
  ComputeTotalTime();
  return m_TotalTime;
}

void TSpiritModule::ComputeTotalTime() {
  m_TotalTime = 0;
  for (int i = 0; i < m_Parameters->Count(); ++i)
    if (Parameter(i).IsTime())
      m_TotalTime += Parameter(i).Value() * TimeUnit();
}

namespace {

using TOptionsBuilder = void (*)(QStringList &options, uint8_t generation);

// One row describes one parameter: the module kind and position it belongs to, how its option
// lines are made, and its caption.
struct TParameterSpec {
  uint8_t Kind;
  int Index;
  TOptionsBuilder Build;
  const char *Caption; // null: none
  // Copied to the parameter's IsTime mark, which makes it count in ComputeTotalTime.
  bool TimeUnit;
  // When set, the shared option list is cleared and built anew for each module initialized,
  // instead of being filled once.
  bool Rebuilt;
};

// The bounds are template arguments so that each range becomes a plain function matching
// TOptionsBuilder and can stand in the table.
template <int First, int Last, int FirstText> void GetRange(QStringList &options, uint8_t) {
  AddGetRange(options, First, Last, FirstText);
}

// The same number can mean different temperatures: 5 is Temp40 for generation 2 but Temp32 for the
// others. The numbers must stay in step with FillTemperatureList and the WA05 and WA08 tables.
void TemperatureCodes(QStringList &options, uint8_t generation) {
  if (generation == 2)
    AddTexts(options, {{0, "NoHeat"},
                       {1, "Temp10"},
                       {2, "Temp20"},
                       {3, "Temp26"},
                       {4, "Temp30"},
                       {5, "Temp40"},
                       {6, "Temp45"},
                       {7, "Temp50"},
                       {8, "Temp60"},
                       {9, "Temp65"},
                       {10, "Temp70"},
                       {11, "Temp75"},
                       {12, "Temp80"},
                       {13, "Temp87"},
                       {14, "Temp95"},
                       {17, "Temp43"},
                       {18, "Temp64"},
                       {19, "Temp55"}});
  else
    AddTexts(options, {{0, "NoHeat"},
                       {1, "Temp10"},
                       {2, "Temp20"},
                       {3, "Temp26"},
                       {4, "Temp30"},
                       {5, "Temp32"},
                       {6, "Temp40"},
                       {7, "Temp50"},
                       {8, "Temp55"},
                       {9, "Temp60"},
                       {10, "Temp70"},
                       {11, "Temp75"},
                       {12, "Temp80"},
                       {13, "Temp87"},
                       {14, "Temp95"}});
}

void WashRhythm(QStringList &options, uint8_t) {
  AddTexts(options, {{0, "NoWash"},
                     {1, "W26rpm"},
                     {2, "W32rpm"},
                     {3, "W34rpm"},
                     {4, "W35rpm"},
                     {5, "W40rpm"},
                     {6, "W50rpm"},
                     {7, "W51rpm"},
                     {8, "W52rpm"},
                     {9, "W53rpm"}});
}

void Minutes(QStringList &options, uint8_t) {
  // The counter has to be wider than a byte: a uint8_t would wrap from 255 to 0 and the loop would
  // never end.
  for (int n = 0; n <= 255; ++n)
    options << Format("%0:d=%0:d min", {n});
}

void Kind4Time(QStringList &options, uint8_t) {
  AddTenthMinutes(options, QStringLiteral("Get(5108)"), 255);
}
void Kind5Time(QStringList &options, uint8_t) {
  AddTenthMinutes(options, QStringLiteral("Get(5129)"), 150);
}
void Reversing(QStringList &options, uint8_t) {
  AddTenthMinutes(options, QStringLiteral("No Revers."), 150);
}

void SprayTime(QStringList &options, uint8_t) {
  AddTexts(options, {{0, "Off"}, {3, "3 sec"}, {8, "8 sec"}, {15, "15 sec"}, {30, "30 sec"}});
}

void Spin(QStringList &options, uint8_t) {
  options << QStringLiteral("0=NoSpin");
  // The number counts hundreds, so 12 yields "12=S1200rpm".
  for (int n = 1; n <= 20; ++n)
    options << Format("%0:d=S%1:drpm", {n, n * 100});
}

void WaitTime(QStringList &options, uint8_t) {
  AddTexts(options, {{0, "Off"},
                     {6, "6 sec"},
                     {20, "20 sec"},
                     {30, "30 sec"},
                     {60, "60 sec"},
                     {120, "120 sec"},
                     {160, "160 sec"}});
}

void Kind8Option(QStringList &options, uint8_t) {
  options << QStringLiteral("0=off");
  AddGetRange(options, 1, 6, 5146);
}

// Kinds 2 and 10 share their first three parameters.
constexpr TParameterSpec ParameterSpecs[] = {
    {0, 0, WashRhythm, "Get(5045)", false, false},
    {0, 1, GetRange<0, 18, 5046>, "Get(5065)", false, false},
    {1, 0, GetRange<0, 4, 5066>, "Get(5071)", false, false},
    {1, 1, GetRange<0, 4, 5072>, "Get(5077)", false, false},
    {2, 0, GetRange<0, 10, 5078>, "Get(5089)", false, false},
    {2, 1, GetRange<0, 6, 5090>, "Get(5097)", false, false},
    {2, 2, TemperatureCodes, "Get(5098)", false, true},
    {2, 3, GetRange<0, 7, 5099>, "Get(5107)", false, false},
    {10, 3, Minutes, "Get(5170)", true, true},
    {4, 0, Kind4Time, "Get(5109)", true, false},
    {4, 1, SprayTime, "Get(5110)", false, false},
    {5, 0, GetRange<0, 12, 5111>, "Get(5124)", false, false},
    {5, 1, GetRange<0, 2, 5125>, "Get(5128)", false, false},
    {5, 2, Kind5Time, "Get(5130)", true, false},
    {5, 3, GetRange<0, 2, 5131>, "Get(5134)", false, false},
    {6, 0, Spin, "Get(5135)", false, false},
    {6, 1, GetRange<0, 7, 5136>, "Get(5144)", false, false},
    {6, 2, Reversing, "Get(5145)", true, false},
    {8, 0, WaitTime, nullptr, false, false},
    {8, 1, Kind8Option, nullptr, false, false},
    {9, 0, WaitTime, "Get(5152)", false, false},
};

// Returns null when no row fits, for example for the third parameter of kind 1; callers must
// check.
const TParameterSpec *FindParameterSpec(uint8_t kind, int index) {
  for (const auto &spec : ParameterSpecs)
    if (spec.Kind == kind && spec.Index == index)
      return &spec;
  // Kind 10 borrows positions 0 to 2 from kind 2. Position 3 is excluded because kind 10 has its
  // own row for it, in minutes. The recursion goes one level deep, as kind 2 cannot reach this
  // branch again.
  if (kind == 10 && index < 3)
    return FindParameterSpec(2, index);
  return nullptr;
}

} // namespace

// Gives each described parameter its final key, then fills the shared list and definition found
// under that key. Positions without a row are skipped and keep what their own Init gave them.
void TSpiritModule::BuildParameterOptions() {
  const uint8_t generation = m_Program->MachineGeneration();
  for (int i = 0; i < m_ParameterCount; ++i) {
    const TParameterSpec *spec = FindParameterSpec(m_Kind, i);
    if (!spec)
      continue;
    TSpiritParameter &parameter = Parameter(i);
    QString key = Format("%0:s.%1:s%2:d", {ClassName(), parameter.ClassName(), i});
    // The temperature texts depend on the generation, so it joins the key; otherwise modules of
    // both generations would share one list.
    if (spec->Build == TemperatureCodes)
      key += Format(":%0:d", {generation});
    parameter.SetKey(key);
    // The key has to be set by now, since it selects the list. A list already filled by an earlier
    // module of the same class is reused unless the row asks for a rebuild.
    QStringList &options = parameter.GetOptions();
    if (spec->Rebuilt)
      options.clear();
    if (options.isEmpty())
      spec->Build(options, generation);
    TDefinition &definition = parameter.GetDefinition();
    if (spec->Caption)
      definition.Caption = QString::fromUtf8(spec->Caption);
    definition.Offered = 1;
    parameter.SetIsTime(spec->TimeUnit);
  }
}

// Byte 0 holds the kind in the high four bits and the display text in the low four: kind 2 with
// text 5 gives 0x25. Byte 1 holds the entrance point in bit 7, the condition in bits 1 to 6 and
// the multiple flag in bit 0: entrance point set, condition 8 and multiple set give 0x91. Bytes 2
// and 3 carry the dependency mask, high byte first, and the parameters follow from byte 4. Unused
// bytes stay zero.
QByteArray TSpiritModule::EncodeRecord() const {
  QByteArray record(RecordSize, '\0');
  record[0] = char((m_Kind << 4) | (m_DisplayText->Value() & 0x0F));
  record[1] = char((m_EntrancePoint->Value() ? 0x80 : 0) | ((m_Condition->Value() & 0x3F) << 1) |
                   (m_MultipleModule->Value() ? 1 : 0));
  const uint16_t mask = DependencyMask();
  record[2] = char(mask >> 8);
  record[3] = char(mask & 0xFF);
  for (int i = 0; i < m_ParameterCount; ++i)
    record[4 + i] = char(Parameter(i).Value());
  return record;
}

// Undoes EncodeRecord; a record of any other size raises before anything is altered. Byte 1 of
// 0x91 gives entrance point 1, condition 8 and multiple 1.
void TSpiritModule::DecodeRecord(const QByteArray &record) {
  if (record.size() != RecordSize)
    throw ERangeError();
  const auto byte = [&](int i) { return uint8_t(record[i]); };
  // The kind is taken over, but the parameter count and option lists stay as Init made them, so
  // the record should belong to a module of this kind.
  m_Kind = byte(0) >> 4;
  // Unlike in Init, values go through SetValue, so each difference from the present state marks
  // the program as changed.
  m_DisplayText->SetValue(byte(0) & 0x0F);
  m_EntrancePoint->SetValue(byte(1) >> 7);
  m_Condition->SetValue((byte(1) >> 1) & 0x3F);
  m_MultipleModule->SetValue(byte(1) & 1);
  SetDependencyMask(uint16_t(byte(2) << 8 | byte(3)));
  for (int i = 0; i < m_ParameterCount; ++i)
    Parameter(i).SetValue(byte(4 + i));
}

// Copies into the target's existing values, so both modules must have been initialized. Keys and
// the owning program are not copied.
void TSpiritModule::AssignTo(TQXPersistentBase *Dest) const {
  auto *dest = dynamic_cast<TSpiritModule *>(Dest);
  if (!dest)
    return TQXPersistent::AssignTo(Dest);
  dest->m_Kind = m_Kind;
  dest->m_ParameterCount = m_ParameterCount;
  dest->m_Parameters->Assign(*m_Parameters);
  for (int i = 0; i < DependencyCount; ++i)
    dest->m_Dependencies[i]->Assign(m_Dependencies[i].get());
  dest->m_MultipleModule->Assign(m_MultipleModule.get());
  dest->m_EntrancePoint->Assign(m_EntrancePoint.get());
  dest->m_DisplayText->Assign(m_DisplayText.get());
  dest->m_Condition->Assign(m_Condition.get());
}

// Each constructor's braces open with the kind and the number of parameters. The count must agree
// with the positions ParameterSpecs lists for that kind, since BuildParameterOptions and the
// record code run over it.
TSpiritModule00::TSpiritModule00(TWashProgram *program) : TSpiritModule(program, {0, 2, 0, {}, {}}) {}
TSpiritModule02::TSpiritModule02(TWashProgram *program)
    : TSpiritModule02(program, {2, 4, 6, {9, 10, 11}, {12, 13, 15}, true}) {}
TSpiritModule03::TSpiritModule03(TWashProgram *program) : TSpiritModule(program, {3, 0, 2, {8, 9}, {}}) {}
TSpiritModule04::TSpiritModule04(TWashProgram *program) : TSpiritModule(program, {4, 2, 3, {3, 6, 7}, {}}) {}
TSpiritModule05::TSpiritModule05(TWashProgram *program) : TSpiritModule(program, {5, 4, 2, {9}, {14}}) {}
TSpiritModule06::TSpiritModule06(TWashProgram *program) : TSpiritModule(program, {6, 3, 1, {4}, {}}) {}
TSpiritModule07::TSpiritModule07(TWashProgram *program)
    : TSpiritModule(program, {7, 0, 0, {}, {}, false, 14, true}) {}
TSpiritModule08::TSpiritModule08(TWashProgram *program)
    : TSpiritModule(program, {8, 2, 1, {5}, {}, false, 0, false, 9}) {}
TSpiritModule09::TSpiritModule09(TWashProgram *program) : TSpiritModule(program, {9, 1, 0, {}, {}}) {}
// Built on TSpiritModule02 with the same setup apart from the kind, which matches the parameter
// rows kind 10 borrows from kind 2.
TSpiritModule10::TSpiritModule10(TWashProgram *program)
    : TSpiritModule02(program, {10, 4, 6, {9, 10, 11}, {12, 13, 15}, true}) {}
TSpiritModule01::TSpiritModule01(TWashProgram *program)
    : TSpiritModule(program, {1, 3, 0, {}, {}, true}),
      m_Detergent(QXCreate<TSpiritLiquidDetergent>(program)) {}

QByteArray TSpiritModule01::EncodeRecord() const {
  QByteArray record = TSpiritModule::EncodeRecord();
  // A detergent module stores its slot pointer in byte 6, the place of the third parameter, and
  // clears the other three parameter bytes that the base class filled.
  if (IsDetergentModule()) {
    record[4] = record[5] = record[7] = '\0';
    record[6] = char(m_Detergent->Pointer().Value());
  }
  return record;
}

void TSpiritModule01::DecodeRecord(const QByteArray &record) {
  // The base runs first so that the record's kind and parameters are already stored when
  // IsDetergentModule() is asked.
  TSpiritModule::DecodeRecord(record);
  if (IsDetergentModule())
    m_Detergent->Pointer().SetValue(uint8_t(record[6]));
}

// Packs one variant, 0 to 2, into a slot: rising time, both pumps, then the two doses. Pump A
// takes the high four bits and pump B the low four, so pumps 3 and 5 give 0x35.
QByteArray TSpiritModule01::EncodeDetergentSlot(int function, int variant) const {
  if (variant < 0 || variant > 2)
    throw ERangeError();
  const TSpiritLDParameter &setting = m_Detergent->Parameter(variant);
  // Function 2 doses by quantity and any other function by time. Both pairs share bytes 2 and 3,
  // so a slot must be decoded with the function it was encoded with.
  const bool byQuantity = function == 2;
  QByteArray slot(SlotSize, '\0');
  slot[0] = char(setting.InRisingTime->Value());
  slot[1] = char(((setting.PumpA->Value() & 0x0F) << 4) | (setting.PumpB->Value() & 0x0F));
  slot[2] = char(byQuantity ? setting.QuantityA->Value() : setting.TimeA->Value());
  slot[3] = char(byQuantity ? setting.QuantityB->Value() : setting.TimeB->Value());
  return slot;
}

void TSpiritModule01::DecodeDetergentSlot(int function, int variant, const QByteArray &slot) {
  if (variant < 0 || variant > 2 || slot.size() != SlotSize)
    throw ERangeError();
  TSpiritLDParameter &setting = m_Detergent->Parameter(variant);
  // The first slot decoded for a variant wins; later ones are ignored until ResetDetergentFlags
  // clears the mark. Arguments are checked earlier, so a slot of the wrong size raises even for a
  // variant already decoded.
  if (setting.Decoded)
    return;
  const auto byte = [&](int i) { return uint8_t(slot[i]); };
  setting.InRisingTime->SetValue(byte(0));
  setting.PumpA->SetValue(byte(1) >> 4);
  setting.PumpB->SetValue(byte(1) & 0x0F);
  // Only the pair the function selects is written; the other pair keeps its former values.
  if (function == 2) {
    setting.QuantityA->SetValue(byte(2));
    setting.QuantityB->SetValue(byte(3));
  } else {
    setting.TimeA->SetValue(byte(2));
    setting.TimeB->SetValue(byte(3));
  }
  setting.Decoded = true;
}

// Has to run before a fresh set of slots is read, or the variants decoded last time would keep
// their old settings.
void TSpiritModule01::ResetDetergentFlags() {
  for (int variant = 0; variant < 3; ++variant)
    m_Detergent->Parameter(variant).Decoded = false;
}

void TSpiritModule01::AssignTo(TQXPersistentBase *Dest) const {
  TSpiritModule::AssignTo(Dest);
  if (auto *dest = dynamic_cast<TSpiritModule01 *>(Dest))
    dest->m_Detergent->Assign(m_Detergent.get());
}

// The caller owns the new module. Kinds above 10 give null, which matters for kinds read from a
// record, whose four bits can hold up to 15.
std::unique_ptr<TSpiritModule> CreateSpiritModule(uint8_t kind, TWashProgram *program) {
  switch (kind) {
  case 0:
    return QXCreate<TSpiritModule00>(program);
  case 1:
    return QXCreate<TSpiritModule01>(program);
  case 2:
    return QXCreate<TSpiritModule02>(program);
  case 3:
    return QXCreate<TSpiritModule03>(program);
  case 4:
    return QXCreate<TSpiritModule04>(program);
  case 5:
    return QXCreate<TSpiritModule05>(program);
  case 6:
    return QXCreate<TSpiritModule06>(program);
  case 7:
    return QXCreate<TSpiritModule07>(program);
  case 8:
    return QXCreate<TSpiritModule08>(program);
  case 9:
    return QXCreate<TSpiritModule09>(program);
  case 10:
    return QXCreate<TSpiritModule10>(program);
  default:
    return nullptr;
  }
}

// --- temperatures

void TSpiritTemperature::CheckOwner() const {
  if (!dynamic_cast<const TSpiritWashProgram *>(Program()))
    RaiseInvalidContainer(*this, Program(), "TSpiritWashProgram");
}

// Generation and base-program state are part of the key, so each combination has its own list.
// When either changes, the next lookup uses another list, and the stored number may have no line
// there; NominalTemperature handles that case.
QString TSpiritTemperature::Key() const {
  return Format("%0:s.%1:d.%2:d", {ClassName(), SpiritProgram()->MachineGeneration(),
                                   SpiritProgram()->IsBaseProgramSet() ? 1 : 0});
}

void TSpiritTemperature::CreateDefinition(TDefinition &definition) const {
  TSpiritExtendedValue::CreateDefinition(definition);
  definition.Caption = QStringLiteral("Get(5169)");
}

// Behind the '=' stand three fields split by ';': name, nominal temperature and display
// temperature, so "13=Temp87;87;95" is nominally 87 but displays 95. The lines with several
// temperatures exist only with a base program set; their second field is a code from 252 to 255,
// and they have no third field.
void TSpiritTemperature::FillTemperatureList(QStringList &list) const {
  const bool withBase = SpiritProgram()->IsBaseProgramSet();
  if (SpiritProgram()->MachineGeneration() == 2) {
    list << QStringLiteral("0=NoHeat;0;10") << QStringLiteral("1=Temp10;10;10")
         << QStringLiteral("2=Temp20;20;20") << QStringLiteral("3=Temp26;26;20")
         << QStringLiteral("4=Temp30;30;30") << QStringLiteral("5=Temp40;40;40")
         << QStringLiteral("6=Temp45;45;40") << QStringLiteral("7=Temp50;50;50")
         << QStringLiteral("8=Temp60;60;60") << QStringLiteral("9=Temp65;65;60")
         << QStringLiteral("10=Temp70;70;70") << QStringLiteral("11=Temp75;75;70")
         << QStringLiteral("12=Temp80;80;80") << QStringLiteral("13=Temp87;87;95")
         << QStringLiteral("14=Temp95;95;95") << QStringLiteral("17=Temp43;43;40")
         << QStringLiteral("18=Temp64;64;60") << QStringLiteral("19=Temp55;55;60");
    if (withBase)
      list << QStringLiteral("20=40°/60°/95°;253") << QStringLiteral("21=43°/64°/95°;252");
  } else {
    list << QStringLiteral("0=NoHeat;0;10") << QStringLiteral("1=Temp10;10;10")
         << QStringLiteral("2=Temp20;20;20") << QStringLiteral("3=Temp26;26;30")
         << QStringLiteral("4=Temp30;30;30") << QStringLiteral("5=Temp32;32;30")
         << QStringLiteral("6=Temp40;40;40") << QStringLiteral("7=Temp50;50;50")
         << QStringLiteral("8=Temp55;55;60") << QStringLiteral("9=Temp60;60;60")
         << QStringLiteral("10=Temp70;70;70") << QStringLiteral("11=Temp75;75;75")
         << QStringLiteral("12=Temp80;80;80") << QStringLiteral("13=Temp87;87;95")
         << QStringLiteral("14=Temp95;95;95");
    if (withBase)
      list << QStringLiteral("15=40°/60°/95°;255") << QStringLiteral("16=60°/95°;254");
  }
}

// Picks field 0, 1 or 2 of the current option line. False means the number has no line; a line too
// short for the field gives true with an empty result.
bool TSpiritTemperature::Field(int field, QString &result) const {
  bool found = false;
  const QString text = OptionText(GetOptions(), QString::number(Value()), &found);
  if (!found)
    return false;
  result = text.section(QLatin1Char(';'), field, field);
  return true;
}

QString TSpiritTemperature::GetText() const {
  QString name;
  Field(0, name);
  return Manager().Translate(name);
}

// Accepts only numbers present in the current list and silently ignores others, for example 15
// while generation 2 is set.
void TSpiritTemperature::SetValue(uint8_t value) {
  bool found = false;
  OptionText(GetOptions(), QString::number(value), &found);
  if (found)
    TSpiritExtendedValue::SetValue(value);
}

// Normally just reads the second field. If the number has no line, as after a change of
// generation, it is translated to a code of the present generation and the matching option is
// selected, so this getter can change the value. In generation 1, a leftover 20 becomes code 255,
// which selects 15 when a base program is set.
int TSpiritTemperature::NominalTemperature() {
  QString nominal;
  if (Field(1, nominal))
    return nominal.toInt();
  const uint8_t generation = SpiritProgram()->MachineGeneration();
  int code;
  if (generation == 1 && Value() == 20)
    code = 255;
  else if (generation == 1 && Value() == 21)
    code = 254;
  else if (generation == 2 && Value() == 15)
    code = 253;
  else if (generation == 2 && Value() == 16)
    code = 252;
  else
    code = GetOptions().isEmpty()
               ? 0
               : GetOptions().first().section(QLatin1Char('='), 1).section(QLatin1Char(';'), 1, 1).toInt();
  SelectByCode(code);
  return code;
}

// Finds the first line whose second field equals the code. A code that neither a line nor the
// table below can place leaves the value unchanged.
void TSpiritTemperature::SelectByCode(int code) {
  for (const QString &line : GetOptions()) {
    const QString text = line.section(QLatin1Char('='), 1);
    if (text.section(QLatin1Char(';'), 1, 1).toInt() == code &&
        !text.section(QLatin1Char(';'), 1, 1).isEmpty()) {
      TSpiritExtendedValue::SetValue(uint8_t(line.section(QLatin1Char('='), 0, 0).toInt()));
      return;
    }
  }
  const uint8_t generation = SpiritProgram()->MachineGeneration();
  // The code may come from the other generation: 253 belongs to number 20 of generation 2 and
  // becomes 15 in generation 1, while 255 goes the other way.
  int index = -1;
  if (generation == 1 && code == 253)
    index = 15;
  else if (generation == 1 && code == 252)
    index = 16;
  else if (generation == 2 && code == 255)
    index = 20;
  else if (generation == 2 && code == 254)
    index = 21;
  if (index >= 0)
    SetValue(uint8_t(index));
}

// Numbers with several temperatures have no third field, and unlisted numbers have no line; both
// give 0.
int TSpiritTemperature::DisplayTemperature() const {
  QString display;
  Field(2, display);
  return display.toInt();
}

bool TSpiritTemperature::IsMultiTemperature() const {
  return Value() == 15 || Value() == 16 || Value() == 20 || Value() == 21;
}

int TSpiritTemperature::VariantCount() const {
  switch (Value()) {
  case 15:
  case 20:
  case 21:
    return 3;
  case 16:
    return 2;
  default:
    return 1;
  }
}

// Variants index the fixed triples, and bit 0x100 is added to the result: variant 1 of number 15
// gives 0x13C, which is 0x100 plus 60. Number 16 lacks the 40 degree step, so its two variants are
// 1 and 2, not 0 and 1. Out-of-range variants and single temperatures give 0.
uint16_t TSpiritTemperature::VariantTemperature(int variant) const {
  const int first = Value() == 16 ? 1 : 0;
  if (!IsMultiTemperature() || variant < first || variant > 2)
    return 0;
  static constexpr int Standard[] = {40, 60, 95};
  static constexpr int Index21[] = {43, 64, 95};
  return uint16_t(0x100 | (Value() == 21 ? Index21 : Standard)[variant]);
}

namespace {

// Takes the first match, so repeated entries resolve to the lower code: 40 in WA08 gives 5, not
// 20. An unknown temperature gives 0, the same as temperature 0.
int CodeIn(const int *temperatures, int count, int temperature) {
  for (int code = 0; code < count; ++code)
    if (temperatures[code] == temperature)
      return code;
  return 0;
}

// The position in each array is the option number, so entries must not be reordered. The zeros at
// 15 and 16 of WA08 hold the places that generation 2 does not list.
constexpr int WA05[] = {0, 10, 20, 26, 30, 32, 40, 50, 55, 60, 70, 75, 80, 87, 95};
constexpr int WA08[] = {0, 10, 20, 26, 30, 40, 45, 50, 60, 65, 70, 75, 80, 87, 95, 0, 0, 43, 64, 55, 40, 65};

} // namespace

int TSpiritWA05TemperatureDefinition::TemperatureOf(int code) {
  return code >= 0 && code < int(std::size(WA05)) ? WA05[code] : 0;
}

int TSpiritWA05TemperatureDefinition::CodeOf(int temperature) {
  return CodeIn(WA05, int(std::size(WA05)), temperature);
}

int TSpiritWA08TemperatureDefinition::TemperatureOf(int code) {
  return code >= 0 && code < int(std::size(WA08)) ? WA08[code] : 0;
}

int TSpiritWA08TemperatureDefinition::CodeOf(int temperature) {
  return CodeIn(WA08, int(std::size(WA08)), temperature);
}

// Every generation other than 2 uses the WA05 table, here and in SpiritCodeOf.
int SpiritTemperatureOf(uint8_t generation, int code) {
  return generation == 2 ? TSpiritWA08TemperatureDefinition::TemperatureOf(code)
                         : TSpiritWA05TemperatureDefinition::TemperatureOf(code);
}

int SpiritCodeOf(uint8_t generation, int temperature) {
  return generation == 2 ? TSpiritWA08TemperatureDefinition::CodeOf(temperature)
                         : TSpiritWA05TemperatureDefinition::CodeOf(temperature);
}

// --- machine variant

int TSpiritMachineVariant::ExtraTime(int kind) const {
  // Kind 10 counts as kind 2, as it does for the parameter rows. Kinds outside 0 to 6 have no
  // extra time, and the test keeps the index within the seven entries used.
  if (kind == 10)
    kind = 2;
  return kind >= 0 && kind < 7 ? ExtraTimes()[kind] : 0;
}

// Keeps the time of the last entry whose temperature lies strictly below the given one, so the
// list must be sorted upwards. For clA of TSpirit55, 60 degrees still gives 35 and 61 gives 42; at
// 0 degrees no entry applies and the result is 0.
int TSpiritMachineVariant::CoolDownTime(TCoolDownList list, int temperature) const {
  int time = 0;
  for (const TCoolDownConstant &entry : CoolDown(list))
    if (entry.Temperature < temperature)
      time = entry.Time;
  return time;
}

std::vector<TCoolDownConstant> TSpiritMachineVariant::CoolDown(TCoolDownList list) const {
  if (list == clA)
    return {{0, 0}, {60, 0}};
  return {{0, 0}, {40, 0}, {60, 0}};
}

std::vector<TCoolDownConstant> TSpirit55::CoolDown(TCoolDownList list) const {
  if (list == clA)
    return {{0, 35}, {60, 42}};
  return {{0, 240}, {40, 480}, {60, 900}};
}

TSpiritMachineVariant &GetSpirit55() {
  static const std::unique_ptr<TSpirit55> variant = QXCreate<TSpirit55>();
  return *variant;
}

// --- code tables

int SpinIndexToClass(int index) {
  static constexpr int Classes[] = {0, 12, 12, 11, 11, 10, 10, 6, 6, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1, 1, 1};
  return index >= 0 && index < int(std::size(Classes)) ? Classes[index] : 0;
}

// Generations 1 to 3 become codes 0 to 2; anything else becomes 0xFF. MachineGenerationFromCode
// reverses this and turns every code above 2 into generation 0.
uint8_t MachineGenerationCode(uint8_t generation) {
  static constexpr uint8_t Codes[] = {0xFF, 0x00, 0x01, 0x02};
  return generation < std::size(Codes) ? Codes[generation] : 0xFF;
}

uint8_t MachineGenerationFromCode(uint8_t code) {
  return code <= 0x02 ? uint8_t(code + 1) : 0;
}

// The list takes ownership, and the module must not be null because the result refers to it. That
// reference survives later growth of the list, as only the pointers move, but not a Replace of the
// entry or an Assign.
TSpiritModule &TWashModuleList::Add(std::unique_ptr<TSpiritModule> module) {
  m_Items.push_back(std::move(module));
  return *m_Items.back();
}

// The former module is destroyed, so references to it end here. An index outside the list raises
// before anything changes.
void TWashModuleList::Replace(int index, std::unique_ptr<TSpiritModule> module) {
  if (index < 0 || index >= Count())
    throw ERangeError();
  m_Items[size_t(index)] = std::move(module);
}

void TWashModuleList::Assign(const TWashModuleList &source) {
  if (&source == this)
    return;
  // The copies are built in a separate vector and swapped in at the end, so an exception on the
  // way leaves the present modules intact. They are created for this list's program, not the
  // source's.
  std::vector<std::unique_ptr<TSpiritModule>> items;
  for (const auto &module : source.m_Items) {
    items.push_back(CreateSpiritModule(module->ClassKind(), m_Program));
    items.back()->Assign(module.get());
  }
  m_Items = std::move(items);
}
