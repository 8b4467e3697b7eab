#pragma once

// Scopes of the settings operations: the method trace, and switches of a
// state flag, of the root's error notification and of its silent options
// that are undone on every exit.
#include "library/settings/QXSettings.h"

#include <QScopeGuard>

class TQXSettingsTrace {
public:
  TQXSettingsTrace(const TQXBase &object, const char *method) : m_Active(LogKitActive()) {
    if (!m_Active)
      return;
    m_Log = object.GetDebugLog();
    m_Method = QString::fromLatin1(method);
    m_Log.EnterMethod(m_Method);
  }
  ~TQXSettingsTrace() {
    if (m_Active)
      m_Log.ExitMethod(m_Method);
  }
  TQXSettingsTrace(const TQXSettingsTrace &) = delete;
  TQXSettingsTrace &operator=(const TQXSettingsTrace &) = delete;

private:
  bool m_Active;
  TQXDebugLog m_Log;
  QString m_Method;
};

// Sets the flag until the returned guard ends.
[[nodiscard]] inline auto QXStateFlagScope(TQXSettingsState &state, TQXSettingsStateFlag flag) {
  state.Include(flag);
  return qScopeGuard([&state, flag] { state.Exclude(flag); });
}

// Switches the error notification of a node or property until the returned guard ends.
template <class T> [[nodiscard]] auto QXNotificationScope(T &object, TQXErrorNotification notification) {
  const TQXErrorNotification saved = object.ErrorNotification();
  object.SetErrorNotification(notification);
  return qScopeGuard([&object, saved] { object.SetErrorNotification(saved); });
}

// Sets one of the root's silent options until the returned guard ends.
[[nodiscard]] inline auto QXSilentScope(TAbstractQXSettings &node, TQXSettingsErrorOption option) {
  const TQXSettingsErrorOptions saved = node.ErrorOptions();
  node.SetErrorOptions(TQXSettingsErrorOptions(saved | ErrorOptionBit(option)));
  return qScopeGuard([&node, saved] { node.SetErrorOptions(saved); });
}
