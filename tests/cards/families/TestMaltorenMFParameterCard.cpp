/*
 * Checks the byte layout of a parameter card on a 4K Mifare chip, from the directory index at the
 * front to the texts at the back. A test builds its own card in memory, reaches a parameter by its
 * caption or a field by its address, and compares the property's view with the raw image bytes.
 * Image addresses are block number times 16 and count the sector trailers, so address 2560 is
 * block 160. Byte order differs by region: the word table stores the low byte first, the directory
 * the high byte first. No reader takes part.
 */
#include "cards/families/MaltorenCards.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using S = TSmartCardType;

// The ids of the word table and the directory size are in place from creation on; tests that skip
// SetDefaults rely on that.
std::unique_ptr<TMaltorenMFParameterCard> NewCard() {
  return QXCreate<TMaltorenMFParameterCard>(S::SCT_CL_MIFARE_4K);
}

// Low byte first: Word(0x0B1E) gives 1E 0B. The explicit length keeps a zero byte, as in Word(10),
// which gives 0A 00.
QByteArray Word(uint16_t value) {
  const char bytes[] = {char(value), char(value >> 8)};
  return QByteArray(bytes, 2);
}

// The first parameter with the caption decides. A missing caption records a failure and gives
// null; a parameter of another class than P gives null through the cast without a message, which
// only a null check at the caller reveals.
template <class P> P *Parameter(const TMaltorenMFParameterCard &card, const char *caption) {
  for (TCustomMemoryCardProperty *parameter : card.Parameters())
    if (parameter->GetCaption() == QString::fromUtf8(caption))
      return dynamic_cast<P *>(parameter);
  ADD_FAILURE() << "no parameter " << caption;
  return nullptr;
}

// --- word table

TEST(MaltorenMFParameterCard, NewCardCarriesTheIdsAndTheDefaultTimes) {
  auto card = NewCard();
  card->SetDefaults();
  struct TEntry {
    int Address;
    uint16_t Id, Value;
  };
  // Entries are four bytes apart, the id word first and the value word behind it. The times hold
  // the hour in the high byte and the minute in the low one: 2816 is 0x0B00, so 11:00; 4352 is
  // 17:00 and 5888 is 23:00.
  const TEntry entries[] = {{2560, 1985, 10}, {2564, 1988, 2816}, {2568, 1989, 4352}, {2572, 1990, 5888},
                            {2576, 2016, 0},  {2580, 2017, 0},    {2584, 2018, 0},    {2588, 2019, 0}};
  for (const TEntry &e : entries) {
    EXPECT_EQ(card->ImageCopy(e.Address, 2), Word(e.Id)) << e.Address;
    EXPECT_EQ(card->ImageCopy(e.Address + 2, 2), Word(e.Value)) << e.Address;
  }
  EXPECT_EQ(card->GetDirectorySize()->GetValue(), 12);
  EXPECT_EQ(card->GetParameterVersion()->GetValue(), 1);
}

TEST(MaltorenMFParameterCard, TimeParameterHoldsHourAndMinute) {
  auto card = NewCard();
  auto *time = Parameter<TMaltorenMFTimeParameter>(*card, "Einlieferzeit Online 1");
  ASSERT_NE(time, nullptr);
  // 2566 is the value word of the entry at 2564. 0x0B1E splits into hour 11 and minute 30.
  card->WriteImageBytes(2566, Word(0x0B1E));
  EXPECT_EQ(time->GetText(), QStringLiteral("11:30:00"));
  EXPECT_TRUE(time->IsValid());

  // A TDateTime counts in days, so 1439 / 1440 is 23:59, stored as hour 0x17 and minute 0x3B.
  time->SetValue(TDateTime((23 * 60 + 59) / 1440.0));
  EXPECT_EQ(card->ImageCopy(2566, 2), Word(0x173B));
  // A minute of 60 or an hour of 24 is not a time of day, even where it would add up to one.
  for (uint16_t word : {uint16_t(0x0A3C), uint16_t(0x1800), uint16_t(0xFFFF)}) {
    // 0x0A3C is 10:60, which would add up to 11:00, and 0x1800 is 24:00.
    card->WriteImageBytes(2566, Word(word));
    EXPECT_FALSE(time->IsValid()) << word;
  }
}

TEST(MaltorenMFParameterCard, DoubleWordKeepsHighWordFirstAndItsIds) {
  auto card = NewCard();
  auto *partner = Parameter<TMaltorenMFDWordParameter>(*card, "Partner");
  ASSERT_NE(partner, nullptr);
  partner->SetValue(0x12345678);
  // The value spans two entries, each with its own id: 0x1234 goes behind id 2017 and 0x5678
  // behind id 2018. Each word is still low byte first, so the value cannot be copied as one
  // four-byte block.
  EXPECT_EQ(card->ImageCopy(2580, 8), Word(2017) + Word(0x1234) + Word(2018) + Word(0x5678));
  EXPECT_EQ(partner->GetValue(), 0x12345678u);
  // The neighbours stay.
  EXPECT_EQ(card->ImageCopy(2576, 2), Word(2016));
  EXPECT_EQ(card->ImageCopy(2588, 2), Word(2019));
}

// --- texts

TEST(MaltorenMFParameterCard, TextsLieAfterTheWordTableAroundTheTrailers) {
  auto card = NewCard();
  struct TPlace {
    const char *Caption;
    int Address;
  };
  // The eight entries of the word table end at 2592, where the first text begins. The effective
  // address is the nominal start of a field, even where that is a trailer, as 3056 (block 191) is.
  const TPlace places[] = {
      {"Sorvex Port", 2592},  {"Sorvex Hostname", 2656},      {"Sorvex URI", 2864},  {"SIM PIN", 3056},
      {"GPRS APN", 3136},     {"GPRS Provider", 3200},        {"GPRS Dialin", 3264}, {"PPP User", 3344},
      {"PPP Passwort", 3408}, {"PPP Authentifizierung", 3472}};
  for (const TPlace &p : places) {
    auto *text = Parameter<TMaltorenMFStringParameter>(*card, p.Caption);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->EffectiveAddress(), p.Address) << p.Caption;
  }
  // "SIM PIN" starts on the trailer of sector 35: its bytes begin in the next block.
  Parameter<TMaltorenMFStringParameter>(*card, "SIM PIN")->SetValue(QStringLiteral("1234"));
  // The literal is split because a hex escape swallows all hex digits that follow it, here the
  // whole of 1234.
  EXPECT_EQ(card->ImageCopy(3072, 5), QByteArray("\x04"
                                                 "1234"));
  // "GPRS Dialin" runs over the trailer of sector 36 (3312..3327).
  const QByteArray trailer = card->ImageCopy(3312, 16);
  auto *dialin = Parameter<TMaltorenMFStringParameter>(*card, "GPRS Dialin");
  const QString long60 = QString(60, QLatin1Char('d'));
  // The field starts at 3264, 48 bytes ahead of the trailer. The length byte and 47 characters fit
  // there; the other 13 go on at 3328.
  dialin->SetValue(long60);
  EXPECT_EQ(card->ImageCopy(3312, 16), trailer);
  EXPECT_EQ(card->ImageCopy(3328, 12), QByteArray(12, 'd'));
  EXPECT_EQ(dialin->GetValue(), long60);
}

TEST(MaltorenMFParameterCard, CountedTextIsCutToItsFieldAndReadWithinIt) {
  auto card = NewCard();
  auto *port = Parameter<TMaltorenMFStringParameter>(*card, "Sorvex Port");
  ASSERT_NE(port, nullptr);
  port->SetValue(QStringLiteral("80"));
  EXPECT_EQ(card->ImageCopy(2592, 3), QByteArray("\x02"
                                                 "80"));
  // The field has 64 bytes: the length, two characters and 61 zeros.
  EXPECT_EQ(card->ImageCopy(2595, 61), QByteArray(61, '\0'));
  EXPECT_EQ(port->GetValue(), QStringLiteral("80"));
  EXPECT_EQ(port->GetValuesText(), QStringLiteral("Text (63 Zeichen)"));

  // The length byte leaves room for 63 characters, so 70 are cut and the length becomes 0x3F.
  port->SetValue(QString(70, QLatin1Char('x')));
  EXPECT_EQ(card->ImageCopy(2592, 1), QByteArray("\x3F"));
  EXPECT_EQ(port->GetValue(), QString(63, QLatin1Char('x')));
  // The next field is untouched.
  EXPECT_EQ(card->ImageCopy(2656, 1), QByteArray(1, '\0'));

  // A length byte beyond the field is read as the whole field, not past it.
  card->WriteImageBytes(2592, QByteArray(1, char(0xFF)));
  EXPECT_EQ(port->GetValue().size(), 63);
}

// --- restrictions and parameter sets

TEST(MaltorenMFParameterCard, RestrictionWashKitchenNumberAndDirectorySize) {
  auto card = NewCard();
  // 1988 is an image address in block 124 here, not the id 1988 of the word table.
  auto *washKitchen = card->FieldAs<TMaltorenWashKitchenNumberCardProperty>(1988);
  ASSERT_NE(washKitchen, nullptr);
  EXPECT_EQ(washKitchen->GetCaption(), QStringLiteral("Einschränkung Waschküchennummer"));
  card->SetEditEnabled(true);
  for (uint16_t value : {1000, 19999, 65535})
    EXPECT_TRUE(washKitchen->IsAllowed(value)) << value;
  // Together with the values above, these mark the edges: 1000 and 19999 pass, 999 and 20000 do
  // not, and 65535 is allowed on its own above them.
  for (uint16_t value : {0, 999, 20000, int(TMaltorenWashKitchenNumberCardProperty::GeneralKey)})
    EXPECT_FALSE(washKitchen->IsAllowed(value)) << value;
  // A value that is not allowed is dropped without an error, so the field keeps its 0. SetDefault
  // further down leaves the 4321 standing.
  washKitchen->SetValue(TMaltorenWashKitchenNumberCardProperty::GeneralKey);
  EXPECT_EQ(washKitchen->GetValue(), 0);
  washKitchen->SetValue(4321);
  washKitchen->SetDefault();
  EXPECT_EQ(washKitchen->GetValue(), 4321);

  // The size byte cannot be edited; its SetDefault brings it back from the directory.
  auto *size = card->GetDirectorySize();
  size->SetValue(5);
  EXPECT_EQ(size->GetValue(), 12);
  // Address 1999 is the last byte of block 124. Writing the image directly gets past the property,
  // which ignores SetValue.
  card->WriteImageBytes(1999, QByteArray(1, char(3)));
  size->SetDefault();
  EXPECT_EQ(size->GetValue(), 12);
}

TEST(MaltorenMFParameterCard, ParameterSetsAfterSetDefaults) {
  auto card = NewCard();
  card->SetDefaults();
  struct TField {
    int Address;
    const char *Caption;
    int64_t Default;
  };
  // Matching fields of the two sets lie 256 bytes apart: the language at 2050 and 2306, the
  // balance limit at 2068 and 2324.
  const TField fields[] = {
      {2048, "Werk: Waschküchennummer", 0},
      {2050, "Werk: Sprache", 1},
      {2068, "Werk: max. Kartenguthaben", 50000},
      {2114, "Werk: Maschine 1 Zeittarif Dauer", 60},
      {2180, "Werk: Maschine 2 Zeittarif Betrag", 120},
      {2196, "Werk: Maschine 2 Anzahl Abbuchungen", 1},
      {2306, "Arbeit: Sprache", 1},
      {2324, "Arbeit: max. Kartenguthaben", 50000},
      {2446, "Arbeit: Maschine 2 Abschaltverzögerung", 300},
  };
  for (const TField &f : fields) {
    TCustomMemoryCardProperty *field = card->FieldAt(f.Address);
    ASSERT_NE(field, nullptr) << f.Address;
    EXPECT_EQ(field->GetCaption(), QString::fromUtf8(f.Caption));
    EXPECT_EQ(field->GetText(), QString::number(f.Default)) << f.Caption;
  }
  // The working set has no wash-kitchen number; its balance limit is a signed 32-bit number.
  EXPECT_EQ(card->FieldAt(2304), nullptr);
  auto *balance = card->FieldAs<TIntegerCardProperty>(2324);
  ASSERT_NE(balance, nullptr);
  EXPECT_TRUE(balance->IsAllowed(65535));
  // 65535 passes although the smaller 65001 does not, so the check is more than an upper limit.
  EXPECT_FALSE(balance->IsAllowed(65001));
  // 50000 is 0xC350. The length 4 is needed because the literal would otherwise end at its first
  // zero byte.
  EXPECT_EQ(card->ImageCopy(2324, 4), QByteArray("\x50\xC3\x00\x00", 4));
}

// --- directory and areas

QByteArray Entry(uint8_t type, int location, int length, uint16_t id) {
  // Bytes 8, 9 and 12 to 15 keep the 0xFF fill. Entry(1, 162, 64, 2048) gives 00 01 00 A2 00 40 00
  // 00 FF FF 08 00 FF FF FF FF.
  QByteArray entry(16, char(0xFF));
  const char head[] = {0, char(type), char(location >> 8), char(location), char(length >> 8), char(length),
                       0, 0};
  entry.replace(0, 8, QByteArray(head, 8));
  entry[10] = char(id >> 8);
  entry[11] = char(id);
  return entry;
}

TEST(MaltorenMFParameterCard, DirectoryIndexIsBuiltAndWritten) {
  auto card = NewCard();
  const QByteArray index = card->Directory()->IndexEntries();
  ASSERT_EQ(index.size(), 18 * 16);
  EXPECT_EQ(index.mid(0, 16), Entry(3, 2048, 30, 256));
  EXPECT_EQ(index.mid(5 * 16, 16), Entry(3, 2432, 20, 640));
  // Types 2 and 1 give the location as a block number, type 3 above as a byte address. Block 160
  // is the word table at 2560 with its 32 bytes; blocks 162 and 191 are the texts at 2592 and
  // 3056.
  EXPECT_EQ(index.mid(6 * 16, 16), Entry(2, 160, 32, 0xFFFF));
  EXPECT_EQ(index.mid(7 * 16, 16), Entry(1, 162, 64, 2048));
  EXPECT_EQ(index.mid(10 * 16, 16), Entry(1, 191, 64, 2368));
  EXPECT_EQ(index.mid(17 * 16, 16), QByteArray(2, '\0') + QByteArray(14, char(0xFF)));

  // The image holds it from block 8 on, trailers skipped.
  EXPECT_EQ(card->ImageCopy(128, 48), index.left(48));
  // Blocks 8 to 10 take the first three records. Block 11 is a trailer, so the fourth record goes
  // to block 12, address 192.
  EXPECT_EQ(card->ImageCopy(192, 16), index.mid(48, 16));

  // A card read with another index writes the built one.
  card->WriteImageBytes(128, QByteArray(16, '\0'));
  // Index blocks deliver the built records, not the zeros just put into the image. The trailer 11
  // and block 40, which lies behind the last record, deliver the image.
  EXPECT_EQ(card->GetWorkSpaceData(8), index.left(16));
  EXPECT_EQ(card->GetWorkSpaceData(12), index.mid(48, 16));
  EXPECT_EQ(card->GetWorkSpaceData(11), card->ImageCopy(176, 16));
  EXPECT_EQ(card->GetWorkSpaceData(40), card->ImageCopy(640, 16));

  EXPECT_TRUE(card->Directory()->GetReadOnly());
  EXPECT_TRUE(card->Directory()->IsValid());
  EXPECT_EQ(card->Directory()->GetCaption(), QStringLiteral("Parameterverzeichnis"));
  EXPECT_EQ(card->Directory()->GetSize(), 256);
}

TEST(MaltorenMFParameterCard, AreasOfDirectoryAndParameters) {
  auto card = NewCard();
  struct TCase {
    int Block;
    bool Readable, Writable, Modified;
  };
  // Trailers such as 11, 143 and 255 can be read but not written. Modified is checked one way
  // only: false in a row asserts nothing.
  const TCase cases[] = {{8, true, true, true},     {11, true, false, false},  {56, true, true, true},
                         {57, false, false, false}, {67, false, false, false}, {68, true, true, false},
                         {124, true, true, false},  {143, true, false, false}, {255, true, false, false}};
  for (const TCase &c : cases) {
    TSmartCardWorkSpace *area = card->GetWorkSpace(c.Block);
    EXPECT_EQ(area->Readable(), c.Readable) << c.Block;
    EXPECT_EQ(area->Writable(), c.Writable) << c.Block;
    EXPECT_TRUE(!c.Modified || area->Modified()) << c.Block;
  }
  auto *block = dynamic_cast<TMifareParameterCardWorkSpace *>(card->GetWorkSpace(130));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->GetKeyCount(), 2);
}

} // namespace
