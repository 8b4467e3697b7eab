/*
 * Implements the life cycle of the base classes: traced construction, reference counting,
 * assignment, list clean-up, component ownership and threads. Constructors and destructors open a
 * TLifeTrace first, so the clean-up in a destructor body is logged between its enter and exit
 * lines. Factories then call RunInit, which for counted objects holds a temporary reference around
 * Init and for a thread may start it. Destruction runs the other way: lists clear, components free
 * what they own and leave their owner, and threads are stopped and joined.
 */
#include "library/core/QXClasses.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <cstdio>

// --- construction and destruction trace

namespace {

enum class TTraceStep { Create, Destroy };

// Brackets a constructor or destructor body: on creation the enter lines, on
// destruction the exit lines, on the kit's default logger and, when asked, on
// the object's debug log.
class TLifeTrace {
public:
  // Nothing is built while no sink listens: objects are created in great numbers.
  TLifeTrace(const TQXBase &object, const char *className, TTraceStep step, bool debugLog)
      : m_Object(object), m_ClassName(className), m_Step(step), m_DebugLog(debugLog),
        m_Active(LogKitActive()) {
    if (!m_Active)
      return;
    m_Method = QString::fromLatin1(className) +
               (step == TTraceStep::Create ? QStringLiteral(".Create") : QStringLiteral(".Destroy"));
    TQXLogger *kit = DefaultLogger();
    kit->EnterMethod(m_Method);
    kit->SendMsgValue(m_Step == TTraceStep::Create ? QStringLiteral("Creating") : QStringLiteral("Destroing"),
                      QString::fromLatin1(m_ClassName));
    // Inside a base constructor or destructor virtual calls stop at that class, so the debug log's
    // category is the base class too, not the derived one.
    if (m_DebugLog)
      m_Object.GetDebugLog().EnterMethod(m_Method);
  }

  ~TLifeTrace() {
    if (!m_Active)
      return;
    if (m_DebugLog)
      m_Object.GetDebugLog().ExitMethod(m_Method);
    TQXLogger *kit = DefaultLogger();
    if (m_Step == TTraceStep::Destroy)
      kit->SendMsgValue(QStringLiteral("Destroied"), QString::fromLatin1(m_ClassName));
    kit->ExitMethod(m_Method);
  }

  TLifeTrace(const TLifeTrace &) = delete;
  TLifeTrace &operator=(const TLifeTrace &) = delete;

private:
  const TQXBase &m_Object;
  const char *m_ClassName;
  TTraceStep m_Step;
  bool m_DebugLog;
  // Read once on construction, so a sink that comes or goes during the body cannot leave an enter
  // line without its exit line.
  bool m_Active;
  QString m_Method;
};

} // namespace

TQXDebugLog TQXBase::GetDebugLog() const {
  TQXLogger *logger = IsDebugLog() ? ComponentLogger() : DummyLogger();
  // A missing logger is reported and answered with an empty handle instead of an exception, since
  // constructors come through here.
  if (!logger) {
    DefaultLogger()->SendNotAssigned(ClassName() + QStringLiteral(".GetDebugLog"));
    return {};
  }
  return {logger, ClassName()};
}

// --- counted objects

int TQXInterfacedObject::AddRef() noexcept {
  return m_RefCount.fetch_add(1, std::memory_order_acq_rel) + 1;
}

int TQXInterfacedObject::Release() {
  // fetch_sub returns the old count, so an old value of 1 gives 0 and frees the object. The count
  // is kept in a local because no member may be read after the delete.
  const int count = m_RefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (count == 0)
    delete this;
  return count;
}

void TQXInterfacedObject::Free() {
  if (RefCount() != 0)
    throw EInvalidPointer();
  delete this;
}

// Release and Free arrive here with the count at 0; this check catches a direct delete or a
// std::unique_ptr that ends while a TQXRef still holds the object.
TQXInterfacedObject::~TQXInterfacedObject() {
  // Deleting an object that others still reference would leave them dangling.
  if (RefCount() != 0)
    qFatal("%s freed with %d references", ClassInfo().Name, RefCount());
}

void TQXInterfacedObject::RunInit() {
  // References taken and dropped during Init must not free the object.
  m_RefCount.fetch_add(1, std::memory_order_acq_rel);
  // Subtracts directly rather than through Release, so going from 1 back to 0 does not delete the
  // object the factory is about to return. Being a destructor, it also restores the count when
  // Init throws, before the owner deletes the object.
  struct Guard {
    std::atomic<int> &Count;
    ~Guard() { Count.fetch_sub(1, std::memory_order_acq_rel); }
  } guard{m_RefCount};
  Init();
}

// --- assignable objects

void TQXPersistentBase::Assign(const TQXPersistentBase *Source) {
  if (Source)
    Source->AssignTo(this);
  else
    throw EConvertError(Format("%0:s kann nicht zu %1:s zugewiesen werden", {"nil", ClassName()}));
}

void TQXPersistentBase::AssignTo(TQXPersistentBase *Dest) const {
  throw EConvertError(Format("%0:s kann nicht zu %1:s zugewiesen werden", {ClassName(), Dest->ClassName()}));
}

// --- the six base classes

TQXObject::TQXObject() {
  TLifeTrace trace(*this, ClassInfo().Name, TTraceStep::Create, true);
}

TQXObject::~TQXObject() {
  TLifeTrace trace(*this, ClassInfo().Name, TTraceStep::Destroy, false);
}

void QXRaiseListIndexError(int index) {
  throw EListError(Format("Listenindex überschreitet das Maximum (%d)", {index}));
}

TQXList::TQXList() {
  TLifeTrace trace(*this, ClassInfo().Name, TTraceStep::Create, false);
}

TQXList::~TQXList() {
  TLifeTrace trace(*this, ClassInfo().Name, TTraceStep::Destroy, false);
  // The items must leave here, while Notify can still be dispatched; the vector's own destructor
  // would drop them without a call.
  Clear();
}

TQXInterfacedObjectList::TQXInterfacedObjectList(bool ownsObjects) : m_OwnsObjects(ownsObjects) {
  TLifeTrace trace(*this, ClassInfo().Name, TTraceStep::Create, false);
}

TQXInterfacedObjectList::~TQXInterfacedObjectList() {
  TLifeTrace trace(*this, ClassInfo().Name, TTraceStep::Destroy, false);
  // Has to run in this destructor: once it ends, Notify no longer resolves to the override below
  // and owned objects would not be freed.
  Clear();
}

void TQXInterfacedObjectList::Notify(TObject *item, TListNotification action) {
  // The item has already left its slot when lnDeleted arrives. Extracted items are skipped because
  // they pass to the caller.
  if (m_OwnsObjects && action == TListNotification::lnDeleted)
    item->Free();
}

TQXPersistent::TQXPersistent() {
  TLifeTrace trace(*this, ClassInfo().Name, TTraceStep::Create, true);
}

TQXPersistent::~TQXPersistent() {
  TLifeTrace trace(*this, ClassInfo().Name, TTraceStep::Destroy, true);
}

// --- components

TQXComponent::TQXComponent(TQXComponent *owner) {
  TLifeTrace trace(*this, ClassInfo().Name, TTraceStep::Create, true);
  // The name is still empty here, so the insertion cannot fail on a duplicate name.
  if (owner)
    owner->InsertComponent(this);
}

TQXComponent::~TQXComponent() {
  TLifeTrace trace(*this, ClassInfo().Name, TTraceStep::Destroy, true);
  DestroyComponents();
  // When the owner is destroying its components it has already cleared m_Owner, so this runs only
  // for a component freed on its own.
  if (m_Owner)
    m_Owner->RemoveComponent(this);
}

// Empty names may repeat. `except` lets a component match itself, so renaming "Port" to "PORT" is
// allowed.
void TQXComponent::CheckNameFree(const QString &name, const TQXComponent *except) const {
  if (name.isEmpty())
    return;
  const TQXComponent *found = FindComponent(name);
  if (found && found != except)
    throw EComponentError(Format("Eine Komponente mit der Bezeichnung %0:s existiert bereits", {name}));
}

void TQXComponent::SetName(const QString &value) {
  if (value == m_Name)
    return;
  if (m_Owner)
    m_Owner->CheckNameFree(value, this);
  m_Name = value;
}

TQXComponent *TQXComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount())
    QXRaiseListIndexError(index);
  return m_Components[index];
}

TQXComponent *TQXComponent::FindComponent(const QString &name) const {
  if (name.isEmpty())
    return nullptr;
  for (TQXComponent *component : m_Components)
    if (component->m_Name.compare(name, Qt::CaseInsensitive) == 0)
      return component;
  return nullptr;
}

void TQXComponent::InsertComponent(TQXComponent *component) {
  if (!component || component->m_Owner == this)
    return;
  // Checked before anything changes, so on a name clash the component stays with its previous
  // owner.
  CheckNameFree(component->m_Name, component);
  if (component->m_Owner)
    component->m_Owner->RemoveComponent(component);
  m_Components.push_back(component);
  component->m_Owner = this;
}

void TQXComponent::RemoveComponent(TQXComponent *component) {
  if (!component || component->m_Owner != this)
    return;
  std::erase(m_Components, component);
  component->m_Owner = nullptr;
}

void TQXComponent::DestroyComponents() {
  // Takes the last entry afresh each round instead of iterating, because a component's destructor
  // may change the list. Removing it before the delete keeps that destructor from reaching back
  // into this list.
  while (!m_Components.empty()) {
    TQXComponent *component = m_Components.back();
    RemoveComponent(component);
    delete component;
  }
}

// --- threads

TQXThread::TQXThread(bool CreateSuspended) : m_CreateSuspended(CreateSuspended) {
  TLifeTrace trace(*this, ClassInfo().Name, TTraceStep::Create, false);
}

TQXThread::~TQXThread() {
  TLifeTrace trace(*this, ClassInfo().Name, TTraceStep::Destroy, false);
  Stop();
}

// The start waits for Init because in the constructor the derived part, and with it Execute, does
// not exist yet.
void TQXThread::Init() {
  TQXInterfacedObject::Init();
  if (!m_CreateSuspended)
    Start();
}

void TQXThread::Start() {
  // A thread runs once: after it is joined Finished() is still true, so a second Start does
  // nothing.
  if (Started())
    return;
  m_Thread = std::thread([this] { Run(); });
}

void TQXThread::Run() {
  try {
    Execute();
  } catch (...) {
    m_FatalException = std::current_exception();
  }
  // Set last, so whoever sees Finished() true can read m_FatalException.
  m_Finished.store(true);
}

void TQXThread::WaitFor() {
  // A thread cannot join itself, and a joined one is no longer joinable, so repeated calls return
  // at once.
  if (m_Thread.joinable() && m_Thread.get_id() != std::this_thread::get_id())
    m_Thread.join();
}

void TQXThread::Stop() {
  // The flag must be set before the wait, or an Execute that loops until Terminated() would never
  // return.
  Terminate();
  WaitFor();
}

void TQXThread::Queue(std::function<void()> call) {
  // The call is posted and runs later even when queued from the main thread; without an
  // application object it is dropped.
  if (QCoreApplication *application = QCoreApplication::instance())
    QMetaObject::invokeMethod(application, std::move(call), Qt::QueuedConnection);
}

// --- registration

void RegisterQXClasses() {
  // Classes without a factory, such as the abstract TQXThread, can be found by name but not
  // created. Calling this again changes nothing, as the descriptors are the same.
  for (const TQXClassInfo *info :
       {&TObject::ClassInfo(), &TQXBase::ClassInfo(), &TQXInterfacedObject::ClassInfo(),
        &TQXPersistentBase::ClassInfo(), &TQXObject::ClassInfo(), &TString::ClassInfo(),
        &TQXList::ClassInfo(), &TQXInterfacedObjectList::ClassInfo(), &TQXPersistent::ClassInfo(),
        &TQXComponent::ClassInfo(), &TQXThread::ClassInfo(), &TErrorList::ClassInfo()})
    RegisterClass(*info);
}

// --- exceptions

EQXTaggedException::EQXTaggedException(const QString &format, std::initializer_list<TFormatArg> args,
                                       qint32 tag)
    : EQXException(Format(format, args)), m_Tag(tag) {
  // The finished message goes in as an argument, not as the format: "Fehler" with tag 7 becomes
  // "Fehler (Tag: 7)".
  SetMessage(Format("%0:s (Tag: %1:d)", {Message(), tag}));
}
