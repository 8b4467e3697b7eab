#pragma once

// Results of the synchronous-card operations: 0 for success, a PC/SC error code
// when the transmission itself failed, or one of these codes for a refusal by
// the card or an answer that does not fit the command.
#include <cstdint>

namespace syncapi::SyncStatus {

constexpr uint32_t Success = 0;
constexpr uint32_t InvalidParameter = 0x81300001;     // length, address or block outside the chip
constexpr uint32_t WrongPin = 0x81300002;             // PSC rejected, attempts are left
constexpr uint32_t PinLocked = 0x81300003;            // no PSC attempt left
constexpr uint32_t AuthenticationFailed = 0x81300004; // Mifare key or old PSC rejected
constexpr uint32_t AccessDenied = 0x81300005;         // no PSC presented, no key, access bits, protected byte
constexpr uint32_t NoAcknowledge = 0x81300006;        // the memory chip did not answer
constexpr uint32_t NotInitialised = 0x81300007;       // I2C transfer before SCardI2CInit
constexpr uint32_t GeneralError = 0x8130000A;         // any other answer
constexpr uint32_t UnsupportedCard =
    0x80100065; // the card does not know the command (SCARD_W_UNSUPPORTED_CARD)

} // namespace syncapi::SyncStatus
