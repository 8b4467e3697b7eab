/*
 * Runs the smart card model through small test cards and pins its rules for construction, areas,
 * properties, update mode and copying. The chip type fixes how many areas a card has; they come
 * into being when asked for, while properties and raw cells exist from construction and are freed
 * with the card. Journal() records what happens behind the calls, such as SetDefault calls and
 * freed properties, and can make a Clear or SetDefault fail on demand. The exact lists and counts
 * expected here need a journal that is empty when a test starts.
 */
#include "TestCards.h"
#include "tests/support/TestEnvironment.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace qxtest;
using S = TSmartCardType;

using SmartCard = CardTest;

// --- construction and class functions

TEST_F(SmartCard, ConstructionTakesTheDefaultChipClearsAndCreatesTheLayout) {
  auto card = NewTestCard(S::SCT_UNKNOWN);
  EXPECT_EQ(card->GetSmartCardType(), S::SCT_I2C_2K); // the highest preferred chip
  EXPECT_EQ(card->Image.size(), 256);
  // Clear runs before CreateProperties, and construction leaves just these two entries. The update
  // mode test relies on that when it skips them with mid(2).
  EXPECT_EQ(Journal().Calls, QStringList({"Clear", "CreateProperties"}));
  EXPECT_EQ(card->Properties()->Count(), 3);
  EXPECT_TRUE(card->GetDescription().isEmpty());
  EXPECT_FALSE(card->Updating());
  EXPECT_EQ(card->CreatedWorkSpaceCount(), 0);
  EXPECT_EQ(card->ViewMode(), 1);
  EXPECT_TRUE(card->EditEnabled());

  // A chip that is named explicitly wins over the default; only SCT_UNKNOWN asks for the preferred
  // one.
  EXPECT_EQ(NewTestCard(S::SCT_SLE_4442)->GetSmartCardType(), S::SCT_SLE_4442);
}

TEST_F(SmartCard, ClassFunctionsAreInheritedUnlessRedefined) {
  const TSmartCardClass &test = TSmartCardClass::Of<TTestCard>();
  const TSmartCardClass &plain = TSmartCardClass::Of<TPlainTestCard>();
  EXPECT_EQ(test.ClassName(), "TTestCard");
  EXPECT_EQ(test.GetCardName(), "Testkarte");
  EXPECT_EQ(plain.GetCardName(), "Testkarte");
  EXPECT_EQ(test.Maturity(), 3);
  EXPECT_EQ(plain.Maturity(), 1);
  EXPECT_EQ(test.DefaultViewMode(), 0);
  EXPECT_EQ(plain.DefaultViewMode(), 2);
  EXPECT_EQ(test.DefaultSmartCardType(), S::SCT_I2C_2K);
  EXPECT_EQ(plain.DefaultSmartCardType(), S::SCT_UNKNOWN);
  EXPECT_TRUE(plain.InheritsFrom(TSmartCard::ClassInfo()));

  // With no chip given and SCT_UNKNOWN as the class default, there is nothing to fall back on, so
  // the card stays without a chip.
  auto card = plain.Create();
  EXPECT_EQ(card->GetSmartCardType(), S::SCT_UNKNOWN);
  // Compares addresses, not contents: a class has one class object, and a card created through it
  // refers back to that same object.
  EXPECT_EQ(&card->CardClass(), &plain);
  EXPECT_EQ(card->ClassName(), "TPlainTestCard");
}

// --- areas

TEST_F(SmartCard, AreaCountFollowsTheChip) {
  // The count is memory size divided by page size: SCT_I2C_1K has 128 / 8 = 16 areas,
  // SCT_I2CX_1024K has 131072 / 256 = 512. The unknown chip has a page size of 0 and must still
  // give 0 areas.
  const std::pair<S, int> cases[] = {
      {S::SCT_UNKNOWN, 0},  {S::SCT_I2C_1K, 16}, {S::SCT_I2CX_1024K, 512},  {S::SCT_SLE_4404, 1},
      {S::SCT_SLE_4442, 8}, {S::SCT_MX_1K, 2},   {S::SCT_CL_MIFARE_1K, 64}, {S::SCT_CL_MIFARE_4K, 256},
  };
  auto card = NewTestCard();
  for (const auto &[type, count] : cases) {
    card->SetSmartCardType(type);
    EXPECT_EQ(card->GetWorkSpaceCount(), count) << ChipTypeName(type).toStdString();
  }
}

TEST_F(SmartCard, AreasAreCreatedOnDemandInAscendingOrder) {
  auto card = NewTestCard(S::SCT_I2C_1K);
  // Asking for area 10 also creates the areas 0 to 9 before it, hence 11 in all. Created areas
  // thus have no gaps, and the loop below finds them without creating more.
  TSmartCardWorkSpace *area = card->GetWorkSpace(10);
  ASSERT_EQ(card->CreatedWorkSpaceCount(), 11);
  for (int i = 0; i <= 10; ++i) {
    TSmartCardWorkSpace *each = card->GetWorkSpace(i);
    EXPECT_EQ(each->Name(), QStringLiteral("Bereich %1").arg(i));
    EXPECT_EQ(each->GetIndex(), i);
    EXPECT_EQ(each->GetCard(), card.get());
    EXPECT_TRUE(each->Readable() && each->Writable());
    EXPECT_FALSE(each->Modified() || each->Loaded());
  }
  // A second request returns the same object, so a pointer to an area stays usable while the chip
  // type is unchanged.
  EXPECT_EQ(card->GetWorkSpace(10), area);
  EXPECT_EQ(card->CreatedWorkSpaceCount(), 11);
  EXPECT_EQ(area->ClassName(), "TTestWorkSpace");
}

TEST_F(SmartCard, IndexesOutsideTheAreasGiveTheCardsEmptyArea) {
  auto card = NewTestCard(S::SCT_I2C_1K);
  auto other = NewTestCard(S::SCT_I2C_1K);
  TSmartCardWorkSpace *empty = card->GetWorkSpace(-1);
  EXPECT_EQ(card->GetWorkSpace(16), empty);
  EXPECT_EQ(card->GetWorkSpace(1000), empty);
  EXPECT_NE(other->GetWorkSpace(-1), empty);
  EXPECT_EQ(empty->GetIndex(), -1);
  EXPECT_EQ(empty->GetCard(), nullptr);
  EXPECT_TRUE(empty->Name().isEmpty());
  EXPECT_FALSE(empty->Readable() || empty->Writable() || empty->Loaded() || empty->Modified());
  EXPECT_EQ(card->CreatedWorkSpaceCount(), 0);
}

TEST_F(SmartCard, UnknownChipHasNoAreasAndCountsAsLoaded) {
  auto card = NewTestCard(S::SCT_I2C_1K);
  card->SetSmartCardType(S::SCT_UNKNOWN);
  EXPECT_EQ(card->GetWorkSpaceCount(), 0);
  // With 0 areas there is none left to load, so the answer is true, although nothing was ever
  // read.
  EXPECT_TRUE(card->AllWorkSpacesLoaded());
  EXPECT_EQ(card->GetWorkSpace(0)->GetIndex(), -1);
}

TEST_F(SmartCard, AllAreasLoadedOnlyWhenEveryAreaIs) {
  auto card = NewTestCard(S::SCT_I2C_1K);
  EXPECT_FALSE(card->AllWorkSpacesLoaded());
  // Loads areas 0 to 14 of 16, each with a full page of 8 bytes. The one area still missing must
  // keep the answer false.
  for (int i = 0; i < 15; ++i)
    card->SetWorkSpaceData(i, QByteArray(8, '\x11'));
  EXPECT_FALSE(card->AllWorkSpacesLoaded());
  card->SetWorkSpaceData(15, QByteArray(8, '\x11'));
  EXPECT_TRUE(card->AllWorkSpacesLoaded());
}

TEST_F(SmartCard, ANewChipTypeBringsAreasOfItsOwnGeometry) {
  auto card = NewTestCard(S::SCT_I2C_1K);
  LoadAllWorkSpaces(*card);
  // Setting the type the card already has must not discard its areas; only a real change does, as
  // the next call shows.
  card->SetSmartCardType(S::SCT_I2C_1K);
  EXPECT_TRUE(card->AllWorkSpacesLoaded());
  card->SetSmartCardType(S::SCT_SLE_4442);
  EXPECT_EQ(card->CreatedWorkSpaceCount(), 0);
  EXPECT_EQ(card->GetWorkSpaceCount(), 8);
  EXPECT_FALSE(card->GetWorkSpace(7)->Loaded());
}

// --- properties

TEST_F(SmartCard, PropertiesBelongToTheCardAndLeaveItWhenFreed) {
  auto card = NewTestCard();
  TCustomSmartCardPropertyCollection *properties = card->Properties();
  ASSERT_EQ(properties->Count(), 3);
  TCustomSmartCardProperty *middle = properties->Items(1);
  EXPECT_EQ(middle->GetCard(), card.get());
  card->AddProperty(middle);
  EXPECT_EQ(properties->Count(), 3); // not added twice

  // A property that is deleted directly takes itself out of the card's list, so no dangling
  // pointer remains. The later ones move up: the property at address 20 goes from index 2 to index
  // 1.
  delete middle;
  EXPECT_EQ(Journal().PropertiesFreed, 1);
  ASSERT_EQ(properties->Count(), 2);
  EXPECT_EQ(static_cast<TTestProperty *>(properties->Items(1))->GetAddress(), 20);

  auto *extra = CreateCardProperty<TTestProperty>(card.get(), 5, false, 3);
  EXPECT_EQ(properties->Items(2), extra);
  // Taken out and added again, twice: in the list once.
  TCustomSmartCardProperty *first = properties->Items(0);
  EXPECT_TRUE(properties->Contains(first));
  // Extract removes the property from the list without freeing it, so the pointer can be added
  // again. It then goes to the end: index 2, behind the property at address 20 and the extra one.
  EXPECT_EQ(properties->Extract(first), first);
  EXPECT_FALSE(properties->Contains(first));
  card->AddProperty(first);
  card->AddProperty(first);
  EXPECT_EQ(properties->Count(), 3);
  EXPECT_EQ(properties->Items(2), first);
  card.reset();
  // One property was deleted by hand above, and the card frees the three still in its list: 1 + 3
  // = 4.
  EXPECT_EQ(Journal().PropertiesFreed, 4);
}

TEST_F(SmartCard, RawCellsGoToTheByteAndWordViews) {
  auto card = NewTestCard(S::SCT_I2C_1K);
  // The 128 bytes of the chip give 128 byte cells and 128 / 2 = 64 word cells. They live in
  // collections of their own, so Properties() still counts the three fields of the layout.
  EXPECT_EQ(card->ByteProperties()->Count(), 128);
  EXPECT_EQ(card->WordProperties()->Count(), 64);
  EXPECT_EQ(card->Properties()->Count(), 3);
  card->SetViewMode(0);
  EXPECT_EQ(card->GetViewProperties(), card->ByteProperties());
  card->SetViewMode(1);
  EXPECT_EQ(card->GetViewProperties(), card->WordProperties());
  card->SetViewMode(3);
  EXPECT_EQ(card->GetViewProperties(), card->Properties());

  delete card->ByteProperties()->Items(0);
  delete card->WordProperties()->Items(63);
  EXPECT_EQ(card->ByteProperties()->Count(), 127);
  EXPECT_EQ(card->WordProperties()->Count(), 63);
  EXPECT_EQ(Journal().PropertiesFreed, 2);
  card.reset();
  // The total includes the two cells deleted by hand: 2 + 3 + 127 + 63 = 195. A cell freed twice
  // or left behind would change it.
  EXPECT_EQ(Journal().PropertiesFreed, 3 + 128 + 64);
}

// --- update mode

TEST_F(SmartCard, DefaultsAndValidationRunInUpdateMode) {
  auto card = NewTestCard();
  card->Image[10] = '\x05'; // valid
  card->SetDefaults();
  // SetDefaults resets the valid property 1 as well; ValidateProperties below leaves valid values
  // alone.
  EXPECT_EQ(Journal().Calls.mid(2),
            QStringList({"SetDefault 0 updating", "SetDefault 1 updating", "SetDefault 2 updating"}));
  // The three zeros are the properties at addresses 0, 10 and 20; the other bytes of this stretch
  // are not zero, so a stray write of a default would show.
  EXPECT_EQ(card->Image.mid(0, 21).count('\0'), 3); // the read-only one too
  EXPECT_FALSE(card->Updating());

  Journal().Calls.clear();
  card->Image[10] = '\x05';
  card->Image[20] = '\xFF';
  card->ValidateProperties();
  // Address 0 still holds its default and 5 is valid at address 10, so only 0xFF at address 20 is
  // replaced.
  EXPECT_EQ(Journal().Calls, QStringList({"SetDefault 2 updating"}));
  EXPECT_EQ(card->Image[10], '\x05');
  EXPECT_FALSE(card->Updating());
}

TEST_F(SmartCard, UpdateModeEndsAlsoWhenAPropertyRaises) {
  auto card = NewTestCard();
  Journal().FailingDefault = 1;
  EXPECT_THROW(card->SetDefaults(), ESmartCardError);
  EXPECT_FALSE(card->Updating());
  // The invalid bytes make sure that validation gets as far as calling SetDefault on the property
  // that raises.
  card->Image.fill('\xFF');
  EXPECT_THROW(card->ValidateProperties(), ESmartCardError);
  EXPECT_FALSE(card->Updating());
}

TEST_F(SmartCard, UpdateModeGuardRestoresTheFormerMode) {
  auto card = NewTestCard();
  {
    TCardUpdateMode outer(*card);
    // SetDefaults enters update mode itself. On leaving it must put back the mode it found, which
    // is on here, rather than simply switch it off.
    card->SetDefaults();
    EXPECT_TRUE(card->Updating()); // the caller's update mode goes on
    { TCardUpdateMode inner(*card); }
    EXPECT_TRUE(card->Updating());
  }
  EXPECT_FALSE(card->Updating());
}

TEST_F(SmartCard, UnavailablePropertiesAreNeverReset) {
  auto card = NewTestCard();
  auto *first = static_cast<TSmartCardProperty *>(card->Properties()->Items(0));
  first->SetAvailable(false);
  card->ValidateProperties();
  // Both bytes start as 0xFF, which is invalid. The unavailable property at address 0 keeps it,
  // while the one at address 10 is reset to 0.
  EXPECT_EQ(uint8_t(card->Image[0]), 0xFF);
  EXPECT_EQ(uint8_t(card->Image[10]), 0x00);
}

// --- copies

TEST_F(SmartCard, AssignCopiesDescriptionChipAreasModeAndViewSettings) {
  auto source = NewTestCard(S::SCT_I2C_2K);
  source->SetDescription(QStringLiteral("Kundenkarte"));
  // Creates areas 0 to 3 in the source and no more, so Assign also has to deal with areas that the
  // source lacks.
  source->GetWorkSpace(3)->SetLoaded(true);
  source->GetWorkSpace(3)->SetReadable(false);
  source->GetWorkSpace(3)->SetName(QStringLiteral("Kopf"));
  source->SetUpdating(true);
  source->SetColumnOptions({0, 4});
  source->SetTextFormat(2);
  source->SetViewMode(3);
  source->SetEditEnabled(false);

  auto target = NewTestCard(S::SCT_I2C_1K);
  target->GetWorkSpace(5)->SetLoaded(true); // the source never created area 5
  target->Assign(source.get());
  EXPECT_EQ(target->GetDescription(), "Kundenkarte");
  EXPECT_EQ(target->GetSmartCardType(), S::SCT_I2C_2K);
  EXPECT_TRUE(target->GetWorkSpace(3)->Loaded());
  EXPECT_FALSE(target->GetWorkSpace(3)->Readable());
  EXPECT_EQ(target->GetWorkSpace(3)->Name(), "Kopf");
  // The loaded flag set on the target beforehand must not survive: an area that the source never
  // created counts as not loaded.
  EXPECT_FALSE(target->GetWorkSpace(5)->Loaded());
  EXPECT_TRUE(target->Updating());
  EXPECT_EQ(target->ColumnOptions(), TCardEditColumnOptions({0, 4}));
  EXPECT_EQ(target->TextFormat(), 2);
  EXPECT_EQ(target->ViewMode(), 3);
  EXPECT_FALSE(target->EditEnabled());
}

TEST_F(SmartCard, AssignFromAnotherKindOfObjectIsAConversionError) {
  auto card = NewTestCard();
  // Assign accepts the area at compile time, so the mismatch shows only at run time. Null is
  // refused in the same way.
  EXPECT_THROW(card->Assign(card->GetWorkSpace(0)), EConvertError);
  EXPECT_THROW(card->Assign(nullptr), EConvertError);
}

TEST_F(SmartCard, CloneIsACardOfTheSameClassAndChip) {
  auto card = NewTestCard(S::SCT_SLE_4442);
  card->SetDescription(QStringLiteral("Original"));
  LoadAllWorkSpaces(*card);
  std::unique_ptr<TCustomSmartCard> copy = card->Clone();
  ASSERT_TRUE(copy);
  EXPECT_EQ(&copy->CardClass(), &card->CardClass());
  EXPECT_EQ(copy->GetSmartCardType(), S::SCT_SLE_4442);
  EXPECT_EQ(copy->GetDescription(), "Original");
  EXPECT_TRUE(copy->AllWorkSpacesLoaded());
  EXPECT_EQ(copy->Properties()->Count(), 3);
  // The copy gets properties of its own that point to it, so it does not depend on the original
  // staying alive.
  EXPECT_EQ(copy->Properties()->Items(0)->GetCard(), copy.get());

  // When Clear fails while the copy is being made, Clone returns null instead of letting the error
  // out, so callers must check the result.
  Journal().FailNextClear = true;
  EXPECT_EQ(card->Clone(), nullptr);
}

} // namespace
