#pragma once

// The application's settings tree: the database destination with the data
// database (the embedded file, or a PostgreSQL server database when one is
// named) and the current user's report settings.
//
//   Settings                      root
//     Databases   (VRLRegDatabases, legacy key "DataBase")
//       Jet       the database file
//       Server    the server database
//     User        (VRLRegUser, store path "Settings")
//       Reports   Path, PrintMode
//       Support   Address

#include "app/reports/PrintOutput.h"
#include "cards/model/QXCardDefs.h"
#include "library/database/QXDBSettings.h"
#include "library/settings/QXSettingsDestinations.h"

// The print output, stored as its ordinal.
class TVRLSUPrintOutput : public TCustomQXSettingsEnumProperty {
  QX_DECLARE_CLASS(TVRLSUPrintOutput, TCustomQXSettingsEnumProperty)
public:
  TVRLSUPrintOutput(TCustomQXSettings *owner, QString name, TResourceString caption, TResourceString hint,
                    TPrintOutput defaultValue);

  TPrintOutput Value() const { return m_Value; }
  TPrintOutput DefaultValue() const { return m_DefaultValue; }
  // With change notification when the value differs.
  void SetValue(TPrintOutput value);
  void SetDefaultValue(TPrintOutput value) { m_DefaultValue = value; }

  qint64 MaxOrdinal() const override { return poDialog; }
  // "Bildschirm", "Drucker", "Dialog"; "unbekannt" for anything else.
  QString ValueDisplayName(qint64 Ordinal) const override;
  QString ValueTypeName() const override { return QStringLiteral("TPrintOutput"); }
  QVariant GetPropValue(const QString &PropName) const override;
  void SetPropValue(const QString &PropName, const QVariant &Value) override;
  // From another print output: Value and DefaultValue.
  void Assign(const TQXPersistentBase *Source) override;

private:
  TPrintOutput m_Value;
  TPrintOutput m_DefaultValue;
};

// The options dialog lists "Drucker", "Bildschirm", "Dialog".
int PrintOutputToItemIndex(TPrintOutput output);
// Any position outside the list gives poPrinter.
TPrintOutput PrintOutputFromItemIndex(int index);

// The database file: a TQXSSDBJet with the application's values.
class TVRLSDatabaseSettings : public TQXSSDBJet {
  QX_DECLARE_CLASS(TVRLSDatabaseSettings, TQXSSDBJet)
public:
  explicit TVRLSDatabaseSettings(TCustomQXSettings *parent);
};

class TVRLSDatabases : public TQXSDRegAppDatabases {
  QX_DECLARE_CLASS(TVRLSDatabases, TQXSDRegAppDatabases)
public:
  explicit TVRLSDatabases(TQXAbstractSettings *owner);

  TVRLSDatabaseSettings *Jet() const { return m_Jet; }
  TQXSSDBServer *Server() const { return m_Server; }
  // The server database when one is named, else the database file.
  TCustomQXSSDatabase *DataDatabase() const;

protected:
  void CreateProperties() override;
  // After loading: a stored database file that does not exist is named to the
  // operator (the default file is used instead); a missing database file is
  // written as an empty database. Write errors propagate.
  void DoLoad() override;

private:
  TVRLSDatabaseSettings *m_Jet = nullptr;
  TQXSSDBServer *m_Server = nullptr;
};

class TVRLSUReports : public TCustomQXSubSettings {
  QX_DECLARE_CLASS(TVRLSUReports, TCustomQXSubSettings)
public:
  explicit TVRLSUReports(TCustomQXSettings *parent);

  TQXSPFolder *Path() const { return m_Path; }
  TVRLSUPrintOutput *Output() const { return m_Output; }

protected:
  void CreateProperties() override;

private:
  TQXSPFolder *m_Path = nullptr;
  TVRLSUPrintOutput *m_Output = nullptr;
};

// The installation's support: the address of the support e-mail. An installer
// may set it for all users under HKEY_LOCAL_MACHINE.
class TVRLSUSupport : public TCustomQXSubSettings {
  QX_DECLARE_CLASS(TVRLSUSupport, TCustomQXSubSettings)
public:
  explicit TVRLSUSupport(TCustomQXSettings *parent);

  TQXSPString *Address() const { return m_Address; }

protected:
  void CreateProperties() override;

private:
  TQXSPString *m_Address = nullptr;
};

// The support address of a new installation.
inline const QString DefaultSupportAddress = QStringLiteral("support@maltoren.ch");

class TVRLSUserSettings : public TQXSDRegAppUser {
  QX_DECLARE_CLASS(TVRLSUserSettings, TQXSDRegAppUser)
public:
  explicit TVRLSUserSettings(TQXAbstractSettings *owner);

  TVRLSUReports *Reports() const { return m_Reports; }
  TVRLSUSupport *Support() const { return m_Support; }

protected:
  void CreateProperties() override;

private:
  TVRLSUReports *m_Reports = nullptr;
  TVRLSUSupport *m_Support = nullptr;
};

class TVRLSettings : public TQXAbstractSettings {
  QX_DECLARE_CLASS(TVRLSettings, TQXAbstractSettings)
public:
  TVRLSettings();

  TVRLSDatabases *Databases() const { return m_Databases; }
  TVRLSUserSettings *User() const { return m_User; }

protected:
  void CreateProperties() override;

private:
  TVRLSDatabases *m_Databases = nullptr;
  TVRLSUserSettings *m_User = nullptr;
};

class EInvalidCast : public Exception {
public:
  using Exception::Exception;
};

// The application's settings root (ApplicationSettings(), which the
// application's root builds, VRLRoot.h); null without one, EInvalidCast when
// that root is of another class.
TVRLSettings *AppSettings();

// The installation's card user, which an administrator sets for the machine:
// the value "CardUser" of the key "Installation" under the application key of
// HKEY_LOCAL_MACHINE holds the card-user code as the cards carry it (0x08AA
// for the energy cards of key set 8). Unknown without the value and, after a
// log entry, for a code that no card user has.
TQXCardUser InstallationCardUser();

// The identity of the program ("MALTOREN AG", "Vorlan"); call before anything
// reads the registry layout.
void RegisterVRLSettings();
