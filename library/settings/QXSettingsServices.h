#pragma once

// The settings framework's services, installed while the TQXSettingsServices
// object lives (QXService.h):
//
//   SettingsNotifier()        the change notifier
//   ApplicationSettings()     the first root (TQXAbstractSettings) built while
//                             the services live, until that root is freed;
//                             the root's owner builds and frees it
//   the reader choice         the class of the card-reader property that the
//                             current-user destinations create (the card
//                             manager's unit provides it, QXSPSmartCardReader.h)
//   the editors               the settings editor and the single-property
//                             editor that Edit opens (the editor's unit
//                             provides them)
//
// While they live, a registry file found damaged is reported to the operator
// (ReportDamagedFile).
//
// The framework's own registration (the switch "SDB") is RegisterQXSettings,
// which whoever composes the program calls. They nest like the library's
// services (QXLibraryServices.h).
#include "library/core/QXService.h"
#include "library/settings/QXSettingsNotifier.h"
#include "library/settings/QXSettingsProperties.h"
#include "platform/registry/RegistryRootFile.h"

#include <memory>

class TQXSettingsServices {
public:
  TQXSettingsServices();
  ~TQXSettingsServices();
  TQXSettingsServices(const TQXSettingsServices &) = delete;
  TQXSettingsServices &operator=(const TQXSettingsServices &) = delete;

  TQXSettingsNotifier &Notifier() { return *m_Notifier; }

  TQXAbstractSettings *ApplicationSettings() const { return m_ApplicationSettings; }
  // A root registers itself when it is built and the scope has none, and
  // leaves when it is freed.
  void RootCreated(TQXAbstractSettings *Root);
  void RootDestroyed(TQXAbstractSettings *Root);

  const TQXSmartCardReaderPropertyClass &SmartCardReaderPropertyClass() const {
    return m_ReaderPropertyClass;
  }
  void SetSmartCardReaderPropertyClass(TQXSmartCardReaderPropertyClass Value);
  const TQXSettingsEditor &SettingsEditor() const { return m_SettingsEditor; }
  void SetSettingsEditor(TQXSettingsEditor Editor);
  const TQXSettingsPropertyEditor &PropertyEditor() const { return m_PropertyEditor; }
  void SetPropertyEditor(TQXSettingsPropertyEditor Editor);

private:
  std::unique_ptr<TQXSettingsNotifier> m_Notifier;
  TQXAbstractSettings *m_ApplicationSettings = nullptr;
  TQXSmartCardReaderPropertyClass m_ReaderPropertyClass;
  TQXSettingsEditor m_SettingsEditor;
  TQXSettingsPropertyEditor m_PropertyEditor;
  RegistryDamageHandler m_PreviousDamageHandler;
  TQXInstalledService<TQXSettingsServices> m_Installed{*this};
};
