#pragma once

// A set of wash programs that uses every part of a multi-wash card, and the
// field-by-field comparison of programs that a card gave back.
#include "cards/families/MultiWashCard.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace multiwash {

inline QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray result;
  for (int v : values)
    result.append(char(v));
  return result;
}

inline TSpiritModule &AddModule(TSpiritWashProgram &program, uint8_t kind, uint8_t displayText,
                                uint8_t condition = 0) {
  std::unique_ptr<TSpiritModule> module = CreateSpiritModule(kind, &program);
  module->DisplayText().SetValue(displayText);
  module->Condition().SetValue(condition);
  TSpiritModule &added = *module;
  program.AddModule(std::move(module));
  return added;
}

// A detergent module whose settings differ per variant and from every other module's.
inline TSpiritModule01 &AddDetergent(TSpiritWashProgram &program, uint8_t pointer) {
  auto &module =
      static_cast<TSpiritModule01 &>(AddModule(program, 1, 6, TSpiritModule01::DetergentCondition));
  module.Parameter(2).SetValue(pointer); // the record carries the pointer where parameter 2 stands
  module.LiquidDetergent().Pointer().SetValue(pointer);
  for (int variant = 0; variant < 3; ++variant) {
    TSpiritLDParameter &setting = module.LiquidDetergent().Parameter(variant);
    const int seed = pointer * 10 + variant;
    setting.InRisingTime->SetValue(uint8_t(seed));
    setting.PumpA->SetValue(uint8_t(1 + seed % 8));
    setting.PumpB->SetValue(uint8_t(1 + (seed + 3) % 8));
    setting.TimeA->SetValue(uint8_t(100 + seed));
    setting.TimeB->SetValue(uint8_t(50 + seed));
    setting.QuantityA->SetValue(uint8_t(200 + seed % 50));
    setting.QuantityB->SetValue(uint8_t(seed + 1));
  }
  return module;
}

// Slot 31 a hot wash with every kind of derived value, 32 a status-U program,
// 33 a program of the other wash texts, 34 a program on the machine's base
// program 12 at 40/60/95 °C; the other slots empty.
inline std::unique_ptr<TSpiritWashProgramCollection> SamplePrograms() {
  auto programs = std::make_unique<TSpiritWashProgramCollection>(10, 31);
  programs->Normalize();

  TSpiritWashProgram &hot = *programs->Items(0);
  hot.SetEmpty(false);
  hot.SetName(QStringLiteral("Kochwäsche"));
  hot.Temperature().SetValue(12); // 80 °C
  TSpiritModule &wash = AddModule(hot, 2, 2);
  wash.Parameter(0).SetValue(3);
  wash.Parameter(2).SetValue(9); // 60 °C
  AddDetergent(hot, 2);
  AddModule(hot, 4, 10).Parameter(0).SetValue(150);
  AddModule(hot, 3, 3).Dependency(9).SetFlag(true);
  AddModule(hot, 6, 4).Parameter(0).SetValue(14);

  TSpiritWashProgram &u = *programs->Items(1);
  u.SetEmpty(false);
  u.SetStatus(TSpiritWashProgram::StatusU);

  TSpiritWashProgram &fine = *programs->Items(2);
  fine.SetEmpty(false);
  fine.SetName(QStringLiteral("Fein"));
  fine.Temperature().SetValue(4); // 30 °C
  TSpiritModule &prewash = AddModule(fine, 10, 11, 11);
  prewash.Parameter(2).SetValue(4);
  prewash.Parameter(3).SetValue(5);
  AddDetergent(fine, 1);
  AddDetergent(fine, 6);

  TSpiritWashProgram &based = *programs->Items(3);
  based.SetEmpty(false);
  based.BaseProgram().SetValue(12);
  based.Temperature().SetValue(15); // 40/60/95 °C
  AddDetergent(based, 3);
  AddDetergent(based, 4);
  return programs;
}

// The detergent settings the card keeps under `function`: those of the program's variants.
inline void ExpectSameDetergent(TSpiritWashProgram &expected, TSpiritWashProgram &actual, int function) {
  const int count = expected.Temperature().VariantCount();
  for (int i = 0; i < expected.ModuleCount(); ++i) {
    auto *want = dynamic_cast<TSpiritModule01 *>(expected.Module(i));
    auto *got = dynamic_cast<TSpiritModule01 *>(actual.Module(i));
    if (!want || !want->IsDetergentModule())
      continue;
    ASSERT_NE(got, nullptr) << "module " << i;
    for (int k = 0; k < count; ++k) {
      const int variant = count == 2 ? k + 1 : k;
      EXPECT_EQ(got->EncodeDetergentSlot(function, variant), want->EncodeDetergentSlot(function, variant))
          << "module " << i << ", variant " << variant;
    }
  }
}

// Every field a card keeps: numbers, status, name, temperature, base
// program, the modules and the detergent settings.
inline void ExpectSameProgram(TSpiritWashProgram &expected, TSpiritWashProgram &actual, int function) {
  SCOPED_TRACE(testing::Message() << "program " << int(expected.Number()));
  EXPECT_EQ(actual.Number(), expected.Number());
  EXPECT_EQ(actual.Status(), expected.Status());
  EXPECT_EQ(actual.Name(), expected.Name());
  EXPECT_EQ(actual.Temperature().Value(), expected.Temperature().Value());
  EXPECT_EQ(actual.BaseProgram().Value(), expected.BaseProgram().Value());
  EXPECT_EQ(actual.MachineGeneration(), expected.MachineGeneration());
  ASSERT_EQ(actual.ModuleCount(), expected.ModuleCount());
  for (int i = 0; i < expected.ModuleCount(); ++i) {
    EXPECT_EQ(actual.Module(i)->ClassName(), expected.Module(i)->ClassName()) << "module " << i;
    EXPECT_EQ(actual.Module(i)->EncodeRecord(), expected.Module(i)->EncodeRecord()) << "module " << i;
  }
  ExpectSameDetergent(expected, actual, function);
  EXPECT_EQ(actual.EncodeRecord(), expected.EncodeRecord());
}

// The programs a card gives back for SamplePrograms: the slots as they were,
// except that the program on a base program comes back as an empty slot and
// a base entry behind the slots.
inline void ExpectSamplePrograms(TSpiritWashProgramCollection &actual, int function) {
  const std::unique_ptr<TSpiritWashProgramCollection> sample = SamplePrograms();
  ASSERT_EQ(actual.Count(), 11);
  for (int slot = 0; slot < 10; ++slot) {
    if (slot == 3)
      continue;
    TSpiritWashProgram &expected = *sample->Items(slot);
    if (expected.IsEmpty()) {
      EXPECT_TRUE(actual.Items(slot)->IsEmpty()) << slot;
      EXPECT_EQ(actual.Items(slot)->Number(), 31 + slot);
      continue;
    }
    if (expected.IsStatusU()) {
      EXPECT_TRUE(actual.Items(slot)->IsStatusU());
      EXPECT_EQ(actual.Items(slot)->Number(), 32);
      continue;
    }
    ExpectSameProgram(expected, *actual.Items(slot), function);
  }
  EXPECT_TRUE(actual.Items(3)->IsEmpty());
  EXPECT_EQ(actual.Items(3)->Number(), 34);

  TSpiritWashProgram &entry = *actual.Items(10);
  TSpiritWashProgram &based = *sample->Items(3);
  EXPECT_TRUE(entry.IsBaseEntry());
  EXPECT_EQ(entry.ShortNumber(), 12);
  EXPECT_EQ(entry.BaseProgram().Value(), 12);
  EXPECT_EQ(entry.Temperature().Value(), 15);
  ASSERT_EQ(entry.ModuleCount(), 6) << "a base entry carries the six slots";
  for (int pointer : {3, 4}) {
    auto &got = static_cast<TSpiritModule01 &>(*entry.Module(pointer - 1));
    auto &want = static_cast<TSpiritModule01 &>(*based.Module(pointer - 3));
    EXPECT_EQ(got.LiquidDetergent().Pointer().Value(), pointer);
    for (int variant = 0; variant < 3; ++variant)
      EXPECT_EQ(got.EncodeDetergentSlot(function, variant), want.EncodeDetergentSlot(function, variant));
  }
  EXPECT_EQ(entry.EncodeDetergentRecords(function), based.EncodeDetergentRecords(function));
}

} // namespace multiwash
