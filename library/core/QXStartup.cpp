// Start-up chain and late binding of library functions.
#include "library/core/QXClasses.h"

#include <deque>
#include <dlfcn.h>
#include <mutex>

// --- start-up chain

namespace {

struct TStartupState {
  TQXProcedure Hook;
  // The hook installed before the chain runner, run first by the runner.
  TQXProcedure PreviousHook;
  bool RunnerInstalled = false;
  std::deque<TQXProcedure> Chain;
};

TStartupState &Startup() {
  static TStartupState *state = new TStartupState;
  return *state;
}

void RunStartupChain() {
  TStartupState &state = Startup();
  if (state.PreviousHook)
    state.PreviousHook();
  while (!state.Chain.empty()) {
    TQXProcedure proc = std::move(state.Chain.front());
    state.Chain.pop_front();
    if (proc)
      proc();
  }
}

} // namespace

TQXProcedure StartupHook() {
  return Startup().Hook;
}

void SetStartupHook(TQXProcedure hook) {
  TStartupState &state = Startup();
  state.Hook = std::move(hook);
  state.RunnerInstalled = false;
}

void RunStartupHook() {
  if (TQXProcedure hook = StartupHook())
    hook();
}

void AddStartupProc(TQXProcedure proc) {
  TStartupState &state = Startup();
  // The runner is installed once: installing it again would make it its own
  // previous hook and call itself without end.
  if (!state.RunnerInstalled) {
    state.PreviousHook = std::exchange(state.Hook, RunStartupChain);
    state.RunnerInstalled = true;
  }
  state.Chain.push_back(std::move(proc));
}

// --- late binding

void *QXLoadLibrary(const QString &DllName) {
  const QByteArray name = DllName.toLocal8Bit();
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
