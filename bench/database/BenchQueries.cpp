/*
 * Reads the card tree and the card actions by two routes each: through the program's SQL helpers
 * with columns found by name, and through fixed SQL on a forward-only query with columns taken by
 * number. Both routes fill the same row types and mix what they read into a checksum, so equal
 * checksums speak for equal rows in equal order. The tree loaders differ just in the function they
 * give BuildCardTree, which walks the levels and counts queries and rows.
 */
#include "bench/database/BenchQueries.h"

#include "app/database/DataBaseRows.h"
#include "app/database/DataBaseTables.h"
#include "library/core/QXFormat.h"
#include "library/database/QXDBError.h"
#include "library/database/QXDBTables.h"
#include "library/database/QXSQLDialect.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

// The same query that CardLevelSQL builds when the filter's list is 0. The two must change
// together, or the routes no longer do the same work.
const QString kBareCardLevelSQL =
    QStringLiteral(R"(SELECT * FROM "Cards" WHERE (("Status" IN (0)) AND ("Parent" = ?) AND ("Type" = ?)) )"
                   R"(ORDER BY "Description", "PK")");

// PK settles the order of rows with equal stamps; without it the order-dependent checksum could
// differ between two correct reads.
const QString kBareCardActionRangeSQL =
    QStringLiteral(R"(SELECT * FROM "CardActions" WHERE (("DateStamp" >= ?) AND ("DateStamp" < ?)) )"
                   R"(ORDER BY "DateStamp" DESC, "PK" DESC)");

namespace {

QString Q(const char *name) {
  return QuoteIdentifier(QString::fromLatin1(name));
}

// The multiplication after each xor makes the result depend on the order of the values, not just
// on their set. Unsigned overflow wraps, which is well defined.
void Mix(size_t &seed, size_t value) {
  seed = (seed ^ value) * 1099511628211ULL;
}

// Goes depth first and asks three queries, one per node type, for each node that is not a value
// card. A top node with one root group holding two groups has four such nodes and costs 12
// queries.
void AddChildren(TCardNode &node, const TCardLevelLoader &load, TCardTree &tree) {
  for (TCardNodeType type :
       {TCardNodeType::ntRootGroup, TCardNodeType::ntGroup, TCardNodeType::ntValueCard}) {
    // The whole level is read before going deeper, because the bare loader runs the one prepared
    // query again for the children.
    std::vector<TCardRow> rows = load(node.Row.PK, type);
    ++tree.Queries;
    for (TCardRow &row : rows) {
      const TCardSeries series = SeriesFromCode(row.Series);
      // Rows of another series take their texts from the program instead of the database, before
      // the checksum, which therefore covers the replaced description.
      if (series != TCardSeries::srSeries0) {
        row.Description = RootGroupDescription(series);
        row.Notes = RootGroupNotes(series);
      }
      ++tree.Rows;
      Mix(tree.Checksum, size_t(row.PK));
      Mix(tree.Checksum, qHash(row.Description));
      // Comes after the checksum, as it moves the row away. The recursion appends to the child's
      // own list, so the reference from back() stays valid.
      node.Children.push_back({std::move(row), {}});
      if (type != TCardNodeType::ntValueCard)
        AddChildren(node.Children.back(), load, tree);
    }
  }
}

void ThrowQueryError(const QSqlQuery &query, const QString &sql) {
  throw EQXDatabaseError(QStringLiteral("Der Datenbankbefehl ist fehlgeschlagen."),
                         query.lastError().text() + QLatin1String(" [") + sql + QLatin1Char(']'));
}

// User, Card and Notes stay out of the sum.
void AddToChecksum(TCardActionList &list, const TCardActionRow &row) {
  Mix(list.Checksum, size_t(row.PK));
  Mix(list.Checksum, size_t(row.DateStamp.toSecsSinceEpoch()));
  // Packs three small fields into one number: type 2, status 1 and a receipt give 512 + 16 + 1 =
  // 529.
  Mix(list.Checksum, size_t(row.Type) << 8 | size_t(row.CardStatus) << 4 | size_t(row.Receipt));
  // Rounded to whole hundredths, so 12.34 counts as 1234 and tiny floating-point differences do
  // not show.
  Mix(list.Checksum, size_t(qRound64(row.Units * 100)));
}

QDateTime DayStart(const QDate &day) {
  return QDateTime(day, QTime(0, 0));
}

} // namespace

// The top node is made here and not counted in Rows; its Row.PK is the parent key of the first
// three queries.
TCardTree BuildCardTree(const TCardLevelLoader &load) {
  TCardTree tree;
  tree.Top.Row.Description = QStringLiteral("Kartenverwaltung");
  tree.Top.Row.Type = NodeTypeCode(TCardNodeType::ntUnknown);
  AddChildren(tree.Top, load, tree);
  return tree;
}

// The statuses stand in the text because their number varies; parent and type are bound.
QString CardLevelSQL(const TCardStatuses &filter) {
  return Format("SELECT * FROM %s WHERE ((%s IN (%s)) AND (%s = ?) AND (%s = ?)) ORDER BY %s, %s",
                {QuoteIdentifier(TableCards), Q("Status"), StatusesToList(filter), Q("Parent"), Q("Type"),
                 Q("Description"), Q("PK")});
}

TCardTree LoadCardTree(const QSqlDatabase &connection, const TCardStatuses &filter) {
  return BuildCardTree([&](qint64 parent, TCardNodeType type) {
    // The text is built and executed anew for each level, which is part of this route's cost.
    QSqlQuery query = ExecSQL(connection, CardLevelSQL(filter), {parent, NodeTypeCode(type)});
    // Column positions are looked up once per result, so the row loop does no search by name.
    const QSqlRecord record = query.record();
    const int pk = record.indexOf(QStringLiteral("PK"));
    const int cardNumber = record.indexOf(QStringLiteral("CardNumber"));
    const int status = record.indexOf(QStringLiteral("Status"));
    const int parentColumn = record.indexOf(QStringLiteral("Parent"));
    const int typeColumn = record.indexOf(QStringLiteral("Type"));
    const int description = record.indexOf(QStringLiteral("Description"));
    const int series = record.indexOf(QStringLiteral("Series"));
    const int notes = record.indexOf(QStringLiteral("Notes"));
    std::vector<TCardRow> rows;
    while (query.next())
      rows.push_back({query.value(pk).toLongLong(), query.value(cardNumber).toInt(),
                      query.value(status).toInt(), query.value(parentColumn).toLongLong(),
                      query.value(typeColumn).toInt(), query.value(description).toString(),
                      query.value(series).toInt(), query.value(notes).toString()});
    return rows;
  });
}

TCardTree LoadCardTreeBare(const QSqlDatabase &connection) {
  QSqlQuery query(connection);
  // Must be set before the query runs; it lets Qt skip caching rows for moving backwards.
  query.setForwardOnly(true);
  if (!query.prepare(kBareCardLevelSQL))
    ThrowQueryError(query, kBareCardLevelSQL);
  // Holds the query by reference, which is fine because BuildCardTree has finished with the loader
  // when it returns.
  return BuildCardTree([&](qint64 parent, TCardNodeType type) {
    query.bindValue(0, parent);
    query.bindValue(1, NodeTypeCode(type));
    if (!query.exec())
      ThrowQueryError(query, kBareCardLevelSQL);
    std::vector<TCardRow> rows;
    // The numbers rely on the column order of the table, since the statement selects *.
    while (query.next())
      rows.push_back({query.value(0).toLongLong(), query.value(1).toInt(), query.value(2).toInt(),
                      query.value(3).toLongLong(), query.value(4).toInt(), query.value(5).toString(),
                      query.value(6).toInt(), query.value(7).toString()});
    // Releases the result but keeps the statement prepared for the next level.
    query.finish();
    return rows;
  });
}

QString CardActionRangeSQL() {
  return Format("SELECT * FROM %s WHERE ((%s >= ?) AND (%s < ?)) ORDER BY %s DESC, %s DESC",
                {QuoteIdentifier(TableCardActions), Q("DateStamp"), Q("DateStamp"), Q("DateStamp"), Q("PK")});
}

TCardActionList LoadCardActions(const QSqlDatabase &connection, const QDate &from, const QDate &to) {
  // The last day is included: the range ends at the start of the day after it.
  QSqlQuery query = ExecSQL(connection, CardActionRangeSQL(), {DayStart(from), DayStart(to.addDays(1))});
  const QSqlRecord record = query.record();
  const int pk = record.indexOf(QStringLiteral("PK"));
  const int dateStamp = record.indexOf(QStringLiteral("DateStamp"));
  const int type = record.indexOf(QStringLiteral("Type"));
  const int user = record.indexOf(QStringLiteral("User"));
  const int card = record.indexOf(QStringLiteral("Card"));
  const int receipt = record.indexOf(QStringLiteral("Receipt"));
  const int cardStatus = record.indexOf(QStringLiteral("CardStatus"));
  const int units = record.indexOf(QStringLiteral("VorlandUnits"));
  const int notes = record.indexOf(QStringLiteral("Notes"));
  TCardActionList list;
  while (query.next()) {
    // Of the receipt's time stamp just its presence is kept.
    list.Rows.push_back({query.value(pk).toLongLong(), query.value(dateStamp).toDateTime(),
                         query.value(type).toInt(), query.value(user).toInt(), query.value(card).toLongLong(),
                         !query.value(receipt).isNull(), query.value(cardStatus).toInt(),
                         query.value(units).toDouble(), query.value(notes).toString()});
    AddToChecksum(list, list.Rows.back());
  }
  return list;
}

TCardActionList LoadCardActionsBare(const QSqlDatabase &connection, const QDate &from, const QDate &to) {
  QSqlQuery query(connection);
  query.setForwardOnly(true);
  if (!query.prepare(kBareCardActionRangeSQL))
    ThrowQueryError(query, kBareCardActionRangeSQL);
  // Stamps are bound through ParameterValue, as TBatchInsert::Run does when writing them. With
  // from and to both 2024-03-01 the bounds are midnight of 1 and of 2 March.
  query.bindValue(0, ParameterValue(DialectOf(connection), DayStart(from)));
  query.bindValue(1, ParameterValue(DialectOf(connection), DayStart(to.addDays(1))));
  if (!query.exec())
    ThrowQueryError(query, kBareCardActionRangeSQL);
  TCardActionList list;
  while (query.next()) {
    // Positions 6 and 7 are skipped: they are selected by the * but have no place in the row.
    list.Rows.push_back({query.value(0).toLongLong(), query.value(1).toDateTime(), query.value(2).toInt(),
                         query.value(3).toInt(), query.value(4).toLongLong(), !query.value(5).isNull(),
                         query.value(8).toInt(), query.value(9).toDouble(), query.value(10).toString()});
    AddToChecksum(list, list.Rows.back());
  }
  return list;
}
