/*
 * Answers the select, read and write commands of an I2C memory card. A select stores the address
 * length, and CheckTransfer tests it before a read or write touches the memory, so a select must
 * come first and again after each Reset. The card type supplies the memory size and page size by
 * which addresses wrap.
 */
#include "tools/virtualcard/VirtualI2CCard.h"

#include <stdexcept>

namespace virtualcard {

namespace {

// Runs in the constructor's initialiser list, so an unknown code throws before the memory is
// sized.
const syncapi::I2CCardType &TypeOf(uint8_t cardCode) {
  const syncapi::I2CCardType *type = syncapi::FindI2CCardType(cardCode);
  if (!type)
    throw std::invalid_argument("unknown I2C card code");
  return *type;
}

// One address byte plus three block bits in the device address, or two address
// bytes plus one block bit.
uint32_t AddressLimit(uint8_t addressLength) {
  // 8 + 3 bits reach 0x7FF, 16 + 1 bits reach 0x1FFFF.
  return addressLength == 1 ? 0x800 : 0x20000;
}

} // namespace

VirtualI2CCard::VirtualI2CCard(uint8_t cardCode, const syncapi::StorageCommandTable &commands)
    : VirtualCard(commands), m_type(TypeOf(cardCode)),
      m_memory(static_cast<qsizetype>(m_type.MemorySize), '\xFF') {}

// Callers may dereference the address only after Success, which implies that it has a value.
uint16_t VirtualI2CCard::CheckTransfer(const std::optional<uint32_t> &address) const {
  if (m_addressLength == 0)
    return Sw::ConditionsNotSatisfied;
  if (m_addressLength != m_type.AddressLength)
    return Sw::NoAcknowledge;
  if (!address || *address >= AddressLimit(m_addressLength))
    return Sw::WrongAddress;
  return Sw::Success;
}

ResponseApdu VirtualI2CCard::Process(const CommandApdu &apdu) {
  const syncapi::StorageCommandTable &commands = Commands();
  const uint32_t size = m_type.MemorySize;
  QByteArray data;
  if (syncapi::IsCommand(commands.I2CSelect, apdu)) {
    if (apdu.Data.size() != 1 || (apdu.Data.at(0) != 1 && apdu.Data.at(0) != 2))
      return Status(Sw::WrongData);
    m_addressLength = static_cast<uint8_t>(apdu.Data.at(0));
    return Status(Sw::Success);
  }
  if (syncapi::IsCommand(commands.I2CRead, apdu)) {
    const auto address = syncapi::CommandAddress(commands.I2CRead, apdu, data);
    if (const uint16_t sw = CheckTransfer(address); sw != Sw::Success)
      return Status(sw);
    if (apdu.Le < 0 || !data.isEmpty())
      return Status(Sw::WrongLength);
    QByteArray answer;
    // With 256 bytes of memory, a read of 4 from 0x1FE returns bytes FE, FF, 00 and 01.
    for (int i = 0; i < apdu.Le; ++i) // a sequential read rolls over at the end of the memory
      answer.append(m_memory.at((*address + i) % size));
    return Answer(answer);
  }
  if (syncapi::IsCommand(commands.I2CWrite, apdu)) {
    const auto address = syncapi::CommandAddress(commands.I2CWrite, apdu, data);
    if (const uint16_t sw = CheckTransfer(address); sw != Sw::Success)
      return Status(sw);
    if (data.isEmpty())
      return Status(Sw::WrongLength);
    const uint32_t start = *address % size;
    const uint32_t page = start - start % m_type.PageSize;
    // With a page of 8 and start 14, the page begins at 8 and four bytes land at 14, 15, 8 and 9.
    // Data longer than a page overwrites its own first bytes.
    for (qsizetype i = 0; i < data.size(); ++i) // the page counter rolls over within its page
      m_memory[page + (start - page + i) % m_type.PageSize] = data.at(i);
    return Status(Sw::Success);
  }
  return Unknown(apdu);
}

} // namespace virtualcard
