/*
 * Passes command APDUs to an emulated card and logs them; after removal it returns an error and
 * logs nothing.
 */
#include "tools/virtualcard/InMemoryCardChannel.h"

#include <winscard.h>

namespace virtualcard {

uint32_t InMemoryCardChannel::Transmit(const QByteArray &command, QByteArray &response) {
  response.clear();
  if (m_removed)
    return static_cast<uint32_t>(SCARD_W_REMOVED_CARD);
  m_sent.append(command);
  response = m_card.Transmit(command);
  return 0;
}

} // namespace virtualcard
