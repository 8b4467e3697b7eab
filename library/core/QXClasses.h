#pragma once

// Root of the in-house library: the six base classes of the system's own
// classes, the debug-log interface, the library's exceptions, error codes and
// error list, ReportError, the start-up chain and late binding of library
// functions.
//
// Reference counting: TQXObject, TQXList, TQXThread and TQXInterfacedObjectList
// count references (AddRef/Release, atomic). A finished object has the count
// 0; TQXRef<T> holds a counted reference and the last Release frees the
// object. An object that is never referenced that way is owned like any other
// (std::unique_ptr or Free()). A counted object that is handed to TQXRef must
// live on the heap and must not be deleted while references exist (Free()
// raises EInvalidPointer then). TQXPersistent and TQXComponent do not count:
// AddRef and Release answer -1 and free nothing.
//
// Construction trace: every base class reports its construction and
// destruction to the logging kit's default logger; TQXObject, TQXPersistent and
// TQXComponent also bracket it on their debug log. A base constructor or
// destructor knows only its own class, so these lines name the base class.
#include "library/core/QXClassInfo.h"
#include "library/core/QXExceptions.h"
#include "library/core/QXFormat.h"
#include "library/core/QXLogging.h"
#include "library/core/QXResourceString.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <initializer_list>
#include <thread>
#include <utility>
#include <vector>

// --- exceptions

// An EQXException with a number: the message reads "<message> (Tag: <tag>)".
class EQXTaggedException : public EQXException {
public:
  EQXTaggedException(const QString &format, std::initializer_list<TFormatArg> args, qint32 tag);
  qint32 Tag() const { return m_Tag; }

private:
  qint32 m_Tag;
};

// BindDllFunction could not load the library.
class EQXLoadLibraryError : public EQXException {
public:
  using EQXException::EQXException;
};

// BindDllFunction did not find the function in the library.
class EQXGetProcAddressError : public EQXException {
public:
  using EQXException::EQXException;
};

// An object was freed while references to it were held.
class EInvalidPointer : public Exception {
public:
  explicit EInvalidPointer(QString message = QStringLiteral("Ungültige Zeigeroperation"))
      : Exception(std::move(message)) {}
};

// A list index out of range.
class EListError : public Exception {
public:
  using Exception::Exception;
};

// A component name that the owner already has.
class EComponentError : public Exception {
public:
  using Exception::Exception;
};

// The library's line break.
inline constexpr char CRLF[] = "\r\n";

// --- interfaces

// The reference-counting part every interface of the system derives from
// (virtually, so that a class may implement several interfaces).
class IQXInterface {
public:
  virtual int AddRef() noexcept = 0;
  // Drops a reference; frees a counted object when the count reaches 0.
  virtual int Release() = 0;

protected:
  virtual ~IQXInterface() = default;
};

class IQXDebugLog : public virtual IQXInterface {
public:
  // The object's logger with its category, or an empty handle.
  virtual TQXDebugLog GetDebugLog() const = 0;
};

// An intrusive counted reference to an object or interface.
template <class T> class TQXRef {
public:
  TQXRef() = default;
  TQXRef(std::nullptr_t) {}
  TQXRef(T *object) : m_Object(object) { Acquire(); }
  TQXRef(const TQXRef &other) : m_Object(other.m_Object) { Acquire(); }
  TQXRef(TQXRef &&other) noexcept : m_Object(std::exchange(other.m_Object, nullptr)) {}
  template <class U> TQXRef(const TQXRef<U> &other) : m_Object(other.get()) { Acquire(); }
  ~TQXRef() { reset(); }

  TQXRef &operator=(TQXRef other) noexcept {
    std::swap(m_Object, other.m_Object);
    return *this;
  }

  void reset() {
    if (T *object = std::exchange(m_Object, nullptr))
      object->Release();
  }
  T *get() const { return m_Object; }
  T *operator->() const { return m_Object; }
  T &operator*() const { return *m_Object; }
  explicit operator bool() const { return m_Object != nullptr; }
  friend bool operator==(const TQXRef &a, const TQXRef &b) { return a.m_Object == b.m_Object; }

private:
  void Acquire() {
    if (m_Object)
      m_Object->AddRef();
  }
  T *m_Object = nullptr;
};

// --- common roots of the six base classes

// Implements IQXDebugLog for all six base classes; does not count references.
class TQXBase : public TObject, public IQXDebugLog {
  QX_DECLARE_CLASS(TQXBase, TObject)
public:
  static constexpr bool IsDebugLogDefault = true;

  int AddRef() noexcept override { return -1; }
  int Release() override { return -1; }

  // Whether the class logs to the component logger (else to the disabled one).
  virtual bool IsDebugLog() const { return IsDebugLogDefault; }
  // The component logger with the class name as category.
  TQXDebugLog GetDebugLog() const override;
};

// Object with an interface reference count.
class TQXInterfacedObject : public TQXBase {
  QX_DECLARE_CLASS(TQXInterfacedObject, TQXBase)
public:
  int AddRef() noexcept override;
  int Release() override;
  int RefCount() const { return m_RefCount.load(std::memory_order_acquire); }
  // EInvalidPointer while references are held; the object then stays alive.
  void Free() override;

protected:
  TQXInterfacedObject() = default;
  ~TQXInterfacedObject() override;

private:
  void RunInit() override;
  std::atomic<int> m_RefCount{0};
};

// Assignable object; does not count references.
class TQXPersistentBase : public TQXBase {
  QX_DECLARE_CLASS(TQXPersistentBase, TQXBase)
public:
  // Copies Source into this object: Source->AssignTo(this); EConvertError
  // when neither side knows how.
  virtual void Assign(const TQXPersistentBase *Source);

protected:
  TQXPersistentBase() = default;
  virtual void AssignTo(TQXPersistentBase *Dest) const;
};

// --- the six base classes

class TQXObject : public TQXInterfacedObject {
  QX_DECLARE_CLASS(TQXObject, TQXInterfacedObject)
public:
  TQXObject();
  ~TQXObject() override;
};

// An object that holds one text.
class TString : public TQXObject {
  QX_DECLARE_CLASS(TString, TQXObject)
public:
  TString() = default;
  explicit TString(QString Value) : m_Value(std::move(Value)) {}
  const QString &Value() const { return m_Value; }
  void SetValue(const QString &Value) { m_Value = Value; }

private:
  QString m_Value;
};

enum class TListNotification { lnAdded, lnExtracted, lnDeleted };

[[noreturn]] void QXRaiseListIndexError(int index);

// The list operations shared by TQXList (pointers) and TQXInterfacedObjectList
// (objects). Notify sees every item that enters or leaves the list. A list
// clears itself in its destructor; a derived list whose Notify must see that
// calls Clear() in its own destructor.
template <class T> class TQXListOf : public TQXInterfacedObject {
public:
  int Count() const { return static_cast<int>(m_Items.size()); }
  T *Items(int index) const { return m_Items[CheckedIndex(index)]; }
  void SetItems(int index, T *item) {
    T *&slot = m_Items[CheckedIndex(index)];
    T *old = std::exchange(slot, item);
    if (old == item)
      return;
    if (old)
      Notify(old, TListNotification::lnDeleted);
    if (item)
      Notify(item, TListNotification::lnAdded);
  }
  T *First() const { return Items(0); }
  T *Last() const { return Items(Count() - 1); }

  int Add(T *item) {
    m_Items.push_back(item);
    if (item)
      Notify(item, TListNotification::lnAdded);
    return Count() - 1;
  }
  void Insert(int index, T *item) {
    if (index < 0 || index > Count())
      QXRaiseListIndexError(index);
    m_Items.insert(m_Items.begin() + index, item);
    if (item)
      Notify(item, TListNotification::lnAdded);
  }
  void Delete(int index) {
    T *item = m_Items[CheckedIndex(index)];
    m_Items.erase(m_Items.begin() + index);
    if (item)
      Notify(item, TListNotification::lnDeleted);
  }
  // Deletes the first occurrence; its former index or -1.
  int Remove(T *item) {
    const int index = IndexOf(item);
    if (index >= 0)
      Delete(index);
    return index;
  }
  // Takes the item out without freeing it; the item, or null when absent.
  T *Extract(T *item) {
    const int index = IndexOf(item);
    if (index < 0)
      return nullptr;
    m_Items.erase(m_Items.begin() + index);
    Notify(item, TListNotification::lnExtracted);
    return item;
  }
  int IndexOf(const T *item) const {
    for (int i = 0; i < Count(); ++i)
      if (m_Items[i] == item)
        return i;
    return -1;
  }
  void Exchange(int index1, int index2) {
    std::swap(m_Items[CheckedIndex(index1)], m_Items[CheckedIndex(index2)]);
  }
  void Move(int curIndex, int newIndex) {
    T *item = m_Items[CheckedIndex(curIndex)];
    CheckedIndex(newIndex);
    m_Items.erase(m_Items.begin() + curIndex);
    m_Items.insert(m_Items.begin() + newIndex, item);
  }
  void Clear() {
    while (!m_Items.empty())
      Delete(Count() - 1);
  }

  auto begin() const { return m_Items.begin(); }
  auto end() const { return m_Items.end(); }

protected:
  TQXListOf() = default;
  virtual void Notify(T *item, TListNotification action) {
    (void)item;
    (void)action;
  }

private:
  int CheckedIndex(int index) const {
    if (index < 0 || index >= Count())
      QXRaiseListIndexError(index);
    return index;
  }
  std::vector<T *> m_Items;
};

// A list of pointers.
class TQXList : public TQXListOf<void> {
  QX_DECLARE_CLASS(TQXList, TQXInterfacedObject)
public:
  TQXList();
  ~TQXList() override;
};

// A list of objects that frees its objects when they leave the list (unless
// extracted) while OwnsObjects is set.
class TQXInterfacedObjectList : public TQXListOf<TObject> {
  QX_DECLARE_CLASS(TQXInterfacedObjectList, TQXInterfacedObject)
public:
  TQXInterfacedObjectList() : TQXInterfacedObjectList(true) {}
  explicit TQXInterfacedObjectList(bool ownsObjects);
  ~TQXInterfacedObjectList() override;

  bool OwnsObjects() const { return m_OwnsObjects; }
  void SetOwnsObjects(bool value) { m_OwnsObjects = value; }

protected:
  void Notify(TObject *item, TListNotification action) override;

private:
  bool m_OwnsObjects;
};

class TQXPersistent : public TQXPersistentBase {
  QX_DECLARE_CLASS(TQXPersistent, TQXPersistentBase)
public:
  TQXPersistent();
  ~TQXPersistent() override;
};

// A named component that belongs to its owner: the owner frees its components
// when it is freed, and a freed component leaves its owner. A component with an
// owner is therefore never held by a std::unique_ptr.
class TQXComponent : public TQXPersistentBase {
  QX_DECLARE_CLASS(TQXComponent, TQXPersistentBase)
public:
  explicit TQXComponent(TQXComponent *owner = nullptr);
  ~TQXComponent() override;

  TQXComponent *Owner() const { return m_Owner; }
  const QString &Name() const { return m_Name; }
  // EComponentError when the owner has another component of that name (any case).
  void SetName(const QString &value);

  int ComponentCount() const { return static_cast<int>(m_Components.size()); }
  TQXComponent *Components(int index) const;
  // The owned component of that name (any case), or null.
  TQXComponent *FindComponent(const QString &name) const;
  // Takes over component (from its previous owner, if any).
  void InsertComponent(TQXComponent *component);
  void RemoveComponent(TQXComponent *component);
  // Frees all owned components, the last one first.
  void DestroyComponents();

private:
  void CheckNameFree(const QString &name, const TQXComponent *except) const;

  TQXComponent *m_Owner = nullptr;
  QString m_Name;
  std::vector<TQXComponent *> m_Components;
};

// A thread that waits for events (serial line, device, card status) and hands
// each to the main thread with Queue. Execute runs on the thread; it should
// return soon after Terminated() turns true. A thread not created suspended
// starts in Init (so QXCreate or a factory starts it); else Start() starts it.
// The destructor terminates and waits; a derived class whose Execute uses its
// own members calls Stop() in its destructor.
class TQXThread : public TQXInterfacedObject {
  QX_DECLARE_CLASS(TQXThread, TQXInterfacedObject)
public:
  explicit TQXThread(bool CreateSuspended = true);
  ~TQXThread() override;

  void Start();
  bool Started() const { return m_Thread.joinable() || Finished(); }
  void Terminate() { m_Terminated.store(true); }
  bool Terminated() const { return m_Terminated.load(); }
  bool Finished() const { return m_Finished.load(); }
  // Waits until Execute has returned (at once when never started or called on the thread itself).
  void WaitFor();
  // Terminate and WaitFor.
  void Stop();
  // The exception that ended Execute, if any.
  std::exception_ptr FatalException() const { return m_FatalException; }

  // Runs `call` on the main thread's event loop.
  static void Queue(std::function<void()> call);

protected:
  void Init() override;
  virtual void Execute() = 0;

private:
  void Run();

  bool m_CreateSuspended;
  std::thread m_Thread;
  std::atomic<bool> m_Terminated{false};
  std::atomic<bool> m_Finished{false};
  std::exception_ptr m_FatalException;
};

// Registers the classes of this unit with the process-wide class registry.
void RegisterQXClasses();

// --- error codes and error list

// An error code: 0xC1, the library part, 16 zero bits. 0 is success.
constexpr quint32 QXErrorCode(quint8 part) {
  return 0xC1000000u | (quint32(part) << 16);
}
inline constexpr quint32 QX_ERROR_SUCCESS = 0;
inline constexpr quint8 QXRTL_PART = 0x01;
inline constexpr quint8 QXDCL_PART = 0x04;
inline constexpr quint32 QXRTL_ERROR = QXErrorCode(QXRTL_PART);
inline constexpr quint32 QXDCL_ERROR = QXErrorCode(QXDCL_PART);

class TErrorList : public TQXObject {
  QX_DECLARE_CLASS(TErrorList, TQXObject)
public:
  // Adds the pair unless the code is present (the first text stays).
  void Add(quint32 code, const TResourceString &text);
  // Position of the code or -1.
  int IndexOf(quint32 code) const;
  int Count() const { return static_cast<int>(m_Entries.size()); }
  quint32 Codes(int index) const;
  QString Texts(int index) const;

private:
  std::vector<std::pair<quint32, TResourceString>> m_Entries;
};

// The error list of the library's services (QXLibraryServices.h), or null.
TErrorList *ErrorList();
// Adds the pair to the installed error list; nothing without one.
void RegisterErrorText(quint32 code, const TResourceString &text);
// Registers the texts of the codes 0, QXRTL_ERROR and QXDCL_ERROR.
void RegisterQXErrorTexts(TErrorList &List);

// --- ReportError

enum TQXErrorNotification { nException, nMessageAbort, nMessageContinue, nAbort, nContinue, nEvent };

// An exception class as a value: raises an exception of its class.
struct TQXExceptClass {
  void (*Raise)(const QString &message);
};

template <class E> const TQXExceptClass *ExceptClassOf() {
  static constexpr TQXExceptClass exceptClass{[](const QString &message) { throw E(message); }};
  return &exceptClass;
}

using TQXErrorEvent = std::function<void(TObject *Sender, const QString &ErrorMessage,
                                         const TQXExceptClass *exceptClass, bool &Continue)>;

// Reports a failure as Notification asks and returns when the caller may go
// on; otherwise raises (exceptClass, EQXException, or the silent EAbort
// "Operation abgebrochen"). With a dialog service installed (QXDialogService.h)
// the program counts as a GUI program and messages go to a message box;
// without one the message goes to standard error and nException and nEvent
// end in the silent abort.
void ReportError(TObject *Sender, const QString &ErrorMessage, TQXErrorNotification Notification,
                 const TQXExceptClass *exceptClass = nullptr, const TQXErrorEvent &OnError = {});

// --- start-up chain

using TQXProcedure = std::function<void()>;

// The start-up chain: procedures that run once each, in registration order,
// when the application object initialises. The runner first calls the
// platform's own start-up hook, when there is one. The library's services own
// the chain (QXLibraryServices.h).
class TQXStartupChain {
public:
  explicit TQXStartupChain(TQXProcedure PlatformHook = {}) : m_PlatformHook(std::move(PlatformHook)) {}

  void Add(TQXProcedure proc) { m_Chain.push_back(std::move(proc)); }
  // The platform hook, then the procedures from the head (each removed
  // before it runs) until the chain is empty; procedures added meanwhile run too.
  void Run();
  bool Empty() const { return m_Chain.empty(); }

private:
  TQXProcedure m_PlatformHook;
  std::deque<TQXProcedure> m_Chain;
};

// Appends `proc` to the installed start-up chain (nothing without one).
void AddStartupProc(TQXProcedure proc);
// Runs the installed start-up chain.
void RunStartupHook();

// --- late binding

// Opens the library (or takes it when already loaded); it stays loaded.
// EQXLoadLibraryError "Library not found: %0:s" when it cannot be loaded.
void *QXLoadLibrary(const QString &DllName);
// EQXGetProcAddressError "Function not found: %0:s.%1:s" when missing.
void *QXGetProcAddress(void *library, const QString &DllName, const char *FunctionName);

// Binds Proc to the library function on first use; a bound Proc is left alone.
template <class F> void BindDllFunction(F *&Proc, const QString &DllName, const char *FunctionName) {
  if (Proc)
    return;
  Proc = reinterpret_cast<F *>(QXGetProcAddress(QXLoadLibrary(DllName), DllName, FunctionName));
}
