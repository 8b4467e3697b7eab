/*
 * Turns the bytes of a memory card's image into typed values and texts, and back. A GetValue reads
 * the bytes at EffectiveAddress and decodes them; a SetValue hands StoreValue a verdict on the
 * value together with a step that encodes and writes it. SetText, Increment, Decrement and
 * AssignTo do not write themselves but end in SetValue, so its checks hold for them too. AssignTo
 * copies the limits or table defaults before the value, because the destination judges or stores
 * the value by its own settings. The helpers at the top hold the parsing, rounding and range texts
 * that the classes share.
 */
#include "cards/model/MemoryCardProperties.h"

#include "cards/model/CardText.h"
#include "library/core/QXBits.h"
#include "library/core/QXFormat.h"
#include "library/core/QXRange.h"

#include <QRegularExpression>

#include <cmath>

namespace {

constexpr char Unit[] = "MemoryCardProperties";

// The numbers in the placeholders are argument positions, so a translation may reorder them
// without a change to the callers.
QX_RESOURCESTRING(SByteHint, Unit, "Byte-Kartenplatz, Werte von %0:d bis %1:d sind möglich.");
QX_RESOURCESTRING(SWordHint, Unit, "Word-Kartenplatz, Werte von %0:d bis %1:d sind möglich.");
QX_RESOURCESTRING(SUInt24Hint, Unit, "UInt24-Kartenplatz, Werte von %0:d bis %1:d sind möglich.");
QX_RESOURCESTRING(SDWordHint, Unit, "DWord-Kartenplatz, Werte von %0:d bis %1:d sind möglich.");
QX_RESOURCESTRING(SIntegerHint, Unit, "Integer-Kartenplatz, Werte von %0:d bis %1:d sind möglich.");
QX_RESOURCESTRING(SUInt64Hint, Unit, "UInt64R-Kartenplatz, Werte von %0:d bis %1:d sind möglich.");
QX_RESOURCESTRING(SCurrencyHint, Unit, "Currency-Kartenplatz, Werte von %0:n bis %1:n sind möglich.");
QX_RESOURCESTRING(SDateTimeHint, Unit, "Datum-/Uhrzeit-Kartenplatz, Werte von %0:s bis %1:s sind möglich.");
QX_RESOURCESTRING(SDateHint, Unit, "Datums-Kartenplatz, Werte von %0:s bis %1:s sind möglich.");
QX_RESOURCESTRING(STimeHint, Unit, "Uhrzeit-Kartenplatz, Werte von %0:s bis %1:s sind möglich.");
QX_RESOURCESTRING(SStringHint, Unit, "String-Kartenplatz, ASCII-Zeichen von 0 bis 255 sind möglich.");
QX_RESOURCESTRING(SGUIDHint, Unit, "GUID-Kartenplatz");
QX_RESOURCESTRING(SRangeValues, Unit, "%0:s..%1:s");
QX_RESOURCESTRING(SSingleValue, Unit, "%s");
// Argument 0 is the text built so far and argument 1 the extra value, hence the swapped order:
// "10..20" and "5" give "5, 10..20".
QX_RESOURCESTRING(SValueInFront, Unit, "%1:s, %0:s");
QX_RESOURCESTRING(SValueBehind, Unit, "%0:s, %1:s");
QX_RESOURCESTRING(STextValues, Unit, "Text (%d Zeichen)");
QX_RESOURCESTRING(SGUIDValues, Unit, "GUID");

QX_RESOURCESTRING(SLanguageUnknown, Unit, "Unbekannt");
QX_RESOURCESTRING(SLanguageGerman, Unit, "Deutsch");
QX_RESOURCESTRING(SLanguageFrench, Unit, "Französisch");
QX_RESOURCESTRING(SLanguageItalian, Unit, "Italienisch");
// Its row uses this one string both as the name and as the short text.
QX_RESOURCESTRING(SLanguageR, Unit, "R?");
QX_RESOURCESTRING(SLanguageEnglish, Unit, "Englisch");
QX_RESOURCESTRING(SLanguageSpanish, Unit, "Spanisch");
QX_RESOURCESTRING(SLanguageUnknownText, Unit, "??");
QX_RESOURCESTRING(SLanguageDE, Unit, "DE");
QX_RESOURCESTRING(SLanguageFR, Unit, "FR");
QX_RESOURCESTRING(SLanguageIT, Unit, "IT");
QX_RESOURCESTRING(SLanguageEN, Unit, "EN");
QX_RESOURCESTRING(SLanguageES, Unit, "ES");

// Columns are the word on the card, the name and the short text. The row's position, not its code,
// is what GetValue returns and SetValue takes: code 4 sits in row 5. Row 0 must stay first,
// because an unknown code falls back to index 0. Properties keep a pointer to the table, so it has
// to outlive them.
const TLanguageCardProperty::TTable ParameterCardLanguages{{
    {0xFFFF, &SLanguageUnknown, &SLanguageUnknownText},
    {0, &SLanguageGerman, &SLanguageDE},
    {1, &SLanguageFrench, &SLanguageFR},
    {2, &SLanguageItalian, &SLanguageIT},
    {3, &SLanguageR, &SLanguageR},
    {4, &SLanguageEnglish, &SLanguageEN},
}};

// The codes differ from the parameter table: 3 is English here, while there 3 is "R?" and English
// is 4.
const TLanguageCardProperty::TTable CashInitCardLanguages{{
    {0xFFFF, &SLanguageUnknown, &SLanguageUnknownText},
    {0, &SLanguageGerman, &SLanguageDE},
    {1, &SLanguageFrench, &SLanguageFR},
    {2, &SLanguageItalian, &SLanguageIT},
    {3, &SLanguageEnglish, &SLanguageEN},
    {4, &SLanguageSpanish, &SLanguageES},
}};

// The short date format that the allowed values of a fixed date show.
const QString ShortDateFormat = QStringLiteral("dd.MM.yyyy");

// The card's number base for cell texts: 1 hexadecimal, 2 bits, else decimal.
uint8_t TextFormat(const TCustomMemoryCardProperty &property) {
  // Asked anew for each text, so a changed card option shows with the next GetText.
  return property.MemoryCard()->GetGridOption2();
}

// A whole number as the operator types it: decimal, or hexadecimal after "$"
// or "0x", with an optional sign.
std::optional<int64_t> ParseInteger(const QString &text) {
  // Group 1 is the sign, group 2 decimal digits, group 3 hexadecimal digits. For "0x1F" the
  // decimal branch takes only the "0" and fails at the end anchor, so the match falls back to the
  // hexadecimal branch.
  static const QRegularExpression pattern(QStringLiteral("^([+-]?)(?:(\\d+)|(?:\\$|0[xX])([0-9A-Fa-f]+))$"));
  const QRegularExpressionMatch match = pattern.match(text.trimmed());
  if (!match.hasMatch())
    return std::nullopt;
  bool ok = false;
  // At least one digit is required by the pattern, so an empty group 3 means that group 2 holds
  // the number.
  const bool hex = match.capturedLength(3) > 0;
  const uint64_t magnitude = (hex ? match.captured(3) : match.captured(2)).toULongLong(&ok, hex ? 16 : 10);
  const bool negative = match.captured(1) == QLatin1String("-");
  // The negative side reaches one further than the positive: "-9223372036854775808" passes and
  // "9223372036854775808" does not. Sixteen hexadecimal F digits are therefore refused and not
  // read as -1. A number beyond 64 bits has already cleared ok.
  if (!ok || magnitude > (negative ? uint64_t(1) << 63 : (uint64_t(1) << 63) - 1))
    return std::nullopt;
  // The negation is done unsigned, because a magnitude of 2^63 has no positive signed counterpart
  // and negating it as int64_t would overflow.
  return negative ? int64_t(uint64_t(0) - magnitude) : int64_t(magnitude);
}

// The allowed values: "low..high", each extra value below the range put in
// front and each above it appended; without a range the low value alone.
template <class T, class ToText>
QString ValuesText(const T &low, const T &high, bool isRange, const std::vector<T> &extraValues,
                   ToText toText) {
  // Without a range the extra values are not listed either.
  if (!isRange)
    return Format(SSingleValue.Load(), {toText(low)});
  QString text = Format(SRangeValues.Load(), {toText(low), toText(high)});
  // The text grows in list order. With 10..20 and the extras 1, 5, 99 it becomes "1, 10..20", then
  // "5, 1, 10..20", then "5, 1, 10..20, 99". Extras inside the range or equal to a bound add
  // nothing.
  for (const T &extra : extraValues)
    if (extra < low)
      text = Format(SValueInFront.Load(), {text, toText(extra)});
    else if (high < extra)
      text = Format(SValueBehind.Load(), {text, toText(extra)});
  return text;
}

template <class T> bool Contains(const std::vector<T> &values, const T &value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

template <class T> T ExtraValue(const std::vector<T> &values, int index) {
  // The size is compared as int so that a negative index stays negative; only an index that passed
  // both tests is turned into size_t.
  return index >= 0 && index < int(values.size()) ? values[size_t(index)] : T();
}

// Runs a parse-and-store step of SetText; what fails leaves the value.
template <class Step> void Swallowing(Step step) {
  // Catches Exception and what derives from it; other C++ exceptions pass through. The caller gets
  // no sign of a failure and has to read the value back to learn whether it was taken.
  try {
    step();
  } catch (const Exception &) {
  }
}

// The amount of a stored integer with `decimals` places, to the nearest 1/10000.
Currency AmountOfRaw(int64_t raw, int decimals) {
  // Currency resolves 1/10000, so up to four places need no rounding here.
  if (decimals <= 4)
    return Currency::FromScaled(raw, decimals);
  int64_t divisor = 1;
  // Builds 10^(decimals - 4), the number of stored units in 1/10000. The largest such power in 64
  // bits is 10^18, reached at 22 places; beyond that a default Currency is returned.
  for (int i = 4; i < decimals; ++i)
    if (__builtin_mul_overflow(divisor, 10, &divisor))
      return Currency();
  // Division truncates toward zero and the rest keeps the sign of raw. With 6 places, 1234567
  // gives divisor 100, units 12345 and rest 67.
  int64_t units = raw / divisor;
  const int64_t rest = raw % divisor;
  // Rounds half away from zero: rest 67 doubled is at least 100, so the units become 12346, which
  // is 1,2346; -1234550 likewise becomes -12346. The doubling cannot overflow, as the rest is
  // below a divisor of at most 10^18.
  if (2 * (rest < 0 ? -rest : rest) >= divisor)
    units += raw < 0 ? -1 : 1;
  return Currency::FromRaw(units);
}

// The parsed amount of a text (truncated after four decimals) taken to the
// nearest 1/10000 by the fifth decimal of the text.
Currency RoundedAtFourDecimals(const QString &text, Currency truncated) {
  const QString trimmed = text.trimmed();
  // The last comma is the decimal mark. Without a comma a single dot takes that role, while
  // several dots count as group separators and leave nothing to round.
  qsizetype mark = trimmed.lastIndexOf(QLatin1Char(','));
  if (mark < 0 && trimmed.count(QLatin1Char('.')) == 1)
    mark = trimmed.indexOf(QLatin1Char('.'));
  // For "1,23456" the mark is at 1 and the fifth decimal at 6; the digit 6 there lifts the
  // truncated 1,2345 to 1,2346. A text that ends sooner, or has a non-digit there (digitValue
  // gives -1), keeps the truncated amount.
  const qsizetype fifth = mark + 5;
  if (mark < 0 || fifth >= trimmed.size() || trimmed[fifth].digitValue() < 5)
    return truncated;
  const Currency unit = Currency::FromRaw(1);
  // The sign comes from the text and not from the amount: "-0,00005" truncates to 0, which no
  // longer shows that it has to be rounded downward.
  return trimmed.startsWith(QLatin1Char('-')) ? truncated - unit : truncated + unit;
}

// An amount as the general number format shows it: no trailing zeros ("12,5").
QString AmountText(Currency amount) {
  QString text = amount.ToString(4);
  // The comma stops the loop, so zeros of the whole part survive: "100,0000" shrinks to "100," and
  // then to "100".
  while (text.endsWith(QLatin1Char('0')))
    text.chop(1);
  if (text.endsWith(QLatin1Char(',')))
    text.chop(1);
  return text;
}

// Eight bytes, low byte first, and back.
int64_t LittleEndianNumber(const QByteArray &bytes) {
  uint64_t value = 0;
  // The cast to uint8_t comes first because char may be signed, and a byte from 0x80 up would
  // otherwise fill all higher bits with ones. Fewer than eight bytes leave the upper part 0: 2C 01
  // reads as 300.
  for (int k = 0; k < 8 && k < bytes.size(); ++k)
    value |= uint64_t(uint8_t(bytes[k])) << (8 * k);
  return int64_t(value);
}

QByteArray LittleEndianBytes(int64_t value) {
  QByteArray bytes(8, '\0');
  // The shift works on the unsigned value, and the cast to char keeps its lowest eight bits. The
  // number 300 gives 2C 01 followed by six zero bytes.
  for (int k = 0; k < 8; ++k)
    bytes[k] = char(uint64_t(value) >> (8 * k));
  return bytes;
}

// The day number of a date; ERangeError for a value no day number holds.
int64_t DayNumber(TDateTime value) {
  // Written as a negated "less than" so that NaN, which fails every comparison, is refused as
  // well. The test has to precede the cast, since converting a double outside the int64_t range is
  // undefined.
  if (!(std::fabs(value.Value) < 1e15))
    throw ERangeError();
  // Cuts the time of day toward zero: 45000.75 gives 45000.
  return int64_t(std::trunc(value.Value));
}

template <class Traits> const TResourceString &NumberHint() {
  // The 64-bit width is tested before the sign, because its value type is int64_t and would
  // otherwise get the hint for signed 32-bit numbers.
  if constexpr (Traits::BitCount == 64)
    return SUInt64Hint;
  else if constexpr (std::is_signed_v<typename Traits::TValue>)
    return SIntegerHint;
  else if constexpr (Traits::BitCount == 8)
    return SByteHint;
  else if constexpr (Traits::BitCount == 16)
    return SWordHint;
  else if constexpr (Traits::BitCount == 24)
    return SUInt24Hint;
  else
    return SDWordHint;
}

} // namespace

// --- numbers

template <class Traits>
TNumberCardProperty<Traits>::TNumberCardProperty(TCustomMemoryCard *card, int address,
                                                 const TResourceString *caption,
                                                 std::vector<TValue> extraValues, bool relative,
                                                 bool readOnly, TValue defaultValue, TValue min, TValue max)
    : TCustomMemoryCardProperty(card, readOnly, relative, caption, address), m_Limits{
                                                                                 // The base class takes readOnly before relative,
                                                                                 // whereas this constructor has them the other way
                                                                                 // round. Both are bool, so a mix-up would compile
                                                                                 // without a word. The limits are stored as given,
                                                                                 // with no check that min is below max.
                                                                                 defaultValue, min, max,
                                                                                 std::move(extraValues)} {}

template <class Traits> typename Traits::TValue TNumberCardProperty<Traits>::GetExtraValue(int index) const {
  return ExtraValue(m_Limits.ExtraValues, index);
}

// The branch is chosen at compile time. The 24-bit and the unsigned 32-bit number share the value
// type uint32_t, so the width has to decide before the sign does. The 64-bit number goes through
// raw bytes and its own byte order instead of a typed reader.
template <class Traits> typename Traits::TValue TNumberCardProperty<Traits>::GetValue() const {
  const int address = EffectiveAddress();
  if constexpr (Traits::BitCount == 64)
    return LittleEndianNumber(ReadRawBytesValue(address));
  else if constexpr (Traits::BitCount == 8)
    return ReadByteValue(address);
  else if constexpr (Traits::BitCount == 16)
    return ReadWordValue(address);
  else if constexpr (Traits::BitCount == 24)
    return ReadInt24Value(address);
  else if constexpr (std::is_signed_v<TValue>)
    return ReadIntegerValue(address);
  else
    return ReadCardinalValue(address);
}

// The branches must mirror those of GetValue, or a value would not read back as stored. IsAllowed
// is virtual, so the 64-bit class brings in its own range test here.
template <class Traits> void TNumberCardProperty<Traits>::SetValue(TValue value) {
  StoreValue(IsAllowed(value), [&] {
    const int address = EffectiveAddress();
    if constexpr (Traits::BitCount == 64)
      WriteRawBytesValue(address, LittleEndianBytes(value));
    else if constexpr (Traits::BitCount == 8)
      WriteByteValue(address, value);
    else if constexpr (Traits::BitCount == 16)
      WriteWordValue(address, value);
    else if constexpr (Traits::BitCount == 24)
      WriteInt24Value(address, value);
    else if constexpr (std::is_signed_v<TValue>)
      WriteIntegerValue(address, value);
    else
      WriteCardinalValue(address, value);
  });
}

// Both bounds belong to the range. If Min is above Max, only the extra values pass.
template <class Traits> bool TNumberCardProperty<Traits>::IsAllowed(TValue value) const {
  return (GetMin() <= value && value <= GetMax()) || Contains(m_Limits.ExtraValues, value);
}

// The value is judged again on reading, because the bytes in the image need not have come through
// SetValue.
template <class Traits> bool TNumberCardProperty<Traits>::IsValid() const {
  return IsAllowed(GetValue()) && IsValidByRelation();
}

template <class Traits> QString TNumberCardProperty<Traits>::GetText() const {
  const TValue value = GetValue();
  // 64 bits show the high half, then the low half.
  const uint32_t high = uint32_t(uint64_t(value) >> 32);
  // Up to 32 bits everything lies in the low half and the high half is not shown, which matters
  // for a negative 32-bit number: its high half is all ones from sign extension.
  const uint32_t low = uint32_t(value);
  // A 64-bit number is shown in two 32-bit pieces; a narrower one gets its own width, for example
  // 6 hexadecimal digits or 24 bits.
  const int bits = std::min(Traits::BitCount, 32);
  switch (TextFormat(*this)) {
  case 1:
    return (bits < Traits::BitCount ? Format("%.8x", {high}) : QString()) + Format("%.*x", {bits / 4, low});
  case 2:
    return (bits < Traits::BitCount ? IntToBitText(high, 32) : QString()) + IntToBitText(low, bits);
  default:
    return QString::number(value);
  }
}

template <class Traits> QString TNumberCardProperty<Traits>::GetHint() const {
  // Widened to int64_t so that one placeholder type serves signed and unsigned limits, 4294967295
  // included.
  return Format(NumberHint<Traits>().Load(), {int64_t(GetMin()), int64_t(GetMax())});
}

template <class Traits> QString TNumberCardProperty<Traits>::GetValuesText() const {
  return ValuesText(GetMin(), GetMax(), GetMin() < GetMax(), m_Limits.ExtraValues,
                    [](TValue value) { return QString::number(value); });
}

template <class Traits> void TNumberCardProperty<Traits>::SetText(const QString &text) {
  Swallowing([&] {
    // A text that does not parse yields the present value, so SetValue still runs with it.
    const int64_t value = ParseInteger(text).value_or(GetValue());
    // Must come before the narrowing cast: 300 for a byte would turn into 44, which could then
    // pass IsAllowed.
    if (value >= Traits::Low && value <= Traits::HighValue)
      SetValue(TValue(value));
  });
}

template <class Traits> void TNumberCardProperty<Traits>::Increment() {
  const TValue value = GetValue();
  // Comparing before adding keeps the sum inside the type: a byte at 255 with Max 255 goes to Min
  // instead of being incremented. An extra value above Max also goes to Min.
  SetValue(value < GetMax() ? TValue(value + 1) : GetMin());
}

template <class Traits> void TNumberCardProperty<Traits>::Decrement() {
  const TValue value = GetValue();
  // The mirror case: an unsigned 0 with Min 0 goes to Max without ever being decremented.
  SetValue(value > GetMin() ? TValue(value - 1) : GetMax());
}

template <class Traits> void TNumberCardProperty<Traits>::AssignTo(TQXPersistentBase *Dest) const {
  TCustomMemoryCardProperty::AssignTo(Dest);
  // The cast succeeds for the same traits only, so a property of another width receives just the
  // base part. The limits go first, because the destination's SetValue checks the value against
  // its own limits.
  if (auto *dest = dynamic_cast<TNumberCardProperty *>(Dest)) {
    dest->m_Limits = m_Limits;
    dest->SetValue(GetValue());
  }
}

// The member functions are defined in this source file only, and the header declares these
// instantiations extern. A new width needs a line in both places, or users of the class will not
// link.
template class TNumberCardProperty<TByteCardTraits>;
template class TNumberCardProperty<TWordCardTraits>;
template class TNumberCardProperty<T3ByteCardTraits>;
template class TNumberCardProperty<TCardinalCardTraits>;
template class TNumberCardProperty<TIntegerCardTraits>;
template class TNumberCardProperty<TUInt64CardTraits>;

// --- 64-bit numbers

TUInt64CardProperty::TUInt64CardProperty(TCustomMemoryCard *card, int address, const TResourceString *caption,
                                         std::vector<int64_t> extraValues, bool relative, bool readOnly,
                                         int64_t defaultValue, int64_t min, int64_t max)
    : TNumberCardProperty(card, address, caption, std::move(extraValues), relative, readOnly, defaultValue,
                          min & std::numeric_limits<int64_t>::max(), max) {}

// Reached through the base class from SetValue and IsValid. With Min 100 and Max 5 the value 50 is
// allowed here, while the base test would fail at 100 <= 50.
bool TUInt64CardProperty::IsAllowed(int64_t value) const {
  return (Lower() <= value && value <= Upper()) || Contains(ExtraValues(), value);
}

QString TUInt64CardProperty::GetValuesText() const {
  // The range test is "not equal" and not "less than", since bounds in either order span a range;
  // Min 100 and Max 5 show as "5..100".
  return ValuesText(Lower(), Upper(), GetMin() != GetMax(), ExtraValues(),
                    [](int64_t value) { return QString::number(value); });
}

void TUInt64CardProperty::Increment() {
  const int64_t value = GetValue();
  // The wrap uses the sorted bounds, and the comparison before the addition keeps it from
  // overflowing at the largest 64-bit number.
  SetValue(value < Upper() ? value + 1 : Lower());
}

void TUInt64CardProperty::Decrement() {
  const int64_t value = GetValue();
  SetValue(value > Lower() ? value - 1 : Upper());
}

// --- money

TCurrencyCardProperty::TCurrencyCardProperty(TCustomMemoryCard *card, int address,
                                             const TResourceString *caption,
                                             std::vector<Currency> extraValues, bool relative, bool readOnly,
                                             int decimals, Currency defaultValue, Currency min, Currency max)
    : TCustomMemoryCardProperty(card, readOnly, relative, caption, address),
      m_Decimals(decimals), m_Limits{defaultValue, min, max, std::move(extraValues)} {}

Currency TCurrencyCardProperty::GetExtraValue(int index) const {
  return ExtraValue(m_Limits.ExtraValues, index);
}

// Size, range test, reading and writing all ask this one method, so an override changes the
// storage width for them together.
bool TCurrencyCardProperty::HoldsInteger() const {
  return MemoryCard()->IsMifare();
}

int TCurrencyCardProperty::GetSize() const {
  return HoldsInteger() ? 4 : 2;
}

// Gives no result both when the scaling overflows and when the integer exceeds the storage. With 2
// decimals, 655,35 becomes 65535 and fits a word, 655,36 fits only the 32-bit storage, and so does
// a negative amount.
std::optional<int64_t> TCurrencyCardProperty::RawValueOf(Currency value) const {
  int64_t raw = 0;
  try {
    raw = value.ToScaled(GetDecimals());
  } catch (const ERangeError &) {
    return std::nullopt;
  }
  if (HoldsInteger() ? !InRange<int32_t>(raw) : !InRange<uint16_t>(raw))
    return std::nullopt;
  return raw;
}

Currency TCurrencyCardProperty::GetValue() const {
  // Both sides are cast to int64_t, so a negative 32-bit number keeps its sign and a word stays
  // within 0..65535.
  const int64_t raw = HoldsInteger() ? int64_t(ReadIntegerValue(EffectiveAddress()))
                                     : int64_t(ReadWordValue(EffectiveAddress()));
  return AmountOfRaw(raw, GetDecimals());
}

void TCurrencyCardProperty::SetValue(Currency value) {
  StoreValue(IsAllowed(value), [&] {
    // IsAllowed has already asked for this integer, so an allowed amount has one and passes the
    // range checks below. Places beyond the stored ones are lost: 1,239 with 2 decimals is stored
    // as 123 and reads back as 1,23.
    const int64_t raw = RawValueOf(value).value();
    if (HoldsInteger())
      WriteIntegerValue(EffectiveAddress(), RangeChecked<int32_t>(raw));
    else
      WriteWordValue(EffectiveAddress(), RangeChecked<uint16_t>(raw));
  });
}

bool TCurrencyCardProperty::IsAllowed(Currency value) const {
  // Tests whether the optional is filled and not its content, so an amount stored as 0 passes.
  return RawValueOf(value) &&
         ((GetMin() <= value && value <= GetMax()) || Contains(m_Limits.ExtraValues, value));
}

bool TCurrencyCardProperty::IsValid() const {
  return IsAllowed(GetValue()) && IsValidByRelation();
}

QString TCurrencyCardProperty::GetText() const {
  const Currency value = GetValue();
  const uint8_t format = TextFormat(*this);
  // Format codes other than 1 and 2 show the decimal amount.
  if (format != 1 && format != 2)
    return AmountText(value);
  const int64_t raw = value.ToScaled(GetDecimals());
  if (format == 1)
    return Format("%.*x", {GetSize(), uint64_t(raw)});
  return IntToBitText(uint32_t(raw), GetSize() * 8);
}

QString TCurrencyCardProperty::GetHint() const {
  return Format(SCurrencyHint.Load(), {GetMin(), GetMax()});
}

QString TCurrencyCardProperty::GetValuesText() const {
  return ValuesText(GetMin(), GetMax(), GetMin() < GetMax(), m_Limits.ExtraValues, AmountText);
}

void TCurrencyCardProperty::SetText(const QString &text) {
  Swallowing([&] {
    // Starts from the present amount and relies on TryParse leaving it alone when the text does
    // not parse, so that SetValue then receives what is already there.
    Currency value = GetValue();
    if (Currency::TryParse(text, value))
      value = RoundedAtFourDecimals(text, value);
    SetValue(value);
  });
}

Currency TCurrencyCardProperty::Step() const {
  // Two decimals step by 0,01 and none by 1. Beyond four places the stored unit is finer than
  // Currency can express, so its own smallest unit, 0,0001, is used.
  return GetDecimals() <= 4 ? Currency::FromScaled(1, GetDecimals()) : Currency::FromRaw(1);
}

void TCurrencyCardProperty::Increment() {
  const Currency value = GetValue();
  SetValue(value < GetMax() ? value + Step() : GetMin());
}

void TCurrencyCardProperty::Decrement() {
  const Currency value = GetValue();
  SetValue(value > GetMin() ? value - Step() : GetMax());
}

void TCurrencyCardProperty::AssignTo(TQXPersistentBase *Dest) const {
  TCustomMemoryCardProperty::AssignTo(Dest);
  if (auto *dest = dynamic_cast<TCurrencyCardProperty *>(Dest)) {
    // The number of decimals is not copied. The value travels as an amount, and the destination
    // scales it with its own decimals and storage width.
    dest->m_Limits = m_Limits;
    dest->SetValue(GetValue());
  }
}

// --- dates and times

TCustomDateTimeCardProperty::TCustomDateTimeCardProperty(TKind kind, TCustomMemoryCard *card, int address,
                                                         const TResourceString *caption,
                                                         std::vector<TDateTime> extraValues, bool relative,
                                                         bool readOnly, TDateTime defaultValue, TDateTime min,
                                                         TDateTime max)
    : TCustomMemoryCardProperty(card, readOnly, relative, caption, address),
      m_Kind(kind), m_Limits{defaultValue, min, max, std::move(extraValues)} {}

TDateTime TCustomDateTimeCardProperty::GetExtraValue(int index) const {
  return ExtraValue(m_Limits.ExtraValues, index);
}

// Not virtual, unlike the number and money versions: the date classes share this test and differ
// in how their SetValue uses it.
bool TCustomDateTimeCardProperty::IsAllowed(TDateTime value) const {
  return (GetMin() <= value && value <= GetMax()) || Contains(m_Limits.ExtraValues, value);
}

bool TCustomDateTimeCardProperty::IsValid() const {
  return IsAllowed(GetValue()) && IsValidByRelation();
}

QString TCustomDateTimeCardProperty::ValueText(TDateTime value) const {
  switch (m_Kind) {
  case TKind::Date:
    return DateToStr(value);
  case TKind::Time:
    return TimeToStr(value);
  default:
    return DateTimeToStr(value);
  }
}

QString TCustomDateTimeCardProperty::GetHint() const {
  const TResourceString &hint = m_Kind == TKind::Date   ? SDateHint
                                : m_Kind == TKind::Time ? STimeHint
                                                        : SDateTimeHint;
  return Format(hint.Load(), {ValueText(GetMin()), ValueText(GetMax())});
}

QString TCustomDateTimeCardProperty::GetValuesText() const {
  // A date with no range between Min and Max shows the expected input format in brackets; a time
  // or a date with time shows Min alone in that case.
  if (m_Kind == TKind::Date && !(GetMin() < GetMax()))
    return QLatin1Char('[') + ShortDateFormat + QLatin1Char(']');
  return ValuesText(GetMin(), GetMax(), GetMin() < GetMax(), m_Limits.ExtraValues,
                    [this](TDateTime value) { return ValueText(value); });
}

void TCustomDateTimeCardProperty::SetText(const QString &text) {
  Swallowing([&] {
    TDateTime value = GetValue();
    // Only the pure date has its own parser; a time of day goes through the date-time parser like
    // the combined kind. A failed parse is expected to leave the value as read.
    if (m_Kind == TKind::Date)
      TryStrToDate(text, value);
    else
      TryStrToDateTime(text, value);
    SetValue(value);
  });
}

void TCustomDateTimeCardProperty::Increment() {
  const TDateTime value = GetValue();
  // A whole day is 1.0, so the step leaves the fraction that holds the time of day unchanged.
  SetValue(value < GetMax() ? TDateTime(value.Value + 1.0) : GetMin());
}

void TCustomDateTimeCardProperty::Decrement() {
  const TDateTime value = GetValue();
  SetValue(value > GetMin() ? TDateTime(value.Value - 1.0) : GetMax());
}

void TCustomDateTimeCardProperty::AssignTo(TQXPersistentBase *Dest) const {
  TCustomMemoryCardProperty::AssignTo(Dest);
  auto *dest = dynamic_cast<TCustomDateTimeCardProperty *>(Dest);
  // The cast also succeeds between dates, times and date-times, since they share this class, so
  // the kind has to be compared as well. Limits go before the value for the check in SetValue.
  if (dest && dest->m_Kind == m_Kind) {
    dest->m_Limits = m_Limits;
    dest->SetValue(GetValue());
  }
}

TDateTime TAbstractDateCardProperty::ReadDayNumber() const {
  // Day 0 is 30.12.1899 and day 2 is 01.01.1900.
  return TDateTime(ReadWordValue(EffectiveAddress()));
}

void TAbstractDateCardProperty::StoreDayNumber(TDateTime value) {
  // The conversion sits inside the step, so a value outside the limits is turned away by the
  // verdict rather than by an exception. The final false is what keeps a read-only date unwritten
  // even in update mode.
  StoreValue(
      IsAllowed(value), [&] { WriteWordValue(EffectiveAddress(), RangeChecked<uint16_t>(DayNumber(value))); },
      false);
}

// SetValue of this class does not consult these limits; they serve the validity test, the texts
// and the wrap of Increment and Decrement. A date after day 65535 can thus be stored and still
// count as not valid.
TYearDateCardProperty::TYearDateCardProperty(TCustomMemoryCard *card, int address,
                                             const TResourceString *caption)
    : TAbstractDateCardProperty(card, address, caption, {}, true, false, TDateTime(0), TDateTime(0),
                                TDateTime(65535)) {}

TDateTime TYearDateCardProperty::GetValue() const {
  const int monthDay = ReadWordValue(EffectiveAddress());
  const int year = ReadWordValue(EffectiveAddress() + 2);
  TDateTime value;
  // A first word of 1224 splits into month 12 and day 24. A word such as 0 or 1332 gives no real
  // date, and day 0 is returned instead.
  return TryEncodeDate(year, monthDay / 100, monthDay % 100, value) ? value : TDateTime(0);
}

void TYearDateCardProperty::SetValue(TDateTime value) {
  StoreValue(true, [&] {
    // Called for its exception only, and ahead of DecodeDate, so NaN or a huge value never gets as
    // far as the writes.
    DayNumber(value); // rejects what no date holds
    int year = 0, month = 0, day = 0;
    DecodeDate(value, year, month, day);
    // Month and day take at most 1231 and always fit the word.
    WriteWordValue(EffectiveAddress(), RangeChecked<uint16_t>(month * 100 + day));
    WriteWordValue(EffectiveAddress() + 2, RangeChecked<uint16_t>(year));
  });
}

// --- texts

TStringCardProperty::TStringCardProperty(TCustomMemoryCard *card, int address, const TResourceString *caption,
                                         int length, bool relative, bool readOnly,
                                         const QString &defaultValue)
    : TCustomMemoryCardProperty(card, readOnly, relative, caption, address), m_Length(std::max(length, 0)),
      m_Default(defaultValue) {}

QString TStringCardProperty::GetValue() const {
  QByteArray bytes = ReadStringValue(EffectiveAddress(), m_Length);
  // Cuts zero bytes at the end only; one between characters stays in the text. An area of nothing
  // but zeros reads as an empty text.
  while (bytes.endsWith('\0'))
    bytes.chop(1);
  return CardTextFromBytes(bytes);
}

void TStringCardProperty::SetValue(const QString &value) {
  // The text is converted before WriteStringValue is entered, so a failing conversion leaves the
  // image as it was.
  StoreValue(IsAllowed(value), [&] { WriteStringValue(EffectiveAddress(), CardTextToBytes(value)); });
}

QString TStringCardProperty::GetText() const {
  switch (TextFormat(*this)) {
  case 1:
    // Hexadecimal and bits take the bytes of GetData, as GetValue has already dropped trailing
    // zeros.
    return StrToHex(GetData());
  case 2:
    return BytesToBitText(GetData());
  default:
    return GetValue();
  }
}

QString TStringCardProperty::GetHint() const {
  return SStringHint.Load();
}

QString TStringCardProperty::GetValuesText() const {
  return Format(STextValues.Load(), {m_Length});
}

void TStringCardProperty::SetText(const QString &text) {
  Swallowing([&] { SetValue(text); });
}

void TStringCardProperty::AssignTo(TQXPersistentBase *Dest) const {
  TCustomMemoryCardProperty::AssignTo(Dest);
  if (auto *dest = dynamic_cast<TStringCardProperty *>(Dest)) {
    // Length goes over before the value, so the destination has its new size by the time it stores
    // the text.
    dest->m_Length = m_Length;
    dest->m_Default = m_Default;
    dest->SetValue(GetValue());
  }
}

// --- GUIDs

TGUIDCardProperty::TGUIDCardProperty(TCustomMemoryCard *card, int address, const TResourceString *caption,
                                     bool relative, bool readOnly)
    : TCustomMemoryCardProperty(card, readOnly, relative, caption, address) {}

QUuid TGUIDCardProperty::GetValue() const {
  // The sixteen bytes are 0..3 for D1, 4..5 for D2, 6..7 for D3 and 8..15 for D4. The first three
  // use the number readers and so follow the card's byte order, while D4 is taken byte by byte.
  const int address = EffectiveAddress();
  uint8_t d4[8];
  for (int k = 0; k < 8; ++k)
    d4[k] = ReadByteValue(address + 8 + k);
  return QUuid(ReadCardinalValue(address), ReadWordValue(address + 4), ReadWordValue(address + 6), d4[0],
               d4[1], d4[2], d4[3], d4[4], d4[5], d4[6], d4[7]);
}

void TGUIDCardProperty::SetValue(const QUuid &value) {
  StoreValue(true, [&] {
    // An equal value skips all eleven writes.
    if (value == GetValue()) {
      UpdateBackups(); // the group follows also an unchanged value
      return;
    }
    const int address = EffectiveAddress();
    WriteCardinalValue(address, value.data1);
    WriteWordValue(address + 4, value.data2);
    WriteWordValue(address + 6, value.data3);
    for (int k = 0; k < 8; ++k)
      WriteByteValue(address + 8 + k, value.data4[k]);
  });
}

QString TGUIDCardProperty::GetText() const {
  // QUuid writes its digits in lower case, hence the conversion.
  return GetValue().toString(QUuid::WithBraces).toUpper();
}

QString TGUIDCardProperty::GetHint() const {
  return SGUIDHint.Load();
}

QString TGUIDCardProperty::GetValuesText() const {
  return SGUIDValues.Load();
}

void TGUIDCardProperty::SetText(const QString &text) {
  // Checked first because QUuid::fromString answers a malformed text with the null GUID, which
  // would then be stored over the present one. The text is not trimmed, so a blank around it is
  // enough for a refusal.
  static const QRegularExpression pattern(
      QStringLiteral("^\\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}$"));
  if (pattern.match(text).hasMatch())
    Swallowing([&] { SetValue(QUuid::fromString(text)); });
}

void TGUIDCardProperty::AssignTo(TQXPersistentBase *Dest) const {
  TCustomMemoryCardProperty::AssignTo(Dest);
  if (auto *dest = dynamic_cast<TGUIDCardProperty *>(Dest))
    dest->SetValue(GetValue());
}

// --- languages

TLanguageCardProperty::TLanguageCardProperty(const TTable &table, TCustomMemoryCard *card, int address,
                                             const TResourceString *caption, bool relative, bool readOnly,
                                             uint8_t defaultIndex)
    : TCustomMemoryCardProperty(card, readOnly, relative, caption, address), m_Table(&table),
      m_Default(defaultIndex) {}

uint8_t TLanguageCardProperty::GetValue() const {
  const uint16_t code = ReadWordValue(EffectiveAddress());
  // The first row with the code wins. A stored 0xFFFF finds row 0, the same result that an unknown
  // code gets from the fallback.
  for (size_t index = 0; index < m_Table->size(); ++index)
    if ((*m_Table)[index].Code == code)
      return uint8_t(index);
  return 0;
}

void TLanguageCardProperty::SetValue(uint8_t index) {
  // Stands outside StoreValue, so a bad index throws even when the property is read-only.
  CheckRange<size_t>(index, 0, m_Table->size() - 1);
  StoreValue(true, [&] {
    // The comparison is by row, not by code: an unknown code 9 reads as row 0, and setting index 0
    // then leaves the 9 on the card.
    if (index != GetValue())
      WriteWordValue(EffectiveAddress(), (*m_Table)[index].Code);
    else
      UpdateBackups(); // the group follows also an unchanged value
  });
}

QString TLanguageCardProperty::GetText() const {
  // GetValue returns only indexes of existing rows, so no bounds check is needed.
  return (*m_Table)[GetValue()].Text->Load();
}

QString TLanguageCardProperty::GetCellText() const {
  return (*m_Table)[GetValue()].CellText->Load();
}

QString TLanguageCardProperty::GetValuesText() const {
  QStringList texts;
  // Starts at 1 because row 0 is no choice for the operator; the parameter table gives
  // "DE,FR,IT,R?,EN".
  for (size_t index = 1; index < m_Table->size(); ++index)
    texts << (*m_Table)[index].Text->Load();
  return texts.join(QLatin1Char(','));
}

void TLanguageCardProperty::SetText(const QString &text) {
  // Only the input is converted, so "de" finds "DE", and a short text in the tables has to be in
  // upper case to be found. A text that matches no row ends without a call of SetValue.
  const QString wanted = text.toUpper();
  for (size_t index = 0; index < m_Table->size(); ++index)
    if ((*m_Table)[index].Text->Load() == wanted) {
      Swallowing([&] { SetValue(uint8_t(index)); });
      return;
    }
}

void TLanguageCardProperty::AssignTo(TQXPersistentBase *Dest) const {
  TCustomMemoryCardProperty::AssignTo(Dest);
  auto *dest = dynamic_cast<TLanguageCardProperty *>(Dest);
  // An index means something only within its own table: row 5 is English in one and Spanish in the
  // other. Properties with different tables therefore exchange only the base part.
  if (dest && dest->m_Table == m_Table) {
    dest->m_Default = m_Default;
    dest->SetValue(GetValue());
  }
}

// The table passed on also marks the kind, since AssignTo compares its address.
TParameterCardLanguageProperty::TParameterCardLanguageProperty(TCustomMemoryCard *card, int address,
                                                               const TResourceString *caption, bool relative,
                                                               bool readOnly, uint8_t defaultIndex)
    : TLanguageCardProperty(ParameterCardLanguages, card, address, caption, relative, readOnly,
                            defaultIndex) {}

// The default is a row index into this table: 4 selects English here, but "R?" for a parameter
// card.
TCashInitCardLanguageProperty::TCashInitCardLanguageProperty(TCustomMemoryCard *card, int address,
                                                             const TResourceString *caption, bool relative,
                                                             bool readOnly, uint8_t defaultIndex)
    : TLanguageCardProperty(CashInitCardLanguages, card, address, caption, relative, readOnly, defaultIndex) {
}
