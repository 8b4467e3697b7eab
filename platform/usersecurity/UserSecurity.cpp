/*
 * Keeps users, their rights per application and their logins in four SQL tables, and holds the
 * state of one login in memory. Each statement passes through Exec, so a runner that has been set
 * sees them all. Updating, deleting and logging in first read the user with FindUser, joined to
 * its row for this application; AppID creates the application's own row on first need. A login
 * ends the earlier one, checks the user, writes a trace row and only then sets the login state.
 * Logout finds that row again by application, user number and login time.
 */
#include "platform/usersecurity/UserSecurity.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QVariantList>

#include <algorithm>

namespace {

// Table names cannot be bound as values, so they are quoted into the SQL text. A quote inside the
// name is doubled and the name stays one identifier.
QString Quoted(const QString &name) {
  return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// Runs one statement with positionally bound values.
QSqlQuery PlainExec(const QSqlDatabase &connection, const QString &sql, const QVariantList &values) {
  QSqlQuery query(connection);
  bool done = query.prepare(sql);
  for (const QVariant &value : values)
    query.addBindValue(value);
  // A failed prepare skips exec, so the error text raised below is still that of the prepare.
  done = done && query.exec();
  if (!done)
    throw EUserSecurityError(
        QCoreApplication::translate("UserSecurity",
                                    "Die Benutzerdaten konnten nicht gelesen oder gespeichert werden.") +
        QLatin1Char('\n') + query.lastError().text());
  return query;
}

const QDate DateZero(1899, 12, 30);
constexpr double MsecsPerDay = 86400000.0;

// Today as a date number: days since 30.12.1899.
double Today() {
  return double(DateZero.daysTo(QDate::currentDate()));
}

// Now as a date number with the time of day as its fraction.
double Now() {
  // Noon on 31.12.1899 gives 1.5: one day since the zero date plus 43200000 / 86400000.
  const QDateTime now = QDateTime::currentDateTime();
  return double(DateZero.daysTo(now.date())) + now.time().msecsSinceStartOfDay() / MsecsPerDay;
}

QString Flag(bool value) {
  return value ? QStringLiteral("T") : QStringLiteral("F");
}

QString LastAdministrator() {
  return QCoreApplication::translate("UserSecurity",
                                     "Es muss mindestens ein Administrator bestehen bleiben.");
}

EUserSecurityError NoSuchUser(const QString &userName) {
  return EUserSecurityError(
      QCoreApplication::translate("UserSecurity", "Der Benutzer %1 existiert nicht.").arg(userName));
}

} // namespace

TUserSecurity::TUserSecurity(QSqlDatabase connection, QString appKey, TUserSecurityTables tables,
                             TPasswordCost cost)
    : m_connection(std::move(connection)), m_appKey(std::move(appKey)), m_tables(std::move(tables)),
      m_cost(cost) {}

// A runner takes over completely: PlainExec is then not used, and raising on a refused statement
// is the runner's duty.
QSqlQuery TUserSecurity::Exec(const QString &sql, const QVariantList &values) const {
  return m_runner ? m_runner(sql, values) : PlainExec(m_connection, sql, values);
}

TUserSecurity::TUserRow TUserSecurity::FindUser(const QString &userName) const {
  // The values are bound by position, so the application key of the inner select comes before the
  // user name.
  QSqlQuery query =
      Exec(QStringLiteral("SELECT u.\"USER_ID\", u.\"USER_PWD\", i.\"USER_ACTIVE\", i.\"USER_IS_ADMIN\" "
                          "FROM %1 u LEFT JOIN %2 i ON i.\"USER_ID\" = u.\"USER_ID\" AND i.\"APP_ID\" = "
                          "(SELECT \"APP_ID\" FROM %3 WHERE \"APP_KEY\" = ?) WHERE u.\"USER_NAME\" = ?")
               .arg(Quoted(m_tables.Users), Quoted(m_tables.UserInfo), Quoted(m_tables.AppInfo)),
           {m_appKey, userName});
  // An unknown user leaves with the defaults: not found, inactive and an empty hash, which
  // VerifyPassword refuses.
  TUserRow row;
  if (!query.next())
    return row;
  row.Found = true;
  row.UserID = query.value(0).toDouble();
  row.PasswordHash = query.value(1).toString();
  // The left join keeps a user without a row for this application. Both flags are null then, which
  // reads as active but not as administrator; hence one test is against F and the other for T.
  row.Active = query.value(2).toString() != QLatin1String("F");
  row.Administrator = query.value(3).toString() == QLatin1String("T");
  return row;
}

// Looks the application's number up and, when the key is not stored yet, inserts it and reads it
// back. So a login or an update can also write to the application table.
double TUserSecurity::AppID() {
  const QString select =
      QStringLiteral("SELECT \"APP_ID\" FROM %1 WHERE \"APP_KEY\" = ?").arg(Quoted(m_tables.AppInfo));
  if (QSqlQuery query = Exec(select, {m_appKey}); query.next())
    return query.value(0).toDouble();
  // The aggregate yields one row even from an empty table: MAX is null there, COALESCE turns it
  // into 0 and the first number is 1. The cast gives the parameter a type, which a bare marker in
  // a select list lacks; the key has to fit 20 characters.
  Exec(QStringLiteral("INSERT INTO %1 (\"APP_ID\", \"APP_KEY\") "
                      "SELECT COALESCE(MAX(\"APP_ID\"), 0) + 1, CAST(? AS VARCHAR(20)) FROM %1")
           .arg(Quoted(m_tables.AppInfo)),
       {m_appKey});
  QSqlQuery query = Exec(select, {m_appKey});
  query.next();
  return query.value(0).toDouble();
}

bool TUserSecurity::UserExists(const QString &userName) const {
  return FindUser(userName).Found;
}

void TUserSecurity::AddUser(const QString &userName, const QString &realName, const QString &password,
                            bool administrator) {
  if (UserExists(userName))
    throw EUserSecurityError(
        QCoreApplication::translate("UserSecurity", "Der Benutzer %1 existiert bereits.").arg(userName));
  const double appID = AppID();
  // One above the highest number in use: 1, 2 and 5 give 6, an empty table gives 1. Gaps are not
  // filled.
  QSqlQuery next =
      Exec(QStringLiteral("SELECT COALESCE(MAX(\"USER_ID\"), 0) + 1 FROM %1").arg(Quoted(m_tables.Users)));
  next.next();
  const double userID = next.value(0).toDouble();
  // The password is hashed while the values are gathered, so a failure there raises before the
  // user's row is written.
  Exec(QStringLiteral("INSERT INTO %1 (\"USER_NAME\", \"REAL_NAME\", \"USER_PWD\", \"USER_ID\", "
                      "\"LAST_PWD_CHANGE\", \"AUDIT_MODE\", \"GUID\") VALUES (?, ?, ?, ?, ?, '0', '')")
           .arg(Quoted(m_tables.Users)),
       {userName, realName, HashPassword(password, m_cost), userID, Today()});
  Exec(QStringLiteral("INSERT INTO %1 (\"APP_ID\", \"USER_ID\", \"USER_ACTIVE\", \"USER_IS_ADMIN\") "
                      "VALUES (?, ?, 'T', ?)")
           .arg(Quoted(m_tables.UserInfo)),
       {appID, userID, Flag(administrator)});
}

std::vector<TSecurityUser> TUserSecurity::Users() const {
  QSqlQuery query =
      Exec(QStringLiteral("SELECT u.\"USER_NAME\", u.\"REAL_NAME\", i.\"USER_IS_ADMIN\" "
                          "FROM %1 u LEFT JOIN %2 i ON i.\"USER_ID\" = u.\"USER_ID\" AND i.\"APP_ID\" = "
                          "(SELECT \"APP_ID\" FROM %3 WHERE \"APP_KEY\" = ?) ORDER BY u.\"USER_NAME\"")
               .arg(Quoted(m_tables.Users), Quoted(m_tables.UserInfo), Quoted(m_tables.AppInfo)),
           {m_appKey});
  std::vector<TSecurityUser> users;
  while (query.next())
    users.push_back({query.value(0).toString(), query.value(1).toString(),
                     query.value(2).toString() == QLatin1String("T")});
  return users;
}

// Counts with the same reading of a null USER_ACTIVE as FindUser. With A and B active
// administrators and C an inactive one, the answer for A is 1; once B is gone it is 0 and A has to
// stay. The join leaves out rows whose user no longer exists.
int TUserSecurity::OtherAdministrators(double userID) const {
  QSqlQuery query =
      Exec(QStringLiteral("SELECT COUNT(*) FROM %1 i JOIN %2 u ON u.\"USER_ID\" = i.\"USER_ID\" "
                          "WHERE i.\"APP_ID\" = (SELECT \"APP_ID\" FROM %3 WHERE \"APP_KEY\" = ?) "
                          "AND i.\"USER_IS_ADMIN\" = 'T' AND COALESCE(i.\"USER_ACTIVE\", 'T') <> 'F' "
                          "AND i.\"USER_ID\" <> ?")
               .arg(Quoted(m_tables.UserInfo), Quoted(m_tables.Users), Quoted(m_tables.AppInfo)),
           {m_appKey, userID});
  query.next();
  return query.value(0).toInt();
}

void TUserSecurity::UpdateUser(const QString &userName, const QString &realName, bool administrator) {
  const TUserRow user = FindUser(userName);
  if (!user.Found)
    throw NoSuchUser(userName);
  // Tested before the first write, so a refusal leaves the real name unchanged too. Only taking
  // the flag away needs the test.
  if (user.Administrator && !administrator && OtherAdministrators(user.UserID) == 0)
    throw EUserSecurityError(LastAdministrator());
  Exec(QStringLiteral("UPDATE %1 SET \"REAL_NAME\" = ? WHERE \"USER_NAME\" = ?").arg(Quoted(m_tables.Users)),
       {realName, userName});
  const double appID = AppID();
  QSqlQuery update = Exec(QStringLiteral("UPDATE %1 SET \"USER_IS_ADMIN\" = ? WHERE \"APP_ID\" = ? AND "
                                         "\"USER_ID\" = ?")
                              .arg(Quoted(m_tables.UserInfo)),
                          {Flag(administrator), appID, user.UserID});
  // No row changed means that the user has none for this application yet, so one is added as
  // active, matching how FindUser reads the missing row.
  if (update.numRowsAffected() < 1)
    Exec(QStringLiteral("INSERT INTO %1 (\"APP_ID\", \"USER_ID\", \"USER_ACTIVE\", \"USER_IS_ADMIN\") "
                        "VALUES (?, ?, 'T', ?)")
             .arg(Quoted(m_tables.UserInfo)),
         {appID, user.UserID, Flag(administrator)});
  // The login state holds a copy of the flag, so a change to the logged-in user has to be carried
  // over here; otherwise IsAdministrator would keep the old answer until the next login.
  if (userName == m_currentUser)
    m_administrator = administrator && user.Active;
}

void TUserSecurity::DeleteUser(const QString &userName) {
  const TUserRow user = FindUser(userName);
  if (!user.Found)
    throw NoSuchUser(userName);
  if (user.Administrator && OtherAdministrators(user.UserID) == 0)
    throw EUserSecurityError(LastAdministrator());
  // The dependent rows go first. If the second statement fails, the user is still found and the
  // deletion can be repeated.
  Exec(QStringLiteral("DELETE FROM %1 WHERE \"USER_ID\" = ?").arg(Quoted(m_tables.UserInfo)), {user.UserID});
  Exec(QStringLiteral("DELETE FROM %1 WHERE \"USER_NAME\" = ?").arg(Quoted(m_tables.Users)), {userName});
}

void TUserSecurity::SetPassword(const QString &userName, const QString &password) {
  QSqlQuery query = Exec(QStringLiteral("UPDATE %1 SET \"USER_PWD\" = ?, \"LAST_PWD_CHANGE\" = ? "
                                        "WHERE \"USER_NAME\" = ?")
                             .arg(Quoted(m_tables.Users)),
                         {HashPassword(password, m_cost), Today(), userName});
  // The number of changed rows serves as the test for existence, without a query beforehand.
  if (query.numRowsAffected() < 1)
    throw NoSuchUser(userName);
}

// Common end of both logins; the caller has logged out already and, where needed, checked the
// password. The login fields are set after the insert, so a refused trace row raises with nobody
// logged in.
bool TUserSecurity::Enter(const TUserRow &user, const QString &userName) {
  if (!user.Found || !user.Active)
    return false;
  const double appID = AppID();
  // The trace's key needs a time of its own for each login of the user.
  QSqlQuery last = Exec(QStringLiteral("SELECT MAX(\"LOGIN_DATE_TIME\") FROM %1 WHERE \"APP_ID\" = ? AND "
                                       "\"USER_ID\" = ?")
                            .arg(Quoted(m_tables.LoginTrace)),
                        {appID, user.UserID});
  double loginTime = Now();
  // Takes the clock unless the user's last login is as late or later, as after two logins within
  // one millisecond or a clock set back; then it is one millisecond after that login. This keeps
  // the login times at least about a millisecond apart, which Logout relies on.
  if (last.next() && !last.value(0).isNull())
    loginTime = std::max(loginTime, last.value(0).toDouble() + 1 / MsecsPerDay);
  Exec(QStringLiteral("INSERT INTO %1 (\"APP_ID\", \"USER_ID\", \"LOGIN_DATE_TIME\", \"COMPUTER_NAME\") "
                      "VALUES (?, ?, ?, ?)")
           .arg(Quoted(m_tables.LoginTrace)),
       {appID, user.UserID, loginTime, QSysInfo::machineHostName().left(30)});
  m_currentUser = userName;
  m_administrator = user.Administrator;
  m_userID = user.UserID;
  m_loginTime = loginTime;
  return true;
}

bool TUserSecurity::Login(const QString &userName, const QString &password) {
  Logout();
  const TUserRow user = FindUser(userName);
  // The password is checked first, so Enter and its trace row are reached only with a matching
  // one.
  return VerifyPassword(user.PasswordHash, password) && Enter(user, userName);
}

bool TUserSecurity::LoginWithoutPassword(const QString &userName) {
  Logout();
  return Enter(FindUser(userName), userName);
}

void TUserSecurity::Logout() {
  // Without a login there is no trace row to close, so calling this twice, or before the first
  // login, writes nothing.
  if (m_currentUser.isEmpty())
    return;
  // Cleared before the statement, so an error raised by it cannot leave the user logged in. The
  // user number and login time stay, since the update below needs them.
  m_currentUser.clear();
  m_administrator = false;
  // The time comes back from the database as near as its floating point allows.
  const double halfMsec = 0.5 / MsecsPerDay;
  // Searches a window of half a millisecond to each side instead of comparing for equality. As
  // Enter spaces the logins of a user by about a millisecond, the window holds this login's row
  // and no neighbour.
  Exec(QStringLiteral("UPDATE %1 SET \"LOGOUT_DATE_TIME\" = ? WHERE \"APP_ID\" = ? AND \"USER_ID\" = ? AND "
                      "\"LOGIN_DATE_TIME\" > ? AND \"LOGIN_DATE_TIME\" < ?")
           .arg(Quoted(m_tables.LoginTrace)),
       {Now(), AppID(), m_userID, m_loginTime - halfMsec, m_loginTime + halfMsec});
}
