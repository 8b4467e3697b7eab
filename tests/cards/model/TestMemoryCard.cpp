/*
 * Checks memory cards across the chip types: byte order, bounds, header offsets, sector trailers,
 * protection bits, PSCs, areas and raw cells. The EveryChip tests run once per chip type on a
 * fresh card and let their expectations branch on the chip family, while the plain tests pick
 * single chips and write the expected numbers out. Many tests write through one accessor and then
 * compare the image itself, so a misplaced byte shows even where reading back would hide it.
 * Expected bytes are given as hexadecimal text.
 */
#include "TestCards.h"
#include "TestMemoryCards.h"

#include "cards/model/SC_MifareDefs.h"

#include <gtest/gtest.h>

namespace {

using namespace qxtest;
using S = TSmartCardType;

// Ordinal 0 is left out; a type added to the enumeration joins the EveryChip tests as soon as
// SmartCardTypeCount grows.
std::vector<S> AllChipTypes() {
  std::vector<S> types;
  for (int i = 1; i < SmartCardTypeCount; ++i)
    types.push_back(SmartCardTypeFromOrdinal(i));
  return types;
}

// gtest builds a new fixture for each test and chip type, so no test sees bytes written by
// another.
class EveryChip : public ::testing::TestWithParam<S> {
protected:
  std::unique_ptr<TTestMemoryCard> card = NewMemoryCard(GetParam());
  bool mifare = IsMifareChip(GetParam());

  // mid() cuts at the end of the image, so a range that runs over it gives a shorter array and a
  // failed comparison, not a stray read.
  QByteArray At(int address, int count) const { return card->Image().mid(address, count); }
};

// gtest accepts only letters, digits and underscores in parameter names, hence the replaced
// blanks. The names must also differ from each other.
INSTANTIATE_TEST_SUITE_P(MemoryCard, EveryChip, ::testing::ValuesIn(AllChipTypes()), [](const auto &info) {
  return ChipTypeName(info.param).replace(' ', '_').toStdString();
});

// --- the image of a fresh card

TEST_P(EveryChip, FreshCardIsAnErasedChip) {
  EXPECT_EQ(card->Image(), QByteArray(card->MemorySize(), mifare ? '\x00' : '\xFF'));
  EXPECT_EQ(card->MemorySize(), int(ChipMemorySize(GetParam())));
  // The four bytes hold one bit for each of the 32 header addresses.
  const bool protection = HasProtectionMemoryChip(GetParam());
  EXPECT_EQ(card->ProtectionMemoryLength(), protection ? 4 : 0);
  EXPECT_EQ(card->GetProtectionMemory(), protection ? QByteArray(4, '\0') : QByteArray());
  EXPECT_TRUE(card->ChipID().isEmpty());
}

TEST(MemoryCard, UnknownChipHasNoImage) {
  auto card = NewMemoryCard(S::SCT_UNKNOWN);
  // Set again after construction, so that the test rests on the setter and not on what
  // construction makes of an unknown type.
  card->SetSmartCardType(S::SCT_UNKNOWN);
  EXPECT_TRUE(card->Image().isEmpty());
  EXPECT_THROW(card->ReadByte(0), ERangeError);
  EXPECT_EQ(card->WorkSpaceOfAddress(0), -1);
}

// --- byte order of every accessor

TEST_P(EveryChip, NumbersLieInTheChipsByteOrder) {
  // Mifare stores the low byte first, the other chips the high byte. Address 20 suits every chip:
  // even eight bytes end at 27, within the 32 bytes of the SLE 4404 and within Mifare block 1.
  card->WriteWord(20, 0x1234);
  EXPECT_EQ(At(20, 2), mifare ? Bytes("3412") : Bytes("1234"));
  EXPECT_EQ(card->ReadWord(20), 0x1234);

  card->WriteInt24(20, 0x123456);
  EXPECT_EQ(At(20, 3), mifare ? Bytes("563412") : Bytes("123456"));
  EXPECT_EQ(card->ReadInt24(20), 0x123456u);

  // The other chips put the low word first but keep the high byte first inside each word:
  // 0xAABBCCDD becomes CCDD, then AABB.
  card->WriteCardinal(20, 0xAABBCCDD);
  EXPECT_EQ(At(20, 4), mifare ? Bytes("DDCCBBAA") : Bytes("CCDDAABB"));
  EXPECT_EQ(card->ReadCardinal(20), 0xAABBCCDDu);

  // -2 is 0xFFFFFFFE, so the low word FFFE leads on the other chips and the single byte FE on
  // Mifare.
  card->WriteInteger(20, -2);
  EXPECT_EQ(At(20, 4), mifare ? Bytes("FEFFFFFF") : Bytes("FFFEFFFF"));
  EXPECT_EQ(card->ReadInteger(20), -2);

  // Seven bytes are three words and a rest: 0607, 0405 and 0203 go low word first, and the odd top
  // byte 01 comes last.
  card->WriteInt56(20, 0x01020304050607);
  EXPECT_EQ(At(20, 7), mifare ? Bytes("07060504030201") : Bytes("06070405020301"));
  EXPECT_EQ(card->ReadInt56(20), mifare ? 0x01020304050607 : 0); // other chips never read it back

  card->WriteByte(20, 0x9C);
  EXPECT_EQ(card->ReadByte(20), 0x9C);
  EXPECT_EQ(At(20, 1), Bytes("9C"));
}

// Raw bytes keep their given order, without the reversal that numbers get on Mifare. Elsewhere the
// write is dropped without an error and the read gives eight zeros, whatever the image holds.
TEST_P(EveryChip, RawBytesOnlyOnMifareAndZerosElsewhere) {
  const QByteArray before = card->Image();
  card->WriteRawBytes(20, Bytes("0102030405060708"));
  if (mifare) {
    EXPECT_EQ(At(20, 8), Bytes("0102030405060708"));
    EXPECT_EQ(card->ReadRawBytes(20), Bytes("0102030405060708"));
  } else {
    EXPECT_EQ(card->Image(), before);
    EXPECT_EQ(card->ReadRawBytes(20), QByteArray(8, '\0'));
  }
}

// Swapping exchanges the bytes of each pair after the text is padded: "WXYZ" becomes "WXYZ" with
// two blanks, then "XWZY" with two blanks. Reading swaps back but keeps the padding.
TEST_P(EveryChip, TextsAndSwappedTexts) {
  card->WriteString(20, "ABCDE");
  EXPECT_EQ(At(20, 5), "ABCDE");
  EXPECT_EQ(card->ReadString(20, 5), "ABCDE");

  card->WriteSwappedString(20, "WXYZ", 6);
  EXPECT_EQ(At(20, 6), "XWZY  "); // padded with blanks to six bytes
  EXPECT_EQ(card->ReadSwappedString(20, 6), "WXYZ  ");
}

TEST_P(EveryChip, RelativeAddressesSkipTheSLEHeader) {
  // Relative address 10 means image byte 42 on a chip with the SLE header and byte 10 on the
  // others.
  const int offset = HasSLEHeaderChip(GetParam()) ? 32 : 0;
  if (card->MemorySize() <= 10 + offset) {
    EXPECT_THROW(card->ReadByte(10, true), ERangeError); // SLE 4404: the header is all there is
    return;
  }
  card->WriteByte(10, 0x42, true);
  EXPECT_EQ(uint8_t(card->Image()[10 + offset]), 0x42);
  EXPECT_EQ(card->ReadByte(10, true), 0x42);
}

// Each bad access lies just past a limit: a word whose second byte is outside, a cardinal and a
// text that fit only in part, and 0x1000000, one more than 24 bits hold. The final comparison
// demands that the check comes before the first byte is written, since a partly fitting value must
// not leave its front half behind.
TEST_P(EveryChip, AccessBeyondTheImageIsARangeErrorAndWritesNothing) {
  const int size = card->MemorySize();
  const QByteArray before = card->Image();
  EXPECT_THROW(card->ReadByte(size), ERangeError);
  EXPECT_THROW(card->ReadByte(-1), ERangeError);
  EXPECT_THROW(card->ReadWord(size - 1), ERangeError);
  EXPECT_THROW(card->WriteCardinal(size - 2, 0), ERangeError);
  EXPECT_THROW(card->WriteString(size - 2, "ABC"), ERangeError);
  EXPECT_THROW(card->WriteInt24(0, 0x1000000), ERangeError);
  EXPECT_THROW(card->WriteInt56(0, -1), ERangeError);
  EXPECT_EQ(card->Image(), before);
  EXPECT_NO_THROW(card->ReadByte(size - 1));
}

// --- Mifare texts skip sector trailers

TEST(MemoryCard, MifareTextsContinueBehindTheTrailer) {
  struct Case {
    S Type;
    int Address;     // a data block before a trailer
    int Continue;    // the first data byte behind the trailer
    int TrailerFrom; // the trailer's first byte
  };
  // Sectors below 32 have 4 blocks, those from 32 on have 16. Sector 32 starts at block 128, so
  // its trailer is block 143 at 143 * 16 = 2288, and the text goes on in block 144 at 2304.
  const Case cases[] = {
      {S::SCT_CL_MIFARE_1K, 32, 64, 48},       // block 2, trailer 3, then sector 1
      {S::SCT_CL_MIFARE_4K, 2272, 2304, 2288}, // block 142, trailer 143, then sector 33
  };
  // Twenty characters: A to P fill the 16 bytes of the first block, and Q to T must land behind
  // the trailer.
  const QByteArray text = "ABCDEFGHIJKLMNOPQRST";
  for (const Case &c : cases) {
    auto card = NewMemoryCard(c.Type);
    // The filler differs from the erased value 0, so a trailer overwritten with zeros would be
    // noticed too.
    card->SetImage(QByteArray(card->MemorySize(), '\xEE'));
    card->WriteString(c.Address, text);
    EXPECT_EQ(card->Image().mid(c.Address, 16), text.left(16));
    EXPECT_EQ(card->Image().mid(c.TrailerFrom, 16), QByteArray(16, '\xEE'));
    EXPECT_EQ(card->Image().mid(c.Continue, 4), text.mid(16));
    EXPECT_EQ(card->ReadString(c.Address, 20), text);
  }
}

// --- image, protection memory, chip ID

TEST(MemoryCard, FillEmptyKeepsTheChipIDAndClearEmptiesIt) {
  auto card = NewMemoryCard(S::SCT_CL_MIFARE_1K);
  card->SetChipID("04A1B2C3");
  card->WriteByte(5, 7);
  // A short image does not shrink the card: the two bytes land at the start, byte 2 reads 0 as on
  // an erased chip, and the size stays 1024.
  card->SetImage(Bytes("0102"));
  EXPECT_EQ(card->Image().size(), 1024);
  EXPECT_EQ(card->Image().left(3), Bytes("010200"));
  EXPECT_EQ(card->ChipID(), "04A1B2C3");
  card->FillEmpty();
  EXPECT_EQ(card->ChipID(), "04A1B2C3");
  card->Clear();
  EXPECT_TRUE(card->ChipID().isEmpty());
  EXPECT_EQ(card->Image(), QByteArray(1024, '\0'));
}

// The chip type alone sets the size. 300 bytes are cut to 128, growing to 256 keeps the old bytes
// and appends 0xFF, and shrinking to 32 keeps the front.
TEST(MemoryCard, SetImageKeepsTheMemorySize) {
  auto card = NewMemoryCard(S::SCT_I2C_1K);
  card->SetImage(QByteArray(300, 'x'));
  EXPECT_EQ(card->GetImage(), QByteArray(128, 'x'));
  card->SetSmartCardType(S::SCT_I2C_2K);
  EXPECT_EQ(card->Image(), QByteArray(128, 'x') + QByteArray(128, '\xFF'));
  card->SetSmartCardType(S::SCT_SLE_4404);
  EXPECT_EQ(card->Image(), QByteArray(32, 'x'));
}

TEST(MemoryCard, ProtectionMemoryOfSLEChips) {
  auto card = NewMemoryCard(S::SCT_SLE_4442);
  // The two surplus bytes are dropped. Bits count from the lowest of each byte: 0x0F protects
  // addresses 0 to 3, and 0x80 in byte 3 protects address 3 * 8 + 7 = 31. ProtectionText lists the
  // bits in address order.
  card->SetProtectionMemory(Bytes("0F0000800102"));
  EXPECT_EQ(card->GetProtectionMemory(), Bytes("0F000080"));
  EXPECT_TRUE(card->IsProtected(0));
  EXPECT_TRUE(card->IsProtected(3));
  EXPECT_FALSE(card->IsProtected(4));
  EXPECT_TRUE(card->IsProtected(31));
  EXPECT_FALSE(card->IsProtected(32));
  EXPECT_FALSE(card->IsProtected(-1));
  EXPECT_EQ(card->ProtectionText(), "11110000" + QString(16, '0') + "00000001");

  // 0x0F with bit 4 set and bit 0 cleared gives 0x1E.
  card->SetProtected(4, true);
  card->SetProtected(0, false);
  card->SetProtected(40, true); // beyond the bits: nothing
  EXPECT_EQ(card->GetProtectionMemory(), Bytes("1E000080"));
  // A shorter value replaces the whole memory: the rest becomes zero, and the old 0x80 in the last
  // byte is gone.
  card->SetProtectionMemory(Bytes("01"));
  EXPECT_EQ(card->GetProtectionMemory(), Bytes("01000000"));

  auto i2c = NewMemoryCard(S::SCT_I2C_1K);
  i2c->SetProtectionMemory(Bytes("FFFFFFFF"));
  EXPECT_TRUE(i2c->GetProtectionMemory().isEmpty());
  EXPECT_FALSE(i2c->IsProtected(0));
  // The SLE 4404 has the chip header but no protection memory, so the two traits must be asked
  // separately.
  auto sle4404 = NewMemoryCard(S::SCT_SLE_4404);
  sle4404->SetProtectionMemory(Bytes("FFFFFFFF"));
  EXPECT_TRUE(sle4404->GetProtectionMemory().isEmpty());
}

TEST(MemoryCard, AssignCopiesImageProtectionAndChipID) {
  auto source = NewMemoryCard(S::SCT_SLE_4442);
  source->WriteByte(100, 0x55);
  source->SetProtectionMemory(Bytes("01020304"));
  source->SetChipID("X");
  source->MemoryWorkSpace(2)->SetEraseByte(0x33);
  // The target starts as a smaller chip on purpose, so that Assign has to take over the type as
  // well. Area 2 would start at 16 with the 8-byte pages of the I2C chip; 64 shows areas laid out
  // anew for 32-byte pages.
  auto copy = NewMemoryCard(S::SCT_I2C_1K);
  copy->Assign(source.get());
  EXPECT_EQ(copy->MemoryWorkSpace(2)->EraseByte(), 0x33);
  EXPECT_EQ(copy->MemoryWorkSpace(2)->Start(), 64);
  EXPECT_EQ(copy->GetSmartCardType(), S::SCT_SLE_4442);
  EXPECT_EQ(copy->Image(), source->Image());
  EXPECT_EQ(copy->GetProtectionMemory(), Bytes("01020304"));
  EXPECT_EQ(copy->ChipID(), "X");
}

// --- blank images

TEST(MemoryCard, PrepareFormatZeroesTheHeaderRegion) {
  struct Case {
    S Type;
    int First, Last;
  };
  const Case cases[] = {
      {S::SCT_SLE_4442, 40, 91},  {S::SCT_SLE_4418, 40, 91}, {S::SCT_I2C_1K, 0, 61},
      {S::SCT_I2CX_1024K, 0, 61}, {S::SCT_MX_4K, 0, 61},
  };
  for (const Case &c : cases) {
    auto card = NewMemoryCard(c.Type);
    card->PrepareFormat();
    const QByteArray image = card->Image();
    QByteArray expected(card->MemorySize(), '\xFF');
    // Last belongs to the region, hence the + 1: 40 to 91 are 52 zero bytes. All others must still
    // read 0xFF as on the fresh card.
    expected.replace(c.First, c.Last - c.First + 1, QByteArray(c.Last - c.First + 1, '\0'));
    EXPECT_EQ(image, expected) << ChipTypeName(c.Type).toStdString();
  }
}

// The error must come before any change to the image. It is caught by hand to compare its message;
// an exception of another type leaves the catch and fails the test through gtest.
TEST(MemoryCard, PrepareFormatRefusesChipsWithoutBlankImage) {
  for (S type : {S::SCT_SLE_4404, S::SCT_CL_MIFARE_1K, S::SCT_CL_MIFARE_4K}) {
    auto card = NewMemoryCard(type);
    const QByteArray before = card->Image();
    try {
      card->PrepareFormat();
      ADD_FAILURE() << "no error for " << ChipTypeName(type).toStdString();
    } catch (const EQXSmartCardTypeNotDefined &e) {
      EXPECT_EQ(e.Message(), "Kartentyp \"" + ChipTypeName(type) + "\" ist nicht vollständig implementiert!");
    }
    EXPECT_EQ(card->Image(), before);
  }
}

// --- PSC

TEST(MemoryCard, PSCByTheClassesKind) {
  // The card class picks the source of the PSC: kinds 1 and 2 derive it from the image, 3 takes
  // the class's fixed one and 0 the factory PSC. The six bytes written fill addresses 10 to 15,
  // which the derivation reads.
  auto derived = NewMemoryCard<TPSCKindCard<1>>(S::SCT_SLE_4442);
  derived->WriteImageBytes(10, Bytes("010203040506"));
  EXPECT_EQ(derived->GetPSC(), DeriveCardPSC(derived->Image(), 1));
  EXPECT_EQ(NewMemoryCard<TPSCKindCard<2>>(S::SCT_SLE_4442)->GetPSC(),
            DeriveCardPSC(QByteArray(256, '\xFF'), 2));
  EXPECT_EQ(NewMemoryCard<TPSCKindCard<3>>(S::SCT_SLE_4442)->GetPSC(), TTestMemoryCard::FixedPSC);
  EXPECT_EQ(NewMemoryCard<TPSCKindCard<0>>(S::SCT_SLE_4442)->GetPSC(), FactoryPSC);
  EXPECT_EQ(NewMemoryCard(S::SCT_SLE_4442)->MemoryCardClass().PSCKind(), 1);
  // The supported types span the whole range, although the class names only one default type.
  EXPECT_EQ(TMemoryCardClass::Of<TTestMemoryCard>().SupportedSmartCardTypes(),
            TSmartCardTypes::Range(S::SCT_I2C_1K, S::SCT_MX_4K));
}

TEST(MemoryCard, DerivedPSCDependsOnTheHeaderBytesAndKind) {
  QByteArray image(256, '\xFF');
  image[10] = 0x01; // a formatted header
  const TCardPSC first = DeriveCardPSC(image, 1);
  EXPECT_EQ(DeriveCardPSC(image, 1), first);
  EXPECT_NE(DeriveCardPSC(image, 2), first);
  image[12] = 0;
  EXPECT_NE(DeriveCardPSC(image, 1), first);
  image[20] = 0; // outside the six header bytes
  // The right side has byte 20 back at 0xFF and byte 12 still 0, so equality shows that byte 20
  // has no influence.
  EXPECT_EQ(DeriveCardPSC(image, 1), DeriveCardPSC(image.left(20) + QByteArray(236, '\xFF'), 1));
  // Bytes 10 to 15 are still there, but an image of 31 bytes is too short to derive from and gives
  // the factory PSC.
  EXPECT_EQ(DeriveCardPSC(image.left(31), 1), FactoryPSC);
}

// --- areas

TEST(MemoryCard, AreasOfMemoryChipsArePages) {
  auto card = NewMemoryCard(S::SCT_I2C_1K);
  TMemoryCardWorkSpace *area = card->MemoryWorkSpace(3);
  EXPECT_EQ(area->Start(), 24);
  EXPECT_EQ(area->Length(), 8);
  // On memory chips the start unit is the byte address; on Mifare chips it is the block number.
  EXPECT_EQ(area->StartUnit(), 24);
  EXPECT_TRUE(area->Readable());
  EXPECT_TRUE(area->Writable());
  EXPECT_EQ(area->GetCaption(), "Bereich 3 (24-31)");
  area->SetEraseByte(255);
  EXPECT_EQ(area->GetEraseCaption(), "Bereich 3 (24-31) löschen mit 255");

  // Pages of 8 bytes: address 127 lies in area 127 / 8 = 15, and addresses outside the image give
  // -1. The SLE 4442 has pages of 32 bytes, so 40 lies in area 1.
  EXPECT_EQ(card->WorkSpaceOfAddress(0), 0);
  EXPECT_EQ(card->WorkSpaceOfAddress(127), 15);
  EXPECT_EQ(card->WorkSpaceOfAddress(128), -1);
  EXPECT_EQ(card->WorkSpaceOfAddress(-1), -1);
  EXPECT_EQ(NewMemoryCard(S::SCT_SLE_4442)->WorkSpaceOfAddress(40), 1);
}

TEST(MemoryCard, AreasOfMifareChipsAreBlocks) {
  auto card = NewMemoryCard(S::SCT_CL_MIFARE_4K);
  struct Case {
    int Index;
    const char *Name;
  };
  // Block 7 is 7 / 4 = sector 1, rest 3. From block 128 on, sectors have 16 blocks: 255 - 128 =
  // 127 gives 7 sectors and rest 15, thus sector 32 + 7 = 39.
  const Case cases[] = {{0, "Sektor 0 / Block 0"},
                        {7, "Sektor 1 / Block 3"},
                        {130, "Sektor 32 / Block 2"},
                        {255, "Sektor 39 / Block 15"}};
  for (const Case &c : cases) {
    TMemoryCardWorkSpace *area = card->MemoryWorkSpace(c.Index);
    EXPECT_EQ(area->Name(), c.Name);
    EXPECT_EQ(area->Start(), 16 * c.Index);
    EXPECT_EQ(area->Length(), 16);
    EXPECT_EQ(area->StartUnit(), c.Index);
    EXPECT_TRUE(area->Readable());
    EXPECT_EQ(area->Writable(), c.Index != 0); // the manufacturer block
  }
  EXPECT_EQ(card->WorkSpaceOfAddress(4095), 255);
}

TEST(MemoryCard, WritesMarkTheirAreaAndReadsLoadIt) {
  auto card = NewMemoryCard(S::SCT_I2C_1K);
  card->WriteWord(15, 0x0102); // spans areas 1 and 2
  EXPECT_FALSE(card->GetWorkSpace(0)->Modified());
  EXPECT_TRUE(card->GetWorkSpace(1)->Modified());
  EXPECT_TRUE(card->GetWorkSpace(2)->Modified());

  // Setting an area's data counts as loading it: the mark left by WriteWord goes, and Loaded is
  // set.
  card->SetWorkSpaceData(2, Bytes("0102030405060708"));
  EXPECT_FALSE(card->GetWorkSpace(2)->Modified());
  EXPECT_TRUE(card->GetWorkSpace(2)->Loaded());
  EXPECT_EQ(card->GetWorkSpaceData(2), Bytes("0102030405060708"));
  EXPECT_EQ(card->Image().mid(16, 8), Bytes("0102030405060708"));
  EXPECT_TRUE(card->GetWorkSpaceData(16).isEmpty());
  card->SetWorkSpaceData(16, Bytes("01")); // beyond the areas: nothing
  EXPECT_EQ(card->Image().size(), 128);

  // Area 15 starts at 120, so only 8 of the 20 bytes fit; the image must not grow.
  card->SetWorkSpaceData(15, QByteArray(20, 'z')); // cut at the end of the image
  EXPECT_EQ(card->Image().size(), 128);
  EXPECT_EQ(card->Image().right(8), QByteArray(8, 'z'));
}

TEST(MemoryCard, EraseWorkSpaceFillsTheAreaButNoMifareTrailer) {
  auto card = NewMemoryCard(S::SCT_I2C_1K);
  card->MemoryWorkSpace(1)->SetEraseByte(0xA5);
  card->EraseWorkSpace(1);
  EXPECT_EQ(card->Image().mid(8, 8), QByteArray(8, '\xA5'));
  EXPECT_EQ(card->Image().mid(16, 8), QByteArray(8, '\xFF'));
  EXPECT_TRUE(card->GetWorkSpace(1)->Modified());
  card->EraseWorkSpace(99); // no such area: nothing

  auto mifare = NewMemoryCard(S::SCT_CL_MIFARE_1K);
  // Block 2 is a data block and takes the erase byte. Block 3 is the trailer of sector 0: erasing
  // it is silently skipped and does not even mark the area as modified.
  for (int block : {2, 3}) {
    mifare->MemoryWorkSpace(block)->SetEraseByte(0x11);
    mifare->EraseWorkSpace(block);
  }
  EXPECT_EQ(mifare->Image().mid(32, 16), QByteArray(16, '\x11'));
  EXPECT_EQ(mifare->Image().mid(48, 16), QByteArray(16, '\0'));
  EXPECT_FALSE(mifare->GetWorkSpace(3)->Modified());
}

TEST(MemoryCard, AreasAndCellsBelongToMemoryCardsOnly) {
  auto plain = NewTestCard();
  EXPECT_THROW(TMemoryCardWorkSpace{plain.get()}, EMemoryCardError);
  EXPECT_THROW(TMCCardEditByteSmartCardProperty(plain.get(), 0), EMemoryCardError);
  EXPECT_THROW(TMCCardEditWordSmartCardProperty(plain.get(), 0), EMemoryCardError);
  // Only the message is checked here; that an error comes at all is demanded by the first
  // expectation above.
  try {
    TMemoryCardWorkSpace area(plain.get());
  } catch (const EMemoryCardError &e) {
    EXPECT_EQ(e.Message(), "TTestCard ist kein Nachfahre von TCustomMemoryCard.");
  }
  TMemoryCardWorkSpace empty(nullptr); // the card's empty area
  EXPECT_EQ(empty.GetIndex(), -1);
}

// --- raw cells

TEST(MemoryCard, RawCellsCoverTheImageBehindTheSLEHeader) {
  struct Case {
    S Type;
    int Bytes, Words;
  };
  // The cells leave out the 32 header bytes: 256 - 32 = 224 bytes or 112 words, and nothing on the
  // SLE 4404. Mifare trailers do count, so all 1024 bytes have cells.
  const Case cases[] = {{S::SCT_I2C_1K, 128, 64},
                        {S::SCT_SLE_4442, 224, 112},
                        {S::SCT_SLE_4404, 0, 0},
                        {S::SCT_CL_MIFARE_1K, 1024, 512}};
  for (const Case &c : cases) {
    auto card = NewMemoryCard(c.Type);
    EXPECT_EQ(card->ByteProperties()->Count(), c.Bytes);
    EXPECT_EQ(card->WordProperties()->Count(), c.Words);
  }
}

TEST(MemoryCard, RawCellsReadAndWriteBehindTheHeaderAndHonourProtection) {
  auto card = NewMemoryCard(S::SCT_SLE_4442);
  // The last of the 224 cells: its address is 223 + 32 = 255, while its location text counts from
  // behind the header.
  auto *byteCell = static_cast<TMCCardEditByteSmartCardProperty *>(card->ByteProperties()->Items(223));
  auto *wordCell = static_cast<TMCCardEditWordSmartCardProperty *>(card->WordProperties()->Items(0));
  EXPECT_EQ(byteCell->GetAddress(), 255);
  EXPECT_EQ(byteCell->GetLocationText(), "223");
  byteCell->SetValue(0x12);
  EXPECT_EQ(uint8_t(card->Image()[255]), 0x12);
  wordCell->SetValue(0xABCD);
  EXPECT_EQ(card->Image().mid(32, 2), Bytes("ABCD"));
  EXPECT_EQ(wordCell->GetData(), Bytes("ABCD"));

  // Protection covers the chip header only, so no cell behind it is read-only.
  card->SetProtectionMemory(Bytes("FFFFFFFF"));
  EXPECT_FALSE(wordCell->GetReadOnly());
  wordCell->SetValue(0x0102);
  EXPECT_EQ(wordCell->GetValue(), 0x0102);

  auto i2c = NewMemoryCard(S::SCT_SLE_4442);
  // The type changes before the cell is fetched, since the cells depend on the chip.
  i2c->SetSmartCardType(S::SCT_I2C_2K); // no protection memory at all
  EXPECT_FALSE(
      static_cast<TMCCardEditByteSmartCardProperty *>(i2c->ByteProperties()->Items(0))->GetReadOnly());
}

TEST(MemoryCard, RawCellDataLiesWhereTheCellIs) {
  struct Case {
    S Type;
    bool Word;
    int Cell;  // the cell's index in its view
    int Image; // the image address of its first byte
  };
  // A byte cell lies at its index, a word cell at twice its index, each plus 32 behind an SLE
  // header: word 31 lies at 62, word 63 at 126.
  const Case cases[] = {
      {S::SCT_CL_MIFARE_1K, false, 48, 48}, // a trailer byte: no text skipping
      {S::SCT_CL_MIFARE_1K, true, 31, 62},  // the last word of the trailer
      {S::SCT_SLE_4442, false, 0, 32},      // behind the chip header
      {S::SCT_I2C_1K, true, 63, 126},
  };
  for (const Case &c : cases) {
    auto card = NewMemoryCard(c.Type);
    const int width = c.Word ? 2 : 1;
    TCustomSmartCardProperty *cell =
        c.Word ? card->WordProperties()->Items(c.Cell) : card->ByteProperties()->Items(c.Cell);
    QByteArray expected = card->Image();
    // A byte cell gets 5A alone, a word cell both bytes in the given order. Comparing the whole
    // image proves that no neighbour changes.
    expected.replace(c.Image, width, QByteArray("\x5A\xA5", width));
    cell->SetData(QByteArray("\x5A\xA5", width));
    EXPECT_EQ(card->Image(), expected) << ChipTypeName(c.Type).toStdString() << " " << c.Cell;
    EXPECT_EQ(cell->GetData(), QByteArray("\x5A\xA5", width));
    EXPECT_TRUE(card->GetWorkSpace(card->WorkSpaceOfAddress(c.Image))->Modified());
  }
}

} // namespace
