#pragma once

// The SQL dialects the program speaks: SQLite for the embedded database file,
// PostgreSQL for a database shared by several workstations.
#include <QString>

class QSqlDatabase;

enum class TSQLDialect { SQLite, PostgreSQL };

// The dialect of an open or configured connection; raises EQXDatabaseError for
// any other kind of database.
TSQLDialect DialectOf(const QSqlDatabase &connection);

// An identifier in double quotes, embedded quotes doubled. Every table and
// column name is written this way ("User" is reserved in PostgreSQL).
QString QuoteIdentifier(const QString &name);

// Whether two names address the same table or column: SQLite folds case even
// for quoted names, PostgreSQL keeps quoted names exact.
bool SameIdentifier(TSQLDialect dialect, const QString &a, const QString &b);
