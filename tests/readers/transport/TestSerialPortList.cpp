// The serial port list read from a sysfs tree built in a temporary folder.
#include "readers/transport/SerialPortList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The folder must exist already, as QFile creates none, so AddLine has to run before this for the
// same line. A failed assertion only leaves this function; the test goes on and is marked failed.
void Write(const QString &fileName, const QByteArray &text) {
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

// A sysfs tree: tty/<name>/device -> devices/<device>, whose driver link names the driver.
class SysfsTree {
public:
  QString Root() const { return m_Dir.path(); }

  // The device path may be nested, since mkpath makes the parents and accepts folders that exist;
  // two lines can so share a driver. For ttyACM0 on usb1/1-4/1-4:1.0/tty/ttyACM0,
  // class/tty/ttyACM0/device links to that folder under devices, and its driver link leads to
  // bus/drivers/cdc_acm.
  void AddLine(const QString &name, const QString &device, const QString &driver) {
    const QString root = Root();
    QDir(root).mkpath(QStringLiteral("class/tty/") + name);
    const QString deviceDir = root + QStringLiteral("/devices/") + device;
    QDir(root).mkpath(QStringLiteral("devices/") + device);
    QDir(root).mkpath(QStringLiteral("bus/drivers/") + driver);
    QFile::link(root + QStringLiteral("/bus/drivers/") + driver, deviceDir + QStringLiteral("/driver"));
    QFile::link(deviceDir, root + QStringLiteral("/class/tty/") + name + QStringLiteral("/device"));
  }
  // A ttyS line of the 8250 driver; type 0 is an empty legacy line.
  void AddUartLine(int number, int type) {
    const QString name = QStringLiteral("ttyS%1").arg(number);
    AddLine(name, QStringLiteral("platform/serial8250/tty/") + name, QStringLiteral("serial8250"));
    Write(Root() + QStringLiteral("/class/tty/") + name + QStringLiteral("/type"), QByteArray::number(type));
  }
  // A USB serial line of the given driver, with the USB device's attributes.
  void AddUsbLine(const QString &name, const QString &usbDevice, const QString &driver,
                  const QByteArray &vendor, const QByteArray &product, const QByteArray &serial,
                  const QByteArray &productString) {
    // The last path section names the interface: usb1/1-2 with ttyUSB1 gives
    // usb1/1-2/1-2:1.0/ttyUSB1. The attributes written below lie two levels above that folder, so
    // a reader must climb from the line to find them.
    AddLine(name,
            usbDevice + QStringLiteral("/") + usbDevice.section('/', -1) + QStringLiteral(":1.0/") + name,
            driver);
    const QString dir = Root() + QStringLiteral("/devices/") + usbDevice;
    // Each attribute ends in a newline that the list must strip, as the tests expect bare values.
    // An empty serial leaves a file holding just the newline.
    Write(dir + QStringLiteral("/idVendor"), vendor + "\n");
    Write(dir + QStringLiteral("/idProduct"), product + "\n");
    Write(dir + QStringLiteral("/serial"), serial + "\n");
    Write(dir + QStringLiteral("/product"), productString + "\n");
  }

private:
  // Deleted with the tree, so the tree must live as long as its files are read.
  QTemporaryDir m_Dir;
};

// A machine whose kernel registers 32 legacy lines, two of them with a UART.
void AddLegacyLines(SysfsTree &tree) {
  for (int number = 0; number < 32; ++number)
    tree.AddUartLine(number, number == 0 || number == 5 ? 4 : 0);
}

TEST(SerialPortList, UartsAndConvertersGetPortsWithinNineteen) {
  SysfsTree tree;
  AddLegacyLines(tree);
  // ttyUSB1 is added before ttyUSB0, so the ports expected below can't come from the order of
  // creation.
  tree.AddUsbLine("ttyUSB1", "usb1/1-2", "ftdi_sio", "0403", "c9c8", "UR0012345678", "UniReader");
  tree.AddUsbLine("ttyUSB0", "usb1/1-3", "pl2303", "067b", "2303", "", "USB-Serial Controller");
  tree.AddLine("ttyACM0", "usb1/1-4/1-4:1.0/tty/ttyACM0", "cdc_acm");
  tree.AddLine("ttyUSB10", "usb1/1-5/1-5:1.0/ttyUSB10", "ftdi_sio"); // beyond the range
  QDir(tree.Root()).mkpath("class/tty/tty5");                        // a console, no serial line
  QDir(tree.Root()).mkpath("class/tty/ttyS40");                      // no device behind it

  const TSysfsSerialPortList list(tree.Root(), "/dev");
  std::map<int, QString> named;
  // Asks one port beyond each end of 1 to 19 as well. Comparing whole maps also proves that no
  // unexpected port has a name.
  for (int port = 0; port <= 20; ++port)
    if (!list.DeviceName(port).isEmpty())
      named[port] = list.DeviceName(port);
  // UARTs are packed from port 1, so ttyS5 gets 2. USB converters get 5 plus their number, ttyACM0
  // gets 15; by that sum ttyUSB10 would land on 15 too.
  const std::map<int, QString> expected{
      {1, "/dev/ttyS0"}, {2, "/dev/ttyS5"}, {5, "/dev/ttyUSB0"}, {6, "/dev/ttyUSB1"}, {15, "/dev/ttyACM0"}};
  EXPECT_EQ(named, expected);

  const TFTDIPort ftdi = list.FTDIInfo(6);
  EXPECT_TRUE(ftdi.FTDI);
  // The IDs come back in upper case (c9c8 as C9C8) and the serial number cut to eight characters,
  // UR0012345678 to UR001234.
  EXPECT_EQ(ftdi.VID, "0403");
  EXPECT_EQ(ftdi.PID, "C9C8");
  EXPECT_EQ(ftdi.Serial, "UR001234");
  EXPECT_EQ(ftdi.Product, "UniReader");
  for (int port : {1, 2, 5, 15, 19})
    EXPECT_FALSE(list.FTDIInfo(port).FTDI) << port;
}

// A converter's port follows from its name, not from its place among those present: ttyUSB1 stays
// on 6 when ttyUSB0 is gone, and port 5 falls empty rather than being filled.
TEST(SerialPortList, AConverterKeepsItsPortWhileOthersComeAndGo) {
  SysfsTree before;
  AddLegacyLines(before);
  before.AddUsbLine("ttyUSB0", "usb1/1-3", "pl2303", "067b", "2303", "", "USB-Serial Controller");
  before.AddUsbLine("ttyUSB1", "usb1/1-2", "ftdi_sio", "0403", "c9c8", "UR0012345678", "UniReader");
  // The first converter unplugged, a modem plugged in.
  SysfsTree after;
  AddLegacyLines(after);
  after.AddUsbLine("ttyUSB1", "usb1/1-2", "ftdi_sio", "0403", "c9c8", "UR0012345678", "UniReader");
  after.AddLine("ttyACM0", "usb1/1-4/1-4:1.0/tty/ttyACM0", "cdc_acm");

  const TSysfsSerialPortList first(before.Root(), "/dev");
  const TSysfsSerialPortList second(after.Root(), "/dev");
  EXPECT_EQ(first.DeviceName(6), "/dev/ttyUSB1");
  EXPECT_EQ(second.DeviceName(6), "/dev/ttyUSB1");
  EXPECT_EQ(second.DeviceName(5), "");
  EXPECT_EQ(second.FTDIInfo(6).Product, "UniReader");
}

} // namespace
