#include "readers/uslb/USLBChannels.h"

TUSLBSerialChannel::TUSLBSerialChannel(TSerial &serial) : m_Serial(serial) {
  m_Serial.SetOnRxData([this](TObject *) {
    if (OnDataReceived)
      OnDataReceived();
  });
}

bool TUSLBSerialChannel::ReadChar(quint8 &value) {
  uint8_t byte = 0;
  if (m_Serial.ReadChar(byte) != 1)
    return false;
  value = byte;
  return true;
}

TUSLBD2XXChannel::TUSLBD2XXChannel(TD2XX &d2xx) : m_D2XX(d2xx) {
  m_D2XX.SetOnRxData([this](TObject *) {
    if (OnDataReceived)
      OnDataReceived();
  });
}

bool TUSLBD2XXChannel::ReadChar(quint8 &value) {
  uint8_t byte = 0;
  if (m_D2XX.ReadChar(byte) != 1)
    return false;
  value = byte;
  return true;
}
