/*
 * Keeps registered listeners in numbered slots and broadcasts edit starts, edit ends and changes
 * to them in slot order. Removal empties a slot instead of closing the gap, so the other indices
 * stay valid; broadcasts therefore skip empty slots.
 */
#include "library/settings/QXSettingsNotifier.h"

#include "library/settings/QXSettingsServices.h"

#include <memory>

int TQXSettingsNotifier::AddListener(IQXSettingsEditListener *Listener) {
  m_Listeners.push_back(Listener);
  return ListenerCount() - 1;
}

void TQXSettingsNotifier::RemoveListener(int Index) {
  if (Index < 0 || Index >= ListenerCount())
    QXRaiseListIndexError(Index);
  // Of three listeners, removing index 1 leaves an empty slot; removing index 2 then shrinks the
  // vector to one.
  m_Listeners[size_t(Index)] = nullptr;
  while (!m_Listeners.empty() && !m_Listeners.back())
    m_Listeners.pop_back();
}

IQXSettingsEditListener *TQXSettingsNotifier::Listeners(int Index) const {
  if (Index < 0 || Index >= ListenerCount())
    QXRaiseListIndexError(Index);
  return m_Listeners[size_t(Index)];
}

// Listeners may register or unregister while a broadcast runs: indices are used.
void TQXSettingsNotifier::EditStarted() {
  for (int i = 0; i < ListenerCount(); ++i)
    if (IQXSettingsEditListener *listener = m_Listeners[size_t(i)])
      listener->EditStarted();
}

void TQXSettingsNotifier::EditFinished() {
  for (int i = 0; i < ListenerCount(); ++i)
    if (IQXSettingsEditListener *listener = m_Listeners[size_t(i)])
      listener->EditFinished();
}

// The cast yields null for empty slots and for plain edit listeners, so both are passed over.
void TQXSettingsNotifier::NotifyChanged(TAbstractQXSettings *Settings) {
  for (int i = 0; i < ListenerCount(); ++i)
    if (auto *listener = dynamic_cast<IQXSettingsChangeListener *>(m_Listeners[size_t(i)]))
      listener->SettingsChanged(Settings);
}

TQXSettingsNotifier *SettingsNotifier() {
  TQXSettingsServices *services = QXService<TQXSettingsServices>();
  return services ? &services->Notifier() : nullptr;
}
