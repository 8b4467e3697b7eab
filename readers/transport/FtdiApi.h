#pragma once

// The FTDI device calls the D2XX component makes, behind an interface:
// libftdi1 in the program, a scripted device in tests. The calls keep the
// driver's names and status codes (0 is success). The driver has no event
// notification on Linux: WaitForEvent waits for received bytes or a change of
// the modem lines itself. Every call may come from any thread.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace ftdi {

using FT_HANDLE = uintptr_t;
using FT_STATUS = uint32_t;

inline constexpr FT_STATUS FT_OK = 0;
inline constexpr FT_STATUS FT_INVALID_HANDLE = 1;
inline constexpr FT_STATUS FT_DEVICE_NOT_FOUND = 2;
inline constexpr FT_STATUS FT_DEVICE_NOT_OPENED = 3;
inline constexpr FT_STATUS FT_IO_ERROR = 4;
inline constexpr FT_STATUS FT_INVALID_PARAMETER = 6;
// The driver library or one of its functions is missing.
inline constexpr FT_STATUS FT_DRIVER_MISSING = 17;

// FT_Purge
inline constexpr uint32_t FT_PURGE_RX = 1;
inline constexpr uint32_t FT_PURGE_TX = 2;
// Event status and notification mask
inline constexpr uint32_t FT_EVENT_RXCHAR = 1;
inline constexpr uint32_t FT_EVENT_MODEM_STATUS = 2;

enum class TOpenBy { SerialNumber, Description, Location };

// One node of the device list.
struct TDeviceInfo {
  uint32_t Flags = 0;
  uint32_t Type = 0;
  uint32_t ID = 0; // vendor in the high word, product in the low word
  uint32_t LocId = 0;
  QByteArray SerialNumber; // at most 16 characters
  QByteArray Description;  // at most 64 characters
  uint32_t Handle = 0;
  friend bool operator==(const TDeviceInfo &, const TDeviceInfo &) = default;
};

class IFtdiApi {
public:
  virtual ~IFtdiApi() = default;
  virtual FT_STATUS CreateDeviceInfoList(uint32_t &count) = 0;
  virtual FT_STATUS GetDeviceInfoList(std::vector<TDeviceInfo> &list) = 0;
  virtual FT_STATUS Open(int index, FT_HANDLE &handle) = 0;
  // By serial number or description (`text`), or by location.
  virtual FT_STATUS OpenEx(TOpenBy by, const QByteArray &text, uint32_t location, FT_HANDLE &handle) = 0;
  virtual FT_STATUS Close(FT_HANDLE handle) = 0;
  virtual FT_STATUS SetBaudRate(FT_HANDLE handle, uint32_t baudrate) = 0;
  virtual FT_STATUS SetDataCharacteristics(FT_HANDLE handle, uint8_t wordLength, uint8_t stopBits,
                                           uint8_t parity) = 0;
  virtual FT_STATUS SetFlowControl(FT_HANDLE handle, uint16_t flowControl, uint8_t xon, uint8_t xoff) = 0;
  virtual FT_STATUS SetDtr(FT_HANDLE handle, bool state) = 0;
  virtual FT_STATUS SetRts(FT_HANDLE handle, bool state) = 0;
  virtual FT_STATUS Purge(FT_HANDLE handle, uint32_t mask) = 0;
  virtual FT_STATUS GetQueueStatus(FT_HANDLE handle, uint32_t &rxBytes) = 0;
  virtual FT_STATUS GetStatus(FT_HANDLE handle, uint32_t &rxBytes, uint32_t &txBytes,
                              uint32_t &eventStatus) = 0;
  // The modem status byte: CTS, DSR, RI and DCD in bits 4 to 7.
  virtual FT_STATUS GetModemStatus(FT_HANDLE handle, uint32_t &modemStatus) = 0;
  virtual FT_STATUS Read(FT_HANDLE handle, QByteArray &data, uint32_t count) = 0;
  virtual FT_STATUS Write(FT_HANDLE handle, const QByteArray &data, uint32_t &written) = 0;
  // Waits at most timeoutMs for an event of `mask`; FT_OK with signalled set
  // when one came.
  virtual FT_STATUS WaitForEvent(FT_HANDLE handle, uint32_t mask, int timeoutMs, bool &signalled) = 0;
  // Why a call answered FT_DRIVER_MISSING, in the operator's words, when the
  // driver library itself could not be loaded; else empty.
  virtual QString DriverError() { return QString(); }
};

// The process-wide libftdi1 binding; libftdi1 is loaded when the device list
// is first asked for.
std::shared_ptr<IFtdiApi> DefaultFtdiApi();
// A libftdi1 binding that loads the library file `fileName` instead.
std::shared_ptr<IFtdiApi> LibFtdiApiFrom(const char *fileName);

} // namespace ftdi
