// Vorlan: the office program for the chip cards of card-operated machines.
#include "app/shell/VRLProgram.h"
#include "app/shell/VRLRoot.h"
#include "app/shell/VRLSettings.h"
#include "library/core/QXAppIdentity.h"
#include "library/core/QXCrashReport.h"
#include "library/core/QXLibraryServices.h"
#include "library/core/QXQuitSignals.h"
#include "library/core/QXTiming.h"
#include "library/core/ui/QXAppGui.h"
#include "library/core/ui/QXCrashDialog.h"
#include "library/core/ui/QXDialogsEx.h"
#include "library/core/ui/QXFormTranslator.h"

#include <cstdio>

int main(int argc, char **argv) {
  // Without a display the program ends before it touches any file.
  QStringList arguments;
  for (int i = 0; i < argc; ++i)
    arguments << QString::fromLocal8Bit(argv[i]);
  if (const QString missing = MissingDisplayMessage(arguments); !missing.isEmpty()) {
    std::fprintf(stderr, "%s\n", missing.toLocal8Bit().constData());
    return NoDisplayExitCode;
  }
  NameSystemTimeZone();
  // Started again by the crash handler of a crashed instance: the crash dialog
  // only, with the library's services under the program's identity.
  if (IsCrashReporterProcess()) {
    TQXLibraryOptions options;
    options.SetIdentity = RegisterVRLSettings;
    const TQXLibraryServices services(options);
    return RunCrashReporter(argc, argv);
  }
  TQXApplication app(argc, argv);
  // A desktop's logout or shutdown (SIGTERM), a closed terminal (SIGHUP) and
  // Ctrl-C (SIGINT) quit as the main window's close does.
  const TQXQuitSignals quitSignals({SIGTERM, SIGHUP, SIGINT}, [&app](int) { app.RequestQuit(); });
  // Every service of the program, the identity first: the single-instance
  // lock, the trace file and every registry key are named after it.
  TVRLRootOptions options;
  options.DialogService = std::make_shared<TQXDialogService>();
  TVRLRoot root(options);
  InstallCrashHandler(app.OriginalArguments());
  InstallFormTranslator();
  QCoreApplication::setApplicationName(GetProductName());

  // Single instance, then the start-up chain with the command line; help or a
  // wrong argument terminate the program here.
  app.Initialize();
  app.SetTitle(GetApplicationTitle());
  // The forms go before the root: they hold its services.
  TVRLProgram program(app, root.DataModule());
  // The about box as the splash, then the message loop.
  return program.Run();
}
