// Vorlan: the office program for the chip cards of card-operated machines.
#include "app/database/DataModule.h"
#include "app/shell/VRLProgram.h"
#include "app/shell/VRLSettings.h"
#include "cards/families/EnergyCards.h"
#include "cards/families/MaltorenCards.h"
#include "cards/families/SchulthessCards.h"
#include "cards/families/VZugCards.h"
#include "cards/manager/QXCardManager.h"
#include "cards/manager/QXSPSmartCardReader.h"
#include "cards/model/MifareKeys.h"
#include "library/core/QXAppIdentity.h"
#include "library/core/QXClasses.h"
#include "library/core/QXCmdLine.h"
#include "library/core/QXCrashReport.h"
#include "library/core/QXLocalization.h"
#include "library/core/QXLogging.h"
#include "library/core/ui/QXAppGui.h"
#include "library/core/ui/QXCrashDialog.h"
#include "library/core/ui/QXFormTranslator.h"
#include "library/settings/QXSettings.h"
#include "library/settings/ui/QXSettingsEditor.h"
#include "readers/omnikey/OKReaders.h"
#include "readers/uslb/QXUSLB.h"
#include "readers/uslb/USLBDefs.h"

int main(int argc, char **argv) {
  // The identity comes first: the single-instance lock and every registry key are named after it.
  RegisterVRLSettings();
  // Started again by the crash handler of a crashed instance: the crash dialog only.
  if (IsCrashReporterProcess())
    return RunCrashReporter(argc, argv);
  TQXApplication app(argc, argv);
  InstallCrashHandler(app.OriginalArguments());
  InstallFormTranslator();
  QCoreApplication::setApplicationName(GetProductName());

  // The library's own units: the trace (a file with the switch "L"), the error
  // texts, the base classes' descriptors and the settings framework (switch "SDB").
  InitializeLogging();
  RegisterQXErrorTexts();
  RegisterQXClasses();
  RegisterQXSettings();
  RegisterQXSettingsEditor();
  SetSettingsSupportAddress([] { return AppSettings()->User()->Support()->Address()->Value(); });

  // The readers, the Mifare key routines and the card families in the system's order.
  RegisterQXSmartCardReader();
  RegisterUSLBDefs();
  RegisterUSLB();
  RegisterOKReaders();
  RegisterQXSPSmartCardReader();
  RegisterMifareKeyRoutines();
  for (const std::vector<TCardClassRegistration> &family :
       {RegisterCommonCards(), RegisterSchulthessCards(), RegisterMaltorenCards(), RegisterEnergyCards(),
        RegisterVZugCards()})
    RegisterCardClasses(family);

  RegisterCmdLineSwitches();
  RegisterVRLSwitches();
  RegisterQXLocalization();
  // Single instance, then the start-up chain with the command line; help or a
  // wrong argument terminate the program here.
  app.Initialize();
  app.SetTitle(GetApplicationTitle());
  int exitCode = 0;
  {
    TDMDB dmdb;
    TVRLProgram program(app, dmdb);
    // The about box as the splash, then the message loop.
    exitCode = program.Run();
  }
  FinalizeCardManager();
  FinalizeQXSmartCardReader();
  FinalizeQXLocalization();
  FinalizeCmdLineSwitches();
  FinalizeQXSettingsEditor();
  FinalizeQXSettings();
  FinalizeLogging();
  return exitCode;
}
