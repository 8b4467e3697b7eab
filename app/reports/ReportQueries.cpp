/*
 * Builds the SQL for the reports from the table definitions, with values for the "?" placeholders
 * in the order they appear. The card action queries share one SELECT that joins each action to its
 * card and user and gives every column a unique alias. Callers add their own conditions and
 * sorting to it.
 */
#include "app/reports/ReportQueries.h"

#include "app/database/CodeTables.h"
#include "app/database/DataBaseTables.h"
#include "library/database/QXSQLDialect.h"

#include <map>

namespace {

QString Column(const QString &table, const QString &column) {
  return QuoteIdentifier(table) + QLatin1Char('.') + QuoteIdentifier(column);
}

// "SELECT <the columns, aliased> FROM (CardActions LEFT JOIN Cards ...) LEFT JOIN Users ...":
// the fields named, or every column when none are named.
QString CardActionSelect(const QStringList &fields = {}) {
  const QString tables[] = {TableCardActions, TableCards, TableUsers};
  // Counted in lower case, so names that differ only in case also count as shared.
  std::map<QString, int> uses; // lower-case column name -> tables having it
  for (const QString &table : tables)
    for (const TSQLColumn &column : ApplicationTable(table).Columns)
      ++uses[column.Name.toLower()];
  QStringList columns;
  for (const QString &table : tables) {
    for (const TSQLColumn &column : ApplicationTable(table).Columns) {
      // Left out of the SELECT but already counted above, so a name shared with a binary column
      // still gets its table prefix.
      if (column.Type == TSQLType::Binary)
        continue;
      // PK occurs in all three tables and becomes "CardActions.PK"; a name found in one table
      // stays bare. The fields asked for must use this alias, so "PK" alone selects nothing.
      const QString alias =
          uses[column.Name.toLower()] > 1 ? table + QLatin1Char('.') + column.Name : column.Name;
      if (fields.isEmpty() || fields.contains(alias, Qt::CaseInsensitive))
        columns << Column(table, column.Name) + QStringLiteral(" AS ") + QuoteIdentifier(alias);
    }
  }
  if (columns.isEmpty()) // a template that names none of the fields still gets its rows
    columns << Column(TableCardActions, QStringLiteral("PK")) + QStringLiteral(" AS ") +
                   QuoteIdentifier(TableCardActions + QStringLiteral(".PK"));
  // The left joins keep actions that have no matching card or user, with NULL in those columns.
  // All markers are filled in one call, so a percent sign inside a column name is not taken for a
  // marker.
  return QStringLiteral("SELECT %1\nFROM (%2 LEFT JOIN %3 ON %4 = %5) LEFT JOIN %6 ON %7 = %8")
      .arg(columns.join(QStringLiteral(", ")), QuoteIdentifier(TableCardActions), QuoteIdentifier(TableCards),
           Column(TableCardActions, QStringLiteral("Card")), Column(TableCards, QStringLiteral("PK")),
           QuoteIdentifier(TableUsers), Column(TableCardActions, QStringLiteral("User")),
           Column(TableUsers, QStringLiteral("PK")));
}

} // namespace

TReportQuery QuittungQuery(int cardActionPK) {
  return {CardActionSelect() +
              QStringLiteral("\nWHERE (%1 = ?)").arg(Column(TableCardActions, QStringLiteral("PK"))),
          {cardActionPK}};
}

TReportQuery LadungenQuery(const TRRFDate &range, std::optional<int> card, const QStringList &fields) {
  const QString stamp = Column(TableCardActions, QStringLiteral("DateStamp"));
  TReportQuery query;
  QStringList conditions;
  if (range.Active) {
    conditions << QStringLiteral("(%1 >= ?) AND (%1 < ?)").arg(stamp);
    // The end is the start of the following day, excluded: for 1 to 31 March the limit is < 1
    // April, which takes in all times on the 31st. These two values must come before the card's,
    // as their placeholders do.
    query.Values << range.From << range.To.addDays(1);
  }
  // This condition is added in every case, so the WHERE clause is never empty.
  conditions << QStringLiteral("%1 IN (%2, %3)")
                    .arg(Column(TableCardActions, QStringLiteral("Type")))
                    .arg(CardActionTypeCode(TCardActionType::catLoad))
                    .arg(CardActionTypeCode(TCardActionType::catClear));
  // Tests whether a card was given and not its value, so card 0 still restricts the query.
  if (card) {
    conditions << QStringLiteral("%1 = ?").arg(Column(TableCardActions, QStringLiteral("Card")));
    query.Values << *card;
  }
  // Each condition gets its own parentheses. PK as second sort key gives actions with the same
  // time stamp a fixed order.
  query.SQL = CardActionSelect(fields) + QStringLiteral("\nWHERE (") +
              conditions.join(QStringLiteral(") AND (")) +
              QStringLiteral(")\nORDER BY %1, %2").arg(stamp, Column(TableCardActions, QStringLiteral("PK")));
  return query;
}

// Reads every row and names each column, binary ones included, under its own name.
TReportQuery OperatorDataQuery() {
  QStringList columns;
  for (const TSQLColumn &column : ApplicationTable(TableOperatorData).Columns)
    columns << QuoteIdentifier(column.Name);
  return {QStringLiteral("SELECT %1 FROM %2")
              .arg(columns.join(QStringLiteral(", ")), QuoteIdentifier(TableOperatorData)),
          {}};
}

// Taken from the table definition, so a DateTime column added there appears here without a change;
// the names carry no table prefix.
QStringList CardActionDateTimeFields() {
  QStringList fields;
  for (const TSQLColumn &column : ApplicationTable(TableCardActions).Columns)
    if (column.Type == TSQLType::DateTime)
      fields << column.Name;
  return fields;
}
