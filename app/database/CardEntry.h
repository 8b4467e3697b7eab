#pragma once

// One entry of the card administration (table Cards) as it is stored now,
// with the series of the root group at or above it, in one statement.
#include "app/database/CodeTables.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

struct TCardEntry {
  QString Description;
  QString Notes;
  // The row's own series: a root group's.
  TCardSeries Series = TCardSeries::srSeries0;
  // The series code of the root group at or above the entry; 0 when the
  // entries above it end without one or go round in a cycle.
  quint8 RootSeries = 0;
};

// The entry with this key; nullopt when no row has it (key 0: the top of the
// tree). A cycle of parents above it is logged. Raises EQXDatabaseError when
// the database refuses the statement.
std::optional<TCardEntry> ReadCardEntry(const QSqlDatabase &connection, int key);
