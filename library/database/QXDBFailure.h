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

// The sentence that tells why the file cannot be written: its folder does not
// exist, or the file or its folder is read-only (naming the group whose members
// may write there when this process is not one of them).
QString FileWriteReason(const QString &fileName);

// The message that the database cannot be accessed, naming it, with the
// reason's sentence when there is one.
QString AccessMessage(const QString &databaseName, TDBFailure failure, const QSqlDatabase &connection);
