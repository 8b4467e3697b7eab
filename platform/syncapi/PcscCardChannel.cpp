/*
 * Sends a command APDU through SCardTransmit and copies the answer, status bytes included, into
 * the response, which stays empty on failure.
 */
#include "platform/syncapi/PcscCardChannel.h"

namespace syncapi {

uint32_t PcscCardChannel::Transmit(const QByteArray &command, QByteArray &response) {
  response.clear();
  // The protocol header must match the protocol the card was connected with; anything but T=1 is
  // sent as T=0.
  const SCARD_IO_REQUEST *pci = m_protocol == SCARD_PROTOCOL_T1 ? SCARD_PCI_T1 : SCARD_PCI_T0;
  unsigned char buffer[MAX_BUFFER_SIZE];
  DWORD length = sizeof buffer;
  const LONG result = SCardTransmit(m_card, pci, reinterpret_cast<const unsigned char *>(command.constData()),
                                    static_cast<DWORD>(command.size()), nullptr, buffer, &length);
  if (result != SCARD_S_SUCCESS)
    return static_cast<uint32_t>(result);
  if (length > sizeof buffer)
    return static_cast<uint32_t>(SCARD_E_INSUFFICIENT_BUFFER);
  response = QByteArray(reinterpret_cast<const char *>(buffer), static_cast<qsizetype>(length));
  return 0;
}

} // namespace syncapi
