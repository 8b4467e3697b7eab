/*
 * Ties the lifetime of the application's services to one object. The constructor makes each
 * services object before the registrations that use it, and the destructor takes the steps back in
 * reverse. The library's services are a direct member, built before the constructor's body and
 * destroyed after the destructor's, so they outlast the rest.
 */
#include "app/shell/VRLRoot.h"

#include "app/shell/VRLProgram.h"
#include "cards/families/CardFamilies.h"
#include "cards/manager/QXSPSmartCardReader.h"
#include "library/core/QXLocalization.h"
#include "library/settings/QXSettings.h"
#include "library/settings/ui/QXSettingsEditFrames.h"
#include "library/settings/ui/QXSettingsEditor.h"
#include "readers/omnikey/OKReaders.h"
#include "readers/uslb/QXUSLB.h"
#include "readers/uslb/USLBDefs.h"

namespace {

TQXLibraryOptions LibraryOptions(const TVRLRootOptions &Options) {
  TQXLibraryOptions options;
  options.SetIdentity = RegisterVRLSettings;
  options.LogFileName = Options.LogFileName;
  return options;
}

} // namespace

TVRLRoot::TVRLRoot(const TVRLRootOptions &Options) : m_Library(LibraryOptions(Options)) {
  RegisterQXClasses();
  RegisterCmdLineSwitches();
  RegisterVRLSwitches();

  m_Settings = std::make_unique<TQXSettingsServices>();
  RegisterQXSettings();
  RegisterQXSPSmartCardReader(*m_Settings);
  RegisterQXSettingsEditor();
  m_AppSettings = QXCreate<TVRLSettings>();
  // The lambda looks the address up at each call, so a changed setting takes effect without
  // registering again.
  SetSettingsSupportAddress([this] { return AppSettings().User()->Support()->Address()->Value(); });

  m_Readers = std::make_unique<TCardReaderServices>();
  RegisterUSLBDefs();
  // An empty std::function tests false and selects the program's own readers.
  if (Options.RegisterReaders) {
    Options.RegisterReaders();
  } else {
    RegisterUSLB();
    RegisterOKReaders();
  }

  m_Cards = std::make_unique<TCardManagerServices>(*m_Readers);
  RegisterCardClasses(RegisterCardFamilies());

  m_GlobalSettings.Install(QXCreate<TGlobalSettings>());
  m_DataModule.Install(std::make_unique<TDMDB>());

  m_Library.SetDialogService(Options.DialogService);
  RegisterQXLocalization();
}

TVRLRoot::~TVRLRoot() {
  FinalizeQXLocalization();
  m_Library.SetDialogService(nullptr);
  m_DataModule.Reset();
  m_GlobalSettings.Reset();
  FinalizeCardFamilies();
  m_Cards.reset();
  m_Readers.reset();
  // The lambda dereferences m_AppSettings, so it has to go before the settings root does.
  SetSettingsSupportAddress({});
  m_AppSettings.reset();
  FinalizeQXSettingsEditor();
  m_Settings.reset();
}
