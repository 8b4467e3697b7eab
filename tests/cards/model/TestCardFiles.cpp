/*
 * Checks how memory card contents become bytes and come back again, first for bare card bodies and
 * listings, then for the streams and files of whole card objects. Written and Read put a QBuffer
 * around the body functions, and Saved and Load do the same for card objects, so tests can compare
 * and damage plain byte arrays. Expected sizes follow from the layout: a type byte, then image,
 * protection memory and chip ID, each behind a four-byte length. The tables of malformed input
 * compare the complete error text, and for whole cards also that the target card stays as it was.
 */
#include "TestNordivCards.h"
#include "cards/model/CardFiles.h"
#include "cards/model/SmartCardErrors.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestEnvironment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using S = TSmartCardType;

// The ordinals 0 and 21 lie outside this range; the malformed bodies below depend on both being
// refused.
const TSmartCardTypes AllChips = TSmartCardTypes::Range(S::SCT_I2C_1K, S::SCT_CL_MIFARE_4K);

// QBuffer writes straight into the array it points to, so bytes is complete when the write
// returns, without a close or flush.
QByteArray Written(const TMemoryCardBody &body) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  WriteMemoryCardBody(buffer, body);
  return bytes;
}

// Takes the bytes by value because QBuffer needs an array it may modify. Bytes left over behind
// the body go unnoticed here.
TMemoryCardBody Read(QByteArray bytes, TSmartCardTypes supported = AllChips) {
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  return ReadMemoryCardBody(buffer, supported);
}

// Lowest byte first, the order of the lengths in a stream: 129 becomes 81 00 00 00.
QByteArray UInt32(uint32_t value) {
  QByteArray bytes(4, '\0');
  for (int i = 0; i < 4; ++i)
    bytes[i] = char(value >> (8 * i));
  return bytes;
}

// The image really has imageLength bytes, so a cut stream must be made by shortening the result,
// and a huge length must be written by hand. The tail carries the rest: a protection length with
// its bytes and a chip ID length with its characters.
QByteArray Body(S type, uint32_t imageLength, const QByteArray &tail) {
  return QByteArray(1, char(Ord(type))) + UInt32(imageLength) + QByteArray(int(imageLength), '\x5A') + tail;
}

TEST(CardFiles, CipherRoundTripsEveryLength) {
  // The lengths sit on both sides of 16 and end with 141, the size of a complete I2C 1K body.
  for (int length : {0, 1, 15, 16, 17, 141}) {
    QByteArray plain(length, '\0');
    for (int i = 0; i < length; ++i)
      plain[i] = char(i * 7 + 3);
    const QByteArray cipher = EncipherCardStream(plain);
    EXPECT_EQ(cipher.size(), length);
    // An empty input has an empty cipher, which equals the plain bytes, so a difference can be
    // asked only from length 1 on.
    if (length > 0) {
      EXPECT_NE(cipher, plain);
    }
    EXPECT_EQ(DecipherCardStream(cipher), plain) << length;
  }
  EXPECT_EQ(StreamDigestSize(), 32);
  // This is the well-known SHA-256 test value for "abc", which ties the digest to that algorithm.
  EXPECT_EQ(StreamDigest("abc").toHex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(CardFiles, BodiesRoundTrip) {
  struct Case {
    TMemoryCardBody Body;
    // The type byte and three lengths take 1 + 3 * 4 = 13 bytes. That gives 13 + 128 = 141, 13 +
    // 256 + 4 = 273 with protection memory, and 13 + 1024 + 14 = 1051 with a chip ID of 14
    // characters.
    int Size;
  } cases[] = {
      {{S::SCT_I2C_1K, QByteArray(128, '\x11'), {}, {}}, 141},
      {{S::SCT_SLE_4442, QByteArray(256, '\x22'), QByteArray("\x01\x02\x03\x04"), {}}, 273},
      {{S::SCT_CL_MIFARE_1K, QByteArray(1024, '\x33'), {}, QStringLiteral("04A1B2C3D4E5F6")}, 1051},
  };
  for (const Case &c : cases) {
    const QByteArray bytes = Written(c.Body);
    EXPECT_EQ(bytes.size(), c.Size);
    const TMemoryCardBody read = Read(bytes);
    EXPECT_EQ(read.ChipType, c.Body.ChipType);
    EXPECT_EQ(read.Image, c.Body.Image);
    EXPECT_EQ(read.ProtectionMemory, c.Body.ProtectionMemory);
    EXPECT_EQ(read.ChipID, c.Body.ChipID);
  }
}

TEST(CardFiles, ShortImagesAreCompletedWithTheEraseByte) {
  // Position 5 is the start of the image, behind the type byte and the image length. Two given
  // bytes leave 126 of the chip's 128 to fill with FF.
  EXPECT_EQ(Written({S::SCT_I2C_1K, QByteArray(2, '\x01'), {}, {}}).mid(5, 128),
            QByteArray(2, '\x01') + QByteArray(126, '\xFF'));
  // Mifare images are filled with zeros instead, and even an empty image is written at the full
  // chip size.
  EXPECT_EQ(Written({S::SCT_CL_MIFARE_1K, {}, {}, {}}).mid(5, 1024), QByteArray(1024, '\0'));
  // A short image that a stream holds is read as it is.
  EXPECT_EQ(Read(Body(S::SCT_I2C_1K, 3, UInt32(0) + UInt32(0))).Image, QByteArray(3, '\x5A'));
}

TEST(CardFiles, MalformedBodiesAreRejected) {
  const QByteArray empty = UInt32(0);
  // A complete chip ID part: the length 2 and its two characters.
  const QByteArray id = UInt32(2) + "AB";
  struct Case {
    const char *Name;
    QByteArray Bytes;
    TSmartCardTypes Supported;
    // Fills the %1 of the message: the ordinal of a refused chip, such as 19 for SCT_CL_MIFARE_1K,
    // or Size when a length does not fit the stream or the chip.
    const char *Text;
  } cases[] = {
      {"empty", QByteArray(), AllChips, "Size"},
      {"unknown chip", QByteArray("\x15", 1) + empty + empty + empty, AllChips, "21"},
      {"no chip", QByteArray(1, '\0') + empty + empty + empty, AllChips, "0"},
      {"unsupported chip", Body(S::SCT_CL_MIFARE_1K, 0, empty + empty), {S::SCT_I2C_1K}, "19"},
      {"length cut", QByteArray("\x01\x80\x00", 3), AllChips, "Size"},
      {"image beyond stream", Body(S::SCT_I2C_1K, 4, {}).left(7), AllChips, "Size"},
      {"image beyond chip", Body(S::SCT_I2C_1K, 129, empty + empty), AllChips, "Size"},
      {"huge image", QByteArray("\x01", 1) + UInt32(0xFFFFFFFF), AllChips, "Size"},
      {"protection on I2C", Body(S::SCT_I2C_1K, 0, UInt32(1) + "P" + empty), AllChips, "Size"},
      {"protection beyond chip", Body(S::SCT_SLE_4442, 0, UInt32(5) + "PPPPP" + empty), AllChips, "Size"},
      {"no protection length", Body(S::SCT_SLE_4442, 0, {}), AllChips, "Size"},
      {"chip ID beyond stream", Body(S::SCT_CL_MIFARE_1K, 0, empty + UInt32(3) + "AB"), AllChips, "Size"},
      {"no chip ID length", Body(S::SCT_CL_MIFARE_1K, 0, empty + UInt32(2).left(2)), AllChips, "Size"},
  };
  for (const Case &c : cases) {
    try {
      Read(c.Bytes, c.Supported);
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << c.Name << ": kein Fehler";
    } catch (const ESmartCardError &error) {
      EXPECT_EQ(error.Message(),
                QStringLiteral("Ungültiger Kartenstream (%1), Operation wird abgebrochen.").arg(c.Text))
          << c.Name;
    }
  }
  // The counterpart to the chip ID cases above: with a length that matches its characters the same
  // body is accepted.
  EXPECT_EQ(Read(Body(S::SCT_CL_MIFARE_1K, 0, empty + id)).ChipID, "AB");
}

// A label names a 16-bit place, so both bytes of a word share it: address 9 on I2C gives 9 / 2 =
// 4. On the SLE 4442 the places count from address 32, while 8 to 15 carry the labels 2, 1, 0 and
// 8. Labels are therefore not unique there: 12 and 32 both show 0. The SLE 4418 gives (35 - 32) /
// 2 = 1 for address 35.
TEST(CardFiles, LocationLabels) {
  struct Case {
    S Type;
    int Address;
    const char *Label;
  } cases[] = {
      {S::SCT_SLE_4442, 0, ""},   {S::SCT_SLE_4442, 7, ""},   {S::SCT_SLE_4442, 8, "2"},
      {S::SCT_SLE_4442, 9, "2"},  {S::SCT_SLE_4442, 10, "1"}, {S::SCT_SLE_4442, 12, "0"},
      {S::SCT_SLE_4442, 15, "8"}, {S::SCT_SLE_4442, 16, ""},  {S::SCT_SLE_4442, 31, ""},
      {S::SCT_SLE_4442, 32, "0"}, {S::SCT_SLE_4418, 35, "1"}, {S::SCT_SLE_4404, 8, "4"},
      {S::SCT_I2C_1K, 0, "0"},    {S::SCT_I2C_1K, 9, "4"},    {S::SCT_CL_MIFARE_1K, 1023, "511"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(LocationLabel(c.Type, c.Address), c.Label) << Ord(c.Type) << " " << c.Address;
}

TEST(CardFiles, WordAndByteListings) {
  QByteArray image(128, '\0');
  // Bytes 2 and 3 form word 1, high byte first: 0x12AB is 4779. Its line is words[2], because the
  // header takes index 0.
  image[2] = char(0x12);
  image[3] = char(0xAB);
  const QStringList words = QString::fromLatin1(MemoryCardListing(S::SCT_I2C_1K, image, 2)).split("\r\n");
  ASSERT_EQ(words.size(), 1 + 64 + 1); // header, lines, nothing after the last CR LF
  EXPECT_EQ(words[0], "Kartenplatz;Kartenplatz Nordiv;Dezimalwert (16b);Hexadezimalwert (16b)");
  EXPECT_EQ(words[2], "1;1;4779;0x12AB");
  EXPECT_EQ(words[64], "63;63;0;0x0000");
  EXPECT_TRUE(words[65].isEmpty());

  // 0xFE lies above 127, so a byte listed as a signed number would show up as -2 instead of 254.
  const QStringList bytes =
      QString::fromLatin1(MemoryCardListing(S::SCT_SLE_4442, QByteArray(256, '\xFE'), 1)).split("\r\n");
  ASSERT_EQ(bytes.size(), 1 + 256 + 1);
  EXPECT_EQ(bytes[0], "Kartenplatz;Kartenplatz Nordiv;Dezimalwert (8b);Hexadezimalwert (8b)");
  EXPECT_EQ(bytes[1 + 8], "8;2;254;0xFE");
  EXPECT_EQ(bytes[1 + 32], "32;0;254;0xFE");
  // An empty image is listed as if the chip were full of zeros. Word 4 covers the bytes 8 and 9
  // and so has the label 2; word 16 starts at byte 32 and has the label 0.
  const QStringList sleWords = QString::fromLatin1(MemoryCardListing(S::SCT_SLE_4442, {}, 2)).split("\r\n");
  EXPECT_EQ(sleWords[1 + 4], "4;2;0;0x0000");
  EXPECT_EQ(sleWords[1 + 16], "16;0;0;0x0000");
}

TEST(CardFiles, FileFormatFilters) {
  EXPECT_EQ(FileFormatFilter(0), "Kartendateien (*.qxcdf)|*.qxcdf");
  EXPECT_EQ(FileFormatFilter(1), "Verschlüsselte Kartendateien (*.qxscdf)|*.qxscdf");
  EXPECT_EQ(FileFormatFilter(3), "Binärdatien (*.bin)|*.bin");
  EXPECT_EQ(FileFormatFilter(4), "Word-CSV-Dateien (*.csv)|*.csv");
  EXPECT_EQ(FileFormatFilter(5), "Byte-CSV-Dateien (*.csv)|*.csv");
  EXPECT_EQ(FileFormatMask(1), "*.qxscdf");
  // Index 2 is a gap inside the list and behaves like an index outside it; saving with format 2
  // raises an error.
  for (int index : {-1, 2, 6}) {
    EXPECT_TRUE(FileFormatFilter(index).isEmpty());
    EXPECT_TRUE(FileFormatMask(index).isEmpty());
  }
}

} // namespace

// --- card streams and files of the system's cards

namespace {

using namespace qxtest;

QByteArray Saved(const TCustomSmartCard &card, bool enciphered) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  card.SaveToStream(buffer, enciphered);
  return bytes;
}

// The card is not told whether the bytes are enciphered; LoadFromStream has to find that out from
// the stream itself.
void Load(TCustomSmartCard &card, QByteArray bytes) {
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  card.LoadFromStream(buffer);
}

// Fills each area the chip has. The step 13 is odd, so 256 neighbouring bytes are all different
// and a shifted or swapped image cannot compare equal by chance.
std::unique_ptr<THeaderCard> PatternCard(S type) {
  auto card = NewCard(type);
  QByteArray image(card->MemorySize(), '\0');
  for (int i = 0; i < image.size(); ++i)
    image[i] = char(i * 13 + 1);
  card->SetImage(image);
  if (card->HasProtectionMemory())
    card->SetProtectionMemory("\x0F\xF0\x55\xAA");
  if (card->IsMifare())
    card->SetChipID("04A1B2C3D4E5F6");
  return card;
}

TEST(CardFileStreams, PlainStreamSizes) {
  // A card stream puts five bytes in front of the body: 5 + 141 = 146.
  EXPECT_EQ(Saved(*NewCard(S::SCT_I2C_1K), false).size(), 146);
  const QByteArray sle = Saved(*PatternCard(S::SCT_SLE_4442), false);
  EXPECT_EQ(sle.size(), 5 + 1 + 4 + 256 + 4 + 4 + 4);
  // Starts at the protection length. The size 8 must be given because the literal contains zero
  // bytes, at which a plain conversion would stop.
  EXPECT_EQ(sle.mid(5 + 1 + 4 + 256, 8), QByteArray("\x04\0\0\0\x0F\xF0\x55\xAA", 8));
  const QByteArray mifare = Saved(*PatternCard(S::SCT_CL_MIFARE_1K), false);
  EXPECT_TRUE(mifare.endsWith(QByteArray("\x0E\0\0\0", 4) + "04A1B2C3D4E5F6"));
}

TEST(CardFileStreams, RoundTripsPlainAndEnciphered) {
  for (S type : {S::SCT_I2C_1K, S::SCT_SLE_4442, S::SCT_CL_MIFARE_4K})
    for (bool enciphered : {false, true}) {
      const auto source = PatternCard(type);
      // The target starts as a chip type that none of the sources has, so the type can only come
      // from the stream.
      auto loaded = NewCard(S::SCT_I2C_2K);
      Load(*loaded, Saved(*source, enciphered));
      EXPECT_EQ(loaded->GetSmartCardType(), type);
      EXPECT_EQ(loaded->Image(), source->Image()) << Ord(type) << enciphered;
      EXPECT_EQ(loaded->GetProtectionMemory(), source->GetProtectionMemory());
      EXPECT_EQ(loaded->ChipID(), source->ChipID());
    }
}

// A stream of another chip type gives the card that chip's areas.
TEST(CardFileStreams, AnotherChipTypeRebuildsTheAreas) {
  auto card = NewCard(S::SCT_CL_MIFARE_4K);
  // Area 200 does not exist on a Mifare 1K card, which has 64 areas; keeping it after the load
  // would leave an area without memory behind it.
  card->GetWorkSpace(200)->SetLoaded(true);
  Load(*card, Saved(*PatternCard(S::SCT_CL_MIFARE_1K), false));
  EXPECT_EQ(card->GetWorkSpaceCount(), 64);
  EXPECT_EQ(card->CreatedWorkSpaceCount(), 0);
  EXPECT_EQ(card->Image().size(), 1024);
}

TEST(CardFileStreams, FailedLoadsKeepTheCard) {
  const QByteArray enciphered = Saved(*PatternCard(S::SCT_I2C_1K), true);
  QByteArray flipped = enciphered;
  // Changes one bit and no length, so the error names the hash and not the size.
  flipped[20] = char(flipped[20] ^ 0x40);
  const QByteArray plain = Saved(*PatternCard(S::SCT_CL_MIFARE_1K), false);
  QByteArray longImage = Saved(*PatternCard(S::SCT_I2C_1K), false);
  // Index 6 is the lowest byte of the image length, behind five leading bytes and the type byte.
  longImage[6] = char(0x81); // N = 129 on a chip of 128 bytes
  struct Case {
    const char *Name;
    QByteArray Bytes;
    // For a stream with a wrong beginning the message quotes its first six characters.
    const char *Text;
  } cases[] = {
      {"flipped", flipped, "Hash"},
      {"truncated cipher", enciphered.left(enciphered.size() - 40), "Size"},
      {"truncated body", plain.left(plain.size() - 3), "Size"},
      {"long image", longImage, "Size"},
      {"unknown chip", QByteArray("QXCS\0\x15", 6) + QByteArray(12, '\0'), "21"},
      {"header", QByteArray("QXZZZZZZ"), "QXZZZZ"},
  };
  for (const Case &c : cases) {
    auto card = PatternCard(S::SCT_SLE_4442);
    card->GetWorkSpace(3)->SetLoaded(true);
    // Taken after the area is marked as loaded. The loaded flag is checked on its own below, since
    // rebuilt areas would lose it even if the saved bytes were equal.
    const QByteArray before = Saved(*card, false);
    try {
      Load(*card, c.Bytes);
      ADD_FAILURE() << c.Name << ": kein Fehler";
    } catch (const ESmartCardError &error) {
      EXPECT_EQ(error.Message(),
                QStringLiteral("Ungültiger Kartenstream (%1), Operation wird abgebrochen.").arg(c.Text))
          << c.Name;
    }
    EXPECT_EQ(Saved(*card, false), before) << c.Name;
    EXPECT_TRUE(card->GetWorkSpace(3)->Loaded()) << c.Name;
  }
}

TEST(CardFileStreams, ChipsTheClassDoesNotSupportAreRefused) {
  // The supported chips depend on the card class: this one refuses a Mifare stream that NewCard's
  // default class loads.
  auto card = NewCard<TContactHeaderCard>(S::SCT_I2C_1K);
  EXPECT_THROW(Load(*card, Saved(*PatternCard(S::SCT_CL_MIFARE_1K), false)), ESmartCardError);
  EXPECT_EQ(card->GetSmartCardType(), S::SCT_I2C_1K);
}

TEST(CardFileStreams, ExportFiles) {
  const auto card = PatternCard(S::SCT_I2C_1K);
  const QString folder = TempRoot();
  struct Case {
    // The same numbers as the indexes of FileFormatFilter. All files end in .dat, so the content
    // must follow from this number and not from the file name.
    int Format;
    QByteArray Content;
  } cases[] = {
      {0, Saved(*card, false)},
      {1, Saved(*card, true)},
      {3, card->Image()},
      {4, MemoryCardListing(S::SCT_I2C_1K, card->Image(), 2)},
      {5, MemoryCardListing(S::SCT_I2C_1K, card->Image(), 1)},
  };
  for (const Case &c : cases) {
    const QString fileName = folder + QStringLiteral("/mifare-export-%1.dat").arg(c.Format);
    card->SaveToFile(fileName, c.Format);
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), c.Content) << c.Format;
    file.remove();
  }
  EXPECT_THROW(card->SaveToFile(folder + "/mifare-export-2.dat", 2), ESmartCardError);
  EXPECT_EQ(card->LocationLabel(9), "4");
  EXPECT_EQ(PatternCard(S::SCT_SLE_4442)->LocationLabel(9), "2");
}

// A saved file replaces the old one as a whole: a second name of the old file
// still sees the old bytes, and no temporary file stays behind.
TEST(CardFileStreams, SavingReplacesTheFileInsteadOfWritingIntoIt) {
  const QString folder = TempRoot() + QStringLiteral("/replace");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString fileName = folder + QStringLiteral("/karte.qxcdf");
  const QString secondName = folder + QStringLiteral("/alt.qxcdf");
  {
    // The inner scope closes the file, so its bytes are on disk before the second name is made.
    QFile old(fileName);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("alt");
  }
  // A hard link gives the same file two names. Writing into the file would change what both show;
  // putting a new file under the first name leaves the second with the old bytes.
  ASSERT_EQ(::link(QFile::encodeName(fileName).constData(), QFile::encodeName(secondName).constData()), 0);
  const auto card = PatternCard(S::SCT_I2C_1K);
  card->SaveToFile(fileName, 0);
  QFile saved(fileName);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), Saved(*card, false));
  QFile second(secondName);
  ASSERT_TRUE(second.open(QIODevice::ReadOnly));
  EXPECT_EQ(second.readAll(), "alt");
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"alt.qxcdf", "karte.qxcdf"}));
}

TEST(CardFileStreams, ASaveThatEndsShortRaisesAndKeepsTheOldFile) {
  const QString folder = TempRoot() + QStringLiteral("/short");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString fileName = folder + QStringLiteral("/karte.qxcdf");
  {
    QFile old(fileName);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("alt");
  }
  const auto card = PatternCard(S::SCT_I2C_1K);
  {
    // The plain stream of this card has 146 bytes, so the write stops early. The limit ends with
    // the scope, before the old file is checked.
    qxtest::TFileSizeLimit limit(64); // far below the saved card
    EXPECT_THROW(card->SaveToFile(fileName, 0), ESmartCardError);
  }
  QFile kept(fileName);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "alt");
  // Neither a partial nor a temporary file may remain in the folder.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"karte.qxcdf"}));
}

} // namespace
