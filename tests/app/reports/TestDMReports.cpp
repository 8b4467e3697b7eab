/*
 * Runs the report module from the stored action to the text of the finished PDF. A test inserts
 * actions, lets LoadReports put the report files into the test's folder, then prints a receipt or
 * outputs the list of loads and reads the PDF lines back. The fixture's Output callback decides
 * whether an output goes out, and the receipt stamp in the table must follow that answer. Further
 * tests cover damaged, missing and outdated report files, and how many statements and fields a
 * report asks the database for.
 */
#include "app/database/GlobalSettings.h"
#include "library/core/QXBinaryFile.h"
#include "library/database/QXDBTables.h"
#include "platform/reportengine/ReportError.h"
#include "tests/app/reports/ReportsFixture.h"
#include "tests/support/PdfText.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RoundTrips.h"
#include "tests/support/StatementLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace {

using qxtest::PdfLines;
using qxtest::PdfPageCount;

class ReportModule : public qxtest::ReportsTest {
protected:
  // The expected amounts and dates are Swiss German, such as 1’234.50. The default locale is
  // process-wide, so TearDown resets it.
  void SetUp() override {
    ReportsTest::SetUp();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Switzerland));
  }
  void TearDown() override {
    QLocale::setDefault(QLocale::c());
    ReportsTest::TearDown();
  }

  QString ReceiptFile() { return QDir(ReportFolder()).filePath(QStringLiteral("Special/Receipt.qxr")); }
  QString ValueCardFile() { return QDir(ReportFolder()).filePath(QStringLiteral("VorlansValueCard.qxr")); }

  // Sets a file's modification time, by which the module compares it with its template. A failed
  // ASSERT leaves only this helper; the calling test goes on with the failure recorded.
  static void SetAge(const QString &file, const QDateTime &moment) {
    QFile handle(file);
    ASSERT_TRUE(handle.open(QIODevice::ReadWrite));
    ASSERT_TRUE(handle.setFileTime(moment, QFileDevice::FileModificationTime));
  }

  static QString Joined(const QString &pdf) { return PdfLines(pdf).join(QLatin1Char('\n')); }
};

TEST_P(ReportModule, PrintsTheReceiptCountTimesAndStampsTheFirstCopy) {
  // Set before printing; each copy is an output of its own, so two files are expected and not one
  // file of two pages.
  GlobalSettings().ReportSettings().ReceiptCount = 2;
  const int card = AddCard(1234, QStringLiteral("Familie Meier"));
  const int load =
      AddCardAction(QDateTime(QDate(2024, 1, 31), QTime(10, 5)), TCardActionType::catLoad, card, 1234.5);
  Module().LoadReports();
  // One second earlier, so that a stamp stored with less precision than the clock still counts as
  // later.
  const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
  Module().PrintReceipt(load, false);

  ASSERT_EQ(Outputs.size(), 2);
  EXPECT_EQ(OutputKinds, std::vector<TReportOutputKind>(2, TReportOutputKind::Printer));
  for (const QString &pdf : Outputs) {
    EXPECT_EQ(PdfPageCount(pdf), 1);
    const QStringList lines = PdfLines(pdf);
    const QString text = lines.join(QLatin1Char('\n'));
    for (const char *expected :
         {"Muster AG", "Hans Muster", "Musterstrasse 1", "9999 Musterhausen", "Phone: 099 999 99 90",
          "Email: info@muster.example", "für Familie Meier", "Ladung vom 31.01.2024 10:05", "Karte Nr. 1234",
          "Betrag 1’234.50", "inkl.7.60% MWSt", "MWSt-Nr. 123 456 Seite 1 von 1"})
      EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Referenz %1").arg(load))) << text.toStdString();
  }
  // Only the first copy of the first print is the original. The second already carries "Kopie",
  // although both come from one call.
  EXPECT_FALSE(Joined(Outputs[0]).contains(QStringLiteral("Kopie")));
  EXPECT_TRUE(PdfLines(Outputs[1]).contains(QStringLiteral("Quittung Kopie")))
      << Joined(Outputs[1]).toStdString();

  const QDateTime stamped = Receipt(load).toDateTime();
  EXPECT_GE(stamped, before);
  EXPECT_LE(stamped, QDateTime::currentDateTime());

  // Printed again from the list: every copy is a copy, the stamp stays.
  Outputs.clear();
  // The action has its stamp by now, so even the first copy is marked. The outputs were cleared,
  // so these files replace those of the first print.
  Module().PrintReceipt(load, true);
  ASSERT_EQ(Outputs.size(), 2);
  EXPECT_EQ(OutputKinds.back(), TReportOutputKind::Preview);
  EXPECT_TRUE(Joined(Outputs[0]).contains(QStringLiteral("Kopie")));
  EXPECT_EQ(Receipt(load).toDateTime(), stamped);
  EXPECT_TRUE(Dialogs->Boxes.empty());
}

TEST_P(ReportModule, StampsNoReceiptThatDidNotGoOut) {
  const int load = AddCardAction(QDateTime::currentDateTime(), TCardActionType::catLoad, SampleCard, 20);
  Module().LoadReports();
  OutputGoesOut = false; // the operator cancels the print dialog
  PrintOutput = poDialog;
  Module().PrintReceipt(load, false);
  // The receipt count is left at its default, which gives two outputs: the second copy is asked
  // for even though the first was cancelled.
  EXPECT_EQ(OutputKinds, std::vector<TReportOutputKind>(2, TReportOutputKind::Dialog));
  EXPECT_TRUE(Receipt(load).isNull());

  // Without a printer the operator is told once per load, not once per copy.
  PrintOutput = poPrinter;
  // Replaces the fixture's callback for the rest of this test, so nothing is added to Outputs or
  // OutputKinds from here on.
  Module().Output = [](TReportEngine &, TReportOutputKind) -> bool {
    throw EReportError(QStringLiteral("Es ist kein Drucker eingerichtet."));
  };
  Module().PrintReceipt(load, false);
  EXPECT_TRUE(Receipt(load).isNull());
  ASSERT_EQ(Dialogs->Boxes.size(), 1u);
  EXPECT_EQ(Dialogs->Boxes[0].Text, QStringLiteral("Es ist kein Drucker eingerichtet."));
  Dialogs->Boxes.clear();

  // A template that cannot be prepared shows its fault once and prints nothing.
  OutputGoesOut = true;
  // Overwrites the file that LoadReports put there with a well-formed report that names a field
  // its data source does not have. The Output that throws is still in place, so a box about the
  // field and not about the printer shows that the preparation fails before an output is tried.
  QFile file(ReceiptFile());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write("<report name='Quittung'><band kind='title' height='5'>"
             "<text left='0' top='0' width='50' height='5'>[Quittung.\"Fehlt\"]</text></band></report>");
  file.close();
  Module().PrintReceipt(load, false);
  EXPECT_TRUE(Outputs.isEmpty());
  EXPECT_TRUE(Receipt(load).isNull());
  ASSERT_EQ(Dialogs->Boxes.size(), 1u);
  EXPECT_TRUE(Dialogs->Boxes[0].Text.contains(
      QStringLiteral("Das Feld \"Fehlt\" gibt es in der Datenquelle Quittung nicht.")))
      << Dialogs->Boxes[0].Text.toStdString();
  EXPECT_EQ(Dialogs->Boxes[0].Type, mtError);
}

TEST_P(ReportModule, NamesAMissingOrUnreadableReceiptTemplate) {
  const int load = AddCardAction(QDateTime::currentDateTime(), TCardActionType::catLoad, SampleCard, 20);
  Module().LoadReports();
  // Removed after LoadReports, which would have written the file again. The template is looked for
  // at each print, so the module notices at once.
  QFile::remove(ReceiptFile());
  Module().PrintReceipt(load, false);
  ASSERT_EQ(Dialogs->Boxes.size(), 1u);
  EXPECT_EQ(
      Dialogs->Boxes[0].Text,
      QStringLiteral("Die Berichtsdatei %1 konnte nicht gefunden werden! Überprüfen Sie die Pfadeinstellung "
                     "untern Optionen / Berichte.")
          .arg(ReceiptFile()));

  QFile file(ReceiptFile());
  // The file exists again but cannot be read as a report, which has to give a different message
  // from the missing file.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("FRF2\x01\x02 binary of another engine");
  file.close();
  Module().PrintReceipt(load, false);
  ASSERT_EQ(Dialogs->Boxes.size(), 2u);
  EXPECT_EQ(Dialogs->Boxes[1].Text,
            QStringLiteral(
                "Die Berichtsdatei %1 konnte nicht geladen werden! Stellen Sie den Bericht unter Optionen / "
                "Berichte wieder her.")
                .arg(ReceiptFile()));
  EXPECT_TRUE(Outputs.isEmpty());
  EXPECT_TRUE(Receipt(load).isNull());
}

TEST_P(ReportModule, PrintsAReceiptWithoutDataForAnActionThatWasNotRecorded) {
  GlobalSettings().ReportSettings().ReceiptCount = 1;
  Module().LoadReports();
  // No action has the key -1. The receipt still goes out, once and without "Kopie", since there is
  // no stamp that would make it a copy, and the operator is not bothered with a message.
  Module().PrintReceipt(-1, false);
  ASSERT_EQ(Outputs.size(), 1);
  const QString text = Joined(Outputs[0]);
  EXPECT_TRUE(text.contains(QStringLiteral("Quittung"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("Kopie")));
  EXPECT_TRUE(Dialogs->Boxes.empty());
}

TEST_P(ReportModule, RestoresReportFilesThatAreMissingOrOlderThanTheTemplates) {
  QDir(ReportFolder()).mkpath(QStringLiteral("Special"));
  // An empty file under an old report name; LoadReports has to delete it.
  QFile obsolete(QDir(ReportFolder()).filePath(QStringLiteral("FR_VorlansValueCard.frf")));
  ASSERT_TRUE(obsolete.open(QIODevice::WriteOnly));
  obsolete.close();
  Module().LoadReports();
  EXPECT_FALSE(obsolete.exists());
  ASSERT_EQ(Module().Reports().Count(), 2);
  const TReport *receipt = Module().Reports().GetReport(0);
  EXPECT_EQ(receipt->Name(), QStringLiteral("Quittung"));
  EXPECT_EQ(receipt->FileName(), ReceiptFile());
  EXPECT_TRUE(receipt->IsEmbedded());
  EXPECT_EQ(Module().Reports().GetReport(1)->Name(), QStringLiteral("Ladungen Wertkarten"));
  EXPECT_EQ(Module().Reports().GetReport(1)->FileName(), ValueCardFile());
  // An index behind the last report gives a null pointer.
  EXPECT_EQ(Module().Reports().GetReport(2), nullptr);
  EXPECT_EQ(Module().Reports().Find(ValueCardFile()), Module().Reports().GetReport(1));

  // A written file carries the template's version date.
  TDateTime version;
  ASSERT_TRUE(TryFileDateToDateTime(Module().BFReceipt().FileVersionAsFileAge(), version));
  // The equal times matter: a file just written is neither newer nor older than its template, so
  // the next comparison finds nothing to replace.
  EXPECT_EQ(QFileInfo(ReceiptFile()).lastModified(), ToQDateTime(version));

  // Writing gives the file the current time, and its six bytes tell an edited file from a restored
  // one by size alone.
  const auto writeEdited = [](const QString &file) {
    QFile handle(file);
    ASSERT_TRUE(handle.open(QIODevice::WriteOnly | QIODevice::Truncate));
    handle.write("edited");
  };
  // Edited later than the template: kept. Older than the template: replaced.
  writeEdited(ReceiptFile());
  writeEdited(ValueCardFile());
  // One day before the template's version makes this the outdated file, while the receipt keeps
  // the present time.
  SetAge(ValueCardFile(), ToQDateTime(version).addDays(-1));
  Module().RestoreReportFiles(false);
  EXPECT_EQ(QFileInfo(ReceiptFile()).size(), 6);
  EXPECT_EQ(QFileInfo(ValueCardFile()).size(), Module().BFVorlansValueCard().FileSize());

  // The options' restore writes one report always; a forced restore all.
  Module().RestoreReportFiles(false, &Module().BFReceipt());
  EXPECT_EQ(QFileInfo(ReceiptFile()).size(), Module().BFReceipt().FileSize());
  writeEdited(ReceiptFile());
  writeEdited(ValueCardFile());
  Module().RestoreReportFiles(true);
  EXPECT_EQ(QFileInfo(ReceiptFile()).size(), Module().BFReceipt().FileSize());
  EXPECT_EQ(QFileInfo(ValueCardFile()).size(), Module().BFVorlansValueCard().FileSize());
  EXPECT_TRUE(Dialogs->Boxes.empty());
}

TEST_P(ReportModule, ReportsTheLoadsOfARangeWithItsEndDay) {
  const int other = AddCard(4711, QStringLiteral("Waschküche Ost"));
  // One second before the range begins. With the load at midnight of 1 February it marks both
  // borders, while the one at 23:59 on 31 January must still be counted.
  AddCardAction(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)), TCardActionType::catLoad, SampleCard, 99);
  for (int day = 1; day <= 31; ++day)
    for (int hour : {8, 12, 17}) {
      // True at 17:30 on the 10th, 20th and 30th, which gives 3 clearings. The 31 days with three
      // actions each make 93 rows, so 90 loads are left.
      const bool clearing = day % 10 == 0 && hour == 17;
      AddCardAction(QDateTime(QDate(2024, 1, day), QTime(hour, 30)),
                    clearing ? TCardActionType::catClear : TCardActionType::catLoad,
                    hour == 12 ? other : SampleCard, clearing ? 5.25 : 10.1);
    }
  AddCardAction(QDateTime(QDate(2024, 1, 31), QTime(23, 59)), TCardActionType::catLoad, other, 0.4);
  AddCardAction(QDateTime(QDate(2024, 1, 15), QTime(9, 0)), TCardActionType::catCancel, other, 77);
  AddCardAction(QDateTime(QDate(2024, 2, 1), QTime(0, 0)), TCardActionType::catLoad, SampleCard, 88);
  // A load recorded before its card was written and not settled yet: shown as such, not summed.
  const int undecided =
      AddCardAction(QDateTime(QDate(2024, 2, 2), QTime(8, 0)), TCardActionType::catLoad, other, 50);
  ExecSQL(Db(), QStringLiteral("UPDATE \"CardActions\" SET \"CardStatus\" = ? WHERE \"PK\" = ?"),
          {CardActionStatusCode(TCardActionStatus::casUndecided), undecided});
  Module().LoadReports();
  TReportEngine &report = Module().Report();
  ASSERT_TRUE(Module().LoadReport(report, ValueCardFile()));

  Module().SetLadungen({true, QDate(2024, 1, 1), QDate(2024, 1, 31)}, std::nullopt);
  {
    // The log covers only the first output; the block ends it before the other ranges are printed.
    qxtest::TStatementLog log(Db());
    ASSERT_TRUE(Module().OutputReport(report, true));
    // The rows are read with the fields the report names only.
    const QStringList reads = log.Matching(QStringLiteral("LEFT JOIN \"Users\""));
    // Where the statements cannot be logged, the check of the fields is left out and the rest of
    // the test still runs.
    if (log.Available()) {
      ASSERT_FALSE(reads.isEmpty()) << log.Statements().join('\n').toStdString();
      for (const QString &read : reads) {
        EXPECT_TRUE(read.contains(QStringLiteral("AS \"VorlandUnits\""))) << read.toStdString();
        EXPECT_TRUE(read.contains(QStringLiteral("AS \"Cards.Description\""))) << read.toStdString();
        for (const char *unused : {"AS \"Notes\"", "AS \"UserName\"", "AS \"Receipt\""})
          EXPECT_FALSE(read.contains(QLatin1String(unused))) << read.toStdString();
      }
    }
  }
  ASSERT_EQ(Outputs.size(), 1);
  const int pages = PdfPageCount(Outputs[0]);
  EXPECT_EQ(pages, 2);
  const QStringList lines = PdfLines(Outputs[0]);
  const QString text = lines.join(QLatin1Char('\n'));
  EXPECT_TRUE(lines.contains(QStringLiteral("31.01.2024 23:59 4711 Waschküche Ost Ladung 0.40")))
      << text.toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("10.01.2024 17:30 Muster Karte Löschung 5.25")))
      << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("31.12.2023")));
  EXPECT_FALSE(text.contains(QStringLiteral("01.02.2024")));
  EXPECT_FALSE(text.contains(QStringLiteral("77.00"))); // a cancellation is no load
  // 90 loads of 10.10 and one of 0.40; 3 clearings of 5.25.
  EXPECT_TRUE(lines.contains(QStringLiteral("Total 909.40 15.75"))) << text.toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("Anzahl 91 3"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Seite 1 von 2")));
  EXPECT_TRUE(text.contains(QStringLiteral("Seite 2 von 2")));
  // The column titles are repeated on each page, so two pages show them twice.
  EXPECT_EQ(lines.count(QStringLiteral("Datum / Zeit Karte Beschreibung Vorgang Ladung Löschung")), 2);

  // The card administration's report: the selected card only.
  Module().SetLadungen({true, QDate(2024, 1, 1), QDate(2024, 1, 31)}, other);
  ASSERT_TRUE(Module().OutputReport(report, true));
  const QString cardText = Joined(Outputs[1]);
  EXPECT_FALSE(cardText.contains(QStringLiteral("Muster Karte"))) << cardText.toStdString();
  EXPECT_TRUE(cardText.contains(QStringLiteral("Total 313.50 0.00"))) << cardText.toStdString();

  // Without a range every load and clearing.
  Module().SetLadungen({false, QDate(), QDate()}, std::nullopt);
  ASSERT_TRUE(Module().OutputReport(report, true));
  const QString all = Joined(Outputs[2]);
  EXPECT_TRUE(all.contains(QStringLiteral("Total 1’096.40 15.75"))) << all.toStdString();
  EXPECT_TRUE(all.contains(QStringLiteral("02.02.2024 08:00 4711 Waschküche Ost Ladung ungeklärt 50.00")))
      << all.toStdString();
}

// A report on a server reads each of its data through a statement prepared
// once: one round trip a read, its rows streamed as they come.
TEST_P(ReportModule, EachReadOfAReportIsOneRoundTripOnceItsStatementIsPrepared) {
  for (int day = 1; day <= 20; ++day)
    AddCardAction(QDateTime(QDate(2024, 3, day), QTime(9, 15)), TCardActionType::catLoad, SampleCard, 20);
  Module().LoadReports();
  TReportEngine &report = Module().Report();
  ASSERT_TRUE(Module().LoadReport(report, ValueCardFile()));
  Module().SetLadungen({true, QDate(2024, 3, 1), QDate(2024, 3, 31)}, std::nullopt);
  // The first output prepares the statements. Counting starts after it, so the second one shows
  // the cost of a repeated report.
  ASSERT_TRUE(Module().OutputReport(report, true));
  qxtest::TRoundTrips trips(Db());
  ASSERT_TRUE(Module().OutputReport(report, true));
  // Skipping ends the test here on a database without a server, after both outputs have been
  // checked to succeed.
  if (!trips.Available())
    GTEST_SKIP() << "round trips are a server's";
  const QString sent = trips.Sent();
  EXPECT_GE(sent.count(QLatin1String("\tBind\t")), 2) << sent.toStdString(); // the loads, the operator's data
  // Each run of a prepared statement sends one Bind, so equal numbers mean that no read needed a
  // further trip for preparing or for fetching more rows.
  EXPECT_EQ(trips.Count(), sent.count(QLatin1String("\tBind\t"))) << sent.toStdString();
  ASSERT_EQ(Outputs.size(), 2);
  EXPECT_TRUE(PdfLines(Outputs[1]).contains(QStringLiteral("Anzahl 20 0")))
      << PdfLines(Outputs[1]).join('\n').toStdString();
}

QX_INSTANTIATE_DATABASE_TEST(ReportModule);

} // namespace
