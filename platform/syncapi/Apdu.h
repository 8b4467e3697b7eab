#pragma once

// Short ISO 7816-4 command and response APDUs: building and bounds-checked parsing.
#include <QByteArray>
#include <cstdint>
#include <optional>

namespace syncapi {

struct CommandApdu {
  uint8_t Cla = 0;
  uint8_t Ins = 0;
  uint8_t P1 = 0;
  uint8_t P2 = 0;
  QByteArray Data; // at most 255 bytes
  int Le = -1;     // expected answer length 1..256; -1 when none is expected

  QByteArray Encode() const;
  // Parses cases 1 to 4 of a short APDU; nothing for malformed bytes.
  static std::optional<CommandApdu> Decode(const QByteArray &bytes);
};

struct ResponseApdu {
  QByteArray Data;
  uint16_t Sw = 0;

  QByteArray Encode() const;
  // Needs at least the two status bytes.
  static std::optional<ResponseApdu> Decode(const QByteArray &bytes);
};

// Status words used by the storage-card commands.
namespace Sw {
constexpr uint16_t Success = 0x9000;
constexpr uint16_t VerificationFailed = 0x6300; // Mifare key or old PSC rejected
constexpr uint16_t WrongPsc = 0x63C0;           // low nibble: attempts left
constexpr uint16_t NoAcknowledge = 0x6400;      // the memory chip did not answer
constexpr uint16_t WrongLength = 0x6700;
constexpr uint16_t SecurityNotSatisfied = 0x6982; // no PSC presented, no key authenticated, access bits
constexpr uint16_t PscBlocked = 0x6983;
constexpr uint16_t ConditionsNotSatisfied = 0x6985; // protected byte, no addressing selected
constexpr uint16_t WrongData = 0x6A80;
constexpr uint16_t FunctionNotSupported = 0x6A81;
constexpr uint16_t WrongAddress = 0x6B00;
constexpr uint16_t InsNotSupported = 0x6D00;
constexpr uint16_t ClaNotSupported = 0x6E00;
} // namespace Sw

} // namespace syncapi
