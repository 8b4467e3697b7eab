#pragma once

// Classes as values: every class of the system's class tree has a static
// descriptor (`TQXClassInfo`) with its name, its parent's descriptor and a
// factory. A descriptor stands for a class reference; registries hold
// descriptors and create objects from them.
//
//   class TFoo : public TQXObject {
//     QX_DECLARE_CLASS(TFoo, TQXObject)
//   public:
//     ...
//   };
//
// gives TFoo a static ClassInfo() and overrides the virtual ClassType(). The
// factory exists when the class is concrete and publicly default-constructible.
//
// Construction has two steps: the constructor, then the virtual Init(), which
// may call virtual functions. Factories (TQXClassInfo::Create, QXCreate) run both.
#include "library/core/QXResourceString.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

class TObject;

// The errors of a name that names no registered class, and of a class without
// a factory (an abstract one).
QX_RESOURCESTRING(SClassNotRegistered, "QXClasses", "Die Klasse %0:s ist nicht registriert");
QX_RESOURCESTRING(SClassNotCreatable, "QXClasses", "Von der Klasse %0:s kann kein Objekt erzeugt werden");

struct TQXClassInfo {
  using TFactory = std::function<TObject *()>;

  const char *Name = "";
  const TQXClassInfo *Parent = nullptr;
  TFactory Factory;

  QString ClassName() const { return QString::fromLatin1(Name); }
  // True for this class and for every class derived from `ancestor`.
  bool InheritsFrom(const TQXClassInfo &ancestor) const;
  bool CanCreate() const { return static_cast<bool>(Factory); }
  // A new, initialised object of the class; EQXException for an abstract class.
  std::unique_ptr<TObject> Create() const;
};

// Runs the second construction step (Init) of a constructed object.
void QXInitialize(TObject &object);

template <class T> TQXClassInfo::TFactory QXFactoryFor() {
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
    return [] { return static_cast<TObject *>(new T()); };
  else
    return {};
}

#define QX_DECLARE_CLASS(cls, parent)                                                                        \
public:                                                                                                      \
  static const TQXClassInfo &ClassInfo() {                                                                   \
    static const TQXClassInfo info{#cls, &parent::ClassInfo(), QXFactoryFor<cls>()};                         \
    return info;                                                                                             \
  }                                                                                                          \
  const TQXClassInfo &ClassType() const override {                                                           \
    return ClassInfo();                                                                                      \
  }                                                                                                          \
                                                                                                             \
private:

// Root of the class tree.
class TObject {
public:
  TObject() = default;
  TObject(const TObject &) = delete;
  TObject &operator=(const TObject &) = delete;
  virtual ~TObject() = default;

  static const TQXClassInfo &ClassInfo();
  virtual const TQXClassInfo &ClassType() const { return ClassInfo(); }
  QString ClassName() const { return ClassType().ClassName(); }
  bool InheritsFrom(const TQXClassInfo &ancestor) const { return ClassType().InheritsFrom(ancestor); }

  // Frees the object (counted objects check that no reference is held).
  virtual void Free() { delete this; }

protected:
  // Second construction step, run by the factories after the constructor.
  // Overrides call the inherited Init first.
  virtual void Init() {}

private:
  friend void QXInitialize(TObject &object);
  // Runs Init; counted objects guard their count meanwhile.
  virtual void RunInit() { Init(); }
};

// Creates a T with the given constructor arguments and runs its Init.
template <class T, class... Args> std::unique_ptr<T> QXCreate(Args &&...args) {
  auto object = std::make_unique<T>(std::forward<Args>(args)...);
  QXInitialize(*object);
  return object;
}

// A new object of `info`'s class as a T; EQXException when the class does
// not derive from T or cannot be created.
template <class T> std::unique_ptr<T> QXCreateAs(const TQXClassInfo &info);

// A set of class descriptors keyed by class name, ignoring case. A registry
// may accept only classes derived from a given base. Thread-safe.
class TQXClassRegistry {
public:
  explicit TQXClassRegistry(const TQXClassInfo *baseClass = nullptr) : m_BaseClass(baseClass) {}

  // Adds the class; registering the same descriptor again does nothing.
  // EQXException when another class has that name or the class does not
  // derive from the registry's base.
  void Register(const TQXClassInfo &info);
  void Unregister(const TQXClassInfo &info);
  // The class of that name (any case), or null.
  const TQXClassInfo *Find(const QString &name) const;
  // The classes in registration order.
  std::vector<const TQXClassInfo *> Classes() const;
  int Count() const;

  // A new object of the named class; EQXException when the name is unknown.
  std::unique_ptr<TObject> Create(const QString &name) const;

private:
  const TQXClassInfo *m_BaseClass;
  mutable std::mutex m_Mutex;
  std::vector<const TQXClassInfo *> m_Classes;
};

// The process-wide registry that FindClassByName searches.
TQXClassRegistry &QXClassRegistry();
void RegisterClass(const TQXClassInfo &info);
// The registered class of that name (ignoring case), or null.
const TQXClassInfo *FindClassByName(const QString &className);

// --- implementation of the template

[[noreturn]] void QXRaiseNotDerived(const TQXClassInfo &info, const TQXClassInfo &base);

template <class T> std::unique_ptr<T> QXCreateAs(const TQXClassInfo &info) {
  if (!info.InheritsFrom(T::ClassInfo()))
    QXRaiseNotDerived(info, T::ClassInfo());
  return std::unique_ptr<T>(static_cast<T *>(info.Create().release()));
}
