#pragma once

// The settings tree: one root (TQXAbstractSettings, derived by the
// application), destinations below it (QXSettingsDestinations.h), each bound
// to one store, and any depth of sub-settings below those. Properties
// (QXSettingsProperties.h) hang below destinations and sub-settings.
//
// Construction has two steps: the constructor stores the arguments, Init()
// (run by QXSettingsCreate) runs CreateProperties and registers the new node
// with its parent, which then owns it. Create every node and property with
// QXSettingsCreate:
//
//   void TMyReports::CreateProperties() {
//     m_Path = QXSettingsCreate<TQXSPFolder>(this, "Path", SPath, {}, folder, true, false);
//   }
//
// Nothing here links widgets; the editor and the projections onto widgets
// live in library/settings/ui.
#include "library/core/QXClasses.h"
#include "library/core/QXDialogService.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>

class TAbstractQXSettings;
class TCustomQXSettings;
class TCustomQXSettingsProperty;
class TAbstractQXSettingsStorage;
class TQXSDIniLocal;
class TQXSDIniUserLocal;
class TQXSDIniUserRoaming;
class TQXSDRegAppDatabases;
class TQXSDRegAppDefaultUser;
class TQXSDRegAppLocal;
class TQXSDRegAppUser;
class TQXSDRegDefaultUser;
class TQXSDRegLocal;
class TQXSDRegUser;

// --- state, options, errors

// Flags of a node or property; bit 0 first.
enum TQXSettingsStateFlag {
  sLoading,
  sSaving,
  sLoadingDefaults,
  sSavingDefaults,
  sLoadDefaults,
  sSaveDefaults,
  sLoaded,
  sDefaultsLoaded,
  sChanged
};

class TQXSettingsState {
public:
  constexpr TQXSettingsState() = default;
  constexpr TQXSettingsState(std::initializer_list<TQXSettingsStateFlag> flags) {
    for (TQXSettingsStateFlag flag : flags)
      Include(flag);
  }
  constexpr bool Contains(TQXSettingsStateFlag flag) const { return (m_Bits & Bit(flag)) != 0; }
  constexpr void Include(TQXSettingsStateFlag flag) { m_Bits = quint16(m_Bits | Bit(flag)); }
  constexpr void Exclude(TQXSettingsStateFlag flag) { m_Bits = quint16(m_Bits & ~Bit(flag)); }
  constexpr quint16 Bits() const { return m_Bits; }
  // The flags of both.
  constexpr TQXSettingsState operator+(TQXSettingsState other) const {
    return FromBits(m_Bits | other.m_Bits);
  }
  // The flags in both.
  constexpr TQXSettingsState operator*(TQXSettingsState other) const {
    return FromBits(m_Bits & other.m_Bits);
  }
  friend constexpr bool operator==(TQXSettingsState, TQXSettingsState) = default;

private:
  static constexpr quint16 Bit(TQXSettingsStateFlag flag) { return quint16(1u << unsigned(flag)); }
  static constexpr TQXSettingsState FromBits(unsigned bits) {
    TQXSettingsState state;
    state.m_Bits = quint16(bits);
    return state;
  }
  quint16 m_Bits = 0;
};

// The flags a node or property takes over from its owner.
inline constexpr TQXSettingsState InheritedDefaultsState{sLoadingDefaults, sSavingDefaults, sDefaultsLoaded};

// Error options of the root: which operations report their errors silently.
enum TQXSettingsErrorOption { eoSilentLoad, eoSilentSave, eoSilentLoadDefaults, eoSilentSaveDefaults };
using TQXSettingsErrorOptions = quint8;
constexpr TQXSettingsErrorOptions ErrorOptionBit(TQXSettingsErrorOption option) {
  return TQXSettingsErrorOptions(1u << unsigned(option));
}

enum THelpType { htKeyword, htContext };

class EQXSettingsException : public EQXException {
public:
  using EQXException::EQXException;
};

class EQXSettingsPropertyError : public EQXSettingsException {
public:
  using EQXSettingsException::EQXSettingsException;
};

class EQXSettingsPropertyConvertError : public EQXSettingsException {
public:
  using EQXSettingsException::EQXSettingsException;
};

// Creates a node or property, runs its Init (which registers it with its
// owner, the new owner of the object) and returns it. When registration
// fails, the object is freed and the error propagates.
template <class T, class... Args> T *QXSettingsCreate(Args &&...args) {
  return QXCreate<T>(std::forward<Args>(args)...).release();
}

// --- owned lists

// An owned list of nodes or properties of one node.
class TAbstractQXSettingsObjectList : public TQXPersistent {
  QX_DECLARE_CLASS(TAbstractQXSettingsObjectList, TQXPersistent)
public:
  explicit TAbstractQXSettingsObjectList(TAbstractQXSettings *owner);
  ~TAbstractQXSettingsObjectList() override;

  virtual bool Changed() const = 0;
  virtual int Count() const;
  virtual bool AnyEnabled() const = 0;
  virtual bool AnyVisible() const = 0;
  virtual int LongestStoredName() const = 0;
  virtual QString Name() const = 0;
  virtual bool OwnsObjects() const;
  virtual TAbstractQXSettings *Owner() const;
  // Name, after the owner's StorePath and "\" when that is not empty.
  virtual QString StorePath() const;
  virtual void SetOwnsObjects(bool value);
  virtual void MarkAllChanged() = 0;

  int Add(TObject *item);
  void Clear();
  void Delete(int index);
  int IndexOf(const TObject *item) const;
  // The first item whose Name equals the text exactly, else -1.
  virtual int IndexOfName(const QString &name) const = 0;
  // Deletes (frees when owning) the item; its former index or -1.
  int Remove(TObject *item);
  // Takes the item out without freeing it.
  void Extract(TObject *item);

  virtual void Load() = 0;
  virtual void Save() = 0;
  virtual void ResetToDefault() = 0;

protected:
  TObject *Item(int index) const { return m_List->Items(index); }

private:
  TAbstractQXSettings *m_Owner;
  std::unique_ptr<TQXInterfacedObjectList> m_List;
};

// The list operations on items of one type, in registration order; the
// per-type parts are the Item... functions of QXSettingsCollections.cpp.
template <class T> class TQXSettingsListOf : public TAbstractQXSettingsObjectList {
public:
  // EQXSettingsException when the item is not a T.
  T *Items(int index) const;
  // OR over the items, stopping at the first True.
  bool Changed() const override;
  bool AnyEnabled() const override;
  bool AnyVisible() const override;
  int LongestStoredName() const override;
  QString Name() const override { return QString(); }
  void MarkAllChanged() override;
  int IndexOfName(const QString &name) const override;
  void Load() override;
  void Save() override;
  // Every item takes its default value.
  void ResetToDefault() override;

protected:
  using TAbstractQXSettingsObjectList::TAbstractQXSettingsObjectList;
};

// The properties of a node.
class TQXSettingsPropertyCollection : public TQXSettingsListOf<TCustomQXSettingsProperty> {
  QX_DECLARE_CLASS(TQXSettingsPropertyCollection, TAbstractQXSettingsObjectList)
public:
  explicit TQXSettingsPropertyCollection(TAbstractQXSettings *owner) : TQXSettingsListOf(owner) {}
};

// The child nodes of a node.
class TQXSettingsCollection : public TQXSettingsListOf<TAbstractQXSettings> {
  QX_DECLARE_CLASS(TQXSettingsCollection, TAbstractQXSettingsObjectList)
public:
  explicit TQXSettingsCollection(TAbstractQXSettings *owner) : TQXSettingsListOf(owner) {}
};

// --- nodes

// The settings editor that Edit opens (see QXSettingsServices.h).
using TQXSettingsEditor = std::function<TModalResult(TAbstractQXSettings *Node, bool Editable)>;

class TAbstractQXSettings : public TQXPersistent {
  QX_DECLARE_CLASS(TAbstractQXSettings, TQXPersistent)
public:
  ~TAbstractQXSettings() override;

  virtual QString Name() const = 0;
  // sChanged in State, any property changed or any child changed.
  virtual bool Changed() const;
  virtual bool LoadDefaultsRequest() const;
  virtual bool Loaded() const;
  virtual bool SaveDefaultsRequest() const;
  virtual bool StoreDefaultValues() const;
  virtual QString StorePath() const = 0;
  virtual void SetLoadDefaultsRequest(bool value);
  virtual void SetSaveDefaultsRequest(bool value);
  virtual void SetStoreDefaultValues(bool value);
  virtual QString Caption() const = 0;
  virtual int HelpContext() const;
  virtual QString HelpKeyword() const;
  virtual THelpType HelpType() const;
  virtual QString Hint() const = 0;
  // The image of the node; a stored -1 chooses it by class.
  virtual int ImageIndex() const;
  virtual void SetHelpContext(int value);
  virtual void SetHelpKeyword(const QString &value);
  virtual void SetHelpType(THelpType value);
  virtual void SetImageIndex(int value);
  virtual QString ItemName() const;

  virtual TQXErrorNotification ErrorNotification() const = 0;
  virtual TQXSettingsErrorOptions ErrorOptions() const = 0;
  virtual bool SilentLoad() const;
  virtual bool SilentLoadDefaults() const;
  virtual bool SilentSave() const;
  virtual bool SilentSaveDefaults() const;
  virtual TQXErrorEvent OnError() const = 0;
  virtual void SetErrorNotification(TQXErrorNotification value) = 0;
  virtual void SetErrorOptions(TQXSettingsErrorOptions value) = 0;
  virtual void SetSilentLoad(bool value);
  virtual void SetSilentLoadDefaults(bool value);
  virtual void SetSilentSave(bool value);
  virtual void SetSilentSaveDefaults(bool value);
  virtual void SetOnError(TQXErrorEvent value) = 0;

  virtual bool AnyChildEnabled() const = 0;
  virtual bool AnyChildVisible() const = 0;
  // Null until the first property or child registers.
  virtual TQXSettingsPropertyCollection *Properties() const;
  virtual TQXSettingsState State() const;
  virtual TQXSettingsCollection *SubSettings() const;

  void Load();
  void LoadDefaults();
  void Save();
  void SaveDefaults();
  // Every property takes its default value.
  virtual void ResetToDefault();
  // Marks every property and child as changed.
  virtual void MarkChanged();
  // Opens the settings editor on this node; mrNone without an editor.
  virtual TModalResult Edit();
  void Assign(const TQXPersistentBase *Source) override;

  // Registration, called by the Init of properties and nodes. An object already
  // registered is ignored; another item of the same Name raises.
  virtual void AddProperty(TCustomQXSettingsProperty *property);
  virtual void AddSettings(TAbstractQXSettings *settings);
  // Take the object out without freeing it.
  virtual void RemoveProperty(TCustomQXSettingsProperty *property);
  virtual void RemoveSettings(TAbstractQXSettings *settings);

protected:
  explicit TAbstractQXSettings(int imageIndex);
  void Init() override;

  // Every node class creates its properties and children here.
  virtual void CreateProperties();
  virtual void DoLoad();
  virtual void DoLoadDefaults() = 0;
  virtual void DoSave();
  virtual void DoSaveDefaults() = 0;
  virtual void DoResetToDefault();
  // The stored image index (-1: by class).
  int StoredImageIndex() const { return m_ImageIndex; }
  TQXSettingsState OwnState() const { return m_State; }
  // Raises when another item of the list has the name.
  static void CheckUniqueName(const TAbstractQXSettingsObjectList &list, const QString &name);

private:
  void SetStateFlag(TQXSettingsStateFlag flag, bool value);
  void SetErrorOption(TQXSettingsErrorOption option, bool value);
  TQXSettingsPropertyCollection &PropertyList();
  TQXSettingsCollection &ChildList();

  TQXSettingsState m_State;
  bool m_StoreDefaultValues = true;
  int m_HelpContext = 0;
  QString m_HelpKeyword;
  THelpType m_HelpType = htKeyword;
  int m_ImageIndex;
  std::unique_ptr<TQXSettingsPropertyCollection> m_Properties;
  std::unique_ptr<TQXSettingsCollection> m_SubSettings;
};

// A node that can be hidden, disabled or made invisible.
class TCustomQXSettings : public TAbstractQXSettings {
  QX_DECLARE_CLASS(TCustomQXSettings, TAbstractQXSettings)
public:
  // The longest StorePath + "\" + Name of the properties below; 0 without any.
  virtual int LongestStoredName() const;
  // Whether the values of this node are written.
  virtual bool StoresEnabled() const;
  // The Enabled flag and any property or child enabled.
  virtual bool Enabled() const;
  virtual bool EnabledAndVisible() const;
  // The Visible flag and any property or child visible (and not hidden).
  virtual bool Visible() const;
  virtual void SetEnabled(bool value);
  virtual void SetEnabledAndVisible(bool value);
  virtual void SetVisible(bool value);
  virtual bool Hidden() const;
  virtual void SetHidden(bool value);
  // The store of the destination; null when there is none.
  virtual TAbstractQXSettingsStorage *Storage() const = 0;

  bool AnyChildEnabled() const override;
  bool AnyChildVisible() const override;
  int ImageIndex() const override;

  // The root's error policy, reached through the upper node.
  TQXErrorNotification ErrorNotification() const override;
  TQXSettingsErrorOptions ErrorOptions() const override;
  TQXErrorEvent OnError() const override;
  void SetErrorNotification(TQXErrorNotification value) override;
  void SetErrorOptions(TQXSettingsErrorOptions value) override;
  void SetOnError(TQXErrorEvent value) override;
  // The own request or the upper node's.
  bool LoadDefaultsRequest() const override;
  bool SaveDefaultsRequest() const override;
  // The own flag and the upper node's.
  bool StoreDefaultValues() const override;
  // The upper node's item name + "_" + Name.
  QString ItemName() const override;

  // Accepts only TCustomQXSubSettings.
  void AddSettings(TAbstractQXSettings *settings) override;
  void Assign(const TQXPersistentBase *Source) override;

protected:
  using TAbstractQXSettings::TAbstractQXSettings;
  // The node above: the parent of sub-settings, the root of a destination; null when detached.
  virtual TAbstractQXSettings *UpperNode() const = 0;
  // The Enabled and Visible fields.
  bool OwnEnabled() const { return m_Enabled; }
  bool OwnVisible() const { return m_Visible; }

private:
  bool m_Hidden = false;
  bool m_Enabled = true;
  bool m_Visible = true;
};

// Whether a child node shows: Visible and not Hidden (nodes that are not
// TCustomQXSettings: any child visible).
bool QXSettingsChildVisible(const TAbstractQXSettings *node);

// True while a node asks its children whether any is enabled or visible:
// the children then do not ask their owners back.
bool QXSettingsAskingChildren();

// A named group below a destination or another sub-settings node.
class TCustomQXSubSettings : public TCustomQXSettings {
  QX_DECLARE_CLASS(TCustomQXSubSettings, TCustomQXSettings)
public:
  ~TCustomQXSubSettings() override;

  TCustomQXSettings *Parent() const { return m_Parent; }
  // "..."
  virtual QString DisplayText() const;

  QString Name() const override;
  void SetName(const QString &value) { m_Name = value; }
  QString Caption() const override;
  QString Hint() const override;
  QString StorePath() const override;
  TAbstractQXSettingsStorage *Storage() const override;
  bool StoresEnabled() const override;
  bool Enabled() const override;
  bool Visible() const override;
  TQXSettingsState State() const override;
  void Assign(const TQXPersistentBase *Source) override;

protected:
  TCustomQXSubSettings(TCustomQXSettings *parent, QString name, TResourceString caption, TResourceString hint,
                       int imageIndex = -1);
  // CreateProperties, then registration with the parent.
  void Init() override;
  void DoLoadDefaults() override;
  void DoSaveDefaults() override;
  TAbstractQXSettings *UpperNode() const override { return m_Parent; }

private:
  TCustomQXSettings *m_Parent;
  QString m_Name;
  TResourceString m_Caption;
  TResourceString m_Hint;
};

// The root of a settings tree. The first root constructed becomes the
// process-wide ApplicationSettings.
class TQXAbstractSettings : public TAbstractQXSettings {
  QX_DECLARE_CLASS(TQXAbstractSettings, TAbstractQXSettings)
public:
  ~TQXAbstractSettings() override;

  QString Name() const override;
  QString StorePath() const override;
  QString Caption() const override;
  QString Hint() const override;
  QString ItemName() const override;
  int ImageIndex() const override;

  TQXErrorNotification ErrorNotification() const override { return m_ErrorNotification; }
  TQXSettingsErrorOptions ErrorOptions() const override { return m_ErrorOptions; }
  TQXErrorEvent OnError() const override { return m_OnError; }
  void SetErrorNotification(TQXErrorNotification value) override { m_ErrorNotification = value; }
  void SetErrorOptions(TQXSettingsErrorOptions value) override { m_ErrorOptions = value; }
  void SetOnError(TQXErrorEvent value) override { m_OnError = std::move(value); }

  bool AnyChildEnabled() const override;
  bool AnyChildVisible() const override;
  // Accepts only destinations.
  void AddSettings(TAbstractQXSettings *settings) override;
  // Always raises: the root holds no properties.
  void AddProperty(TCustomQXSettingsProperty *property) override;

  // The first destination of the class, or null.
  TQXSDIniLocal *IniLocal() const;
  TQXSDIniUserLocal *IniUserLocal() const;
  TQXSDIniUserRoaming *IniUserRoaming() const;
  TQXSDRegAppDatabases *RegAppDatabases() const;
  TQXSDRegAppDefaultUser *RegAppDefaultUser() const;
  TQXSDRegAppLocal *RegAppLocal() const;
  TQXSDRegAppUser *RegAppUser() const;
  TQXSDRegDefaultUser *RegDefaultUser() const;
  TQXSDRegLocal *RegLocal() const;
  TQXSDRegUser *RegUser() const;

protected:
  explicit TQXAbstractSettings(int imageIndex = -1);
  void DoLoadDefaults() override;
  void DoSaveDefaults() override;

private:
  template <class T> T *FirstChild() const;

  TQXErrorNotification m_ErrorNotification = nMessageAbort;
  TQXSettingsErrorOptions m_ErrorOptions = 0;
  TQXErrorEvent m_OnError;
};

// The root of the settings services (QXSettingsServices.h), or null.
TQXAbstractSettings *ApplicationSettings();

// The framework's initialisation: registers the command-line switch "SDB" and
// has a damaged registry file reported to the operator (ReportDamagedFile).
void RegisterQXSettings();

// The texts that convert to True and to False (compared ignoring case).
const QStringList &TrueBoolStrs();
const QStringList &FalseBoolStrs();
