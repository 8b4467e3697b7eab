#pragma once

// Fills an empty data database the way years of use would: the program's tables
// with their default rows and root groups, groups below each root group, value
// cards spread over the innermost groups, and card actions in time order.
// Everything is written in transactions with prepared statements of many rows.
#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>
#include <cstdint>

struct TSQLColumn;
struct TSQLTable;

struct TFillOptions {
  int Cards = 100000;
  int64_t Actions = 1000000;
  int Groups = 20;   // groups below each root group
  int SubGroups = 5; // groups below each of those; 0 puts the cards in the groups
  QDate FirstDay = QDate(2024, 1, 1);
  int Months = 24; // the card actions span these months from FirstDay
  uint32_t Seed = 4711;
};

struct TFillResult {
  int Groups = 0;     // groups below the root groups, nested ones included
  int ValueCards = 0; // the sample card included
  int64_t CardActions = 0;
};

TFillResult FillDatabase(const TFillOptions &options, const QSqlDatabase &connection);

// Brings the database's statistics up to date (ANALYZE; VACUUM ANALYZE on
// PostgreSQL), as a database in use has them.
void UpdateStatistics(const QSqlDatabase &connection);

// Appends rows through one prepared INSERT of many rows; the rest is written by
// Flush (also on destruction, where errors are swallowed).
class TBatchInsert {
public:
  TBatchInsert(const QSqlDatabase &connection, const TSQLTable &table, const QStringList &columns,
               int rowsPerStatement = 500);
  ~TBatchInsert();
  TBatchInsert(const TBatchInsert &) = delete;
  TBatchInsert &operator=(const TBatchInsert &) = delete;

  // One value per column, in the order given to the constructor.
  void Add(const QVariantList &row);
  void Flush();

private:
  QString StatementSQL(int rows) const;
  void Run(QSqlQuery &query, const QString &sql, int rows);

  QSqlDatabase m_connection;
  QString m_table;
  QStringList m_columns;
  std::vector<const TSQLColumn *> m_definitions;
  int m_rowsPerStatement;
  QSqlQuery m_full;
  QString m_fullSQL;
  QVariantList m_pending;
};
