/*
 * Sorts a database's error into a TDBFailure and words it for the operator. FailureOf reads the
 * native code, a SQLite result code or a PostgreSQL SQLSTATE; FailureReason turns the failure into
 * a sentence, and AccessMessage sets that below a general one. For a database file that cannot be
 * written the error alone says too little, so FileWriteReason looks at the folders, the file and
 * the process's groups as they are at that moment. Nothing is kept between calls. ConnectionReason
 * reads the connection's last error, so the reason must be asked for before another call on the
 * connection replaces it.
 */
#include "library/database/QXDBFailure.h"

#include "library/core/QXFileAccess.h"
#include "library/core/QXFormat.h"
#include "library/core/QXResourceString.h"
#include "library/core/QXStrUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

// The name follows the article "die", so the text passed to AccessMessage has to fit that article.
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

QX_RESOURCESTRING(SFolderClosed, "QXDBFailure", "Der Ordner \"%s\" darf von Ihnen nicht geöffnet werden.");
// The group appears twice, hence the numbered places; %1:s is the user, which AccessReason passes
// already quoted for the shell.
QX_RESOURCESTRING(
    SGroupToJoin, "QXDBFailure",
    "Zugang haben dort nur Mitglieder der Gruppe \"%0:s\", und Sie gehören ihr nicht an: Bitten Sie den "
    "Administrator, Sie in diese Gruppe aufzunehmen (usermod -a -G %0:s %1:s); das wirkt ab Ihrer nächsten "
    "Anmeldung.");
QX_RESOURCESTRING(
    SLogInAgain, "QXDBFailure",
    "Zugang haben dort nur Mitglieder der Gruppe \"%s\". Sie sind Mitglied, aber Ihre Sitzung begann vor "
    "der Aufnahme in die Gruppe: Melden Sie sich ab und wieder an, damit die Mitgliedschaft wirkt.");
QX_RESOURCESTRING(SOwnerAndMode, "QXDBFailure", "Besitzer \"%0:s\", Gruppe \"%1:s\", Rechte %2:s.");
QX_RESOURCESTRING(SMend, "QXDBFailure",
                  "So wird es behoben (als Benutzer \"%0:s\" oder als Administrator): %1:s");
QX_RESOURCESTRING(SAskForAccess, "QXDBFailure", "Bitten Sie den Administrator, Ihnen Zugang zu geben.");
// The owner, %1:s, is named again as the one to run the command %5:s, because changing a file's
// mode takes its owner or the administrator.
QX_RESOURCESTRING(
    SNotForTheGroup, "QXDBFailure",
    "Die Datei \"%0:s\" (Besitzer \"%1:s\", Gruppe \"%2:s\", Rechte %3:s) darf von der Gruppe \"%4:s\" "
    "ihres Ordners nicht geschrieben werden: Die anderen Mitglieder der Gruppe können sie nicht verwenden. "
    "So wird es behoben (als Benutzer \"%1:s\" oder als Administrator): %5:s");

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
  // An extended code carries the primary one in its low byte: 517 (SQLITE_BUSY_SNAPSHOT) & 0xFF is
  // 5, so it counts as Locked just like a plain 5.
  const int code = error.nativeErrorCode().toInt(&ok) & 0xFF;
  // An error without a number cannot be sorted; the failed conversion must be told apart from a
  // real code, as it yields 0.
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
  // The whole class 08 counts, so 08006 matches by its prefix. An empty state means a lost
  // connection only together with Qt's ConnectionError; with another error type it matches nothing
  // below and ends as Other.
  if (inClass("08") || is("57P01") || is("57P02") || is("57P03") ||
      (state.isEmpty() && error.type() == QSqlError::ConnectionError))
    return TDBFailure::ConnectionLost; // connection exceptions, server shut down or starting
  if (is("55P03") || is("57014") || is("40001") || is("40P01"))
    return TDBFailure::Locked; // lock not available, statement time-out, conflict with another session
  if (is("25006") || is("42501"))
    return TDBFailure::ReadOnly; // read-only transaction, no write permission
  // The exact codes of class 53 must be tested before the class itself: moved below it, 53100
  // (disk full) would be reported as a busy server. 53300 (too many connections) passes both tests
  // and is caught by the prefix.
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

// A relative database name is resolved against the process's current folder, so that the operator
// reads a full path.
QString FileOf(const QSqlDatabase &connection) {
  return QDir::toNativeSeparators(QFileInfo(connection.databaseName()).absoluteFilePath());
}

// For "/srv/data/a.db" this is "/srv/data"; a full disk is reported by folder, as the space is
// missing there and not in the file.
QString FolderOf(const QSqlDatabase &connection) {
  return QDir::toNativeSeparators(QFileInfo(connection.databaseName()).absolutePath());
}

QString Native(const QString &path) {
  return QDir::toNativeSeparators(path);
}

// The command that gives this process's user the access to the path: as its
// owner through the owner's bits, as a member of its group through the group's
// (a folder also keeps giving its group to new files); empty otherwise.
QString MendCommand(const QString &path, const TQXFileStatus &status) {
  const bool folder = S_ISDIR(status.Mode);
  QString bits;
  // The owner is tested first because the system does the same: for a file's owner only the
  // owner's bits count, even when the group's would allow more. Opening the group's bits would not
  // help an owner who is shut out.
  if (status.Owner == ::geteuid())
    bits = folder ? QStringLiteral("u+rwx") : QStringLiteral("u+rw");
  else if (ProcessInGroup(status.Group))
    bits = folder ? QStringLiteral("g+rwxs") : QStringLiteral("g+rw");
  else
    return QString();
  // The path is quoted for the shell, so a command copied by the operator also works with blanks
  // or quotes in the name.
  return QStringLiteral("chmod ") + bits + QLatin1Char(' ') + ShellQuoted(Native(path));
}

// Why this process may not access the path (X_OK to enter a folder, W_OK to
// write): the group whose members may, to join or to log in again for; else
// the path's owner, group and mode and the command that gives the access.
QString AccessReason(const QString &path, const TQXFileStatus &status, int access) {
  // Any access other than X_OK is judged by the group's write bit.
  const mode_t groupBit = access == X_OK ? S_IXGRP : S_IWGRP;
  // The group is the obstacle only if its members have the access and this process is not one of
  // them. A folder with mode 0770 leads here for an outsider; with mode 0700 the group has nothing
  // to offer, and the owner and mode are told instead.
  if ((status.Mode & groupBit) && !ProcessInGroup(status.Group)) {
    const QString group = GroupName(status.Group);
    // A process keeps the groups it got at login. A user who is listed in the group while the
    // process lacks it was therefore added later and needs a new session, not the administrator.
    return UserListedInGroup(status.Group)
               ? Format(SLogInAgain.Load(), {group})
               : Format(SGroupToJoin.Load(), {group, ShellQuoted(ProcessUserName())});
  }
  // Reached when the group's bit is missing or the process is in the group already, so joining it
  // would change nothing.
  const QString owner = UserName(status.Owner);
  const QString command = MendCommand(path, status);
  return Format(SOwnerAndMode.Load(), {owner, GroupName(status.Group), ModeText(status.Mode)}) +
         QLatin1Char(' ') +
         (command.isEmpty() ? SAskForAccess.Load() : Format(SMend.Load(), {owner, command}));
}

// The sentence that the folder, or one on the way to it from the root, may
// not be entered (or does not exist); empty when every one may be entered.
QString ClosedFolderReason(const QString &folder) {
  // Empty parts are skipped, so "/srv//data" gives "srv" and "data", and "/" gives no part at all:
  // then the root alone is checked.
  const QStringList parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  QString path = QStringLiteral("/");
  // For "/srv/data" the rounds check "/", "/srv" and "/srv/data". The end is tested after the
  // access, so that the last folder is checked too.
  for (qsizetype i = 0;; ++i) {
    // The walk goes from the root down because nothing below a closed folder can be examined; this
    // way the first closed folder is the one named.
    const TQXFileStatus status = FileStatusOf(path);
    // A missing part is reported with the whole folder asked for. Any other error gives no
    // sentence here, and FileWriteReason goes on with its own checks.
    if (!status.Known())
      return status.Error == ENOENT || status.Error == ENOTDIR
                 ? Format(SFolderMissing.Load(), {Native(folder)})
                 : QString();
    if (!MayAccess(path, X_OK))
      return Format(SFolderClosed.Load(), {Native(path)}) + QLatin1Char(' ') +
             AccessReason(path, status, X_OK);
    if (i == parts.size())
      return QString();
    path = QDir(path).filePath(parts[i]);
  }
}

QString ReadOnlyReason(const QSqlDatabase &connection) {
  // A server's files are out of this process's sight, so there is no path to examine and one
  // general sentence must do.
  if (!IsFile(connection))
    return SServerReadOnly.Load();
  return FileWriteReason(connection.databaseName());
}

QString ConnectionReason(const QSqlDatabase &connection) {
  // A connection that was opened before has broken off; one that is not open could not be made,
  // and then the settings are worth checking.
  if (connection.isOpen())
    return SConnectionLost.Load();
  // The server's text may run over several lines; simplified() joins them with single blanks so
  // that it fits into the sentence.
  const QString serverText = connection.lastError().databaseText().simplified();
  return serverText.isEmpty()
             ? SNoConnection.Load()
             : SNoConnection.Load() + QLatin1Char(' ') + Format(SServerSays.Load(), {serverText});
}

// The file's text when the database is a file, else the server's.
QString Either(const QSqlDatabase &connection, const TResourceString &file, const TResourceString &server,
               const QString &path) {
  // The server's sentences have no place for a path, so `path` is used for a file alone.
  return IsFile(connection) ? Format(file.Load(), {path}) : server.Load();
}

} // namespace

QString FileWriteReason(const QString &fileName) {
  const QFileInfo file(fileName);
  const QString folder = file.absolutePath();
  // The folders come first: while one of them is closed or missing, the checks of the file below
  // would fail for that reason and blame the file.
  if (const QString closed = ClosedFolderReason(folder); !closed.isEmpty())
    return closed;
  const TQXFileStatus status = FileStatusOf(file.absoluteFilePath());
  // A file that does not exist yet is not at fault itself; then its folder decides whether it can
  // be created.
  if (status.Known() && !MayAccess(file.absoluteFilePath(), W_OK)) {
    // In a group folder the fault concerns all members of the group, so its sentence and command
    // go before those for this user alone.
    if (const QString forTheGroup = GroupWriteProblem(fileName); !forTheGroup.isEmpty())
      return forTheGroup;
    return Format(SFileReadOnly.Load(), {Native(file.absoluteFilePath())}) + QLatin1Char(' ') +
           AccessReason(file.absoluteFilePath(), status, W_OK);
  }
  // A writable file is not enough: SQLite creates its journal beside the database, which takes
  // write access to the folder.
  if (!MayAccess(folder, W_OK))
    return Format(SFolderReadOnly.Load(), {Native(folder)}) + QLatin1Char(' ') +
           AccessReason(folder, FileStatusOf(folder), W_OK);
  // Permissions explain nothing here, so the sentence names the file without a cause or a command.
  return Format(SFileNotWritable.Load(), {Native(file.absoluteFilePath())});
}

QString GroupWriteProblem(const QString &fileName) {
  const QFileInfo file(fileName);
  const TQXFileStatus folder = FileStatusOf(file.absolutePath());
  const TQXFileStatus status = FileStatusOf(file.absoluteFilePath());
  constexpr mode_t GroupReadWrite = S_IRGRP | S_IWGRP;
  // In a folder with mode 2770, a file of the folder's group with mode 0660 is in order; with mode
  // 0640, or with another group, it is a problem. Both read and write must be set, hence the
  // comparison with the full mask. A missing file or folder gives no sentence.
  if (!folder.Known() || !(folder.Mode & S_ISGID) || !status.Known() ||
      (status.Group == folder.Group && (status.Mode & GroupReadWrite) == GroupReadWrite))
    return QString();
  const QString path = ShellQuoted(Native(file.absoluteFilePath()));
  QString command = QStringLiteral("chmod g+rw ") + path;
  // The group is changed before the mode, and "&&" stops after a failure: otherwise chmod would
  // open the file to the group it has now, which is not the folder's.
  if (status.Group != folder.Group)
    command = QStringLiteral("chgrp ") + ShellQuoted(GroupName(folder.Group)) + QLatin1Char(' ') + path +
              QStringLiteral(" && ") + command;
  return Format(SNotForTheGroup.Load(),
                {Native(file.absoluteFilePath()), UserName(status.Owner), GroupName(status.Group),
                 ModeText(status.Mode), GroupName(folder.Group), command});
}

TDBFailure FailureOf(TSQLDialect dialect, const QSqlError &error) {
  // Any dialect other than SQLite is read as SQLSTATE.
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
    // FileOf is worked out for a server as well, but Either then leaves it unused.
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
  // Other has no sentence; the empty string tells AccessMessage to leave the reason out.
  case TDBFailure::Other:
    break;
  }
  return QString();
}

QString AccessMessage(const QString &databaseName, TDBFailure failure, const QSqlDatabase &connection) {
  QString text = Format(SAccessFailed.Load(), {databaseName});
  const QString reason = FailureReason(failure, connection);
  // Without a reason the general sentence stands alone, with no blank lines after it.
  if (!reason.isEmpty())
    text += QLatin1String("\n\n") + reason;
  return text;
}
