/*
 * Decodes a raw APDU, lets the derived card's Process answer it and encodes the result.
 */
#include "tools/virtualcard/VirtualCard.h"

namespace virtualcard {

QByteArray VirtualCard::Transmit(const QByteArray &command) {
  const auto apdu = CommandApdu::Decode(command);
  return (apdu ? Process(*apdu) : Status(Sw::WrongLength)).Encode();
}

// ReadBlock's class byte serves as the reference for a known class.
ResponseApdu VirtualCard::Unknown(const CommandApdu &apdu) const {
  return Status(apdu.Cla == m_commands.ReadBlock.Cla ? Sw::InsNotSupported : Sw::ClaNotSupported);
}

} // namespace virtualcard
