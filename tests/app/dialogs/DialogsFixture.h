#pragma once

// The fixture of the dialogs' tests: a data database with the program's tables
// and the security tables (the administrator 'master' with its initial
// password) on SQLite or PostgreSQL, the database module on a connection of
// its own, the installation's settings and the scripted dialog service.
#include "app/database/DataBaseRows.h"
#include "app/database/DataBaseTables.h"
#include "app/database/DataModule.h"
#include "app/database/GlobalSettings.h"
#include "app/database/UCSTables.h"
#include "library/core/QXService.h"
#include "library/database/QXDBTables.h"
#include "tests/library/core/ui/UiTestSupport.h"
#include "tests/support/FakeDialogService.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QUuid>

namespace qxtest {

inline const QString MasterPassword = QStringLiteral("Tamvik58");

class DialogsTest : public DatabaseTest {
protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    dialogs = InstallFakeDialogService();
    globalSettings.Install(QXCreate<TGlobalSettings>());
    ReorganiseTables(Db(), QStringLiteral("3.0.0.0"));
    ASSERT_TRUE(HandleUCSTables(Db(), {}, TPasswordCost::Minimum()));
    const QString name = QStringLiteral("module-") + QUuid::createUuid().toString(QUuid::Id128);
    QSqlDatabase::cloneDatabase(Db(), name).open();
    database = std::make_unique<TDMDB>(name);
    database->SetConnectGate(false);
  }
  void TearDown() override {
    database.reset();
    globalSettings.Reset();
    SetDialogService(nullptr);
    DatabaseTest::TearDown();
  }

  // The program's users on the test database, hashed at the least cost.
  TUserSecurity Security() { return ProgramUserSecurity(Db(), TPasswordCost::Minimum()); }
  void AddUser(const QString &name, const QString &password, bool administrator = false) {
    Security().AddUser(name, name, password, administrator);
  }
  // A key card row of the table Users; answers its PK.
  int AddKeyCard(int cardNo, const QString &userName = QString(), const QString &description = QString()) {
    return int(InsertReturningKey(ApplicationTable(TableUsers),
                                  {{QStringLiteral("Status"), 0},
                                   {QStringLiteral("CardNo"), cardNo},
                                   {QStringLiteral("Description"), description},
                                   {QStringLiteral("UserName"), userName.isEmpty() ? QVariant() : userName}},
                                  Db()));
  }
  int Count(const QString &table, const QString &condition = QStringLiteral("1 = 1"),
            const QVariantList &values = {}) {
    return Row(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE %2").arg(table, condition), values)[0]
        .toInt();
  }
  // The texts of the message boxes shown so far.
  QStringList Messages() const {
    QStringList texts;
    for (const TShownBox &box : dialogs->Boxes)
      texts << box.Text;
    return texts;
  }

  std::shared_ptr<TFakeDialogService> dialogs;
  // The installation's settings, as the program's root holds them.
  TQXOwnedService<TGlobalSettings> globalSettings;
  std::unique_ptr<TDMDB> database;
};

} // namespace qxtest
