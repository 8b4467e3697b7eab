/*
 * Checks the V-ZUG card classes against literal tables of addresses, defaults and limits, first
 * the memory-chip kinds and then the Mifare ones. RegisterVZugCards() feeds the broad tests, which
 * create a card from each registration and lay its fields out on a byte map. The kind-specific
 * tests build one class through NewCard, write through a property and read the raw image back. The
 * detection tests put a created card's image into the simulator and expect the manager to name the
 * class that made it. IsMifareKind splits the registrations, so a kind skipped by the memory-chip
 * loops is picked up by the Mifare loops.
 */
#include "cards/families/SchulthessCards.h"
#include "cards/families/VZugCards.h"
#include "tests/cards/families/FamilyDetection.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using S = TSmartCardType;
using T = TQXCardType;
using U = TQXCardUser;

// The default chip matters: many tests read words at fixed addresses such as 14 or 34, which hold
// for the 2K I2C layout. On a chip with an SLE header those addresses move by SLEHeaderSize, so a
// test that passes such a chip must add the offset itself.
template <class C> std::unique_ptr<C> NewCard(S chip = S::SCT_I2C_2K) {
  return QXCreate<C>(chip);
}

// --- registration

struct TKindCase {
  // One expected registration. Family has a default, so the memory-chip rows leave it out and only
  // the Mifare rows spell it.
  const char *ClassName;
  T Type;
  const char *Name;
  const char *Family = "V-ZUG";
};

// The row order is part of the test, because row i is compared with registration i. A new kind has
// to be inserted here at the same position as in RegisterVZugCards(). Type and Name may repeat:
// the value card appears twice with the same type and name, and the rows differ in class name and
// family.
const TKindCase Kinds[] = {
    {"TVZugCashInitCard", T::qxAdminCard11, "V-ZUG Cash-Init Card"},
    {"TVZugValueCard", T::qxValueCard, "V-ZUG Wertkarte"},
    {"TVZugCollectorCard", T::qxCollectorCard, "V-ZUG Collector Card"},
    {"TVZugServiceCard2", T::qxServiceCard2, "V-ZUG Service Testprogramm"},
    {"TVZugVorlanCard", T::qxVorlanCard, "V-ZUG Ladekarte"},
    {"TVZugParameterCard", T::qxParameterCard, "V-ZUG Parameterkarte"},
    {"TVZugAdminCard", T::qxAdminCard, "V-ZUG Verwaltungskarte"},
    {"TVZugCounterCard", T::qxCounterCard, "V-ZUG Zählerstandskarte"},
    {"TVZugServiceCard", T::qxServiceCard, "V-ZUG Servicekarte"},
    {"TVZugMFValueCard", T::qxValueCard, "V-ZUG Wertkarte", "V-ZUG MF"},
    {"TVZugMFVorlanCard", T::qxVorlanCard, "V-ZUG Ladekarte", "V-ZUG MF"},
    {"TVZugMFCounterCard", T::qxCounterCard, "V-ZUG Zählerstandskarte", "V-ZUG MF"},
    {"TVZugMFServiceCard", T::qxServiceCard, "V-ZUG Servicekarte", "V-ZUG MF"},
    {"TVZugMFHardwareTestCard", T::qxServiceCard2, "V-ZUG HWT-Karte", "V-ZUG MF"},
    {"TVZugMFAdminCard", T::qxAdminCard, "V-ZUG Verwaltungskarte", "V-ZUG MF"},
};

// The family text is the only thing that tells the two groups apart here, so renaming the family
// would move the Mifare kinds into the memory-chip loops, where the cast to TVZugCard is asserted.
bool IsMifareKind(const TCardClassRegistration &registration) {
  return registration.Family == QStringLiteral("V-ZUG MF");
}

TEST(VZugCards, RegistersEveryKindInOrderWithItsTypeUserAndName) {
  const auto list = RegisterVZugCards();
  // A fatal check, since the loop indexes Kinds with the list's size and would run past the table
  // if the list were longer.
  ASSERT_EQ(list.size(), std::size(Kinds));
  for (size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(Kinds[i].ClassName);
    EXPECT_EQ(list[i].CardClass->ClassName(), QString::fromUtf8(Kinds[i].ClassName));
    EXPECT_EQ(list[i].Family, QString::fromUtf8(Kinds[i].Family));
    EXPECT_EQ(list[i].NordivClass->CardType(), Kinds[i].Type);
    EXPECT_EQ(list[i].NordivClass->CardUser(), U::uVZUG);
    // The key algorithm has to be present exactly for the Mifare kinds, so a memory-chip kind that
    // gained one fails as surely as a Mifare kind that lost its own.
    EXPECT_EQ(list[i].NordivClass->KeyAlgorithm() != nullptr, IsMifareKind(list[i]));
    EXPECT_EQ(list[i].CardClass->GetCardName(), QString::fromUtf8(Kinds[i].Name));
  }
}

// Each field lies inside the image, keeps clear of the header words and of
// every other field, carries a caption, and a card set to defaults is valid.
TEST(VZugCards, LayoutsFitAndDoNotOverlap) {
  for (const TCardClassRegistration &registration : RegisterVZugCards()) {
    if (IsMifareKind(registration))
      continue;
    // The three chips differ in size and header form. The SLE 4442 is the case where the field
    // addresses and the effective addresses part.
    for (S chip : {S::SCT_I2C_2K, S::SCT_SLE_4442, S::SCT_MX_4K}) {
      SCOPED_TRACE((registration.CardClass->ClassName() + " on " + ChipTypeName(chip)).toStdString());
      auto card = registration.CardClass->Create(chip);
      auto *vzug = dynamic_cast<TVZugCard *>(card.get());
      ASSERT_NE(vzug, nullptr);
      // Map of who holds each byte of the image: -1 is free, -2 belongs to a header word, and 0 or
      // more is the index of the layout field that claimed it.
      std::vector<int> owner(size_t(vzug->MemorySize()), -1);
      for (TQXHeaderField field :
           {TQXHeaderField::CardType, TQXHeaderField::CardNumberLow, TQXHeaderField::CardNumberHigh,
            TQXHeaderField::FormattingDate, TQXHeaderField::FormattingTerminal, TQXHeaderField::CardUser}) {
        const int address = HeaderFieldAddress(chip, field);
        // Each header word takes two bytes. A negative address marks a header field that this chip
        // does not have, and the loop condition then skips it instead of indexing before the start
        // of the map.
        for (int b = address; b >= 0 && b < address + 2; ++b)
          owner[size_t(b)] = -2;
      }
      const auto fields = vzug->LayoutFields();
      for (size_t i = 0; i < fields.size(); ++i) {
        const TCustomMemoryCardProperty *property = fields[i].Property;
        SCOPED_TRACE(testing::Message() << "field at " << fields[i].Address);
        EXPECT_EQ(property->Address(), fields[i].Address);
        EXPECT_FALSE(property->GetCaption().isEmpty());
        // The range is taken from the effective address, not from the layout address, because the
        // map covers the real image. The two fatal checks that follow keep the loop inside the
        // map.
        const int start = property->EffectiveAddress();
        ASSERT_GE(start, 0);
        ASSERT_LE(start + property->GetSize(), vzug->MemorySize());
        for (int b = start; b < start + property->GetSize(); ++b) {
          // A non-fatal check, so that each clashing byte is listed. The byte is then handed to
          // the later field, which means a third field on the same byte is reported too.
          EXPECT_EQ(owner[size_t(b)], -1) << "byte " << b;
          owner[size_t(b)] = int(i);
        }
      }
      {
        // The inner block ends the update before the fields are checked, so validity is judged on
        // the finished image and not in the middle of the update.
        TCardUpdateMode update(*vzug);
        vzug->SetDefaults();
      }
      for (const TCardLayout::TEntry &entry : fields) {
        if (entry.Property->GetAvailable()) { // the header copies are not, behind an SLE header
          EXPECT_TRUE(entry.Property->IsValid()) << "default of the field at " << entry.Address;
        }
      }
    }
  }
}

// --- detection

class VZugDetection : public FamilyDetection {
protected:
  void SetUp() override {
    // With the Schulthess kinds beside them: the same types, another user.
    StartManager({RegisterSchulthessCards(), RegisterVZugCards()});
  }
};

// The cash-init layout ends at byte 191, beyond the 128-byte chips; the
// header's backups lie beyond the 32 bytes of an SLE 4404.
bool HoldsLayout(const QString &className, S chip) {
  // A false result does not skip the chip. It changes the expected class to TNordivCard in the
  // test that calls this.
  if (chip == S::SCT_SLE_4404)
    return false;
  return !(className == "TVZugCashInitCard" && (chip == S::SCT_I2C_1K || chip == S::SCT_MX_1K));
}

TEST_F(VZugDetection, EveryMemoryKindIsRecognisedByTypeAndUser) {
  for (const TCardClassRegistration &registration : RegisterVZugCards()) {
    if (IsMifareKind(registration))
      continue;
    // Walks the ordinals from SCT_I2C_1K to SCT_MX_4K inclusive, so a chip type added between them
    // is tested without a change here. If it is too small for some layout, HoldsLayout has to
    // learn about it.
    for (int ordinal = Ord(S::SCT_I2C_1K); ordinal <= Ord(S::SCT_MX_4K); ++ordinal) {
      const S chip = SmartCardTypeFromOrdinal(ordinal);
      SCOPED_TRACE((registration.CardClass->ClassName() + " on " + ChipTypeName(chip)).toStdString());
      std::unique_ptr<TCustomSmartCard> card = registration.CardClass->Create(chip);
      auto &nordivCard = dynamic_cast<TCustomNordivCard &>(*card);
      {
        TCardUpdateMode update(nordivCard);
        // Only type and user are written. The rest of the image stays as created, which shows that
        // these two words are enough for recognition, even beside the Schulthess kinds that share
        // the types.
        nordivCard.CardTypeProperty()->SetDefault();
        nordivCard.CardUserProperty()->SetDefault();
      }
      sim->InsertCard(nordivCard.Image(), chip);
      // A chip that cannot hold the layout must fall back to the general class. For example,
      // TVZugCashInitCard on SCT_I2C_1K is expected as TNordivCard, while TVZugValueCard on the
      // same chip is still expected under its own name.
      EXPECT_EQ(manager->CardClass().ClassName(), HoldsLayout(registration.CardClass->ClassName(), chip)
                                                      ? registration.CardClass->ClassName()
                                                      : QStringLiteral("TNordivCard"));
      // The card has to leave before the next pass inserts another one, so that each insertion is
      // detected afresh.
      sim->RemoveCard();
    }
  }
}

// --- memory header

TEST(VZugCards, HeaderBackupsFollowTypeAndUser) {
  auto card = NewCard<TVZugParameterCard>();
  {
    TCardUpdateMode update(*card);
    card->CardTypeProperty()->SetDefault();
    card->CardUserProperty()->SetDefault();
  }
  // Only the two main properties were set, so finding the codes at 30 and 38 proves that a write
  // is carried on to the backup words.
  EXPECT_EQ(card->ReadWord(30), CardTypeCode(T::qxParameterCard));
  EXPECT_EQ(card->ReadWord(38), CardUserCode(U::uVZUG));
  for (int address : {50, 52, 54})
    EXPECT_NE(card->FieldAs<TWordCardProperty>(address), nullptr) << address;
}

// --- value card

TEST(VZugValueCard, BalanceIsWrittenToItsWholeBackupGroup) {
  for (S chip : {S::SCT_I2C_2K, S::SCT_SLE_4442}) {
    SCOPED_TRACE(ChipTypeName(chip).toStdString());
    auto card = NewCard<TVZugValueCard>(chip);
    // The addresses below are given without a header in front. On an SLE chip the whole group lies
    // SLEHeaderSize bytes further on.
    const int offset = card->HasSLEHeader() ? TCustomMemoryCard::SLEHeaderSize : 0;
    card->CardValue1Property()->SetValue(15000);
    // 15000 is 0x3A98 and is stored high byte first, hence the bytes 3A 98 at each of the six
    // addresses.
    for (int address : {14, 18, 22, 36, 40, 42})
      EXPECT_EQ(card->ImageCopy(address + offset, 2), QByteArray("\x3A\x98", 2)) << address;
    // The word at 16 lies between two members of the group and must keep its erased value, so the
    // backups are separate words and not one filled range.
    EXPECT_EQ(card->ImageCopy(16 + offset, 2), QByteArray("\xFF\xFF", 2));

    // 19001 is one above the limit. The refused write must leave both ends of the group, 14 and
    // 42, at 15000, so that the copies cannot drift apart.
    card->CardValue1Property()->SetValue(19001);
    for (int address : {14, 42})
      EXPECT_EQ(card->ReadWord(address + offset), 15000) << address;
  }
}

TEST(VZugValueCard, BalanceAsMoney) {
  auto card = NewCard<TVZugValueCard>();
  EXPECT_EQ(card->CardValueMin(), Currency());
  EXPECT_EQ(card->CardValueMax(), Currency::FromCents(19000));

  EXPECT_TRUE(card->SetCardValue(Currency::FromCents(1250)));
  // The word counts cents: an amount of 1250 cents is stored as 1250, both in the main word at 14
  // and in the last backup at 42.
  EXPECT_EQ(card->ReadWord(14), 1250);
  EXPECT_EQ(card->ReadWord(42), 1250);
  EXPECT_EQ(card->GetCardValue(), Currency::FromCents(1250));
  EXPECT_TRUE(card->SetCardValue(Currency::FromCents(19000)));

  // Refused amounts leave the card as it was.
  for (Currency refused : {Currency::FromCents(19001), Currency::FromCents(-1), Currency::FromRaw(12345)}) {
    // 19001 cents is one above the maximum and -1 one below the minimum. The word still holds the
    // 19000 stored just before, so a refused call must return false without a partial write.
    SCOPED_TRACE(refused.Raw());
    EXPECT_FALSE(card->SetCardValue(refused));
    EXPECT_EQ(card->ReadWord(14), 19000);
  }
}

TEST(VZugValueCard, CountsAndDebitValueHaveBackups) {
  auto card = NewCard<TVZugValueCard>();
  card->LoadCountProperty()->SetValue(7);
  card->WashKitchenNumberProperty()->SetValue(1234);
  card->DebitValueProperty()->SetValue(1000);
  EXPECT_EQ(card->ReadWord(32), 7);
  EXPECT_EQ(card->ReadWord(34), 1234);
  EXPECT_EQ(card->ReadWord(44), 1000);
  // 1001 is refused, so the word at 26 must still show the 1000 written before. The same value was
  // found at 44, which makes these two words the pair for the debit value.
  card->DebitValueProperty()->SetValue(1001);
  EXPECT_EQ(card->ReadWord(26), 1000);
}

TEST(VZugCards, WashKitchenNumberRangeByKind) {
  struct TCase {
    uint16_t Value;
    bool ValueCard;
    bool CashInit;
  };
  // The values sit on the edges of the range: 0 is allowed as a special value, then 1000 to 19999.
  // 65535 separates the kinds, since the cash-init card takes it and the value card does not.
  const TCase cases[] = {{0, true, true},     {999, false, false},   {1000, true, true},
                         {19999, true, true}, {20000, false, false}, {65535, false, true}};
  auto value = NewCard<TVZugValueCard>();
  auto admin = NewCard<TVZugAdminCard>();
  auto cashInit = NewCard<TVZugCashInitCard>();
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Value);
    EXPECT_EQ(value->WashKitchenNumberProperty()->IsAllowed(c.Value), c.ValueCard);
    // The backup at 34 must apply the same limits as the main field, otherwise a value could be
    // valid in one copy and refused in the other.
    EXPECT_EQ(value->FieldAs<TWordCardProperty>(34)->IsAllowed(c.Value), c.ValueCard);
    // The admin card has no such limits at address 12: it accepts every case in the table,
    // including 999 and 20000.
    EXPECT_TRUE(admin->FieldAs<TWordCardProperty>(12)->IsAllowed(c.Value));
    EXPECT_EQ(cashInit->FieldAs<TVZugWashKitchenNumberCardProperty>(82)->IsAllowed(c.Value), c.CashInit);
  }
  admin->FieldAs<TWordCardProperty>(12)->SetValue(65534);
  EXPECT_EQ(admin->ReadWord(34), 65534);
}

// --- parameter card

TEST(VZugParameterCard, DefaultsOfANewCard) {
  auto card = NewCard<TVZugParameterCard>();
  {
    TCardUpdateMode update(*card);
    card->SetDefaults();
  }
  struct TWord {
    int Address;
    uint16_t Value;
  };
  const TWord words[] = {{60, 1050}, {62, 60},   {64, 90},   {66, 180},    {68, 60},  {70, 120},
                         {72, 180},  {74, 2000}, {76, 1001}, {78, 0xFFFF}, {80, 300}, {82, 300},
                         {84, 200},  {86, 200},  {88, 2},    {90, 2},      {92, 0},   {94, 0}};
  for (const TWord &w : words)
    EXPECT_EQ(card->ReadWord(w.Address), w.Value) << w.Address;
  // No field covers 78, so SetDefaults leaves the word alone and it reads 0xFFFF in the table
  // above.
  EXPECT_EQ(card->FieldAt(78), nullptr);
  EXPECT_EQ(card->FieldAs<TParameterCardLanguageProperty>(92)->GetText(), QStringLiteral("DE"));
}

TEST(VZugParameterCard, LimitsRefuseValuesOutsideTheirRange) {
  auto card = NewCard<TVZugParameterCard>();
  struct TCase {
    int Address;
    uint16_t Below, Above;
  };
  // Below and Above are refused values on either side of the default. At address 60, for example,
  // the default 1050 passes while 999 and 20000 do not.
  const TCase cases[] = {{60, 999, 20000}, {64, 9, 1001}, {74, 999, 9001}, {88, 0, 11}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Address);
    auto *field = card->FieldAs<TWordCardProperty>(c.Address);
    EXPECT_TRUE(field->IsAllowed(field->GetDefault()));
    EXPECT_FALSE(field->IsAllowed(c.Below));
    EXPECT_FALSE(field->IsAllowed(c.Above));
  }
}

// --- cash-init card

TEST(VZugCashInitCard, DefaultsAndUserWords) {
  auto card = NewCard<TVZugCashInitCard>();
  {
    TCardUpdateMode update(*card);
    card->SetDefaults();
  }
  const std::pair<int, uint16_t> words[] = {{64, 252}, {70, 0x01AA}, {72, 0x02AA}, {74, 0x04AA}, {76, 0x05AA},
                                            {80, 0},   {82, 65535},  {84, 2000},   {86, 500},    {88, 19000},
                                            {90, 0},   {92, 0},      {94, 0},      {96, 65535}};
  for (const auto &[address, value] : words)
    EXPECT_EQ(card->ReadWord(address), value) << address;
  // Covers the sixteen words from 160 to 190, which have to read as erased after SetDefaults. The
  // last one ends at byte 191.
  for (int address = 160; address <= 190; address += 2)
    EXPECT_EQ(card->ReadWord(address), 0xFFFF) << address;

  auto *user4 = card->FieldAs<TWordCardProperty>(74);
  EXPECT_EQ(user4->GetCaption(), QStringLiteral("User 4 V-ZUG"));
  // Besides 0 the field takes only its own code: 1194 is 0x04AA, the default that the table above
  // gives for address 74.
  for (uint16_t v : {0, 1194})
    EXPECT_TRUE(user4->IsAllowed(v)) << v;
  // 426 is 0x01AA, the default of the word at 70, so the code of another user field is refused
  // here. 1193 and 1195 show that the match is exact, and 0xFFFF that an erased word does not
  // count as valid.
  for (uint16_t v : {1, 426, 1193, 1195, 0xFFFF})
    EXPECT_FALSE(user4->IsAllowed(v)) << v;

  // Two separate fields.
  card->FieldAs<TWordCardProperty>(176)->SetValue(1);
  EXPECT_EQ(card->ReadWord(180), 0xFFFF);

  EXPECT_TRUE(card->FieldAt(82)->GetHint().startsWith(QStringLiteral("Waschküchennummer, ")));
}

// --- other kinds

TEST(VZugCards, SmallLayouts) {
  auto vorlan = NewCard<TVZugVorlanCard>();
  vorlan->FieldAs<TWordCardProperty>(12)->SetValue(4321);
  EXPECT_EQ(vorlan->ReadWord(34), 4321);
  EXPECT_EQ(vorlan->FieldAt(34)->GetCaption(), QStringLiteral("Backup Ladecode"));

  // These two kinds add nothing of their own, so their layout has as many entries as the shared
  // Schulthess header.
  EXPECT_EQ(NewCard<TVZugCounterCard>()->LayoutFields().size(),
            std::size(TSchulthessCard::HeaderLayout().Fields));
  EXPECT_EQ(NewCard<TVZugServiceCard>()->LayoutFields().size(),
            std::size(TSchulthessCard::HeaderLayout().Fields));
}

// --- collector and service test program card

TEST(VZugCollectorCard, ExtentsFollowThePointer) {
  struct TCase {
    bool ServiceCard2;
    uint16_t Pointer;
    int MemorySize;
    int DataStart, DataLength, ReserveStart, ReserveLength;
  };
  // In the first row the data area runs from 128 for 384 bytes to 512, where the reserve starts
  // and fills the remaining 3584 bytes up to 4096. On the service card a pointer of 20 means 20 *
  // 16 = 320 bytes of data, ending at 448. A pointer that reaches past the memory, such as 5000 on
  // 8192 bytes, gives 8192 - 128 = 8064 bytes of data and an empty reserve at the very end.
  const TCase cases[] = {
      // collector card
      {false, 255, 4096, 128, 384, 512, 3584},
      {false, 63, 4096, 128, 256, 128, 3968},
      {false, 20, 4096, 128, 64, 64, 4032},
      {false, 100, 8192, 128, 128, 256, 7936},
      {false, 63, 8192, 128, 256, 128, 8064},
      {false, 0xFFFF, 8192, 128, 8064, 8192, 0},
      {false, 5000, 8192, 128, 8064, 8192, 0},
      {false, 255, 256, 128, 128, 256, 0},
      // service test program card: the pointer counts 16-byte blocks
      {true, 0, 4096, 128, 64, 192, 3904},
      {true, 20, 4096, 128, 320, 448, 3648},
      {true, 9000, 8192, 128, 64, 192, 8000},
      {true, 1000, 8192, 128, 8064, 8192, 0},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(testing::Message() << (c.ServiceCard2 ? "service " : "collector ") << c.Pointer << " on "
                                    << c.MemorySize);
    auto extent = [&c](int index) {
      // AreaExtent is called on the class without a card, so pointers and sizes can be combined
      // freely, including ones that a new card would not have.
      return c.ServiceCard2 ? TVZugServiceCard2::AreaExtent(index, c.Pointer, c.MemorySize)
                            : TVZugCollectorCard::AreaExtent(index, c.Pointer, c.MemorySize);
    };
    EXPECT_EQ(extent(0).Start, 0);
    EXPECT_EQ(extent(0).Length, std::min(128, c.MemorySize));
    EXPECT_EQ(extent(1).Start, c.DataStart);
    EXPECT_EQ(extent(1).Length, c.DataLength);
    EXPECT_EQ(extent(2).Start, c.ReserveStart);
    EXPECT_EQ(extent(2).Length, c.ReserveLength);
  }
}

TEST(VZugCollectorCard, AreasOfANewCard) {
  struct TCase {
    S Chip;
    bool ServiceCard2;
    int Count;
    int DataEnd;
  };
  // DataEnd follows from the initial pointer. On the service card it is 64, so the data ends at
  // 128 + 64 * 16 = 1152; on the collector card 255 leads to 512.
  const TCase cases[] = {
      {S::SCT_I2CX_32K, false, 2, 512}, {S::SCT_I2CX_64K, false, 3, 512}, {S::SCT_I2CX_64K, true, 3, 1152}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(testing::Message() << ChipTypeName(c.Chip).toStdString()
                                    << (c.ServiceCard2 ? " service" : ""));
    std::unique_ptr<TVZugCollectorCard> card;
    if (c.ServiceCard2)
      card = NewCard<TVZugServiceCard2>(c.Chip);
    else
      card = NewCard<TVZugCollectorCard>(c.Chip);
    EXPECT_EQ(card->DataPointer(), c.ServiceCard2 ? 64 : 255);
    ASSERT_EQ(card->GetWorkSpaceCount(), c.Count);
    const char *names[] = {"Karten-Header", "Daten", "Reserve"};
    for (int i = 0; i < c.Count; ++i) {
      auto *area = card->MemoryWorkSpace(i);
      EXPECT_EQ(area->Name(), QString::fromUtf8(names[i]));
      // The header area is erased to 0x00 and the other areas to 0xFF, so one common erase byte
      // would not do.
      EXPECT_EQ(area->EraseByte(), i == 0 ? 0x00 : 0xFF);
      EXPECT_TRUE(area->Readable());
      EXPECT_TRUE(area->Writable());
      EXPECT_FALSE(area->Modified()) << "a new card has nothing to write, area " << i;
    }
    EXPECT_EQ(card->MemoryWorkSpace(1)->Start() + card->MemoryWorkSpace(1)->Length(), c.DataEnd);
    EXPECT_EQ(card->WorkSpaceOfAddress(127), 0);
    EXPECT_EQ(card->WorkSpaceOfAddress(c.DataEnd - 1), 1);
    // The first address after the data belongs to the reserve if there is one. With two areas no
    // area covers it, and the lookup answers -1.
    EXPECT_EQ(card->WorkSpaceOfAddress(c.DataEnd), c.Count == 3 ? 2 : -1);
  }
}

// Reading a card keeps the pointer it carries: setting up the areas writes nothing.
TEST(VZugCollectorCard, ReadingKeepsTheCardsPointer) {
  auto card = NewCard<TVZugCollectorCard>(S::SCT_I2CX_64K);
  QByteArray header(128, '\0');
  // The pointer occupies the last two header bytes, high byte first: 300 is 0x012C, so 01 goes to
  // byte 126 and 2C to byte 127.
  header[126] = char(300 >> 8);
  header[127] = char(300 & 0xFF);
  // The header has to be loaded first, because the extents of the other two areas depend on the
  // pointer in it. With 300 the data area becomes 512 bytes long, so the reserve begins at 128 +
  // 512 = 640.
  card->SetWorkSpaceData(0, header);
  EXPECT_EQ(card->GetWorkSpaceData(1).size(), 512);
  card->SetWorkSpaceData(1, QByteArray(512, '\x11'));
  card->SetWorkSpaceData(2, QByteArray(card->MemorySize() - 640, '\x22'));
  EXPECT_EQ(card->DataPointer(), 300);
  EXPECT_EQ(card->MemoryWorkSpace(2)->Start(), 640);
  // Bytes 639 and 640 are the two sides of the border, so an area placed one byte off would show
  // the wrong filler.
  EXPECT_EQ(card->ReadByte(639), 0x11);
  EXPECT_EQ(card->ReadByte(640), 0x22);
  EXPECT_TRUE(card->AllWorkSpacesLoaded());
  // The comparison covers the whole header, so a default written over the pointer, or over any
  // other header byte, while the areas are set up would be noticed.
  EXPECT_EQ(card->Image().left(128), header);
}

// A pointer beyond the memory gives areas inside the image; erasing them is safe.
TEST(VZugCollectorCard, LargePointerIsClipped) {
  auto card = NewCard<TVZugServiceCard2>(S::SCT_I2C_4K);
  card->FieldAs<TWordCardProperty>(TVZugCollectorCard::PointerAddress)->SetValue(8000);
  for (int i = 0; i < card->GetWorkSpaceCount(); ++i) {
    auto *area = card->MemoryWorkSpace(i);
    EXPECT_LE(area->Start() + area->Length(), card->MemorySize()) << i;
    EXPECT_NO_THROW(card->EraseWorkSpace(i)) << i;
  }
  EXPECT_EQ(card->FieldAs<TWordCardProperty>(120)->GetDefault(), 10000);
  EXPECT_FALSE(card->FieldAs<TWordCardProperty>(120)->IsAllowed(9999));
}

// --- Mifare kinds

// Each field lies inside the chip, in a block that is read and written, clear
// of the header's block and of every other field; a card set to defaults is valid.
TEST(VZugMFCards, LayoutsLieInTheReadAndWrittenBlocks) {
  for (const TCardClassRegistration &registration : RegisterVZugCards()) {
    if (!IsMifareKind(registration))
      continue;
    SCOPED_TRACE(registration.CardClass->ClassName().toStdString());
    const bool hardwareTest = registration.CardClass->ClassName() == "TVZugMFHardwareTestCard";
    // The hardware test kind uses blocks beyond the 64 of a 1K chip, such as block 124, and is
    // therefore bound to the 4K chip. Each Mifare kind must support exactly one chip type.
    const S chip = hardwareTest ? S::SCT_CL_MIFARE_4K : S::SCT_CL_MIFARE_1K;
    auto card = registration.CardClass->Create(chip);
    auto *vzug = dynamic_cast<TVZugMFCard *>(card.get());
    ASSERT_NE(vzug, nullptr);
    EXPECT_EQ(vzug->MemoryCardClass().SupportedSmartCardTypes(), TSmartCardTypes{chip});
    EXPECT_EQ(registration.CardClass->DefaultSmartCardTypes(), TSmartCardTypes{chip});

    TNordivCardData data;
    // The text is set beforehand to show that GetCardData replaces what the caller left in the
    // structure and does not only fill empty entries.
    data.ArticleNumber = QStringLiteral("vom Aufrufer");
    vzug->GetCardData(data);
    EXPECT_EQ(data.ChipType, Ord(chip));
    EXPECT_FALSE(data.BlankName.isEmpty());
    for (const QString &text : {data.ArticleNumber, data.ShortArticleNumber, data.PictureName})
      EXPECT_EQ(text, "unbekannt");
    EXPECT_EQ(data.Number, 0);

    std::vector<int> owner(size_t(vzug->MemorySize()), -1);
    for (int b = 64; b < 80; ++b) // block 4: card codes and version
      owner[size_t(b)] = -2;
    const auto &fields = vzug->LayoutFields();
    for (size_t i = 0; i < fields.size(); ++i) {
      const TCustomMemoryCardProperty *property = fields[i].Property;
      SCOPED_TRACE(testing::Message() << "field at " << fields[i].Address);
      EXPECT_FALSE(property->GetCaption().isEmpty());
      const int start = property->EffectiveAddress();
      ASSERT_GE(start, 0);
      ASSERT_LE(start + property->GetSize(), vzug->MemorySize());
      const int block = start / 16;
      // First and last byte must fall into the same 16-byte block, because access is granted block
      // by block. A four-byte field at 1984 fills bytes 1984 to 1987 and stays in block 124.
      EXPECT_EQ((start + property->GetSize() - 1) / 16, block);
      EXPECT_TRUE(vzug->GetWorkSpace(block)->Readable());
      EXPECT_TRUE(vzug->GetWorkSpace(block)->Writable());
      for (int b = start; b < start + property->GetSize(); ++b) {
        EXPECT_EQ(owner[size_t(b)], -1) << "byte " << b;
        owner[size_t(b)] = int(i);
      }
    }
    {
      TCardUpdateMode update(*vzug);
      vzug->SetDefaults();
    }
    for (const TCardLayout::TEntry &entry : fields)
      EXPECT_TRUE(entry.Property->IsValid()) << "default of the field at " << entry.Address;
  }
}

TEST(VZugMFValueCard, BalanceInTwoValueBlocks) {
  auto card = NewCard<TVZugMFValueCard>(S::SCT_CL_MIFARE_1K);
  auto *balance = card->FieldAs<TVZugMFValueCardProperty>(96);
  ASSERT_NE(balance, nullptr);
  EXPECT_TRUE(balance->IsAllowed(Currency::FromCents(65000)));
  EXPECT_FALSE(balance->IsAllowed(Currency::FromCents(65001)));
  EXPECT_FALSE(balance->IsAllowed(Currency::FromCents(-1)));
  EXPECT_EQ(balance->GetHint(), QStringLiteral("Kartenguthaben in Währungseinheiten."));

  balance->SetValue(Currency::FromCents(1250));
  // 1250 is 0x04E2, stored low byte first as E2 04 00 00. A Mifare value block holds the amount,
  // its bitwise inverse and the amount again, which gives the 12 bytes compared below.
  const QByteArray amount("\xE2\x04\x00\x00", 4);
  const QByteArray inverse("\x1D\xFB\xFF\xFF", 4);
  // Block 6 starts at byte 96 and block 8 at 128. Block 7 between them is the sector trailer with
  // the keys and access bits, so the second copy cannot simply follow the first.
  for (int block : {6, 8}) {
    SCOPED_TRACE(block);
    EXPECT_EQ(card->ImageCopy(block * 16, 12), amount + inverse + amount);
  }
  EXPECT_EQ(card->FieldAs<TVZugMFValueCardProperty>(128)->GetValue(), Currency::FromCents(1250));

  // One cent over the limit is refused, and the balance stays at the 1250 set before.
  balance->SetValue(Currency::FromCents(65001));
  EXPECT_EQ(balance->GetValue(), Currency::FromCents(1250));
}

TEST(VZugMFValueCard, SmallFields) {
  auto card = NewCard<TVZugMFValueCard>(S::SCT_CL_MIFARE_1K);
  auto *language = card->FieldAs<TByteCardProperty>(95);
  ASSERT_NE(language, nullptr);
  for (uint8_t v : {0, 1, 5, 6, 255})
    EXPECT_EQ(language->IsAllowed(v), v >= 1 && v <= 5) << int(v);
  auto *washKitchen = card->FieldAs<TVZugWashKitchenNumberCardProperty>(80);
  ASSERT_NE(washKitchen, nullptr);
  for (uint16_t v : {0, 999, 1000, 19999, 20000, 65535})
    EXPECT_EQ(washKitchen->IsAllowed(v), v == 0 || (v >= 1000 && v <= 19999)) << v;
  EXPECT_NE(card->FieldAs<TVZugMFDateProperty>(92), nullptr);
  EXPECT_NE(card->FieldAs<TByteCardProperty>(94), nullptr);
}

TEST(VZugMFHardwareTestCard, TestSectorsAreReadAndWritten) {
  auto card = NewCard<TVZugMFHardwareTestCard>(S::SCT_CL_MIFARE_4K);
  struct TCase {
    int Block;
    bool Read, Write;
  };
  // The cases sit on the edges of the test area. Block 127 closes the last four-block sector of a
  // 4K chip and is its trailer, so it is read but not written. From 128 on the sectors have 16
  // blocks, and access ends after block 243.
  const TCase cases[] = {{0, true, false},    {6, true, true},   {9, false, false},
                         {123, false, false}, {124, true, true}, {127, true, false},
                         {128, true, true},   {243, true, true}, {244, false, false}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Block);
    EXPECT_EQ(card->GetWorkSpace(c.Block)->Readable(), c.Read);
    EXPECT_EQ(card->GetWorkSpace(c.Block)->Writable(), c.Write);
  }
  auto *serial = card->FieldAs<TVZugMFDeviceSerialNumber>(1984);
  ASSERT_NE(serial, nullptr);
  EXPECT_EQ(serial->GetDefault(), 1000u);
  // Allowed are 1000 to 19999 and also 0xFFFFFFFF, the value of four erased bytes. 999 and 20000
  // are the first values outside the range.
  for (uint32_t v : {999u, 1000u, 19999u, 20000u, 0xFFFFFFFFu})
    EXPECT_EQ(serial->IsAllowed(v), v != 999u && v != 20000u) << v;
  EXPECT_NE(card->FieldAs<TVZugMFDateTimeProperty>(1988), nullptr);
}

// A Mifare card whose sector 1 opens with the V-Zug key set is recognised by its card type.
class VZugMFDetection : public VZugDetection {
protected:
  void SetUp() override {
    // The base set-up registers both families with the manager, and the simulator's card data is
    // added on top of that.
    VZugDetection::SetUp();
    sim->UID = QByteArray::fromHex("04a1b2c3");
    uint8_t user = 0;
    TMifareKey key{};
    // The key is derived from the UID, so the UID has to be assigned before this call. The card
    // type is passed as unknown because at detection time the type has not been read yet.
    MifareKeyRoutine(U::uVZUG)(QString::fromLatin1(sim->UID), 4, MifareKeyTypeA, user, uint8_t(T::qxUnknown),
                               0, key);
    // Only the first key of sector 1 is supplied, as the six bytes of a Mifare key; the second
    // stays empty.
    sim->SectorKeys[1] = {QByteArray(reinterpret_cast<const char *>(key.data()), 6), {}};
  }
};

TEST_F(VZugMFDetection, EveryMifareKindIsRecognised) {
  for (const TCardClassRegistration &registration : RegisterVZugCards()) {
    if (!IsMifareKind(registration))
      continue;
    SCOPED_TRACE(registration.CardClass->ClassName().toStdString());
    const S chip = registration.CardClass->ClassName() == "TVZugMFHardwareTestCard" ? S::SCT_CL_MIFARE_4K
                                                                                    : S::SCT_CL_MIFARE_1K;
    std::unique_ptr<TCustomSmartCard> card = registration.CardClass->Create(chip);
    auto &nordivCard = dynamic_cast<TCustomNordivCard &>(*card);
    {
      TCardUpdateMode update(nordivCard);
      // Unlike in the memory-chip test, the user is not written. The family is settled by the
      // sector key from SetUp, and the type then selects the class within it.
      nordivCard.CardTypeProperty()->SetDefault();
    }
    sim->InsertCard(nordivCard.Image(), chip);
    EXPECT_EQ(manager->CardClass().ClassName(), registration.CardClass->ClassName());
    sim->RemoveCard();
  }
}

} // namespace
