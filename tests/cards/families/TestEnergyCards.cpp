/*
 * Checks the Energie cards by setting typed properties and reading the raw image behind them, or
 * by planting bytes and asking the properties what they make of them. No reader takes part: each
 * card is created in memory with a chip type, and that type decides where the fields lie. On an
 * SLE chip most value card fields sit 32 bytes higher than on I2C, so the same field appears here
 * under two addresses, such as 12 and 44. The value card gets most of the tests, above all its big
 * mode, in which one flag word changes the unit of the value and the place of the operator number.
 * The registration table, the service, collector and loading cards and the Mifare kinds follow the
 * same pattern with fewer cases.
 */
#include "cards/families/EnergyCards.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

namespace {

using S = TSmartCardType;
using T = TQXCardType;

// Every kind starts on I2C unless a test names a chip. Only the value card needs a write first,
// because its meaning depends on the flag word.
template <class C> std::unique_ptr<C> NewCard(S chip = S::SCT_I2C_2K) {
  auto card = QXCreate<C>(chip);
  // An erased value card reads as big (flag word 65535); start in normal mode.
  if constexpr (std::is_same_v<C, TEnergyValueCard>)
    card->WriteWord(12, 0, true);
  return card;
}

// The card's property of class P at an image address; null when there is none.
template <class P> P *PropertyAt(TCustomMemoryCard &card, int address) {
  // The cast also accepts classes derived from P, and the first match in list order wins. The
  // address compared is the effective one, so on an SLE chip it must include the header offset.
  for (int i = 0; i < card.Properties()->Count(); ++i)
    if (auto *property = dynamic_cast<P *>(card.Properties()->Items(i)))
      if (property->EffectiveAddress() == address)
        return property;
  return nullptr;
}

// Takes int so that literals above 0x7F, such as 0xFF, can stand in braces without a narrowing
// error where char is signed.
QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray bytes;
  for (int value : values)
    bytes.append(char(value));
  return bytes;
}

// --- registration

struct TKindCase {
  // Compared with the class name the registration reports, and used as the trace label when a row
  // fails.
  const char *ClassName;
  T Type;
  const char *Name;
  const char *Family = "Energie";
  // SCT_UNKNOWN doubles as the mark of a contact card: such a row expects no key routine and is
  // created on SCT_I2C_2K.
  S Chip = S::SCT_UNKNOWN; // Mifare kinds: the one chip
};

// The order counts: row i is compared with registration i, so a new kind has to be inserted at the
// same position here as in RegisterEnergyCards.
const TKindCase Kinds[] = {
    {"TEnergyValueCard", T::qxValueCard, "Energie Wertkarte"},
    {"TEnergyServiceCard", T::qxServiceCard, "Energie Servicekarte"},
    {"TEnergyServiceCardX1", T::qxServiceCard7, "Energie Servicekarte X1"},
    {"TEnergyServiceCardX2", T::qxServiceCard9, "Energie Servicekarte X2"},
    {"TEnergyCollectorCard", T::qxCollectorCard, "Energie Collector Card"},
    {"TEnergyParameterCard", T::qxParameterCard, "Energie Parameterkarte"},
    {"TEnergyVorlanCard", T::qxVorlanCard, "Energie Ladekarte"},
    {"TEnergyAdminCard", T::qxAdminCard, "Energie Verwaltungskarte"},
    {"TEnergyCounterCard", T::qxCounterCard, "Energie Zählerstandskarte"},
    {"TEnergyCodeCard", T::qxTransactionCard, "Energie Codekarte"},
    {"TEnergyMFValueCard", T::qxValueCard, "Energie Wertkarte", "Energie MF", S::SCT_CL_MIFARE_4K},
    {"TEnergyMFVorlanCard", T::qxVorlanCard, "Energie Ladekarte", "Energie MF", S::SCT_CL_MIFARE_1K},
    {"TEnergyMFCounterCard", T::qxCounterCard, "Energie Zählerstandskarte", "Energie MF",
     S::SCT_CL_MIFARE_1K},
    {"TEnergyMFServiceCard", T::qxServiceCard, "Energie Servicekarte", "Energie MF", S::SCT_CL_MIFARE_4K},
    {"TEnergyMFHardwareTestCard", T::qxServiceCard2, "Energie HWT-Karte", "Energie MF", S::SCT_CL_MIFARE_4K},
    {"TEnergyMFAdminCard", T::qxAdminCard, "Energie Verwaltungskarte", "Energie MF", S::SCT_CL_MIFARE_1K},
};

TEST(EnergyCards, RegistersEveryKindInOrderWithItsTypeUserAndName) {
  const auto list = RegisterEnergyCards();
  // Must stop the test on a mismatch, since the loop indexes Kinds by the length of the registered
  // list and would run past the table if that list were longer.
  ASSERT_EQ(list.size(), std::size(Kinds));
  for (size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(Kinds[i].ClassName);
    EXPECT_EQ(list[i].CardClass->ClassName(), QString::fromUtf8(Kinds[i].ClassName));
    EXPECT_EQ(list[i].Family, QString::fromUtf8(Kinds[i].Family));
    EXPECT_EQ(list[i].NordivClass->CardType(), Kinds[i].Type);
    EXPECT_EQ(list[i].NordivClass->CardUser(), TQXCardUser::uUser8);
    EXPECT_EQ(CardUserCode(list[i].NordivClass->CardUser()), 0x08AA);
    EXPECT_EQ(list[i].CardClass->GetCardName(), QString::fromUtf8(Kinds[i].Name));
    const bool mifare = Kinds[i].Chip != S::SCT_UNKNOWN;
    // Mifare kinds must carry the very routine registered for user 8, compared by pointer; contact
    // cards must carry none.
    EXPECT_EQ(list[i].NordivClass->KeyAlgorithm(), mifare ? MifareKeyRoutine(TQXCardUser::uUser8) : nullptr);
    auto card = list[i].CardClass->Create(mifare ? Kinds[i].Chip : S::SCT_I2C_2K);
    // A cast to a reference throws std::bad_cast when the class is wrong, which GoogleTest reports
    // as a failure, so no null check is needed.
    auto &nordivCard = dynamic_cast<TCustomNordivCard &>(*card);
    if (mifare) {
      // The whole set is compared: a Mifare kind that accepted a second chip would fail here.
      EXPECT_EQ(nordivCard.MemoryCardClass().SupportedSmartCardTypes(), TSmartCardTypes{Kinds[i].Chip});
      TNordivCardData data;
      nordivCard.GetCardData(data);
      EXPECT_EQ(data.ChipType, Ord(Kinds[i].Chip));
      EXPECT_EQ(data.Number, 0);
    } else {
      EXPECT_FALSE(nordivCard.MemoryCardClass().SupportedSmartCardTypes().Contains(S::SCT_CL_MIFARE_1K));
    }
  }
}

// Only the two header properties are set; the words at 24 and 30 must then hold the user and type
// codes without being written by the test.
TEST(EnergyCards, HeaderBackupsFollowUserAndType) {
  auto card = NewCard<TEnergyCounterCard>();
  TCardUpdateMode update(*card);
  card->CardTypeProperty()->SetValue(T::qxCounterCard);
  card->CardUserProperty()->SetValue(TQXCardUser::uUser8);
  EXPECT_EQ(card->ReadWord(24), 0x08AA);
  EXPECT_EQ(card->ReadWord(30), CardTypeCode(T::qxCounterCard));
  for (int address : {36, 38})
    EXPECT_NE(card->FieldAs<TWordCardProperty>(address), nullptr) << address;
}

// --- value card: number and value

TEST(EnergyValueCard, CustomerNumberInBothWordOrders) {
  struct TCase {
    S Chip;
    int Address;
    QByteArray Stored;
  };
  // The number 0x00012345 splits into the words 0x0001 and 0x2345. I2C stores the low word first
  // at 2, SLE the high word first at 34, which is 2 plus the 32 byte header. Within a word the
  // high byte comes first on both.
  const TCase cases[] = {
      {S::SCT_I2C_2K, 2, Bytes({0x23, 0x45, 0x00, 0x01})},
      {S::SCT_SLE_4442, 34, Bytes({0x00, 0x01, 0x23, 0x45})},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(ChipTypeName(c.Chip).toStdString());
    auto card = NewCard<TEnergyValueCard>(c.Chip);
    card->CustomerNumberProperty()->SetValue(0x00012345);
    EXPECT_EQ(card->ImageCopy(c.Address, 4), c.Stored);
    EXPECT_EQ(card->CustomerNumberProperty()->GetValue(), 0x00012345u);
    // The VKT property looks at the same four bytes with the words exchanged, so 0x00012345 reads
    // as 0x23450001.
    EXPECT_EQ(card->CustomerNumberVKTProperty()->GetValue(), 0x23450001u);
    // Writing through the VKT view must exchange the words too; read back through the normal
    // property, the number appears swapped.
    card->CustomerNumberVKTProperty()->SetValue(0x00012345);
    EXPECT_EQ(card->CustomerNumberProperty()->GetValue(), 0x23450001u);
  }
}

// Validation resets other invalid fields, as ValidityWordsTakeOnlyZero shows. The customer number
// is the exception: even an invalid 0 has to survive both the card-wide validation and its own
// ValidateOrDefault.
TEST(EnergyValueCard, ValidationNeverResetsTheCustomerNumber) {
  auto card = NewCard<TEnergyValueCard>();
  card->WriteCardinal(2, 0); // 0 is not a valid customer number
  TCardUpdateMode update(*card);
  card->ValidateProperties();
  card->CustomerNumberProperty()->ValidateOrDefault();
  EXPECT_EQ(card->CustomerNumberProperty()->GetValue(), 0u);
  EXPECT_FALSE(card->CustomerNumberProperty()->IsAllowed(0));
  // The largest number allowed is 2147483646, one below the maximum of a signed 32-bit integer.
  EXPECT_TRUE(card->CustomerNumberProperty()->IsAllowed(2147483646));
  EXPECT_FALSE(card->CustomerNumberProperty()->IsAllowed(2147483647));
}

TEST(EnergyValueCard, ValueIsWrittenThreeTimesWithinItsLimits) {
  for (S chip : {S::SCT_I2C_2K, S::SCT_SLE_4442}) {
    SCOPED_TRACE(ChipTypeName(chip).toStdString());
    auto card = NewCard<TEnergyValueCard>(chip);
    // The addresses below are those of a card without header; SLE chips shift them by the header
    // size, so 14 becomes 46.
    const int offset = card->HasSLEHeader() ? TCustomMemoryCard::SLEHeaderSize : 0;
    // In normal mode the word counts cents, so 65000 means 650.00 and still fits 16 bits.
    card->CardValueProperty()->SetValue(Currency::FromCents(65000));
    for (int address : {14, 18, 22})
      EXPECT_EQ(card->ReadWord(address + offset), 65000) << address;
    // One cent above the limit must neither wrap round nor be stored; the card still reads 650.00.
    card->CardValueProperty()->SetValue(Currency::FromCents(65001));
    EXPECT_EQ(card->CardValueProperty()->GetValue(), Currency::FromCents(65000));
    card->CardValueProperty()->SetValue(Currency::FromCents(1234));
    EXPECT_EQ(card->ReadWord(22 + offset), 1234);
    EXPECT_EQ(card->CardValueProperty()->GetMax(), Currency::FromCents(65000));
    EXPECT_EQ(card->CardValueProperty()->GetDecimals(), 2);
  }
}

TEST(EnergyValueCard, DefaultsOfAFormattedCard) {
  for (S chip : {S::SCT_I2C_2K, S::SCT_SLE_4442}) {
    SCOPED_TRACE(ChipTypeName(chip).toStdString());
    // Created without NewCard on purpose: the card keeps its erased flag word, so PrepareFormat
    // and SetDefaults themselves have to bring it out of big mode.
    auto card = QXCreate<TEnergyValueCard>(chip);
    TCardUpdateMode update(*card);
    card->PrepareFormat();
    card->SetDefaults();
    EXPECT_FALSE(card->IsBigValueCard());
    EXPECT_EQ(card->CardValueProperty()->GetValue(), Currency());
    EXPECT_EQ(card->IDProperty()->Device()->GetDevice(), 1);
    for (int i = 0; i < TEnergyValueCard::TransferRecordCount; ++i)
      EXPECT_TRUE(card->TransferRecord(i)->IsValid()) << i;
    // Address 18 has two meanings. On I2C it is the second copy of the value, hence 0 on an empty
    // card; on SLE the value copies start at 46 and 18 holds the factor 20.
    EXPECT_EQ(card->ReadWord(18), card->HasProtectionMemory() ? 20 : 0); // "Ladefaktor" only on SLE
  }
}

// --- value card: big mode

struct TBigCard {
  std::unique_ptr<TEnergyValueCard> Card = NewCard<TEnergyValueCard>(S::SCT_SLE_4442);
  // The value is given in cents and must be a multiple of 100 if the card is to be switched to big
  // mode afterwards.
  TBigCard(uint16_t operatorNumber, int64_t cents, uint16_t currency = 1234) {
    Card->CurrencyProperty()->SetValue(currency);
    Card->OperatorNumberProperty()->SetValue(operatorNumber);
    Card->CardValueProperty()->SetValue(Currency::FromCents(cents));
  }
};

// The addresses include the SLE header: 44 is the flag word (12 + 32), 66 the backup operator
// number, 60 the former currency word (28 + 32), and 46, 50 and 54 the three value copies.
// Switching turns 1200 cents into 12 units, moves 4711 from 44 to 60 and fills 44 and 66 with
// 65535.
TEST(EnergyValueCard, BigModeMovesOperatorNumberAndCountsWholeUnits) {
  TBigCard big(4711, 1200);
  TEnergyValueCard &card = *big.Card;
  EXPECT_EQ(card.ReadWord(44), 4711); // the flag word holds the operator number
  card.BigValueCardProperty()->SetBigValueCard(true);
  ASSERT_TRUE(card.IsBigValueCard());
  EXPECT_EQ(card.ReadWord(44), 65535);
  EXPECT_EQ(card.ReadWord(66), 65535);
  EXPECT_EQ(card.ReadWord(60), 4711);
  EXPECT_EQ(card.OperatorNumberProperty()->GetValue(), 4711);
  for (int address : {46, 50, 54})
    EXPECT_EQ(card.ReadWord(address), 12) << address;
  EXPECT_EQ(card.CardValueProperty()->GetValue(), Currency::FromUnits(12));
  EXPECT_EQ(card.CardValueProperty()->GetMax(), Currency::FromUnits(65000));

  // What the word at 28 held as currency now belongs to the operator number.
  EXPECT_FALSE(card.CurrencyProperty()->GetVisible());
  EXPECT_FALSE(card.CurrencyProperty()->GetAvailable());
  EXPECT_FALSE(card.BackupOperatorNumberProperty()->GetVisible());
  EXPECT_TRUE(card.BackupBigValueCardProperty()->GetVisible());
  // A hidden currency must ignore writes. If it stored 2000, it would overwrite the operator
  // number that now occupies the same word.
  card.CurrencyProperty()->SetValue(2000);
  EXPECT_EQ(card.ReadWord(60), 4711);
  card.OperatorNumberProperty()->SetValue(4712);
  EXPECT_EQ(card.ReadWord(60), 4712);
  EXPECT_EQ(card.ReadWord(66), 65535); // the backup operator number is not written

  // 60000 whole units fit the word in big mode, where the limit is 65000 units instead of 650.00.
  card.CardValueProperty()->SetValue(Currency::FromUnits(60000));
  EXPECT_EQ(card.ReadWord(46), 60000);
  // The value has to come down again before the switch back, because 60000 units would be 6000000
  // cents and the switch would throw.
  card.CardValueProperty()->SetValue(Currency::FromUnits(12));

  // Leaving big mode undoes each step: the operator number, by now 4712, returns to 44 and its
  // backup to 66, and 12 units become 1200 cents again.
  card.BigValueCardProperty()->SetBigValueCard(false);
  EXPECT_FALSE(card.IsBigValueCard());
  EXPECT_EQ(card.ReadWord(44), 4712);
  EXPECT_EQ(card.ReadWord(66), 4712);
  EXPECT_EQ(card.ReadWord(46), 1200);
  EXPECT_EQ(card.CardValueProperty()->GetValue(), Currency::FromCents(1200));
  EXPECT_TRUE(card.CurrencyProperty()->GetVisible());
  EXPECT_FALSE(card.BackupBigValueCardProperty()->GetVisible());
}

TEST(EnergyValueCard, OnlySLECardsBecomeBig) {
  for (S chip : {S::SCT_I2C_2K, S::SCT_MX_1K}) {
    SCOPED_TRACE(ChipTypeName(chip).toStdString());
    auto card = NewCard<TEnergyValueCard>(chip);
    card->OperatorNumberProperty()->SetValue(4711);
    card->CardValueProperty()->SetValue(Currency::FromCents(1200));
    // The refusal is silent on these chips, with no exception, so the whole image is compared to
    // show that neither the value nor the operator number was converted.
    const QByteArray before = card->Image();
    card->BigValueCardProperty()->SetBigValueCard(true);
    EXPECT_FALSE(card->IsBigValueCard());
    EXPECT_EQ(card->Image(), before);
  }
}

// The operator number 65535 would be the big-mode flag: outside big mode the
// number refuses it, so the card neither switches unseen nor loses its value.
TEST(EnergyValueCard, TheOperatorNumberDoesNotSwitchToBigMode) {
  for (S chip : {S::SCT_I2C_2K, S::SCT_SLE_4442}) {
    SCOPED_TRACE(ChipTypeName(chip).toStdString());
    auto card = NewCard<TEnergyValueCard>(chip);
    card->OperatorNumberProperty()->SetValue(4711);
    card->CardValueProperty()->SetValue(Currency::FromCents(1200));
    const QByteArray before = card->Image();
    // Both ways in are tried, text and number, since either could put 65535 into the flag word.
    card->OperatorNumberProperty()->SetText(QStringLiteral("65535"));
    card->OperatorNumberProperty()->SetValue(65535);
    EXPECT_FALSE(card->IsBigValueCard());
    EXPECT_EQ(card->Image(), before);
    EXPECT_EQ(card->CardValueProperty()->GetValue(), Currency::FromCents(1200));
  }
  // In big mode the operator number lives at 60, away from the flag word, so 65535 is an ordinary
  // number there and must be stored.
  TBigCard big(4711, 1200);
  big.Card->BigValueCardProperty()->SetBigValueCard(true);
  big.Card->OperatorNumberProperty()->SetValue(65535); // at its place in big mode the word is no flag
  EXPECT_EQ(big.Card->OperatorNumberProperty()->GetValue(), 65535);
  EXPECT_TRUE(big.Card->IsBigValueCard());
}

// A switch that would lose part of the value is refused and changes nothing.
TEST(EnergyValueCard, SwitchThatLosesValueIsRefused) {
  // 12.50 has no whole-unit form, so converting it would drop 50 cents.
  TBigCard fraction(4711, 1250);
  QByteArray before = fraction.Card->Image();
  EXPECT_THROW(fraction.Card->BigValueCardProperty()->SetBigValueCard(true), ERangeError);
  // The image must be untouched after the exception, so the switch has to check the value before
  // it writes the flag or moves a number.
  EXPECT_EQ(fraction.Card->Image(), before);

  // The opposite direction: 1000 units are 100000 cents, above the 65000 that normal mode can
  // hold.
  TBigCard large(4711, 1200);
  large.Card->BigValueCardProperty()->SetBigValueCard(true);
  large.Card->CardValueProperty()->SetValue(Currency::FromUnits(1000));
  before = large.Card->Image();
  EXPECT_THROW(large.Card->BigValueCardProperty()->SetBigValueCard(false), ERangeError);
  EXPECT_EQ(large.Card->Image(), before);
  EXPECT_EQ(large.Card->CardValueProperty()->GetValue(), Currency::FromUnits(1000));
}

// --- value card: other fields

TEST(EnergyValueCard, ValidityWordsTakeOnlyZero) {
  auto card = NewCard<TEnergyValueCard>();
  // 1231 stands for any nonzero content; validation must replace it with 0.
  card->WriteWord(8, 1231);
  auto *start = card->FieldAs<TWordCardProperty>(8);
  EXPECT_FALSE(start->IsValid());
  TCardUpdateMode update(*card);
  card->ValidateProperties();
  EXPECT_EQ(card->ReadWord(8), 0);
}

TEST(EnergyValueCard, SLEOnlyWordsExistOnlyWithProtectionMemory) {
  auto i2c = NewCard<TEnergyValueCard>(S::SCT_I2C_2K);
  auto sle = NewCard<TEnergyValueCard>(S::SCT_SLE_4442);
  // Searches by caption, because these properties are in the list of an I2C card as well, where
  // they are merely unavailable and their address would say nothing useful.
  auto find = [](TEnergyValueCard &card, const char *caption) -> TSLEOnlyWordCardProperty * {
    for (int i = 0; i < card.Properties()->Count(); ++i)
      if (auto *p = dynamic_cast<TSLEOnlyWordCardProperty *>(card.Properties()->Items(i)))
        if (p->GetCaption() == QString::fromUtf8(caption))
          return p;
    return nullptr;
  };
  TSLEOnlyWordCardProperty *factor = find(*sle, "Ladefaktor");
  ASSERT_NE(factor, nullptr);
  // No header offset is added here: the word lies inside the 32 bytes that precede the shifted
  // fields.
  EXPECT_EQ(factor->EffectiveAddress(), 18);
  for (uint16_t value : {0, 20})
    EXPECT_TRUE(factor->IsAllowed(value)) << value;
  for (uint16_t value : {1, 19, 21})
    EXPECT_FALSE(factor->IsAllowed(value)) << value;
  factor->SetValue(20);
  EXPECT_EQ(sle->ReadWord(18), 20);

  // On I2C the word at 16 is the header's card user: never touched.
  const QByteArray before = i2c->Image();
  // Both SetDefault and SetValue have to do nothing on I2C. At 18, for example, a stray write
  // would damage the second copy of the card value.
  TCardUpdateMode update(*i2c);
  for (const char *caption :
       {"Verfügbare Transaktionen", "Ladefaktor", "Fehlerhafte Transaktionen", "Zufallszahl"}) {
    TSLEOnlyWordCardProperty *word = find(*i2c, caption);
    ASSERT_NE(word, nullptr) << caption;
    EXPECT_FALSE(word->GetAvailable());
    word->SetDefault();
    word->SetValue(20);
  }
  EXPECT_EQ(i2c->Image(), before);
}

TEST(EnergyValueCard, DeviceAndProtocolBytes) {
  auto card = NewCard<TEnergyValueCard>();
  TEnergyIDCardProperty *id = card->IDProperty();
  id->Device()->SetDevice(6);
  id->ProtocolVersion()->SetValue(1);
  EXPECT_EQ(card->ReadByte(41), 6);
  EXPECT_EQ(card->ReadByte(40), 1);
  EXPECT_EQ(id->Device()->GetDevice(), 6);
  // The two kinds of bad input differ: a negative device throws, while 7, which would fit the
  // byte, is ignored and leaves 6 in place.
  EXPECT_THROW(id->Device()->SetDevice(-1), ERangeError);
  id->Device()->SetDevice(7); // outside 0..6: dropped
  EXPECT_EQ(card->ReadByte(41), 6);
}

TEST(EnergyValueCard, TransferDate) {
  auto card = NewCard<TEnergyValueCard>();
  TEnergyVCTransferDataDateProperty *date = card->TransferDateProperty();
  date->SetValue(EncodeDate(2024, 3, 15));
  EXPECT_EQ(card->ReadWord(218), 2024);
  // Month and day share one word as month * 100 + day, so 15 March is 315.
  EXPECT_EQ(card->ReadWord(220), 315);
  EXPECT_EQ(date->GetValue(), EncodeDate(2024, 3, 15));
  struct TCase {
    uint16_t Year;
    uint16_t MonthDay;
  };
  // Contents that must read as no date: year 0, 1 January, month 13, and 29 February in a year
  // that is not a leap year.
  for (TCase c : {TCase{0, 315}, TCase{2024, 101}, TCase{2024, 1332}, TCase{2023, 229}}) {
    card->WriteWord(218, c.Year);
    card->WriteWord(220, c.MonthDay);
    EXPECT_EQ(date->GetValue(), TDateTime(0)) << c.Year << "/" << c.MonthDay;
  }
  // The year word still holds 2023 from the last case above, so 102 gives 2 January 2023. Only the
  // first of January counts as empty, not the whole month.
  card->WriteWord(220, 102);
  EXPECT_EQ(date->GetValue(), EncodeDate(2023, 1, 2));
  // Setting the zero date clears both words instead of storing a converted day zero.
  date->SetValue(TDateTime(0));
  EXPECT_EQ(card->ImageCopy(218, 4), QByteArray(4, '\0'));
}

// --- transfer records

TEST(EnergyValueCard, TransferRecordsAndTheirCheckByte) {
  auto card = NewCard<TEnergyValueCard>();
  TEnergyVCTransferDataProperty *first = card->TransferRecord(0);
  // Records run downwards in memory by 10 bytes each: record 0 is at 190, record 14 at 190 - 140 =
  // 50. An index past the last one gives null.
  TEnergyVCTransferDataProperty *last = card->TransferRecord(14);
  EXPECT_EQ(first->GetCaption(), QStringLiteral("Transerdaten %3d 1"));
  EXPECT_EQ(last->GetCaption(), QStringLiteral("Transerdaten %3d 71"));
  EXPECT_EQ(first->EffectiveAddress(), 190);
  EXPECT_EQ(last->EffectiveAddress(), 50);
  EXPECT_EQ(card->TransferRecord(15), nullptr);

  // On the card the parts follow their record: address and value pairs, then the check byte.
  int index = 0;
  // Finds the record by identity; its seven parts must come directly after it, so the order of the
  // property list is part of what is tested.
  while (card->Properties()->Items(index) != first)
    ++index;
  const char *partCaptions[] = {"Adresse 1", "Wert 1", "Adresse 2", "Wert 2",
                                "Adresse 3", "Wert 3", "Checksumme"};
  for (const char *caption : partCaptions)
    EXPECT_EQ(card->Properties()->Items(++index)->GetCaption(), QString::fromUtf8(caption));

  // Record 1 (end 200): values at 199, 197, 195; addresses 193, 192, 191; check byte 190.
  card->WriteImageBytes(190, Bytes({0x00, 0x03, 0x02, 0x01, 0xFF, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}));
  // The check byte is the XOR of the three addresses and the six value bytes, here 0x2E. The 0xFF
  // at 194 takes no part, and the planted 0x00 at 190 does not match.
  EXPECT_EQ(first->ComputedCheckByte(), 0x12 ^ 0x34 ^ 0x56 ^ 0x78 ^ 0x9A ^ 0xBC ^ 0x01 ^ 0x02 ^ 0x03);
  EXPECT_FALSE(first->IsValid());
  card->WriteByte(190, first->ComputedCheckByte());
  EXPECT_TRUE(first->IsValid());
  card->WriteByte(194, 0x00); // the byte no field covers
  EXPECT_TRUE(first->IsValid());
  card->WriteByte(191, 0x04);
  EXPECT_FALSE(first->IsValid());

  // Default fills addresses and values with 0xFF. The XOR of nine such bytes is again 0xFF, so the
  // default record is valid. The 0x00 at 194 stays from the step above, as no field writes it.
  first->SetDefault();
  EXPECT_EQ(card->ImageCopy(190, 11),
            Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_TRUE(first->IsValid());
  EXPECT_EQ(first->GetHint(), QStringLiteral("Transferdaten-Kartenplätze."));
  EXPECT_TRUE(first->GetText().isEmpty());
}

// --- InitializeCard

TEST(EnergyValueCard, InitializeCardClearsTheTerminalArea) {
  auto card = NewCard<TEnergyValueCard>(S::SCT_I2C_2K);
  // The filler is neither 0x00 nor 0xFF, so a byte that InitializeCard skips shows up in the loop.
  card->WriteImageBytes(84, QByteArray(170, '\x11'));
  card->InitializeCard();
  for (int address = 84; address < 254; ++address) {
    // The second cleared range includes 218 to 221, the transfer date, which therefore reads as no
    // date; 0xFF there would not be zero.
    const bool cleared = (address >= 202 && address < 206) || (address >= 214 && address < 222);
    EXPECT_EQ(uint8_t(card->ReadByte(address)), cleared ? 0x00 : 0xFF) << address;
  }
  // Covers records 0 to 10, whose lowest address is 90. Record 11 would begin at 80, below the
  // area initialized here.
  for (int i = 0; 200 - 10 * i >= 100; ++i)
    EXPECT_TRUE(card->TransferRecord(i)->IsValid()) << i;
}

TEST(EnergyValueCard, InitializeCardMarksABigCard) {
  TBigCard big(4711, 1200);
  big.Card->BigValueCardProperty()->SetBigValueCard(true);
  big.Card->InitializeCard();
  // On an ordinary card this word is cleared; a big card gets 257, that is 0x01 in both bytes. The
  // value must survive at 12 units.
  EXPECT_EQ(big.Card->ReadWord(202 + 32), 257);
  EXPECT_EQ(big.Card->CardValueProperty()->GetValue(), Currency::FromUnits(12));
}

TEST(EnergyValueCard, ReversedAreaIsPaddedReversedAndSwapped) {
  auto card = NewCard<TEnergyValueCard>();
  // An odd length is first padded to 01 02 03 FF, then reversed to FF 03 02 01, then swapped in
  // pairs to 03 FF 01 02. The result ends at byte 253 and the rest of the area down to 84 is 0xFF.
  card->WriteReversedArea(Bytes({0x01, 0x02, 0x03}));
  EXPECT_EQ(card->ImageCopy(248, 6), Bytes({0xFF, 0xFF, 0x03, 0xFF, 0x01, 0x02}));
  EXPECT_EQ(card->ImageCopy(84, 2), Bytes({0xFF, 0xFF}));
}

// --- other kinds

TEST(EnergyServiceCard, TransferWordsByIndex) {
  auto card = NewCard<TEnergyServiceCard>();
  struct TCase {
    int Index;
    int Address; // -1: none
  };
  // A word lies at twice its index, so 26 is at 52 and 106 at 212. The cases sit on the edges of
  // the two valid runs, including the gap at 101 and 102; outside them the result is null.
  for (TCase c : {TCase{25, -1}, TCase{26, 52}, TCase{100, 200}, TCase{101, -1}, TCase{102, -1},
                  TCase{103, 206}, TCase{106, 212}, TCase{107, -1}, TCase{111, -1}}) {
    TWordCardProperty *word = card->GetTransferWord(c.Index);
    if (c.Address < 0)
      EXPECT_EQ(word, nullptr) << c.Index;
    else
      EXPECT_TRUE(word && word->EffectiveAddress() == c.Address) << c.Index;
  }
  EXPECT_NE(card->FieldAs<TServiceCardDateProperty>(220), nullptr);
}

TEST(EnergyServiceCard, VariantsCarryTheDeviceBytes) {
  auto x2 = NewCard<TEnergyServiceCardX2>(S::SCT_SLE_4442);
  ASSERT_NE(x2->IDProperty(), nullptr);
  // The device and protocol bytes are at 41 and 40 as on the value card, moved up by the 32 byte
  // header of the SLE chip.
  EXPECT_EQ(x2->IDProperty()->Device()->EffectiveAddress(), 41 + 32);
  EXPECT_EQ(x2->IDProperty()->ProtocolVersion()->EffectiveAddress(), 40 + 32);
  TCardUpdateMode update(*x2);
  x2->SetDefaults();
  EXPECT_EQ(x2->ReadByte(73), 1);
  EXPECT_EQ(x2->ReadByte(72), 1);
  EXPECT_NE(x2->GetTransferWord(26), nullptr);
}

TEST(EnergyCards, BackupsOfParameterAndLoadingCards) {
  auto parameter = NewCard<TEnergyParameterCard>();
  // Setting the main word alone must also write its backup, at 80 for the parameter card and at 34
  // for the loading card.
  parameter->FieldAs<TWordCardProperty>(78)->SetValue(1);
  EXPECT_EQ(parameter->ReadWord(80), 1);
  auto vorlan = NewCard<TEnergyVorlanCard>();
  vorlan->FieldAs<TWordCardProperty>(12)->SetValue(19999);
  EXPECT_EQ(vorlan->ReadWord(34), 19999);
}

TEST(EnergyCollectorCard, NeedsALargeChip) {
  // Creating the card on too small a chip succeeds; only PropertiesFitMemory tells that the
  // fields, which reach up to the word at 32716, do not fit.
  auto small = NewCard<TEnergyCollectorCard>(S::SCT_I2CX_128K);
  EXPECT_FALSE(small->PropertiesFitMemory());
  auto large = NewCard<TEnergyCollectorCard>(S::SCT_I2CX_256K);
  EXPECT_TRUE(large->PropertiesFitMemory());
  EXPECT_EQ(large->FieldAt(10)->GetCaption(),
            QString::fromUtf8("Funktion der Karte 0 = Zutritte auslesen\u201A 1 = SUS und ZB einlesen"));
  auto *lastData = large->FieldAs<TWordCardProperty>(32716);
  ASSERT_NE(lastData, nullptr);
  TCardUpdateMode update(*large);
  // The default has to reach the far end of the image too, hence the check of the last data word.
  large->SetDefaults();
  EXPECT_EQ(large->ReadWord(32716), 65535);
  EXPECT_EQ(large->ReadWord(126), 63);
}

// --- Mifare kinds

TEST(EnergyMFCards, ValueCardBalanceAndOperatorNumber) {
  auto card = NewCard<TEnergyMFValueCard>(S::SCT_CL_MIFARE_4K);
  auto *balance = PropertyAt<TEnergyMFValueCardProperty>(*card, 96);
  ASSERT_NE(balance, nullptr);
  EXPECT_EQ(balance->EffectiveAddress(), 96);
  EXPECT_EQ(balance->GetHint(), QStringLiteral("Kartenguthaben in Währungseinheiten."));
  balance->SetValue(Currency::FromCents(1234));
  // Here the balance is a 32-bit integer in cents, not a word as on the contact cards. Address 96
  // is the start of block 6 and 128 that of block 8, at 16 bytes a block.
  EXPECT_EQ(card->ReadInteger(96), 1234);
  EXPECT_EQ(card->ReadInteger(128), 1234); // the backup block

  auto *operatorNumber = PropertyAt<TEnergyOperatorNumberCardProperty>(*card, 80);
  ASSERT_NE(operatorNumber, nullptr);
  operatorNumber->SetValue(0x1234);
  // Low byte first, the reverse of the words on the contact value card.
  EXPECT_EQ(card->ImageCopy(80, 2), Bytes({0x34, 0x12}));
  // Allowed are 0 and the four-digit numbers; the values just outside that range are refused
  // below.
  for (uint16_t value : {0, 1000, 9999})
    EXPECT_TRUE(operatorNumber->IsAllowed(value)) << value;
  for (uint16_t value : {1, 999, 10000})
    EXPECT_FALSE(operatorNumber->IsAllowed(value)) << value;
}

TEST(EnergyMFCards, HardwareTestCardReadsAndWritesTheTestSectors) {
  auto card = NewCard<TEnergyMFHardwareTestCard>(S::SCT_CL_MIFARE_4K);
  struct TCase {
    int Block;
    bool Readable;
    bool Writable;
  };
  // Blocks 124 to 243 are open, with 123 and 244 just outside. Block 127 is the trailer of its
  // sector, holding keys and access bits, so it can be read but must not be written.
  for (TCase c : {TCase{123, false, false}, TCase{124, true, true}, TCase{127, true, false},
                  TCase{200, true, true}, TCase{243, true, true}, TCase{244, false, false}}) {
    TSmartCardWorkSpace *area = card->GetWorkSpace(c.Block);
    EXPECT_EQ(area->Readable(), c.Readable) << c.Block;
    EXPECT_EQ(area->Writable(), c.Writable) << c.Block;
  }
  // 1988 is byte 4 of block 124, in the first writable block of the test area.
  auto *date = PropertyAt<TEnergyMFDateTimeProperty>(*card, 1988);
  ASSERT_NE(date, nullptr);
  date->SetValue(EncodeDate(2024, 3, 15));
  EXPECT_EQ(date->GetValue(), EncodeDate(2024, 3, 15));
}

} // namespace
