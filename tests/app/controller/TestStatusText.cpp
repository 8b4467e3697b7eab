/*
 * Exercises a stack of status texts through a pane that records what it is told to show. A text is
 * pushed directly or by a scoped TStatusText object, and a pop puts back the text that stood
 * before it. The depth is shared by the free functions, so a test must leave it at zero.
 */
#include "app/controller/StatusText.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

class TRecordingPane : public IStatusPane {
public:
  QString StatusText() const override { return Text; }
  void SetStatusText(const QString &text) override {
    Text = text;
    Shown << text;
  }
  QString Text = QStringLiteral("Bereit");
  QStringList Shown;
};

class StatusText : public ::testing::Test {
protected:
  void SetUp() override { SetStatusPane(&pane); }
  void TearDown() override {
    // Emptied while the pane is still registered, so that no depth is left for the next test.
    while (StatusDepth() > 0)
      PopStatus();
    SetStatusPane(nullptr);
  }
  TRecordingPane pane;
};

TEST_F(StatusText, NestedTextsAreRestoredInOrderAlsoWhenAnExceptionPasses) {
  try {
    TStatusText reading(QStringLiteral("Karte wird gelesen..."));
    TStatusText writing(QStringLiteral("Karte wird beschrieben..."));
    throw 1;
  } catch (int) {
  }
  // Unwinding destroys "writing" before "reading", which gives two restores after the two pushes.
  EXPECT_EQ(pane.Shown, QStringList({"Karte wird gelesen...", "Karte wird beschrieben...",
                                     "Karte wird gelesen...", "Bereit"}));
  EXPECT_EQ(StatusDepth(), 0);
  PopStatus(); // nothing below an empty stack
  EXPECT_EQ(pane.Shown.size(), 4);
}

TEST_F(StatusText, AFullStackShowsFurtherTextsAndKeepsItsSavedTextsInStep) {
  for (int i = 0; i < MaxStatusTexts + 2; ++i)
    PushStatus(QString::number(i));
  EXPECT_EQ(pane.Text, QString::number(MaxStatusTexts + 1));
  EXPECT_EQ(StatusDepth(), MaxStatusTexts + 2);
  PopStatus();
  PopStatus();
  PopStatus(); // the pop of push 99 restores what push 99 saved
  EXPECT_EQ(pane.Text, QString::number(MaxStatusTexts - 2));
  while (StatusDepth() > 0)
    PopStatus();
  EXPECT_EQ(pane.Text, "Bereit");
}

} // namespace
