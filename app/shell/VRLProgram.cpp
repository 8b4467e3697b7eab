#include "app/shell/VRLProgram.h"

#include "app/cardui/CardProperties.h"
#include "app/controller/DataModule.h"
#include "app/database/DataModule.h"
#include "app/shell/Progress.h"
#include "app/shell/UIProbe.h"
#include "app/shell/VRLIcon.h"
#include "library/core/QXCmdLine.h"
#include "library/core/QXResourceString.h"
#include "library/core/ui/QXAppGui.h"

#include <tuple>

namespace {

QX_RESOURCESTRING(SReorganiseCaption, "VRLProgram", "Datenbank reorganisieren");
QX_RESOURCESTRING(SReorganiseDescription, "VRLProgram",
                  "Erstellt und erweitert die Tabellen der Datenbank beim Start in jedem Fall.");
QX_RESOURCESTRING(SEmptyLoginCaption, "VRLProgram", "Anmeldung ohne Vorgaben");
QX_RESOURCESTRING(SEmptyLoginDescription, "VRLProgram",
                  "Jede Anmeldung beginnt mit leerem Benutzernamen und Kennwort.");

} // namespace

void RegisterVRLSwitches(TCmdLineSwitches *switches) {
  if (!switches)
    switches = CmdLineSwitches();
  if (!switches)
    return;
  // Known switches without handler: they stay on the command line for whoever asks.
  for (const auto &[name, caption, description] :
       {std::tuple{"R", SReorganiseCaption, SReorganiseDescription},
        std::tuple{"CETDB", SEmptyLoginCaption, SEmptyLoginDescription},
        std::tuple{"RSAC", SEmptyLoginCaption, SEmptyLoginDescription}})
    switches->Register(
        QXCreate<TQXCmdLineSwitch>(QString::fromLatin1(name), TQXCmdLineSwitchEvent{}, description, caption));
}

TVRLProgram::TVRLProgram(TQXApplication &Application, TDMDB &DataModule) : m_Application(Application) {
  QApplication::setWindowIcon(VorlanIcon());
  m_Application.CreateForm(FMain);
  if (!FMain)
    return;
  DM = std::make_unique<TDM>(DataModule);
  m_Application.CreateForm(FCardProperties);
  m_Application.CreateForm(FProgress);

  FMain->SetModules({&DataModule, DM.get(), FCardProperties, FProgress});
  StartUIProbe(FMain);
}

TVRLProgram::~TVRLProgram() {
  // The forms refer to the controller: they go first, the last created first.
  delete FProgress;
  delete FCardProperties;
  delete FMain;
  DM.reset();
}

int TVRLProgram::Run() {
  return m_Application.Run();
}
