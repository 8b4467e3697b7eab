// The serial port list read from a sysfs tree built in a temporary folder.
#include "readers/transport/SerialPortList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void Write(const QString &fileName, const QByteArray &text) {
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

// tty/<name>/device -> devices/<device>, whose driver link names `driver`.
void AddLine(const QString &root, const QString &name, const QString &device, const QString &driver) {
  QDir(root).mkpath(QStringLiteral("class/tty/") + name);
  const QString deviceDir = root + QStringLiteral("/devices/") + device;
  QDir(root).mkpath(QStringLiteral("devices/") + device);
  QDir(root).mkpath(QStringLiteral("bus/drivers/") + driver);
  QFile::link(root + QStringLiteral("/bus/drivers/") + driver, deviceDir + QStringLiteral("/driver"));
  QFile::link(deviceDir, root + QStringLiteral("/class/tty/") + name + QStringLiteral("/device"));
}

TEST(SerialPortList, NumbersTheLinesAndRecognisesFtdiConverters) {
  QTemporaryDir dir;
  const QString root = dir.path();
  AddLine(root, "ttyUSB1", "usb1/1-2/1-2:1.0/ttyUSB1", "ftdi_sio");
  Write(root + "/devices/usb1/1-2/idVendor", "0403\n");
  Write(root + "/devices/usb1/1-2/idProduct", "c9c8\n");
  Write(root + "/devices/usb1/1-2/serial", "UR0012345678\n");
  AddLine(root, "ttyUSB0", "usb1/1-3/1-3:1.0/ttyUSB0", "pl2303");
  AddLine(root, "ttyS10", "platform/serial8250/tty/ttyS10", "serial8250");
  AddLine(root, "ttyS2", "platform/serial8250/tty/ttyS2", "serial8250");
  AddLine(root, "ttyACM0", "usb1/1-4/1-4:1.0/tty/ttyACM0", "cdc_acm");
  QDir(root).mkpath("class/tty/tty5");  // a console, no serial line
  QDir(root).mkpath("class/tty/ttyS3"); // no device behind it

  const TSysfsSerialPortList list(root + "", "/dev");
  const char *expected[] = {"/dev/ttyS2", "/dev/ttyS10", "/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyACM0"};
  for (int port = 1; port <= 5; ++port)
    EXPECT_EQ(list.DeviceName(port), expected[port - 1]) << port;
  EXPECT_EQ(list.DeviceName(6), "");
  EXPECT_EQ(list.DeviceName(0), "");

  const TFTDIPort ftdi = list.FTDIInfo(4);
  EXPECT_TRUE(ftdi.FTDI);
  EXPECT_EQ(ftdi.VID, "0403");
  EXPECT_EQ(ftdi.PID, "C9C8");
  EXPECT_EQ(ftdi.Serial, "UR001234");
  for (int port : {1, 3, 5, 6})
    EXPECT_FALSE(list.FTDIInfo(port).FTDI) << port;
}

} // namespace
