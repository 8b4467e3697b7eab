/*
 * Checks the Schulthess and Talvero card kinds on card objects made in memory, without a card
 * reader. One table of kinds is compared row by row with the list that RegisterSchulthessCards
 * returns, first for names, types and keys, then over the chips. The remaining tests make a card
 * with NewCard, set values through its properties and read the raw image back, which pins both the
 * byte addresses and the copies of a value. The collector card tests show how its areas move with
 * a pointer stored in its header. Some steps take effect only while a TCardUpdateMode object for
 * the card is alive, so the scopes around them matter.
 */
#include "cards/families/SchulthessCards.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using S = TSmartCardType;
using T = TQXCardType;
using U = TQXCardUser;

// The caller owns the card, so each test works on its own image. Tests that don't depend on the
// chip take the default.
template <class C> std::unique_ptr<C> NewCard(S chip = S::SCT_I2C_2K) {
  return QXCreate<C>(chip);
}

// --- registration and detection

struct TKindCase {
  // Compared as UTF-8 with the class name the registration reports, so renaming a card class means
  // changing its row too.
  const char *ClassName;
  const char *Family;
  T Type;
  U User;
  const char *Name;
  // The one chip of a Mifare kind; SCT_UNKNOWN for the memory kinds.
  S MifareChip = S::SCT_UNKNOWN;
};

// Row i is compared with entry i of the registration list, so the order here is part of the
// expectation. A new kind needs its row at the same position as its registration, otherwise every
// later row fails too. Type and user alone don't identify a row: the Schulthess value card occurs
// as a memory kind and as a Mifare kind with the same pair, told apart by family and chip.
const TKindCase Kinds[] = {
    {"TSchulthessCashInitCard", "Schulthess", T::qxAdminCard11, U::uSchulthess, "Schulthess Cash-Init Card"},
    {"TSchulthessCollectorCard", "Schulthess", T::qxCollectorCard, U::uSchulthess,
     "Schulthess Collector Card"},
    {"TSchulthessValueCard", "Schulthess", T::qxValueCard, U::uSchulthess, "Schulthess Wertkarte"},
    {"TSchulthessVorlanCard", "Schulthess", T::qxVorlanCard, U::uSchulthess, "Schulthess Ladekarte"},
    {"TSchulthessParameterCard", "Schulthess", T::qxParameterCard, U::uSchulthess,
     "Schulthess Parameterkarte"},
    {"TSchulthessAdminCard", "Schulthess", T::qxAdminCard, U::uSchulthess, "Schulthess Verwaltungskarte"},
    {"TSchulthessServiceCard", "Schulthess", T::qxServiceCard, U::uSchulthess, "Schulthess Servicekarte"},
    {"TSchulthessServiceCard2", "Schulthess", T::qxServiceCard2, U::uSchulthess,
     "Schulthess Service Testprogramm"},
    {"TSchulthessCounterCard", "Schulthess", T::qxCounterCard, U::uSchulthess,
     "Schulthess Zählerstandskarte"},
    {"TSchulthessProgrammCardWSI", "Schulthess", T::qxProgramCardWSI, U::uSchulthess,
     "Schulthess Programmkarte WSI"},
    {"TSchulthessProgrammCardSpirit", "Schulthess", T::qxProgramCardSpirit, U::uSchulthess,
     "Schulthess Programmkarte Spirit"},
    {"TSchulthessProgrammCardWI", "Schulthess", T::qxProgramCardWI, U::uSchulthess,
     "Schulthess Programmkarte WI"},
    {"TSchulthessProgrammCardUSE", "Schulthess", T::qxProgramCardUSE, U::uSchulthess,
     "Schulthess Programmkarte USE"},
    {"TSchulthessParameterCard2", "Schulthess", T::qxParameterCard2, U::uSchulthess,
     "Schulthess Parametrierung"},
    {"TMultiWashCard", "Schulthess", T::qxMultiWashCard, U::uSchulthess, "Schulthess Multi Wash-Card"},
    {"TSchulthessMFValueCard", "Schulthess MF", T::qxValueCard, U::uSchulthess, "Schulthess Wertkarte",
     S::SCT_CL_MIFARE_1K},
    {"TSchulthessMFVorlanCard", "Schulthess MF", T::qxVorlanCard, U::uSchulthess, "Schulthess Ladekarte",
     S::SCT_CL_MIFARE_1K},
    {"TSchulthessMFCounterCard", "Schulthess MF", T::qxCounterCard, U::uSchulthess,
     "Schulthess Zählerstandskarte", S::SCT_CL_MIFARE_1K},
    {"TSchulthessMFServiceCard", "Schulthess MF", T::qxServiceCard, U::uSchulthess, "Schulthess Servicekarte",
     S::SCT_CL_MIFARE_1K},
    {"TSchulthessMFHardwareTestCard", "Schulthess MF", T::qxServiceCard2, U::uSchulthess,
     "Schulthess HWT-Karte", S::SCT_CL_MIFARE_4K},
    {"TSchulthessMFAdminCard", "Schulthess MF", T::qxAdminCard, U::uSchulthess, "Schulthess Verwaltungskarte",
     S::SCT_CL_MIFARE_1K},
    {"TSchulthessMFDataAdminCard", "Schulthess MF", T::qxAdminCard4, U::uSchulthess,
     "Schulthess Daten- / Verwaltungskarte", S::SCT_CL_MIFARE_4K},
    {"TSchulthessMFWashCard", "Schulthess MF", T::qxMultiWashCard, U::uSchulthess, "Schulthess Washcard",
     S::SCT_CL_MIFARE_4K},
    {"TTalveroValueCard", "Talvero", T::qxValueCard, U::uTalvero, "Talvero Wertkarte"},
    {"TTalveroVorlanCard", "Talvero", T::qxVorlanCard, U::uTalvero, "Talvero Ladekarte"},
    {"TTalveroParameterCard", "Talvero", T::qxParameterCard, U::uTalvero, "Talvero Parameterkarte"},
    {"TTalveroAdminCard", "Talvero", T::qxAdminCard, U::uTalvero, "Talvero Verwaltungskarte"},
    {"TTalveroCashInitCard", "Talvero", T::qxAdminCard11, U::uTalvero, "Talvero Cash-Init Card"},
    {"TTalveroCounterCard", "Talvero", T::qxCounterCard, U::uTalvero, "Talvero Zählerstandskarte"},
    {"TTalveroServiceCard", "Talvero", T::qxServiceCard, U::uTalvero, "Talvero Servicekarte"},
};

TEST(SchulthessCards, RegistersEveryKindInOrderWithItsTypeUserAndName) {
  const auto list = RegisterSchulthessCards();
  // The loop indexes both lists with the same i, so a differing size has to end the test here
  // instead of reading past the shorter one.
  ASSERT_EQ(list.size(), std::size(Kinds));
  for (size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(Kinds[i].ClassName);
    EXPECT_EQ(list[i].CardClass->ClassName(), QString::fromUtf8(Kinds[i].ClassName));
    EXPECT_EQ(list[i].Family, QString::fromUtf8(Kinds[i].Family));
    EXPECT_EQ(list[i].NordivClass->CardType(), Kinds[i].Type);
    EXPECT_EQ(list[i].NordivClass->CardUser(), Kinds[i].User);
    const bool mifare = Kinds[i].MifareChip != S::SCT_UNKNOWN;
    // Only the Mifare kinds have a key routine, and it must be the very function that
    // MifareKeyRoutine returns for the Schulthess user. The memory kinds carry a null pointer.
    EXPECT_EQ(list[i].NordivClass->KeyAlgorithm(), mifare ? MifareKeyRoutine(U::uSchulthess) : nullptr);
    EXPECT_EQ(list[i].CardClass->GetCardName(), QString::fromUtf8(Kinds[i].Name));
  }
}

// Every memory kind takes every memory chip and no Mifare chip, every Mifare
// kind its one Mifare chip; a memory card made on a chip carries the kind's
// type and user in its header.
TEST(SchulthessCards, DetectionMatrixOverKindsAndChips) {
  const auto list = RegisterSchulthessCards();
  ASSERT_EQ(list.size(), std::size(Kinds));
  for (size_t k = 0; k < list.size(); ++k) {
    const TCardClassRegistration &registration = list[k];
    const S mifareChip = Kinds[k].MifareChip;
    // The range runs up to SmartCardTypeCount and so takes in the Mifare chips as well, which the
    // memory kinds have to refuse.
    for (int ordinal = Ord(S::SCT_I2C_1K); ordinal < SmartCardTypeCount; ++ordinal) {
      const S chip = SmartCardTypeFromOrdinal(ordinal);
      SCOPED_TRACE((registration.CardClass->ClassName() + " on " + ChipTypeName(chip)).toStdString());
      // Create also has to return a card for a chip that the kind doesn't support. Support is a
      // separate question, answered below by the set of chip types.
      auto card = registration.CardClass->Create(chip);
      auto *memoryCard = dynamic_cast<TCustomNordivCard *>(card.get());
      ASSERT_NE(memoryCard, nullptr);
      // A memory kind supports exactly the chips that aren't Mifare. A Mifare kind supports one:
      // the service card takes the 1K chip and refuses the 4K chip, the hardware test card the
      // reverse.
      EXPECT_EQ(memoryCard->MemoryCardClass().SupportedSmartCardTypes().Contains(chip),
                mifareChip == S::SCT_UNKNOWN ? !IsMifareChip(chip) : chip == mifareChip);
      EXPECT_EQ(memoryCard->ClassCardType(), registration.NordivClass->CardType());
      EXPECT_EQ(memoryCard->ClassCardUser(), registration.NordivClass->CardUser());
      // The header is written only for a memory kind on a memory chip. The other combinations end
      // here, after the class-level checks.
      if (IsMifareChip(chip) || mifareChip != S::SCT_UNKNOWN)
        continue;
      TCardUpdateMode update(*memoryCard);
      // SetDefault writes the kind's own codes into the header, and reading them back as enum
      // values proves that code and type convert both ways on this chip.
      memoryCard->CardTypeProperty()->SetDefault();
      memoryCard->CardUserProperty()->SetDefault();
      EXPECT_EQ(memoryCard->CardTypeProperty()->GetValue(), registration.NordivClass->CardType());
      EXPECT_EQ(memoryCard->CardUserProperty()->GetValue(), registration.NordivClass->CardUser());
    }
  }
}

// --- memory header

TEST(SchulthessCards, HeaderBackupsFollowTypeAndUser) {
  auto card = NewCard<TSchulthessValueCard>();
  TCardUpdateMode update(*card);
  card->CardTypeProperty()->SetValue(T::qxValueCard);
  card->CardUserProperty()->SetValue(U::uSchulthess);
  // The type code has a copy in word 30 and the user code one in word 38. Both must follow when
  // the property is set, without a separate call.
  EXPECT_EQ(card->ReadWord(30), CardTypeCode(T::qxValueCard));
  EXPECT_EQ(card->ReadWord(38), CardUserCode(U::uSchulthess));
  for (int address : {50, 52, 54})
    EXPECT_NE(card->FieldAs<TWordCardProperty>(address), nullptr) << address;
}

// --- value card

TEST(SchulthessValueCard, BalanceIsWrittenToItsWholeBackupGroup) {
  // The three chips cover different header placements. On a chip with an SLE header all addresses
  // of the layout shift by SLEHeaderSize, which the offset below accounts for.
  for (S chip : {S::SCT_I2C_2K, S::SCT_SLE_4442, S::SCT_MX_1K}) {
    SCOPED_TRACE(ChipTypeName(chip).toStdString());
    auto card = NewCard<TSchulthessValueCard>(chip);
    const int offset = card->HasSLEHeader() ? TCustomMemoryCard::SLEHeaderSize : 0;
    card->CardValue1Property()->SetValue(Currency::FromCents(1234));
    // 1234 cents is 0x04D2, stored high byte first in six places. Setting the property once has to
    // update all of them, or the copies would disagree.
    for (int address : {14, 18, 22, 36, 40, 42})
      EXPECT_EQ(card->ImageCopy(address + offset, 2), QByteArray("\x04\xD2", 2)) << address;
    // Word 24 lies among the copies but isn't one of them, so it keeps the 0xFFFF of a new card.
    EXPECT_EQ(card->ImageCopy(24 + offset, 2), QByteArray("\xFF\xFF", 2));
    EXPECT_EQ(card->CardValue1Property()->GetValue(), Currency::FromCents(1234));

    // 19001 is one cent above the maximum. SetValue refuses it silently: neither the value nor the
    // copy in word 42 changes.
    card->CardValue1Property()->SetValue(Currency::FromCents(19001));
    EXPECT_EQ(card->CardValue1Property()->GetValue(), Currency::FromCents(1234));
    EXPECT_EQ(card->ImageCopy(42 + offset, 2), QByteArray("\x04\xD2", 2));
  }
}

TEST(SchulthessValueCard, LimitsThatBoundALoad) {
  auto card = NewCard<TSchulthessValueCard>();
  EXPECT_EQ(card->CardValue1Property()->GetMin(), Currency());
  // The maximum is 190.00, and the minimum is zero, so a balance can't be negative.
  EXPECT_EQ(card->CardValue1Property()->GetMax(), Currency::FromCents(19000));
  EXPECT_EQ(card->CardValue1Property()->GetDecimals(), 2);
}

TEST(SchulthessValueCard, CountsAndDebitValueHaveBackups) {
  auto card = NewCard<TSchulthessValueCard>();
  card->LoadCountProperty()->SetValue(7);
  card->WashKitchenNumberProperty()->SetValue(1234);
  card->DebitValueProperty()->SetValue(1000);
  EXPECT_EQ(card->ReadWord(32), 7);
  EXPECT_EQ(card->ReadWord(34), 1234);
  EXPECT_EQ(card->ReadWord(44), 1000);
  card->DebitValueProperty()->SetValue(1001);
  // Words 26 and 44 both carry the debit value. 1001 is refused, so 1000 stays, which makes 1000
  // the largest value accepted here.
  EXPECT_EQ(card->ReadWord(26), 1000);
}

TEST(SchulthessCards, WashKitchenNumberRangeByKind) {
  struct TCase {
    uint16_t Value;
    bool ValueCard;
    bool WashKitchenCard;
  };
  // The cases sit on the edges of the value card's range: zero is allowed, then nothing until
  // 1000, and 19999 is the last number. The parameter and administration cards take the whole
  // 16-bit range at the same address.
  const TCase cases[] = {{0, true, true},     {999, false, true},   {1000, true, true},
                         {19999, true, true}, {20000, false, true}, {65535, false, true}};
  auto value = NewCard<TSchulthessValueCard>();
  auto parameter = NewCard<TSchulthessParameterCard>();
  auto admin = NewCard<TTalveroAdminCard>();
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Value);
    EXPECT_EQ(value->WashKitchenNumberProperty()->IsAllowed(c.Value), c.ValueCard);
    EXPECT_EQ(parameter->FieldAs<TWordCardProperty>(12)->IsAllowed(c.Value), c.WashKitchenCard);
    EXPECT_EQ(admin->FieldAs<TWordCardProperty>(12)->IsAllowed(c.Value), c.WashKitchenCard);
  }
  // A number the value card would refuse is stored here and reaches the copy of word 12 in word
  // 34.
  parameter->FieldAs<TWordCardProperty>(12)->SetValue(65535 - 1);
  EXPECT_EQ(parameter->ReadWord(34), 65534);
}

TEST(SchulthessValueCard, OperatorRelation) {
  struct TCase {
    uint16_t Operator;
    int64_t Value4Cents;
    bool Valid;
  };
  // Only an amount without an operator breaks the relation. An operator without an amount is fine,
  // and so is a card where both are zero.
  const TCase cases[] = {{0, 50, false}, {1234, 50, true}, {0, 0, true}, {1234, 0, true}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.Operator << " / " << c.Value4Cents);
    auto card = NewCard<TSchulthessValueCard>();
    card->OperatorNumberProperty()->SetValue(c.Operator);
    card->CardValue4Property()->SetValue(Currency::FromCents(c.Value4Cents));
    // Both fields report the same result, because the relation ties them together: with operator 0
    // and 50 cents each of them is invalid, though each value alone would be acceptable.
    EXPECT_EQ(card->OperatorNumberProperty()->IsValid(), c.Valid);
    EXPECT_EQ(card->CardValue4Property()->IsValid(), c.Valid);
    card->ValidateProperties(); // not in update mode: nothing changes
    // From here on ValidateProperties may write. It sets an invalid pair to zero, so 0 / 50
    // becomes 0 / 0, while 1234 / 50 stays as it is.
    TCardUpdateMode update(*card);
    card->ValidateProperties();
    EXPECT_EQ(card->OperatorNumberProperty()->GetValue(), c.Valid ? c.Operator : 0);
    EXPECT_EQ(card->CardValue4Property()->GetValue(), Currency::FromCents(c.Valid ? c.Value4Cents : 0));
  }
}

TEST(SchulthessValueCard, TalveroKindKeepsTheLayout) {
  auto card = NewCard<TTalveroValueCard>();
  card->CardValue1Property()->SetValue(Currency::FromCents(1234));
  // The Talvero card has its balance copy in word 40 like the Schulthess card, and its operator
  // number also has a relation, so a change to the shared layout affects both.
  EXPECT_EQ(card->ReadWord(40), 1234);
  EXPECT_NE(card->OperatorNumberProperty()->Relation(), nullptr);
}

// --- cash-init card

TEST(SchulthessCashInitCard, DefaultsOfANewCard) {
  auto card = NewCard<TTalveroCashInitCard>();
  {
    // The inner block ends update mode before the reads, so the values checked are those that
    // remain on the card afterwards.
    TCardUpdateMode update(*card);
    card->SetDefaults();
  }
  struct TWord {
    int Address;
    uint16_t Value;
  };
  // Words 70 to 76 default to distinct codes, such as 0x01AA, which is 426, in word 70. Word 94 is
  // missing here because it is read below through its language property.
  const TWord words[] = {{64, 252}, {70, 0x01AA}, {72, 0x02AA}, {74, 0x04AA}, {76, 0x05AA},
                         {80, 0},   {82, 0},      {84, 2000},   {86, 500},    {88, 19000},
                         {90, 0},   {92, 0},      {96, 0xFFFF}};
  for (const TWord &w : words)
    EXPECT_EQ(card->ReadWord(w.Address), w.Value) << w.Address;
  // Sixteen words from 160 to 190 read 0xFFFF after the defaults are set. Address 190 is the last
  // word, so the layout ends at byte 191.
  for (int address = 160; address <= 190; address += 2)
    EXPECT_EQ(card->ReadWord(address), 0xFFFF) << address;
  EXPECT_EQ(card->FieldAs<TCashInitCardLanguageProperty>(94)->GetValue(), 1);

  auto *user1 = card->FieldAs<TWordCardProperty>(70);
  for (uint16_t v : {0, 426})
    EXPECT_TRUE(user1->IsAllowed(v)) << v;
  // Word 70 accepts zero or its own code 426 and nothing else. 682 is 0x02AA, the default of word
  // 72, and is refused here: the codes can't be exchanged between the words.
  for (uint16_t v : {1, 425, 427, 682, 0xFFFF})
    EXPECT_FALSE(user1->IsAllowed(v)) << v;
  // Word 82 defaults to zero but also accepts 0xFFFF, unlike word 70.
  EXPECT_TRUE(card->FieldAs<TWordCardProperty>(82)->IsAllowed(0xFFFF));
}

// --- other kinds

TEST(SchulthessCards, SmallLayouts) {
  auto vorlan = NewCard<TSchulthessVorlanCard>();
  // The number at address 12 has its copy in word 34 on this kind as well.
  vorlan->FieldAs<TWordCardProperty>(12)->SetValue(4321);
  EXPECT_EQ(vorlan->ReadWord(34), 4321);

  auto service = NewCard<TSchulthessServiceCard2>();
  EXPECT_EQ(service->FieldAs<TWordCardProperty>(98)->GetDefault(), 1000);
  // The default 1000 is allowed and 999 just below it is not.
  EXPECT_FALSE(service->FieldAs<TWordCardProperty>(98)->IsAllowed(999));
  EXPECT_NE(service->FieldAs<TWordCardProperty>(64), nullptr);

  auto counter = NewCard<TSchulthessCounterCard>();
  // The counter card adds no field of its own: its layout has as many fields as the common header.
  // A field added to this kind would show up here.
  EXPECT_EQ(counter->LayoutFields().size(), std::size(TSchulthessCard::HeaderLayout().Fields));
}

// --- collector card

TEST(SchulthessCollectorCard, ExtentsFollowThePointer) {
  struct TCase {
    uint16_t Pointer;
    int MemorySize;
    int DataStart, DataLength, ReserveStart, ReserveLength;
  };
  // The pointer counts two-byte words. The border to the reserve is the next 64-byte boundary
  // after the pointed word: 300 gives byte 600 and the border 640, so the data runs from 128 for
  // 512 bytes. Pointers 63 and 0 put the border at 128 and 64, while the data still keeps 64 bytes
  // from 128. Pointers past the end are cut at the memory size: 0xFFFF on 2048 bytes leaves 1920
  // for the data and none for the reserve.
  const TCase cases[] = {
      {255, 2048, 128, 384, 512, 1536},   {300, 2048, 128, 512, 640, 1408}, {63, 2048, 128, 64, 128, 1920},
      {0, 2048, 128, 64, 64, 1984},       {255, 256, 128, 128, 256, 0},     {300, 512, 128, 384, 512, 0},
      {0xFFFF, 2048, 128, 1920, 2048, 0}, {1023, 2048, 128, 1920, 2048, 0}, {255, 0, 0, 0, 0, 0},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.Pointer << " on " << c.MemorySize);
    // The extents are computed from numbers alone, so no card is needed. Index 0 is the header, 1
    // the data and 2 the reserve.
    const auto header = TSchulthessCollectorCard::AreaExtent(0, c.Pointer, c.MemorySize);
    const auto data = TSchulthessCollectorCard::AreaExtent(1, c.Pointer, c.MemorySize);
    const auto reserve = TSchulthessCollectorCard::AreaExtent(2, c.Pointer, c.MemorySize);
    EXPECT_EQ(header.Start, 0);
    // The header takes 128 bytes or, on a smaller memory, all there is, down to zero.
    EXPECT_EQ(header.Length, std::min(128, c.MemorySize));
    EXPECT_EQ(data.Start, c.DataStart);
    EXPECT_EQ(data.Length, c.DataLength);
    EXPECT_EQ(reserve.Start, c.ReserveStart);
    EXPECT_EQ(reserve.Length, c.ReserveLength);
  }
}

TEST(SchulthessCollectorCard, AreasOfANewCard) {
  auto card = NewCard<TSchulthessCollectorCard>(S::SCT_I2C_16K);
  // A new card starts with pointer 255. On this 2048-byte chip that gives the extents of the first
  // row of the table above: the border is 512.
  EXPECT_EQ(card->DataPointer(), 255);
  ASSERT_EQ(card->GetWorkSpaceCount(), 3);
  struct TArea {
    const char *Name;
    uint8_t Erase;
    int Start, Length;
  };
  // The header is erased to 0x00 and the other two areas to 0xFF.
  const TArea areas[] = {
      {"Karten-Header", 0x00, 0, 128}, {"Daten", 0xFF, 128, 384}, {"Reserve", 0xFF, 512, 1536}};
  for (int i = 0; i < 3; ++i) {
    auto *area = card->MemoryWorkSpace(i);
    EXPECT_EQ(area->Name(), QString::fromUtf8(areas[i].Name));
    EXPECT_EQ(area->EraseByte(), areas[i].Erase);
    EXPECT_EQ(area->Start(), areas[i].Start);
    EXPECT_EQ(area->Length(), areas[i].Length);
    EXPECT_TRUE(area->Readable());
    EXPECT_TRUE(area->Writable());
  }
  for (int i = 0; i < 3; ++i)
    EXPECT_FALSE(card->MemoryWorkSpace(i)->Modified()) << "a new card has nothing to write, area " << i;
  // The addresses lie on both sides of the borders. 2048 is the first address after the memory and
  // belongs to no area, which is reported as -1.
  EXPECT_EQ(card->WorkSpaceOfAddress(127), 0);
  EXPECT_EQ(card->WorkSpaceOfAddress(511), 1);
  EXPECT_EQ(card->WorkSpaceOfAddress(512), 2);
  EXPECT_EQ(card->WorkSpaceOfAddress(2048), -1);
}

// Reading a card keeps the pointer it carries: setting up the areas writes nothing.
TEST(SchulthessCollectorCard, ReadingKeepsTheCardsPointer) {
  auto card = NewCard<TSchulthessCollectorCard>(S::SCT_I2C_16K);
  QByteArray header(128, '\0');
  // The pointer takes the last two header bytes, high byte first: 300 is 0x012C.
  header[126] = char(300 >> 8);
  header[127] = char(300 & 0xFF);
  // The header goes in first, as the size of the other areas depends on its pointer. Afterwards
  // the data area has 512 bytes instead of the 384 of a new card.
  card->SetWorkSpaceData(0, header);
  const QByteArray before = card->Image();
  EXPECT_EQ(card->GetWorkSpaceData(1).size(), 512);
  card->SetWorkSpaceData(1, QByteArray(512, '\x11'));
  card->SetWorkSpaceData(2, QByteArray(1408, '\x22'));
  EXPECT_EQ(card->DataPointer(), 300);
  EXPECT_EQ(card->MemoryWorkSpace(2)->Start(), 640);
  // 639 is the last data byte and 640 the first of the reserve, so the two fill values show that
  // the areas meet without a gap or an overlap.
  EXPECT_EQ(card->ReadByte(639), 0x11);
  EXPECT_EQ(card->ReadByte(640), 0x22);
  EXPECT_TRUE(card->AllWorkSpacesLoaded());
  EXPECT_EQ(before.left(128), card->Image().left(128));
}

// A pointer beyond the memory gives areas inside the image; erasing them is safe.
TEST(SchulthessCollectorCard, LargePointerIsClipped) {
  auto card = NewCard<TSchulthessCollectorCard>(S::SCT_I2C_4K);
  // Setting the field is enough to move the areas. No reload is needed before the extents are
  // read.
  card->FieldAs<TWordCardProperty>(TSchulthessCollectorCard::PointerAddress)->SetValue(0xFFFF);
  for (int i = 0; i < 3; ++i) {
    auto *area = card->MemoryWorkSpace(i);
    EXPECT_LE(area->Start() + area->Length(), card->MemorySize()) << i;
    EXPECT_NO_THROW(card->EraseWorkSpace(i)) << i;
  }
  // The chip has 512 bytes, and without the 128 of the header 384 remain for the data.
  EXPECT_EQ(card->MemoryWorkSpace(1)->Length(), 384);
}

} // namespace
