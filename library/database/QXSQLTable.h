#pragma once

// Tables as data: an ordered list of columns with abstract types that the SQL
// builders render for each dialect.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

enum class TSQLType {
  IdentityPK, // integer key the database counts up; deleted keys are never reused
  Integer,    // 32-bit integer
  TinyInt,    // small code 0..255
  Text,       // text of at most Size characters
  Float,      // double precision
  DateTime,
  Boolean,
  Binary // bytes; Size is the documented maximum
};

struct TSQLColumn {
  QString Name;
  TSQLType Type = TSQLType::Integer;
  int Size = 0;         // characters of a Text column, bytes of a Binary column
  bool NotNull = false; // enforced on tables created with the column only
};

using TSQLColumns = std::vector<TSQLColumn>;

// An index that the queries of the table's lists, tree and reports need.
struct TSQLIndex {
  QString Name; // unique in the database
  QStringList Columns;
  QString Replaces = {}; // an index of earlier structures that this one makes redundant
};

struct TSQLTable {
  QString Name;
  TSQLColumns Columns;
  QStringList PrimaryKey = {}; // a key over several columns; empty for none
  std::vector<TSQLIndex> Indexes = {};

  // The column of that name (compared ignoring case), nullptr when there is none.
  const TSQLColumn *Column(const QString &name) const;
  // The identity key column, nullptr when the table has none.
  const TSQLColumn *KeyColumn() const;
};

// The text cut to the column's width, counted in characters as the databases
// count them (a character outside the basic plane is one, never split).
QString FitText(const TSQLColumn &column, const QString &text);

// A value ready to be written to the column: texts cut to the width, anything
// else unchanged.
QVariant FitValue(const TSQLColumn &column, const QVariant &value);
