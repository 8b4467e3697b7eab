#pragma once

// The tables of the data database as data: the application's seven tables and
// the user-security tables, the rows a new database starts with, and the
// creation or extension of all of them on a connection.
#include "library/database/QXDBTables.h"

// Database table names.
inline const QString TableDatabaseVersion = QStringLiteral("DatabaseVersion");
inline const QString TableSettings = QStringLiteral("Settings");
inline const QString TableOperatorData = QStringLiteral("OperatorData");
inline const QString TableCards = QStringLiteral("Cards");
inline const QString TableCardActions = QStringLiteral("CardActions");
inline const QString TableUsers = QStringLiteral("Users");
inline const QString TableUserActions = QStringLiteral("UserActions");
// The card writes recorded before the card was written and not yet settled.
inline const QString TableCardWrites = QStringLiteral("CardWrites");

// The application's tables in the order they are created: DatabaseVersion,
// Settings, OperatorData, Cards, CardActions, Users, UserActions, CardWrites.
const std::vector<TSQLTable> &ApplicationTables();

// The user-security tables (UCS_*) in the order they are created. Passwords are
// kept as Argon2id hash texts, so the password columns are wide enough for them.
const std::vector<TSQLTable> &SecurityTables();

// One of the tables above by name; raises EQXDatabaseError for an unknown name.
const TSQLTable &ApplicationTable(const QString &name);

// Creates or extends each table in order and answers what changed; the first
// failure raises EQXDatabaseError and the later tables are left alone.
std::vector<TTableUpdate> CreateOrExtendTables(const std::vector<TSQLTable> &tables,
                                               const QSqlDatabase &connection);

// A row that a table receives while it has none.
struct TDefaultRow {
  QString Table;
  TSQLValues Values;
};

// The default Settings row and the sample OperatorData row.
const std::vector<TDefaultRow> &DefaultRows();

// Writes each default row into its table when that table is empty and answers
// the tables that received one.
QStringList InsertDefaultRows(const QSqlDatabase &connection);
