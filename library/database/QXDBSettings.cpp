/*
 * Holds the settings of a database connection, either a database file or a PostgreSQL server, and
 * turns them into a configured QSqlDatabase. Each node creates its properties, loads them from the
 * settings storage on demand and builds a connection string from their values. AssignTo parses
 * that string into a connection and adds the timeouts as driver options; CreateConnection does the
 * same for a new connection. CreateProperties has to run before anything else on a node, because
 * the other methods use the property pointers it sets. Passwords and file names are also read from
 * older value names, which the next save deletes.
 */
#include "library/database/QXDBSettings.h"

#include "library/core/QXBits.h"
#include "library/core/QXCipher.h"
#include "library/core/QXCmdLine.h"
#include "library/core/QXResourceString.h"
#include "library/database/QXDBConnection.h"
#include "library/database/QXDBError.h"
#include "library/settings/QXSettingsStorage.h"

#include <QFileInfo>
#include <QSqlError>

#include <algorithm>

namespace {

QX_RESOURCESTRING(SUserCaption, "QXDB", "Benutzername");
QX_RESOURCESTRING(SUserHint, "QXDB", "Der Benutzername für den Zugriff auf die Datenbank.");
QX_RESOURCESTRING(SPasswordCaption, "QXDB", "Passwort");
QX_RESOURCESTRING(SPasswordHint, "QXDB", "Das Passwort für den Zugriff auf die Datenbank.");
QX_RESOURCESTRING(SConnectionTimeoutCaption, "QXDB", "Verbindungstimeout");
QX_RESOURCESTRING(SConnectionTimeoutHint, "QXDB",
                  "Die maximale Wartezeit in Sekunden zur Herstellung der Verbindung zur Datenbank.");
QX_RESOURCESTRING(SCommandTimeoutCaption, "QXDB", "Befehlstimeout");
QX_RESOURCESTRING(SCommandTimeoutHint, "QXDB",
                  "Die maximale Wartezeit in Sekunden zur Ausführung eines Befehles in der Datenbank.");
QX_RESOURCESTRING(SFileNameCaption, "QXDB", "Dateiname");
QX_RESOURCESTRING(SFileNameHint, "QXDB", "Der Dateiname der Datenbank.");
QX_RESOURCESTRING(SHostCaption, "QXDB", "Server");
QX_RESOURCESTRING(SHostHint, "QXDB", "Der Name oder die Adresse des Datenbankservers.");
QX_RESOURCESTRING(SPortCaption, "QXDB", "Port");
QX_RESOURCESTRING(SPortHint, "QXDB", "Der Port des Datenbankservers.");
QX_RESOURCESTRING(SDatabaseCaption, "QXDB", "Datenbank");
QX_RESOURCESTRING(SDatabaseHint, "QXDB", "Der Name der Datenbank auf dem Server.");
QX_RESOURCESTRING(SNotConnected, "QXDB", "Die Verbindung zur Datenbank konnte nicht hergestellt werden.");
QX_RESOURCESTRING(SDefaultFilter, "QXDB", "SQLite-Datenbank (*.db)|*.db|Alle Dateien (*.*)|*.*");

// The three names under which a password can be stored: as plain text, scrambled and enciphered.
// Only the enciphered one is written; the other two are read and then deleted on saving.
const QString PasswordValue = QStringLiteral("Password");
const QString ScrambledPasswordValue = QStringLiteral("SPassword");
const QString EncipheredPasswordValue = QStringLiteral("EPassword");
const QString LegacyFileNameValue = QStringLiteral("DataSource");

// XORed with each byte of a scrambled password. Stored values in that form can only be read with
// this same number.
constexpr char LegacyScramble = char(0xA5);
constexpr qint32 DefaultServerPort = 5432;

const QString DefaultExtension = QStringLiteral(".db");

// For loading and saving, which cannot go on without a storage: throws instead of returning null.
// Code that can do without one calls Storage() itself, as Changed does.
TAbstractQXSettingsStorage &StorageOf(const TCustomQXSettingsProperty &property) {
  TAbstractQXSettingsStorage *storage = property.Storage();
  if (!storage)
    throw EQXSettingsException(QStringLiteral("Kein Speicher für %1").arg(property.Name()));
  return *storage;
}

// Deletes the value when it exists; true when it existed.
void DeleteIfExists(TAbstractQXSettingsStorage &storage, const QString &path, const QString &name) {
  if (storage.ValueExists(path, name))
    storage.DeleteKey(path, name);
}

// Adds "key=value" to the connection's options, replacing an option of that key.
void SetConnectOption(QSqlDatabase &connection, const QString &key, const QString &value) {
  QStringList options;
  // The key is the text before the first "=", so a value may hold further "=" signs: "options='-c
  // statement_timeout=30000'" has the key "options". A value must not hold ";", since the list is
  // split there. Keys are compared with their case.
  for (const QString &option : connection.connectOptions().split(QLatin1Char(';'), Qt::SkipEmptyParts))
    if (option.section(QLatin1Char('='), 0, 0).trimmed() != key)
      options << option;
  options << key + QLatin1Char('=') + value;
  connection.setConnectOptions(options.join(QLatin1Char(';')));
}

} // namespace

// --- password

QByteArray EncipherDBPassword(const QString &password) {
  // The password goes through UTF-8, so characters outside Latin-1 survive, unlike in the
  // scrambled form. The result is raw bytes and must be stored as binary. DecipherDBPassword needs
  // the same key, so a changed key makes stored passwords unreadable.
  return RijndaelEncode(DatabasePasswordKey, password.toUtf8());
}

QString DecipherDBPassword(const QByteArray &stored) {
  return QString::fromUtf8(RijndaelDecode(DatabasePasswordKey, stored));
}

// Works byte by byte in Latin-1: "A" (0x41) becomes 0xE4, which is stored as the character "ä". A
// character outside Latin-1 is lost in toLatin1 and does not come back.
QString ScrambleLegacyDBPassword(const QString &password) {
  QByteArray bytes = password.toLatin1();
  for (char &byte : bytes)
    byte = char(byte ^ LegacyScramble);
  return QString::fromLatin1(bytes);
}

QString UnscrambleLegacyDBPassword(const QString &scrambled) {
  // XOR with the same byte undoes itself: 0xE4 gives 0x41 again, so scrambling twice returns the
  // password.
  return ScrambleLegacyDBPassword(scrambled);
}

TQXSPDBPassword::TQXSPDBPassword(TCustomQXSettings *owner, TResourceString caption, TResourceString hint,
                                 QString defaultValue)
    : TQXSPString(owner, EncipheredPasswordValue, caption, hint, std::move(defaultValue)) {}

// Also true while a password is still stored under an old name, even if its value is unchanged, so
// that the settings count as changed until DoSave has moved it to the enciphered form. Without a
// storage only the value itself decides.
bool TQXSPDBPassword::Changed() const {
  if (TQXSPString::Changed())
    return true;
  TAbstractQXSettingsStorage *storage = Storage();
  return storage && (storage->ValueExists(StorePath(), PasswordValue) ||
                     storage->ValueExists(StorePath(), ScrambledPasswordValue));
}

QString TQXSPDBPassword::DisplayText() const {
  // The same eight characters for every password, an empty one too, so neither its length nor its
  // presence shows.
  return QStringLiteral("********");
}

// Gives the enciphered bytes, not the password, as hex digits after "#x"; the text is empty when
// there are no bytes.
QString TQXSPDBPassword::InstallerValueText() const {
  const QByteArray stored = EncipherDBPassword(Value());
  return stored.isEmpty() ? QString() : QLatin1String("#x") + StrToHex(stored);
}

void TQXSPDBPassword::DoLoad() {
  TAbstractQXSettingsStorage &storage = StorageOf(*this);
  const QString path = StorePath();
  // The forms are read from oldest to newest and a later one replaces an earlier one, so the
  // enciphered value wins when several exist. With none stored, the current value stays.
  QString value = storage.ReadString(path, PasswordValue, Value());
  if (storage.ValueExists(path, ScrambledPasswordValue))
    value = UnscrambleLegacyDBPassword(storage.ReadString(path, ScrambledPasswordValue, QString()));
  if (storage.ValueExists(path, EncipheredPasswordValue))
    value = DecipherDBPassword(storage.ReadBinaryString(path, EncipheredPasswordValue, QByteArray()));
  SetValue(value);
}

void TQXSPDBPassword::DoSave() {
  TAbstractQXSettingsStorage &storage = StorageOf(*this);
  const QString path = StorePath();
  DeleteIfExists(storage, path, PasswordValue);
  DeleteIfExists(storage, path, ScrambledPasswordValue);
  storage.WriteBinaryString(path, EncipheredPasswordValue, EncipherDBPassword(Value()));
}

// --- file name

TQXSPDBFileName::TQXSPDBFileName(TCustomQXSettings *owner, TResourceString caption, TResourceString hint,
                                 QString defaultValue, bool mustExist, QString filter, QString defaultExt,
                                 bool saveDialog)
    : TQXSPFileName(owner, QStringLiteral("FileName"), caption, hint, std::move(defaultValue), mustExist,
                    std::move(filter), std::move(defaultExt), saveDialog) {}

void TQXSPDBFileName::DoLoad() {
  TAbstractQXSettingsStorage &storage = StorageOf(*this);
  // The value under the property's own name comes before the old "DataSource" one; `stored` is
  // what the storage really holds, empty when it has neither. It is kept apart from Value(), which
  // may be a default.
  const QString legacy = storage.ReadString(StorePath(), LegacyFileNameValue, QString());
  const QString stored = storage.ReadString(StorePath(), Name(), legacy);
  // Must come before the base class loads: it puts the old name, if there is one, in place as the
  // current value.
  SetValue(storage.ReadString(StorePath(), LegacyFileNameValue, Value()));
  TQXSPFileName::DoLoad();
  // With no stored name there is nothing to check, and m_MissingFileName stays as it was.
  if (stored.isEmpty())
    return;
  // Remembers a stored name whose file is gone. isFile is also false for a directory, and a
  // relative name is looked up from the current directory.
  if (MustExist() && !QFileInfo(stored).isFile())
    m_MissingFileName = stored;
  else
    m_MissingFileName.clear();
}

void TQXSPDBFileName::LoadDefault() {
  // The default takes the place of the stored name, so a missing file noted by an earlier load no
  // longer applies.
  m_MissingFileName.clear();
  TQXSPFileName::LoadDefault();
}

void TQXSPDBFileName::DoSave() {
  DeleteIfExists(StorageOf(*this), StorePath(), LegacyFileNameValue);
  TQXSPFileName::DoSave();
}

// --- database node

TCustomQXSSDatabase::TCustomQXSSDatabase(TCustomQXSettings *parent, QString name, TResourceString caption,
                                         TResourceString hint, int imageIndex, TQXDBSettingsDefaults defaults)
    : TCustomQXSubSettings(parent, std::move(name), caption, hint, imageIndex),
      m_Defaults(std::move(defaults)) {}

// The four properties start disabled and hidden; a derived node that offers them calls
// ShowConnectionProperties after this method. Their values are used for the connection either way.
void TCustomQXSSDatabase::CreateProperties() {
  m_User =
      QXSettingsCreate<TQXSPString>(this, QStringLiteral("UserID"), SUserCaption, SUserHint, m_Defaults.User);
  m_Password = QXSettingsCreate<TQXSPDBPassword>(this, SPasswordCaption, SPasswordHint, m_Defaults.Password);
  m_ConnectionTimeout =
      QXSettingsCreate<TQXSPInteger>(this, QStringLiteral("ConnectionTimeout"), SConnectionTimeoutCaption,
                                     SConnectionTimeoutHint, m_Defaults.ConnectionTimeout);
  m_CommandTimeout =
      QXSettingsCreate<TQXSPInteger>(this, QStringLiteral("CommandTimeout"), SCommandTimeoutCaption,
                                     SCommandTimeoutHint, m_Defaults.CommandTimeout);
  for (TCustomQXSettingsProperty *property : std::initializer_list<TCustomQXSettingsProperty *>{
           m_User, m_Password, m_ConnectionTimeout, m_CommandTimeout})
    property->SetEnabledAndVisible(false);
}

// Needs the pointers set by TCustomQXSSDatabase::CreateProperties, so it may only be called after
// that.
void TCustomQXSSDatabase::ShowConnectionProperties() {
  for (TCustomQXSettingsProperty *property : std::initializer_list<TCustomQXSettingsProperty *>{
           m_User, m_Password, m_ConnectionTimeout, m_CommandTimeout})
    property->SetEnabledAndVisible(true);
}

QString TCustomQXSSDatabase::StorePath() const {
  QString path = TCustomQXSubSettings::StorePath();
  QString number;
  // The SDB switch selects a numbered set of settings below the node's usual path: "2" appends
  // "\2". Zero, negative numbers and text that is no number leave the path as it is. The parsed
  // number is appended, so "02" also gives "\2".
  if (CmdLineSwitches()->GetSwitchValue(QStringLiteral("SDB"), number)) {
    bool ok = false;
    const int set = number.trimmed().toInt(&ok);
    if (ok && set > 0)
      path += QLatin1Char('\\') + QString::number(set);
  }
  return path;
}

void TCustomQXSSDatabase::EnsureLoaded() {
  if (!Loaded())
    Load();
}

void TCustomQXSSDatabase::AssignTo(QSqlDatabase &connection) {
  EnsureLoaded();
  // Connection options take effect only when a connection is opened, so it is closed first and its
  // state remembered for the reopening at the end.
  const bool wasOpen = connection.isOpen();
  connection.close();
  ConfigureConnection(connection, ParseConnectionString(ConnectionString()));
  // Negative timeouts count as 0. For the server, 0 means no limit, both for connecting and for a
  // statement.
  const int connectSeconds = std::max(0, m_ConnectionTimeout->Value());
  const int commandSeconds = std::max(0, m_CommandTimeout->Value());
  if (connection.driverName() == QLatin1String("QSQLITE")) {
    // A statement waits this long for a lock held by another workstation.
    SetConnectOption(connection, QStringLiteral("QSQLITE_BUSY_TIMEOUT"),
                     QString::number(commandSeconds * 1000));
  } else {
    // libpq takes connect_timeout in seconds, while statement_timeout is in milliseconds: 30
    // seconds become 30000.
    SetConnectOption(connection, QStringLiteral("connect_timeout"), QString::number(connectSeconds));
    // The single quotes keep the value together, as it contains a space. The product is computed
    // in 64 bits so that a large number of seconds does not overflow.
    SetConnectOption(connection, QStringLiteral("options"),
                     QStringLiteral("'-c statement_timeout=%1'").arg(qint64(commandSeconds) * 1000));
  }
  // Only a connection that was open on entry is opened again; a closed one stays closed and is
  // merely configured. On failure the connection is left closed and the driver's text goes into
  // the exception.
  if (wasOpen && !connection.open())
    throw EQXDatabaseError(SNotConnected.Load(), connection.lastError().text());
}

QSqlDatabase TCustomQXSSDatabase::CreateConnection(const QString &connectionName) {
  // AssignTo loads too, but ConnectionString() already reads the property values before that call.
  EnsureLoaded();
  QSqlDatabase connection = ConnectionFromString(ConnectionString(), connectionName);
  AssignTo(connection);
  return connection;
}

// --- file database

TCustomQXSSDBFile::TCustomQXSSDBFile(TCustomQXSettings *parent, QString name, TResourceString caption,
                                     TResourceString hint, int imageIndex, TQXDBSettingsDefaults defaults,
                                     TQXDBFileOptions file)
    : TCustomQXSSDatabase(parent, std::move(name), caption, hint, imageIndex, std::move(defaults)),
      m_File(std::move(file)) {}

void TCustomQXSSDBFile::CreateProperties() {
  TCustomQXSSDatabase::CreateProperties();
  m_FileName = QXSettingsCreate<TQXSPDBFileName>(this, SFileNameCaption, SFileNameHint,
                                                 m_File.DefaultFileName, m_File.MustExist, m_File.Filter,
                                                 m_File.DefaultExt, m_File.SaveDialog);
}

QString TCustomQXSSDBFile::FileName() const {
  return m_FileName->Value();
}
void TCustomQXSSDBFile::SetFileName(const QString &value) {
  m_FileName->SetValue(value);
}

// The last two arguments, which carry the database and application name for a server, are empty
// for a file.
QString TCustomQXSSDBFile::ConnectionString() const {
  return BuildConnectionString(ckFile, FileName(), _User()->Value(), _Password()->Value(), QString(),
                               QString());
}

// --- embedded database file

namespace {
// Fills in only what the caller left empty, before the base class constructor receives the
// options.
TQXDBFileOptions WithFileDefaults(TQXDBFileOptions file) {
  if (file.Filter.isEmpty())
    file.Filter = SDefaultFilter.Load();
  if (file.DefaultExt.isEmpty())
    file.DefaultExt = DefaultExtension;
  return file;
}
} // namespace

TQXSSDBJet::TQXSSDBJet(TCustomQXSettings *parent, QString name, TResourceString caption, TResourceString hint,
                       int imageIndex, TQXDBFileOptions file, bool createOnLoad, QString defaultPassword)
    : TCustomQXSSDBFile(parent, std::move(name), caption, hint, imageIndex,
                        TQXDBSettingsDefaults{QString(), std::move(defaultPassword), 15, 30},
                        WithFileDefaults(std::move(file))),
      m_CreateOnLoad(createOnLoad) {}

void TQXSSDBJet::CreateProperties() {
  TCustomQXSSDBFile::CreateProperties();
  ShowConnectionProperties();
}

void TQXSSDBJet::DoLoad() {
  TCustomQXSSDBFile::DoLoad();
  // Runs after the base class has loaded, as the file name is known only then. An empty name
  // creates nothing, and an existing file is never touched.
  if (m_CreateOnLoad && !FileName().isEmpty() && !QFileInfo::exists(FileName()))
    CreateEmptySQLiteDatabase(FileName());
}

// --- server database

TQXSSDBServer::TQXSSDBServer(TCustomQXSettings *parent, QString name, TResourceString caption,
                             TResourceString hint, int imageIndex, QString applicationName)
    : TCustomQXSSDatabase(parent, std::move(name), caption, hint, imageIndex, TQXDBSettingsDefaults{}),
      m_ApplicationName(std::move(applicationName)) {}

void TQXSSDBServer::CreateProperties() {
  m_Host = QXSettingsCreate<TQXSPString>(this, QStringLiteral("Host"), SHostCaption, SHostHint, QString());
  m_Port = QXSettingsCreate<TQXSPInteger>(this, QStringLiteral("Port"), SPortCaption, SPortHint,
                                          DefaultServerPort);
  // Keeps the port within the valid TCP range.
  m_Port->SetMin(1);
  m_Port->SetMax(65535);
  m_Database = QXSettingsCreate<TQXSPString>(this, QStringLiteral("Database"), SDatabaseCaption,
                                             SDatabaseHint, QString());
  // Creates the user, password and timeout properties after the server's own;
  // ShowConnectionProperties then relies on them.
  TCustomQXSSDatabase::CreateProperties();
  ShowConnectionProperties();
}

// The database name alone decides, and one of only spaces counts as empty. A host is not required,
// since ConnectionString falls back to localhost.
bool TQXSSDBServer::Configured() const {
  return !m_Database->Value().trimmed().isEmpty();
}

QString TQXSSDBServer::ConnectionString() const {
  // Host and port are passed as one text; a blank host with the default port gives
  // "localhost:5432". Host and database name are trimmed, but user and password are passed exactly
  // as entered, since spaces can belong to them.
  const QString host =
      m_Host->Value().trimmed().isEmpty() ? QStringLiteral("localhost") : m_Host->Value().trimmed();
  return BuildConnectionString(ckServerUser, host + QLatin1Char(':') + QString::number(m_Port->Value()),
                               _User()->Value(), _Password()->Value(), m_Database->Value().trimmed(),
                               m_ApplicationName);
}
