/*
 * Places, reads, checks and writes the five 16-bit header fields of a card, and fills them when a
 * card is formatted. HeaderFieldAddress maps chip family and field to a byte address, and -1 means
 * the chip does not store that field; the shared property base turns this into availability, reads
 * of 0 and dropped writes. The card type and user take their expected codes from the card's class,
 * while the date, terminal and number carry their own rules. The card creates the properties in
 * CreateProperties, which has to run before PrepareFormat, because formatting calls SetDefault on
 * each of them.
 */
#include "cards/model/NordivCard.h"

#include "cards/model/SC_MifareDefs.h"
#include "library/core/QXBits.h"
#include "library/core/QXFormat.h"
#include "library/core/QXResourceString.h"

#include <algorithm>

namespace {

QX_RESOURCESTRING(SCardTypeCaption, "NordivCard", "Kartentyp");
QX_RESOURCESTRING(SCardNumberCaption, "NordivCard", "Kartennummer");
QX_RESOURCESTRING(SFormattingDateCaption, "NordivCard", "Formatierdatum");
QX_RESOURCESTRING(SFormattingTerminalCaption, "NordivCard", "Formatiergerät");
QX_RESOURCESTRING(SCardUserCaption, "NordivCard", "User");
// This variant adds a warning that static charge can erase or change the type;
// TQXCardTypeCardProperty::GetHint picks it for small I2C and vendor chips.
QX_RESOURCESTRING(
    SCardTypeHintVolatile, "NordivCard",
    "Kartentyp zur Identifikation der Kartenfunktion, wird beim Formatieren gesetzt und kann nicht mehr "
    "verändert werden. Kann unter Umständen durch statische Ladungen gelöscht oder verändert werden.");
QX_RESOURCESTRING(
    SCardTypeHint, "NordivCard",
    "Kartentyp zur Identifikation der Kartenfunktion, wird beim Formatieren gesetzt und kann nicht mehr "
    "verändert werden.");
QX_RESOURCESTRING(
    SCardUserHint, "NordivCard",
    "User zur Einschränkung der Verwendung der Karte, wird beim Formatieren gesetzt und kann nicht mehr "
    "verändert werden.");
QX_RESOURCESTRING(
    SFormattingDateHintFixed, "NordivCard",
    "Formatierdatum (Jahr und Kalenderwoche), wird beim Formatieren gesetzt und kann nicht mehr "
    "verändert werden.");
QX_RESOURCESTRING(SFormattingDateHint, "NordivCard", "Formatierdatum (Jahr und Kalenderwoche)");
QX_RESOURCESTRING(SFormattingTerminalHint, "NordivCard", "Formatierstation");
QX_RESOURCESTRING(SRange, "NordivCard", "%0:s..%1:s");
QX_RESOURCESTRING(SUnknownData, "NordivCard", "unbekannt");
// The placeholder takes the name of the method that can deliver such a serial number in parts.
QX_RESOURCESTRING(STenByteUID, "NordivCard", "10 Byte UID wird nicht unterstützt. Funktion %s verwenden!");

constexpr uint8_t CascadeTag = 0x88;
constexpr int CardNumberLowModulus = 1000;
constexpr int CardNumberHighModulus = 20000;

// A 16-bit number of edited text; ERangeError outside 0 .. 0xFFFF.
uint16_t WordOfText(const QString &text, uint16_t fallback) {
  // The value stays 64 bits wide until the range check has passed. Narrowed first, 70000 would
  // wrap to 4464 and be stored as if it had been typed.
  const int64_t value = ParseCellValue(text, fallback);
  if (value < 0 || value > 0xFFFF)
    throw ERangeError();
  return uint16_t(value);
}

QString RangeText(const QString &min, const QString &max) {
  return Format(SRange.Load(), {min, max});
}

// The length of a Mifare serial number by the cascade tags in block 0.
int SerialNumberLength(const QByteArray &block0) {
  // A first byte other than the cascade tag belongs to a 4-byte number. With the tag in front, a
  // second tag at byte 5 marks 10 bytes, and anything else there means 7. The array must hold at
  // least six bytes.
  if (uint8_t(block0[0]) != CascadeTag)
    return 4;
  return uint8_t(block0[5]) == CascadeTag ? 10 : 7;
}

// Puts the byte at first into the lowest eight bits by running from the last byte down: 12 34 56
// (hex) gives 0x563412. At most four bytes fit the result, and first + count must stay within the
// array.
uint32_t LittleEndian(const QByteArray &bytes, int first, int count) {
  uint32_t value = 0;
  for (int k = count - 1; k >= 0; --k)
    value = value << 8 | uint8_t(bytes[first + k]);
  return value;
}

} // namespace

// --- placement

int HeaderFieldAddress(TSmartCardType chip, TQXHeaderField field) {
  using F = TQXHeaderField;
  // The chip families are tested in turn, and a chip that is neither Mifare nor one with an SLE
  // header gets the memory chip layout at the end.
  if (IsMifareChip(chip)) {
    switch (field) {
    case F::CardType:
      return int(MifareAddress(1, 0, 0));
    case F::CardNumberLow:
    // Both halves of the number point to block 0, where the serial number stands. They are not
    // separate words here, so the number is decoded from the whole block instead.
    case F::CardNumberHigh:
      return 0;
    default:
      return -1;
    }
  }
  if (HasSLEHeaderChip(chip)) {
    switch (field) {
    case F::CardType:
      return 12;
    case F::CardNumberLow:
      return 10;
    case F::CardNumberHigh:
      return 8;
    case F::FormattingDate:
      return 4;
    case F::FormattingTerminal:
      return -1;
    case F::CardUser:
      return 14;
    }
  }
  switch (field) {
  case F::CardType:
    return 0;
  case F::CardNumberLow:
    return 2;
  case F::CardNumberHigh:
    return 4;
  case F::FormattingDate:
    return 6;
  case F::FormattingTerminal:
    return 8;
  case F::CardUser:
    return 16;
  }
  return -1;
}

// --- the header field base

TQXHeaderCardProperty::TQXHeaderCardProperty(TCustomNordivCard *card, TQXHeaderField field, bool readOnly,
                                             const TResourceString *caption, int address)
    : TCustomMemoryCardProperty(card, readOnly, address != 0 && address != HeaderStandardAddress, caption,
                                address),
      m_Card(card), m_Field(field), m_Standard(address == 0 || address == HeaderStandardAddress) {}

// A standard field is looked up again on each call from the card's current chip type, so its
// address follows a change of chip. An address of 0 also asks for the standard place, so 0 cannot
// be given as an explicit position.
int TQXHeaderCardProperty::EffectiveAddress() const {
  return m_Standard ? HeaderFieldAddress(m_Card->GetSmartCardType(), m_Field)
                    : TCustomMemoryCardProperty::EffectiveAddress();
}

bool TQXHeaderCardProperty::GetAvailable() const {
  if (!TCustomMemoryCardProperty::GetAvailable())
    return false;
  // A field with an explicit address does not go through the placement table, so the families with
  // a fixed layout of their own are excluded here.
  if (!m_Standard)
    return !m_Card->HasSLEHeader() && !m_Card->IsMifare();
  if (m_Card->IsMifare() && m_Field == TQXHeaderField::CardUser)
    return false;
  return EffectiveAddress() >= 0;
}

// Both halves of the card number share word number 1, and -1 stands for the terminal, which has no
// place in the SLE layout.
int TQXHeaderCardProperty::SLEHeaderWordNumber() const {
  switch (m_Field) {
  case TQXHeaderField::CardType:
    return 0;
  case TQXHeaderField::CardNumberLow:
  case TQXHeaderField::CardNumberHigh:
    return 1;
  case TQXHeaderField::FormattingDate:
    return 3;
  case TQXHeaderField::CardUser:
    return 8;
  case TQXHeaderField::FormattingTerminal:
    break;
  }
  return -1;
}

// Callers cannot tell a missing field from a stored 0. The date and terminal checks both reject 0,
// so a missing field counts as not valid there.
uint16_t TQXHeaderCardProperty::ReadField() const {
  const int address = EffectiveAddress();
  return address < 0 ? 0 : ReadWordValue(address);
}

// --- card type and card user

void TQXCodeCardProperty::SetRawValue(uint16_t value) {
  if (EffectiveAddress() >= 0)
    WriteWordValue(EffectiveAddress(), value);
}

// A class bound to one type or user answers its own code whatever the card holds. A class that
// takes any answers the card's current code, passed through the enumeration, so the default
// follows the card.
uint16_t TQXCodeCardProperty::DefaultCode() const {
  return ClassTakesAny() ? Normalized(GetRawValue()) : ClassCode();
}

QString TQXCodeCardProperty::GetText() const {
  return QString::number(GetRawValue());
}

QString TQXCodeCardProperty::GetValuesText() const {
  return QString::number(DefaultCode());
}

void TQXCodeCardProperty::SetDefault() {
  if (!IsValid())
    SetRawValue(ClassCode());
}

// Number errors from WordOfText and standard exceptions from the write end here, so bad input
// leaves the field as it was and the caller gets no signal. The date, terminal and number
// properties let ERangeError through.
void TQXCodeCardProperty::SetText(const QString &text) {
  try {
    SetRawValue(Normalized(WordOfText(text, TextFallback())));
  } catch (const std::exception &) {
  }
}

void TQXCodeCardProperty::AssignTo(TQXPersistentBase *Dest) const {
  TQXHeaderCardProperty::AssignTo(Dest);
  // The target must be of the source's class or derived from it. This keeps a card type code from
  // landing in a card user field, although both share this base.
  if (auto *dest = dynamic_cast<TQXCodeCardProperty *>(Dest);
      dest && dest->ClassType().InheritsFrom(ClassType()))
    dest->SetRawValue(Normalized(GetRawValue()));
}

TQXCardTypeCardProperty::TQXCardTypeCardProperty(TCustomNordivCard *card, const TResourceString *caption,
                                                 int address)
    : TQXCodeCardProperty(card, TQXHeaderField::CardType, true, caption ? caption : &SCardTypeCaption,
                          address) {}

QString TQXCardTypeCardProperty::GetCellText() const {
  // Code 0 is tested on the raw value, before the enumeration can give it a name of its own.
  return CardTypeName(GetRawValue() == 0 ? TQXCardType::qxUnknown : GetValue());
}

QString TQXCardTypeCardProperty::GetHint() const {
  const TCustomNordivCard *card = NordivCard();
  return (card->IsSmallI2C() || card->IsNordivChip() ? SCardTypeHintVolatile : SCardTypeHint).Load();
}

// For a class of any type the default comes from the card's own code, so the first test only
// compares that code with its normalized form. For a class with a fixed type, another type on the
// card is not valid and SetDefault overwrites it.
bool TQXCardTypeCardProperty::IsValid() const {
  return GetValue() == GetDefault() && IsValidByRelation();
}

uint16_t TQXCardTypeCardProperty::ClassCode() const {
  return CardTypeCode(NordivCard()->ClassCardType());
}

bool TQXCardTypeCardProperty::ClassTakesAny() const {
  return NordivCard()->ClassCardType() == TQXCardType::qxUnknown;
}

TQXCardUserCardProperty::TQXCardUserCardProperty(TCustomNordivCard *card, const TResourceString *caption,
                                                 int address)
    : TQXCodeCardProperty(card, TQXHeaderField::CardUser, true, caption ? caption : &SCardUserCaption,
                          address) {}

// Mifare has no place for the user, so the class's code stands in for it. DefaultCode reads
// through this method too and so agrees with it.
uint16_t TQXCardUserCardProperty::GetRawValue() const {
  return NordivCard()->IsMifare() ? ClassCode() : TQXCodeCardProperty::GetRawValue();
}

void TQXCardUserCardProperty::SetRawValue(uint16_t value) {
  // Without this test a property with an explicit address would pass the address check of the base
  // method and write to a Mifare card.
  if (!NordivCard()->IsMifare())
    TQXCodeCardProperty::SetRawValue(value);
}

QString TQXCardUserCardProperty::GetCellText() const {
  return CardUserName(GetValue());
}

QString TQXCardUserCardProperty::GetHint() const {
  return SCardUserHint.Load();
}

bool TQXCardUserCardProperty::IsValid() const {
  // A class that accepts any user never finds fault with the stored one, so SetDefault leaves it
  // alone.
  return GetValue() == GetDefault() || GetDefault() == TQXCardUser::uUnknown;
}

uint16_t TQXCardUserCardProperty::ClassCode() const {
  return CardUserCode(NordivCard()->ClassCardUser());
}

bool TQXCardUserCardProperty::ClassTakesAny() const {
  return NordivCard()->ClassCardUser() == TQXCardUser::uUnknown;
}

// --- formatting date

TQXFormattingDateCardProperty::TQXFormattingDateCardProperty(TCustomNordivCard *card)
    : TQXHeaderCardProperty(card, TQXHeaderField::FormattingDate, false, &SFormattingDateCaption) {}

uint16_t TQXFormattingDateCardProperty::FormattingDateOf(const QDate &date) {
  // 15 March 2024 lies in week 11, so the value is 24 * 100 + 11 = 2411. An invalid date gives 0,
  // which IsValid rejects.
  return uint16_t(date.year() % 100 * 100 + date.weekNumber());
}

uint16_t TQXFormattingDateCardProperty::GetDefault() const {
  return FormattingDateOf(QDate::currentDate());
}

void TQXFormattingDateCardProperty::SetValue(uint16_t value) {
  if (EffectiveAddress() >= 0)
    WriteWordValue(EffectiveAddress(), value);
}

QString TQXFormattingDateCardProperty::GetText() const {
  // Padding keeps the year readable in the first two digits: week 7 of 2005 is stored as 507 and
  // shown as 0507.
  return QString::number(GetValue()).rightJustified(4, u'0');
}

QString TQXFormattingDateCardProperty::GetValuesText() const {
  return RangeText(QStringLiteral("1"), QStringLiteral("9953"));
}

QString TQXFormattingDateCardProperty::GetHint() const {
  const TCustomNordivCard *card = NordivCard();
  if (card->IsMifare())
    return QString();
  if (card->IsSmallI2C() || card->IsNordivChip() || card->HasSLEHeader())
    return SFormattingDateHintFixed.Load();
  return SFormattingDateHint.Load();
}

bool TQXFormattingDateCardProperty::IsValid() const {
  const uint16_t value = GetValue();
  // The division yields the year and the remainder the week, so 2411 passes, 2400 and 2454 fail on
  // the week, and 10001 fails on the year.
  return value / 100 <= 99 && value % 100 >= 1 && value % 100 <= 53;
}

void TQXFormattingDateCardProperty::SetDefault() {
  // On a chip without a date the value reads as 0 and is not valid, but SetValue then finds no
  // address and writes nothing.
  if (!IsValid())
    SetValue(GetDefault());
}

void TQXFormattingDateCardProperty::SetText(const QString &text) {
  // Only the 16-bit range is checked on input; whether the week is possible is left to IsValid.
  SetValue(WordOfText(text, GetValue()));
}

// --- formatting terminal

TQXFormattingTerminalProperty::TQXFormattingTerminalProperty(TCustomNordivCard *card)
    : TQXHeaderCardProperty(card, TQXHeaderField::FormattingTerminal, false, &SFormattingTerminalCaption) {}

void TQXFormattingTerminalProperty::SetValue(uint16_t value) {
  // 0 and numbers above 9999 are dropped without an error, as is a write on a chip that has no
  // terminal field.
  if (IsAllowed(value) && EffectiveAddress() >= 0)
    WriteWordValue(EffectiveAddress(), value);
}

QString TQXFormattingTerminalProperty::GetText() const {
  return QString::number(GetValue());
}

QString TQXFormattingTerminalProperty::GetValuesText() const {
  return RangeText(QStringLiteral("1"), QStringLiteral("9999"));
}

QString TQXFormattingTerminalProperty::GetHint() const {
  return SFormattingTerminalHint.Load();
}

bool TQXFormattingTerminalProperty::IsValid() const {
  return IsAllowed(GetValue()) && IsValidByRelation();
}

void TQXFormattingTerminalProperty::SetDefault() {
  if (!IsValid())
    SetValue(GetDefault());
}

void TQXFormattingTerminalProperty::SetText(const QString &text) {
  SetValue(WordOfText(text, GetValue()));
}

// --- card number

TQXCardNumberCardProperty::TQXCardNumberCardProperty(TCustomNordivCard *card)
    : TQXHeaderCardProperty(card, TQXHeaderField::CardNumberHigh, true, &SCardNumberCaption) {}

// LowPart and HighPart read without checking the address, so they are meant for memory chips; on
// Mifare both would read the start of block 0.
uint16_t TQXCardNumberCardProperty::LowPart() const {
  return ReadWordValue(HeaderFieldAddress(NordivCard()->GetSmartCardType(), TQXHeaderField::CardNumberLow));
}

uint16_t TQXCardNumberCardProperty::HighPart() const {
  return ReadWordValue(HeaderFieldAddress(NordivCard()->GetSmartCardType(), TQXHeaderField::CardNumberHigh));
}

int TQXCardNumberCardProperty::EffectiveAddress() const {
  const TSmartCardType chip = NordivCard()->GetSmartCardType();
  // The order of the two words differs between families: the low word comes first at 2 in the
  // common layout, the high word first at 8 on SLE.
  return std::min(HeaderFieldAddress(chip, TQXHeaderField::CardNumberLow),
                  HeaderFieldAddress(chip, TQXHeaderField::CardNumberHigh));
}

int64_t TQXCardNumberCardProperty::GetDefault() const {
  return NordivCard()->IsMifare() ? 0 : GetMin();
}

int64_t TQXCardNumberCardProperty::GetMax() const {
  // The Mifare limit is the largest number that seven bytes can hold.
  return NordivCard()->IsMifare() ? (int64_t(1) << 56) - 1 : MaxNumber;
}

int64_t TQXCardNumberCardProperty::GetMin() const {
  return NordivCard()->IsMifare() ? 0 : 1;
}

QByteArray TQXCardNumberCardProperty::Block0() const {
  return NordivCard()->ImageCopy(0, int(MifareBlockSize));
}

int64_t TQXCardNumberCardProperty::GetValue() const {
  // The remainders keep the result within 0 to MaxNumber even when the words hold arbitrary data:
  // two words of 0xFFFF give 535 + 5535 * 1000 = 5535535. A low word of 234 and a high word of 1
  // give 1234.
  if (!NordivCard()->IsMifare())
    return LowPart() % CardNumberLowModulus +
           int64_t(HighPart() % CardNumberHighModulus) * CardNumberLowModulus;
  const QByteArray block = Block0();
  switch (SerialNumberLength(block)) {
  case 4:
    // The first byte is the least significant: 01 02 03 04 reads as 0x04030201, which is 67305985.
    return LittleEndian(block, 0, 4);
  case 7:
    return LittleEndian(block, 1, 3) + (int64_t(uint8_t(block[5])) << 24);
  default:
    throw EQXCardError(Format(STenByteUID.Load(), {"TQXCardNumberCardProperty.GetValueEx"}));
  }
}

TQXCardNumberEx TQXCardNumberCardProperty::GetValueEx() const {
  if (NordivCard()->IsMifare()) {
    const QByteArray block = Block0();
    switch (SerialNumberLength(block)) {
    case 10:
      // The three parts skip the tag at 0, byte 4, the tag at 5 and byte 9. This case has to be
      // handled before the fallback below, because GetValue throws for ten bytes.
      return {LittleEndian(block, 1, 3), LittleEndian(block, 6, 3), LittleEndian(block, 10, 4)};
    case 7:
      return {LittleEndian(block, 1, 3), LittleEndian(block, 5, 3), uint8_t(block[8])};
    default:
      break;
    }
  }
  // Memory chips and 4-byte serial numbers arrive here. The low 24 bits form the first part and
  // the rest the second, so 19999999 (0x1312CFF) becomes 0x312CFF, 1 and 0.
  const uint64_t number = uint64_t(GetValue());
  return {uint32_t(number & 0xFFFFFF), uint32_t(number >> 24), 0};
}

void TQXCardNumberCardProperty::SetValue(int64_t value) {
  TCustomNordivCard *card = NordivCard();
  // Mifare leaves before the range check, so even a number too large for a memory chip raises no
  // error there.
  if (card->IsMifare())
    return;
  if (value < 0 || value > MaxNumber)
    throw ERangeError();
  // The range is checked first, so a bad number raises an error even on a card that may not be
  // written. An unchanged number costs no write.
  if (!MayWrite() || value == GetValue())
    return;
  const TSmartCardType chip = card->GetSmartCardType();
  // 1234567 is split into 567 for the low word and 1234 for the high word, the reverse of
  // GetValue.
  WriteWordValue(HeaderFieldAddress(chip, TQXHeaderField::CardNumberLow),
                 uint16_t(value % CardNumberLowModulus));
  WriteWordValue(HeaderFieldAddress(chip, TQXHeaderField::CardNumberHigh),
                 uint16_t(value / CardNumberLowModulus));
}

// A 10-byte serial number has no single number: the text shows its bytes.
QString TQXCardNumberCardProperty::GetText() const {
  // The length is tested first because GetValue throws for a 10-byte number.
  if (NordivCard()->IsMifare() && SerialNumberLength(Block0()) == 10) {
    const QByteArray block = Block0();
    return StrToHex(block.mid(1, 3) + block.mid(6, 3) + block.mid(10, 4));
  }
  return QString::number(GetValue());
}

QString TQXCardNumberCardProperty::GetValuesText() const {
  return RangeText(QString::number(GetMin()), QString::number(GetMax()));
}

bool TQXCardNumberCardProperty::IsValid() const {
  const TCustomNordivCard *card = NordivCard();
  if (card->IsMifare())
    return true;
  const int chip = Ord(card->GetSmartCardType());
  // Value cards of uUser8 on these chip types are valid with any number. The property pointers are
  // tested because they are null until CreateProperties has run.
  const bool eighthUserValueCard = ((chip >= 1 && chip <= 11) || chip == 17 || chip == 18) &&
                                   card->CardTypeProperty() && card->CardUserProperty() &&
                                   card->CardTypeProperty()->GetValue() == TQXCardType::qxValueCard &&
                                   card->CardUserProperty()->GetValue() == TQXCardUser::uUser8;
  const uint16_t low = LowPart();
  // The words are tested as stored, without the remainders of GetValue. The low word must not be
  // 0, so a multiple of 1000 is not valid: 5000 is held as low 0 and high 5.
  return eighthUserValueCard || (low >= 1 && low <= 999 && HighPart() <= 19999);
}

void TQXCardNumberCardProperty::SetDefault() {
  if (!IsValid())
    SetValue(GetDefault());
}

void TQXCardNumberCardProperty::SetText(const QString &text) {
  // Reading the current number of a Mifare card could throw for ten bytes, so 0 stands in;
  // SetValue ignores the result there anyway.
  const int64_t current = NordivCard()->IsMifare() ? 0 : GetValue();
  SetValue(ParseCellValue(text, current));
}

// --- the card

void TCustomNordivCard::CreateProperties() {
  m_CardType = CreateCardProperty<TQXCardTypeCardProperty>(this);
  m_CardNumber = CreateCardProperty<TQXCardNumberCardProperty>(this);
  m_FormattingDate = CreateCardProperty<TQXFormattingDateCardProperty>(this);
  m_FormattingTerminal = CreateCardProperty<TQXFormattingTerminalProperty>(this);
  m_CardUser = CreateCardProperty<TQXCardUserCardProperty>(this);
}

void TCustomNordivCard::PrepareFormat() {
  // The base step is for memory chips only. On Mifare, of the calls below only the card type can
  // lead to a write: the number always counts as valid, and the date, terminal and user are
  // dropped.
  if (!IsMifare())
    TCustomMemoryCard::PrepareFormat();
  // Has to stay alive until the last SetDefault, since the header fields are written in update
  // mode.
  TCardUpdateMode update(*this);
  m_CardType->SetDefault();
  // The check of the number looks at type and user. The type already has its default at this
  // point, while the user is still the one found on the card.
  m_CardNumber->SetDefault();
  m_FormattingDate->SetDefault();
  m_FormattingTerminal->SetDefault();
  m_CardUser->SetDefault();
}

void TCustomNordivCard::GetCardData(TNordivCardData &data) const {
  const QString unknown = SUnknownData.Load();
  // The values are assigned by position, so they must follow the field order of TNordivCardData.
  data = {0, unknown, unknown, unknown, unknown, 0};
}
