/*
 * Fixes where each chip family keeps the header fields of a card, which values the fields accept
 * and what formatting writes into them. Tests take a blank card from NewCard, change it through
 * PrepareFormat or the header properties, and then read the raw image with BigWord, so a wrong
 * place or byte order shows even if a property reads back its own value. A field without a place
 * on the chip has the address -1 and reports that it is not available. The card number can be
 * changed only in update mode, which a TCardUpdateMode object holds for as long as it lives.
 */
#include "TestNordivCards.h"
#include "library/core/QXExceptions.h"

#include <gtest/gtest.h>

namespace {

using namespace qxtest;
using S = TSmartCardType;
using T = TQXCardType;
using U = TQXCardUser;

// Reads the high byte first: 03 E8 gives 0x03E8 = 1000. The casts to uint8_t matter where char is
// signed, because E8 would otherwise widen to a negative number and overwrite the high byte.
// Mifare stores its words the other way round, so this does not suit that chip.
uint16_t BigWord(const TCustomMemoryCard &card, int address) {
  return uint16_t(uint8_t(card.Image()[address]) << 8 | uint8_t(card.Image()[address + 1]));
}

TEST(CardHeader, FormattingABlankI2CCardWritesTheHeader) {
  auto card = NewCard(S::SCT_I2C_1K);
  card->PrepareFormat();
  // PrepareFormat has to leave update mode again, or read-only fields would stay writable.
  EXPECT_FALSE(card->Updating());
  // The words in turn are the card type 1000 at 0, the user at 16, the terminal at 8 and the date
  // at 6.
  EXPECT_EQ(BigWord(*card, 0), 0x03E8);
  EXPECT_EQ(BigWord(*card, 16), 0x01AA);
  EXPECT_EQ(BigWord(*card, 8), 9999);
  EXPECT_EQ(BigWord(*card, 6), TQXFormattingDateCardProperty::FormattingDateOf(QDate::currentDate()));
  EXPECT_EQ(card->CardNumberProperty()->GetValue(), 1);
  // The getters return pointers to different classes, so the list must name the common base type.
  for (TCustomMemoryCardProperty *property : std::initializer_list<TCustomMemoryCardProperty *>{
           card->CardTypeProperty(), card->CardNumberProperty(), card->FormattingDateProperty(),
           card->FormattingTerminalProperty(), card->CardUserProperty()})
    EXPECT_TRUE(property->IsValid()) << property->GetCaption().toStdString();
}

TEST(CardHeader, FormattingAnSLECard) {
  auto card = NewCard(S::SCT_SLE_4442);
  card->PrepareFormat();
  // The SLE header sits elsewhere and runs downwards: type at 12, low number word at 10, high
  // number word at 8 and date at 4. Only the user at 14 breaks the order.
  EXPECT_EQ(BigWord(*card, 12), 0x03E8);
  EXPECT_EQ(BigWord(*card, 14), 0x01AA);
  EXPECT_EQ(BigWord(*card, 4), TQXFormattingDateCardProperty::FormattingDateOf(QDate::currentDate()));
  EXPECT_EQ(BigWord(*card, 10), 1); // card number: low part
  EXPECT_EQ(BigWord(*card, 8), 0);  // and high part
  EXPECT_FALSE(card->FormattingTerminalProperty()->GetAvailable());
  // Formatting also clears the bytes 40 to 91.
  EXPECT_EQ(card->Image().mid(40, 52), QByteArray(52, '\0'));
}

TEST(CardHeader, MifareKeepsTheTypeInSectorOneAndTheUserInTheClass) {
  auto card = NewCard(S::SCT_CL_MIFARE_1K, '\0');
  card->PrepareFormat();
  // The type again is 1000, here with the low byte first, at the start of the second sector: four
  // blocks of 16 bytes make 64.
  EXPECT_EQ(card->Image().mid(64, 2), QByteArray("\xE8\x03", 2));
  // The first sector holds the serial number and must not be touched by formatting.
  EXPECT_EQ(card->Image().left(64), QByteArray(64, '\0'));
  EXPECT_FALSE(card->FormattingDateProperty()->GetAvailable());
  EXPECT_FALSE(card->FormattingTerminalProperty()->GetAvailable());
  EXPECT_FALSE(card->CardUserProperty()->GetAvailable());
  // The chip has no place for the user, yet the property still answers, with the user that belongs
  // to the card class.
  EXPECT_EQ(card->CardUserProperty()->GetValue(), U::uSchulthess);
  EXPECT_TRUE(card->CardNumberProperty()->IsValid());
}

TEST(CardHeader, PlacementPerChipFamily) {
  struct Case {
    S Chip;
    // Byte addresses in the image; -1 means that the chip has no place for the field. On Mifare
    // both number parts are at 0, where the serial number starts.
    int Type, NumberLow, NumberHigh, Date, Terminal, User;
  } cases[] = {
      {S::SCT_I2C_1K, 0, 2, 4, 6, 8, 16},      {S::SCT_I2CX_64K, 0, 2, 4, 6, 8, 16},
      {S::SCT_MX_4K, 0, 2, 4, 6, 8, 16},       {S::SCT_SLE_4404, 12, 10, 8, 4, -1, 14},
      {S::SCT_SLE_4442, 12, 10, 8, 4, -1, 14}, {S::SCT_CL_MIFARE_4K, 64, 0, 0, -1, -1, -1},
  };
  using F = TQXHeaderField;
  for (const Case &c : cases) {
    EXPECT_EQ(HeaderFieldAddress(c.Chip, F::CardType), c.Type);
    EXPECT_EQ(HeaderFieldAddress(c.Chip, F::CardNumberLow), c.NumberLow);
    EXPECT_EQ(HeaderFieldAddress(c.Chip, F::CardNumberHigh), c.NumberHigh);
    EXPECT_EQ(HeaderFieldAddress(c.Chip, F::FormattingDate), c.Date);
    EXPECT_EQ(HeaderFieldAddress(c.Chip, F::FormattingTerminal), c.Terminal);
    auto card = NewCard(c.Chip);
    EXPECT_EQ(card->CardTypeProperty()->GetAddress(), c.Type);
    EXPECT_EQ(card->FormattingDateProperty()->GetAvailable(), c.Date >= 0) << Ord(c.Chip);
    EXPECT_EQ(card->FormattingTerminalProperty()->GetAvailable(), c.Terminal >= 0) << Ord(c.Chip);
    EXPECT_EQ(card->CardUserProperty()->GetAvailable(), c.User >= 0) << Ord(c.Chip);
    if (c.User >= 0) {
      EXPECT_EQ(card->CardUserProperty()->GetAddress(), c.User);
    }
  }
  // Location texts show place numbers and not byte addresses: the type at byte 12 is place 0, the
  // user at byte 14 is place 8.
  auto sle = NewCard(S::SCT_SLE_4442);
  EXPECT_EQ(sle->CardTypeProperty()->GetLocationText(), "(0)");
  EXPECT_EQ(sle->CardNumberProperty()->GetLocationText(), "(1)");
  EXPECT_EQ(sle->FormattingDateProperty()->GetLocationText(), "(3)");
  EXPECT_EQ(sle->CardUserProperty()->GetLocationText(), "(8)");
}

// An explicit address is relative and not available on SLE and Mifare chips.
TEST(CardHeader, ExplicitAddresses) {
  auto i2c = NewCard(S::SCT_I2C_1K);
  auto *target = CreateCardProperty<TQXCardTypeCardProperty>(i2c.get(), nullptr, 18);
  EXPECT_TRUE(target->Relative());
  EXPECT_EQ(target->GetAddress(), 18);
  EXPECT_TRUE(target->GetAvailable());
  auto sle = NewCard(S::SCT_SLE_4442);
  EXPECT_FALSE(CreateCardProperty<TQXCardUserCardProperty>(sle.get(), nullptr, 34)->GetAvailable());
  // Address 0 does not count as an explicit address, so the property stays available on the same
  // chip that refuses 34.
  EXPECT_TRUE(CreateCardProperty<TQXCardUserCardProperty>(sle.get(), nullptr, 0)->GetAvailable());
}

TEST(CardHeader, CardNumberOnMemoryChips) {
  auto card = NewCard(S::SCT_I2C_1K);
  TQXCardNumberCardProperty *number = card->CardNumberProperty();
  number->SetValue(12345678); // read-only outside update mode
  EXPECT_EQ(BigWord(*card, 2), 0xFFFF);
  // The range is checked before the update mode, so a number that is too large raises an error
  // even where a good one would be ignored.
  EXPECT_THROW(number->SetValue(20000000), ERangeError);
  TCardUpdateMode update(*card);
  number->SetValue(12345678);
  // The number is split at the thousands: 12345678 % 1000 = 678 goes to the low word and 12345678
  // / 1000 = 12345 to the high word. The largest number, 19999999, fills them with 999 and 19999.
  EXPECT_EQ(BigWord(*card, 2), 678);
  EXPECT_EQ(BigWord(*card, 4), 12345);
  EXPECT_EQ(number->GetValue(), 12345678);
  EXPECT_EQ(number->GetText(), "12345678");
  // The first part holds the low 24 bits. 12345678 is below 2^24 = 16777216, so the second part is
  // 0.
  EXPECT_EQ(number->GetValueEx(), (TQXCardNumberEx{12345678 & 0xFFFFFF, 12345678 >> 24, 0}));
  number->SetValue(19999999);
  EXPECT_EQ(number->GetValue(), 19999999);
  // Too large or negative numbers are refused, not wrapped.
  EXPECT_THROW(number->SetValue(20000000), ERangeError);
  EXPECT_THROW(number->SetText("-5"), ERangeError);
  EXPECT_EQ(number->GetValue(), 19999999);
  // Text that is no number is ignored, while a number outside the range raises an error.
  number->SetText("kein Wert");
  EXPECT_EQ(number->GetValue(), 19999999);
  EXPECT_EQ(number->GetValuesText(), "1..19999999");
}

TEST(CardHeader, CardNumberValidity) {
  struct Case {
    uint16_t Low, High;
    // Both words must fit: the low one lies in 1 to 999, the high one goes up to 19999. A low word
    // of 0 is refused even when the high word is not 0.
    bool Valid;
  } cases[] = {{1, 0, true}, {999, 19999, true}, {0, 5, false}, {1000, 0, false}, {5, 20000, false}};
  auto card = NewCard(S::SCT_I2C_1K);
  TCardUpdateMode update(*card);
  for (const Case &c : cases) {
    card->WriteWord(2, c.Low);
    card->WriteWord(4, c.High);
    EXPECT_EQ(card->CardNumberProperty()->IsValid(), c.Valid) << c.Low << " " << c.High;
  }
  // Value cards of the eighth key set number their cards differently.
  auto eighth = NewCard<TAnyHeaderCard>(S::SCT_I2C_1K);
  // The number words are still 0xFFFF, which the limits above refuse; type 1000 with user 0x08AA
  // makes them valid on I2C. The SLE card gets the same codes at its own places and is refused all
  // the same.
  eighth->WriteWord(0, 1000);
  eighth->WriteWord(16, 0x08AA);
  EXPECT_TRUE(eighth->CardNumberProperty()->IsValid());
  auto sle = NewCard<TAnyHeaderCard>(S::SCT_SLE_4442);
  sle->WriteWord(12, 1000);
  sle->WriteWord(14, 0x08AA);
  EXPECT_FALSE(sle->CardNumberProperty()->IsValid());
  // Validation never renumbers a card.
  card->ValidateProperties();
  // 20000 is what the last case of the loop left behind.
  EXPECT_EQ(BigWord(*card, 4), 20000);
}

TEST(CardHeader, MifareSerialNumbers) {
  struct Case {
    // The serial number is stored low byte first: 11 22 33 44 reads as 0x44332211. A leading 88 is
    // the cascade tag of ISO 14443 and means that more serial bytes follow; it is skipped, as is
    // the byte 99 behind each group of three.
    const char *Block0;
    int64_t Value; // -1: GetValue fails
    // Three serial bytes, then up to three more, then the rest: 01 to 07 become 0x030201, 0x060504
    // and 0x07.
    TQXCardNumberEx Parts;
  } cases[] = {
      {"11223344", 0x44332211, {0x332211, 0x44, 0}},
      {"8801020399040506070000", 0x04030201, {0x030201, 0x060504, 0x07}},
      {"880102039988040506990708090A", -1, {0x030201, 0x060504, 0x0A090807}},
  };
  for (const Case &c : cases) {
    auto card = NewCard(S::SCT_CL_MIFARE_1K, '\0');
    card->WriteImageBytes(0, QByteArray::fromHex(c.Block0));
    TQXCardNumberCardProperty *number = card->CardNumberProperty();
    if (c.Value < 0) {
      try {
        number->GetValue();
        ADD_FAILURE() << "kein Fehler";
      } catch (const EQXCardError &error) {
        EXPECT_EQ(
            error.Message(),
            "10 Byte UID wird nicht unterstützt. Funktion TQXCardNumberCardProperty.GetValueEx verwenden!");
      }
      EXPECT_EQ(number->GetText(), "0102030405060708090A"); // the grid still shows the card
    } else {
      EXPECT_EQ(number->GetText(), QString::number(c.Value));
      EXPECT_EQ(number->GetValue(), c.Value) << c.Block0;
    }
    EXPECT_EQ(number->GetValueEx(), c.Parts) << c.Block0;
    EXPECT_TRUE(number->IsValid());
    TCardUpdateMode update(*card);
    // Even update mode does not let the serial number change.
    number->SetValue(5);
    EXPECT_EQ(card->Image().left(16), QByteArray::fromHex(c.Block0).leftJustified(16, '\0'));
  }
}

TEST(CardHeader, FormattingDate) {
  // The value is the two-digit year times 100 plus the calendar week. The first of January 2027
  // still belongs to week 53 of the year before but is stored with its own year, as 2753.
  EXPECT_EQ(TQXFormattingDateCardProperty::FormattingDateOf(QDate(2027, 1, 1)), 2753);
  EXPECT_EQ(TQXFormattingDateCardProperty::FormattingDateOf(QDate(2026, 12, 12)), 2650);
  struct Case {
    uint16_t Value;
    bool Valid;
    const char *Text;
  } cases[] = {{2600, false, "2600"}, {2653, true, "2653"}, {512, true, "0512"},
               {2654, false, "2654"}, {9953, true, "9953"}, {10001, false, "10001"}};
  auto card = NewCard(S::SCT_I2C_1K);
  TQXFormattingDateCardProperty *date = card->FormattingDateProperty();
  for (const Case &c : cases) {
    // SetValue stores dates that IsValid then refuses, unlike the terminal below, which drops a
    // value that is not allowed.
    date->SetValue(c.Value);
    EXPECT_EQ(date->IsValid(), c.Valid) << c.Value;
    EXPECT_EQ(date->GetText(), c.Text);
  }
  EXPECT_THROW(date->SetText("70000"), ERangeError);
  date->SetText("1201");
  EXPECT_EQ(BigWord(*card, 6), 1201);
  EXPECT_EQ(date->GetValuesText(), "1..9953");
}

TEST(CardHeader, FormattingTerminal) {
  auto card = NewCard(S::SCT_I2C_1K);
  TQXFormattingTerminalProperty *terminal = card->FormattingTerminalProperty();
  // The blank word 0xFFFF is 65535 and lies above the limit of 9999.
  EXPECT_FALSE(terminal->IsValid());
  terminal->SetValue(0); // not allowed: dropped
  EXPECT_EQ(BigWord(*card, 8), 0xFFFF);
  terminal->SetText("42");
  EXPECT_EQ(terminal->GetValue(), 42);
  EXPECT_TRUE(terminal->IsValid());
  // 65536 does not fit into a word at all, so it raises an error instead of being dropped like 0.
  EXPECT_THROW(terminal->SetText("65536"), ERangeError);
  EXPECT_EQ(terminal->GetValuesText(), "1..9999");
  EXPECT_EQ(terminal->GetHint(), "Formatierstation");
}

TEST(CardHeader, CardTypeAndUserOfTheClass) {
  auto card = NewCard(S::SCT_I2C_1K);
  card->WriteWord(0, 0);       // qxTimeCard_New
  card->WriteWord(16, 0x00AA); // uKVL
  EXPECT_EQ(card->CardTypeProperty()->GetCellText(), "Unbekannte Karte");
  EXPECT_EQ(card->CardTypeProperty()->GetText(), "0");
  EXPECT_EQ(card->CardTypeProperty()->GetValuesText(), "1000");
  EXPECT_FALSE(card->CardTypeProperty()->IsValid());
  EXPECT_FALSE(card->CardUserProperty()->IsValid());
  EXPECT_EQ(card->CardUserProperty()->GetCellText(), "User 0 / KVL");
  // Replaces both foreign codes with the values that the card class prescribes.
  card->SetDefaults();
  EXPECT_EQ(BigWord(*card, 0), 1000);
  EXPECT_EQ(BigWord(*card, 16), 0x01AA);
  // Edited text: not a number or not a code keeps the value.
  card->CardTypeProperty()->SetText("abc");
  card->CardTypeProperty()->SetText("70000");
  EXPECT_EQ(BigWord(*card, 0), 1000);

  // The SLE header survives the blank region: what the class does not fix stays.
  auto any = NewCard<TAnyHeaderCard>(S::SCT_SLE_4442);
  any->WriteWord(12, 1100);
  any->WriteWord(14, 0x00AA);
  // Formatting a THeaderCard would have written 1000 and 0x01AA over these two codes.
  any->PrepareFormat();
  EXPECT_EQ(BigWord(*any, 12), 1100);
  EXPECT_EQ(BigWord(*any, 14), 0x00AA);
  EXPECT_TRUE(any->CardTypeProperty()->IsValid());
  EXPECT_TRUE(any->CardUserProperty()->IsValid());
}

TEST(CardHeader, HintsPerChip) {
  const QString fixed =
      "Kartentyp zur Identifikation der Kartenfunktion, wird beim Formatieren gesetzt und kann nicht "
      "mehr verändert werden.";
  // Only the I2C hint goes on after the fixed sentence; the SLE hint must equal it exactly.
  EXPECT_TRUE(
      NewCard(S::SCT_I2C_1K)->CardTypeProperty()->GetHint().startsWith(fixed + " Kann unter Umständen"));
  EXPECT_EQ(NewCard(S::SCT_SLE_4442)->CardTypeProperty()->GetHint(), fixed);
  EXPECT_EQ(NewCard(S::SCT_I2CX_64K)->FormattingDateProperty()->GetHint(),
            "Formatierdatum (Jahr und Kalenderwoche)");
  EXPECT_TRUE(NewCard(S::SCT_CL_MIFARE_1K)->FormattingDateProperty()->GetHint().isEmpty());
  EXPECT_TRUE(NewCard(S::SCT_SLE_4442)->FormattingDateProperty()->GetHint().endsWith("verändert werden."));
}

TEST(CardHeader, CardDataAndClassFunctions) {
  TNordivCardData data;
  NewCard(S::SCT_I2C_1K)->GetCardData(data);
  EXPECT_EQ(data.ChipType, 0);
  EXPECT_EQ(data.BlankName, "unbekannt");
  EXPECT_EQ(data.PictureName, "unbekannt");
  EXPECT_EQ(TNordivCardClass::Of<THeaderCard>().CardUser(), U::uSchulthess);
  EXPECT_EQ(TNordivCardClass::Of<THeaderCard>().KeyAlgorithm(), nullptr);
  EXPECT_EQ(TSmartCardClass::Of<THeaderCard>().DefaultViewMode(), 3);
  EXPECT_EQ(NewCard(S::SCT_SLE_4442)->MemoryCardClass().GetFixedPSC(), FactoryPSC);
}

} // namespace

namespace {

using namespace qxtest;

// A blank header keeps the factory code; a formatted one derives its own.
TEST(CardHeader, DerivedPSCOfBlankAndFormattedCards) {
  // Memory full of FF and memory full of zeros both count as blank.
  for (char blank : {'\xFF', '\0'})
    EXPECT_EQ(NewCard(TSmartCardType::SCT_SLE_4442, blank)->GetPSC(), FactoryPSC);
  auto card = NewCard(TSmartCardType::SCT_SLE_4442);
  card->PrepareFormat();
  EXPECT_NE(card->GetPSC(), FactoryPSC);
  // The code is calculated from the image, so it changes once PrepareFormat has written the
  // header.
  EXPECT_EQ(card->GetPSC(), DeriveCardPSC(card->Image(), 1));
}

} // namespace
