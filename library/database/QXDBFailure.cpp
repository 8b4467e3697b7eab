#include "library/database/QXDBFailure.h"

#include "library/core/QXFormat.h"
#include "library/core/QXResourceString.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

QX_RESOURCESTRING(
    SAccessFailed, "QXDBFailure",
    "Auf die %s konnte nicht zugegriffen werden. Wenden Sie sich an den Administrator, falls der "
    "Fehler wieder auftritt.");
QX_RESOURCESTRING(SLocked, "QXDBFailure",
                  "Die Datenbank ist durch einen anderen Arbeitsplatz oder ein anderes Programm gesperrt.");
QX_RESOURCESTRING(SServerReadOnly, "QXDBFailure", "Die Datenbank darf nicht geschrieben werden.");
QX_RESOURCESTRING(SFolderMissing, "QXDBFailure", "Der Ordner \"%s\" existiert nicht.");
QX_RESOURCESTRING(SFileReadOnly, "QXDBFailure", "Die Datei \"%s\" ist schreibgeschützt.");
QX_RESOURCESTRING(SFolderReadOnly, "QXDBFailure", "Der Ordner \"%s\" ist schreibgeschützt.");
QX_RESOURCESTRING(SFileNotWritable, "QXDBFailure", "Die Datei \"%s\" kann nicht geschrieben werden.");
QX_RESOURCESTRING(SNotADatabase, "QXDBFailure", "Die Datei ist keine Datenbank dieses Programms.");
QX_RESOURCESTRING(SFileDamaged, "QXDBFailure",
                  "Die Datei \"%s\" ist beschädigt. Stellen Sie die Datenbank aus der letzten Datensicherung "
                  "wieder her.");
QX_RESOURCESTRING(
    SServerDamaged, "QXDBFailure",
    "Die Datenbank auf dem Server ist beschädigt. Stellen Sie sie aus der letzten Datensicherung "
    "wieder her.");
QX_RESOURCESTRING(SDiskFull, "QXDBFailure",
                  "Der Datenträger des Ordners \"%s\" ist voll. Schaffen Sie dort Platz und starten Sie das "
                  "Programm erneut.");
QX_RESOURCESTRING(SServerDiskFull, "QXDBFailure", "Der Datenträger des Datenbankservers ist voll.");
QX_RESOURCESTRING(SInputOutput, "QXDBFailure",
                  "Die Datei \"%s\" kann nicht gelesen oder geschrieben werden: Der Datenträger oder das "
                  "Netzlaufwerk meldet einen Fehler.");
QX_RESOURCESTRING(SServerInputOutput, "QXDBFailure",
                  "Der Datenbankserver kann seine Dateien nicht lesen oder schreiben.");
QX_RESOURCESTRING(SOutOfMemory, "QXDBFailure", "Der Arbeitsspeicher reicht nicht aus.");
QX_RESOURCESTRING(SServerOutOfMemory, "QXDBFailure",
                  "Der Arbeitsspeicher des Datenbankservers reicht nicht aus.");
QX_RESOURCESTRING(
    SServerBusy, "QXDBFailure",
    "Der Datenbankserver nimmt keine weiteren Verbindungen an. Versuchen Sie es später wieder.");
QX_RESOURCESTRING(SConnectionLost, "QXDBFailure", "Die Verbindung zum Datenbankserver ist unterbrochen.");
QX_RESOURCESTRING(SNoConnection, "QXDBFailure",
                  "Die Verbindung zum Datenbankserver kann nicht hergestellt werden. Prüfen Sie Server, "
                  "Datenbank, Benutzername und Passwort in den Einstellungen.");
QX_RESOURCESTRING(SServerSays, "QXDBFailure", "Meldung des Servers: %s");

namespace {

QX_RESOURCESTRING(
    SGroupToJoin, "QXDB",
    "Schreiben dürfen dort nur Mitglieder der Gruppe \"%s\": Bitten Sie den Administrator, Sie in "
    "diese Gruppe aufzunehmen (wirksam ab Ihrer nächsten Anmeldung).");

// SQLite's primary result codes.
enum : int {
  SqlitePerm = 3,
  SqliteBusy = 5,
  SqliteLocked = 6,
  SqliteNoMem = 7,
  SqliteReadOnly = 8,
  SqliteIoErr = 10,
  SqliteCorrupt = 11,
  SqliteFull = 13,
  SqliteCantOpen = 14,
  SqliteNoLfs = 22,
  SqliteNotADB = 26
};

TDBFailure SQLiteFailure(const QSqlError &error) {
  bool ok = false;
  const int code = error.nativeErrorCode().toInt(&ok) & 0xFF;
  if (!ok)
    return TDBFailure::Other;
  switch (code) {
  case SqliteBusy:
  case SqliteLocked:
    return TDBFailure::Locked;
  case SqlitePerm:
  case SqliteReadOnly:
  case SqliteCantOpen: // the file or its journal cannot be created or written
    return TDBFailure::ReadOnly;
  case SqliteNotADB:
    return TDBFailure::NotADatabase;
  case SqliteCorrupt:
    return TDBFailure::Damaged;
  case SqliteFull:
    return TDBFailure::DiskFull;
  case SqliteIoErr:
  case SqliteNoLfs:
    return TDBFailure::InputOutput;
  case SqliteNoMem:
    return TDBFailure::OutOfMemory;
  default:
    return TDBFailure::Other;
  }
}

// By the SQLSTATE of the server's error; a connection that fails has none.
TDBFailure PostgreSQLFailure(const QSqlError &error) {
  const QString state = error.nativeErrorCode();
  const auto is = [&state](const char *code) { return state == QLatin1String(code); };
  const auto inClass = [&state](const char *prefix) { return state.startsWith(QLatin1String(prefix)); };
  if (inClass("08") || is("57P01") || is("57P02") || is("57P03") ||
      (state.isEmpty() && error.type() == QSqlError::ConnectionError))
    return TDBFailure::ConnectionLost; // connection exceptions, server shut down or starting
  if (is("55P03") || is("57014") || is("40001") || is("40P01"))
    return TDBFailure::Locked; // lock not available, statement time-out, conflict with another session
  if (is("25006") || is("42501"))
    return TDBFailure::ReadOnly; // read-only transaction, no write permission
  if (is("53100"))
    return TDBFailure::DiskFull;
  if (is("53200"))
    return TDBFailure::OutOfMemory;
  if (inClass("53"))
    return TDBFailure::ServerBusy; // too many connections, other limits of the server's resources
  if (inClass("58"))
    return TDBFailure::InputOutput; // the server's system errors: its files and disks
  if (is("XX001") || is("XX002"))
    return TDBFailure::Damaged; // data or index corrupted
  return TDBFailure::Other;
}

bool IsFile(const QSqlDatabase &connection) {
  return DialectOf(connection) == TSQLDialect::SQLite;
}

QString FileOf(const QSqlDatabase &connection) {
  return QDir::toNativeSeparators(QFileInfo(connection.databaseName()).absoluteFilePath());
}

QString FolderOf(const QSqlDatabase &connection) {
  return QDir::toNativeSeparators(QFileInfo(connection.databaseName()).absolutePath());
}

// Whether this process (by its effective user) may write the path.
bool Writable(const QString &path) {
  return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

// Whether this process is in the group, by its effective or a supplementary group.
bool InGroup(gid_t group) {
  if (group == ::getegid())
    return true;
  const int count = ::getgroups(0, nullptr);
  std::vector<gid_t> groups(size_t(std::max(count, 0)));
  if (count <= 0 || ::getgroups(count, groups.data()) != count)
    return false;
  return std::find(groups.begin(), groups.end(), group) != groups.end();
}

QString GroupName(gid_t group) {
  std::vector<char> buffer(16384);
  struct group entry {};
  struct group *found = nullptr;
  if (::getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
    return QString::fromLocal8Bit(found->gr_name);
  return QString::number(group);
}

// The group whose members may write the path when this process may not:
// " " and the sentence that names it; empty when joining a group would not help.
QString GroupToJoin(const QString &path) {
  struct stat status {};
  if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !(status.st_mode & S_IWGRP) ||
      InGroup(status.st_gid))
    return QString();
  return QLatin1Char(' ') + Format(SGroupToJoin.Load(), {GroupName(status.st_gid)});
}

QString ReadOnlyReason(const QSqlDatabase &connection) {
  if (!IsFile(connection))
    return SServerReadOnly.Load();
  return FileWriteReason(connection.databaseName());
}

QString ConnectionReason(const QSqlDatabase &connection) {
  if (connection.isOpen())
    return SConnectionLost.Load();
  const QString serverText = connection.lastError().databaseText().simplified();
  return serverText.isEmpty()
             ? SNoConnection.Load()
             : SNoConnection.Load() + QLatin1Char(' ') + Format(SServerSays.Load(), {serverText});
}

// The file's text when the database is a file, else the server's.
QString Either(const QSqlDatabase &connection, const TResourceString &file, const TResourceString &server,
               const QString &path) {
  return IsFile(connection) ? Format(file.Load(), {path}) : server.Load();
}

} // namespace

QString FileWriteReason(const QString &fileName) {
  const QFileInfo file(fileName);
  const QString path = QDir::toNativeSeparators(file.absoluteFilePath());
  const QString folder = QDir::toNativeSeparators(file.absolutePath());
  struct stat status {};
  if (::stat(QFile::encodeName(file.absolutePath()).constData(), &status) != 0 && errno == ENOENT)
    return Format(SFolderMissing.Load(), {folder});
  if (file.exists() && !Writable(file.absoluteFilePath()))
    return Format(SFileReadOnly.Load(), {path}) + GroupToJoin(file.absoluteFilePath());
  if (!Writable(file.absolutePath()))
    return Format(SFolderReadOnly.Load(), {folder}) + GroupToJoin(file.absolutePath());
  return Format(SFileNotWritable.Load(), {path});
}

TDBFailure FailureOf(TSQLDialect dialect, const QSqlError &error) {
  return dialect == TSQLDialect::SQLite ? SQLiteFailure(error) : PostgreSQLFailure(error);
}

QString FailureReason(TDBFailure failure, const QSqlDatabase &connection) {
  switch (failure) {
  case TDBFailure::Locked:
    return SLocked.Load();
  case TDBFailure::ReadOnly:
    return ReadOnlyReason(connection);
  case TDBFailure::NotADatabase:
    return SNotADatabase.Load();
  case TDBFailure::Damaged:
    return Either(connection, SFileDamaged, SServerDamaged, FileOf(connection));
  case TDBFailure::DiskFull:
    return Either(connection, SDiskFull, SServerDiskFull, FolderOf(connection));
  case TDBFailure::InputOutput:
    return Either(connection, SInputOutput, SServerInputOutput, FileOf(connection));
  case TDBFailure::OutOfMemory:
    return IsFile(connection) ? SOutOfMemory.Load() : SServerOutOfMemory.Load();
  case TDBFailure::ServerBusy:
    return SServerBusy.Load();
  case TDBFailure::ConnectionLost:
    return ConnectionReason(connection);
  case TDBFailure::Other:
    break;
  }
  return QString();
}

QString AccessMessage(const QString &databaseName, TDBFailure failure, const QSqlDatabase &connection) {
  QString text = Format(SAccessFailed.Load(), {databaseName});
  const QString reason = FailureReason(failure, connection);
  if (!reason.isEmpty())
    text += QLatin1String("\n\n") + reason;
  return text;
}
