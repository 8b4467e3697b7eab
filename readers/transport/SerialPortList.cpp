#include "readers/transport/SerialPortList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

QString ReadLine(const QString &fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  return QString::fromLatin1(file.readLine(256)).trimmed();
}

// The USB device (the folder with idVendor) above an interface folder.
TFTDIPort UsbInfo(const QString &deviceDir) {
  TFTDIPort info;
  if (QFileInfo(deviceDir + QStringLiteral("/driver")).canonicalFilePath().section(QLatin1Char('/'), -1) !=
      QStringLiteral("ftdi_sio"))
    return info;
  info.FTDI = true;
  QDir dir(QFileInfo(deviceDir).canonicalFilePath());
  for (int up = 0; up < 4 && !dir.isRoot(); ++up, dir.cdUp()) {
    if (!dir.exists(QStringLiteral("idVendor")))
      continue;
    info.VID = ReadLine(dir.filePath(QStringLiteral("idVendor"))).toUpper();
    info.PID = ReadLine(dir.filePath(QStringLiteral("idProduct"))).toUpper();
    info.Serial = ReadLine(dir.filePath(QStringLiteral("serial"))).left(8);
    break;
  }
  return info;
}

} // namespace

TSysfsSerialPortList::TSysfsSerialPortList(const QString &sysRoot, const QString &devRoot) {
  static const QRegularExpression pattern(QStringLiteral("^tty(S|USB|ACM)(\\d+)$"));
  struct Found {
    int Kind;
    int Number;
    QString Name;
  };
  std::vector<Found> found;
  const QDir ttyDir(sysRoot + QStringLiteral("/class/tty"));
  for (const QString &name : ttyDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch() || !QFileInfo::exists(ttyDir.filePath(name + QStringLiteral("/device"))))
      continue;
    const int kind = match.captured(1) == QStringLiteral("S")     ? 0
                     : match.captured(1) == QStringLiteral("USB") ? 1
                                                                  : 2;
    found.push_back({kind, match.captured(2).toInt(), name});
  }
  std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
    return std::tie(a.Kind, a.Number) < std::tie(b.Kind, b.Number);
  });
  for (const Found &f : found)
    m_Entries.push_back(
        {devRoot + QLatin1Char('/') + f.Name, UsbInfo(ttyDir.filePath(f.Name + QStringLiteral("/device")))});
}

QString TSysfsSerialPortList::DeviceName(int port) const {
  return port >= 1 && port <= static_cast<int>(m_Entries.size()) ? m_Entries[port - 1].Device : QString();
}

TFTDIPort TSysfsSerialPortList::FTDIInfo(int port) const {
  return port >= 1 && port <= static_cast<int>(m_Entries.size()) ? m_Entries[port - 1].FTDI : TFTDIPort();
}
