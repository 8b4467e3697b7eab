#pragma once

// A card channel over a card connected through pcsc-lite.
#include "platform/syncapi/CardChannel.h"

#include <winscard.h>

namespace syncapi {

class PcscCardChannel : public ICardChannel {
public:
  // card: a handle from SCardConnect; protocol: the active protocol it reported.
  PcscCardChannel(SCARDHANDLE card, DWORD protocol) : m_card(card), m_protocol(protocol) {}

  uint32_t Transmit(const QByteArray &command, QByteArray &response) override;

private:
  SCARDHANDLE m_card;
  DWORD m_protocol;
};

} // namespace syncapi
