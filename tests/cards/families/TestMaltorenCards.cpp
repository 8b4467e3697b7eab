/*
 * Pins down the Maltoren card kinds by creating cards on given chips, setting fields and comparing
 * the stored bytes, words and texts with fixed expectations. A table of kinds is matched against
 * the registration list by position; the later tests take up balances, wash-kitchen numbers,
 * parameter loads, serial numbers and memory areas. Fields are reached by byte address through
 * FieldAs and FieldAt, so a moved field shows up as a failure here. Setters drop a value that is
 * not allowed without an error, which several tests use by reading the old value back. The
 * validation fixture swaps the global dialog service and puts it back afterwards.
 */
#include "cards/families/MaltorenCards.h"
#include "tests/support/FakeDialogService.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using S = TSmartCardType;
using T = TQXCardType;

// --- registration

struct TKindCase {
  // Text members are UTF-8 literals, since some names hold umlauts; the test converts them with
  // fromUtf8 before comparing.
  const char *ClassName;
  const char *Family;
  T Type;
  const char *Name;
  S MifareChip; // SCT_UNKNOWN for the memory kinds
};

// The order is part of the expectation, because entry i is compared with registration i. A new
// kind goes in at the position where RegisterMaltorenCards lists it. Card types repeat, as with
// the four Mifare value cards, so the class name is what tells the rows apart.
const TKindCase Kinds[] = {
    {"TMaltorenValueCard", "Maltoren", T::qxValueCard, "Maltoren Wertkarte", S::SCT_UNKNOWN},
    {"TMaltorenVorlanCard", "Maltoren", T::qxVorlanCard, "Maltoren Ladekarte", S::SCT_UNKNOWN},
    {"TMaltorenParameterCard", "Maltoren", T::qxParameterCard, "Maltoren Parameterkarte", S::SCT_UNKNOWN},
    {"TMaltorenAdminCard", "Maltoren", T::qxAdminCard, "Maltoren Verwaltungskarte", S::SCT_UNKNOWN},
    {"TMaltorenServiceCard2", "Maltoren", T::qxServiceCard2, "Maltoren Service Testprogramm", S::SCT_UNKNOWN},
    {"TMaltorenCashInitCard", "Maltoren", T::qxAdminCard11, "Maltoren Cash-Init Card", S::SCT_UNKNOWN},
    {"TMaltorenCounterCard", "Maltoren", T::qxCounterCard, "Maltoren Zählerstandskarte", S::SCT_UNKNOWN},
    {"TMaltorenServiceCard", "Maltoren", T::qxServiceCard, "Maltoren Servicekarte", S::SCT_UNKNOWN},
    {"TMaltorenMFValueCard", "Maltoren MF", T::qxValueCard, "Maltoren Wertkarte", S::SCT_CL_MIFARE_1K},
    {"TMaltorenMFValueCardID", "Maltoren MF", T::qxValueCard, "Maltoren Wertkarte Mifare 1K mit ID",
     S::SCT_CL_MIFARE_1K},
    {"TMaltorenMFValueCardCustom11", "Maltoren MF", T::qxValueCard, "Maltoren Wertkarte Mifare 4K Custom 11",
     S::SCT_CL_MIFARE_4K},
    {"TMaltorenMFValueCardCustom12", "Maltoren MF", T::qxValueCard, "Maltoren Wertkarte Mifare 1K Custom 12",
     S::SCT_CL_MIFARE_1K},
    {"TMaltorenMFVorlanCard", "Maltoren MF", T::qxVorlanCard, "Maltoren Ladekarte", S::SCT_CL_MIFARE_1K},
    {"TMaltorenMFCounterCard", "Maltoren MF", T::qxCounterCard, "Maltoren Zählerstandskarte",
     S::SCT_CL_MIFARE_1K},
    {"TMaltorenMFServiceCard", "Maltoren MF", T::qxServiceCard, "Maltoren Servicekarte", S::SCT_CL_MIFARE_1K},
    {"TMaltorenMFHardwareTestCard", "Maltoren MF", T::qxServiceCard2, "Maltoren Hardwaretestkarte",
     S::SCT_CL_MIFARE_4K},
    {"TMaltorenMFParameterCard", "Maltoren MF", T::qxParameterCard, "Maltoren Parameterkarte",
     S::SCT_CL_MIFARE_4K},
    {"TMaltorenMFAdminCard", "Maltoren MF", T::qxAdminCard, "Maltoren Verwaltungskarte", S::SCT_CL_MIFARE_1K},
    {"TMaltorenMFGlobalAdminCard", "Maltoren MF", T::qxAdminCard99, "Maltoren Generalschlüsselkarte",
     S::SCT_CL_MIFARE_1K},
};

TEST(MaltorenCards, RegistersEveryKindInOrderWithItsIdentity) {
  const auto list = RegisterMaltorenCards();
  // Has to be an ASSERT: with a longer registration list the loop below would index past the end
  // of Kinds.
  ASSERT_EQ(list.size(), std::size(Kinds));
  for (size_t i = 0; i < list.size(); ++i) {
    const TKindCase &kind = Kinds[i];
    SCOPED_TRACE(kind.ClassName);
    EXPECT_EQ(list[i].CardClass->ClassName(), QString::fromUtf8(kind.ClassName));
    EXPECT_EQ(list[i].Family, QString::fromUtf8(kind.Family));
    EXPECT_EQ(list[i].NordivClass->CardType(), kind.Type);
    EXPECT_EQ(list[i].NordivClass->CardUser(), TQXCardUser::uNordiv_Maltoren);
    EXPECT_EQ(list[i].CardClass->GetCardName(), QString::fromUtf8(kind.Name));
    const bool mifare = kind.MifareChip != S::SCT_UNKNOWN;
    // Memory kinds must have no key routine at all, Mifare kinds exactly the one that belongs to
    // their card user.
    EXPECT_EQ(list[i].NordivClass->KeyAlgorithm(),
              mifare ? MifareKeyRoutine(TQXCardUser::uNordiv_Maltoren) : nullptr);

    // Memory kinds take every memory chip, Mifare kinds their one chip.
    auto card = list[i].CardClass->Create(mifare ? kind.MifareChip : S::SCT_I2C_2K);
    auto &nordiv = dynamic_cast<TCustomNordivCard &>(*card);
    // Asks for each chip from SCT_I2C_1K upwards, so a kind that supports one chip too many fails
    // just like one that lacks a chip.
    for (int ordinal = Ord(S::SCT_I2C_1K); ordinal < SmartCardTypeCount; ++ordinal) {
      const S chip = SmartCardTypeFromOrdinal(ordinal);
      EXPECT_EQ(nordiv.MemoryCardClass().SupportedSmartCardTypes().Contains(chip),
                mifare ? chip == kind.MifareChip : !IsMifareChip(chip))
          << ChipTypeName(chip).toStdString();
    }

    // The Mifare blanks: the kind's chip, a description of their own, the final flag on the parameter card
    // only.
    TNordivCardData data;
    // GetCardData fills a fresh record, so for the memory kinds the checks below expect chip type
    // 0 and the name "unbekannt".
    nordiv.GetCardData(data);
    if (mifare) {
      EXPECT_EQ(data.ChipType, Ord(kind.MifareChip));
      EXPECT_TRUE(data.BlankName.startsWith(QStringLiteral("Maltoren"))) << data.BlankName.toStdString();
      EXPECT_EQ(data.Number, kind.Type == T::qxParameterCard ? 1 : 0);
    } else {
      EXPECT_EQ(data.ChipType, 0);
      EXPECT_EQ(data.BlankName, QStringLiteral("unbekannt"));
    }
  }
}

// --- memory value card

TEST(MaltorenValueCard, BalanceIsWrittenToAllSixCopies) {
  for (S chip : {S::SCT_I2C_2K, S::SCT_SLE_4442}) {
    SCOPED_TRACE(ChipTypeName(chip).toStdString());
    auto card = QXCreate<TMaltorenValueCard>(chip);
    // On SLE chips the layout starts behind an extra header, and ImageCopy takes raw image
    // positions, so the shift is added by hand.
    const int offset = card->HasSLEHeader() ? TCustomMemoryCard::SLEHeaderSize : 0;
    // 650.00 is 65000 cents or 0xFDE8, stored high byte first as FD E8. It is also the largest
    // balance accepted, as the next step shows.
    card->CardValue1Property()->SetValue(Currency::FromCents(65000));
    for (int address : {14, 18, 22, 36, 40, 42})
      EXPECT_EQ(card->ImageCopy(address + offset, 2), QByteArray("\xFD\xE8", 2)) << address;
    EXPECT_EQ(card->CardValue1Property()->GetValue(), Currency::FromCents(65000));

    // One cent above the limit is refused: SetValue returns normally and the 65000 written before
    // stays.
    card->CardValue1Property()->SetValue(Currency::FromCents(65001));
    EXPECT_EQ(card->CardValue1Property()->GetValue(), Currency::FromCents(65000));
    // Zero must reach all the copies too; a copy left at the old amount would contradict the
    // others.
    card->CardValue1Property()->SetValue(Currency());
    for (int address : {14, 18, 22, 36, 40, 42})
      EXPECT_EQ(card->ReadWord(address, true), 0) << address;
  }
}

TEST(MaltorenValueCard, CountsDebitValueAndWashKitchenHaveBackups) {
  auto card = QXCreate<TMaltorenValueCard>(S::SCT_I2C_2K);
  card->LoadCountProperty()->SetValue(7);
  card->WashKitchenNumberProperty()->SetValue(1234);
  // 65535 is an ordinary amount for this field and fills the whole word.
  card->DebitValueProperty()->SetValue(65535);
  EXPECT_EQ(card->ReadWord(32), 7);
  EXPECT_EQ(card->ReadWord(34), 1234);
  EXPECT_EQ(card->ReadWord(44), 65535);
  // FieldAs is expected to find a word field here; null would mean that the address is empty or
  // holds another type.
  for (int address : {50, 52, 54})
    EXPECT_NE(card->FieldAs<TWordCardProperty>(address), nullptr) << address;
  EXPECT_EQ(card->FieldAt(54)->GetCaption(), QStringLiteral("Testplatz 3 (FW-Version)"));
}

TEST(MaltorenCards, HeaderBackupsFollowTypeAndUser) {
  auto card = QXCreate<TMaltorenCounterCard>(S::SCT_I2C_2K);
  // Stays in force until the test ends, so both header fields are set and read back within one
  // update mode.
  TCardUpdateMode update(*card);
  card->CardTypeProperty()->SetDefault();
  card->CardUserProperty()->SetDefault();
  // Setting the type fills word 30 as well, and setting the user fills word 38; neither backup is
  // written directly by the test.
  EXPECT_EQ(card->ReadWord(30), CardTypeCode(T::qxCounterCard));
  EXPECT_EQ(card->ReadWord(38), 0x02AA);
  EXPECT_EQ(card->LayoutFields().size(), 2u);
}

// --- Mifare value card

TEST(MaltorenMFValueCard, BalanceLimitsAndBackupBlock) {
  auto card = QXCreate<TMaltorenMFValueCard>(S::SCT_CL_MIFARE_1K);
  auto *balance = card->CardValueProperty();
  struct TCase {
    int64_t Cents;
    bool Allowed;
  };
  // Both limits are tested with the first value beyond them: the balance may run from -50.00 to
  // 650.00, ends included.
  for (const TCase &c : {TCase{-5000, true}, TCase{65000, true}, TCase{-5001, false}, TCase{65001, false}})
    EXPECT_EQ(balance->IsAllowed(Currency::FromCents(c.Cents)), c.Allowed) << c.Cents;

  balance->SetValue(Currency::FromCents(-1234));
  // These are byte addresses, not block numbers: 96 is block 6 and 128 is block 8, in two
  // different sectors. Both carry the Mifare value format of value, inverted value, value. For
  // -1234 the inverted word is 1233. A change to one block alone would leave the backup out of
  // step.
  for (int block : {96, 128}) {
    SCOPED_TRACE(block);
    EXPECT_EQ(card->ReadInteger(block), -1234);
    EXPECT_EQ(card->ReadInteger(block + 4), ~int32_t(-1234));
    EXPECT_EQ(card->ReadInteger(block + 8), -1234);
  }
  EXPECT_EQ(balance->GetHint(), QStringLiteral("Kartenguthaben in Währungseinheiten."));
}

TEST(MaltorenMFValueCard, LayoutOfTheHeaderBlock) {
  auto card = QXCreate<TMaltorenMFValueCardCustom11>(S::SCT_CL_MIFARE_4K);
  card->WashKitchenNumberProperty()->SetValue(0x1234);
  card->FieldAs<TByteCardProperty>(94)->SetValue(200);
  // Refused, so byte 95 keeps its 0, which is the last byte of the dump below.
  card->FieldAs<TByteCardProperty>(95)->SetValue(6); // beyond the languages
  // The date is a day count in a word: 0x0102 is day 258 and is stored low byte first as 02 01.
  card->FieldAs<TMaltorenMFDateProperty>(92)->SetValue(TDateTime(0x0102));
  // Read from byte 80: 34 12 is the number 0x1234 with its low byte first, 02 01 at 92 is the
  // date, C8 at 94 is 200. The literal is split in the middle of the date, because 92 is the
  // thirteenth byte.
  EXPECT_EQ(card->ImageCopy(80, 16).toHex(), QByteArray("34120000000000000000000002"
                                                        "01c800"));
  EXPECT_TRUE(card->FieldAt(92)->GetHint().isEmpty());
}

// --- wash-kitchen numbers

TEST(MaltorenCards, WashKitchenNumberByKind) {
  constexpr uint16_t GK = TMaltorenWashKitchenNumberCardProperty::GeneralKey;
  // The table below relies on the general key lying outside the plain range and being distinct
  // from 65535; another value would make its last row meaningless.
  static_assert(GK > 19999 && GK < 65535);
  struct TCase {
    uint16_t Value;
    bool Plain;     // value, loading (0 and 65535 aside) and administration cards
    bool Parameter; // the parameter card
  };
  // The rows sit on the edges of the range 1000 to 19999. 65535 is left out since the kinds differ
  // on it; it is checked separately after the loop.
  const TCase cases[] = {{0, true, true},     {999, false, false},   {1000, true, true},
                         {19999, true, true}, {20000, false, false}, {GK, false, true}};
  auto value = QXCreate<TMaltorenValueCard>(S::SCT_I2C_2K);
  auto vorlan = QXCreate<TMaltorenVorlanCard>(S::SCT_I2C_2K);
  auto admin = QXCreate<TMaltorenAdminCard>(S::SCT_I2C_2K);
  auto mfAdmin = QXCreate<TMaltorenMFAdminCard>(S::SCT_CL_MIFARE_1K);
  auto parameter = QXCreate<TMaltorenParameterCard>(S::SCT_I2C_2K);
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Value);
    EXPECT_EQ(value->WashKitchenNumberProperty()->IsAllowed(c.Value), c.Plain);
    EXPECT_EQ(vorlan->FieldAs<TWordCardProperty>(12)->IsAllowed(c.Value), c.Plain);
    // The address of the number depends on the kind: 12 on the loading and parameter cards, 34 on
    // the administration card, 80 on its Mifare counterpart.
    EXPECT_EQ(admin->FieldAs<TWordCardProperty>(34)->IsAllowed(c.Value), c.Plain);
    EXPECT_EQ(mfAdmin->FieldAs<TWordCardProperty>(80)->IsAllowed(c.Value), c.Plain);
    EXPECT_EQ(parameter->FieldAs<TWordCardProperty>(12)->IsAllowed(c.Value), c.Parameter);
  }
  EXPECT_TRUE(vorlan->FieldAs<TWordCardProperty>(34)->IsAllowed(65535));
  EXPECT_FALSE(admin->FieldAs<TWordCardProperty>(12)->IsAllowed(65535));

  auto *number = parameter->FieldAs<TMaltorenWashKitchenNumberCardProperty>(12);
  // One SetValue on word 12 also updates the backup in word 34. The cell then shows a name in
  // place of the number 65534.
  number->SetValue(GK);
  EXPECT_EQ(parameter->ReadWord(34), GK);
  EXPECT_EQ(number->GetCellText(), QStringLiteral("Generalschlüssel"));
  EXPECT_EQ(number->GetValuesText(), QStringLiteral("0, 1000..19999, 65534, 65535"));
  EXPECT_EQ(vorlan->FieldAt(12)->GetHint(),
            QStringLiteral("Waschküchennummer, verhindert die Verwedung von Karten an Systemen mit "
                           "unterschiedlicher Nummer."));

  // Without EditEnabled the general key is neither taken nor offered.
  number->SetValue(1234);
  parameter->SetEditEnabled(false);
  // The field was given 1234 beforehand so that the refusal can be seen; had the general key still
  // been stored, a refused write would look like an accepted one.
  number->SetValue(GK);
  EXPECT_EQ(number->GetValue(), 1234);
  EXPECT_EQ(number->GetCellText(), QStringLiteral("1234"));
  EXPECT_EQ(number->GetValuesText(), QStringLiteral("0, 1000..19999, 65535"));
}

// --- parameter card

TEST(MaltorenParameterCard, DefaultsOfANewCard) {
  auto card = QXCreate<TMaltorenParameterCard>(S::SCT_I2C_2K);
  card->SetDefaults();
  EXPECT_EQ(card->ReadWord(12), 65535);
  // Word 34 is the backup of the number in word 12, so it has to follow the default as well.
  EXPECT_EQ(card->ReadWord(34), 65535);
  EXPECT_TRUE(card->FieldAt(34)->IsValid());
  EXPECT_EQ(card->ReadWord(64), 281);
  // Its default 0 breaks the serial-number rule: a new card waits for the device's number.
  EXPECT_FALSE(card->FieldAt(66)->IsValid());
  // Fields that default to 65535 and accept it as valid. Address 118 is missing on purpose: it
  // also accepts 65535 but starts with 2.
  const int parameters[] = {82,  84,  86,  88,  90,  92,  120, 122, 124, 126,
                            128, 130, 132, 160, 162, 164, 166, 168, 170, 172};
  for (int address : parameters) {
    SCOPED_TRACE(address);
    auto *parameter = card->FieldAs<TWordCardProperty>(address);
    // Stops at a missing field, because the lines below dereference the pointer.
    ASSERT_NE(parameter, nullptr);
    EXPECT_EQ(parameter->GetValue(), 65535);
    EXPECT_TRUE(parameter->IsValid());
    EXPECT_TRUE(parameter->GetCaption().startsWith(QStringLiteral("P-")));
  }
  EXPECT_EQ(card->ReadWord(118), 2);
  EXPECT_TRUE(card->FieldAs<TWordCardProperty>(118)->IsAllowed(65535));
  EXPECT_EQ(card->FieldAt(164)->GetCaption(), QStringLiteral("P-202 Max. Programmdauer Last 2 [m]"));
  EXPECT_EQ(card->FieldAt(62), nullptr);
}

TEST(MaltorenParameterCard, AmountDurationRelation) {
  struct TCase {
    uint16_t Duration, Amount, Maximum;
    bool Valid;
  };
  // With q = amount * maximum / duration, 100 * 600 / 100 = 600 passes, 999 passes and 1000 fails.
  // The row 200, 100, 100 fails although q is 50: there the duration exceeds the maximum, while
  // equal values pass. A duration of 0 is refused rather than divided by. A q of exactly 65535
  // passes, but 1 * 600000 does not. The product 65535 * 65535 does not fit a signed 32-bit
  // integer, so the calculation needs a wider or unsigned type.
  const TCase cases[] = {
      {0, 100, 600, false},    {100, 100, 600, true}, // q = 600
      {600, 1000, 600, false}, {600, 999, 600, true}, // q = 1000, q = 999
      {200, 100, 100, false},  {65535, 65535, 65535, true},
      {100, 65535, 100, true}, {1, 1000, 600, false}, // q = 65535 exactly; q far above
  };
  auto card = QXCreate<TMaltorenParameterCard>(S::SCT_I2C_2K);
  for (const TCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.Duration << " " << c.Amount << " " << c.Maximum);
    // The static rule is tried with the raw numbers first, since the fields may refuse some of
    // them and then keep the previous row's value.
    EXPECT_EQ(TMaltorenAmountDurationCPR::IsValid(c.Duration, c.Amount, c.Maximum), c.Valid);
    card->FieldAs<TWordCardProperty>(120)->SetValue(c.Duration);
    card->FieldAs<TWordCardProperty>(122)->SetValue(c.Amount);
    card->FieldAs<TWordCardProperty>(124)->SetValue(c.Maximum);
    // Through the properties, where the values are in their ranges.
    if (card->ReadWord(120) == c.Duration && card->ReadWord(122) == c.Amount &&
        card->ReadWord(124) == c.Maximum) {
      // All three fields answer for the load as a whole, so one broken relation makes each of them
      // invalid.
      for (int address : {120, 122, 124})
        EXPECT_EQ(card->FieldAt(address)->IsValid(), c.Valid) << address;
    }
  }
}

// Members are initialised in the order they are declared: dialogs must exist before previous
// installs it and keeps the service it replaced. The destructor body runs before the members are
// destroyed, so the old service is back by the time the card goes.
class MaltorenParameterValidation : public ::testing::Test {
protected:
  std::shared_ptr<qxtest::TFakeDialogService> dialogs = std::make_shared<qxtest::TFakeDialogService>();
  std::shared_ptr<IQXDialogService> previous = SetDialogService(dialogs);
  std::unique_ptr<TMaltorenParameterCard> card = QXCreate<TMaltorenParameterCard>(S::SCT_I2C_2K);

  ~MaltorenParameterValidation() override { SetDialogService(previous); }

  // Takes the address of the duration; amount and maximum follow in the next two words. Values
  // outside a field's range would be dropped, so the tests use ones that the fields accept.
  void SetLoad(int first, uint16_t duration, uint16_t amount, uint16_t maximum) {
    card->FieldAs<TWordCardProperty>(first)->SetValue(duration);
    card->FieldAs<TWordCardProperty>(first + 2)->SetValue(amount);
    card->FieldAs<TWordCardProperty>(first + 4)->SetValue(maximum);
  }
};

TEST_F(MaltorenParameterValidation, ABrokenLoadIsRepairedSilently) {
  card->SetDefaults();
  // Gives 1000 * 600 / 1 = 600000, far over the limit. The second load gives 600 and must come
  // through validation untouched.
  SetLoad(120, 1, 1000, 600);
  SetLoad(160, 100, 100, 600);
  card->ValidateProperties();
  EXPECT_TRUE(card->FieldAt(120)->IsValid());
  EXPECT_EQ(card->ReadWord(120), 65535);
  EXPECT_EQ(card->ReadWord(160), 100);
  EXPECT_TRUE(dialogs->Boxes.empty());
}

// A load whose parameters validation cannot change stays as it is and is reported.
TEST_F(MaltorenParameterValidation, ALoadThatStaysBrokenIsReported) {
  card->SetDefaults();
  SetLoad(160, 1, 1000, 600);
  // Taking the fields out of use keeps validation from resetting them, which is how the broken
  // load survives to be reported.
  for (int address : {160, 162, 164})
    card->FieldAt(address)->SetAvailable(false);
  card->ValidateProperties();
  EXPECT_EQ(card->ReadWord(160), 1);
  // One box for the load, not one for each of its three fields. ASSERT, because Boxes[0] is read
  // next.
  ASSERT_EQ(dialogs->Boxes.size(), 1u);
  EXPECT_EQ(dialogs->Boxes[0].Text,
            QStringLiteral("Der Wert der Formel \"P-201 * P-202 / P-200\" muss kleiner als "
                           "1000 sein!"));
  EXPECT_EQ(dialogs->Boxes[0].Type, mtInformation);
  EXPECT_EQ(dialogs->Boxes[0].Buttons, TMsgDlgButtons({mbOK}));
}

// --- serial numbers

TEST(MaltorenCards, DeviceSerialNumbers) {
  auto parameter = QXCreate<TMaltorenParameterCard>(S::SCT_I2C_2K);
  auto *memorySerial = parameter->FieldAs<TMaltorenDeviceSerialNumber>(66);
  struct TMemoryCase {
    uint32_t Value;
    bool Allowed;
  };
  // Read as YWWy xxxx, 10121000 is 1 01 2 1000. The last four digits must lie from 1000 to 2999.
  // 5321000 has a leading zero, so it means week 53 and passes; 5421000 means week 54 and fails.
  for (const TMemoryCase &c :
       {TMemoryCase{10120000, false}, TMemoryCase{10121000, true}, TMemoryCase{10122999, true},
        TMemoryCase{10123000, false}, TMemoryCase{5321000, true}, TMemoryCase{5421000, false},
        TMemoryCase{0, false}, TMemoryCase{4294967295u, false}})
    EXPECT_EQ(memorySerial->IsAllowed(c.Value), c.Allowed) << c.Value;
  // 10121000 is 154 * 65536 + 28456, so word 66 holds 28456.
  memorySerial->SetValue(10121000);
  EXPECT_EQ(parameter->ReadWord(66), 10121000 & 0xFFFF); // the low word first
  EXPECT_EQ(memorySerial->GetValuesText(), QStringLiteral("YWWy xxxx"));

  auto hardware = QXCreate<TMaltorenMFHardwareTestCard>(S::SCT_CL_MIFARE_4K);
  auto *mifareSerial = hardware->FieldAs<TMaltorenMFDeviceSerialNumber>(1984);
  // Read as 30x YYKW zzz, 3011001001 is 301, year 10, week 01, number 001. The week is checked
  // against its year: week 53 fails for 2010 and passes for 2015. Week 00, year 00 and the prefix
  // 303 are refused. 4294967295, all bits set, is accepted here, unlike on the memory card.
  for (const TMemoryCase &c :
       {TMemoryCase{3011001001u, true}, TMemoryCase{3021053999u, false}, // 2010: 52 weeks
        TMemoryCase{3021553000u, true},                                  // 2015: 53 weeks
        TMemoryCase{3031001001u, false}, TMemoryCase{3011054001u, false}, TMemoryCase{3010001001u, false},
        TMemoryCase{3011000001u, false}, TMemoryCase{4294967295u, true}, TMemoryCase{0, false}})
    EXPECT_EQ(mifareSerial->IsAllowed(c.Value), c.Allowed) << c.Value;
  mifareSerial->SetValue(3011001001u);
  EXPECT_EQ(hardware->ReadCardinal(1984), 3011001001u);
  EXPECT_EQ(mifareSerial->GetCellText(), QStringLiteral("301 1001 001"));
  EXPECT_EQ(mifareSerial->GetValuesText(), QStringLiteral("30x YYKW zzz"));
}

// --- other kinds

TEST(MaltorenCards, CashInitCardHasAWashKitchenNumberAt82) {
  auto card = QXCreate<TMaltorenCashInitCard>(S::SCT_I2C_2K);
  card->SetDefaults();
  auto *number = card->FieldAs<TMaltorenWashKitchenNumberCardProperty>(82);
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->GetValue(), 65535);
  // Here 65535 is both the default and an allowed value, so a new card starts out with a valid
  // number.
  for (uint16_t value : {0, 1000, 19999, 65535})
    EXPECT_TRUE(number->IsAllowed(value)) << value;
  EXPECT_FALSE(number->IsAllowed(999));
  EXPECT_EQ(card->ReadWord(64), 252);
  EXPECT_EQ(card->ReadWord(190), 65535);
  EXPECT_EQ(card->FieldAt(50), nullptr);
}

// --- service-test-program card

TEST(MaltorenServiceCard2, ExtentsFollowThePointer) {
  struct TCase {
    uint16_t Pointer;
    int MemorySize;
    int DataLength, ReserveStart, ReserveLength;
  };
  // The rows fit 18 bytes a count, rounded up to steps of 64 with at least 64: 100 gives 1800,
  // hence 1856, and the reserve starts at 128 + 1856 = 1984. The length is cut to what the chip
  // has left, 8192 - 128 = 8064 for pointer 7281. From 7282 on, the pointer counts as out of range
  // and gives 64, just as 0 does; 0xFFFF does the same.
  const TCase cases[] = {
      {100, 8192, 1856, 1984, 6208}, {64, 8192, 1152, 1280, 6912},  {0, 8192, 64, 192, 8000},
      {1, 8192, 64, 192, 8000},      {7281, 8192, 8064, 8192, 0},   {7282, 8192, 64, 192, 8000},
      {100, 256, 128, 256, 0},       {0xFFFF, 4224, 64, 192, 4032},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.Pointer << " on " << c.MemorySize);
    const auto header = TMaltorenServiceCard2::AreaExtent(0, c.Pointer, c.MemorySize);
    const auto data = TMaltorenServiceCard2::AreaExtent(1, c.Pointer, c.MemorySize);
    const auto reserve = TMaltorenServiceCard2::AreaExtent(2, c.Pointer, c.MemorySize);
    EXPECT_EQ(header.Start, 0);
    EXPECT_EQ(header.Length, 128);
    EXPECT_EQ(data.Start, 128);
    EXPECT_EQ(data.Length, c.DataLength);
    EXPECT_EQ(reserve.Start, c.ReserveStart);
    EXPECT_EQ(reserve.Length, c.ReserveLength);
  }
}

TEST(MaltorenServiceCard2, AreasOfANewCardAndOfACardRead) {
  auto card = QXCreate<TMaltorenServiceCard2>(S::SCT_I2C_16K);
  EXPECT_EQ(card->DataPointer(), 64);
  const char *names[] = {"Karten-Header", "Daten", "Reserve"};
  const uint8_t erase[] = {0x00, 0xFF, 0xFF};
  for (int i = 0; i < 3; ++i) {
    auto *area = card->MemoryWorkSpace(i);
    EXPECT_EQ(area->Name(), QString::fromUtf8(names[i]));
    EXPECT_EQ(area->EraseByte(), erase[i]);
    EXPECT_TRUE(area->Readable() && area->Writable()) << i;
    EXPECT_FALSE(area->Modified()) << "a new card has nothing to write, area " << i;
  }
  // The starting pointer 64 gives 64 * 18 = 1152 bytes, already a multiple of 64.
  EXPECT_EQ(card->MemoryWorkSpace(1)->Length(), 1152);

  // Reading keeps the pointer the card carries: setting up the areas writes nothing.
  QByteArray header(128, '\0');
  // The pointer lies in the last two header bytes, high byte first: 0, 100.
  header[126] = 0;
  header[127] = 100;
  // The header has to be loaded first, because its pointer sets the size of the other two areas.
  // Only then do 1856 bytes fit the data area, and the last 64 of the 2048 bytes the reserve.
  card->SetWorkSpaceData(0, header);
  card->SetWorkSpaceData(1, QByteArray(1856, '\x11'));
  card->SetWorkSpaceData(2, QByteArray(64, '\x22'));
  EXPECT_EQ(card->DataPointer(), 100);
  EXPECT_EQ(card->MemoryWorkSpace(2)->Start(), 1984);
  // 1983 is the last data byte and 1984 the first of the reserve; an extent off by one would give
  // the wrong area or the wrong fill byte.
  EXPECT_EQ(card->WorkSpaceOfAddress(1983), 1);
  EXPECT_EQ(card->WorkSpaceOfAddress(1984), 2);
  EXPECT_EQ(card->ReadByte(1983), 0x11);
  EXPECT_EQ(card->ReadByte(1984), 0x22);
  EXPECT_TRUE(card->AllWorkSpacesLoaded());

  card->FieldAs<TMaltorenDeviceSerialNumber>(118)->SetValue(10121000);
  EXPECT_EQ(card->FieldAs<TMaltorenDeviceSerialNumber>(118)->GetValue(), 10121000u);
  EXPECT_NE(card->FieldAs<TCollectorCardDateProperty>(122), nullptr);
}

// A chip smaller than the header and data areas gets areas inside its memory.
TEST(MaltorenServiceCard2, SmallChipsKeepTheAreasInsideTheMemory) {
  auto card = QXCreate<TMaltorenServiceCard2>(S::SCT_SLE_4442);
  // A pointer of 7000 asks for 126000 bytes on a chip of 256, so the areas must be cut to fit.
  card->FieldAs<TWordCardProperty>(TMaltorenServiceCard2::PointerAddress)->SetValue(7000);
  for (int i = 0; i < 3; ++i) {
    auto *area = card->MemoryWorkSpace(i);
    EXPECT_LE(area->Start() + area->Length(), card->MemorySize()) << i;
    // Erasing has to work for an area of length 0 too, which is what the reserve becomes when the
    // data area takes all that is left.
    EXPECT_NO_THROW(card->EraseWorkSpace(i)) << i;
  }
}

TEST(MaltorenMFHardwareTestCard, DataSectorsAreReadAndWrittenWithTheHeader) {
  auto card = QXCreate<TMaltorenMFHardwareTestCard>(S::SCT_CL_MIFARE_4K);
  struct TCase {
    int Block;
    bool Readable, Writable;
  };
  // Pairs on both sides of each edge: 123 is out and 124 is in, 243 is in and 244 is out. Blocks
  // 127 and 159 are sector trailers, 159 because sectors have 16 blocks from block 128 on; they
  // may be read but not written.
  const TCase cases[] = {{4, true, true},   {9, false, false},   {123, false, false},
                         {124, true, true}, {127, true, false},  {128, true, true},
                         {243, true, true}, {244, false, false}, {159, true, false}};
  for (const TCase &c : cases) {
    TSmartCardWorkSpace *area = card->GetWorkSpace(c.Block);
    EXPECT_EQ(area->Readable(), c.Readable) << c.Block;
    EXPECT_EQ(area->Writable(), c.Writable) << c.Block;
  }
  // Half a day has an exact binary form, so the round trip can be compared for equality. 65536 is
  // the first day number that no longer fits 16 bits.
  card->FieldAs<TMaltorenMFDateTimeProperty>(1988)->SetValue(TDateTime(46000.5));
  EXPECT_EQ(card->FieldAs<TMaltorenMFDateTimeProperty>(1988)->GetValue(), TDateTime(46000.5));
  EXPECT_FALSE(card->FieldAs<TMaltorenMFDateTimeProperty>(1988)->IsAllowed(TDateTime(65536)));
}

TEST(MaltorenMFCards, SmallLayouts) {
  auto vorlan = QXCreate<TMaltorenMFVorlanCard>(S::SCT_CL_MIFARE_1K);
  auto *loadCode = vorlan->FieldAs<TWordCardProperty>(82);
  loadCode->SetValue(0xABCD);
  // Mifare kinds store words low byte first, the reverse of the memory value card's FD E8.
  EXPECT_EQ(vorlan->ImageCopy(82, 2), QByteArray("\xCD\xAB", 2));
  EXPECT_TRUE(loadCode->IsAllowed(0));
  // This kind adds no fields to the header, so an empty layout is correct for it.
  EXPECT_EQ(QXCreate<TMaltorenMFGlobalAdminCard>(S::SCT_CL_MIFARE_1K)->LayoutFields().size(), 0u);
}

} // namespace
