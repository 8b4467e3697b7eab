/*
 * Builds, parses and applies connection strings of "key=value;" pairs for SQLite and PostgreSQL,
 * and creates empty SQLite files. What BuildConnectionString quotes, ParseConnectionString
 * unquotes into a map with lower-case keys. ConnectionFromString registers a new Qt connection
 * from such a string, ConfigureConnection changes an existing one from the map, and both leave
 * opening it to the caller. CreateEmptySQLiteDatabase works apart from these, through a temporary
 * file and a short-lived connection of its own.
 */
#include "library/database/QXDBConnection.h"

#include "library/core/QXFormat.h"
#include "library/database/QXDBError.h"
#include "library/database/QXSQLDialect.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QUuid>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Quotes a value that the parser would otherwise cut or trim: a;b"c becomes "a;b""c". Outer spaces
// need quotes too, because unquoted values are trimmed when read.
QString Quoted(const QString &value) {
  const bool plain = !value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('"')) &&
                     !value.contains(QLatin1Char('\'')) && value.trimmed() == value;
  if (plain)
    return value;
  QString inner = value;
  inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + inner + QLatin1Char('"');
}

// Such a login counts as none, so the string for a file then carries no user and no password.
bool IsAdminWithoutPassword(const QString &userID, const QString &password) {
  return userID.compare(QLatin1String("admin"), Qt::CaseInsensitive) == 0 && password.isEmpty();
}

// libpq's form of a connect option value.
QString ConnectOptionValue(QString value) {
  value.remove(QLatin1Char(';')); // Qt turns ";" into the option separator
  // Backslashes are doubled first; the other way round, the ones put before apostrophes would be
  // doubled as well.
  value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
  value.replace(QLatin1Char('\''), QLatin1String("\\'"));
  return QLatin1Char('\'') + value + QLatin1Char('\'');
}

void ConfigureServer(QSqlDatabase &db, const QMap<QString, QString> &pairs) {
  QString host = pairs.value(QStringLiteral("data source"));
  const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
  // Only a single colon with a number behind it is a port: "db1:5433" gives host db1 and port
  // 5433, while an IPv6 address such as "::1" stays whole.
  if (colon > 0 && host.count(QLatin1Char(':')) == 1) {
    bool ok = false;
    const int port = host.mid(colon + 1).toInt(&ok);
    if (ok) {
      db.setPort(port);
      host.truncate(colon);
    }
  }
  db.setHostName(host);
  db.setDatabaseName(pairs.value(QStringLiteral("initial catalog")));
  db.setUserName(pairs.value(QStringLiteral("user id")));
  db.setPassword(pairs.value(QStringLiteral("password")));
  const QString application = pairs.value(QStringLiteral("application name"));
  if (!application.isEmpty())
    db.setConnectOptions(QLatin1String("application_name=") + ConnectOptionValue(application));
}

} // namespace

QString BuildConnectionString(int kind, const QString &dataSource, const QString &userID,
                              const QString &password, const QString &catalog,
                              const QString &applicationName) {
  switch (kind) {
  case ckFile:
    if (userID.isEmpty() || IsAdminWithoutPassword(userID, password))
      return Format("Driver=QSQLITE;Data Source=%0:s;Persist Security Info=False", {Quoted(dataSource)});
    return Format("Driver=QSQLITE;Data Source=%0:s;User ID=%1:s;Password=%2:s;"
                  "Persist Security Info=True",
                  {Quoted(dataSource), Quoted(userID), Quoted(password)});
  case ckServerUser:
    return Format(
        "Driver=QPSQL;Data Source=%0:s;Initial Catalog=%1:s;Application Name=%2:s;"
        "User ID=%3:s;Password=%4:s;Persist Security Info=True",
        {Quoted(dataSource), Quoted(catalog), Quoted(applicationName), Quoted(userID), Quoted(password)});
  case ckServerIntegrated:
    return Format("Driver=QPSQL;Data Source=%0:s;Initial Catalog=%1:s;Application Name=%2:s;"
                  "Integrated Security=True;Persist Security Info=False",
                  {Quoted(dataSource), Quoted(catalog), Quoted(applicationName)});
  default:
    return QString();
  }
}

// Reads the pairs from left to right. Keys are trimmed and lower-cased, so lookups must use lower
// case; of a repeated key the last value stays. A rest without '=' ends the reading, and a pair
// with an empty key is dropped.
QMap<QString, QString> ParseConnectionString(const QString &connectionString) {
  QMap<QString, QString> pairs;
  qsizetype i = 0;
  const qsizetype n = connectionString.size();
  while (i < n) {
    const qsizetype equals = connectionString.indexOf(QLatin1Char('='), i);
    if (equals < 0)
      break;
    const QString key = connectionString.mid(i, equals - i).trimmed().toLower();
    i = equals + 1;
    QString value;
    // Quotes count only directly after the '='. Inside them ';' is plain text and a doubled quote
    // stands for one: at the first of the two the index moves on, and the second is added to the
    // value.
    if (i < n && connectionString.at(i) == QLatin1Char('"')) {
      for (++i; i < n; ++i) {
        if (connectionString.at(i) == QLatin1Char('"')) {
          if (i + 1 < n && connectionString.at(i + 1) == QLatin1Char('"'))
            ++i;
          else
            break;
        }
        value += connectionString.at(i);
      }
      // Whatever stands between the closing quote and the next ';' is skipped. A value without a
      // closing quote runs to the end of the string.
      const qsizetype semicolon = connectionString.indexOf(QLatin1Char(';'), i);
      i = semicolon < 0 ? n : semicolon + 1;
    } else {
      qsizetype semicolon = connectionString.indexOf(QLatin1Char(';'), i);
      if (semicolon < 0)
        semicolon = n;
      value = connectionString.mid(i, semicolon - i).trimmed();
      i = semicolon + 1;
    }
    if (!key.isEmpty())
      pairs.insert(key, value);
  }
  return pairs;
}

QSqlDatabase ConnectionFromString(const QString &connectionString, const QString &connectionName) {
  const QMap<QString, QString> pairs = ParseConnectionString(connectionString);
  QSqlDatabase db = QSqlDatabase::addDatabase(pairs.value(QStringLiteral("driver")), connectionName);
  TSQLDialect dialect;
  try {
    dialect = DialectOf(db);
  } catch (const EQXDatabaseError &) {
    // The handle must let go of the connection before removeDatabase, or Qt warns that it is still
    // in use. Removing it keeps a failed call from leaving the name registered.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName);
    throw;
  }
  if (dialect == TSQLDialect::SQLite)
    db.setDatabaseName(pairs.value(QStringLiteral("data source")));
  else
    ConfigureServer(db, pairs);
  return db;
}

void ConfigureConnection(QSqlDatabase &connection, const QMap<QString, QString> &pairs) {
  // Qt fixes the driver when a connection is added, so other settings can be applied later but not
  // another kind of database.
  if (connection.driverName().compare(pairs.value(QStringLiteral("driver")), Qt::CaseInsensitive) != 0)
    throw EQXDatabaseError(
        Format("Die Verbindung \"%0:s\" kann nicht auf die Datenbankart \"%1:s\" umgestellt werden.",
               {connection.connectionName(), pairs.value(QStringLiteral("driver"))}));
  // ConfigureServer sets options only when there is an application name; without this reset the
  // previous one would stay.
  connection.setConnectOptions(QString());
  if (DialectOf(connection) == TSQLDialect::SQLite)
    connection.setDatabaseName(pairs.value(QStringLiteral("data source")));
  else
    ConfigureServer(connection, pairs);
}

QString DatabaseText(const QSqlDatabase &connection) {
  if (DialectOf(connection) == TSQLDialect::SQLite)
    return QDir::toNativeSeparators(QFileInfo(connection.databaseName()).absoluteFilePath());
  QString server = connection.hostName().isEmpty() ? QStringLiteral("(local)") : connection.hostName();
  // Qt reports -1 for a port that was not set, and the text then leaves it out.
  if (connection.port() > 0)
    server += QLatin1Char(':') + QString::number(connection.port());
  return Format("%0:s on server %1:s", {connection.databaseName(), server});
}

namespace {

// A new, empty file next to `target` with a name of its own, created as any new
// file of this process (mode 0666 less the umask, and the folder's group where
// the process may give it); in a group folder (set-group-ID), the operators'
// shared folder, its group may read and write it whatever the umask: SQLite
// gives its journal files the mode of the database file. Empty when it cannot
// be created.
QString CreateTemporaryFile(const QFileInfo &target) {
  const QByteArray folder = QFile::encodeName(target.absolutePath());
  struct stat folderStat {};
  const bool folderKnown = ::stat(folder.constData(), &folderStat) == 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QString name = target.absolutePath() + QLatin1String("/.") + target.fileName() + QLatin1Char('.') +
                         QUuid::createUuid().toString(QUuid::Id128).left(12);
    // O_EXCL makes the call fail if the name exists, so a file of another process is never taken
    // over. Only that case is tried again with a new name; a missing right or a full disk ends the
    // search at once.
    const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST)
        continue;
      return QString();
    }
    // The -1 leaves the owner as it is.
    if (folderKnown)
      (void)::fchown(fd, uid_t(-1), folderStat.st_gid); // refused unless the process is in that group
    struct stat created {};
    // With a umask of 022 the file starts as 0644 and becomes 0664 here. If either call fails, the
    // file is used with the rights it has.
    if (folderKnown && (folderStat.st_mode & S_ISGID) && ::fstat(fd, &created) == 0)
      (void)::fchmod(fd, (created.st_mode & 07777) | S_IRGRP | S_IWGRP);
    ::close(fd);
    return name;
  }
  return QString();
}

} // namespace

// Returns true when a regular file stands at `fileName` in the end, whether this call placed it or
// it was there already; its content is not looked at in the second case. Failures and exceptions
// alike give false.
bool CreateEmptySQLiteDatabase(const QString &fileName) {
  if (fileName.isEmpty())
    return false;
  try {
    const QFileInfo target(fileName);
    if (!QDir().mkpath(target.absolutePath()))
      return false;
    // It has to lie in the target's folder, because a hard link cannot cross file systems.
    const QString temporary = CreateTemporaryFile(target);
    if (temporary.isEmpty())
      return false;
    const QString connectionName = QUuid::createUuid().toString();
    bool written = false;
    {
      // The handle and the query end with this block, since removeDatabase below needs the
      // connection unused.
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
      db.setDatabaseName(temporary);
      if (db.open()) {
        // An empty file is a database too, but only a written header marks it as one.
        QSqlQuery query(db);
        // Creating a table forces SQLite to write the header, dropping it leaves the schema empty,
        // and VACUUM gives back the freed page.
        written = query.exec(QStringLiteral("CREATE TABLE \"_empty_\" (\"x\" INTEGER)")) &&
                  query.exec(QStringLiteral("DROP TABLE \"_empty_\"")) &&
                  query.exec(QStringLiteral("VACUUM"));
        query.finish();
        db.close();
      }
    }
    QSqlDatabase::removeDatabase(connectionName);
    // link fails with EEXIST when the name is taken, which counts as success if a regular file
    // stands there.
    const QByteArray temporaryName = QFile::encodeName(temporary);
    // A link never replaces a file: one that another workstation created
    // meanwhile stays, with whatever it wrote into it already.
    const bool placed =
        written && (::link(temporaryName.constData(), QFile::encodeName(fileName).constData()) == 0 ||
                    (errno == EEXIST && QFileInfo(fileName).isFile()));
    ::unlink(temporaryName.constData());
    // After a successful link the file had two names; the unlink took only the temporary one, so
    // the data stays under the target's name.
    return placed;
  } catch (...) {
    return false;
  }
}
