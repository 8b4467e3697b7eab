// Vorlan: the office program for the chip cards of card-operated machines.
#include "app/shell/VRLSettings.h"
#include "library/core/QXAppIdentity.h"
#include "library/core/QXClasses.h"
#include "library/core/QXCmdLine.h"
#include "library/core/QXLogging.h"
#include "library/core/ui/QXAppGui.h"
#include "library/settings/QXSettings.h"

int main(int argc, char **argv) {
  // The identity comes first: the single-instance lock and every registry key are named after it.
  RegisterVRLSettings();
  TQXApplication app(argc, argv);
  QCoreApplication::setApplicationName(GetProductName());

  // The library's own units: the trace (a file with the switch "L"), the error
  // texts, the base classes' descriptors and the settings framework (switch "SDB").
  InitializeLogging();
  RegisterQXErrorTexts();
  RegisterQXClasses();
  RegisterQXSettings();

  RegisterCmdLineSwitches();
  // Single instance, then the start-up chain with the command line; help or a
  // wrong argument terminate the program here.
  app.Initialize();
  app.SetTitle(GetApplicationTitle());
  // The about box as the splash; the message loop runs once a main window exists.
  const int exitCode = app.Run();
  FinalizeCmdLineSwitches();
  FinalizeQXSettings();
  FinalizeLogging();
  return exitCode;
}
