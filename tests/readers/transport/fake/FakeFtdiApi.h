#pragma once

// A scripted FTDI driver: listed devices, bytes the device receives, modem
// lines, and status answers chosen by the test. It notes every call and
// whether a handle was used after it was closed.
#include "readers/transport/FtdiApi.h"

#include <QStringList>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>

namespace ftdifake {

class FakeFtdiApi : public ftdi::IFtdiApi {
public:
  // Test side.
  void SetDevices(std::vector<ftdi::TDeviceInfo> devices);
  // Bytes arriving from the device.
  void Receive(const QByteArray &data);
  void SetModem(uint32_t modemStatus);
  QByteArray Sent() const;
  QStringList Calls() const;
  int CallCount(const QString &name) const;
  bool UsedAfterClose() const;
  void SetResult(const QString &call, ftdi::FT_STATUS status);
  // Whether events arrived that no GetStatus has reported yet.
  bool EventsPending() const;
  // Answers what is written to a device (its index in the list): the answer
  // arrives as received bytes. Runs under the driver's lock.
  using TResponder = std::function<QByteArray(int Device, const QByteArray &Written)>;
  void SetResponder(TResponder responder);

  ftdi::FT_STATUS CreateDeviceInfoList(uint32_t &count) override;
  ftdi::FT_STATUS GetDeviceInfoList(std::vector<ftdi::TDeviceInfo> &list) override;
  ftdi::FT_STATUS Open(int index, ftdi::FT_HANDLE &handle) override;
  ftdi::FT_STATUS OpenEx(ftdi::TOpenBy by, const QByteArray &text, uint32_t location,
                         ftdi::FT_HANDLE &handle) override;
  ftdi::FT_STATUS Close(ftdi::FT_HANDLE handle) override;
  ftdi::FT_STATUS SetBaudRate(ftdi::FT_HANDLE handle, uint32_t baudrate) override;
  ftdi::FT_STATUS SetDataCharacteristics(ftdi::FT_HANDLE handle, uint8_t wordLength, uint8_t stopBits,
                                         uint8_t parity) override;
  ftdi::FT_STATUS SetFlowControl(ftdi::FT_HANDLE handle, uint16_t flowControl, uint8_t xon,
                                 uint8_t xoff) override;
  ftdi::FT_STATUS SetDtr(ftdi::FT_HANDLE handle, bool state) override;
  ftdi::FT_STATUS SetRts(ftdi::FT_HANDLE handle, bool state) override;
  ftdi::FT_STATUS Purge(ftdi::FT_HANDLE handle, uint32_t mask) override;
  ftdi::FT_STATUS GetQueueStatus(ftdi::FT_HANDLE handle, uint32_t &rxBytes) override;
  ftdi::FT_STATUS GetStatus(ftdi::FT_HANDLE handle, uint32_t &rxBytes, uint32_t &txBytes,
                            uint32_t &eventStatus) override;
  ftdi::FT_STATUS GetModemStatus(ftdi::FT_HANDLE handle, uint32_t &modemStatus) override;
  ftdi::FT_STATUS Read(ftdi::FT_HANDLE handle, QByteArray &data, uint32_t count) override;
  ftdi::FT_STATUS Write(ftdi::FT_HANDLE handle, const QByteArray &data, uint32_t &written) override;
  ftdi::FT_STATUS WaitForEvent(ftdi::FT_HANDLE handle, uint32_t mask, int timeoutMs,
                               bool &signalled) override;

private:
  // Notes the call; the scripted status, or FT_INVALID_HANDLE for a handle not open.
  ftdi::FT_STATUS Note(const QString &call, ftdi::FT_HANDLE handle, const QString &arguments = {});
  ftdi::FT_STATUS Opened(int index, ftdi::FT_HANDLE &handle);

  mutable std::mutex m_Mutex;
  std::condition_variable m_Changed;
  std::vector<ftdi::TDeviceInfo> m_Devices;
  std::map<QString, ftdi::FT_STATUS> m_Results;
  QStringList m_Calls;
  std::map<ftdi::FT_HANDLE, int> m_Open; // handle -> device index
  std::set<ftdi::FT_HANDLE> m_Closed;
  bool m_UsedAfterClose = false;
  ftdi::FT_HANDLE m_NextHandle = 0x100;
  QByteArray m_Received;
  QByteArray m_Sent;
  uint32_t m_Modem = 0;
  uint32_t m_Pending = 0;
  TResponder m_Responder;
};

} // namespace ftdifake
