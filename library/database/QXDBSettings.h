#pragma once

// Database settings: sub-settings of the settings tree that describe one
// database connection (user, enciphered password, time-outs) and can configure
// a Qt Sql connection from it. TQXSSDBJet is the embedded database file
// (SQLite); TQXSSDBServer is a database on a PostgreSQL server that several
// workstations share.
//
// With the command-line switch "SDB:n" (n > 0) every database node stores its
// values in the sub-key "n" below its usual path, so numbered sets of database
// settings live side by side.
#include "library/settings/QXSettingsProperties.h"

#include <QSqlDatabase>

// The enciphered password, value "EPassword". Loading also takes the legacy
// values "Password" (plain) and "SPassword" (scrambled); "EPassword" wins over
// "SPassword", which wins over "Password". Saving removes the legacy values.
class TQXSPDBPassword : public TQXSPString {
  QX_DECLARE_CLASS(TQXSPDBPassword, TQXSPString)
public:
  TQXSPDBPassword(TCustomQXSettings *owner, TResourceString caption, TResourceString hint,
                  QString defaultValue);

  // Also while a legacy value is still stored.
  bool Changed() const override;
  QString DisplayText() const override;
  // "#x" and the hexadecimal digits of the enciphered value; empty for no password.
  QString InstallerValueText() const override;

protected:
  void DoLoad() override;
  void DoSave() override;
};

// The password's stored bytes and back (the cipher of the enciphered card
// stream under the database-password key).
QByteArray EncipherDBPassword(const QString &password);
QString DecipherDBPassword(const QByteArray &stored);
// The legacy "SPassword" form: each byte of the Latin-1 text XOR a fixed value.
QString ScrambleLegacyDBPassword(const QString &password);
QString UnscrambleLegacyDBPassword(const QString &scrambled);

// The database file, value "FileName"; loading falls back to the legacy value
// "DataSource", which saving removes.
class TQXSPDBFileName : public TQXSPFileName {
  QX_DECLARE_CLASS(TQXSPDBFileName, TQXSPFileName)
public:
  TQXSPDBFileName(TCustomQXSettings *owner, TResourceString caption, TResourceString hint,
                  QString defaultValue, bool mustExist, QString filter, QString defaultExt, bool saveDialog);

  // The stored name the loads since the last reset to the default refused
  // because its file does not exist (must-exist), while no later pass took
  // another stored name; empty when there is none.
  const QString &MissingFileName() const { return m_MissingFileName; }

protected:
  void DoLoad() override;
  void DoSave() override;
  void LoadDefault() override;

private:
  QString m_MissingFileName;
};

// What a database node is created with.
struct TQXDBSettingsDefaults {
  QString User;
  QString Password;
  qint32 ConnectionTimeout = 15; // seconds
  qint32 CommandTimeout = 30;    // seconds
};

class TCustomQXSSDatabase : public TCustomQXSubSettings {
  QX_DECLARE_CLASS(TCustomQXSSDatabase, TCustomQXSubSettings)
public:
  TQXSPString *_User() const { return m_User; }
  TQXSPDBPassword *_Password() const { return m_Password; }
  TQXSPInteger *_ConnectionTimeout() const { return m_ConnectionTimeout; }
  TQXSPInteger *_CommandTimeout() const { return m_CommandTimeout; }

  // The sub-settings' path, with "\n" for the switch "SDB:n" (n > 0).
  QString StorePath() const override;

  // The connection string of these settings (BuildConnectionString).
  virtual QString ConnectionString() const = 0;

  // Configures the connection from the settings (loaded first when they are
  // not): a connection that was open is closed, configured and opened again.
  // Raises EQXDatabaseError when the connection's driver is not the one the
  // settings describe.
  void AssignTo(QSqlDatabase &connection);
  using TCustomQXSubSettings::AssignTo;

  // A new, unopened connection of that name configured from the settings.
  QSqlDatabase CreateConnection(const QString &connectionName);

protected:
  TCustomQXSSDatabase(TCustomQXSettings *parent, QString name, TResourceString caption, TResourceString hint,
                      int imageIndex, TQXDBSettingsDefaults defaults);
  // UserID, EPassword, ConnectionTimeout, CommandTimeout; disabled and hidden.
  void CreateProperties() override;
  // Makes the four properties enabled and visible.
  void ShowConnectionProperties();
  void EnsureLoaded();

  const TQXDBSettingsDefaults &Defaults() const { return m_Defaults; }

private:
  TQXDBSettingsDefaults m_Defaults;
  TQXSPString *m_User = nullptr;
  TQXSPDBPassword *m_Password = nullptr;
  TQXSPInteger *m_ConnectionTimeout = nullptr;
  TQXSPInteger *m_CommandTimeout = nullptr;
};

// What the file-name property of a file database is created with.
struct TQXDBFileOptions {
  QString DefaultFileName;
  bool MustExist = false;
  QString Filter;
  QString DefaultExt;
  bool SaveDialog = false;
};

class TCustomQXSSDBFile : public TCustomQXSSDatabase {
  QX_DECLARE_CLASS(TCustomQXSSDBFile, TCustomQXSSDatabase)
public:
  TQXSPDBFileName *_FileName() const { return m_FileName; }
  QString FileName() const;
  void SetFileName(const QString &value);

  // BuildConnectionString of the file kind with FileName, UserID and Password.
  QString ConnectionString() const override;

protected:
  TCustomQXSSDBFile(TCustomQXSettings *parent, QString name, TResourceString caption, TResourceString hint,
                    int imageIndex, TQXDBSettingsDefaults defaults, TQXDBFileOptions file);
  void CreateProperties() override;

private:
  TQXDBFileOptions m_File;
  TQXSPDBFileName *m_FileName = nullptr;
};

// The embedded database file (SQLite).
class TQXSSDBJet : public TCustomQXSSDBFile {
  QX_DECLARE_CLASS(TQXSSDBJet, TCustomQXSSDBFile)
public:
  // An empty user, time-outs of 15 s and 30 s; the database filter and
  // extension when file gives none.
  TQXSSDBJet(TCustomQXSettings *parent, QString name, TResourceString caption, TResourceString hint,
             int imageIndex, TQXDBFileOptions file, bool createOnLoad, QString defaultPassword = {});

  bool CreateOnLoad() const { return m_CreateOnLoad; }

protected:
  void CreateProperties() override;
  // With CreateOnLoad, a named file that does not exist is created empty.
  void DoLoad() override;

private:
  bool m_CreateOnLoad;
};

// A database on a PostgreSQL server: host, port and database name besides the
// user and password.
class TQXSSDBServer : public TCustomQXSSDatabase {
  QX_DECLARE_CLASS(TQXSSDBServer, TCustomQXSSDatabase)
public:
  TQXSSDBServer(TCustomQXSettings *parent, QString name, TResourceString caption, TResourceString hint,
                int imageIndex, QString applicationName);

  TQXSPString *_Host() const { return m_Host; }
  TQXSPInteger *_Port() const { return m_Port; }
  TQXSPString *_Database() const { return m_Database; }

  // Whether a database is named: the installation uses the server.
  bool Configured() const;
  // BuildConnectionString of the server kind.
  QString ConnectionString() const override;

protected:
  void CreateProperties() override;

private:
  QString m_ApplicationName;
  TQXSPString *m_Host = nullptr;
  TQXSPInteger *m_Port = nullptr;
  TQXSPString *m_Database = nullptr;
};
