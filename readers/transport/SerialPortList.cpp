/*
 * Walks the tty class folder once, in the constructor, and fills a table indexed by port number;
 * the two lookups afterwards only read that table. USB and ACM lines go straight to a slot
 * computed from their own number, while ttyS lines are collected first, because their slot depends
 * on how many lower-numbered ones have a UART. Slots left unfilled give an empty device name and a
 * default converter record.
 */
#include "readers/transport/SerialPortList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// The port ranges of the three kinds of line.
constexpr int UartPorts = 4;
constexpr int FirstUsbPort = 5;
constexpr int UsbPorts = 10;
constexpr int FirstAcmPort = 15;
constexpr int AcmPorts = 5;

QString ReadLine(const QString &fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  return QString::fromUtf8(file.readLine(256)).trimmed();
}

// The USB device (the folder with idVendor) above an interface folder.
TFTDIPort UsbInfo(const QString &deviceDir) {
  TFTDIPort info;
  // The last part of the resolved driver link alone decides whether this is an FTDI line; with
  // another driver or no link the default record goes back and no USB file is read.
  if (QFileInfo(deviceDir + QStringLiteral("/driver")).canonicalFilePath().section(QLatin1Char('/'), -1) !=
      QStringLiteral("ftdi_sio"))
    return info;
  info.FTDI = true;
  // The path is resolved first because going up from the link itself would lead through the class
  // folder instead of the USB device tree. The walk looks at this folder and at most three
  // parents.
  QDir dir(QFileInfo(deviceDir).canonicalFilePath());
  for (int up = 0; up < 4 && !dir.isRoot(); ++up, dir.cdUp()) {
    if (!dir.exists(QStringLiteral("idVendor")))
      continue;
    info.VID = ReadLine(dir.filePath(QStringLiteral("idVendor"))).toUpper();
    info.PID = ReadLine(dir.filePath(QStringLiteral("idProduct"))).toUpper();
    info.Serial = ReadLine(dir.filePath(QStringLiteral("serial"))).left(8);
    info.Product = ReadLine(dir.filePath(QStringLiteral("product")));
    break;
  }
  return info;
}

// A ttyS line has a UART behind it unless its type reads 0 (an empty legacy line).
bool HasUart(const QString &lineDir) {
  const QString type = ReadLine(lineDir + QStringLiteral("/type"));
  return !type.isEmpty() && type != QStringLiteral("0");
}

} // namespace

TSysfsSerialPortList::TSysfsSerialPortList(const QString &sysRoot, const QString &devRoot) {
  static const QRegularExpression pattern(QStringLiteral("^tty(S|USB|ACM)(\\d+)$"));
  const QDir ttyDir(sysRoot + QStringLiteral("/class/tty"));
  const auto add = [&](int port, const QString &name) {
    m_Entries[port] = {devRoot + QLatin1Char('/') + name,
                       UsbInfo(ttyDir.filePath(name + QStringLiteral("/device")))};
  };
  std::vector<std::pair<int, QString>> uarts;
  for (const QString &name : ttyDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch() || !QFileInfo::exists(ttyDir.filePath(name + QStringLiteral("/device"))))
      continue;
    const QString kind = match.captured(1);
    const int number = match.captured(2).toInt();
    if (kind == QStringLiteral("S")) {
      if (HasUart(ttyDir.filePath(name)))
        uarts.emplace_back(number, name);
    } else if (kind == QStringLiteral("USB") && number < UsbPorts) {
      add(FirstUsbPort + number, name);
    } else if (kind == QStringLiteral("ACM") && number < AcmPorts) {
      add(FirstAcmPort + number, name);
    }
  }
  // Pairs sort by line number first, so ttyS0, ttyS4 and ttyS10 become ports 1, 2 and 3, although
  // by name ttyS10 would come before ttyS4.
  std::sort(uarts.begin(), uarts.end());
  for (int i = 0; i < std::min(int(uarts.size()), UartPorts); ++i)
    add(1 + i, uarts[i].second);
}

QString TSysfsSerialPortList::DeviceName(int port) const {
  return port >= 1 && port <= MaxPort ? m_Entries[port].Device : QString();
}

TFTDIPort TSysfsSerialPortList::FTDIInfo(int port) const {
  return port >= 1 && port <= MaxPort ? m_Entries[port].FTDI : TFTDIPort();
}
