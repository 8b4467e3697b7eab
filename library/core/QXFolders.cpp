/*
 * Turns folder kinds into paths that end in a slash. FolderOf maps a kind to a system location,
 * GetSpecialFolder replaces an empty or uncreatable one with the program's folder, and
 * CompanyFolder appends company and product. No path is kept between calls, so a changed
 * environment variable or a newly made machine folder takes effect on the next call.
 */
#include "library/core/QXFolders.h"

#include "library/core/QXAppIdentity.h"
#include "library/core/QXExceptions.h"
#include "library/core/QXFormat.h"
#include "library/core/QXResourceString.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <sys/stat.h>

namespace {

QX_RESOURCESTRING(SFolderNotCreated, "QXFolders", "Das Verzeichnis \"%s\" kann nicht erstellt werden!");

QString WithSlash(const QString &path) {
  return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString ProgramFolder() {
  // applicationDirPath needs an application object. Before there is one, the link to the running
  // binary is resolved and its last part cut off: "/opt/qx/prog" gives "/opt/qx".
  if (QCoreApplication::instance())
    return QCoreApplication::applicationDirPath();
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

QString Standard(QStandardPaths::StandardLocation location) {
  return QStandardPaths::writableLocation(location);
}

// The machine's folder for all users: $QX_COMMON_DATA_DIR when set, else /var/lib.
QString MachineDataFolder() {
  const QString common = qEnvironmentVariable("QX_COMMON_DATA_DIR");
  return common.isEmpty() ? QStringLiteral("/var/lib") : common;
}

QString BelowCompany(const QString &folder) {
  return WithSlash(folder) + GetCompanyName() + QLatin1Char('/') + GetProductName() + QLatin1Char('/');
}

// Whether the folder is there; one the user may not look into counts as there.
bool FolderThere(const QString &path) {
  struct stat status {};
  if (::stat(QFile::encodeName(path).constData(), &status) == 0)
    return S_ISDIR(status.st_mode);
  // errno is still that of the failed stat. Only a missing path counts as absent; with a refused
  // one, falling back to the user's folder would hide the shared data.
  return errno != ENOENT && errno != ENOTDIR;
}

// The machine's folder once an administrator made the company folder in it,
// else the user's data folder.
QString CommonDataFolder() {
  const QString machine = MachineDataFolder();
  // The test includes the product folder, but the bare machine folder is returned, because
  // CompanyFolder appends both names itself.
  if (FolderThere(BelowCompany(machine)))
    return machine;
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
  // Kinds such as sfWindows and sfProgram end here; GetSpecialFolder turns the empty path into the
  // program's folder.
  default:
    return QString();
  }
}

QString CompanyFolder(TQXSpecialFolder kind, bool create) {
  // The base is created first, so that a fallback to the program's folder is settled before the
  // names are appended.
  const QString path = BelowCompany(GetSpecialFolder(kind, create ? sffCreate : 0));
  if (create)
    QDir().mkpath(path);
  return path;
}

} // namespace

QString GetSpecialFolder(TQXSpecialFolder kind, TQXSpecialFolderFlags flags) {
  QString path = FolderOf(kind);
  // mkpath also succeeds for a folder that already exists. Without sffCreate the path is returned
  // whether or not it exists.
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
QString GetMachineAppDataFolder() {
  // Bypasses CommonDataFolder, so there is no fallback to the user's folder and nothing is
  // created.
  return BelowCompany(MachineDataFolder());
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
  // canonicalFilePath is empty for a path that does not exist; then the cleaned path is used and
  // created below.
  const QString canonical = QFileInfo(path).canonicalFilePath();
  path = WithSlash(canonical.isEmpty() ? QDir::cleanPath(path) : canonical);
  if (!QDir().mkpath(path))
    throw EQXException(Format(SFolderNotCreated.Load(), {path}));
  return path;
}
