/*
 * Exercises the typed properties that read and write values in a memory card's image: numbers,
 * money, value blocks, dates, times, texts, GUIDs and languages. Tests place properties at chosen
 * addresses of an I2C or a Mifare card, set values and compare the raw bytes, or write raw bytes
 * and look at what the properties make of them. I2C cards store words high byte first and Mifare
 * cards low byte first, so several cases run on both. A value or text that is not allowed
 * generally leaves the old one in place, while some values too large for their storage raise
 * ERangeError. Backup groups pass a value on to other properties, and read-only members follow
 * only in update mode.
 */
#include "TestMemoryCards.h"

#include "cards/model/MemoryCardProperties.h"
#include "cards/model/MifareCardProperties.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

using namespace qxtest;
using S = TSmartCardType;

// Amounts are written with a decimal comma, as in "12,34".
Currency Amount(const char *text) {
  return Currency::Parse(text);
}

// A time of day as the word of its minutes.
class TMinuteOfDayProperty : public TAbstractTimeCardProperty {
  QX_DECLARE_CLASS(TMinuteOfDayProperty, TAbstractTimeCardProperty)
public:
  using TAbstractTimeCardProperty::TAbstractTimeCardProperty;
  int GetSize() const override { return 2; }
  // A blank word reads as 65535 minutes, which is hour 1092. No time can be made of that, so the
  // result is the empty TDateTime and not an error.
  TDateTime GetValue() const override {
    const int minutes = ReadWordValue(EffectiveAddress());
    TDateTime time;
    return TryEncodeTime(minutes / 60, minutes % 60, 0, 0, time) ? time : TDateTime();
  }
  // Seconds are dropped, and 13:45 is stored as 13 * 60 + 45 = 825. The largest result is 1439, so
  // the cast to a word loses nothing. The write itself is handed to StoreValue, together with the
  // answer whether the value is allowed.
  void SetValue(TDateTime value) override {
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    DecodeTime(value, hour, minute, second, millisecond);
    StoreValue(IsAllowed(value), [&] { WriteWordValue(EffectiveAddress(), uint16_t(hour * 60 + minute)); });
  }
};

// GoogleTest builds a new fixture for each test, so every test starts with two unused cards and
// may choose its addresses freely. The I2C image starts out filled with FF, the Mifare image with
// zeros.
struct CardProperties : ::testing::Test {
  std::unique_ptr<TTestMemoryCard> i2c = NewMemoryCard(S::SCT_I2C_1K);
  std::unique_ptr<TTestMemoryCard> mifare = NewMemoryCard(S::SCT_CL_MIFARE_1K);

  // The texts of a property in the three number bases: decimal, hexadecimal, bits.
  static std::array<QString, 3> Texts(TCustomMemoryCardProperty &property) {
    std::array<QString, 3> texts;
    for (uint8_t format = 0; format < 3; ++format) {
      property.MemoryCard()->SetTextFormat(format);
      texts[format] = property.GetText();
    }
    // The text format belongs to the card and not to the property. Without this reset, later
    // GetText calls on the same card would answer in bits.
    property.MemoryCard()->SetTextFormat(0);
    return texts;
  }
};

// --- numbers

TEST_F(CardProperties, WordWithAnExtraValueBelowItsRange) {
  // The last three numbers are default, minimum and maximum, and the list in front holds single
  // values that are allowed as well. The second of the two flags makes a property read-only.
  auto *word = CreateCardProperty<TWordCardProperty>(i2c.get(), 10, nullptr, std::vector<uint16_t>{0}, false,
                                                     false, 1000, 1000, 19999);
  EXPECT_EQ(word->GetValuesText(), "0, 1000..19999");
  EXPECT_EQ(word->GetHint(), "Word-Kartenplatz, Werte von 1000 bis 19999 sind möglich.");
  word->SetValue(0);
  EXPECT_EQ(word->GetValue(), 0);
  // 500 is neither in the range nor an extra value, so the 0 stays.
  word->SetValue(500);
  EXPECT_EQ(word->GetValue(), 0);
  // Writing through the card goes past the property's check, which is how an invalid value can get
  // into the image at all.
  i2c->WriteWord(10, 500);
  EXPECT_FALSE(word->IsValid());
  // Validation replaces the invalid 500 with the default 1000.
  i2c->ValidateProperties();
  EXPECT_EQ(word->GetValue(), 1000);
  EXPECT_EQ(word->GetExtraValue(0), 0);
  // There is only one extra value; an index past the end gives 0 and no error.
  EXPECT_EQ(word->GetExtraValue(1), 0);
}

TEST_F(CardProperties, ValuesTextPutsExtraValuesInFrontAndBehind) {
  // The extra values are given unsorted. They are listed in order around the range, and 15 is left
  // out because 10..20 covers it.
  auto *byte = CreateCardProperty<TByteCardProperty>(
      i2c.get(), 0, nullptr, std::vector<uint8_t>{5, 3, 25, 15}, false, false, 10, 10, 20);
  EXPECT_EQ(byte->GetValuesText(), "3, 5, 10..20, 25");
  // With equal limits the text shows just the one value and no extra values.
  auto *single = CreateCardProperty<TIntegerCardProperty>(i2c.get(), 0, nullptr, std::vector<int32_t>{1},
                                                          false, false, 7, 7, 7);
  EXPECT_EQ(single->GetValuesText(), "7");
  // The limits are passed as 100 and 10 and are put in order, so the range reads 10..100.
  auto *wide = CreateCardProperty<TUInt64CardProperty>(
      mifare.get(), 16, nullptr, std::vector<int64_t>{1, 500}, false, false, 0, 100, 10);
  EXPECT_EQ(wide->GetValuesText(), "1, 10..100, 500");
}

TEST_F(CardProperties, NumberTextsInEveryBase) {
  auto *byte = CreateCardProperty<TByteCardProperty>(i2c.get(), 0, nullptr, std::vector<uint8_t>{}, false,
                                                     false, 0, 0, 255);
  auto *word = CreateCardProperty<TWordCardProperty>(i2c.get(), 2, nullptr, std::vector<uint16_t>{}, false,
                                                     false, 0, 0, 65535);
  auto *int24 = CreateCardProperty<T3ByteCardProperty>(i2c.get(), 4, nullptr, std::vector<uint32_t>{}, false,
                                                       false, 0, 0, 0xFFFFFF);
  auto *cardinal = CreateCardProperty<TCardinalCardProperty>(i2c.get(), 8, nullptr, std::vector<uint32_t>{},
                                                             false, false, 0, 0, 0xFFFFFFFF);
  auto *integer = CreateCardProperty<TIntegerCardProperty>(i2c.get(), 12, nullptr, std::vector<int32_t>{},
                                                           false, false, 0, -100, 100);
  auto *wide =
      CreateCardProperty<TUInt64CardProperty>(mifare.get(), 16, nullptr, std::vector<int64_t>{}, false, false,
                                              0, 0, std::numeric_limits<int64_t>::max());
  // Each value suits the width of its property: 4000000000 is above the largest signed 32-bit
  // number, and 0x100000002 has a bit set in both halves of 64 bits.
  byte->SetValue(0xAB);
  word->SetValue(0x1234);
  int24->SetValue(0x0A0B0C);
  cardinal->SetValue(4000000000u);
  integer->SetValue(-2);
  wide->SetValue(0x100000002);

  using Texts3 = std::array<QString, 3>;
  EXPECT_EQ(Texts(*byte), (Texts3{"171", "AB", "1010 1011"}));
  // Bits are set in groups of four, with one blank inside a byte and two between bytes.
  // Hexadecimal texts have two digits for each byte of the type, leading zeros included.
  EXPECT_EQ(Texts(*word), (Texts3{"4660", "1234", "0001 0010  0011 0100"}));
  EXPECT_EQ(Texts(*int24), (Texts3{"658188", "0A0B0C", "0000 1010  0000 1011  0000 1100"}));
  EXPECT_EQ(Texts(*cardinal),
            (Texts3{"4000000000", "EE6B2800", "1110 1110  0110 1011  0010 1000  0000 0000"}));
  // Negative numbers show their two's complement, so -2 ends in E and in 1110.
  EXPECT_EQ(Texts(*integer), (Texts3{"-2", "FFFFFFFE", "1111 1111  1111 1111  1111 1111  1111 1110"}));
  // The 64 bits are written as two halves of 32 bits without a blank between them, which is why
  // 00010000 appears in the middle.
  EXPECT_EQ(Texts(*wide),
            (Texts3{"4294967298", "0000000100000002",
                    "0000 0000  0000 0000  0000 0000  0000 00010000 0000  0000 0000  0000 0000  0000 "
                    "0010"}));
  // Mifare stores all eight bytes with the lowest first, so the 2 comes at the start and the 1 at
  // the fifth byte.
  EXPECT_EQ(mifare->Image().mid(16, 8), Bytes("0200000001000000"));

  EXPECT_EQ(byte->GetHint(), "Byte-Kartenplatz, Werte von 0 bis 255 sind möglich.");
  EXPECT_EQ(int24->GetHint(), "UInt24-Kartenplatz, Werte von 0 bis 16777215 sind möglich.");
  EXPECT_EQ(cardinal->GetHint(), "DWord-Kartenplatz, Werte von 0 bis 4294967295 sind möglich.");
  EXPECT_EQ(integer->GetHint(), "Integer-Kartenplatz, Werte von -100 bis 100 sind möglich.");
  EXPECT_EQ(wide->GetHint(), "UInt64R-Kartenplatz, Werte von 0 bis 9223372036854775807 sind möglich.");
}

TEST_F(CardProperties, SetTextParsesAndDropsWhatDoesNotFit) {
  auto *byte = CreateCardProperty<TByteCardProperty>(i2c.get(), 0, nullptr, std::vector<uint8_t>{}, false,
                                                     false, 0, 0, 255);
  auto *cardinal = CreateCardProperty<TCardinalCardProperty>(i2c.get(), 8, nullptr, std::vector<uint32_t>{},
                                                             false, false, 0, 0, 0xFFFFFFFF);
  auto *integer = CreateCardProperty<TIntegerCardProperty>(i2c.get(), 12, nullptr, std::vector<int32_t>{},
                                                           false, false, 0, -100, 100);
  struct Case {
    TCustomMemoryCardProperty *Property;
    const char *Text;
    const char *Shown; // GetText afterwards
  };
  // The cases build on each other: where a text is refused, Shown is the value that the last
  // accepted text of the same property left behind. Changing their order changes the expected
  // results.
  const Case cases[] = {
      {byte, "17", "17"},
      {byte, "300", "17"},
      {byte, "abc", "17"},
      {byte, "$1F", "31"},
      {byte, " 0x20 ", "32"},
      {byte, "-1", "32"},
      {cardinal, "4294967295", "4294967295"},
      {cardinal, "4294967296", "4294967295"},
      {cardinal, "-1", "4294967295"},
      {integer, "-5", "-5"},
      {integer, "101", "-5"},
      {integer, "99999999999", "-5"},
  };
  for (const Case &c : cases) {
    c.Property->SetText(c.Text);
    EXPECT_EQ(c.Property->GetText(), c.Shown) << c.Text;
  }
}

TEST_F(CardProperties, IncrementAndDecrementWrapAtTheLimits) {
  // The range 1..3 is small enough to reach both ends: 3 steps up to 1, then down to 3 again, and
  // once more down to 2.
  auto *word = CreateCardProperty<TWordCardProperty>(i2c.get(), 10, nullptr, std::vector<uint16_t>{}, false,
                                                     false, 1, 1, 3);
  auto *integer = CreateCardProperty<TIntegerCardProperty>(i2c.get(), 20, nullptr, std::vector<int32_t>{},
                                                           false, false, 0, -1, 1);
  // 9 and 7 are put in order, so the range is 7 to 9 and stepping up from 9 lands on 7.
  auto *wide = CreateCardProperty<TUInt64CardProperty>(mifare.get(), 16, nullptr, std::vector<int64_t>{},
                                                       false, false, 0, 9, 7); // bounds in either order
  auto *date = CreateCardProperty<TDateCardProperty>(i2c.get(), 30, nullptr, std::vector<TDateTime>{}, false,
                                                     false, TDateTime(100), TDateTime(100), TDateTime(101));
  // Money moves by the smallest unit its decimals allow, here 0,01, while dates move by one day.
  auto *money =
      CreateCardProperty<TCurrencyCardProperty>(i2c.get(), 40, nullptr, std::vector<Currency>{}, false, false,
                                                2, Amount("1"), Amount("1"), Amount("1,01"));
  word->SetValue(3);
  integer->SetValue(1);
  wide->SetValue(9);
  date->SetValue(TDateTime(101));
  money->SetValue(Amount("1,01"));

  word->Increment();
  integer->Increment();
  wide->Increment();
  date->Increment();
  money->Increment();
  EXPECT_EQ(word->GetValue(), 1);
  EXPECT_EQ(integer->GetValue(), -1);
  EXPECT_EQ(wide->GetValue(), 7);
  EXPECT_EQ(date->GetValue(), TDateTime(100));
  EXPECT_EQ(money->GetValue(), Amount("1"));

  word->Decrement();
  integer->Decrement();
  wide->Decrement();
  date->Decrement();
  money->Decrement();
  EXPECT_EQ(word->GetValue(), 3);
  EXPECT_EQ(integer->GetValue(), 1);
  EXPECT_EQ(wide->GetValue(), 9);
  EXPECT_EQ(date->GetValue(), TDateTime(101));
  EXPECT_EQ(money->GetValue(), Amount("1,01"));

  // These steps stay inside the range and must not wrap.
  word->Decrement();
  money->Decrement();
  EXPECT_EQ(word->GetValue(), 2);
  EXPECT_EQ(money->GetValue(), Amount("1"));

  // A read-only property ignores a step in the same way as a set value.
  word->SetReadOnly(true);
  word->Increment();
  EXPECT_EQ(word->GetValue(), 2);
}

TEST_F(CardProperties, SixtyFourBitsOnlyOnMifare) {
  auto *wide = CreateCardProperty<TUInt64CardProperty>(i2c.get(), 0, nullptr, std::vector<int64_t>{}, false,
                                                       false, 0, std::numeric_limits<int64_t>::min(), 1000);
  // The smallest 64-bit number consists of bit 63 alone, so clearing that bit leaves 0.
  EXPECT_EQ(wide->GetMin(), 0); // bit 63 cleared
  // An I2C card has no place for this type: the value is not written, the property reads 0 and the
  // image keeps its FF bytes.
  wide->SetValue(5);
  EXPECT_EQ(wide->GetValue(), 0);
  EXPECT_EQ(i2c->Image().left(8), QByteArray(8, '\xFF'));
}

// --- money

TEST_F(CardProperties, MoneyIsStoredExactlyTruncated) {
  auto *money =
      CreateCardProperty<TCurrencyCardProperty>(i2c.get(), 10, nullptr, std::vector<Currency>{}, false, false,
                                                2, Currency(), Currency(), Amount("1000"));
  struct Case {
    const char *Amount;
    const char *Raw; // the word, high byte first
    const char *Read;
  };
  // 0,29 is the delicate case. In binary floating point 0.29 * 100 comes out just below 29 and
  // would be cut to 28, while exact decimal arithmetic gives 29 = 001D. 12,345 is cut to 1234 =
  // 04D2, and 655,35 fills the word with FFFF.
  const Case cases[] = {{"0,29", "001D", "0,29"},
                        {"12,345", "04D2", "12,34"},
                        {"655,35", "FFFF", "655,35"},
                        {"0,019", "0001", "0,01"}};
  for (const Case &c : cases) {
    money->SetValue(Amount(c.Amount));
    EXPECT_EQ(i2c->Image().mid(10, 2), Bytes(c.Raw)) << c.Amount;
    EXPECT_EQ(money->GetValue(), Amount(c.Read)) << c.Amount;
  }
  EXPECT_EQ(money->GetSize(), 2);
}

TEST_F(CardProperties, MoneyThatDoesNotFitItsStorageIsNotAllowed) {
  // On I2C money is an unsigned word of hundredths, so only 0 to 655,35 can be stored, even though
  // the limits given here are wider on both sides.
  auto *word =
      CreateCardProperty<TCurrencyCardProperty>(i2c.get(), 10, nullptr, std::vector<Currency>{}, false, false,
                                                2, Currency(), Amount("-10"), Amount("1000"));
  // On Mifare money takes four bytes with a sign, which ends at 2147483647 hundredths or
  // 21474836,47.
  auto *integer = CreateCardProperty<TCurrencyCardProperty>(
      mifare.get(), 16, nullptr, std::vector<Currency>{Amount("30000000")}, false, false, 2, Currency(),
      Amount("-100000000"), Amount("100000000"));
  word->SetValue(Amount("1"));
  for (const char *amount : {"655,36", "-0,01"}) {
    EXPECT_FALSE(word->IsAllowed(Amount(amount))) << amount;
    EXPECT_NO_THROW(word->SetValue(Amount(amount)));
    EXPECT_EQ(word->GetValue(), Amount("1"));
  }
  // 700 lies within the limits, but 70000 hundredths do not fit into a word.
  word->SetText("700");
  EXPECT_EQ(word->GetValue(), Amount("1"));

  EXPECT_EQ(integer->GetSize(), 4);
  EXPECT_TRUE(integer->IsAllowed(Amount("21474836,47")));
  EXPECT_FALSE(integer->IsAllowed(Amount("21474836,48")));
  EXPECT_FALSE(integer->IsAllowed(Amount("30000000"))); // an extra value, but out of reach
  EXPECT_TRUE(integer->IsAllowed(Amount("-21474836,48")));
  // The lowest possible number, -2147483648, is 80000000 in hexadecimal and is stored low byte
  // first.
  integer->SetValue(Amount("-21474836,48"));
  EXPECT_EQ(mifare->Image().mid(16, 4), Bytes("00000080"));
}

TEST_F(CardProperties, MoneyTexts) {
  auto *money =
      CreateCardProperty<TCurrencyCardProperty>(i2c.get(), 10, nullptr, std::vector<Currency>{}, false, false,
                                                2, Currency(), Currency(), Amount("1234,56"));
  auto *mifareMoney = CreateCardProperty<TCurrencyCardProperty>(
      mifare.get(), 16, nullptr, std::vector<Currency>{Amount("-1")}, false, false, 2, Currency(), Currency(),
      Amount("100"));
  money->SetValue(Amount("12,5"));
  mifareMoney->SetValue(Amount("-1"));
  using Texts3 = std::array<QString, 3>;
  // Money in hexadecimal has no leading zeros: 1250 hundredths are 4E2. The bits still fill the
  // whole word.
  EXPECT_EQ(Texts(*money), (Texts3{"12,5", "4E2", "0000 0100  1110 0010"}));
  // -1 is stored as -100. Its hexadecimal text is widened to 64 bits, while the bit text shows
  // just the 32 bits on the card.
  EXPECT_EQ(Texts(*mifareMoney),
            (Texts3{"-1", "FFFFFFFFFFFFFF9C", "1111 1111  1111 1111  1111 1111  1001 1100"}));
  EXPECT_EQ(money->GetHint(), "Currency-Kartenplatz, Werte von 0,00 bis 1.234,56 sind möglich.");
  EXPECT_EQ(money->GetValuesText(), "0..1234,56");
  EXPECT_EQ(mifareMoney->GetValuesText(), "-1, 0..100");

  money->SetText("7,25");
  EXPECT_EQ(money->GetValue(), Amount("7,25"));
  money->SetText("sieben");
  EXPECT_EQ(money->GetValue(), Amount("7,25"));

  // An edited amount is taken to the nearest 1/10000 before it is truncated to the card's hundredths.
  struct Case {
    TCurrencyCardProperty *Property;
    const char *Text;
    const char *Stored;
  };
  // 12,34999 first becomes 12,3500 and is stored as 12,35; 12,34994 becomes 12,3499 and is cut to
  // 12,34. A point works as decimal sign too. -0,99995 becomes -1, which passes only because -1 is
  // an extra value of mifareMoney.
  const Case cases[] = {{money, "12,34999", "12,35"}, {money, "12,34994", "12,34"},
                        {money, "600,125", "600,12"}, {money, "3.99995", "4"},
                        {mifareMoney, "50", "50"},    {mifareMoney, "-0,99995", "-1"}};
  for (const Case &c : cases) {
    c.Property->SetText(c.Text);
    EXPECT_EQ(c.Property->GetValue(), Amount(c.Stored)) << c.Text;
  }
}

TEST_F(CardProperties, MoneyBackupsConvertWithTheirOwnDecimals) {
  auto *main =
      CreateCardProperty<TCurrencyCardProperty>(i2c.get(), 10, nullptr, std::vector<Currency>{}, false, false,
                                                2, Currency(), Currency(), Amount("100"));
  // Differs from the main property in decimals and upper limit, to show which settings a backup
  // takes over. It receives the limit and keeps its own decimals and address.
  auto *backup = CreateCardProperty<TCurrencyCardProperty>(
      i2c.get(), 20, nullptr, std::vector<Currency>{}, false, false, 1, Currency(), Currency(), Amount("50"));
  auto *locked = CreateCardProperty<TCurrencyCardProperty>(
      i2c.get(), 30, nullptr, std::vector<Currency>{}, false, true, 2, Currency(), Currency(), Amount("100"));
  main->AddBackup(backup);
  main->AddBackup(locked);
  main->SetValue(Amount("12,34"));
  // 12,34 with one decimal is cut to 123 = 007B, while the main place holds 1234.
  EXPECT_EQ(i2c->Image().mid(20, 2), Bytes("007B")); // 123: one decimal
  EXPECT_EQ(backup->GetMax(), Amount("100"));        // the limits follow
  EXPECT_EQ(backup->GetDecimals(), 1);
  EXPECT_EQ(backup->Address(), 20);
  EXPECT_EQ(i2c->Image().mid(30, 2), Bytes("FFFF")); // read-only outside update mode
}

// --- value blocks

TEST_F(CardProperties, ValueBlockHoldsTheAmountThreeTimes) {
  auto *block = CreateCardProperty<TMifareValueBlockCardProperty>(mifare.get(), 70, nullptr);
  // Fills the block with EE beforehand, so that bytes the property leaves alone can be recognised.
  mifare->WriteImageBytes(64, QByteArray(16, '\xEE'));
  // A value block always starts at a multiple of 16: 70 is moved back to 64.
  EXPECT_EQ(block->EffectiveAddress(), 64);
  block->SetValue(Amount("-50"));
  // -50 is -5000 hundredths, or FFFFEC78, stored low byte first. The amount comes first, then with
  // all bits inverted, then once more as it is. The last four bytes belong to the block address
  // and stay EE.
  EXPECT_EQ(mifare->Image().mid(64, 16), Bytes("78ECFFFF 87130000 78ECFFFF EEEEEEEE"));
  EXPECT_EQ(block->GetValue(), Amount("-50"));

  // Each amount is one hundredth beyond what four bytes with a sign can hold, so the block keeps
  // the -50.
  for (const char *amount : {"21474836,48", "-21474836,49"}) {
    EXPECT_FALSE(block->IsAllowed(Amount(amount)));
    block->SetValue(Amount(amount));
    EXPECT_EQ(mifare->Image().mid(64, 12), Bytes("78ECFFFF 87130000 78ECFFFF")) << amount;
  }
  EXPECT_EQ(block->GetMin(), Amount("-21474836,48"));
  EXPECT_EQ(block->GetMax(), Amount("21474836,47"));
  EXPECT_EQ(block->GetDecimals(), 2);
  EXPECT_EQ(block->GetHint(), "Kartenguthaben in Währungseinheiten.");

  block->SetBlockAddress(5);
  // The block address is stored four times, the second and fourth time inverted: the inverse of 05
  // is FA.
  EXPECT_EQ(mifare->Image().mid(76, 4), Bytes("05FA05FA"));
  EXPECT_EQ(block->GetBlockAddress(), 5);
}

TEST_F(CardProperties, ReadOnlyValueBlockIsWrittenOnlyInUpdateMode) {
  auto *block = CreateCardProperty<TMifareValueBlockCardProperty>(mifare.get(), 80, nullptr);
  block->SetReadOnly(true);
  block->SetValue(Amount("1"));
  EXPECT_EQ(mifare->Image().mid(80, 12), QByteArray(12, '\0'));
  // From here to the end of the test the read-only block accepts values. One unit is 100
  // hundredths, 64 in hexadecimal, with 9B as its inverted byte.
  TCardUpdateMode update(*mifare);
  block->SetValue(Amount("1"));
  EXPECT_EQ(mifare->Image().mid(80, 12), Bytes("64000000 9BFFFFFF 64000000"));
}

// --- dates and times

TEST_F(CardProperties, MifareDateTimeBytes) {
  auto *stamp =
      CreateCardProperty<TMFDateTimeCardProperty>(mifare.get(), 32, nullptr, std::vector<TDateTime>{}, false,
                                                  false, TDateTime(), TDateTime(), TDateTime(65535));
  stamp->SetValue(EncodeDateTime(2020, 12, 31, 18, 30, 0, 0));
  // The day number 44196 is ACA4 and is stored low byte first. The minute 30 = 1E follows, and
  // after it the hour 18 = 12.
  EXPECT_EQ(mifare->Image().mid(32, 4), Bytes("A4AC1E12"));
  EXPECT_EQ(stamp->GetText(), "31.12.2020 18:30:00");
  // Byte 35 is the hour. 24 makes no valid time, so the time is dropped and the date alone
  // remains.
  mifare->WriteByte(35, 24);
  EXPECT_EQ(stamp->GetValue(), EncodeDate(2020, 12, 31));

  stamp->SetReadOnly(true);
  TCardUpdateMode update(*mifare);
  stamp->SetValue(EncodeDate(2021, 1, 1)); // read-only dates stay, even in update mode
  EXPECT_EQ(stamp->GetValue(), EncodeDate(2020, 12, 31));
}

TEST_F(CardProperties, CollectorAndServiceDatesInTheChipsWordOrder) {
  struct Case {
    TCustomMemoryCard *Card;
    const char *Bytes;
  };
  // The fifth of March is 3 * 100 + 5 = 305 = 0131 and the year 2024 is 07E8. Day and month come
  // first on both chips; only the bytes inside each word change places.
  const Case cases[] = {{i2c.get(), "013107E8"}, {mifare.get(), "3101E807"}};
  for (const Case &c : cases) {
    auto *collector = CreateCardProperty<TCollectorCardDateProperty>(c.Card, 40, nullptr);
    auto *service = CreateCardProperty<TServiceCardDateProperty>(c.Card, 100, nullptr);
    for (TAbstractDateCardProperty *date :
         std::initializer_list<TAbstractDateCardProperty *>{collector, service}) {
      date->SetValue(EncodeDate(2024, 3, 5));
      EXPECT_EQ(c.Card->Image().mid(date->EffectiveAddress(), 4), Bytes(c.Bytes));
      EXPECT_EQ(date->GetText(), "05.03.2024");
    }
    c.Card->WriteWord(40, 1305); // month 13
    // A date that does not exist reads as day 0 and raises no error.
    EXPECT_EQ(collector->GetValue(), TDateTime(0));
    EXPECT_EQ(collector->GetSize(), 4);
  }
}

TEST_F(CardProperties, DateTexts) {
  auto *date = CreateCardProperty<TDateCardProperty>(i2c.get(), 10, nullptr, std::vector<TDateTime>{}, false,
                                                     false, EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 1),
                                                     EncodeDate(2024, 12, 31));
  EXPECT_EQ(date->GetHint(), "Datums-Kartenplatz, Werte von 01.01.2024 bis 31.12.2024 sind möglich.");
  EXPECT_EQ(date->GetValuesText(), "01.01.2024..31.12.2024");
  date->SetText("05.03.2024");
  EXPECT_EQ(date->GetValue(), EncodeDate(2024, 3, 5));
  // This day does not exist, so the text is dropped before the limits matter.
  date->SetText("31.02.2024");
  date->SetText("05.03.2025"); // not allowed
  EXPECT_EQ(date->GetText(), "05.03.2024");

  // With equal limits a date property names its input format instead of a range.
  auto *fixed =
      CreateCardProperty<TMFDateCardProperty>(mifare.get(), 10, nullptr, std::vector<TDateTime>{}, false,
                                              false, TDateTime(5), TDateTime(5), TDateTime(5));
  EXPECT_EQ(fixed->GetValuesText(), "[dd.MM.yyyy]");

  auto *stamp = CreateCardProperty<TMFDateTimeCardProperty>(
      mifare.get(), 20, nullptr, std::vector<TDateTime>{}, false, false, TDateTime(),
      EncodeDateTime(2020, 1, 1, 8, 0, 0, 0), EncodeDateTime(2020, 1, 2, 17, 30, 0, 0));
  EXPECT_EQ(
      stamp->GetHint(),
      "Datum-/Uhrzeit-Kartenplatz, Werte von 01.01.2020 08:00:00 bis 02.01.2020 17:30:00 sind möglich.");
  // Seconds may be left out of an edited text and count as 0.
  stamp->SetText("01.01.2020 13:45");
  EXPECT_EQ(stamp->GetValue(), EncodeDateTime(2020, 1, 1, 13, 45, 0, 0));
}

TEST_F(CardProperties, TimeTexts) {
  auto *time = CreateCardProperty<TMinuteOfDayProperty>(i2c.get(), 10, nullptr, std::vector<TDateTime>{},
                                                        false, false, EncodeTime(6, 0, 0, 0),
                                                        EncodeTime(6, 0, 0, 0), EncodeTime(22, 0, 0, 0));
  EXPECT_EQ(time->GetHint(), "Uhrzeit-Kartenplatz, Werte von 06:00:00 bis 22:00:00 sind möglich.");
  EXPECT_EQ(time->GetValuesText(), "06:00:00..22:00:00");
  time->SetText("13:45");
  EXPECT_EQ(time->GetText(), "13:45:00");
  EXPECT_EQ(i2c->ReadWord(10), 13 * 60 + 45);
  // 23:00 is a proper time but lies after the upper limit of 22:00, so the old one stays.
  time->SetText("23:00");
  EXPECT_EQ(time->GetText(), "13:45:00");
}

TEST_F(CardProperties, DayNumbersBeyondAWordAreNeverStored) {
  auto *date = CreateCardProperty<TDateCardProperty>(i2c.get(), 10, nullptr, std::vector<TDateTime>{}, false,
                                                     false, TDateTime(), TDateTime(), TDateTime(70000));
  // Day 65536 is within the limit of 70000 but needs more than 16 bits. SetValue raises an error
  // here, while SetText below quietly drops a date that is too late.
  EXPECT_THROW(date->SetValue(TDateTime(65536)), ERangeError);
  EXPECT_EQ(i2c->Image().mid(10, 2), Bytes("FFFF"));
  date->SetText("01.01.2080"); // day 65745: dropped
  // Nothing was ever written: this is the blank FFFF, read as a day number.
  EXPECT_EQ(date->GetValue(), TDateTime(65535));
}

TEST_F(CardProperties, TextsAreLocaleIndependent) {
  // US English swaps the roles of point and comma and writes dates differently, so a text made
  // with the default locale would not match.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  auto *money =
      CreateCardProperty<TCurrencyCardProperty>(i2c.get(), 10, nullptr, std::vector<Currency>{}, false, false,
                                                2, Currency(), Currency(), Amount("1000"));
  auto *date = CreateCardProperty<TDateCardProperty>(i2c.get(), 20, nullptr, std::vector<TDateTime>{}, false,
                                                     false, TDateTime(), TDateTime(), TDateTime(65535));
  money->SetValue(Amount("123,5"));
  date->SetValue(EncodeDate(2024, 3, 5));
  EXPECT_EQ(money->GetText(), "123,5");
  EXPECT_EQ(money->GetHint(), "Currency-Kartenplatz, Werte von 0,00 bis 1.000,00 sind möglich.");
  EXPECT_EQ(date->GetText(), "05.03.2024");
  // The default locale holds for the whole process and would otherwise carry over into later
  // tests.
  QLocale::setDefault(QLocale::c());
}

// --- texts

TEST_F(CardProperties, TextsArePaddedWithZerosAndCutToTheirLength) {
  auto *text =
      CreateCardProperty<TStringCardProperty>(i2c.get(), 20, nullptr, 15, false, false, QStringLiteral("X"));
  text->SetValue("ABC");
  EXPECT_EQ(i2c->Image().mid(20, 15), QByteArray("ABC") + QByteArray(12, '\0'));
  EXPECT_EQ(text->GetValue(), "ABC");
  EXPECT_EQ(text->GetValuesText(), "Text (15 Zeichen)");
  EXPECT_EQ(text->GetHint(), "String-Kartenplatz, ASCII-Zeichen von 0 bis 255 sind möglich.");
  EXPECT_EQ(text->GetSize(), 15);

  // The text has 17 characters, and the last two digits are cut off. Each character takes one byte
  // of Windows-1252, where ü is FC and the euro sign is 80, so the length counts characters and
  // not UTF-8 bytes.
  text->SetText("Zürich € 12345678");
  EXPECT_EQ(i2c->Image().mid(20, 15), QByteArray("Z\xFCrich \x80 123456"));
  EXPECT_EQ(text->GetValue(), "Zürich € 123456");

  text->SetValue("AB");
  // A and B are 41 and 42; the 13 padding bytes add 26 zeros.
  EXPECT_EQ(Texts(*text)[1], "4142" + QString(26, '0'));
  // The bits of a text come lowest first and without blanks: 41 gives 10000010 and 42 gives
  // 01000010.
  EXPECT_EQ(Texts(*text)[2].left(16), "1000001001000010");
  text->SetDefault();
  EXPECT_EQ(text->GetValue(), "X");
}

TEST_F(CardProperties, TextsOnMifareSkipTrailers) {
  auto *text =
      CreateCardProperty<TStringCardProperty>(mifare.get(), 40, nullptr, 16, false, false, QString());
  text->SetValue("0123456789ABCDEF");
  // Eight characters fit before address 48. The bytes 48 to 63 are the trailer of the first sector
  // with its keys, so the text goes on at 64; writing through would destroy them.
  EXPECT_EQ(mifare->Image().mid(40, 8), "01234567");
  EXPECT_EQ(mifare->Image().mid(64, 8), "89ABCDEF");
  EXPECT_EQ(text->GetValue(), "0123456789ABCDEF");
}

TEST_F(CardProperties, GUIDsInTheChipsLayout) {
  const QUuid guid = QUuid::fromString(QStringLiteral("{00112233-4455-6677-8899-AABBCCDDEEFF}"));
  struct Case {
    TCustomMemoryCard *Card;
    const char *Bytes;
  };
  // I2C stores the first GUID field low word first, with the high byte first in each word:
  // 00112233 becomes 2233 0011. Mifare turns the first three fields round completely. The last
  // eight bytes are the same on both.
  const Case cases[] = {{i2c.get(), "22330011 44556677 8899AABBCCDDEEFF"},
                        {mifare.get(), "33221100 55447766 8899AABBCCDDEEFF"}};
  for (const Case &c : cases) {
    auto *property = CreateCardProperty<TGUIDCardProperty>(c.Card, 16, nullptr, false, false);
    property->SetValue(guid);
    EXPECT_EQ(c.Card->Image().mid(16, 16), Bytes(c.Bytes));
    EXPECT_EQ(property->GetValue(), guid);
    EXPECT_EQ(property->GetText(), "{00112233-4455-6677-8899-AABBCCDDEEFF}");
    property->SetText("kein GUID");
    EXPECT_EQ(property->GetValue(), guid);
    property->SetText("{FFFFFFFF-0000-0000-0000-000000000001}");
    EXPECT_EQ(property->GetText(), "{FFFFFFFF-0000-0000-0000-000000000001}");
    // The default of a GUID property is the null GUID.
    property->SetDefault();
    EXPECT_TRUE(property->GetValue().isNull());
    EXPECT_EQ(property->GetValuesText(), "GUID");
    EXPECT_EQ(property->GetHint(), "GUID-Kartenplatz");
  }
}

// --- languages

TEST_F(CardProperties, LanguageTables) {
  auto *parameter =
      CreateCardProperty<TParameterCardLanguageProperty>(i2c.get(), 10, nullptr, false, false, 1);
  auto *cashInit = CreateCardProperty<TCashInitCardLanguageProperty>(i2c.get(), 20, nullptr, false, false, 1);
  struct Case {
    uint16_t Code;
    const char *Parameter, *ParameterCell, *CashInit, *CashInitCell;
  };
  // The two tables agree up to code 2 and then part: 3 is R? or EN, and 4 is EN or ES. A code
  // cannot be moved from one kind to the other unchanged.
  const Case cases[] = {
      {0, "DE", "Deutsch", "DE", "Deutsch"},         {1, "FR", "Französisch", "FR", "Französisch"},
      {2, "IT", "Italienisch", "IT", "Italienisch"}, {3, "R?", "R?", "EN", "Englisch"},
      {4, "EN", "Englisch", "ES", "Spanisch"},       {7, "??", "Unbekannt", "??", "Unbekannt"},
  };
  for (const Case &c : cases) {
    i2c->WriteWord(10, c.Code);
    i2c->WriteWord(20, c.Code);
    EXPECT_EQ(parameter->GetText(), c.Parameter);
    EXPECT_EQ(parameter->GetCellText(), c.ParameterCell);
    EXPECT_EQ(cashInit->GetText(), c.CashInit);
    EXPECT_EQ(cashInit->GetCellText(), c.CashInitCell);
    // R? is a known entry and therefore valid; only 7 lies outside the table.
    EXPECT_EQ(parameter->IsValid(), c.Code != 7);
  }
  EXPECT_EQ(parameter->GetValuesText(), "DE,FR,IT,R?,EN");
  EXPECT_EQ(cashInit->GetValuesText(), "DE,FR,IT,EN,ES");

  // Upper and lower case make no difference in an edited short text.
  cashInit->SetText("es");
  EXPECT_EQ(i2c->ReadWord(20), 4);
  cashInit->SetText("Deutsch"); // only the short texts count
  EXPECT_EQ(i2c->ReadWord(20), 4);
  i2c->ValidateProperties();
  EXPECT_EQ(parameter->GetValue(), 1); // the unknown code 7 became the default
  // A code outside the table raises an error here, whereas number properties drop a value that is
  // not allowed.
  EXPECT_THROW(parameter->SetValue(6), ERangeError);
}

// --- edited texts

TEST_F(CardProperties, EditedTextThatCannotBeStoredLeavesTheCard) {
  // Places that run past the end of the 128-byte image.
  struct Case {
    TCustomMemoryCardProperty *Property;
    const char *Text;
  };
  // The last byte of the image is 127, so a word placed there lacks its second byte, and 16 bytes
  // from 120 on would need the image to reach 135.
  const Case cases[] = {
      {CreateCardProperty<TWordCardProperty>(i2c.get(), 127, nullptr, std::vector<uint16_t>{}, false, false,
                                             0, 0, 65535),
       "5"},
      {CreateCardProperty<TCurrencyCardProperty>(i2c.get(), 127, nullptr, std::vector<Currency>{}, false,
                                                 false, 2, Currency(), Currency(), Amount("100")),
       "1,5"},
      {CreateCardProperty<TDateCardProperty>(i2c.get(), 127, nullptr, std::vector<TDateTime>{}, false, false,
                                             TDateTime(), TDateTime(), TDateTime(65535)),
       "05.03.2024"},
      {CreateCardProperty<TStringCardProperty>(i2c.get(), 120, nullptr, 16, false, false, QString()), "ABC"},
      {CreateCardProperty<TGUIDCardProperty>(i2c.get(), 120, nullptr, false, false),
       "{00112233-4455-6677-8899-AABBCCDDEEFF}"},
      {CreateCardProperty<TCashInitCardLanguageProperty>(i2c.get(), 127, nullptr, false, false, 1), "DE"},
  };
  const QByteArray before = i2c->Image();
  for (const Case &c : cases) {
    // Editing must neither throw nor write the part that would still fit, hence the comparison
    // with the whole image.
    EXPECT_NO_THROW(c.Property->SetText(c.Text)) << c.Text;
    EXPECT_EQ(i2c->Image(), before) << c.Text;
  }
}

// --- backup groups of typed properties

TEST_F(CardProperties, BackupGroupCopiesTheValueToEveryMembersOwnPlace) {
  auto make = [this](int address, bool readOnly) {
    return CreateCardProperty<TWordCardProperty>(i2c.get(), address, nullptr, std::vector<uint16_t>{}, false,
                                                 readOnly, 0, 0, 1000);
  };
  TWordCardProperty *main = make(10, false);
  TWordCardProperty *copy = make(20, false);
  TWordCardProperty *locked = make(30, true);
  main->AddBackup(copy);
  // The read-only member joins the group, but takes part only while the card is in update mode.
  main->AddBackup(locked);
  main->SetValue(321);
  EXPECT_EQ(i2c->ReadWord(20), 321);
  EXPECT_EQ(i2c->ReadWord(30), 0xFFFF);
  copy->SetValue(5000); // not allowed: nothing moves
  EXPECT_EQ(main->GetValue(), 321);
  {
    // The inner scope ends update mode before the checks that follow.
    TCardUpdateMode update(*i2c);
    main->SetValue(7);
  }
  EXPECT_EQ(i2c->ReadWord(30), 7);

  // A refused value still brings the group in line with the property.
  i2c->WriteWord(20, 99);
  main->SetValue(5000);
  EXPECT_EQ(i2c->ReadWord(10), 7);
  EXPECT_EQ(i2c->ReadWord(20), 7);
}

// Setting the value the property already holds still brings its backups in line.
TEST_F(CardProperties, AnUnchangedGUIDOrLanguageStillUpdatesTheBackupGroup) {
  const QUuid guid = QUuid::fromString(QStringLiteral("{00112233-4455-6677-8899-AABBCCDDEEFF}"));
  auto *mainGuid = CreateCardProperty<TGUIDCardProperty>(i2c.get(), 16, nullptr, false, false);
  auto *backupGuid = CreateCardProperty<TGUIDCardProperty>(i2c.get(), 32, nullptr, false, false);
  mainGuid->AddBackup(backupGuid);
  auto *mainLanguage =
      CreateCardProperty<TCashInitCardLanguageProperty>(i2c.get(), 60, nullptr, false, false, 1);
  auto *backupLanguage =
      CreateCardProperty<TCashInitCardLanguageProperty>(i2c.get(), 70, nullptr, false, false, 1);
  mainLanguage->AddBackup(backupLanguage);
  // The main places already hold the values, the backups not.
  i2c->WriteImageBytes(16, Bytes("22330011 44556677 8899AABBCCDDEEFF"));
  i2c->WriteWord(60, 2);
  // These three checks secure the starting point. If the backups already matched, the test would
  // pass without showing anything.
  ASSERT_EQ(mainGuid->GetValue(), guid);
  ASSERT_NE(backupGuid->GetValue(), guid);

  ASSERT_NE(backupLanguage->GetValue(), mainLanguage->GetValue());

  mainGuid->SetValue(guid);
  // Sets exactly what is already stored. A property that returned early on an equal value would
  // leave the backup at its old content.
  mainLanguage->SetValue(mainLanguage->GetValue());
  EXPECT_EQ(backupGuid->GetValue(), guid);
  EXPECT_EQ(i2c->ReadWord(70), 2);
}

} // namespace
