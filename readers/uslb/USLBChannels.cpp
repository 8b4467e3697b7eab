/*
 * Connects both transports to the channel interface: each constructor hooks the transport's
 * received-data event, and both single-byte reads share one template.
 */
#include "readers/uslb/USLBChannels.h"

namespace {

// The transport's received-data event becomes the channel's.
template <class Transport> void ForwardRxData(Transport &transport, IUSLBChannel &channel) {
  transport.SetOnRxData([&channel](TObject *) {
    // OnDataReceived is tested at each event, so a handler may be set after construction or left
    // empty.
    if (channel.OnDataReceived)
      channel.OnDataReceived();
  });
}

template <class Transport> bool ReadOne(Transport &transport, quint8 &value) {
  uint8_t byte = 0;
  // A count other than 1 leaves value untouched.
  if (transport.ReadChar(byte) != 1)
    return false;
  value = byte;
  return true;
}

} // namespace

TUSLBSerialChannel::TUSLBSerialChannel(TSerial &serial) : m_Serial(serial) {
  ForwardRxData(m_Serial, *this);
}

bool TUSLBSerialChannel::ReadChar(quint8 &value) {
  return ReadOne(m_Serial, value);
}

TUSLBD2XXChannel::TUSLBD2XXChannel(TD2XX &d2xx) : m_D2XX(d2xx) {
  ForwardRxData(m_D2XX, *this);
}

bool TUSLBD2XXChannel::ReadChar(quint8 &value) {
  return ReadOne(m_D2XX, value);
}
