#pragma once

// Geometry of Mifare Classic cards: sectors 0..31 have 4 blocks, sectors
// 32..39 have 16; the last block of every sector is its trailer. The card
// image holds block b at byte address 16 * b. Arguments or results outside
// the stated ranges raise ERangeError.
#include <cstdint>

inline constexpr uint32_t MifareBlockSize = 16;
inline constexpr uint32_t MifareSectorCount = 40;
inline constexpr uint32_t MifareBlockCount = 256;

// The sector 0..39 of an image address.
uint32_t MifareSectorOfAddress(uint32_t address);
// The block 0..15 within its sector of an image address.
uint32_t MifareBlockInSector(uint32_t address);
// Address mod 16.
uint32_t MifareByteInBlock(uint32_t address);
// Address div 16, for addresses 0..4095.
uint32_t MifareBlockOfAddress(uint32_t address);
// The image address of a byte of a block of a sector, below 0x20000.
uint32_t MifareAddress(uint32_t sector, uint32_t block, uint32_t byte);
// Whether the block 0..255 is its sector's trailer.
bool MifareIsTrailerBlock(uint32_t block);
// The first block of the sector 0..39.
uint32_t MifareFirstBlockOfSector(uint32_t sector);
// The sector of the block 0..255.
uint32_t MifareSectorOfBlock(uint32_t block);
// The image address of the block 0..255.
uint32_t MifareBlockAddress(uint32_t block);
// 4 below sector 32, else 16.
uint32_t MifareBlocksInSector(uint32_t sector);
