// What a card read back decides of a recorded write, on small images whose
// bytes are laid out as on a card: a load counter (counted families), the
// balance in two copies, a field the write sets and a field it leaves alone.
#include "app/controller/CardWrites.h"

#include <gtest/gtest.h>

namespace {

// Byte 0: load counter; 1, 2: balance copies (in units of 10.00); 3: debit
// value; 4: a field the load sets (e.g. the wash-kitchen number); 5: a field
// no load touches.
constexpr char Counter = 0, Copy1 = 1, Copy2 = 2, Debit = 3, Set = 4, Untouched = 5;

QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray bytes;
  for (int value : values)
    bytes.append(char(value));
  return bytes;
}

Currency Units(int tens) {
  return Currency::FromUnits(10 * tens);
}

// A load of 20.00 onto a card holding 10.00: counter 4 -> 5, field 0 -> 7.
TCardWrite Load(bool withImages = true) {
  TCardWrite write;
  write.OldValue = Units(1);
  write.NewValue = Units(3);
  if (withImages) {
    write.OldImage = Bytes({4, 1, 1, 0, 0, 9});
    write.NewImage = Bytes({5, 3, 3, 0, 7, 9});
  }
  return write;
}

TCardState Card(const QByteArray &image, bool countsLoads, const QString &chipID = {}) {
  TCardState card;
  card.Image = image;
  card.ChipID = chipID;
  card.UsageMask = Bytes({0, 1, 1, 1, 0, 0});
  card.CounterMask = countsLoads ? Bytes({1, 0, 0, 0, 0, 0}) : Bytes({0, 0, 0, 0, 0, 0});
  card.Copies = {Units(image[Copy1]), Units(image[Copy2])};
  return card;
}

const char *Name(TWriteOutcome outcome) {
  switch (outcome) {
  case TWriteOutcome::woLanded:
    return "landed";
  case TWriteOutcome::woNotMade:
    return "not made";
  case TWriteOutcome::woInconsistent:
    return "inconsistent";
  case TWriteOutcome::woUndecided:
    return "undecided";
  }
  return "?";
}

TEST(WriteDecision, TheCardsBytesDecideTheOneWriteTheyMatch) {
  const TWriteOutcome L = TWriteOutcome::woLanded, N = TWriteOutcome::woNotMade,
                      I = TWriteOutcome::woInconsistent, U = TWriteOutcome::woUndecided;
  const struct {
    const char *Case;
    QByteArray Image;
    TWriteOutcome Counted;   // on a card that counts its loads (no chip ID)
    TWriteOutcome Chip;      // on a chip with an ID that counts no loads
    TWriteOutcome Anonymous; // on a card with neither
  } cases[] = {
      {"the bytes after the write", Bytes({5, 3, 3, 0, 7, 9}), L, L, L},
      {"the bytes before the write", Bytes({4, 1, 1, 0, 0, 9}), N, N, N},
      // Cut short: every byte as before or as after.
      {"cut short after the balance, before the counter", Bytes({4, 3, 3, 0, 7, 9}), L, L, L},
      {"cut short before the balance", Bytes({4, 1, 1, 0, 7, 9}), N, N, N},
      {"cut short between the copies", Bytes({4, 3, 1, 0, 7, 9}), I, I, I},
      // The counter is written last: advanced, the rest landed. A chip with an
      // ID shows it by the bytes the write set besides the balance.
      {"landed, then a machine debited exactly the load", Bytes({5, 1, 1, 2, 7, 9}), L, L, U},
      {"landed, then a machine debited part of it", Bytes({5, 2, 2, 1, 7, 9}), L, L, U},
      // Another card with this number: a byte the write does not touch differs.
      {"another card holding the old value", Bytes({4, 1, 1, 0, 0, 8}), U, U, U},
      {"another card holding the new value", Bytes({5, 3, 3, 0, 7, 8}), U, U, U},
      {"another card with another load count", Bytes({9, 1, 1, 0, 0, 9}), U, U, U},
      {"another card whose count is one on, with another value", Bytes({5, 2, 2, 0, 0, 9}), U, U, U},
      // Not made, then used: the counter says nothing was written, but the
      // balance is neither value: nothing tells whether the write landed.
      {"not made, then a machine debited", Bytes({4, 0, 0, 1, 0, 9}), U, U, U},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Case);
    EXPECT_STREQ(Name(DecideWrite(Load(), Card(c.Image, true))), Name(c.Counted));
    // A card without a counter: the counter byte is an ordinary byte the write changes.
    EXPECT_STREQ(Name(DecideWrite(Load(), Card(c.Image, false, QStringLiteral("04a1b2c3")))), Name(c.Chip));
    EXPECT_STREQ(Name(DecideWrite(Load(), Card(c.Image, false))), Name(c.Anonymous));
  }
}

// A card whose debit changes only what a write changes gives no evidence of the write.
TEST(WriteDecision, AWriteThatChangedOnlyTheBalanceIsNotDecidedByAChangedBalance) {
  TCardWrite write = Load();
  write.OldImage = Bytes({4, 1, 1, 0, 7, 9});
  write.NewImage = Bytes({4, 3, 3, 0, 7, 9});
  EXPECT_STREQ(Name(DecideWrite(write, Card(Bytes({4, 2, 2, 1, 7, 9}), false, QStringLiteral("04a1")))),
               "undecided");
}

// Rows of an older version carry no bytes: the value copies decide, and a
// consistent other value is left open rather than taken for an inconsistency.
TEST(WriteDecision, ARowWithoutBytesIsDecidedByTheValueCopies) {
  const struct {
    QByteArray Image;
    const char *Outcome;
  } cases[] = {
      {Bytes({0, 3, 3, 0, 0, 0}), "landed"},
      {Bytes({0, 1, 1, 0, 0, 0}), "not made"},
      {Bytes({0, 3, 1, 0, 0, 0}), "inconsistent"},
      {Bytes({0, 2, 2, 0, 0, 0}), "undecided"},
  };
  for (const auto &c : cases)
    EXPECT_STREQ(Name(DecideWrite(Load(false), Card(c.Image, true))), c.Outcome) << int(c.Image[Copy1]);
}

} // namespace
