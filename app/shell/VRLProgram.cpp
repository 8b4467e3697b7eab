/*
 * Builds the program's main window, data module, dialogs and reports, connects them, and tears
 * them down again. The constructor creates the objects in dependency order, then passes the main
 * window its modules and a set of callbacks, through which the window opens dialogs and logs users
 * in without holding the dialog objects. The security and master settings dialogs are created on
 * first use and then kept. Report folder and print output travel from the settings tree into the
 * master settings dialog and back when the operator applies or accepts.
 */
#include "app/shell/VRLProgram.h"

#include "app/controller/DataModule.h"
#include "app/database/DataModule.h"
#include "app/dialogs/CardLogon.h"
#include "app/dialogs/DBSettings.h"
#include "app/dialogs/LogonDialogs.h"
#include "app/dialogs/MasterSettings.h"
#include "app/dialogs/SecuritySettings.h"
#include "app/dialogs/UserLogon.h"
#include "app/dialogs/UserSecurityFrontEnd.h"
#include "app/reports/DMReports.h"
#include "app/shell/Progress.h"
#include "app/shell/UIProbe.h"
#include "app/shell/VRLIcon.h"
#include "app/shell/VRLSettings.h"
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

// The options' values of the settings tree into the tree.
void StoreTreeSettings(const TOptionsTreeSettings &values) {
  // Changes the values in the tree only; writing the settings out is left to the caller.
  const TVRLSUReports *reports = AppSettings()->User()->Reports();
  reports->Path()->SetValue(values.ReportFolder);
  reports->Output()->SetValue(values.PrintOutput);
}

} // namespace

// A null argument falls back to the global switch list; if that is null too, nothing is
// registered. CETDB and RSAC are two names with the same caption and description.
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

TVRLProgram::TVRLProgram(TQXApplication &Application, TDMDB &DataModule)
    : m_Application(Application), m_DataModule(DataModule) {
  QApplication::setWindowIcon(VorlanIcon());
  m_Application.CreateForm(FMain);
  // Without a main window the constructor stops here, so DM and everything after it stay unset;
  // the destructor therefore tests DM before using it.
  if (!FMain)
    return;
  DM = std::make_unique<TDM>(DataModule);
  m_Application.CreateForm(FProgress);
  // The links take references to DM and the main window, so both must exist by now.
  DMR = std::make_unique<TDMR>(ReportModuleLinks(DataModule, *DM, *FMain));
  FUserLogon = new TFUserLogon(*DM, DataModule);
  FCardLogon = new TFCardLogon(*DM, DataModule);

  FMain->SetModules({&DataModule, DM.get(), FProgress, DMR.get()});
  WireDialogs(DataModule);
  StartUIProbe(FMain);
}

// The callbacks capture this and look up the members when called, so this object must stay in
// place while the window and DM can still call them.
void TVRLProgram::WireDialogs(TDMDB &DataModule) {
  Users = std::make_unique<TUserSecurityFrontEnd>(DataModule);
  Users->OnLogin = [this](TLoginRequest &request) { return TModalResult(FUserLogon->Execute(request)); };
  Users->OnLoggedIn = [this](const TLoginRequest &request) { FUserLogon->LoggedIn(request); };
  DM->LoggedInUserName = [this] { return Users->CurrentUser(); };
  // Takes a function rather than the dialog, so wiring does not create the security settings.
  m_LogonDialogs = std::make_unique<TLogonDialogs>(
      *FUserLogon, *FCardLogon, [this]() -> TFSecuritySettings & { return SecuritySettings(); });
  DM->SetLogonDialogs(m_LogonDialogs.get());

  TMainDialogs dialogs;
  dialogs.MasterSettings = [this](int mode) { return ExecuteMasterSettings(mode); };
  dialogs.SecuritySettings = [this] {
    // Every result other than Accepted, such as closing the dialog, is reported as mrCancel.
    return SecuritySettings().exec() == QDialog::Accepted ? mrOk : mrCancel;
  };
  dialogs.CardLogon = [this] { return FCardLogon->ShowModal(); };
  dialogs.Login = [this] { return Users->Login(); };
  dialogs.Logout = [this] { Users->Logout(); };
  dialogs.LoggedIn = [this] { return Users->LoggedIn(); };
  dialogs.ForcedLogin = [this](const std::function<void()> &forAdministrator) {
    return Users->ForcedLogin(forAdministrator);
  };
  dialogs.UserAdministration = [this] { Users->Administration(FMain); };
  FMain->SetDialogs(std::move(dialogs));
}

TFSecuritySettings &TVRLProgram::SecuritySettings() {
  if (!FSecuritySettings)
    FSecuritySettings = new TFSecuritySettings(*DM, m_DataModule);
  return *FSecuritySettings;
}

TFMasterSettings &TVRLProgram::MasterSettings() {
  if (FMasterSettings)
    return *FMasterSettings;
  // Created first because the master settings dialog is constructed with a reference to it.
  FDBSettings = new TFDBSettings(m_DataModule);
  TVRLSDatabases *databases = AppSettings()->Databases();
  FDBSettings->SetDatabaseSettings(databases->Jet(), databases->Server());
  FMasterSettings = new TFMasterSettings(m_DataModule, *FDBSettings, DMR.get());
  // Apply stores and saves at once, while OK goes through ExecuteMasterSettings, which only
  // stores.
  FMasterSettings->OnApply = [this] {
    StoreTreeSettings(FMasterSettings->TreeSettings);
    FMain->SaveSettings();
  };
  return *FMasterSettings;
}

int TVRLProgram::ExecuteMasterSettings(int Mode) {
  const TVRLSUReports *reports = AppSettings()->User()->Reports();
  TFMasterSettings &options = MasterSettings();
  // Reloaded before every run because the dialog object is reused and could still hold values from
  // a cancelled run.
  options.TreeSettings = {reports->Path()->Value(), reports->Output()->Value()};
  const int result = options.Execute(Mode);
  if (result == mrOk)
    StoreTreeSettings(options.TreeSettings);
  return result;
}

TVRLProgram::~TVRLProgram() {
  // The forms refer to the controller: they go first, the last created first.
  if (DM)
    DM->SetLogonDialogs(nullptr);
  // DM was given a raw pointer to this object, so it is detached above before the object goes.
  m_LogonDialogs.reset();
  delete FCardLogon;
  delete FUserLogon;
  delete FMasterSettings;
  delete FDBSettings;
  delete FProgress;
  delete FSecuritySettings;
  delete FMain;
  // Released after the main window, whose callbacks reach into it.
  Users.reset();
  DMR.reset();
  DM.reset();
}

int TVRLProgram::Run() {
  // For the start-up benchmark only: no splash to wait for.
  if (qEnvironmentVariableIsSet("QX_BENCH_NO_SPLASH"))
    m_Application.SetShowSplash(false);
  return m_Application.Run();
}
