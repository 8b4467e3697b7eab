#pragma once

// The version rows of the data database and the check at start-up that decides
// whether the tables must be created or extended.
#include "platform/usersecurity/PasswordHash.h"

#include <QSqlDatabase>

#include <functional>

inline const QString ContentVersionType = QStringLiteral("ContentVersion");
inline const QString StructureVersionType = QStringLiteral("StructureVersion");
inline const QString SurfaceVersionType = QStringLiteral("SurfaceVersion");

// The table layout this program builds.
inline constexpr qint64 ProgramStructureVersion = 2010050300;
inline constexpr int ProgramSurfaceVersion = 2;
// The FileVersion text of the program's version resource.
QString ProgramContentVersion();

// Replaces all version rows by the three of this program, both or neither.
// Raises EQXDatabaseError.
void SaveVersion(const QSqlDatabase &connection, const QString &contentVersion);
// Sets the structure version to 0 (a missing row is added), so that the next
// start reorganises again.
// Raises EQXDatabaseError.
void DeleteVersion(const QSqlDatabase &connection);

struct TCheckDataBaseOptions {
  // A database just made: its tables are built without asking.
  bool IsNew = false;
  // The switch "R": reorganise in any case.
  bool ForceReorganise = false;
  // The database as the operator knows it (file name or server database).
  QString DatabaseName;
  QString ContentVersion = ProgramContentVersion();
  TPasswordCost PasswordCost = TPasswordCost::Interactive();
  // Receives the step texts of the security tables.
  std::function<void(const QString &)> OnProgress;
  // Writes every report template anew. When set, a reorganisation runs it after
  // the table steps: after the operator's consent, or without asking where the
  // tables were built without asking.
  std::function<void()> RestoreReportFiles;
};

struct TCheckDataBaseResult {
  // The program may start.
  bool Ok = false;
  // The surface version was raised: the program restarts (Ok is false).
  bool RestartRequired = false;
  // The tables were created or extended.
  bool Reorganised = false;
  // The Settings or OperatorData table was created: the options open.
  bool NewDatabase = false;
};

// The start-up check. A database without version rows, or of an older
// structure, or any database with ForceReorganise, is reorganised (after the
// operator's confirmation unless it is new or has no version table): every table
// step, the security tables and the new version rows run in one transaction, and
// a failure leaves the database as it was with the structure version marked for
// a new attempt. A database of a newer structure is refused untouched, and so is
// one that cannot be read or written (locked, read-only, no database of this
// program, unreachable): the operator is told why. Workstations starting at the
// same time create or upgrade the tables one after the other. Messages go to
// the operator through the dialog service.
TCheckDataBaseResult CheckDataBase(const QSqlDatabase &connection, const TCheckDataBaseOptions &options);
