/*
 * Checks how a Spirit wash program is turned into bytes and back, and how collections of such
 * programs are numbered, sorted, copied and listed. A program writes one 576-byte record, a
 * 64-byte head followed by 64 module records of eight bytes, plus detergent records of 32 bytes
 * for its dosing modules. Parts of the head are derived from the modules: phase values, water
 * levels, temperature code and spin class. Tests add modules, encode, and compare with bytes laid
 * out by hand; decoding must restore the same content without marking the program as modified. The
 * collection tests use a small list control that records selection and clicks.
 */
#include "cards/families/SpiritPrograms.h"

#include "tests/cards/families/MultiWashFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <utility>

namespace {

using multiwash::AddDetergent;
using multiwash::AddModule;
using multiwash::Bytes;

// ClearModified comes last so that a later check of Modified sees just what the test itself has
// changed.
std::unique_ptr<TSpiritWashProgram> NewProgram(uint8_t number = 33, uint8_t generation = 1) {
  auto program = QXCreate<TSpiritWashProgram>();
  program->SetNumber(number);
  program->SetMachineGeneration(generation);
  program->ClearModified();
  return program;
}

// --- the program record

// Program 33 at 50 °C with one rinse of 900 s.
TEST(SpiritProgramRecord, GoldenRecordAndItsDecoding) {
  auto program = NewProgram(33);
  program->SetName(QStringLiteral("Bunt"));
  program->Temperature().SetValue(7);
  AddModule(*program, 4, 10).Parameter(0).SetValue(150);
  const QByteArray record = program->EncodeRecord();
  ASSERT_EQ(record.size(), 576);
  // Offsets of the head used here: 0 number, 4 machine variant, 5 temperature index, 10 + phase
  // for the phase values, 27 module count, 32 to 48 the name, 64 the first module.
  QByteArray expected(576, '\0');
  expected[0] = 33;
  expected[4] = 1;   // Spirit 55
  expected[5] = 7;   // temperature index
  expected[14] = 16; // phase 4: 900 s and 60 s extra
  expected[27] = 1;
  // The name field is 17 bytes: nine characters of text and eight spaces. The literal is split
  // after \xB0 because the C that follows is a hex digit and would be read as part of the escape.
  expected.replace(32, 17,
                   QByteArray("50\xB0"
                              "C Bunt") +
                       QByteArray(8, ' '));
  expected.replace(64, 8, Bytes({0x4A, 0, 0, 0, 150, 0, 0, 0}));
  EXPECT_EQ(record, expected);
  // The header word is zero here even when asked for, since none was set.
  EXPECT_EQ(program->EncodeRecord(true).mid(2, 2), Bytes({0, 0}));

  auto read = NewProgram(31);
  read->DecodeRecord(record);
  // The temperature prefix and the padding in the name field are removed again, so encoding a
  // second time does not put the prefix in twice.
  EXPECT_EQ(read->Name(), QStringLiteral("Bunt"));
  EXPECT_EQ(read->Number(), 33);
  // The short number is the number minus 30.
  EXPECT_EQ(read->ShortNumber(), 3);
  EXPECT_EQ(read->Temperature().Value(), 7);
  ASSERT_EQ(read->ModuleCount(), 1);
  EXPECT_EQ(read->ModuleKind(0), 4);
  EXPECT_EQ(read->EncodeRecord(), record);
  EXPECT_FALSE(read->Modified());
}

// Derived bytes of the record: levels, temperature code, spin class and the
// header word when asked for.
TEST(SpiritProgramRecord, DerivedBytes) {
  // Both generations are run because the temperature code for 60 differs, 9 against 8, while the
  // other bytes checked here stay the same.
  for (uint8_t generation : {1, 2}) {
    SCOPED_TRACE(int(generation));
    auto program = NewProgram(35, generation);
    program->SetHeaderWord(0x1234);
    TSpiritModule &wash = AddModule(*program, 2, 2);
    wash.Parameter(0).SetValue(3);
    wash.Parameter(2).SetValue(uint8_t(program->CodeOf(60)));
    AddModule(*program, 5, 4).Parameter(0).SetValue(7);
    AddModule(*program, 6, 4).Parameter(0).SetValue(8);
    const QByteArray record = program->EncodeRecord(true);
    EXPECT_EQ(record.mid(2, 2), Bytes({0x12, 0x34}));
    // A level fills both halves of its byte. Level 3 of the main wash gives 0x33, and level 7 of
    // the other module gives 0x77 in the next byte.
    EXPECT_EQ(uint8_t(record[25]), 0x33);
    EXPECT_EQ(uint8_t(record[26]), 0x77);
    EXPECT_EQ(uint8_t(record[29]), generation == 2 ? 8 : 9) << "CodeOf(60)";
    EXPECT_EQ(uint8_t(record[30]), 6) << "SpinIndexToClass(8)";
    EXPECT_EQ(uint8_t(record[15]), 60) << "phase 5: main wash temperature";
  }
}

TEST(SpiritProgramRecord, StatusUBaseProgramAndEmptyPrograms) {
  auto u = NewProgram(36);
  // Three states cut the record down in different ways. Status U keeps just the number and the
  // status byte, a base program or the empty flag gives 576 zero bytes, and a base entry gives no
  // bytes at all, even though some of these programs do hold modules.
  u->SetStatus(TSpiritWashProgram::StatusU);
  AddModule(*u, 4, 10).Parameter(0).SetValue(150);
  QByteArray expected(576, '\0');
  expected[0] = 36;
  expected[1] = 0x55;
  EXPECT_EQ(u->EncodeRecord(), expected);
  EXPECT_TRUE(u->ListText().endsWith(QStringLiteral("Get(5028)")));

  auto based = NewProgram(37);
  based->BaseProgram().SetValue(12);
  AddModule(*based, 4, 10);
  EXPECT_EQ(based->EncodeRecord(), QByteArray(576, '\0'));

  auto empty = NewProgram(38);
  empty->SetEmpty(true);
  EXPECT_EQ(empty->EncodeRecord(), QByteArray(576, '\0'));
  EXPECT_TRUE(empty->EncodeDetergentRecords(1).isEmpty());
  EXPECT_EQ(empty->ListText(), QStringLiteral("\t-\t-\t-\t-"));

  auto entry = NewProgram(39);
  entry->SetBaseEntry(true);
  EXPECT_TRUE(entry->EncodeRecord().isEmpty());
}

TEST(SpiritProgramRecord, MoreThan64ModulesAreRefused) {
  auto program = NewProgram(31);
  // 64 modules of eight bytes behind the 64-byte head fill the record exactly. The next one is
  // refused when it is added, so the count stays at 64.
  for (int i = 0; i < TSpiritWashProgram::MaxModules; ++i)
    AddModule(*program, 0, 0);
  EXPECT_EQ(program->EncodeRecord().size(), 576);
  EXPECT_THROW(AddModule(*program, 0, 0), ERangeError);
  EXPECT_EQ(program->ModuleCount(), 64);
}

TEST(SpiritProgramRecord, DecodingIsBoundsChecked) {
  auto program = NewProgram(31);
  program->SetName(QStringLiteral("Alt"));
  AddModule(*program, 0, 0);
  program->ClearModified();
  QByteArray record(576, '\0');
  record[0] = 33;
  // 65 modules would need 64 + 65 * 8 = 584 bytes, eight more than the record has.
  record[27] = 65; // modules beyond the record
  EXPECT_THROW(program->DecodeRecord(record), ERangeError);
  for (int size : {575, 577, 0})
    EXPECT_THROW(program->DecodeRecord(QByteArray(size, '\0')), ERangeError) << size;
  // The size and the module count have to be checked before anything is stored. A refused record
  // must leave number, name, modules and the modified flag as they were.
  EXPECT_EQ(program->Number(), 31) << "the program is left as it was";
  EXPECT_EQ(program->Name(), QStringLiteral("Alt"));
  EXPECT_EQ(program->ModuleCount(), 1);
  EXPECT_FALSE(program->Modified());

  // Module records with a first byte of 176 or more make no module.
  record[27] = 2;
  // 0xB0 is kind 11, for which the factory makes no module. The reader skips it and goes on to the
  // next eight bytes, so the kind-2 module ends up at index 0, and the module held before is gone.
  record[64] = char(0xB0);
  record[72] = 0x21;
  program->DecodeRecord(record);
  ASSERT_EQ(program->ModuleCount(), 1);
  EXPECT_EQ(program->Module(0)->ClassName(), QStringLiteral("TSpiritModule02"));
}

TEST(SpiritProgramRecord, NumberByteZeroAnd254) {
  auto program = NewProgram(34);
  program->SetName(QStringLiteral("Bleibt"));
  // A number byte of 0 marks an empty program. The rest of the record is then not taken over, so
  // the old name survives.
  program->DecodeRecord(QByteArray(576, '\0'));
  EXPECT_TRUE(program->IsEmpty());
  EXPECT_EQ(program->Name(), QStringLiteral("Bleibt"));

  QByteArray record(576, '\0');
  // Since 0 already means empty, a program whose number is 0 is stored as 254. The short number is
  // then 0 - 30 = -30.
  record[0] = char(254);
  program->DecodeRecord(record);
  EXPECT_FALSE(program->IsEmpty());
  EXPECT_EQ(program->Number(), 0);
  EXPECT_EQ(program->ShortNumber(), -30);
  EXPECT_EQ(uint8_t(program->EncodeRecord()[0]), 254);
}

// --- derived values

struct TPhaseCase {
  const char *Name;
  uint8_t Kind, DisplayText, Condition;
  // Index of the module parameter to set, and the raw value for it in that parameter's own unit.
  int Parameter, Value;
  // Sets dependency 9 of the module, which for a cool-down picks list B instead of list A.
  bool ListB;
  uint8_t WashCode; // a heated main wash of this code, 0 for none
  int Phase;
  int Minutes;
};

TEST(SpiritProgramValues, PhaseValues) {
  // Phase times are rounded up to whole minutes. A rinse value of 10 is 60 s, and with 60 s extra
  // makes exactly 2 minutes; 11 is 66 s, in total 126 s, and gives 3. The cool-down has no extra
  // time: list A's 42 s become 1 minute, list B's 480 s and 900 s become 8 and 15.
  const TPhaseCase cases[] = {
      {"rinse 900 s + 60 s", 4, 10, 0, 0, 150, false, 0, 4, 16},
      {"exactly 2 minutes", 4, 10, 0, 0, 10, false, 0, 4, 2},
      {"one second more rounds up", 4, 10, 0, 0, 11, false, 0, 4, 3},
      {"wrong condition counts nowhere", 4, 10, 1, 0, 150, false, 0, 4, 0},
      {"cool-down list A at 60 °C", 3, 3, 0, 0, 0, false, 9, 8, 1},
      {"cool-down list B at 60 °C", 3, 3, 0, 0, 0, true, 9, 8, 8},
      {"cool-down list B at 70 °C", 3, 3, 0, 0, 0, true, 10, 8, 15},
      {"cool-down at 0 °C gives 0 s", 3, 3, 0, 0, 0, true, 0, 8, 0},
      {"minutes of a kind-10 wash", 10, 2, 0, 3, 5, false, 0, 6, 6},
      {"pre-wash in phase 1", 10, 11, 11, 3, 20, false, 0, 1, 21},
      {"outside the phases", 4, 10, 0, 0, 150, false, 0, 15, 0},
  };
  for (const TPhaseCase &c : cases) {
    SCOPED_TRACE(c.Name);
    auto program = NewProgram();
    // The length of a cool-down depends on the temperature of the wash before it, so the heated
    // wash has to be added first. With code 0 there is none, and the cool-down is calculated from
    // 0 °C.
    if (c.WashCode != 0)
      AddModule(*program, 2, 12).Parameter(2).SetValue(c.WashCode);
    TSpiritModule &module = AddModule(*program, c.Kind, c.DisplayText, c.Condition);
    // Kinds with fewer parameters have nothing to set at this index.
    if (module.ParameterCount() > c.Parameter)
      module.Parameter(c.Parameter).SetValue(uint8_t(c.Value));
    module.Dependency(9).SetFlag(c.ListB);
    EXPECT_EQ(program->PhaseValue(c.Phase), c.Minutes);
  }
}

TEST(SpiritProgramValues, ValuesThatDoNotFitTheirByteStopTheEncoding) {
  auto longWash = NewProgram();
  // 255 + 1 = 256 minutes is one more than a byte can hold. The error is raised instead of storing
  // a wrapped 0, and it also stops the encoding of the whole record.
  AddModule(*longWash, 10, 2).Parameter(3).SetValue(255); // 255 min + 60 s
  EXPECT_THROW(longWash->PhaseValue(6), ERangeError);
  EXPECT_THROW(longWash->EncodeRecord(), ERangeError);

  auto deepWash = NewProgram();
  // Display text 12 counts as a main wash and text 4 further down as another one, so the two
  // maxima are independent. Level 16 does not fit in half a byte, whose largest value is 15.
  AddModule(*deepWash, 5, 12).Parameter(0).SetValue(12);
  EXPECT_EQ(deepWash->MaxMainWashLevel(), 12);
  AddModule(*deepWash, 2, 4).Parameter(0).SetValue(16);
  EXPECT_EQ(deepWash->MaxMainWashLevel(), 12);
  EXPECT_THROW(deepWash->MaxOtherWashLevel(), ERangeError);
  EXPECT_THROW(deepWash->EncodeRecord(), ERangeError);
}

TEST(SpiritProgramValues, WashTemperatures) {
  struct TCase {
    uint8_t Generation;
    uint8_t MainCode, OtherCode;
    int Main, Other, Max;
  };
  // The codes are read through the generation's table: 6 is 40 °C in generation 1 and 45 °C in
  // generation 2. The overall maximum is not simply the larger of the two, as 45 and 65 come out
  // as 50 and 70, while 64 stays 64.
  const TCase cases[] = {
      {1, 9, 6, 60, 40, 60}, {1, 0, 14, 0, 95, 95},   {2, 6, 0, 45, 0, 50},
      {2, 0, 9, 0, 65, 70},  {2, 17, 18, 43, 64, 64}, {1, 0, 0, 0, 0, 0},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Generation) << " " << int(c.MainCode) << " "
                                    << int(c.OtherCode));
    auto program = NewProgram(31, c.Generation);
    AddModule(*program, 10, 11).Parameter(2).SetValue(c.MainCode);
    AddModule(*program, 2, 5).Parameter(2).SetValue(c.OtherCode);
    AddModule(*program, 4, 2).Parameter(0).SetValue(200); // no wash module: not counted
    EXPECT_EQ(program->MaxMainWashTemperature(), c.Main);
    EXPECT_EQ(program->MaxOtherWashTemperature(), c.Other);
    EXPECT_EQ(program->MaxWashTemperature(), c.Max);
    // Phases 5 and 7 hold temperatures, not minutes: the main wash in 5 and the other washes in 7.
    EXPECT_EQ(program->PhaseValue(5), c.Main);
    EXPECT_EQ(program->PhaseValue(7), c.Other);
  }
}

// Generation 2 names 43, 64 and 55 °C by their codes 17, 18 and 19; the
// indexes of 45, 65 and 50 °C keep their meaning.
TEST(SpiritProgramValues, GenerationTwoTemperatureIndexes) {
  auto program = NewProgram(31, 2);
  const std::tuple<uint8_t, const char *, int> cases[] = {
      {6, "Temp45", 45},  {9, "Temp65", 65},  {7, "Temp50", 50},
      {17, "Temp43", 43}, {18, "Temp64", 64}, {19, "Temp55", 55},
  };
  for (const auto &[index, name, nominal] : cases) {
    program->Temperature().SetValue(index);
    EXPECT_EQ(program->Temperature().Value(), index);
    EXPECT_EQ(program->Temperature().GetText(), QString::fromLatin1(name));
    EXPECT_EQ(program->Temperature().NominalTemperature(), nominal);
    EXPECT_EQ(program->TemperatureOf(index), nominal) << "the index is the temperature code";
  }
  // Byte 5 is a bare index, so the reader is given generation 2 before it decodes. Index 18 must
  // come back unchanged when the program is encoded again.
  QByteArray record(576, '\0');
  record[0] = 31;
  record[5] = 18;
  auto read = NewProgram(31, 2);
  read->DecodeRecord(record);
  EXPECT_EQ(read->Temperature().Value(), 18);
  EXPECT_EQ(uint8_t(read->EncodeRecord()[5]), 18);
}

// --- texts

TEST(SpiritProgramTexts, ListTexts) {
  auto program = NewProgram(33);
  program->SetName(QStringLiteral("Sehr lange Wäsche"));
  // The list name uses the rounded display temperature and the short list name the real one. Both
  // names are cut to 17 characters including the prefix, which drops everything from the umlaut
  // on.
  program->Temperature().SetValue(3); // 26 °C shown as 30 °C
  program->SetShortNumber(3);
  EXPECT_EQ(program->ListName(), QString::fromUtf8("30°C Sehr lange W"));
  EXPECT_EQ(program->ShortListName(), QString::fromUtf8("26°C Sehr lange W"));
  EXPECT_EQ(program->ShortName(), QStringLiteral("S3"));
  EXPECT_EQ(program->ListText(), QString::fromUtf8("\t3\tA\t26°C Sehr lange W\t"));
  EXPECT_EQ(program->ListLine(), QString::fromUtf8("\tS3\t3\tA\t26°C Sehr lange W\t"));
  // The record takes the list name, so it holds 30 and not 26. The degree sign is the single byte
  // 0xB0, which keeps the field at 17 bytes.
  EXPECT_EQ(program->EncodeRecord().mid(32, 17), QByteArray("30\xB0"
                                                            "C Sehr lange W"));

  program->SetName(QStringLiteral("Kalt"));
  program->Temperature().SetValue(0); // no heat: the name alone
  // The list name is padded with spaces to the same 17 characters even without a temperature; the
  // short list name is not padded.
  EXPECT_EQ(program->ListName(), QStringLiteral("Kalt             "));
  EXPECT_EQ(program->ShortListName(), QStringLiteral("Kalt"));
  program->SetLetter(QLatin1Char('B'));
  // The hook also reaches the program name inside the list text. It is global, so it is cleared
  // again at the end for the tests that follow.
  GetDefinitionsManager().OnTranslate = [](const QString &text) { return text.toUpper(); };
  EXPECT_EQ(program->ListText(), QStringLiteral("\t3\tB\tKALT\t"));
  GetDefinitionsManager().OnTranslate = nullptr;
}

// --- numbers, status and copies

TEST(SpiritProgram, SetNumber) {
  // 1..30 stand for 31..60, of which only 31..50 are stored.
  const std::pair<int, int> cases[] = {{5, 35}, {30, 0}, {31, 31}, {50, 50}, {51, 0}, {0, 0}};
  for (auto [given, stored] : cases) {
    auto program = QXCreate<TSpiritWashProgram>();
    // Given 5, the program stores 35. Given 30 it would be 60, which lies outside the stored range
    // and becomes 0, as 51 does. Setting the number does not count as a modification.
    program->SetNumber(uint8_t(given));
    EXPECT_EQ(program->Number(), stored) << given;
    EXPECT_FALSE(program->Modified());
  }
}

TEST(SpiritProgram, AssignCopiesEverythingAndRefusesOtherClasses) {
  std::unique_ptr<TSpiritWashProgramCollection> sample = multiwash::SamplePrograms();
  TSpiritWashProgram &source = *sample->Items(0);
  // Set before the copy is made, while the copy starts in generation 1. The key ending in :2 below
  // shows that the generation was taken over and the parameter options match it.
  source.SetMachineGeneration(2);
  auto copy = NewProgram(40);
  copy->Assign(&source);
  multiwash::ExpectSameProgram(source, *copy, 2);
  multiwash::ExpectSameDetergent(source, *copy, 1);
  EXPECT_FALSE(copy->Modified());
  // The copied modules must belong to the copy. Pointing at the source, they would read its
  // generation and mark the wrong program as modified.
  EXPECT_EQ(copy->Module(0)->Program(), copy.get());
  EXPECT_EQ(copy->Module(0)->Parameter(2).Key(), QStringLiteral("TSpiritModule02.TSpiritParameter2:2"));

  auto value = QXCreate<TSpiritDisplayText>();
  EXPECT_ANY_THROW(copy->Assign(value.get()));
}

TEST(SpiritProgram, SaveToFileThatWritesNothingFailsAndLeavesTheFile) {
  QTemporaryDir folder;
  const QString existing = folder.filePath(QStringLiteral("alt.prg"));
  {
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Inhalt");
  }
  auto program = NewProgram();
  // A save that fails must not have truncated the old file first, nor leave a new empty one
  // behind, as the second path checks.
  EXPECT_THROW(program->SaveToFile(existing), EQXException);
  QFile file(existing);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("Inhalt"));

  const QString missing = folder.filePath(QStringLiteral("neu.prg"));
  EXPECT_THROW(program->SaveToFile(missing), EQXException);
  EXPECT_FALSE(QFile::exists(missing));
  EXPECT_THROW(program->LoadFromFile(missing), EQXException);
}

// --- detergent (FLW) records

TEST(SpiritDetergentRecords, GoldenRecords) {
  // A base program with a multiple temperature writes one 32-byte record per temperature. Index 15
  // gives three, with the codes 6, 9 and 14 in byte 2 and the index itself in byte 3.
  auto based = NewProgram(34);
  based->BaseProgram().SetValue(12);
  based->Temperature().SetValue(15);
  const QByteArray records = based->EncodeDetergentRecords(1);
  ASSERT_EQ(records.size(), 96);
  EXPECT_EQ(records.mid(0, 4), Bytes({0x01, 0x0C, 0x06, 0x0F}));
  EXPECT_EQ(records.mid(32, 4), Bytes({0x01, 0x0C, 0x09, 0x0F}));
  EXPECT_EQ(records.mid(64, 4), Bytes({0x01, 0x0C, 0x0E, 0x0F}));

  auto two = NewProgram(35);
  two->BaseProgram().SetValue(7);
  two->Temperature().SetValue(16); // 60/95 °C: variants 1 and 2
  // Variant 0 is missing for index 16, so there are two records, and the first already carries the
  // code of 60 °C.
  EXPECT_EQ(two->EncodeDetergentRecords(1).size(), 64);
  EXPECT_EQ(two->EncodeDetergentRecords(1).mid(0, 4), Bytes({0x01, 0x07, 0x09, 0x10}));

  auto plain = NewProgram(33);
  plain->Temperature().SetValue(7);
  // The module's pointer selects the place in the record: pointer 2 lies at byte 4 * 2 = 8, behind
  // the four-byte head. Places without a module stay zero.
  TSpiritModule01 &detergent = AddDetergent(*plain, 2);
  QByteArray expected(32, '\0');
  expected.replace(0, 4, Bytes({0x1F, 0x21, 0x07, 0x00}));
  expected.replace(8, 4, detergent.EncodeDetergentSlot(2, 0));
  EXPECT_EQ(plain->EncodeDetergentRecords(2), expected);

  plain->SetStatus(TSpiritWashProgram::StatusU);
  // Under status U the head is still written but the dosing data is left out.
  EXPECT_EQ(plain->EncodeDetergentRecords(2), expected.left(4) + QByteArray(28, '\0'));
}

TEST(SpiritDetergentRecords, DecodingTakesOnlyOwnRecords) {
  auto source = NewProgram(33);
  source->Temperature().SetValue(7);
  AddDetergent(*source, 2);
  AddDetergent(*source, 5);
  const QByteArray record = source->EncodeDetergentRecords(2);

  auto other = NewProgram(34);
  other->Temperature().SetValue(7);
  // The head carries the program number. A record of another program returns false and changes
  // nothing, so a caller can offer one record to several programs.
  EXPECT_FALSE(other->DecodeDetergentRecord(2, record));
  EXPECT_EQ(other->ModuleCount(), 0);

  auto target = NewProgram(33);
  target->Temperature().SetValue(7);
  // A program that already has modules is only filled in. The slot of pointer 5, at byte 20, goes
  // to the module with that pointer, and the one for pointer 2 is dropped because no module asks
  // for it.
  AddModule(*target, 4, 10);
  auto &five = static_cast<TSpiritModule01 &>(AddModule(*target, 1, 6, TSpiritModule01::DetergentCondition));
  five.LiquidDetergent().Pointer().SetValue(5);
  EXPECT_TRUE(target->DecodeDetergentRecord(2, record));
  EXPECT_EQ(five.EncodeDetergentSlot(2, 0), record.mid(4 + 4 * 4, 4));
  EXPECT_EQ(target->ModuleCount(), 2) << "a program with modules makes none";
  EXPECT_FALSE(target->Modified());
  // One byte too many is an error and not just a record that does not match, hence the exception
  // instead of false.
  EXPECT_THROW(target->DecodeDetergentRecord(2, record + '\0'), ERangeError);

  auto bare = NewProgram(33);
  bare->Temperature().SetValue(7);
  EXPECT_TRUE(bare->DecodeDetergentRecord(2, record));
  // A program without modules gets one detergent module for each of the six slots, including the
  // four empty ones, so that encoding gives back the same record.
  ASSERT_EQ(bare->ModuleCount(), 6);
  EXPECT_EQ(bare->EncodeDetergentRecords(2), record);
}

// A pointer outside 1..6 (from a damaged card) has no slot: it neither
// overwrites the record's head nor reaches past its end.
TEST(SpiritDetergentRecords, PointerOutsideTheSlotsIsSkipped) {
  auto program = NewProgram(33);
  program->Temperature().SetValue(7);
  // A slot's offset is four times its pointer. Pointer 0 would hit the head, 7 would land at byte
  // 28, still inside the record but behind the last slot, and 255 would land at 1020, far past the
  // end.
  for (uint8_t pointer : {0, 7, 255})
    AddDetergent(*program, 1).LiquidDetergent().Pointer().SetValue(pointer);
  const QByteArray records = program->EncodeDetergentRecords(1);
  ASSERT_EQ(records.size(), 32);
  EXPECT_EQ(records, Bytes({0x1F, 33, 7, 0}) + QByteArray(28, '\0'));
  EXPECT_TRUE(program->DecodeDetergentRecord(1, records));
}

// --- collections

// Stands in for a list control.
class TListView : public TWashProgramListView {
public:
  // The text and the program of each line. The programs belong to the collection, so the list must
  // be refilled after any of them is deleted.
  std::vector<std::pair<QString, TWashProgram *>> Items;
  int Selected = -1;
  int Clicks = 0;

  int ItemIndex() const override { return Selected; }
  bool SetItemIndex(int index) override {
    // An index outside the list is refused and the selection stays as it was.
    if (index < 0 || index >= Count())
      return false;
    Selected = index;
    return true;
  }
  int Count() const override { return int(Items.size()); }
  TWashProgram *Item(int index) const override {
    return index >= 0 && index < Count() ? Items[size_t(index)].second : nullptr;
  }
  void Clear() override {
    Items.clear();
    // Clearing also loses the selection, so whoever refills the list has to remember the selected
    // program beforehand.
    Selected = -1;
  }
  void Add(const QString &text, TWashProgram *program) override { Items.emplace_back(text, program); }
  void Click() override { ++Clicks; }
};

// Gives ten empty slots with the numbers 31 to 40, none of them modified.
std::unique_ptr<TSpiritWashProgramCollection> NewCollection() {
  auto programs = std::make_unique<TSpiritWashProgramCollection>(10, 31);
  programs->Clear();
  return programs;
}

TEST(SpiritProgramCollection, NormalizeNumbersTheSlotsByPosition) {
  for (auto [firstUsed, expectedStart] : {std::pair{43, 41}, {40, 31}}) {
    auto programs = NewCollection();
    for (int k = 0; k < 10; ++k)
      programs->Items(k)->SetNumber(uint8_t(41 + (k + 5) % 10));
    programs->Items(2)->SetEmpty(false);
    // The first used slot decides the block: 43 selects the numbers from 41, and 40 those from 31.
    // Slot 7 is used as well and holds 43, but has no say in the second case.
    programs->Items(2)->SetNumber(uint8_t(firstUsed));
    programs->Items(7)->SetEmpty(false);
    programs->Normalize();
    for (int k = 0; k < 10; ++k)
      EXPECT_EQ(programs->Items(k)->Number(), expectedStart + k);
  }
}

TEST(SpiritProgramCollection, ClearAndPack) {
  auto programs = std::make_unique<TSpiritWashProgramCollection>(10, 31);
  programs->AddProgram()->SetName(QStringLiteral("weg"));
  programs->Clear();
  ASSERT_EQ(programs->Count(), 10);
  for (int k = 0; k < 10; ++k) {
    EXPECT_TRUE(programs->Items(k)->IsEmpty());
    EXPECT_EQ(programs->Items(k)->Number(), 31 + k);
    EXPECT_FALSE(programs->Items(k)->Modified());
  }
  // The base entry stands behind the ten slots. Pack removes it and keeps the slots, although they
  // are empty.
  programs->AddProgram()->SetBaseEntry(true);
  programs->Pack();
  EXPECT_EQ(programs->Count(), 10);
  EXPECT_THROW(programs->Items(10), ERangeError);
  EXPECT_THROW(programs->InsertProgram(11), ERangeError);
}

// A base entry keeps its place behind the slots: sorting puts it last (its
// number 0 would sort it first) and the slots keep their numbers.
TEST(SpiritProgramCollection, BaseEntriesSortLastAndAreNeverNumberedAsSlots) {
  auto programs = NewCollection();
  programs->Items(4)->SetEmpty(false);
  programs->Items(4)->SetName(QStringLiteral("Fünf"));
  // Inserted at the front and in the middle, the two entries push the slots out of place.
  // Afterwards they stand at 10 and 11 in their original order, and the pointers still refer to
  // the same objects.
  TSpiritWashProgram *entry = programs->InsertProgram(0);
  entry->SetBaseEntry(true);
  entry->SetShortNumber(12);
  entry->BaseProgram().SetValue(12);
  TSpiritWashProgram *second = programs->InsertProgram(6);
  second->SetBaseEntry(true);
  programs->NormalizeAndSort();
  ASSERT_EQ(programs->Count(), 12);
  for (int k = 0; k < 10; ++k) {
    EXPECT_FALSE(programs->Items(k)->IsBaseEntry()) << k;
    EXPECT_EQ(programs->Items(k)->Number(), 31 + k);
  }
  EXPECT_EQ(programs->Items(4)->Name(), QStringLiteral("Fünf"));
  EXPECT_EQ(programs->Items(10), entry);
  EXPECT_EQ(programs->Items(11), second);
  EXPECT_EQ(entry->Number(), 0);
  EXPECT_EQ(entry->ShortNumber(), 12);
}

TEST(SpiritProgramCollection, AssignFromPlacesProgramsByNumberWithinBounds) {
  auto source = std::make_unique<TSpiritWashProgramCollection>(10, 41);
  source->Normalize();
  for (int k = 0; k < 10; ++k) {
    source->Items(k)->SetEmpty(false);
    source->Items(k)->SetName(QString::number(41 + k));
  }
  auto programs = NewCollection();
  // A program's place is its number minus the first number of the target. Program 41 goes to index
  // 10, so the target grows to 20 slots and its own first ten stay empty.
  programs->AssignFrom(*source);
  ASSERT_EQ(programs->Count(), 20);
  EXPECT_EQ(programs->Capacity(), 20);
  EXPECT_TRUE(programs->Items(9)->IsEmpty());
  EXPECT_EQ(programs->Items(10)->Name(), QStringLiteral("41"));
  EXPECT_EQ(programs->Items(19)->Number(), 50);

  auto bigger = std::make_unique<TSpiritWashProgramCollection>(12, 31);
  bigger->Normalize();
  bigger->Items(11)->SetName(QStringLiteral("letztes"));
  auto small = NewCollection();
  small->AssignFrom(*bigger);
  ASSERT_EQ(small->Count(), 12);
  // The target grows just as far as the numbers need, to 12 here, not in steps of ten.
  EXPECT_EQ(small->Capacity(), 12);
  EXPECT_EQ(small->Items(11)->Name(), QStringLiteral("letztes"));
}

TEST(SpiritProgramCollection, FillListKeepsTheSelectedProgram) {
  auto programs = NewCollection();
  programs->Items(0)->SetEmpty(false);
  programs->Items(0)->SetName(QStringLiteral("Eins"));
  programs->Items(0)->SetShortNumber(1);
  TListView list;
  // With true each line starts with the short name, such as S1. Empty slots are listed too, with
  // dashes in the remaining columns.
  programs->FillList(list, true);
  ASSERT_EQ(list.Count(), 10);
  EXPECT_EQ(list.Items[0].first, QStringLiteral("\tS1\t1\tA\tEins\t"));
  EXPECT_EQ(list.Items[1].first, QStringLiteral("\tS2\t-\t-\t-\t-"));
  EXPECT_EQ(list.Selected, 0) << "nothing was selected: the first item";
  EXPECT_EQ(list.Clicks, 1);

  list.SetItemIndex(3);
  TWashProgram *selected = list.Item(3);
  programs->InsertProgram(0)->SetBaseEntry(true); // not listed; moves the slots down
  // The selection is found again by the program and not by its index, because the inserted entry
  // has moved the slots by one. The entry itself gets no line, so the count stays at ten.
  programs->FillList(list, false);
  ASSERT_EQ(list.Count(), 10);
  EXPECT_EQ(list.Item(list.Selected), selected);
  EXPECT_EQ(list.Items[0].first, QStringLiteral("\t1\tA\tEins\t"));

  list.Selected = 9;
  programs->Pack();
  programs->FillList(list, false);
  EXPECT_EQ(list.Selected, 9);
  // Each of the three fills ends in one click, so a display that depends on the selection is
  // refreshed even when the index has not changed.
  EXPECT_EQ(list.Clicks, 3);
}

} // namespace
