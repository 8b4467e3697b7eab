#pragma once

// Test peers of the USLB reader: a list of serial ports chosen by the test
// and the terminal program (tools/uslbterminal) run as a process of its own.
#include "readers/transport/SerialPortList.h"

#include <QProcess>
#include <QStringList>

#include <atomic>
#include <map>

namespace qxtest {

class TFakePortList : public ISerialPortList {
public:
  QString DeviceName(int port) const override {
    ++Lookups;
    return Devices.count(port) ? Devices.at(port) : QString();
  }
  TFTDIPort FTDIInfo(int port) const override { return FTDI.count(port) ? FTDI.at(port) : TFTDIPort(); }

  std::map<int, QString> Devices;
  std::map<int, TFTDIPort> FTDI;
  // How often a port's device was looked up (each open of a port looks it up).
  mutable std::atomic<int> Lookups{0};
};

// tools/uslbterminal on a pseudo-terminal of its own, driven through its standard input.
class TUSLBTerminalProcess {
public:
  ~TUSLBTerminalProcess();
  // Starts the program; false when it did not print its device.
  bool Start(const QStringList &arguments = {});
  const QString &Device() const { return m_Device; }
  // Sends one command line; the program's answer line ("ok" once done).
  QString Command(const QString &line);

private:
  QString ReadLine();
  QProcess m_Process;
  QString m_Device;
};

} // namespace qxtest
