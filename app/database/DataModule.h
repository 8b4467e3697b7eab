#pragma once

// The database module: the application's connection to the data database
// (which also holds the security tables), kept from connecting until the main
// window lifts the connect gate; the start-up version check; table opens that
// reconnect after a lost connection; the change of the database file.
#include "app/database/DataBaseVersion.h"
#include "library/database/QXDBSettings.h"
#include "library/database/QXDataSet.h"

#include <functional>
#include <map>
#include <memory>

// The program's exit code when the database ends it: the start-up refused the
// database, or the connection was lost for good.
inline constexpr int DatabaseFailureExitCode = 1;

// A database on a PostgreSQL server as the operator enters it.
struct TServerDatabase {
  QString Host;
  int Port = 0;
  QString Database;
  QString User;
  QString Password;
  bool operator==(const TServerDatabase &) const = default;
};
// The server database of the settings.
TServerDatabase ServerDatabase(const TQXSSDBServer &settings);

class TDMDB {
public:
  // The data connection of that name, configured later by SetDatabase.
  explicit TDMDB(QString connectionName = QStringLiteral("ADOCData"));
  ~TDMDB();
  TDMDB(const TDMDB &) = delete;
  TDMDB &operator=(const TDMDB &) = delete;

  // While set (from the module's creation until the main window starts its
  // initialisation) the data connection refuses to connect.
  bool ConnectGate() const;
  void SetConnectGate(bool value);

  QSqlDatabase Data() const;
  // Configures the data connection from the database settings (a file or a
  // server database); connects nothing. A connection of another kind is made anew.
  void SetDatabase(TCustomQXSSDatabase *settings);
  // The database as the operator knows it: the file name, or server/database.
  QString DatabaseName() const { return m_DatabaseName; }
  // Opens the data connection; false while the gate is set or when it fails.
  bool Connect();

  // When the file differs from the settings' file: asks, creates the empty
  // database when the file does not exist, stores and saves the file name and
  // restarts the program. True when it restarts.
  bool ChangeDatabaseFile(TCustomQXSSDBFile *settings, const QString &fileName);
  // The same for the file and the server database at once (a null settings
  // object is left alone); a server database named is the one used then.
  bool ChangeDatabase(TCustomQXSSDBFile *file, const QString &fileName, TQXSSDBServer *server,
                      const TServerDatabase &serverDatabase);

  // The module's data set of an application table (DatabaseVersion ...
  // UserActions), created on first use.
  TQXADOTable &Table(const QString &tableName);
  // Opens the table; after a lost connection the operator is asked whether to
  // reconnect, again and again; declining ends the program (false).
  bool OpenTable(TQXADOTable &table, bool showError);
  // Closes every data set of the module.
  void CloseDataSets();
  // Deletes all rows of the table; raises EQXDatabaseError.
  void DeleteTableRows(const QString &tableName);

  // The start-up check on the data connection (see CheckDataBase). After the
  // surface version was raised the program restarts; a database that cannot
  // be reached ends the program. False: the start-up ends.
  bool CheckDataBase(bool isNew, TCheckDataBaseOptions options);
  const TCheckDataBaseResult &LastCheck() const { return m_LastCheck; }

  // The application object's restart and termination (with
  // DatabaseFailureExitCode); replaceable for tests.
  std::function<void()> OnRestart;
  std::function<void()> OnTerminate;

private:
  QString m_ConnectionName;
  bool m_ConnectGate = true;
  QString m_DatabaseName;
  std::map<QString, std::unique_ptr<TQXADOTable>> m_Tables;
  TCheckDataBaseResult m_LastCheck;
};

// The program's database module (the application's root holds it), or null.
TDMDB *DMDB();
