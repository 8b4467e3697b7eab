/*
 * Runs the card logon against a simulated reader: a card present at the start, cards inserted
 * while the dialog waits, a failed read, and the text and logoff timer for each security mode.
 * ShowModal blocks until the dialog closes, so a test first hands WhenModalOpens the steps to take
 * inside it. Afterwards the modal result, the collected messages, the user ID and the logon rows
 * tell what happened. Settings and reader outlast a table row, so a row sets again what it depends
 * on.
 */
#include "tests/app/dialogs/LogonFixture.h"

#include <QLabel>
#include <QPushButton>

namespace {

using namespace qxtest;
using S = TSmartCardType;

class CardLogon : public LogonTest {};

// LoggedOn also decides about the dialog: a row with true must log on without it, one with false
// must open it.
struct TCardCase {
  const char *Case;
  TSecurityMode Mode;
  quint16 Type;
  // The registered number is A * 1000 + B: 4 and 2 make 4002, which the test adds, while 4 and 3
  // make 4003, which has no row.
  int A, B; // the key-card number
  TSmartCardType Chip;
  bool LoggedOn;
  int User; // 0: administration card; else the PK of the key card's row
  const char *Message;
};

TEST_P(CardLogon, ACardInTheReaderAtTheStartLogsOnWithoutTheDialog) {
  const int anna = AddKeyCard(4002, QStringLiteral("anna"), QStringLiteral("Annas Karte"));
  const TCardCase cases[] = {
      {"administration card", TSecurityMode::smMasterCard, 1300, 0, 0, S::SCT_SLE_4442, true, 0, ""},
      {"administration card on I2C", TSecurityMode::smKeyCard, 1300, 0, 0, S::SCT_I2C_2K, true, 0, ""},
      {"registered key card", TSecurityMode::smKeyCard, 5119, 4, 2, S::SCT_SLE_4442, true, anna, ""},
      {"key card with administration card mode", TSecurityMode::smMasterCard, 5119, 4, 2, S::SCT_SLE_4442,
       true, anna, ""},
      {"key card on SLE 4428", TSecurityMode::smKeyCard, 5119, 4, 2, S::SCT_SLE_4428, true, anna, ""},
      {"unregistered key card", TSecurityMode::smKeyCard, 5119, 4, 3, S::SCT_SLE_4442, false, 0,
       "Karte ist nicht registriert!"},
      {"value card", TSecurityMode::smKeyCard, 1000, 4, 2, S::SCT_SLE_4442, false, 0,
       "Falsche oder unbekannte Karte gefunden [1000]."},
      {"service card", TSecurityMode::smMasterCard, 1230, 0, 0, S::SCT_SLE_4442, false, 0,
       "Falsche oder unbekannte Karte gefunden [1230]."},
  };
  for (const TCardCase &c : cases) {
    SCOPED_TRACE(c.Case);
    GlobalSettings().SetSecurityMode(c.Mode);
    dialogs->Boxes.clear();
    dm->SetIgnoreCardEvents(true); // the start-up has let the card's event pass
    Insert(CodedCard(c.Type, c.Chip, c.A, c.B), c.Chip);
    // Rows of earlier cases stay in the table, so a logon is recognised by exactly one row more
    // than before.
    const int logons = int(LogonRows().size());
    bool shown = false;
    if (!c.LoggedOn) {
      WhenModalOpens<TFCardLogon>([&](TFCardLogon *dialog) {
        shown = true;
        dialog->SBCancel->click();
      });
    }
    EXPECT_EQ(cardLogon->ShowModal(), c.LoggedOn ? mrOk : mrCancel);
    EXPECT_EQ(shown, !c.LoggedOn);
    // ShowModal has to switch card events back on, after a logon as well as after Cancel.
    EXPECT_FALSE(dm->IgnoreCardEvents());
    EXPECT_EQ(Messages().join('|'), c.Message);
    if (c.LoggedOn) {
      EXPECT_EQ(dm->UserID(), c.User);
      EXPECT_EQ(int(LogonRows().size()), logons + 1);
    }
    Pull();
  }
  // The last case that logs on is the key card on SLE 4428; the rows after it are refused and add
  // nothing.
  EXPECT_EQ(LogonRows().last(), "Annas Karte");
}

TEST_P(CardLogon, TheDialogWaitsForACardAndOnlyTheRightOneClosesIt) {
  const int anna = AddKeyCard(4002, QStringLiteral("anna"));
  GlobalSettings().SetSecurityMode(TSecurityMode::smKeyCard);
  QStringList texts;
  // 7 and 7 make an unregistered number and 1500 is no accepted type, so both must leave the
  // dialog open; the card 4002 then ends it with mrOk.
  WhenModalOpens<TFCardLogon>([&](TFCardLogon *dialog) {
    EXPECT_TRUE(dialog->isVisible());
    Insert(CodedCard(5119, S::SCT_SLE_4442, 7, 7));
    Pull();
    Insert(CodedCard(1500));
    Pull();
    texts = Messages();
    EXPECT_TRUE(dialog->isVisible());
    Insert(CodedCard(5119, S::SCT_SLE_4442, 4, 2));
  });
  EXPECT_EQ(cardLogon->ShowModal(), mrOk);
  EXPECT_EQ(texts,
            QStringList({"Karte ist nicht registriert!", "Falsche oder unbekannte Karte gefunden [1500]."}));
  EXPECT_EQ(dm->UserID(), anna);
}

TEST_P(CardLogon, AHeaderThatCannotBeReadIsNamed) {
  dm->SetIgnoreCardEvents(true);
  Insert(CodedCard(1300));
  manager->DetectCardClass(); // the reader keeps the codes; the next read is the header block's
  sim->FailNext(QStringLiteral("ReadData"), SimAddressError);
  // The unreadable card does not log on, so the dialog opens and has to be closed here.
  WhenModalOpens<TFCardLogon>([](TFCardLogon *dialog) { dialog->reject(); });
  EXPECT_EQ(cardLogon->ShowModal(), mrCancel);
  EXPECT_EQ(Messages(), QStringList({"Fehler beim Lesen der Karte."}));
}

// The timer needs both a card mode and a time other than 0: 300000 with smNone and 0 with
// smKeyCard leave it off.
struct TShowCase {
  TSecurityMode Mode;
  int AutoLogoffTime;
  const char *Text;
  bool TimerRuns;
};

TEST_P(CardLogon, TheTextFitsTheModeAndTheAutoLogoffRunsOnlyInTheCardModes) {
  const TShowCase cases[] = {
      {TSecurityMode::smMasterCard, 300000, "Stecken Sie die Verwaltungskarte in den Kartenleser...", true},
      {TSecurityMode::smKeyCard, 60000,
       "Stecken Sie Ihre Key Card oder Verwaltungskarte in den Kartenleser...", true},
      {TSecurityMode::smKeyCard, 0, "Stecken Sie Ihre Key Card oder Verwaltungskarte in den Kartenleser...",
       false},
      {TSecurityMode::smNone, 300000, "Stecken Sie Ihre Key Card oder Verwaltungskarte in den Kartenleser...",
       false},
  };
  for (const TShowCase &c : cases) {
    SCOPED_TRACE(c.Text);
    GlobalSettings().SetSecurityMode(c.Mode);
    GlobalSettings().SetAutoLogoffTime(c.AutoLogoffTime);
    // Stopped first, so that a timer left running by the previous row cannot pass for one started
    // by this ShowModal.
    dm->TAutoLogoff().Stop();
    WhenModalOpens<TFCardLogon>([&](TFCardLogon *dialog) {
      EXPECT_EQ(dialog->LIdentity->text(), c.Text);
      EXPECT_EQ(dialog->width(), dialog->LIdentity->fontMetrics().horizontalAdvance(c.Text) + 44);
      EXPECT_EQ(dialog->SBCancel->width(), dialog->LIdentity->width());
      EXPECT_EQ(dm->TAutoLogoff().Enabled(), c.TimerRuns);
      if (c.TimerRuns) {
        EXPECT_EQ(int(dm->TAutoLogoff().Interval()), c.AutoLogoffTime);
      }
      dialog->SBCancel->click();
    });
    EXPECT_EQ(cardLogon->ShowModal(), mrCancel);
  }
}

QX_INSTANTIATE_DATABASE_TEST(CardLogon);

} // namespace
