/*
 * Binds the user security to the program's database and sets up its tables. HandleUCSTables goes
 * through the security tables, creates the missing ones and then enters the first user through
 * ProgramUserSecurity. Step turns database and security exceptions into a log entry and false, so
 * that one failure does not end the run.
 */
#include "app/database/UCSTables.h"

#include "app/database/DataBaseTables.h"
#include "library/core/QXFormat.h"
#include "library/core/QXLogging.h"
#include "library/core/QXResourceString.h"
#include "library/database/QXDBError.h"

namespace {

QX_RESOURCESTRING(SUserDataFailed, "UCSTables",
                  "Die Benutzerdaten konnten nicht gelesen oder gespeichert werden.");
QX_RESOURCESTRING(SCreatingTable, "UCSTables", "Tabelle %s wird erstellt...");
QX_RESOURCESTRING(SCopyingData, "UCSTables", "Daten werden in Tabelle %s kopiert...");

const QString UsersTable = QStringLiteral("UCS_USERS");
const QString MasterUser = QStringLiteral("master");
const QString MasterPassword = QStringLiteral("Tamvik58");

void Progress(const std::function<void(const QString &)> &onProgress, const QString &text) {
  if (onProgress)
    onProgress(text);
}

// Runs one step; a failure is logged and answers false.
template <class F> bool Step(F step) {
  try {
    step();
    return true;
  } catch (const EQXDatabaseError &e) {
    GeneralLogger()->SendError(e.Message() + QLatin1String(" ") + e.DatabaseText());
  } catch (const EUserSecurityError &e) {
    GeneralLogger()->SendError(e.Message());
  }
  return false;
}

} // namespace

TUserSecurity ProgramUserSecurity(const QSqlDatabase &connection, TPasswordCost cost) {
  return ProgramUserSecurity([connection] { return connection; }, cost);
}

TUserSecurity ProgramUserSecurity(std::function<QSqlDatabase()> connection, TPasswordCost cost) {
  // The security object gets no connection of its own: its statements go through the runner, which
  // asks for the connection anew at each one.
  TUserSecurity security(QSqlDatabase(), SecurityAppKey, {}, cost);
  // The database layer's statements, which reconnect after a lost connection.
  security.SetRunner([connection](const QString &sql, const QVariantList &values) {
    try {
      return ExecSQL(connection(), sql, values);
    } catch (const EQXDatabaseError &e) {
      // Translated so that a database failure leaves the runner as EUserSecurityError, with the
      // database text on a second line.
      throw EUserSecurityError(SUserDataFailed.Load() + QLatin1Char('\n') + e.DatabaseText());
    }
  });
  return security;
}

bool HandleUCSTables(const QSqlDatabase &connection, const std::function<void(const QString &)> &onProgress,
                     TPasswordCost cost) {
  // Asked before the loop, because afterwards UCS_USERS normally exists and a new database could
  // not be told from an old one.
  const bool hadUsers = TableExists(UsersTable, connection);
  bool ok = true;
  for (const TSQLTable &table : SecurityTables()) {
    Progress(onProgress, Format(SCreatingTable.Load(), {table.Name}));
    // Step stands to the left of && so that it runs even when ok is already false.
    if (!TableExists(table.Name, connection))
      ok = Step([&] { CreateOrExtendTable(table, connection); }) && ok;
  }
  if (!hadUsers) {
    Progress(onProgress, Format(SCopyingData.Load(), {MasterUser}));
    ok = Step([&] {
           ProgramUserSecurity(connection, cost).AddUser(MasterUser, MasterUser, MasterPassword, true);
         }) &&
         ok;
  }
  return ok;
}
