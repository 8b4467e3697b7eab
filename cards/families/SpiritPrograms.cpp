/*
 * Converts wash programs to and from card records, works out the values stored with them, and
 * keeps lists of programs in numbered slots. The modules of a program are the source: phase times,
 * highest temperatures, wash levels and spin class are computed from them while a record is
 * encoded, and decoding does not read those values back. The machine generation selects the
 * temperature table, so it must be set before encoding or decoding. A program record has to be
 * decoded before its detergent records, which are matched by the number and temperature it
 * supplies. Decoding and copying end with ClearModified, so neither counts as an edit.
 */
#include "cards/families/SpiritPrograms.h"

#include "cards/model/CardText.h"
#include "library/core/QXResourceString.h"
#include "library/core/QXSaveFile.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>

namespace {

constexpr const char *Unit = "WashCards";

QX_RESOURCESTRING(SFileNotOpened, Unit, "Die Datei \"%0:s\" kann nicht geöffnet werden.");
QX_RESOURCESTRING(SNothingToSave, Unit,
                  "Das Waschprogramm hat keinen Inhalt, der sich speichern lässt; die Datei \"%0:s\" bleibt "
                  "unverändert.");
QX_RESOURCESTRING(SFileNotWritten, Unit, "Die Datei \"%0:s\" kann nicht geschrieben werden: %1:s");
QX_RESOURCESTRING(STooManyModules, Unit,
                  "Das Programm %0:d hat %1:d Module; ein Programm fasst höchstens %2:d.");
QX_RESOURCESTRING(SPhaseTooLong, Unit,
                  "Phase %0:d des Programms %1:d dauert %2:d Minuten; höchstens 255 sind möglich.");
QX_RESOURCESTRING(SWashLevelTooHigh, Unit, "Das Waschniveau %0:d im Programm %1:d ist größer als 15.");
QX_RESOURCESTRING(SRecordSize, Unit, "Ein Programmdatensatz hat %0:d statt %1:d Bytes.");
QX_RESOURCESTRING(SRecordModules, Unit,
                  "Der Programmdatensatz %0:d nennt %1:d Module; ein Programm fasst höchstens %2:d.");
QX_RESOURCESTRING(SDetergentRecordSize, Unit, "Ein FLW-Datensatz hat %0:d statt %1:d Bytes.");

// Display texts that put a wash step into the main group; a step with any other text belongs to
// the other group.
constexpr int MainWashTexts[] = {2, 11, 12};

bool IsMainWashText(uint8_t displayText) {
  return std::find(std::begin(MainWashTexts), std::end(MainWashTexts), displayText) !=
         std::end(MainWashTexts);
}

// The display text and condition of the modules counted in phase i (-1: a temperature phase).
struct TPhase {
  int DisplayText;
  int Condition;
};
// The position is the phase index and also the offset from byte 10 of the program record, so
// entries must not be moved. Entries 5 and 7 only hold their place, because PhaseValue answers
// them before it reads the table. No pair occurs twice among the others, so a module adds time to
// at most one phase.
constexpr TPhase Phases[TSpiritWashProgram::PhaseCount] = {
    {13, 1}, {11, 11}, {12, 11}, {4, 2}, {10, 0}, {-1, -1}, {2, 0}, {-1, -1},
    {3, 0},  {4, 0},   {4, 4},   {5, 0}, {5, 4},  {8, 0},   {9, 0},
};

constexpr uint8_t CoolDownKind = 3;
constexpr int CoolDownListBFlag = 9;
constexpr uint8_t DetergentWithBase = 0x01;
constexpr uint8_t DetergentWithoutBase = 0x1F;
constexpr int DetergentSlotCount = 6;
constexpr int DetergentSlotsStart = 4;

// The place of a pump-slot pointer's slot in a detergent record; -1 for a pointer outside 1..6.
int DetergentSlotOffset(uint8_t pointer) {
  // Pointer 1 gives offset 4 and pointer 6 gives 24, so the six slots of 4 bytes fill bytes 4 to
  // 27.
  if (pointer < 1 || pointer > DetergentSlotCount)
    return -1;
  return DetergentSlotsStart + TSpiritModule01::SlotSize * (pointer - 1);
}

// Being a TSpiritModule01 is not enough: one whose condition is not DetergentCondition yields null
// as well.
TSpiritModule01 *DetergentModule(TSpiritModule &module) {
  auto *detergent = dynamic_cast<TSpiritModule01 *>(&module);
  return detergent && detergent->IsDetergentModule() ? detergent : nullptr;
}

bool IsBaseEntry(const TWashProgram &program) {
  const auto *spirit = dynamic_cast<const TSpiritWashProgram *>(&program);
  return spirit && spirit->IsBaseEntry();
}

} // namespace

// --- TWashProgram

TWashProgram::TWashProgram() = default;
TWashProgram::~TWashProgram() = default;

// Entry 0 of m_Texts is the name, so remarks count from 1; an index outside the range gives an
// empty text.
QString TWashProgram::Remark(int index) const {
  return index >= 1 && index <= RemarkCount ? m_Texts[size_t(index)] : QString();
}

// A result of 0 does not prove that the module exists, since 0 is also a valid kind.
uint8_t TWashProgram::ModuleKind(int index) const {
  const TSpiritModule *module = Module(index);
  return module ? module->Kind() : 0;
}

// Gives null outside the list, where Items would throw. The module stays owned by the program.
TSpiritModule *TWashProgram::Module(int index) const {
  return index >= 0 && index < m_Modules.Count() ? &m_Modules.Items(index) : nullptr;
}

void TWashProgram::SetHeaderWord(uint16_t value) {
  Store(m_HeaderWord, value);
}

void TWashProgram::SetNumber(uint8_t value) {
  Store(m_Number, value);
}

void TWashProgram::SetName(const QString &value) {
  Store(m_Texts[0], value);
}

void TWashProgram::SetStatus(uint8_t value) {
  Store(m_Status, value);
}

// Takes ownership and frees the module that was there, so pointers to it obtained from Module
// become invalid. A bad index throws before Changed is reached.
void TWashProgram::SetModule(int index, std::unique_ptr<TSpiritModule> module) {
  m_Modules.Replace(index, std::move(module));
  Changed();
}

void TWashProgram::SetLetter(QChar value) {
  Store(m_Letter, value);
}

void TWashProgram::SetShortNumber(int32_t value) {
  Store(m_ShortNumber, value);
}

void TWashProgram::LoadFromFile(const QString &fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EQXException(Format(SFileNotOpened.Load(), {fileName}));
  LoadFromStream(file);
}

void TWashProgram::LoadFromStream(QIODevice &) {}

// The content is built in memory first, so a failure in SaveToStream or an empty result leaves an
// existing file as it was. A class that keeps the empty SaveToStream below ends with the
// SNothingToSave error.
void TWashProgram::SaveToFile(const QString &fileName) {
  QByteArray content;
  QBuffer buffer(&content);
  buffer.open(QIODevice::WriteOnly);
  SaveToStream(buffer);
  if (content.isEmpty())
    throw EQXException(Format(SNothingToSave.Load(), {fileName}));
  QString error;
  if (!SaveFileAtomically(fileName, content, &error))
    throw EQXException(Format(SFileNotWritten.Load(), {fileName, error}));
}

void TWashProgram::SaveToStream(QIODevice &) {}

void TWashProgram::RebuildOptions() {
  for (int i = 0; i < m_Modules.Count(); ++i)
    m_Modules.Items(i).BuildParameterOptions();
}

void TWashProgram::ResetDetergentFlags() {
  for (int i = 0; i < m_Modules.Count(); ++i)
    m_Modules.Items(i).ResetDetergentFlags();
}

// The fields are written directly and not through the setters, because an overridden SetNumber may
// shift or refuse a number that the source holds legitimately. The modules are copied as new
// objects owned by the destination.
void TWashProgram::AssignTo(TQXPersistentBase *Dest) const {
  auto *dest = dynamic_cast<TWashProgram *>(Dest);
  if (!dest)
    return TQXPersistent::AssignTo(Dest);
  dest->m_ShortNumber = m_ShortNumber;
  dest->m_Letter = m_Letter;
  dest->m_Texts = m_Texts;
  dest->m_Number = m_Number;
  dest->m_Status = m_Status;
  dest->m_HeaderWord = m_HeaderWord;
  dest->m_Modules.Assign(m_Modules);
  dest->ClearModified();
}

// --- TSpiritBaseProgram

void TSpiritBaseProgram::CreateDefinition(TDefinition &definition) const {
  TSpiritExtendedValue::CreateDefinition(definition);
  definition.Caption = QStringLiteral("Get(5194)");
  definition.Minimum = 0;
}

void TSpiritBaseProgram::CreateOptions(QStringList &options) const {
  for (int n = 0; n <= 255; ++n)
    options << Format("%0:d=%0:d", {n});
}

// --- TSpiritWashProgram

TSpiritWashProgram::TSpiritWashProgram()
    : m_BaseProgram(QXCreate<TSpiritBaseProgram>(this)), m_Temperature(QXCreate<TSpiritTemperature>(this)),
      m_MachineVariant(&GetSpirit55()) {}

TSpiritWashProgram::~TSpiritWashProgram() = default;

// Numbers 1 to 30 are short forms of 31 to 60, so 5 is stored as 35. A number outside
// FirstNumber..LastNumber is ignored without an error; code that needs such a number, as
// DecodeRecord does, calls StoreNumber.
void TSpiritWashProgram::SetNumber(uint8_t value) {
  if (value >= 1 && value <= 30)
    value = uint8_t(value + 30);
  if (value != Number() && value >= FirstNumber && value <= LastNumber)
    StoreNumber(value);
}

// The whole status byte is replaced, so marking a program empty also ends its being a base entry
// or having status U. The modules stay in the list; the encoders just skip them.
void TSpiritWashProgram::SetEmpty(bool value) {
  if (value == IsEmpty())
    return;
  SetStatus(value ? StatusEmpty : 0);
  Changed();
}

void TSpiritWashProgram::SetBaseEntry(bool value) {
  if (value == IsBaseEntry())
    return;
  SetStatus(value ? StatusBaseEntry : 0);
  Changed();
}

void TSpiritWashProgram::ClearModules() {
  ModuleList().Clear();
  Changed();
}

// The limit is checked before the list is touched, so on an exception the list is unchanged and
// the passed module is freed. The message counts the module that did not fit.
void TSpiritWashProgram::AddModule(std::unique_ptr<TSpiritModule> module) {
  if (ModuleCount() >= MaxModules)
    throw ERangeError(Format(STooManyModules.Load(), {DisplayNumber(), ModuleCount() + 1, MaxModules}));
  ModuleList().Add(std::move(module));
  Changed();
}

void TSpiritWashProgram::SetMachineGeneration(uint8_t value) {
  if (value == m_MachineGeneration)
    return;
  // The new generation must be stored before the options are rebuilt, since the modules build
  // their options for the generation they find in the program. Stored temperature codes are not
  // converted here.
  m_MachineGeneration = value;
  RebuildOptions();
  Changed();
}

const TQXClassInfo &TSpiritWashProgram::TemperatureDefinitionClass() const {
  return m_MachineGeneration == 2 ? TSpiritWA08TemperatureDefinition::ClassInfo()
                                  : TSpiritWA05TemperatureDefinition::ClassInfo();
}

int TSpiritWashProgram::DisplayNumber() const {
  return IsBaseProgramSet() ? m_BaseProgram->Value() : Number();
}

// --- derived values

uint8_t TSpiritWashProgram::MaxWashTemperatureOf(TDisplayGroup group) {
  int highest = 0;
  for (int i = 0; i < ModuleCount(); ++i) {
    TSpiritModule &module = *Module(i);
    // The cast also accepts TSpiritModule10, which derives from TSpiritModule02, so steps of kinds
    // 2 and 10 both count.
    if (!dynamic_cast<TSpiritModule02 *>(&module) ||
        IsMainWashText(module.DisplayText().Value()) != (group == TDisplayGroup::Main))
      continue;
    // Degrees are compared and not codes, because codes do not rise with temperature: in
    // generation 2, code 18 is 64 °C but code 19 is 55 °C.
    highest = std::max(highest, TemperatureOf(module.Parameter(2).Value()));
  }
  return uint8_t(highest);
}

uint8_t TSpiritWashProgram::MaxMainWashTemperature() {
  return MaxWashTemperatureOf(TDisplayGroup::Main);
}

uint8_t TSpiritWashProgram::MaxOtherWashTemperature() {
  return MaxWashTemperatureOf(TDisplayGroup::Other);
}

uint8_t TSpiritWashProgram::MaxWashTemperature() {
  const uint8_t highest = std::max(MaxMainWashTemperature(), MaxOtherWashTemperature());
  // Only this overall value is raised from 45 to 50 and from 65 to 70. It feeds the cool-down time
  // and byte 29 of the record, while phases 5 and 7 store the unraised temperatures of their
  // groups.
  if (highest == 45)
    return 50;
  if (highest == 65)
    return 70;
  return highest;
}

uint8_t TSpiritWashProgram::MaxWashLevelOf(TDisplayGroup group) {
  int highest = 0;
  for (int i = 0; i < ModuleCount(); ++i) {
    TSpiritModule &module = *Module(i);
    const bool counted = dynamic_cast<TSpiritModule02 *>(&module) || dynamic_cast<TSpiritModule05 *>(&module);
    if (!counted || IsMainWashText(module.DisplayText().Value()) != (group == TDisplayGroup::Main))
      continue;
    highest = std::max<int>(highest, module.Parameter(0).Value());
  }
  // The record keeps the level in four bits, so a value above 15 would spill into the neighbouring
  // half of the byte.
  if (highest > 15)
    throw ERangeError(Format(SWashLevelTooHigh.Load(), {highest, DisplayNumber()}));
  return uint8_t(highest);
}

uint8_t TSpiritWashProgram::MaxMainWashLevel() {
  return MaxWashLevelOf(TDisplayGroup::Main);
}

uint8_t TSpiritWashProgram::MaxOtherWashLevel() {
  return MaxWashLevelOf(TDisplayGroup::Other);
}

uint8_t TSpiritWashProgram::SpinClass() {
  int highest = 0;
  for (int i = 0; i < ModuleCount(); ++i)
    if (auto *spin = dynamic_cast<TSpiritModule06 *>(Module(i)))
      highest = std::max<int>(highest, spin->Parameter(0).Value());
  // The highest index is found first and converted once. Without a spin module, index 0 is
  // converted; a highest index above 20 gives class 0, even when other modules hold valid ones.
  return uint8_t(SpinIndexToClass(highest));
}

// Phases 5 and 7 are temperatures in °C, the others are durations in minutes. An index outside the
// table gives 0.
uint8_t TSpiritWashProgram::PhaseValue(int index) {
  if (index == 5)
    return MaxMainWashTemperature();
  if (index == 7)
    return MaxOtherWashTemperature();
  if (index < 0 || index >= PhaseCount)
    return 0;
  const TPhase phase = Phases[index];
  int seconds = 0;
  for (int i = 0; i < ModuleCount(); ++i) {
    TSpiritModule &module = *Module(i);
    if (module.DisplayText().Value() != phase.DisplayText || module.Condition().Value() != phase.Condition)
      continue;
    // ExtraTime counts in units of 10 s, so an entry of 6 adds 60 s for each matching module.
    seconds += module.GetTotalTime() + m_MachineVariant->ExtraTime(module.Kind()) * 10;
    if (module.Kind() == CoolDownKind) {
      // Dependency flag 9 of the module chooses between the two cool-down lists. The temperature
      // looked up is the highest of the whole program, not that of the step before.
      const auto list = module.Dependency(CoolDownListBFlag).Flag() ? TSpiritMachineVariant::clB
                                                                    : TSpiritMachineVariant::clA;
      // A program without a heated wash step cools nothing down (0 s at 0 °C).
      seconds += m_MachineVariant->CoolDownTime(list, MaxWashTemperature());
    }
  }
  // The sum is rounded up once, not per module: two modules of 30 s make 1 minute, 61 s make 2,
  // and 0 s stay 0.
  const int minutes = seconds / 60 + (seconds % 60 != 0 ? 1 : 0);
  // The result is one byte, so 256 minutes would otherwise be stored as 0.
  if (minutes > 255)
    throw ERangeError(Format(SPhaseTooLong.Load(), {index, DisplayNumber(), minutes}));
  return uint8_t(minutes);
}

// --- texts

namespace {

// The temperature for a list text: none for "no heat" and the multi-temperature codes.
bool ShowsTemperature(int nominal) {
  return nominal != 0 && nominal < 252;
}

QString WithTemperature(int temperature, const QString &name) {
  return QString::number(temperature) + QChar(0x00B0) + QStringLiteral("C ") + name;
}

} // namespace

// The result has exactly NameLength characters, padded or cut, as the name field of the record
// needs. The nominal temperature decides whether a prefix appears, but the display temperature is
// what it shows. The prefix takes its room from the name, so a long name loses its end.
QString TSpiritWashProgram::ListName() {
  const int nominal = m_Temperature->NominalTemperature();
  const QString text =
      ShowsTemperature(nominal) ? WithTemperature(m_Temperature->DisplayTemperature(), Name()) : Name();
  return text.leftJustified(NameLength, QLatin1Char(' '), true);
}

// Unlike ListName, this prints the nominal temperature and is cut to NameLength but not padded.
QString TSpiritWashProgram::ShortListName() {
  const int nominal = m_Temperature->NominalTemperature();
  return (ShowsTemperature(nominal) ? WithTemperature(nominal, Name()) : Name()).left(NameLength);
}

// Undoes the shift made by SetNumber: program 35 is shown as S5.
QString TSpiritWashProgram::ShortName() const {
  return QStringLiteral("S") + QString::number(int(Number()) - 30);
}

// Each of the three forms yields four columns, each led by a tab, so rows line up whatever the
// status. ListLine puts the short name in front as a fifth.
QString TSpiritWashProgram::ListText() {
  const QString dash = QStringLiteral("\t-");
  QString text;
  if (IsEmpty()) {
    text = dash.repeated(4);
  } else if (IsStatusU()) {
    text = dash.repeated(3) + QStringLiteral("\tGet(5028)");
  } else {
    QStringList remarks;
    for (int i = 1; i <= RemarkCount; ++i)
      if (!Remark(i).isEmpty())
        remarks << Remark(i);
    text = QLatin1Char('\t') + QString::number(ShortNumber()) + QLatin1Char('\t') + Letter() +
           QLatin1Char('\t') + ShortListName() + QLatin1Char('\t') + remarks.join(QStringLiteral(", "));
  }
  // Translation runs over the finished row, so an installed hook also receives the name and the
  // remarks.
  return GetDefinitionsManager().Translate(text);
}

QString TSpiritWashProgram::ListLine() {
  return QLatin1Char('\t') + ShortName() + ListText();
}

// --- program record

QByteArray TSpiritWashProgram::EncodeRecord(bool withHeaderWord) {
  // A base entry yields no bytes at all, whereas an empty program or one with a base program
  // yields a full record of zeros.
  if (IsBaseEntry())
    return {};
  QByteArray record(RecordHeaderSize, '\0');
  if (!IsBaseProgramSet() && !IsEmpty()) {
    // A first byte of 0 would be read back as an empty program, so number 0 is written as
    // StatusBaseEntry, which DecodeRecord turns into 0 again.
    record[0] = char(Number() != 0 ? Number() : StatusBaseEntry);
    record[1] = char(Status());
    // With status U only the number and the status are written; everything after them stays zero.
    if (!IsStatusU()) {
      // The padding at the end only lengthens a record and never cuts it, so this check is what
      // keeps the modules from growing it beyond its fixed size.
      if (ModuleCount() > MaxModules)
        throw ERangeError(Format(STooManyModules.Load(), {DisplayNumber(), ModuleCount(), MaxModules}));
      if (withHeaderWord) {
        record[2] = char(HeaderWord() >> 8);
        record[3] = char(HeaderWord() & 0xFF);
      }
      record[4] = char(m_MachineVariant->Variant());
      record[5] = char(m_Temperature->Value());
      for (int i = 0; i < PhaseCount; ++i)
        record[10 + i] = char(PhaseValue(i));
      const uint8_t mainLevel = MaxMainWashLevel();
      // The same level goes into both halves of the byte: level 3 becomes 0x33.
      record[25] = char(mainLevel << 4 | mainLevel);
      const uint8_t otherLevel = MaxOtherWashLevel();
      record[26] = char(otherLevel << 4 | otherLevel);
      record[27] = char(ModuleCount());
      record[28] = char(m_HeaderByte28);
      record[29] = char(CodeOf(MaxWashTemperature()));
      record[30] = char(SpinClass());
      // The text must have exactly NameLength bytes, because replacing a range by one of another
      // length would shift the module records behind it.
      record.replace(32, NameLength, CardTextToBytes(ListName()));
      for (int i = 0; i < ModuleCount(); ++i)
        record += Module(i)->EncodeRecord();
    }
  }
  if (record.size() < RecordSize)
    record.append(RecordSize - record.size(), '\0');
  return record;
}

void TSpiritWashProgram::DecodeRecord(const QByteArray &record) {
  if (record.size() != RecordSize)
    throw ERangeError(Format(SRecordSize.Load(), {int(record.size()), RecordSize}));
  const auto byte = [&](int i) { return uint8_t(record[i]); };
  // This is checked before anything is stored, so a refused record leaves the program as it was.
  // Empty records and those with status U pass, since their module count is not used.
  if (byte(27) > MaxModules && byte(0) != 0 && byte(0) != StatusEmpty && byte(1) != StatusU)
    throw ERangeError(Format(SRecordModules.Load(), {int(byte(0)), int(byte(27)), MaxModules}));
  // SetNumber would turn a stored 5 into 35 and drop numbers outside its range, so the byte goes
  // in through StoreNumber.
  StoreNumber(byte(0));
  if (byte(0) == 0 || byte(0) == StatusEmpty) {
    SetEmpty(true);
  } else {
    if (byte(0) == StatusBaseEntry)
      StoreNumber(0);
    SetStatus(byte(1));
    if (!IsStatusU()) {
      SetShortNumber(int(Number()) - 30);
      SetHeaderWord(uint16_t(byte(2) << 8 | byte(3)));
      // A temperature index without an option line is not accepted, and the previous value then
      // stays.
      m_Temperature->SetValue(byte(5));
      m_HeaderByte28 = byte(28);
      // Characters 0..32 around the name are padding.
      const auto isPadding = [](QChar c) { return c.unicode() <= 32; };
      // A degree sign in byte 34 means the field begins with a prefix such as "60°C ", which fills
      // bytes 32 to 36, so the name starts at 37. Without this, the prefix would become part of
      // the name and be added again at the next encoding.
      QString name = CardTextFromBytes(byte(34) == 0xB0 ? record.mid(37, 12) : record.mid(32, NameLength));
      while (!name.isEmpty() && isPadding(name.back()))
        name.chop(1);
      while (!name.isEmpty() && isPadding(name.front()))
        name.remove(0, 1);
      SetName(name);
      ClearModules();
      for (int i = 0; i < byte(27); ++i) {
        const QByteArray moduleRecord =
            record.mid(RecordHeaderSize + TSpiritModule::RecordSize * i, TSpiritModule::RecordSize);
        const uint8_t first = uint8_t(moduleRecord[0]);
        // The upper four bits of the first byte are the kind: 0xA3 gives kind 10. From 176, which
        // is 11 times 16, the kind would be 11 or more and unknown. Such records are skipped, so
        // the program can end up with fewer modules than byte 27 states.
        std::unique_ptr<TSpiritModule> module = first < 176 ? CreateSpiritModule(first >> 4, this) : nullptr;
        if (!module)
          continue;
        module->DecodeRecord(moduleRecord);
        AddModule(std::move(module));
      }
    }
  }
  ClearModified();
}

// --- detergent records

std::vector<int> TSpiritWashProgram::Variants() const {
  // With two temperatures the settings used are 1 and 2, not 0 and 1; one temperature uses 0, and
  // three use 0 to 2.
  const int count = m_Temperature->VariantCount();
  std::vector<int> variants;
  for (int k = 0; k < count; ++k)
    variants.push_back(count == 2 ? k + 1 : k);
  return variants;
}

uint8_t TSpiritWashProgram::DetergentTemperatureByte(int variant) const {
  // Only a program with a base program and several temperatures gets a separate code per variant.
  // In the other cases each variant carries the program's temperature index.
  if (IsBaseProgramSet() && m_Temperature->IsMultiTemperature())
    return uint8_t(CodeOf(m_Temperature->VariantTemperature(variant) & 0xFF));
  return m_Temperature->Value();
}

// Produces one record per variant, and none for an empty program. A program with status U still
// gets its records, but with all slots zero.
QByteArray TSpiritWashProgram::EncodeDetergentRecords(int function) {
  QByteArray records;
  if (IsEmpty())
    return records;
  for (int variant : Variants()) {
    QByteArray record(DetergentRecordSize, '\0');
    record[0] = char(IsBaseProgramSet() ? DetergentWithBase : DetergentWithoutBase);
    record[1] = char(IsBaseProgramSet() ? m_BaseProgram->Value() : Number());
    record[2] = char(DetergentTemperatureByte(variant));
    record[3] = char(IsBaseProgramSet() ? m_Temperature->Value() : 0);
    for (int i = 0; i < ModuleCount() && !IsStatusU(); ++i) {
      const TSpiritModule01 *detergent = DetergentModule(*Module(i));
      // A pointer outside 1..6 (read from a damaged card) has no slot.
      const int offset = detergent ? DetergentSlotOffset(detergent->LiquidDetergent().Pointer().Value()) : -1;
      // The pointer and not the module order decides the place: pointer 2 fills bytes 8 to 11. If
      // two modules share a pointer, the later one overwrites the earlier.
      if (offset >= 0)
        record.replace(offset, TSpiritModule01::SlotSize, detergent->EncodeDetergentSlot(function, variant));
    }
    records += record;
  }
  return records;
}

bool TSpiritWashProgram::DecodeDetergentRecord(int function, const QByteArray &record) {
  if (record.size() != DetergentRecordSize)
    throw ERangeError(Format(SDetergentRecordSize.Load(), {int(record.size()), DetergentRecordSize}));
  const auto byte = [&](int i) { return uint8_t(record[i]); };
  const auto slot = [&](uint8_t pointer) {
    const int offset = DetergentSlotOffset(pointer);
    return offset >= 0 ? record.mid(offset, TSpiritModule01::SlotSize) : QByteArray();
  };
  // Mirrors the first two bytes written by EncodeDetergentRecords; the temperature byte is
  // compared per variant in the loop.
  const bool belongsByNumber = IsBaseProgramSet()
                                   ? byte(0) == DetergentWithBase && byte(1) == m_BaseProgram->Value()
                                   : byte(0) == DetergentWithoutBase && byte(1) == Number();
  bool taken = false;
  for (int variant : Variants()) {
    if (!belongsByNumber || byte(2) != DetergentTemperatureByte(variant))
      continue;
    // A program without modules receives six detergent modules, one per slot, to hold the data.
    // Later variants and records then find these modules and take the other branch.
    if (ModuleCount() == 0) {
      for (uint8_t pointer = 1; pointer <= DetergentSlotCount; ++pointer) {
        auto module = QXCreate<TSpiritModule01>(this);
        // Without this condition DetergentModule would not recognise the new module, and later
        // records would pass it by.
        module->Condition().SetValue(TSpiritModule01::DetergentCondition);
        module->LiquidDetergent().Pointer().SetValue(pointer);
        module->DecodeDetergentSlot(function, variant, slot(pointer));
        AddModule(std::move(module));
      }
    } else {
      for (int i = 0; i < ModuleCount(); ++i) {
        TSpiritModule01 *detergent = DetergentModule(*Module(i));
        const QByteArray bytes =
            detergent ? slot(detergent->LiquidDetergent().Pointer().Value()) : QByteArray();
        // The bytes are empty when the module is not a detergent module or its pointer is outside
        // 1..6; its settings then stay untouched.
        if (!bytes.isEmpty())
          detergent->DecodeDetergentSlot(function, variant, bytes);
      }
    }
    taken = true;
  }
  ClearModified();
  return taken;
}

void TSpiritWashProgram::AssignTo(TQXPersistentBase *Dest) const {
  auto *dest = dynamic_cast<TSpiritWashProgram *>(Dest);
  if (dest) {
    // The copied modules build their options for this generation.
    dest->m_MachineGeneration = m_MachineGeneration;
    dest->m_BaseProgram->Assign(m_BaseProgram.get());
  }
  // A destination that is a plain TWashProgram gets only the common fields copied by this call.
  TWashProgram::AssignTo(Dest);
  if (!dest)
    return;
  dest->m_Temperature->Assign(m_Temperature.get());
  // Only the pointer is copied, so both programs share one machine variant object.
  dest->m_MachineVariant = m_MachineVariant;
  dest->m_HeaderByte28 = m_HeaderByte28;
  dest->ClearModified();
}

// --- TWashProgramCollection

TWashProgramCollection::TWashProgramCollection(int capacity, int firstNumber)
    : m_Capacity(capacity), m_FirstNumber(firstNumber) {}

TWashProgramCollection::~TWashProgramCollection() = default;

TWashProgram *TWashProgramCollection::Items(int index) const {
  if (index < 0 || index >= Count())
    throw ERangeError();
  return m_Items[size_t(index)].get();
}

void TWashProgramCollection::NormalizeAndSort() {
  Normalize();
  SortByNumber();
}

void TWashProgramCollection::AssignFrom(const TWashProgramCollection &source) {
  // Lines the items up by number: copying a list that starts at 41 into one that starts at 31 puts
  // its first program at index 10. A source that starts lower is copied from index 0.
  const int offset = m_FirstNumber < source.m_FirstNumber ? source.m_FirstNumber - m_FirstNumber : 0;
  while (Count() < source.Count() + offset)
    AddProgram();
  // Capacity only grows here, and programs at positions the source does not cover stay as they
  // are.
  m_Capacity = std::max(m_Capacity, source.m_Capacity + offset);
  for (int i = 0; i < source.Count(); ++i)
    Items(i + offset)->Assign(source.Items(i));
}

// The list need not be empty afterwards: for Spirit programs, normalizing fills it with empty
// slots up to the capacity.
void TWashProgramCollection::Clear() {
  m_Items.clear();
  NormalizeAndSort();
}

TWashProgram *TWashProgramCollection::AddProgram() {
  m_Items.push_back(NewProgram());
  return m_Items.back().get();
}

// An index equal to Count appends. Pointers to other programs stay valid, because only their
// owning pointers move within the list.
TWashProgram *TWashProgramCollection::InsertProgram(int index) {
  if (index < 0 || index > Count())
    throw ERangeError();
  return m_Items.insert(m_Items.begin() + index, NewProgram())->get();
}

void TWashProgramCollection::SortByNumber() {
  std::stable_sort(m_Items.begin(), m_Items.end(),
                   [](const auto &a, const auto &b) { return a->Number() < b->Number(); });
}

// Must run before detergent data is read afresh, because a setting that is already decoded takes
// no further bytes.
void TWashProgramCollection::ResetDetergentFlags() {
  for (const auto &program : m_Items)
    program->ResetDetergentFlags();
}

// The numbers of the remaining programs do not change until the list is normalized.
void TWashProgramCollection::Delete(int index) {
  if (index < 0 || index >= Count())
    throw ERangeError();
  m_Items.erase(m_Items.begin() + index);
}

// --- TSpiritWashProgramCollection

std::unique_ptr<TWashProgram> TSpiritWashProgramCollection::NewProgram() const {
  return QXCreate<TSpiritWashProgram>();
}

// Moves base entries behind all other programs, keeping the order within both groups, and returns
// the number of those others.
int TSpiritWashProgramCollection::SeparateBaseEntries() {
  auto &items = ItemList();
  const auto firstBaseEntry = std::stable_partition(
      items.begin(), items.end(), [](const auto &program) { return !IsBaseEntry(*program); });
  return int(firstBaseEntry - items.begin());
}

void TSpiritWashProgramCollection::Normalize() {
  const int slotCount = SeparateBaseEntries();
  int start = FirstNumber();
  // A list of ten starting at 31 may also hold the block from 41. The first program that is not
  // empty decides: number 41 or higher makes the numbering start at 41.
  if (FirstNumber() == 31 && Capacity() == 10) {
    for (int k = 0; k < slotCount; ++k) {
      const TSpiritWashProgram *program = Items(k);
      if (program->IsEmpty())
        continue;
      if (program->Number() >= 41)
        start = 41;
      break;
    }
  }
  for (int k = 0; k < Capacity(); ++k) {
    if (k < slotCount) {
      // The position determines the number, so a program moved to index 2 gets start + 2. Base
      // entries keep their numbers, and programs beyond the capacity are neither renumbered nor
      // removed.
      Items(k)->SetNumber(uint8_t(start + k));
      continue;
    }
    // Inserting at k places the filler ahead of the base entries, which therefore stay at the end.
    TSpiritWashProgram *program = InsertProgram(k);
    program->SetEmpty(true);
    program->SetNumber(uint8_t(start + k));
    program->ClearModified();
  }
}

void TSpiritWashProgramCollection::Pack() {
  auto &items = ItemList();
  items.erase(
      std::remove_if(items.begin(), items.end(), [](const auto &program) { return IsBaseEntry(*program); }),
      items.end());
  Normalize();
}

void TSpiritWashProgramCollection::SortByNumber() {
  Base::SortByNumber();
  // Sorting alone would bring a base entry with number 0 to the front, so the groups are separated
  // again.
  SeparateBaseEntries();
}

void TSpiritWashProgramCollection::FillList(TWashProgramListView &list, bool longForm) {
  // The selection is read before Clear and kept both as index and as program, because normalizing
  // and sorting can move the program to another row. The pointer is only compared, never followed.
  const int selectedIndex = list.ItemIndex();
  const TWashProgram *selected = selectedIndex >= 0 ? list.Item(selectedIndex) : nullptr;
  list.Clear();
  NormalizeAndSort();
  int selectedItem = -1;
  for (int i = 0; i < Count(); ++i) {
    TSpiritWashProgram *program = Items(i);
    if (program->IsBaseEntry())
      continue;
    // Taken before Add, so Count is the row this program is about to get; base entries have no
    // row, so i would not fit.
    if (program == selected)
      selectedItem = list.Count();
    list.Add(longForm ? program->ListLine() : program->ListText(), program);
  }
  // Tries the same program first, then the same row, and finally the first row.
  if (!(selectedItem >= 0 && list.SetItemIndex(selectedItem)) && !list.SetItemIndex(selectedIndex))
    list.SetItemIndex(0);
  list.Click();
}
