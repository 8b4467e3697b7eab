/*
 * Exercises the Mifare card kinds from raw image bytes up to the block view, and then the two
 * registered common card kinds. The helpers create a card with a fixed chip ID, write a trailer
 * straight into the image and request the native view, whose data block classes follow from the
 * access bytes found there. The image therefore has to be prepared before the view is requested.
 * Other tests edit through that view and compare the image bytes, change the chip type, or send a
 * card through a stream and back.
 */
#include "cards/model/CommonCards.h"
#include "cards/model/MifareDefs.h"
#include "cards/model/SC_MifareDefs.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

using S = TSmartCardType;

// Shared by the cards and the direct key calls below; derived keys depend on it, so both sides
// must use the same ID.
const QByteArray ChipID("04A1B2C3");

std::unique_ptr<TNordivMFCard> NewMFCard(S type = S::SCT_CL_MIFARE_1K) {
  auto card = QXCreate<TNordivMFCard>(type);
  card->SetChipID(QString::fromLatin1(ChipID));
  return card;
}

// The trailer of a sector: key A, the access bytes of the rows, key B.
void SetTrailer(TCustomMemoryCard &card, uint32_t sector, const QByteArray &accessBytes) {
  // The trailer is the last block, so its number depends on the sector size: block 3 at address
  // 176 for sector 2, but block 15 at address 2544 for sector 33.
  const uint32_t trailer = MifareBlocksInSector(sector) - 1;
  card.WriteImageBytes(int(MifareAddress(sector, trailer, 0)),
                       QByteArray(6, '\xFF') + accessBytes + QByteArray(6, '\xFF'));
}

// Switches to the native view, requests it so that the sectors exist, and returns one of them.
// Tests that set access bytes call SetTrailer first, because the classes of the data blocks depend
// on those bytes. The sector stays owned by the card.
TMifareNativeSectorCardProperty &Sector(TCustomNordivMFCard &card, int sector) {
  card.SetViewMode(2);
  card.GetViewProperties();
  return *card.NativeSectors().at(size_t(sector));
}

// Lists the class names in block order, so the trailer's class is the last entry.
QStringList BlockClasses(const TMifareNativeSectorCardProperty &sector) {
  QStringList names;
  for (int block = 0; block < sector.BlockCount(); ++block)
    names << sector.Blocks(block)->ClassName();
  return names;
}

TEST(MifareCard, BlockAreasOfTheBaseLayout) {
  auto card = QXCreate<TMFIDCard>(S::SCT_CL_MIFARE_1K);
  struct Case {
    int Block;
    uint8_t Selector;
    bool Readable, Writable;
  } cases[] = {
      {0, 0, true, false},  {1, 2, false, false},  {3, 5, false, false},  {4, 1, true, true},
      {5, 2, true, true},   {6, 3, true, true},    {7, 6, true, false},   {8, 3, true, true},
      {9, 0, false, false}, {60, 2, false, false}, {63, 5, false, false},
  };
  for (const Case &c : cases) {
    // The cast proves that the card's areas are Mifare areas; the key selector is not reachable
    // through the base type.
    auto *area = dynamic_cast<TMifareWorkSpace *>(card->GetWorkSpace(c.Block));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->GetKeySelector(), c.Selector) << c.Block;
    EXPECT_EQ(area->Readable(), c.Readable) << c.Block;
    EXPECT_EQ(area->Writable(), c.Writable) << c.Block;
  }
  // The base kind makes all the listed blocks readable and withholds writing from block 0 and the
  // trailers. Block 127 ends the last sector of 4 blocks and block 143 the first one of 16, so
  // both sector sizes are covered.
  auto fallback = NewMFCard(S::SCT_CL_MIFARE_4K);
  for (int block : {0, 1, 3, 4, 127, 128, 143, 255}) {
    EXPECT_TRUE(fallback->GetWorkSpace(block)->Readable());
    EXPECT_EQ(fallback->GetWorkSpace(block)->Writable(), block != 0 && !MifareIsTrailerBlock(uint32_t(block)))
        << block;
  }
}

// A layout that marks every block Writable, trailers included.
class TEveryBlockMFCard : public TNordivMFCard {
  QX_DECLARE_NORDIVCARD(TEveryBlockMFCard, TNordivMFCard)
public:
  using TNordivMFCard::TNordivMFCard;
  void InitWorkSpace(int index, TSmartCardWorkSpace &area) override {
    // The base layout runs first so that the flag set afterwards has the last word.
    TNordivMFCard::InitWorkSpace(index, area);
    area.SetWritable(true);
  }
};

// Whatever a layout sets, a write never starts with a Writable trailer.
TEST(MifareCard, TrailersAreNotWritableWhenAWriteStarts) {
  for (S type : {S::SCT_CL_MIFARE_1K, S::SCT_CL_MIFARE_4K}) {
    auto card = QXCreate<TEveryBlockMFCard>(type);
    // Shows that the layout really did mark a trailer Writable; without this the loop below could
    // pass even if BeforeWrite did nothing.
    EXPECT_TRUE(card->GetWorkSpace(7)->Writable());
    // Only trailers lose the flag here. Block 0 is expected to stay Writable, because this layout
    // set it.
    card->BeforeWrite();
    for (int block = 0; block < card->GetWorkSpaceCount(); ++block)
      EXPECT_EQ(card->GetWorkSpace(block)->Writable(), !MifareIsTrailerBlock(uint32_t(block))) << block;
  }
}

TEST(MifareCard, AreaKeysComeFromTheKeySet) {
  auto card = NewMFCard();
  auto *block4 = dynamic_cast<TMifareWorkSpace *>(card->GetWorkSpace(4));
  TMifareKey expected{};
  uint8_t user = 0;
  // Asks the key routine directly, with the card type unknown and key index 0. The area of block 4
  // must give the same key, which ties the card's lookup to the registered key set. The user
  // argument is an output of the routine.
  MifareKeyRoutine(TQXCardUser::uGlobal)(ChipID, 4, MifareKeyTypeA, user, uint8_t(TQXCardType::qxUnknown), 0,
                                         expected);
  EXPECT_EQ(block4->GetKeyA(0), expected);
  EXPECT_EQ(block4->GetKeyA(0), MifareDerivedKey("QX-MF/Global/A", ChipID));
  // Block 60 starts sector 15, which has the published directory key as key A. Block 9 lies in
  // sector 2, where key B is the transport key.
  EXPECT_EQ(dynamic_cast<TMifareWorkSpace *>(card->GetWorkSpace(60))->GetKeyA(0), MifareMADKeyA);
  EXPECT_EQ(dynamic_cast<TMifareWorkSpace *>(card->GetWorkSpace(9))->GetKeyB(0), MifareTransportKey);
  // Block 4 has a single key A here, so index 1 is already past the end and -1 fails in the same
  // way. The message has to name the index, and ADD_FAILURE keeps the test from passing when
  // nothing is thrown.
  for (int index : {1, -1})
    try {
      block4->GetKeyA(index);
      ADD_FAILURE() << "kein Fehler";
    } catch (const EQXCardError &error) {
      EXPECT_EQ(error.Message(), QStringLiteral("Listenindex überschreitet das Maximum (%1)").arg(index));
    }
  // Block numbers end at 255, so 256 is refused before any key is returned.
  EXPECT_THROW(TCustomNordivMFCard::GetMifareKey(card->NordivCardClass(), ChipID, 256, 0, 0, 0), ERangeError);
  EXPECT_EQ(TCustomNordivMFCard::GetMifareKeyEx(card->NordivCardClass(), ChipID, 4, 0, 77, 1, 0), expected);
}

TEST(MifareCard, VersionByte) {
  auto card = NewMFCard();
  TByteCardProperty *version = card->VersionProperty();
  // Address 79 is the last byte of block 4, which covers addresses 64 to 79.
  EXPECT_EQ(version->GetAddress(), 79);
  EXPECT_EQ(version->GetCaption(), "Version");
  EXPECT_TRUE(version->GetReadOnly());
  card->SetDefaults();
  EXPECT_EQ(card->Image()[79], '\x01');
}

TEST(MifareCard, BlockViewOfA1KCard) {
  auto card = NewMFCard();
  // Counted before the view exists, because building it adds a property to the ordinary
  // collection.
  const int ordinary = card->Properties()->Count();
  card->SetViewMode(2);
  TCardEditSmartCardPropertyCollection *view = card->GetViewProperties();
  EXPECT_EQ(view, card->NativeProperties());
  ASSERT_EQ(card->NativeSectors().size(), 16u);
  EXPECT_EQ(BlockClasses(*card->NativeSectors()[0]),
            QStringList({"TMifareManufacturerBlock", "TMifareNativeDataBlock", "TMifareNativeDataBlock",
                         "TMAD1SectorTrailer"}));
  EXPECT_EQ(card->NativeSectors()[0]->Blocks(0)->GetCaption(), "Manufacturer Block");
  // The caption counts blocks within the sector, not on the card: this is block 22 of the card,
  // shown as block 2 of sector 5.
  EXPECT_EQ(card->NativeSectors()[5]->Blocks(2)->GetCaption(), "Sektor 0x05 / Block 0x02");
  // 64 blocks and 16 access conditions; only the general purpose byte joins the ordinary properties.
  EXPECT_EQ(view->Count(), 64 + 16);
  EXPECT_EQ(card->Properties()->Count(), ordinary + 1);
  auto *trailer = dynamic_cast<TMAD1SectorTrailer *>(card->NativeSectors()[0]->Trailer());
  ASSERT_NE(trailer->GeneralPurposeByte(), nullptr);
  // The trailer of sector 0 starts at 48. Six bytes of key A put the access bytes at 54, and the
  // three condition bytes put the general purpose byte at 57.
  EXPECT_EQ(trailer->GeneralPurposeByte()->GetAddress(), 57);
  EXPECT_EQ(trailer->GetAccessConditions()->GetAddress(), 54);
  // A second request gives the same view.
  EXPECT_EQ(card->GetViewProperties(), view);
  EXPECT_EQ(card->NativeSectors().size(), 16u);
}

TEST(MifareCard, BlockViewOfA4KCard) {
  auto card = NewMFCard(S::SCT_CL_MIFARE_4K);
  TMifareNativeSectorCardProperty &mad2 = Sector(*card, 16);
  ASSERT_EQ(card->NativeSectors().size(), 40u);
  EXPECT_EQ(BlockClasses(mad2).last(), "TMAD2SectorTrailer");
  EXPECT_EQ(card->NativeSectors()[32]->BlockCount(), 16);
  // 32 small sectors take 2048 bytes, seven large ones 1792 more, and 15 blocks of the last sector
  // another 240, which gives 4080.
  EXPECT_EQ(card->NativeSectors()[39]->Trailer()->GetAddress(), 4080);
  EXPECT_EQ(card->NativeProperties()->Count(), 256 + 40);
}

TEST(MifareCard, AccessConditionsTypeTheDataBlocks) {
  auto card = NewMFCard(S::SCT_CL_MIFARE_4K);
  // Row 3 (110) and row 4 (001) turn a data block into a value block, while row 0 leaves it a
  // plain one. Sector 2 tests the first with 4 blocks, sector 33 the second with 16.
  SetTrailer(*card, 2, MifareAccessBytes(0, 0, 3, 4, 0x69));
  SetTrailer(*card, 33, MifareAccessBytes(0, 4, 0, 4, 0x69));
  EXPECT_EQ(BlockClasses(Sector(*card, 2)), QStringList({"TMifareNativeDataBlock", "TMifareNativeDataBlock",
                                                         "TMifareNativeValueBlock", "TMifareSectorTrailer"}));
  // In a sector of 16 blocks the middle condition covers blocks 5..9.
  const QStringList sector33 = BlockClasses(Sector(*card, 33));
  for (int block = 0; block < 15; ++block)
    EXPECT_EQ(sector33[block],
              block >= 5 && block <= 9 ? "TMifareNativeValueBlock" : "TMifareNativeDataBlock")
        << block;
  const QString text = Sector(*card, 33).Trailer()->GetAccessConditions()->GetCellText();
  EXPECT_TRUE(text.startsWith("DB0: 000 / DB1: 000 / DB2: 000 / DB3: 000 / DB4: 000 / DB5: 001 /"))
      << text.toStdString();
  // DB15 is the trailer itself. It belongs to none of the three block groups and so reads 000,
  // while its own condition follows as ST.
  EXPECT_TRUE(text.endsWith("DB14: 000 / DB15: 000 / ST: 001 / Res: 0x69")) << text.toStdString();
}

TEST(MifareCard, TrailerTexts) {
  auto card = NewMFCard();
  SetTrailer(*card, 3, MifareTransportAccessBytes());
  TMifareSectorTrailer *trailer = Sector(*card, 3).Trailer();
  EXPECT_EQ(trailer->GetAccessConditions()->GetCellText(),
            "DB0: 000 / DB1: 000 / DB2: 000 / DB3: 000 / ST: 001 / Res: 0x69");
  // The trailer's text puts both keys in front of the text of its access conditions.
  EXPECT_EQ(trailer->GetCellText(),
            "Key A: 0xFFFFFFFFFFFF / Key B: 0xFFFFFFFFFFFF / DB0: 000 / DB1: 000 / DB2: 000 / "
            "DB3: 000 / ST: 001 / Res: 0x69");
  EXPECT_EQ(trailer->GetKeyA(), QByteArray(6, '\xFF'));
  EXPECT_EQ(trailer->GetAccessConditions()->GetTrailerCondition(), 4);
  EXPECT_EQ(trailer->GetAccessConditions()->GetUserByte(), 0x69);
}

// A trailer is written only with access bytes that pass the inversion check.
TEST(MifareCard, DamagedAccessBytesAreNeverWritten) {
  auto card = NewMFCard();
  SetTrailer(*card, 3, MifareTransportAccessBytes());
  TMifareSectorTrailer *trailer = Sector(*card, 3).Trailer();
  // Holds the bytes as they were, so that a partial write, such as new keys without new access
  // bytes, would also be noticed.
  const QByteArray before = card->Image();
  QByteArray damaged = MifareAccessBytes(2, 2, 2, 5, 0);
  // The bytes 78 77 88 become 78 76 88: the low nibble of the second byte no longer inverts the 8
  // that opens the third.
  damaged[1] = char(damaged[1] ^ 0x01);
  // Both ways of writing are tried, the whole trailer and the access conditions alone. The valid
  // keys around the damaged bytes must not reach the image either.
  trailer->SetData(QByteArray(6, '\xA0') + damaged + QByteArray(6, '\xB0'));
  trailer->GetAccessConditions()->SetData(damaged);
  EXPECT_EQ(card->Image(), before);

  const QByteArray good = MifareAccessBytes(2, 2, 2, 5, 0x42);
  trailer->GetAccessConditions()->SetData(good);
  // Sector 3 ends with block 15 at addresses 240 to 255, so its access bytes start at 246.
  EXPECT_EQ(card->Image().mid(246, 4), good);
  trailer->SetData(QByteArray(6, '\xA0') + MifareTransportAccessBytes() + QByteArray(6, '\xB0'));
  EXPECT_EQ(card->Image().mid(240, 16),
            QByteArray(6, '\xA0') + MifareTransportAccessBytes() + QByteArray(6, '\xB0'));
  // Areas are numbered by block, and a write through the native view has to mark the area of its
  // block as modified.
  EXPECT_TRUE(card->GetWorkSpace(15)->Modified());
}

TEST(MifareCard, BlocksReadTheirOwnBytes) {
  auto card = NewMFCard();
  // Seven letters and nine fillers make exactly the 16 bytes of block 3; the bytes at 64 belong to
  // block 4 and must not appear in its data.
  card->WriteImageBytes(48, QByteArray("KEYAKEY") + QByteArray(9, 'x'));
  card->WriteImageBytes(64, QByteArray(16, 'N'));
  TMifareNativeDataCardProperty *trailer = Sector(*card, 0).Blocks(3);
  EXPECT_EQ(trailer->GetData(), card->Image().mid(48, 16));
  // Writing a data block never spills into the next block.
  TMifareNativeDataCardProperty *block2 = Sector(*card, 0).Blocks(2);
  // Twenty characters are offered to a block of 16 bytes, so Q to T are dropped instead of
  // overwriting block 3.
  block2->SetValue(QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
  EXPECT_EQ(card->Image().mid(32, 16), QByteArray("ABCDEFGHIJKLMNOP"));
  EXPECT_EQ(card->Image().mid(48, 7), QByteArray("KEYAKEY"));
}

TEST(MifareCard, ValueBlocks) {
  auto card = NewMFCard();
  // Row 3 for the first block makes it a value block; with row 0 the cast below would give null.
  SetTrailer(*card, 2, MifareAccessBytes(3, 0, 0, 4, 0x69));
  auto *value = dynamic_cast<TMifareNativeValueBlock *>(Sector(*card, 2).Blocks(0));
  ASSERT_NE(value, nullptr);
  value->SetBlockValue(-5000);
  value->SetBlockAddress(0x21);
  // -5000 is 0xFFFFEC78, stored low byte first as 78ECFFFF, then inverted as 87130000, then plain
  // again. The address 21 alternates with its inverse DE. Setting the address must leave the value
  // as it was.
  EXPECT_EQ(card->Image().mid(128, 16).toHex().toUpper(), "78ECFFFF8713000078ECFFFF21DE21DE");
  EXPECT_EQ(value->GetBlockValue(), -5000);
  EXPECT_EQ(value->GetBlockAddress(), 0x21);
}

// Setting the card's defaults leaves the directory's general purpose byte alone.
TEST(MifareCard, DefaultsKeepTheNativeViewAndTheGeneralPurposeByte) {
  auto card = NewMFCard();
  SetTrailer(*card, 0, MifareAccessBytes(0, 0, 0, 4, 0xC1));
  // Requesting the view first puts the general purpose byte among the ordinary properties, where
  // setting defaults could reach it.
  Sector(*card, 0);
  // Fills block 1 with a recognisable pattern, which neither the defaults nor the validation may
  // change.
  card->WriteImageBytes(16, QByteArray(16, 'M'));
  card->SetDefaults();
  card->ValidateProperties();
  EXPECT_EQ(uint8_t(card->Image()[57]), 0xC1);
  EXPECT_EQ(card->Image().mid(16, 16), QByteArray(16, 'M'));
}

TEST(MifareCard, AnotherChipTypeRebuildsTheNativeView) {
  auto card = NewMFCard(S::SCT_CL_MIFARE_4K);
  Sector(*card, 39);
  // This count already includes the general purpose byte, because the view has been built.
  const int ordinary = card->Properties()->Count();
  card->SetSmartCardType(S::SCT_CL_MIFARE_1K);
  // The change of type drops the old view at once, together with its ordinary property. The next
  // request builds the view for 16 sectors and adds the property again.
  EXPECT_EQ(card->Properties()->Count(), ordinary - 1);
  EXPECT_EQ(card->GetViewProperties()->Count(), 64 + 16);
  EXPECT_EQ(card->NativeSectors().size(), 16u);
  EXPECT_EQ(card->Properties()->Count(), ordinary);
}

TEST(MifareCard, OtherChipsHaveNoNativeView) {
  auto card = QXCreate<TNordivMFCard>(S::SCT_I2C_1K);
  card->SetViewMode(2);
  // A chip without Mifare sectors gives an empty collection in this mode, not a null pointer or an
  // error.
  EXPECT_EQ(card->GetViewProperties()->Count(), 0);
  EXPECT_TRUE(card->NativeSectors().empty());
  EXPECT_EQ(TSmartCardClass::Of<TNordivCard>().DefaultViewMode(), 1);
  EXPECT_EQ(TSmartCardClass::Of<TNordivMFCard>().DefaultViewMode(), 2);
  EXPECT_EQ(TSmartCardClass::Of<TMFIDCard>().DefaultViewMode(), 3);
}

TEST(CommonCards, Registration) {
  // The order of the result matters here: the contact card comes first and the Mifare card second.
  // Comparing addresses works because Of returns the same class object for a type each time.
  const std::vector<TCardClassRegistration> classes = RegisterCommonCards();
  ASSERT_EQ(classes.size(), 2u);
  EXPECT_EQ(classes[0].Family, "Allgemein");
  EXPECT_EQ(classes[0].CardClass, &TSmartCardClass::Of<TMasterCard>());
  EXPECT_EQ(classes[1].Family, "Allgemein MF");
  EXPECT_EQ(classes[1].CardClass, &TSmartCardClass::Of<TMFIDCard>());
  EXPECT_EQ(classes[0].NordivClass->CardType(), TQXCardType::qxMasterCard);
  EXPECT_EQ(classes[1].NordivClass->CardType(), TQXCardType::qxIDCard);
}

TEST(CommonCards, NamesAndClassFunctions) {
  EXPECT_EQ(TSmartCardClass::Of<TMasterCard>().GetCardName(), "Masterkarte");
  EXPECT_EQ(TSmartCardClass::Of<TNordivCard>().GetCardName(), "Kontaktierte Karte");
  EXPECT_EQ(TSmartCardClass::Of<TMFIDCard>().GetCardName(), "MF ID-Card");
  EXPECT_EQ(TSmartCardClass::Of<TNordivMFCard>().GetCardName(), "Mifare Karte");
  EXPECT_EQ(TNordivCardClass::Of<TMFIDCard>().CardUser(), TQXCardUser::uGlobal);
  EXPECT_EQ(TNordivCardClass::Of<TMFIDCard>().KeyAlgorithm(), MifareKeyRoutine(TQXCardUser::uGlobal));
  EXPECT_EQ(TNordivCardClass::Of<TNordivMFCard>().KeyAlgorithm(), MifareKeyRoutine(TQXCardUser::uGlobal));
  // The master card has no key routine, so code that asks a card class for one has to expect null.
  EXPECT_EQ(TNordivCardClass::Of<TMasterCard>().KeyAlgorithm(), nullptr);
  EXPECT_EQ(TSmartCardClass::Of<TMFIDCard>().DefaultSmartCardType(), S::SCT_CL_MIFARE_1K);
  EXPECT_EQ(TSmartCardClass::Of<TMasterCard>().DefaultSmartCardType(), S::SCT_MX_4K);
}

TEST(CommonCards, MasterCardLayout) {
  auto card = QXCreate<TMasterCard>(S::SCT_I2C_1K);
  EXPECT_EQ(card->TargetCardTypeProperty()->GetAddress(), 18);
  EXPECT_EQ(card->TargetCardUserProperty()->GetAddress(), 34);
  EXPECT_EQ(card->MasterTextProperty()->GetAddress(), 40);
  EXPECT_EQ(card->MasterTextProperty()->GetSize(), 20);
  EXPECT_EQ(card->TargetCardTypeProperty()->GetCaption(), "Zielkartentyp");
  EXPECT_EQ(card->TargetCardUserProperty()->GetCaption(), "Zieluser");
  card->PrepareFormat();
  EXPECT_EQ(card->CardTypeProperty()->GetValue(), TQXCardType::qxMasterCard);
  card->MasterTextProperty()->SetValue("Hallo");
  // The explicit length 6 keeps the terminating zero in the comparison, which shows that a short
  // text is ended within its field.
  EXPECT_EQ(card->Image().mid(40, 6), QByteArray("Hallo\0", 6));
  auto sle = QXCreate<TMasterCard>(S::SCT_SLE_4442);
  // The layout depends on the chip: the text moves from 40 to 72 here, and the two target
  // properties are no longer available.
  EXPECT_EQ(sle->MasterTextProperty()->GetAddress(), 72);
  EXPECT_FALSE(sle->TargetCardTypeProperty()->GetAvailable());
  EXPECT_FALSE(sle->TargetCardUserProperty()->GetAvailable());
}

TEST(CommonCards, IDCard) {
  auto card = QXCreate<TMFIDCard>(S::SCT_UNKNOWN);
  // An unknown chip type is replaced by the default type of the card kind.
  EXPECT_EQ(card->GetSmartCardType(), S::SCT_CL_MIFARE_1K);
  card->IDNumberProperty()->SetValue(0xA1B2C3D4);
  // The number is stored low byte first at address 88, the ninth byte of block 5.
  EXPECT_EQ(card->Image().mid(88, 4), QByteArray("\xD4\xC3\xB2\xA1", 4));
  EXPECT_EQ(card->IDNumberProperty()->GetCaption(), "ID-Nummer");
  card->PrepareFormat();
  EXPECT_EQ(card->Image().mid(64, 2), QByteArray("\x4C\x04", 2)); // qxIDCard 1100
  TNordivCardData data;
  // A card without an article number reports a readable placeholder text, not an empty string.
  card->GetCardData(data);
  EXPECT_EQ(data.ChipType, Ord(S::SCT_CL_MIFARE_1K));
  EXPECT_EQ(data.ArticleNumber, "unbekannt");
}

// Chip IDs of several lengths move the end of the enciphered body across the cipher's block edges.
TEST(CommonCards, MifareStreamsKeepTheChipID) {
  for (int length : {0, 1, 15, 16, 17, 141})
    for (bool enciphered : {false, true}) {
      auto card = NewMFCard(S::SCT_CL_MIFARE_4K);
      card->SetChipID(QString(length, QLatin1Char('7')));
      // Gives the image some content of its own, so that a loaded card left with its initial image
      // would not match.
      card->WriteImageBytes(100, "Daten");
      QByteArray bytes;
      QBuffer out(&bytes);
      out.open(QIODevice::WriteOnly);
      card->SaveToStream(out, enciphered);
      // Starts as the smaller chip on purpose: the stream has to bring the chip type and with it
      // the image size.
      auto loaded = QXCreate<TNordivMFCard>(S::SCT_CL_MIFARE_1K);
      QBuffer in(&bytes);
      in.open(QIODevice::ReadOnly);
      // No flag is passed for enciphered data, so loading has to recognise both forms from the
      // stream itself.
      loaded->LoadFromStream(in);
      EXPECT_EQ(loaded->GetSmartCardType(), S::SCT_CL_MIFARE_4K);
      EXPECT_EQ(loaded->Image(), card->Image());
      EXPECT_EQ(loaded->ChipID(), card->ChipID()) << length << enciphered;
    }
}

} // namespace
