/*
 * Stores and reads two kinds of typed value on a Mifare card: a money amount kept in a value
 * block, and a date with a time of day packed into four bytes. For an amount, the address is first
 * rounded down to the start of its block, the base class stores the value, and the inverse and the
 * second copy follow from the same number. The address pattern has its own setter, so the copies
 * written with an amount do not touch bytes 12..15. A date is split and range-checked before its
 * first byte is written.
 */
#include "cards/model/MifareCardProperties.h"

#include "cards/model/SC_MifareDefs.h"
#include "library/core/QXRange.h"

#include <cmath>

namespace {

QX_RESOURCESTRING(SValueBlockHint, "MifareCardProperties", "Kartenguthaben in Währungseinheiten.");

constexpr int InverseOffset = 4;
constexpr int CopyOffset = 8;
constexpr int BlockAddressOffset = 12;

} // namespace

// --- value block

TMifareValueBlockCardProperty::TMifareValueBlockCardProperty(TCustomMemoryCard *card, int address,
                                                             const TResourceString *caption)
    : TCurrencyCardProperty(card, address, caption, {}, true, false, 2, Currency(),
                            Currency::FromRaw(-214748364800), Currency::FromRaw(214748364700)) {}

int TMifareValueBlockCardProperty::EffectiveAddress() const {
  const int address = TCurrencyCardProperty::EffectiveAddress();
  // Any address inside the block leads to the same start: with 16-byte blocks, 70 gives 70 - 6 =
  // 64.
  return address - address % int(MifareBlockSize);
}

uint8_t TMifareValueBlockCardProperty::GetBlockAddress() const {
  return ReadByteValue(EffectiveAddress() + BlockAddressOffset);
}

void TMifareValueBlockCardProperty::SetBlockAddress(uint8_t value) {
  const int address = EffectiveAddress() + BlockAddressOffset;
  for (int k = 0; k < 4; ++k)
    WriteByteValue(address + k, k % 2 ? uint8_t(~value) : value);
}

void TMifareValueBlockCardProperty::SetValue(Currency value) {
  TCurrencyCardProperty::SetValue(value);
  // A value that is not allowed leaves the inverse and the second copy alone; what happens to the
  // first integer is up to the base class.
  if (!IsAllowed(value))
    return;
  // With two decimals 1.50 is raw 150, and its inverse is -151.
  const int32_t raw = RangeChecked<int32_t>(RawValueOf(value).value());
  WriteIntegerValue(EffectiveAddress() + InverseOffset, ~raw);
  WriteIntegerValue(EffectiveAddress() + CopyOffset, raw);
}

QString TMifareValueBlockCardProperty::GetHint() const {
  return SValueBlockHint.Load();
}

// --- date with time

TDateTime TMFDateTimeCardProperty::GetValue() const {
  const int address = EffectiveAddress();
  TDateTime time;
  // An hour or minute outside the clock's range, such as 25:00, counts as midnight, so the day is
  // still returned.
  if (!TryEncodeTime(ReadByteValue(address + 3), ReadByteValue(address + 2), 0, 0, time))
    time = TDateTime(0);
  return TDateTime(ReadWordValue(address) + time.Value);
}

void TMFDateTimeCardProperty::SetValue(TDateTime value) {
  StoreValue(
      IsAllowed(value),
      [&] {
        // The negated comparison also catches NaN, for which every ordering test is false. Without
        // it the cast to int64_t below would be undefined for NaN, infinities and huge values.
        if (!(std::fabs(value.Value) < 1e15))
          throw ERangeError();
        // The day must fit a word, 0..65535. This check comes before the writes, so a day out of
        // range changes none of the four bytes.
        const uint16_t day = RangeChecked<uint16_t>(int64_t(std::trunc(value.Value)));
        int hour = 0, minute = 0, second = 0, millisecond = 0;
        DecodeTime(value, hour, minute, second, millisecond);
        const int address = EffectiveAddress();
        WriteWordValue(address, day);
        WriteByteValue(address + 2, uint8_t(minute));
        WriteByteValue(address + 3, uint8_t(hour));
      },
      false);
}
