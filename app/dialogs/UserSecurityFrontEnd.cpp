/*
 * Runs the login against the user security: OnLogin fills a request, a name with its password or a
 * key card's name alone is checked, and OnLoggedIn receives the request that was let in. Login
 * logs the former user out first, so a cancelled request does not return to that user. ForcedLogin
 * wraps two such logins around an administrator's task, and both share the remembered user name
 * and the forced flag.
 */
#include "app/dialogs/UserSecurityFrontEnd.h"

#include "app/database/DataModule.h"
#include "app/database/UCSTables.h"
#include "app/dialogs/UserAdministration.h"
#include "library/core/QXLogging.h"
#include "library/core/QXResourceString.h"

#include <utility>

namespace {

QX_RESOURCESTRING(SLoginRefused, "UserSecurityFrontEnd", "Benutzername oder Kennwort ist ungültig!");

} // namespace

TUserSecurityFrontEnd::TUserSecurityFrontEnd(TDMDB &database, TPasswordCost cost,
                                             const TCmdLineSwitches *switches)
    : m_Database(database), m_Switches(switches),
      m_Security(ProgramUserSecurity([&database] { return database.Data(); }, cost)) {}

bool TUserSecurityFrontEnd::StartsEmpty() {
  // Reading the flag clears it, so a forced login blanks the name on its first attempt only; a
  // command line switch blanks it on each one.
  const bool forced = std::exchange(m_Forced, false);
  return forced || (m_Switches && (m_Switches->HasSwitch(QStringLiteral("RSAC")) ||
                                   m_Switches->HasSwitch(QStringLiteral("CETDB"))));
}

bool TUserSecurityFrontEnd::Login() {
  Logout();
  TLoginRequest request;
  request.UserName = m_LastUserName;
  for (int attempt = 0; attempt < MaxLoginAttempts; ++attempt) {
    // Unless blanked here, the name from a refused attempt is offered again.
    if (StartsEmpty())
      request.UserName.clear();
    request.Password.clear();
    request.KeyCard = false;
    request.CardUserID.reset();
    request.Attempt = attempt;
    if (!OnLogin || OnLogin(request) != mrOk)
      return false;
    try {
      const bool done = request.KeyCard ? m_Security.LoginWithoutPassword(request.UserName)
                                        : m_Security.Login(request.UserName, request.Password);
      request.Password.clear();
      if (done) {
        m_LastUserName = request.UserName;
        if (OnLoggedIn)
          OnLoggedIn(request);
        return true;
      }
    } catch (const EUserSecurityError &e) {
      // An error of the user security ends the login at once; the remaining attempts are not used.
      ShowOperatorMessage(e.Message(), mtError);
      return false;
    }
    ShowOperatorMessage(SLoginRefused.Load(), mtWarning);
  }
  return false;
}

void TUserSecurityFrontEnd::Logout() {
  try {
    m_Security.Logout();
  } catch (const EUserSecurityError &e) {
    GeneralLogger()->SendError(e.Message(), QStringLiteral("TUserSecurityFrontEnd"));
  }
}

bool TUserSecurityFrontEnd::ForcedLogin(const std::function<void()> &forAdministrator) {
  m_Forced = true;
  if (Login() && IsAdministrator())
    forAdministrator();
  m_Forced = false;
  return Login();
}

void TUserSecurityFrontEnd::Administration(QWidget *parent) {
  TFUserAdministration dialog(m_Security, m_Database, parent);
  dialog.exec();
}
