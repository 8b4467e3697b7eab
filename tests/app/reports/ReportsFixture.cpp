/*
 * Builds the ground for the report tests: a database brought to one table version, fresh settings,
 * a fake dialog service, a folder of its own and a report module made on first use. Rows go in
 * through the Add helpers, which return the new key for later lookups. The module reaches the test
 * through callbacks that read the fixture's fields at each call, so a test may change a field
 * between two calls. TearDown takes all this down in reverse, the module before the database.
 */
#include "tests/app/reports/ReportsFixture.h"

#include "app/database/DataBaseRows.h"
#include "app/database/DataBaseTables.h"
#include "library/database/QXDBTables.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QUuid>

namespace qxtest {

void ReportsTest::SetUp() {
  DatabaseTest::SetUp();
  // The base set-up may skip or fail the test; returning here keeps the statements below from
  // using a database that is not there.
  if (IsSkipped() || HasFatalFailure())
    return;
  Dialogs = std::make_shared<TFakeDialogService>();
  SetDialogService(Dialogs);
  // The range a report list chose stays for the program's life; each test starts on "everything".
  ReportRangeFilter() = {false, QDate::currentDate(), QDate::currentDate()};
  ReorganiseTables(Db(), QStringLiteral("3.0.0.0"));
  SampleCard =
      Row(QStringLiteral("SELECT \"PK\" FROM \"Cards\" WHERE \"Description\" = 'Muster Karte'"))[0].toInt();
  // A new name per test keeps the report files of one test from being found by the next.
  m_Folder =
      QDir(TempRoot()).filePath(QStringLiteral("reports-") + QUuid::createUuid().toString(QUuid::Id128));
  QDir().mkpath(m_Folder);
  m_GlobalSettings.Install(QXCreate<TGlobalSettings>());
}

void ReportsTest::TearDown() {
  // The module goes first because its callbacks reach Db() and the fields of this object.
  m_Module.reset();
  m_GlobalSettings.Reset();
  SetDialogService(nullptr);
  DatabaseTest::TearDown();
}

int ReportsTest::AddCard(int number, const QString &description) {
  const int root = Row(QStringLiteral("SELECT MIN(\"PK\") FROM \"Cards\" WHERE \"Type\" = 2"))[0].toInt();
  return int(InsertReturningKey(ApplicationTable(TableCards),
                                {{QStringLiteral("CardNumber"), number},
                                 {QStringLiteral("Status"), 0},
                                 {QStringLiteral("Parent"), root},
                                 {QStringLiteral("Type"), NodeTypeCode(TCardNodeType::ntValueCard)},
                                 {QStringLiteral("Description"), description},
                                 {QStringLiteral("Series"), 0}},
                                Db()));
}

int ReportsTest::AddCardAction(const QDateTime &stamp, TCardActionType type, int card, double units,
                               const QVariant &receipt, int user) {
  TSQLValues values = {{QStringLiteral("DateStamp"), stamp},
                       {QStringLiteral("Type"), CardActionTypeCode(type)},
                       {QStringLiteral("User"), user},
                       {QStringLiteral("Card"), card},
                       {QStringLiteral("CardStatus"), CardActionStatusCode(TCardActionStatus::casLoaded)},
                       {QStringLiteral("VorlandUnits"), units},
                       {QStringLiteral("Notes"), QString()}};
  // A null receipt leaves the column out of the insert, so the table's own default applies.
  if (!receipt.isNull())
    values.push_back({QStringLiteral("Receipt"), receipt});
  return int(InsertReturningKey(ApplicationTable(TableCardActions), values, Db()));
}

int ReportsTest::AddUserAction(const QDateTime &stamp, TUserActionType type, int user, const QString &notes) {
  return int(InsertReturningKey(ApplicationTable(TableUserActions),
                                {{QStringLiteral("DateStamp"), stamp},
                                 {QStringLiteral("Type"), UserActionTypeCode(type)},
                                 {QStringLiteral("User"), user},
                                 {QStringLiteral("Card"), 0},
                                 {QStringLiteral("Notes"), notes}},
                                Db()));
}

// value(0) gives an invalid QVariant for an empty row, and isNull() is true for that as well as
// for a NULL column.
QVariant ReportsTest::Receipt(int cardActionPK) {
  return Row(QStringLiteral("SELECT \"Receipt\" FROM \"CardActions\" WHERE \"PK\" = ?"), {cardActionPK})
      .value(0);
}

TDMR &ReportsTest::Module() {
  if (!m_Module) {
    TReportModuleLinks links;
    links.DataConnection = [this] { return Db(); };
    links.ReportFolder = [this] { return m_Folder; };
    links.PrintOutput = [this] { return PrintOutput; };
    links.SelectedCardID = [this] { return SelectedCardID; };
    links.UserID = [this] { return UserID; };
    m_Module = std::make_unique<TDMR>(links);
    m_Module->Output = [this](TReportEngine &report, TReportOutputKind kind) {
      // Recorded before the answer is looked at, so cancelled outputs count in OutputKinds too.
      OutputKinds.push_back(kind);
      if (!OutputGoesOut)
        return false;
      // Numbered from the length of Outputs, so the first file is output-1.pdf. A test that clears
      // Outputs starts at 1 again and overwrites its earlier files.
      const QString file = QDir(m_Folder).filePath(QStringLiteral("output-%1.pdf").arg(Outputs.size() + 1));
      report.ExportToPdf(file);
      Outputs << file;
      return true;
    };
  }
  return *m_Module;
}

} // namespace qxtest
