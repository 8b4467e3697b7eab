// Start-up chain and late binding of library functions.
#include "library/core/QXClasses.h"

#include "library/core/QXService.h"

#include <dlfcn.h>

// --- start-up chain

void TQXStartupChain::Run() {
  if (m_PlatformHook)
    m_PlatformHook();
  while (!m_Chain.empty()) {
    TQXProcedure proc = std::move(m_Chain.front());
    // The procedure leaves the chain before it runs. Entries appended to m_Chain meanwhile are
    // still reached by this loop, and one that throws is not run again by a later Run.
    m_Chain.pop_front();
    if (proc)
      proc();
  }
}

void AddStartupProc(TQXProcedure proc) {
  // Without an installed chain the procedure is dropped silently.
  if (TQXStartupChain *chain = QXService<TQXStartupChain>())
    chain->Add(std::move(proc));
}

void RunStartupHook() {
  if (TQXStartupChain *chain = QXService<TQXStartupChain>())
    chain->Run();
}

// --- late binding

void *QXLoadLibrary(const QString &DllName) {
  const QByteArray name = DllName.toLocal8Bit();
  // RTLD_NOLOAD yields a handle only for a library already in the process; the second dlopen loads
  // it when this one finds none.
  void *library = dlopen(name.constData(), RTLD_NOW | RTLD_NOLOAD);
  if (!library)
    library = dlopen(name.constData(), RTLD_NOW);
  if (!library)
    throw EQXLoadLibraryError(Format("Library not found: %0:s", {DllName}));
  return library;
}

void *QXGetProcAddress(void *library, const QString &DllName, const char *FunctionName) {
  void *function = dlsym(library, FunctionName);
  if (!function)
    throw EQXGetProcAddressError(Format("Function not found: %0:s.%1:s", {DllName, FunctionName}));
  return function;
}
