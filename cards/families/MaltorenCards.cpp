#include "cards/families/MaltorenCards.h"

#include "cards/families/SchulthessCards.h"
#include "cards/model/SC_MifareDefs.h"
#include "library/core/QXDialogService.h"
#include "library/core/QXFormat.h"
#include "library/core/QXLogging.h"
#include "library/core/QXRange.h"

#include <QDate>

#include <algorithm>

namespace {

constexpr const char *Unit = "MaltorenCards";

QX_RESOURCESTRING(SWashKitchenHint, Unit,
                  "Waschküchennummer, verhindert die Verwedung von Karten an Systemen mit unterschiedlicher Nummer.");
QX_RESOURCESTRING(SGeneralKey, Unit, "Generalschlüssel");
QX_RESOURCESTRING(SRangeValues, Unit, "%0:s..%1:s");
QX_RESOURCESTRING(SValueInFront, Unit, "%1:u, %0:s");
QX_RESOURCESTRING(SValueBehind, Unit, "%0:s, %1:u");
QX_RESOURCESTRING(SSerialHint, Unit, "Seriennummer, eindeutige Nummer zur Identifizierung des Gerätes.");
QX_RESOURCESTRING(SSerialValues, Unit, "YWWy xxxx");
QX_RESOURCESTRING(SMFSerialHint, Unit,
                  "Seriennummer, eindeutige Nummer zur Identifizierung des Gerätes (Gerätetyp, Jahr- / "
                  "Kalenderwoche und fortlaufende Nummer pro Woche).");
QX_RESOURCESTRING(SMFSerialValues, Unit, "30x YYKW zzz");
QX_RESOURCESTRING(SMFDateTimeHint, Unit,
                  "Datum und Uhrzeit der Kartenerstellung für die Übernahme in das Gerät beim Hardwaretest.");
QX_RESOURCESTRING(SFormulaMessage, Unit, "Der Wert der Formel \"%s * %s / %s\" muss kleiner als 1000 sein!");

QX_RESOURCESTRING(SCardTypeBackup, Unit, "Kartentyp (Backup)");
QX_RESOURCESTRING(SUserBackup, Unit, "User (Backup)");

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
QX_RESOURCESTRING(STestPlace1, Unit, "Testplatz 1");
QX_RESOURCESTRING(STestPlace2, Unit, "Testplatz 2");
QX_RESOURCESTRING(STestPlace3, Unit, "Testplatz 3 (FW-Version)");
QX_RESOURCESTRING(SLoadCode, Unit, "Ladecode");

QX_RESOURCESTRING(SDeviceID, Unit, "Geräte ID");
QX_RESOURCESTRING(SDeviceSerial, Unit, "Geräte Seriennummer");
QX_RESOURCESTRING(SP001, Unit, "P-001 Waschküchennummer");
QX_RESOURCESTRING(SP003, Unit, "P-003 Ladekartencode");
QX_RESOURCESTRING(SP002, Unit, "P-002 Ladebetrag [Rp.]");
QX_RESOURCESTRING(SP004, Unit, "P-004 Stromfreigabe für Türöffnung");
QX_RESOURCESTRING(SP005, Unit, "P-005 Service Freigabezeit [s]");
QX_RESOURCESTRING(SP006, Unit, "P-006 Signalton");
QX_RESOURCESTRING(SP099, Unit, "P-099 Kompatibilität");
QX_RESOURCESTRING(SP100, Unit, "P-100 Programmdauer Last 1 [m]");
QX_RESOURCESTRING(SP101, Unit, "P-101 Programmbetrag Last 1 [Rp.]");
QX_RESOURCESTRING(SP102, Unit, "P-102 Max. Programmdauer Last 1 [m]");
QX_RESOURCESTRING(SP103, Unit, "P-103 Max. Startaufschub Last 1 [m]");
QX_RESOURCESTRING(SP104, Unit, "P-104 Stromansprechverzögerung Last 1 [s]");
QX_RESOURCESTRING(SP105, Unit, "P-105 Stromschwelle Last 1 [mA]");
QX_RESOURCESTRING(SP106, Unit, "P-106 Abschaltverzögerung Last 1 [s]");
QX_RESOURCESTRING(SP200, Unit, "P-200 Programmdauer Last 2 [m]");
QX_RESOURCESTRING(SP201, Unit, "P-201 Programmbetrag Last 2 [Rp.]");
QX_RESOURCESTRING(SP202, Unit, "P-202 Max. Programmdauer Last 2 [m]");
QX_RESOURCESTRING(SP203, Unit, "P-203 Max. Startaufschub Last 2 [m]");
QX_RESOURCESTRING(SP204, Unit, "P-204 Stromansprechverzögerung Last 2 [s]");
QX_RESOURCESTRING(SP205, Unit, "P-205 Stromschwelle Last 2 [mA]");
QX_RESOURCESTRING(SP206, Unit, "P-206 Abschaltverzögerung Last 2 [s]");

QX_RESOURCESTRING(SServiceSerial, Unit, "Seriennummer MW");
QX_RESOURCESTRING(SLastBlockDate, Unit, "Datum vom letzten Block");
QX_RESOURCESTRING(SLastBlockPointer, Unit, "Zeiger zum letzten Servicedatenblock");
QX_RESOURCESTRING(SAreaHeader, Unit, "Karten-Header");
QX_RESOURCESTRING(SAreaData, Unit, "Daten");
QX_RESOURCESTRING(SAreaReserve, Unit, "Reserve");

QX_RESOURCESTRING(SCreditDate, Unit, "Kreditdatum");
QX_RESOURCESTRING(STransaction, Unit, "Transaktion");
QX_RESOURCESTRING(SLanguage, Unit, "Sprache");
QX_RESOURCESTRING(SCardBalance, Unit, "Kartenguthaben");
QX_RESOURCESTRING(SCardBalanceBackup, Unit, "Kartenguthaben Backup");
QX_RESOURCESTRING(SSerialNumber, Unit, "Seriennummer");
QX_RESOURCESTRING(SDate, Unit, "Datum");
QX_RESOURCESTRING(SBlockCount, Unit, "Anzahl Blöcke");

QX_RESOURCESTRING(SValueCardName, Unit, "Maltoren Wertkarte");
QX_RESOURCESTRING(SVorlanCardName, Unit, "Maltoren Ladekarte");
QX_RESOURCESTRING(SParameterCardName, Unit, "Maltoren Parameterkarte");
QX_RESOURCESTRING(SAdminCardName, Unit, "Maltoren Verwaltungskarte");
QX_RESOURCESTRING(SServiceCard2Name, Unit, "Maltoren Service Testprogramm");
QX_RESOURCESTRING(SCashInitCardName, Unit, "Maltoren Cash-Init Card");
QX_RESOURCESTRING(SCounterCardName, Unit, "Maltoren Zählerstandskarte");
QX_RESOURCESTRING(SServiceCardName, Unit, "Maltoren Servicekarte");
QX_RESOURCESTRING(SHardwareTestCardName, Unit, "Maltoren Hardwaretestkarte");
QX_RESOURCESTRING(SGlobalAdminCardName, Unit, "Maltoren Generalschlüsselkarte");

// The descriptions of the Mifare blanks.
QX_RESOURCESTRING(SBlankValueCard, Unit, "Maltoren Wertkarte Mifare 1K");
QX_RESOURCESTRING(SBlankValueCardID, Unit, "Maltoren Wertkarte Mifare 1K mit ID");
QX_RESOURCESTRING(SBlankValueCardCustom11, Unit, "Maltoren Wertkarte Mifare 4K Custom 11");
QX_RESOURCESTRING(SBlankValueCardCustom12, Unit, "Maltoren Wertkarte Mifare 1K Custom 12");
QX_RESOURCESTRING(SBlankVorlanCard, Unit, "Maltoren Ladekarte Mifare 1K");
QX_RESOURCESTRING(SBlankCounterCard, Unit, "Maltoren Zählerstandskarte Mifare 1K");
QX_RESOURCESTRING(SBlankServiceCard, Unit, "Maltoren Servicekarte Mifare 1K");
QX_RESOURCESTRING(SBlankHardwareTestCard, Unit, "Maltoren Hardwaretestkarte Mifare 4K");
QX_RESOURCESTRING(SBlankAdminCard, Unit, "Maltoren Verwaltungskarte Mifare 1K");
QX_RESOURCESTRING(SBlankGlobalAdminCard, Unit, "Maltoren Generalschlüsselkarte Mifare 1K");

QX_RESOURCESTRING(SFamilyMaltoren, Unit, "Maltoren");
QX_RESOURCESTRING(SFamilyMaltorenMF, Unit, "Maltoren MF");

constexpr bool RelativeAddress = true;
constexpr bool Writable = false; // the readOnly argument
constexpr uint16_t Unset = 0xFFFF;
constexpr uint16_t GeneralKey = TMaltorenWashKitchenNumberCardProperty::GeneralKey;

std::vector<uint16_t> WordExtras(const TCardFieldDef &field) {
  std::vector<uint16_t> extras;
  for (int i = 0; i < field.ExtraCount; ++i)
    extras.push_back(RangeChecked<uint16_t>(field.Extra[size_t(i)]));
  return extras;
}

// --- field factories

TCustomMemoryCardProperty *NewWashKitchenNumber(TCustomNordivCard *card, const TCardFieldDef &field) {
  return CreateCardProperty<TMaltorenWashKitchenNumberCardProperty>(card, field.Address, field.Caption,
                                                                    WordExtras(field),
                                                                    RangeChecked<uint16_t>(field.Default));
}

TCustomMemoryCardProperty *NewByte(TCustomNordivCard *card, const TCardFieldDef &field) {
  return CreateCardProperty<TByteCardProperty>(card, field.Address, field.Caption, std::vector<uint8_t>{}, RelativeAddress,
                                               Writable, RangeChecked<uint8_t>(field.Default),
                                               RangeChecked<uint8_t>(field.Min), RangeChecked<uint8_t>(field.Max));
}

TCustomMemoryCardProperty *NewDeviceSerial(TCustomNordivCard *card, const TCardFieldDef &field) {
  return CreateCardProperty<TMaltorenDeviceSerialNumber>(card, field.Address, field.Caption);
}

TCustomMemoryCardProperty *NewMFDeviceSerial(TCustomNordivCard *card, const TCardFieldDef &field) {
  return CreateCardProperty<TMaltorenMFDeviceSerialNumber>(card, field.Address, field.Caption);
}

TCustomMemoryCardProperty *NewMFDate(TCustomNordivCard *card, const TCardFieldDef &field) {
  return CreateCardProperty<TMaltorenMFDateProperty>(card, field.Address, field.Caption);
}

TCustomMemoryCardProperty *NewMFDateTime(TCustomNordivCard *card, const TCardFieldDef &field) {
  return CreateCardProperty<TMaltorenMFDateTimeProperty>(card, field.Address, field.Caption);
}

TCustomMemoryCardProperty *NewMFValue(TCustomNordivCard *card, const TCardFieldDef &field) {
  return CreateCardProperty<TMaltorenMFValueCardProperty>(card, field.Address, field.Caption);
}

// A wash-kitchen number with its default; its range is the class's.
constexpr TCardFieldDef WashKitchenField(int address, const TResourceString &caption, int64_t defaultValue) {
  return CustomField(address, &NewWashKitchenNumber, caption, 1000, 19999, defaultValue);
}

// A P-parameter: a word whose 65535 means "not set".
constexpr TCardFieldDef ParameterField(int address, const TResourceString &caption, int64_t min, int64_t max,
                                       int64_t defaultValue = Unset) {
  return WordField(address, caption, min, max, defaultValue).Also(Unset);
}

// --- layouts

constexpr TCardFieldDef HeaderFields[] = {
    CardTypeCopyField(30, SCardTypeBackup),
    CardUserCopyField(38, SUserBackup),
};

constexpr TCardFieldDef ValueCardFields[] = {
    WordField(10, SLoadCount, 0, 65535, 0),
    WashKitchenField(12, SWashKitchenNumber, 0).Also(0),
    CentsField(14, SCardValue1, 0, 65000, 0),
    CentsField(18, SCardValue2, 0, 65000, 0).BackupOf(14),
    CentsField(22, SCardValue3, 0, 65000, 0).BackupOf(14),
    WordField(26, SDebitValue, 0, 65535, 0),
    WordField(32, SBackupLoadCount, 0, 65535, 0).BackupOf(10),
    WashKitchenField(34, SBackupWashKitchenNumber, 0).Also(0).BackupOf(12),
    CentsField(36, SBackupCardValue1, 0, 65000, 0).BackupOf(14),
    CentsField(40, SBackupCardValue2, 0, 65000, 0).BackupOf(14),
    CentsField(42, SBackupCardValue3, 0, 65000, 0).BackupOf(14),
    WordField(44, SBackupDebitValue, 0, 65535, 0).BackupOf(26),
    WordField(50, STestPlace1, 0, 65535, 0),
    WordField(52, STestPlace2, 0, 65535, 0),
    WordField(54, STestPlace3, 0, 65535, 0),
};

constexpr TCardFieldDef VorlanCardFields[] = {
    WashKitchenField(12, SLoadCode, 0).Also(0, Unset),
    WashKitchenField(34, SLoadCode, 0).Also(0, Unset).BackupOf(12),
};

constexpr TCardFieldDef AdminCardFields[] = {
    WashKitchenField(12, SWashKitchenNumber, 0).Also(0),
    WashKitchenField(34, SBackupWashKitchenNumber, 0).Also(0).BackupOf(12),
};

// In creation order, which is the order of validation.
constexpr TCardFieldDef ParameterCardFields[] = {
    WashKitchenField(12, SWashKitchenNumber, Unset).Also(0, GeneralKey, Unset),
    // Also 65535, which the number it backs up may carry, so that its default is a value it takes.
    WashKitchenField(34, SBackupWashKitchenNumber, Unset).Also(0, GeneralKey, Unset).BackupOf(12),
    WordField(64, SDeviceID, 281, 281, 281),
    CustomField(66, &NewDeviceSerial, SDeviceSerial),
    ParameterField(82, SP001, 0, 0),
    WashKitchenField(84, SP003, Unset).Also(Unset),
    ParameterField(86, SP002, 0, 9000),
    ParameterField(88, SP004, 0, 120),
    ParameterField(90, SP005, 0, 180),
    ParameterField(92, SP006, 0, 1),
    ParameterField(118, SP099, 1, 2, 2),
    ParameterField(120, SP100, 1, 500),
    ParameterField(122, SP101, 10, 1000),
    ParameterField(124, SP102, 1, 600),
    ParameterField(126, SP103, 1, 2880),
    ParameterField(128, SP104, 1, 10),
    ParameterField(130, SP105, 0, 1000),
    ParameterField(132, SP106, 10, 3600),
    ParameterField(160, SP200, 1, 500),
    ParameterField(162, SP201, 10, 1000),
    ParameterField(164, SP202, 1, 600),
    ParameterField(166, SP203, 1, 2880),
    ParameterField(168, SP204, 1, 10),
    ParameterField(170, SP205, 0, 1000),
    ParameterField(172, SP206, 10, 3600),
};

TMemoryCardPropertyRelation *CreateAmountDurationRelation() {
  return QXCreate<TMaltorenAmountDurationCPR>().release();
}

// Duration, amount and maximum duration of load 1 and of load 2.
const TCardRelationDef ParameterCardRelations[] = {
    {&CreateAmountDurationRelation, {120, 122, 124}, 3},
    {&CreateAmountDurationRelation, {160, 162, 164}, 3},
};

constexpr TCardFieldDef ServiceCard2Fields[] = {
    CustomField(118, &NewDeviceSerial, SServiceSerial),
    CollectorDateField(122, SLastBlockDate),
    WordField(TMaltorenServiceCard2::PointerAddress, SLastBlockPointer, 0, 65535, 0),
};

constexpr TCardFieldDef MFValueCardFields[] = {
    WashKitchenField(80, SWashKitchenNumber, 0).Also(0),
    CustomField(92, &NewMFDate, SCreditDate),
    CustomField(94, &NewByte, STransaction, 0, 255, 0),
    CustomField(95, &NewByte, SLanguage, 0, 5, 0),
    CustomField(96, &NewMFValue, SCardBalance),
    CustomField(128, &NewMFValue, SCardBalanceBackup).BackupOf(96),
};

constexpr TCardFieldDef MFVorlanCardFields[] = {
    WordField(82, SLoadCode, 0, 65535, 0).Also(0),
};

constexpr TCardFieldDef MFAdminCardFields[] = {
    WashKitchenField(80, SWashKitchenNumber, 0).Also(0),
};

constexpr TCardFieldDef MFHardwareTestCardFields[] = {
    CustomField(1984, &NewMFDeviceSerial, SSerialNumber),
    CustomField(1988, &NewMFDateTime, SDate),
    WordField(1992, SBlockCount, 0, 65535, 0),
};

// The Schulthess cash-init layout with a wash-kitchen number at 82.
std::vector<TCardFieldDef> CashInitCardFields() {
  const std::span<const TCardFieldDef> shared = CashInitCardLayout().Fields;
  std::vector<TCardFieldDef> fields(shared.begin(), shared.end());
  for (TCardFieldDef &field : fields)
    if (field.Address == 82)
      field = WashKitchenField(82, SWashKitchenNumber, Unset).Also(0, Unset);
  return fields;
}

int RoundUp64(int64_t value) { return int((value + 63) / 64 * 64); }

// Appends the classes under a family name.
template <class... C>
void AddRegistrations(std::vector<TCardClassRegistration> &list, const QString &family) {
  (list.push_back({family, &TSmartCardClass::Of<C>(), &TNordivCardClass::Of<C>()}), ...);
}

} // namespace

// --- wash-kitchen number

TMaltorenWashKitchenNumberCardProperty::TMaltorenWashKitchenNumberCardProperty(TCustomMemoryCard *card, int address,
                                                                               const TResourceString *caption,
                                                                               std::vector<uint16_t> extraValues,
                                                                               uint16_t defaultValue)
    : TWordCardProperty(card, address, caption, std::move(extraValues), RelativeAddress, Writable, defaultValue, 1000,
                        19999) {}

bool TMaltorenWashKitchenNumberCardProperty::GeneralKeyEnabled() const { return MemoryCard()->EditEnabled(); }

void TMaltorenWashKitchenNumberCardProperty::SetValue(uint16_t value) {
  if (value == GeneralKey && !GeneralKeyEnabled())
    return;
  TWordCardProperty::SetValue(value);
}

QString TMaltorenWashKitchenNumberCardProperty::GetCellText() const {
  return GetValue() == GeneralKey ? SGeneralKey.Load() : TWordCardProperty::GetCellText();
}

QString TMaltorenWashKitchenNumberCardProperty::GetHint() const { return SWashKitchenHint.Load(); }

QString TMaltorenWashKitchenNumberCardProperty::GetValuesText() const {
  QString text = Format(SRangeValues.Load(), {QString::number(GetMin()), QString::number(GetMax())});
  for (uint16_t extra : ExtraValues()) {
    if (extra == GeneralKey && !GeneralKeyEnabled())
      continue;
    if (extra < GetMin())
      text = Format(SValueInFront.Load(), {text, extra});
    else if (extra > GetMax())
      text = Format(SValueBehind.Load(), {text, extra});
  }
  return text;
}

// --- serial numbers

TMaltorenDeviceSerialNumber::TMaltorenDeviceSerialNumber(TCustomMemoryCard *card, int address,
                                                         const TResourceString *caption)
    : TCardinalCardProperty(card, address, caption, {}, RelativeAddress, Writable, 0, 0, 0xFFFFFFFF) {}

bool TMaltorenDeviceSerialNumber::IsAllowed(uint32_t value) const {
  const uint32_t week = value / 100000 % 100;
  const uint32_t digit = value / 1000 % 10;
  return week >= 1 && week <= 53 && (digit == 1 || digit == 2);
}

QString TMaltorenDeviceSerialNumber::GetHint() const { return SSerialHint.Load(); }
QString TMaltorenDeviceSerialNumber::GetValuesText() const { return SSerialValues.Load(); }

TMaltorenMFDeviceSerialNumber::TMaltorenMFDeviceSerialNumber(TCustomMemoryCard *card, int address,
                                                             const TResourceString *caption)
    : TCardinalCardProperty(card, address, caption, {Empty}, RelativeAddress, Writable, 0, 0, 0xFFFFFFFF) {}

bool TMaltorenMFDeviceSerialNumber::IsAllowed(uint32_t value) const {
  if (value == Empty)
    return true;
  const uint32_t yearWeek = value / 1000 % 10000;
  const int year = int(yearWeek / 100);
  const int week = int(yearWeek % 100);
  if (year < 1 || year > 99 || week < 1 || week > 53)
    return false;
  // 28 December always lies in the year's last ISO week.
  if (week > QDate(2000 + year, 12, 28).weekNumber())
    return false;
  const uint32_t deviceType = value / 10000000;
  return deviceType == 301 || deviceType == 302;
}

QString TMaltorenMFDeviceSerialNumber::GetCellText() const {
  QString text = QString::number(GetValue());
  if (text.size() > 7)
    text.insert(7, QLatin1Char(' '));
  if (text.size() > 3)
    text.insert(3, QLatin1Char(' '));
  return text;
}

QString TMaltorenMFDeviceSerialNumber::GetHint() const { return SMFSerialHint.Load(); }
QString TMaltorenMFDeviceSerialNumber::GetValuesText() const { return SMFSerialValues.Load(); }

// --- Mifare dates

TMaltorenMFDateTimeProperty::TMaltorenMFDateTimeProperty(TCustomMemoryCard *card, int address,
                                                         const TResourceString *caption)
    : TMFDateTimeCardProperty(card, address, caption, {}, RelativeAddress, Writable, TDateTime(0), TDateTime(0),
                              TDateTime(65535)) {}

QString TMaltorenMFDateTimeProperty::GetHint() const { return SMFDateTimeHint.Load(); }

TMaltorenMFDateProperty::TMaltorenMFDateProperty(TCustomMemoryCard *card, int address, const TResourceString *caption)
    : TMFDateCardProperty(card, address, caption, {}, RelativeAddress, Writable, TDateTime(0), TDateTime(0),
                          TDateTime(65535)) {}

// --- relation

bool TMaltorenAmountDurationCPR::IsValid(uint16_t duration, uint16_t amount, uint16_t maximum) {
  if (duration == 0)
    return false;
  // Below 1000, as the operator is told; 65535 when all three are unset.
  const uint32_t quotient = uint32_t(amount) * maximum / duration;
  return (quotient <= 999 || quotient == Unset) && maximum >= duration;
}

bool TMaltorenAmountDurationCPR::IsValid() const {
  const auto *duration = dynamic_cast<const TWordCardProperty *>(Members(0));
  const auto *amount = dynamic_cast<const TWordCardProperty *>(Members(1));
  const auto *maximum = dynamic_cast<const TWordCardProperty *>(Members(2));
  if (!duration || !amount || !maximum)
    return true;
  return IsValid(duration->GetValue(), amount->GetValue(), maximum->GetValue());
}

// --- memory kinds

TCardLayoutDef TMaltorenCard::HeaderLayout() { return {HeaderFields, {}}; }

void TMaltorenCard::CreateProperties() {
  TCustomNordivCard::CreateProperties();
  m_Layout.Create(this, HeaderLayout());
  m_Layout.Create(this, KindLayout());
}

TCardLayoutDef TMaltorenValueCard::Layout() { return {ValueCardFields, {}}; }
TCardLayoutDef TMaltorenParameterCard::Layout() { return {ParameterCardFields, ParameterCardRelations}; }
TCardLayoutDef MaltorenVorlanLayout() { return {VorlanCardFields, {}}; }
TCardLayoutDef MaltorenAdminLayout() { return {AdminCardFields, {}}; }

TCardLayoutDef MaltorenCashInitLayout() {
  static const std::vector<TCardFieldDef> fields = CashInitCardFields();
  return {fields, {}};
}

void TMaltorenParameterCard::ValidateProperties() {
  TMaltorenCard::ValidateProperties();
  for (const TCardRelationDef &relation : ParameterCardRelations) {
    if (FieldAt(relation.Members[0])->IsValid())
      continue;
    // The parameters' numbers, the first word of their captions.
    QString number[3];
    for (int i = 0; i < 3; ++i)
      number[i] = FieldAt(relation.Members[size_t(i)])->GetCaption().section(QLatin1Char(' '), 0, 0);
    if (const std::shared_ptr<IQXDialogService> dialogs = DialogService())
      dialogs->MessageBox(Format(SFormulaMessage.Load(), {number[1], number[2], number[0]}), QString(),
                          mtInformation, {mbOK}, mbOK);
  }
}

QString TMaltorenValueCard::GetCardName() { return SValueCardName.Load(); }
QString TMaltorenVorlanCard::GetCardName() { return SVorlanCardName.Load(); }
QString TMaltorenParameterCard::GetCardName() { return SParameterCardName.Load(); }
QString TMaltorenAdminCard::GetCardName() { return SAdminCardName.Load(); }
QString TMaltorenCashInitCard::GetCardName() { return SCashInitCardName.Load(); }
QString TMaltorenCounterCard::GetCardName() { return SCounterCardName.Load(); }
QString TMaltorenServiceCard::GetCardName() { return SServiceCardName.Load(); }
QString TMaltorenServiceCard2::GetCardName() { return SServiceCard2Name.Load(); }

// --- service-test-program card

TCardLayoutDef TMaltorenServiceCard2::Layout() { return {ServiceCard2Fields, {}}; }

void TMaltorenServiceCard2::Init() {
  TMaltorenCard::Init();
  auto *pointer = FieldAs<TWordCardProperty>(PointerAddress);
  if (pointer->EffectiveAddress() + pointer->GetSize() <= MemorySize()) {
    WriteWord(pointer->EffectiveAddress(), NewCardPointer);
    // The starting image of a new object: nothing to write yet.
    GetWorkSpace(WorkSpaceOfAddress(pointer->EffectiveAddress()))->SetModified(false);
  }
}

uint16_t TMaltorenServiceCard2::DataPointer() const {
  const auto *pointer = FieldAs<TWordCardProperty>(PointerAddress);
  if (!pointer || pointer->EffectiveAddress() + pointer->GetSize() > MemorySize())
    return NewCardPointer;
  return pointer->GetValue();
}

TMaltorenServiceCard2::TExtent TMaltorenServiceCard2::AreaExtent(int index, uint16_t pointer, int memorySize) {
  constexpr int HeaderLength = 128;
  constexpr int BlockSize = 18;
  const int dataLength = RoundUp64(pointer >= 1 && pointer <= 7281 ? BlockSize * int64_t(pointer) : 64);
  int64_t start = 0;
  int64_t length = 0;
  switch (index) {
  case 0:
    length = HeaderLength;
    break;
  case 1:
    start = HeaderLength;
    length = dataLength;
    break;
  case 2:
    start = RoundUp64(HeaderLength + dataLength);
    length = RoundUp64(memorySize - start);
    break;
  default:
    return {0, 0};
  }
  start = std::clamp<int64_t>(start, 0, memorySize);
  length = std::clamp<int64_t>(length, 0, memorySize - start);
  return {int(start), int(length)};
}

TSmartCardWorkSpace *TMaltorenServiceCard2::GetWorkSpace(int index) {
  TSmartCardWorkSpace *area = TMaltorenCard::GetWorkSpace(index);
  if (index >= 0 && index < GetWorkSpaceCount()) {
    auto *memoryArea = static_cast<TMemoryCardWorkSpace *>(area);
    const TExtent extent = Extent(index);
    memoryArea->SetStart(extent.Start);
    memoryArea->SetLength(extent.Length);
    if (index == 0) {
      area->SetReadable(true);
      area->SetWritable(true);
    }
  }
  return area;
}

void TMaltorenServiceCard2::InitWorkSpace(int index, TSmartCardWorkSpace &area) {
  TMaltorenCard::InitWorkSpace(index, area);
  static constexpr const TResourceString *Names[] = {&SAreaHeader, &SAreaData, &SAreaReserve};
  auto &memoryArea = static_cast<TMemoryCardWorkSpace &>(area);
  area.SetName(Names[std::clamp(index, 0, 2)]->Load());
  area.SetReadable(true);
  area.SetWritable(true);
  memoryArea.SetEraseByte(index == 0 ? 0x00 : 0xFF);
  const TExtent extent = Extent(index);
  memoryArea.SetStart(extent.Start);
  memoryArea.SetLength(extent.Length);
}

int TMaltorenServiceCard2::WorkSpaceOfAddress(int address) const {
  for (int index = 0; index < GetWorkSpaceCount(); ++index) {
    const TExtent extent = Extent(index);
    if (address >= extent.Start && address < extent.Start + extent.Length)
      return index;
  }
  return -1;
}

QByteArray TMaltorenServiceCard2::GetWorkSpaceData(int index) const {
  const TExtent extent = Extent(index);
  return Image().mid(extent.Start, extent.Length);
}

void TMaltorenServiceCard2::SetWorkSpaceData(int index, const QByteArray &data) {
  if (index < 0 || index >= GetWorkSpaceCount())
    return;
  const TExtent extent = Extent(index);
  WriteImageBytes(extent.Start, data.left(extent.Length));
  TSmartCardWorkSpace *area = GetWorkSpace(index);
  area->SetModified(false);
  area->SetLoaded(true);
}

// --- Mifare kinds

void TMaltorenMFCard::CreateProperties() {
  TCustomNordivMFCard::CreateProperties();
  m_Layout.Create(this, KindLayout());
}

void TMaltorenMFCard::FillCardData(TNordivCardData &data, TSmartCardType chip, const QString &description) const {
  TCustomNordivMFCard::GetCardData(data);
  data.ChipType = Ord(chip);
  data.BlankName = description;
  data.Number = 0;
}

TCardLayoutDef TMaltorenMFValueCard::Layout() { return {MFValueCardFields, {}}; }
TCardLayoutDef MaltorenMFVorlanLayout() { return {MFVorlanCardFields, {}}; }
TCardLayoutDef MaltorenMFAdminLayout() { return {MFAdminCardFields, {}}; }
TCardLayoutDef TMaltorenMFHardwareTestCard::Layout() { return {MFHardwareTestCardFields, {}}; }

QString TMaltorenMFValueCard::GetCardName() { return SValueCardName.Load(); }
QString TMaltorenMFValueCardID::GetCardName() { return BlankDescription(); }
QString TMaltorenMFValueCardCustom11::GetCardName() { return BlankDescription(); }
QString TMaltorenMFValueCardCustom12::GetCardName() { return BlankDescription(); }
QString TMaltorenMFVorlanCard::GetCardName() { return SVorlanCardName.Load(); }
QString TMaltorenMFCounterCard::GetCardName() { return SCounterCardName.Load(); }
QString TMaltorenMFServiceCard::GetCardName() { return SServiceCardName.Load(); }
QString TMaltorenMFHardwareTestCard::GetCardName() { return SHardwareTestCardName.Load(); }
QString TMaltorenMFAdminCard::GetCardName() { return SAdminCardName.Load(); }
QString TMaltorenMFGlobalAdminCard::GetCardName() { return SGlobalAdminCardName.Load(); }

QString TMaltorenMFValueCard::BlankDescription() { return SBlankValueCard.Load(); }
QString TMaltorenMFValueCardID::BlankDescription() { return SBlankValueCardID.Load(); }
QString TMaltorenMFValueCardCustom11::BlankDescription() { return SBlankValueCardCustom11.Load(); }
QString TMaltorenMFValueCardCustom12::BlankDescription() { return SBlankValueCardCustom12.Load(); }
QString TMaltorenMFVorlanCard::BlankDescription() { return SBlankVorlanCard.Load(); }
QString TMaltorenMFCounterCard::BlankDescription() { return SBlankCounterCard.Load(); }
QString TMaltorenMFServiceCard::BlankDescription() { return SBlankServiceCard.Load(); }
QString TMaltorenMFHardwareTestCard::BlankDescription() { return SBlankHardwareTestCard.Load(); }
QString TMaltorenMFAdminCard::BlankDescription() { return SBlankAdminCard.Load(); }
QString TMaltorenMFGlobalAdminCard::BlankDescription() { return SBlankGlobalAdminCard.Load(); }

TSmartCardWorkSpace *TMaltorenMFHardwareTestCard::GetWorkSpace(int index) {
  TSmartCardWorkSpace *area = TMaltorenMFCard::GetWorkSpace(index);
  if (IsMifare() && index >= FirstDataBlock && index <= LastDataBlock && index < GetWorkSpaceCount()) {
    area->SetReadable(true);
    if (!MifareIsTrailerBlock(uint32_t(index)))
      area->SetWritable(true);
  }
  return area;
}

// --- registration

std::vector<TCardClassRegistration> RegisterMaltorenCards() {
  TraceUnitInitializationEnter(ComponentLogger(), QString::fromLatin1(Unit));
  std::vector<TCardClassRegistration> list;
  const QString maltoren = SFamilyMaltoren.Load();
  AddRegistrations<TMaltorenValueCard, TMaltorenVorlanCard, TMaltorenParameterCard, TMaltorenAdminCard,
                   TMaltorenServiceCard2, TMaltorenCashInitCard, TMaltorenCounterCard, TMaltorenServiceCard>(list,
                                                                                                            maltoren);
  const QString maltorenMF = SFamilyMaltorenMF.Load();
  AddRegistrations<TMaltorenMFValueCard, TMaltorenMFValueCardID, TMaltorenMFValueCardCustom11,
                   TMaltorenMFValueCardCustom12, TMaltorenMFVorlanCard, TMaltorenMFCounterCard,
                   TMaltorenMFServiceCard, TMaltorenMFHardwareTestCard>(list, maltorenMF);
  // TMaltorenMFParameterCard follows here.
  AddRegistrations<TMaltorenMFAdminCard, TMaltorenMFGlobalAdminCard>(list, maltorenMF);
  TraceUnitInitializationExit(ComponentLogger(), QString::fromLatin1(Unit));
  return list;
}

void FinalizeMaltorenCards() {
  TraceUnitFinalizationEnter(ComponentLogger(), QString::fromLatin1(Unit));
  TraceUnitFinalizationExit(ComponentLogger(), QString::fromLatin1(Unit));
}
