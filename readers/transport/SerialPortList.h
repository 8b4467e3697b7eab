#pragma once

// The serial ports the component knows by number (1 to 19): the device node
// behind each number and whether it belongs to an FTDI USB converter.
#include <QString>

#include <memory>
#include <vector>

struct TFTDIPort {
  bool FTDI = false;
  QString VID;     // vendor digits
  QString PID;     // product digits
  QString Serial;  // at most 8 characters of the device's serial number
  QString Product; // the USB product string
};

class ISerialPortList {
public:
  virtual ~ISerialPortList() = default;
  // The device node of the port, empty when the number names none.
  virtual QString DeviceName(int port) const = 0;
  virtual TFTDIPort FTDIInfo(int port) const = 0;
};

// The serial lines the kernel lists under <sysRoot>/class/tty with a device
// behind them; nodes under devRoot. Read once, at construction.
//
// A port's number depends on its own line only, so that it keeps it while
// other devices come and go: the UARTs (ttyS* lines with a UART behind them;
// the kernel also registers empty legacy lines) are ports 1 to 4 in the order
// of their line numbers, ttyUSB0 to ttyUSB9 are ports 5 to 14 and ttyACM0 to
// ttyACM4 ports 15 to 19. Lines beyond these ranges get no port.
class TSysfsSerialPortList : public ISerialPortList {
public:
  static constexpr int MaxPort = 19;

  explicit TSysfsSerialPortList(const QString &sysRoot = QStringLiteral("/sys"),
                                const QString &devRoot = QStringLiteral("/dev"));
  QString DeviceName(int port) const override;
  TFTDIPort FTDIInfo(int port) const override;

private:
  struct Entry {
    QString Device;
    TFTDIPort FTDI;
  };
  std::vector<Entry> m_Entries = std::vector<Entry>(MaxPort + 1);
};
