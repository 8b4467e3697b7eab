#include "app/database/DataBaseVersion.h"

#include "app/database/DataBaseMessages.h"
#include "app/database/DataBaseRows.h"
#include "app/database/DataBaseTables.h"
#include "app/database/UCSTables.h"
#include "library/core/QXFormat.h"
#include "library/core/QXLogging.h"
#include "library/core/QXResourceString.h"
#include "library/core/QXVersionInfo.h"
#include "library/database/QXDBConnection.h"
#include "library/database/QXDBError.h"
#include "library/database/QXDBFailure.h"
#include "library/database/QXDataSet.h"
#include "library/database/QXSQLDialect.h"

#include <QDateTime>
#include <QHash>
#include <QSqlError>

#include <optional>

QX_RESOURCESTRING(
    SForeignTables, "DataBaseVersion",
    "Die Datenbank %0:s enthält Tabellen, aber keine Versionsangaben dieses Programms; sie gehört "
    "vermutlich zu einem anderen Programm (%1:s).\n\nSollen die Tabellen dieses Programms trotzdem "
    "darin angelegt werden? Legen Sie davor eine Datensicherung an.");
QX_RESOURCESTRING(
    SNewerDatabase, "DataBaseVersion",
    "Die Datenbank ist mit einer neueren Programmversion erstellt worden! Führen Sie ein Update "
    "auf die neuste Version durch.");
QX_RESOURCESTRING(SRestoreReports, "DataBaseVersion",
                  "Sollen alle Berichte und Auswertungen wiederhergestellt werden? Dadurch gehen allfällige "
                  "Änderungen verloren!");

namespace {

const QString CheckSource = QStringLiteral("TDMDB.CheckDataBase");

// The advisory lock under which workstations create and upgrade the tables.
constexpr qint64 UpgradeLockKey = 0x566f726c616e; // "Vorlan"

void Trace(const QString &text) {
  GeneralLogger()->Send(text, CheckSource);
}

const TSQLTable &VersionTable() {
  return ApplicationTable(TableDatabaseVersion);
}

QString Column(const char *name) {
  return QuoteIdentifier(QString::fromLatin1(name));
}

// The first value of each version type.
QHash<QString, QString> ReadVersions(const QSqlDatabase &connection) {
  QHash<QString, QString> versions;
  QSqlQuery query =
      ExecSQL(connection, Format("SELECT %s, %s FROM %s", {Column("VersionType"), Column("Value"),
                                                           QuoteIdentifier(TableDatabaseVersion)}));
  while (query.next())
    if (!versions.contains(query.value(0).toString()))
      versions.insert(query.value(0).toString(), query.value(1).toString());
  return versions;
}

// A stored number; nothing when the row is missing or holds no number.
std::optional<qint64> NumberOf(const QHash<QString, QString> &versions, const QString &type) {
  bool ok = false;
  const qint64 value = versions.value(type).trimmed().toLongLong(&ok);
  return ok ? std::optional<qint64>(value) : std::nullopt;
}

void InsertVersion(const QSqlDatabase &connection, const QString &type, const QString &value,
                   const QDateTime &now) {
  InsertRow(VersionTable(),
            {{QStringLiteral("VersionType"), type},
             {QStringLiteral("Value"), value},
             {QStringLiteral("LastChange"), now}},
            connection);
}

// Sets the version row of the type, inserting it when missing.
void WriteVersion(const QSqlDatabase &connection, const QString &type, const QString &value) {
  const QDateTime now = QDateTime::currentDateTime();
  QSqlQuery query = ExecSQL(connection,
                            Format("UPDATE %s SET %s = ?, %s = ? WHERE %s = ?",
                                   {QuoteIdentifier(TableDatabaseVersion), Column("Value"),
                                    Column("LastChange"), Column("VersionType")}),
                            {value, now, type});
  if (query.numRowsAffected() == 0)
    InsertVersion(connection, type, value, now);
}

// The version check before any reorganisation. Answers whether the start may
// go on and sets `reorganise`; fills `result` for the cases that end here.
bool CheckVersionRows(const QSqlDatabase &connection, const TCheckDataBaseOptions &options, bool &reorganise,
                      TCheckDataBaseResult &result) {
  const QHash<QString, QString> versions = ReadVersions(connection);
  const std::optional<qint64> structure = NumberOf(versions, StructureVersionType);
  if (structure && *structure > ProgramStructureVersion) {
    Trace(QStringLiteral("newer database"));
    DataBaseMessage(SNewerDatabase.Load(), mtWarning, {mbCancel}, mbCancel);
    return false;
  }
  reorganise = !structure || *structure < ProgramStructureVersion;

  const std::optional<qint64> surface = NumberOf(versions, SurfaceVersionType);
  if (!surface || *surface < ProgramSurfaceVersion) {
    Trace(QStringLiteral("surface version"));
    WriteVersion(connection, SurfaceVersionType, QString::number(ProgramSurfaceVersion));
    result.RestartRequired = true;
    return false;
  }
  if (!versions.contains(ContentVersionType) ||
      versions.value(ContentVersionType) != options.ContentVersion) {
    Trace(QStringLiteral("content version"));
    WriteVersion(connection, ContentVersionType, options.ContentVersion);
  }
  return true;
}

void RestoreReports(const TCheckDataBaseOptions &options, bool ask) {
  if (!options.RestoreReportFiles)
    return;
  if (ask && DataBaseMessage(SRestoreReports.Load(), mtConfirmation, {mbYes, mbNo}, mbYes) != mrYes)
    return;
  options.RestoreReportFiles();
}

// Whether the tables are of this program's structure, as another workstation
// may have left them meanwhile.
bool StructureIsCurrent(const QSqlDatabase &connection) {
  if (!TableExists(TableDatabaseVersion, connection))
    return false;
  const std::optional<qint64> structure = NumberOf(ReadVersions(connection), StructureVersionType);
  return structure && *structure == ProgramStructureVersion;
}

// The table steps and report templates (when reorganising), the security tables
// and the version rows; the database changes all or nothing. Workstations
// starting at the same time do this one after the other; one that finds the
// tables built or upgraded meanwhile does not reorganise again. Raises
// EQXDatabaseError with the warning of a failed table step; answers false when a
// security-table step failed.
bool UpdateTables(const QSqlDatabase &connection, const TCheckDataBaseOptions &options, bool reorganise,
                  bool ask, TCheckDataBaseResult &result) {
  TDBTransaction transaction(connection, UpgradeLockKey);
  if (reorganise && !options.ForceReorganise && StructureIsCurrent(connection)) {
    Trace(QStringLiteral("reorganised by another workstation"));
    reorganise = false;
  }
  TReorganisation tables;
  if (reorganise) {
    Trace(QStringLiteral("reorganise"));
    tables = ReorganiseTables(connection, options.ContentVersion);
    RestoreReports(options, ask);
  } else {
    // Columns and indexes that a database of this structure may still lack.
    for (const TSQLTable &table : ApplicationTables())
      CreateOrExtendTable(table, connection);
  }
  Trace(QStringLiteral("HandleUCSTables"));
  if (!HandleUCSTables(connection, options.OnProgress, options.PasswordCost))
    return false;
  SaveVersion(connection, options.ContentVersion);
  transaction.Commit();
  result.Reorganised = reorganise;
  result.NewDatabase = tables.NewDatabase;
  return true;
}

// After a failed update: the next start tries again.
void MarkForNewAttempt(const QSqlDatabase &connection) {
  try {
    DeleteVersion(connection);
  } catch (const EQXDatabaseError &e) {
    // A database whose version table was rolled back away reorganises anyway.
    GeneralLogger()->SendError(e.Message() + QLatin1String(" ") + e.DatabaseText(), CheckSource);
  }
}

// Whether the tables may be built into a database without version rows: at
// once when it is empty, else when the operator agrees to build them beside the
// tables it holds (another program's, by all appearance).
bool ConfirmForeignTables(const QSqlDatabase &connection, const TCheckDataBaseOptions &options) {
  const QStringList tables = TableNames(connection);
  // Tables that another workstation built meanwhile come with their version table.
  if (tables.isEmpty() || TableExists(TableDatabaseVersion, connection))
    return true;
  Trace(QStringLiteral("tables of another program"));
  constexpr qsizetype NamesShown = 5;
  QString names = tables.mid(0, NamesShown).join(QLatin1String(", "));
  if (tables.size() > NamesShown)
    names += QStringLiteral(", …");
  return DataBaseMessage(Format(SForeignTables.Load(), {options.DatabaseName, names}), mtConfirmation,
                         {mbYes, mbNo}, mbNo) == mrYes;
}

// The access message with the reason, for a database that cannot be used.
void ReportAccessFailure(const EQXDatabaseError &error, const TCheckDataBaseOptions &options,
                         const QSqlDatabase &connection) {
  GeneralLogger()->SendError(error.Message() + QLatin1String(" ") + error.DatabaseText(), CheckSource);
  DataBaseMessage(AccessMessage(options.DatabaseName, error.Failure(), connection), mtError);
}

} // namespace

QString ProgramContentVersion() {
  return ProgramVersionInfo()->StringValue(QStringLiteral("FileVersion"));
}

void SaveVersion(const QSqlDatabase &connection, const QString &contentVersion) {
  TDBTransaction transaction(connection);
  ExecSQL(connection, Format("DELETE FROM %s", {QuoteIdentifier(TableDatabaseVersion)}));
  const QDateTime now = QDateTime::currentDateTime();
  for (const auto &[type, value] : {std::pair{StructureVersionType, QString::number(ProgramStructureVersion)},
                                    std::pair{ContentVersionType, contentVersion},
                                    std::pair{SurfaceVersionType, QString::number(ProgramSurfaceVersion)}})
    InsertVersion(connection, type, value, now);
  transaction.Commit();
}

void DeleteVersion(const QSqlDatabase &connection) {
  WriteVersion(connection, StructureVersionType, QStringLiteral("0"));
}

TCheckDataBaseResult CheckDataBase(const QSqlDatabase &connection, const TCheckDataBaseOptions &options) {
  TCheckDataBaseResult result;
  Trace(QStringLiteral("open database ") + DatabaseText(connection));
  if (!connection.isOpen() && !QSqlDatabase(connection).open()) {
    GeneralLogger()->SendError(connection.lastError().text(), CheckSource);
    DataBaseMessage(AccessMessage(options.DatabaseName,
                                  FailureOf(DialectOf(connection), connection.lastError()), connection),
                    mtError);
    return result;
  }
  bool reorganise = true;
  bool ask = !options.IsNew;
  try {
    // Nothing is read from or written to a damaged file.
    Trace(QStringLiteral("check file"));
    CheckIntegrity(connection);
    if (!TableExists(TableDatabaseVersion, connection)) {
      // A new database is built without questions, another program's only with consent.
      ask = false;
      if (!ConfirmForeignTables(connection, options))
        return result;
    } else if (!CheckVersionRows(connection, options, reorganise, result)) {
      return result;
    }
  } catch (const EQXDatabaseError &e) {
    // Only a missing table means a new database; anything else changes nothing.
    ReportAccessFailure(e, options, connection);
    return result;
  }
  reorganise = reorganise || options.ForceReorganise;
  if (reorganise && ask && !ConfirmReorganisation(options.DatabaseName))
    return result;

  try {
    result.Ok = UpdateTables(connection, options, reorganise, ask, result);
  } catch (const EQXDatabaseError &e) {
    if (e.AccessFailure()) {
      // Rolled back; the database was not at fault, so nothing is marked either.
      ReportAccessFailure(e, options, connection);
      return result;
    }
    DataBaseMessage(e.Message(), mtWarning);
    GeneralLogger()->SendError(e.DatabaseText(), CheckSource);
  }
  if (!result.Ok)
    MarkForNewAttempt(connection);
  return result;
}
