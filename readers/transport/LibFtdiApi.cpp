// The FTDI calls over libftdi1. libftdi has no receive queue of its own that
// can be asked for its length: each open device keeps the bytes fetched from
// the chip in a buffer of ours. A device is used under its own lock.
#include "readers/transport/FtdiApi.h"

#include <libftdi1/ftdi.h>
#include <libusb.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace ftdi {

namespace {

// The products listed: the converters libftdi knows by default and the card terminal.
constexpr int VendorFtdi = 0x0403;
constexpr int ProductTerminal = 0xC9C8;
// A read of the chip waits at most this long.
constexpr int UsbReadTimeoutMs = 10;

struct TDevice {
  std::mutex Mutex;
  ftdi_context *Context = nullptr;
  QByteArray Received;
  int Modem = -1;       // the modem lines last seen
  uint32_t Pending = 0; // events not yet reported by GetStatus
};

class LibFtdiApi final : public IFtdiApi {
public:
  ~LibFtdiApi() override {
    for (auto &[handle, device] : m_Devices)
      CloseDevice(*device);
    ReleaseList();
    if (m_ListContext)
      ftdi_free(m_ListContext);
  }

  FT_STATUS CreateDeviceInfoList(uint32_t &count) override {
    std::lock_guard lock(m_ListMutex);
    ReleaseList();
    if (!m_ListContext)
      m_ListContext = ftdi_new();
    ftdi_context *context = m_ListContext;
    if (!context)
      return FT_DRIVER_MISSING;
    for (const int product : {0, ProductTerminal}) {
      ftdi_device_list *list = nullptr;
      if (ftdi_usb_find_all(context, &list, product ? VendorFtdi : 0, product) < 0)
        continue;
      for (ftdi_device_list *node = list; node; node = node->next) {
        libusb_device_descriptor descriptor{};
        libusb_get_device_descriptor(node->dev, &descriptor);
        char description[65] = {}, serial[17] = {};
        ftdi_usb_get_strings(context, node->dev, nullptr, 0, description, sizeof description, serial,
                             sizeof serial);
        TDeviceInfo info;
        info.Type = 5;
        info.ID = uint32_t(descriptor.idVendor) << 16 | descriptor.idProduct;
        info.LocId = uint32_t(libusb_get_bus_number(node->dev)) << 4 | libusb_get_port_number(node->dev);
        info.SerialNumber = QByteArray(serial);
        info.Description = QByteArray(description);
        m_List.push_back({info, libusb_ref_device(node->dev)});
      }
      ftdi_list_free(&list);
    }
    count = static_cast<uint32_t>(m_List.size());
    return FT_OK;
  }

  FT_STATUS GetDeviceInfoList(std::vector<TDeviceInfo> &list) override {
    std::lock_guard lock(m_ListMutex);
    list.clear();
    for (const auto &entry : m_List)
      list.push_back(entry.Info);
    return FT_OK;
  }

  FT_STATUS Open(int index, FT_HANDLE &handle) override {
    std::lock_guard lock(m_ListMutex);
    if (index < 0 || index >= static_cast<int>(m_List.size()))
      return FT_DEVICE_NOT_FOUND;
    return OpenDevice(m_List[index].Device, handle);
  }

  FT_STATUS OpenEx(TOpenBy by, const QByteArray &text, uint32_t location, FT_HANDLE &handle) override {
    std::lock_guard lock(m_ListMutex);
    for (const auto &entry : m_List)
      if ((by == TOpenBy::SerialNumber && entry.Info.SerialNumber == text) ||
          (by == TOpenBy::Description && entry.Info.Description == text) ||
          (by == TOpenBy::Location && entry.Info.LocId == location))
        return OpenDevice(entry.Device, handle);
    return FT_DEVICE_NOT_FOUND;
  }

  FT_STATUS Close(FT_HANDLE handle) override {
    std::shared_ptr<TDevice> device;
    {
      std::lock_guard lock(m_ListMutex);
      const auto found = m_Devices.find(handle);
      if (found == m_Devices.end())
        return FT_INVALID_HANDLE;
      device = std::move(found->second);
      m_Devices.erase(found);
    }
    CloseDevice(*device);
    return FT_OK;
  }

  FT_STATUS SetBaudRate(FT_HANDLE handle, uint32_t baudrate) override {
    return With(handle, [&](TDevice &d) { return ftdi_set_baudrate(d.Context, static_cast<int>(baudrate)); });
  }
  FT_STATUS SetDataCharacteristics(FT_HANDLE handle, uint8_t wordLength, uint8_t stopBits,
                                   uint8_t parity) override {
    return With(handle, [&](TDevice &d) {
      return ftdi_set_line_property(d.Context, static_cast<ftdi_bits_type>(wordLength),
                                    static_cast<ftdi_stopbits_type>(stopBits),
                                    static_cast<ftdi_parity_type>(parity));
    });
  }
  FT_STATUS SetFlowControl(FT_HANDLE handle, uint16_t flowControl, uint8_t xon, uint8_t xoff) override {
    return With(handle, [&](TDevice &d) {
      return flowControl == SIO_XON_XOFF_HS ? ftdi_setflowctrl_xonxoff(d.Context, xon, xoff)
                                            : ftdi_setflowctrl(d.Context, flowControl);
    });
  }
  FT_STATUS SetDtr(FT_HANDLE handle, bool state) override {
    return With(handle, [&](TDevice &d) { return ftdi_setdtr(d.Context, state ? 1 : 0); });
  }
  FT_STATUS SetRts(FT_HANDLE handle, bool state) override {
    return With(handle, [&](TDevice &d) { return ftdi_setrts(d.Context, state ? 1 : 0); });
  }
  FT_STATUS Purge(FT_HANDLE handle, uint32_t mask) override {
    return With(handle, [&](TDevice &d) {
      int result = 0;
      if (mask & FT_PURGE_RX) {
        d.Received.clear();
        result = ftdi_tciflush(d.Context);
      }
      if ((mask & FT_PURGE_TX) && result == 0)
        result = ftdi_tcoflush(d.Context);
      return result;
    });
  }
  FT_STATUS GetQueueStatus(FT_HANDLE handle, uint32_t &rxBytes) override {
    return With(handle, [&](TDevice &d) {
      const int result = Fetch(d);
      rxBytes = static_cast<uint32_t>(d.Received.size());
      return result;
    });
  }
  FT_STATUS GetStatus(FT_HANDLE handle, uint32_t &rxBytes, uint32_t &txBytes,
                      uint32_t &eventStatus) override {
    return With(handle, [&](TDevice &d) {
      const int result = Poll(d);
      rxBytes = static_cast<uint32_t>(d.Received.size());
      txBytes = 0; // writes return when the chip has taken the bytes
      eventStatus = d.Pending | (rxBytes > 0 ? FT_EVENT_RXCHAR : 0);
      d.Pending = 0;
      return result;
    });
  }
  FT_STATUS GetModemStatus(FT_HANDLE handle, uint32_t &modemStatus) override {
    return With(handle, [&](TDevice &d) {
      unsigned short modem = 0;
      const int result = ftdi_poll_modem_status(d.Context, &modem);
      modemStatus = modem & 0xFF;
      return result;
    });
  }
  FT_STATUS Read(FT_HANDLE handle, QByteArray &data, uint32_t count) override {
    return With(handle, [&](TDevice &d) {
      const int result = d.Received.size() < count ? Fetch(d) : 0;
      data = d.Received.left(count);
      d.Received.remove(0, data.size());
      return result;
    });
  }
  FT_STATUS Write(FT_HANDLE handle, const QByteArray &data, uint32_t &written) override {
    return With(handle, [&](TDevice &d) {
      const int result = ftdi_write_data(d.Context, reinterpret_cast<const unsigned char *>(data.constData()),
                                         static_cast<int>(data.size()));
      written = result > 0 ? static_cast<uint32_t>(result) : 0;
      return result < 0 ? result : 0;
    });
  }
  FT_STATUS WaitForEvent(FT_HANDLE handle, uint32_t mask, int timeoutMs, bool &signalled) override {
    // The chip is asked again and again: USB offers no notification. Bytes
    // that were waiting already are no new event.
    signalled = false;
    qsizetype before = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
      const FT_STATUS status = With(handle, [&](TDevice &d) {
        const int result = Poll(d);
        if (before < 0)
          before = d.Received.size();
        signalled = ((mask & FT_EVENT_MODEM_STATUS) && (d.Pending & FT_EVENT_MODEM_STATUS)) ||
                    ((mask & FT_EVENT_RXCHAR) && d.Received.size() > before);
        return result;
      });
      if (status != FT_OK || signalled)
        return status;
      std::this_thread::sleep_for(std::chrono::milliseconds(UsbReadTimeoutMs));
    } while (std::chrono::steady_clock::now() < deadline);
    return FT_OK;
  }

private:
  struct TListEntry {
    TDeviceInfo Info;
    libusb_device *Device;
  };

  void ReleaseList() {
    for (const TListEntry &entry : m_List)
      libusb_unref_device(entry.Device);
    m_List.clear();
  }

  FT_STATUS OpenDevice(libusb_device *usbDevice, FT_HANDLE &handle) {
    auto device = std::make_shared<TDevice>();
    device->Context = ftdi_new();
    if (!device->Context)
      return FT_DRIVER_MISSING;
    if (ftdi_usb_open_dev(device->Context, usbDevice) < 0) {
      ftdi_free(device->Context);
      return FT_DEVICE_NOT_OPENED;
    }
    device->Context->usb_read_timeout = UsbReadTimeoutMs;
    handle = ++m_LastHandle;
    m_Devices[handle] = std::move(device);
    return FT_OK;
  }

  static void CloseDevice(TDevice &device) {
    std::lock_guard lock(device.Mutex);
    ftdi_usb_close(device.Context);
    ftdi_free(device.Context);
    device.Context = nullptr;
  }

  // Fetches what the chip has received and notes a change of the modem lines.
  static int Poll(TDevice &device) {
    const int result = Fetch(device);
    unsigned short modem = 0;
    if (ftdi_poll_modem_status(device.Context, &modem) == 0 && (modem & 0xF0) != device.Modem) {
      if (device.Modem >= 0)
        device.Pending |= FT_EVENT_MODEM_STATUS;
      device.Modem = modem & 0xF0;
    }
    return result;
  }

  // Moves what the chip has received into the buffer.
  static int Fetch(TDevice &device) {
    unsigned char buffer[4096];
    const int count = ftdi_read_data(device.Context, buffer, sizeof buffer);
    if (count > 0)
      device.Received.append(reinterpret_cast<const char *>(buffer), count);
    return count < 0 ? count : 0;
  }

  template <class F> FT_STATUS With(FT_HANDLE handle, F call) {
    std::shared_ptr<TDevice> device;
    {
      std::lock_guard lock(m_ListMutex);
      const auto found = m_Devices.find(handle);
      if (found == m_Devices.end())
        return FT_INVALID_HANDLE;
      device = found->second;
    }
    std::lock_guard lock(device->Mutex);
    return call(*device) < 0 ? FT_IO_ERROR : FT_OK;
  }

  std::mutex m_ListMutex;
  std::vector<TListEntry> m_List;
  std::map<FT_HANDLE, std::shared_ptr<TDevice>> m_Devices;
  ftdi_context *m_ListContext = nullptr;
  FT_HANDLE m_LastHandle = 0;
};

} // namespace

std::shared_ptr<IFtdiApi> DefaultFtdiApi() {
  static const std::shared_ptr<IFtdiApi> api = std::make_shared<LibFtdiApi>();
  return api;
}

} // namespace ftdi
