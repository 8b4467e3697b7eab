#include "library/core/QXFolders.h"

#include "library/core/QXAppIdentity.h"
#include "library/core/QXExceptions.h"
#include "library/core/QXFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <unistd.h>

namespace {

QString WithSlash(const QString &path) {
  return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString ProgramFolder() {
  if (QCoreApplication::instance())
    return QCoreApplication::applicationDirPath();
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

QString Standard(QStandardPaths::StandardLocation location) {
  return QStandardPaths::writableLocation(location);
}

QString CommonDataFolder() {
  const QString common = qEnvironmentVariable("QX_COMMON_DATA_DIR");
  if (!common.isEmpty())
    return common;
  if (::access("/var/lib", W_OK) == 0)
    return QStringLiteral("/var/lib");
  return Standard(QStandardPaths::GenericDataLocation);
}

// The folder of a kind, empty when the kind has none on this system.
QString FolderOf(TQXSpecialFolder kind) {
  switch (kind) {
  case sfDesktop:
    return Standard(QStandardPaths::DesktopLocation);
  case sfDocuments:
    return Standard(QStandardPaths::DocumentsLocation);
  case sfLocalAppData:
  case sfLocalAppDataLow:
    return Standard(QStandardPaths::GenericDataLocation);
  case sfCommonAppData:
    return CommonDataFolder();
  case sfPublicDocuments:
    return Standard(QStandardPaths::PublicShareLocation);
  case sfRoamingAppData:
    return Standard(QStandardPaths::GenericConfigLocation);
  default:
    return QString();
  }
}

QString CompanyFolder(TQXSpecialFolder kind, bool create) {
  const QString path = GetSpecialFolder(kind, create ? sffCreate : 0) + GetCompanyName() + QLatin1Char('/') +
                       GetProductName() + QLatin1Char('/');
  if (create)
    QDir().mkpath(path);
  return path;
}

} // namespace

QString GetSpecialFolder(TQXSpecialFolder kind, TQXSpecialFolderFlags flags) {
  QString path = FolderOf(kind);
  if (path.isEmpty() || ((flags & sffCreate) && !QDir().mkpath(path)))
    path = ProgramFolder();
  return WithSlash(path);
}

QString GetDocumentsFolder() {
  return GetSpecialFolder(sfDocuments);
}
QString GetWindowsFolder() {
  return GetSpecialFolder(sfWindows);
}

QString GetCommonAppDataFolder(bool create) {
  return CompanyFolder(sfCommonAppData, create);
}
QString GetRoamingAppDataFolder(bool create) {
  return CompanyFolder(sfRoamingAppData, create);
}
QString GetLocalAppDataFolder(bool create) {
  return CompanyFolder(sfLocalAppData, create);
}

QString GetTempFolder() {
  // $TMPDIR or /tmp, with its links resolved when it exists.
  QString path = qEnvironmentVariable("TMPDIR");
  if (path.isEmpty())
    path = QStringLiteral("/tmp");
  const QString canonical = QFileInfo(path).canonicalFilePath();
  path = WithSlash(canonical.isEmpty() ? QDir::cleanPath(path) : canonical);
  if (!QDir().mkpath(path))
    throw EQXException(Format("Das Verzeichnis \"%s\" kann nicht erstellt werden!", {path}));
  return path;
}
