#pragma once

// Loading and saving the database-held settings: the one row of the tables
// Settings and OperatorData.
#include "app/database/GlobalSettings.h"
#include "library/database/QXDBTables.h"

// Money columns are FLOAT: amounts pass through a double only here, rounded to
// the nearest 1/10000. ERangeError for a value Currency cannot hold.
Currency CurrencyFromFloat(double value);
double CurrencyToFloat(Currency value);

// The columns of a row by name, as a query answers them.
TSQLValues RecordValues(const QSqlRecord &record);

// The values of a table's default row (Settings, OperatorData); raises
// EQXDatabaseError for a table without one.
const TSQLValues &DefaultRowValues(const QString &table);

// Copy the columns a row has into the object; columns the row lacks leave their
// value unchanged.
void AssignOperatorData(TOperatorData &data, const TSQLValues &row);
void AssignSettings(TGlobalSettings &settings, const TSQLValues &row);
// Every column of the row.
TSQLValues OperatorDataValues(const TOperatorData &data);
TSQLValues SettingsValues(const TGlobalSettings &settings);

// Reads the first row of OperatorData and of Settings into `settings`; a table
// without a row first receives its default row. A table that cannot be read is
// reported to the operator and skipped. True when both were read.
bool LoadSettings(TGlobalSettings &settings, const QSqlDatabase &connection);

// Writes both rows (a missing row is inserted), both or neither. A failure is
// reported to the operator and answers false.
bool SaveSettings(const TGlobalSettings &settings, const QSqlDatabase &connection);
