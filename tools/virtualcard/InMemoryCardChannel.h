#pragma once

// A card channel straight to an emulated card, without PC/SC: the card
// "in the reader" for tests of the synchronous-card operations.
#include "platform/syncapi/CardChannel.h"
#include "tools/virtualcard/VirtualCard.h"

#include <QList>

namespace virtualcard {

class InMemoryCardChannel : public syncapi::ICardChannel {
public:
  explicit InMemoryCardChannel(VirtualCard &card) : m_card(card) { m_card.Reset(); }

  // Every later transmission fails as PC/SC fails for a pulled card.
  void Remove() { m_removed = true; }
  // The command APDUs sent so far.
  const QList<QByteArray> &Sent() const { return m_sent; }

  uint32_t Transmit(const QByteArray &command, QByteArray &response) override;

private:
  VirtualCard &m_card;
  QList<QByteArray> m_sent;
  bool m_removed = false;
};

} // namespace virtualcard
