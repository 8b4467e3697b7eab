/*
 * Passes card events from the controller on to the dialog concerned and tells which of the dialogs
 * a widget is. The two logon dialogs are held by reference and must outlive this object; the
 * security settings come from a function that is called at each use.
 */
#include "app/dialogs/LogonDialogs.h"

#include "app/dialogs/CardLogon.h"
#include "app/dialogs/SecuritySettings.h"
#include "app/dialogs/UserLogon.h"

#include <utility>

// Wraps the existing dialog in a function, so that both constructors share one path.
TLogonDialogs::TLogonDialogs(TFUserLogon &userLogon, TFCardLogon &cardLogon,
                             TFSecuritySettings &securitySettings)
    : TLogonDialogs(userLogon, cardLogon,
                    [&securitySettings]() -> TFSecuritySettings & { return securitySettings; }) {}

TLogonDialogs::TLogonDialogs(TFUserLogon &userLogon, TFCardLogon &cardLogon,
                             std::function<TFSecuritySettings &()> securitySettings)
    : m_UserLogon(userLogon), m_CardLogon(cardLogon), m_SecuritySettings(std::move(securitySettings)) {}

void TLogonDialogs::UserLogonCardInserted() {
  m_UserLogon.CardInserted();
}

void TLogonDialogs::CardLogonCardInserted() {
  m_CardLogon.CardInserted();
}

void TLogonDialogs::AddKeyCardIdentity() {
  m_SecuritySettings().AddKeyCardIdentity();
}

// A null widget fails every cast and gives afOther.
TActiveForm TLogonDialogs::FormOf(const QWidget *widget) {
  if (qobject_cast<const TFUserLogon *>(widget))
    return TActiveForm::afUserLogon;
  if (qobject_cast<const TFCardLogon *>(widget))
    return TActiveForm::afCardLogon;
  if (qobject_cast<const TFSecuritySettings *>(widget))
    return TActiveForm::afSecuritySettings;
  return TActiveForm::afOther;
}
