/*
 * Pins the chip type table and the helpers built on it. One table of expected values drives the
 * checks of ordinal, geometry and name, and its row number serves as the ordinal. The family
 * predicates are compared with explicit sets over all chip types, and the set and protection flag
 * helpers are checked with small worked values. Adding, removing or moving a chip type therefore
 * means changing these tables too.
 */
#include "cards/model/SmartCardDefs.h"

#include "library/core/QXExceptions.h"

#include <gtest/gtest.h>

namespace {

using S = TSmartCardType;

// One row of expected values; memory and page are in bytes. The address length cannot be worked
// out from the memory size: I2C 8K and SLE 4418 both have 1024 bytes, but lengths of 1 and 2.
struct ChipCase {
  TSmartCardType type;
  uint32_t memory;
  uint16_t page;
  uint8_t address;
  const char *name;
};

// The rows must stand in ordinal order, from 0 for SCT_UNKNOWN to 20 for SCT_CL_MIFARE_4K, because
// the test takes the index as the expected ordinal.
const ChipCase ChipCases[] = {
    {S::SCT_UNKNOWN, 0, 0, 0, "unbekannte Karte"},
    {S::SCT_I2C_1K, 128, 8, 1, "I2C 1K"},
    {S::SCT_I2C_2K, 256, 8, 1, "I2C 2K"},
    {S::SCT_I2C_4K, 512, 16, 1, "I2C 4K"},
    {S::SCT_I2C_8K, 1024, 16, 1, "I2C 8K"},
    {S::SCT_I2C_16K, 2048, 16, 1, "I2C 16K"},
    {S::SCT_I2CX_32K, 4096, 32, 2, "I2CX 32K"},
    {S::SCT_I2CX_64K, 8192, 32, 2, "I2CX 64K"},
    {S::SCT_I2CX_128K, 16384, 64, 2, "I2CX 128K"},
    {S::SCT_I2CX_256K, 32768, 64, 2, "I2CX 256K"},
    {S::SCT_I2CX_512K, 65536, 128, 2, "I2CX 512K"},
    {S::SCT_I2CX_1024K, 131072, 256, 2, "I2CX 1024K"},
    {S::SCT_SLE_4404, 32, 32, 1, "SLE 4404"},
    {S::SCT_SLE_4418, 1024, 32, 2, "SLE 4418"},
    {S::SCT_SLE_4428, 1024, 32, 2, "SLE 4428"},
    {S::SCT_SLE_4432, 256, 32, 1, "SLE 4432"},
    {S::SCT_SLE_4442, 256, 32, 1, "SLE 4442"},
    {S::SCT_MX_1K, 128, 64, 1, "Nordiv K1"},
    {S::SCT_MX_4K, 512, 64, 1, "Nordiv K4"},
    {S::SCT_CL_MIFARE_1K, 1024, 16, 1, "Mifare Classic 1k"},
    {S::SCT_CL_MIFARE_4K, 4096, 16, 1, "Mifare Classic 4k"},
};

TEST(SmartCardDefs, EveryChipTypeHasItsGeometryAndNameAtItsFixedOrdinal) {
  // Stops the test at once if a type was added without a row here; the loop would otherwise miss
  // it or run past the last ordinal.
  ASSERT_EQ(std::size(ChipCases), size_t(SmartCardTypeCount));
  for (size_t i = 0; i < std::size(ChipCases); ++i) {
    const ChipCase &c = ChipCases[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Ord(c.type), int(i));
    EXPECT_EQ(SmartCardTypeFromOrdinal(int(i)), c.type);
    EXPECT_EQ(ChipMemorySize(c.type), c.memory);
    EXPECT_EQ(ChipPageSize(c.type), c.page);
    EXPECT_EQ(ChipAddressLength(c.type), c.address);
    EXPECT_EQ(ChipTypeName(c.type), QString::fromUtf8(c.name));
  }
}

TEST(SmartCardDefs, OrdinalsOutsideTheTableAreRangeErrors) {
  // The valid ordinals are 0 to 20, so 21 is the first one too high.
  EXPECT_THROW(SmartCardTypeFromOrdinal(21), ERangeError);
  EXPECT_THROW(SmartCardTypeFromOrdinal(-1), ERangeError);
  // A cast gets past SmartCardTypeFromOrdinal, so the lookups have to check the range themselves
  // before they use the value as an index.
  EXPECT_THROW(ChipMemorySize(static_cast<TSmartCardType>(21)), ERangeError);
  EXPECT_THROW(ChipTypeName(static_cast<TSmartCardType>(255)), ERangeError);
}

TEST(SmartCardDefs, FamiliesCoverTheirOrdinalRanges) {
  using Test = bool (*)(TSmartCardType);
  struct FamilyCase {
    const char *family;
    Test test;
    TSmartCardTypes members;
  };
  // Range includes both ends. The families overlap: SCT_SLE_4442 belongs to the header, protection
  // and PSC families, whereas SCT_SLE_4404 has the header only.
  const FamilyCase families[] = {
      {"small I2C", IsSmallI2CChip, TSmartCardTypes::Range(S::SCT_I2C_1K, S::SCT_I2C_16K)},
      {"large I2C", IsLargeI2CChip, TSmartCardTypes::Range(S::SCT_I2CX_32K, S::SCT_I2CX_1024K)},
      {"SLE header", HasSLEHeaderChip, TSmartCardTypes::Range(S::SCT_SLE_4404, S::SCT_SLE_4442)},
      {"protection", HasProtectionMemoryChip, TSmartCardTypes::Range(S::SCT_SLE_4418, S::SCT_SLE_4442)},
      {"PSC", HasPSCChip, {S::SCT_SLE_4428, S::SCT_SLE_4442}},
      {"vendor", IsNordivChip, {S::SCT_MX_1K, S::SCT_MX_4K}},
      {"Mifare", IsMifareChip, {S::SCT_CL_MIFARE_1K, S::SCT_CL_MIFARE_4K}},
  };
  for (const FamilyCase &f : families)
    for (int i = 0; i < SmartCardTypeCount; ++i) {
      const TSmartCardType type = SmartCardTypeFromOrdinal(i);
      // Testing for equality over every type also catches a predicate that accepts a chip outside
      // its family.
      EXPECT_EQ(f.test(type), f.members.Contains(type)) << f.family << " " << i;
    }
}

TEST(SmartCardDefs, SetsIntersectOnlyWhenTheyShareAMember) {
  // Covers ordinals 1 to 18, and the Mifare chips follow at 19 and 20. The sets touch without
  // sharing a member, so an end that is off by one would make them intersect.
  const TSmartCardTypes memoryChips = TSmartCardTypes::Range(S::SCT_I2C_1K, S::SCT_MX_4K);
  const TSmartCardTypes mifare = {S::SCT_CL_MIFARE_1K, S::SCT_CL_MIFARE_4K};
  EXPECT_TRUE(ChipTypeSetsIntersect(mifare, {S::SCT_I2C_1K, S::SCT_CL_MIFARE_4K}));
  // SCT_UNKNOWN is an ordinary member of a set, not a sign for an empty one.
  EXPECT_TRUE(ChipTypeSetsIntersect({S::SCT_UNKNOWN}, {S::SCT_UNKNOWN}));
  EXPECT_FALSE(ChipTypeSetsIntersect(memoryChips, mifare));
  EXPECT_FALSE(ChipTypeSetsIntersect({}, memoryChips + mifare));
  EXPECT_FALSE(ChipTypeSetsIntersect(memoryChips + mifare, {}));
}

TEST(SmartCardDefs, ProtectionFlagsPackLeastSignificantBitFirst) {
  TProtectionFlags flags{};
  flags[0] = flags[9] = flags[23] = flags[31] = true;
  const QByteArray text = ProtectionFlagsToText(flags);
  // Flag n is bit n % 8 of byte n / 8: flag 0 gives 01, flag 9 gives 02 in the second byte, and
  // flags 23 and 31 give 80 in the third and fourth.
  EXPECT_EQ(text, QByteArray::fromHex("01028080"));
  EXPECT_EQ(ProtectionFlagsFromText(text), flags);
}

TEST(SmartCardDefs, ProtectionFlagsOfAShortTextClearTheRest) {
  const TProtectionFlags fromThree = ProtectionFlagsFromText(QByteArray::fromHex("FF0180"));
  for (int i = 0; i < 32; ++i) {
    // FF sets flags 0 to 7, 01 sets flag 8 and 80 sets flag 23. The fourth byte is absent, so
    // flags 24 to 31 are false.
    const bool expected = i < 8 || i == 8 || i == 23;
    EXPECT_EQ(fromThree[i], expected) << i;
  }
  EXPECT_EQ(ProtectionFlagsFromText(QByteArray()), TProtectionFlags{});
  // Bytes beyond the fourth carry no flags.
  EXPECT_EQ(ProtectionFlagsFromText(QByteArray::fromHex("00000000FF")), TProtectionFlags{});
}

} // namespace
