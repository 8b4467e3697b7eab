// Vorlan: the office program for the chip cards of card-operated machines.
#include "app/shell/VRLSettings.h"
#include "library/core/QXClasses.h"
#include "library/core/QXCmdLine.h"
#include "library/core/ui/QXAppGui.h"

int main(int argc, char **argv) {
  RegisterVRLSettings(); // the identity, before anything reads the registry layout
  TQXApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Vorlan"));

  RegisterCmdLineSwitches();
  // Single instance, then the start-up chain with the command line; help or a
  // wrong argument terminate the program here.
  app.Initialize();
  app.SetTitle(QStringLiteral("Vorlan"));
  // The about box as the splash; the message loop runs once a main window exists.
  const int exitCode = app.Run();
  FinalizeCmdLineSwitches();
  return exitCode;
}
