/*
 * Looks up columns in a table definition and cuts text values to the column's width.
 */
#include "library/database/QXSQLTable.h"

#include <algorithm>

const TSQLColumn *TSQLTable::Column(const QString &name) const {
  auto it = std::find_if(Columns.begin(), Columns.end(),
                         [&](const TSQLColumn &c) { return c.Name.compare(name, Qt::CaseInsensitive) == 0; });
  // Points into Columns, so it is valid only until that list changes.
  return it == Columns.end() ? nullptr : &*it;
}

const TSQLColumn *TSQLTable::KeyColumn() const {
  auto it = std::find_if(Columns.begin(), Columns.end(),
                         [](const TSQLColumn &c) { return c.Type == TSQLType::IdentityPK; });
  return it == Columns.end() ? nullptr : &*it;
}

QString FitText(const TSQLColumn &column, const QString &text) {
  if (column.Type != TSQLType::Text || column.Size <= 0)
    return text;
  qsizetype units = 0;
  for (int characters = 0; units < text.size(); ++characters) {
    if (characters == column.Size)
      return text.left(units);
    // Size counts characters, and a surrogate pair is one of them: at Size 2, "a", a pair and "b"
    // are cut after 3 units, never inside the pair.
    const bool pair =
        text.at(units).isHighSurrogate() && units + 1 < text.size() && text.at(units + 1).isLowSurrogate();
    units += pair ? 2 : 1;
  }
  return text;
}

QVariant FitValue(const TSQLColumn &column, const QVariant &value) {
  if (column.Type != TSQLType::Text || value.isNull() || value.typeId() != QMetaType::QString)
    return value;
  return FitText(column, value.toString());
}
