#pragma once

// The two lists the operator waits for, each read two ways on one connection:
//  - as the program reads them: the statement built per call from the SQL
//    builders and code tables, run through ExecSQL with bound values, columns
//    found by name;
//  - bare: the same statement as fixed text, prepared once per load, read
//    forward only, columns by position.
// Both routes fill the same rows, so their results can be compared.
#include "app/database/CodeTables.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <vector>

// One Cards row.
struct TCardRow {
  qint64 PK = 0;
  int CardNumber = 0;
  int Status = 0;
  qint64 Parent = 0;
  int Type = 0;
  QString Description;
  int Series = 0;
  QString Notes;
};

struct TCardNode {
  TCardRow Row;
  std::vector<TCardNode> Children;
};

// The card administration's tree below its top entry "Kartenverwaltung".
struct TCardTree {
  TCardNode Top;
  int Queries = 0;
  int Rows = 0;
  size_t Checksum = 0; // over keys and texts in tree order
};

// The rows of one node type below one parent, in the order they are shown.
using TCardLevelLoader = std::function<std::vector<TCardRow>(qint64 parent, TCardNodeType type)>;

// Builds the tree from the top (key 0) down: below each parent its root
// groups, then its groups, each followed by its own children, then its value
// cards. Root groups show their fixed texts.
TCardTree BuildCardTree(const TCardLevelLoader &load);

// The statement of one tree level for a status filter, as the program builds it.
QString CardLevelSQL(const TCardStatuses &filter);
// The same statement written out for the default filter (active entries).
extern const QString kBareCardLevelSQL;

TCardTree LoadCardTree(const QSqlDatabase &connection, const TCardStatuses &filter);
TCardTree LoadCardTreeBare(const QSqlDatabase &connection);

// One CardActions row of the card-action list.
struct TCardActionRow {
  qint64 PK = 0;
  QDateTime DateStamp;
  int Type = 0;
  int User = 0;
  qint64 Card = 0;
  bool Receipt = false;
  int CardStatus = 0;
  double Units = 0;
  QString Notes;
};

struct TCardActionList {
  std::vector<TCardActionRow> Rows;
  size_t Checksum = 0;
};

// The card actions from the first day up to and including the last day, newest
// first, ties by descending key.
QString CardActionRangeSQL();
extern const QString kBareCardActionRangeSQL;

TCardActionList LoadCardActions(const QSqlDatabase &connection, const QDate &from, const QDate &to);
TCardActionList LoadCardActionsBare(const QSqlDatabase &connection, const QDate &from, const QDate &to);
