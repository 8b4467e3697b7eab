#pragma once

// Users of the program and their login, kept in the security tables of the data
// database: UCS_USERS (name, real name, password hash, number), UCS_USERINFO
// (per application: active, administrator), UCS_APP_INFO (the applications by
// key) and UCS_LOGIN_TRACE (each login with its time of login and logout). The
// tables themselves are created by the caller.
//
// Writes go to several tables and open no transaction of their own: a caller
// that needs all or nothing runs them inside its transaction.
#include "platform/usersecurity/PasswordHash.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantList>

#include <functional>
#include <vector>

// The names of the security tables in the database.
struct TUserSecurityTables {
  QString Users = QStringLiteral("UCS_USERS");
  QString UserInfo = QStringLiteral("UCS_USERINFO");
  QString AppInfo = QStringLiteral("UCS_APP_INFO");
  QString LoginTrace = QStringLiteral("UCS_LOGIN_TRACE");
};

// A user as the administration shows it; the password is never read.
struct TSecurityUser {
  QString UserName;
  QString RealName;
  bool Administrator = false;

  friend bool operator==(const TSecurityUser &, const TSecurityUser &) = default;
};

// Runs one statement with positionally bound values and answers the executed
// query; raises EUserSecurityError when the database refuses it.
using TUserSecurityRunner = std::function<QSqlQuery(const QString &sql, const QVariantList &values)>;

class TUserSecurity {
public:
  // `appKey` names the application whose users these are (e.g. "Vorlan").
  TUserSecurity(QSqlDatabase connection, QString appKey, TUserSecurityTables tables = {},
                TPasswordCost cost = TPasswordCost::Interactive());

  // Replaces the plain run of each statement on the connection, e.g. by one
  // that reconnects after a lost connection.
  void SetRunner(TUserSecurityRunner runner) { m_runner = std::move(runner); }

  bool UserExists(const QString &userName) const;
  // Adds an active user with the next free number, the password as its hash
  // and today as the date of the last password change. Raises
  // EUserSecurityError when the name is taken or the database refuses.
  void AddUser(const QString &userName, const QString &realName, const QString &password, bool administrator);
  // Raises EUserSecurityError for an unknown user.
  void SetPassword(const QString &userName, const QString &password);
  // Every user, ordered by name, with the administrator flag of this application.
  std::vector<TSecurityUser> Users() const;
  // Changes the real name and the administrator flag. Raises EUserSecurityError
  // for an unknown user, and when the application's last administrator would
  // lose the flag.
  void UpdateUser(const QString &userName, const QString &realName, bool administrator);
  // Removes the user with its rows of every application. Raises
  // EUserSecurityError for an unknown user and for the application's last
  // administrator.
  void DeleteUser(const QString &userName);

  // Logs the user in when the password matches and records the login; false
  // (nobody logged in, nothing recorded) for an unknown or inactive user or a
  // wrong password. Logs out first.
  bool Login(const QString &userName, const QString &password);
  // Logs an active user in without a password, for a logon by a registered
  // key card; false for an unknown or inactive user.
  bool LoginWithoutPassword(const QString &userName);
  // Records the time of logout of the current login. Nobody is logged in
  // afterwards, also when the database refuses the record (which raises).
  void Logout();

  bool LoggedIn() const { return !m_currentUser.isEmpty(); }
  // Empty while nobody is logged in.
  const QString &CurrentUser() const { return m_currentUser; }
  // Whether the logged-in user administers this application.
  bool IsAdministrator() const { return m_administrator; }

private:
  struct TUserRow {
    bool Found = false;
    double UserID = 0;
    QString PasswordHash;
    bool Active = false;
    bool Administrator = false;
  };
  QSqlQuery Exec(const QString &sql, const QVariantList &values = {}) const;
  TUserRow FindUser(const QString &userName) const;
  double AppID();
  // Active administrators of this application other than the user.
  int OtherAdministrators(double userID) const;
  bool Enter(const TUserRow &user, const QString &userName);

  QSqlDatabase m_connection;
  TUserSecurityRunner m_runner;
  QString m_appKey;
  TUserSecurityTables m_tables;
  TPasswordCost m_cost;
  QString m_currentUser;
  bool m_administrator = false;
  // The key of the current login's trace row.
  double m_userID = 0;
  double m_loginTime = 0;
};
