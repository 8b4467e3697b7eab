/*
 * Checks the Schulthess Mifare kinds on card objects made in memory: where values lie in the
 * blocks, which blocks may be read or written, and how raw bytes become text. Most tests set a
 * property and compare the image, or write raw bytes and read them through a property. The
 * data/administration card has a fixture of its own, since its price table, log and machine
 * information spread over many sectors and have to leave out the trailer blocks. Machine-written
 * fields ignore SetValue outside update mode, while prices can be set at any time. The last test
 * puts the same card class on another chip, where wide numbers are stored in the opposite byte
 * order.
 */
#include "cards/families/SchulthessCards.h"
#include "cards/model/SC_MifareDefs.h"
#include "tests/support/DefaultLocale.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using S = TSmartCardType;

// The chip has no default here, because the kinds are split between the 1K and the 4K chip.
template <class C> std::unique_ptr<C> NewCard(S chip) {
  return QXCreate<C>(chip);
}

// A Mifare value block holding `raw`: the amount, its inverse, the amount again.
QByteArray ValueBlockAmount(int32_t raw) {
  QByteArray bytes;
  // Each word is written low byte first. 1234 gives d2 04 00 00, then its inverse 2d fb ff ff,
  // then d2 04 00 00 again. These are the first 12 bytes of the block; the remaining four aren't
  // part of the amount and the tests don't compare them.
  for (int32_t word : {raw, ~raw, raw})
    for (int k = 0; k < 4; ++k)
      bytes.append(char(uint32_t(word) >> (8 * k)));
  return bytes;
}

// --- value card

TEST(SchulthessMFValueCard, BalanceIsBoundedAndWrittenToItsBackupBlock) {
  auto card = NewCard<TSchulthessMFValueCard>(S::SCT_CL_MIFARE_1K);
  TSchulthessMFValueCardProperty *balance = card->CardValueProperty();
  ASSERT_NE(balance, nullptr);
  EXPECT_EQ(balance->GetMin(), Currency());
  EXPECT_EQ(balance->GetMax(), Currency::FromCents(65000));

  balance->SetValue(Currency::FromCents(65000));
  EXPECT_EQ(balance->GetValue(), Currency::FromCents(65000));
  // Byte 96 is the start of block 6 and byte 128 of block 8. Block 7 between them is the sector
  // trailer, so the second copy lies in the next sector.
  EXPECT_EQ(card->ImageCopy(96, 12), ValueBlockAmount(65000));
  EXPECT_EQ(card->ImageCopy(128, 12), ValueBlockAmount(65000));

  // One cent above the maximum and one below zero. Both are refused without an error, and the
  // balance set before stays.
  for (int64_t refused : {65001, -1}) {
    balance->SetValue(Currency::FromCents(refused));
    EXPECT_EQ(balance->GetValue(), Currency::FromCents(65000)) << refused;
  }
  // A second valid amount must replace both copies, not only the first one.
  balance->SetValue(Currency::FromCents(1234));
  EXPECT_EQ(card->ImageCopy(96, 12), ValueBlockAmount(1234));
  EXPECT_EQ(card->ImageCopy(128, 12), ValueBlockAmount(1234));
}

TEST(SchulthessMFValueCard, WashKitchenNumberTakesZeroAndItsRange) {
  auto card = NewCard<TSchulthessMFValueCard>(S::SCT_CL_MIFARE_1K);
  TSchulthessWashKitchenNumberCardProperty *number = card->WashKitchenNumberProperty();
  ASSERT_NE(number, nullptr);
  for (uint16_t allowed : {0, 1000, 19999})
    EXPECT_TRUE(number->IsAllowed(allowed)) << allowed;
  for (uint16_t refused : {999, 20000})
    EXPECT_FALSE(number->IsAllowed(refused)) << refused;
  // 12345 is 0x3039. The memory kinds store their words high byte first, so the expected bytes
  // can't be carried over from their tests.
  number->SetValue(12345);
  EXPECT_EQ(card->ImageCopy(80, 2), QByteArray("\x39\x30", 2)); // low byte first
  EXPECT_NE(card->CreditDateProperty(), nullptr);
}

TEST(SchulthessMFValueCard, DefaultsOfANewCard) {
  auto card = NewCard<TSchulthessMFValueCard>(S::SCT_CL_MIFARE_1K);
  // Unlike the cash-init test, this one opens no update mode scope: SetDefaults writes its values
  // without one.
  card->SetDefaults();
  EXPECT_EQ(card->ReadByte(95), 1); // "Sprache"
  EXPECT_EQ(card->ReadByte(94), 0); // "Transaktion"
  EXPECT_EQ(card->ReadWord(92), 0); // "Kreditdatum"
  EXPECT_TRUE(card->CardValueProperty()->IsValid());
}

// --- areas

struct TAreaCase {
  // Selects the card in AreaCard.
  const char *Kind;
  // Absolute block number on the card, counted across the sectors.
  int Block;
  bool Read;
  bool Write;
};

// The cases sit on the edges of the areas. Trailers such as 7, 11 and 127 can be read but not
// written. Below block 128 a sector has 4 blocks, from there on 16, so the trailers there are 143
// and 207. On the data card, blocks 72 and 192 open the machine information and the log, which are
// read-only, while 128 and 184 are the first and last block of the price table and writable.
const TAreaCase AreaCases[] = {
    {"value", 0, true, false},  {"value", 4, true, true},    {"value", 7, true, false},
    {"value", 8, true, true},   {"value", 9, false, false},  {"hwt", 123, false, false},
    {"hwt", 124, true, true},   {"hwt", 127, true, false},   {"hwt", 243, true, true},
    {"hwt", 244, false, false}, {"data", 9, true, true},     {"data", 11, true, false},
    {"data", 68, true, true},   {"data", 69, false, false},  {"data", 72, true, false},
    {"data", 75, false, false}, {"data", 128, true, true},   {"data", 143, true, false},
    {"data", 184, true, true},  {"data", 185, false, false}, {"data", 192, true, false},
    {"data", 207, true, false}, {"data", 212, true, false},  {"data", 213, false, false},
};

// Any name other than the first two yields the data card, so a misspelt kind in the table would be
// tested against that card without notice.
std::unique_ptr<TCustomNordivMFCard> AreaCard(const QString &kind) {
  if (kind == QLatin1String("value"))
    return NewCard<TSchulthessMFValueCard>(S::SCT_CL_MIFARE_1K);
  if (kind == QLatin1String("hwt"))
    return NewCard<TSchulthessMFHardwareTestCard>(S::SCT_CL_MIFARE_4K);
  return NewCard<TSchulthessMFDataAdminCard>(S::SCT_CL_MIFARE_4K);
}

TEST(SchulthessMFCards, AreasReadAndWritten) {
  for (const TAreaCase &c : AreaCases) {
    SCOPED_TRACE(testing::Message() << c.Kind << " block " << c.Block);
    auto card = AreaCard(QString::fromLatin1(c.Kind));
    // The work space is asked for by block number, and blocks outside the used areas have one too,
    // with both flags off.
    TSmartCardWorkSpace *area = card->GetWorkSpace(c.Block);
    EXPECT_EQ(area->Readable(), c.Read);
    EXPECT_EQ(area->Writable(), c.Write);
  }
}

// --- card blanks

TEST(SchulthessMFCards, CardDataNamesTheBlankChipExceptOnTheAdministrationCard) {
  // The same object is passed to two cards in turn, so the second call also shows that the chip
  // type of the first is replaced.
  TNordivCardData data;
  NewCard<TSchulthessMFValueCard>(S::SCT_CL_MIFARE_1K)->GetCardData(data);
  EXPECT_EQ(data.ChipType, Ord(S::SCT_CL_MIFARE_1K));
  NewCard<TSchulthessMFDataAdminCard>(S::SCT_CL_MIFARE_4K)->GetCardData(data);
  EXPECT_EQ(data.ChipType, Ord(S::SCT_CL_MIFARE_4K));

  TNordivCardData mine;
  // Preset values reveal whether the card writes to the structure. The administration card has to
  // leave both as the caller set them.
  mine.ChipType = 77;
  mine.BlankName = QStringLiteral("vom Aufrufer");
  NewCard<TSchulthessMFAdminCard>(S::SCT_CL_MIFARE_1K)->GetCardData(mine);
  EXPECT_EQ(mine.ChipType, 77);
  EXPECT_EQ(mine.BlankName, "vom Aufrufer");
}

// --- data/administration card

class SchulthessMFDataAdminCard : public ::testing::Test {
protected:
  // The test framework builds a new fixture for every test, so each one starts with a fresh card.
  std::unique_ptr<TSchulthessMFDataAdminCard> card = NewCard<TSchulthessMFDataAdminCard>(S::SCT_CL_MIFARE_4K);
};

TEST_F(SchulthessMFDataAdminCard, MachineBytesAreReadOnly) {
  auto *version = card->FieldAs<TByteCardProperty>(1090);
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->GetDefault(), 1);
  // Outside update mode SetValue on this field does nothing, so the byte stays 0. SetDefaults does
  // write the default 1.
  version->SetValue(7);
  EXPECT_EQ(card->ReadByte(1090), 0);
  card->SetDefaults();
  EXPECT_EQ(card->ReadByte(1090), 1);
}

TEST_F(SchulthessMFDataAdminCard, PriceItemsSkipByte15AndTheTrailers) {
  TSchulthessUITableData *table = card->PriceTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->GetSize(), 864);
  // An item takes 3 bytes, so five fill bytes 0 to 14 of a block, and the 15 data blocks of a
  // sector hold 75. Item 74 is the last of the first sector at 2284. Item 75 would follow in the
  // trailer at 2288 and therefore starts at 2304. The 270 items need 54 blocks, which gives the
  // size of 864.
  for (auto [index, address] :
       {std::pair{0, 2048}, {4, 2060}, {5, 2064}, {74, 2284}, {75, 2304}, {269, 2956}}) {
    SCOPED_TRACE(index);
    TSchulthessUITableDataItem *item = table->Items(index);
    EXPECT_EQ(item->EffectiveAddress(), address);
    EXPECT_EQ(item->ProgramNumber()->EffectiveAddress(), address);
    EXPECT_EQ(item->TemperatureIndex()->EffectiveAddress(), address + 1);
    EXPECT_EQ(item->Price()->EffectiveAddress(), address + 2);
    EXPECT_EQ(item->GetSize(), 3);
  }
  // No item touches byte 15 of a block or a trailer block.
  for (int i = 0; i < TSchulthessUITableData::ItemCount; ++i) {
    // The price at start + 2 is the last byte of an item, so checking it covers the two bytes
    // before it.
    const int start = table->Items(i)->EffectiveAddress();
    EXPECT_LT(int(MifareByteInBlock(uint32_t(start + 2))), 15) << i;
    EXPECT_FALSE(MifareIsTrailerBlock(MifareBlockOfAddress(uint32_t(start)))) << i;
  }
  // Captions count from one, the items from zero.
  EXPECT_EQ(table->Items(269)->Price()->GetCaption(), "270. Programmpreis");
  EXPECT_EQ(table->Items(0)->TemperatureIndex()->GetCaption(), "1. Temperatureindex");
}

TEST_F(SchulthessMFDataAdminCard, ANewCardCarriesTheFixedProgramNumbers) {
  TSchulthessUITableData *table = card->PriceTable();
  EXPECT_EQ(table->Items(249)->ProgramNumber()->GetValue(), 0);
  // The last 20 items hold the program numbers 31 to 50 without any call to SetDefaults: item 250
  // has 31 and item 269 has 50. Item 249 just before them stays 0.
  for (int i = 250; i < 270; ++i)
    EXPECT_EQ(table->Items(i)->ProgramNumber()->GetValue(), i - 250 + 31) << i;
  // Outside update mode the program numbers stay as the machine wrote them.
  table->Items(250)->ProgramNumber()->SetValue(99);
  EXPECT_EQ(table->Items(250)->ProgramNumber()->GetValue(), 31);
}

TEST_F(SchulthessMFDataAdminCard, PricesAreTenthsInOneByte) {
  TIndexedCurrencyCardProperty *price = card->PriceTable()->Items(3)->Price();
  const int address = price->EffectiveAddress();
  EXPECT_EQ(price->GetSize(), 1);
  EXPECT_EQ(price->GetDecimals(), 1);
  // The byte counts tenths: 35 is 3.50, shown with one decimal as 3,5.
  card->WriteByte(address, 35);
  EXPECT_EQ(price->GetValue(), Currency::FromCents(350));
  EXPECT_EQ(price->GetText(), "3,5");

  struct TCase {
    int64_t Cents;
    uint8_t Byte;
  };
  // Further decimals are cut off; 25.6 and negative prices are refused.
  for (const TCase &c : {TCase{350, 35}, {357, 35}, {2550, 255}, {0, 0}, {2560, 0}, {-10, 0}}) {
    // Cleared before each case, so a refused price shows as 0 and not as the byte of the case
    // before.
    card->WriteByte(address, 0);
    price->SetValue(Currency::FromCents(c.Cents));
    EXPECT_EQ(card->ReadByte(address), c.Byte) << c.Cents;
  }
  // The neighbouring bytes stay.
  EXPECT_EQ(card->ReadByte(address - 1), 0);
  // The byte before the price is the temperature index of the same item, the byte after it the
  // program number of the next one.
  EXPECT_EQ(card->ReadByte(address + 1), 0);

  card->SetDefaults();
  // The default price is the full byte 0xFF, which counts as a real price of 25.50 and is valid,
  // not a mark for an empty entry.
  EXPECT_EQ(card->ReadByte(address), 0xFF);
  EXPECT_EQ(price->GetValue(), Currency::FromCents(2550));
  EXPECT_TRUE(price->IsValid());
}

TEST_F(SchulthessMFDataAdminCard, LogEntriesSkipTheTrailerBlock) {
  TSchulthessCashCardLog *log = card->CashCardLog();
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(log->GetSize(), 320);
  // An entry fills one block, so 15 fit into a sector. Entry 14 ends right before the trailer at
  // 3312, and entry 15 continues at 3328. Within an entry the card number starts at byte 2 and the
  // last of the five program numbers is byte 15.
  for (auto [index, address] : {std::pair{0, 3072}, {14, 3296}, {15, 3328}, {19, 3392}}) {
    TSchulthessCashCardLogItem *entry = log->Items(index);
    EXPECT_EQ(entry->EffectiveAddress(), address) << index;
    EXPECT_EQ(entry->CardNumber()->EffectiveAddress(), address + 2) << index;
    EXPECT_EQ(entry->ProgramNumber(4)->EffectiveAddress(), address + 15) << index;
  }
  TSchulthessCashCardLogItem *entry = log->Items(15);
  EXPECT_EQ(entry->Counter()->GetCaption(), "16. Zähler");
  EXPECT_EQ(entry->ProgramNumber(2)->GetCaption(), "16. Programmnummer 3");
  // The pointer is an index into the five program numbers, which run from 0 to 4.
  EXPECT_EQ(entry->ProgramPointer()->GetMax(), 4);

  // Machines write the log; the card keeps it as read.
  QByteArray bytes = QByteArray::fromHex("0700"
                                         "0102030405060708"
                                         "02"
                                         "1f20212223");
  card->WriteImageBytes(3328, bytes);
  // The numbers are stored low byte first: 07 00 is 7, and the card number 01 to 08 reads as
  // 0x0807060504030201.
  EXPECT_EQ(entry->Counter()->GetValue(), 7);
  EXPECT_EQ(entry->CardNumber()->GetValue(), 0x0807060504030201);
  EXPECT_EQ(entry->ProgramNumber(0)->GetValue(), 0x1f);
  // Ignored, as update mode is off: the counter keeps the 7 that was read.
  entry->Counter()->SetValue(9);
  EXPECT_EQ(entry->Counter()->GetValue(), 7);
}

TEST_F(SchulthessMFDataAdminCard, GroupsAreNeverShownOrWrittenAsAWhole) {
  TASPBusDParameters *info = card->MachineInfo();
  ASSERT_NE(info, nullptr);
  struct TCase {
    TSchulthessMFContainerProperty *Group;
    const char *Text;
    int Size;
  };
  // A group's text is its class name in brackets, so renaming one of these classes changes it. The
  // sizes of the price table and the log count whole blocks of 16 bytes without the trailers.
  for (const TCase &c : {TCase{info, "[TASPBusDParameters]", 256},
                         {card->PriceTable(), "[TSchulthessUITableData]", 864},
                         {card->PriceTable()->Items(0), "[TSchulthessUITableDataItem]", 3},
                         {card->CashCardLog(), "[TSchulthessCashCardLog]", 320},
                         {card->CashCardLog()->Items(0), "[TSchulthessCashCardLogItem]", 16}}) {
    EXPECT_FALSE(c.Group->GetAvailable());
    EXPECT_EQ(c.Group->GetText(), c.Text);
    EXPECT_EQ(c.Group->GetSize(), c.Size);
    EXPECT_TRUE(c.Group->GetHint().isEmpty());
    EXPECT_TRUE(c.Group->GetValuesText().isEmpty());
  }
  // The machine-information block defaults nothing; the price table sets
  // every price to its default.
  TCardUpdateMode update(*card);
  card->WriteByte(1152, 42);
  // 2050 is the price byte of item 0, at offset 2 of the table.
  card->WriteByte(2050, 7);
  info->SetDefault();
  card->PriceTable()->SetDefault();
  EXPECT_EQ(card->ReadByte(1152), 42);
  EXPECT_EQ(card->ReadByte(2050), 0xFF);
}

// --- machine-information texts

struct TInfoTextCase {
  // The text functions work on raw bytes, so the formats can be tested without a card.
  QString (*Text)(const QByteArray &);
  QByteArray Bytes;
  const char *Expected;
};

TEST(SchulthessMachineInfo, FieldTexts) {
  const QByteArray ff2("\xFF\xFF", 2);
  // Serial and incremental numbers are read high byte first: 01 02 is 258, padded to four digits,
  // while 01 00 is 256 without padding. Date bytes are plain binary, so 0x15 is 21. The software
  // number loses its outer blanks before it is split after three characters, which turns " 12345"
  // into "123 45". Bytes of 0xFF, or a technician code with a blank in it, give a dash, but an
  // incomplete software date gives an empty text.
  const TInfoTextCase cases[] = {
      {&TSchulthessMISerialNo::Text, QByteArray("\x01\x02", 2), "0258"},
      {&TSchulthessMISerialNo::Text, ff2, "-"},
      {&TSchulthessMISoftwareDate::Text, QByteArray("01020 ", 6), ""},
      {&TSchulthessMISoftwareNo::Text, "123456", "123 456"},
      {&TSchulthessMISoftwareNo::Text, QByteArray(" 12345", 6), "123 45"},
      {&TSchulthessMISoftwareRevision::Text, QByteArray("A\0", 2), "A"},
      {&TSchulthessMIProductionDate::Text, QByteArray("\x07\x15", 2), "07 21"},
      {&TSchulthessMIProductionDate::Text, ff2, "-"},
      {&TSchulthessMIIncrementalNo::Text, QByteArray("\x01\x00", 2), "256"},
      {&TSchulthessMIIncrementalNo::Text, ff2, "-"},
      {&TSchulthessMILastService::Text, QByteArray("\x01\x02\x17", 3), "01.02.23"},
      {&TSchulthessMILastService::Text, QByteArray("\xFF\xFF\xFF", 3), "-"},
      {&TSchulthessMITechnician::Text, "AB", "AB"},
      {&TSchulthessMITechnician::Text, ff2, "-"},
      {&TSchulthessMITechnician::Text, QByteArray("A ", 2), "-"},
      {&TSchulthessMITime::Text, QByteArray("\x09\x05", 2), "09:05"},
  };
  for (const TInfoTextCase &c : cases)
    EXPECT_EQ(c.Text(c.Bytes), QString::fromUtf8(c.Expected)) << c.Bytes.toHex().toStdString();
}

TEST_F(SchulthessMFDataAdminCard, TheSoftwareDateTakesTheSystemsDateSeparator) {
  // The date is stored as six digit characters at offset 18 of the block, without separators.
  card->WriteImageBytes(1152 + 18, "010203");
  const std::pair<const char *, const char *> cases[] = {
      {"de_CH", "01.02.03"}, {"en_US", "01/02/03"}, {"nl_NL", "01-02-03"}};
  for (const auto &[locale, expected] : cases) {
    // The locale object lives for one pass of the loop, and the text is built anew in each pass,
    // so a cached text would fail the second case.
    qxtest::TDefaultLocale system{QLocale(QString::fromLatin1(locale))};
    EXPECT_EQ(card->MachineInfo()->Member(18)->GetText(), expected) << locale;
  }
}

TEST_F(SchulthessMFDataAdminCard, MachineInfoMembersReadTheBlock) {
  TASPBusDParameters *info = card->MachineInfo();
  card->WriteImageBytes(1152 + 6, QByteArray::fromHex("01020304"));
  card->WriteImageBytes(1152 + 24, QByteArray::fromHex("0102"));
  card->WriteImageBytes(1152 + 3, QByteArray::fromHex("010203"));
  // Member takes the byte offset within the block. The serial number at 24 is read high byte
  // first, unlike the operation time at 6 and the three-byte number at 3, which are low byte first
  // on this chip.
  EXPECT_EQ(info->Member(24)->GetText(), "0258");
  EXPECT_EQ(dynamic_cast<TSchulthessMIOperationTime &>(*info->Member(6)).GetValue(), 0x04030201u);
  EXPECT_EQ(dynamic_cast<T3ByteCardProperty &>(*info->Member(3)).GetValue(), 0x030201u);
  EXPECT_EQ(info->Member(35)->GetCaption(), "Maschinenzeit");
  EXPECT_TRUE(info->Member(33)->GetReadOnly());
}

// On a chip other than Mifare the operation time is two words, high word
// first, and a card number eight bytes, most significant first.
TEST(SchulthessMachineInfo, WideNumbersOnOtherChipsStoreTheHighPartFirst) {
  auto card = NewCard<TSchulthessMFDataAdminCard>(S::SCT_I2CX_32K);
  // Stops the test if the memory is too small for the writes to the machine information and the
  // log below.
  ASSERT_GE(card->MemorySize(), 3400);
  TCardUpdateMode update(*card);
  auto &operationTime = dynamic_cast<TSchulthessMIOperationTime &>(*card->MachineInfo()->Member(6));
  operationTime.SetValue(0x01020304u);
  // The same number would be stored as 04 03 02 01 on a Mifare chip. Reading it back through the
  // property shows that both directions use the order of the chip.
  EXPECT_EQ(card->ImageCopy(1152 + 6, 4), QByteArray::fromHex("01020304"));
  EXPECT_EQ(operationTime.GetValue(), 0x01020304u);

  TIndexedUInt64CardProperty *cardNumber = card->CashCardLog()->Items(0)->CardNumber();
  cardNumber->SetValue(0x0102030405060708);
  EXPECT_EQ(card->ImageCopy(3072 + 2, 8), QByteArray::fromHex("0102030405060708"));
  EXPECT_EQ(cardNumber->GetValue(), 0x0102030405060708);
}

} // namespace
