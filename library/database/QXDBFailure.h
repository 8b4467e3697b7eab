#pragma once

// Why a database refused: the database's error sorted into the reasons the
// operator is told, and the German sentence for each.
#include "library/database/QXDBError.h"
#include "library/database/QXSQLDialect.h"

class QSqlDatabase;
class QSqlError;

// The reason of the database's error; TDBFailure::Other where it names none.
TDBFailure FailureOf(TSQLDialect dialect, const QSqlError &error);

// The sentence that tells the operator why the database cannot be used, naming
// the file or folder where one is at fault; empty for TDBFailure::Other.
QString FailureReason(TDBFailure failure, const QSqlDatabase &connection);

// The sentences that tell why this process cannot write the file, with what
// mends it: a folder on its way does not exist or may not be entered; the file
// or its folder may not be written. Where the members of a group may, they
// name the group to join (or, for a member whose session began before, to log
// in again); else the owner, group and mode, and the command that gives the
// access; a file in a group folder that its group may not write as
// GroupWriteProblem does.
QString FileWriteReason(const QString &fileName);

// The sentence that the file in a group folder (one with the set-group-ID bit)
// is not of the folder's group or that group may not read and write it, so
// that the group's other members cannot use it: its owner, group and mode,
// and the command that gives it to the group. Empty when the group may, or the
// folder is no group folder.
QString GroupWriteProblem(const QString &fileName);

// The message that the database cannot be accessed, naming it, with the
// reason's sentence when there is one.
QString AccessMessage(const QString &databaseName, TDBFailure failure, const QSqlDatabase &connection);
