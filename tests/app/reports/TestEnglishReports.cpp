// The two reports the program carries, printed with the English translation
// loaded: their captions, the texts their expressions choose and the labels
// the options offer read English, while the database keeps the German words.
#include "app/database/CodeTables.h"
#include "library/core/QXLocalization.h"
#include "library/database/QXDBTables.h"
#include "tests/app/reports/ReportsFixture.h"
#include "tests/support/PdfText.h"

#include <QDir>
#include <QRegularExpression>

namespace {

using qxtest::PdfLines;

// Words that only a German text has; a few that the reports use first.
const QRegularExpression GermanWord(
    QStringLiteral("[äöüÄÖÜ]|\\b(Erstellt|Ladung|Löschung|ungeklärt|Quittung|Seite|Karte|Betrag|MWSt|UST|"
                   "Kopie|Referenz|Vorgang|Anzahl|Datum|für|von|am)\\b"));

class EnglishReports : public qxtest::ReportsTest {
protected:
  void SetUp() override {
    ReportsTest::SetUp();
    CreateQXLocalizer(QStringLiteral(QX_TRANSLATIONS_DIR), QStringLiteral("vorlan"));
    ChooseLanguageAtStart(QStringLiteral("ENU"), LocaleFromName(QStringLiteral("de_CH")));
  }
  void TearDown() override {
    FinalizeQXLocalization();
    ReportsTest::TearDown();
  }

  // The report's lines; every German word left is a failure.
  QStringList EnglishLines(const QString &pdf) {
    const QStringList lines = PdfLines(pdf);
    // The data of the operator's rows (company, card descriptions) are the operator's words.
    for (const QString &line : lines) {
      if (!line.contains(QStringLiteral("Waschraum")) && !line.contains(QStringLiteral("Muster"))) {
        EXPECT_FALSE(line.contains(GermanWord)) << line.toStdString();
      }
    }
    return lines;
  }
};

TEST_P(EnglishReports, TheReceiptAndTheValueCardReportReadEnglish) {
  const int card = AddCard(4711, QStringLiteral("Waschraum"));
  const int load =
      AddCardAction(QDateTime(QDate(2024, 1, 31), QTime(10, 5)), TCardActionType::catLoad, card, 25);
  AddCardAction(QDateTime(QDate(2024, 2, 1), QTime(9, 0)), TCardActionType::catClear, card, 5);
  const int undecided =
      AddCardAction(QDateTime(QDate(2024, 2, 2), QTime(8, 0)), TCardActionType::catLoad, card, 50);
  ExecSQL(Db(), QStringLiteral("UPDATE \"CardActions\" SET \"CardStatus\" = ? WHERE \"PK\" = ?"),
          {CardActionStatusCode(TCardActionStatus::casUndecided), undecided});
  GlobalSettings().ReportSettings().ReceiptCount = 2;
  Module().LoadReports();

  Module().PrintReceipt(load, false);
  ASSERT_EQ(Outputs.size(), 2);
  const QString receipt = EnglishLines(Outputs[1]).join(QLatin1Char('\n'));
  for (const char *expected : {"Receipt Copy", "for Waschraum", "Load of 31.01.2024 10:05", "Reference",
                               "incl. 7.60% VAT", "VAT no. 123 456 Page 1 of 1"})
    EXPECT_TRUE(receipt.contains(QString::fromUtf8(expected))) << expected << "\n" << receipt.toStdString();
  // The label stays German in the database.
  QSqlQuery label = ExecSQL(Db(), QStringLiteral("SELECT \"CompanyIDDescr\" FROM \"OperatorData\""));
  ASSERT_TRUE(label.next());
  EXPECT_EQ(label.value(0).toString(), QStringLiteral("MWSt-Nr."));

  TReportEngine &report = Module().Report();
  ASSERT_TRUE(
      Module().LoadReport(report, QDir(ReportFolder()).filePath(QStringLiteral("VorlansValueCard.qxr"))));
  ASSERT_TRUE(Module().OutputReport(report, true));
  const QStringList lines = EnglishLines(Outputs[2]);
  const QString text = lines.join(QLatin1Char('\n'));
  EXPECT_TRUE(
      text.contains(QRegularExpression(QStringLiteral("Created on \\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d"))))
      << text.toStdString();
  for (const char *expected :
       {"31.01.2024 10:05 4711 Waschraum Load 25.00", "01.02.2024 09:00 4711 Waschraum Clearing 5.00",
        "02.02.2024 08:00 4711 Waschraum Load (undecided) 50.00"})
    EXPECT_TRUE(lines.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

QX_INSTANTIATE_DATABASE_TEST(EnglishReports);

} // namespace
