// The FTDI calls over libftdi1. libftdi has no receive queue of its own that
// can be asked for its length: each open device keeps the bytes fetched from
// the chip in a buffer of ours. A device is used under its own lock.
// libftdi1 and libusb-1.0 are loaded when the device list is first asked for:
// a program on a PC/SC reader does not carry them.
#include "readers/transport/FtdiApi.h"

#include "library/core/QXLazyLibrary.h"

#include <libftdi1/ftdi.h>
#include <libusb.h>

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace ftdi {

namespace {

// The products listed: the converters libftdi knows by default and the card terminal.
constexpr int VendorFtdi = 0x0403;
constexpr int ProductTerminal = 0xC9C8;
// A read of the chip waits at most this long.
constexpr int UsbReadTimeoutMs = 10;

// The program's libftdi1, and the libusb-1.0 it is built on.
constexpr const char *LibFtdiName = "libftdi1.so.2";
constexpr const char *LibUsbName = "libusb-1.0.so.0";

// One list drives both the declaration of the pointers in TFunctions and their lookup in
// LoadFunctions. A libftdi1 function that is to be called has to be added here; calling it by its
// plain name would tie the program to the library at link time.
#define QX_FTDI_FUNCTIONS(X)                                                                                 \
  X(ftdi_new)                                                                                                \
  X(ftdi_free)                                                                                               \
  X(ftdi_usb_find_all)                                                                                       \
  X(ftdi_list_free)                                                                                          \
  X(ftdi_usb_get_strings)                                                                                    \
  X(ftdi_usb_open_dev)                                                                                       \
  X(ftdi_usb_close)                                                                                          \
  X(ftdi_set_baudrate)                                                                                       \
  X(ftdi_set_line_property)                                                                                  \
  X(ftdi_setflowctrl)                                                                                        \
  X(ftdi_setflowctrl_xonxoff)                                                                                \
  X(ftdi_setdtr)                                                                                             \
  X(ftdi_setrts)                                                                                             \
  X(ftdi_tciflush)                                                                                           \
  X(ftdi_tcoflush)                                                                                           \
  X(ftdi_poll_modem_status)                                                                                  \
  X(ftdi_read_data)                                                                                          \
  X(ftdi_write_data)
#define QX_USB_FUNCTIONS(X)                                                                                  \
  X(libusb_get_device_descriptor)                                                                            \
  X(libusb_get_bus_number)                                                                                   \
  X(libusb_get_port_number)                                                                                  \
  X(libusb_ref_device)                                                                                       \
  X(libusb_unref_device)

// The functions called, under the libraries' own names.
struct TFunctions {
// The type of each pointer comes from the library's header, so a call through it is checked like a
// direct one. The leading :: is needed because the member carries the same name as the function.
#define QX_DECLARE(name) decltype(&::name) name = nullptr;
  QX_FTDI_FUNCTIONS(QX_DECLARE)
  QX_USB_FUNCTIONS(QX_DECLARE)
#undef QX_DECLARE
};

// Resolves the functions, or says in the operator's words why they cannot be.
std::optional<TFunctions> LoadFunctions(TQXLazyLibrary &ftdi, TQXLazyLibrary &usb, QString &error) {
  TFunctions f;
  TQXLibraryFunctions fromFtdi(ftdi);
  TQXLibraryFunctions fromUsb(usb);
// The pointer is looked up under the function's own name, spelled out by #name, and stored in the
// member of that name.
#define QX_RESOLVE_FTDI(name) fromFtdi(f.name, #name);
#define QX_RESOLVE_USB(name) fromUsb(f.name, #name);
  QX_FTDI_FUNCTIONS(QX_RESOLVE_FTDI)
  QX_USB_FUNCTIONS(QX_RESOLVE_USB)
#undef QX_RESOLVE_FTDI
#undef QX_RESOLVE_USB
  for (const auto &[library, resolved] :
       {std::pair{"libftdi1", &fromFtdi}, std::pair{"libusb-1.0", &fromUsb}})
    if (!resolved->Complete()) {
      // The first incomplete library ends the search, so a failure of libftdi1 is the one reported
      // when both fail. A single unresolved function refuses the whole set, and callers need not
      // test pointers one by one.
      error = QStringLiteral("%1 konnte nicht geladen werden, USB-Geräte (D2XX) sind nicht verfügbar: %2")
                  .arg(QLatin1String(library), resolved->Error());
      return std::nullopt;
    }
  return f;
}

// One open device. Mutex covers the other fields; With and CloseDevice take it, while Poll and
// Fetch expect it to be held already.
struct TDevice {
  std::mutex Mutex;
  ftdi_context *Context = nullptr;
  QByteArray Received;
  int Modem = -1;       // the modem lines last seen
  uint32_t Pending = 0; // events not yet reported by GetStatus
};

// Calls on an open device go through With, which turns the handle into its TDevice and locks it.
// The device list and the handle table share m_ListMutex. Opening needs a list made by
// CreateDeviceInfoList first, and that also guarantees that m_F is set before a device exists.
class LibFtdiApi final : public IFtdiApi {
public:
  explicit LibFtdiApi(const char *ftdiName) : m_Ftdi{ftdiName}, m_Usb{LibUsbName} {}
  // Devices and a list exist only once the libraries are loaded.
  ~LibFtdiApi() override {
    // The order matters: the open devices and the list's references belong to the libusb session
    // of m_ListContext, so that context is freed last.
    for (auto &[handle, device] : m_Devices)
      CloseDevice(*device);
    ReleaseList();
    if (m_ListContext)
      m_F->ftdi_free(m_ListContext);
  }

  QString DriverError() override {
    // Loading here lets the reason be asked for before a list was made. After a successful load
    // the text stays empty.
    Load();
    return m_LoadError;
  }

  FT_STATUS CreateDeviceInfoList(uint32_t &count) override {
    std::lock_guard lock(m_ListMutex);
    // The old list goes first, so a failed call leaves an empty list, and Open then answers
    // FT_DEVICE_NOT_FOUND. Before the first load the list is empty and m_F is not touched.
    ReleaseList();
    if (!Load())
      return FT_DRIVER_MISSING;
    // The context is made once and kept for later listings, because the devices found through it
    // stay tied to its libusb session.
    if (!m_ListContext)
      m_ListContext = m_F->ftdi_new();
    ftdi_context *context = m_ListContext;
    if (!context)
      return FT_DRIVER_MISSING;
    // Product 0 is searched with vendor 0, which libftdi takes as its built-in list of converters;
    // the second pass looks for the terminal by its own numbers. A search that fails is skipped,
    // so the other pass can still fill the list.
    for (const int product : {0, ProductTerminal}) {
      ftdi_device_list *list = nullptr;
      if (m_F->ftdi_usb_find_all(context, &list, product ? VendorFtdi : 0, product) < 0)
        continue;
      for (ftdi_device_list *node = list; node; node = node->next) {
        libusb_device_descriptor descriptor{};
        m_F->libusb_get_device_descriptor(node->dev, &descriptor);
        // Zeroed buffers give a device whose strings cannot be read empty texts, and it is still
        // listed. The sizes leave 64 and 16 characters plus the closing zero.
        char description[65] = {}, serial[17] = {};
        m_F->ftdi_usb_get_strings(context, node->dev, nullptr, 0, description, sizeof description, serial,
                                  sizeof serial);
        TDeviceInfo info;
        info.Type = 5;
        // Vendor 0x0403 and product 0xC9C8 give 0x0403C9C8.
        info.ID = uint32_t(descriptor.idVendor) << 16 | descriptor.idProduct;
        // Bus 1, port 3 gives 1 << 4 | 3 = 19. The value follows the socket, so replugging
        // elsewhere changes it.
        info.LocId =
            uint32_t(m_F->libusb_get_bus_number(node->dev)) << 4 | m_F->libusb_get_port_number(node->dev);
        info.SerialNumber = QByteArray(serial);
        info.Description = QByteArray(description);
        // ftdi_list_free drops the references held by the search result. The extra reference keeps
        // the device usable for a later Open until ReleaseList gives it back.
        m_List.push_back({info, m_F->libusb_ref_device(node->dev)});
      }
      m_F->ftdi_list_free(&list);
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
    // The index counts in the order of the last listing, from 0; a new listing can give the same
    // index to another device.
    if (index < 0 || index >= static_cast<int>(m_List.size()))
      return FT_DEVICE_NOT_FOUND;
    return OpenDevice(m_List[index].Device, handle);
  }

  FT_STATUS OpenEx(TOpenBy by, const QByteArray &text, uint32_t location, FT_HANDLE &handle) override {
    std::lock_guard lock(m_ListMutex);
    // The first match in list order is opened, so of two devices with the same description the
    // later one cannot be reached this way. The comparison is exact, including case.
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
      // The handle leaves the table under the list lock, so new calls get FT_INVALID_HANDLE. The
      // device is closed after that lock is released, since CloseDevice may have to wait for a
      // running call and would otherwise hold up the other devices.
      device = std::move(found->second);
      m_Devices.erase(found);
    }
    CloseDevice(*device);
    return FT_OK;
  }

  FT_STATUS SetBaudRate(FT_HANDLE handle, uint32_t baudrate) override {
    return With(handle,
                [&](TDevice &d) { return m_F->ftdi_set_baudrate(d.Context, static_cast<int>(baudrate)); });
  }
  FT_STATUS SetDataCharacteristics(FT_HANDLE handle, uint8_t wordLength, uint8_t stopBits,
                                   uint8_t parity) override {
    return With(handle, [&](TDevice &d) {
      // The numbers are cast unchecked, so the caller has to pass libftdi's own enum values: 8, 0,
      // 0 means eight data bits, one stop bit, no parity.
      return m_F->ftdi_set_line_property(d.Context, static_cast<ftdi_bits_type>(wordLength),
                                         static_cast<ftdi_stopbits_type>(stopBits),
                                         static_cast<ftdi_parity_type>(parity));
    });
  }
  FT_STATUS SetFlowControl(FT_HANDLE handle, uint16_t flowControl, uint8_t xon, uint8_t xoff) override {
    return With(handle, [&](TDevice &d) {
      // The XON and XOFF characters count only for software flow control; other modes go to the
      // chip unchanged.
      return flowControl == SIO_XON_XOFF_HS ? m_F->ftdi_setflowctrl_xonxoff(d.Context, xon, xoff)
                                            : m_F->ftdi_setflowctrl(d.Context, flowControl);
    });
  }
  FT_STATUS SetDtr(FT_HANDLE handle, bool state) override {
    return With(handle, [&](TDevice &d) { return m_F->ftdi_setdtr(d.Context, state ? 1 : 0); });
  }
  FT_STATUS SetRts(FT_HANDLE handle, bool state) override {
    return With(handle, [&](TDevice &d) { return m_F->ftdi_setrts(d.Context, state ? 1 : 0); });
  }
  FT_STATUS Purge(FT_HANDLE handle, uint32_t mask) override {
    return With(handle, [&](TDevice &d) {
      int result = 0;
      // Bytes already fetched lie in our buffer, where flushing the chip does not reach them, so
      // both are emptied. If this flush fails, the transmit side is left alone and the error is
      // returned.
      if (mask & FT_PURGE_RX) {
        d.Received.clear();
        result = m_F->ftdi_tciflush(d.Context);
      }
      if ((mask & FT_PURGE_TX) && result == 0)
        result = m_F->ftdi_tcoflush(d.Context);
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
      // The receive bit is worked out anew from the buffer and stays set while bytes wait. A
      // modem-line change is reported once: Pending is cleared after it was copied.
      eventStatus = d.Pending | (rxBytes > 0 ? FT_EVENT_RXCHAR : 0);
      d.Pending = 0;
      return result;
    });
  }
  FT_STATUS GetModemStatus(FT_HANDLE handle, uint32_t &modemStatus) override {
    return With(handle, [&](TDevice &d) {
      unsigned short modem = 0;
      const int result = m_F->ftdi_poll_modem_status(d.Context, &modem);
      // The low byte holds the modem lines; libftdi puts the line status in the high byte. Pending
      // is not touched, so asking here loses no event.
      modemStatus = modem & 0xFF;
      return result;
    });
  }
  FT_STATUS Read(FT_HANDLE handle, QByteArray &data, uint32_t count) override {
    return With(handle, [&](TDevice &d) {
      // The chip is asked only when the buffer is too short. With 3 bytes buffered, 5 wanted and 4
      // more arriving, 5 are handed out and 2 stay. Fewer than count may come back, even none,
      // with FT_OK.
      const int result = d.Received.size() < count ? Fetch(d) : 0;
      data = d.Received.left(count);
      d.Received.remove(0, data.size());
      return result;
    });
  }
  FT_STATUS Write(FT_HANDLE handle, const QByteArray &data, uint32_t &written) override {
    return With(handle, [&](TDevice &d) {
      const int result =
          m_F->ftdi_write_data(d.Context, reinterpret_cast<const unsigned char *>(data.constData()),
                               static_cast<int>(data.size()));
      // libftdi answers with the number of bytes or a negative error; With expects only the sign
      // to matter, so the count goes out through written.
      written = result > 0 ? static_cast<uint32_t>(result) : 0;
      return result < 0 ? result : 0;
    });
  }
  FT_STATUS WaitForEvent(FT_HANDLE handle, uint32_t mask, int timeoutMs, bool &signalled) override {
    // The chip is asked again and again: USB offers no notification. Bytes
    // that were waiting already are no new event.
    signalled = false;
    // -1 means no starting size yet; the first pass sets it. If 5 bytes are buffered then, the
    // wait ends once there are more than 5.
    qsizetype before = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
      const FT_STATUS status = With(handle, [&](TDevice &d) {
        const int result = Poll(d);
        if (before < 0)
          before = d.Received.size();
        // Pending is read but not cleared, so a modem-line change ends further waits at once until
        // GetStatus has collected it.
        signalled = ((mask & FT_EVENT_MODEM_STATUS) && (d.Pending & FT_EVENT_MODEM_STATUS)) ||
                    ((mask & FT_EVENT_RXCHAR) && d.Received.size() > before);
        return result;
      });
      if (status != FT_OK || signalled)
        return status;
      // The pause lies outside the device lock, so reads and writes from other threads get their
      // turn. The test comes after a pass: a timeout of 0 still polls once, and an elapsed time
      // ends in FT_OK with signalled false.
      std::this_thread::sleep_for(std::chrono::milliseconds(UsbReadTimeoutMs));
    } while (std::chrono::steady_clock::now() < deadline);
    return FT_OK;
  }

private:
  // Loads the libraries on the first call; false when they cannot be.
  bool Load() {
    // Both outcomes are kept: a failed load is not tried again by this object, and m_LoadError is
    // not changed afterwards.
    std::call_once(m_Loaded, [this] {
      m_Functions = LoadFunctions(m_Ftdi, m_Usb, m_LoadError);
      m_F = m_Functions ? &*m_Functions : nullptr;
    });
    return m_F;
  }

  struct TListEntry {
    TDeviceInfo Info;
    libusb_device *Device;
  };

  // Gives back the references taken while listing. Devices already open are not affected, as
  // libusb holds its own reference for an open handle. Outside the destructor, the caller holds
  // m_ListMutex.
  void ReleaseList() {
    for (const TListEntry &entry : m_List)
      m_F->libusb_unref_device(entry.Device);
    m_List.clear();
  }

  FT_STATUS OpenDevice(libusb_device *usbDevice, FT_HANDLE &handle) {
    auto device = std::make_shared<TDevice>();
    device->Context = m_F->ftdi_new();
    if (!device->Context)
      return FT_DRIVER_MISSING;
    if (m_F->ftdi_usb_open_dev(device->Context, usbDevice) < 0) {
      m_F->ftdi_free(device->Context);
      return FT_DEVICE_NOT_OPENED;
    }
    device->Context->usb_read_timeout = UsbReadTimeoutMs;
    // Handles count up from 1, so 0 stays free for "no device" and a closed handle is not given to
    // a later device. The caller holds m_ListMutex, and handle is written only on success.
    handle = ++m_LastHandle;
    m_Devices[handle] = std::move(device);
    return FT_OK;
  }

  void CloseDevice(TDevice &device) const {
    // Waits for a call still running on the device, so its context is not freed underneath it.
    std::lock_guard lock(device.Mutex);
    m_F->ftdi_usb_close(device.Context);
    m_F->ftdi_free(device.Context);
    device.Context = nullptr;
  }

  // Fetches what the chip has received and notes a change of the modem lines.
  int Poll(TDevice &device) const {
    const int result = Fetch(device);
    unsigned short modem = 0;
    if (m_F->ftdi_poll_modem_status(device.Context, &modem) == 0 && (modem & 0xF0) != device.Modem) {
      // The first reading, with Modem still -1, only sets the starting point. After that a move
      // from 0x10 to 0x30, say, is an event. A failed poll keeps the last known lines.
      if (device.Modem >= 0)
        device.Pending |= FT_EVENT_MODEM_STATUS;
      device.Modem = modem & 0xF0;
    }
    return result;
  }

  // Moves what the chip has received into the buffer.
  int Fetch(TDevice &device) const {
    unsigned char buffer[4096];
    // At most 4096 bytes are moved in one call; what is left comes with the next. Success is
    // returned as 0, not as the count, and an error keeps its negative value.
    const int count = m_F->ftdi_read_data(device.Context, buffer, sizeof buffer);
    if (count > 0)
      device.Received.append(reinterpret_cast<const char *>(buffer), count);
    return count < 0 ? count : 0;
  }

  // Runs a call on the device behind a handle; a negative result becomes FT_IO_ERROR. The list
  // lock is released before the device lock is taken, so a slow transfer does not block other
  // devices. The shared pointer keeps the TDevice alive if Close erases it meanwhile.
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

  TQXLazyLibrary m_Ftdi;
  TQXLazyLibrary m_Usb;
  std::once_flag m_Loaded;
  std::optional<TFunctions> m_Functions;
  const TFunctions *m_F = nullptr;
  QString m_LoadError;
  // Guards the list, the open devices, the list context and the last handle.
  std::mutex m_ListMutex;
  std::vector<TListEntry> m_List;
  std::map<FT_HANDLE, std::shared_ptr<TDevice>> m_Devices;
  ftdi_context *m_ListContext = nullptr;
  FT_HANDLE m_LastHandle = 0;
};

} // namespace

std::shared_ptr<IFtdiApi> LibFtdiApiFrom(const char *fileName) {
  return std::make_shared<LibFtdiApi>(fileName);
}

std::shared_ptr<IFtdiApi> DefaultFtdiApi() {
  // Made on the first call and shared from then on, so callers see one device list and one set of
  // handles. The libraries are not loaded yet at this point.
  static const std::shared_ptr<IFtdiApi> api = LibFtdiApiFrom(LibFtdiName);
  return api;
}

} // namespace ftdi
