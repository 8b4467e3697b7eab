#pragma once

// The library's services: the process-wide objects of the in-house library,
// built in one order, freed in the reverse order, and installed while the
// TQXLibraryServices object lives (QXService.h):
//
//   identity     GetProductName(), SetCompanyName(), ...
//   loggers      GeneralLogger(), ComponentLogger(), DummyLogger()
//   error list   ErrorList(), RegisterErrorText() (with the library's own texts)
//   start-up     AddStartupProc(), RunStartupHook()
//   switches     CmdLineSwitches(), RegisterCmdLineSwitch()
//   application  QXApplication() answers the dummy application while no
//                application object is registered
//   dialogs      DialogService(), SetDialogService() (none until one is set)
//   damaged settings files   ReportDamagedFile(), TellDamagedFiles()
//
// The object only builds these; the units' registrations (switches, start-up
// procedures, identity) are made by whoever composes the program: the
// application's root, or a test. Services built while others live cover them
// until they end. Every test runs with fresh library services of its own
// (tests/support/TestMain.cpp).
#include "library/core/QXAppIdentity.h"
#include "library/core/QXApplication.h"
#include "library/core/QXCmdLine.h"
#include "library/core/QXDamagedFiles.h"
#include "library/core/QXDialogService.h"
#include "library/core/QXService.h"

#include <functional>
#include <memory>
#include <mutex>

struct TQXLibraryOptions {
  // Sets the program's identity (SetProductName, ...) before anything else
  // is built: the trace file is named after it.
  std::function<void()> SetIdentity;
  // The trace file opened with the switch "L" (empty: DefaultLogFileName()).
  QString LogFileName;
  // The platform's own start-up hook, run first by the start-up chain.
  TQXProcedure PlatformStartupHook;
};

class TQXLibraryServices {
public:
  explicit TQXLibraryServices(const TQXLibraryOptions &Options = {});
  ~TQXLibraryServices();
  TQXLibraryServices(const TQXLibraryServices &) = delete;
  TQXLibraryServices &operator=(const TQXLibraryServices &) = delete;

  TQXAppIdentity &Identity() { return m_Identity; }
  TQXLoggers &Loggers() { return *m_Loggers; }
  TErrorList &ErrorList() { return *m_ErrorList; }
  TQXStartupChain &StartupChain() { return *m_StartupChain; }
  TCmdLineSwitches &CmdLineSwitches() { return *m_CmdLineSwitches; }
  TQXDummyApplication &DummyApplication() { return *m_DummyApplication; }

  std::shared_ptr<IQXDialogService> DialogService() const;
  // Installs `Service` (null: none) and returns the one installed before.
  std::shared_ptr<IQXDialogService> SetDialogService(std::shared_ptr<IQXDialogService> Service);

private:
  TQXAppIdentity m_Identity;
  TQXInstalledService<TQXAppIdentity> m_InstalledIdentity{m_Identity};
  TQXOwnedService<TQXLoggers> m_Loggers;
  TQXOwnedService<TErrorList> m_ErrorList;
  TQXOwnedService<TQXStartupChain> m_StartupChain;
  TQXOwnedService<TCmdLineSwitches> m_CmdLineSwitches;
  TQXOwnedService<TQXDummyApplication> m_DummyApplication;
  TQXOwnedService<TQXDamagedFiles> m_DamagedFiles;

  mutable std::mutex m_DialogMutex;
  std::shared_ptr<IQXDialogService> m_DialogService;
  std::unique_ptr<TQXInstalledService<TQXLibraryServices>> m_Installed;
};
