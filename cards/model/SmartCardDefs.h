#pragma once

// Chip types of the cards: memory size, page size, address length, display
// names, the chip families, sets of chip types and the 32 protection flags of
// SLE chips.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <initializer_list>

// The ordinal is stored as one byte in card streams; the order is fixed.
enum class TSmartCardType : uint8_t {
  SCT_UNKNOWN,
  SCT_I2C_1K,
  SCT_I2C_2K,
  SCT_I2C_4K,
  SCT_I2C_8K,
  SCT_I2C_16K,
  SCT_I2CX_32K,
  SCT_I2CX_64K,
  SCT_I2CX_128K,
  SCT_I2CX_256K,
  SCT_I2CX_512K,
  SCT_I2CX_1024K,
  SCT_SLE_4404,
  SCT_SLE_4418,
  SCT_SLE_4428,
  SCT_SLE_4432,
  SCT_SLE_4442,
  SCT_MX_1K,
  SCT_MX_4K,
  SCT_CL_MIFARE_1K,
  SCT_CL_MIFARE_4K,
};

inline constexpr int SmartCardTypeCount = 21;

constexpr int Ord(TSmartCardType type) {
  return static_cast<int>(type);
}

// The chip type of a stored ordinal; ERangeError beyond SCT_CL_MIFARE_4K.
TSmartCardType SmartCardTypeFromOrdinal(int ordinal);

uint32_t ChipMemorySize(TSmartCardType type);
uint16_t ChipPageSize(TSmartCardType type);
uint8_t ChipAddressLength(TSmartCardType type);
QString ChipTypeName(TSmartCardType type);

// Chip families (ranges of the ordinal).
bool IsSmallI2CChip(TSmartCardType type);          // SCT_I2C_1K .. SCT_I2C_16K
bool IsLargeI2CChip(TSmartCardType type);          // SCT_I2CX_32K .. SCT_I2CX_1024K
bool HasSLEHeaderChip(TSmartCardType type);        // SCT_SLE_4404 .. SCT_SLE_4442
bool HasProtectionMemoryChip(TSmartCardType type); // SCT_SLE_4418 .. SCT_SLE_4442
bool HasPSCChip(TSmartCardType type);              // SCT_SLE_4428, SCT_SLE_4442
bool IsNordivChip(TSmartCardType type);            // SCT_MX_1K, SCT_MX_4K
bool IsMifareChip(TSmartCardType type);            // SCT_CL_MIFARE_1K, SCT_CL_MIFARE_4K

// A set of chip types.
class TSmartCardTypes {
public:
  constexpr TSmartCardTypes() = default;
  constexpr TSmartCardTypes(std::initializer_list<TSmartCardType> types) {
    for (TSmartCardType type : types)
      m_Bits |= Bit(type);
  }
  // Every chip type from first to last, both included.
  static constexpr TSmartCardTypes Range(TSmartCardType first, TSmartCardType last) {
    TSmartCardTypes result;
    for (int i = Ord(first); i <= Ord(last); ++i)
      result.m_Bits |= uint32_t(1) << i;
    return result;
  }

  constexpr bool Contains(TSmartCardType type) const { return (m_Bits & Bit(type)) != 0; }
  constexpr bool IsEmpty() const { return m_Bits == 0; }
  constexpr TSmartCardTypes &Include(TSmartCardType type) {
    m_Bits |= Bit(type);
    return *this;
  }
  constexpr TSmartCardTypes &Exclude(TSmartCardType type) {
    m_Bits &= ~Bit(type);
    return *this;
  }
  constexpr TSmartCardTypes operator+(TSmartCardTypes other) const { return FromBits(m_Bits | other.m_Bits); }
  constexpr TSmartCardTypes operator-(TSmartCardTypes other) const {
    return FromBits(m_Bits & ~other.m_Bits);
  }
  constexpr TSmartCardTypes operator*(TSmartCardTypes other) const { return FromBits(m_Bits & other.m_Bits); }
  constexpr bool operator==(const TSmartCardTypes &) const = default;

private:
  static constexpr uint32_t Bit(TSmartCardType type) { return uint32_t(1) << Ord(type); }
  static constexpr TSmartCardTypes FromBits(uint32_t bits) {
    TSmartCardTypes result;
    result.m_Bits = bits;
    return result;
  }
  uint32_t m_Bits = 0;
};

// True when the two sets have a chip type in common.
bool ChipTypeSetsIntersect(TSmartCardTypes a, TSmartCardTypes b);

// The 32 write-protection flags of an SLE chip; flag i protects chip byte i.
using TProtectionFlags = std::array<bool, 32>;

// Flag i is bit (i mod 8) of byte (i div 8), least significant bit first.
QByteArray ProtectionFlagsToText(const TProtectionFlags &flags);
// Flags beyond the end of the text are cleared.
TProtectionFlags ProtectionFlagsFromText(const QByteArray &text);
