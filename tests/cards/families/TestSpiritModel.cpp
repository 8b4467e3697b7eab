/*
 * Checks the Spirit wash modules, their values and their lookup tables against fixed bytes, texts
 * and numbers. Modules come from a factory by kind and hold a pointer to an owning program, whose
 * machine generation and base program decide how a temperature index is read, and which is marked
 * modified when a value changes. The tests set values and compare the eight-byte record, or decode
 * a record and read the values back. Kind 1 is also tested as a detergent module with four-byte
 * slots. The last tests call the temperature, machine and code tables directly, without a program.
 */
#include "cards/families/SpiritModel.h"

#include "cards/families/SpiritPrograms.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace {

// Takes ints so that bytes above 0x7F can be written as plain hex without narrowing errors in the
// braces; the cast then keeps the low eight bits.
QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray result;
  for (int v : values)
    result.append(char(v));
  return result;
}

// googletest builds a new fixture for each test, so the modified flag, generation and base program
// start fresh. Modules point at Program and are locals of the test body, so they are destroyed
// before it.
struct SpiritModel : testing::Test {
  TSpiritWashProgram Program;
  std::unique_ptr<TSpiritModule> Module(uint8_t kind) { return CreateSpiritModule(kind, &Program); }
};

// --- module records

TEST_F(SpiritModel, ModuleRecordEncodesEveryField) {
  // Byte 0 is the kind in the high half and the display text in the low half, 2 and 2 giving 0x22.
  // Byte 1 ends in the multiple-module bit, which kind 2 sets by default. Flags 9 and 10 make the
  // mask 0x0600, stored high byte first, and the four parameters follow.
  auto module = Module(2);
  module->DisplayText().SetValue(2);
  module->Dependency(9).SetFlag(true);
  module->Dependency(10).SetFlag(true);
  const int parameters[] = {3, 1, 7, 0};
  for (int i = 0; i < 4; ++i)
    module->Parameter(i).SetValue(uint8_t(parameters[i]));
  EXPECT_EQ(module->EncodeRecord(), Bytes({0x22, 0x01, 0x06, 0x00, 0x03, 0x01, 0x07, 0x00}));

  // The default display text 14 gives 0x7E. In byte 1 the entrance point is bit 7 and the
  // condition starts at bit 1: 0x80 | (13 << 1) = 0x9A, with the multiple-module bit clear.
  auto entrance = Module(7);
  entrance->Condition().SetValue(13);
  EXPECT_EQ(entrance->EncodeRecord(), Bytes({0x7E, 0x9A, 0, 0, 0, 0, 0, 0}));
}

TEST_F(SpiritModel, ModuleRecordDecodesAndIgnoresUnusedParameters) {
  auto module = Module(4);
  // The header splits the other way round here: 0x4A is kind 4 with text 10, 0x9B is entrance 1,
  // condition 13 and multiple 1, and 0x80 0x01 sets dependencies 15 and 0.
  module->DecodeRecord(Bytes({0x4A, 0x9B, 0x80, 0x01, 150, 8, 0x55, 0x66}));
  EXPECT_EQ(module->Kind(), 4);
  EXPECT_EQ(module->DisplayText().Value(), 10);
  EXPECT_EQ(module->EntrancePoint().Value(), 1);
  EXPECT_EQ(module->Condition().Value(), 13);
  EXPECT_EQ(module->MultipleModule().Value(), 1);
  EXPECT_EQ(module->DependencyMask(), 0x8001);
  EXPECT_TRUE(module->Dependency(15).Flag());
  EXPECT_EQ(module->Parameter(0).Value(), 150);
  EXPECT_EQ(module->Parameter(1).Value(), 8);
  // Kind 4 uses two parameters, so 0x55 and 0x66 are dropped while decoding and come back as zeros
  // when the module is encoded again.
  EXPECT_EQ(module->Parameter(2).Value(), 0);
  EXPECT_EQ(module->Parameter(3).Value(), 0);
  EXPECT_EQ(module->EncodeRecord(), Bytes({0x4A, 0x9B, 0x80, 0x01, 150, 8, 0, 0}));
  // Decoding a single module counts as a change of its program. Decoding a whole program record
  // does not leave that mark, so the two paths must be kept apart.
  EXPECT_TRUE(Program.Modified());
  EXPECT_THROW(module->DecodeRecord(Bytes({0x4A, 0})), ERangeError);
}

TEST_F(SpiritModel, KindDefaults) {
  for (int kind = 0; kind <= 10; ++kind) {
    auto module = Module(uint8_t(kind));
    ASSERT_TRUE(module) << kind;
    EXPECT_EQ(module->Kind(), kind);
    // The class name carries the kind as two decimal digits padded with zero, such as
    // TSpiritModule04. Keys of parameters and dependencies start with this name.
    EXPECT_EQ(module->ClassName(), QStringLiteral("TSpiritModule%1").arg(kind, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(module->MultipleModule().Value(), kind == 1 || kind == 2 || kind == 10) << kind;
  }
  // A kind beyond 10 yields a null pointer and no exception, so callers have to test the result
  // before using it.
  EXPECT_FALSE(Module(11));
  EXPECT_EQ(Module(7)->DisplayText().Value(), 14);
  EXPECT_EQ(Module(7)->EntrancePoint().Value(), 1);
  EXPECT_EQ(Module(8)->Condition().Value(), 9);
  // Filling in the defaults of a new module must not mark the program; otherwise merely creating
  // one would look like an edit.
  EXPECT_FALSE(Program.Modified());
}

TEST_F(SpiritModel, KindsEnableTheirDependencies) {
  auto module = Module(2);
  EXPECT_EQ(module->PresentedDependencies(), 6);
  EXPECT_EQ(module->Dependency(9).Key(), QStringLiteral("TSpiritModule02.TSpiritDependency9"));
  // Offered tells the dependencies that a kind presents from those it has but does not present.
  // Number 9 is offered for kind 2 and not for kind 4, so the set belongs to the kind.
  EXPECT_EQ(module->Dependency(9).GetDefinition().Offered, 1);
  EXPECT_EQ(module->Dependency(12).GetDefinition().Offered, 0);
  EXPECT_EQ(Module(4)->Dependency(6).GetDefinition().Offered, 1);
  EXPECT_EQ(Module(4)->Dependency(9).GetDefinition().Offered, 0);
}

// The result is in seconds, but the unit of the raw value depends on the kind. Kinds 4 and 6 count
// tenths of a minute (150 * 6 = 900, 20 * 6 = 120), kind 10 counts whole minutes (5 * 60 = 300).
// Parameter 3 of kind 2 is no time and adds nothing.
TEST_F(SpiritModel, TotalTime) {
  auto rinse = Module(4);
  rinse->Parameter(0).SetValue(150);
  rinse->Parameter(1).SetValue(30); // spray time, not a time parameter
  EXPECT_EQ(rinse->GetTotalTime(), 900);
  auto wash = Module(10);
  wash->Parameter(3).SetValue(5);
  EXPECT_EQ(wash->GetTotalTime(), 300);
  auto plain = Module(2);
  plain->Parameter(3).SetValue(5);
  EXPECT_EQ(plain->GetTotalTime(), 0);
  auto spin = Module(6);
  spin->Parameter(2).SetValue(20);
  EXPECT_EQ(spin->GetTotalTime(), 120);
}

// --- parameter options

TEST_F(SpiritModel, ParameterOptionsAndCaptions) {
  auto rinse = Module(4);
  TSpiritParameter &time = rinse->Parameter(0);
  EXPECT_EQ(time.Key(), QStringLiteral("TSpiritModule04.TSpiritParameter0"));
  EXPECT_EQ(time.GetDefinition().Caption, QStringLiteral("Get(5109)"));
  EXPECT_EQ(time.GetDefinition().Offered, 1);
  // An option is stored as value=text, and GetText returns the part behind the equals sign for the
  // current value. Value 5 is five tenths of a minute and reads 0.5 min.
  EXPECT_EQ(time.GetOptions().first(), QStringLiteral("0=Get(5108)"));
  EXPECT_EQ(time.GetOptions().last(), QStringLiteral("255=25.5 min"));
  time.SetValue(5);
  EXPECT_EQ(time.GetText(), QStringLiteral("0.5 min"));

  auto spin = Module(6);
  spin->Parameter(0).SetValue(20);
  EXPECT_EQ(spin->Parameter(0).GetText(), QStringLiteral("S2000rpm"));
  EXPECT_EQ(Module(0)->Parameter(1).GetOptions().last(), QStringLiteral("18=Get(5064)"));
  EXPECT_EQ(Module(10)->Parameter(3).GetOptions().at(7), QStringLiteral("7=7 min"));
  EXPECT_EQ(Module(8)->Parameter(1).GetOptions().at(6), QStringLiteral("6=Get(5151)"));
  // A parameter that the kind does not use still exists as an object, but has an empty option
  // list.
  EXPECT_TRUE(Module(1)->Parameter(2).GetOptions().isEmpty());
}

TEST_F(SpiritModel, TemperatureParameterFollowsTheGeneration) {
  auto wash = Module(2);
  wash->Parameter(2).SetValue(5);
  // The number after the colon in the key is the machine generation. The raw value 5 stays the
  // same while its text changes from Temp32 to Temp40, because the options are rebuilt from the
  // other generation's table.
  EXPECT_EQ(wash->Parameter(2).Key(), QStringLiteral("TSpiritModule02.TSpiritParameter2:1"));
  EXPECT_EQ(wash->Parameter(2).GetText(), QStringLiteral("Temp32"));
  Program.SetMachineGeneration(2);
  wash->BuildParameterOptions();
  EXPECT_EQ(wash->Parameter(2).Key(), QStringLiteral("TSpiritModule02.TSpiritParameter2:2"));
  EXPECT_EQ(wash->Parameter(2).GetText(), QStringLiteral("Temp40"));
}

TEST_F(SpiritModel, TranslationHookReplacesOptionTexts) {
  auto module = Module(5);
  module->Parameter(0).SetValue(1);
  EXPECT_EQ(module->Parameter(0).GetText(), QStringLiteral("Get(5112)"));
  // The hook is applied when a text is read, so the module needs no rebuild to show the new
  // wording.
  GetDefinitionsManager().OnTranslate = [](const QString &text) { return text + QStringLiteral("!"); };
  EXPECT_EQ(module->Parameter(0).GetText(), QStringLiteral("Get(5112)!"));
  // The definitions manager is shared by the whole process. A hook left in place would change the
  // texts that later tests compare.
  GetDefinitionsManager().OnTranslate = nullptr;
}

// --- values

TEST_F(SpiritModel, SetValueMarksTheProgramAndFiresOnlyOnChange) {
  auto module = Module(0);
  int changes = 0;
  module->Parameter(0).OnChange = [&](TSimpleValue *) { ++changes; };
  // Storing the value already held neither calls OnChange nor marks the program, so refreshing a
  // display with unchanged values does not count as an edit.
  module->Parameter(0).SetValue(0);
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(Program.Modified());
  module->Parameter(0).SetValue(3);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(Program.Modified());
  EXPECT_EQ(module->Parameter(0).GetText(), QStringLiteral("W34rpm"));
}

// A wash program of another machine.
class TForeignWashProgram : public TWashProgram {
  QX_DECLARE_CLASS(TForeignWashProgram, TWashProgram)
public:
  QString ListName() override { return {}; }
  QString ShortListName() override { return {}; }
  uint8_t GetNumber() const override { return 0; }
};

// The message names the class of the value or module, the owner's class and the class it needs.
TEST_F(SpiritModel, OwnerOfTheWrongClassIsNamedInTheMessage) {
  TForeignWashProgram foreign;
  auto module = Module(2);
  // Each pair holds a construction that must fail and the middle part of its message. A null owner
  // is reported as nil.
  const std::pair<std::function<void()>, QString> cases[] = {
      {[] { CreateSpiritModule(2, nullptr); },
       "TSpiritModule02 object is not compatible with nil, use a TSpiritWashProgram"},
      {[&] { CreateSpiritModule(5, &foreign); },
       "TSpiritModule05 object is not compatible with TForeignWashProgram, use a TSpiritWashProgram"},
      {[&] { QXCreate<TSpiritDisplayText>(&foreign); },
       "TSpiritDisplayText object is not compatible with TForeignWashProgram, use a TSpiritWashProgram"},
      {[&] { QXCreate<TSpiritDependency>(&foreign, 3); },
       "TSpiritDependency object is not compatible with TForeignWashProgram, use a TSpiritWashProgram"},
      {[] { QXCreate<TSpiritTemperature>(nullptr); },
       "TSpiritTemperature object is not compatible with nil, use a TSpiritWashProgram"},
      {[] { QXCreate<TSpiritParameter>(nullptr); },
       "TSpiritParameter object is not compatible with nil, use a TSpiritModule"},
  };
  for (const auto &[create, expected] : cases) {
    try {
      create();
      // Reached only when the construction did not throw; without this line such a case would pass
      // unnoticed.
      ADD_FAILURE() << expected.toStdString();
    } catch (const EInvalidContainer &e) {
      EXPECT_EQ(e.Message(), "Owner of a " + expected + " object instead.");
    }
  }
  // A display text may live without an owner, unlike a temperature or a parameter. It refuses an
  // owner of the wrong class all the same.
  EXPECT_NO_THROW(QXCreate<TSpiritDisplayText>(nullptr));
  EXPECT_NO_THROW(QXCreate<TSpiritParameter>(module.get()));
}

TEST_F(SpiritModel, AssignCopiesAModule) {
  auto source = Module(1);
  // 0x1D is condition 14 with the multiple-module bit. Under that condition byte 6 holds the
  // detergent pointer, here 5, so the copy has to carry it along with the plain fields.
  source->DecodeRecord(Bytes({0x13, 0x1D, 0x12, 0x34, 0, 0, 5, 0}));
  auto copy = Module(1);
  copy->Assign(source.get());
  EXPECT_EQ(copy->EncodeRecord(), source->EncodeRecord());
  EXPECT_EQ(static_cast<TSpiritModule01 &>(*copy).LiquidDetergent().Pointer().Value(), 5);
}

TEST_F(SpiritModel, ModuleListCopiesIntoItsOwnProgram) {
  TWashModuleList source(&Program);
  source.Add(Module(10)).Parameter(3).SetValue(9);
  source.Add(Module(1)).Condition().SetValue(14);
  TSpiritWashProgram other;
  TWashModuleList copy(&other);
  // The module already in the target list must be gone after Assign, which replaces the content
  // and does not append to it.
  copy.Add(CreateSpiritModule(3, &other));
  copy.Assign(source);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.Items(0).ClassName(), QStringLiteral("TSpiritModule10"));
  // The copies are new modules owned by the target's program. Changing one afterwards leaves the
  // source at 9, so the two lists share no modules.
  EXPECT_EQ(copy.Items(0).Program(), &other);
  EXPECT_EQ(copy.Items(0).GetTotalTime(), 540);
  EXPECT_TRUE(static_cast<TSpiritModule01 &>(copy.Items(1)).IsDetergentModule());
  copy.Items(0).Parameter(3).SetValue(1);
  EXPECT_EQ(source.Items(0).Parameter(3).Value(), 9);
}

// --- liquid detergent

TEST_F(SpiritModel, DetergentModuleCarriesThePumpSlotPointer) {
  auto module = Module(1);
  auto &detergent = static_cast<TSpiritModule01 &>(*module);
  module->Parameter(0).SetValue(3);
  module->Parameter(1).SetValue(2);
  module->Parameter(2).SetValue(9);
  // Under a condition other than 14 a kind-1 module writes its ordinary parameters. With condition
  // 14 the same bytes become 0, 0, pointer, 0, even though the parameters still hold 3, 2 and 9.
  EXPECT_EQ(module->EncodeRecord().mid(4), Bytes({3, 2, 9, 0}));
  module->Condition().SetValue(14);
  detergent.LiquidDetergent().Pointer().SetValue(4);
  EXPECT_EQ(module->EncodeRecord(), Bytes({0x10, 0x1D, 0, 0, 0, 0, 4, 0}));

  auto read = Module(1);
  read->DecodeRecord(Bytes({0x10, 0x1D, 0, 0, 0, 0, 6, 0}));
  EXPECT_EQ(static_cast<TSpiritModule01 &>(*read).LiquidDetergent().Pointer().Value(), 6);
}

TEST_F(SpiritModel, DetergentSlotUnderBothFunctions) {
  auto module = Module(1);
  auto &detergent = static_cast<TSpiritModule01 &>(*module);
  TSpiritLDParameter &setting = detergent.LiquidDetergent().Parameter(1);
  EXPECT_EQ(setting.PumpA->Value(), 1);
  setting.InRisingTime->SetValue(30);
  setting.PumpA->SetValue(2);
  setting.PumpB->SetValue(5);
  setting.QuantityA->SetValue(100);
  setting.QuantityB->SetValue(20);
  setting.TimeA->SetValue(12);
  setting.TimeB->SetValue(7);
  // A slot is the rising time, both pumps in one byte (2 and 5 give 0x25), then two amounts.
  // Function 2 writes the quantities and function 1 the times. The second argument picks the
  // parameter set, and 3 is out of range.
  EXPECT_EQ(detergent.EncodeDetergentSlot(2, 1), Bytes({30, 0x25, 100, 20}));
  EXPECT_EQ(detergent.EncodeDetergentSlot(1, 1), Bytes({30, 0x25, 12, 7}));
  EXPECT_THROW(detergent.EncodeDetergentSlot(1, 3), ERangeError);
}

TEST_F(SpiritModel, FirstDecodedSlotWinsUntilReset) {
  auto module = Module(1);
  auto &detergent = static_cast<TSpiritModule01 &>(*module);
  const TSpiritLDParameter &setting = detergent.LiquidDetergent().Parameter(0);
  detergent.DecodeDetergentSlot(2, 0, Bytes({10, 0x34, 50, 60}));
  // The second slot is ignored because this parameter set has already been filled.
  // ResetDetergentFlags has to run before a new read, or the old values would stay.
  detergent.DecodeDetergentSlot(2, 0, Bytes({99, 0x11, 1, 1}));
  EXPECT_EQ(setting.InRisingTime->Value(), 10);
  EXPECT_EQ(setting.PumpA->Value(), 3);
  EXPECT_EQ(setting.PumpB->Value(), 4);
  EXPECT_EQ(setting.QuantityB->Value(), 60);
  module->ResetDetergentFlags();
  detergent.DecodeDetergentSlot(1, 0, Bytes({99, 0x11, 1, 2}));
  EXPECT_EQ(setting.InRisingTime->Value(), 99);
  EXPECT_EQ(setting.TimeB->Value(), 2);
  // A slot of function 1 brings times, so the quantities read earlier under function 2 keep their
  // values.
  EXPECT_EQ(setting.QuantityB->Value(), 60);
  EXPECT_THROW(detergent.DecodeDetergentSlot(1, 1, Bytes({1, 2})), ERangeError);
}

TEST_F(SpiritModel, DetergentTexts) {
  TSpiritLDParameter setting(&Program);
  setting.PumpB->SetValue(3);
  EXPECT_EQ(setting.PumpB->GetText(), QStringLiteral("Get(5184) 3"));
  setting.TimeA->SetValue(45);
  EXPECT_EQ(setting.TimeA->GetText(), QStringLiteral("45 sec."));
  setting.QuantityA->SetValue(250);
  EXPECT_EQ(setting.QuantityA->GetText(), QStringLiteral("250 Get(5190)"));
  EXPECT_EQ(setting.PumpA->GetDefinition().Minimum, 1);
  auto function = QXCreate<TSpiritLDFunction>();
  EXPECT_EQ(function->GetText(), QStringLiteral("Get(5174)"));
}

// --- temperatures

TEST_F(SpiritModel, TemperatureListsPerGenerationAndBaseProgram) {
  auto temperature = QXCreate<TSpiritTemperature>(&Program);
  temperature->SetValue(5);
  EXPECT_EQ(temperature->GetText(), QStringLiteral("Temp32"));
  EXPECT_EQ(temperature->DisplayTemperature(), 30);
  // An index without a line in the current list is ignored and the old value stays. Setting a base
  // program switches to another list, shown by the longer key, in which index 16 exists.
  temperature->SetValue(15); // no base program: no such line
  EXPECT_EQ(temperature->Value(), 5);
  Program.BaseProgram().SetValue(7);
  EXPECT_EQ(temperature->Key(), QStringLiteral("TSpiritTemperature.1.1"));
  temperature->SetValue(16);
  EXPECT_EQ(temperature->NominalTemperature(), 254);
  EXPECT_EQ(temperature->VariantCount(), 2);
  // Index 16 covers two temperatures. The missing variant reads 0, and present ones have 0x100
  // added: 0x13C is 60 and 0x15F is 95.
  EXPECT_EQ(temperature->VariantTemperature(0), 0);
  EXPECT_EQ(temperature->VariantTemperature(1), 0x13C);
  EXPECT_EQ(temperature->VariantTemperature(2), 0x15F);
}

TEST_F(SpiritModel, MultiTemperatureOfGenerationTwo) {
  Program.SetMachineGeneration(2);
  Program.BaseProgram().SetValue(1);
  auto temperature = QXCreate<TSpiritTemperature>(&Program);
  temperature->SetValue(21);
  EXPECT_TRUE(temperature->IsMultiTemperature());
  EXPECT_EQ(temperature->NominalTemperature(), 252);
  EXPECT_EQ(temperature->VariantTemperature(0), 0x100 | 43);
  EXPECT_EQ(temperature->VariantTemperature(1), 0x100 | 64);
  EXPECT_EQ(temperature->VariantTemperature(2), 0x100 | 95);

  Program.BaseProgram().SetValue(0);
  EXPECT_EQ(temperature->NominalTemperature(), 0);
  EXPECT_EQ(temperature->Value(), 0);
}

TEST_F(SpiritModel, MissingMultiIndexMapsToTheOtherGeneration) {
  Program.BaseProgram().SetValue(1);
  auto temperature = QXCreate<TSpiritTemperature>(&Program);
  Program.SetMachineGeneration(2);
  temperature->SetValue(20);
  // Index 20 of generation 2 and index 15 of generation 1 stand for each other. The value is
  // converted on the change in both directions and is not lost.
  Program.SetMachineGeneration(1); // index 20 has no line under generation 1
  EXPECT_EQ(temperature->NominalTemperature(), 255);
  EXPECT_EQ(temperature->Value(), 15);
  Program.SetMachineGeneration(2); // index 15 has no line under generation 2
  EXPECT_EQ(temperature->NominalTemperature(), 253);
  EXPECT_EQ(temperature->Value(), 20);
}

TEST(SpiritTables, TemperatureDefinitions) {
  // The two tables give the same temperature different codes, 9 and 8 for 60, so a code means
  // nothing without its generation. Temperatures and codes that a table does not list give 0.
  EXPECT_EQ(TSpiritWA05TemperatureDefinition::CodeOf(60), 9);
  EXPECT_EQ(TSpiritWA08TemperatureDefinition::CodeOf(60), 8);
  EXPECT_EQ(TSpiritWA05TemperatureDefinition::CodeOf(45), 0);
  EXPECT_EQ(TSpiritWA08TemperatureDefinition::CodeOf(40), 5);
  EXPECT_EQ(TSpiritWA08TemperatureDefinition::TemperatureOf(21), 65);
  EXPECT_EQ(TSpiritWA08TemperatureDefinition::TemperatureOf(15), 0);
  EXPECT_EQ(TSpiritWA05TemperatureDefinition::TemperatureOf(17), 0);
  EXPECT_EQ(TSpiritWA05TemperatureDefinition::TemperatureOf(-1), 0);
  EXPECT_EQ(SpiritTemperatureOf(2, 5), 40);
  EXPECT_EQ(SpiritTemperatureOf(3, 5), 32);
}

TEST(SpiritTables, MachineVariant) {
  const TSpiritMachineVariant &spirit = GetSpirit55();
  EXPECT_EQ(spirit.Variant(), 1);
  EXPECT_EQ(spirit.Name(), QStringLiteral("Spirit 55"));
  EXPECT_EQ(spirit.ExtraTime(1), 6);
  EXPECT_EQ(spirit.ExtraTime(3), 0);
  EXPECT_EQ(spirit.ExtraTime(10), 6);
  EXPECT_EQ(spirit.ExtraTime(8), 0);
  using V = TSpiritMachineVariant;
  EXPECT_EQ(spirit.CoolDownTime(V::clB, 50), 480);
  // The upper bound of a temperature step belongs to the step: 60 still gives 480, and 61 moves on
  // to 900.
  EXPECT_EQ(spirit.CoolDownTime(V::clB, 60), 480);
  EXPECT_EQ(spirit.CoolDownTime(V::clB, 61), 900);
  EXPECT_EQ(spirit.CoolDownTime(V::clA, 61), 42);
  EXPECT_EQ(spirit.CoolDownTime(V::clA, 0), 0);
}

TEST(SpiritTables, CodeTables) {
  // Indexes on either side of the table, here -1 and 21, give class 0 just as index 0 does.
  const std::pair<int, int> spin[] = {{0, 0},  {1, 12}, {4, 11}, {8, 6}, {10, 5},
                                      {16, 2}, {20, 1}, {21, 0}, {-1, 0}};
  for (auto [index, cls] : spin)
    EXPECT_EQ(SpinIndexToClass(index), cls) << index;
  // The codes of generations 0 to 3 convert back to the same number. A code that belongs to none
  // of them, such as 0x03, reads as generation 0.
  for (uint8_t generation = 0; generation <= 3; ++generation)
    EXPECT_EQ(MachineGenerationFromCode(MachineGenerationCode(generation)), generation);
  EXPECT_EQ(MachineGenerationCode(0), 0xFF);
  EXPECT_EQ(MachineGenerationFromCode(0x03), 0);
}

} // namespace
