// Nodes of the settings tree: the load/save/defaults state machine, the error
// policy, registration, Enabled and Visible, and the root.
#include "library/settings/QXSettings.h"
#include "library/core/QXCmdLine.h"
#include "library/settings/QXSettingsDestinations.h"
#include "library/settings/QXSettingsProperties.h"
#include "library/settings/QXSettingsScopes.h"
#include "library/settings/QXSettingsServices.h"

namespace {

QX_RESOURCESTRING(SCreatePropertiesMissing, "QXSettings",
                  "CreateProperties ist in Klasse \"%s\" nicht definiert!");
QX_RESOURCESTRING(SDuplicateName, "QXSettings", "Komponente mit der Bezeichnung %s existiert bereits");
QX_RESOURCESTRING(SWrongSettingsClass, "QXSettings",
                  "Auf dieser Ebene werden nur Einstellungen der Klasse \"%0:s\" unterstützt! Die zu "
                  "registrierende Klasse ist \"%1:s\".");
QX_RESOURCESTRING(SNoPropertiesHere, "QXSettings",
                  "Auf dieser Ebene werden keine Eigenschaften unterstützt!");
QX_RESOURCESTRING(SSettingsCaption, "QXSettings", "Einstellungen");
QX_RESOURCESTRING(SSettingsHint, "QXSettings", "Programm-Einstellungen");
QX_RESOURCESTRING(SSDBValueName, "QXSettings", "Nummer");
QX_RESOURCESTRING(SSDBDescription, "QXSettings", "Datenbank");

// A counter and not a flag, because questions nest: a child that is asked asks its own children in
// turn, and the end of that inner question must not clear the mark of the outer one. Three levels
// raise it to 3 and bring it back to 0.
int g_AskingChildren = 0;

// Marks the question of a node to its children for its lifetime.
class TAskingChildren {
public:
  TAskingChildren() { ++g_AskingChildren; }
  ~TAskingChildren() { --g_AskingChildren; }
  // A copy would run the destructor a second time for one increment, and the counter would fall
  // below the number of open questions.
  TAskingChildren(const TAskingChildren &) = delete;
  TAskingChildren &operator=(const TAskingChildren &) = delete;
};

// The order of the arguments matters: the text takes the expected class as %0 and the given one as
// %1.
[[noreturn]] void RaiseWrongClass(const TQXClassInfo &expected, const TAbstractQXSettings *given) {
  throw EQXSettingsException(Format(SWrongSettingsClass.Load(), {expected.ClassName(), given->ClassName()}));
}

} // namespace

// Enabled and Visible of a sub-node look here before they turn to their parent. Without it a
// parent asking its children would be asked back by each of them, and the recursion would not end.
bool QXSettingsAskingChildren() {
  return g_AskingChildren > 0;
}

// --- TAbstractQXSettings

TAbstractQXSettings::TAbstractQXSettings(int imageIndex) : m_ImageIndex(imageIndex) {}

// A dying sub-node calls RemoveSettings on its parent, so the lists are released here, while this
// object can still take that call.
TAbstractQXSettings::~TAbstractQXSettings() {
  m_SubSettings.reset();
  m_Properties.reset();
}

// CreateProperties is called here and not from the constructor, where a virtual call would still
// end in the version of this class, which raises.
void TAbstractQXSettings::Init() {
  TQXPersistent::Init();
  CreateProperties();
}

// The fallback for a class that brings no CreateProperties of its own: Init fails at once and the
// message names the class.
void TAbstractQXSettings::CreateProperties() {
  throw EQXSettingsException(Format(SCreatePropertiesMissing.Load(), {ClassName()}));
}

// Nothing is cached: a change in a property or deep in the tree shows in every node above it,
// because each node asks its lists again.
bool TAbstractQXSettings::Changed() const {
  return State().Contains(sChanged) || (m_Properties && m_Properties->Changed()) ||
         (m_SubSettings && m_SubSettings->Changed());
}

// The node's own flag alone. TCustomQXSettings widens this to requests made on the nodes above.
bool TAbstractQXSettings::LoadDefaultsRequest() const {
  return m_State.Contains(sLoadDefaults);
}
bool TAbstractQXSettings::SaveDefaultsRequest() const {
  return m_State.Contains(sSaveDefaults);
}
bool TAbstractQXSettings::Loaded() const {
  return State().Contains(sLoaded);
}
bool TAbstractQXSettings::StoreDefaultValues() const {
  return m_StoreDefaultValues;
}
void TAbstractQXSettings::SetLoadDefaultsRequest(bool value) {
  SetStateFlag(sLoadDefaults, value);
}
void TAbstractQXSettings::SetSaveDefaultsRequest(bool value) {
  SetStateFlag(sSaveDefaults, value);
}
void TAbstractQXSettings::SetStoreDefaultValues(bool value) {
  m_StoreDefaultValues = value;
}

void TAbstractQXSettings::SetStateFlag(TQXSettingsStateFlag flag, bool value) {
  if (value)
    m_State.Include(flag);
  else
    m_State.Exclude(flag);
}

int TAbstractQXSettings::HelpContext() const {
  return m_HelpContext;
}
QString TAbstractQXSettings::HelpKeyword() const {
  return m_HelpKeyword;
}
THelpType TAbstractQXSettings::HelpType() const {
  return m_HelpType;
}
// A negative index means that none was set. TCustomQXSettings replaces this rule by a choice
// according to the class.
int TAbstractQXSettings::ImageIndex() const {
  return m_ImageIndex < 0 ? 0 : m_ImageIndex;
}
void TAbstractQXSettings::SetHelpContext(int value) {
  m_HelpContext = value;
}
void TAbstractQXSettings::SetHelpKeyword(const QString &value) {
  m_HelpKeyword = value;
}
void TAbstractQXSettings::SetHelpType(THelpType value) {
  m_HelpType = value;
}
void TAbstractQXSettings::SetImageIndex(int value) {
  m_ImageIndex = value;
}
QString TAbstractQXSettings::ItemName() const {
  return Name();
}

// The silent switches are single bits of ErrorOptions. Below the top of the tree ErrorOptions is
// answered by the parent, so a switch set on one node holds for the nodes that share its top.
bool TAbstractQXSettings::SilentLoad() const {
  return ErrorOptions() & ErrorOptionBit(eoSilentLoad);
}
bool TAbstractQXSettings::SilentLoadDefaults() const {
  return ErrorOptions() & ErrorOptionBit(eoSilentLoadDefaults);
}
bool TAbstractQXSettings::SilentSave() const {
  return ErrorOptions() & ErrorOptionBit(eoSilentSave);
}
bool TAbstractQXSettings::SilentSaveDefaults() const {
  return ErrorOptions() & ErrorOptionBit(eoSilentSaveDefaults);
}
void TAbstractQXSettings::SetSilentLoad(bool value) {
  SetErrorOption(eoSilentLoad, value);
}
void TAbstractQXSettings::SetSilentLoadDefaults(bool value) {
  SetErrorOption(eoSilentLoadDefaults, value);
}
void TAbstractQXSettings::SetSilentSave(bool value) {
  SetErrorOption(eoSilentSave, value);
}
void TAbstractQXSettings::SetSilentSaveDefaults(bool value) {
  SetErrorOption(eoSilentSaveDefaults, value);
}

// Reads all options, changes one bit and writes them back, so the other options survive. With
// options 0101 and the bit 0100, false gives 0001 and true leaves 0101.
void TAbstractQXSettings::SetErrorOption(TQXSettingsErrorOption option, bool value) {
  const TQXSettingsErrorOptions bit = ErrorOptionBit(option);
  SetErrorOptions(TQXSettingsErrorOptions(value ? ErrorOptions() | bit : ErrorOptions() & ~bit));
}

TQXSettingsPropertyCollection *TAbstractQXSettings::Properties() const {
  return m_Properties.get();
}
TQXSettingsCollection *TAbstractQXSettings::SubSettings() const {
  return m_SubSettings.get();
}
TQXSettingsState TAbstractQXSettings::State() const {
  return m_State;
}

// The list comes into being with its first use. Until then Properties() answers nullptr, which is
// why the methods here test it before each use.
TQXSettingsPropertyCollection &TAbstractQXSettings::PropertyList() {
  if (!m_Properties)
    m_Properties = QXCreate<TQXSettingsPropertyCollection>(this);
  return *m_Properties;
}

TQXSettingsCollection &TAbstractQXSettings::ChildList() {
  if (!m_SubSettings)
    m_SubSettings = QXCreate<TQXSettingsCollection>(this);
  return *m_SubSettings;
}

// Order matters: reset, then defaults, then the stored values, so that each step can overwrite the
// one before. A call that arrives while this node is loading returns without doing anything.
void TAbstractQXSettings::Load() {
  if (m_State.Contains(sLoading))
    return;
  const auto loading = QXStateFlagScope(m_State, sLoading);
  // Only the root resets, and its reset runs down through the child lists. A load started on a
  // lower node leaves the present values as the starting point.
  if (dynamic_cast<TQXAbstractSettings *>(this))
    ResetToDefault();
  if (LoadDefaultsRequest()) {
    const auto silent = QXSilentScope(*this, eoSilentLoadDefaults);
    LoadDefaults();
  }
  // When loading is not silent the scope is given the policy already in force, so nothing changes
  // for the nodes below.
  const auto notification = QXNotificationScope(*this, SilentLoad() ? nContinue : ErrorNotification());
  DoLoad();
  // Reached only when DoLoad did not raise, so a first load that failed leaves the node not
  // loaded.
  m_State.Include(sLoaded);
}

// Has a guard flag of its own, separate from sLoading, because Load calls it while sLoading is
// set.
void TAbstractQXSettings::LoadDefaults() {
  // Tests m_State and not State(): the latter may also carry flags of the parents, and a child
  // must not take a pass running above it for its own.
  if (m_State.Contains(sLoadingDefaults))
    return;
  const auto loading = QXStateFlagScope(m_State, sLoadingDefaults);
  const auto notification =
      QXNotificationScope(*this, SilentLoadDefaults() ? nContinue : ErrorNotification());
  DoLoadDefaults();
  m_State.Include(sDefaultsLoaded);
}

// Mirrors Load, but with the defaults last: the values are written first, and the defaults follow
// only if that did not raise.
void TAbstractQXSettings::Save() {
  if (m_State.Contains(sSaving))
    return;
  const auto saving = QXStateFlagScope(m_State, sSaving);
  {
    // The block ends this scope before the defaults are saved. SaveDefaults reads
    // ErrorNotification itself and must not find the nContinue of a silent save there.
    const auto notification = QXNotificationScope(*this, SilentSave() ? nContinue : ErrorNotification());
    DoSave();
    // After a save the values in memory and in the storage agree, so the node counts as loaded
    // even if Load never ran.
    m_State.Include(sLoaded);
  }
  if (SaveDefaultsRequest()) {
    const auto silent = QXSilentScope(*this, eoSilentSaveDefaults);
    SaveDefaults();
  }
}

void TAbstractQXSettings::SaveDefaults() {
  if (m_State.Contains(sSavingDefaults))
    return;
  const auto saving = QXStateFlagScope(m_State, sSavingDefaults);
  const auto notification =
      QXNotificationScope(*this, SilentSaveDefaults() ? nContinue : ErrorNotification());
  DoSaveDefaults();
  // Saved defaults count as loaded ones, for the same reason as in Save.
  m_State.Include(sDefaultsLoaded);
}

void TAbstractQXSettings::DoLoad() {
  if (m_Properties)
    m_Properties->Load();
  if (m_SubSettings)
    m_SubSettings->Load();
}

void TAbstractQXSettings::DoSave() {
  if (m_Properties)
    m_Properties->Save();
  if (m_SubSettings)
    m_SubSettings->Save();
}

void TAbstractQXSettings::DoResetToDefault() {
  if (m_Properties)
    m_Properties->ResetToDefault();
  if (m_SubSettings)
    m_SubSettings->ResetToDefault();
}

void TAbstractQXSettings::ResetToDefault() {
  TQXSettingsTrace trace(*this, "ResetToDefault");
  DoResetToDefault();
  // Logged after the work, so a reset that raised leaves no such entry.
  if (LogKitActive())
    GetDebugLog().SendMsgValue(QStringLiteral("ResetToDefault"), StorePath());
}

// Passes the mark to the lists and leaves sChanged of this node alone; Changed() finds the marks
// again by asking the same lists.
void TAbstractQXSettings::MarkChanged() {
  if (m_Properties)
    m_Properties->MarkAllChanged();
  if (m_SubSettings)
    m_SubSettings->MarkAllChanged();
}

// Answers mrNone without showing anything when there is no settings service or no editor is
// registered with it.
TModalResult TAbstractQXSettings::Edit() {
  const TQXSettingsServices *services = QXService<TQXSettingsServices>();
  return services && services->SettingsEditor() ? services->SettingsEditor()(this, true) : mrNone;
}

void TAbstractQXSettings::Assign(const TQXPersistentBase *Source) {
  const auto *source = dynamic_cast<const TAbstractQXSettings *>(Source);
  // The classes must be identical; a derived class is not enough, since the lists below are
  // matched by position. Everything else, a null source included, goes to the base class.
  if (!source || &source->ClassType() != &ClassType()) {
    TQXPersistent::Assign(Source);
    return;
  }
  // Pairs entries by index, not by name, up to the shorter list: with 5 properties here and 3 in
  // the source, the first 3 are assigned and the last 2 keep their values.
  if (m_Properties && source->m_Properties)
    for (int i = 0; i < std::min(m_Properties->Count(), source->m_Properties->Count()); ++i)
      m_Properties->Items(i)->Assign(source->m_Properties->Items(i));
  if (m_SubSettings && source->m_SubSettings)
    for (int i = 0; i < std::min(m_SubSettings->Count(), source->m_SubSettings->Count()); ++i)
      m_SubSettings->Items(i)->Assign(source->m_SubSettings->Items(i));
}

void TAbstractQXSettings::CheckUniqueName(const TAbstractQXSettingsObjectList &list, const QString &name) {
  if (list.IndexOfName(name) >= 0)
    throw EQXSettingsException(Format(SDuplicateName.Load(), {name}));
}

void TAbstractQXSettings::AddProperty(TCustomQXSettingsProperty *property) {
  TQXSettingsPropertyCollection &list = PropertyList();
  // Must come before the name check: an object already in the list would otherwise collide with
  // its own name and raise instead of being ignored.
  if (list.IndexOf(property) >= 0)
    return;
  CheckUniqueName(list, property->Name());
  list.Add(property);
}

// Reached through the overrides, which first check the class of the child. Adding the same node
// twice does nothing; a different node with a name already taken raises.
void TAbstractQXSettings::AddSettings(TAbstractQXSettings *settings) {
  TQXSettingsCollection &list = ChildList();
  if (list.IndexOf(settings) >= 0)
    return;
  CheckUniqueName(list, settings->Name());
  list.Add(settings);
}

void TAbstractQXSettings::RemoveProperty(TCustomQXSettingsProperty *property) {
  if (m_Properties)
    m_Properties->Extract(property);
}

// Runs from the destructor of the child, so Extract may only take the node out of the list and
// must not delete it.
void TAbstractQXSettings::RemoveSettings(TAbstractQXSettings *settings) {
  if (m_SubSettings)
    m_SubSettings->Extract(settings);
}

// --- TCustomQXSettings

int TCustomQXSettings::LongestStoredName() const {
  int longest = 0;
  if (Properties())
    longest = Properties()->LongestStoredName();
  if (SubSettings())
    longest = std::max(longest, SubSettings()->LongestStoredName());
  return longest;
}

bool TCustomQXSettings::StoresEnabled() const {
  return Enabled();
}
// The node's own switch is not enough: at least one property or child must be enabled too. A node
// with neither is therefore disabled, whatever SetEnabled was given.
bool TCustomQXSettings::Enabled() const {
  return m_Enabled && AnyChildEnabled();
}
bool TCustomQXSettings::Visible() const {
  return m_Visible && AnyChildVisible();
}
bool TCustomQXSettings::EnabledAndVisible() const {
  return Enabled() && Visible();
}
void TCustomQXSettings::SetEnabled(bool value) {
  m_Enabled = value;
}
void TCustomQXSettings::SetVisible(bool value) {
  m_Visible = value;
}
void TCustomQXSettings::SetEnabledAndVisible(bool value) {
  SetEnabled(value);
  SetVisible(value);
}
bool TCustomQXSettings::Hidden() const {
  return m_Hidden;
}
void TCustomQXSettings::SetHidden(bool value) {
  m_Hidden = value;
}

bool TCustomQXSettings::AnyChildEnabled() const {
  // Lives until the result is computed, so the children answer for themselves and what lies below
  // them without asking back up here.
  TAskingChildren asking;
  return (Properties() && Properties()->AnyEnabled()) || (SubSettings() && SubSettings()->AnyEnabled());
}

bool TCustomQXSettings::AnyChildVisible() const {
  TAskingChildren asking;
  return (Properties() && Properties()->AnyVisible()) || (SubSettings() && SubSettings()->AnyVisible());
}

int TCustomQXSettings::ImageIndex() const {
  // An index that was set wins over the class, 0 included; only a negative one leads to the choice
  // below.
  if (StoredImageIndex() >= 0)
    return StoredImageIndex();
  // The first match decides, and InheritsFrom also matches derived classes. A class derived from
  // another one in this chain has to be tested before it.
  if (InheritsFrom(TQXSDRegAppLocal::ClassInfo()))
    return 2;
  if (InheritsFrom(TQXSDRegAppDatabases::ClassInfo()))
    return 4;
  if (InheritsFrom(TQXSDRegAppDefaultUser::ClassInfo()))
    return 5;
  if (InheritsFrom(TQXSDRegAppUser::ClassInfo()))
    return 1;
  if (InheritsFrom(TCustomQXSDIniFile::ClassInfo()))
    return 6;
  return 7;
}

// The error policy is not kept in these nodes: getters and setters hand it up the chain. A node
// without a parent answers nException, no options and no handler.
TQXErrorNotification TCustomQXSettings::ErrorNotification() const {
  return UpperNode() ? UpperNode()->ErrorNotification() : nException;
}
TQXSettingsErrorOptions TCustomQXSettings::ErrorOptions() const {
  return UpperNode() ? UpperNode()->ErrorOptions() : 0;
}
TQXErrorEvent TCustomQXSettings::OnError() const {
  return UpperNode() ? UpperNode()->OnError() : TQXErrorEvent();
}
// Changes the policy for the whole tree above and beside this node, not for this node alone.
// Without a parent the value is dropped.
void TCustomQXSettings::SetErrorNotification(TQXErrorNotification value) {
  if (UpperNode())
    UpperNode()->SetErrorNotification(value);
}
void TCustomQXSettings::SetErrorOptions(TQXSettingsErrorOptions value) {
  if (UpperNode())
    UpperNode()->SetErrorOptions(value);
}
void TCustomQXSettings::SetOnError(TQXErrorEvent value) {
  if (UpperNode())
    UpperNode()->SetOnError(std::move(value));
}
// A request made on any node above holds here as well, so setting it at the top covers the whole
// tree.
bool TCustomQXSettings::LoadDefaultsRequest() const {
  return TAbstractQXSettings::LoadDefaultsRequest() || (UpperNode() && UpperNode()->LoadDefaultsRequest());
}
bool TCustomQXSettings::SaveDefaultsRequest() const {
  return TAbstractQXSettings::SaveDefaultsRequest() || (UpperNode() && UpperNode()->SaveDefaultsRequest());
}
// The opposite of the requests: every node up the chain must agree. One ancestor with the switch
// off turns it off for all nodes below it.
bool TCustomQXSettings::StoreDefaultValues() const {
  return TAbstractQXSettings::StoreDefaultValues() && (!UpperNode() || UpperNode()->StoreDefaultValues());
}
// Joins the names from the top down. Under the root, whose item name is QXSISettings, a node A
// with a child B gives QXSISettings_A_B.
QString TCustomQXSettings::ItemName() const {
  return UpperNode() ? UpperNode()->ItemName() + QLatin1Char('_') + Name() : Name();
}

// Checks the class before the list is touched, so a refused node leaves the tree as it was.
void TCustomQXSettings::AddSettings(TAbstractQXSettings *settings) {
  if (!settings->InheritsFrom(TCustomQXSubSettings::ClassInfo()))
    RaiseWrongClass(TCustomQXSubSettings::ClassInfo(), settings);
  TAbstractQXSettings::AddSettings(settings);
}

void TCustomQXSettings::Assign(const TQXPersistentBase *Source) {
  if (const auto *source = dynamic_cast<const TCustomQXSubSettings *>(Source)) {
    m_Hidden = source->Hidden();
    // Copies the raw index. ImageIndex() would give the result of the choice by class, say 7, and
    // fix it here, whereas a negative value lets this node go on choosing by its own class.
    SetImageIndex(source->StoredImageIndex());
    SetHelpKeyword(source->HelpKeyword());
    SetHelpContext(source->HelpContext());
    SetHelpType(source->HelpType());
    // Takes the switch itself; Visible() would mix in the children and parents of the source,
    // which say nothing about this node.
    m_Visible = source->OwnVisible();
  }
  TAbstractQXSettings::Assign(Source);
}

// --- TCustomQXSubSettings

TCustomQXSubSettings::TCustomQXSubSettings(TCustomQXSettings *parent, QString name, TResourceString caption,
                                           TResourceString hint, int imageIndex)
    : TCustomQXSettings(imageIndex), m_Parent(parent), m_Name(std::move(name)), m_Caption(caption),
      m_Hint(hint) {}

// Without this the parent's list would keep a pointer to a dead node. The parent is not owned here
// and has to be alive at this point.
TCustomQXSubSettings::~TCustomQXSubSettings() {
  if (m_Parent)
    m_Parent->RemoveSettings(this);
}

// Registers last: the parent receives a node whose properties exist, and one whose
// CreateProperties raised never enters the list. In the constructor the class check and Name()
// would not yet see the final class.
void TCustomQXSubSettings::Init() {
  TCustomQXSettings::Init();
  if (m_Parent)
    m_Parent->AddSettings(this);
}

QString TCustomQXSubSettings::DisplayText() const {
  return QStringLiteral("...");
}
QString TCustomQXSubSettings::Name() const {
  return m_Name;
}
QString TCustomQXSubSettings::Caption() const {
  return m_Caption.Load();
}
QString TCustomQXSubSettings::Hint() const {
  return m_Hint.Load();
}

// Below a parent with the path Settings, a node Reports gets Settings\Reports. An empty parent
// path adds no leading backslash, so the result is just Reports.
QString TCustomQXSubSettings::StorePath() const {
  const QString parentPath = m_Parent ? m_Parent->StorePath() : QString();
  return parentPath.isEmpty() ? Name() : parentPath + QLatin1Char('\\') + Name();
}

// Sub-nodes hold no storage; the request climbs until a node above supplies one. Without a parent
// the answer is nullptr.
TAbstractQXSettingsStorage *TCustomQXSubSettings::Storage() const {
  return m_Parent ? m_Parent->Storage() : nullptr;
}

// Unlike Enabled it follows the parents even while a parent is asking its children, so the answer
// does not depend on who is asking.
bool TCustomQXSubSettings::StoresEnabled() const {
  return TCustomQXSettings::Enabled() && (!m_Parent || m_Parent->StoresEnabled());
}
bool TCustomQXSubSettings::Enabled() const {
  // The left side has opened and closed its own question by the time the right side runs, so the
  // mark seen here can only come from a question further out. In that case the parent is left out.
  return TCustomQXSettings::Enabled() && (QXSettingsAskingChildren() || !m_Parent || m_Parent->Enabled());
}
bool TCustomQXSubSettings::Visible() const {
  return TCustomQXSettings::Visible() && (QXSettingsAskingChildren() || !m_Parent || m_Parent->Visible());
}

TQXSettingsState TCustomQXSubSettings::State() const {
  const TQXSettingsState own = TCustomQXSettings::State();
  // The product is the intersection and the sum the union: of the parent's flags only those in
  // InheritedDefaultsState come down. The parent's State() does the same, so they reach through
  // all levels.
  return m_Parent ? own + (m_Parent->State() * InheritedDefaultsState) : own;
}

// The parent is not copied: the node takes over name and texts but stays at its place in the tree.
void TCustomQXSubSettings::Assign(const TQXPersistentBase *Source) {
  if (const auto *source = dynamic_cast<const TCustomQXSubSettings *>(Source)) {
    m_Name = source->m_Name;
    m_Caption = source->m_Caption;
    m_Hint = source->m_Hint;
  }
  TCustomQXSettings::Assign(Source);
}

// Defaults take the same walk as the values, with sLoadingDefaults set by LoadDefaults around it.
// The qualified call goes past any DoLoad of a derived class.
void TCustomQXSubSettings::DoLoadDefaults() {
  TCustomQXSettings::DoLoad();
}
void TCustomQXSubSettings::DoSaveDefaults() {
  TCustomQXSettings::DoSave();
}

// --- TQXAbstractSettings

TQXAbstractSettings::TQXAbstractSettings(int imageIndex) : TAbstractQXSettings(imageIndex) {
  // The object is still under construction and Init has not run, so RootCreated may note the
  // pointer but must not rely on the derived class or on any children.
  if (TQXSettingsServices *scope = QXService<TQXSettingsServices>())
    scope->RootCreated(this);
}

TQXAbstractSettings::~TQXAbstractSettings() {
  // Looks the service up again instead of keeping a pointer, since it may have gone before the
  // root.
  if (TQXSettingsServices *scope = QXService<TQXSettingsServices>())
    scope->RootDestroyed(this);
}

QString TQXAbstractSettings::Name() const {
  return QStringLiteral("Settings");
}
QString TQXAbstractSettings::StorePath() const {
  return QStringLiteral("Settings");
}
QString TQXAbstractSettings::Caption() const {
  return SSettingsCaption.Load();
}
QString TQXAbstractSettings::Hint() const {
  return SSettingsHint.Load();
}
QString TQXAbstractSettings::ItemName() const {
  return QStringLiteral("QXSI") + Name();
}
int TQXAbstractSettings::ImageIndex() const {
  return StoredImageIndex() < 0 ? 0 : StoredImageIndex();
}

// The root refuses properties, so only its children count; without children it has nothing
// enabled.
bool TQXAbstractSettings::AnyChildEnabled() const {
  TAskingChildren asking;
  return SubSettings() && SubSettings()->AnyEnabled();
}

bool TQXAbstractSettings::AnyChildVisible() const {
  TAskingChildren asking;
  return SubSettings() && SubSettings()->AnyVisible();
}

// Directly below the root only destinations are accepted; other nodes belong below one of those.
void TQXAbstractSettings::AddSettings(TAbstractQXSettings *settings) {
  if (!settings->InheritsFrom(TAbstractQXSettingsDestination::ClassInfo()))
    RaiseWrongClass(TAbstractQXSettingsDestination::ClassInfo(), settings);
  TAbstractQXSettings::AddSettings(settings);
}

void TQXAbstractSettings::AddProperty(TCustomQXSettingsProperty *) {
  throw EQXSettingsException(SNoPropertiesHere.Load());
}

// Calls LoadDefaults of each child and not its Load, so every child sets its own sLoadingDefaults
// flag and applies its own guard and error policy.
void TQXAbstractSettings::DoLoadDefaults() {
  if (SubSettings())
    for (int i = 0; i < SubSettings()->Count(); ++i)
      SubSettings()->Items(i)->LoadDefaults();
}

void TQXAbstractSettings::DoSaveDefaults() {
  if (SubSettings())
    for (int i = 0; i < SubSettings()->Count(); ++i)
      SubSettings()->Items(i)->SaveDefaults();
}

// Searches the direct children in list order and answers nullptr when none fits. An object of a
// class derived from T matches too, so the order of registration decides between several. The body
// is in this file, so further accessors built on it belong here.
template <class T> T *TQXAbstractSettings::FirstChild() const {
  if (SubSettings())
    for (int i = 0; i < SubSettings()->Count(); ++i)
      if (auto *child = dynamic_cast<T *>(SubSettings()->Items(i)))
        return child;
  return nullptr;
}

TQXSDIniLocal *TQXAbstractSettings::IniLocal() const {
  return FirstChild<TQXSDIniLocal>();
}
TQXSDIniUserLocal *TQXAbstractSettings::IniUserLocal() const {
  return FirstChild<TQXSDIniUserLocal>();
}
TQXSDIniUserRoaming *TQXAbstractSettings::IniUserRoaming() const {
  return FirstChild<TQXSDIniUserRoaming>();
}
TQXSDRegAppDatabases *TQXAbstractSettings::RegAppDatabases() const {
  return FirstChild<TQXSDRegAppDatabases>();
}
TQXSDRegAppDefaultUser *TQXAbstractSettings::RegAppDefaultUser() const {
  return FirstChild<TQXSDRegAppDefaultUser>();
}
TQXSDRegAppLocal *TQXAbstractSettings::RegAppLocal() const {
  return FirstChild<TQXSDRegAppLocal>();
}
TQXSDRegAppUser *TQXAbstractSettings::RegAppUser() const {
  return FirstChild<TQXSDRegAppUser>();
}
TQXSDRegDefaultUser *TQXAbstractSettings::RegDefaultUser() const {
  return FirstChild<TQXSDRegDefaultUser>();
}
TQXSDRegLocal *TQXAbstractSettings::RegLocal() const {
  return FirstChild<TQXSDRegLocal>();
}
TQXSDRegUser *TQXAbstractSettings::RegUser() const {
  return FirstChild<TQXSDRegUser>();
}

// --- process-wide

TQXAbstractSettings *ApplicationSettings() {
  // Without the settings service there are no application settings, so callers have to expect
  // nullptr.
  const TQXSettingsServices *scope = QXService<TQXSettingsServices>();
  return scope ? scope->ApplicationSettings() : nullptr;
}

void RegisterQXSettings() {
  RegisterCmdLineSwitchEx(QStringLiteral("SDB"), {}, SSDBValueName, SSDBDescription);
}

const QStringList &TrueBoolStrs() {
  // Built on the first call and kept until the process ends, so the returned reference stays
  // valid.
  static const QStringList texts{QStringLiteral("True"), QStringLiteral("Ja")};
  return texts;
}

const QStringList &FalseBoolStrs() {
  // Kept in the same language order as TrueBoolStrs, so equal positions form a pair: True with
  // False, Ja with Nein.
  static const QStringList texts{QStringLiteral("False"), QStringLiteral("Nein")};
  return texts;
}
