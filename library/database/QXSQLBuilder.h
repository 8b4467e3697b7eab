#pragma once

// SQL texts for one dialect. Identifiers are always quoted; values are never
// part of the text, they are bound as parameters.
#include "library/database/QXSQLDialect.h"
#include "library/database/QXSQLTable.h"

// The type of a column, e.g. VARCHAR(50), TIMESTAMP or BYTEA.
QString ColumnTypeSQL(TSQLDialect dialect, const TSQLColumn &column);

// The identity key of a table: counted up by the database, never reused.
QString IdentityPKSQL(TSQLDialect dialect, const QString &table);

// "Name" TYPE [NOT NULL]; the identity key with its constraint.
QString ColumnSQL(TSQLDialect dialect, const QString &table, const TSQLColumn &column);

// CREATE TABLE with the table's full column list and its key.
QString CreateTableSQL(TSQLDialect dialect, const TSQLTable &table);

// CREATE INDEX IF NOT EXISTS "Index" ON "Table" ("a", "b")
QString CreateIndexSQL(const QString &table, const TSQLIndex &index);

// ALTER TABLE "Name"
QString AlterTableSQL(const QString &table);

// One statement that adds one column to an existing table. The column is added
// without NOT NULL, since the rows already there have no value for it.
QString AddColumnSQL(TSQLDialect dialect, const QString &table, const TSQLColumn &column);

// INSERT INTO "Name" ("a", "b") VALUES (?, ?) [RETURNING "key"]; DEFAULT VALUES
// when no column is given.
QString InsertSQL(const QString &table, const QStringList &columns, const QString &returning = QString());
