/*
 * Maps the driver's database type to a supported dialect and gives the rules for names, where
 * quoting is common to both dialects and comparing is not.
 */
#include "library/database/QXSQLDialect.h"

#include "library/core/QXFormat.h"
#include "library/database/QXDBError.h"

#include <QSqlDatabase>
#include <QSqlDriver>

TSQLDialect DialectOf(const QSqlDatabase &connection) {
  const QSqlDriver *driver = connection.driver();
  if (driver) {
    switch (driver->dbmsType()) {
    case QSqlDriver::SQLite:
      return TSQLDialect::SQLite;
    case QSqlDriver::PostgreSQL:
      return TSQLDialect::PostgreSQL;
    default:
      break;
    }
  }
  // Reached without a driver as well as for other databases.
  throw EQXDatabaseError(
      Format("Der Datenbanktyp \"%s\" wird nicht unterstützt.", {connection.driverName()}));
}

QString QuoteIdentifier(const QString &name) {
  QString quoted = name;
  // Doubling comes before the outer quotes are added: a"b becomes "a""b".
  quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool SameIdentifier(TSQLDialect dialect, const QString &a, const QString &b) {
  const Qt::CaseSensitivity cs = dialect == TSQLDialect::SQLite ? Qt::CaseInsensitive : Qt::CaseSensitive;
  return a.compare(b, cs) == 0;
}
