/*
 * Tests the list of reports, from finding the report files to the printed lines, and the dialog
 * that asks for the date range. The fixture books three loads around the end of January, loads the
 * reports and builds the frame with a function in place of the range dialog. A print or preview
 * then runs through the frame's actions, and the tests read the resulting PDF texts and their
 * totals. The dialog is tested alone, without a database.
 */
#include "app/reports/RangeSelection.h"
#include "app/reports/Reports.h"
#include "tests/app/reports/ReportsFixture.h"
#include "tests/support/PdfText.h"
#include "tests/support/QtPrinters.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QRadioButton>

namespace {

class ReportList : public qxtest::ReportsTest {
protected:
  void SetUp() override {
    ReportsTest::SetUp();
    // A skip in the base SetUp only leaves that function, so this one has to stop by itself before
    // it uses the database. TearDown still runs and copes with the frame that was never made.
    if (IsSkipped())
      return;
    other = AddCard(4711, QStringLiteral("Waschküche Ost"));
    // The loads lie on the first second of January, on its last second and on the first second of
    // February. January therefore totals 10 + 20 = 30, and everything together 70.
    AddCardAction(QDateTime(QDate(2024, 1, 1), QTime(0, 0)), TCardActionType::catLoad, SampleCard, 10);
    AddCardAction(QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59)), TCardActionType::catLoad, other, 20);
    AddCardAction(QDateTime(QDate(2024, 2, 1), QTime(0, 0)), TCardActionType::catLoad, other, 40);
    Module().LoadReports();
    frame = std::make_unique<TFReports>(Module());
    frame->SelectRange = [this](TReportRangeFilter &filter) {
      ++rangeQuestions;
      // The range is handed over even when the answer is a rejection, so the frame has to go by
      // the returned value.
      filter = range;
      return rangeAnswer;
    };
    frame->Refresh();
  }
  void TearDown() override {
    // The frame was built on the module, so it goes before the base class takes down its part.
    frame.reset();
    ReportsTest::TearDown();
  }

  void WriteReport(const QString &file, const QByteArray &text) {
    QFile handle(QDir(ReportFolder()).filePath(file));
    ASSERT_TRUE(handle.open(QIODevice::WriteOnly));
    handle.write(text);
  }
  void Check(int row) { frame->CLRReports()->item(row)->setCheckState(Qt::Checked); }
  // The index must exist, which is why the tests assert the number of outputs first.
  QString Text(int output) { return qxtest::PdfLines(Outputs.at(output)).join(QLatin1Char('\n')); }

  int other = 0;
  std::unique_ptr<TFReports> frame;
  TReportRangeFilter range{true, QDate(2024, 1, 1), QDate(2024, 1, 31)};
  int rangeAnswer = QDialog::Accepted;
  int rangeQuestions = 0;
};

TEST_P(ReportList, ListsTheReportFilesThatLoad) {
  WriteReport(QStringLiteral("Eigen.qxr"), "<report name='Eigener Bericht'/>");
  // The missing end tag makes this report unreadable, and the next file has the wrong extension;
  // neither may appear in the list.
  WriteReport(QStringLiteral("Kaputt.qxr"), "<report name='Kaputt'>");
  WriteReport(QStringLiteral("Alt.frf"), "<report name='Alt'/>");
  frame->Refresh();
  QStringList names;
  for (int i = 0; i < frame->CLRReports()->count(); ++i)
    names << frame->CLRReports()->item(i)->text();
  EXPECT_EQ(names, QStringList({QStringLiteral("Eigener Bericht"), QStringLiteral("Ladungen Wertkarten")}));
  EXPECT_EQ(frame->CLRReports()->item(1)->data(Qt::UserRole).toString(),
            QDir(ReportFolder()).filePath(QStringLiteral("VorlansValueCard.qxr")));
}

// With nothing checked, the operator gets a message and is not asked for a range. With a report
// checked, rejecting the range ends the run without output.
TEST_P(ReportList, AsksForAReportThenForTheRange) {
  frame->APrintExecute();
  ASSERT_EQ(Dialogs->Boxes.size(), 1u);
  EXPECT_EQ(Dialogs->Boxes[0].Text, QStringLiteral("Sie haben keine Auswertung ausgewählt!"));
  EXPECT_EQ(Dialogs->Boxes[0].Type, mtInformation);
  EXPECT_EQ(rangeQuestions, 0);

  Check(0);
  rangeAnswer = QDialog::Rejected;
  frame->APrintExecute();
  EXPECT_EQ(rangeQuestions, 1);
  EXPECT_TRUE(Outputs.isEmpty());
}

// The end date counts as a whole day: the load at 23:59:59 on 31 January is in, the one at
// midnight after it is out.
TEST_P(ReportList, RunsTheCheckedAndTheSelectedReportsOnceEachForTheRangeWithItsEndDay) {
  Check(0);
  frame->CLRReports()->setCurrentRow(0);
  frame->APrintExecute();
  ASSERT_EQ(Outputs.size(), 1); // checked and selected: once
  EXPECT_EQ(OutputKinds.back(), TReportOutputKind::Printer);
  const QString january = Text(0);
  EXPECT_TRUE(january.contains(QStringLiteral("31.01.2024 23:59 4711 Waschküche Ost Ladung 20.00")))
      << january.toStdString();
  EXPECT_TRUE(january.contains(QStringLiteral("01.01.2024 00:00")));
  EXPECT_FALSE(january.contains(QStringLiteral("01.02.2024")));
  EXPECT_TRUE(january.contains(QStringLiteral("Total 30.00 0.00")));

  // With the range switched off its dates no longer count, and the February load brings the total
  // to 70.
  range.Active = false;
  frame->APreviewExecute();
  ASSERT_EQ(Outputs.size(), 2);
  EXPECT_EQ(OutputKinds.back(), TReportOutputKind::Preview);
  EXPECT_TRUE(Text(1).contains(QStringLiteral("Total 70.00 0.00")));
}

TEST_P(ReportList, ReportsOnlyTheSelectedCardInTheCardAdministration) {
  TFReports cardReports(Module());
  // The object name is what distinguishes this frame from the main one, which is built on the same
  // module and reports every card.
  cardReports.setObjectName(QStringLiteral("FCAReports"));
  // A card read while the range is asked for selects another card: the
  // report is of the card chosen when the operator started it.
  cardReports.SelectRange = [&](TReportRangeFilter &filter) {
    SelectedCardID = SampleCard;
    return frame->SelectRange(filter);
  };
  cardReports.Refresh();
  cardReports.CLRReports()->item(0)->setCheckState(Qt::Checked);
  SelectedCardID = other;
  cardReports.APrintExecute();
  ASSERT_EQ(Outputs.size(), 1);
  EXPECT_FALSE(Text(0).contains(QStringLiteral("Muster Karte")));
  // 20 is the January load of the card selected at the start; the sample card would have given 10.
  EXPECT_TRUE(Text(0).contains(QStringLiteral("Total 20.00 0.00"))) << Text(0).toStdString();

  // The main list afterwards: every card again.
  Check(0);
  // The sample card is still selected at this point, yet the main list must not be narrowed to it.
  frame->APrintExecute();
  ASSERT_EQ(Outputs.size(), 2);
  EXPECT_TRUE(Text(1).contains(QStringLiteral("Total 30.00 0.00")));
}

QX_INSTANTIATE_DATABASE_TEST(ReportList);

// The dialog opens on everything even if the filter passed in is active, but it takes over the
// dates, so they are there once the restriction is chosen. Choosing it enables both date fields,
// and Store then writes the dates along with the active flag.
TEST(ReportRangeSelection, StartsOnEverythingAndTakesTheChoice) {
  TFReportRangeSelection dialog;
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Bereichsauswahl"));
  TReportRangeFilter filter{true, QDate(2024, 1, 1), QDate(2024, 1, 31)};
  dialog.Load(filter);
  EXPECT_TRUE(dialog.AllButton()->isChecked());
  EXPECT_FALSE(dialog.FromEdit()->isEnabled());
  EXPECT_FALSE(dialog.ToEdit()->isEnabled());
  EXPECT_EQ(dialog.FromEdit()->date(), QDate(2024, 1, 1));
  dialog.Store(filter);
  EXPECT_FALSE(filter.Active);

  dialog.RestrictedButton()->setChecked(true);
  EXPECT_TRUE(dialog.FromEdit()->isEnabled());
  EXPECT_TRUE(dialog.ToEdit()->isEnabled());
  dialog.ToEdit()->setDate(QDate(2024, 2, 29));
  dialog.Store(filter);
  EXPECT_TRUE(filter.Active);
  EXPECT_EQ(filter.From, QDate(2024, 1, 1));
  EXPECT_EQ(filter.To, QDate(2024, 2, 29));
}

} // namespace
