/*
 * Keeps the fixed data of each chip type in one constant table and answers lookups from it. Size,
 * address length and name queries go through one row lookup that checks the ordinal first, so a
 * bad value raises ERangeError instead of reading outside the table. The family tests compare
 * ordinals only, so they depend on the order of the enum and return false for a bad value. The
 * protection flag functions stand apart and convert between 32 flags and four packed bytes.
 */
#include "cards/model/SmartCardDefs.h"

#include "library/core/QXExceptions.h"
#include "library/core/QXResourceString.h"

namespace {

QX_RESOURCESTRING(SSCT_UNKNOWN, "SmartCardDefs", "unbekannte Karte");
QX_RESOURCESTRING(SSCT_I2C_1K, "SmartCardDefs", "I2C 1K");
QX_RESOURCESTRING(SSCT_I2C_2K, "SmartCardDefs", "I2C 2K");
QX_RESOURCESTRING(SSCT_I2C_4K, "SmartCardDefs", "I2C 4K");
QX_RESOURCESTRING(SSCT_I2C_8K, "SmartCardDefs", "I2C 8K");
QX_RESOURCESTRING(SSCT_I2C_16K, "SmartCardDefs", "I2C 16K");
QX_RESOURCESTRING(SSCT_I2CX_32K, "SmartCardDefs", "I2CX 32K");
QX_RESOURCESTRING(SSCT_I2CX_64K, "SmartCardDefs", "I2CX 64K");
QX_RESOURCESTRING(SSCT_I2CX_128K, "SmartCardDefs", "I2CX 128K");
QX_RESOURCESTRING(SSCT_I2CX_256K, "SmartCardDefs", "I2CX 256K");
QX_RESOURCESTRING(SSCT_I2CX_512K, "SmartCardDefs", "I2CX 512K");
QX_RESOURCESTRING(SSCT_I2CX_1024K, "SmartCardDefs", "I2CX 1024K");
QX_RESOURCESTRING(SSCT_SLE_4404, "SmartCardDefs", "SLE 4404");
QX_RESOURCESTRING(SSCT_SLE_4418, "SmartCardDefs", "SLE 4418");
QX_RESOURCESTRING(SSCT_SLE_4428, "SmartCardDefs", "SLE 4428");
QX_RESOURCESTRING(SSCT_SLE_4432, "SmartCardDefs", "SLE 4432");
QX_RESOURCESTRING(SSCT_SLE_4442, "SmartCardDefs", "SLE 4442");
QX_RESOURCESTRING(SSCT_MX_1K, "SmartCardDefs", "Nordiv K1");
QX_RESOURCESTRING(SSCT_MX_4K, "SmartCardDefs", "Nordiv K4");
QX_RESOURCESTRING(SSCT_CL_MIFARE_1K, "SmartCardDefs", "Mifare Classic 1k");
QX_RESOURCESTRING(SSCT_CL_MIFARE_4K, "SmartCardDefs", "Mifare Classic 4k");

// Sizes are in bytes, while the I2C names count kilobits: "I2C 1K" has 128 bytes, but "Mifare
// Classic 1k" has 1024.
struct TChipRow {
  uint32_t MemorySize;
  uint16_t PageSize;
  uint8_t AddressLength;
  const TResourceString *Name;
};

// Indexed by the ordinal of TSmartCardType.
constexpr TChipRow ChipRows[SmartCardTypeCount] = {
    {0, 0, 0, &SSCT_UNKNOWN},        {128, 8, 1, &SSCT_I2C_1K},         {256, 8, 1, &SSCT_I2C_2K},
    {512, 16, 1, &SSCT_I2C_4K},      {1024, 16, 1, &SSCT_I2C_8K},       {2048, 16, 1, &SSCT_I2C_16K},
    {4096, 32, 2, &SSCT_I2CX_32K},   {8192, 32, 2, &SSCT_I2CX_64K},     {16384, 64, 2, &SSCT_I2CX_128K},
    {32768, 64, 2, &SSCT_I2CX_256K}, {65536, 128, 2, &SSCT_I2CX_512K},  {131072, 256, 2, &SSCT_I2CX_1024K},
    {32, 32, 1, &SSCT_SLE_4404},     {1024, 32, 2, &SSCT_SLE_4418},     {1024, 32, 2, &SSCT_SLE_4428},
    {256, 32, 1, &SSCT_SLE_4432},    {256, 32, 1, &SSCT_SLE_4442},      {128, 64, 1, &SSCT_MX_1K},
    {512, 64, 1, &SSCT_MX_4K},       {1024, 16, 1, &SSCT_CL_MIFARE_1K}, {4096, 16, 1, &SSCT_CL_MIFARE_4K},
};

// The round trip through SmartCardTypeFromOrdinal is the bounds check for the table. SCT_UNKNOWN
// passes and gives a row of zeros, so a caller that divides by the page size must rule it out
// first.
const TChipRow &Row(TSmartCardType type) {
  return ChipRows[Ord(SmartCardTypeFromOrdinal(Ord(type)))];
}

bool InRange(TSmartCardType type, TSmartCardType first, TSmartCardType last) {
  return Ord(type) >= Ord(first) && Ord(type) <= Ord(last);
}

} // namespace

TSmartCardType SmartCardTypeFromOrdinal(int ordinal) {
  // The int parameter lets this test see negative and large numbers before the cast narrows them
  // to a byte; 20 passes, 21 raises.
  if (ordinal < 0 || ordinal >= SmartCardTypeCount)
    throw ERangeError();
  return static_cast<TSmartCardType>(ordinal);
}

uint32_t ChipMemorySize(TSmartCardType type) {
  return Row(type).MemorySize;
}
uint16_t ChipPageSize(TSmartCardType type) {
  return Row(type).PageSize;
}
uint8_t ChipAddressLength(TSmartCardType type) {
  return Row(type).AddressLength;
}
QString ChipTypeName(TSmartCardType type) {
  return Row(type).Name->Load();
}

bool IsSmallI2CChip(TSmartCardType type) {
  return InRange(type, TSmartCardType::SCT_I2C_1K, TSmartCardType::SCT_I2C_16K);
}
bool IsLargeI2CChip(TSmartCardType type) {
  return InRange(type, TSmartCardType::SCT_I2CX_32K, TSmartCardType::SCT_I2CX_1024K);
}
bool HasSLEHeaderChip(TSmartCardType type) {
  return InRange(type, TSmartCardType::SCT_SLE_4404, TSmartCardType::SCT_SLE_4442);
}
bool HasProtectionMemoryChip(TSmartCardType type) {
  return InRange(type, TSmartCardType::SCT_SLE_4418, TSmartCardType::SCT_SLE_4442);
}
// A range would not do here: the ordinals are 14 and 16, and SCT_SLE_4432 lies between them.
bool HasPSCChip(TSmartCardType type) {
  return type == TSmartCardType::SCT_SLE_4428 || type == TSmartCardType::SCT_SLE_4442;
}
bool IsNordivChip(TSmartCardType type) {
  return InRange(type, TSmartCardType::SCT_MX_1K, TSmartCardType::SCT_MX_4K);
}
bool IsMifareChip(TSmartCardType type) {
  return InRange(type, TSmartCardType::SCT_CL_MIFARE_1K, TSmartCardType::SCT_CL_MIFARE_4K);
}

// An empty set has nothing in common with any set, itself included.
bool ChipTypeSetsIntersect(TSmartCardTypes a, TSmartCardTypes b) {
  return !(a * b).IsEmpty();
}

// Flag 10, for example, becomes bit 2 of byte 1, so alone it gives the bytes 00 04 00 00.
QByteArray ProtectionFlagsToText(const TProtectionFlags &flags) {
  QByteArray text(int(flags.size() / 8), '\0');
  for (size_t i = 0; i < flags.size(); ++i)
    if (flags[i])
      text[int(i / 8)] = char(uint8_t(text[int(i / 8)]) | (1u << (i % 8)));
  return text;
}

TProtectionFlags ProtectionFlagsFromText(const QByteArray &text) {
  TProtectionFlags flags{};
  // A text shorter than four bytes leaves the later flags at their initial false, and bytes after
  // the fourth are ignored.
  for (size_t i = 0; i < flags.size() && int(i / 8) < text.size(); ++i)
    flags[i] = (uint8_t(text[int(i / 8)]) >> (i % 8)) & 1u;
  return flags;
}
