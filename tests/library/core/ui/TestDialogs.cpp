/*
 * Checks the message dialogs from the free functions through the dialog service to the option bits
 * of the message boxes. A modal call returns only after its dialog has closed, so a test registers
 * a WhenModalOpens callback first, and that callback inspects the form and presses a button while
 * the call is blocked. Modeless dialogs share one process-wide form, reachable through
 * ModelessMessageForm. Each test closes that form before it ends, as the next request would be
 * ignored otherwise.
 */
#include "library/core/ui/QXDialogsEx.h"
#include "library/core/ui/QXMsgBoxes.h"
#include "tests/library/core/ui/UiTestSupport.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

using qxtest::WaitUntil;
using qxtest::WhenModalOpens;

// Uses object names rather than captions, so order checks do not depend on the German texts.
QStringList ButtonNames(const TQXMessageForm *form) {
  QStringList names;
  for (const QPushButton *button : form->Buttons())
    names << button->objectName();
  return names;
}

// Joins the names of all default buttons. Two of them would give something like "YesNo" and fail
// the comparison; none gives an empty string.
QString DefaultButtonName(const TQXMessageForm *form) {
  QString name;
  for (const QPushButton *button : form->Buttons())
    if (button->isDefault())
      name += button->objectName();
  return name;
}

struct TModalCase {
  TMsgDlgButtons Buttons;
  std::optional<TMsgDlgBtn> Default; // MessageDlgDefault's default; none: MessageDlgEx
  const char *ExpectedDefault;
  TMsgDlgBtn Press;
  TModalResult Expected;
};

TEST(Dialogs, ModalDialogsMarkOneDefaultButtonAndAnswerThePressedOne) {
  // Without a given default, Yes is marked in the fourth row, but OK comes before Yes in the
  // fifth; Retry is marked in the sixth. The last row has none of these, so no button is marked.
  const TModalCase cases[] = {
      {{mbYes, mbNo}, mbNo, "No", mbNo, mrNo},
      {{mbYes, mbNo}, mbYes, "Yes", mbYes, mrYes},
      {{mbOK, mbCancel}, mbCancel, "Cancel", mbOK, mrOk},
      {{mbYes, mbNo, mbCancel}, std::nullopt, "Yes", mbCancel, mrCancel},
      {{mbOK, mbCancel, mbYes}, std::nullopt, "OK", mbYes, mrYes},
      {{mbAbort, mbRetry, mbIgnore}, std::nullopt, "Retry", mbIgnore, mrIgnore},
      {{mbNoToAll, mbYesToAll, mbAll}, std::nullopt, "", mbAll, mrAll},
  };
  for (const TModalCase &c : cases) {
    SCOPED_TRACE(c.ExpectedDefault);
    QString seenDefault;
    // The callback may capture locals by reference because it runs inside the dialog call below,
    // while they still exist.
    WhenModalOpens<TQXMessageForm>([&](TQXMessageForm *form) {
      seenDefault = DefaultButtonName(form);
      form->Button(c.Press)->click();
    });
    const TModalResult result = c.Default
                                    ? MessageDlgDefault("Weiter?", mtConfirmation, c.Buttons, 0, *c.Default)
                                    : MessageDlgEx("Weiter?", mtConfirmation, c.Buttons, 0);
    EXPECT_EQ(result, c.Expected);
    EXPECT_EQ(seenDefault, c.ExpectedDefault);
  }
}

TEST(Dialogs, MessageFormHasGermanTextsInButtonOrder) {
  // The buttons are listed from Help to YesToAll on purpose; the form arranges them in its own
  // fixed order.
  std::unique_ptr<TQXMessageForm> form(
      CreateMessageDialogEx("Text", mtWarning, {mbHelp, mbCancel, mbNo, mbYes, mbYesToAll}));
  EXPECT_EQ(form->windowTitle(), "Warnung");
  EXPECT_EQ(ButtonNames(form.get()), QStringList({"Yes", "No", "Cancel", "YesToAll", "Help"}));
  QStringList texts;
  for (const QPushButton *button : form->Buttons())
    texts << button->text();
  EXPECT_EQ(texts, QStringList({"&Ja", "&Nein", "Abbrechen", "Ja für a&lle", "&Hilfe"}));
  EXPECT_EQ(MessageCaption(mtError), "Fehler");
  EXPECT_EQ(MessageCaption(mtInformation), "Informationen");
  EXPECT_EQ(MessageCaption(mtConfirmation), "Bestätigung");
  // A custom type has no caption of its own and shares that of an information.
  EXPECT_EQ(MessageCaption(mtCustom), "Informationen");
}

TEST(Dialogs, EscapePressesTheCancelButtonAndClosingTheWindowCancels) {
  // Escape chooses Cancel if present, else No, else a lone OK. Abort and Retry offer none of
  // these, and the answer is mrCancel although no such button exists.
  struct {
    TMsgDlgButtons Buttons;
    TModalResult OnEscape;
  } cases[] = {{{mbYes, mbNo, mbCancel}, mrCancel},
               {{mbYes, mbNo}, mrNo},
               {{mbOK}, mrOk},
               {{mbAbort, mbRetry}, mrCancel}};
  for (const auto &c : cases) {
    WhenModalOpens<TQXMessageForm>([](TQXMessageForm *form) {
      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(form, &escape);
    });
    EXPECT_EQ(MessageDlgEx("?", mtConfirmation, c.Buttons, 0), c.OnEscape);
  }
  // Closing the window differs from Escape: with Yes and No, Escape answers mrNo above, but
  // closing answers mrCancel.
  WhenModalOpens<TQXMessageForm>([](TQXMessageForm *form) { form->close(); });
  EXPECT_EQ(MessageDlgEx("?", mtConfirmation, {mbYes, mbNo}, 0), mrCancel);
}

TEST(Dialogs, ModelessMessageReportsTheButtonAfterClosing) {
  std::vector<TModalResult> results;
  MessageDlgModeless(
      "Bitte Karte auflegen", mtInformation, {mbCancel},
      [&](TModalResult result) {
        EXPECT_EQ(ModelessMessageForm(), nullptr); // closed before the callback
        results.push_back(result);
      },
      0);
  // The form is freed later by the event loop, not by the click, so a QPointer is needed to watch
  // it disappear.
  QPointer<TQXMessageForm> form = ModelessMessageForm();
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(form->isModal());
  EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);

  // A second request while one is shown is ignored, its callback never runs.
  bool secondCalled = false;
  MessageDlgModeless(
      "Zweite", mtInformation, {mbOK}, [&](TModalResult) { secondCalled = true; }, 0);
  EXPECT_EQ(ModelessMessageForm(), form.data());

  form->Button(mbCancel)->click();
  // click runs the handlers before it returns, so the result is already there without waiting.
  EXPECT_EQ(results, std::vector<TModalResult>{mrCancel});
  EXPECT_EQ(ModelessMessageForm(), nullptr);
  ASSERT_TRUE(WaitUntil([&] { return form.isNull(); })); // freed
  EXPECT_FALSE(secondCalled);
}

TEST(Dialogs, ClosingTheModelessWindowCountsAsCancelOnce) {
  std::vector<TModalResult> results;
  MessageDlgModeless(
      "Suche", mtInformation, {mbAbort}, [&](TModalResult result) { results.push_back(result); }, 0);
  TQXMessageForm *form = ModelessMessageForm();
  ASSERT_NE(form, nullptr);
  form->close();
  form->close(); // closing twice is safe
  CloseMessageDlgModeless();
  // The second close and the call to CloseMessageDlgModeless must not add further results to the
  // first one.
  EXPECT_EQ(results, std::vector<TModalResult>{mrCancel});

  // Closed by the program: no callback.
  MessageDlgModeless(
      "Suche", mtInformation, {mbAbort}, [&](TModalResult result) { results.push_back(result); }, 0);
  ASSERT_NE(ModelessMessageForm(), nullptr);
  CloseMessageDlgModeless();
  CloseMessageDlgModeless();
  EXPECT_EQ(ModelessMessageForm(), nullptr);
  // Still the one result from the first half; closing from code added nothing.
  EXPECT_EQ(results.size(), 1u);
}

TEST(Dialogs, ModelessPositionTakesLeftAndTopWhenGiven) {
  MessageDlgModeless("Mitte", mtInformation, {mbOK}, nullptr, 0);
  // Serves as reference for both axes below. That comparison needs all three boxes to come out the
  // same size, hence the short one-line texts.
  const QPoint centred = ModelessMessageForm()->pos();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // Halving the width and the screen's centre both round to whole pixels, so a small tolerance is
  // allowed.
  EXPECT_NEAR(centred.x() + ModelessMessageForm()->frameGeometry().width() / 2, screen.center().x(), 8);
  CloseMessageDlgModeless();

  // A coordinate of -1 means "not given" and leaves that axis centred: (10, -1) places the box at
  // x = 10 and the centred y.
  MessageDlgModelessPosHelp("Links", mtInformation, {mbOK}, nullptr, 0, QString(), 10, -1);
  EXPECT_EQ(ModelessMessageForm()->pos(), QPoint(10, centred.y()));
  CloseMessageDlgModeless();
  MessageDlgModelessPosHelp("Oben", mtInformation, {mbOK}, nullptr, 0, QString(), -1, 7);
  EXPECT_EQ(ModelessMessageForm()->pos(), QPoint(centred.x(), 7));
  CloseMessageDlgModeless();
}

TEST(Dialogs, ServiceFollowsTheDialogServiceContract) {
  TQXDialogService service;
  std::vector<TModalResult> results;
  EXPECT_TRUE(
      service.ShowModeless("Eins", mtInformation, {mbCancel}, [&](TModalResult r) { results.push_back(r); }));
  EXPECT_TRUE(service.ModelessShown());
  // A refused request returns false and its callback is dropped; `results` staying empty below
  // covers both callbacks.
  EXPECT_FALSE(
      service.ShowModeless("Zwei", mtInformation, {mbCancel}, [&](TModalResult r) { results.push_back(r); }));
  service.CloseModeless();
  EXPECT_FALSE(service.ModelessShown());
  EXPECT_TRUE(results.empty());

  QString title;
  QString defaultName;
  WhenModalOpens<TQXMessageForm>([&](TQXMessageForm *form) {
    title = form->windowTitle();
    defaultName = DefaultButtonName(form);
    form->Button(mbNo)->click();
  });
  // An empty title makes the service use the caption of the dialog type; the box after this one
  // passes a title, which is kept.
  EXPECT_EQ(service.MessageBox("Frage", "", mtConfirmation, {mbYes, mbNo}, mbNo), mrNo);
  EXPECT_EQ(title, "Bestätigung");
  EXPECT_EQ(defaultName, "No");
  WhenModalOpens<TQXMessageForm>([&](TQXMessageForm *form) {
    title = form->windowTitle();
    form->Button(mbOK)->click();
  });
  service.MessageBox("Text", "Eigener Titel", mtError, {mbOK}, mbOK);
  EXPECT_EQ(title, "Eigener Titel");
}

TEST(MessageBoxes, StyleAddsIconOptionsTaskModalAndForeground) {
  // Every row ends with the same 0x2000 + 0x10000. The warning row adds 0x30 for the type, 4 for
  // Yes/No and 0x100 for the second default button, 0x12134 in all. Button options are simply
  // combined bit by bit, so in the last row 1 and 2 become 3, the value of Yes/No/Cancel.
  struct {
    TMsgDlgType Type;
    quint32 Options;
    quint32 Style;
  } cases[] = {
      {mtError, mboOK, 0x10 + 0x2000 + 0x10000},
      {mtWarning, mboYesNo | mboDefButton2, 0x30 + 4 + 0x100 + 0x2000 + 0x10000},
      {mtInformation, mboOKCancel | mboHelp, 0x40 + 1 + 0x4000 + 0x2000 + 0x10000},
      {mtConfirmation, mboYesNoCancel | mboDefButton4, 0x20 + 3 + 0x300 + 0x2000 + 0x10000},
      {mtCustom, (1u << 7) | (1u << 11) | (1u << 31),
       0x80 + 0x2000 + 0x10000}, // bit 7 and bits above 10 add nothing
      {mtError, mboOKCancel | mboAbortRetryIgnore, 0x10 + 3 + 0x2000 + 0x10000},
  };
  for (const auto &c : cases)
    EXPECT_EQ(MessageBoxStyle(c.Type, c.Options), c.Style) << c.Options;
}

TEST(MessageBoxes, ButtonsOfTheStyle) {
  using Buttons = std::vector<TMsgDlgBtn>;
  EXPECT_EQ(MessageBoxButtons(0), Buttons{mbOK});
  // The extra parentheses are needed because the preprocessor splits macro arguments at commas
  // inside braces.
  EXPECT_EQ(MessageBoxButtons(1), (Buttons{mbOK, mbCancel}));
  EXPECT_EQ(MessageBoxButtons(2), (Buttons{mbAbort, mbRetry, mbIgnore}));
  // 0x4000 is independent of the button kind and appends Help at the end.
  EXPECT_EQ(MessageBoxButtons(3 | 0x4000), (Buttons{mbYes, mbNo, mbCancel, mbHelp}));
  EXPECT_EQ(MessageBoxButtons(4), (Buttons{mbYes, mbNo}));
  EXPECT_EQ(MessageBoxButtons(5), (Buttons{mbRetry, mbCancel}));
  // A kind outside the known ones gives no buttons; ShowMessageBoxEx then has nothing to show.
  EXPECT_TRUE(MessageBoxButtons(7).empty());
}

TEST(MessageBoxes, ShowMessageBoxExShowsATaskModalBoxWithTheTypesCaption) {
  QString title;
  QString defaultName;
  bool modal = false;
  WhenModalOpens<TQXMessageForm>([&](TQXMessageForm *form) {
    title = form->windowTitle();
    defaultName = DefaultButtonName(form);
    modal = form->windowModality() == Qt::ApplicationModal;
    form->Button(mbOK)->click();
  });
  EXPECT_EQ(ShowMessageBoxEx("Fehlgeschlagen", mtError, mboOK), mrOk);
  EXPECT_EQ(title, "Fehler");
  EXPECT_EQ(defaultName, "OK");
  EXPECT_TRUE(modal);

  WhenModalOpens<TQXMessageForm>([&](TQXMessageForm *form) {
    defaultName = DefaultButtonName(form);
    form->Button(mbNo)->click();
  });
  // The second button of Yes/No is No, so mboDefButton2 must mark that one.
  EXPECT_EQ(ShowMessageBoxEx("Sicher?", mtConfirmation, mboYesNo | mboDefButton2), mrNo);
  EXPECT_EQ(defaultName, "No");

  // An invalid set of buttons shows nothing.
  EXPECT_EQ(ShowMessageBoxEx("?", mtWarning, mboAbortRetryIgnore | mboRetryCancel), 0);
  // The two button options combine to 7, for which there are no buttons, so the call returned 0 at
  // once. No WhenModalOpens was registered for it, since no dialog was to appear.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
