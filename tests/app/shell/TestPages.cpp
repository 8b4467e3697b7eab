// The pages of the main window with their frames: which are shown with and
// without a value card selected, the page changes recorded, and a value card
// loaded through the window with its receipt.
#include "tests/app/shell/MainWindowFixture.h"

#include "app/cardui/CardAdministration.h"
#include "app/cardui/SimpleVorlan.h"
#include "app/cardui/ValueCard.h"
#include "app/reports/ActionProtocol.h"
#include "app/reports/Reports.h"
#include "app/reports/VorlanProtocol.h"
#include "cards/manager/QXCardManager.h"
#include "library/core/ui/QXAbout.h"
#include "tests/support/QtPrinters.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>

#include <algorithm>
#include <utility>

namespace qxtest {
namespace {

using UA = TUserActionType;

QStringList TabTexts(const QTabWidget *pages, bool visibleOnly) {
  QStringList texts;
  for (int i = 0; i < pages->count(); ++i)
    if (!visibleOnly || pages->isTabVisible(i))
      texts << pages->tabText(i);
  return texts;
}

class Pages : public MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    RunStartUp();
    // The main window is the active form once the about box has gone.
    if (TQXAbout *about = ExistingAboutBox())
      about->Form()->close();
    main->activateWindow();
  }

  // Puts the card in and waits until the controller is done with it.
  void Insert(const QByteArray &image) {
    sim->InsertCard(image, TSmartCardType::SCT_SLE_4442);
    ASSERT_TRUE(CardEventsDone());
  }
  bool CardEventsDone() {
    return ProcessEventsUntil([this] { return !dm->TCardEventPush().Active() && !dm->CardEventBusy(); });
  }
  int CardActions() {
    QSqlQuery query(database->Data());
    return query.exec(QStringLiteral(R"(SELECT COUNT(*) FROM "CardActions")")) && query.next()
               ? query.value(0).toInt()
               : -1;
  }
};

TEST_F(Pages, HostTheFramesInTheirOrder) {
  EXPECT_EQ(TabTexts(main->PCMain, true),
            QStringList({"Werkarten", "Kartenverwaltung", "Ladungen", "Protokoll", "Berichte"}));
  EXPECT_EQ(TabTexts(main->PCCardAdministration, false), QStringList({"Werkarten", "Ladungen", "Berichte"}));
  // The lists are made when their pages are first shown.
  EXPECT_EQ(main->FVorlanProtocol, nullptr);
  EXPECT_EQ(main->TSCAReports->findChild<TFReports *>(), nullptr);
  main->FCardAdministration->AddValueCard(1234);
  for (QWidget *page : {main->TSCAVorlanProtocol, main->TSCAReports})
    main->PCCardAdministration->setCurrentWidget(page);
  for (QWidget *page : {main->TSVorlanProtocol, main->TSUserActions, main->TSReports})
    main->PCMain->setCurrentWidget(page);
  EXPECT_EQ(main->TSValueCard->findChild<TFValueCard *>(), main->FSimpleValueCard);
  EXPECT_EQ(main->TSCAValueCard->findChild<TFValueCard *>(), main->FCAValueCard);
  EXPECT_EQ(main->TSCAVorlanProtocol->findChild<TFCardActions *>(), main->FCAVorlanProtocol);
  EXPECT_EQ(main->TSCAReports->findChild<TFReports *>(), main->FCAReports);
  EXPECT_EQ(main->TSVorlanProtocol->findChild<TFCardActions *>(), main->FVorlanProtocol);
  EXPECT_EQ(main->TSUserActions->findChild<TFActionProtocol *>(), main->FUserActions);
  EXPECT_EQ(main->TSReports->findChild<TFReports *>(), main->FReports);
  // The lists and the report frame of the card administration act on the selected card by their names.
  EXPECT_EQ(main->FCAVorlanProtocol->objectName(), QStringLiteral("FCAVorlanProtocol"));
  EXPECT_EQ(main->FCAReports->objectName(), QStringLiteral("FCAReports"));
  EXPECT_TRUE(main->FReports->isVisible()) << "shown with its page";
  // The start-up wrote the report files, and the report page lists them.
  EXPECT_EQ(main->FReports->CLRReports()->count(), 1) << "the value-card report; the receipt lies apart";
}

// A list is made when its page is first shown; the widths of its columns are
// kept from run to run all the same.
TEST_F(Pages, AListKeepsItsColumnWidthsFromTheLastRun) {
  const auto widthShown = [this] {
    main->PCMain->setCurrentWidget(main->TSVorlanProtocol);
    return main->FVorlanProtocol->findChild<QHeaderView *>(QStringLiteral("HCCardActions"))->sectionSize(1);
  };
  const int width = widthShown() + 57;
  main->FVorlanProtocol->findChild<QHeaderView *>(QStringLiteral("HCCardActions"))->resizeSection(1, width);
  main->close(); // keeps the layout
  CreateMain();
  RunStartUp();
  EXPECT_EQ(widthShown(), width);
}

TEST_F(Pages, TheValueCardPagesOfTheCardAdministrationNeedASelectedValueCard) {
  const auto shown = [this] { return TabTexts(main->PCCardAdministration, true); };
  ASSERT_EQ(main->FCardAdministration->SelectedCardID({TCardNodeType::ntValueCard}), 0);
  EXPECT_EQ(shown(), QStringList({"Werkarten"}));
  EXPECT_FALSE(main->FCAValueCard->GBWriteCard->isVisibleTo(main->FCAValueCard)) << "nothing to load";

  main->FCardAdministration->AddValueCard(1234);
  EXPECT_EQ(shown(), QStringList({"Werkarten", "Ladungen", "Berichte"}));
  EXPECT_TRUE(main->FCAValueCard->GBWriteCard->isVisibleTo(main->FCAValueCard));

  main->PCCardAdministration->setCurrentWidget(main->TSCAReports);
  main->FCardAdministration->SelectCardByID(0, {TCardNodeType::ntValueCard});
  EXPECT_EQ(shown(), QStringList({"Werkarten"}));
  EXPECT_EQ(main->PCCardAdministration->currentWidget(), main->TSCAValueCard)
      << "the page shown went with the value card";
  EXPECT_FALSE(main->FCAValueCard->GBWriteCard->isVisibleTo(main->FCAValueCard));
}

TEST_F(Pages, EachChangeOfPageIsRecordedOnceAndNotListed) {
  main->FCardAdministration->AddValueCard(1234);
  main->PCMain->setCurrentWidget(main->TSVorlanProtocol);
  main->PCMain->setCurrentWidget(main->TSCardAdministration);
  main->PCCardAdministration->setCurrentWidget(main->TSCAVorlanProtocol);
  main->PCMain->setCurrentWidget(main->TSUserActions);
  EXPECT_EQ(UserActionNotes(UA::uatPageChanged),
            std::vector<QString>({"Auf Fenster 'Vorlan' zu Blatt 'Ladungen'",
                                  "Auf Fenster 'Vorlan' zu Blatt 'Kartenverwaltung'",
                                  "Auf Fenster 'Vorlan' zu Blatt 'Ladungen'",
                                  "Auf Fenster 'Vorlan' zu Blatt 'Protokoll'"}));
  // The protocol page was refreshed on entering it: the start is listed, the page changes are not.
  TActionListModel *protocol = main->FUserActions->Model();
  ASSERT_EQ(protocol->rowCount(), 1);
  EXPECT_EQ(protocol->Row(0)->Texts.Value(1), QStringLiteral("Programm gestartet"));
}

TEST_F(Pages, AValueCardIsLoadedThroughTheWindowAndItsReceiptPrinted) {
  // A Schulthess card is found in the card administration by its number.
  main->FCardAdministration->AddValueCard(1234);
  const int pk = main->FCardAdministration->SelectedCardID({TCardNodeType::ntValueCard});
  main->FCardAdministration->SelectCardByID(0, {TCardNodeType::ntValueCard});
  main->PCMain->setCurrentWidget(main->TSUserActions);

  ASSERT_NO_FATAL_FAILURE(Insert(SchulthessValueCardImage(1234, Currency::FromUnits(25))));
  EXPECT_EQ(main->PCMain->currentWidget(), main->TSCardAdministration);
  EXPECT_EQ(main->PCCardAdministration->currentWidget(), main->TSCAValueCard);
  EXPECT_EQ(main->FCAValueCard->PCardValue->text(), QStringLiteral("25.00 CHF (1234)"));
  EXPECT_EQ(main->FCardAdministration->SelectedCardID({TCardNodeType::ntValueCard}), pk)
      << "the card's row is selected";
  EXPECT_TRUE(main->FCAValueCard->GBWriteCard->isVisibleTo(main->FCAValueCard));

  // The first predefined row loads 5.00.
  TFSimpleVorlan *row = main->FCAValueCard->FSCValue[0];
  ASSERT_TRUE(row->isVisibleTo(main->FCAValueCard));
  dialogs->Boxes.clear();
  row->ASBWriteCard->click();
  ASSERT_TRUE(CardEventsDone());
  EXPECT_EQ(main->FCAValueCard->PCardValue->text(), QStringLiteral("30.00 CHF (1234)")) << "read again";
  EXPECT_EQ(CardActions(), 1);
  EXPECT_EQ(outputs, std::vector<TReportOutputKind>(2, TReportOutputKind::Printer)) << "the receipt, twice";
  EXPECT_EQ(Boxes(), QStringList({"Karte wurde erstellt."}));

  // The card's loads: the receipt is marked.
  main->PCCardAdministration->setCurrentWidget(main->TSCAVorlanProtocol);
  TActionListModel *loads = main->FCAVorlanProtocol->Model();
  ASSERT_EQ(loads->rowCount(), 1);
  EXPECT_EQ(loads->Row(0)->Texts.Value(1), QStringLiteral("Ladung mit 5.00 CHF"));
  EXPECT_EQ(loads->Row(0)->Texts.Value(2), QStringLiteral("X"));
}

// A card action the controller adds, decides or removes shows at once in the list in view.
TEST_F(Pages, TheCardActionListInViewFollowsTheControllersChanges) {
  main->PCMain->setCurrentWidget(main->TSVorlanProtocol);
  TActionListModel *loads = main->FVorlanProtocol->Model();
  ASSERT_EQ(loads->rowCount(), 0);
  dm->AddCardAction(TCardActionType::catLoad, 1, QString(), {}, {}, Currency::FromUnits(20),
                    TCardActionStatus::casUndecided);
  EXPECT_EQ(loads->rowCount(), 0) << "nothing read before it is told";
  main->CardActionsChanged();
  ASSERT_EQ(loads->rowCount(), 1);
  EXPECT_EQ(loads->Row(0)->Texts.Value(3), QStringLiteral("Ungeklärt"));
}

// The value pages tell what is in the reader, a card that is none of theirs too.
TEST_F(Pages, TheValuePagesTellThatTheCardInTheReaderIsNoValueCard) {
  const QString noValueCard = QStringLiteral("Die Karte im Kartenleser ist keine Wertkarte.");
  const struct {
    const char *Name;
    QByteArray Image;
  } cards[] = {{"key card", KeyCardImage(4002)}, {"administration card", AdministrationCardImage()}};
  for (const auto &card : cards) {
    SCOPED_TRACE(card.Name);
    ASSERT_NO_FATAL_FAILURE(Insert(card.Image));
    EXPECT_EQ(main->FCAValueCard->PCardValue->text(), noValueCard);
    main->PCMain->setCurrentWidget(main->TSValueCard);
    EXPECT_EQ(main->FSimpleValueCard->PCardValue->text(), noValueCard);
    main->PCMain->setCurrentWidget(main->TSCardAdministration);
    sim->RemoveCard();
    ASSERT_TRUE(ProcessEventsUntil([this] { return !dm->CardWorkBusy(); }));
    EXPECT_EQ(main->FCAValueCard->PCardValue->text(),
              QStringLiteral("Keine Karte gefunden. Bitte Karte einstecken."));
  }
  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join('\n').toStdString();
}

// A card pulled while it is written: the load's own message tells of it, and
// no other follows.
TEST_F(Pages, ACardPulledDuringALoadIsToldOfOnce) {
  main->FCardAdministration->AddValueCard(1234);
  ASSERT_NO_FATAL_FAILURE(Insert(SchulthessValueCardImage(1234, Currency::FromUnits(25))));
  bool pulled = false;
  sim->OnCommand = [&](const QString &operation) {
    if (operation == QLatin1String("WriteData") && !std::exchange(pulled, true))
      sim->RemoveCard();
  };
  dialogs->Boxes.clear();
  main->FCAValueCard->FSCValue[0]->ASBWriteCard->click();
  ASSERT_TRUE(ProcessEventsUntil([this] { return !dm->CardWorkBusy(); }));
  ASSERT_TRUE(pulled);
  ASSERT_EQ(Boxes().size(), 1) << Boxes().join('\n').toStdString();
  EXPECT_TRUE(Boxes()[0].startsWith(QStringLiteral("Fehler beim Schreiben der Karte.")))
      << Boxes()[0].toStdString();
  EXPECT_EQ(main->FCAValueCard->PCardValue->text(),
            QStringLiteral("Keine Karte gefunden. Bitte Karte einstecken."));
}

// The window closed while a card is written (the write processes messages,
// and the close runs then): the program ends once the load is done, and its
// end is the last thing recorded.
TEST_F(Pages, AQuitDuringACardWriteEndsTheProgramAfterTheLoad) {
  main->FCardAdministration->AddValueCard(1234);
  ASSERT_NO_FATAL_FAILURE(Insert(SchulthessValueCardImage(1234, Currency::FromUnits(25))));
  bool closing = false;
  sim->OnCommand = [&](const QString &operation) {
    if (operation != QLatin1String("WriteData") || std::exchange(closing, true))
      return;
    QMetaObject::invokeMethod(main.get(), &QWidget::close, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    EXPECT_TRUE(main->isVisible()) << "not while the card is written";
  };
  main->FCAValueCard->FSCValue[0]->ASBWriteCard->click();
  ASSERT_TRUE(closing);
  ASSERT_TRUE(ProcessEventsUntil([this] { return !main->isVisible(); }));
  EXPECT_EQ(CardActions(), 1);
  EXPECT_EQ(outputs.size(), 2u) << "the receipt, twice";
  const std::vector<UA> actions = UserActions();
  ASSERT_FALSE(actions.empty());
  EXPECT_EQ(actions.back(), UA::uatProgramEnded);
  EXPECT_EQ(std::count(actions.begin(), actions.end(), UA::uatProgramEnded), 1);
  EXPECT_EQ(std::count(actions.begin(), actions.end(), UA::uatCardWritten), 1);
  EXPECT_FALSE(dm->CardWorkBusy());
}

TEST_F(Pages, WithoutTheCardAdministrationTheValueCardPageShowsTheCard) {
  main->PCMain->setTabVisible(main->PCMain->indexOf(main->TSCardAdministration), false);
  ASSERT_NO_FATAL_FAILURE(Insert(SchulthessValueCardImage(77, Currency::FromUnits(12))));
  EXPECT_EQ(main->PCMain->currentWidget(), main->TSValueCard);
  EXPECT_EQ(main->FSimpleValueCard->PCardValue->text(), QStringLiteral("12.00 CHF (77)"));
}

} // namespace
} // namespace qxtest
