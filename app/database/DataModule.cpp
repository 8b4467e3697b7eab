/*
 * Keeps one named Qt SQL connection together with the data sets built on it, and turns connection
 * trouble into questions to the operator. SetDatabase has to run first, because it registers the
 * connection that the other methods look up by name; the gate must then be lifted before Connect
 * or CheckDataBase touch the database. Table creates and caches the data sets, and OpenTable opens
 * them with a reconnect loop. Restart and termination go through two replaceable callbacks that
 * may return, so the methods still finish with a proper result after calling them.
 */
#include "app/database/DataModule.h"

#include "app/database/DataBaseMessages.h"
#include "app/database/DataBaseTables.h"
#include "library/core/QXFormat.h"
#include "library/core/QXLogging.h"
#include "library/core/QXResourceString.h"
#include "library/core/QXService.h"
#include "library/core/QXTiming.h"
#include "library/core/ui/QXAppGui.h"
#include "library/database/QXDBConnection.h"
#include "library/database/QXDBError.h"
#include "library/database/QXDBTables.h"
#include "library/database/QXSQLDialect.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr const char *Unit = "DataModule";

QX_RESOURCESTRING(
    SRestartQuestion, Unit,
    "Um die Datenbank zu ändern, muss die Applikation neugestartet werden. Wollen Sie fortfahren?");
QX_RESOURCESTRING(SEmptyDatabaseFailed, Unit, "Die Datenbank \"%s\" konnte nicht angelegt werden.");
QX_RESOURCESTRING(
    SReconnect, Unit,
    "Die Verbindung zur Datenbank wurde unterbrochen oder kann nicht hergestellt werden. Soll die "
    "Verbindung wiederhergestellt werden?");
QX_RESOURCESTRING(STerminating, Unit,
                  "Die Applikation wird jetzt beendet. Nicht gespeicherte Änderungen gehen verloren.");

constexpr int TableOpenTimeOutMs = 5000;
// The wait after the operator asked to reconnect, before the next attempt.
constexpr uint64_t ReconnectPauseMs = 1000;

// An application object without the GUI interface fails the cast, and the call then does nothing.
void RestartApplication() {
  if (auto *application = dynamic_cast<IQXGuiApplication *>(QXApplication()))
    application->Restart();
}

void TerminateApplication() {
  if (TQXApplication *application = GuiApplication())
    application->TerminateWith(DatabaseFailureExitCode);
  else
    QXApplication()->Terminate();
}

QString DriverOf(const QString &connectionString) {
  return ParseConnectionString(connectionString).value(QStringLiteral("driver"));
}

} // namespace

TServerDatabase ServerDatabase(const TQXSSDBServer &settings) {
  return {settings._Host()->Value(), int(settings._Port()->Value()), settings._Database()->Value(),
          settings._User()->Value(), settings._Password()->Value()};
}

TDMDB::TDMDB(QString connectionName) : m_ConnectionName(std::move(connectionName)) {
  OnRestart = RestartApplication;
  OnTerminate = TerminateApplication;
}

TDMDB::~TDMDB() {
  // The data sets were built on the connection, so they go before it: Qt expects no user of a
  // connection to be left when removeDatabase runs.
  m_Tables.clear();
  if (QSqlDatabase::contains(m_ConnectionName)) {
    // The handle is a temporary that ends with this statement, so no copy is alive at the removal
    // below. The false keeps Qt from opening a closed connection just to close it.
    QSqlDatabase::database(m_ConnectionName, false).close();
    QSqlDatabase::removeDatabase(m_ConnectionName);
  }
}

bool TDMDB::ConnectGate() const {
  return m_ConnectGate;
}
void TDMDB::SetConnectGate(bool value) {
  m_ConnectGate = value;
}

QSqlDatabase TDMDB::Data() const {
  // Without the false, Qt would open a closed connection on this mere lookup and so bypass the
  // connect gate.
  return QSqlDatabase::database(m_ConnectionName, false);
}

void TDMDB::SetDatabase(TCustomQXSSDatabase *settings) {
  const QString connectionString = settings->ConnectionString();
  // Qt ties a connection name to its driver, so a change from file to server or back needs a new
  // connection under the same name. References obtained from Table before that are invalid
  // afterwards.
  if (QSqlDatabase::contains(m_ConnectionName) &&
      Data().driverName().compare(DriverOf(connectionString), Qt::CaseInsensitive) != 0) {
    CloseDataSets();
    m_Tables.clear();
    QSqlDatabase::database(m_ConnectionName, false).close();
    QSqlDatabase::removeDatabase(m_ConnectionName);
  }
  if (!QSqlDatabase::contains(m_ConnectionName)) {
    settings->CreateConnection(m_ConnectionName);
  } else {
    // With the same driver the connection is kept, and so are the cached data sets. QSqlDatabase
    // is a shared handle, so what is assigned to this copy reaches the registered connection; it
    // is closed first because new parameters only count at the next open.
    QSqlDatabase connection = Data();
    connection.close();
    settings->AssignTo(connection);
  }
  if (const auto *file = dynamic_cast<const TCustomQXSSDBFile *>(settings))
    m_DatabaseName = QDir::toNativeSeparators(file->FileName());
  else
    m_DatabaseName = Data().hostName() + QLatin1Char('/') + Data().databaseName();
}

bool TDMDB::Connect() {
  // The gate is tested first, so even a connection that is already open yields false while it is
  // set.
  if (m_ConnectGate || !QSqlDatabase::contains(m_ConnectionName))
    return false;
  QSqlDatabase connection = Data();
  return connection.isOpen() || connection.open();
}

bool TDMDB::ChangeDatabaseFile(TCustomQXSSDBFile *settings, const QString &fileName) {
  return ChangeDatabase(settings, fileName, nullptr, {});
}

bool TDMDB::ChangeDatabase(TCustomQXSSDBFile *file, const QString &fileName, TQXSSDBServer *server,
                           const TServerDatabase &serverDatabase) {
  // A null object counts as unchanged. File names are compared as plain text, so another spelling
  // of the same path is treated as a change.
  const bool fileChanged = file && fileName != file->FileName();
  const bool serverChanged = server && serverDatabase != ServerDatabase(*server);
  if (!fileChanged && !serverChanged)
    return false;
  if (DataBaseMessage(SRestartQuestion.Load(), mtConfirmation, {mbYes, mbNo}, mbYes) != mrYes)
    return false;
  // Creating the file comes before any setting is touched: when it fails, both settings objects
  // still hold the old values.
  if (fileChanged) {
    // The program starts again on the file the settings name: a new one is made now.
    if (!CreateEmptySQLiteDatabase(fileName)) {
      DataBaseMessage(Format(SEmptyDatabaseFailed.Load(), {QDir::toNativeSeparators(fileName)}), mtError);
      return false;
    }
    file->SetFileName(fileName);
  }
  if (serverChanged) {
    server->_Host()->SetValue(serverDatabase.Host);
    server->_Port()->SetValue(serverDatabase.Port);
    server->_Database()->SetValue(serverDatabase.Database);
    server->_User()->SetValue(serverDatabase.User);
    server->_Password()->SetValue(serverDatabase.Password);
  }
  // The destination saves: it opens its store for writing.
  TCustomQXSettings *destination = file ? static_cast<TCustomQXSettings *>(file) : server;
  // Climbs to the first node that is not a sub-setting and saves there once. With both objects
  // given the climb starts at the file, so the server settings must hang below the same root to be
  // saved too.
  while (auto *node = dynamic_cast<TCustomQXSubSettings *>(destination))
    destination = node->Parent();
  if (destination)
    destination->Save();
  if (OnRestart)
    OnRestart();
  return true;
}

TQXADOTable &TDMDB::Table(const QString &tableName) {
  // The first lookup inserts a null entry, which is filled below. The map holds pointers, so a
  // returned reference stays valid while further tables are added.
  auto &table = m_Tables[tableName];
  if (!table)
    table = std::make_unique<TQXADOTable>(Data(), ApplicationTable(tableName));
  return *table;
}

bool TDMDB::OpenTable(TQXADOTable &table, bool showError) {
  // The first attempt is silent, so that a lost connection leads to the question below and not to
  // an error message.
  if (table.OpenTable(TableOpenTimeOutMs, false))
    return true;
  if (!m_ConnectGate) {
    QSqlDatabase connection = table.Connection();
    // A handle can still report open after the server dropped it. Closing it makes the loop run at
    // least once, and if that first open succeeds the operator is asked nothing.
    connection.close();
    while (!connection.isOpen()) {
      if (connection.open())
        break;
      GeneralLogger()->Send(QStringLiteral("db connection lost ") + table.TableName(),
                            QStringLiteral("TDMDB"));
      if (DataBaseMessage(SReconnect.Load(), mtConfirmation, {mbYes, mbNo}, mbYes) != mrYes)
        break;
      WaitMs(ReconnectPauseMs);
    }
    if (!connection.isOpen()) {
      DataBaseMessage(STerminating.Load(), mtInformation);
      if (OnTerminate)
        OnTerminate();
      return false;
    }
  }
  // Also reached when the connection was fine and the table failed for another reason, or when the
  // gate is set; only this attempt may show the error.
  return table.OpenTable(TableOpenTimeOutMs, showError);
}

void TDMDB::CloseDataSets() {
  for (auto &[name, table] : m_Tables)
    table->Close();
}

void TDMDB::DeleteTableRows(const QString &tableName) {
  ExecSQL(Data(), Format("DELETE FROM %s", {QuoteIdentifier(tableName)}));
}

bool TDMDB::CheckDataBase(bool isNew, TCheckDataBaseOptions options) {
  options.IsNew = isNew;
  if (options.DatabaseName.isEmpty())
    options.DatabaseName = m_DatabaseName;
  // Reset before the gate test, so that LastCheck does not return the result of an earlier check.
  m_LastCheck = TCheckDataBaseResult{};
  if (m_ConnectGate)
    return false;
  m_LastCheck = ::CheckDataBase(Data(), options);
  // Data sets opened before the check may rest on tables it has since changed, so they have to be
  // opened again.
  CloseDataSets();
  if (!Data().isOpen()) {
    // The database could not be reached; the operator was told so.
    if (OnTerminate)
      OnTerminate();
  } else if (m_LastCheck.RestartRequired && OnRestart) {
    OnRestart();
  }
  return m_LastCheck.Ok;
}

TDMDB *DMDB() {
  return QXService<TDMDB>();
}
