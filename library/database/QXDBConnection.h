#pragma once

// Connection strings and database files. A connection string is a list of
// Key=Value pairs separated by ";"; a value that holds ";", quotes or
// surrounding blanks is written in double quotes with inner quotes doubled.
#include <QMap>
#include <QSqlDatabase>
#include <QString>

// The kinds of BuildConnectionString.
enum TConnectionKind {
  ckFile = 0,            // the embedded database file (SQLite)
  ckServerUser = 1,      // the server database (PostgreSQL) with user and password
  ckServerIntegrated = 2 // the server database as the logged-in system user
};

// The connection string of a kind; empty for an unknown kind. DataSource is the
// file name, or the server as host or host:port. ApplicationName is the product
// name the server shows for the session.
QString BuildConnectionString(int kind, const QString &dataSource, const QString &userID,
                              const QString &password, const QString &catalog,
                              const QString &applicationName);

// The pairs of a connection string, keys in lower case.
QMap<QString, QString> ParseConnectionString(const QString &connectionString);

// A new connection of that name configured from a connection string, not yet
// opened. Raises EQXDatabaseError for a database kind the program cannot use.
QSqlDatabase ConnectionFromString(const QString &connectionString, const QString &connectionName);

// Sets file, server, database, user, password and options of a closed
// connection from the pairs of a connection string; earlier connect options are
// dropped. Raises EQXDatabaseError when the pairs name another driver.
void ConfigureConnection(QSqlDatabase &connection, const QMap<QString, QString> &pairs);

// The database a connection opens, as the trace names it: the file, or the
// database and its server ("vorlan on server db.example:5432").
QString DatabaseText(const QSqlDatabase &connection);

// Writes an empty database file, creating missing folders. The file appears
// complete or not at all, with the mode and group any new file of the process
// gets in that folder (0666 less the umask; the folder's group where the
// process may give it); in a folder with the set-group-ID bit its group may
// read and write it whatever the umask. A file that exists already, or that
// another workstation creates meanwhile, is left as it is (true). Any failure
// answers false.
bool CreateEmptySQLiteDatabase(const QString &fileName);
