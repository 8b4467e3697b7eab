#pragma once

// The process-wide change notifier through which the settings editor keeps
// its views current: listeners register, and broadcasts reach them in index
// order. Listeners are not owned; each unregisters before it is destroyed.
#include "library/core/QXClasses.h"

#include <QUuid>

#include <vector>

class TAbstractQXSettings;

inline const QUuid IID_IQXSettingsEditListener{QStringLiteral("{A7D3066A-4C55-45A2-A745-7DC43FCBC3AB}")};
inline const QUuid IID_IQXSettingsChangeListener{QStringLiteral("{D1DE1649-2967-45EA-AE35-A98F27027911}")};

class IQXSettingsEditListener {
public:
  virtual void EditStarted() = 0;
  virtual void EditFinished() = 0;

protected:
  virtual ~IQXSettingsEditListener() = default;
};

class IQXSettingsChangeListener : public IQXSettingsEditListener {
public:
  // A node or property list changed (e.g. entries were added or deleted).
  virtual void SettingsChanged(TAbstractQXSettings *Settings) = 0;
  virtual void ShowSettings(TAbstractQXSettings *Settings, bool Editable) = 0;
};

class TQXSettingsNotifier : public TQXObject, public IQXSettingsEditListener {
  QX_DECLARE_CLASS(TQXSettingsNotifier, TQXObject)
public:
  // Appends the listener; its index, which never changes while it is registered.
  int AddListener(IQXSettingsEditListener *Listener);
  // Empties the entry and drops empty entries from the end.
  void RemoveListener(int Index);
  int ListenerCount() const { return int(m_Listeners.size()); }
  IQXSettingsEditListener *Listeners(int Index) const;

  void NotifyEditStarted() { EditStarted(); }
  void NotifyEditFinished() { EditFinished(); }
  void NotifyChanged(TAbstractQXSettings *Settings);

  void EditStarted() override;
  void EditFinished() override;

private:
  std::vector<IQXSettingsEditListener *> m_Listeners;
};

// The notifier of the settings services (QXSettingsServices.h), or null.
TQXSettingsNotifier *SettingsNotifier();
