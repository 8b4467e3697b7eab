/*
 * Exercises the options dialog and the small dialog for the operator number. For the options, the
 * fixture saves the global settings that the tests change, builds a new dialog for each test and
 * puts the settings back at the end. The tests work the widgets through Execute and then compare
 * the global settings and the dialog's own TreeSettings: Apply and OK store, Cancel does not. The
 * operator number tests need no database; they install a settings object of their own and look at
 * the number that Execute changes by reference.
 */
#include "app/cardui/VorlanValue.h"
#include "app/dialogs/DBSettings.h"
#include "app/dialogs/MasterSettings.h"
#include "app/dialogs/OperatorNo.h"
#include "app/reports/DMReports.h"
#include "library/core/ui/QXNumEdit.h"
#include "tests/app/dialogs/LogonFixture.h"
#include "tests/support/DefaultLocale.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

using namespace qxtest;

class MasterSettings : public LogonTest {
protected:
  // Set in the constructor, so the two readers are named before LogonTest::SetUp runs.
  // TheReaderChosenIsApplied counts on exactly two.
  MasterSettings() { devices = {{QStringLiteral("Simulator 1"), 0}, {QStringLiteral("Simulator 2"), 0}}; }
  void SetUp() override {
    LogonTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    const TGlobalSettings &settings = GlobalSettings();
    // The values are assigned by position, so their order must match the members of saved. A
    // further setting that a test changes has to be added to the struct, here and in TearDown, or
    // it leaks into the tests that follow.
    saved = {settings.CardUnit(),     settings.CardValueDescription(),
             settings.CardDecimals(), settings.PredefinedCardValues(),
             settings.Operator(),     settings.ReportSettings(),
             settings.User()};
    // The options dialog gets this one by reference, so it is made first and destroyed last. The
    // nullptr means that options has no reports; the test of the report list builds a dialog with
    // them.
    dbSettings = std::make_unique<TFDBSettings>(*database);
    options = std::make_unique<TFMasterSettings>(*database, *dbSettings, nullptr);
  }
  void TearDown() override {
    // When the set-up was skipped nothing was saved, and writing saved back would replace the
    // settings with empty values.
    if (IsSkipped()) {
      LogonTest::TearDown();
      return;
    }
    options.reset();
    dbSettings.reset();
    TGlobalSettings &settings = GlobalSettings();
    settings.SetCardUnit(saved.CardUnit);
    settings.SetCardValueDescription(saved.CardValueDescription);
    settings.SetCardDecimals(saved.CardDecimals);
    settings.PredefinedCardValues() = saved.Amounts;
    settings.Operator() = saved.Operator;
    settings.ReportSettings() = saved.Reports;
    settings.SetUser(saved.User);
    LogonTest::TearDown();
  }

  // Opens the options in the mode, runs `act` in them; the modal result.
  int Execute(int mode, std::function<void(TFMasterSettings *)> act) {
    WhenModalOpens<TFMasterSettings>(std::move(act));
    return options->Execute(mode);
  }
  // Pages hidden by a mode remain in the tab widget and are included in count(), so each tab is
  // asked for its visibility. The names come in tab order, which the comparisons rely on.
  static QStringList VisiblePages(TFMasterSettings *dialog) {
    QStringList pages;
    for (int i = 0; i < dialog->PCOptions->count(); ++i)
      if (dialog->PCOptions->isTabVisible(i))
        pages << dialog->PCOptions->tabText(i);
    return pages;
  }
  // A row reads tab, number counted from 1, tab, amount. With a decimal comma, row 0 holding 10
  // shows 1 and 10,00; an amount of zero shows a dash.
  static QString Row(TFMasterSettings *dialog, int row) {
    return dialog->TLBPredefinedCardValues->item(row)->text();
  }

  // The settings the tests change, as they were.
  struct {
    QString CardUnit, CardValueDescription;
    int CardDecimals = 0;
    TPredefinedCardValues Amounts;
    TOperatorData Operator;
    TReportSettings Reports;
    TQXCardUser User = TQXCardUser::uUnknown;
  } saved;
  std::unique_ptr<TFDBSettings> dbSettings;
  std::unique_ptr<TFMasterSettings> options;
};

// What the dialog must look like in one mode of Execute. Mode 1 is the narrow one: the operator
// page alone, without Cancel and Apply. Pages holds the captions, while Current and Focus are
// object names; an empty Focus leaves the focus unchecked.
struct TModeCase {
  int Mode;
  QStringList Pages;
  const char *Current;
  bool Additional, Cancel, Apply;
  const char *Focus;
};

TEST_P(MasterSettings, EachModeShowsItsPagesAndButtons) {
  const TModeCase cases[] = {
      {0,
       {"Vorgaben", "Betreiber", "Datenbank", "Berichte", "Verschiedenes"},
       "TSDefaults",
       true,
       true,
       true,
       ""},
      {1, {"Betreiber"}, "TSOperator", false, false, false, "ECompany"},
      {2, {"Verschiedenes"}, "TSMisc", true, true, true, "CBVCardReader"},
  };
  for (const TModeCase &c : cases) {
    SCOPED_TRACE(c.Mode);
    EXPECT_EQ(Execute(c.Mode,
                      [&](TFMasterSettings *dialog) {
                        EXPECT_EQ(VisiblePages(dialog), c.Pages);
                        EXPECT_EQ(dialog->PCOptions->currentWidget()->objectName(), c.Current);
                        // isHidden tells whether the box itself was hidden. isVisible would also
                        // be false when just its page or another parent is not showing.
                        EXPECT_EQ(!dialog->GBAdditional->isHidden(), c.Additional);
                        EXPECT_EQ(dialog->ADBCancel->isVisible(), c.Cancel);
                        EXPECT_EQ(dialog->ADBApply->isVisible(), c.Apply);
                        if (*c.Focus) {
                          ASSERT_NE(dialog->focusWidget(), nullptr);
                          EXPECT_EQ(dialog->focusWidget()->objectName(), c.Focus);
                        }
                        // Closing the window is no confirmation, in mode 1 neither.
                        dialog->reject();
                      }),
              mrCancel);
  }
}

// Both runs use the same dialog object. The first types EUR and cancels, so the second must open
// with CHF again: the fields have to be filled from the settings at each Execute and may not keep
// what was typed before.
TEST_P(MasterSettings, ShowsAndStoresTheSettingsAndTheCompanyRecord) {
  TGlobalSettings &settings = GlobalSettings();
  settings.SetCardUnit(QStringLiteral("CHF"));
  settings.SetCardValueDescription(QStringLiteral("Kartenwert"));
  settings.SetCardDecimals(2);
  settings.Operator().SetCompany(QStringLiteral("Waschsalon AG"));
  settings.Operator().SetStreet(QStringLiteral("Seestrasse 4\nPostfach"));
  settings.Operator().SetCompanyIDDescr(QStringLiteral("MWSt-Nr."));
  settings.Operator().SetVAT(7.6f);
  settings.Operator().SetOperatorNo(1234);
  settings.ReportSettings() = {true, 2};
  // These belong to the dialog object and not to the global settings, so TearDown has nothing to
  // restore for them.
  options->TreeSettings = {QStringLiteral("/tmp/berichte"), poDialog};

  // Cancel keeps everything.
  EXPECT_EQ(Execute(0,
                    [](TFMasterSettings *dialog) {
                      dialog->CBCardUnit->setEditText(QStringLiteral("EUR"));
                      dialog->ADBCancel->click();
                    }),
            mrCancel);
  EXPECT_EQ(settings.CardUnit(), "CHF");

  int applied = 0;
  options->OnApply = [&] {
    ++applied;
    EXPECT_EQ(GlobalSettings().CardUnit(), "Jetons") << "stored before the caller saves";
  };
  EXPECT_EQ(Execute(0,
                    [](TFMasterSettings *dialog) {
                      EXPECT_EQ(dialog->CBCardUnit->currentText(), "CHF");
                      EXPECT_EQ(dialog->CBCardValue->currentText(), "Kartenwert");
                      EXPECT_EQ(dialog->SECardDecimals->value(), 2);
                      EXPECT_EQ(dialog->ECompany->text(), "Waschsalon AG");
                      EXPECT_EQ(dialog->MStreet->toPlainText(), "Seestrasse 4\nPostfach");
                      EXPECT_EQ(dialog->CBCompanyIDType->currentText(), "MWSt-Nr.");
                      // The rate is held as a float, and 7.6f is slightly less than 7.6 as a
                      // double. The values agree because the spin box rounds to its two decimals.
                      EXPECT_DOUBLE_EQ(dialog->SEVAT->value(), 7.6);
                      EXPECT_EQ(dialog->BEOperatorNo->text(), "1234");
                      EXPECT_TRUE(dialog->ACBRPrintHeader->isChecked());
                      EXPECT_EQ(dialog->SERNumberOfReceipts->value(), 2);
                      EXPECT_EQ(dialog->CBPrintOutput->currentText(), "Druckerdialog");
                      EXPECT_EQ(QDir::fromNativeSeparators(dialog->EReportFolder->text()), "/tmp/berichte");
                      EXPECT_EQ(dialog->EZIPCode->maxLength(), 5);
                      EXPECT_EQ(dialog->SECardDecimals->maximum(), 4);
                      EXPECT_EQ(dialog->SERNumberOfReceipts->maximum(), 4);

                      dialog->CBCardUnit->setEditText(QStringLiteral("Jetons"));
                      // Apply stores while the window stays open. Up to here the unit is the one
                      // change, so OnApply finds Jetons; the edits that follow are left for OK.
                      dialog->ADBApply->click();
                      // Entries are picked by position: index 1 is "Betrag auf Karte" here and
                      // "UST-ID" in the list of ID types below. Reordering either list breaks the
                      // expectations at the end.
                      dialog->CBCardValue->setCurrentIndex(1);
                      dialog->SECardDecimals->setValue(0);
                      dialog->ECompany->setText(QStringLiteral("Wäscherei Muster"));
                      dialog->MStreet->setPlainText(QStringLiteral("Hauptgasse 1"));
                      dialog->EZIPCode->setText(QStringLiteral("8000"));
                      dialog->CBCompanyIDType->setCurrentIndex(1);
                      dialog->SEVAT->setValue(8.1);
                      dialog->ACBRPrintHeader->setChecked(false);
                      dialog->SERNumberOfReceipts->setValue(0);
                      dialog->CBPrintOutput->setCurrentIndex(0);
                      dialog->EReportFolder->setText(QStringLiteral("/tmp/andere"));
                      dialog->ADBOK->click();
                    }),
            mrOk);
  // The one call comes from Apply. OK stores its changes without calling OnApply and reports them
  // to the caller by mrOk.
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(settings.CardUnit(), "Jetons");
  EXPECT_EQ(settings.CardValueDescription(), "Betrag auf Karte");
  EXPECT_EQ(settings.CardDecimals(), 0);
  EXPECT_EQ(settings.Operator().Company(), "Wäscherei Muster");
  EXPECT_EQ(settings.Operator().Street(), "Hauptgasse 1");
  EXPECT_EQ(settings.Operator().ZIPCode(), "8000");
  EXPECT_EQ(settings.Operator().CompanyIDDescr(), "UST-ID");
  EXPECT_FLOAT_EQ(settings.Operator().VAT(), 8.1f);
  // The number was not touched in the dialog, so OK has to leave it as it was.
  EXPECT_EQ(settings.Operator().GetOperatorNo(), 1234);
  EXPECT_FALSE(settings.ReportSettings().PrintHeader);
  EXPECT_EQ(settings.ReportSettings().ReceiptCount, 0);
  // The output is stored by its value: the list starts with the preview.
  EXPECT_EQ(options->TreeSettings.PrintOutput, poPreview);
  EXPECT_EQ(options->TreeSettings.ReportFolder, "/tmp/andere");
}

// Amounts and the VAT rate follow the operator's decimal separator, as on the
// value frames, the lists and the receipts.
TEST_P(MasterSettings, AmountsAndTheVATRateShowTheRegionalDecimalSeparator) {
  TGlobalSettings &settings = GlobalSettings();
  settings.SetCardDecimals(2);
  settings.PredefinedCardValues().SetValue(0, Currency::FromUnits(5));
  settings.Operator().SetVAT(7.6f);
  const std::pair<QLocale::Country, const char *> cases[] = {{QLocale::Switzerland, "."},
                                                             {QLocale::Germany, ","}};
  for (const auto &[country, separator] : cases) {
    // The dialog was made in SetUp, before this locale was set. The test therefore passes only if
    // the separator is taken anew at each Execute: 5 units show as 5.00 in the first turn and as
    // 5,00 in the second.
    const qxtest::TDefaultLocale locale(QLocale(QLocale::German, country));
    // Before C++20 a lambda cannot capture a structured binding directly, hence the copy under the
    // same name.
    Execute(0, [&, separator = separator](TFMasterSettings *dialog) {
      EXPECT_EQ(Row(dialog, 0), QStringLiteral("\t1\t5") + separator + "00");
      EXPECT_EQ(dialog->SEVAT->text(), QStringLiteral("7") + separator + "60");
      dialog->ADBCancel->click();
    });
  }
}

TEST_P(MasterSettings, AmountsAreEditedAndDeletedInTheirRows) {
  const qxtest::TDefaultLocale locale(QLocale(QLocale::German, QLocale::Germany));
  TGlobalSettings &settings = GlobalSettings();
  settings.SetCardDecimals(2);
  // Row i gets 10 * (i + 1), so row 0 holds 10 and row 2 holds 30. The last row is emptied
  // afterwards, to have one without an amount.
  for (int i = 0; i < 10; ++i)
    settings.PredefinedCardValues().SetValue(i, Currency::FromUnits(10 * (i + 1)));
  settings.PredefinedCardValues().SetValue(9, Currency());
  EXPECT_EQ(Execute(0,
                    [&](TFMasterSettings *dialog) {
                      EXPECT_EQ(Row(dialog, 0), "\t1\t10,00");
                      EXPECT_EQ(Row(dialog, 9), "\t10\t-");
                      // Without a current row there is nothing to edit or delete, so both actions
                      // stay off until one is selected.
                      EXPECT_FALSE(dialog->ACVEdit->isEnabled());
                      EXPECT_FALSE(dialog->ACVDelete->isEnabled());

                      dialog->TLBPredefinedCardValues->setCurrentRow(2);
                      EXPECT_TRUE(dialog->ACVDelete->isEnabled());
                      // The answer must be in place before the click, because the question is
                      // asked and answered within it. No keeps the 30,00, Yes turns it into a
                      // dash.
                      dialogs->Answers = {mrNo};
                      dialog->ACVDelete->click();
                      EXPECT_EQ(Row(dialog, 2), "\t3\t30,00");
                      dialogs->Answers = {mrYes};
                      dialog->ACVDelete->click();
                      EXPECT_EQ(Row(dialog, 2), "\t3\t-");

                      dialog->TLBPredefinedCardValues->setCurrentRow(9);
                      // Registered from inside the outer dialog's steps: Edit opens a second modal
                      // dialog, and its click returns once that one is closed.
                      WhenModalOpens<TFVorlanValue>([](TFVorlanValue *amount) {
                        // With two card decimals the amount may have cents, so the edit must not
                        // be limited to whole numbers. The 1250 cents entered next appear as 12,50
                        // in the row.
                        EXPECT_FALSE(amount->NEValue->IntegersOnly());
                        amount->NEValue->SetValue(Currency::FromCents(1250));
                        amount->BBOK->click();
                      });
                      dialog->ACVEdit->click();
                      EXPECT_EQ(Row(dialog, 9), "\t10\t12,50");
                      dialog->ADBOK->click();
                    }),
            mrOk);
  EXPECT_EQ(Messages(),
            QStringList(2, "Sind Sie sicher, dass Sie den markierten Ladebetrag löschen wollen?"));
  // Deleting sets the amount to zero in its place. Had the rows moved up, row 2 would now hold 40.
  EXPECT_EQ(settings.PredefinedCardValues().GetValue(2), Currency());
  EXPECT_EQ(settings.PredefinedCardValues().GetValue(1), Currency::FromUnits(20));
  EXPECT_EQ(settings.PredefinedCardValues().GetValue(9), Currency::FromCents(1250));
}

TEST_P(MasterSettings, TheReaderChosenIsApplied) {
  const QString first = manager->ReaderName();
  EXPECT_EQ(Execute(2,
                    [&](TFMasterSettings *dialog) {
                      QStringList offered;
                      for (int i = 0; i < dialog->CBVCardReader->count(); ++i)
                        offered << dialog->CBVCardReader->itemText(i);
                      EXPECT_EQ(offered.size(), 2) << offered.join('|').toStdString();
                      EXPECT_EQ(dialog->CBVCardReader->currentText(), first);
                      // Picks the other of the two entries whichever is current: 0 gives 1, and 1
                      // gives 0.
                      dialog->CBVCardReader->setCurrentIndex(1 - dialog->CBVCardReader->currentIndex());
                      dialog->ADBOK->click();
                    }),
            mrOk);
  EXPECT_NE(manager->ReaderName(), first);
  // The new reader must also be in operation, not just entered by name.
  EXPECT_TRUE(manager->ReaderActive());
}

TEST_P(MasterSettings, TheReportsOfTheFolderAreListedAndOnlyCarriedOnesRestored) {
  QTemporaryDir folder;
  TDMR reports({[this] { return database->Data(); }, [&] { return folder.path(); }, {}, {}, {}});
  reports.LoadReports(); // writes the carried templates into the folder
  // A readable report under a name that is not among the carried templates: it has to be listed,
  // but not offered for restoring.
  QFile::copy(reports.ReceiptFileName(), folder.filePath(QStringLiteral("Eigene.qxr")));
  // This file has the extension of a report without the content of one, so the listing has to cope
  // with a file it cannot read.
  QFile broken(folder.filePath(QStringLiteral("Kaputt.qxr")));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("kein Bericht");
  broken.close();
  const QString receipt = QFileInfo(reports.ReceiptFileName()).fileName();

  TFMasterSettings dialog(*database, *dbSettings, &reports);
  dialog.TreeSettings.ReportFolder = folder.path();
  // Replaces the folder selection. The suffix shows both that the dialog passed its current folder
  // and that the answer reached the edit.
  dialog.ChooseFolder = [](const QString &start) { return start + QStringLiteral("/neu"); };
  QStringList listed;
  // Index 1 is for the operator's own report in the first row, index 0 for the receipt in the last
  // one.
  bool restorable[2] = {};
  WhenModalOpens<TFMasterSettings>([&](TFMasterSettings *shown) {
    for (int i = 0; i < shown->LBReports->count(); ++i)
      listed << shown->LBReports->item(i)->text();
    shown->LBReports->setCurrentRow(0);
    restorable[1] = shown->ARRestore->isEnabled();
    shown->LBReports->setCurrentRow(int(listed.size()) - 1);
    restorable[0] = shown->ARRestore->isEnabled();
    // The receipt is the selected row at this point, so Restore acts on it. With the file gone, it
    // has to be written anew, which gives the first of the two messages.
    QFile::remove(reports.ReceiptFileName());
    shown->ARRestore->click();
    // A file that cannot be written (a folder of its name stands there): the error only.
    QFile::remove(reports.ReceiptFileName());
    QDir().mkpath(reports.ReceiptFileName());
    shown->ARRestore->click();
    QDir(reports.ReceiptFileName()).removeRecursively();
    shown->ABSearchReportFolder->click();
    EXPECT_EQ(QDir::fromNativeSeparators(shown->EReportFolder->text()),
              folder.path() + QStringLiteral("/neu"));
    shown->ADBCancel->click();
  });
  dialog.Execute(0);
  // An ASSERT, because the lines below read entries 0 and 2 and must not run on a shorter list.
  ASSERT_EQ(listed.size(), 3) << listed.join('|').toStdString();
  EXPECT_TRUE(listed[0].endsWith(QStringLiteral(" (Eigene.qxr)"))) << listed[0].toStdString();
  EXPECT_TRUE(listed[2].endsWith(QStringLiteral(" (") + receipt + QLatin1Char(')')))
      << listed[2].toStdString();
  EXPECT_TRUE(restorable[0]) << "the receipt is carried";
  EXPECT_FALSE(restorable[1]) << "a report of the operator's own is not";
  const QStringList messages = Messages();
  ASSERT_EQ(messages.size(), 2) << messages.join('\n').toStdString();
  EXPECT_EQ(messages[0], "Die Bericht wurde wiederhergestellt!");
  EXPECT_TRUE(messages[1].startsWith("Die Berichtsdatei " + reports.ReceiptFileName() +
                                     " konnte nicht geschrieben werden"))
      << messages[1].toStdString();
  EXPECT_EQ(dialogs->Boxes[1].Type, mtError);
}

QX_INSTANTIATE_DATABASE_TEST(MasterSettings);

// --- the operator number

class OperatorNo : public ::testing::Test {
protected:
  // The number dialog depends on the card user in GlobalSettings(), so an object has to be
  // installed before a test sets it. This fixture has no LogonTest beneath it to provide one.
  void SetUp() override { globalSettings.Install(QXCreate<TGlobalSettings>()); }
  // The installation's settings, as the program's root holds them.
  TQXOwnedService<TGlobalSettings> globalSettings;
};

// One run of the dialog: the card user and number it starts from, the state it must open with, the
// operator's steps and the number that comes back. Stored numbers below 1000 appear in the edit as
// 1000, so 0 and 99 both show 1000, while 4321 shows as it is.
struct TOperatorCase {
  const char *Case;
  TQXCardUser User;
  quint16 Stored;
  int Preselected; // 0 Löschen, 1 Ignorieren, 2 Überschreiben mit
  bool OthersEnabled;
  int Shown;
  int Choice; // clicked before OK; -1 none
  int Edited; // typed into the edit; 0 none
  quint16 Result;
};

TEST_F(OperatorNo, OffersTheChoicesOfTheCardUserAndAnswersTheNumber) {
  const TQXCardUser energy = TQXCardUser::uUser8;
  const TQXCardUser other = TQXCardUser::uUnknown;
  // The stored number decides the preselection: 0 clears, 99 ignores, 4321 overwrites. For uUser8
  // overwriting is the one choice left open, so 99 turns into the 1000 shown on a plain OK, and a
  // stored 4321 cannot be cleared.
  const TOperatorCase cases[] = {
      {"cleared", other, 0, 0, true, 1000, -1, 0, 0},
      {"ignored", other, 99, 1, true, 1000, -1, 0, 99},
      {"a number", other, 4321, 2, true, 4321, -1, 0, 4321},
      {"a number typed", other, 0, 0, true, 1000, 2, 2500, 2500},
      {"cleared from a number", other, 4321, 2, true, 4321, 0, 0, 0},
      {"energy below 1000", energy, 99, 2, false, 1000, -1, 0, 1000},
      {"energy may not clear", energy, 4321, 2, false, 4321, 0, 0, 4321},
  };
  for (const TOperatorCase &c : cases) {
    SCOPED_TRACE(c.Case);
    GlobalSettings().SetUser(c.User);
    TFOperatorNo dialog;
    WhenModalOpens<TFOperatorNo>([&](TFOperatorNo *shown) {
      EXPECT_EQ(shown->RGMode->checkedId(), c.Preselected);
      EXPECT_EQ(shown->RBMode[0]->isEnabled(), c.OthersEnabled);
      EXPECT_EQ(shown->RBMode[1]->isEnabled(), c.OthersEnabled);
      EXPECT_EQ(shown->NEOperatorNo->value(), c.Shown);
      EXPECT_EQ(shown->NEOperatorNo->isEnabled(), c.Preselected == 2);
      // In Qt, click() on a disabled button does nothing. The last row relies on this: its click
      // on choice 0 has no effect and 4321 remains.
      if (c.Choice >= 0)
        shown->RBMode[c.Choice]->click();
      if (c.Edited)
        shown->NEOperatorNo->setValue(c.Edited);
      shown->BBOK->click();
    });
    // Execute writes its answer into the argument, so each case passes a copy of its stored number
    // and compares that copy afterwards.
    quint16 number = c.Stored;
    EXPECT_EQ(dialog.Execute(number), mrOk);
    EXPECT_EQ(number, c.Result);
  }
}

TEST_F(OperatorNo, CancelKeepsTheNumber) {
  TFOperatorNo dialog;
  WhenModalOpens<TFOperatorNo>([](TFOperatorNo *shown) {
    // Clearing is chosen so that a failure would show: confirmed with OK, the same click gives 0.
    shown->RBMode[0]->click();
    shown->BBCancel->click();
  });
  quint16 number = 4321;
  EXPECT_EQ(dialog.Execute(number), mrCancel);
  EXPECT_EQ(number, 4321);
}

} // namespace
