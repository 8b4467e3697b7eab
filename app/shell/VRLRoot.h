#pragma once

// The application's root: the one place that builds the program's services,
// in this order, connects them, and frees them in the reverse order:
//
//   1. the library's services (QXLibraryServices.h), the identity
//      "MALTOREN AG" / "Vorlan" set first; the switch manager's start-up
//      procedure, the program's switches (RegisterVRLSwitches) and the base
//      classes' descriptors
//   2. the settings services (QXSettingsServices.h) with the switch "SDB",
//      the reader choice of the card manager (QXSPSmartCardReader.h) and the
//      settings editor (QXSettingsEditor.h)
//   3. the settings root TVRLSettings (AppSettings()), whose support address
//      the editor's frames offer
//   4. the reader services (CardReaderServices.h): the placeholder reader,
//      the switch "LogCT", then the reader classes of the options
//   5. the card manager's services (CardManagerServices.h): the Mifare key
//      routines, the card manager on the facade, the card families in the
//      system's order (CardFamilies.h)
//   6. the installation's settings TGlobalSettings (GlobalSettings())
//   7. the database module TDMDB (DMDB()), its connect gate closed
//   8. the dialog service of the options (DialogService())
//   9. the localizer (Localizer(), the switch "Lang"): with a dialog service
//      the start-up chain loads the language, without one it is loaded at once
//
// How app code reaches the services: through their accessors, which answer
// while a root lives and null after: CardManager(), CardReader(), AppSettings(),
// DMDB(), GlobalSettings(), DialogService(), CmdLineSwitches(),
// SettingsNotifier(), QXApplication() (the GUI application when one is
// registered). Whoever holds the root may also take them from it. Nothing is
// created on first use; a form or module that keeps a pointer to a service
// must be freed before the root (the program frees its forms after Run).
//
// The program (app/main.cpp):
//
//   TQXApplication app(argc, argv);
//   TVRLRootOptions options;
//   options.DialogService = std::make_shared<TQXDialogService>();
//   TVRLRoot root(options);
//   app.Initialize();              // single instance, start-up chain, command line
//   TVRLProgram program(app, root.DataModule());   // the forms, freed before the root
//   return program.Run();          // then the root and the application object end
//
// A test builds a fresh root of its own (which covers the services that its
// test program provides, tests/support/TestMain.cpp) and lets it end with the
// test:
//
//   auto dialogs = std::make_shared<qxtest::TFakeDialogService>();
//   TVRLRootOptions options;
//   options.DialogService = dialogs;
//   options.RegisterReaders = qxtest::RegisterSimulatedCardReader;
//   TVRLRoot root(options);
//   root.Readers().Facade()->InstantiateReaders();   // the simulated reader is
//                                                     // in CardReaderInstances()
//   root.CardManager().Initialize({}, false, CardReaderCapMifare, 0);
//
// With the default RegisterReaders the root uses the program's readers: the
// Omnikey reader on PC/SC and the USLB/UniReader terminals on serial lines;
// against the private pcscd of scripts/pcscd-start (PCSCLITE_CSOCK_NAME and
// QX_VPCD_PORT in the environment) the Omnikey reader finds the virtual
// readers (tests/readers/omnikey/OKCardManagerFixture.h lends them cards). A test
// database: qxtest::TestDatabase (tests/support/TestDatabase.h) gives a fresh
// SQLite file or PostgreSQL database; point the settings at it
// (root.AppSettings().Databases()->Jet() or ->Server()), then
// root.DataModule().SetDatabase(those settings) and SetConnectGate(false).
#include "app/database/DataModule.h"
#include "app/database/GlobalSettings.h"
#include "app/shell/VRLSettings.h"
#include "cards/manager/CardManagerServices.h"
#include "library/core/QXLibraryServices.h"
#include "library/settings/QXSettingsServices.h"
#include "readers/facade/CardReaderServices.h"

#include <functional>
#include <memory>

struct TVRLRootOptions {
  // The dialog service: the program's TQXDialogService, a test's fake, or none
  // (a console program).
  std::shared_ptr<IQXDialogService> DialogService;
  // Registers the reader classes after the placeholder: by default the
  // program's readers, the USLB/UniReader terminals (RegisterUSLB) and the
  // Omnikey readers (RegisterOKReaders).
  std::function<void()> RegisterReaders;
  // The trace file with the switch "L" (empty: DefaultLogFileName()).
  QString LogFileName;
};

class TVRLRoot {
public:
  explicit TVRLRoot(const TVRLRootOptions &Options = {});
  ~TVRLRoot();
  TVRLRoot(const TVRLRoot &) = delete;
  TVRLRoot &operator=(const TVRLRoot &) = delete;

  TQXLibraryServices &Library() { return m_Library; }
  TQXSettingsServices &Settings() { return *m_Settings; }
  TVRLSettings &AppSettings() { return *m_AppSettings; }
  TCardReaderServices &Readers() { return *m_Readers; }
  TCardManagerServices &Cards() { return *m_Cards; }
  TQXCardManager &CardManager() { return m_Cards->Manager(); }
  TGlobalSettings &GlobalSettings() { return *m_GlobalSettings; }
  TDMDB &DataModule() { return *m_DataModule; }

private:
  TQXLibraryServices m_Library;
  std::unique_ptr<TQXSettingsServices> m_Settings;
  std::unique_ptr<TVRLSettings> m_AppSettings;
  std::unique_ptr<TCardReaderServices> m_Readers;
  std::unique_ptr<TCardManagerServices> m_Cards;
  TQXOwnedService<TGlobalSettings> m_GlobalSettings;
  TQXOwnedService<TDMDB> m_DataModule;
};
