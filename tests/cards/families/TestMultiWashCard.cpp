// The multi-wash card: its areas and properties, the programs and the FLW
// table it builds from its program collection and reads back into it, whole
// cards through the card manager on a simulated reader, and card files.
#include "cards/families/MultiWashCard.h"
#include "cards/families/SchulthessCards.h"
#include "cards/model/CardFiles.h"
#include "tests/cards/families/FamilyDetection.h"
#include "tests/cards/families/MultiWashFixture.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using S = TSmartCardType;
using multiwash::AddDetergent;
using multiwash::AddModule;
using multiwash::Bytes;

// The chip asked for does not decide the layout: the card reports the 32768-byte SCT_I2CX_256K
// even when created for a 1K chip.
std::unique_ptr<TMultiWashCard> NewCard(S chip = S::SCT_I2C_2K) {
  return QXCreate<TMultiWashCard>(chip);
}

// A card with the sample programs, a name, generation 1 and dosing by quantity.
std::unique_ptr<TMultiWashCard> SampleCard() {
  // These are the values ExpectSampleCard compares, so the two functions change together.
  // Generation 1 is the one setting that a zeroed area 1 would also read as; the name, function 2
  // and the set clear flag show that the area was really carried over.
  auto card = NewCard();
  card->PrepareFormat();
  card->AssignPrograms(*multiwash::SamplePrograms());
  card->CardNameProperty()->SetValue(QStringLiteral("Waschküche 7"));
  card->MachineVersionProperty()->SetGeneration(1);
  auto byQuantity = QXCreate<TSpiritLDFunction>();
  byQuantity->SetValue(2);
  card->LDFunctionProperty()->SetFunction(*byQuantity);
  card->ClearLDDataProperty()->SetClear(true);
  return card;
}

// Used on a card that came back from the simulated reader or from a stream, never on the card that
// SampleCard built, so a match means that the values survived encoding and decoding.
void ExpectSampleCard(TMultiWashCard &card) {
  EXPECT_EQ(card.CardTypeProperty()->GetValue(), TQXCardType::qxMultiWashCard);
  EXPECT_EQ(card.CardUserProperty()->GetValue(), TQXCardUser::uSchulthess);
  EXPECT_EQ(card.CardNameProperty()->GetValue(), QStringLiteral("Waschküche 7"));
  EXPECT_EQ(card.MachineVersionProperty()->GetGeneration(), 1);
  EXPECT_EQ(card.LDFunctionProperty()->GetFunction().Value(), 2);
  EXPECT_TRUE(card.ClearLDDataProperty()->GetClear());
  multiwash::ExpectSamplePrograms(card.Programs(), 2);
}

// --- a new card

TEST(MultiWashCard, NewCardHasItsChipAreasAndTenEmptyPrograms) {
  auto card = NewCard(S::SCT_I2C_1K);
  EXPECT_EQ(card->GetSmartCardType(), S::SCT_I2CX_256K);
  ASSERT_EQ(card->GetWorkSpaceCount(), 13);
  struct TAreaCase {
    int Index, Start, Length;
  };
  // Areas 2 to 11 hold one program each and start at 2048 + 576 * (index - 2): area 5 at 3776,
  // area 11 at 7232, which ends at 7808. Area 12 is the FLW table; its 4800 bytes are room for 150
  // records of 32 bytes.
  const TAreaCase areas[] = {{0, 0, 62},     {1, 1920, 128},  {2, 2048, 576},
                             {5, 3776, 576}, {11, 7232, 576}, {12, 19328, 4800}};
  for (const TAreaCase &a : areas) {
    SCOPED_TRACE(a.Index);
    TMemoryCardWorkSpace *area = card->MemoryWorkSpace(a.Index);
    EXPECT_EQ(area->Start(), a.Start);
    EXPECT_EQ(area->Length(), a.Length);
    EXPECT_TRUE(area->Readable());
    EXPECT_TRUE(area->Writable());
    EXPECT_EQ(area->Name(), QStringLiteral("Bereich %1").arg(a.Index));
    // The last byte of an area still belongs to it; 62, the first address behind area 0, belongs
    // to none.
    EXPECT_EQ(card->WorkSpaceOfAddress(a.Start + a.Length - 1), a.Index);
  }
  // An index past the last area gives an empty, unreadable area instead of null, so the result can
  // be used without a null check.
  EXPECT_EQ(card->MemoryWorkSpace(13)->Length(), 0);
  EXPECT_FALSE(card->MemoryWorkSpace(13)->Readable());
  EXPECT_EQ(card->WorkSpaceOfAddress(62), -1);
  EXPECT_EQ(card->WorkSpaceOfAddress(7808), -1) << "between the programs and the FLW table";
  EXPECT_EQ(card->GetWorkSpaceData(2), QByteArray(576, '\0'));
  EXPECT_EQ(card->GetWorkSpaceData(12), QByteArray(4800, '\0'));
  ASSERT_EQ(card->Programs().Count(), 10);
  for (int k = 0; k < 10; ++k) {
    EXPECT_TRUE(card->Programs().Items(k)->IsEmpty());
    // Slot k stands for program number 31 + k, so the ten slots cover 31 to 40, even while they
    // are empty.
    EXPECT_EQ(card->Programs().Items(k)->Number(), 31 + k);
  }
  EXPECT_EQ(TMultiWashCard::GetCardName(), QStringLiteral("Schulthess Multi Wash-Card"));
}

TEST(MultiWashCard, Properties) {
  auto card = NewCard();
  struct TPropertyCase {
    TCustomMemoryCardProperty *Property;
    int Address;
    const char *Caption;
  };
  const TPropertyCase cases[] = {{card->CardNameProperty(), 1920, "Kartenbezeichnung"},
                                 {card->ClearLDDataProperty(), 2044, "FLW-Daten löschen"},
                                 {card->MachineVersionProperty(), 2045, "Maschinengeneration"},
                                 {card->LDFunctionProperty(), 2047, "FLW-Funktion"}};
  for (const TPropertyCase &c : cases) {
    EXPECT_EQ(c.Property->EffectiveAddress(), c.Address);
    EXPECT_EQ(c.Property->GetCaption(), QString::fromUtf8(c.Caption));
  }
  card->CardNameProperty()->SetValue(QStringLiteral("Ein sehr langer Name"));
  // Of the 20 characters the first 15 come back. Setting the name also marks area 1 as modified,
  // since address 1920 is its first byte.
  EXPECT_EQ(card->CardNameProperty()->GetValue(), QStringLiteral("Ein sehr langer"));
  EXPECT_TRUE(card->MemoryWorkSpace(1)->Modified());

  card->ClearLDDataProperty()->SetClear(true);
  // A set flag is stored as 127, not as 1.
  EXPECT_EQ(card->ReadByte(2044), 127);
  card->ClearLDDataProperty()->SetClear(false);
  EXPECT_EQ(card->ReadByte(2044), 0);

  // Generations 1 and 2 are stored as their codes; 0 and 3 are not stored.
  for (auto [generation, stored] : {std::pair{1, 1}, {2, 2}, {3, 2}, {0, 2}}) {
    // The order of the cases matters: the card already holds generation 2 when 3 and 0 are tried,
    // so reading 2 again shows that both were dropped without an error.
    card->MachineVersionProperty()->SetGeneration(uint8_t(generation));
    EXPECT_EQ(card->MachineVersionProperty()->GetGeneration(), stored) << generation;
  }
  // The stored code is one less than the generation: 1 for generation 2, and 0 for generation 1.
  EXPECT_EQ(card->ReadByte(2045), 0x01);
}

// Function 2 (dosing by quantity) is stored as 3 and read back; bytes below 2 stand for function 1.
TEST(MultiWashCard, DetergentFunctionIsStoredAsFunctionPlusOne) {
  auto card = NewCard();
  TSpiritLDFunctionProperty &property = *card->LDFunctionProperty();
  // The function read is the byte less one, but at least 1: byte 3 gives 2 and 0xFF gives 254,
  // while 0, 1 and 2 all give 1.
  const std::pair<uint8_t, int> bytes[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {0xFF, 254}};
  for (auto [byte, function] : bytes) {
    card->WriteByte(2047, byte);
    EXPECT_EQ(property.GetFunction().Value(), function) << int(byte);
  }
  auto function = QXCreate<TSpiritLDFunction>();
  card->WriteByte(2047, 0);
  function->SetValue(1);
  property.SetFunction(*function);
  // Byte 0 already reads as function 1, so setting 1 changes nothing. A later return from function
  // 2 to 1 writes 2, so the byte for function 1 depends on what was set before.
  EXPECT_EQ(card->ReadByte(2047), 0) << "the current function is not written again";
  function->SetValue(2);
  property.SetFunction(*function);
  EXPECT_EQ(card->ReadByte(2047), 3);
  EXPECT_EQ(property.GetFunction().Value(), 2);
  function->SetValue(1);
  property.SetFunction(*function);
  EXPECT_EQ(card->ReadByte(2047), 2);
}

TEST(MultiWashCard, InitializeCardWritesTypeAndUserWithTheirCopies) {
  auto card = NewCard();
  {
    // The inner block ends the update mode before the header is read, so the rest of the test
    // works on a card in its normal state.
    TCardUpdateMode update(*card);
    card->CardTypeProperty()->SetDefault();
    card->CardUserProperty()->SetDefault();
  }
  // The header is put together with the copies of type and user: the type at 0 and again at 30,
  // the user at 16 and again at 38. Both are stored high byte first, 4025 being 0x0FB9.
  const QByteArray header = card->GetWorkSpaceData(0);
  for (int address : {0, 30})
    EXPECT_EQ(header.mid(address, 2), Bytes({0x0F, 0xB9})) << address; // 4025
  for (int address : {16, 38})
    EXPECT_EQ(header.mid(address, 2), Bytes({0x01, 0xAA})) << address;
  EXPECT_NE(card->ReadWord(30), 4025) << "reading the area leaves the image";
  // This puts the copies into the image itself, which from then on equals the area data taken
  // before. Until this call the copies exist only in the data that GetWorkSpaceData returns.
  card->InitializeCard();
  EXPECT_EQ(card->ReadWord(30), 4025);
  EXPECT_EQ(card->ReadWord(38), 0x01AA);
  EXPECT_EQ(card->ImageCopy(0, 62), header);
}

// --- reading areas

TEST(MultiWashCard, ProgramAreasDecodeIntoTheirSlots) {
  auto card = NewCard();
  auto source = multiwash::SamplePrograms();
  card->SetWorkSpaceData(1, QByteArray(128, '\0')); // generation 1
  // Area 1 is loaded first because it carries the generation, at byte 2045. Area 2 then decodes
  // into slot 0, and encoding the slot again has to give the same record.
  card->SetWorkSpaceData(2, source->Items(0)->EncodeRecord());
  TSpiritWashProgram &program = *card->Programs().Items(0);
  EXPECT_EQ(program.Name(), source->Items(0)->Name());
  EXPECT_EQ(program.ModuleCount(), source->Items(0)->ModuleCount());
  EXPECT_EQ(program.EncodeRecord(), source->Items(0)->EncodeRecord());
  EXPECT_TRUE(card->MemoryWorkSpace(2)->Loaded());
  // Loading from a record fills the program but does not count as a change, so a freshly read area
  // is not marked for writing.
  EXPECT_FALSE(card->MemoryWorkSpace(2)->Modified());

  // An empty record keeps the slot's number; a short area is filled up with zeros.
  card->SetWorkSpaceData(4, QByteArray(10, '\0'));
  EXPECT_TRUE(card->Programs().Items(2)->IsEmpty());
  // Area 4 is slot 2, hence number 33. The ten bytes are far less than the 576 of a record.
  EXPECT_EQ(card->Programs().Items(2)->Number(), 33);
}

TEST(MultiWashCard, UnclaimedBaseProgramRecordsBecomeBaseEntries) {
  auto card = NewCard();
  card->SetWorkSpaceData(1, QByteArray(128, '\0'));
  QByteArray table(4800, '\0');
  const QByteArray record =
      Bytes({0x01, 0x05, 0x07, 0x07, 9, 0x23, 10, 11, 1, 0x45, 20, 21}) + QByteArray(20, '\0');
  // The same record twice: the first one creates an entry behind the ten slots, and that entry
  // then claims the second, so the count rises to 11 and not to 12.
  table.replace(0, 32, record);
  table.replace(32, 32, record);
  card->SetWorkSpaceData(12, table);
  ASSERT_EQ(card->Programs().Count(), 11) << "the second record is taken by the first entry";
  TSpiritWashProgram &entry = *card->Programs().Items(10);
  EXPECT_TRUE(entry.IsBaseEntry());
  // Byte 1 of the record gives the number 5, and byte 3 the temperature 7. The generation-2 test
  // below shows bytes 2 and 3 apart, with different values.
  EXPECT_EQ(entry.ShortNumber(), 5);
  EXPECT_EQ(entry.BaseProgram().Value(), 5);
  EXPECT_EQ(entry.Temperature().Value(), 7);
  ASSERT_EQ(entry.ModuleCount(), 6);
  const auto &first = static_cast<TSpiritModule01 &>(*entry.Module(0));
  EXPECT_EQ(first.LiquidDetergent().Pointer().Value(), 1);
  // These are bytes 4 to 7 of the record, the first group of four behind its head.
  EXPECT_EQ(first.EncodeDetergentSlot(1, 0), Bytes({9, 0x23, 10, 11}));
  EXPECT_EQ(entry.EncodeDetergentRecords(1), record);
  EXPECT_FALSE(card->MemoryWorkSpace(12)->Modified());
  // The table is built anew from the entries, so the duplicate is gone: one record and 4768 zero
  // bytes. The area still counts as unmodified, although its data now differs from what was
  // loaded.
  EXPECT_EQ(card->GetWorkSpaceData(12), table.left(32) + QByteArray(4768, '\0'));

  // A read offers the records to the entries again; they stay behind the slots.
  card->BeforeRead();
  card->SetWorkSpaceData(12, table);
  EXPECT_EQ(card->Programs().Count(), 11);
  card->Programs().NormalizeAndSort();
  // The pointers are compared, not the contents: sorting must keep the same object, or the
  // reference taken above would no longer belong to the collection.
  EXPECT_EQ(card->Programs().Items(10), &entry);
  for (int area = 2; area <= 11; ++area)
    EXPECT_TRUE(card->GetWorkSpace(area)->Writable()) << area;
}

// On a generation-2 card a base entry at 40/60/95 °C (index 20) takes its
// generation before its temperature, so it keeps index 20 and takes all
// three of its records.
TEST(MultiWashCard, GenerationTwoBaseEntryTakesItsGenerationFirst) {
  auto card = NewCard();
  QByteArray name(128, '\0');
  // Area 1 starts at 1920, so offset 125 is address 2045. It has to be loaded before the table,
  // because the entries made from the table take the generation of the card.
  name[125] = 0x01; // byte 2045: generation 2
  card->SetWorkSpaceData(1, name);
  ASSERT_EQ(card->MachineVersionProperty()->GetGeneration(), 2);
  QByteArray table(4800, '\0');
  int r = 0;
  for (uint8_t code : {5, 8, 14}) // WA08 codes of 40, 60 and 95 °C
    table.replace(32 * r++, 4, Bytes({0x01, 0x09, code, 20}));
  // The three records share number 9 and index 20 and differ only in the code at byte 2, so they
  // end up in one entry. Had the index been lost, the entry could not give back all 96 bytes.
  card->SetWorkSpaceData(12, table);
  ASSERT_EQ(card->Programs().Count(), 11);
  TSpiritWashProgram &entry = *card->Programs().Items(10);
  EXPECT_EQ(entry.MachineGeneration(), 2);
  EXPECT_EQ(entry.Temperature().Value(), 20);
  EXPECT_EQ(entry.EncodeDetergentRecords(1), table.left(96));
}

// --- writing

TEST(MultiWashCard, DetergentTableThatOverflowsIsRefused) {
  // 51 entries of three records need 153 * 32 = 4896 bytes, and the table has 4800; 50 entries
  // would fill it exactly. Each entry gets its own base program, so that none can share the
  // records of another.
  auto card = NewCard();
  for (int i = 0; i < 51; ++i) { // three records each
    TSpiritWashProgram *entry = card->Programs().AddProgram();
    entry->SetBaseEntry(true);
    entry->BaseProgram().SetValue(uint8_t(i + 1));
    entry->Temperature().SetValue(15);
  }
  // Too many records raise an error when the area is encoded; the table is not cut short. After
  // Pack the entries no longer add records, and the area can be encoded again.
  EXPECT_THROW(card->GetWorkSpaceData(12), EQXCardError);
  card->Programs().Pack();
  EXPECT_EQ(card->GetWorkSpaceData(12), QByteArray(4800, '\0'));
}

// The manager knows only the Schulthess cards here. Each test inserts a blank card first, since
// formatting needs a chip in the simulated reader.
class MultiWashCardManager : public FamilyDetection {
protected:
  void SetUp() override { StartManager({RegisterSchulthessCards()}); }

  // A blank card of the multi-wash card's chip: the header zeroed, the rest erased.
  void InsertBlankCard() {
    // The 62 zeroed bytes are exactly area 0. The 0xFF behind them keeps areas the format has not
    // written distinguishable from zeroed ones.
    QByteArray memory(32768, '\xFF');
    memory.replace(0, 62, QByteArray(62, '\0'));
    sim->InsertCard(memory, S::SCT_I2CX_256K);
  }
};

// Formatted, filled with programs, written, pulled and read again.
TEST_F(MultiWashCardManager, WholeCardIsWrittenAndReadBack) {
  InsertBlankCard();
  ASSERT_NO_THROW(manager->FormatCard(TQXCardClass::Of<TMultiWashCard>()));
  // FormatCard creates the card object and the manager keeps it. The sample is therefore copied
  // into this object piece by piece instead of being handed over.
  auto *card = dynamic_cast<TMultiWashCard *>(manager->Card());
  ASSERT_NE(card, nullptr);
  const std::unique_ptr<TMultiWashCard> sample = SampleCard();
  card->AssignPrograms(sample->Programs());
  card->CardNameProperty()->SetValue(sample->CardNameProperty()->GetValue());
  card->MachineVersionProperty()->SetGeneration(1);
  card->LDFunctionProperty()->SetFunction(sample->LDFunctionProperty()->GetFunction());
  card->ClearLDDataProperty()->SetClear(true);
  ASSERT_TRUE(manager->WriteCard(true, false));
  // A copy of the chip's memory, which later writes to the simulated card do not change. It serves
  // as the content of the card inserted again and as the measure for the second write.
  const QByteArray memory = sim->Memory;
  EXPECT_EQ(memory.mid(30, 2), Bytes({0x0F, 0xB9}));
  EXPECT_EQ(memory.mid(2048, 576), sample->Programs().Items(0)->EncodeRecord());

  sim->RemoveCard();
  sim->InsertCard(memory, S::SCT_I2CX_256K);
  // The class must be found from the written bytes alone, as nothing of the first card object is
  // passed on.
  EXPECT_EQ(manager->DetectCardClass(), TQXCardClass::Of<TMultiWashCard>());
  ASSERT_TRUE(manager->ReadCard(false, false, false));
  // The card is asked for again, so the test does not rely on ReadCard keeping the object from
  // before.
  card = dynamic_cast<TMultiWashCard *>(manager->Card());
  ASSERT_NE(card, nullptr);
  ExpectSampleCard(*card);
  ASSERT_TRUE(manager->WriteCard(true, false));
  // Nothing was changed in between, so decoding and encoding again must give every byte back,
  // including those outside the programs.
  EXPECT_EQ(sim->Memory, memory) << "what was read is written back unchanged";
}

// An area that cannot be encoded stops the write before the first byte reaches the card.
TEST_F(MultiWashCardManager, EncodingErrorLeavesTheCardAsItWas) {
  InsertBlankCard();
  ASSERT_NO_THROW(manager->FormatCard(TQXCardClass::Of<TMultiWashCard>()));
  auto *card = dynamic_cast<TMultiWashCard *>(manager->Card());
  ASSERT_NE(card, nullptr);
  const QByteArray before = sim->Memory;
  // The new name changes area 1, which lies ahead of the faulty program in area 8. A write that
  // encoded and sent one area after the other would already have stored the name when the error
  // came up.
  card->CardNameProperty()->SetValue(QStringLiteral("Neu"));
  TSpiritWashProgram &program = *card->Programs().Items(6);
  program.SetEmpty(false);
  // SetValue accepts the 16; only encoding the program checks the range and throws.
  AddModule(program, 2, 4).Parameter(0).SetValue(16); // a wash level above 15
  // Drops the calls logged while formatting, so that the search below sees only those of the
  // refused write. The log also shows a write of unchanged bytes, which the memory comparison
  // would miss.
  sim->Calls.clear();
  EXPECT_THROW(manager->WriteCard(true, false), ERangeError);
  EXPECT_EQ(sim->Memory, before);
  EXPECT_FALSE(sim->Calls.join(' ').contains(QStringLiteral("WriteData")));
}

// --- card files

TEST(MultiWashCardFile, PlainAndEncipheredStreamsCarryThePrograms) {
  const std::unique_ptr<TMultiWashCard> sample = SampleCard();
  for (bool enciphered : {false, true}) {
    SCOPED_TRACE(enciphered ? "enciphered" : "plain");
    QByteArray stream;
    QBuffer out(&stream);
    out.open(QIODevice::WriteOnly);
    sample->SaveToStream(out, enciphered);
    auto card = NewCard();
    QBuffer in(&stream);
    in.open(QIODevice::ReadOnly);
    // The call is the same for both kinds: LoadFromStream is not told whether the stream is
    // enciphered and has to find out from the stream.
    card->LoadFromStream(in);
    ExpectSampleCard(*card);
    EXPECT_FALSE(card->MemoryWorkSpace(2)->Loaded()) << "the area flags are not touched";
  }
  const std::unique_ptr<TCustomSmartCard> clone = sample->Clone();
  auto &copy = dynamic_cast<TMultiWashCard &>(*clone);
  // Besides the image, a clone must carry the program collection, since the programs are objects
  // of their own. All ten slots are compared with the source.
  ASSERT_EQ(copy.Programs().Count(), 10);
  for (int slot = 0; slot < 10; ++slot)
    multiwash::ExpectSameProgram(*sample->Programs().Items(slot), *copy.Programs().Items(slot), 2);
}

// A stream whose programs cannot be decoded is refused as a whole.
TEST(MultiWashCardFile, DamagedProgramLeavesTheCardAsItWas) {
  const std::unique_ptr<TMultiWashCard> sample = SampleCard();
  QByteArray image = sample->EncodedImage();
  // 2048 + 1152 + 27: slot 2 begins two records behind the first program, and byte 27 of a record
  // is its module count.
  image[2048 + 576 * 2 + 27] = 65; // program 33 names 65 modules
  QByteArray stream;
  QBuffer out(&stream);
  out.open(QIODevice::WriteOnly);
  // The stream is written from the damaged bytes directly. Saving the sample card would encode its
  // intact programs and lose the damage.
  WriteMemoryCardBody(out, {S::SCT_I2CX_256K, image, {}, {}});
  auto card = SampleCard();
  const QByteArray imageBefore = card->Image();
  QBuffer in(&stream);
  in.open(QIODevice::ReadOnly);
  EXPECT_THROW(card->LoadFromStream(in), ERangeError);
  // The image alone would not show a program replaced halfway, because the programs are kept
  // beside it. So the slot with the damaged record is compared as well.
  EXPECT_EQ(card->Image(), imageBefore);
  ASSERT_EQ(card->Programs().Count(), 10);
  multiwash::ExpectSameProgram(*sample->Programs().Items(2), *card->Programs().Items(2), 2);
}

TEST(MultiWashCardFile, RawImageShowsTheProgramsAsOnTheCard) {
  const std::unique_ptr<TMultiWashCard> sample = SampleCard();
  QTemporaryDir folder;
  const QString fileName = folder.filePath(QStringLiteral("karte.bin"));
  // The file has the size of the whole chip, and each area lies at its own address, without a
  // header in front. The programs must be encoded into it first, as they are for a write to the
  // card.
  sample->SaveToFile(fileName, cffRawImage);
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray image = file.readAll();
  ASSERT_EQ(image.size(), 32768);
  // The expected bytes come from the same area data a reader would be sent, so file and card
  // cannot drift apart unnoticed.
  EXPECT_EQ(image.mid(2048, 576), sample->GetWorkSpaceData(2));
  EXPECT_EQ(image.mid(19328, 4800), sample->GetWorkSpaceData(12));
  EXPECT_EQ(image.mid(30, 2), Bytes({0x0F, 0xB9}));
}

} // namespace
