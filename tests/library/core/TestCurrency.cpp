/*
 * Checks fixed-point money values and the range helpers. An amount is held as a 64-bit integer
 * with four decimals, so 12,34 is raw 123400 and a cent is 100. Texts, units, cents and scaled
 * card integers are all converted to and from that number, and the cases pin down where digits are
 * cut and where an error is raised. The tests share no state and may run in any order.
 */
#include "library/core/QXCurrency.h"
#include "library/core/QXExceptions.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(Currency, ScaledRawValuesTruncateExactly) {
  // The raw integer on a card is amount x 10^decimals, truncated toward zero.
  EXPECT_EQ(Currency::Parse(QStringLiteral("0,29")).ToScaled(2), 29);
  // Raw 123450 divided by 100 is 1234,5 and gives 1234. The negative case tells truncation from
  // rounding down, which would give -1235.
  EXPECT_EQ(Currency::Parse(QStringLiteral("12,345")).ToScaled(2), 1234);
  EXPECT_EQ(Currency::Parse(QStringLiteral("-12,345")).ToScaled(2), -1234);
  EXPECT_EQ(Currency::Parse(QStringLiteral("25,5")).ToScaled(1), 255);
  EXPECT_EQ(Currency::FromScaled(1234, 2), Currency::Parse(QStringLiteral("12,34")));
  EXPECT_EQ(Currency::FromScaled(7, 0), Currency::FromUnits(7));
}

TEST(Currency, TextsAreGerman) {
  EXPECT_EQ(Currency::FromCents(123456).ToString(), QStringLiteral("1234,56"));
  EXPECT_EQ(Currency::FromCents(123456).ToString(2, true), QStringLiteral("1.234,56"));
  EXPECT_EQ(Currency::FromCents(-5).ToString(), QStringLiteral("-0,05"));
  // Raw -1 is -0,0001: it vanishes at two decimals, and the minus sign must vanish with it.
  EXPECT_EQ(Currency::FromRaw(-1).ToString(), QStringLiteral("0,00"));
  EXPECT_EQ(Currency::FromUnits(3).ToString(0), QStringLiteral("3"));
}

TEST(Currency, ParsingAcceptsGermanAndPointTexts) {
  const struct {
    const char *text;
    int64_t raw;
  } cases[] = {{"12,34", 123400}, {"12.34", 123400}, {"1.234,5", 12345000}, {" -0,5 ", -5000},
               {"+7", 70000},     {",5", 5000},      {"0,00009", 0}};
  for (const auto &c : cases)
    EXPECT_EQ(Currency::Parse(QString::fromUtf8(c.text)).Raw(), c.raw) << c.text;
  Currency value;
  // The last text is well formed but too large for 64 bits.
  for (const char *bad : {"", "abc", "1,2,3", "12a", "-", "99999999999999999999"})
    EXPECT_FALSE(Currency::TryParse(QString::fromUtf8(bad), value)) << bad;
  EXPECT_THROW(Currency::Parse(QStringLiteral("x")), EConvertError);
}

TEST(Currency, ArithmeticRaisesInsteadOfWrapping) {
  const Currency max = Currency::FromRaw(std::numeric_limits<int64_t>::max());
  EXPECT_THROW(max + Currency::FromRaw(1), ERangeError);
  EXPECT_THROW(Currency::FromRaw(std::numeric_limits<int64_t>::min()) - Currency::FromRaw(1), ERangeError);
  // The smallest 64-bit value has no positive counterpart.
  EXPECT_THROW(-Currency::FromRaw(std::numeric_limits<int64_t>::min()), ERangeError);
  // Units are multiplied by 10000, so a thousandth of the maximum is already ten times too large.
  EXPECT_THROW(Currency::FromUnits(std::numeric_limits<int64_t>::max() / 1000), ERangeError);
  EXPECT_EQ(Currency::FromCents(150) + Currency::FromCents(-200), Currency::FromCents(-50));
}

} // namespace

#include "library/core/QXRange.h"

namespace {

TEST(Range, NarrowingNeverWraps) {
  EXPECT_EQ(RangeChecked<uint8_t>(255), 255);
  EXPECT_THROW(RangeChecked<uint8_t>(256), ERangeError);
  // A plain cast would turn -1 into 65535.
  EXPECT_THROW(RangeChecked<uint16_t>(-1), ERangeError);
  EXPECT_THROW(RangeChecked<int32_t>(int64_t(1) << 31), ERangeError);
  EXPECT_TRUE(InRange<int16_t>(-32768));
  EXPECT_EQ(CheckRange(5, 1, 9), 5);
  EXPECT_THROW(CheckRange(10, 1, 9), ERangeError);
}

} // namespace
