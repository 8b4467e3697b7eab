// qx_dbpeer: another workstation on a test database. The connection string is
// the second argument; what it does is the first:
//   lock <connection> <table>     takes an exclusive lock (SQLite: the file's,
//                                 PostgreSQL: the table's), prints "locked" and
//                                 holds it until standard input closes
//   check <connection> <version>  waits for a line on standard input, creates a
//                                 missing SQLite file, runs the start-up check
//                                 and prints "ok", "reorganised" or "failed"
//   append <connection> <count>   appends user actions one at a time the way the
//                                 program records them, printing each new key
//                                 once its row is committed
#include "app/database/DataBaseTables.h"
#include "app/database/DataBaseVersion.h"
#include "library/core/QXLibraryServices.h"
#include "library/database/QXDBConnection.h"
#include "library/database/QXDBError.h"
#include "library/database/QXDBTables.h"
#include "library/database/QXDataSet.h"
#include "library/database/QXSQLDialect.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QSqlError>

#include <iostream>
#include <string>

namespace {

void Say(const QString &line) {
  std::cout << line.toStdString() << std::endl; // flushed: the test reads it at once
}

void WaitForInputToClose() {
  std::string line;
  while (std::getline(std::cin, line)) {
  }
}

QSqlDatabase Open(const QString &connectionString) {
  QSqlDatabase connection = ConnectionFromString(connectionString, QStringLiteral("peer"));
  if (DialectOf(connection) == TSQLDialect::SQLite && !QFileInfo::exists(connection.databaseName()))
    CreateEmptySQLiteDatabase(connection.databaseName());
  if (!connection.open())
    throw EQXDatabaseError(QStringLiteral("cannot open"), connection.lastError().text());
  return connection;
}

int Lock(const QSqlDatabase &connection, const QString &table) {
  if (DialectOf(connection) == TSQLDialect::SQLite) {
    ExecSQL(connection, QStringLiteral("BEGIN EXCLUSIVE"));
  } else {
    ExecSQL(connection, QStringLiteral("BEGIN"));
    ExecSQL(connection, QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(QuoteIdentifier(table)));
  }
  Say(QStringLiteral("locked"));
  WaitForInputToClose();
  ExecSQL(connection, QStringLiteral("ROLLBACK"));
  return 0;
}

int Check(const QString &connectionString, const QString &contentVersion) {
  std::string go;
  std::getline(std::cin, go);
  const QSqlDatabase connection = Open(connectionString);
  TCheckDataBaseOptions options;
  options.ContentVersion = contentVersion;
  options.DatabaseName = connection.databaseName();
  options.PasswordCost = TPasswordCost::Minimum();
  const TCheckDataBaseResult result = CheckDataBase(connection, options);
  Say(!result.Ok           ? QStringLiteral("failed")
      : result.Reorganised ? QStringLiteral("reorganised")
                           : QStringLiteral("ok"));
  return result.Ok ? 0 : 1;
}

int Append(const QSqlDatabase &connection, int count) {
  TQXADOTable table(connection, ApplicationTable(TableUserActions));
  for (int i = 1; i <= count; ++i) {
    if (!table.OpenTable(5000, false))
      throw EQXDatabaseError(QStringLiteral("cannot open UserActions"));
    table.Append();
    table.SetFieldValue(QStringLiteral("DateStamp"), QDateTime::currentDateTime());
    table.SetFieldValue(QStringLiteral("Type"), 1);
    table.SetFieldValue(QStringLiteral("User"), 0);
    table.SetFieldValue(QStringLiteral("Card"), i);
    table.SetFieldValue(QStringLiteral("Notes"), QStringLiteral("Zeile %1").arg(i));
    table.Post();
    const qint64 key = table.FieldValue(QStringLiteral("PK")).toLongLong();
    table.Close();
    Say(QString::number(key));
  }
  return 0;
}

} // namespace

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  const TQXLibraryServices services;
  const QStringList arguments = app.arguments();
  if (arguments.size() != 4) {
    std::cerr << "usage: qx_dbpeer lock|check|append <connection string> <table|version|count>" << std::endl;
    return 2;
  }
  const QString &command = arguments[1];
  try {
    if (command == QLatin1String("check"))
      return Check(arguments[2], arguments[3]);
    const QSqlDatabase connection = Open(arguments[2]);
    if (command == QLatin1String("lock"))
      return Lock(connection, arguments[3]);
    if (command == QLatin1String("append"))
      return Append(connection, arguments[3].toInt());
  } catch (const EQXDatabaseError &e) {
    std::cerr << "qx_dbpeer: " << e.Message().toStdString() << " " << e.DatabaseText().toStdString()
              << std::endl;
    return 1;
  }
  std::cerr << "qx_dbpeer: unknown command " << command.toStdString() << std::endl;
  return 2;
}
