#pragma once

// Destinations: the nodes directly below the settings root, each binding its
// subtree to one store: registry keys under the company's or the
// application's key (read in an order of priority, defaults from the roots of
// lower priority), or one ini file in an application-data folder.
#include "library/settings/QXSettings.h"
#include "library/settings/QXSettingsStorage.h"

#include <QList>

class TAbstractQXSPSmartCardReader;

class TAbstractQXSettingsDestination : public TCustomQXSettings {
  QX_DECLARE_CLASS(TAbstractQXSettingsDestination, TCustomQXSettings)
public:
  ~TAbstractQXSettingsDestination() override;

  TQXAbstractSettings *Owner() const { return m_Owner; }
  // The installer component of the destination: its Name.
  virtual QString InstallerComponentName(const QString &ProductName, bool PerMachine, bool Remove) const;

  // The root's StorePath ("Settings").
  QString StorePath() const override;

protected:
  explicit TAbstractQXSettingsDestination(TQXAbstractSettings *owner, int imageIndex = -1);
  // Creates the store, the destination's own properties, runs
  // CreateProperties and registers with the root.
  void Init() override;
  virtual void CreateStore() = 0;
  virtual void FreeStore() = 0;
  // Properties the destination class itself brings, created before CreateProperties.
  virtual void CreateOwnProperties() {}
  TAbstractQXSettings *UpperNode() const override { return m_Owner; }

private:
  TQXAbstractSettings *m_Owner;
};

// What a registry destination class fixes: its name, texts, roots and keys.
struct TQXSDRegistryLayout {
  const char *Name;        // after the product's abbreviation with application keys
  bool AppKeys;            // application keys under the root's StorePath, else company keys and no StorePath
  QList<HKEY> Roots;       // highest priority first
  bool SaveContinuing;     // saves with message-and-continue
  TResourceString Caption; // unassigned: the class name
  TResourceString Hint;
};

// A destination on registry keys, read from the lowest priority up.
class TCustomQXSDRegistry : public TAbstractQXSettingsDestination {
  QX_DECLARE_CLASS(TCustomQXSDRegistry, TAbstractQXSettingsDestination)
public:
  QString Name() const override;
  QString Caption() const override;
  QString Hint() const override;
  QString StorePath() const override;
  // The key paths under a root, most significant first.
  virtual TQXRegKeys KeyList(HKEY Root) const;
  // The roots, highest priority first.
  virtual QList<HKEY> RootList() const;

  TQXSettingsRegistryStorage *RegistryStorage() const { return m_Store.get(); }
  TAbstractQXSettingsStorage *Storage() const override { return m_Store.get(); }

protected:
  // Adds the request to load the defaults.
  TCustomQXSDRegistry(TQXAbstractSettings *owner, const TQXSDRegistryLayout &layout, int imageIndex);
  void CreateStore() override;
  void FreeStore() override { m_Store.reset(); }
  // Every key of the current root, the last first: the company's key wins.
  void DoLoad() override;
  // The roots below the first, the last first.
  void DoLoadDefaults() override;
  // The first key of the current root, opened for writing.
  void DoSave() override;
  // The roots below the first.
  void DoSaveDefaults() override;

private:
  const TQXSDRegistryLayout &m_Layout;
  std::unique_ptr<TQXSettingsRegistryStorage> m_Store;
};

#define QX_REGISTRY_DESTINATION(cls)                                                                         \
  class cls : public TCustomQXSDRegistry {                                                                   \
    QX_DECLARE_CLASS(cls, TCustomQXSDRegistry)                                                               \
  public:                                                                                                    \
    explicit cls(TQXAbstractSettings *owner, int imageIndex = -1);                                           \
  };

// On the company keys: current user, new users ("\.DEFAULT"), the computer.
QX_REGISTRY_DESTINATION(TQXSDRegUser)
QX_REGISTRY_DESTINATION(TQXSDRegDefaultUser)
QX_REGISTRY_DESTINATION(TQXSDRegLocal)
// On the application keys.
QX_REGISTRY_DESTINATION(TQXSDRegAppDefaultUser)
QX_REGISTRY_DESTINATION(TQXSDRegAppLocal)
#undef QX_REGISTRY_DESTINATION

// The current user's application settings, with the card-reader choice.
class TQXSDRegAppUser : public TCustomQXSDRegistry {
  QX_DECLARE_CLASS(TQXSDRegAppUser, TCustomQXSDRegistry)
public:
  explicit TQXSDRegAppUser(TQXAbstractSettings *owner, int imageIndex = -1);
  // The card-reader choice, created once through SmartCardReaderPropertyClass; null without that class.
  TAbstractQXSPSmartCardReader *SmartCardReader();

protected:
  void CreateOwnProperties() override { SmartCardReader(); }

private:
  TAbstractQXSPSmartCardReader *m_SmartCardReader = nullptr;
};

// The database settings: "Databases", after a silent pass over the legacy
// key "DataBase"; every save also writes the defaults.
class TQXSDRegAppDatabases : public TCustomQXSDRegistry {
  QX_DECLARE_CLASS(TQXSDRegAppDatabases, TCustomQXSDRegistry)
public:
  explicit TQXSDRegAppDatabases(TQXAbstractSettings *owner, int imageIndex = -1);
  QString StorePath() const override { return m_StorePath; }

protected:
  void DoLoad() override;

private:
  QString m_StorePath = QStringLiteral("Databases");
};

// What an ini destination class fixes.
struct TQXSDIniFileLayout {
  const char *Name;
  TResourceString Caption;
  TResourceString Hint;
  QString (*Folder)(bool create);
  const char *FileName;
};

// A destination on one ini file; defaults are neither loaded nor saved.
class TCustomQXSDIniFile : public TAbstractQXSettingsDestination {
  QX_DECLARE_CLASS(TCustomQXSDIniFile, TAbstractQXSettingsDestination)
public:
  QString Name() const override;
  QString Caption() const override;
  QString Hint() const override;
  // The file, in a folder that is created when missing.
  virtual QString FileName() const;
  TQXSettingsIniFileStorage *IniStorage() const { return m_Store.get(); }
  TAbstractQXSettingsStorage *Storage() const override { return m_Store.get(); }

protected:
  TCustomQXSDIniFile(TQXAbstractSettings *owner, const TQXSDIniFileLayout &layout, int imageIndex);
  void CreateStore() override;
  void FreeStore() override { m_Store.reset(); }
  void DoLoadDefaults() override {}
  void DoSaveDefaults() override {}

private:
  const TQXSDIniFileLayout &m_Layout;
  std::unique_ptr<TQXSettingsIniFileStorage> m_Store;
};

#define QX_INI_DESTINATION(cls)                                                                              \
  class cls : public TCustomQXSDIniFile {                                                                    \
    QX_DECLARE_CLASS(cls, TCustomQXSDIniFile)                                                                \
  public:                                                                                                    \
    explicit cls(TQXAbstractSettings *owner, int imageIndex = -1);                                           \
  };

// "UserRoaming.ini", "UserLocal.ini" and "Local.ini" in the roaming, local
// and common application-data folders of the application.
QX_INI_DESTINATION(TQXSDIniUserRoaming)
QX_INI_DESTINATION(TQXSDIniUserLocal)
QX_INI_DESTINATION(TQXSDIniLocal)
#undef QX_INI_DESTINATION
