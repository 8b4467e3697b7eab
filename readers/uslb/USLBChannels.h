/*
 * Each class hands the protocol's calls straight to a transport it holds by reference, so open
 * state, buffers and log stay with the transport. The transport must outlive its channel. Its
 * constructor also hooks the transport's event to the channel object, so the channel must exist
 * for as long as that event can fire.
 */
#pragma once

// The terminal protocol's byte channel over the two transports: a serial line
// (TSerial) and an FTDI device (TD2XX). The transports' received-data events
// become the channel's.
#include "readers/transport/D2XX.h"
#include "readers/transport/Serial3.h"
#include "readers/uslb/USLBChannel.h"

class TUSLBSerialChannel final : public IUSLBChannel {
public:
  explicit TUSLBSerialChannel(TSerial &serial);

  bool IsOpen() override { return m_Serial.GetActive(); }
  void SetOpen(bool value) override { m_Serial.SetActive(value); }
  int RxWaiting() override { return m_Serial.RxWaiting(); }
  int TxWaiting() override { return m_Serial.TxWaiting(); }
  void WaitForRx(int Milliseconds) override { m_Serial.WaitForRx(Milliseconds); }
  bool ReadChar(quint8 &value) override;
  void Write(const QByteArray &bytes) override { m_Serial.WriteString(bytes); }
  void LogError(int code, const QString &message, const QString &context) override {
    m_Serial.LogError(code, message, context);
  }

private:
  TSerial &m_Serial;
};

// Has no WaitForRx of its own: the inherited one sleeps the whole time, and a byte arriving
// meanwhile is noticed afterwards.
class TUSLBD2XXChannel final : public IUSLBChannel {
public:
  explicit TUSLBD2XXChannel(TD2XX &d2xx);

  bool IsOpen() override { return m_D2XX.GetActive(); }
  void SetOpen(bool value) override { m_D2XX.SetActive(value); }
  int RxWaiting() override { return m_D2XX.RxWaiting(); }
  int TxWaiting() override { return m_D2XX.TxWaiting(); }
  bool ReadChar(quint8 &value) override;
  void Write(const QByteArray &bytes) override { m_D2XX.Write(bytes); }
  void LogError(int code, const QString &message, const QString &context) override {
    m_D2XX.LogError(uint32_t(code), message, context);
  }

private:
  TD2XX &m_D2XX;
};
