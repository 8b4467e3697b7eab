/*
 * Defines the layouts and special properties of the Energie cards, both chip cards and Mifare
 * cards. A chip card gets its base properties, then the shared header rows, then those of its
 * kind, mostly from tables run through TCardLayout; Mifare kinds create theirs directly. The value
 * card is the involved one: a flag in its operator number word switches it to big mode, which
 * moves the operator number, hides the currency and changes the unit and limit of the card value,
 * so these properties ask the card for its mode on each access. RegisterEnergyCards lists the
 * classes by family.
 */
#include "cards/families/EnergyCards.h"

#include "cards/model/SC_MifareDefs.h"
#include "library/core/QXLogging.h"
#include "library/core/QXRange.h"

#include <algorithm>

namespace {

constexpr const char *Unit = "EnergyCards";

QX_RESOURCESTRING(SUserBackup, Unit, "User (Backup)");
QX_RESOURCESTRING(SCardTypeBackup, Unit, "Kartentyp (Backup)");
QX_RESOURCESTRING(STestPlace1, Unit, "Testplatz 1");
QX_RESOURCESTRING(STestPlace2, Unit, "Testplatz 2");

QX_RESOURCESTRING(SAvailableTransactions, Unit, "Verfügbare Transaktionen");
QX_RESOURCESTRING(SLoadFactor, Unit, "Ladefaktor");
QX_RESOURCESTRING(SFailedTransactions, Unit, "Fehlerhafte Transaktionen");
QX_RESOURCESTRING(SRandomNumber, Unit, "Zufallszahl");
QX_RESOURCESTRING(SCustomerNumber, Unit, "Kundennummer");
QX_RESOURCESTRING(SCustomerNumberVKT, Unit, "Kundennummer VKT");
QX_RESOURCESTRING(SValidityYears, Unit, "Gültigkeit S/E JJ/JJ");
QX_RESOURCESTRING(SValidityStart, Unit, "Gültigkeit Start MMDD");
QX_RESOURCESTRING(SValidityEnd, Unit, "Gültigkeit Ende MMDD");
QX_RESOURCESTRING(SMachineNumber, Unit, "Automatennummer");
QX_RESOURCESTRING(SBackupMachineNumber, Unit, "Backup Automatennummer");
QX_RESOURCESTRING(SOperatorNumber, Unit, "Betreibernummer");
QX_RESOURCESTRING(SBackupOperatorNumber, Unit, "Backup Betreibernummer");
QX_RESOURCESTRING(SBigValueCard, Unit, "Grosse Wertkarte");
QX_RESOURCESTRING(SBackupBigValueCard, Unit, "Backup Grosse Wertkarte");
QX_RESOURCESTRING(SCardValue1, Unit, "Kartenwert 1");
QX_RESOURCESTRING(SCardValue2, Unit, "Kartenwert 2");
QX_RESOURCESTRING(SCardValue3, Unit, "Kartenwert 3");
QX_RESOURCESTRING(SDebitValue, Unit, "Abbuchwert");
QX_RESOURCESTRING(SCurrency, Unit, "Währung");
QX_RESOURCESTRING(SDeviceID, Unit, "ID (Geäteversion + KOSP-Version)");
QX_RESOURCESTRING(STransferData, Unit, "Transerdaten %3d");
QX_RESOURCESTRING(STransferDataHint, Unit, "Transferdaten-Kartenplätze.");
QX_RESOURCESTRING(SErrorsAndStatus, Unit, "Fehler und Statusmeldungen");
QX_RESOURCESTRING(SFirmwareVersion, Unit, "Firmware Version");
QX_RESOURCESTRING(STransferredValue, Unit, "Übertragener Kartenwert");
QX_RESOURCESTRING(STransferDate, Unit, "Datum der Datenübernahme");
QX_RESOURCESTRING(SValue1, Unit, "Wert 1");
QX_RESOURCESTRING(SValue2, Unit, "Wert 2");
QX_RESOURCESTRING(SValue3, Unit, "Wert 3");
QX_RESOURCESTRING(SAddress1, Unit, "Adresse 1");
QX_RESOURCESTRING(SAddress2, Unit, "Adresse 2");
QX_RESOURCESTRING(SAddress3, Unit, "Adresse 3");
QX_RESOURCESTRING(SCheckByte, Unit, "Checksumme");
QX_RESOURCESTRING(SReserved, Unit, "Reserviert %d");

QX_RESOURCESTRING(SCollectorFunction, Unit,
                  "Funktion der Karte 0 = Zutritte auslesen\u201A 1 = SUS und ZB einlesen");
QX_RESOURCESTRING(SCollectorSystem, Unit,
                  "Betriebsystem 1 = Zutritt, 2 = Zeiterfassung, 3 = Elektrische Energie");
QX_RESOURCESTRING(STerminal, Unit, "Terminal");
QX_RESOURCESTRING(SLastUpdate, Unit, "Datum vom letzten Update");
QX_RESOURCESTRING(SLastRecordPointer, Unit, "Zeiger zum letzten Datensatz");
QX_RESOURCESTRING(SCollectorData, Unit, "Collectordaten");

QX_RESOURCESTRING(SMaxLoadAmount, Unit, "Maximal erlaubter Ladebetrag");
QX_RESOURCESTRING(SClearMachineNumber, Unit, "Automaten-Nummer löschen 1 = Ja / 0 = Nein");
QX_RESOURCESTRING(SLoadProgramNumber, Unit, "Nummer für Freigabe Ladeprogramm");
QX_RESOURCESTRING(SLoadProgramTime, Unit, "Freigabezeit für Ladeprogramm");
QX_RESOURCESTRING(STransferCard, Unit, "Transferkarte 0 = ohne / 1 = mit");
QX_RESOURCESTRING(SBackupTransferCard, Unit, "Backup Transferkarte 0=ohne / 1=mit");
QX_RESOURCESTRING(SAcceptedCards, Unit, "Akzeptierte Karten 0 = G2/S2 / 1 = S2");

QX_RESOURCESTRING(SValueCardName, Unit, "Energie Wertkarte");
QX_RESOURCESTRING(SServiceCardName, Unit, "Energie Servicekarte");
QX_RESOURCESTRING(SServiceCardX1Name, Unit, "Energie Servicekarte X1");
QX_RESOURCESTRING(SServiceCardX2Name, Unit, "Energie Servicekarte X2");
QX_RESOURCESTRING(SCollectorCardName, Unit, "Energie Collector Card");
QX_RESOURCESTRING(SParameterCardName, Unit, "Energie Parameterkarte");
QX_RESOURCESTRING(SVorlanCardName, Unit, "Energie Ladekarte");
QX_RESOURCESTRING(SAdminCardName, Unit, "Energie Verwaltungskarte");
QX_RESOURCESTRING(SCounterCardName, Unit, "Energie Zählerstandskarte");
QX_RESOURCESTRING(SCodeCardName, Unit, "Energie Codekarte");

QX_RESOURCESTRING(
    SMFOperatorNumberHint, Unit,
    "Betreibernummer, verhindert die Verwedung von Karten an Systemen mit unterschiedlicher Nummer.");
QX_RESOURCESTRING(SMFBalance, Unit, "Kartenguthaben");
QX_RESOURCESTRING(SMFBalanceBackup, Unit, "Kartenguthaben Backup");
QX_RESOURCESTRING(SMFBalanceHint, Unit, "Kartenguthaben in Währungseinheiten.");
QX_RESOURCESTRING(SLoadCode, Unit, "Ladecode");
QX_RESOURCESTRING(SDate, Unit, "Datum");
QX_RESOURCESTRING(SDateHint, Unit,
                  "Datum und Uhrzeit der Kartenerstellung für die Übernahme in das Gerät beim Hardwaretest.");
QX_RESOURCESTRING(SBlockCount, Unit, "Anzahl Blöcke");
QX_RESOURCESTRING(SMFHardwareTestCardName, Unit, "Energie HWT-Karte");

QX_RESOURCESTRING(SFamilyEnergy, Unit, "Energie");
QX_RESOURCESTRING(SFamilyEnergyMF, Unit, "Energie MF");

constexpr TCardFieldDef HeaderFields[] = {
    CardUserCopyField(24, SUserBackup),
    CardTypeCopyField(30, SCardTypeBackup),
    WordField(36, STestPlace1, 0, 65535, 0),
    WordField(38, STestPlace2, 0, 65535, 0),
};

// --- value card

// Absolute words of the SLE header (TSLEOnlyWordCardProperty).
constexpr TCardFieldDef SLEOnlyFields[] = {
    WordField(16, SAvailableTransactions, 0, 99, 0),
    WordField(18, SLoadFactor, 20, 20, 20).Also(0),
    WordField(28, SFailedTransactions, 0, 3, 0),
    WordField(30, SRandomNumber, 1000, 9900, 0).Also(0),
};

constexpr TCardFieldDef ValidityFields[] = {
    WordField(6, SValidityYears, 0, 0, 0),
    WordField(8, SValidityStart, 0, 0, 0),
    WordField(10, SValidityEnd, 0, 0, 0),
    WordField(20, SMachineNumber, 0, 9999, 0),
    WordField(32, SBackupMachineNumber, 0, 9999, 0).BackupOf(20),
};

constexpr TCardFieldDef DebitFields[] = {
    WordField(26, SDebitValue, 0, 650, 0),
};

// Named because InitializeCard finds these fields by address; the service card places the same
// four fields here too.
constexpr int DeviceInfoAddress = 202;
constexpr int ErrorsAddress = 204;
constexpr int FirmwareAddress = 214;
constexpr int TransferredValueAddress = 216;

constexpr TCardFieldDef TerminalFields[] = {
    WordField(DeviceInfoAddress, SDeviceID, 0, 65000, 0),
    WordField(ErrorsAddress, SErrorsAndStatus, 0, 65000, 0),
    WordField(FirmwareAddress, SFirmwareVersion, 0, 65000, 0),
    WordField(TransferredValueAddress, STransferredValue, 0, 65000, 0),
};

constexpr uint16_t OperatorMin = 1000;
constexpr uint16_t OperatorMax = 9999;
const std::vector<uint16_t> OperatorExtras{0, 65535};

// The word at 202 after InitializeCard on a card in big mode.
constexpr uint16_t BigCardDeviceInfo = 257;

// --- other kinds

// Word number i of a service card lies at 2 i.
constexpr int FirstTransferWord = 26;
// Words 26 to 100 lie at addresses 52 to 200, which leaves words 101 and 102 for the fields at 202
// and 204.
constexpr int LastTransferWord = 100;
constexpr int FirstReservedWord = 103;
constexpr int LastReservedWord = 106;

std::vector<TCardFieldDef> ServiceCardFields() {
  std::vector<TCardFieldDef> fields;
  for (int i = FirstTransferWord; i <= LastTransferWord; ++i)
    fields.push_back(WordField(2 * i, STransferData, 0, 65535, 0));
  fields.push_back(WordField(DeviceInfoAddress, SDeviceID, 0, 65000, 0));
  fields.push_back(WordField(ErrorsAddress, SErrorsAndStatus, 0, 65000, 0));
  for (int i = FirstReservedWord; i <= LastReservedWord; ++i)
    fields.push_back(WordField(2 * i, SReserved, 0, 65535, 0));
  fields.push_back(WordField(FirmwareAddress, SFirmwareVersion, 0, 65000, 0));
  fields.push_back(WordField(TransferredValueAddress, STransferredValue, 0, 65000, 0));
  fields.push_back(ServiceDateField(220, STransferDate));
  return fields;
}

constexpr int FirstCollectorWord = 64;
constexpr int LastCollectorWord = 16358;

// clang-format off
constexpr TCardFieldDef CollectorHeadFields[] = {
    WordField(10, SCollectorFunction, 0, 1, 0),
    WordField(12, SCollectorSystem, 1, 3, 1),
    WordField(120, STerminal, 0, 65535, 65535),
    ServiceDateField(122, SLastUpdate),
    WordField(126, SLastRecordPointer, 63, 65535, 63),
};
// clang-format on

std::vector<TCardFieldDef> CollectorCardFields() {
  // Head rows come first and the data rows follow. None names a backup, so the second pass of
  // TCardLayout::Create does no address search over this long list.
  std::vector<TCardFieldDef> fields(std::begin(CollectorHeadFields), std::end(CollectorHeadFields));
  for (int i = FirstCollectorWord; i <= LastCollectorWord; ++i)
    fields.push_back(WordField(2 * i, SCollectorData, 0, 65535, 65535));
  return fields;
}

constexpr TCardFieldDef ParameterCardFields[] = {
    WordField(62, SOperatorNumber, 1000, 19999, 0),
    WordField(64, SMaxLoadAmount, 0, 65535, 0),
    WordField(66, SClearMachineNumber, 0, 1, 0),
    WordField(72, SLoadProgramNumber, 0, 65535, 0),
    WordField(74, SLoadProgramTime, 0, 65535, 0),
    WordField(78, STransferCard, 0, 1, 0),
    WordField(80, SBackupTransferCard, 0, 1, 0).BackupOf(78),
    WordField(82, SAcceptedCards, 0, 1, 0),
};

// The same addresses 12 and 34 as on the value card, but as plain words without a big mode and
// with 19999 instead of 9999 as the upper limit.
constexpr TCardFieldDef VorlanCardFields[] = {
    WordField(12, SOperatorNumber, 1000, 19999, 0),
    WordField(34, SBackupOperatorNumber, 1000, 19999, 0).BackupOf(12),
};

// Sector/block/byte places of the Mifare kinds.
const int MFOperatorAddress = int(MifareAddress(1, 1, 0));
const int MFLoadCodeAddress = int(MifareAddress(1, 1, 2));
const int MFBalanceAddress = int(MifareAddress(1, 2, 0));
const int MFBalanceBackupAddress = int(MifareAddress(2, 0, 0));
const int MFTestDateAddress = int(MifareAddress(31, 0, 4));
const int MFBlockCountAddress = int(MifareAddress(31, 0, 8));

// The address of a word relative to the SLE header of the card's chip.
int Relocated(const TCustomMemoryCard *card, int address) {
  // Needed where a property replaces its stored address by another: 28 becomes 60 behind the
  // 32-byte SLE header and stays 28 without one.
  return card->HasSLEHeader() ? address + TCustomMemoryCard::SLEHeaderSize : address;
}

} // namespace

// --- value-card properties

bool TSLEOnlyWordCardProperty::GetAvailable() const {
  return TWordCardProperty::GetAvailable() && MemoryCard()->HasProtectionMemory();
}

// The address is fixed at 2, so the number takes relative bytes 2 to 5, right before the validity
// years at 6. Subclasses choose the word order through HighWordFirst.
TCustomEnergyCustomerNumberCardProperty::TCustomEnergyCustomerNumberCardProperty(
    TCustomMemoryCard *card, const TResourceString *caption)
    : TCardinalCardProperty(card, 2, caption, {}, true, false, 0, 1, 2147483646) {}

// The two words are joined in the order HighWordFirst gives. With the high word first, the words 1
// and 34464 make 65536 + 34464 = 100000.
uint32_t TCustomEnergyCustomerNumberCardProperty::GetValue() const {
  const uint32_t first = ReadWordValue(EffectiveAddress());
  const uint32_t second = ReadWordValue(EffectiveAddress() + 2);
  return HighWordFirst() ? (first << 16 | second) : (second << 16 | first);
}

// Must split the number in the order GetValue joins it: 100000 is stored as 1, 34464 with the high
// word first and as 34464, 1 otherwise. The range check is evaluated before a word is written.
void TCustomEnergyCustomerNumberCardProperty::SetValue(uint32_t value) {
  StoreValue(IsAllowed(value), [&] {
    const auto high = uint16_t(value >> 16);
    const auto low = uint16_t(value & 0xFFFF);
    WriteWordValue(EffectiveAddress(), HighWordFirst() ? high : low);
    WriteWordValue(EffectiveAddress() + 2, HighWordFirst() ? low : high);
  });
}

// Shares words 12 and 34 with the operator number: the word holds either BigFlag or a real number,
// so the same limits apply.
TEnergyIsBigValueCardCardProperty::TEnergyIsBigValueCardCardProperty(TEnergyValueCard *card, bool backup)
    : TWordCardProperty(card, backup ? 34 : 12, backup ? &SBackupBigValueCard : &SBigValueCard,
                        OperatorExtras, true, false, 0, OperatorMin, OperatorMax),
      m_Card(card), m_Backup(backup) {}

// Without big mode, address 34 is the backup of the operator number, whose own GetAvailable makes
// the opposite test, so the two are not offered together.
bool TEnergyIsBigValueCardCardProperty::GetAvailable() const {
  return TWordCardProperty::GetAvailable() && (!m_Backup || m_Card->IsBigValueCard());
}

// Switches between the modes while keeping operator number and card value. The order matters: both
// are read in the old mode, checked against the new one and written back only after the flag word
// has changed, because their place and unit follow the mode.
void TEnergyIsBigValueCardCardProperty::SetBigValueCard(bool flag) {
  if (flag == IsBigValueCard())
    return;
  // Big mode needs the SLE header. The request is dropped without an error, so a caller must read
  // the flag back to know; switching off is not restricted.
  if (flag && !m_Card->HasSLEHeader())
    return;
  TEnergyVCOperatorNumberCardProperty *operatorNumber = m_Card->OperatorNumberProperty();
  TEnergyVCAssetCardProperty *asset = m_Card->CardValueProperty();
  const uint16_t number = operatorNumber->GetValue();
  const Currency value = asset->GetValue();
  // The value must survive the change of unit: a big value above 650.00 or a
  // fraction of a unit would otherwise be lost.
  const int decimals = TEnergyVCAssetCardProperty::DecimalsIn(flag);
  // Going through the new number of decimals and back shows a loss: 12.50 does not come back from
  // whole units, so the switch is refused while the card is still unchanged.
  if (value > TEnergyVCAssetCardProperty::MaxIn(flag) ||
      Currency::FromScaled(value.ToScaled(decimals), decimals) != value)
    throw ERangeError();
  // Zero means zero in both units, so the stored amount cannot be misread between the flag change
  // and the final write.
  asset->SetValue(Currency());
  // Leaving big mode puts the operator number back into the word that held the flag. The write
  // goes straight to the word, past IsAllowed and StoreValue.
  WriteWordValue(EffectiveAddress(), flag ? BigFlag : number);
  // When big mode is being switched on, this lands at address 28, over what the currency field
  // held there.
  operatorNumber->SetValue(number);
  asset->SetValue(value);
}

TEnergyVCOperatorNumberCardProperty::TEnergyVCOperatorNumberCardProperty(TEnergyValueCard *card, bool backup)
    : TWordCardProperty(card, backup ? 34 : 12, backup ? &SBackupOperatorNumber : &SOperatorNumber,
                        OperatorExtras, true, false, 0, OperatorMin, OperatorMax),
      m_Card(card), m_Backup(backup) {}

// In big mode address 12 is taken by the flag, so the number is read and written at 28. The backup
// would land there too, which is why GetAvailable hides it then.
int TEnergyVCOperatorNumberCardProperty::EffectiveAddress() const {
  return Relocated(MemoryCard(), m_Card->IsBigValueCard() ? 28 : Address());
}

bool TEnergyVCOperatorNumberCardProperty::GetAvailable() const {
  return TWordCardProperty::GetAvailable() && !(m_Backup && m_Card->IsBigValueCard());
}

// Storing BigFlag as an ordinary operator number would turn a normal card into a big-value card,
// since both use address 12. In big mode the number lives at 28, so the value needs no refusal
// there.
bool TEnergyVCOperatorNumberCardProperty::IsAllowed(uint16_t value) const {
  if (value == TEnergyIsBigValueCardCardProperty::BigFlag && !m_Backup && !m_Card->IsBigValueCard())
    return false;
  return TWordCardProperty::IsAllowed(value);
}

TEnergyVCAssetCardProperty::TEnergyVCAssetCardProperty(TEnergyValueCard *card, int address,
                                                       const TResourceString *caption)
    : TCurrencyCardProperty(card, address, caption, {}, true, false, DecimalsIn(false), Currency(),
                            Currency(), MaxIn(false)),
      m_Card(card) {}

// Asked anew on each call, so after SetBigValueCard the same object works in the new unit without
// being rebuilt.
int TEnergyVCAssetCardProperty::GetDecimals() const {
  return DecimalsIn(m_Card->IsBigValueCard());
}

Currency TEnergyVCAssetCardProperty::GetMax() const {
  return MaxIn(m_Card->IsBigValueCard());
}

TEnergyVCCurrencyCardProperty::TEnergyVCCurrencyCardProperty(TEnergyValueCard *card, int address,
                                                             const TResourceString *caption)
    : TWordCardProperty(card, address, caption, OperatorExtras, true, false, 0, OperatorMin, OperatorMax),
      m_Card(card) {}

// In big mode address 28 holds the operator number, which would otherwise show up as a currency.
bool TEnergyVCCurrencyCardProperty::GetAvailable() const {
  return TWordCardProperty::GetAvailable() && !m_Card->IsBigValueCard();
}

// An ERangeError from GetValue is answered with the default; other exceptions pass through to the
// caller.
int8_t TEnergyDeviceCardProperty::GetDevice() const {
  try {
    return int8_t(GetValue());
  } catch (const ERangeError &) {
    return int8_t(GetDefault());
  }
}

// Without the sign test, -1 would turn into 255 in the cast to an unsigned byte.
void TEnergyDeviceCardProperty::SetDevice(int8_t value) {
  if (value < 0)
    throw ERangeError();
  SetValue(uint8_t(value));
}

TEnergyVCTransferDataDateProperty::TEnergyVCTransferDataDateProperty(TCustomMemoryCard *card, int address,
                                                                     const TResourceString *caption)
    : TAbstractDateCardProperty(card, address, caption, {}, true, false, TDateTime(0), TDateTime(0),
                                TDateTime(65535)) {}

// The first word is the year, the second month times 100 plus day: 2024 and 1224 split into month
// 12 and day 24. An impossible date such as 1332 yields date 0, not an exception.
TDateTime TEnergyVCTransferDataDateProperty::GetValue() const {
  const int year = ReadWordValue(EffectiveAddress());
  const int monthDay = ReadWordValue(EffectiveAddress() + 2);
  TDateTime value;
  if (year == 0 || monthDay <= 101 || !TryEncodeDate(year, monthDay / 100, monthDay % 100, value))
    return TDateTime(0);
  return value;
}

void TEnergyVCTransferDataDateProperty::SetValue(TDateTime value) {
  // Zero or a negative value means no date: it skips IsAllowed and is stored as two zero words,
  // which GetValue turns back into 0.
  const bool none = value.Value <= 0;
  StoreValue(none || IsAllowed(value), [&] {
    int year = 0, month = 0, day = 0;
    if (!none)
      DecodeDate(value, year, month, day);
    WriteWordValue(EffectiveAddress(), RangeChecked<uint16_t>(year));
    // 5 March 2024 is stored as 2024 and 3 * 100 + 5 = 305; the time of day is dropped.
    WriteWordValue(EffectiveAddress() + 2, RangeChecked<uint16_t>(month * 100 + day));
  });
}

TEnergyVCTransferDataProperty::TEnergyVCTransferDataProperty(TCustomMemoryCard *card, int endAddress,
                                                             int recordNumber)
    : TCustomMemoryCardProperty(card, false, true, &STransferData, endAddress - 10),
      m_RecordNumber(recordNumber) {}

// The record's data lives in seven part properties made here on the same card. They must exist
// before IsValid, SetDefault or ComputedCheckByte is called, because those use m_Parts without a
// null test.
void TEnergyVCTransferDataProperty::Init() {
  TCustomMemoryCardProperty::Init();
  // The parts follow the record on the card, in the order the grid shows them.
  TCustomMemoryCard *card = MemoryCard();
  // Address() rather than EffectiveAddress(), because the parts are relative themselves and would
  // otherwise count the SLE header twice. For the record at 190, b is 200, which puts Address1 at
  // 193 and Value1 at 199.
  const int b = Address() + 10;
  auto word = [&](TPart part, int address, const TResourceString &caption) {
    m_Parts[size_t(part)] =
        CreateCardProperty<TWordCardProperty>(card, address, &caption, std::vector<uint16_t>{}, true, false,
                                              uint16_t(65535), uint16_t(0), uint16_t(65535));
  };
  auto byte = [&](TPart part, int address, const TResourceString &caption) {
    m_Parts[size_t(part)] = CreateCardProperty<TByteCardProperty>(
        card, address, &caption, std::vector<uint8_t>{}, true, false, uint8_t(255), uint8_t(0), uint8_t(255));
  };
  byte(Address1, b - 7, SAddress1);
  word(Value1, b - 1, SValue1);
  byte(Address2, b - 8, SAddress2);
  word(Value2, b - 3, SValue2);
  byte(Address3, b - 9, SAddress3);
  word(Value3, b - 5, SValue3);
  byte(CheckByte, b - 10, SCheckByte);
}

// XOR over both bytes of each value and the three addresses. With Value1 = 0x1234, the other
// values 0 and addresses 1, 2, 3, the values give 0x12 ^ 0x34 = 0x26 and the addresses cancel to
// 0, so the result is 0x26. The unchecked casts depend on Init making values as words and
// addresses as bytes.
uint8_t TEnergyVCTransferDataProperty::ComputedCheckByte() const {
  uint8_t check = 0;
  for (TPart part : {Value1, Value2, Value3}) {
    const uint16_t value = static_cast<const TWordCardProperty *>(Part(part))->GetValue();
    check ^= uint8_t(value >> 8) ^ uint8_t(value & 0xFF);
  }
  for (TPart part : {Address1, Address2, Address3})
    check ^= static_cast<const TByteCardProperty *>(Part(part))->GetValue();
  return check;
}

QString TEnergyVCTransferDataProperty::GetCaption() const {
  return TCustomMemoryCardProperty::GetCaption() + QLatin1Char(' ') + QString::number(m_RecordNumber);
}

bool TEnergyVCTransferDataProperty::IsValid() const {
  // Parts come first: the check byte is compared only once each part is valid on its own.
  if (!std::all_of(m_Parts.begin(), m_Parts.end(), [](const auto *part) { return part->IsValid(); }))
    return false;
  return static_cast<const TByteCardProperty *>(Part(CheckByte))->GetValue() == ComputedCheckByte();
}

// Defaults are 65535 for the values and 255 for the bytes. The two bytes of each value cancel out
// and 255 ^ 255 ^ 255 is 255, which equals the default check byte, so a reset record still passes
// the checksum test.
void TEnergyVCTransferDataProperty::SetDefault() {
  for (TCustomMemoryCardProperty *part : m_Parts)
    part->SetDefault();
}

QString TEnergyVCTransferDataProperty::GetHint() const {
  return STransferDataHint.Load();
}

// --- base

TCardLayoutDef TEnergyCard::HeaderLayout() {
  return {HeaderFields, {}};
}

// The base call comes first because the header rows attach copies to its card type and card user;
// the kind comes last so it can build on both.
void TEnergyCard::CreateProperties() {
  TCustomNordivCard::CreateProperties();
  m_Header.Create(this, HeaderLayout());
  CreateKindProperties();
}

// --- value card

void TEnergyValueCard::CreateKindProperties() {
  // These are absolute addresses, so they stay out of m_Kind: there, 30 would hide the relative
  // card type copy of the header, since kind fields are found first.
  for (const TCardFieldDef &field : SLEOnlyFields)
    CreateCardProperty<TSLEOnlyWordCardProperty>(this, field.Address, field.Caption,
                                                 FieldExtras<uint16_t>(field), uint16_t(field.Default),
                                                 uint16_t(field.Min), uint16_t(field.Max));
  m_CustomerNumber = CreateCardProperty<TEnergyCustomerNumberCardProperty>(this, &SCustomerNumber);
  m_CustomerNumberVKT = CreateCardProperty<TEnergyCustomerNumberVKTCardProperty>(this, &SCustomerNumberVKT);
  // First of three calls on m_Kind, each appending its table. The properties created directly in
  // between are not entered there, so FieldAt and LayoutFields do not report them.
  m_Kind.Create(this, {ValidityFields, {}});

  m_OperatorNumber = CreateCardProperty<TEnergyVCOperatorNumberCardProperty>(this, false);
  m_BackupOperatorNumber = CreateCardProperty<TEnergyVCOperatorNumberCardProperty>(this, true);
  m_OperatorNumber->AddBackup(m_BackupOperatorNumber);
  m_BigValueCard = CreateCardProperty<TEnergyIsBigValueCardCardProperty>(this, false);
  m_BackupBigValueCard = CreateCardProperty<TEnergyIsBigValueCardCardProperty>(this, true);
  m_BigValueCard->AddBackup(m_BackupBigValueCard);

  // Three copies of the card value, 4 bytes apart, form one backup group led by the one at 14.
  m_Asset = CreateCardProperty<TEnergyVCAssetCardProperty>(this, 14, &SCardValue1);
  m_Asset->AddBackup(CreateCardProperty<TEnergyVCAssetCardProperty>(this, 18, &SCardValue2));
  m_Asset->AddBackup(CreateCardProperty<TEnergyVCAssetCardProperty>(this, 22, &SCardValue3));
  m_Kind.Create(this, {DebitFields, {}});
  m_Currency = CreateCardProperty<TEnergyVCCurrencyCardProperty>(this, 28, &SCurrency);

  // The ID is given no address; it is built over the two byte properties at 41 and 40, which must
  // therefore be created first.
  auto *device = CreateCardProperty<TEnergyDeviceCardProperty>(this, 41, &SDeviceID);
  auto *protocol = CreateCardProperty<TEnergyProtocolVersionCardProperty>(this, 40, &SDeviceID);
  m_ID = QXCreate<TEnergyIDCardProperty>(device, protocol);

  // Records run downwards from address 200 in steps of 10. The number is 101 minus the word number
  // of the end: 200 gives 101 - 100 = 1, 190 gives 6 and 180 gives 11.
  for (int i = 0; i < TransferRecordCount; ++i) {
    const int end = 200 - 10 * i;
    m_Records[size_t(i)] = CreateCardProperty<TEnergyVCTransferDataProperty>(this, end, 101 - end / 2);
  }
  m_Kind.Create(this, {TerminalFields, {}});
  m_TransferDate = CreateCardProperty<TEnergyVCTransferDataDateProperty>(this, 218, &STransferDate);
}

TEnergyVCTransferDataProperty *TEnergyValueCard::TransferRecord(int index) const {
  // An index outside the records gives null, so callers have to test the result.
  return index >= 0 && index < TransferRecordCount ? m_Records[size_t(index)] : nullptr;
}

// Longer input is cut and shorter input is filled with 0xFF. Filling comes before reversing, so
// the filler ends up in front and the first input byte at the very end: 01 02 in an area of four
// bytes would become FF FF 02 01 before the swapped write.
void TEnergyValueCard::WriteReversedArea(const QByteArray &bytes) {
  QByteArray area = bytes.left(ReversedAreaLength);
  area.append(QByteArray(ReversedAreaLength - area.size(), char(0xFF)));
  std::reverse(area.begin(), area.end());
  WriteSwappedString(ReversedAreaStart, area, ReversedAreaLength);
}

// The lookups below are not tested for null, so CreateKindProperties must have run and
// TerminalFields must keep word rows at these four addresses.
void TEnergyValueCard::InitializeCard() {
  WriteReversedArea(QByteArray(ReversedAreaLength, char(0xFF)));
  m_TransferDate->SetValue(TDateTime(0));
  FieldAs<TWordCardProperty>(TransferredValueAddress)->SetValue(0);
  FieldAs<TWordCardProperty>(FirmwareAddress)->SetValue(0);
  FieldAs<TWordCardProperty>(ErrorsAddress)->SetValue(0);
  // Depends on the mode at the time of the call; a later SetBigValueCard does not adjust this
  // word.
  FieldAs<TWordCardProperty>(DeviceInfoAddress)->SetValue(IsBigValueCard() ? BigCardDeviceInfo : 0);
}

// --- service cards

TCardLayoutDef TEnergyServiceCard::Layout() {
  // Built on first use and kept for the whole run: the returned span would dangle if the vector
  // were local to the call.
  static const std::vector<TCardFieldDef> fields = ServiceCardFields();
  return {fields, {}};
}

// Index 50 leads to address 100. Words 101 and 102 give null although fields lie at 202 and 204,
// because they are neither transfer nor reserved words.
TWordCardProperty *TEnergyServiceCard::GetTransferWord(int index) const {
  const bool transfer = index >= FirstTransferWord && index <= LastTransferWord;
  const bool reserved = index >= FirstReservedWord && index <= LastReservedWord;
  return transfer || reserved ? FieldAs<TWordCardProperty>(2 * index) : nullptr;
}

void TEnergyServiceCardX1::CreateKindProperties() {
  TEnergyServiceCard::CreateKindProperties();
  auto *device = CreateCardProperty<TEnergyDeviceCardProperty>(this, 41, &SDeviceID);
  auto *protocol = CreateCardProperty<TEnergyProtocolVersionCardProperty>(this, 40, &SDeviceID);
  m_ID = QXCreate<TEnergyIDCardProperty>(device, protocol);
}

// --- other kinds

TCardLayoutDef EnergyCollectorLayout() {
  // Words 64 to 16358 make 16295 data rows, plus 5 head rows. The static builds them once for all
  // cards and keeps the returned span valid.
  static const std::vector<TCardFieldDef> fields = CollectorCardFields();
  return {fields, {}};
}
TCardLayoutDef EnergyParameterLayout() {
  return {ParameterCardFields, {}};
}
TCardLayoutDef EnergyVorlanLayout() {
  return {VorlanCardFields, {}};
}

QString TEnergyValueCard::GetCardName() {
  return SValueCardName.Load();
}
QString TEnergyServiceCard::GetCardName() {
  return SServiceCardName.Load();
}
QString TEnergyServiceCardX1::GetCardName() {
  return SServiceCardX1Name.Load();
}
QString TEnergyServiceCardX2::GetCardName() {
  return SServiceCardX2Name.Load();
}
QString TEnergyCollectorCard::GetCardName() {
  return SCollectorCardName.Load();
}
QString TEnergyParameterCard::GetCardName() {
  return SParameterCardName.Load();
}
QString TEnergyVorlanCard::GetCardName() {
  return SVorlanCardName.Load();
}
QString TEnergyAdminCard::GetCardName() {
  return SAdminCardName.Load();
}
QString TEnergyCounterCard::GetCardName() {
  return SCounterCardName.Load();
}
QString TEnergyCodeCard::GetCardName() {
  return SCodeCardName.Load();
}

// --- Mifare kinds

QString TEnergyOperatorNumberCardProperty::GetHint() const {
  return SMFOperatorNumberHint.Load();
}
QString TEnergyMFValueCardProperty::GetHint() const {
  return SMFBalanceHint.Load();
}
QString TEnergyMFDateTimeProperty::GetHint() const {
  return SDateHint.Load();
}

void TEnergyMFCard::CreateProperties() {
  TCustomNordivMFCard::CreateProperties();
  CreateKindProperties();
}

void TEnergyMFCard::GetCardData(TNordivCardData &data) const {
  TCustomNordivMFCard::GetCardData(data);
  // Set after the base call so that the chip of the kind replaces whatever the base filled in.
  data.ChipType = Ord(KindChip());
}

void TEnergyMFValueCard::CreateKindProperties() {
  CreateCardProperty<TEnergyOperatorNumberCardProperty>(this, MFOperatorAddress, &SOperatorNumber);
  auto *balance = CreateCardProperty<TEnergyMFValueCardProperty>(this, MFBalanceAddress, &SMFBalance);
  // Joined by hand, as no layout table with a backup address is involved. The copy lies in sector
  // 2, the balance itself in sector 1.
  balance->AddBackup(
      CreateCardProperty<TEnergyMFValueCardProperty>(this, MFBalanceBackupAddress, &SMFBalanceBackup));
}

void TEnergyMFVorlanCard::CreateKindProperties() {
  // The first false makes the address absolute, the second leaves the field writable.
  CreateCardProperty<TWordCardProperty>(this, MFLoadCodeAddress, &SLoadCode, std::vector<uint16_t>{0}, false,
                                        false, uint16_t(0), uint16_t(0), uint16_t(65535));
}

void TEnergyMFAdminCard::CreateKindProperties() {
  CreateCardProperty<TEnergyOperatorNumberCardProperty>(this, MFOperatorAddress, &SOperatorNumber);
}

void TEnergyMFCounterCard::CreateKindProperties() {}
void TEnergyMFServiceCard::CreateKindProperties() {}

void TEnergyMFHardwareTestCard::CreateKindProperties() {
  CreateCardProperty<TEnergyMFDateTimeProperty>(this, MFTestDateAddress, &SDate);
  CreateCardProperty<TWordCardProperty>(this, MFBlockCountAddress, &SBlockCount, std::vector<uint16_t>{},
                                        false, false, uint16_t(0), uint16_t(0), uint16_t(65535));
}

void TEnergyMFHardwareTestCard::InitWorkSpace(int index, TSmartCardWorkSpace &area) {
  TEnergyMFCard::InitWorkSpace(index, area);
  // Blocks outside the test range keep the access rights the base call gave them.
  if (index >= FirstTestBlock && index <= LastTestBlock) {
    area.SetReadable(true);
    // Sector trailers hold the Mifare keys and access bits; test data written there could lock the
    // sector, so they are left readable only.
    area.SetWritable(IsMifare() && !MifareIsTrailerBlock(uint32_t(index)));
  }
}

// Mifare kinds reuse the names of the chip card kinds, so the family is what tells the two apart;
// the hardware test card alone has its own name.
QString TEnergyMFValueCard::GetCardName() {
  return SValueCardName.Load();
}
QString TEnergyMFVorlanCard::GetCardName() {
  return SVorlanCardName.Load();
}
QString TEnergyMFCounterCard::GetCardName() {
  return SCounterCardName.Load();
}
QString TEnergyMFServiceCard::GetCardName() {
  return SServiceCardName.Load();
}
QString TEnergyMFHardwareTestCard::GetCardName() {
  return SMFHardwareTestCardName.Load();
}
QString TEnergyMFAdminCard::GetCardName() {
  return SAdminCardName.Load();
}

// --- registration

std::vector<TCardClassRegistration> RegisterEnergyCards() {
  TraceUnitInitializationEnter(ComponentLogger(), QString::fromLatin1(Unit));
  std::vector<TCardClassRegistration> list;
  // C does not appear among the function arguments and cannot be deduced, hence the explicit
  // operator() calls below.
  auto add = [&list]<class C>(const QString &family) {
    list.push_back(TCardClassRegistration::Of<C>(family));
  };
  const QString energy = SFamilyEnergy.Load();
  add.operator()<TEnergyValueCard>(energy);
  add.operator()<TEnergyServiceCard>(energy);
  add.operator()<TEnergyServiceCardX1>(energy);
  add.operator()<TEnergyServiceCardX2>(energy);
  add.operator()<TEnergyCollectorCard>(energy);
  add.operator()<TEnergyParameterCard>(energy);
  add.operator()<TEnergyVorlanCard>(energy);
  add.operator()<TEnergyAdminCard>(energy);
  add.operator()<TEnergyCounterCard>(energy);
  add.operator()<TEnergyCodeCard>(energy);
  const QString energyMF = SFamilyEnergyMF.Load();
  add.operator()<TEnergyMFValueCard>(energyMF);
  add.operator()<TEnergyMFVorlanCard>(energyMF);
  add.operator()<TEnergyMFCounterCard>(energyMF);
  add.operator()<TEnergyMFServiceCard>(energyMF);
  add.operator()<TEnergyMFHardwareTestCard>(energyMF);
  add.operator()<TEnergyMFAdminCard>(energyMF);
  TraceUnitInitializationExit(ComponentLogger(), QString::fromLatin1(Unit));
  return list;
}

void FinalizeEnergyCards() {
  // Only traces; the registration list was returned to the caller of RegisterEnergyCards, so there
  // is nothing to release here.
  TraceUnitFinalizationEnter(ComponentLogger(), QString::fromLatin1(Unit));
  TraceUnitFinalizationExit(ComponentLogger(), QString::fromLatin1(Unit));
}
