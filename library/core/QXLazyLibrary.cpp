/*
 * Opens a shared library at first need and looks up functions in it; Error and Symbol go through
 * Load first, so they see the settled result of its single attempt.
 */
#include "library/core/QXLazyLibrary.h"

#include <dlfcn.h>

TQXLazyLibrary::TQXLazyLibrary(std::initializer_list<const char *> names)
    : m_Names(names.begin(), names.end()) {}

TQXLazyLibrary::TQXLazyLibrary(std::vector<std::string> names) : m_Names(std::move(names)) {}

bool TQXLazyLibrary::Load() {
  std::call_once(m_Once, [this] {
    for (const std::string &name : m_Names) {
      m_Handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (m_Handle)
        return;
      // The first name's reason is the one that matters; later ones are fallbacks.
      if (m_Error.isEmpty())
        m_Error = QString::fromLocal8Bit(dlerror());
    }
  });
  return m_Handle;
}

QString TQXLazyLibrary::Error() {
  // An earlier name may have failed before a later one loaded, so m_Error counts only when Load
  // fails.
  return Load() ? QString() : m_Error;
}

void *TQXLazyLibrary::Symbol(const char *name, QString *error) {
  if (!Load()) {
    if (error)
      *error = m_Error;
    return nullptr;
  }
  // Clears any older loader error, so that the text read below belongs to this lookup.
  dlerror();
  void *function = dlsym(m_Handle, name);
  if (!function && error)
    *error = QString::fromLocal8Bit(dlerror());
  return function;
}
