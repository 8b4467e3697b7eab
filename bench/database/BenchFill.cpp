/*
 * Fills the tables in stages linked by keys: the group keys become the cards' Parent, and the card
 * keys, read back after the first commit, become the actions' Card. One generator, seeded from the
 * options, passes through the stages in a fixed order, so a changed or added draw shifts all
 * random values after it. Cards and actions go through TBatchInsert, which collects values in a
 * flat list and sends them as many-row INSERTs. UpdateStatistics belongs after the fill, outside
 * its transactions.
 */
#include "bench/database/BenchFill.h"

#include "app/database/CodeTables.h"
#include "app/database/DataBaseRows.h"
#include "app/database/DataBaseTables.h"
#include "library/core/QXFormat.h"
#include "library/database/QXDBError.h"
#include "library/database/QXDBTables.h"
#include "library/database/QXSQLBuilder.h"
#include "library/database/QXSQLDialect.h"

#include <QDateTime>
#include <QSqlError>
#include <random>

namespace {

const QString kContentVersion = QStringLiteral("3.0.0.0");

// The null still carries its type, so the variant tells a missing time stamp from a missing text.
QVariant NullStamp() {
  return QVariant(QMetaType::fromType<QDateTime>());
}
QVariant NullText() {
  return QVariant(QMetaType::fromType<QString>());
}

// Copies the first column out in the query's order; the query ends on return, so no open cursor
// remains while the callers write.
std::vector<qint64> Keys(const QSqlDatabase &connection, const QString &sql, const QVariantList &values) {
  QSqlQuery query = ExecSQL(connection, sql, values);
  std::vector<qint64> keys;
  while (query.next())
    keys.push_back(query.value(0).toLongLong());
  return keys;
}

// Groups are inserted singly because each new key is needed at once as the Parent of the next
// level; TBatchInsert returns no keys.
qint64 AddGroup(qint64 parent, const QString &description, const QSqlDatabase &connection) {
  return InsertReturningKey(ApplicationTable(TableCards),
                            {{QStringLiteral("Status"), StatusCode(TCardStatus::csActive)},
                             {QStringLiteral("Parent"), parent},
                             {QStringLiteral("Type"), NodeTypeCode(TCardNodeType::ntGroup)},
                             {QStringLiteral("Description"), description},
                             {QStringLiteral("Series"), SeriesCode(TCardSeries::srSeries0)}},
                            connection);
}

// The groups below the root groups; answers the innermost ones, which hold the cards.
std::vector<qint64> AddGroups(const TFillOptions &options, const QSqlDatabase &connection,
                              TFillResult &result) {
  // The order by Series fixes which root group gets which number in the names below.
  const std::vector<qint64> roots =
      Keys(connection,
           Format("SELECT %s FROM %s WHERE %s = ? ORDER BY %s",
                  {QuoteIdentifier(QStringLiteral("PK")), QuoteIdentifier(TableCards),
                   QuoteIdentifier(QStringLiteral("Type")), QuoteIdentifier(QStringLiteral("Series"))}),
           {NodeTypeCode(TCardNodeType::ntRootGroup)});
  // Without groups the cards hang directly below the root groups.
  if (options.Groups <= 0)
    return roots;
  std::vector<qint64> leaves;
  for (size_t r = 0; r < roots.size(); ++r) {
    for (int g = 1; g <= options.Groups; ++g) {
      // The third group of the first root is "Gruppe 1.03", its second subgroup "Gruppe 1.03.02".
      // Two digits keep the names in numeric order when sorted as text, up to 99. With 20 groups
      // of 5 subgroups each root gets 120 groups, of which 100 are leaves.
      const qint64 group = AddGroup(roots[r], Format("Gruppe %d.%.2d", {int(r + 1), g}), connection);
      ++result.Groups;
      if (options.SubGroups <= 0) {
        leaves.push_back(group);
        continue;
      }
      for (int s = 1; s <= options.SubGroups; ++s) {
        leaves.push_back(AddGroup(group, Format("Gruppe %d.%.2d.%.2d", {int(r + 1), g, s}), connection));
        ++result.Groups;
      }
    }
  }
  return leaves;
}

// Value cards in random groups; one in 25 inactive, one in 100 deleted.
void AddValueCards(const TFillOptions &options, const std::vector<qint64> &groups, std::mt19937 &random,
                   const QSqlDatabase &connection) {
  TBatchInsert insert(connection, ApplicationTable(TableCards),
                      {QStringLiteral("CardNumber"), QStringLiteral("Status"), QStringLiteral("Parent"),
                       QStringLiteral("Type"), QStringLiteral("Description"), QStringLiteral("Series")});
  // Needs at least one group, since the upper bound is size() - 1.
  std::uniform_int_distribution<size_t> group(0, groups.size() - 1);
  for (int i = 0; i < options.Cards; ++i) {
    const int number = 10000 + i;
    // The remainders cannot clash, as i % 100 == 1 means i % 25 == 1. Of cards 0 to 99, card 1 is
    // deleted, cards 0, 25, 50 and 75 are inactive and 95 are active.
    const TCardStatus status = i % 100 == 1  ? TCardStatus::csDeleted
                               : i % 25 == 0 ? TCardStatus::csInactive
                                             : TCardStatus::csActive;
    insert.Add({number, StatusCode(status), groups[group(random)], NodeTypeCode(TCardNodeType::ntValueCard),
                QString::number(number), SeriesCode(TCardSeries::srSeries0)});
  }
  // Called here so that an error in the last rows is thrown; the destructor would swallow it and
  // the commit would follow.
  insert.Flush();
}

// Card actions in time order over the months, on random value cards: mostly
// loads, some clearings and cancellations.
void AddCardActions(const TFillOptions &options, const std::vector<qint64> &cards, std::mt19937 &random,
                    const QSqlDatabase &connection) {
  TBatchInsert insert(connection, ApplicationTable(TableCardActions),
                      {QStringLiteral("DateStamp"), QStringLiteral("Type"), QStringLiteral("User"),
                       QStringLiteral("Card"), QStringLiteral("Receipt"), QStringLiteral("OldData"),
                       QStringLiteral("Data"), QStringLiteral("CardStatus"), QStringLiteral("VorlandUnits"),
                       QStringLiteral("Notes")});
  const QDateTime first(options.FirstDay, QTime(0, 0));
  const qint64 span = first.secsTo(QDateTime(options.FirstDay.addMonths(options.Months), QTime(0, 0)));
  // The seconds available to each action: 24 months from 2024-01-01 are 731 days or 63158400 s, so
  // a million actions get a step of 63. The inner max avoids a division by zero, the outer one
  // keeps the jitter range valid when there are more actions than seconds.
  const qint64 step = std::max<qint64>(1, span / std::max<int64_t>(1, options.Actions));
  static const int kLoads[] = {5, 10, 15, 20, 25, 30, 50, 100};
  std::uniform_int_distribution<qint64> jitter(0, step - 1);
  std::uniform_int_distribution<size_t> card(0, cards.size() - 1);
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<int> load(0, 7);
  std::uniform_int_distribution<int> user(1, 5);
  std::uniform_int_distribution<int> cents(50, 20000);
  const QByteArray empty(""); // the card images are written empty
  for (int64_t i = 0; i < options.Actions; ++i) {
    // Base times lie at least step apart where the span allows it and the jitter stays below step,
    // so the stamps never run backwards. With a step forced up to 1 the jitter is 0 and stamps may
    // repeat.
    const QDateTime stamp = first.addSecs(span * i / options.Actions + jitter(random));
    const int kind = percent(random);
    // Of 100 equally likely values, 0 to 84 give a load, 85 to 94 a clearing and 95 to 99 a
    // cancellation.
    const TCardActionType type = kind < 85   ? TCardActionType::catLoad
                                 : kind < 95 ? TCardActionType::catClear
                                             : TCardActionType::catCancel;
    const bool isLoad = type == TCardActionType::catLoad;
    const double units = type == TCardActionType::catClear ? cents(random) / 100.0 : kLoads[load(random)];
    // A braced list is evaluated left to right, which fixes the order of the draws. The receipt's
    // draw happens for loads alone, so rows use different numbers of draws. About 70% of the loads
    // get a receipt three seconds after the stamp.
    insert.Add({stamp, CardActionTypeCode(type), percent(random) < 20 ? 0 : user(random), cards[card(random)],
                isLoad && percent(random) < 70 ? QVariant(stamp.addSecs(3)) : NullStamp(), empty, empty,
                CardActionStatusCode(type == TCardActionType::catClear ? TCardActionStatus::casEmpty
                                                                       : TCardActionStatus::casLoaded),
                units, percent(random) < 2 ? QVariant(QStringLiteral("Kulanz")) : NullText()});
  }
  insert.Flush();
}

} // namespace

// Keeps the column pointers that the table hands out, so those definitions must stay alive as long
// as this object. The full-size statement is prepared once and reused; 500 rows of 10 columns make
// 5000 parameters, and databases limit that number.
TBatchInsert::TBatchInsert(const QSqlDatabase &connection, const TSQLTable &table, const QStringList &columns,
                           int rowsPerStatement)
    : m_connection(connection), m_table(table.Name), m_columns(columns),
      m_rowsPerStatement(std::max(1, rowsPerStatement)), m_full(connection) {
  for (const QString &name : columns) {
    const TSQLColumn *column = table.Column(name);
    if (!column)
      throw EQXDatabaseError(Format("Die Tabelle %s hat keine Spalte %s.", {table.Name, name}));
    m_definitions.push_back(column);
  }
  m_fullSQL = StatementSQL(m_rowsPerStatement);
  if (!m_full.prepare(m_fullSQL))
    throw EQXDatabaseError(QStringLiteral("Der Datenbankbefehl ist fehlgeschlagen."),
                           m_full.lastError().text());
}

// An exception leaving a destructor would end the program, above all while another one is already
// unwinding.
TBatchInsert::~TBatchInsert() {
  try {
    Flush();
  } catch (const EQXDatabaseError &) {
  }
}

QString TBatchInsert::StatementSQL(int rows) const {
  // The builder's single-row statement, then further rows of the same marks.
  QString sql = InsertSQL(m_table, m_columns);
  QStringList marks;
  for (qsizetype i = 0; i < m_columns.size(); ++i)
    marks << QStringLiteral("?");
  const QString row = QLatin1String(", (") + marks.join(QLatin1String(", ")) + QLatin1Char(')');
  for (int i = 1; i < rows; ++i)
    sql += row;
  return sql;
}

void TBatchInsert::Add(const QVariantList &row) {
  if (row.size() != m_columns.size())
    throw EQXDatabaseError(
        Format("%d Werte für %d Spalten der Tabelle %s.", {int(row.size()), int(m_columns.size()), m_table}));
  for (qsizetype i = 0; i < row.size(); ++i)
    m_pending << FitValue(*m_definitions[size_t(i)], row[i]);
  // The list counts values, not rows: 500 rows of 6 columns are due at 3000.
  if (m_pending.size() == qsizetype(m_rowsPerStatement) * m_columns.size())
    Run(m_full, m_fullSQL, m_rowsPerStatement);
}

void TBatchInsert::Flush() {
  const int rows = int(m_pending.size() / m_columns.size());
  if (rows == 0)
    return;
  if (rows == m_rowsPerStatement) {
    Run(m_full, m_fullSQL, rows);
    return;
  }
  // The remainder needs a shorter statement of its own: 1234 rows go out as two batches of 500 and
  // a tail of 234.
  QSqlQuery tail(m_connection);
  const QString sql = StatementSQL(rows);
  if (!tail.prepare(sql))
    throw EQXDatabaseError(QStringLiteral("Der Datenbankbefehl ist fehlgeschlagen."),
                           tail.lastError().text());
  Run(tail, sql, rows);
}

void TBatchInsert::Run(QSqlQuery &query, const QString &sql, int rows) {
  const int count = rows * int(m_columns.size());
  const TSQLDialect dialect = DialectOf(m_connection);
  // Values lie row after row, so column c of row r has position r * columns + c, the order of the
  // marks in the text.
  for (int i = 0; i < count; ++i)
    query.bindValue(i, ParameterValue(dialect, m_pending[i]));
  // Cleared before the execution, so that a failed batch is not sent again by the destructor's
  // Flush.
  m_pending.clear();
  if (!query.exec())
    throw EQXDatabaseError(QStringLiteral("Der Datenbankbefehl ist fehlgeschlagen."),
                           query.lastError().text() + QLatin1String(" [") + sql.left(200) +
                               QLatin1String("...]"));
  query.finish();
}

TFillResult FillDatabase(const TFillOptions &options, const QSqlDatabase &connection) {
  TFillResult result;
  std::mt19937 random(options.Seed);
  ReorganiseTables(connection, kContentVersion);
  {
    TDBTransaction transaction(connection);
    const std::vector<qint64> groups = AddGroups(options, connection, result);
    AddValueCards(options, groups, random, connection);
    transaction.Commit();
  }
  // Read back because the batches return no keys. Value cards among the default rows are found
  // too, so the count can exceed options.Cards. The order by PK ties each random index to a fixed
  // card.
  const std::vector<qint64> cards =
      Keys(connection,
           Format("SELECT %s FROM %s WHERE %s = ? ORDER BY %s",
                  {QuoteIdentifier(QStringLiteral("PK")), QuoteIdentifier(TableCards),
                   QuoteIdentifier(QStringLiteral("Type")), QuoteIdentifier(QStringLiteral("PK"))}),
           {NodeTypeCode(TCardNodeType::ntValueCard)});
  result.ValueCards = int(cards.size());
  // AddCardActions draws from the card list and so needs at least one; otherwise CardActions stays
  // 0.
  if (options.Actions > 0 && !cards.empty()) {
    TDBTransaction transaction(connection);
    AddCardActions(options, cards, random, connection);
    transaction.Commit();
    result.CardActions = options.Actions;
  }
  return result;
}

// PostgreSQL refuses VACUUM inside a transaction block, so no transaction may be open on the
// connection here.
void UpdateStatistics(const QSqlDatabase &connection) {
  ExecSQL(connection, DialectOf(connection) == TSQLDialect::SQLite ? QStringLiteral("ANALYZE")
                                                                   : QStringLiteral("VACUUM ANALYZE"));
}
