/*
 * Checks the global settings: their defaults, the conversion of money to and from floating point,
 * and the loading and saving of the settings and operator rows on a real database. The plain tests
 * need no database; the others start from empty tables, fill them through SaveSettings() or SQL
 * and read them back. The two tables differ in their treatment: loading handles each on its own,
 * while saving writes both or neither. A failure comes back as false together with one error box,
 * which the fake dialog service records.
 */
#include "app/database/DataBaseTables.h"
#include "app/database/SettingsRows.h"
#include "library/database/QXSQLDialect.h"
#include "tests/support/FakeDialogService.h"
#include "tests/support/TestDatabase.h"

#include <cmath>
#include <limits>

namespace {

using qxtest::DatabaseTest;

// Three scales are in use below: Units(7) is 7 whole units, FromCents(1235) is 12.35 and
// FromRaw(153000) is 15.3.
Currency Units(int64_t units) {
  return Currency::FromUnits(units);
}

TEST(GlobalSettings, DefaultsBeforeTheRowsAreLoaded) {
  const TGlobalSettings settings;
  EXPECT_EQ(settings.CardUnit(), "CHF");
  EXPECT_EQ(settings.CardValueDescription(), "Kartenwert");
  EXPECT_EQ(settings.CardDecimals(), 2);
  const int amounts[11] = {5, 10, 15, 20, 25, 30, 50, 100, 0, 0, 0};
  for (int i = 0; i < 11; ++i)
    EXPECT_EQ(settings.PredefinedCardValues().GetValue(i), Units(amounts[i])) << i;
  EXPECT_EQ(settings.SecurityMode(), TSecurityMode::smNone);
  EXPECT_FALSE(settings.AutoLogoff());
  EXPECT_EQ(settings.ReportSettings().ReceiptCount, 2);
  EXPECT_TRUE(settings.ReportSettings().PrintHeader);
  EXPECT_EQ(settings.Operator().CompanyID(), "123 456");
  EXPECT_EQ(settings.Operator().CompanyIDDescr(), "MWSt-Nr.");
  EXPECT_EQ(settings.Operator().ZIPCode(), "9999");
  EXPECT_FLOAT_EQ(settings.Operator().VAT(), 7.6f);
  EXPECT_EQ(settings.Operator().GetOperatorNo(), 0);
}

TEST(GlobalSettings, PredefinedValuesIgnoreIndicesOutsideTheList) {
  TPredefinedCardValues values;
  // The list has eleven places, 0 to 10, so 10 is the last valid index. Writes to 11 and -1 are
  // dropped, and reading there gives a default Currency.
  values.SetValue(10, Units(7));
  values.SetValue(11, Units(8));
  values.SetValue(-1, Units(9));
  EXPECT_EQ(values.GetValue(10), Units(7));
  EXPECT_EQ(values.GetValue(11), Currency());
  EXPECT_EQ(values.GetValue(-1), Currency());
}

TEST(GlobalSettings, AutoLogoffFollowsTheTime) {
  TGlobalSettings settings;
  // The flag follows from the time alone: a time of 300000 turns it on and 0 turns it off.
  settings.SetAutoLogoffTime(300000);
  EXPECT_TRUE(settings.AutoLogoff());
  settings.SetAutoLogoffTime(0);
  EXPECT_FALSE(settings.AutoLogoff());
}

TEST(MoneyColumns, FloatsRoundToTheNearestTenThousandth) {
  // Raw counts ten-thousandths, so 15.3 becomes 153000. At the edge 0.00004 is 0.4 of a step and
  // gives 0, while 0.00005 is half a step and gives 1. The float nearest to 12.35 is about
  // 12.3500004, which still rounds to 123500.
  const struct {
    double Float;
    int64_t Raw;
  } cases[] = {{15.3, 153000},
               {0.1, 1000},
               {-2.5, -25000},
               {100, 1000000},
               {0.00004, 0},
               {0.00005, 1},
               {double(float(12.35)), 123500}};
  for (const auto &c : cases)
    EXPECT_EQ(CurrencyFromFloat(c.Float).Raw(), c.Raw) << c.Float;
  for (int64_t raw : {int64_t(153000), int64_t(1000), int64_t(-25000), int64_t(1)})
    EXPECT_EQ(CurrencyFromFloat(CurrencyToFloat(Currency::FromRaw(raw))).Raw(), raw);
  // None of these fits a 64-bit count. They must throw before any cast, since C++ leaves the
  // conversion of such a double to an integer undefined.
  for (double bad :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300, -1e300})
    EXPECT_THROW(CurrencyFromFloat(bad), ERangeError) << bad;
}

class SettingsRowsOn : public DatabaseTest {
protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return; // no database
    dialogs = qxtest::InstallFakeDialogService();
    // Creates the tables without rows, so each test decides what they hold.
    CreateOrExtendTables(ApplicationTables(), Db());
  }
  // PostgreSQL folds unquoted names to lower case and would not find a table such as "Settings".
  int Count(const QString &table) { return Row("SELECT COUNT(*) FROM " + QuoteIdentifier(table))[0].toInt(); }
  std::shared_ptr<qxtest::TFakeDialogService> dialogs;
};

TEST_P(SettingsRowsOn, EmptyTablesReceiveTheirDefaultRowInsteadOfFailing) {
  TGlobalSettings settings;
  // Values that differ from the defaults, so the checks show that loading replaced them and did
  // not just leave them alone.
  settings.SetCardUnit(QStringLiteral("EUR"));
  settings.Operator().SetCompany(QStringLiteral("Alt"));
  EXPECT_TRUE(LoadSettings(settings, Db()));
  EXPECT_EQ(settings.CardUnit(), "CHF");
  EXPECT_EQ(settings.Operator().Company(), TOperatorData().Company());
  EXPECT_EQ(Count(TableSettings), 1);
  EXPECT_EQ(Count(TableOperatorData), 1);
  EXPECT_TRUE(dialogs->Boxes.empty());
}

TEST_P(SettingsRowsOn, SavedSettingsLoadAgain) {
  TGlobalSettings saved;
  saved.SetCardUnit(QStringLiteral("EUR"));
  saved.SetCardValueDescription(QStringLiteral("Guthaben"));
  saved.SetCardDecimals(0);
  // Fills the places 0 to 9 and leaves the eleventh alone. The last one set is 1235 * 10 = 12350
  // cents, which is checked again at the end.
  for (int i = 0; i < 10; ++i)
    saved.PredefinedCardValues().SetValue(i, Currency::FromCents(1235 * (i + 1)));
  saved.SetSecurityMode(TSecurityMode::smKeyCard);
  saved.SetAutoLogoffTime(300000);
  saved.ReportSettings() = {false, 4};
  TOperatorData &op = saved.Operator();
  op.SetCompany(QStringLiteral("Wäscherei Süd"));
  op.SetName(QStringLiteral("Erika Beispiel"));
  op.SetStreet(QStringLiteral("Weg 2"));
  op.SetZIPCode(QStringLiteral("8000"));
  op.SetCity(QStringLiteral("Zürich"));
  op.SetPhone(QStringLiteral("1"));
  op.SetFax(QStringLiteral("2"));
  op.SetMobile(QStringLiteral("3"));
  op.SetEmail(QStringLiteral("a@b.example"));
  op.SetCompanyID(QStringLiteral("DE 1"));
  op.SetCompanyIDDescr(QStringLiteral("UST-ID"));
  op.SetVAT(8.1f);
  op.SetOperatorNo(4321);

  ASSERT_TRUE(SaveSettings(saved, Db())); // the empty tables get their rows
  ASSERT_TRUE(SaveSettings(saved, Db())); // and keep one each
  EXPECT_EQ(Count(TableSettings), 1);
  EXPECT_EQ(Count(TableOperatorData), 1);
  // Each table holds one row, so joining them without a condition gives one row too. The VAT was
  // set as a float, which widens to about 8.1000004, yet the column must read 8.1.
  EXPECT_EQ(Row(QStringLiteral("SELECT \"VAT\", \"VorlanValue0\" FROM \"OperatorData\", \"Settings\"")),
            QVariantList({8.1, 12.35}));

  TGlobalSettings loaded;
  // Loads through Reconnect() instead of Db(), so the values come from what reached the database.
  ASSERT_TRUE(LoadSettings(loaded, Reconnect()));
  EXPECT_EQ(SettingsValues(loaded).size(), SettingsValues(saved).size());
  for (size_t i = 0; i < SettingsValues(saved).size(); ++i)
    EXPECT_EQ(SettingsValues(loaded)[i].Value, SettingsValues(saved)[i].Value)
        << SettingsValues(saved)[i].Column.toStdString();
  for (size_t i = 0; i < OperatorDataValues(saved.Operator()).size(); ++i)
    EXPECT_EQ(OperatorDataValues(loaded.Operator())[i].Value, OperatorDataValues(saved.Operator())[i].Value)
        << OperatorDataValues(saved.Operator())[i].Column.toStdString();
  EXPECT_EQ(loaded.PredefinedCardValues().GetValue(9), Currency::FromCents(12350));
  EXPECT_EQ(loaded.Operator().GetOperatorNo(), 4321);
}

TEST_P(SettingsRowsOn, AnUnknownSecurityCodeLoadsAsNoRestriction) {
  // The code 7 belongs to no security mode. It must replace the key-card mode set below with
  // smNone and not stop the rest of the row from loading, as the 60000 shows.
  InsertRow(ApplicationTable(TableSettings), {{"Security", 7}, {"AutoLogoff", 60000}}, Db());
  TGlobalSettings settings;
  settings.SetSecurityMode(TSecurityMode::smKeyCard);
  ASSERT_TRUE(LoadSettings(settings, Db()));
  EXPECT_EQ(settings.SecurityMode(), TSecurityMode::smNone);
  EXPECT_EQ(settings.AutoLogoffTime(), 60000);
}

TEST_P(SettingsRowsOn, AnUnreadableTableIsReportedAndTheOtherStillLoads) {
  ExecSQL(Db(), QStringLiteral("DROP TABLE \"Settings\""));
  TGlobalSettings settings;
  settings.SetCardUnit(QStringLiteral("EUR"));
  EXPECT_FALSE(LoadSettings(settings, Db()));
  ASSERT_EQ(dialogs->Boxes.size(), 1u);
  EXPECT_EQ(dialogs->Boxes[0].Type, mtError);
  // The unread table leaves its values untouched, so the unit stays at EUR, while the operator
  // table still receives its default row.
  EXPECT_EQ(settings.CardUnit(), "EUR");
  EXPECT_EQ(Count(TableOperatorData), 1);
}

TEST_P(SettingsRowsOn, AFailedSaveIsReportedAndWritesNothing) {
  ExecSQL(Db(), QStringLiteral("DROP TABLE \"Settings\""));
  TGlobalSettings settings;
  settings.Operator().SetCompany(QStringLiteral("Neu"));
  EXPECT_FALSE(SaveSettings(settings, Db()));
  ASSERT_EQ(dialogs->Boxes.size(), 1u);
  EXPECT_EQ(dialogs->Boxes[0].Type, mtError);
  // The operator table is intact and could have taken its row. The count of 0 shows that a failure
  // in one table keeps the other from being written.
  EXPECT_EQ(Count(TableOperatorData), 0);
}

QX_INSTANTIATE_DATABASE_TEST(SettingsRowsOn);

} // namespace
