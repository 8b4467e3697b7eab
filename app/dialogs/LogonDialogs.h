#pragma once

// The logon dialogs and the security settings as the controller reaches them
// when a card is inserted while one of them is the active window.
#include "app/controller/ControllerPorts.h"

#include <functional>

class QWidget;
class TFCardLogon;
class TFSecuritySettings;
class TFUserLogon;

class TLogonDialogs : public ILogonDialogs {
public:
  TLogonDialogs(TFUserLogon &userLogon, TFCardLogon &cardLogon, TFSecuritySettings &securitySettings);
  // The security settings made when first asked for.
  TLogonDialogs(TFUserLogon &userLogon, TFCardLogon &cardLogon,
                std::function<TFSecuritySettings &()> securitySettings);

  void UserLogonCardInserted() override;
  void CardLogonCardInserted() override;
  void AddKeyCardIdentity() override;

  // Which of the dialogs `widget` is (e.g. the active modal window): afUserLogon,
  // afCardLogon, afSecuritySettings; afOther for anything else.
  static TActiveForm FormOf(const QWidget *widget);

private:
  TFUserLogon &m_UserLogon;
  TFCardLogon &m_CardLogon;
  std::function<TFSecuritySettings &()> m_SecuritySettings;
};
