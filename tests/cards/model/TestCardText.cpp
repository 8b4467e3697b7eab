/*
 * Checks the conversion between Unicode text and Windows code page bytes in both directions.
 */
#include "cards/model/CardText.h"

#include <gtest/gtest.h>

namespace {

TEST(CardText, WindowsCodePageOnTheCard) {
  struct Case {
    QString Text;
    QByteArray Bytes;
  };
  // The first literal is split because the hex escape \xDF would otherwise take the following e as
  // another digit.
  const Case cases[] = {
      {QStringLiteral("Grüße"), QByteArray("Gr\xFC\xDF"
                                           "e")},
      {QStringLiteral("€ „Š“ ™"), QByteArray("\x80 \x84\x8A\x93 \x99")},
      {QString(QChar(0x81)) + QChar(0x9D), QByteArray("\x81\x9D")}, // bytes the code page leaves undefined
      {QString(QChar(0)) + QChar(0xFF), QByteArray("\x00\xFF", 2)},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(CardTextToBytes(c.Text), c.Bytes) << c.Text.toStdString();
    EXPECT_EQ(CardTextFromBytes(c.Bytes), c.Text) << c.Text.toStdString();
  }
}

TEST(CardText, CharactersTheCodePageLacksBecomeQuestionMarks) {
  // U+0080 has no byte of its own, since 0x80 stands for the euro sign.
  EXPECT_EQ(CardTextToBytes(QStringLiteral("Ωx") + QChar(0x80)), "?x?");
}

} // namespace
