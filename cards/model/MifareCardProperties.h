#pragma once

// Typed properties particular to Mifare cards: a money amount in a value
// block, the Mifare date with a time of day and the Mifare date.
#include "cards/model/MemoryCardProperties.h"

// A money amount in a Mifare value block: the signed 32-bit integer at block
// bytes 0..3, inverted at 4..7 and again at 8..11; bytes 12..15 hold the
// address byte, inverted, again and inverted. The property's place is the
// start of the block that holds its address.
class TMifareValueBlockCardProperty : public TCurrencyCardProperty {
  QX_DECLARE_CLASS(TMifareValueBlockCardProperty, TCurrencyCardProperty)
public:
  // Relative, writable, 2 decimals, Default 0.00, the range of a signed
  // 32-bit integer: -21474836.48 .. 21474836.47.
  TMifareValueBlockCardProperty(TCustomMemoryCard *card, int address, const TResourceString *caption);

  // Block byte 12.
  virtual uint8_t GetBlockAddress() const;
  // Writes B, not B, B, not B to block bytes 12..15.
  virtual void SetBlockAddress(uint8_t value);

  int EffectiveAddress() const override;
  // The amount at bytes 0..3 (and the backups); then, when it is allowed,
  // its inverse at bytes 4..7 and the amount again at bytes 8..11.
  void SetValue(Currency value) override;
  QString GetHint() const override;

protected:
  bool HoldsInteger() const override { return true; }
};

// A date with a time of day: the day number as a word, then the minute and
// the hour as bytes; seconds are not stored. An impossible time reads as
// 0:00. A read-only property is never written, not even in update mode.
class TMFDateTimeCardProperty : public TDateTimeCardProperty {
  QX_DECLARE_CLASS(TMFDateTimeCardProperty, TDateTimeCardProperty)
public:
  using TDateTimeCardProperty::TDateTimeCardProperty;
  int GetSize() const override { return 4; }
  TDateTime GetValue() const override;
  void SetValue(TDateTime value) override;
};

// A date as a word day number.
class TMFDateCardProperty : public TAbstractDateCardProperty {
  QX_DECLARE_CLASS(TMFDateCardProperty, TAbstractDateCardProperty)
public:
  using TAbstractDateCardProperty::TAbstractDateCardProperty;
  int GetSize() const override { return 2; }
  TDateTime GetValue() const override { return ReadDayNumber(); }
  void SetValue(TDateTime value) override { StoreDayNumber(value); }
};
