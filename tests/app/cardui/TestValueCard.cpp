/*
 * Drives the value card frame, its amount rows and the amount dialog through their real widgets,
 * and checks captions, limits, message boxes and the writes that reach the controller. Most cases
 * share a fixture that puts the dialog service, locale and settings in place before it builds the
 * frame on a fake controller and a small card administration. A case then changes the state of
 * those fakes and calls Refresh or ReadCard, because the frame takes changes in through these
 * calls. The last case runs the frame on the real controller and administration over a test
 * database, without a reader.
 */
#include "app/cardui/SimpleVorlan.h"
#include "app/cardui/ValueCard.h"
#include "app/cardui/ValueCardController.h"
#include "app/cardui/VorlanValue.h"
#include "app/controller/ControllerPorts.h"
#include "app/controller/DataModule.h"
#include "app/database/GlobalSettings.h"
#include "cards/manager/CardManagerServices.h"
#include "library/core/QXService.h"
#include "library/core/ui/QXNumEdit.h"
#include "readers/facade/CardReaderServices.h"
#include "tests/app/cardui/CardUiFixture.h"
#include "tests/app/cardui/DoubleClick.h"
#include "tests/app/cardui/FakeValueCardController.h"
#include "tests/library/core/ui/UiTestSupport.h"
#include "tests/support/FakeDialogService.h"
#include "tests/support/QtPrinters.h"

#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using qxtest::TFakeValueCardController;
using TWrite = TFakeValueCardController::TWrite;

// Whole currency units, so Units(25) shows as 25.00; amounts with cents are built with
// Currency::FromCents instead.
Currency Units(int units) {
  return Currency::FromUnits(units);
}

// The card administration of these tests: the key of the selected entry and
// the series of its root group, no link to it; it notes what it is asked for.
class TSelection : public ICardAdministration {
public:
  // Zero stands for no selection: SelectedStoredEntry then returns nothing, whatever Series holds.
  int Selected = 0;
  quint8 Series = 0;
  // Grows with each of the three Selected queries and is not emptied between refreshes, so back()
  // is the filter of the latest query.
  std::vector<TCardNodeTypes> Asked;
  // Gives null even when an entry is selected, so the series can reach the frame only through
  // SelectedStoredEntry.
  TCardProperties *SelectedCard(const TCardNodeTypes &types) override {
    Asked.push_back(types);
    return nullptr;
  }
  int SelectedCardID(const TCardNodeTypes &types) override {
    Asked.push_back(types);
    return Selected;
  }
  std::optional<TCardEntry> SelectedStoredEntry(const TCardNodeTypes &types) override {
    Asked.push_back(types);
    if (Selected == 0)
      return std::nullopt;
    TCardEntry entry;
    entry.RootSeries = Series;
    return entry;
  }
  // The selecting calls do nothing here; a case sets Selected and Series directly.
  bool SelectCardByID(int, const TCardNodeTypes &) override { return false; }
  bool SelectCardByNumber(int) override { return false; }
  void AddValueCard(int) override {}
};

class ValueCard : public ::testing::Test {
protected:
  // The frame is built last, so the service, locale and settings exist before its constructor
  // runs. The Swiss locale matters for the expected texts: it writes 5.00 with a point, where
  // de_DE would write 5,00.
  void SetUp() override {
    dialogs = qxtest::InstallFakeDialogService();
    QLocale::setDefault(QLocale(QStringLiteral("de_CH")));
    globalSettings.Install(QXCreate<TGlobalSettings>());
    GlobalSettings().SetCardUnit(QStringLiteral("CHF"));
    GlobalSettings().SetCardValueDescription(QStringLiteral("Kartenwert"));
    GlobalSettings().SetCardDecimals(2);
    // Ten slots, of which the last two are zero; a zero amount is expected to hide its row.
    const int defaults[] = {5, 10, 15, 20, 25, 30, 50, 100, 0, 0};
    for (int i = 0; i < 10; ++i)
      GlobalSettings().PredefinedCardValues().SetValue(i, Units(defaults[i]));
    frame = std::make_unique<TFValueCard>(controller, administration);
    frame->resize(420, 560);
  }
  void TearDown() override {
    // The frame goes first, while the controller, administration and settings it was built on
    // still exist. The default locale is process-wide, so it is put back for the tests that
    // follow.
    frame.reset();
    QLocale::setDefault(QLocale::c());
    SetDialogService(nullptr);
  }
  // Clears the field first, since key clicks would add to the text already there. The text goes in
  // key by key, so the edit's own input handling decides what stays.
  void Type(TFSimpleVorlan *row, const QString &text) {
    row->NEVorlanValue->clear();
    QTest::keyClicks(row->NEVorlanValue, text);
  }

  // The installed fake itself: cases queue replies in Answers and read the shown boxes from Boxes.
  std::shared_ptr<qxtest::TFakeDialogService> dialogs;
  // The installation's settings, as the program's root holds them.
  TQXOwnedService<TGlobalSettings> globalSettings;
  TFakeValueCardController controller;
  TSelection administration;
  std::unique_ptr<TFValueCard> frame;
};

TEST_F(ValueCard, RefreshSetsCaptionsAndOffersThePredefinedAmounts) {
  // SetUp built the frame under "Kartenwert", so finding "Guthaben" in the captions shows that
  // Refresh reads the settings again.
  GlobalSettings().SetCardValueDescription(QStringLiteral("Guthaben"));
  controller.Present = false;
  frame->Refresh();
  EXPECT_EQ(frame->GBCardValue->title(), "Guthaben");
  EXPECT_EQ(frame->GBCardValue->toolTip(), "Aktueller Guthaben auf der Karte");
  EXPECT_EQ(frame->GBWriteCard->title(), "Guthaben schreiben");
  EXPECT_EQ(frame->PCardValue->text(), "Keine Karte gefunden. Bitte Karte einstecken.");
  EXPECT_EQ(frame->ASBDeleteCard->text(), "Karte löschen");

  const QStringList shown = {"5.00", "10.00", "15.00", "20.00", "25.00", "30.00", "50.00", "100.00"};
  for (int i = 0; i < TFValueCard::PredefinedRows; ++i) {
    TFSimpleVorlan *row = frame->FSCValue[size_t(i)];
    SCOPED_TRACE(i);
    // The frame is never shown in this case, so isVisible would be false for every row;
    // isVisibleTo tells whether the row would appear along with the frame.
    EXPECT_EQ(row->isVisibleTo(frame.get()), i < 8);
    if (i >= 8)
      continue;
    EXPECT_EQ(row->NEVorlanValue->text(), shown[i]);
    EXPECT_TRUE(row->NEVorlanValue->isReadOnly());
    EXPECT_FALSE(row->NEVorlanValue->isEnabled());
    EXPECT_EQ(row->ASBWriteCard->text(), "CHF auf Karte schreiben");
    EXPECT_EQ(row->ASBWriteCard->toolTip(), "Guthaben auf Karte schreiben");
    EXPECT_EQ(row->NEVorlanValue->toolTip(), "Guthaben");
  }
  EXPECT_TRUE(frame->FSCCustom->isVisibleTo(frame.get()));
  EXPECT_FALSE(frame->FSCCustom->NEVorlanValue->isReadOnly());
  EXPECT_TRUE(frame->FSCCustom->NEVorlanValue->isEnabled());
  EXPECT_EQ(frame->FSCCustom->NEVorlanValue->text(), "");
  EXPECT_EQ(frame->FSCCustom->height(), 43);
}

TEST_F(ValueCard, TheSeriesOfTheSelectedCardSetsTheLimitsOfTheFreeAmount) {
  struct TCase {
    quint8 Series;
    const char *Typed;
    TNumEditRefusal Refusal;
  };
  using R = TNumEditRefusal;
  // Series 1 allows up to 650 and series 2 up to 65000; series 0 takes the wide limit too. 650 and
  // 651 sit on either side of the first limit, 65000 and 65001 on either side of the second, and 0
  // falls below the minimum of 1.
  const TCase cases[] = {{1, "650", R::nrNone},       {1, "651", R::nrAboveMax}, {2, "65000", R::nrNone},
                         {2, "65001", R::nrAboveMax}, {0, "65000", R::nrNone},   {0, "0", R::nrBelowMin}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.Typed) + " in series " + std::to_string(c.Series));
    administration.Series = c.Series;
    // The offset keeps the key non-zero, so that series 0 is also handed out as a stored entry
    // (key 40) and not as a missing selection.
    administration.Selected = 40 + c.Series;
    frame->Refresh();
    // Calling back() on an empty vector is undefined, so the case stops here if the frame asked
    // nothing.
    ASSERT_FALSE(administration.Asked.empty());
    EXPECT_EQ(administration.Asked.back(), TCardNodeTypes{TCardNodeType::ntValueCard});
    Type(frame->FSCCustom, QString::fromLatin1(c.Typed));
    EXPECT_EQ(frame->FSCCustom->NEVorlanValue->text(), c.Typed) << "kept as typed";
    // An amount out of range is reported, not clamped: 65001 stays in the field with nrAboveMax
    // and does not become 65000.
    EXPECT_EQ(frame->FSCCustom->NEVorlanValue->Refusal(), c.Refusal);
    EXPECT_EQ(frame->FSCCustom->NEVorlanValue->MinValue(), Units(1));
  }
}

TEST_F(ValueCard, LoadButtonsLoadTheirAmountOnceAndRereadTheCard) {
  frame->Refresh();
  // The clicks below are mouse events sent to the buttons, so the window is put on screen and
  // waited for first.
  frame->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));

  // An empty or zero free amount touches no card.
  for (const char *typed : {"", "0"}) {
    Type(frame->FSCCustom, QString::fromLatin1(typed));
    frame->FSCCustom->ASBWriteCard->click();
  }
  // Nothing is selected, so the limits named are 1.00 to 65000.00. An empty field and a zero get
  // different messages.
  ASSERT_EQ(dialogs->Boxes.size(), 2u);
  EXPECT_EQ(dialogs->Boxes[0].Text, "Der eingestellte Ladebetrag ist ungültig!");
  EXPECT_EQ(dialogs->Boxes[0].Type, mtWarning);
  EXPECT_EQ(dialogs->Boxes[1].Text,
            "Der eingestellte Ladebetrag 0 ist zu klein: Der Ladebetrag muss zwischen "
            "1.00 und 65000.00 CHF liegen.");
  EXPECT_TRUE(controller.Writes.empty());
  EXPECT_EQ(controller.Pushes, 0);

  Type(frame->FSCCustom, QStringLiteral("42"));
  QTest::mouseClick(frame->FSCCustom->ASBWriteCard, Qt::LeftButton);
  // Row 2 holds 15.00. The double click must give one write, so together with the typed 42 there
  // are two writes and two pushes.
  qxtest::DoubleClick(frame->FSCValue[2]->ASBWriteCard, frame->FSCValue[2]->ASBWriteCard->rect().center());
  EXPECT_EQ(controller.Writes, (std::vector<TWrite>{{false, Units(42)}, {false, Units(15)}}));
  EXPECT_EQ(controller.Pushes, 2);
}

// The operator never loads an amount other than the one typed: an amount that
// breaks a rule stays as typed and the load button names the rule.
TEST_F(ValueCard, AFreeAmountAgainstARuleIsRefusedWithTheRuleAndItsLimits) {
  struct TCase {
    quint8 Series;
    const char *Typed;
    const char *Message;
  };
  // In series 1, 12.5 is a number but not a whole amount; 12,50 is no number in the Swiss format,
  // which uses a point; 700 exceeds 650. Each breaks a different rule and gets its own message.
  const TCase cases[] = {
      {1, "12.5",
       "Der eingestellte Ladebetrag 12.5 ist ungültig: Es können nur ganze Beträge geladen werden."},
      {1, "12,50", "Der eingestellte Ladebetrag 12,50 ist keine gültige Zahl."},
      {1, "700",
       "Der eingestellte Ladebetrag 700 ist zu gross: Der Ladebetrag muss zwischen 1.00 und 650.00 CHF "
       "liegen."},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Typed);
    administration.Selected = 41;
    administration.Series = c.Series;
    frame->Refresh();
    // Boxes collects across the loop, so it is emptied to let the count of one stand for this case
    // alone. Writes is not emptied, so the check after the loop covers all the cases.
    dialogs->Boxes.clear();
    Type(frame->FSCCustom, QString::fromUtf8(c.Typed));
    frame->FSCCustom->ASBWriteCard->click();
    EXPECT_EQ(frame->FSCCustom->NEVorlanValue->text(), c.Typed);
    ASSERT_EQ(dialogs->Boxes.size(), 1u);
    EXPECT_EQ(dialogs->Boxes[0].Text.toStdString(), c.Message);
    EXPECT_EQ(dialogs->Boxes[0].Type, mtWarning);
  }
  EXPECT_TRUE(controller.Writes.empty());
  EXPECT_EQ(controller.Pushes, 0);
}

// Predefined amounts with cents are shown and loaded as the options hold them.
TEST_F(ValueCard, APredefinedRowLoadsExactlyItsAmount) {
  // 750 cents are 7.50. The whole-amount rule that refuses 12.5 in the free row does not hold for
  // predefined rows, so both load without a message.
  GlobalSettings().PredefinedCardValues().SetValue(0, Currency::FromCents(750));
  GlobalSettings().PredefinedCardValues().SetValue(1, Currency::FromCents(1990));
  frame->Refresh();
  EXPECT_EQ(frame->FSCValue[0]->NEVorlanValue->text(), "7.50");
  EXPECT_EQ(frame->FSCValue[1]->NEVorlanValue->text(), "19.90");
  frame->FSCValue[0]->ASBWriteCard->click();
  frame->FSCValue[1]->ASBWriteCard->click();
  EXPECT_EQ(controller.Writes,
            (std::vector<TWrite>{{false, Currency::FromCents(750)}, {false, Currency::FromCents(1990)}}));
  EXPECT_TRUE(dialogs->Boxes.empty());
}

TEST_F(ValueCard, AClickWhileALoadRunsIsIgnored) {
  frame->Refresh();
  // Records the write and then runs During while the call is still on the stack, so a click made
  // there arrives in the middle of a load.
  struct TReentrant : TFakeValueCardController {
    std::function<void()> During;
    void WriteValueCard(bool Delete, Currency amount) override {
      TFakeValueCardController::WriteValueCard(Delete, amount);
      if (During)
        During();
    }
  } reentrant;
  // The fixture's frame is bound to the plain fake, so a single row is built on this controller
  // instead.
  TFSimpleVorlan row(reentrant);
  row.Setup(TFSimpleVorlan::SettingsTexts(), true, "CHF", Units(650), Units(1), true, 2, true, Units(20));
  // Without the row's guard this would recurse without end, as each write clicks again and each
  // click writes.
  reentrant.During = [&] { row.ASBWriteCard->click(); };
  row.ASBWriteCard->click();
  EXPECT_EQ(reentrant.Writes.size(), 1u);
  row.ASBWriteCard->click(); // the guard is free again afterwards
  // The second outer click also triggers an inner one, which is ignored again: two outer clicks,
  // two writes.
  EXPECT_EQ(reentrant.Writes.size(), 2u);
}

TEST_F(ValueCard, ClearingAsksFirst) {
  frame->Refresh();
  // Used up in order: the first click is answered with No and writes nothing, the second with Yes.
  dialogs->Answers = {mrNo, mrYes};
  frame->ASBDeleteCard->click();
  EXPECT_TRUE(controller.Writes.empty());
  frame->ASBDeleteCard->click();
  ASSERT_EQ(dialogs->Boxes.size(), 2u);
  EXPECT_EQ(dialogs->Boxes[0].Text,
            "Sind Sie sicher, dass Sie die Daten auf der Karte endgültig löschen wollen?");
  EXPECT_EQ(dialogs->Boxes[0].Type, mtConfirmation);
  // Clearing goes through the same controller call as loading, with the delete flag set and a
  // default amount.
  EXPECT_EQ(controller.Writes, (std::vector<TWrite>{{true, Currency()}}));
  EXPECT_EQ(controller.Pushes, 1);
}

// The answer to the question is for the card it was asked about: a card put in
// or pulled while the question is open is not cleared.
TEST_F(ValueCard, ACardChangedDuringTheQuestionIsNotCleared) {
  frame->Refresh();
  // The first answer confirms the question, the second closes the notice that follows it.
  dialogs->Answers = {mrYes, mrOk};
  // Runs for each box shown. The rise during the first one, the question, makes the generation
  // differ from the one the question was asked about.
  dialogs->OnMessageBox = [this](const qxtest::TShownBox &) { ++controller.Generation; };
  frame->ASBDeleteCard->click();
  EXPECT_TRUE(controller.Writes.empty());
  ASSERT_EQ(dialogs->Boxes.size(), 2u);
  EXPECT_EQ(dialogs->Boxes[1].Text,
            "Die Karte wurde während der Rückfrage gewechselt oder entfernt. Es wurde nichts gelöscht.");
  EXPECT_EQ(controller.Pushes, 0);
}

TEST_F(ValueCard, TheValueIsShownInTheOperatorsRegionalFormat) {
  struct TCase {
    const char *Locale;
    bool Readable;
    const char *Shown;
  };
  const TCase cases[] = {{"de_CH", true, "25.00 CHF (1234)"},
                         {"de_DE", true, "25,00 CHF (1234)"},
                         {"de_CH", false, "Die Karte im Kartenleser konnte nicht gelesen werden."}};
  controller.Value = Units(25);
  controller.Number = 1234;
  for (const TCase &c : cases) {
    // The default locale changes while the frame exists, so ReadCard has to format with the
    // current one: 25.00 becomes 25,00.
    QLocale::setDefault(QLocale(QString::fromLatin1(c.Locale)));
    controller.Readable = c.Readable;
    frame->ReadCard();
    EXPECT_EQ(frame->PCardValue->text(), c.Shown);
  }
  // Not the primary copy's value of a card whose copies disagree.
  controller.Readable = true;
  // The value is still 25.00 and readable, yet only the card number may appear.
  controller.Inconsistent = true;
  frame->ReadCard();
  EXPECT_EQ(frame->PCardValue->text(), "Karte uneinheitlich (1234)");
}

// What the frame shows is true of the reader: a card that is no value card is
// named so; a value card the frame has not read (the one in the reader at the
// start, or one read into the other frame) is named with the way to show it.
TEST_F(ValueCard, TheFrameTellsWhetherItShowsTheCardInTheReader) {
  const QString noCard = QStringLiteral("Keine Karte gefunden. Bitte Karte einstecken.");
  const QString notShown =
      QStringLiteral("Eine Karte steckt im Kartenleser. Stecken Sie sie neu ein, um sie anzuzeigen.");
  controller.ValueCard = false;
  frame->Refresh();
  EXPECT_EQ(frame->PCardValue->text(), "Die Karte im Kartenleser ist keine Wertkarte.");

  controller.ValueCard = true;
  controller.Value = Units(25);
  controller.Number = 1234;
  // Refresh does not read the card: the amount is set in the fake, but the frame shows it only
  // after ReadCard.
  frame->Refresh();
  EXPECT_EQ(frame->PCardValue->text(), notShown);

  frame->ReadCard();
  // The generation is unchanged since the reading, so Refresh keeps the amount on display.
  frame->Refresh();
  EXPECT_EQ(frame->PCardValue->text(), "25.00 CHF (1234)");

  // Another card came while the frame was not shown.
  ++controller.Generation;
  frame->Refresh();
  EXPECT_EQ(frame->PCardValue->text(), notShown);

  controller.Present = false;
  frame->Refresh();
  EXPECT_EQ(frame->PCardValue->text(), noCard);
  frame->ReadCard();
  EXPECT_EQ(frame->PCardValue->text(), noCard);

  // A card that is in the reader but gives no value.
  controller.Present = true;
  controller.Readable = false;
  frame->ReadCard();
  // A failed reading counts as a reading of this card, so Refresh keeps the failure text and does
  // not ask for the card to be put in again.
  frame->Refresh();
  EXPECT_EQ(frame->PCardValue->text(), "Die Karte im Kartenleser konnte nicht gelesen werden.");
}

TEST_F(ValueCard, TheAmountDialogEditsOneAmount) {
  TFVorlanValue dialog;
  EXPECT_EQ(dialog.windowTitle(), "Ladebetrag");
  EXPECT_EQ(dialog.NEValue->MaxValue(), Units(650));
  Currency value = Units(20);
  // Execute blocks until the dialog closes, so the steps to take inside it are registered
  // beforehand. Selecting all makes 35 replace the 20 already there.
  qxtest::WhenModalOpens<TFVorlanValue>([](TFVorlanValue *shown) {
    EXPECT_EQ(shown->NEValue->Value(), Units(20));
    shown->NEValue->selectAll();
    QTest::keyClicks(shown->NEValue, "35");
    shown->BBOK->click();
  });
  EXPECT_EQ(dialog.Execute(value, true, 2), mrOk);
  EXPECT_EQ(value, Units(35));
  qxtest::WhenModalOpens<TFVorlanValue>([](TFVorlanValue *shown) {
    QTest::keyClicks(shown->NEValue, "9");
    shown->BBCancel->click();
  });
  // Cancel drops what was typed and leaves the caller's amount at the 35 accepted before.
  EXPECT_EQ(dialog.Execute(value, true, 2), mrCancel);
  EXPECT_EQ(value, Units(35));
}

// The frame on the real controller and card administration: the limits follow
// the root group above the selected card, and a load restarts the push timer.
class ValueCardOnTheController : public qxtest::CardUiTest {};

TEST_P(ValueCardOnTheController, TheSeriesAboveTheSelectedCardSetsTheLimits) {
  // The card manager without a reader.
  TCardReaderServices readers;
  TCardManagerServices cards(readers);
  TDM dm(*database);
  TFCardAdministration administration(*database);
  TDMValueCardController controller(dm);
  // Built from the objects declared above it, and therefore destroyed before them.
  TFValueCard frame(controller, administration);
  // Karte 1 lies two levels below the series 1 root, so its limit of 650 shows that the series
  // comes from the root group and not only from a direct parent. Karte 3 has no group above it.
  const int group = Group(QStringLiteral("Haus A"), RootGroup(TCardSeries::srSeries1));
  const int series1 = ValueCard(QStringLiteral("Karte 1"), group, 1);
  const int series2 = ValueCard(QStringLiteral("Karte 2"), RootGroup(TCardSeries::srSeries2), 2);
  const int top = ValueCard(QStringLiteral("Karte 3"), 0, 3);
  administration.SetupComponents();
  // A card without a group and key 0, which selects no card, both get the wide limit of 65000.
  const std::pair<int, int> cases[] = {{series1, 650}, {series2, 65000}, {top, 65000}, {0, 65000}};
  for (const auto &[card, max] : cases) {
    ASSERT_TRUE(administration.SelectCardByID(card, {TCardNodeType::ntValueCard}));
    frame.Refresh();
    EXPECT_EQ(frame.FSCCustom->NEVorlanValue->MaxValue(), Units(max)) << card;
  }
  // No reader: no card.
  EXPECT_EQ(frame.PCardValue->text(), "Keine Karte gefunden. Bitte Karte einstecken.");
  frame.ReadCard();
  EXPECT_EQ(frame.PCardValue->text(), "Keine Karte gefunden. Bitte Karte einstecken.");
  // Neither Refresh nor ReadCard has started the timer; only the explicit start below does. It is
  // stopped at the end so that it does not keep running past the checks.
  EXPECT_FALSE(dm.TCardEventPush().Enabled());
  controller.StartCardEventPush();
  EXPECT_TRUE(dm.TCardEventPush().Enabled());
  dm.TCardEventPush().Stop();
}

// A TEST_P case runs only through an instantiation, which supplies its parameters.
QX_INSTANTIATE_DATABASE_TEST(ValueCardOnTheController);

} // namespace
