#pragma once

// The steps that create or extend the application's tables and give them the
// rows they need: the version rows of a new table, the default Settings row,
// the sample OperatorData row, and the root groups and sample card of the card
// administration.
#include "app/database/CodeTables.h"

#include <QSqlDatabase>

// What a reorganisation found.
struct TReorganisation {
  // The Settings or the OperatorData table had to be created: the start-up
  // opens the options.
  bool NewDatabase = false;
};

// The texts of a root group (series 1 and 2); empty for series 0.
QString RootGroupDescription(TCardSeries series);
QString RootGroupNotes(TCardSeries series);

// Appends the root group of the series at the top of the tree and answers its key.
qint64 AddRootGroup(TCardSeries series, const QSqlDatabase &connection);

// The rows of an existing Cards table: refreshes the root groups' texts; an empty
// table gets both root groups and the sample card. A missing root group 1 is
// added and every top-level row that is no root group moves under it; a missing
// root group 2 is added.
void FillCards(const QSqlDatabase &connection);

// Creates or extends every application table in order, each filled as it needs.
// DatabaseVersion is only created, with a ContentVersion row of `contentVersion`
// and an empty StructureVersion row. The first failure raises EQXDatabaseError
// with the operator's warning and the later tables are left alone.
TReorganisation ReorganiseTables(const QSqlDatabase &connection, const QString &contentVersion);
