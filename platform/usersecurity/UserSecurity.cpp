#include "platform/usersecurity/UserSecurity.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

namespace {

QString Quoted(const QString &name) {
  return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// Runs one statement with positionally bound values.
QSqlQuery PlainExec(const QSqlDatabase &connection, const QString &sql, const QVariantList &values) {
  QSqlQuery query(connection);
  bool done = query.prepare(sql);
  for (const QVariant &value : values)
    query.addBindValue(value);
  done = done && query.exec();
  if (!done)
    throw EUserSecurityError(
        QStringLiteral("Die Benutzerdaten konnten nicht gelesen oder gespeichert werden.\n") +
        query.lastError().text());
  return query;
}

// Today as a date number: days since 30.12.1899.
double Today() {
  return double(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
}

} // namespace

TUserSecurity::TUserSecurity(QSqlDatabase connection, QString appKey, TUserSecurityTables tables,
                             TPasswordCost cost)
    : m_connection(std::move(connection)), m_appKey(std::move(appKey)), m_tables(std::move(tables)),
      m_cost(cost) {}

QSqlQuery TUserSecurity::Exec(const QString &sql, const QVariantList &values) const {
  return m_runner ? m_runner(sql, values) : PlainExec(m_connection, sql, values);
}

TUserSecurity::TUserRow TUserSecurity::FindUser(const QString &userName) const {
  QSqlQuery query =
      Exec(QStringLiteral("SELECT u.\"USER_ID\", u.\"USER_PWD\", i.\"USER_ACTIVE\", i.\"USER_IS_ADMIN\" "
                          "FROM %1 u LEFT JOIN %2 i ON i.\"USER_ID\" = u.\"USER_ID\" AND i.\"APP_ID\" = "
                          "(SELECT \"APP_ID\" FROM %3 WHERE \"APP_KEY\" = ?) WHERE u.\"USER_NAME\" = ?")
               .arg(Quoted(m_tables.Users), Quoted(m_tables.UserInfo), Quoted(m_tables.AppInfo)),
           {m_appKey, userName});
  TUserRow row;
  if (!query.next())
    return row;
  row.Found = true;
  row.UserID = query.value(0).toDouble();
  row.PasswordHash = query.value(1).toString();
  row.Active = query.value(2).toString() != QLatin1String("F");
  row.Administrator = query.value(3).toString() == QLatin1String("T");
  return row;
}

double TUserSecurity::AppID() {
  const QString select =
      QStringLiteral("SELECT \"APP_ID\" FROM %1 WHERE \"APP_KEY\" = ?").arg(Quoted(m_tables.AppInfo));
  if (QSqlQuery query = Exec(select, {m_appKey}); query.next())
    return query.value(0).toDouble();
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
    throw EUserSecurityError(QStringLiteral("Der Benutzer %1 existiert bereits.").arg(userName));
  const double appID = AppID();
  QSqlQuery next =
      Exec(QStringLiteral("SELECT COALESCE(MAX(\"USER_ID\"), 0) + 1 FROM %1").arg(Quoted(m_tables.Users)));
  next.next();
  const double userID = next.value(0).toDouble();
  Exec(QStringLiteral("INSERT INTO %1 (\"USER_NAME\", \"REAL_NAME\", \"USER_PWD\", \"USER_ID\", "
                      "\"LAST_PWD_CHANGE\", \"AUDIT_MODE\", \"GUID\") VALUES (?, ?, ?, ?, ?, '0', '')")
           .arg(Quoted(m_tables.Users)),
       {userName, realName, HashPassword(password, m_cost), userID, Today()});
  Exec(QStringLiteral("INSERT INTO %1 (\"APP_ID\", \"USER_ID\", \"USER_ACTIVE\", \"USER_IS_ADMIN\") "
                      "VALUES (?, ?, 'T', ?)")
           .arg(Quoted(m_tables.UserInfo)),
       {appID, userID, administrator ? QStringLiteral("T") : QStringLiteral("F")});
}

void TUserSecurity::SetPassword(const QString &userName, const QString &password) {
  QSqlQuery query = Exec(QStringLiteral("UPDATE %1 SET \"USER_PWD\" = ?, \"LAST_PWD_CHANGE\" = ? "
                                        "WHERE \"USER_NAME\" = ?")
                             .arg(Quoted(m_tables.Users)),
                         {HashPassword(password, m_cost), Today(), userName});
  if (query.numRowsAffected() < 1)
    throw EUserSecurityError(QStringLiteral("Der Benutzer %1 existiert nicht.").arg(userName));
}

bool TUserSecurity::Enter(const TUserRow &user, const QString &userName) {
  if (!user.Found || !user.Active)
    return false;
  m_currentUser = userName;
  m_administrator = user.Administrator;
  return true;
}

bool TUserSecurity::Login(const QString &userName, const QString &password) {
  Logout();
  const TUserRow user = FindUser(userName);
  return VerifyPassword(user.PasswordHash, password) && Enter(user, userName);
}

bool TUserSecurity::LoginWithoutPassword(const QString &userName) {
  Logout();
  return Enter(FindUser(userName), userName);
}

void TUserSecurity::Logout() {
  m_currentUser.clear();
  m_administrator = false;
}
