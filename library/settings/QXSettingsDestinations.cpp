// Registry and ini destinations: their roots, keys, order of priority and
// defaults handling.
#include "library/settings/QXSettingsDestinations.h"
#include "library/core/QXAppIdentity.h"
#include "library/core/QXFolders.h"
#include "library/settings/QXSettingsProperties.h"
#include "library/settings/QXSettingsScopes.h"

namespace {

QX_RESOURCESTRING(SRegAppUserCaption, "QXSettingsDestinations", "Aktueller Benutzer");
QX_RESOURCESTRING(SRegAppUserHint, "QXSettingsDestinations",
                  "Einstellungen des aktuellen Benutzers gespeichert in der Registrierungsdatenbank "
                  "(HKEY_CURRENT_USER)");
QX_RESOURCESTRING(SRegAppDefaultUserCaption, "QXSettingsDestinations", "Neue Benutzer");
QX_RESOURCESTRING(
    SRegAppDefaultUserHint, "QXSettingsDestinations",
    "Einstellungen für neue Benutzer, welcbe die Applikation zum ersten Mal verwenden, gespeichert "
    "in der Registrierungsdatenbank (HKEY_USERS\\.DEFAULT)");
QX_RESOURCESTRING(SRegAppLocalCaption, "QXSettingsDestinations", "Aktueller Computer");
QX_RESOURCESTRING(
    SRegAppLocalHint, "QXSettingsDestinations",
    "Einstellungen des Computers gespeichert in der Registrierungsdatenbank (HKEY_LOCAL_MACHINE)");
QX_RESOURCESTRING(SRegAppDatabasesCaption, "QXSettingsDestinations", "Datenbanken");
QX_RESOURCESTRING(SRegAppDatabasesHint, "QXSettingsDestinations",
                  "Einstellungen des Zugriffs auf die Datenbanken für den aktuellen Benutzer");
QX_RESOURCESTRING(SIniUserRoamingCaption, "QXSettingsDestinations", "Aktueller Benutzer (Roaming)");
QX_RESOURCESTRING(SIniUserRoamingHint, "QXSettingsDestinations",
                  "Einstellungen des aktuellen Benutzers gespeichert im Roaming-Profil");
QX_RESOURCESTRING(SIniUserLocalCaption, "QXSettingsDestinations", "Aktueller Benutzer (Lokal)");
QX_RESOURCESTRING(SIniUserLocalHint, "QXSettingsDestinations",
                  "Einstellungen des aktuellen Benutzers gespeichert im lokalen Profil");
QX_RESOURCESTRING(SIniLocalCaption, "QXSettingsDestinations", "Aktueller Computer");
QX_RESOURCESTRING(SIniLocalHint, "QXSettingsDestinations",
                  "Einstellungen des Computers gespeichert im gemeinsamen Profil");

// TQXSDRegAppDatabases::DoLoad switches the store path between these two and leaves it on the
// second, under which later saves then go.
const QString LegacyDatabasesPath = QStringLiteral("DataBase");
const QString DatabasesPath = QStringLiteral("Databases");

QString ShortName() {
  return GetProductAbbreviation(GetProductRow());
}

// The first entry is the destination's own root; the others hold its defaults, nearest first.
// DoLoadDefaults reads them from the end, so an earlier entry overrides a later one. The lists
// must stay above the layouts, because objects at namespace scope are initialised from top to
// bottom.
const QList<HKEY> UserRoots{HKEY_CURRENT_USER, HKEY_USERS, HKEY_LOCAL_MACHINE};
const QList<HKEY> DefaultUserRoots{HKEY_USERS, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE};
const QList<HKEY> LocalRoots{HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_USERS};

// The first flag is AppKeys: it selects application or company keys and the product prefix of the
// name. The second is SaveContinuing, set for the two layouts whose own root is
// HKEY_LOCAL_MACHINE. Without a caption, Caption() falls back to the class name.
const TQXSDRegistryLayout RegUserLayout{"RegUser", false, UserRoots, false, {}, {}};
const TQXSDRegistryLayout RegDefaultUserLayout{"RegDefaultUser", false, DefaultUserRoots, false, {}, {}};
const TQXSDRegistryLayout RegLocalLayout{"RegLocal", false, LocalRoots, true, {}, {}};
const TQXSDRegistryLayout RegAppUserLayout{"RegUser",          true,           UserRoots, false,
                                           SRegAppUserCaption, SRegAppUserHint};
const TQXSDRegistryLayout RegAppDefaultUserLayout{
    "RegDefaultUser", true, DefaultUserRoots, false, SRegAppDefaultUserCaption, SRegAppDefaultUserHint};
const TQXSDRegistryLayout RegAppLocalLayout{"RegLocal",      true, LocalRoots, true, SRegAppLocalCaption,
                                            SRegAppLocalHint};
const TQXSDRegistryLayout RegAppDatabasesLayout{
    "RegDatabases", true, UserRoots, false, SRegAppDatabasesCaption, SRegAppDatabasesHint};

// The folder is kept as a function and asked when FileName runs, not during static initialisation.
const TQXSDIniFileLayout IniUserRoamingLayout{"IniUserRoaming", SIniUserRoamingCaption, SIniUserRoamingHint,
                                              GetRoamingAppDataFolder, "UserRoaming.ini"};
const TQXSDIniFileLayout IniUserLocalLayout{"IniUserLocal", SIniUserLocalCaption, SIniUserLocalHint,
                                            GetLocalAppDataFolder, "UserLocal.ini"};
const TQXSDIniFileLayout IniLocalLayout{"IniLocal", SIniLocalCaption, SIniLocalHint, GetCommonAppDataFolder,
                                        "Local.ini"};

// Remembers the store's position and restores it on every exit.
class TPositionScope {
public:
  explicit TPositionScope(TQXSettingsRegistryStorage &store)
      : m_Store(store), m_Root(store.RootKey()), m_KeyPath(store.KeyPath()),
        m_ForWrite(store.OpenForWrite()) {}
  ~TPositionScope() { m_Store.Reopen(m_Root, m_KeyPath, m_ForWrite); }
  TPositionScope(const TPositionScope &) = delete;
  TPositionScope &operator=(const TPositionScope &) = delete;

  // Root and KeyPath return the remembered position, not the current one, so a loop can keep using
  // them while it moves the store.
  HKEY Root() const { return m_Root; }
  const QString &KeyPath() const { return m_KeyPath; }

private:
  TQXSettingsRegistryStorage &m_Store;
  HKEY m_Root;
  QString m_KeyPath;
  bool m_ForWrite;
};

} // namespace

// --- TAbstractQXSettingsDestination

TAbstractQXSettingsDestination::TAbstractQXSettingsDestination(TQXAbstractSettings *owner, int imageIndex)
    : TCustomQXSettings(imageIndex), m_Owner(owner) {}

// RemoveSettings only takes the node out; without it the owner's list would keep a pointer to a
// destroyed object.
TAbstractQXSettingsDestination::~TAbstractQXSettingsDestination() {
  if (m_Owner)
    m_Owner->RemoveSettings(this);
}

// CreateStore is overridden per destination kind, so it can't run from the constructor. The store
// exists before any property is created, and registration comes last: if an earlier step throws,
// the owner has never seen the half-built node.
void TAbstractQXSettingsDestination::Init() {
  CreateStore();
  CreateOwnProperties();
  TCustomQXSettings::Init();
  if (m_Owner)
    m_Owner->AddSettings(this);
}

QString TAbstractQXSettingsDestination::InstallerComponentName(const QString &, bool, bool) const {
  return Name();
}

// A destination adds no level of its own; its values lie directly under the root's path.
QString TAbstractQXSettingsDestination::StorePath() const {
  return m_Owner ? m_Owner->StorePath() : QString();
}

// --- TCustomQXSDRegistry

TCustomQXSDRegistry::TCustomQXSDRegistry(TQXAbstractSettings *owner, const TQXSDRegistryLayout &layout,
                                         int imageIndex)
    : TAbstractQXSettingsDestination(owner, imageIndex), m_Layout(layout) {
  // Registry destinations request their defaults from the start, since their further roots supply
  // them. The ini constructors make no such request.
  SetLoadDefaultsRequest(true);
}

QString TCustomQXSDRegistry::Name() const {
  const QString name = QString::fromLatin1(m_Layout.Name);
  // The prefix keeps the names apart where layouts share one: with the abbreviation "ABC",
  // RegAppUserLayout gives "ABCRegUser" and RegUserLayout stays "RegUser".
  return m_Layout.AppKeys ? ShortName() + name : name;
}

QString TCustomQXSDRegistry::Caption() const {
  return m_Layout.Caption.IsAssigned() ? m_Layout.Caption.Load() : ClassName();
}

QString TCustomQXSDRegistry::Hint() const {
  return m_Layout.Hint.Load();
}

QString TCustomQXSDRegistry::StorePath() const {
  // Company keys are not tied to one application, so the path of the settings root is left out.
  return m_Layout.AppKeys ? TAbstractQXSettingsDestination::StorePath() : QString();
}

// The order is the priority: DoLoad lets the first key win and DoSave writes to that key alone.
TQXRegKeys TCustomQXSDRegistry::KeyList(HKEY Root) const {
  return m_Layout.AppKeys ? BuildAppRegKeys(Root) : BuildCompanyRegKeys(Root);
}

QList<HKEY> TCustomQXSDRegistry::RootList() const {
  return m_Layout.Roots;
}

void TCustomQXSDRegistry::CreateStore() {
  // An empty root list falls back to HKEY_CURRENT_USER. The store starts on entry 0, which is why
  // the defaults methods begin at entry 1.
  const HKEY root = RootList().value(0, HKEY_CURRENT_USER);
  m_Store = QXCreate<TQXSettingsRegistryStorage>(root, KeyList(root).value(0));
}

void TCustomQXSDRegistry::DoLoad() {
  TPositionScope position(*m_Store);
  // The root comes from the store, not from RootList, so that DoLoadDefaults can reuse this method
  // after moving the store to another root.
  const TQXRegKeys keys = KeyList(position.Root());
  // Reads from lowest to highest priority: with three keys the order is 2, 1, 0, and values found
  // under key 0 are applied last. The index is signed so that the countdown can end at -1; an
  // empty list reads nothing.
  for (qsizetype i = keys.size() - 1; i >= 0; --i) {
    m_Store->Reopen(position.Root(), keys[i], false);
    TAbstractQXSettingsDestination::DoLoad();
  }
}

void TCustomQXSDRegistry::DoLoadDefaults() {
  TPositionScope position(*m_Store);
  const QList<HKEY> roots = RootList();
  // For UserRoots this reads HKEY_LOCAL_MACHINE (2), then HKEY_USERS (1). Entry 0 is left to the
  // ordinary load.
  for (qsizetype i = roots.size() - 1; i >= 1; --i) {
    m_Store->Reopen(roots[i], position.KeyPath(), false);
    // The call is virtual, so the databases destination reads its legacy and current paths for
    // each root. DoLoad restores the position it found, and the outer scope then restores the
    // original one.
    DoLoad();
  }
}

// Destinations on the computer's keys report failed writes and go on, unless errors are silent.
void TCustomQXSDRegistry::DoSave() {
  const TQXErrorNotification current = ErrorNotification();
  // On a computer layout nMessageAbort becomes nMessageContinue, while nContinue stays, so a
  // silent save remains silent. Other layouts keep the current value.
  const bool continuing = m_Layout.SaveContinuing && current != nContinue;
  const auto notification = QXNotificationScope(*this, continuing ? nMessageContinue : current);
  TPositionScope position(*m_Store);
  // Only the first key is written. Older values under the remaining keys stay, but the next load
  // reads this key after them.
  m_Store->Reopen(position.Root(), KeyList(position.Root()).value(0), true);
  TAbstractQXSettingsDestination::DoSave();
}

void TCustomQXSDRegistry::DoSaveDefaults() {
  const QList<HKEY> roots = RootList();
  // A single root is the destination's own, so there is nowhere to write defaults.
  if (roots.size() <= 1)
    return;
  TPositionScope position(*m_Store);
  for (qsizetype i = 1; i < roots.size(); ++i) {
    // Opening for reading is enough here: DoSave takes over the root and reopens it for writing
    // itself.
    m_Store->Reopen(roots[i], position.KeyPath(), false);
    DoSave();
  }
}

TQXSDRegUser::TQXSDRegUser(TQXAbstractSettings *owner, int imageIndex)
    : TCustomQXSDRegistry(owner, RegUserLayout, imageIndex) {}
TQXSDRegDefaultUser::TQXSDRegDefaultUser(TQXAbstractSettings *owner, int imageIndex)
    : TCustomQXSDRegistry(owner, RegDefaultUserLayout, imageIndex) {}
TQXSDRegLocal::TQXSDRegLocal(TQXAbstractSettings *owner, int imageIndex)
    : TCustomQXSDRegistry(owner, RegLocalLayout, imageIndex) {}
TQXSDRegAppDefaultUser::TQXSDRegAppDefaultUser(TQXAbstractSettings *owner, int imageIndex)
    : TCustomQXSDRegistry(owner, RegAppDefaultUserLayout, imageIndex) {}
TQXSDRegAppLocal::TQXSDRegAppLocal(TQXAbstractSettings *owner, int imageIndex)
    : TCustomQXSDRegistry(owner, RegAppLocalLayout, imageIndex) {}
TQXSDRegAppUser::TQXSDRegAppUser(TQXAbstractSettings *owner, int imageIndex)
    : TCustomQXSDRegistry(owner, RegAppUserLayout, imageIndex) {}

// Created on the first call and kept. While no property class is registered the result is null,
// and the next call tries again.
TAbstractQXSPSmartCardReader *TQXSDRegAppUser::SmartCardReader() {
  if (!m_SmartCardReader)
    if (const TQXSmartCardReaderPropertyClass create = SmartCardReaderPropertyClass())
      m_SmartCardReader = create(this);
  return m_SmartCardReader;
}

// --- TQXSDRegAppDatabases

TQXSDRegAppDatabases::TQXSDRegAppDatabases(TQXAbstractSettings *owner, int imageIndex)
    : TCustomQXSDRegistry(owner, RegAppDatabasesLayout, imageIndex) {
  // Added to the load request of the base constructor: this destination also asks for its values
  // to be written to the other roots, see DoSaveDefaults.
  SetSaveDefaultsRequest(true);
}

// Values under the legacy key are read silently first; the current key wins.
void TQXSDRegAppDatabases::DoLoad() {
  // Holds an error of the legacy pass so that it can't keep the current values from being read.
  std::exception_ptr legacyError;
  m_StorePath = LegacyDatabasesPath;
  try {
    // Lives only inside the try block; the second pass runs under the caller's error policy again.
    const auto silent = QXNotificationScope(*this, nContinue);
    TCustomQXSDRegistry::DoLoad();
  } catch (const Exception &) {
    legacyError = std::current_exception();
  }
  // Placed after the catch, so the path is switched back whether the legacy pass succeeded or
  // ended in an Exception.
  m_StorePath = DatabasesPath;
  TCustomQXSDRegistry::DoLoad();
  // Reported only now, with the current values already loaded. If the second pass throws, its own
  // error leaves instead and this one is dropped.
  if (legacyError)
    std::rethrow_exception(legacyError);
}

// --- ini destinations

TCustomQXSDIniFile::TCustomQXSDIniFile(TQXAbstractSettings *owner, const TQXSDIniFileLayout &layout,
                                       int imageIndex)
    : TAbstractQXSettingsDestination(owner, imageIndex), m_Layout(layout) {}

// Unlike registry destinations, the name carries no product prefix.
QString TCustomQXSDIniFile::Name() const {
  return QString::fromLatin1(m_Layout.Name);
}
QString TCustomQXSDIniFile::Caption() const {
  return m_Layout.Caption.Load();
}
QString TCustomQXSDIniFile::Hint() const {
  return m_Layout.Hint.Load();
}
QString TCustomQXSDIniFile::FileName() const {
  // No separator is inserted, so the folder function must return a path that ends with one.
  return m_Layout.Folder(true) + QString::fromLatin1(m_Layout.FileName);
}

// The file name is worked out once, when Init creates the store; a folder that changes later has
// no effect on it.
void TCustomQXSDIniFile::CreateStore() {
  m_Store = QXCreate<TQXSettingsIniFileStorage>(FileName());
}

// The three ini classes differ only in the layout they pass on.
TQXSDIniUserRoaming::TQXSDIniUserRoaming(TQXAbstractSettings *owner, int imageIndex)
    : TCustomQXSDIniFile(owner, IniUserRoamingLayout, imageIndex) {}
TQXSDIniUserLocal::TQXSDIniUserLocal(TQXAbstractSettings *owner, int imageIndex)
    : TCustomQXSDIniFile(owner, IniUserLocalLayout, imageIndex) {}
TQXSDIniLocal::TQXSDIniLocal(TQXAbstractSettings *owner, int imageIndex)
    : TCustomQXSDIniFile(owner, IniLocalLayout, imageIndex) {}
