/*
 * Emulates the memory chip by matching each APDU against the command table and answering from main
 * memory, protection bits, PSC and error counter held in the object. Reads need no PSC; updating
 * memory, setting protection and changing the PSC need an earlier successful verification. That
 * state lasts until a reset or a failed attempt, while the other fields survive a reset.
 */
#include "tools/virtualcard/VirtualSle4442Card.h"

#include <bit>

namespace virtualcard {

namespace {

constexpr qsizetype PscLength = 3;

// Testing the address first keeps the subtraction positive, and no sum of address and length is
// formed that could overflow. With size 256, address 250 allows 6 bytes but not 7; a length of 0
// is refused.
bool FitsIn(uint32_t address, qsizetype length, int size) {
  return length > 0 && address < static_cast<uint32_t>(size) &&
         length <= size - static_cast<qsizetype>(address);
}

} // namespace

// The first protection byte F0 has bits 0 to 3 cleared, which protects exactly the four header
// bytes written below.
VirtualSle4442Card::VirtualSle4442Card(const QByteArray &psc, const syncapi::StorageCommandTable &commands)
    : VirtualCard(commands), m_memory(MemorySize, '\xFF'), m_protection(QByteArray::fromHex("F0FFFFFF")),
      m_psc(psc) {
  SetMemory(0, QByteArray::fromHex("A2131091"));
}

QByteArray VirtualSle4442Card::Atr() const {
  return QByteArray::fromHex("3B04A2131091");
}

ResponseApdu VirtualSle4442Card::Process(const CommandApdu &apdu) {
  const syncapi::StorageCommandTable &commands = Commands();
  QByteArray data;
  if (syncapi::IsCommand(commands.SleReadMain, apdu)) {
    // A command that yields no address gets MemorySize instead, one past the last byte, so the
    // range check in the called method refuses it.
    const auto address = syncapi::CommandAddress(commands.SleReadMain, apdu, data);
    return apdu.Le < 0 ? Status(Sw::WrongLength) : ReadMain(address.value_or(MemorySize), apdu.Le);
  }
  if (syncapi::IsCommand(commands.SleUpdateMain, apdu)) {
    const auto address = syncapi::CommandAddress(commands.SleUpdateMain, apdu, data);
    return UpdateMain(address.value_or(MemorySize), data);
  }
  if (syncapi::IsCommand(commands.SleWriteProtection, apdu)) {
    const auto address = syncapi::CommandAddress(commands.SleWriteProtection, apdu, data);
    return WriteProtection(address.value_or(MemorySize), data);
  }
  if (syncapi::IsCommand(commands.SleReadProtection, apdu))
    return apdu.Le == m_protection.size() ? Answer(m_protection) : Status(Sw::WrongLength);
  if (syncapi::IsCommand(commands.SleReadErrorCounter, apdu))
    return apdu.Le == 1 ? Answer(QByteArray(1, static_cast<char>(m_errorCounter))) : Status(Sw::WrongLength);
  if (syncapi::IsCommand(commands.SleVerifyPsc, apdu))
    return VerifyPsc(apdu.Data);
  if (syncapi::IsCommand(commands.SleChangePsc, apdu))
    return ChangePsc(apdu.Data);
  return Unknown(apdu);
}

bool VirtualSle4442Card::IsProtected(int address) const {
  return address < ProtectableBytes &&
         !(static_cast<uint8_t>(m_protection.at(address / 8)) >> (address % 8) & 1);
}

ResponseApdu VirtualSle4442Card::ReadMain(uint32_t address, int length) const {
  if (!FitsIn(address, length, MemorySize))
    return Status(Sw::WrongAddress);
  return Answer(m_memory.mid(address, length));
}

ResponseApdu VirtualSle4442Card::UpdateMain(uint32_t address, const QByteArray &data) {
  if (!m_pscVerified)
    return Status(Sw::SecurityNotSatisfied);
  if (!FitsIn(address, data.size(), MemorySize))
    return Status(Sw::WrongAddress);
  // The chip would skip a protected byte silently; refuse the whole command instead.
  for (qsizetype i = 0; i < data.size(); ++i) {
    // The whole range is checked before anything is stored, so a refusal leaves memory unchanged.
    // Rewriting a protected byte with its present value is accepted.
    const int at = static_cast<int>(address + i);
    if (IsProtected(at) && m_memory.at(at) != data.at(i))
      return Status(Sw::ConditionsNotSatisfied);
  }
  SetMemory(static_cast<int>(address), data);
  return Status(Sw::Success);
}

ResponseApdu VirtualSle4442Card::WriteProtection(uint32_t address, const QByteArray &data) {
  if (!m_pscVerified)
    return Status(Sw::SecurityNotSatisfied);
  if (!FitsIn(address, data.size(), ProtectableBytes))
    return Status(Sw::WrongAddress);
  // Protection is granted only for a byte that matches its comparison data.
  if (m_memory.mid(address, data.size()) != data)
    return Status(Sw::WrongData);
  for (qsizetype i = 0; i < data.size(); ++i) {
    const int at = static_cast<int>(address + i);
    // Bits are only ever cleared here, so no command can lift a protection. Address 9 clears bit 1
    // of byte 1.
    m_protection[at / 8] = static_cast<char>(m_protection.at(at / 8) & ~(1 << (at % 8)));
  }
  return Status(Sw::Success);
}

ResponseApdu VirtualSle4442Card::VerifyPsc(const QByteArray &psc) {
  if (psc.size() != PscLength)
    return Status(Sw::WrongLength);
  if (m_errorCounter == 0)
    return Status(Sw::PscBlocked);
  // An attempt costs one counter bit before the comparison; success gives all back.
  m_errorCounter = static_cast<uint8_t>(m_errorCounter & ~std::bit_floor(m_errorCounter));
  // A wrong PSC also ends an earlier verification.
  m_pscVerified = psc == m_psc;
  if (m_pscVerified) {
    m_errorCounter = 0x07;
    return Status(Sw::Success);
  }
  // The low digit of the status carries the attempts left: after a first failure the counter goes
  // from 07 to 03, so two bits are reported.
  return Status(static_cast<uint16_t>(Sw::WrongPsc | std::popcount(m_errorCounter)));
}

ResponseApdu VirtualSle4442Card::ChangePsc(const QByteArray &data) {
  if (data.size() != 2 * PscLength)
    return Status(Sw::WrongLength);
  if (!m_pscVerified)
    return Status(Sw::SecurityNotSatisfied);
  // The data holds the old PSC followed by the new one. A wrong old PSC costs no attempt here, and
  // after a change the verified state stays.
  if (data.left(PscLength) != m_psc)
    return Status(Sw::VerificationFailed);
  m_psc = data.mid(PscLength);
  return Status(Sw::Success);
}

} // namespace virtualcard
