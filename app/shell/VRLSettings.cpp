/*
 * Defines the application's settings tree and what happens to the database file when that tree is
 * loaded. Each settings class makes its children in CreateProperties with their names, captions
 * and defaults, and TVRLSettings at the top holds the databases and the user's settings. Loading
 * the databases ends in TVRLSDatabases::DoLoad, which may create an empty file, warn the operator
 * or throw. The identity set by RegisterVRLSettings has to be in place first, because the server
 * settings take the product name when they are made. The installation's card user stands apart
 * from the tree and is read from the registry at each call.
 */
#include "app/shell/VRLSettings.h"

#include "app/database/DataBaseMessages.h"
#include "library/core/QXAppIdentity.h"
#include "library/core/QXFileAccess.h"
#include "library/core/QXFolders.h"
#include "library/core/QXFormat.h"
#include "library/core/QXLogging.h"
#include "library/core/QXRegistry.h"
#include "library/core/QXStrUtils.h"
#include "library/database/QXDBConnection.h"
#include "library/database/QXDBError.h"
#include "library/database/QXDBFailure.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace {

QX_RESOURCESTRING(STitle, "VRLSettings", "Vorlan");
QX_RESOURCESTRING(SJetCaption, "VRLSettings", "Daten");
QX_RESOURCESTRING(SJetFilter, "VRLSettings", "SQLite-Dateien (*.db)|*.db");
QX_RESOURCESTRING(SServerCaption, "VRLSettings", "Datenbankserver");
QX_RESOURCESTRING(SServerHint, "VRLSettings",
                  "Die gemeinsame Datenbank mehrerer Arbeitsplätze auf einem PostgreSQL-Server; ohne "
                  "Datenbanknamen wird die Datenbankdatei verwendet.");
QX_RESOURCESTRING(SReportsCaption, "VRLSettings", "Berichte");
QX_RESOURCESTRING(SPathCaption, "VRLSettings", "Pfad");
QX_RESOURCESTRING(SSupportCaption, "VRLSettings", "Kundensupport");
QX_RESOURCESTRING(SSupportAddressCaption, "VRLSettings", "Email-Adresse");
QX_RESOURCESTRING(SSupportAddressHint, "VRLSettings",
                  "An diese Adresse geht die Email an den Kundensupport.");
QX_RESOURCESTRING(SOutputCaption, "VRLSettings", "Druckausgabe");
QX_RESOURCESTRING(SPoPreview, "VRLSettings", "Bildschirm");
QX_RESOURCESTRING(SPoPrinter, "VRLSettings", "Drucker");
QX_RESOURCESTRING(SPoDialog, "VRLSettings", "Dialog");
QX_RESOURCESTRING(SPoUnknown, "VRLSettings", "unbekannt");
// The placeholders carry an index, so a translation may change their order; DoLoad passes the
// missing file as 0 and the file used instead as 1.
QX_RESOURCESTRING(SDatabaseMissing, "VRLSettings",
                  "Die Datenbank \"%0:s\" wurde nicht gefunden. Es wird die Datenbank \"%1:s\" verwendet.");
QX_RESOURCESTRING(SEmptyDatabaseFailed, "VRLSettings", "Die Datenbank \"%s\" konnte nicht angelegt werden.");
QX_RESOURCESTRING(
    SPrivateDatabase, "VRLSettings",
    "Der Ordner für alle Benutzer \"%0:s\" existiert nicht. Ihre Daten werden deshalb in Ihrem eigenen "
    "Ordner \"%1:s\" gespeichert (Datenbank \"%2:s\"), den nur Sie verwenden. Damit die Benutzer dieses "
    "Computers eine Datenbank teilen, legt der Administrator den Ordner für alle Benutzer als Ordner ihrer "
    "Gruppe an, zum Beispiel für die Gruppe \"vorlan\" mit: install -d -m 2770 -g vorlan %3:s");

const QString ValueProp = QStringLiteral("Value");
const QString DefaultValueProp = QStringLiteral("DefaultValue");

// Checks the range before the cast, so a stored number outside poPreview to poDialog becomes
// poPrinter and never an enum value without a name.
TPrintOutput ToPrintOutput(qint64 ordinal) {
  return ordinal >= poPreview && ordinal <= poDialog ? TPrintOutput(ordinal) : poPrinter;
}

const QString DatabaseFileName = QStringLiteral("Vorlan.db");

// The file name is appended as it is, so the folder has to come with its trailing separator.
QString DefaultDatabaseFile() {
  return GetCommonAppDataFolder(true) + DatabaseFileName;
}
// The default file stands in the user's own folder: the machine's folder for
// all users does not exist.
bool IsPrivateDefaultFile(const QString &fileName) {
  // When both folders are the same, the default file is the shared one and the answer is false
  // whatever the file name. Otherwise the text must equal the default path exactly; a file the
  // user chose elsewhere does not count as private.
  const QString common = GetCommonAppDataFolder(false);
  return common != GetMachineAppDataFolder() && fileName == common + DatabaseFileName;
}
QString DefaultReportsFolder() {
  return GetLocalAppDataFolder(false) + QStringLiteral("Reports");
}

} // namespace

// --- print output

TVRLSUPrintOutput::TVRLSUPrintOutput(TCustomQXSettings *owner, QString name, TResourceString caption,
                                     TResourceString hint, TPrintOutput defaultValue)
    : TCustomQXSettingsEnumProperty(owner, std::move(name), caption, hint), m_Value(defaultValue),
      m_DefaultValue(defaultValue) {}

// The new value is stored before DoChange, so whoever reacts to the change already reads it.
// Setting the same value again stays silent.
void TVRLSUPrintOutput::SetValue(TPrintOutput value) {
  if (value == m_Value)
    return;
  m_Value = value;
  DoChange();
}

QString TVRLSUPrintOutput::ValueDisplayName(qint64 Ordinal) const {
  switch (Ordinal) {
  case poPreview:
    return SPoPreview.Load();
  case poPrinter:
    return SPoPrinter.Load();
  case poDialog:
    return SPoDialog.Load();
  default:
    return SPoUnknown.Load();
  }
}

// Both values leave as qint64 ordinals, the form SetPropValue takes back; other property names
// belong to the base class.
QVariant TVRLSUPrintOutput::GetPropValue(const QString &PropName) const {
  if (PropName == ValueProp)
    return qint64(m_Value);
  if (PropName == DefaultValueProp)
    return qint64(m_DefaultValue);
  return TCustomQXSettingsEnumProperty::GetPropValue(PropName);
}

// Text that is no number converts to 0 and then passes through ToPrintOutput like any other
// ordinal. Only "Value" can trigger a change notification; "DefaultValue" is set silently.
void TVRLSUPrintOutput::SetPropValue(const QString &PropName, const QVariant &Value) {
  if (PropName == ValueProp)
    SetValue(ToPrintOutput(Value.toLongLong()));
  else if (PropName == DefaultValueProp)
    SetDefaultValue(ToPrintOutput(Value.toLongLong()));
  else
    TCustomQXSettingsEnumProperty::SetPropValue(PropName, Value);
}

// The notification from SetValue goes out before the default value is copied. A source of another
// class is left to the base class.
void TVRLSUPrintOutput::Assign(const TQXPersistentBase *Source) {
  if (const auto *other = dynamic_cast<const TVRLSUPrintOutput *>(Source)) {
    SetValue(other->Value());
    SetDefaultValue(other->DefaultValue());
    return;
  }
  TCustomQXSettingsEnumProperty::Assign(Source);
}

// The list puts the printer first while the ordinals begin at poPreview, so a cast would pick the
// wrong entry. This function and PrintOutputFromItemIndex must stay inverse: poPreview gives 1,
// and 1 gives poPreview again.
int PrintOutputToItemIndex(TPrintOutput output) {
  switch (output) {
  case poPreview:
    return 1;
  case poDialog:
    return 2;
  default:
    return 0;
  }
}

TPrintOutput PrintOutputFromItemIndex(int index) {
  switch (index) {
  case 1:
    return poPreview;
  case 2:
    return poDialog;
  default:
    return poPrinter;
  }
}

// --- databases

TVRLSDatabaseSettings::TVRLSDatabaseSettings(TCustomQXSettings *parent)
    : TQXSSDBJet(
          parent, QStringLiteral("Jet"), SJetCaption, TResourceString{}, -1,
          TQXDBFileOptions{DefaultDatabaseFile(), true, SJetFilter.Load(), QStringLiteral(".db"), false},
          false) {}

TVRLSDatabases::TVRLSDatabases(TQXAbstractSettings *owner) : TQXSDRegAppDatabases(owner) {}

void TVRLSDatabases::CreateProperties() {
  m_Jet = QXSettingsCreate<TVRLSDatabaseSettings>(this);
  m_Server = QXSettingsCreate<TQXSSDBServer>(this, QStringLiteral("Server"), SServerCaption, SServerHint, -1,
                                             GetProductName());
}

// Asks the server settings at each call, so the answer changes as soon as a server database is
// named or removed; callers should not keep the pointer across such a change.
TCustomQXSSDatabase *TVRLSDatabases::DataDatabase() const {
  if (m_Server->Configured())
    return m_Server;
  return m_Jet;
}

// The inherited load comes first, because the file names examined below are the loaded ones.
void TVRLSDatabases::DoLoad() {
  TQXSDRegAppDatabases::DoLoad();
  // Loading defaults must neither create a file nor show a message.
  if (State().Contains(sLoadingDefaults))
    return;
  const QString fileName = m_Jet->FileName();
  const QString missing = m_Jet->_FileName()->MissingFileName();
  // With a server database configured the file is not in use, so its absence is not worth a
  // warning.
  if (!missing.isEmpty() && !m_Server->Configured())
    DataBaseMessage(Format(SDatabaseMissing.Load(),
                           {QDir::toNativeSeparators(missing), QDir::toNativeSeparators(fileName)}),
                    mtWarning);
  if (fileName.isEmpty())
    return;
  // A file this process cannot look for is not made: opening it tells why.
  const int lookup = FileStatusOf(fileName).Error;
  // Only ENOENT and ENOTDIR show that the file is absent; after EACCES, for instance, nothing is
  // created. This step also runs with a server configured, since that test follows later. A failed
  // creation ends the load with an exception that carries the reason.
  if ((lookup == ENOENT || lookup == ENOTDIR) && !CreateEmptySQLiteDatabase(fileName))
    throw EQXDatabaseError(Format(SEmptyDatabaseFailed.Load(), {QDir::toNativeSeparators(fileName)}) +
                           QLatin1String("\n\n") + FileWriteReason(fileName));
  // The remaining warnings are about sharing the database file, which does not matter when the
  // data is on a server.
  if (m_Server->Configured())
    return;
  if (IsPrivateDefaultFile(fileName)) {
    // Said at every start while the user's own database stands in for the shared one.
    const QString machine = GetMachineAppDataFolder();
    // The last argument goes into a command line the administrator can copy, so it alone is quoted
    // for the shell; cleanPath first drops a trailing slash, turning "/a/b/" into "/a/b".
    DataBaseMessage(Format(SPrivateDatabase.Load(),
                           {QDir::toNativeSeparators(machine),
                            QDir::toNativeSeparators(QFileInfo(fileName).absolutePath()),
                            QFileInfo(fileName).fileName(), ShellQuoted(QDir::cleanPath(machine))}),
                    mtWarning);
  } else if (MayAccess(fileName, W_OK)) {
    // Those who may not write it are told when it is opened.
    if (const QString problem = GroupWriteProblem(fileName); !problem.isEmpty())
      DataBaseMessage(problem, mtWarning);
  }
}

// --- user settings

TVRLSUReports::TVRLSUReports(TCustomQXSettings *parent)
    : TCustomQXSubSettings(parent, QStringLiteral("Reports"), SReportsCaption, TResourceString{}) {}

void TVRLSUReports::CreateProperties() {
  m_Path = QXSettingsCreate<TQXSPFolder>(this, QStringLiteral("Path"), SPathCaption, TResourceString{},
                                         DefaultReportsFolder(), true, false);
  // The property is named "PrintMode" although the accessor is Output(); a lookup by name needs
  // the former.
  m_Output = QXSettingsCreate<TVRLSUPrintOutput>(this, QStringLiteral("PrintMode"), SOutputCaption,
                                                 TResourceString{}, poPrinter);
}

TVRLSUSupport::TVRLSUSupport(TCustomQXSettings *parent)
    : TCustomQXSubSettings(parent, QStringLiteral("Support"), SSupportCaption, TResourceString{}) {}

void TVRLSUSupport::CreateProperties() {
  m_Address = QXSettingsCreate<TQXSPString>(this, QStringLiteral("Address"), SSupportAddressCaption,
                                            SSupportAddressHint, DefaultSupportAddress);
}

TVRLSUserSettings::TVRLSUserSettings(TQXAbstractSettings *owner) : TQXSDRegAppUser(owner) {}

void TVRLSUserSettings::CreateProperties() {
  m_Reports = QXSettingsCreate<TVRLSUReports>(this);
  m_Support = QXSettingsCreate<TVRLSUSupport>(this);
}

// --- root

TVRLSettings::TVRLSettings() = default;

void TVRLSettings::CreateProperties() {
  m_Databases = QXSettingsCreate<TVRLSDatabases>(this);
  m_User = QXSettingsCreate<TVRLSUserSettings>(this);
}

// Null means only that no settings root exists. A root of another class throws instead, so the two
// cases cannot be confused.
TVRLSettings *AppSettings() {
  TQXAbstractSettings *settings = ApplicationSettings();
  if (!settings)
    return nullptr;
  auto *root = dynamic_cast<TVRLSettings *>(settings);
  if (!root)
    throw EInvalidCast(QStringLiteral("Ungültige Typumwandlung"));
  return root;
}

TQXCardUser InstallationCardUser() {
  // Starting with the unknown code lets a failed registry read end like a missing value.
  const TQXCardUserRaw unknown = CardUserCode(TQXCardUser::uUnknown);
  qint32 code = unknown;
  try {
    code = TQXRegIniFile(HKEY_LOCAL_MACHINE, KEY_READ, true, false, GetAppRegKey(HKEY_LOCAL_MACHINE))
               .ReadInteger(QStringLiteral("Installation"), QStringLiteral("CardUser"), unknown);
  } catch (const EQXRegistry &e) {
    GeneralLogger()->SendError(e.Message(), QStringLiteral("InstallationCardUser"));
  }
  // The range is tested before the narrowing cast. Cut to 16 bits, 0x108AA would become 0x08AA and
  // pass for a valid card user; here it gives uUnknown, as does a negative number.
  const TQXCardUser user =
      code >= 0 && code <= 0xFFFF ? CardUserFromCode(TQXCardUserRaw(code)) : TQXCardUser::uUnknown;
  // A missing value, or a read error already logged above, leaves the code at unknown and adds no
  // entry here.
  if (user == TQXCardUser::uUnknown && code != unknown)
    GeneralLogger()->SendError(Format("Kein Kartenbenutzer hat den Code %d (CardUser)", {int(code)}),
                               QStringLiteral("InstallationCardUser"));
  return user;
}

// The registry key of InstallationCardUser and the server settings both depend on this identity,
// so a later call would come after they had read it.
void RegisterVRLSettings() {
  UseExplicitIdentity();
  SetCompanyName(QStringLiteral("MALTOREN AG"));
  SetProductName(QStringLiteral("Vorlan"), &STitle);
}
