/*
 * Reads one row of the Cards table and finds the root group it belongs to. One recursive statement
 * climbs the Parent links and stops at the first root group or at a depth limit. The stored codes
 * are then turned into enumerations through the code tables, and a climb that hit the limit is
 * logged.
 */
#include "app/database/CardEntry.h"

#include "app/database/DataBaseTables.h"
#include "library/core/QXFormat.h"
#include "library/core/QXLogging.h"
#include "library/database/QXDBRows.h"
#include "library/database/QXSQLDialect.h"

std::optional<TCardEntry> ReadCardEntry(const QSqlDatabase &connection, int key) {
  if (key == 0)
    return std::nullopt;
  // The walk from the entry up to its root group; a chain longer than any
  // tree of groups is a cycle.
  constexpr int MaxDepth = 1000;
  // For entry 12 in group 5 under root group 2 the walk has depths 1, 2 and 3, and T is the row at
  // depth 3. The LEFT JOIN keeps the entry when T is empty.
  static const QString sql = Format(
      "WITH RECURSIVE Up(Parent, Type, Series, Depth) AS ("
      "SELECT %0:s, %1:s, %2:s, 1 FROM %3:s WHERE %4:s = ? "
      "UNION ALL SELECT C.%0:s, C.%1:s, C.%2:s, Up.Depth + 1 FROM %3:s C JOIN Up ON C.%4:s = Up.Parent "
      "WHERE Up.Type <> ? AND Up.Depth < ?) "
      "SELECT E.%5:s, E.%6:s, E.%2:s, T.Type, T.Series, T.Depth FROM %3:s E LEFT JOIN "
      "(SELECT Type, Series, Depth FROM Up WHERE Type = ? OR Depth >= ? LIMIT 1) T ON 1 = 1 "
      "WHERE E.%4:s = ?",
      {QuoteIdentifier(QStringLiteral("Parent")), QuoteIdentifier(QStringLiteral("Type")),
       QuoteIdentifier(QStringLiteral("Series")), QuoteIdentifier(TableCards),
       QuoteIdentifier(QStringLiteral("PK")), QuoteIdentifier(QStringLiteral("Description")),
       QuoteIdentifier(QStringLiteral("Notes"))});
  const int root = NodeTypeCode(TCardNodeType::ntRootGroup);
  TQXRowCursor rows(connection);
  // The values follow the order of the question marks in the text.
  rows.Open(sql, {key, root, MaxDepth, root, MaxDepth, key});
  if (!rows.Next())
    return std::nullopt;
  const TQXRowValues &row = rows.Row();
  TCardEntry entry;
  entry.Description = row.Text(0);
  entry.Notes = row.Text(1);
  entry.Series = SeriesFromCode(int(row.Integer(2)));
  if (!row.IsNull(3)) {
    // The root test comes first, so a root group at exactly depth 1000 is not logged as a cycle.
    if (NodeTypeFromCode(int(row.Integer(3))) == TCardNodeType::ntRootGroup)
      entry.RootSeries = quint8(SeriesCode(SeriesFromCode(int(row.Integer(4)))));
    else if (row.Integer(5) >= MaxDepth)
      GeneralLogger()->Send(Format("Kartenverwaltung: Zyklus über Eintrag %d", {key}), QStringLiteral("TDM"));
  }
  return entry;
}
