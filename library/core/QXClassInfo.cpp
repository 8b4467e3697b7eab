/*
 * Walks class descriptors, creates objects from them and keeps them in registries searched by
 * name. A descriptor is identified by its address, so registries store plain pointers that they do
 * not own and that must stay valid while registered. Creation by name goes from Find to the
 * descriptor's factory and then to the object's Init.
 */
#include "library/core/QXClassInfo.h"

#include "library/core/QXExceptions.h"
#include "library/core/QXFormat.h"

#include <algorithm>

namespace {

QX_RESOURCESTRING(SClassNotDerived, "QXClasses", "Die Klasse %0:s ist nicht von %1:s abgeleitet");

} // namespace

bool TQXClassInfo::InheritsFrom(const TQXClassInfo &ancestor) const {
  // Starts at this class itself, so a class counts as its own ancestor; the root's null Parent
  // ends the walk.
  for (const TQXClassInfo *info = this; info; info = info->Parent)
    if (info == &ancestor)
      return true;
  return false;
}

std::unique_ptr<TObject> TQXClassInfo::Create() const {
  if (!Factory)
    throw EQXException(Format(SClassNotCreatable.Load(), {Name}));
  // Owned before Init runs, so the object is deleted when Init throws.
  std::unique_ptr<TObject> object(Factory());
  QXInitialize(*object);
  return object;
}

void QXInitialize(TObject &object) {
  object.RunInit();
}

const TQXClassInfo &TObject::ClassInfo() {
  static const TQXClassInfo info{"TObject", nullptr, QXFactoryFor<TObject>()};
  return info;
}

void QXRaiseNotDerived(const TQXClassInfo &info, const TQXClassInfo &base) {
  throw EQXException(Format(SClassNotDerived.Load(), {info.Name, base.Name}));
}

// --- registry

namespace {

bool SameName(const TQXClassInfo *info, const QString &name) {
  return name.compare(QLatin1String(info->Name), Qt::CaseInsensitive) == 0;
}

} // namespace

void TQXClassRegistry::Register(const TQXClassInfo &info) {
  if (m_BaseClass && !info.InheritsFrom(*m_BaseClass))
    QXRaiseNotDerived(info, *m_BaseClass);
  std::lock_guard lock(m_Mutex);
  for (const TQXClassInfo *known : m_Classes) {
    // The address is compared before the name: the same descriptor returns quietly, while another
    // one called "tfoo" clashes with a registered "TFoo".
    if (known == &info)
      return;
    if (SameName(known, info.ClassName()))
      throw EQXException(Format("Eine Klasse mit dem Namen %0:s ist bereits registriert", {info.Name}));
  }
  m_Classes.push_back(&info);
}

void TQXClassRegistry::Unregister(const TQXClassInfo &info) {
  std::lock_guard lock(m_Mutex);
  std::erase(m_Classes, &info);
}

const TQXClassInfo *TQXClassRegistry::Find(const QString &name) const {
  std::lock_guard lock(m_Mutex);
  const auto found = std::find_if(m_Classes.begin(), m_Classes.end(),
                                  [&](const TQXClassInfo *info) { return SameName(info, name); });
  return found == m_Classes.end() ? nullptr : *found;
}

std::vector<const TQXClassInfo *> TQXClassRegistry::Classes() const {
  std::lock_guard lock(m_Mutex);
  return m_Classes;
}

int TQXClassRegistry::Count() const {
  std::lock_guard lock(m_Mutex);
  return static_cast<int>(m_Classes.size());
}

std::unique_ptr<TObject> TQXClassRegistry::Create(const QString &name) const {
  // Find has released the mutex before the object is built, so a constructor or Init may use this
  // registry without deadlock.
  const TQXClassInfo *info = Find(name);
  if (!info)
    throw EQXException(Format(SClassNotRegistered.Load(), {name}));
  return info->Create();
}

TQXClassRegistry &QXClassRegistry() {
  // Never deleted, so the registry stays usable while static objects are destroyed at exit.
  static TQXClassRegistry *registry = new TQXClassRegistry;
  return *registry;
}

void RegisterClass(const TQXClassInfo &info) {
  QXClassRegistry().Register(info);
}

const TQXClassInfo *FindClassByName(const QString &className) {
  return QXClassRegistry().Find(className);
}
