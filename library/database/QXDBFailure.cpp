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

namespace {

QX_RESOURCESTRING(
    SGroupToJoin, "QXDB",
    "Schreiben dürfen dort nur Mitglieder der Gruppe \"%s\": Bitten Sie den Administrator, Sie in "
    "diese Gruppe aufzunehmen (wirksam ab Ihrer nächsten Anmeldung).");

// SQLite's primary result codes.
enum : int { SqliteBusy = 5, SqliteLocked = 6, SqliteReadOnly = 8, SqliteCantOpen = 14, SqliteNotADB = 26 };

TDBFailure SQLiteFailure(const QSqlError &error) {
  bool ok = false;
  const int code = error.nativeErrorCode().toInt(&ok) & 0xFF;
  if (!ok)
    return TDBFailure::Other;
  switch (code) {
  case SqliteBusy:
  case SqliteLocked:
    return TDBFailure::Locked;
  case SqliteReadOnly:
  case SqliteCantOpen: // the file or its journal cannot be created or written
    return TDBFailure::ReadOnly;
  case SqliteNotADB:
    return TDBFailure::NotADatabase;
  default:
    return TDBFailure::Other;
  }
}

TDBFailure PostgreSQLFailure(const QSqlError &error) {
  const QString state = error.nativeErrorCode();
  if (state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") ||
      state == QLatin1String("57P02") || state == QLatin1String("57P03"))
    return TDBFailure::ConnectionLost;
  if (state == QLatin1String("55P03") || state == QLatin1String("57014"))
    return TDBFailure::Locked; // lock not available, statement time-out
  if (state == QLatin1String("25006") || state == QLatin1String("42501"))
    return TDBFailure::ReadOnly; // read-only transaction, no write permission
  if (state.isEmpty() && error.type() == QSqlError::ConnectionError)
    return TDBFailure::ConnectionLost;
  return TDBFailure::Other;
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
  if (DialectOf(connection) != TSQLDialect::SQLite)
    return QStringLiteral("Die Datenbank darf nicht geschrieben werden.");
  return FileWriteReason(connection.databaseName());
}

} // namespace

QString FileWriteReason(const QString &fileName) {
  const QFileInfo file(fileName);
  const QString folder = QDir::toNativeSeparators(file.absolutePath());
  struct stat status {};
  if (::stat(QFile::encodeName(file.absolutePath()).constData(), &status) != 0 && errno == ENOENT)
    return Format("Der Ordner \"%s\" existiert nicht.", {folder});
  if (file.exists() && !Writable(file.absoluteFilePath()))
    return Format("Die Datei \"%s\" ist schreibgeschützt.",
                  {QDir::toNativeSeparators(file.absoluteFilePath())}) +
           GroupToJoin(file.absoluteFilePath());
  if (!Writable(file.absolutePath()))
    return Format("Der Ordner \"%s\" ist schreibgeschützt.", {folder}) + GroupToJoin(file.absolutePath());
  return Format("Die Datei \"%s\" kann nicht geschrieben werden.",
                {QDir::toNativeSeparators(file.absoluteFilePath())});
}

TDBFailure FailureOf(TSQLDialect dialect, const QSqlError &error) {
  return dialect == TSQLDialect::SQLite ? SQLiteFailure(error) : PostgreSQLFailure(error);
}

QString FailureReason(TDBFailure failure, const QSqlDatabase &connection) {
  switch (failure) {
  case TDBFailure::Locked:
    return QStringLiteral("Die Datenbank ist durch einen anderen Arbeitsplatz oder ein anderes Programm "
                          "gesperrt.");
  case TDBFailure::ReadOnly:
    return ReadOnlyReason(connection);
  case TDBFailure::NotADatabase:
    return QStringLiteral("Die Datei ist keine Datenbank dieses Programms.");
  case TDBFailure::ConnectionLost:
    return QStringLiteral("Die Verbindung zum Datenbankserver ist unterbrochen.");
  case TDBFailure::Other:
    break;
  }
  return QString();
}

QString AccessMessage(const QString &databaseName, TDBFailure failure, const QSqlDatabase &connection) {
  QString text = Format("Auf die %s konnte nicht zugegriffen werden. Wenden Sie sich an den Administrator, "
                        "falls der Fehler wieder auftritt.",
                        {databaseName});
  const QString reason = FailureReason(failure, connection);
  if (!reason.isEmpty())
    text += QLatin1String("\n\n") + reason;
  return text;
}
