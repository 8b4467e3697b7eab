/*
 * Checks how HandleUCSTables() completes the security tables and adds the master user, which
 * happens only when it creates the users table itself. Each test prepares a different start, from
 * an empty database to a table of the wrong shape, and then looks at the tables, the result and
 * the logins.
 */
#include "app/database/DataBaseTables.h"
#include "app/database/UCSTables.h"
#include "library/database/QXDBTables.h"
#include "tests/support/TestDatabase.h"

namespace {

const TPasswordCost Cheap = TPasswordCost::Minimum();

class UCSTablesOn : public qxtest::DatabaseTest {
protected:
  int Masters() {
    return Row(QStringLiteral("SELECT COUNT(*) FROM \"UCS_USERS\" WHERE \"USER_NAME\" = 'master'"))[0]
        .toInt();
  }
  void ExpectAllTables() {
    for (const TSQLTable &table : SecurityTables())
      EXPECT_TRUE(TableExists(table.Name, Db())) << table.Name.toStdString();
  }
};

TEST_P(UCSTablesOn, ANewDatabaseGetsTheTablesAndTheMasterUser) {
  QStringList progress;
  EXPECT_TRUE(HandleUCSTables(
      Db(), [&](const QString &text) { progress << text; }, Cheap));
  ExpectAllTables();
  // Eleven tables report at 0 to 10 and the master's data at 11. The ASSERT keeps the indices
  // below valid.
  ASSERT_EQ(progress.size(), 12);
  EXPECT_EQ(progress[0], "Tabelle UCS_AUDIT wird erstellt...");
  EXPECT_EQ(progress[10], "Tabelle UCS_FORMINFO wird erstellt...");
  EXPECT_EQ(progress[11], "Daten werden in Tabelle master kopiert...");

  EXPECT_EQ(Masters(), 1);
  const QString stored =
      Row(QStringLiteral("SELECT \"USER_PWD\" FROM \"UCS_USERS\" WHERE \"USER_NAME\" = 'master'"))[0]
          .toString();
  EXPECT_NE(stored, "Tamvik58");
  TUserSecurity security = ProgramUserSecurity(Db(), Cheap);
  // The stored value must not work as a password itself.
  EXPECT_FALSE(security.Login(QStringLiteral("master"), stored));
  EXPECT_TRUE(security.Login(QStringLiteral("master"), QStringLiteral("Tamvik58")));
  EXPECT_TRUE(security.IsAdministrator());
}

TEST_P(UCSTablesOn, ExistingTablesAreNeverRewritten) {
  ASSERT_TRUE(HandleUCSTables(Db(), {}, Cheap));
  TUserSecurity security = ProgramUserSecurity(Db(), Cheap);
  security.AddUser(QStringLiteral("anna"), QStringLiteral("Anna"), QStringLiteral("geheim"), false);
  // A second run that wrote the master again would bring back the initial password, which the last
  // login below rules out.
  security.SetPassword(QStringLiteral("master"), QStringLiteral("neu"));

  EXPECT_TRUE(HandleUCSTables(Db(), {}, Cheap));
  EXPECT_EQ(Masters(), 1);
  EXPECT_TRUE(security.Login(QStringLiteral("anna"), QStringLiteral("geheim")));
  EXPECT_TRUE(security.Login(QStringLiteral("master"), QStringLiteral("neu")));
  EXPECT_FALSE(security.Login(QStringLiteral("master"), QStringLiteral("Tamvik58")));
}

TEST_P(UCSTablesOn, AnExistingUsersTableGetsNoMasterButTheMissingTables) {
  CreateOrExtendTable(ApplicationTable(QStringLiteral("UCS_USERS")), Db());
  EXPECT_TRUE(HandleUCSTables(Db(), {}, Cheap));
  ExpectAllTables();
  EXPECT_EQ(Masters(), 0);
}

TEST_P(UCSTablesOn, AFailingStepFailsTheResultButTheOthersStillRun) {
  // The table exists, so it is not created again, and with its single column it cannot take the
  // master's row.
  ExecSQL(Db(), QStringLiteral("CREATE TABLE \"UCS_USERINFO\" (\"APP_ID\" INTEGER)"));
  EXPECT_FALSE(HandleUCSTables(Db(), {}, Cheap)); // the master's user info cannot be written
  ExpectAllTables();
}

QX_INSTANTIATE_DATABASE_TEST(UCSTablesOn);

} // namespace
