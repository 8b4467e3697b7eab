#pragma once

// The program's user security as the main window uses it: the login request
// with its attempts, logout, the administrator test, the forced login of the
// administration commands (Ctrl+R, Ctrl+S) and the administration dialog.
// Passwords are checked against their hashes only; none is ever read back.
#include "library/core/QXCmdLine.h"
#include "library/core/QXDialogService.h"
#include "platform/usersecurity/UserSecurity.h"

#include <functional>
#include <optional>

class QWidget;
class TDMDB;

// What the login dialog answers.
struct TLoginRequest {
  QString UserName;
  QString Password;
  // The user was named by a registered key card: logged in without a password.
  bool KeyCard = false;
  // A card answered the request: the Users row of the key card, 0 for an
  // administration card. It becomes the controller's user once the user
  // security has let the login in.
  std::optional<int> CardUserID;
  // 0 for the first request of a login, then 1, 2.
  int Attempt = 0;
};

class TUserSecurityFrontEnd {
public:
  static constexpr int MaxLoginAttempts = 3;

  // The users in the data database of `database`; `switches` (the program's
  // by default) tell whether "RSAC" or "CETDB" was given.
  explicit TUserSecurityFrontEnd(TDMDB &database, TPasswordCost cost = TPasswordCost::Interactive(),
                                 const TCmdLineSwitches *switches = CmdLineSwitches());

  // The login request (TFUserLogon): fills the request from the user name it
  // is given; mrOk to log in with it.
  std::function<TModalResult(TLoginRequest &request)> OnLogin;
  // After a login succeeded, with the request that was let in.
  std::function<void(const TLoginRequest &request)> OnLoggedIn;

  // Logs the current user out, then asks for a login until one succeeds, at
  // most MaxLoginAttempts times; each refused one is told to the operator.
  // False when the request is cancelled or every attempt was refused. The
  // request starts with the last user's name, or with none when forced or with
  // the switch "RSAC" or "CETDB".
  bool Login();
  // A failure to record the logout is logged only.
  void Logout();
  bool LoggedIn() const { return m_Security.LoggedIn(); }
  QString CurrentUser() const { return m_Security.CurrentUser(); }
  bool IsAdministrator() const { return m_Security.IsAdministrator(); }

  // The administration commands: a login that starts without a user name;
  // when it gives an administrator, runs `forAdministrator`. Afterwards, also
  // when that login failed, a normal login runs again; its result is answered.
  bool ForcedLogin(const std::function<void()> &forAdministrator);

  // The administration dialog: users, passwords, administrators.
  void Administration(QWidget *parent = nullptr);

  TUserSecurity &Security() { return m_Security; }

private:
  // Whether the next request starts without a user name (clears the forced flag).
  bool StartsEmpty();

  TDMDB &m_Database;
  const TCmdLineSwitches *m_Switches;
  TUserSecurity m_Security;
  QString m_LastUserName;
  bool m_Forced = false;
};
