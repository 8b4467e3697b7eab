// Vorlan: the office program for the chip cards of card-operated machines.
#include "library/core/QXClasses.h"
#include "library/core/QXCmdLine.h"

#include <QCoreApplication>

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Vorlan"));

  RegisterCmdLineSwitches();
  RunStartupHook();
  const TQXCmdLineResult result = CmdLineSwitches()->Result();
  FinalizeCmdLineSwitches();
  return CmdLineExitCode(result);
}
