/*
 * Puts its own reporter for damaged registry files in place while the object lives and hands back
 * the replaced handler at the end, so nested objects must end in reverse order. It also tracks the
 * application's root, which the first root built becomes.
 */
#include "library/settings/QXSettingsServices.h"

#include "library/core/QXDamagedFiles.h"

TQXSettingsServices::TQXSettingsServices()
    : m_Notifier(QXCreate<TQXSettingsNotifier>()),
      m_PreviousDamageHandler(SetRegistryDamageHandler(ReportDamagedFile)) {}

TQXSettingsServices::~TQXSettingsServices() {
  SetRegistryDamageHandler(std::move(m_PreviousDamageHandler));
}

void TQXSettingsServices::RootCreated(TQXAbstractSettings *Root) {
  if (!m_ApplicationSettings)
    m_ApplicationSettings = Root;
}

void TQXSettingsServices::RootDestroyed(TQXAbstractSettings *Root) {
  // A later root that is already alive does not move up; the next one built does.
  if (m_ApplicationSettings == Root)
    m_ApplicationSettings = nullptr;
}

void TQXSettingsServices::SetSmartCardReaderPropertyClass(TQXSmartCardReaderPropertyClass Value) {
  m_ReaderPropertyClass = std::move(Value);
}

void TQXSettingsServices::SetSettingsEditor(TQXSettingsEditor Editor) {
  m_SettingsEditor = std::move(Editor);
}

void TQXSettingsServices::SetPropertyEditor(TQXSettingsPropertyEditor Editor) {
  m_PropertyEditor = std::move(Editor);
}
