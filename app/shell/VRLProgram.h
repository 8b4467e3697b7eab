#pragma once

// The program block: registers the application's switches, creates the forms
// and modules in their order, wires them together and runs the application.
//
//   RegisterVRLSwitches();          // before the command line is processed
//   app.Initialize();
//   app.SetTitle(GetApplicationTitle());
//   TVRLProgram program(app, dmdb);
//   return program.Run();
#include "app/shell/VRLMain.h"

#include <memory>

class TCmdLineSwitches;
class TDM;
class TDMDB;
class TDMR;
class TFCardLogon;
class TFDBSettings;
class TFMasterSettings;
class TFProgress;
class TFSecuritySettings;
class TFUserLogon;
class TLogonDialogs;
class TQXApplication;
class TUserSecurityFrontEnd;

// The switches "R" (reorganise the data database), "CETDB" and "RSAC" (every
// login starts with an empty user name and password), with the program's
// switch manager or with `switches`.
void RegisterVRLSwitches(TCmdLineSwitches *switches = nullptr);

class TVRLProgram {
public:
  // Creates, in this order, the main window, the controller, the
  // card-properties dialog, the progress window, the report module, the login
  // dialog and the card logon, on the database module, with the user security
  // behind the login; nothing while the application terminates. The security
  // settings and the options with the database settings are made when first
  // shown.
  TVRLProgram(TQXApplication &Application, TDMDB &DataModule);
  // Frees the forms, the last first, then the user security, the report module
  // and the controller.
  ~TVRLProgram();
  TVRLProgram(const TVRLProgram &) = delete;
  TVRLProgram &operator=(const TVRLProgram &) = delete;

  // The splash, then the message loop; the exit code. The environment
  // variable QX_BENCH_NO_SPLASH (bench/shell) leaves the splash out.
  int Run();

  TFMain *FMain = nullptr;
  std::unique_ptr<TDM> DM;
  TFMasterSettings *FMasterSettings = nullptr;
  TFSecuritySettings *FSecuritySettings = nullptr;
  TFProgress *FProgress = nullptr;
  std::unique_ptr<TDMR> DMR;
  TFUserLogon *FUserLogon = nullptr;
  TFCardLogon *FCardLogon = nullptr;
  TFDBSettings *FDBSettings = nullptr;
  std::unique_ptr<TUserSecurityFrontEnd> Users;

private:
  // The dialogs and the user security as the main window and the controller reach them.
  void WireDialogs(TDMDB &DataModule);
  // The options with the values of the settings tree; the modal result.
  int ExecuteMasterSettings(int Mode);
  // The dialogs made when first asked for.
  TFSecuritySettings &SecuritySettings();
  TFMasterSettings &MasterSettings();

  std::unique_ptr<TLogonDialogs> m_LogonDialogs;
  TQXApplication &m_Application;
  TDMDB &m_DataModule;
};
