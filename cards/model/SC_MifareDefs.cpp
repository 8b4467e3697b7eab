/*
 * Converts between byte addresses, blocks and sectors of a card image by arithmetic alone, without
 * any state. Addresses are first reduced to a block number, and the block functions then split at
 * block 128, where sectors grow from 4 to 16 blocks.
 */
#include "cards/model/SC_MifareDefs.h"

#include "library/core/QXExceptions.h"

namespace {

constexpr uint32_t SmallSectors = 32;                    // sectors of 4 blocks
constexpr uint32_t SmallSectorBlocks = 4 * SmallSectors; // blocks 0..127
constexpr uint32_t AddressLimit = 0x20000;

// The limit is exclusive; the value is returned so that a check can stand inside an expression.
uint32_t Checked(uint32_t value, uint32_t limit) {
  if (value >= limit)
    throw ERangeError();
  return value;
}

} // namespace

uint32_t MifareSectorOfAddress(uint32_t address) {
  return MifareSectorOfBlock(Checked(address / MifareBlockSize, MifareBlockCount));
}

// Address 2341 lies in block 146 of sector 33, whose first block is 144, so the result is 2.
uint32_t MifareBlockInSector(uint32_t address) {
  const uint32_t block = Checked(address / MifareBlockSize, MifareBlockCount);
  return block - MifareFirstBlockOfSector(MifareSectorOfBlock(block));
}

uint32_t MifareByteInBlock(uint32_t address) {
  return address % MifareBlockSize;
}

uint32_t MifareBlockOfAddress(uint32_t address) {
  return Checked(address, MifareBlockCount * MifareBlockSize) / MifareBlockSize;
}

// Sector 33, block 2, byte 5 gives 128 + 16 + 2 = 146 blocks and address 2341. The 64-bit sum
// keeps huge arguments from wrapping below the limit.
uint32_t MifareAddress(uint32_t sector, uint32_t block, uint32_t byte) {
  const uint64_t blocks = sector < SmallSectors
                              ? uint64_t(4) * sector + block
                              : SmallSectorBlocks + uint64_t(16) * (sector - SmallSectors) + block;
  const uint64_t address = blocks * MifareBlockSize + byte;
  if (address >= AddressLimit)
    throw ERangeError();
  return uint32_t(address);
}

bool MifareIsTrailerBlock(uint32_t block) {
  Checked(block, MifareBlockCount);
  return block < SmallSectorBlocks ? block % 4 == 3 : (block - SmallSectorBlocks) % 16 == 15;
}

uint32_t MifareFirstBlockOfSector(uint32_t sector) {
  Checked(sector, MifareSectorCount);
  return sector < SmallSectors ? 4 * sector : SmallSectorBlocks + 16 * (sector - SmallSectors);
}

uint32_t MifareSectorOfBlock(uint32_t block) {
  Checked(block, MifareBlockCount);
  return block < SmallSectorBlocks ? block / 4 : SmallSectors + (block - SmallSectorBlocks) / 16;
}

uint32_t MifareBlockAddress(uint32_t block) {
  return Checked(block, MifareBlockCount) * MifareBlockSize;
}

uint32_t MifareBlocksInSector(uint32_t sector) {
  return Checked(sector, MifareSectorCount) < SmallSectors ? 4 : 16;
}
