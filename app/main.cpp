// Vorlan: the office program for the chip cards of card-operated machines.
#include "library/core/QXAppIdentity.h"
#include "library/core/QXClasses.h"
#include "library/core/QXCmdLine.h"
#include "library/core/QXLogging.h"
#include "library/core/ui/QXAppGui.h"

namespace {

QX_RESOURCESTRING(SVorlanTitle, "Vorlan", "Vorlan");

} // namespace

int main(int argc, char **argv) {
  // The identity comes first: the single-instance lock and every registry key are named after it.
  UseExplicitIdentity();
  SetCompanyName(QStringLiteral("MALTOREN AG"));
  SetProductName(QStringLiteral("Vorlan"), &SVorlanTitle);

  TQXApplication app(argc, argv);
  QCoreApplication::setApplicationName(GetProductName());

  // The library's own units: the trace (a file with the switch "L"), the error
  // texts and the base classes' descriptors.
  InitializeLogging();
  RegisterQXErrorTexts();
  RegisterQXClasses();

  RegisterCmdLineSwitches();
  // Single instance, then the start-up chain with the command line; help or a
  // wrong argument terminate the program here.
  app.Initialize();
  app.SetTitle(GetApplicationTitle());
  // The about box as the splash; the message loop runs once a main window exists.
  const int exitCode = app.Run();
  FinalizeCmdLineSwitches();
  FinalizeLogging();
  return exitCode;
}
