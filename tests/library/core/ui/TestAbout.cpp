/*
 * Drives the process-wide about box through its own methods and the widgets of its form: timed and
 * untimed showing, status parts, events, ownership and the help action. Each test runs in a
 * fixture that registers an application object before the box exists and frees the box afterwards,
 * so no box passes from one test to the next. Closing by timer needs a running event loop, so such
 * tests wait with WaitUntil instead of sleeping. Tests that expect a message box install the fake
 * dialog service before they provoke it.
 */
#include "library/core/QXFileInfo.h"
#include "library/core/ui/QXAbout.h"
#include "tests/library/core/ui/UiTestSupport.h"
#include "tests/support/FakeDialogService.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>

#include <gtest/gtest.h>

namespace {

using qxtest::WaitUntil;

// An application object whose termination the test sets.
class TTestApplication : public TQXDummyApplication {
public:
  // Construction and destruction bracket the registration, so the library holds no pointer to this
  // object once the fixture is gone.
  TTestApplication() { RegisterApplication(this); }
  ~TTestApplication() override { UnregisterApplication(this); }
  bool IsTerminating() const override { return Terminating; }
  // Read anew on every IsTerminating call, so a test can flip it while the box is already on
  // screen.
  bool Terminating = false;
};

// Sends the press straight to the widget without a release, so the press alone must close the box.
// sendEvent returns after the handlers have run; callers can therefore check visibility on the
// next line.
void Click(QWidget *widget) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
}

class About : public ::testing::Test {
protected:
  // Runs before the fixture's members are destroyed, so App is still registered while the box is
  // freed.
  void TearDown() override { FreeAboutBox(); }
  TTestApplication App;
};

TEST_F(About, ShowForClosesAfterItsIntervalAndShowsTheProgram) {
  App.SetTitle("Vorlan");
  TQXAbout *about = AboutBox();
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(AboutBox(), about);
  // Whether one was shown before is a fact of the process (an earlier test may have).
  EXPECT_EQ(about->WasShown(), AboutBoxWasShown());
  about->ShowFor(30);
  EXPECT_TRUE(about->IsVisible());
  EXPECT_TRUE(about->WasShown());
  EXPECT_EQ(about->AutoClose(), 30u);

  TQXAboutForm *form = about->Form();
  EXPECT_EQ(form->windowTitle(), "Info über Vorlan");
  EXPECT_EQ(form->LProgramName->text(), "Vorlan");
  EXPECT_EQ(form->LVersion->text(), GetVersionText());
  EXPECT_EQ(form->LCopyright->text(), TQXFileInfo().LegalCopyright());
  EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
  // 133 is the height without the status panel; the status test below sees 166 with it, 33 more.
  EXPECT_EQ(form->height(), 133);
  EXPECT_GE(form->width(), 2 * 139);

  // ShowFor returned at once; the 30 ms timer fires only while WaitUntil serves events.
  ASSERT_TRUE(WaitUntil([&] { return !about->IsVisible(); }));
  EXPECT_TRUE(about->WasShown()); // shown once in this process
  EXPECT_TRUE(AboutBoxWasShown());
}

TEST_F(About, ClickClosesAndAutoCloseZeroWaitsForIt) {
  TQXAbout *about = AboutBox();
  // Pointers to members let one loop click each part of the form in turn. The list compiles only
  // while all four members have the same type.
  for (auto part : {&TQXAboutForm::IPrgIcon, &TQXAboutForm::LProgramName, &TQXAboutForm::LVersion,
                    &TQXAboutForm::LCopyright}) {
    about->ShowFor(0);
    // Gives a timer wrongly started with interval 0 the chance to fire; without this the next
    // check would prove nothing.
    QApplication::processEvents();
    EXPECT_TRUE(about->IsVisible()); // no close timer
    Click(about->Form()->*part);
    EXPECT_FALSE(about->IsVisible());
  }
  about->ShowFor(0);
  Click(about->Form());
  EXPECT_FALSE(about->IsVisible());
}

TEST_F(About, StatusWithPartsGrowsTheWindowAndKeepsItOpen) {
  TQXAbout *about = AboutBox();
  about->ShowFor(20);
  about->SetTotalParts(10);
  about->SetPartsComplete(4);
  about->SetStatus("Datenbank wird geprüft ... mit einem recht langen Statustext für die Breite");
  TQXAboutForm *form = about->Form();
  EXPECT_EQ(form->height(), 166);
  EXPECT_TRUE(form->PStatus->isVisible());
  EXPECT_EQ(form->PBStatus->maximum(), 10);
  EXPECT_EQ(form->PBStatus->value(), 4);
  // The window follows the text: it must hold the whole status line plus at least 90 pixels beside
  // it.
  EXPECT_GE(form->width(), form->LStatus->sizeHint().width() + 90);

  // The timer of ShowFor runs out whatever the parts; a later Show with parts starts none.
  ASSERT_TRUE(WaitUntil([&] { return !about->IsVisible(); }));
  about->Show();
  // With no parts and an empty text the panel goes away and the height returns from 166 to 133.
  about->SetTotalParts(0);
  about->SetStatus("");
  EXPECT_EQ(form->height(), 133);
  EXPECT_FALSE(form->PStatus->isVisible());
  bool served = false; // events served for longer than the old interval
  // 100 ms is five times the 20 ms given to ShowFor above, so a timer restarted by Show would have
  // closed the box by then.
  QTimer::singleShot(100, [&] { served = true; });
  ASSERT_TRUE(WaitUntil([&] { return served; }));
  EXPECT_TRUE(about->IsVisible());
}

TEST_F(About, NothingWhileTerminatingOrDisabled) {
  TQXAbout *about = AboutBox();
  about->SetEnabled(false);
  about->ShowFor(5000);
  EXPECT_FALSE(about->IsVisible());
  about->SetEnabled(true);
  about->ShowFor(5000);
  ASSERT_TRUE(about->Form()->isVisible());
  App.Terminating = true;
  // Nothing has hidden the form here; only the flag changed. IsVisible therefore takes the
  // application's state into account, not just the widget's.
  EXPECT_FALSE(about->IsVisible());
  // Hidden by hand so that the check after the next ShowFor shows whether that call opened the
  // form again.
  about->Form()->hide();
  about->ShowFor(5000);
  EXPECT_FALSE(about->Form()->isVisible());
  FreeAboutBox();
  EXPECT_EQ(AboutBox(), nullptr); // not created while terminating
}

TEST_F(About, OneFormHoldsTheProcessWideBox) {
  TQXAbout *ownerless = AboutBox();
  // A QPointer turns null when its object is destroyed, which makes the replacement observable
  // without touching a dangling pointer.
  QPointer<TQXAbout> watch = ownerless;
  QWidget first;
  first.setObjectName("FMain");
  auto *held = new TQXAbout(&first); // replaces the ownerless one quietly
  EXPECT_TRUE(watch.isNull());
  EXPECT_EQ(AboutBox(), held);

  QWidget second;
  second.setObjectName("FOther");
  try {
    // The constructor throws, so the new expression releases the memory itself and there is no
    // object to delete.
    new TQXAbout(&second);
    FAIL() << "no exception";
  } catch (const EQXAboutException &error) {
    // The message names the form that already holds the box, which is why both widgets were given
    // object names.
    EXPECT_EQ(error.Message(), "TQXAbout existiert bereits auf Formular \"FMain\"");
  }
}

TEST_F(About, HelpActionShowsTheBoxForFiveSeconds) {
  TQXAbout *about = AboutBox();
  QAction *action = about->HelpAction();
  EXPECT_EQ(action->text(), "Info...");
  EXPECT_EQ(action->statusTip(), "Zeigt Informationen über die Applikation an.");
  action->trigger();
  EXPECT_TRUE(about->IsVisible());
  EXPECT_EQ(about->AutoClose(), 5000u);
}

TEST_F(About, ShortCutNeedsAForm) {
  auto dialogs = qxtest::InstallFakeDialogService();
  // Without a form the setter reports through the dialog service and leaves the shortcut empty, as
  // checked below.
  AboutBox()->SetShortCut(QKeySequence("F1"));
  ASSERT_EQ(dialogs->Boxes.size(), 1u);
  EXPECT_EQ(dialogs->Boxes[0].Title, "Fehler");
  EXPECT_EQ(dialogs->Boxes[0].Text,
            "Um das Property ShortCut zu nutzen, muss die Komponente in ein Formular eingefügt werden!");
  EXPECT_TRUE(AboutBox()->ShortCut().isEmpty());

  QMainWindow form;
  // The help menu is added first and another one after it, so code that simply took the last menu
  // would fail this test.
  QMenu *help = form.menuBar()->addMenu("&Hilfe");
  form.menuBar()->addMenu("&Datei");
  auto *held = new TQXAbout(&form);
  held->SetShortCut(QKeySequence("F1"));
  EXPECT_EQ(held->HelpAction()->shortcut(), QKeySequence("F1"));
  // Must come before Loaded, which is then expected to put the action into the menu and leave the
  // box hidden.
  held->SetAutoShow(false);
  held->Loaded();
  EXPECT_TRUE(help->actions().contains(held->HelpAction()));
  EXPECT_FALSE(held->IsVisible());
}

TEST_F(About, CountedStatusUpdatesAreReportedOnClose) {
  auto dialogs = qxtest::InstallFakeDialogService();
  TQXAbout *about = AboutBox();
  about->SetCountUpdateStatus(true);
  // Interval 0 starts no timer, so the close below is the one that triggers the report.
  about->ShowFor(0);
  about->SetStatus("eins");
  about->SetStatus("zwei");
  about->Form()->close();
  ASSERT_EQ(dialogs->Boxes.size(), 1u);
  EXPECT_EQ(dialogs->Boxes[0].Text, "UpdateStatus was called 2 times!");
  EXPECT_EQ(dialogs->Boxes[0].Type, mtInformation);
}

TEST_F(About, EventsAreForwardedAndCloseQueryCanRefuse) {
  TQXAbout *about = AboutBox();
  QStringList events;
  about->OnShow = [&](TQXAbout *sender) {
    EXPECT_EQ(sender, about);
    events << "show";
  };
  about->OnHide = [&](TQXAbout *) { events << "hide"; };
  about->OnClose = [&](TQXAbout *) { events << "close"; };
  bool allow = false;
  // The handler answers through its reference parameter; `allow` is captured by reference, so
  // changing it later changes the answer to the next close.
  about->OnCloseQuery = [&](TQXAbout *, bool &canClose) { canClose = allow; };
  about->ShowFor(0);
  about->Form()->close();
  EXPECT_TRUE(about->IsVisible());
  allow = true;
  about->Form()->close();
  EXPECT_FALSE(about->IsVisible());
  // The exact list also proves that the refused close reported neither "close" nor "hide", and
  // that a granted one reports "close" before "hide".
  EXPECT_EQ(events, QStringList({"show", "close", "hide"}));
}

TEST_F(About, SplashDoesNotTakeTheFocusFromAModalDialogOpenedDuringStartUp) {
  TQXAbout *about = AboutBox();
  about->ShowFor(0);
  QDialog dialog;
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &dialog; }));
  // One more round of events, so that an activation of the box arriving late would still be
  // noticed.
  QApplication::processEvents();
  EXPECT_TRUE(about->IsVisible());
  EXPECT_EQ(QApplication::activeWindow(), &dialog);
}

} // namespace
