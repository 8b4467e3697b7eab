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
class TFCardProperties;
class TFProgress;
class TQXApplication;

// The switches "R" (reorganise the data database), "CETDB" and "RSAC" (every
// login starts with an empty user name and password), with the program's
// switch manager or with `switches`.
void RegisterVRLSwitches(TCmdLineSwitches *switches = nullptr);

class TVRLProgram {
public:
  // Creates, in this order, the main window, the controller, the
  // card-properties dialog and the progress window, on the database module;
  // nothing while the application terminates.
  TVRLProgram(TQXApplication &Application, TDMDB &DataModule);
  // Frees the forms, the last first, then the controller.
  ~TVRLProgram();
  TVRLProgram(const TVRLProgram &) = delete;
  TVRLProgram &operator=(const TVRLProgram &) = delete;

  // The splash, then the message loop; the exit code.
  int Run();

  TFMain *FMain = nullptr;
  std::unique_ptr<TDM> DM;
  TFCardProperties *FCardProperties = nullptr;
  TFProgress *FProgress = nullptr;

private:
  TQXApplication &m_Application;
};
