/*
 * Exercises user administration on a test database: accounts, rights for each application, logins
 * and their trace. The fixture creates the four tables and hands out TUserSecurity objects bound
 * to an application key; the tests work through these and check the stored rows with direct SQL.
 * Users are shared by all applications in the database, while the administrator right belongs to
 * one application. The login state belongs to the object, so tests about a session keep one object
 * throughout.
 */
#include "platform/usersecurity/UserSecurity.h"
#include "tests/support/TestDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>

namespace {

class UserSecurityOn : public qxtest::DatabaseTest {
protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    // A skip or fatal failure in the base SetUp leaves only that function, so it has to be asked
    // for here; otherwise the tables would be created without a usable connection.
    if (IsSkipped() || HasFatalFailure())
      return; // no database
    // The quoted names keep their upper case, so the queries below must quote them the same way.
    // Points in time are stored as DOUBLE PRECISION. The login time is part of the trace key, so
    // two logins of one user to one application must not carry the same time.
    for (const char *sql :
         {"CREATE TABLE \"UCS_USERS\" (\"USER_NAME\" VARCHAR(30) NOT NULL PRIMARY KEY, "
          "\"REAL_NAME\" VARCHAR(40), \"USER_PWD\" VARCHAR(128), \"USER_ID\" DOUBLE PRECISION, "
          "\"LAST_PWD_CHANGE\" DOUBLE PRECISION, \"AUDIT_MODE\" VARCHAR(1), \"GUID\" VARCHAR(38))",
          "CREATE TABLE \"UCS_USERINFO\" (\"APP_ID\" DOUBLE PRECISION NOT NULL, \"USER_ID\" DOUBLE "
          "PRECISION NOT NULL, \"USER_ACTIVE\" VARCHAR(1), \"USER_IS_ADMIN\" VARCHAR(1), "
          "PRIMARY KEY (\"APP_ID\", \"USER_ID\"))",
          "CREATE TABLE \"UCS_APP_INFO\" (\"APP_ID\" DOUBLE PRECISION NOT NULL PRIMARY KEY, "
          "\"APP_KEY\" VARCHAR(20) NOT NULL)",
          "CREATE TABLE \"UCS_LOGIN_TRACE\" (\"APP_ID\" DOUBLE PRECISION NOT NULL, \"USER_ID\" DOUBLE "
          "PRECISION NOT NULL, \"LOGIN_DATE_TIME\" DOUBLE PRECISION NOT NULL, \"LOGOUT_DATE_TIME\" DOUBLE "
          "PRECISION, \"COMPUTER_NAME\" VARCHAR(30), PRIMARY KEY (\"APP_ID\", \"USER_ID\", "
          "\"LOGIN_DATE_TIME\"))"}) {
      Execute(QString::fromLatin1(sql));
    }
  }
  // ASSERT needs a void function and leaves only this one; a caller goes on after a failed
  // statement, though the test is marked as failed.
  void Execute(const QString &sql) {
    QSqlQuery query(Db());
    ASSERT_TRUE(query.exec(sql)) << query.lastError().text().toStdString();
  }
  // Each call gives a new object with no login of its own, working on the same tables. A different
  // key stands for a different application.
  TUserSecurity Security(const QString &appKey = QStringLiteral("Vorlan")) {
    return TUserSecurity(Db(), appKey, {}, TPasswordCost::Minimum());
  }
};

TEST_P(UserSecurityOn, TheRightPasswordLogsInAndAWrongOneDoesNot) {
  TUserSecurity security = Security();
  security.AddUser(QStringLiteral("master"), QStringLiteral("master"), QStringLiteral("Tamvik58"), true);
  security.AddUser(QStringLiteral("anna"), QStringLiteral("Anna Muster"), QStringLiteral("geheim"), false);

  EXPECT_TRUE(security.Login(QStringLiteral("master"), QStringLiteral("Tamvik58")));
  EXPECT_EQ(security.CurrentUser(), "master");
  EXPECT_TRUE(security.IsAdministrator());

  const struct {
    const char *User, *Password;
  } refused[] = {{"master", "tamvik58"}, {"master", ""},         {"master", "geheim"},
                 {"anna", "Tamvik58"},   {"nobody", "Tamvik58"}, {"", ""}};
  // The pairs cover wrong case, an empty password, the password of another user in both
  // directions, an unknown name and an empty name.
  for (const auto &c : refused) {
    EXPECT_FALSE(security.Login(QString::fromLatin1(c.User), QString::fromLatin1(c.Password)))
        << c.User << " / " << c.Password;
    // On the first pass master is still logged in from above, so a refused login must also end the
    // session before it.
    EXPECT_FALSE(security.LoggedIn());
    EXPECT_FALSE(security.IsAdministrator());
  }

  EXPECT_TRUE(security.Login(QStringLiteral("anna"), QStringLiteral("geheim")));
  EXPECT_FALSE(security.IsAdministrator());
  security.Logout();
  EXPECT_TRUE(security.CurrentUser().isEmpty());
}

TEST_P(UserSecurityOn, OnlyHashesAreStored) {
  TUserSecurity security = Security();
  security.AddUser(QStringLiteral("master"), QStringLiteral("master"), QStringLiteral("Tamvik58"), true);
  // There is one user, so the query needs no condition; the checks below follow the order of the
  // selected columns.
  const QVariantList row =
      Row(QStringLiteral("SELECT \"USER_PWD\", \"USER_ID\", \"REAL_NAME\", \"AUDIT_MODE\", \"GUID\", "
                         "\"LAST_PWD_CHANGE\" FROM \"UCS_USERS\""));
  ASSERT_EQ(row.size(), 6);
  EXPECT_NE(row[0].toString(), "Tamvik58");
  EXPECT_FALSE(row[0].toString().contains(QLatin1String("Tamvik58")));
  // The stored text must still verify, which rules out a column that cuts the hash short.
  EXPECT_TRUE(VerifyPassword(row[0].toString(), QStringLiteral("Tamvik58")));
  EXPECT_EQ(row[1].toInt(), 1);
  EXPECT_EQ(row[2].toString(), "master");
  EXPECT_EQ(row[3].toString(), "0");
  EXPECT_EQ(row[4].toString(), "");
  // Dates are counted in days from 30 December 1899, which is day 0; 1 January 1900 is therefore
  // 2.
  EXPECT_EQ(row[5].toInt(), QDate(1899, 12, 30).daysTo(QDate::currentDate()));
}

TEST_P(UserSecurityOn, UsersAreNumberedAndNamesAreUnique) {
  TUserSecurity security = Security();
  security.AddUser(QStringLiteral("a"), QString(), QStringLiteral("1"), false);
  security.AddUser(QStringLiteral("b"), QString(), QStringLiteral("2"), false);
  EXPECT_THROW(security.AddUser(QStringLiteral("a"), QString(), QStringLiteral("3"), true),
               EUserSecurityError);
  EXPECT_EQ(Row(QStringLiteral("SELECT \"USER_ID\" FROM \"UCS_USERS\" WHERE \"USER_NAME\" = 'b'"))[0].toInt(),
            2);
  EXPECT_TRUE(security.UserExists(QStringLiteral("b")));
  EXPECT_FALSE(security.UserExists(QStringLiteral("c")));
  // The refused duplicate must not have replaced the password of the existing user, so its
  // password "3" fails.
  EXPECT_FALSE(security.Login(QStringLiteral("a"), QStringLiteral("3")));
}

TEST_P(UserSecurityOn, ANewPasswordReplacesTheOld) {
  TUserSecurity security = Security();
  security.AddUser(QStringLiteral("anna"), QString(), QStringLiteral("alt"), false);
  security.SetPassword(QStringLiteral("anna"), QStringLiteral("neu"));
  // The old password is tried first, while nobody is logged in, so the success after it can come
  // only from the new one.
  EXPECT_FALSE(security.Login(QStringLiteral("anna"), QStringLiteral("alt")));
  EXPECT_TRUE(security.Login(QStringLiteral("anna"), QStringLiteral("neu")));
  EXPECT_THROW(security.SetPassword(QStringLiteral("nobody"), QStringLiteral("x")), EUserSecurityError);
}

TEST_P(UserSecurityOn, AKeyCardLogonNeedsAnActiveUser) {
  TUserSecurity security = Security();
  security.AddUser(QStringLiteral("anna"), QString(), QStringLiteral("x"), true);
  security.AddUser(QStringLiteral("bert"), QString(), QStringLiteral("y"), false);
  // Users are numbered from 1 in the order they are added, so 2 is bert.
  Execute(QStringLiteral("UPDATE \"UCS_USERINFO\" SET \"USER_ACTIVE\" = 'F' WHERE \"USER_ID\" = 2"));
  EXPECT_TRUE(security.LoginWithoutPassword(QStringLiteral("anna")));
  EXPECT_TRUE(security.IsAdministrator());
  // Leaving out the password does not leave out the check for an active user; the correct password
  // in the next line does not help bert either.
  EXPECT_FALSE(security.LoginWithoutPassword(QStringLiteral("bert")));
  EXPECT_FALSE(security.Login(QStringLiteral("bert"), QStringLiteral("y")));
  EXPECT_FALSE(security.LoginWithoutPassword(QStringLiteral("nobody")));
  // The login of anna was ended by the refused attempts after it.
  EXPECT_FALSE(security.LoggedIn());
}

TEST_P(UserSecurityOn, AdministratorsAreAdministratorsOfTheirApplicationOnly) {
  Security().AddUser(QStringLiteral("anna"), QString(), QStringLiteral("x"), true);
  TUserSecurity other = Security(QStringLiteral("Andere"));
  EXPECT_TRUE(other.Login(QStringLiteral("anna"), QStringLiteral("x")));
  // The right was granted under the other application key. The user and the password are shared,
  // so the login succeeds, but without administrator rights.
  EXPECT_FALSE(other.IsAdministrator());
  other.AddUser(QStringLiteral("bert"), QString(), QStringLiteral("y"), true);
  // Two keys have been used, so there are two applications, numbered 1 and 2.
  EXPECT_EQ(Row(QStringLiteral("SELECT COUNT(*), MAX(\"APP_ID\") FROM \"UCS_APP_INFO\"")),
            QVariantList({2, 2.0}));
}

TEST_P(UserSecurityOn, EachLoginIsTracedWithItsLogoutAndARefusedOneIsNot) {
  TUserSecurity security = Security();
  security.AddUser(QStringLiteral("anna"), QString(), QStringLiteral("x"), false);
  // COUNT over a column leaves out NULL, so the pair reads as logins and finished logins: {2, 1}
  // means two logins, one of them still open.
  const QString count =
      QStringLiteral("SELECT COUNT(*), COUNT(\"LOGOUT_DATE_TIME\") FROM \"UCS_LOGIN_TRACE\"");
  for (int attempt = 0; attempt < 3; ++attempt)
    EXPECT_FALSE(security.Login(QStringLiteral("anna"), QStringLiteral("y")));
  EXPECT_EQ(Row(count), QVariantList({0, 0}));

  ASSERT_TRUE(security.Login(QStringLiteral("anna"), QStringLiteral("x")));
  EXPECT_EQ(Row(count), QVariantList({1, 0}));
  // A second login at once logs the first out and gets a row of its own.
  ASSERT_TRUE(security.LoginWithoutPassword(QStringLiteral("anna")));
  EXPECT_EQ(Row(count), QVariantList({2, 1}));
  security.Logout();
  // The second call finds nobody logged in and must neither fail nor add a row.
  security.Logout();
  EXPECT_EQ(Row(count), QVariantList({2, 2}));

  const QVariantList trace = Row(QStringLiteral(
      "SELECT MIN(\"USER_ID\"), MIN(\"LOGIN_DATE_TIME\"), MAX(\"LOGOUT_DATE_TIME\"), MIN(\"COMPUTER_NAME\") "
      "FROM \"UCS_LOGIN_TRACE\""));
  ASSERT_EQ(trace.size(), 4);
  EXPECT_EQ(trace[0].toInt(), 1);
  // Times are day numbers with the time of day as the fraction, so noon today is today + 0.5 and
  // anything before midnight stays below today + 1.
  const double today = QDate(1899, 12, 30).daysTo(QDate::currentDate());
  EXPECT_GE(trace[1].toDouble(), today - 1); // a test running over midnight
  EXPECT_LE(trace[1].toDouble(), trace[2].toDouble());
  EXPECT_LT(trace[2].toDouble(), today + 1);
  // COMPUTER_NAME holds 30 characters, so a longer host name is stored cut to that length.
  EXPECT_EQ(trace[3].toString(), QSysInfo::machineHostName().left(30));
}

TEST_P(UserSecurityOn, TheLastAdministratorRemains) {
  TUserSecurity security = Security();
  security.AddUser(QStringLiteral("master"), QStringLiteral("master"), QStringLiteral("x"), true);
  security.AddUser(QStringLiteral("anna"), QStringLiteral("Anna"), QStringLiteral("y"), false);
  // The list comes sorted by name: anna is first although master was added before.
  EXPECT_EQ(security.Users(),
            (std::vector<TSecurityUser>{{"anna", "Anna", false}, {"master", "master", true}}));

  // Taking the right away is refused just as deletion is, since either would leave the application
  // without an administrator.
  EXPECT_THROW(security.UpdateUser(QStringLiteral("master"), QStringLiteral("Chef"), false),
               EUserSecurityError);
  EXPECT_THROW(security.DeleteUser(QStringLiteral("master")), EUserSecurityError);
  EXPECT_THROW(security.DeleteUser(QStringLiteral("nobody")), EUserSecurityError);
  EXPECT_THROW(security.UpdateUser(QStringLiteral("nobody"), QString(), true), EUserSecurityError);
  // The refusal concerns only the loss of the right; the last administrator can still be renamed.
  security.UpdateUser(QStringLiteral("master"), QStringLiteral("Chef"), true);

  // With a second administrator either may go.
  security.UpdateUser(QStringLiteral("anna"), QStringLiteral("Anna Muster"), true);
  ASSERT_TRUE(security.Login(QStringLiteral("anna"), QStringLiteral("y")));
  EXPECT_TRUE(security.IsAdministrator());
  security.UpdateUser(QStringLiteral("master"), QStringLiteral("Chef"), false);
  // With master demoted one line above, anna is now the only administrator, so the same rule
  // protects her although she got the right later.
  EXPECT_THROW(security.UpdateUser(QStringLiteral("anna"), QString(), false), EUserSecurityError);
  security.UpdateUser(QStringLiteral("master"), QStringLiteral("Chef"), true);
  security.DeleteUser(QStringLiteral("master"));
  EXPECT_EQ(security.Users(), (std::vector<TSecurityUser>{{"anna", "Anna Muster", true}}));
  EXPECT_FALSE(security.Login(QStringLiteral("master"), QStringLiteral("x")));
  // Deleting a user also removes the row in UCS_USERINFO; the one left belongs to anna.
  EXPECT_EQ(Row(QStringLiteral("SELECT COUNT(*) FROM \"UCS_USERINFO\"")), QVariantList{1});

  // An inactive administrator does not count.
  security.AddUser(QStringLiteral("bert"), QString(), QStringLiteral("z"), true);
  // The number is looked up by name, so the test does not depend on which number bert gets after a
  // deletion.
  Execute(QStringLiteral("UPDATE \"UCS_USERINFO\" SET \"USER_ACTIVE\" = 'F' WHERE \"USER_ID\" = "
                         "(SELECT \"USER_ID\" FROM \"UCS_USERS\" WHERE \"USER_NAME\" = 'bert')"));
  EXPECT_THROW(security.DeleteUser(QStringLiteral("anna")), EUserSecurityError);
}

TEST_P(UserSecurityOn, AUserWithoutARowForTheApplicationGetsOne) {
  Security(QStringLiteral("Andere")).AddUser(QStringLiteral("anna"), QString(), QStringLiteral("x"), true);
  TUserSecurity security = Security();
  // The user is listed here although UCS_USERINFO has a row only for the other application; the
  // missing row reads as no administrator.
  EXPECT_EQ(security.Users(), (std::vector<TSecurityUser>{{"anna", "", false}}));
  security.UpdateUser(QStringLiteral("anna"), QStringLiteral("Anna"), true);
  EXPECT_EQ(security.Users(), (std::vector<TSecurityUser>{{"anna", "Anna", true}}));
  // The update must add a row for its own application and leave the right in the other one as it
  // was.
  EXPECT_TRUE(Security(QStringLiteral("Andere")).Users()[0].Administrator);
}

// Tests written with TEST_P run only through an instantiation, so this line must stay for the
// tests above to run at all.
QX_INSTANTIATE_DATABASE_TEST(UserSecurityOn);

} // namespace
