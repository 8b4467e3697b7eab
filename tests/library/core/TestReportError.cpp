/*
 * Checks how ReportError ends and what it shows for the different notification modes. Report calls
 * it and turns the ending into an Outcome, so that expectations fit in tables of cases. The
 * ReportErrorTest fixture installs a fake dialog service and reads the boxes it records, while the
 * ReportErrorConsole test needs the opposite, no service at all, and captures standard error
 * instead. The dialog service is shared by the whole process, so the fixture must take its own
 * away again.
 */
#include "library/core/QXClasses.h"
#include "tests/support/FakeDialogService.h"

#include <gtest/gtest.h>

namespace {

class EPropertyError : public EQXException {
public:
  using EQXException::EQXException;
};

enum class Outcome { Returns, SilentAbort, Raises };

// Runs ReportError and tells how it ended; `message` receives the text of an exception.
Outcome Report(TQXErrorNotification notification, const TQXErrorEvent &onError = {},
               const TQXExceptClass *exceptClass = ExceptClassOf<EPropertyError>(),
               QString *message = nullptr) {
  try {
    ReportError(nullptr, QStringLiteral("Wert ungültig"), notification, exceptClass, onError);
    return Outcome::Returns;
  } catch (const EAbort &e) {
    // Handlers are tried in order, so EAbort has to be caught ahead of Exception; behind it, an
    // abort that derives from Exception would be counted as Raises.
    if (message)
      *message = e.Message();
    return Outcome::SilentAbort;
  } catch (const Exception &e) {
    if (message)
      *message = e.Message();
    return Outcome::Raises;
  }
}

class ReportErrorTest : public ::testing::Test {
protected:
  void SetUp() override { m_Dialogs = qxtest::InstallFakeDialogService(); }
  // Without this the fake would outlive the test, and ReportErrorConsole would fail its opening
  // check that no service is set.
  void TearDown() override { SetDialogService(nullptr); }
  std::shared_ptr<qxtest::TFakeDialogService> m_Dialogs;
};

TEST_F(ReportErrorTest, EachNotificationShowsAndEndsAsDescribed) {
  struct Case {
    TQXErrorNotification notification;
    size_t boxes;
    Outcome outcome;
  };
  const Case cases[] = {
      {nException, 0, Outcome::Raises},        {nMessageAbort, 1, Outcome::SilentAbort},
      {nMessageContinue, 1, Outcome::Returns}, {nAbort, 0, Outcome::SilentAbort},
      {nContinue, 0, Outcome::Returns},
  };
  for (const auto &c : cases) {
    // The fake keeps adding to the same list, so it is emptied to make the box count belong to
    // this case alone.
    m_Dialogs->Boxes.clear();
    QString message;
    EXPECT_EQ(Report(c.notification, {}, ExceptClassOf<EPropertyError>(), &message), c.outcome)
        << c.notification;
    EXPECT_EQ(m_Dialogs->Boxes.size(), c.boxes) << c.notification;
    // A silent abort carries a fixed text and not the message that was reported.
    if (c.outcome == Outcome::SilentAbort) {
      EXPECT_EQ(message, QStringLiteral("Operation abgebrochen"));
    }
    for (const auto &box : m_Dialogs->Boxes) {
      EXPECT_EQ(box.Text, QStringLiteral("Wert ungültig"));
      EXPECT_EQ(box.Title, QStringLiteral("Anwendungsfehler"));
      EXPECT_EQ(box.Type, mtError);
      EXPECT_EQ(box.Buttons, TMsgDlgButtons({mbOK}));
    }
  }
}

TEST_F(ReportErrorTest, ExceptionModeRaisesTheGivenClass) {
  EXPECT_THROW(ReportError(nullptr, QStringLiteral("x"), nException, ExceptClassOf<EPropertyError>()),
               EPropertyError);
  QString message;
  // Without a class the mode still raises, but the text tells of the missing class and the
  // caller's message is not in it.
  EXPECT_EQ(Report(nException, {}, nullptr, &message), Outcome::Raises);
  EXPECT_EQ(message, QStringLiteral("Error class is not assigned!"));
}

TEST_F(ReportErrorTest, EventModeLetsTheHandlerDecide) {
  TObject sender;
  struct Seen {
    TObject *sender = nullptr;
    QString message;
    const TQXExceptClass *exceptClass = nullptr;
    bool continueOnEntry = false;
  } seen;
  for (const bool goOn : {true, false}) {
    const TQXErrorEvent handler = [&](TObject *s, const QString &m, const TQXExceptClass *e, bool &Continue) {
      // The entry value of Continue is saved before the next line overwrites it; the check for
      // true on entry depends on this order.
      seen = {s, m, e, Continue};
      Continue = goOn;
    };
    // Stays true unless ReportError returns: with goOn true the call comes back and clears it,
    // with goOn false EAbort skips the clearing.
    bool ended = true;
    try {
      ReportError(&sender, QStringLiteral("Laden fehlgeschlagen"), nEvent, ExceptClassOf<EPropertyError>(),
                  handler);
      ended = false;
    } catch (const EAbort &) {
    }
    EXPECT_EQ(ended, !goOn);
    EXPECT_EQ(seen.sender, &sender);
    EXPECT_EQ(seen.message, QStringLiteral("Laden fehlgeschlagen"));
    EXPECT_EQ(seen.exceptClass, ExceptClassOf<EPropertyError>());
    EXPECT_TRUE(seen.continueOnEntry);
  }
  QString message;
  EXPECT_EQ(Report(nEvent, {}, nullptr, &message), Outcome::Raises);
  EXPECT_EQ(message, QStringLiteral("Error handler is not assigned!"));
  EXPECT_TRUE(m_Dialogs->Boxes.empty());
}

TEST_F(ReportErrorTest, LongMessagesAreCutTo1024Characters) {
  const QString longText(3000, QLatin1Char('x'));
  // The box and the exception text are both cut from 3000 to 1024 characters. Only this first call
  // opens a box, hence the count of 1 below.
  ReportError(nullptr, longText, nMessageContinue);
  QString raised;
  try {
    ReportError(nullptr, longText, nException, ExceptClassOf<EPropertyError>());
  } catch (const EPropertyError &e) {
    raised = e.Message();
  }
  ASSERT_EQ(m_Dialogs->Boxes.size(), 1u);
  EXPECT_EQ(m_Dialogs->Boxes[0].Text, longText.left(1024));
  EXPECT_EQ(raised, longText.left(1024));
}

TEST(ReportErrorConsole, WithoutDialogServiceTheMessageGoesToStandardError) {
  ASSERT_FALSE(DialogService());
  struct Case {
    TQXErrorNotification notification;
    Outcome outcome;
    const char *written;
  };
  // Without a service nException and nEvent behave like nMessageAbort: the text is written and
  // EAbort follows, although a class and a handler are both given.
  const Case cases[] = {
      {nMessageContinue, Outcome::Returns, "Wert ungültig\n"},
      {nMessageAbort, Outcome::SilentAbort, "Wert ungültig\n"},
      {nException, Outcome::SilentAbort, "Wert ungültig\n"},
      {nEvent, Outcome::SilentAbort, "Wert ungültig\n"},
      {nContinue, Outcome::Returns, ""},
      {nAbort, Outcome::SilentAbort, ""},
  };
  bool handlerCalled = false;
  const TQXErrorEvent handler = [&](TObject *, const QString &, const TQXExceptClass *, bool &) {
    handlerCalled = true;
  };
  for (const auto &c : cases) {
    ::testing::internal::CaptureStderr();
    const Outcome outcome = Report(c.notification, handler);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.written) << c.notification;
    EXPECT_EQ(outcome, c.outcome) << c.notification;
  }
  EXPECT_FALSE(handlerCalled);
}

} // namespace
