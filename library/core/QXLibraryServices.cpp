/*
 * Builds the services one by one in the constructor and gives them up in the destructor, last
 * built first, so that a later service can rely on the earlier ones for its whole life.
 */
#include "library/core/QXLibraryServices.h"

TQXLibraryServices::TQXLibraryServices(const TQXLibraryOptions &Options) {
  if (Options.SetIdentity)
    Options.SetIdentity();
  m_Loggers.Install(std::make_unique<TQXLoggers>(Options.LogFileName));
  auto errors = QXCreate<TErrorList>();
  RegisterQXErrorTexts(*errors);
  m_ErrorList.Install(std::move(errors));
  m_StartupChain.Install(std::make_unique<TQXStartupChain>(Options.PlatformStartupHook));
  m_CmdLineSwitches.Install(QXCreate<TCmdLineSwitches>());
  m_DummyApplication.Install(QXCreate<TQXDummyApplication>());
  m_DamagedFiles.Install(std::make_unique<TQXDamagedFiles>());
  // Comes last, so the object is installed as the current library services when its other services
  // are ready.
  m_Installed = std::make_unique<TQXInstalledService<TQXLibraryServices>>(*this);
}

TQXLibraryServices::~TQXLibraryServices() {
  m_Installed.reset();
  m_DialogService.reset();
  m_DamagedFiles.Reset();
  m_DummyApplication.Reset();
  m_CmdLineSwitches.Reset();
  m_StartupChain.Reset();
  m_ErrorList.Reset();
  m_Loggers.Reset();
}

std::shared_ptr<IQXDialogService> TQXLibraryServices::DialogService() const {
  std::lock_guard lock(m_DialogMutex);
  return m_DialogService;
}

std::shared_ptr<IQXDialogService>
TQXLibraryServices::SetDialogService(std::shared_ptr<IQXDialogService> Service) {
  std::lock_guard lock(m_DialogMutex);
  // The old service leaves through the return value, so its destructor never runs under
  // m_DialogMutex.
  return std::exchange(m_DialogService, std::move(Service));
}
