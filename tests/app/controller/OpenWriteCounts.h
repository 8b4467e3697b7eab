#pragma once

// What the database holds of recorded card writes, for the tests that take a
// load apart at every point.
#include "app/database/CodeTables.h"
#include "library/database/QXDBTables.h"

namespace qxtest {

inline int CountOf(const QSqlDatabase &connection, const QString &sql, const QVariantList &values = {}) {
  QSqlQuery query = ExecSQL(connection, sql, values);
  return query.next() ? query.value(0).toInt() : -1;
}

// The undecided card actions and the open writes (CardWrites rows).
inline int UndecidedCount(const QSqlDatabase &connection) {
  return CountOf(connection, QStringLiteral("SELECT COUNT(*) FROM \"CardActions\" WHERE \"CardStatus\" = ?"),
                 {CardActionStatusCode(TCardActionStatus::casUndecided)}) +
         CountOf(connection, QStringLiteral("SELECT COUNT(*) FROM \"CardWrites\""));
}

// The user actions that record a write that left its card inconsistent.
inline int InconsistencyCount(const QSqlDatabase &connection) {
  return CountOf(connection, QStringLiteral("SELECT COUNT(*) FROM \"UserActions\" WHERE \"Notes\" LIKE "
                                            "'Uneinheitliche Karte nach Schreibfehler%'"));
}

} // namespace qxtest
