#pragma once

// The user-security tables in the data database: created when missing, never
// rewritten, with the 'master' user in a new UCS_USERS table.
#include "platform/usersecurity/UserSecurity.h"

#include <functional>

// The application key the users are administered under.
inline const QString SecurityAppKey = QStringLiteral("Vorlan");

// The users and login of this program on the connection.
TUserSecurity ProgramUserSecurity(const QSqlDatabase &connection,
                                  TPasswordCost cost = TPasswordCost::Interactive());
// The same on the connection that `connection` answers for each statement, for
// a holder that outlives a change of the connection.
TUserSecurity ProgramUserSecurity(std::function<QSqlDatabase()> connection,
                                  TPasswordCost cost = TPasswordCost::Interactive());

// Creates each missing security table in order, telling `onProgress` about each
// ("Tabelle %s wird erstellt..."); when UCS_USERS was missing, adds the
// administrator 'master' with the initial password. A failing step does not stop
// the others. True when no step failed; failures are only logged.
bool HandleUCSTables(const QSqlDatabase &connection,
                     const std::function<void(const QString &)> &onProgress = {},
                     TPasswordCost cost = TPasswordCost::Interactive());
