#pragma once

// Typed card properties: a byte, a 16-, 24-, 32- or 64-bit number, a money
// amount, a date, a time, a date with a time, a fixed-length text, a GUID or a
// language, each a view of a few bytes of a memory card's image. A property
// holds no value: every read goes to the image, every write back to it.
//
// Every SetValue drops a value silently when the property is read-only
// (outside update mode) or the value is not allowed, and then lets the backup
// group follow. SetText parses the edited text; text that does not parse or
// does not fit leaves the value as it was. Texts use the German number and
// date formats whatever the process locale.
#include "cards/model/MemoryCard.h"
#include "library/core/QXCurrency.h"
#include "library/core/QXDateTime.h"

#include <QUuid>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

// --- numbers

// The limits of a value: Default, Min, Max and the extra values that are
// allowed although they lie outside Min..Max.
template <class T> struct TCardValueLimits {
  T Default;
  T Min;
  T Max;
  std::vector<T> ExtraValues;
};

// What distinguishes the number classes: value type and width.
template <class T, int Bits, int64_t High = std::numeric_limits<T>::max()> struct TCardNumberTraits {
  using TValue = T;
  static constexpr int BitCount = Bits;
  static constexpr int64_t Low = std::numeric_limits<T>::min();
  static constexpr int64_t HighValue = High;
};

using TByteCardTraits = TCardNumberTraits<uint8_t, 8>;
using TWordCardTraits = TCardNumberTraits<uint16_t, 16>;
using T3ByteCardTraits = TCardNumberTraits<uint32_t, 24, 0xFFFFFF>;
using TCardinalCardTraits = TCardNumberTraits<uint32_t, 32>;
using TIntegerCardTraits = TCardNumberTraits<int32_t, 32>;
using TUInt64CardTraits = TCardNumberTraits<int64_t, 64>;

// A number with Default, Min, Max and extra allowed values outside Min..Max.
template <class Traits> class TNumberCardProperty : public TCustomMemoryCardProperty {
public:
  using TValue = typename Traits::TValue;

  TNumberCardProperty(TCustomMemoryCard *card, int address, const TResourceString *caption,
                      std::vector<TValue> extraValues, bool relative, bool readOnly, TValue defaultValue,
                      TValue min, TValue max);

  virtual TValue GetDefault() const { return m_Limits.Default; }
  // 0 outside the list.
  virtual TValue GetExtraValue(int index) const;
  virtual TValue GetMax() const { return m_Limits.Max; }
  virtual TValue GetMin() const { return m_Limits.Min; }
  virtual TValue GetValue() const;
  virtual void SetValue(TValue value);
  // Min <= value <= Max, or one of the extra values.
  virtual bool IsAllowed(TValue value) const;
  const std::vector<TValue> &ExtraValues() const { return m_Limits.ExtraValues; }

  int GetSize() const override { return Traits::BitCount / 8; }
  // Allowed, and the relation agrees.
  bool IsValid() const override;
  void SetDefault() override { SetValue(GetDefault()); }
  // Decimal, hexadecimal or bits by the card's text format.
  QString GetText() const override;
  QString GetHint() const override;
  // "Min..Max" with the extra values below in front and above behind.
  QString GetValuesText() const override;
  void SetText(const QString &text) override;
  // One up, from Max to Min; one down, from Min to Max.
  void Increment() override;
  void Decrement() override;

protected:
  // To a property of the same kind: limits, default, extra values, then the value.
  void AssignTo(TQXPersistentBase *Dest) const override;

private:
  TCardValueLimits<TValue> m_Limits;
};

extern template class TNumberCardProperty<TByteCardTraits>;
extern template class TNumberCardProperty<TWordCardTraits>;
extern template class TNumberCardProperty<T3ByteCardTraits>;
extern template class TNumberCardProperty<TCardinalCardTraits>;
extern template class TNumberCardProperty<TIntegerCardTraits>;
extern template class TNumberCardProperty<TUInt64CardTraits>;

// One byte.
class TByteCardProperty : public TNumberCardProperty<TByteCardTraits> {
  QX_DECLARE_CLASS(TByteCardProperty, TCustomMemoryCardProperty)
public:
  using TNumberCardProperty::TNumberCardProperty;
};

// A 16-bit word in the chip's byte order.
class TWordCardProperty : public TNumberCardProperty<TWordCardTraits> {
  QX_DECLARE_CLASS(TWordCardProperty, TCustomMemoryCardProperty)
public:
  using TNumberCardProperty::TNumberCardProperty;
};

// An unsigned 24-bit number in the chip's byte order.
class T3ByteCardProperty : public TNumberCardProperty<T3ByteCardTraits> {
  QX_DECLARE_CLASS(T3ByteCardProperty, TCustomMemoryCardProperty)
public:
  using TNumberCardProperty::TNumberCardProperty;
};

// An unsigned 32-bit number in the chip's layout.
class TCardinalCardProperty : public TNumberCardProperty<TCardinalCardTraits> {
  QX_DECLARE_CLASS(TCardinalCardProperty, TCustomMemoryCardProperty)
public:
  using TNumberCardProperty::TNumberCardProperty;
};

// A signed 32-bit number in the chip's layout.
class TIntegerCardProperty : public TNumberCardProperty<TIntegerCardTraits> {
  QX_DECLARE_CLASS(TIntegerCardProperty, TCustomMemoryCardProperty)
public:
  using TNumberCardProperty::TNumberCardProperty;
};

// Eight bytes, low byte first, on Mifare cards (other chips read 0 and store
// nothing); compared and shown as a signed 64-bit number. The range lies
// between Min and Max in whichever order they stand.
class TUInt64CardProperty : public TNumberCardProperty<TUInt64CardTraits> {
  QX_DECLARE_CLASS(TUInt64CardProperty, TCustomMemoryCardProperty)
public:
  // Bit 63 of Min is cleared.
  TUInt64CardProperty(TCustomMemoryCard *card, int address, const TResourceString *caption,
                      std::vector<int64_t> extraValues, bool relative, bool readOnly, int64_t defaultValue,
                      int64_t min, int64_t max);

  bool IsAllowed(int64_t value) const override;
  // The lower bound first.
  QString GetValuesText() const override;
  void Increment() override;
  void Decrement() override;

private:
  int64_t Lower() const { return std::min(GetMin(), GetMax()); }
  int64_t Upper() const { return std::max(GetMin(), GetMax()); }
};

// --- money

// A money amount stored as the integer amount x 10^Decimals (truncated): a
// word on memory chips, a signed 32-bit number on Mifare. An amount whose
// integer does not fit the storage is not allowed.
class TCurrencyCardProperty : public TCustomMemoryCardProperty {
  QX_DECLARE_CLASS(TCurrencyCardProperty, TCustomMemoryCardProperty)
public:
  TCurrencyCardProperty(TCustomMemoryCard *card, int address, const TResourceString *caption,
                        std::vector<Currency> extraValues, bool relative, bool readOnly, int decimals,
                        Currency defaultValue, Currency min, Currency max);

  virtual Currency GetDefault() const { return m_Limits.Default; }
  virtual Currency GetExtraValue(int index) const;
  virtual int GetDecimals() const { return m_Decimals; }
  virtual Currency GetMax() const { return m_Limits.Max; }
  virtual Currency GetMin() const { return m_Limits.Min; }
  // The stored integer / 10^Decimals, to the nearest 1/10000.
  virtual Currency GetValue() const;
  virtual void SetValue(Currency value);
  virtual bool IsAllowed(Currency value) const;

  // 4 when the amount is a 32-bit number, else 2.
  int GetSize() const override;
  bool IsValid() const override;
  void SetDefault() override { SetValue(GetDefault()); }
  // Decimal: the amount without trailing zeros ("12,5"); hexadecimal and
  // bits: the stored integer.
  QString GetText() const override;
  QString GetHint() const override;
  QString GetValuesText() const override;
  // An amount in German or plain notation.
  void SetText(const QString &text) override;
  // By the smallest stored unit, wrapping at the limits.
  void Increment() override;
  void Decrement() override;

  // The integer that stores the amount, when it fits the storage.
  std::optional<int64_t> RawValueOf(Currency value) const;

protected:
  // The amount is a signed 32-bit number (Mifare), else a word.
  virtual bool HoldsInteger() const;
  void AssignTo(TQXPersistentBase *Dest) const override;

private:
  Currency Step() const;

  int m_Decimals;
  TCardValueLimits<Currency> m_Limits;
};

// --- dates and times

// The shared part of the date-time, date and time classes: a TDateTime value
// with Default, Min, Max and extra allowed values, shown in the German formats.
class TCustomDateTimeCardProperty : public TCustomMemoryCardProperty {
public:
  virtual TDateTime GetDefault() const { return m_Limits.Default; }
  virtual TDateTime GetExtraValue(int index) const;
  virtual TDateTime GetMax() const { return m_Limits.Max; }
  virtual TDateTime GetMin() const { return m_Limits.Min; }
  virtual TDateTime GetValue() const = 0;
  virtual void SetValue(TDateTime value) = 0;
  bool IsAllowed(TDateTime value) const;

  bool IsValid() const override;
  void SetDefault() override { SetValue(GetDefault()); }
  QString GetText() const override { return ValueText(GetValue()); }
  QString GetHint() const override;
  QString GetValuesText() const override;
  void SetText(const QString &text) override;
  // By one day, wrapping at the limits.
  void Increment() override;
  void Decrement() override;

protected:
  enum class TKind { DateTime, Date, Time };

  TCustomDateTimeCardProperty(TKind kind, TCustomMemoryCard *card, int address,
                              const TResourceString *caption, std::vector<TDateTime> extraValues,
                              bool relative, bool readOnly, TDateTime defaultValue, TDateTime min,
                              TDateTime max);
  QString ValueText(TDateTime value) const;
  void AssignTo(TQXPersistentBase *Dest) const override;

private:
  TKind m_Kind;
  TCardValueLimits<TDateTime> m_Limits;
};

// A date with a time of day.
class TDateTimeCardProperty : public TCustomDateTimeCardProperty {
  QX_DECLARE_CLASS(TDateTimeCardProperty, TCustomMemoryCardProperty)
public:
  TDateTimeCardProperty(TCustomMemoryCard *card, int address, const TResourceString *caption,
                        std::vector<TDateTime> extraValues, bool relative, bool readOnly,
                        TDateTime defaultValue, TDateTime min, TDateTime max)
      : TCustomDateTimeCardProperty(TKind::DateTime, card, address, caption, std::move(extraValues), relative,
                                    readOnly, defaultValue, min, max) {}
};

// A date (the time of day is not stored).
class TAbstractDateCardProperty : public TCustomDateTimeCardProperty {
  QX_DECLARE_CLASS(TAbstractDateCardProperty, TCustomMemoryCardProperty)
public:
  TAbstractDateCardProperty(TCustomMemoryCard *card, int address, const TResourceString *caption,
                            std::vector<TDateTime> extraValues, bool relative, bool readOnly,
                            TDateTime defaultValue, TDateTime min, TDateTime max)
      : TCustomDateTimeCardProperty(TKind::Date, card, address, caption, std::move(extraValues), relative,
                                    readOnly, defaultValue, min, max) {}

protected:
  // The day number (days since 30.12.1899) as a word at the property's place.
  TDateTime ReadDayNumber() const;
  // A read-only property is never written, not even in update mode;
  // ERangeError for a day outside 0..65535.
  void StoreDayNumber(TDateTime value);
};

// A time of day (the date is not stored).
class TAbstractTimeCardProperty : public TCustomDateTimeCardProperty {
  QX_DECLARE_CLASS(TAbstractTimeCardProperty, TCustomMemoryCardProperty)
public:
  TAbstractTimeCardProperty(TCustomMemoryCard *card, int address, const TResourceString *caption,
                            std::vector<TDateTime> extraValues, bool relative, bool readOnly,
                            TDateTime defaultValue, TDateTime min, TDateTime max)
      : TCustomDateTimeCardProperty(TKind::Time, card, address, caption, std::move(extraValues), relative,
                                    readOnly, defaultValue, min, max) {}
};

// A date as a word day number.
class TDateCardProperty : public TAbstractDateCardProperty {
  QX_DECLARE_CLASS(TDateCardProperty, TAbstractDateCardProperty)
public:
  using TAbstractDateCardProperty::TAbstractDateCardProperty;
  int GetSize() const override { return 2; }
  TDateTime GetValue() const override { return ReadDayNumber(); }
  void SetValue(TDateTime value) override { StoreDayNumber(value); }
};

// A date as the word month x 100 + day and the word year; any date is
// stored, an impossible one reads as 30.12.1899.
class TYearDateCardProperty : public TAbstractDateCardProperty {
public:
  // Relative, writable; Default 0, Min 0, Max 65535 days.
  TYearDateCardProperty(TCustomMemoryCard *card, int address, const TResourceString *caption);
  int GetSize() const override { return 4; }
  TDateTime GetValue() const override;
  void SetValue(TDateTime value) override;
};

// The date of a collector card.
class TCollectorCardDateProperty : public TYearDateCardProperty {
  QX_DECLARE_CLASS(TCollectorCardDateProperty, TAbstractDateCardProperty)
public:
  using TYearDateCardProperty::TYearDateCardProperty;
};

// The date of a service card.
class TServiceCardDateProperty : public TYearDateCardProperty {
  QX_DECLARE_CLASS(TServiceCardDateProperty, TAbstractDateCardProperty)
public:
  using TYearDateCardProperty::TYearDateCardProperty;
};

// --- texts, GUIDs, languages

// A text of Length bytes (Windows-1252 on the card), padded with bytes 0x00.
class TStringCardProperty : public TCustomMemoryCardProperty {
  QX_DECLARE_CLASS(TStringCardProperty, TCustomMemoryCardProperty)
public:
  TStringCardProperty(TCustomMemoryCard *card, int address, const TResourceString *caption, int length,
                      bool relative, bool readOnly, const QString &defaultValue);

  virtual QString GetDefault() const { return m_Default; }
  // The stored text without its padding.
  virtual QString GetValue() const;
  // A longer text is cut to Length bytes.
  virtual void SetValue(const QString &value);
  virtual bool IsAllowed(const QString &) const { return true; }
  int GetLength() const { return m_Length; }

  int GetSize() const override { return m_Length; }
  void SetDefault() override { SetValue(GetDefault()); }
  // The text, its bytes in hexadecimal, or its bytes as bits (bit 0 first).
  QString GetText() const override;
  QString GetHint() const override;
  QString GetValuesText() const override;
  // SetValue; a text that cannot be stored leaves the value.
  void SetText(const QString &text) override;
  void Increment() override {}
  void Decrement() override {}

protected:
  // Also copies Length and the default text.
  void AssignTo(TQXPersistentBase *Dest) const override;

private:
  int m_Length;
  QString m_Default;
};

// A GUID: D1 as a 32-bit number, D2 and D3 as words, D4 as eight bytes.
class TGUIDCardProperty : public TCustomMemoryCardProperty {
  QX_DECLARE_CLASS(TGUIDCardProperty, TCustomMemoryCardProperty)
public:
  TGUIDCardProperty(TCustomMemoryCard *card, int address, const TResourceString *caption, bool relative,
                    bool readOnly);

  // The null GUID.
  virtual QUuid GetDefault() const { return QUuid(); }
  virtual QUuid GetValue() const;
  virtual void SetValue(const QUuid &value);

  int GetSize() const override { return 16; }
  void SetDefault() override { SetValue(GetDefault()); }
  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
  QString GetText() const override;
  QString GetHint() const override;
  QString GetValuesText() const override;
  // A GUID in braces; anything else leaves the value.
  void SetText(const QString &text) override;
  void Increment() override {}
  void Decrement() override {}

protected:
  void AssignTo(TQXPersistentBase *Dest) const override;
};

// A language chosen from a table of six rows, stored as the row's word code;
// row 0 stands for an unknown code and is not valid.
class TLanguageCardProperty : public TCustomMemoryCardProperty {
public:
  struct TRow {
    uint16_t Code;
    const TResourceString *CellText;
    const TResourceString *Text;
  };
  using TTable = std::array<TRow, 6>;

  virtual uint8_t GetDefault() const { return m_Default; }
  // The index of the stored code's row; 0 for an unknown code.
  virtual uint8_t GetValue() const;
  // ERangeError for an index above 5.
  virtual void SetValue(uint8_t index);

  int GetSize() const override { return 2; }
  bool IsValid() const override { return GetValue() != 0; }
  void SetDefault() override { SetValue(GetDefault()); }
  // The row's short text ("DE").
  QString GetText() const override;
  // The row's name ("Deutsch").
  QString GetCellText() const override;
  QString GetHint() const override { return {}; }
  // The short texts of rows 1 to 5, joined by ",".
  QString GetValuesText() const override;
  // The row whose short text equals the text in upper case.
  void SetText(const QString &text) override;
  void Increment() override {}
  void Decrement() override {}

protected:
  TLanguageCardProperty(const TTable &table, TCustomMemoryCard *card, int address,
                        const TResourceString *caption, bool relative, bool readOnly, uint8_t defaultIndex);
  // Also copies the default index.
  void AssignTo(TQXPersistentBase *Dest) const override;

private:
  const TTable *m_Table;
  uint8_t m_Default;
};

// The language of a parameter card: DE, FR, IT, R?, EN.
class TParameterCardLanguageProperty : public TLanguageCardProperty {
  QX_DECLARE_CLASS(TParameterCardLanguageProperty, TCustomMemoryCardProperty)
public:
  TParameterCardLanguageProperty(TCustomMemoryCard *card, int address, const TResourceString *caption,
                                 bool relative, bool readOnly, uint8_t defaultIndex);
};

// The language of a cash-init card: DE, FR, IT, EN, ES.
class TCashInitCardLanguageProperty : public TLanguageCardProperty {
  QX_DECLARE_CLASS(TCashInitCardLanguageProperty, TCustomMemoryCardProperty)
public:
  TCashInitCardLanguageProperty(TCustomMemoryCard *card, int address, const TResourceString *caption,
                                bool relative, bool readOnly, uint8_t defaultIndex);
};
