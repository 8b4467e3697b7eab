#pragma once

// The serial ports the component knows by number (1 to 19): the device node
// behind each number and whether it belongs to an FTDI USB converter.
#include <QString>

#include <memory>

struct TFTDIPort {
  bool FTDI = false;
  QString VID;    // vendor digits
  QString PID;    // product digits
  QString Serial; // at most 8 characters of the device's serial number
};

class ISerialPortList {
public:
  virtual ~ISerialPortList() = default;
  // The device node of the port, empty when the number names none.
  virtual QString DeviceName(int port) const = 0;
  virtual TFTDIPort FTDIInfo(int port) const = 0;
};

// The serial lines the kernel lists under <sysRoot>/class/tty with a device
// behind them, numbered from 1 in the order ttyS*, ttyUSB*, ttyACM* (each by
// its number); nodes under devRoot. Read once, at construction.
class TSysfsSerialPortList : public ISerialPortList {
public:
  explicit TSysfsSerialPortList(const QString &sysRoot = QStringLiteral("/sys"),
                                const QString &devRoot = QStringLiteral("/dev"));
  QString DeviceName(int port) const override;
  TFTDIPort FTDIInfo(int port) const override;

private:
  struct Entry {
    QString Device;
    TFTDIPort FTDI;
  };
  std::vector<Entry> m_Entries;
};
