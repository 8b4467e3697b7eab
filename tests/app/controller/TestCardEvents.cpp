// What an inserted or removed card sets off, the user and the auto-logoff,
// the series of a row, the operator-number check and the rows of actions.
#include "app/controller/StatusText.h"
#include "app/database/GlobalSettings.h"
#include "cards/model/CommonCards.h"
#include "tests/app/controller/ControllerFixture.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QThread>
#include <QWheelEvent>

namespace {

using namespace qxtest;

// A blank SLE 4442 card whose header carries the type code and the Schulthess user code.
QByteArray CodedCard(quint16 typeCode) {
  // Every byte outside the four set below stays zero, so such a card tells the controller its type
  // and user code and holds nothing else.
  QByteArray image(256, '\0');
  const quint16 userCode = CardUserCode(TQXCardUser::uSchulthess);
  // Both codes are stored high byte first, and the second cast keeps only the low byte. Type code
  // 1300 is 0x0514, so byte 12 becomes 0x05 and byte 13 becomes 0x14.
  image[12] = char(typeCode >> 8);
  image[13] = char(typeCode);
  image[14] = char(userCode >> 8);
  image[15] = char(userCode);
  return image;
}

// Goes with the images of CodedCard: the plain TNordivCard class is enough for cards of which a
// test needs only the header.
const TCardKind Coded{"coded", &TSmartCardClass::Of<TNordivCard>(), TSmartCardType::SCT_SLE_4442};

// The table pins neighbouring codes that are easy to mix up: 1230, 1237 and 1239 each have a kind
// of their own, while 1231 between them falls to qxTimeCard_New, as do both ends of the range, 0
// and 65535.
TEST(CardEventRules, CardKindFromTypeCodeUsesItsFixedTable) {
  using T = TQXCardType;
  const struct {
    quint16 Code;
    T Kind;
  } cases[] = {{1000, T::qxValueCard},       {1230, T::qxServiceCard},  {1237, T::qxServiceCard7},
               {1500, T::qxTransactionCard}, {1300, T::qxAdminCard},    {5119, T::qxKeyCard},
               {3590, T::qxCollectorCard},   {1239, T::qxServiceCard9}, {0, T::qxTimeCard_New},
               {1290, T::qxParameterCard},   {1231, T::qxTimeCard_New}, {65535, T::qxTimeCard_New}};
  for (const auto &c : cases)
    EXPECT_EQ(TDM::CardKindFromTypeCode(c.Code), c.Kind) << c.Code;
}

// The two sections around the semicolon are always the same, and a negative number of decimals
// counts as none, so -1 gives the same text as 0.
TEST(CardEventRules, ValueDisplayFormatHasTheDecimalsTwice) {
  EXPECT_EQ(TDM::ValueDisplayFormat(-1), "0;0");
  EXPECT_EQ(TDM::ValueDisplayFormat(0), "0;0");
  EXPECT_EQ(TDM::ValueDisplayFormat(1), "0.0;0.0");
  EXPECT_EQ(TDM::ValueDisplayFormat(2), "0.00;0.00");
}

// Input runs from 0 to 0xFFFFFFFF, and numbers from 0x80000000 up come out negative. The result
// therefore cannot be passed in again: 0xFFFFFFFF gives -1, but -1 as input throws ERangeError.
TEST(CardEventRules, ACardNumberIsKeptAsItsThirtyTwoBitPattern) {
  EXPECT_EQ(CardNumberAsInteger(19999999), 19999999);
  EXPECT_EQ(CardNumberAsInteger(0xFFFFFFFFLL), -1);
  EXPECT_THROW(CardNumberAsInteger(0x100000000LL), ERangeError);
  EXPECT_THROW(CardNumberAsInteger(-1), ERangeError);
}

// The tests of this class need the controller and run once per database, unlike the plain
// CardEventRules tests above, which call functions that need neither database nor reader.
class CardEvents : public ControllerTest {
protected:
  // Keeps the order of UserActions, oldest first, so comparing the result with a list checks the
  // number and the sequence of the rows as well as their types.
  std::vector<TUserActionType> UserActionTypes() {
    std::vector<TUserActionType> types;
    for (const TUserActionRow &row : UserActions())
      types.push_back(row.Type);
    return types;
  }
};

// All cases run on one controller, one after the other. An empty expectation means that nothing of
// that sort may happen, so each case also proves which of the windows, logon dialogs and messages
// stay untouched.
TEST_P(CardEvents, AnInsertedCardIsDispatchedByItsTypeCodeAndTheActiveForm) {
  using F = TActiveForm;
  const TCardKind &valueKind = HandledValueCard("Maltoren");
  const QByteArray valueCard = ValueCardImage(valueKind, 4711, Currency::FromCents(1000));
  const struct {
    const char *Case;
    F Form;
    quint16 Code; // 1000: a Maltoren value card
    const char *Window;
    const char *Logon;
    const char *Message;
  } cases[] = {
      {"value card in the main window", F::afMain, 1000, "ShowValueCard", "", ""},
      {"value card in another window", F::afOther, 1000, "ShowValueCard", "", ""},
      {"value card while the user logs on", F::afUserLogon, 1000, "", "", ""},
      {"value card in the card logon", F::afCardLogon, 1000, "", "", ""},
      {"key card in the user logon", F::afUserLogon, 5119, "", "UserLogonCardInserted", ""},
      {"administration card in the card logon", F::afCardLogon, 1300, "", "CardLogonCardInserted", ""},
      {"administration card in the main window", F::afMain, 1300, "ExecuteSecuritySettings", "", ""},
      {"administration card under a message", F::afOther, 1300, "ExecuteSecuritySettings", "", ""},
      {"key card in the security settings", F::afSecuritySettings, 5119, "", "AddKeyCardIdentity", ""},
      {"key card in the main window", F::afMain, 5119, "", "", ""},
      {"administration card in the security settings", F::afSecuritySettings, 1300, "", "", ""},
      {"parameter card", F::afMain, 1290, "", "", ""},
      {"code 0", F::afMain, 0, "", "", "Falsche oder unbekannte Karte gefunden [0]."},
      {"service card", F::afMain, 1230, "", "", "Falsche oder unbekannte Karte gefunden [1230]."},
      {"transaction card", F::afUserLogon, 1500, "", "", "Falsche oder unbekannte Karte gefunden [1500]."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Case);
    // The form has to be set before the card goes in, because the same code leads elsewhere
    // depending on it: 1300 opens the security settings from the main window but only reports to
    // the logon in the card logon.
    window.Form = c.Form;
    window.Calls.clear();
    logon.Calls.clear();
    dialogs->Boxes.clear();
    // The rows of earlier cases stay in the table, so the count is compared with the one before
    // this card. Exactly one row is due even for a card that is otherwise ignored.
    const int inserted = CountUserActions(TUserActionType::uatCardInserted);
    // Code 1000 stands for the complete value card built above, with number and value; the other
    // codes need no more than a header.
    if (c.Code == 1000)
      Insert(valueKind, valueCard);
    else
      Insert(Coded, CodedCard(c.Code));
    EXPECT_EQ(CountUserActions(TUserActionType::uatCardInserted), inserted + 1);
    // Refreshing the controls is left out of the comparison. The remaining calls are joined in
    // order, so a call too many or one made twice fails the case too.
    window.Calls.removeAll(QStringLiteral("UpdateControls"));
    EXPECT_EQ(window.Calls.join('|').toStdString(), c.Window);
    EXPECT_EQ(logon.Calls.join('|').toStdString(), c.Logon);
    EXPECT_EQ(Texts().join('|').toStdString(), c.Message);
    // A controller left busy here would not handle the card of the next case.
    EXPECT_FALSE(dm->CardEventBusy());
    // Empties the reader, so that the next case starts with a fresh insertion.
    Pull();
  }
}

// Lets the status texts process messages, as the program's application object does.
class TPumpingApplication : public TQXDummyApplication {
public:
  // The object registers itself for its own lifetime only, so a test keeps it as a local variable
  // for as long as status texts have to process messages.
  TPumpingApplication() { RegisterApplication(this); }
  ~TPumpingApplication() override { UnregisterApplication(this); }
  void ProcessMessages() override { QCoreApplication::processEvents(); }
};

// A status pane that runs `OnText` for every text it is given.
class TStatusPaneDouble : public IStatusPane {
public:
  // The pane is installed on construction and taken out again on destruction, so no status text
  // can reach it after the test has ended.
  TStatusPaneDouble() { SetStatusPane(this); }
  ~TStatusPaneDouble() override { SetStatusPane(nullptr); }
  QString StatusText() const override { return m_Text; }
  // The text is stored before the callback runs, so StatusText already answers the new one if the
  // callback leads back to it.
  void SetStatusText(const QString &text) override {
    m_Text = text;
    if (OnText)
      OnText(text);
  }
  std::function<void(const QString &)> OnText;

private:
  QString m_Text;
};

// Runs the event loop until the controller's card events have run.
void RunCardEvents(TDM &dm) {
  // Waits for the push and pull timers alone and not for the whole controller to be idle, so it
  // can be called while another card is still being handled. After ten seconds it returns without
  // a word; the caller's expectations then have to catch it.
  QDeadlineTimer deadline(10000);
  while ((dm.TCardEventPush().Active() || dm.TCardEventPull().Active()) && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Pushing the status text of a read processes messages: the card's event
// that comes again then (the reader telling of the same card) finds the
// controller busy, and the card is handled once.
TEST_P(CardEvents, ACardWhoseEventComesAgainAsItsReadBeginsIsHandledOnce) {
  TPumpingApplication application;
  TStatusPaneDouble pane;
  const TCardKind &valueKind = HandledValueCard("Maltoren");
  const struct {
    const char *Case;
    const TCardKind &Kind;
    QByteArray Image;
    const char *Call;
  } cases[] = {
      {"value card", valueKind, ValueCardImage(valueKind, 4711, Currency::FromCents(1000)), "ShowValueCard"},
      {"administration card", Coded, CodedCard(1300), "ExecuteSecuritySettings"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Case);
    window.Calls.clear();
    // Lets the callback act once. The flag is swapped only when the text matches, since the
    // condition stops at the first true part, so other status texts leave it set. Without it a
    // second read begun from inside the callback would start the callback over again.
    bool first = true;
    pane.OnText = [&](const QString &text) {
      if (text != QStringLiteral("Karte wird gelesen...") || !std::exchange(first, false))
        return;
      // Repeats the reader's event while the first read is still further up the call stack, then
      // runs the timers so that the event really arrives before that read goes on.
      dm->CardTerminal1CardInserted(nullptr);
      RunCardEvents(*dm);
    };
    Insert(c.Kind, c.Image);
    // Guards the count below: had the status text never come, no second event would have been sent
    // and a count of one would prove nothing.
    EXPECT_FALSE(first) << "the read began";
    EXPECT_EQ(window.Calls.count(QString::fromLatin1(c.Call)), 1) << window.Calls.join('|').toStdString();
    // The callback refers to `first`, which ends with this round, so it is taken off before the
    // pull can set another status text.
    pane.OnText = nullptr;
    Pull();
  }
}

// A card put in while another is handled, under that one's message, is
// handled once the message is answered.
TEST_P(CardEvents, ACardPutInUnderTheMessageOfAnotherIsHandledAfterIt) {
  dialogs->OnMessageBox = [&](const TShownBox &) {
    dialogs->OnMessageBox = nullptr;
    sim->RemoveCard();
    sim->InsertCard(CodedCard(1300), TSmartCardType::SCT_SLE_4442);
    RunCardEvents(*dm);
  };
  // The service card brings up a message, and under it the administration card takes its place.
  // Only one message may result, and the security settings must still open although their card
  // arrived while the controller was occupied.
  Insert(Coded, CodedCard(1230));
  EXPECT_EQ(Texts().join('|').toStdString(), "Falsche oder unbekannte Karte gefunden [1230].");
  window.Calls.removeAll(QStringLiteral("UpdateControls"));
  EXPECT_EQ(window.Calls.join('|').toStdString(), "ExecuteSecuritySettings");
}

// A card that went before its event was handled (pulled during a load, whose
// own message tells of it) sets off no message.
TEST_P(CardEvents, ACardGoneBeforeItsEventIsHandledSetsOffNoMessage) {
  // Starts the push timer with an empty reader, which is what the controller meets when the card
  // has gone in the meantime.
  dm->TCardEventPush().Start();
  Settle();
  EXPECT_EQ(Texts().join('|').toStdString(), "");
  // The insertion is recorded even though no card is left to read.
  EXPECT_EQ(CountUserActions(TUserActionType::uatCardInserted), 1);
}

// Code 1290 opens no window and shows no message, but it is a known code and so brings the program
// forward. Code 0 is unknown and must not, although it does cause a message.
TEST_P(CardEvents, AnInactiveProgramComesToTheFrontForACardItKnows) {
  window.ApplicationActive = false;
  Insert(Coded, CodedCard(1290));
  window.Calls.removeAll(QStringLiteral("UpdateControls"));
  EXPECT_EQ(window.Calls.join('|').toStdString(), "BringToFront");
  Pull();
  // Set again so that the second card meets the same state as the first, whatever the first did to
  // the flag.
  window.ApplicationActive = false;
  window.Calls.clear();
  Insert(Coded, CodedCard(0));
  window.Calls.removeAll(QStringLiteral("UpdateControls"));
  EXPECT_TRUE(window.Calls.isEmpty()) << "not for a wrong card";
}

// Insertion and removal differ here: with the window hidden the first leaves no row at all, while
// the second is recorded and still refreshes the controls.
TEST_P(CardEvents, AHiddenWindowIgnoresAnInsertedCardButARemovedOneIsRecorded) {
  window.Visible = false;
  Insert(HandledValueCard("Maltoren"), ValueCardImage(HandledValueCard("Maltoren"), 1, Currency()));
  EXPECT_TRUE(UserActions().empty());
  EXPECT_EQ(shown.Count, 0);
  Pull();
  EXPECT_EQ(UserActionTypes(), std::vector<TUserActionType>({TUserActionType::uatCardRemoved}));
  EXPECT_EQ(window.Calls.join('|').toStdString(), "UpdateControls");
}

// Unlike the hidden window, this setting keeps the row of the insertion. It stops the handling
// before any data is read, which the reader's list of commands shows.
TEST_P(CardEvents, WhileCardEventsAreIgnoredACardIsOnlyRecorded) {
  dm->SetIgnoreCardEvents(true);
  Insert(HandledValueCard("Maltoren"), ValueCardImage(HandledValueCard("Maltoren"), 1, Currency()));
  EXPECT_EQ(UserActionTypes(), std::vector<TUserActionType>({TUserActionType::uatCardInserted}));
  EXPECT_EQ(shown.Count, 0);
  EXPECT_TRUE(sim->Calls.filter("ReadData").isEmpty());
}

TEST_P(CardEvents, WithoutACardTheCheckSaysSo) {
  dialogs->Boxes.clear();
  EXPECT_FALSE(dm->CheckCard(false));
  EXPECT_EQ(Texts().join('|').toStdString(), "Keine Karte gefunden. Bitte Karte einstecken.");
  quint16 code = 7;
  EXPECT_FALSE(dm->ReadTypeCode(code));
  Currency value;
  // Starts at a value other than the expected one, so the check for 0 below proves that a failed
  // read resets the number. The value is set to -1 in the same case, which tells a failure from an
  // empty card holding 0.
  int number = 5;
  bool inconsistent = true;
  EXPECT_FALSE(dm->ReadValueCard(value, number, inconsistent));
  EXPECT_EQ(value, Currency::FromUnits(-1));
  EXPECT_EQ(number, 0);
}

TEST_P(CardEvents, AReaderChangeShowsTheReaderName) {
  // The order counts: the reader's name is shown first and the controls are refreshed after it.
  dm->CardTerminal1CardReaderChange(nullptr);
  EXPECT_EQ(window.Calls.join('|').toStdString(), "ShowReaderName Simulator|UpdateControls");
}

TEST_P(CardEvents, KeyboardAndMouseInputRestartTheAutoLogoff) {
  constexpr qint64 Interval = 200;
  int ended = 0;
  // Counts instead of ending anything, so the test can see whether and how often the timer fired.
  dm->OnAutoLogoff = [&] { ++ended; };
  dm->TAutoLogoff().SetInterval(Interval);
  // A bare object with no tie to the controller: the input must be noticed wherever in the program
  // it goes, not just in a certain window.
  QObject target;
  const QPointF at(5, 5);
  // The events live on the stack and are sent again in repeated rounds. That works because
  // sendEvent does not take ownership; postEvent would delete them.
  QKeyEvent keyPress(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
  QKeyEvent keyRelease(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
  QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QMouseEvent click(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QWheelEvent wheel(at, at, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  const struct {
    const char *Name;
    QEvent *Input;
  } inputs[] = {{"key press", &keyPress},
                {"key release", &keyRelease},
                {"mouse move", &move},
                {"mouse button", &click},
                {"wheel", &wheel}};
  // Each input comes when a whole interval has passed without the event loop,
  // so the auto-logoff is due: only the input's restart keeps the program
  // alive when the loop runs next. A restarted timer cannot fire within half
  // an interval; a round in which the machine stalled longer than that between
  // the input and the loop proves nothing and is repeated.
  for (const auto &input : inputs) {
    bool kept = false;
    for (int round = 0; round < 5 && !kept; ++round) {
      // A stalled round may have counted a logoff, which must not spoil the next one.
      ended = 0;
      dm->TAutoLogoff().Start(); // again after a stalled round
      // Sleeping 250 ms blocks the event loop past the 200 ms interval, so the timer is overdue
      // but has not been able to fire.
      QThread::msleep(Interval + 50);
      QElapsedTimer sinceInput;
      sinceInput.start();
      QCoreApplication::sendEvent(&target, input.Input);
      QCoreApplication::processEvents();
      kept = ended == 0;
      // Fails only when the logoff came less than 100 ms after the input, since a restarted timer
      // needs 200 ms. A logoff after 100 ms or more passes here and leads to another round.
      ASSERT_TRUE(kept || sinceInput.elapsed() >= Interval / 2)
          << input.Name << " did not restart the auto-logoff: it ended the program " << sinceInput.elapsed()
          << " ms after the input";
    }
    EXPECT_TRUE(kept) << input.Name << ": the machine stalled for half an interval in every round";
  }
  // Now no input follows, so the timer must run out by itself, fire exactly once and be disabled
  // afterwards.
  QDeadlineTimer idle(5000);
  while (ended == 0 && !idle.hasExpired())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(dm->TAutoLogoff().Enabled());
  dm->RestartAutoLogoff(); // a disabled timer stays disabled
  EXPECT_FALSE(dm->TAutoLogoff().Enabled());
}

TEST_P(CardEvents, TheLoggedInUserIsNamedAndCarriedByEveryRow) {
  const qint64 user = InsertReturningKey(ApplicationTable(TableUsers),
                                         {{"Status", 0},
                                          {"CardNo", 77},
                                          {"Description", QStringLiteral("Hanna Muster")},
                                          {"Shortname", QStringLiteral("HM")}},
                                         Db());
  // Before anyone has logged on the name is empty, not an error.
  EXPECT_EQ(dm->UserShortName(), "");
  dm->SetUserID(int(user));
  EXPECT_EQ(dm->UserID(), user);
  EXPECT_EQ(dm->UserShortName(), "HM");
  EXPECT_EQ(dm->UserDescription(), "Hanna Muster");
  // Setting the user writes the logon row by itself. It carries the description, not the short
  // name, and card 0 because no card is involved.
  EXPECT_EQ(Row(QStringLiteral("SELECT \"Type\", \"User\", \"Notes\", \"Card\" FROM \"UserActions\"")),
            QVariantList({UserActionTypeCode(TUserActionType::uatUserLoggedOn), user, "Hanna Muster", 0}));
  const int pk = dm->AddCardAction(TCardActionType::catLoad, 3, "x", {}, {}, Currency::FromCents(250),
                                   TCardActionStatus::casLoaded);
  ASSERT_EQ(CardActions().size(), 1u);
  EXPECT_EQ(pk, CardActions().back().PK);
  EXPECT_EQ(CardActions().back().User, user);
  // The amount is stored in whole currency units, so 250 cents are read back as 2.5.
  EXPECT_EQ(CardActions().back().Units, 2.5);

  // The key after the one just inserted belongs to nobody. The short name must become empty then
  // and not keep the "HM" of the user before.
  dm->SetUserID(int(user) + 1);
  EXPECT_EQ(dm->UserShortName(), "") << "no row";
}

TEST_P(CardEvents, ACardActionIsDeletedByItsKey) {
  const int first =
      dm->AddCardAction(TCardActionType::catLoad, 1, {}, {}, {}, Currency(), TCardActionStatus::casLoaded);
  const int second =
      dm->AddCardAction(TCardActionType::catClear, 1, {}, {}, {}, Currency(), TCardActionStatus::casLoaded);
  // Both actions belong to card 1, so the survival of the second shows that the deletion goes by
  // the action's own key and not by the card.
  dm->DeleteCardAction(first);
  dm->DeleteCardAction(first); // absent: nothing
  ASSERT_EQ(CardActions().size(), 1u);
  EXPECT_EQ(CardActions()[0].PK, second);
}

// A database that cannot record the load leaves the card alone and says so.
TEST_P(CardEvents, ALoadWhoseOpenWritesCannotBeReadLeavesTheCardAlone) {
  const TCardKind &kind = HandledValueCard("Maltoren");
  administration->Selected = AddRow(4711);
  Insert(kind, ValueCardImage(kind, 4711, Currency::FromCents(1000)));
  // Dropped only after the card has been inserted and read, so it is the load that meets the
  // missing table.
  ExecSQL(Db(), QStringLiteral("DROP TABLE \"CardActions\""));
  dialogs->Boxes.clear();
  dm->WriteValueCard(false, Currency::FromCents(2000));
  // The card still holds its 10.00; a load that went through would have made it 30.00.
  EXPECT_EQ(ValuesInReader(kind).front(), Currency::FromCents(1000));
  EXPECT_EQ(
      Texts().join('|').toStdString(),
      "Die offenen Ladungen und Löschungen dieser Karte können nicht aus der Datenbank gelesen werden. Die "
      "Karte wird nicht beschrieben, bis die Datenbank wieder erreichbar ist.");
  EXPECT_TRUE(printer.Printed.empty());
  EXPECT_EQ(CountUserActions(TUserActionType::uatCardWritten), 0);
}

TEST_P(CardEvents, WithoutAReceiptPrinterALoadPrintsNothing) {
  const TCardKind &kind = HandledValueCard("Maltoren");
  // Detaches the printer double from the controller. The load must still be booked, as the single
  // card action shows, and the double must receive nothing.
  dm->SetReceiptPrinter(nullptr);
  administration->Selected = AddRow(4711);
  Insert(kind, ValueCardImage(kind, 4711, Currency::FromCents(1000)));
  dm->WriteValueCard(false, Currency::FromCents(2000));
  EXPECT_EQ(CardActions().size(), 1u);
  EXPECT_TRUE(printer.Printed.empty());
}

TEST_P(CardEvents, TheSeriesIsTheRootGroupsAboveARowAndACycleEndsTheSearch) {
  // This local table hides the fixture's member of the same name, the card manager's services, for
  // the rest of the test.
  TQXADOTable cards(Db(), ApplicationTable(TableCards));
  // The groups carry series 0 themselves, so a series found for a row below them can only come
  // from a group further up.
  const auto group = [&](int parent) {
    return int(InsertReturningKey(ApplicationTable(TableCards),
                                  {{"Status", 0}, {"Parent", parent}, {"Type", 0}, {"Series", 0}}, Db()));
  };
  const int inSeries2 = group(group(RootGroup(TCardSeries::srSeries2)));
  const int top = group(0);
  // The ring has to be closed in two steps, because the second key is known only after its
  // insertion: B is made under A, then A is moved under B. Following the parents from there never
  // reaches the top, so the search must stop on its own and answer 0.
  const int cycleA = group(0);
  const int cycleB = group(cycleA);
  ExecSQL(Db(), QStringLiteral("UPDATE \"Cards\" SET \"Parent\" = ? WHERE \"PK\" = ?"), {cycleB, cycleA});
  const struct {
    const char *Case;
    int Parent;
    quint8 Series;
  } cases[] = {{"under series 1", RootGroup(TCardSeries::srSeries1), 1},
               {"two groups below series 2", inSeries2, 2},
               {"under a group at the top", top, 0},
               {"under a missing group", 99999, 0},
               {"under a cycle of groups", cycleB, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Case);
    const int row = int(administration->AddRow(1, c.Parent));
    // The row was added without going through this table object, so the table is closed before the
    // card is made from it.
    cards.Close();
    auto card = QXCreate<TCardProperties>(QVariant(row), &cards);
    // The series can be asked for by card object or by key, and both ways must agree in each case.
    EXPECT_EQ(dm->CardSeries(card.get()), c.Series);
    EXPECT_EQ(dm->CardSeriesOfEntry(row), c.Series);
  }
  // A root group answers with its own series, while no card and key 0 both give 0.
  auto root = QXCreate<TCardProperties>(QVariant(RootGroup(TCardSeries::srSeries2)), &cards);
  EXPECT_EQ(dm->CardSeries(root.get()), 2);
  EXPECT_EQ(dm->CardSeriesOfEntry(RootGroup(TCardSeries::srSeries2)), 2);
  EXPECT_EQ(dm->CardSeries(nullptr), 0);
  EXPECT_EQ(dm->CardSeriesOfEntry(0), 0);
}

TEST_P(CardEvents, EnergyCardsNeedAnOperatorNumberFrom1000) {
  // 999 and 1000 sit on either side of the lower limit. The third case shows that the limit
  // depends on the user set in the settings: there even 0 is accepted.
  const struct {
    TQXCardUser User;
    quint16 OperatorNo;
    bool Ok;
  } cases[] = {{TQXCardUser::uUser8, 999, false},
               {TQXCardUser::uUser8, 1000, true},
               {TQXCardUser::uSchulthess, 0, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.OperatorNo);
    GlobalSettings().SetUser(c.User);
    GlobalSettings().Operator().SetOperatorNo(c.OperatorNo);
    dialogs->Boxes.clear();
    EXPECT_EQ(dm->CheckOperatorNo(), c.Ok);
    EXPECT_EQ(dialogs->Boxes.size(), c.Ok ? 0u : 1u);
  }
  // The last case was accepted and the boxes were cleared before it, so no text may be left.
  EXPECT_EQ(Texts().join('|').toStdString(), "");
  GlobalSettings().SetUser(TQXCardUser::uUser8);
  GlobalSettings().Operator().SetOperatorNo(0);
  dm->CheckOperatorNo();
  EXPECT_EQ(Texts().join('|').toStdString(),
            "Die Betreibernummer 0 ist für Energie-Wertkarten nicht gültig. Stellen Sie in den Optionen eine "
            "Betreibernummer zwischen 1000 und 9999 ein.");
  EXPECT_EQ(dialogs->Boxes.back().Type, mtWarning);
}

// A TEST_P body runs only through an instantiation of its suite, so without this line the tests of
// this class would not be run against any database.
QX_INSTANTIATE_DATABASE_TEST(CardEvents);

} // namespace
