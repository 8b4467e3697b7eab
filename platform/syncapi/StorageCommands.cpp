/*
 * Holds the default command table and the I2C geometry table, with the functions that apply them.
 * BuildCommand and CommandAddress are the two directions of one rule: the first places an address
 * in an APDU, the second takes it out again. StatusFromWord and FindI2CCardType are linear
 * searches over their tables. Both tables are compile-time constants, so references and pointers
 * into them stay valid for the whole run.
 */
#include "platform/syncapi/StorageCommands.h"

#include "platform/syncapi/SyncStatus.h"

#include <algorithm>

namespace syncapi {

namespace {

// The first matching status rule wins, so the exact 63C0 must stand before its masked form. 63C2 &
// FFF0 gives 63C0 and means WrongPin, while 63C0 itself stops at the earlier rule and means
// PinLocked. I2CWrite moves 252 bytes because its 3 address bytes share the 255 bytes of a short
// APDU's data field.
constexpr StorageCommandTable Commands{
    .GetUid = {0xFF, 0xCA, 0x00, 0x00, AddressField::None, 256},
    .LoadKey = {0xFF, 0x82, 0x00, 0x00, AddressField::None, 6},
    .Authenticate = {0xFF, 0x86, 0x00, 0x00, AddressField::None, 5},
    .ReadBlock = {0xFF, 0xB0, 0x00, 0x00, AddressField::P1P2, 16},
    .UpdateBlock = {0xFF, 0xD6, 0x00, 0x00, AddressField::P1P2, 16},
    .ValueOperation = {0xFF, 0xD7, 0x00, 0x00, AddressField::P1P2, 5},
    .SleReadMain = {0xFF, 0xB0, 0x00, 0x00, AddressField::P1P2, 256},
    .SleReadProtection = {0xFF, 0xB2, 0x00, 0x00, AddressField::None, 4},
    .SleReadErrorCounter = {0xFF, 0xB1, 0x00, 0x00, AddressField::None, 1},
    .SleUpdateMain = {0xFF, 0xD6, 0x00, 0x00, AddressField::P1P2, 255},
    .SleWriteProtection = {0xFF, 0xD1, 0x00, 0x00, AddressField::P1P2, 32},
    .SleVerifyPsc = {0xFF, 0x20, 0x00, 0x00, AddressField::None, 3},
    .SleChangePsc = {0xFF, 0x24, 0x00, 0x00, AddressField::None, 6},
    .I2CSelect = {0xFF, 0xA4, 0x00, 0x00, AddressField::None, 1},
    .I2CRead = {0xFF, 0xB0, 0x00, 0x00, AddressField::Data3, 256},
    .I2CWrite = {0xFF, 0xD6, 0x00, 0x00, AddressField::Data3, 252},
    .StatusWords = {{
        {Sw::Success, 0xFFFF, SyncStatus::Success},
        {Sw::WrongPsc, 0xFFFF, SyncStatus::PinLocked}, // the last attempt failed
        {Sw::WrongPsc, 0xFFF0, SyncStatus::WrongPin},
        {Sw::VerificationFailed, 0xFFFF, SyncStatus::AuthenticationFailed},
        {Sw::PscBlocked, 0xFFFF, SyncStatus::PinLocked},
        {Sw::SecurityNotSatisfied, 0xFFFF, SyncStatus::AccessDenied},
        {Sw::ConditionsNotSatisfied, 0xFFFF, SyncStatus::AccessDenied},
        {Sw::NoAcknowledge, 0xFFFF, SyncStatus::NoAcknowledge},
        {Sw::WrongAddress, 0xFFFF, SyncStatus::InvalidParameter},
        {Sw::WrongLength, 0xFFFF, SyncStatus::InvalidParameter},
        {Sw::WrongData, 0xFFFF, SyncStatus::InvalidParameter},
        {Sw::FunctionNotSupported, 0xFFFF, SyncStatus::UnsupportedCard},
        {Sw::InsNotSupported, 0xFFFF, SyncStatus::UnsupportedCard},
        {Sw::ClaNotSupported, 0xFFFF, SyncStatus::UnsupportedCard},
    }},
};

// Each row gives card code, memory size in bytes, page size in bytes and address length in bytes.
// Every page size divides its memory size, so the last page is a full one.
constexpr std::array<I2CCardType, 11> I2CTypes{{
    {13, 128, 8, 1},
    {14, 256, 8, 1},
    {15, 512, 16, 1},
    {16, 1024, 16, 1},
    {17, 2048, 16, 1},
    {19, 4096, 32, 2},
    {20, 8192, 32, 2},
    {21, 16384, 64, 2},
    {22, 32768, 64, 2},
    {25, 65536, 128, 2},
    {26, 131072, 256, 2},
}};

} // namespace

const StorageCommandTable &DefaultStorageCommands() {
  return Commands;
}

// Starts from the template's header and lets the address override it where the template says so.
// With None the address is ignored, and the caller may still set P1 and P2 on the result.
CommandApdu BuildCommand(const CommandTemplate &command, uint32_t address, const QByteArray &data, int le) {
  CommandApdu apdu{command.Cla, command.Ins, command.P1, command.P2, data, le};
  switch (command.Address) {
  case AddressField::None:
    break;
  case AddressField::P1P2:
    // The casts keep the low 16 bits: address 0x0123 becomes P1 01 and P2 23. Callers must check
    // the range beforehand, since higher bits are dropped silently.
    apdu.P1 = static_cast<uint8_t>(address >> 8);
    apdu.P2 = static_cast<uint8_t>(address);
    break;
  case AddressField::Data3: {
    // Address 0x012345 goes in front of the data as 01 23 45, so Lc grows by 3.
    QByteArray prefix;
    prefix.append(static_cast<char>(address >> 16));
    prefix.append(static_cast<char>(address >> 8));
    prefix.append(static_cast<char>(address));
    apdu.Data.prepend(prefix);
    break;
  }
  }
  return apdu;
}

// P1 and P2 are not compared. ReadBlock, SleReadMain and I2CRead share FF B0, so a match alone
// does not tell them apart; the caller has to know which kind of card it is dealing with.
bool IsCommand(const CommandTemplate &command, const CommandApdu &apdu) {
  return apdu.Cla == command.Cla && apdu.Ins == command.Ins;
}

// Undoes BuildCommand. Commands without an address yield 0 and their whole data as payload. A
// Data3 command with fewer than 3 data bytes yields nothing and leaves payload untouched.
std::optional<uint32_t> CommandAddress(const CommandTemplate &command, const CommandApdu &apdu,
                                       QByteArray &payload) {
  switch (command.Address) {
  case AddressField::None:
    payload = apdu.Data;
    return 0;
  case AddressField::P1P2:
    payload = apdu.Data;
    return static_cast<uint32_t>(apdu.P1) << 8 | apdu.P2;
  case AddressField::Data3:
    if (apdu.Data.size() < 3)
      return std::nullopt;
    payload = apdu.Data.mid(3);
    return static_cast<uint32_t>(static_cast<uint8_t>(apdu.Data.at(0))) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(apdu.Data.at(1))) << 8 |
           static_cast<uint8_t>(apdu.Data.at(2));
  }
  return std::nullopt;
}

// Compares the masked word with each rule in table order and takes the first hit, so a narrow rule
// has to precede a wider one that also covers it.
uint32_t StatusFromWord(const StorageCommandTable &table, uint16_t sw) {
  const auto rule = std::find_if(table.StatusWords.begin(), table.StatusWords.end(),
                                 [sw](const StatusWordRule &r) { return (sw & r.Mask) == r.Value; });
  return rule == table.StatusWords.end() ? SyncStatus::GeneralError : rule->Status;
}

const std::array<I2CCardType, 11> &I2CCardTypes() {
  return I2CTypes;
}

const I2CCardType *FindI2CCardType(uint8_t code) {
  const auto type =
      std::find_if(I2CTypes.begin(), I2CTypes.end(), [code](const I2CCardType &t) { return t.Code == code; });
  return type == I2CTypes.end() ? nullptr : &*type;
}

} // namespace syncapi
