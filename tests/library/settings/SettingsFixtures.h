#pragma once

// Test doubles of the settings tests: an in-memory store that can be made to
// fail, a destination on it (whose defaults come from a second memory store),
// and node classes whose properties a test passes in as a function.
#include "library/settings/QXSettings.h"
#include "library/settings/QXSettingsDestinations.h"
#include "library/settings/QXSettingsProperties.h"
#include "library/settings/QXSettingsStorage.h"

#include <QMap>
#include <QSet>

#include <functional>

namespace qxtest {

// Sections and idents compare ignoring case, as in the real stores.
class TMemoryStorage : public TAbstractQXSettingsStorage {
public:
  QSet<QString> FailingIdents;   // reads and writes of these idents raise
  QSet<QString> FailingSections; // erasing these sections or values in them raises
  QStringList Writes;            // "section|ident=value" of every write

  QString StoreName() const override { return QStringLiteral("Speicher"); }

  QString ReadString(const QString &Section, const QString &Ident, const QString &Default) override {
    Check(Ident);
    const auto section = m_Values.constFind(Section.toLower());
    if (section == m_Values.cend())
      return Default;
    const auto value = section->constFind(Ident.toLower());
    return value == section->cend() ? Default : value->second;
  }
  void WriteString(const QString &Section, const QString &Ident, const QString &Value) override {
    Check(Ident);
    Writes << Section + QLatin1Char('|') + Ident + QLatin1Char('=') + Value;
    m_Values[Section.toLower()][Ident.toLower()] = {Ident, Value};
  }
  QStringList ReadSection(const QString &Section) override {
    QStringList names;
    for (const auto &entry : m_Values.value(Section.toLower()))
      names << entry.first;
    return names;
  }
  QStringList ReadSections() override { return m_Values.keys(); }
  void EraseSection(const QString &Section) override {
    CheckSection(Section);
    m_Values.remove(Section.toLower());
  }
  void DeleteKey(const QString &Section, const QString &Ident) override {
    CheckSection(Section);
    m_Values[Section.toLower()].remove(Ident.toLower());
  }

  // The stored text, or "<none>".
  QString Value(const QString &Section, const QString &Ident) {
    return ReadString(Section, Ident, QStringLiteral("<none>"));
  }

private:
  void Check(const QString &ident) const {
    if (FailingIdents.contains(ident))
      throw EQXSettingsException(QStringLiteral("Speicherfehler"));
  }
  void CheckSection(const QString &section) const {
    if (FailingSections.contains(section))
      throw EQXSettingsException(QStringLiteral("Speicherfehler"));
  }
  QMap<QString, QMap<QString, std::pair<QString, QString>>> m_Values;
};

using TBuildNode = std::function<void(TCustomQXSettings *node)>;

// A node class of Base whose CreateProperties runs a function of the test.
template <class Base> class TBuilt : public Base {
public:
  template <class... Args>
  explicit TBuilt(TBuildNode build, Args &&...args)
      : Base(std::forward<Args>(args)...), m_Build(std::move(build)) {}

protected:
  void CreateProperties() override {
    if (m_Build)
      m_Build(this);
  }

private:
  TBuildNode m_Build;
};

// A destination on memory stores; LoadDefaults and SaveDefaults use Defaults.
class TMemoryDestination : public TAbstractQXSettingsDestination {
public:
  TMemoryDestination(TQXAbstractSettings *AOwner, QString AName, TBuildNode build)
      : TAbstractQXSettingsDestination(AOwner), m_Name(std::move(AName)), m_Build(std::move(build)) {}

  TMemoryStorage *Values() const { return m_Values.get(); }
  TMemoryStorage *Defaults() const { return m_Defaults.get(); }
  int DefaultsLoads = 0;

  QString Name() const override { return m_Name; }
  QString Caption() const override { return m_Name; }
  QString Hint() const override { return QString(); }
  TAbstractQXSettingsStorage *Storage() const override { return m_Current; }

protected:
  void CreateStore() override {
    m_Values = QXCreate<TMemoryStorage>();
    m_Defaults = QXCreate<TMemoryStorage>();
    m_Current = m_Values.get();
  }
  void FreeStore() override {}
  void CreateProperties() override {
    if (m_Build)
      m_Build(this);
  }
  void DoLoadDefaults() override {
    ++DefaultsLoads;
    OnDefaults([this] { DoLoad(); });
  }
  void DoSaveDefaults() override {
    OnDefaults([this] { DoSave(); });
  }

private:
  void OnDefaults(const std::function<void()> &operation) {
    m_Current = m_Defaults.get();
    try {
      operation();
    } catch (...) {
      m_Current = m_Values.get();
      throw;
    }
    m_Current = m_Values.get();
  }

  QString m_Name;
  TBuildNode m_Build;
  std::unique_ptr<TMemoryStorage> m_Values, m_Defaults;
  TMemoryStorage *m_Current = nullptr;
};

class TTestSettings : public TQXAbstractSettings {
public:
  using TBuildRoot = std::function<void(TTestSettings *root)>;
  explicit TTestSettings(TBuildRoot build) : m_Build(std::move(build)) {}

protected:
  void CreateProperties() override {
    if (m_Build)
      m_Build(this);
  }

private:
  TBuildRoot m_Build;
};

using TTestGroup = TBuilt<TCustomQXSubSettings>;

// A sub-settings node with the given properties.
inline TCustomQXSubSettings *AddGroup(TCustomQXSettings *parent, const QString &name, TBuildNode build) {
  return QXSettingsCreate<TTestGroup>(std::move(build), parent, name, TResourceString{}, TResourceString{});
}

inline TQXSPInteger *AddInteger(TCustomQXSettings *owner, const QString &name, qint32 defaultValue) {
  return QXSettingsCreate<TQXSPInteger>(owner, name, TResourceString{}, TResourceString{}, defaultValue);
}

inline TQXSPString *AddString(TCustomQXSettings *owner, const QString &name, const QString &defaultValue) {
  return QXSettingsCreate<TQXSPString>(owner, name, TResourceString{}, TResourceString{}, defaultValue);
}

// A root with one memory destination "Memory" built by `build`.
inline std::unique_ptr<TTestSettings> MemoryTree(TBuildNode build,
                                                 TMemoryDestination **destination = nullptr) {
  return QXCreate<TTestSettings>([&](TTestSettings *root) {
    auto *dest = QXSettingsCreate<TMemoryDestination>(root, QStringLiteral("Memory"), build);
    if (destination)
      *destination = dest;
  });
}

// The identity the registry tests use: company "MALTOREN AG", developer "Nordiv AG", product "Vorlan".
void UseTestIdentity();

// Empties the registry and the folders of the ini files and makes every
// registry root writable, so that each test starts on empty stores also when
// the whole program runs in one process.
void ClearStores();

} // namespace qxtest
