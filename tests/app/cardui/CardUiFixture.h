#pragma once

// The fixture of the card administration's tests: a data database with the
// program's tables on SQLite or PostgreSQL, the database module on a
// connection of its own, the scripted dialog service, and the process-wide
// settings the frames read put back to their defaults.
#include "app/cardui/CardAdministration.h"
#include "app/database/DataBaseRows.h"
#include "app/database/DataBaseTables.h"
#include "app/database/DataModule.h"
#include "app/database/GlobalSettings.h"
#include "library/core/QXService.h"
#include "library/database/QXDBTables.h"
#include "tests/app/CodeTablePrinters.h"
#include "tests/app/cardui/DoubleClick.h"
#include "tests/library/core/ui/UiTestSupport.h"
#include "tests/support/FakeDialogService.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QSqlQuery>
#include <QUuid>

#include <ostream>

inline void PrintTo(TCardFilter filter, std::ostream *out) {
  *out << int(filter);
}

namespace qxtest {

class CardUiTest : public DatabaseTest {
protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    dialogs = InstallFakeDialogService();
    TFCardAdministration::SetFilter(TCardFilter::cfActive);
    globalSettings.Install(QXCreate<TGlobalSettings>());
    ReorganiseTables(Db(), QStringLiteral("3.0.0.0"));
    const QString name = QStringLiteral("module-") + QUuid::createUuid().toString(QUuid::Id128);
    QSqlDatabase::cloneDatabase(Db(), name).open();
    database = std::make_unique<TDMDB>(name);
    database->SetConnectGate(false);
  }
  void TearDown() override {
    database.reset();
    SetDialogService(nullptr);
    DatabaseTest::TearDown();
  }

  // A row of the table Cards; answers its PK.
  int AddCard(const QString &description, int parent, TCardNodeType type,
              TCardStatus status = TCardStatus::csActive, int cardNumber = 0,
              const QString &notes = QString()) {
    return int(InsertReturningKey(ApplicationTable(TableCards),
                                  {{QStringLiteral("CardNumber"), cardNumber},
                                   {QStringLiteral("Status"), StatusCode(status)},
                                   {QStringLiteral("Parent"), parent},
                                   {QStringLiteral("Type"), NodeTypeCode(type)},
                                   {QStringLiteral("Description"), description},
                                   {QStringLiteral("Series"), 0},
                                   {QStringLiteral("Notes"), notes}},
                                  Db()));
  }
  int Group(const QString &description, int parent, TCardStatus status = TCardStatus::csActive) {
    return AddCard(description, parent, TCardNodeType::ntGroup, status);
  }
  int ValueCard(const QString &description, int parent, int cardNumber,
                TCardStatus status = TCardStatus::csActive, const QString &notes = QString()) {
    return AddCard(description, parent, TCardNodeType::ntValueCard, status, cardNumber, notes);
  }
  // The PK of the root group of a series.
  int RootGroup(TCardSeries series) {
    return Row(R"(SELECT "PK" FROM "Cards" WHERE "Type" = ? AND "Series" = ?)",
               {NodeTypeCode(TCardNodeType::ntRootGroup), SeriesCode(series)})[0]
        .toInt();
  }
  int Count(const QString &condition, const QVariantList &values = {}) {
    return Row(QStringLiteral(R"(SELECT COUNT(*) FROM "Cards" WHERE )") + condition, values)[0].toInt();
  }

  std::shared_ptr<TFakeDialogService> dialogs;
  // The installation's settings, as the program's root holds them.
  TQXOwnedService<TGlobalSettings> globalSettings;
  std::unique_ptr<TDMDB> database;
};

} // namespace qxtest
