#pragma once

// The byte channel under the terminal protocol: a serial line or an FTDI device.
// Received bytes are buffered by the channel; OnDataReceived fires on the main
// thread when new bytes have arrived.
#include "library/core/QXTiming.h"

#include <QByteArray>
#include <QString>

#include <functional>

class IUSLBChannel {
public:
  virtual ~IUSLBChannel() = default;

  virtual bool IsOpen() = 0;
  virtual void SetOpen(bool value) = 0;
  // Bytes received and not yet read.
  virtual int RxWaiting() = 0;
  // Bytes written and not yet sent.
  virtual int TxWaiting() = 0;
  // Waits at most Milliseconds for a byte to arrive (a channel that cannot
  // wait for one sleeps them out).
  virtual void WaitForRx(int Milliseconds) { Clock().Sleep(uint64_t(Milliseconds)); }
  // Takes the next received byte; false when none is waiting.
  virtual bool ReadChar(quint8 &value) = 0;
  virtual void Write(const QByteArray &bytes) = 0;
  // The channel's error log.
  virtual void LogError(int code, const QString &message, const QString &context) = 0;

  std::function<void()> OnDataReceived;
};
