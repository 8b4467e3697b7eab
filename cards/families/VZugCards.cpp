/*
 * Describes the cards of one washing-machine family, in a memory-card and a Mifare variant, as
 * constant tables of fields with address, caption, limits and default. The layout functions hand
 * out these tables, and CreateProperties turns them into live property objects through factory
 * functions that a field can carry. The value card adds a balance in currency on top of a cent
 * word, and the collector and service test cards work out their memory areas from a pointer.
 * RegisterVZugCards pairs the card classes with a family text and returns the list to the caller.
 */
#include "cards/families/VZugCards.h"

#include "cards/families/SchulthessCards.h"
#include "cards/model/SC_MifareDefs.h"
#include "library/core/QXLogging.h"
#include "library/core/QXRange.h"

#include <algorithm>

namespace {

// Groups the texts below under one name; the trace calls in RegisterVZugCards and
// FinalizeVZugCards report the same name.
constexpr const char *Unit = "VZugCards";

QX_RESOURCESTRING(
    SWashKitchenNumberHint, Unit,
    "Waschküchennummer, verhindert die Verwedung von Karten an Systemen mit unterschiedlicher Nummer.");

// Field captions travel as resources through the tables into the properties. Only names, hints and
// family texts are fetched here with Load().
QX_RESOURCESTRING(SLoadCount, Unit, "Anzahl Ladungen");
QX_RESOURCESTRING(SWashKitchenNumber, Unit, "Waschküchennummer");
QX_RESOURCESTRING(SCardValue1, Unit, "Kartenwert 1");
QX_RESOURCESTRING(SCardValue2, Unit, "Kartenwert 2");
QX_RESOURCESTRING(SCardValue3, Unit, "Kartenwert 3");
QX_RESOURCESTRING(SDebitValue, Unit, "Abbuchwert");
QX_RESOURCESTRING(SBackupLoadCount, Unit, "Backup Anzahl Ladungen");
QX_RESOURCESTRING(SBackupWashKitchenNumber, Unit, "Backup Waschküchennummer");
QX_RESOURCESTRING(SBackupCardValue1, Unit, "Backup Kartenwert 1");
QX_RESOURCESTRING(SBackupCardValue2, Unit, "Backup Kartenwert 2");
QX_RESOURCESTRING(SBackupCardValue3, Unit, "Backup Kartenwert 3");
QX_RESOURCESTRING(SBackupDebitValue, Unit, "Backup Abbuchwert");

QX_RESOURCESTRING(SLoadCode, Unit, "Ladecode");
QX_RESOURCESTRING(SBackupLoadCode, Unit, "Backup Ladecode");

QX_RESOURCESTRING(SP01, Unit, "P-01 Waschküchennummer");
QX_RESOURCESTRING(SP02, Unit, "P-02 Zeiteinheit Gerät 1 [Min.]");
QX_RESOURCESTRING(SP03, Unit, "P-03 Tarif Gerät 1 [Rp.]");
QX_RESOURCESTRING(SP04, Unit, "P-04 Längste Programmdauer Gerät 1 [Min.]");
QX_RESOURCESTRING(SP05, Unit, "P-05 Zeiteinheit Gerät 2 [Min.]");
QX_RESOURCESTRING(SP06, Unit, "P-06 Tarif Gerät 2 [Rp.]");
QX_RESOURCESTRING(SP07, Unit, "P-07 Längste Programmdauer Gerät 2 [Min.]");
QX_RESOURCESTRING(SP08, Unit, "P-08 Ladebetrag [Rp.]");
QX_RESOURCESTRING(SP09, Unit, "P-09 Ladeberechtigungscode");
QX_RESOURCESTRING(SP11, Unit, "P-11 Abschaltwartezeit Gerät 1 [Sek.]");
QX_RESOURCESTRING(SP12, Unit, "P-12 Abschaltwartezeit Gerät 2 [Sek.]");
QX_RESOURCESTRING(SP13, Unit, "P-13 Stromansprechschwelle Gerät 1 [mA]");
QX_RESOURCESTRING(SP14, Unit, "P-14 Stromansprechschwelle Gerät 2 [mA]");
QX_RESOURCESTRING(SP15, Unit, "P-15 Einschaltwartezeit Gerät 1 [Sek.]");
QX_RESOURCESTRING(SP16, Unit, "P-16 Einschaltwartezeit Gerät 2 [Sek.]");
QX_RESOURCESTRING(SP17, Unit, "P-17 Spracheinstellung");
QX_RESOURCESTRING(SP18, Unit, "P-18 Signalton");

QX_RESOURCESTRING(SUser4, Unit, "User 4 V-ZUG");

QX_RESOURCESTRING(SValueCardName, Unit, "V-ZUG Wertkarte");
QX_RESOURCESTRING(SVorlanCardName, Unit, "V-ZUG Ladekarte");
QX_RESOURCESTRING(SParameterCardName, Unit, "V-ZUG Parameterkarte");
QX_RESOURCESTRING(SAdminCardName, Unit, "V-ZUG Verwaltungskarte");
QX_RESOURCESTRING(SCashInitCardName, Unit, "V-ZUG Cash-Init Card");
QX_RESOURCESTRING(SCounterCardName, Unit, "V-ZUG Zählerstandskarte");
QX_RESOURCESTRING(SServiceCardName, Unit, "V-ZUG Servicekarte");

QX_RESOURCESTRING(SCollectorCardName, Unit, "V-ZUG Collector Card");
QX_RESOURCESTRING(SServiceCard2Name, Unit, "V-ZUG Service Testprogramm");

QX_RESOURCESTRING(SCardSystem, Unit, "Card System");
QX_RESOURCESTRING(SSerialNumber, Unit, "Seriennummer");
QX_RESOURCESTRING(SLastBlockDate, Unit, "Datum vom letzten Block");
QX_RESOURCESTRING(SLastBlockPointer, Unit, "Zeiger zum letzten Servicedatenblock");

QX_RESOURCESTRING(SFamilyVZug, Unit, "V-ZUG");
QX_RESOURCESTRING(SFamilyVZugMF, Unit, "V-ZUG MF");

QX_RESOURCESTRING(SDateHint, Unit, "Datum");
QX_RESOURCESTRING(SDateTimeHint, Unit, "Datum und Uhrzeit");
QX_RESOURCESTRING(SBalanceHint, Unit, "Kartenguthaben in Währungseinheiten.");
QX_RESOURCESTRING(SSerialNumberHint, Unit,
                  "Seriennummer, eindeutige Nummer zur Identifizierung des Gerätes.");

QX_RESOURCESTRING(SCreditDate, Unit, "Kreditdatum");
QX_RESOURCESTRING(STransaction, Unit, "Transaktion");
QX_RESOURCESTRING(SLanguage, Unit, "Sprache");
QX_RESOURCESTRING(SBalance, Unit, "Kartenguthaben");
QX_RESOURCESTRING(SBalanceBackup, Unit, "Kartenguthaben Backup");
QX_RESOURCESTRING(SDate, Unit, "Datum");
QX_RESOURCESTRING(SBlockCount, Unit, "Anzahl Blöcke");
QX_RESOURCESTRING(SHardwareTestCardName, Unit, "V-ZUG HWT-Karte");
QX_RESOURCESTRING(SBlank1K, Unit, "Mifare Classic 1K V-ZUG-Karte");
QX_RESOURCESTRING(SBlank4K, Unit, "Mifare Classic 4K V-ZUG-Karte");

// Factory carried by WashKitchenNumberField. It passes on the address, caption, extra values and
// default, but not the field's Min and Max.
TCustomMemoryCardProperty *CreateWashKitchenNumber(TCustomNordivCard *card, const TCardFieldDef &field) {
  return CreateCardProperty<TVZugWashKitchenNumberCardProperty>(card, field.Address, field.Caption,
                                                                FieldExtras<uint16_t>(field),
                                                                RangeChecked<uint16_t>(field.Default));
}

// The limits of a wash-kitchen number field are those of its class.
constexpr TCardFieldDef WashKitchenNumberField(int address, const TResourceString &caption,
                                               int64_t defaultValue) {
  // 1000 and 19999 repeat what the property's constructor passes to its base.
  // CreateWashKitchenNumber does not read them, so changing the limits here alone would leave the
  // property as it is; change both places together.
  return CustomField(address, &CreateWashKitchenNumber, caption, 1000, 19999, defaultValue);
}

// Addresses count bytes, and a word takes two. BackupOf takes the address of the field that is
// backed up, so card values 2 and 3 and their backups all refer to value 1 at 14. The distance to
// a backup is not constant (10 to 32 is 22 bytes, 22 to 42 is 20, 26 to 44 is 18), so an address
// cannot be derived from another. Also(0) admits the default 0, which lies below the minimum of
// 1000.
constexpr TCardFieldDef ValueCardFields[] = {
    WordField(10, SLoadCount, 0, 65535, 0),
    WordField(12, SWashKitchenNumber, 1000, 19999, 0).Also(0),
    WordField(14, SCardValue1, 0, 19000, 0),
    WordField(18, SCardValue2, 0, 19000, 0).BackupOf(14),
    WordField(22, SCardValue3, 0, 19000, 0).BackupOf(14),
    WordField(26, SDebitValue, 0, 1000, 0),
    WordField(32, SBackupLoadCount, 0, 65535, 0).BackupOf(10),
    WordField(34, SBackupWashKitchenNumber, 1000, 19999, 0).Also(0).BackupOf(12),
    WordField(36, SBackupCardValue1, 0, 19000, 0).BackupOf(14),
    WordField(40, SBackupCardValue2, 0, 19000, 0).BackupOf(14),
    WordField(42, SBackupCardValue3, 0, 19000, 0).BackupOf(14),
    WordField(44, SBackupDebitValue, 0, 1000, 0).BackupOf(26),
};

// The load code uses the addresses 12 and 34, where the value card has its wash-kitchen number and
// the backup of it. What the word means therefore depends on the kind of card.
constexpr TCardFieldDef VorlanCardFields[] = {
    WordField(12, SLoadCode, 0, 65535, 0),
    WordField(34, SBackupLoadCode, 0, 65535, 0).BackupOf(12),
};

// Same addresses as the wash-kitchen number of the value card, but with the full 16-bit range, so
// 0 needs no Also here.
constexpr TCardFieldDef AdminCardFields[] = {
    WordField(12, SWashKitchenNumber, 0, 65535, 0),
    WordField(34, SBackupWashKitchenNumber, 0, 65535, 0).BackupOf(12),
};

// There is no P-10; the word at 78 carries no field.
constexpr TCardFieldDef ParameterCardFields[] = {
    WordField(60, SP01, 1000, 19999, 1050), WordField(62, SP02, 1, 500, 60),
    WordField(64, SP03, 10, 1000, 90),      WordField(66, SP04, 1, 600, 180),
    WordField(68, SP05, 1, 500, 60),        WordField(70, SP06, 10, 1000, 120),
    WordField(72, SP07, 1, 600, 180),       WordField(74, SP08, 1000, 9000, 2000),
    WordField(76, SP09, 1000, 19999, 1001), WordField(80, SP11, 10, 3600, 300),
    WordField(82, SP12, 10, 3600, 300),     WordField(84, SP13, 0, 1000, 200),
    WordField(86, SP14, 0, 1000, 200),      WordField(88, SP15, 1, 10, 2),
    WordField(90, SP16, 1, 10, 2),          ParameterLanguageField(92, SP17, 1),
    WordField(94, SP18, 0, 1, 0),
};

// The cash-init card shared with the other families, with its own caption of
// the V-ZUG user word and its own wash-kitchen number.
constexpr TCardFieldDef CashInitUser4 = WordField(74, SUser4, 0x04AA, 0x04AA, 0x04AA).Also(0);
// The default 65535 lies outside 1000..19999 and is therefore listed as an extra value beside 0.
// The address must stay equal to that of the shared field, because VZugCashInitLayout finds the
// field to replace by it.
constexpr TCardFieldDef CashInitWashKitchenNumber =
    WashKitchenNumberField(82, SWashKitchenNumber, 65535).Also(0, 65535);

// The pointer's address comes from the class constant, which the service test card's table uses
// too, so both tables follow a change of it.
constexpr TCardFieldDef CollectorCardFields[] = {
    WordField(12, SCardSystem, 0, 65535, 0),
    CollectorDateField(122, SLastBlockDate),
    WordField(TVZugCollectorCard::PointerAddress, SLastBlockPointer, 0, 65535, 0),
};

// The collector fields plus a serial number in the word at 120, directly before the date at 122.
constexpr TCardFieldDef ServiceCard2Fields[] = {
    WordField(12, SCardSystem, 0, 65535, 0),
    WordField(120, SSerialNumber, 10000, 19999, 10000),
    CollectorDateField(122, SLastBlockDate),
    WordField(TVZugCollectorCard::PointerAddress, SLastBlockPointer, 0, 65535, 0),
};

// Unlike the wash-kitchen factory, this one takes the limits from the field. The list of extra
// values is always empty, so an Also on such a field would have no effect.
TCustomMemoryCardProperty *CreateMFByte(TCustomNordivCard *card, const TCardFieldDef &field) {
  return CreateCardProperty<TByteCardProperty>(card, field.Address, field.Caption, std::vector<uint8_t>{},
                                               true, false, RangeChecked<uint8_t>(field.Default),
                                               RangeChecked<uint8_t>(field.Min),
                                               RangeChecked<uint8_t>(field.Max));
}

// The family's Mifare property classes fix their own limits.
template <class P>
TCustomMemoryCardProperty *CreateFixed(TCustomNordivCard *card, const TCardFieldDef &field) {
  // Only these three arguments are passed, so P needs a constructor that does with them; default,
  // limits and extra values of the field are not read.
  return CreateCardProperty<P>(card, field.Address, field.Caption);
}

// The three zeros only fill the definition. CreateFixed ignores them, so they are not the limits
// of the property.
template <class P> constexpr TCardFieldDef FixedField(int address, const TResourceString &caption) {
  return CustomField(address, &CreateFixed<P>, caption, 0, 0, 0);
}

// Addresses are linear bytes, with sector/block/byte beside them: four blocks of 16 bytes to a
// sector, so 1/1/12 is (1 * 4 + 1) * 16 + 12 = 92. The balance opens block 2 of sector 1, and its
// backup opens the next sector.
constexpr TCardFieldDef MFValueCardFields[] = {
    WashKitchenNumberField(80 /* 1/1/0 */, SWashKitchenNumber, 0).Also(0),
    FixedField<TVZugMFDateProperty>(92 /* 1/1/12 */, SCreditDate),
    CustomField(94 /* 1/1/14 */, &CreateMFByte, STransaction, 0, 255, 0),
    CustomField(95 /* 1/1/15 */, &CreateMFByte, SLanguage, 1, 5, 1),
    FixedField<TVZugMFValueCardProperty>(96 /* 1/2/0 */, SBalance),
    FixedField<TVZugMFValueCardProperty>(128 /* 2/0/0 */, SBalanceBackup).BackupOf(96),
};

// The load code stands at 82, two bytes behind the place of the wash-kitchen number on the value
// and admin cards, so here the two do not share an address.
constexpr TCardFieldDef MFVorlanCardFields[] = {
    WordField(82 /* 1/1/2 */, SLoadCode, 0, 65535, 0).Also(0),
};

// Same address and limits as on the Mifare value card.
constexpr TCardFieldDef MFAdminCardFields[] = {
    WashKitchenNumberField(80 /* 1/1/0 */, SWashKitchenNumber, 0).Also(0),
};

// Sector 31 starts at 31 * 64 = 1984. That is beyond the 1024 bytes of a Mifare Classic 1K, so
// these fields need the larger chip.
constexpr TCardFieldDef MFHardwareTestCardFields[] = {
    FixedField<TVZugMFDeviceSerialNumber>(1984 /* 31/0/0 */, SSerialNumber),
    FixedField<TVZugMFDateTimeProperty>(1988 /* 31/0/4 */, SDate),
    WordField(1992 /* 31/0/8 */, SBlockCount, 0, 65535, 0),
};

// The card value words hold hundredths of a currency unit: 1250 stands for 12.50.
constexpr int CentsDecimals = 2;
constexpr int HeaderAreaLength = 128;
// Chips above this size have a reserve area behind the data area.
constexpr int ReserveAreaStart = 4224;

// The extent clipped to the memory, its length rounded up to 64 bytes first.
TAreaExtent Clipped(int64_t start, int64_t length, int memorySize) {
  // Rounding comes before clipping, so the end of the memory has the last word over the rounded
  // length.
  return ClippedExtent(start, RoundUp64(length), memorySize);
}

} // namespace

// --- properties

TVZugWashKitchenNumberCardProperty::TVZugWashKitchenNumberCardProperty(TCustomMemoryCard *card, int address,
                                                                       const TResourceString *caption,
                                                                       std::vector<uint16_t> extraValues,
                                                                       uint16_t defaultValue)
    : TWordCardProperty(card, address, caption, std::move(extraValues), true, false, defaultValue, 1000,
                        19999) {}

QString TVZugWashKitchenNumberCardProperty::GetHint() const {
  return SWashKitchenNumberHint.Load();
}

// The last three arguments are default, minimum and maximum: day 0, day 0 and day 65535, the
// highest count 16 bits can hold.
TVZugMFDateProperty::TVZugMFDateProperty(TCustomMemoryCard *card, int address, const TResourceString *caption)
    : TMFDateCardProperty(card, address, caption, {}, true, false, TDateTime(0), TDateTime(0),
                          TDateTime(65535)) {}

QString TVZugMFDateProperty::GetHint() const {
  return SDateHint.Load();
}

TVZugMFDateTimeProperty::TVZugMFDateTimeProperty(TCustomMemoryCard *card, int address,
                                                 const TResourceString *caption)
    : TMFDateTimeCardProperty(card, address, caption, {}, true, false, TDateTime(0), TDateTime(0),
                              TDateTime(65535)) {}

QString TVZugMFDateTimeProperty::GetHint() const {
  return SDateTimeHint.Load();
}

// 65000 cents are 650.00, well above the 190.00 that the word of the non-Mifare value card allows.
Currency TVZugMFValueCardProperty::GetMax() const {
  return Currency::FromCents(65000);
}
Currency TVZugMFValueCardProperty::GetMin() const {
  return Currency();
}
QString TVZugMFValueCardProperty::GetHint() const {
  return SBalanceHint.Load();
}

// 0xFFFFFFFF, all bits set, is accepted as an extra value although it lies far above the maximum
// of 19999. The default equals the minimum, 1000.
TVZugMFDeviceSerialNumber::TVZugMFDeviceSerialNumber(TCustomMemoryCard *card, int address,
                                                     const TResourceString *caption)
    : TCardinalCardProperty(card, address, caption, {0xFFFFFFFFu}, true, false, 1000u, 1000u, 19999u) {}

QString TVZugMFDeviceSerialNumber::GetHint() const {
  return SSerialNumberHint.Load();
}

// --- base

void TVZugCard::CreateProperties() {
  TCustomNordivCard::CreateProperties();
  // The header extension is the same as the Schulthess family's.
  m_Header.Create(this, TSchulthessCard::HeaderLayout());
  // KindLayout supplies the fields of the concrete card kind, so the kinds share this method and
  // differ only in their tables.
  m_Kind.Create(this, KindLayout());
}

// As in TVZugCard::CreateProperties, but without the header extension: a Mifare card of this
// family gets only the base's properties and those of its kind.
void TVZugMFCard::CreateProperties() {
  TCustomNordivMFCard::CreateProperties();
  m_Kind.Create(this, KindLayout());
}

// The catalogue has no article numbers or picture for these blanks: they keep
// the base's texts.
void TVZugMFCard::FillCardData(TNordivCardData &data, TSmartCardType chip) const {
  // The base fills the whole record first; the assignments below then replace single members.
  // Called later, it could overwrite them again.
  TCustomNordivMFCard::GetCardData(data);
  data.ChipType = Ord(chip);
  // Every chip type other than the 4K gets the 1K text.
  data.BlankName = (chip == TSmartCardType::SCT_CL_MIFARE_4K ? SBlank4K : SBlank1K).Load();
  data.Number = 0;
}

// The index serves as a block number. The base sets up the area first, then the blocks from
// FirstTestBlock to LastTestBlock, both included, are opened for the test; the others keep what
// the base gave them.
void TVZugMFHardwareTestCard::InitWorkSpace(int index, TSmartCardWorkSpace &area) {
  TVZugMFCard::InitWorkSpace(index, area);
  if (index >= FirstTestBlock && index <= LastTestBlock) {
    area.SetReadable(true);
    // A sector's trailer block holds its keys and access bits, and overwriting it with test data
    // could lock the sector. It therefore stays readable but not writable, and so does every test
    // block when the chip is no Mifare.
    area.SetWritable(IsMifare() && !MifareIsTrailerBlock(uint32_t(index)));
  }
}

// --- value card

Currency TVZugValueCard::GetCardValue() const {
  // Reads value 1 alone; the copies in the other card value fields are not compared.
  return Currency::FromScaled(CardValue1Property()->GetValue(), CentsDecimals);
}

Currency TVZugValueCard::CardValueMin() const {
  return Currency::FromScaled(CardValue1Property()->GetMin(), CentsDecimals);
}

Currency TVZugValueCard::CardValueMax() const {
  return Currency::FromScaled(CardValue1Property()->GetMax(), CentsDecimals);
}

// Stores a balance only if the word can hold it exactly. Every check comes before the single
// write, so a result of false leaves the card value unchanged.
bool TVZugValueCard::SetCardValue(Currency value) {
  // Must precede the casts to uint16_t below: with at most 19000 cents the number fits 16 bits,
  // while an unchecked amount could wrap round to a wrong but plausible balance.
  if (value < CardValueMin() || value > CardValueMax())
    return false;
  const int64_t cents = value.ToScaled(CentsDecimals);
  // Converting back reveals fractions of a cent. 12.50 gives 1250 and returns as 12.50; 12.345
  // cannot return from whole cents unchanged and is refused rather than rounded.
  if (Currency::FromScaled(cents, CentsDecimals) != value)
    return false;
  TWordCardProperty *balance = CardValue1Property();
  // The property has the final say on the raw word, beyond the range check above.
  if (!balance->IsAllowed(uint16_t(cents)))
    return false;
  // Sets the property at address 14 only; the copies are tied to it through BackupOf in
  // ValueCardFields.
  balance->SetValue(uint16_t(cents));
  return true;
}

// --- kinds

TCardLayoutDef TVZugValueCard::Layout() {
  return {ValueCardFields, {}};
}
TCardLayoutDef TVZugCollectorCard::Layout() {
  return {CollectorCardFields, {}};
}
TCardLayoutDef TVZugServiceCard2::Layout() {
  return {ServiceCard2Fields, {}};
}
TCardLayoutDef VZugMFValueLayout() {
  return {MFValueCardFields, {}};
}
TCardLayoutDef VZugMFVorlanLayout() {
  return {MFVorlanCardFields, {}};
}
TCardLayoutDef VZugMFAdminLayout() {
  return {MFAdminCardFields, {}};
}
TCardLayoutDef VZugMFHardwareTestLayout() {
  return {MFHardwareTestCardFields, {}};
}
TCardLayoutDef VZugVorlanLayout() {
  return {VorlanCardFields, {}};
}
TCardLayoutDef VZugParameterLayout() {
  return {ParameterCardFields, {}};
}
TCardLayoutDef VZugAdminLayout() {
  return {AdminCardFields, {}};
}
// Takes over the shared cash-init fields and exchanges two of them for this family's versions,
// leaving the others and the order as they are.
TCardLayoutDef VZugCashInitLayout() {
  // Built once, on the first call, and kept until the program ends, so a layout that refers to the
  // list stays valid after the return.
  static const std::vector<TCardFieldDef> fields = [] {
    std::vector<TCardFieldDef> list(CashInitCardLayout().Fields.begin(), CashInitCardLayout().Fields.end());
    for (TCardFieldDef &field : list) {
      // Matching goes by address, not by position, so the shared table may be reordered. If it had
      // no field at 74 or 82, nothing would be replaced and no error raised.
      if (field.Address == CashInitUser4.Address)
        field = CashInitUser4;
      else if (field.Address == CashInitWashKitchenNumber.Address)
        field = CashInitWashKitchenNumber;
    }
    return list;
  }();
  return {fields, {}};
}

QString TVZugValueCard::GetCardName() {
  return SValueCardName.Load();
}
QString TVZugVorlanCard::GetCardName() {
  return SVorlanCardName.Load();
}
QString TVZugParameterCard::GetCardName() {
  return SParameterCardName.Load();
}
QString TVZugAdminCard::GetCardName() {
  return SAdminCardName.Load();
}
QString TVZugCashInitCard::GetCardName() {
  return SCashInitCardName.Load();
}
QString TVZugCollectorCard::GetCardName() {
  return SCollectorCardName.Load();
}
QString TVZugServiceCard2::GetCardName() {
  return SServiceCard2Name.Load();
}
// Same text as the non-Mifare value card. The load, admin, counter and service cards share their
// names across the variants too; the family text given at registration tells them apart.
QString TVZugMFValueCard::GetCardName() {
  return SValueCardName.Load();
}
QString TVZugMFVorlanCard::GetCardName() {
  return SVorlanCardName.Load();
}
QString TVZugMFCounterCard::GetCardName() {
  return SCounterCardName.Load();
}
QString TVZugMFServiceCard::GetCardName() {
  return SServiceCardName.Load();
}
QString TVZugMFAdminCard::GetCardName() {
  return SAdminCardName.Load();
}
QString TVZugMFHardwareTestCard::GetCardName() {
  return SHardwareTestCardName.Load();
}
QString TVZugCounterCard::GetCardName() {
  return SCounterCardName.Load();
}
QString TVZugServiceCard::GetCardName() {
  return SServiceCardName.Load();
}

// --- collector and service test program card

int TVZugCollectorCard::GetWorkSpaceCount() const {
  // The reserve area, index 2 of AreaExtent, counts only above the limit: 4224 bytes give two
  // areas, 8192 give three.
  return MemorySize() > ReserveAreaStart ? 3 : 2;
}

// Area 0 is the header, area 1 the data, area 2 the reserve. The pointer is the index of the last
// data word, counted from the start of the memory. With pointer 100 the data ends at 2 * 100 + 2 =
// 202, which leaves 202 - 128 = 74 bytes behind the header; rounded up, area 1 covers 128 bytes
// from 128 on.
TVZugCollectorCard::TExtent TVZugCollectorCard::AreaExtent(int index, uint16_t pointer, int memorySize) {
  const int64_t dataEnd = 2 * int64_t(pointer) + 2; // the byte after the last data word
  // Kept for pointers below 63, whose data end lies inside the header and would give a negative
  // length: pointer 62 ends at 126.
  int64_t dataLength = 64;
  // Pointer 63 ends exactly at 128, the end of the header, and would give a length of 0; it gets
  // 256 bytes instead.
  if (pointer == 63)
    dataLength = 256;
  else if (dataEnd - HeaderAreaLength >= 0)
    dataLength = dataEnd - HeaderAreaLength;
  switch (index) {
  case 0:
    return Clipped(0, HeaderAreaLength, memorySize);
  case 1:
    return Clipped(HeaderAreaLength, dataLength, memorySize);
  case 2: {
    // The first multiple of 64 at or after the data end. Pointer 100 gives 202 and so 256, which
    // is also where area 1 ends.
    int64_t start = RoundUp64(dataEnd);
    if (dataEnd > 0x1FFFF || dataEnd > memorySize)
      start = RoundUp64(HeaderAreaLength + RoundUp64(dataLength));
    return Clipped(start, memorySize - start, memorySize);
  }
  default:
    return {0, 0};
  }
}

// Here the pointer counts units of 16 bytes behind the header, not words from the start of the
// memory. Pointer 10 gives 160 bytes, so area 1 takes 192 from 128 on, and area 2 starts at 288
// rounded up, 320, right behind it.
TVZugCollectorCard::TExtent TVZugServiceCard2::AreaExtent(int index, uint16_t pointer, int memorySize) {
  int64_t dataLength = 16 * int64_t(pointer);
  // Without a usable pointer one 64-byte unit is shown. The largest pointer taken as it stands is
  // 8192, since 16 * 8192 = 131072; 8193 falls back to 64.
  if (pointer == 0 || dataLength > 131072)
    dataLength = 64;
  switch (index) {
  case 1:
    return Clipped(HeaderAreaLength, dataLength, memorySize);
  case 2: {
    const int64_t start = RoundUp64(HeaderAreaLength + dataLength);
    return Clipped(start, memorySize - start, memorySize);
  }
  default:
    // Reached for the header and for unknown indexes. Neither result depends on the pointer there,
    // so its different unit does no harm.
    return TVZugCollectorCard::AreaExtent(index, pointer, memorySize);
  }
}

// --- registration

std::vector<TCardClassRegistration> RegisterVZugCards() {
  TraceUnitInitializationEnter(ComponentLogger(), QString::fromLatin1(Unit));
  std::vector<TCardClassRegistration> list;
  // C cannot be deduced from the arguments, which is why the calls below spell out operator() with
  // the class. A new card class needs a line here to get into the list.
  auto add = [&list]<class C>(const QString &family) {
    list.push_back(TCardClassRegistration::Of<C>(family));
  };
  // The family text is loaded once, at registration, whereas GetCardName loads its text on each
  // call.
  const QString vzug = SFamilyVZug.Load();
  add.operator()<TVZugCashInitCard>(vzug);
  add.operator()<TVZugValueCard>(vzug);
  add.operator()<TVZugCollectorCard>(vzug);
  add.operator()<TVZugServiceCard2>(vzug);
  add.operator()<TVZugVorlanCard>(vzug);
  add.operator()<TVZugParameterCard>(vzug);
  add.operator()<TVZugAdminCard>(vzug);
  add.operator()<TVZugCounterCard>(vzug);
  add.operator()<TVZugServiceCard>(vzug);
  const QString vzugMF = SFamilyVZugMF.Load();
  add.operator()<TVZugMFValueCard>(vzugMF);
  add.operator()<TVZugMFVorlanCard>(vzugMF);
  add.operator()<TVZugMFCounterCard>(vzugMF);
  add.operator()<TVZugMFServiceCard>(vzugMF);
  add.operator()<TVZugMFHardwareTestCard>(vzugMF);
  add.operator()<TVZugMFAdminCard>(vzugMF);
  TraceUnitInitializationExit(ComponentLogger(), QString::fromLatin1(Unit));
  return list;
}

// Only traces. The registration list went to the caller by value, so nothing is left here to free.
void FinalizeVZugCards() {
  TraceUnitFinalizationEnter(ComponentLogger(), QString::fromLatin1(Unit));
  TraceUnitFinalizationExit(ComponentLogger(), QString::fromLatin1(Unit));
}
