/*
 * Checks the arithmetic that converts between byte addresses, block numbers and sectors on a card
 * of 4096 bytes. Sectors 0 to 31 have 4 blocks of 16 bytes and sectors 32 to 39 have 16, so the
 * formulas change at block 128, address 2048. The cases sit on both sides of that change and at
 * the ends of the card.
 */
#include "cards/model/SC_MifareDefs.h"
#include "library/core/QXExceptions.h"

#include <gtest/gtest.h>

namespace {

TEST(MifareGeometry, AddressesOfSectorsBlocksAndBytes) {
  struct Case {
    uint32_t Sector, Block, Byte, Address;
  };
  // Each row is used in both directions. For sector 32, block 15, the address is 2048 + 15 * 16 =
  // 2288.
  const Case cases[] = {{0, 0, 0, 0},     {15, 3, 0, 1008},  {31, 3, 15, 2047},
                        {32, 0, 0, 2048}, {32, 15, 0, 2288}, {39, 15, 15, 4095}};
  for (const Case &c : cases) {
    EXPECT_EQ(MifareAddress(c.Sector, c.Block, c.Byte), c.Address);
    EXPECT_EQ(MifareSectorOfAddress(c.Address), c.Sector);
    EXPECT_EQ(MifareBlockInSector(c.Address), c.Block);
    EXPECT_EQ(MifareByteInBlock(c.Address), c.Byte);
  }
  EXPECT_EQ(MifareBlockOfAddress(4095), 255u);
  EXPECT_EQ(MifareBlockAddress(143), 2288u);
}

TEST(MifareGeometry, SectorsAndTrailers) {
  for (uint32_t block : {3u, 127u, 143u, 255u})
    EXPECT_TRUE(MifareIsTrailerBlock(block)) << block;
  for (uint32_t block : {0u, 4u, 126u, 128u, 142u})
    EXPECT_FALSE(MifareIsTrailerBlock(block)) << block;
  EXPECT_EQ(MifareFirstBlockOfSector(31), 124u);
  EXPECT_EQ(MifareFirstBlockOfSector(32), 128u);
  // Seven large sectors follow block 128, and 128 + 7 * 16 is 240.
  EXPECT_EQ(MifareFirstBlockOfSector(39), 240u);
  EXPECT_EQ(MifareSectorOfBlock(127), 31u);
  EXPECT_EQ(MifareSectorOfBlock(128), 32u);
  EXPECT_EQ(MifareSectorOfBlock(255), 39u);
  EXPECT_EQ(MifareBlocksInSector(31), 4u);
  EXPECT_EQ(MifareBlocksInSector(32), 16u);
}

TEST(MifareGeometry, ArgumentsOutsideTheCardAreRangeErrors) {
  EXPECT_THROW(MifareBlockOfAddress(4096), ERangeError);
  EXPECT_THROW(MifareSectorOfAddress(4096), ERangeError);
  // The conversion turns -1 into the largest 32-bit value, so one upper limit also catches
  // negative arguments.
  EXPECT_THROW(MifareBlockInSector(uint32_t(-1)), ERangeError);
  EXPECT_THROW(MifareAddress(2000, 0, 0), ERangeError); // beyond 0x1FFFF
  EXPECT_THROW(MifareIsTrailerBlock(256), ERangeError);
  EXPECT_THROW(MifareFirstBlockOfSector(40), ERangeError);
  EXPECT_THROW(MifareSectorOfBlock(256), ERangeError);
  EXPECT_THROW(MifareBlocksInSector(40), ERangeError);
  EXPECT_THROW(MifareBlockAddress(256), ERangeError);
}

} // namespace
