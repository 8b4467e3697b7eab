/*
 * Defines the memory and Mifare card kinds of the Maltoren family: which field lies at which
 * address, with what range, default and backup, and how special values are checked, shown and
 * stored. Most kinds are field tables handed out by a layout function and turned into properties
 * by CreateProperties. The Mifare parameter card goes further: its directory computes the
 * addresses of word, time and text parameters from the order in which they were listed, so words
 * are listed before texts. RegisterMaltorenCards returns the classes under two family names.
 */
#include "cards/families/MaltorenCards.h"

#include "cards/families/SchulthessCards.h"
#include "cards/model/CardText.h"
#include "cards/model/SC_MifareDefs.h"
#include "library/core/QXDialogService.h"
#include "library/core/QXFormat.h"
#include "library/core/QXLogging.h"
#include "library/core/QXRange.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace {

// The unit name is part of each resource string declared below, and the trace calls in the
// registration and finalization functions at the end use it too.
constexpr const char *Unit = "MaltorenCards";

QX_RESOURCESTRING(
    SWashKitchenHint, Unit,
    "Waschküchennummer, verhindert die Verwedung von Karten an Systemen mit unterschiedlicher Nummer.");
QX_RESOURCESTRING(SGeneralKey, Unit, "Generalschlüssel");
QX_RESOURCESTRING(SRangeValues, Unit, "%0:s..%1:s");
// Both this format and the next take the text built so far as argument 0 and one extra value as
// argument 1. Only the order in the output differs, which lets GetValuesText extend its list on
// either side.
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
// The placeholders receive parameter numbers, not values, in the order amount, maximum duration,
// duration. For load 1 the text therefore reads P-101 * P-102 / P-100.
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

QX_RESOURCESTRING(SBlankParameterCard, Unit, "Maltoren Parameterkarte Mifare 4K");

// The Mifare parameter card.
QX_RESOURCESTRING(SDirectory, Unit, "Parameterverzeichnis");
QX_RESOURCESTRING(SCountedTextValues, Unit, "Text (%d Zeichen)");
QX_RESOURCESTRING(SRestrictSerial, Unit, "Einschränkung Seriennummer");
QX_RESOURCESTRING(SRestrictWashKitchen, Unit, "Einschränkung Waschküchennummer");
QX_RESOURCESTRING(SParameterVersion, Unit, "Parameterversion");
QX_RESOURCESTRING(SGeneralRelease, Unit, "Generelle Freigabe");
QX_RESOURCESTRING(SRestrictUse, Unit, "Einschränkung Benutzung");
QX_RESOURCESTRING(SDirectorySize, Unit, "Parameterverzeichnisgrösse");
QX_RESOURCESTRING(SFactoryWashKitchen, Unit, "Werk: Waschküchennummer");
QX_RESOURCESTRING(SFactoryLanguage, Unit, "Werk: Sprache");
QX_RESOURCESTRING(SFactoryLcdContrast, Unit, "Werk: LCD-Kontrast");
QX_RESOURCESTRING(SFactoryLcdBacklight, Unit, "Werk: LCD-Hintergrundbeleuchtung");
QX_RESOURCESTRING(SFactoryBeep, Unit, "Werk: Signalton");
QX_RESOURCESTRING(SFactoryLoadCode, Unit, "Werk: Ladecode");
QX_RESOURCESTRING(SFactoryLoadAmount, Unit, "Werk: Ladebetrag");
QX_RESOURCESTRING(SFactoryLoadStep, Unit, "Werk: Schrittgrösse Ladebetrag");
QX_RESOURCESTRING(SFactoryCreditDays, Unit, "Werk: max. Kredittage");
QX_RESOURCESTRING(SFactoryCreditAmount, Unit, "Werk: max. Kreditbetrag");
QX_RESOURCESTRING(SFactoryMaxBalance, Unit, "Werk: max. Kartenguthaben");
QX_RESOURCESTRING(SFactoryServiceTime, Unit, "Werk: Service-Freigabezeit");
QX_RESOURCESTRING(SFactoryStandby, Unit, "Werk: Zeit bis Standby");
QX_RESOURCESTRING(SFactoryErrorBeep, Unit, "Werk: Signalton bei Fehler");
QX_RESOURCESTRING(SFactoryParamDisplay, Unit, "Werk: Parameteranzeige");
QX_RESOURCESTRING(SFactoryM1FixAmount, Unit, "Werk: Maschine 1 Fixtarif Betrag");
QX_RESOURCESTRING(SFactoryM1TimeDuration, Unit, "Werk: Maschine 1 Zeittarif Dauer");
QX_RESOURCESTRING(SFactoryM1TimeAmount, Unit, "Werk: Maschine 1 Zeittarif Betrag");
QX_RESOURCESTRING(SFactoryM1MaxDuration, Unit, "Werk: Maschine 1 max. Programmdauer");
QX_RESOURCESTRING(SFactoryM1MaxDelay, Unit, "Werk: Maschine 1 max. Programmstartaufschub");
QX_RESOURCESTRING(SFactoryM1BillingDelay, Unit, "Werk: Maschine 1 Verrechnungsverzögerung");
QX_RESOURCESTRING(SFactoryM1CurrentThreshold, Unit, "Werk: Maschine 1 Stromschwelle");
QX_RESOURCESTRING(SFactoryM1OffDelay, Unit, "Werk: Maschine 1 Abschaltverzögerung");
QX_RESOURCESTRING(SFactoryM1ServiceMode, Unit, "Werk: Maschine 1 Servicemode");
QX_RESOURCESTRING(SFactoryM1DoorRelease, Unit, "Werk: Maschine 1 Freigabe Türöffnung");
QX_RESOURCESTRING(SFactoryM1DebitCount, Unit, "Werk: Maschine 1 Anzahl Abbuchungen");
QX_RESOURCESTRING(SFactoryM2FixAmount, Unit, "Werk: Maschine 2 Fixtarif Betrag");
QX_RESOURCESTRING(SFactoryM2TimeDuration, Unit, "Werk: Maschine 2 Zeittarif Dauer");
QX_RESOURCESTRING(SFactoryM2TimeAmount, Unit, "Werk: Maschine 2 Zeittarif Betrag");
QX_RESOURCESTRING(SFactoryM2MaxDuration, Unit, "Werk: Maschine 2 max. Programmdauer");
QX_RESOURCESTRING(SFactoryM2MaxDelay, Unit, "Werk: Maschine 2 max. Programmstartaufschub");
QX_RESOURCESTRING(SFactoryM2BillingDelay, Unit, "Werk: Maschine 2 Verrechnungsverzögerung");
QX_RESOURCESTRING(SFactoryM2CurrentThreshold, Unit, "Werk: Maschine 2 Stromschwelle");
QX_RESOURCESTRING(SFactoryM2OffDelay, Unit, "Werk: Maschine 2 Abschaltverzögerung");
QX_RESOURCESTRING(SFactoryM2ServiceMode, Unit, "Werk: Maschine 2 Servicemode");
QX_RESOURCESTRING(SFactoryM2DoorRelease, Unit, "Werk: Maschine 2 Freigabe Türöffnung");
QX_RESOURCESTRING(SFactoryM2DebitCount, Unit, "Werk: Maschine 2 Anzahl Abbuchungen");
QX_RESOURCESTRING(SWorkLanguage, Unit, "Arbeit: Sprache");
QX_RESOURCESTRING(SWorkLcdContrast, Unit, "Arbeit: LCD-Kontrast");
QX_RESOURCESTRING(SWorkLcdBacklight, Unit, "Arbeit: LCD-Hintergrundbeleuchtung");
QX_RESOURCESTRING(SWorkBeep, Unit, "Arbeit: Signalton");
QX_RESOURCESTRING(SWorkLoadCode, Unit, "Arbeit: Ladecode");
QX_RESOURCESTRING(SWorkLoadAmount, Unit, "Arbeit: Ladebetrag");
QX_RESOURCESTRING(SWorkLoadStep, Unit, "Arbeit: Schrittgrösse Ladebetrag");
QX_RESOURCESTRING(SWorkCreditDays, Unit, "Arbeit: max. Kredittage");
QX_RESOURCESTRING(SWorkCreditAmount, Unit, "Arbeit: max. Kreditbetrag");
QX_RESOURCESTRING(SWorkMaxBalance, Unit, "Arbeit: max. Kartenguthaben");
QX_RESOURCESTRING(SWorkServiceTime, Unit, "Arbeit: Service-Freigabezeit");
QX_RESOURCESTRING(SWorkStandby, Unit, "Arbeit: Zeit bis Standby");
QX_RESOURCESTRING(SWorkErrorBeep, Unit, "Arbeit: Signalton bei Fehler");
QX_RESOURCESTRING(SWorkParamDisplay, Unit, "Arbeit: Parameteranzeige");
QX_RESOURCESTRING(SWorkM1FixAmount, Unit, "Arbeit: Maschine 1 Fixtarif Betrag");
QX_RESOURCESTRING(SWorkM1TimeDuration, Unit, "Arbeit: Maschine 1 Zeittarif Dauer");
QX_RESOURCESTRING(SWorkM1TimeAmount, Unit, "Arbeit: Maschine 1 Zeittarif Betrag");
QX_RESOURCESTRING(SWorkM1MaxDuration, Unit, "Arbeit: Maschine 1 max. Programmdauer");
QX_RESOURCESTRING(SWorkM1MaxDelay, Unit, "Arbeit: Maschine 1 max. Programmstartaufschub");
QX_RESOURCESTRING(SWorkM1BillingDelay, Unit, "Arbeit: Maschine 1 Verrechnungsverzögerung");
QX_RESOURCESTRING(SWorkM1CurrentThreshold, Unit, "Arbeit: Maschine 1 Stromschwelle");
QX_RESOURCESTRING(SWorkM1OffDelay, Unit, "Arbeit: Maschine 1 Abschaltverzögerung");
QX_RESOURCESTRING(SWorkM1ServiceMode, Unit, "Arbeit: Maschine 1 Servicemode");
QX_RESOURCESTRING(SWorkM1DoorRelease, Unit, "Arbeit: Maschine 1 Freigabe Türöffnung");
QX_RESOURCESTRING(SWorkM1DebitCount, Unit, "Arbeit: Maschine 1 Anzahl Abbuchungen");
QX_RESOURCESTRING(SWorkM2FixAmount, Unit, "Arbeit: Maschine 2 Fixtarif Betrag");
QX_RESOURCESTRING(SWorkM2TimeDuration, Unit, "Arbeit: Maschine 2 Zeittarif Dauer");
QX_RESOURCESTRING(SWorkM2TimeAmount, Unit, "Arbeit: Maschine 2 Zeittarif Betrag");
QX_RESOURCESTRING(SWorkM2MaxDuration, Unit, "Arbeit: Maschine 2 max. Programmdauer");
QX_RESOURCESTRING(SWorkM2MaxDelay, Unit, "Arbeit: Maschine 2 max. Programmstartaufschub");
QX_RESOURCESTRING(SWorkM2BillingDelay, Unit, "Arbeit: Maschine 2 Verrechnungsverzögerung");
QX_RESOURCESTRING(SWorkM2CurrentThreshold, Unit, "Arbeit: Maschine 2 Stromschwelle");
QX_RESOURCESTRING(SWorkM2OffDelay, Unit, "Arbeit: Maschine 2 Abschaltverzögerung");
QX_RESOURCESTRING(SWorkM2ServiceMode, Unit, "Arbeit: Maschine 2 Servicemode");
QX_RESOURCESTRING(SWorkM2DoorRelease, Unit, "Arbeit: Maschine 2 Freigabe Türöffnung");
QX_RESOURCESTRING(SWorkM2DebitCount, Unit, "Arbeit: Maschine 2 Anzahl Abbuchungen");

QX_RESOURCESTRING(SDeliveryOffline, Unit, "Einlieferzeit Offline");
QX_RESOURCESTRING(SDeliveryOnline1, Unit, "Einlieferzeit Online 1");
QX_RESOURCESTRING(SDeliveryOnline2, Unit, "Einlieferzeit Online 2");
QX_RESOURCESTRING(SDeliveryOnline3, Unit, "Einlieferzeit Online 3");
QX_RESOURCESTRING(SOperator, Unit, "Systembetreiber");
QX_RESOURCESTRING(SPartner, Unit, "Partner");
QX_RESOURCESTRING(SStation, Unit, "Station");
QX_RESOURCESTRING(SServerPort, Unit, "Sorvex Port");
QX_RESOURCESTRING(SServerHost, Unit, "Sorvex Hostname");
QX_RESOURCESTRING(SServerUri, Unit, "Sorvex URI");
QX_RESOURCESTRING(SSimPin, Unit, "SIM PIN");
QX_RESOURCESTRING(SGprsApn, Unit, "GPRS APN");
QX_RESOURCESTRING(SGprsProvider, Unit, "GPRS Provider");
QX_RESOURCESTRING(SGprsDialin, Unit, "GPRS Dialin");
QX_RESOURCESTRING(SPppUser, Unit, "PPP User");
QX_RESOURCESTRING(SPppPassword, Unit, "PPP Passwort");
QX_RESOURCESTRING(SPppAuthentication, Unit, "PPP Authentifizierung");

QX_RESOURCESTRING(SFamilyMaltoren, Unit, "Maltoren");
QX_RESOURCESTRING(SFamilyMaltorenMF, Unit, "Maltoren MF");

// These named constants stand for bare booleans in the constructor calls below. Their position in
// the argument list matters: the first answers whether the address is relative, the second whether
// the property is read-only.
constexpr bool RelativeAddress = true;
constexpr bool Writable = false; // the readOnly argument
// All 16 bits set. Parameter fields take it as an extra value outside their range, and the amount
// and duration relation relies on it when all three of its members are unset.
constexpr uint16_t Unset = 0xFFFF;
constexpr uint16_t GeneralKey = TMaltorenWashKitchenNumberCardProperty::GeneralKey;

// --- field factories

TCustomMemoryCardProperty *NewWashKitchenNumber(TCustomNordivCard *card, const TCardFieldDef &field) {
  // Only the extra values and the default travel from the field to the property. Min and Max of
  // the field are not read here, because the class constructor sets its own limits.
  return CreateCardProperty<TMaltorenWashKitchenNumberCardProperty>(card, field.Address, field.Caption,
                                                                    FieldExtras<uint16_t>(field),
                                                                    RangeChecked<uint16_t>(field.Default));
}

// The extra values of the field are not passed on, so Also() on a field made with this factory
// would have no effect. A byte that must take a value outside its range needs another factory.
TCustomMemoryCardProperty *NewByte(TCustomNordivCard *card, const TCardFieldDef &field) {
  return CreateCardProperty<TByteCardProperty>(
      card, field.Address, field.Caption, std::vector<uint8_t>{}, RelativeAddress, Writable,
      RangeChecked<uint8_t>(field.Default), RangeChecked<uint8_t>(field.Min),
      RangeChecked<uint8_t>(field.Max));
}

// Unlike NewByte this passes the extra values on. The maximum balance fields depend on it: they
// take 1000 to 65000 and, through Also, 65535 as well.
TCustomMemoryCardProperty *NewInteger(TCustomNordivCard *card, const TCardFieldDef &field) {
  return CreateCardProperty<TIntegerCardProperty>(
      card, field.Address, field.Caption, FieldExtras<int32_t>(field), RelativeAddress, Writable,
      RangeChecked<int32_t>(field.Default), RangeChecked<int32_t>(field.Min),
      RangeChecked<int32_t>(field.Max));
}

// This factory and the four that follow read nothing but address and caption. Range, default and
// extra values come from the constructors of the property classes, so setting them in a field
// table would change nothing.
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
  // The 1000 and 19999 written here only describe the field. NewWashKitchenNumber ignores them, so
  // a new range has to be set in the constructor of TMaltorenWashKitchenNumberCardProperty too, or
  // the property keeps its old limits.
  return CustomField(address, &NewWashKitchenNumber, caption, 1000, 19999, defaultValue);
}

// A P-parameter: a word whose 65535 means "not set".
constexpr TCardFieldDef ParameterField(int address, const TResourceString &caption, int64_t min, int64_t max,
                                       int64_t defaultValue = Unset) {
  // Without a default of its own a parameter starts as 65535. P-002, for example, takes 0 to 9000
  // or 65535 and starts unset, while P-099 takes 1, 2 or 65535 and starts at 2.
  return WordField(address, caption, min, max, defaultValue).Also(Unset);
}

// --- layouts

constexpr TCardFieldDef HeaderFields[] = {
    CardTypeCopyField(30, SCardTypeBackup),
    CardUserCopyField(38, SUserBackup),
};

// The value at 14 has five copies, at 18, 22, 36, 40 and 42, all tied to it by BackupOf. The load
// count at 10, the wash-kitchen number at 12 and the debit value at 26 have one copy each, at 32,
// 34 and 44. A field that moves must take the BackupOf address of its copies with it.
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

// The load code uses the wash-kitchen class with its range 1000 to 19999, and takes 0 and 65535
// besides. It lies on the same two addresses, 12 and 34, where the value and administration cards
// keep the wash-kitchen number. Both fields carry the same caption.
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

// release() gives up ownership, so whoever calls this through the relation table has to take over
// the new object.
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

// Addresses are bytes, and a Mifare block has 16 of them. Number, date, transaction and language
// share block 5 (80 to 95), the balance fills block 6 (96 / 16) and its backup block 8 (128 / 16).
// Block 7 between them is the trailer of its sector and must stay free of fields.
constexpr TCardFieldDef MFValueCardFields[] = {
    WashKitchenField(80, SWashKitchenNumber, 0).Also(0),
    CustomField(92, &NewMFDate, SCreditDate),
    CustomField(94, &NewByte, STransaction, 0, 255, 0),
    CustomField(95, &NewByte, SLanguage, 0, 5, 0),
    CustomField(96, &NewMFValue, SCardBalance),
    CustomField(128, &NewMFValue, SCardBalanceBackup).BackupOf(96),
};

// Here the load code is a plain word with the full range 0 to 65535, not the wash-kitchen class of
// the memory card. It lies in block 5 next to address 80, where the value and administration cards
// hold the wash-kitchen number.
constexpr TCardFieldDef MFVorlanCardFields[] = {
    WordField(82, SLoadCode, 0, 65535, 0).Also(0),
};

constexpr TCardFieldDef MFAdminCardFields[] = {
    WashKitchenField(80, SWashKitchenNumber, 0).Also(0),
};

// Address 1984 is 124 * 16, the first block of sector 31. Serial number and date take four bytes
// each, which puts the block count at 1992, still inside that block.
constexpr TCardFieldDef MFHardwareTestCardFields[] = {
    CustomField(1984, &NewMFDeviceSerial, SSerialNumber),
    CustomField(1988, &NewMFDateTime, SDate),
    WordField(1992, SBlockCount, 0, 65535, 0),
};

// Sector 31, block 0; the version and size bytes belong to the directory.
constexpr TCardFieldDef MFRestrictionFields[] = {
    CustomField(1984, &NewMFDeviceSerial, SRestrictSerial),
    WashKitchenField(1988, SRestrictWashKitchen, 0).Also(Unset),
    WordField(1996, SGeneralRelease, 0, 1, 0).Also(Unset),
    CustomField(1998, &NewByte, SRestrictUse, 0, 255, 0),
};

// Sector 32 the factory set, sector 33 the working set.
constexpr TCardFieldDef MFFactoryParameterFields[] = {
    WashKitchenField(2048, SFactoryWashKitchen, 0).Also(0, Unset),
    ParameterField(2050, SFactoryLanguage, 1, 3, 1),
    ParameterField(2052, SFactoryLcdContrast, 0, 15, 5),
    ParameterField(2054, SFactoryLcdBacklight, 0, 15, 15),
    ParameterField(2056, SFactoryBeep, 1, 4, 1),
    ParameterField(2058, SFactoryLoadCode, 1000, 65000, 1000),
    ParameterField(2060, SFactoryLoadAmount, 0, 65000, 5000),
    ParameterField(2062, SFactoryLoadStep, 0, 1000, 500),
    ParameterField(2064, SFactoryCreditDays, 0, 14, 0),
    ParameterField(2066, SFactoryCreditAmount, 0, 5000, 0),
    CustomField(2068, &NewInteger, SFactoryMaxBalance, 1000, 65000, 50000).Also(Unset),
    ParameterField(2072, SFactoryServiceTime, 0, 180, 15),
    ParameterField(2074, SFactoryStandby, 0, 180, 15),
    ParameterField(2076, SFactoryErrorBeep, 0, 1, 1),
    ParameterField(2078, SFactoryParamDisplay, 1, 2, 1),
    ParameterField(2112, SFactoryM1FixAmount, 0, 10000, 0),
    ParameterField(2114, SFactoryM1TimeDuration, 1, 500, 60),
    ParameterField(2116, SFactoryM1TimeAmount, 0, 10000, 120),
    ParameterField(2118, SFactoryM1MaxDuration, 1, 600, 150),
    ParameterField(2120, SFactoryM1MaxDelay, 1, 2880, 10),
    ParameterField(2122, SFactoryM1BillingDelay, 1, 10, 3),
    ParameterField(2124, SFactoryM1CurrentThreshold, 0, 5000, 160),
    ParameterField(2126, SFactoryM1OffDelay, 0, 3600, 300),
    ParameterField(2128, SFactoryM1ServiceMode, 0, 1, 1),
    ParameterField(2130, SFactoryM1DoorRelease, 0, 120, 20),
    ParameterField(2132, SFactoryM1DebitCount, 0, 10000, 1),
    ParameterField(2176, SFactoryM2FixAmount, 0, 10000, 0),
    ParameterField(2178, SFactoryM2TimeDuration, 1, 500, 60),
    ParameterField(2180, SFactoryM2TimeAmount, 0, 10000, 120),
    ParameterField(2182, SFactoryM2MaxDuration, 1, 600, 150),
    ParameterField(2184, SFactoryM2MaxDelay, 1, 2880, 10),
    ParameterField(2186, SFactoryM2BillingDelay, 1, 10, 3),
    ParameterField(2188, SFactoryM2CurrentThreshold, 0, 5000, 160),
    ParameterField(2190, SFactoryM2OffDelay, 0, 3600, 300),
    ParameterField(2192, SFactoryM2ServiceMode, 0, 1, 1),
    ParameterField(2194, SFactoryM2DoorRelease, 0, 120, 20),
    ParameterField(2196, SFactoryM2DebitCount, 0, 10000, 1),
};

// Each working field lies 256 bytes, one sector of 16 blocks, above its factory twin and has the
// same range and default: the language is at 2050 and 2306, the maximum balance at 2068 and 2324.
// A change to one table normally has to be made in the other as well. The factory wash-kitchen
// number at 2048 has no twin here.
constexpr TCardFieldDef MFWorkParameterFields[] = {
    ParameterField(2306, SWorkLanguage, 1, 3, 1),
    ParameterField(2308, SWorkLcdContrast, 0, 15, 5),
    ParameterField(2310, SWorkLcdBacklight, 0, 15, 15),
    ParameterField(2312, SWorkBeep, 1, 4, 1),
    ParameterField(2314, SWorkLoadCode, 1000, 65000, 1000),
    ParameterField(2316, SWorkLoadAmount, 0, 65000, 5000),
    ParameterField(2318, SWorkLoadStep, 0, 1000, 500),
    ParameterField(2320, SWorkCreditDays, 0, 14, 0),
    ParameterField(2322, SWorkCreditAmount, 0, 5000, 0),
    CustomField(2324, &NewInteger, SWorkMaxBalance, 1000, 65000, 50000).Also(Unset),
    ParameterField(2328, SWorkServiceTime, 0, 180, 15),
    ParameterField(2330, SWorkStandby, 0, 180, 15),
    ParameterField(2332, SWorkErrorBeep, 0, 1, 1),
    ParameterField(2334, SWorkParamDisplay, 1, 2, 1),
    ParameterField(2368, SWorkM1FixAmount, 0, 10000, 0),
    ParameterField(2370, SWorkM1TimeDuration, 1, 500, 60),
    ParameterField(2372, SWorkM1TimeAmount, 0, 10000, 120),
    ParameterField(2374, SWorkM1MaxDuration, 1, 600, 150),
    ParameterField(2376, SWorkM1MaxDelay, 1, 2880, 10),
    ParameterField(2378, SWorkM1BillingDelay, 1, 10, 3),
    ParameterField(2380, SWorkM1CurrentThreshold, 0, 5000, 160),
    ParameterField(2382, SWorkM1OffDelay, 0, 3600, 300),
    ParameterField(2384, SWorkM1ServiceMode, 0, 1, 1),
    ParameterField(2386, SWorkM1DoorRelease, 0, 120, 20),
    ParameterField(2388, SWorkM1DebitCount, 0, 10000, 1),
    ParameterField(2432, SWorkM2FixAmount, 0, 10000, 0),
    ParameterField(2434, SWorkM2TimeDuration, 1, 500, 60),
    ParameterField(2436, SWorkM2TimeAmount, 0, 10000, 120),
    ParameterField(2438, SWorkM2MaxDuration, 1, 600, 150),
    ParameterField(2440, SWorkM2MaxDelay, 1, 2880, 10),
    ParameterField(2442, SWorkM2BillingDelay, 1, 10, 3),
    ParameterField(2444, SWorkM2CurrentThreshold, 0, 5000, 160),
    ParameterField(2446, SWorkM2OffDelay, 0, 3600, 300),
    ParameterField(2448, SWorkM2ServiceMode, 0, 1, 1),
    ParameterField(2450, SWorkM2DoorRelease, 0, 120, 20),
    ParameterField(2452, SWorkM2DebitCount, 0, 10000, 1),
};

// The Schulthess cash-init layout with a wash-kitchen number at 82.
std::vector<TCardFieldDef> CashInitCardFields() {
  // The shared table belongs to the other family, so the fields are copied before one is changed;
  // the original layout stays as it was.
  const std::span<const TCardFieldDef> shared = CashInitCardLayout().Fields;
  std::vector<TCardFieldDef> fields(shared.begin(), shared.end());
  // The replacement happens in place, which keeps the order of creation. If the shared layout had
  // no field at 82, the list would come back unchanged and without a wash-kitchen number.
  for (TCardFieldDef &field : fields)
    if (field.Address == 82)
      field = WashKitchenField(82, SWashKitchenNumber, Unset).Also(0, Unset);
  return fields;
}

// Appends the classes under a family name.
template <class... C>
void AddRegistrations(std::vector<TCardClassRegistration> &list, const QString &family) {
  (list.push_back(TCardClassRegistration::Of<C>(family)), ...);
}

} // namespace

// --- wash-kitchen number

TMaltorenWashKitchenNumberCardProperty::TMaltorenWashKitchenNumberCardProperty(
    TCustomMemoryCard *card, int address, const TResourceString *caption, std::vector<uint16_t> extraValues,
    uint16_t defaultValue)
    : TWordCardProperty(card, address, caption, std::move(extraValues), RelativeAddress, Writable,
                        defaultValue, 1000, 19999) {}

// The general key can be entered only while the card has editing enabled. SetValue and
// GetValuesText both ask here, so what the user is offered and what is accepted stay in step.
bool TMaltorenWashKitchenNumberCardProperty::GeneralKeyEnabled() const {
  return MemoryCard()->EditEnabled();
}

// A general key that is not enabled is dropped without an error and the old number stays. Every
// other value goes on to the word property, which applies the range and the extra values.
void TMaltorenWashKitchenNumberCardProperty::SetValue(uint16_t value) {
  if (value == GeneralKey && !GeneralKeyEnabled())
    return;
  TWordCardProperty::SetValue(value);
}

QString TMaltorenWashKitchenNumberCardProperty::GetCellText() const {
  // The replacement text does not depend on GeneralKeyEnabled: a card that already carries the
  // general key shows it by name even when the key could not be entered.
  return GetValue() == GeneralKey ? SGeneralKey.Load() : TWordCardProperty::GetCellText();
}

QString TMaltorenWashKitchenNumberCardProperty::GetHint() const {
  return SWashKitchenHint.Load();
}

QString TMaltorenWashKitchenNumberCardProperty::GetValuesText() const {
  // Starts with the range and adds each extra value on its side. With the extra values 0 and 65535
  // the text grows from 1000..19999 to 0, 1000..19999 and then to 0, 1000..19999, 65535. An extra
  // value inside the range adds nothing, as the range already covers it.
  QString text = Format(SRangeValues.Load(), {QString::number(GetMin()), QString::number(GetMax())});
  for (uint16_t extra : ExtraValues()) {
    // Leaves the general key out of the offered values as long as SetValue would refuse it.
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

// Reads the number as the digits YWWy xxxx and checks the week and the first x. For 52311234,
// value / 100000 is 523 and gives week 23, and value / 1000 is 52311 and gives the digit 1, so the
// number is accepted. The year digits and the last three digits are not checked; 0 gives week 0
// and is refused.
bool TMaltorenDeviceSerialNumber::IsAllowed(uint32_t value) const {
  const uint32_t week = value / 100000 % 100;
  const uint32_t digit = value / 1000 % 10;
  return week >= 1 && week <= 53 && (digit == 1 || digit == 2);
}

QString TMaltorenDeviceSerialNumber::GetHint() const {
  return SSerialHint.Load();
}
QString TMaltorenDeviceSerialNumber::GetValuesText() const {
  return SSerialValues.Load();
}

TMaltorenMFDeviceSerialNumber::TMaltorenMFDeviceSerialNumber(TCustomMemoryCard *card, int address,
                                                             const TResourceString *caption)
    : TCardinalCardProperty(card, address, caption, {Empty}, RelativeAddress, Writable, 0, 0, 0xFFFFFFFF) {}

// Takes the number apart as 30x YYKW zzz. For 3012426123, value / 1000 % 10000 is 2426, which is
// week 26 of 2024, and value / 10000000 is 301, a known device type. The three digits of the
// running number may be anything.
bool TMaltorenMFDeviceSerialNumber::IsAllowed(uint32_t value) const {
  // The empty marker has to pass before the digits are examined, because it is not meant to be a
  // serial number with a date and device type.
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

// Groups the digits as the hint text shows them. The rear blank goes in first, since inserting at
// 3 would shift the later position: 3012426123 becomes 3012426 123 and then 301 2426 123. Texts of
// three digits or fewer stay whole.
QString TMaltorenMFDeviceSerialNumber::GetCellText() const {
  QString text = QString::number(GetValue());
  if (text.size() > 7)
    text.insert(7, QLatin1Char(' '));
  if (text.size() > 3)
    text.insert(3, QLatin1Char(' '));
  return text;
}

QString TMaltorenMFDeviceSerialNumber::GetHint() const {
  return SMFSerialHint.Load();
}
QString TMaltorenMFDeviceSerialNumber::GetValuesText() const {
  return SMFSerialValues.Load();
}

// --- Mifare dates

TMaltorenMFDateTimeProperty::TMaltorenMFDateTimeProperty(TCustomMemoryCard *card, int address,
                                                         const TResourceString *caption)
    : TMFDateTimeCardProperty(card, address, caption, {}, RelativeAddress, Writable, TDateTime(0),
                              TDateTime(0), TDateTime(65535)) {}

QString TMaltorenMFDateTimeProperty::GetHint() const {
  return SMFDateTimeHint.Load();
}

// Default and lower limit are both day 0, and 65535 is the highest day number that fits in 16
// bits. On the value card the date has exactly the two bytes 92 and 93, as the transaction byte
// follows at 94.
TMaltorenMFDateProperty::TMaltorenMFDateProperty(TCustomMemoryCard *card, int address,
                                                 const TResourceString *caption)
    : TMFDateCardProperty(card, address, caption, {}, RelativeAddress, Writable, TDateTime(0), TDateTime(0),
                          TDateTime(65535)) {}

// --- relation

bool TMaltorenAmountDurationCPR::IsValid(uint16_t duration, uint16_t amount, uint16_t maximum) {
  // Guards the division below. A duration of 0 is never a valid tariff, whatever the other two
  // values are.
  if (duration == 0)
    return false;
  // Below 1000, as the operator is told; 65535 when all three are unset.
  const uint32_t quotient = uint32_t(amount) * maximum / duration;
  // With duration 60 and amount 100, a maximum of 599 gives 998 and passes, while 600 gives 1000
  // and fails. The division rounds down, so anything under 1000 counts as 999 at most. The product
  // cannot overflow, since 65535 * 65535 still fits in 32 unsigned bits. Setting only some of the
  // three fails as a rule: amount 65535 with duration 60 and maximum 600 gives 655350.
  return (quotient <= 999 || quotient == Unset) && maximum >= duration;
}

bool TMaltorenAmountDurationCPR::IsValid() const {
  // The member order is fixed by ParameterCardRelations: duration, amount, maximum. Swapping
  // addresses there would change the formula without any error.
  const auto *duration = dynamic_cast<const TWordCardProperty *>(Members(0));
  const auto *amount = dynamic_cast<const TWordCardProperty *>(Members(1));
  const auto *maximum = dynamic_cast<const TWordCardProperty *>(Members(2));
  // A member that is missing or is not a word property leaves nothing to compare, so the relation
  // counts as fulfilled and does not block the card.
  if (!duration || !amount || !maximum)
    return true;
  return IsValid(duration->GetValue(), amount->GetValue(), maximum->GetValue());
}

// --- memory kinds

TCardLayoutDef TMaltorenCard::HeaderLayout() {
  return {HeaderFields, {}};
}

// The common card fields are created first, then the backups of card type and user, then the
// fields of the kind. Creation order is also the order of validation, so reordering these calls
// changes which field is checked first.
void TMaltorenCard::CreateProperties() {
  TCustomNordivCard::CreateProperties();
  m_Header.Create(this, HeaderLayout());
  m_Kind.Create(this, KindLayout());
}

TCardLayoutDef TMaltorenValueCard::Layout() {
  return {ValueCardFields, {}};
}
// The relations find their members by address, so 120, 122 and 124 as well as 160, 162 and 164
// must remain word fields of this table. The other memory layouts defined here have no relations.
TCardLayoutDef TMaltorenParameterCard::Layout() {
  return {ParameterCardFields, ParameterCardRelations};
}
TCardLayoutDef MaltorenVorlanLayout() {
  return {VorlanCardFields, {}};
}
TCardLayoutDef MaltorenAdminLayout() {
  return {AdminCardFields, {}};
}

TCardLayoutDef MaltorenCashInitLayout() {
  // The layout refers to the fields without owning them, so the list has to outlive this call. As
  // a static it is built once, on the first call, and stays valid until the program ends.
  static const std::vector<TCardFieldDef> fields = CashInitCardFields();
  return {fields, {}};
}

// Runs the normal validation first and then tells the operator about each load whose duration is
// still not valid. It only reports; it changes no value itself.
void TMaltorenParameterCard::ValidateProperties() {
  TMaltorenCard::ValidateProperties();
  for (const TCardRelationDef &relation : ParameterCardRelations) {
    // The duration, the first member, stands in for its whole relation here, so at most one
    // message appears for each load.
    if (FieldAt(relation.Members[0])->IsValid())
      continue;
    // The parameters' numbers, the first word of their captions.
    QString number[3];
    // section() cuts the caption at its first blank, so the caption of address 120 yields P-100.
    // The captions of these parameters must therefore keep their number as the first word.
    for (int i = 0; i < 3; ++i)
      number[i] = FieldAt(relation.Members[size_t(i)])->GetCaption().section(QLatin1Char(' '), 0, 0);
    // Without a dialog service, as in a run with no user interface, the message is left out and
    // validation continues. The arguments are reordered from duration, amount, maximum to the
    // order of the formula.
    if (const std::shared_ptr<IQXDialogService> dialogs = DialogService())
      dialogs->MessageBox(Format(SFormulaMessage.Load(), {number[1], number[2], number[0]}), QString(),
                          mtInformation, {mbOK}, mbOK);
  }
}

QString TMaltorenValueCard::GetCardName() {
  return SValueCardName.Load();
}
QString TMaltorenVorlanCard::GetCardName() {
  return SVorlanCardName.Load();
}
QString TMaltorenParameterCard::GetCardName() {
  return SParameterCardName.Load();
}
QString TMaltorenAdminCard::GetCardName() {
  return SAdminCardName.Load();
}
QString TMaltorenCashInitCard::GetCardName() {
  return SCashInitCardName.Load();
}
QString TMaltorenCounterCard::GetCardName() {
  return SCounterCardName.Load();
}
QString TMaltorenServiceCard::GetCardName() {
  return SServiceCardName.Load();
}
QString TMaltorenServiceCard2::GetCardName() {
  return SServiceCard2Name.Load();
}

// --- service-test-program card

TCardLayoutDef TMaltorenServiceCard2::Layout() {
  return {ServiceCard2Fields, {}};
}

TMaltorenServiceCard2::TExtent TMaltorenServiceCard2::AreaExtent(int index, uint16_t pointer,
                                                                 int memorySize) {
  // The card is split into three areas: the header of 128 bytes, the data blocks behind it, and
  // the rest of the memory. An index other than 0 to 2 gives an empty extent.
  constexpr int HeaderLength = 128;
  // This local size of 18 bytes is the length of one service data block. It has nothing to do with
  // the 16-byte Mifare BlockSize declared further down.
  constexpr int BlockSize = 18;
  // A pointer of 1 to 7281 counts data blocks: 10 asks for 180 bytes before rounding. 7281 blocks
  // are 131058 bytes, the most that stays below 128 KiB. Pointers outside that range, such as 0 or
  // 65535, fall back to 64 bytes, and int64_t keeps the product clear of overflow.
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
    // The third area begins where the second one ends, so both depend on the same pointer and move
    // together when it changes.
    start = RoundUp64(HeaderLength + dataLength);
    length = RoundUp64(memorySize - start);
    break;
  default:
    return {0, 0};
  }
  // The extent is clipped last, against the real size of the chip, because a large pointer can ask
  // for more bytes than a small chip has.
  return ClippedExtent(start, length, memorySize);
}

TSmartCardWorkSpace *TMaltorenServiceCard2::GetWorkSpace(int index) {
  TSmartCardWorkSpace *area = TPointerAreaCard::GetWorkSpace(index);
  // Only the header area is opened here for reading and writing. The other areas keep the flags
  // that the base class gave them.
  if (index == 0) {
    area->SetReadable(true);
    area->SetWritable(true);
  }
  return area;
}

// --- Mifare kinds

void TMaltorenMFCard::CreateProperties() {
  TCustomNordivMFCard::CreateProperties();
  m_Kind.Create(this, KindLayout());
}

void TMaltorenMFCard::FillCardData(TNordivCardData &data, TSmartCardType chip,
                                   const QString &description) const {
  // The base fills the whole record first and the kind then overwrites chip, blank name and
  // number. In the other order the base could undo these three entries.
  TCustomNordivMFCard::GetCardData(data);
  data.ChipType = Ord(chip);
  data.BlankName = description;
  data.Number = 0;
}

TCardLayoutDef TMaltorenMFValueCard::Layout() {
  return {MFValueCardFields, {}};
}
TCardLayoutDef MaltorenMFVorlanLayout() {
  return {MFVorlanCardFields, {}};
}
TCardLayoutDef MaltorenMFAdminLayout() {
  return {MFAdminCardFields, {}};
}
TCardLayoutDef TMaltorenMFHardwareTestCard::Layout() {
  return {MFHardwareTestCardFields, {}};
}

QString TMaltorenMFValueCard::GetCardName() {
  return SValueCardName.Load();
}
// This kind and the two custom ones below use their blank text as card name. With the plain name
// they could not be told apart from the ordinary value card in a list.
QString TMaltorenMFValueCardID::GetCardName() {
  return BlankDescription();
}
QString TMaltorenMFValueCardCustom11::GetCardName() {
  return BlankDescription();
}
QString TMaltorenMFValueCardCustom12::GetCardName() {
  return BlankDescription();
}
QString TMaltorenMFVorlanCard::GetCardName() {
  return SVorlanCardName.Load();
}
QString TMaltorenMFCounterCard::GetCardName() {
  return SCounterCardName.Load();
}
QString TMaltorenMFServiceCard::GetCardName() {
  return SServiceCardName.Load();
}
QString TMaltorenMFHardwareTestCard::GetCardName() {
  return SHardwareTestCardName.Load();
}
QString TMaltorenMFAdminCard::GetCardName() {
  return SAdminCardName.Load();
}
QString TMaltorenMFGlobalAdminCard::GetCardName() {
  return SGlobalAdminCardName.Load();
}

QString TMaltorenMFValueCard::BlankDescription() {
  return SBlankValueCard.Load();
}
QString TMaltorenMFValueCardID::BlankDescription() {
  return SBlankValueCardID.Load();
}
QString TMaltorenMFValueCardCustom11::BlankDescription() {
  return SBlankValueCardCustom11.Load();
}
QString TMaltorenMFValueCardCustom12::BlankDescription() {
  return SBlankValueCardCustom12.Load();
}
QString TMaltorenMFVorlanCard::BlankDescription() {
  return SBlankVorlanCard.Load();
}
QString TMaltorenMFCounterCard::BlankDescription() {
  return SBlankCounterCard.Load();
}
QString TMaltorenMFServiceCard::BlankDescription() {
  return SBlankServiceCard.Load();
}
QString TMaltorenMFHardwareTestCard::BlankDescription() {
  return SBlankHardwareTestCard.Load();
}
QString TMaltorenMFAdminCard::BlankDescription() {
  return SBlankAdminCard.Load();
}
QString TMaltorenMFGlobalAdminCard::BlankDescription() {
  return SBlankGlobalAdminCard.Load();
}

TSmartCardWorkSpace *TMaltorenMFHardwareTestCard::GetWorkSpace(int index) {
  TSmartCardWorkSpace *area = TMaltorenMFCard::GetWorkSpace(index);
  // Opens the test blocks in addition to what the base allows. The last condition keeps out blocks
  // beyond the work spaces the card has; for any other index the area goes back just as the base
  // delivered it.
  if (IsMifare() && index >= FirstDataBlock && index <= LastDataBlock && index < GetWorkSpaceCount()) {
    area->SetReadable(true);
    // A sector trailer holds the keys and access bits of its sector. It can be read for the test,
    // but writing test data to it could lock the sector, so it is not opened for writing.
    if (!MifareIsTrailerBlock(uint32_t(index)))
      area->SetWritable(true);
  }
  return area;
}

// --- Mifare parameter card

namespace {

constexpr int BlockSize = 16;

bool IsTrailer(int block) {
  return MifareIsTrailerBlock(uint32_t(block));
}

// A time of day as minutes 0..1439 (the date part is dropped).
int MinuteOfDay(TDateTime value) {
  // Subtracting the floor leaves the part of the day between 0 and 1, also for negative values.
  const double day = value.Value - std::floor(value.Value);
  // Rounding can reach the next day: 23:59:40 is 1439.67 minutes and rounds to 1440. The clamp
  // holds it at 1439, so the result is still 23:59 and never an hour 24.
  return std::clamp(int(std::lround(day * 1440.0)), 0, 1439);
}

TDateTime TimeOf(int hour, int minute) {
  // Dividing by 1440.0 and not by an integer matters: the integer quotient would be 0 for every
  // minute of the day.
  return TDateTime((hour * 60 + minute) / 1440.0);
}

} // namespace

TMaltorenMFWordParameter::TMaltorenMFWordParameter(TCustomMemoryCard *card,
                                                   TMaltorenMFParameterDirectory *directory, uint16_t id,
                                                   const TResourceString *caption, uint16_t defaultValue,
                                                   uint16_t min, uint16_t max)
    : TWordCardProperty(card, 0, caption, {}, RelativeAddress, Writable, defaultValue, min, max),
      m_Directory(directory), m_Id(id) {}

// The constructor passes 0 as address because the true one is known only to the directory. It is
// looked up on each access, so a parameter must be listed there before its value is read or
// written.
int TMaltorenMFWordParameter::EffectiveAddress() const {
  return m_Directory->WordAddress(this);
}

TMaltorenMFDWordParameter::TMaltorenMFDWordParameter(TCustomMemoryCard *card,
                                                     TMaltorenMFParameterDirectory *directory, uint16_t id,
                                                     const TResourceString *caption, uint32_t defaultValue,
                                                     uint32_t min, uint32_t max)
    : TCardinalCardProperty(card, 0, caption, {}, RelativeAddress, Writable, defaultValue, min, max),
      m_Directory(directory), m_Id(id) {}

int TMaltorenMFDWordParameter::EffectiveAddress() const {
  return m_Directory->DWordAddress(this);
}

// The two halves lie four bytes apart, not two, because the second ID word sits between them at
// address + 2. The high half comes first: 0x0001 at the address and 0x2345 at address + 4 give
// 0x00012345.
uint32_t TMaltorenMFDWordParameter::GetValue() const {
  const int address = EffectiveAddress();
  return uint32_t(ReadWordValue(address)) << 16 | ReadWordValue(address + 4);
}

// Writes the halves to the same places GetValue reads. The ID words around them are not touched
// here; CreateProperties of the card writes them once.
void TMaltorenMFDWordParameter::SetValue(uint32_t value) {
  StoreValue(IsAllowed(value), [&] {
    const int address = EffectiveAddress();
    WriteWordValue(address, uint16_t(value >> 16));
    WriteWordValue(address + 4, uint16_t(value));
  });
}

// The limits run from 0:00 to 23:59 and are made by TimeOf, as the stored values are. Equal times
// thus yield exactly equal floating-point numbers when compared with the limits.
TMaltorenMFTimeParameter::TMaltorenMFTimeParameter(TCustomMemoryCard *card,
                                                   TMaltorenMFParameterDirectory *directory, uint16_t id,
                                                   const TResourceString *caption, TDateTime defaultValue)
    : TAbstractTimeCardProperty(card, 0, caption, {}, RelativeAddress, Writable, defaultValue, TimeOf(0, 0),
                                TimeOf(23, 59)),
      m_Directory(directory), m_Id(id) {}

int TMaltorenMFTimeParameter::EffectiveAddress() const {
  return m_Directory->TimeAddress(this);
}

TDateTime TMaltorenMFTimeParameter::FromWord(uint16_t word) {
  // The high byte is the hour and the low byte the minute: 0x0B00 is 11:00 and 0x000A is 0:10.
  // Bytes out of range are not caught here; IsValid looks at the raw word for that.
  return TimeOf(word >> 8, word & 0xFF);
}

uint16_t TMaltorenMFTimeParameter::ToWord(TDateTime value) {
  // The reverse of FromWord: 23:00 is minute 1380 and becomes 23 * 256 + 0, or 0x1700. Seconds are
  // rounded to the nearest minute and a date part is dropped.
  const int minutes = MinuteOfDay(value);
  return uint16_t(minutes / 60 * 256 + minutes % 60);
}

bool TMaltorenMFTimeParameter::IsValid() const {
  // The raw bytes are tested before the base test, because the conversion would hide a bad word:
  // 0x0A4B, 10 hours and 75 minutes, turns into 11:15 and would look like a proper time.
  const uint16_t word = ReadWordValue(EffectiveAddress());
  return (word >> 8) <= 23 && (word & 0xFF) <= 59 && TAbstractTimeCardProperty::IsValid();
}

TDateTime TMaltorenMFTimeParameter::GetValue() const {
  return FromWord(ReadWordValue(EffectiveAddress()));
}

void TMaltorenMFTimeParameter::SetValue(TDateTime value) {
  // The value goes through the word format and back before it is checked, so the check sees
  // exactly the minute that will be stored, without seconds or date. A negative value is refused
  // separately, since the conversion would turn it into some valid time of day.
  const TDateTime minute = FromWord(ToWord(value));
  StoreValue(value.Value >= 0 && IsAllowed(minute),
             [&] { WriteWordValue(EffectiveAddress(), ToWord(value)); });
}

TMaltorenMFStringParameter::TMaltorenMFStringParameter(TCustomMemoryCard *card,
                                                       TMaltorenMFParameterDirectory *directory, uint16_t id,
                                                       const TResourceString *caption, int fieldSize,
                                                       const QString &defaultValue)
    : TStringCardProperty(card, 0, caption, fieldSize, RelativeAddress, Writable, defaultValue),
      m_Directory(directory), m_Id(id) {}

// Text fields follow the word table on the card. The address thus depends on the number of word
// entries as well as on the texts listed earlier.
int TMaltorenMFStringParameter::EffectiveAddress() const {
  return m_Directory->StringAddress(this);
}

QString TMaltorenMFStringParameter::GetValue() const {
  // The first byte of the field holds the text length and the text follows it. An empty read gives
  // an empty text, so the length byte is never taken from a field that is not there.
  const QByteArray field = ReadStringValue(EffectiveAddress(), GetLength());
  if (field.isEmpty())
    return {};
  // The stored length is untrusted input: it is read as unsigned and cut to what the field can
  // hold. A byte of 0xFF in a field of 64 bytes yields 63 characters, not 255.
  const int length = std::min(int(uint8_t(field[0])), GetLength() - 1);
  return CardTextFromBytes(field.mid(1, length));
}

void TMaltorenMFStringParameter::SetValue(const QString &value) {
  // One byte is reserved for the length, so a field of 64 bytes takes 63 and one of 192 takes 191
  // bytes of text. The cut is made on the converted bytes, while IsAllowed judges the full text as
  // it was entered.
  const QByteArray text = CardTextToBytes(value).left(std::max(GetLength() - 1, 0));
  StoreValue(IsAllowed(value), [&] { WriteStringValue(EffectiveAddress(), char(text.size()) + text); });
}

QString TMaltorenMFStringParameter::GetValuesText() const {
  // The number shown leaves out the length byte: a field of 64 bytes is announced with 63
  // characters.
  return Format(SCountedTextValues.Load(), {GetLength() - 1});
}

// The true in the argument list makes this byte read-only for users, as its value follows from the
// listed parameters. UpdateDirectory is what writes it.
TMaltorenMFParameterDirectoryIndexCount::TMaltorenMFParameterDirectoryIndexCount(
    TCustomMemoryCard *card, int address, const TResourceString *caption,
    TMaltorenMFParameterDirectory *directory)
    : TByteCardProperty(card, address, caption, {}, RelativeAddress, true, 0, 0,
                        TMaltorenMFParameterDirectory::MaxIndexCount),
      m_Directory(directory) {}

void TMaltorenMFParameterDirectoryIndexCount::SetDefault() {
  // The default is not the 0 given to the constructor but the count that fits the current entries.
  // Resetting the card therefore rebuilds count and index together.
  m_Directory->UpdateDirectory();
}

// The caption pointer is null, so GetCaption is overridden below and must stay so; the base has no
// text to load.
TMaltorenMFParameterDirectory::TMaltorenMFParameterDirectory(TCustomMemoryCard *card)
    : TCustomMemoryCardProperty(card, true, RelativeAddress, nullptr, Address) {}

// The two bytes come in after construction because the count property itself needs a pointer to
// the directory. Until this call GetSize gives 0 and UpdateDirectory does nothing.
void TMaltorenMFParameterDirectory::SetBytes(TByteCardProperty *version,
                                             TMaltorenMFParameterDirectoryIndexCount *indexCount) {
  m_Version = version;
  m_IndexCount = indexCount;
}

QString TMaltorenMFParameterDirectory::GetCaption() const {
  return SDirectory.Load();
}

int TMaltorenMFParameterDirectory::GetSize() const {
  // Three entries of 16 bytes go into a sector of 64 bytes, as its fourth block is the trailer. A
  // count of 12 thus gives 12 * 64 / 3 = 256 bytes. Multiplying before dividing keeps the integer
  // result exact for whole sectors.
  return m_IndexCount ? m_IndexCount->GetValue() * 64 / 3 : 0;
}

void TMaltorenMFParameterDirectory::AddEntry(TCustomMemoryCardProperty *parameter, int size) {
  // A parameter that is already listed is ignored. A second entry would take up room in the table,
  // and the address search would still find the first one.
  if (std::any_of(m_Words.begin(), m_Words.end(),
                  [&](const TWordEntry &e) { return e.Parameter == parameter; }))
    return;
  // New entries go to the end, so the addresses of the earlier words do not change. The texts
  // start behind the last word, however, and a word listed after a text can shift the computed
  // address of that text without moving its stored bytes.
  m_Words.push_back({parameter, size});
  UpdateDirectory();
}

void TMaltorenMFParameterDirectory::AddStringParameter(TMaltorenMFStringParameter *parameter) {
  // Duplicates are ignored as in AddEntry. The list order decides the address of each text, so
  // texts must be listed in the same order each time for stored cards to be read correctly.
  if (std::find(m_Strings.begin(), m_Strings.end(), parameter) != m_Strings.end())
    return;
  m_Strings.push_back(parameter);
  UpdateDirectory();
}

int TMaltorenMFParameterDirectory::WordAddress(const TCustomMemoryCardProperty *parameter) const {
  // Walks the entries in list order and adds up their sizes. The result points 2 bytes into the
  // entry, past its ID word, to where the value starts.
  int running = WordTableStart;
  for (const TWordEntry &entry : m_Words) {
    if (entry.Parameter == parameter)
      return running + 2;
    running += entry.Size;
    // When the position arrives in a sector trailer it moves on by one block, so the next entry
    // starts in a data block and the keys of the sector are not overwritten.
    if (IsTrailer(running / BlockSize))
      running += BlockSize;
  }
  // Marks a parameter that was never listed. Callers use the result as an address without testing
  // it, so listing has to come first.
  return -1;
}

int TMaltorenMFParameterDirectory::StringAddress(const TMaltorenMFStringParameter *parameter) const {
  // With no word entries the texts begin where the word table would. Otherwise they begin in the
  // block after the one that holds the last word entry, so a text never shares a block with words.
  int block = WordTableStart / BlockSize;
  if (!m_Words.empty())
    block = WordAddress(m_Words.back().Parameter) / BlockSize + 1;
  // One step is enough, because two trailers never lie next to each other.
  if (IsTrailer(block))
    ++block;
  for (const TMaltorenMFStringParameter *text : m_Strings) {
    if (text == parameter)
      return block * BlockSize;
    // Rounds the field up to whole blocks: 64 bytes are 4 blocks and 192 bytes are 12.
    int count = (text->GetLength() + BlockSize - 1) / BlockSize;
    // A trailer inside the field costs one more block, and the loop limit grows with the count so
    // that the added block is examined too. A field of 12 blocks starting at block 166 meets the
    // trailer 175, takes 13 blocks, and the next field is computed from 179.
    for (int b = block; b < block + count; ++b)
      if (IsTrailer(b))
        ++count;
    block += count;
  }
  return -1;
}

namespace {

// One index entry: type, location and length high byte first, ID.
QByteArray IndexEntry(uint8_t type, int location, int length, uint16_t id) {
  // Unassigned bytes stay 0xFF, namely 8, 9 and 12 to 15. The entry for type 3, location 2048,
  // length 30 and ID 256 reads 00 03 08 00 00 1E 00 00 FF FF 01 00 and then four times FF.
  QByteArray entry(BlockSize, char(0xFF));
  entry[0] = 0;
  entry[1] = char(type);
  entry[2] = char(location >> 8);
  entry[3] = char(location);
  entry[4] = char(length >> 8);
  entry[5] = char(length);
  entry[6] = 0;
  entry[7] = 0;
  entry[10] = char(id >> 8);
  entry[11] = char(id);
  return entry;
}

} // namespace

// Builds the whole index afresh from the lists: the fixed parameter blocks, one entry for the word
// table, one for each text and an end entry. Nothing is cached, so the result matches the lists at
// the time of the call.
QByteArray TMaltorenMFParameterDirectory::IndexEntries() const {
  enum : uint8_t { End = 0, Text = 1, WordTable = 2, FixedBlock = 3 };
  struct TFixed {
    int Address, Length;
    uint16_t Id;
  };
  // The rows name the factory set and the working set, three blocks each, at the addresses used in
  // the two field tables above. The IDs run parallel to the addresses, 1792 lower: 2112 has the ID
  // 320. A block moved in a field table has to be moved here too.
  static constexpr TFixed Fixed[] = {{2048, 30, 256}, {2112, 20, 320}, {2176, 20, 384},
                                     {2304, 30, 512}, {2368, 20, 576}, {2432, 20, 640}};
  QByteArray index;
  for (const TFixed &block : Fixed)
    index += IndexEntry(FixedBlock, block.Address, block.Length, block.Id);
  // The word table gets a single entry with the ID 0xFFFF, since each word carries its own ID in
  // front of its value. Without words the entry is left out, as there would be no front element to
  // take the address from.
  if (!m_Words.empty()) {
    int length = 0;
    // The length is the sum of the entry sizes alone; trailer blocks that WordAddress skips are
    // not part of it.
    for (const TWordEntry &entry : m_Words)
      length += entry.Size;
    index += IndexEntry(WordTable, WordAddress(m_Words.front().Parameter) / BlockSize, length, 0xFFFF);
  }
  for (const TMaltorenMFStringParameter *text : m_Strings)
    index += IndexEntry(Text, StringAddress(text) / BlockSize, text->GetLength(), text->Id());
  // A type byte of 0 marks the end of the index. The bytes behind the first two stay 0xFF.
  QByteArray end(BlockSize, char(0xFF));
  end[0] = 0;
  end[1] = End;
  return index + end;
}

QByteArray TMaltorenMFParameterDirectory::GetData() const {
  return IndexEntries();
}

void TMaltorenMFParameterDirectory::UpdateDirectory() {
  // Nothing can be written before SetBytes has supplied the count property. Entries listed earlier
  // are not lost: the next update covers the complete lists.
  if (!m_IndexCount)
    return;
  // The update mode lasts until the end of the function and so covers both the read-only count
  // byte and the index bytes written after it.
  TCardUpdateMode update(*MemoryCard());
  const size_t words = m_Words.size();
  // Four word entries count as one, rounded up, and each text counts as one. The 7 words and 10
  // texts of the parameter card give 10 + (7 + 3) / 4 = 12. The upper limit keeps the count within
  // the range of its property and makes the cast to a byte lossless.
  m_IndexCount->SetValue(uint8_t(std::min<size_t>(m_Strings.size() + (words + 3) / 4, MaxIndexCount)));
  MemoryCard()->WriteString(Address, IndexEntries());
}

TSmartCardWorkSpaceClass TMaltorenMFParameterCard::WorkSpaceClass() const {
  return TSmartCardWorkSpaceClass::Of<TMifareParameterCardWorkSpace>();
}

TSmartCardWorkSpace *TMaltorenMFParameterCard::GetWorkSpace(int index) {
  TSmartCardWorkSpace *area = TMaltorenMFCard::GetWorkSpace(index);
  // For a card that is not Mifare, or an index outside the work spaces, the area of the base is
  // returned without changing its flags.
  if (!IsMifare() || index < 0 || index >= GetWorkSpaceCount())
    return area;
  const bool directory =
      index >= TMaltorenMFParameterDirectory::FirstBlock && index <= TMaltorenMFParameterDirectory::LastBlock;
  const bool parameters = (index >= 124 && index <= 159) || (index >= 68 && index <= 255);
  if (directory || parameters) {
    area->SetReadable(true);
    // Trailers stay readable only, so that a write of the parameter card cannot replace the keys
    // and access bits of a sector.
    if (!IsTrailer(index)) {
      area->SetWritable(true);
      // The contents of directory blocks are computed in GetWorkSpaceData and may differ from what
      // was last read. Marking them as modified on each call makes them count as changed even if
      // no user edited them.
      if (directory)
        area->SetModified(true);
    }
  }
  return area;
}

// Directory blocks are answered from the current index, not from stored bytes. Trailers, blocks
// outside the directory, and calls made before the directory exists go to the base.
QByteArray TMaltorenMFParameterCard::GetWorkSpaceData(int index) const {
  if (index < TMaltorenMFParameterDirectory::FirstBlock || index > TMaltorenMFParameterDirectory::LastBlock ||
      IsTrailer(index) || !m_Directory)
    return TMaltorenMFCard::GetWorkSpaceData(index);
  // The index goes to the data blocks from the directory's first block on.
  int ordinal = 0;
  // Counts the data blocks before this one, leaving trailers out. A block four further on with one
  // trailer in between has the ordinal 3 and takes the bytes 48 to 63 of the index.
  for (int block = TMaltorenMFParameterDirectory::FirstBlock; block < index; ++block)
    ordinal += IsTrailer(block) ? 0 : 1;
  const QByteArray index16 = m_Directory->IndexEntries().mid(ordinal * BlockSize, BlockSize);
  // Past the end of the index mid() returns fewer than 16 bytes. Such a block keeps its normal
  // contents, so a block of the wrong size is never handed out.
  return index16.size() == BlockSize ? index16 : TMaltorenMFCard::GetWorkSpaceData(index);
}

void TMaltorenMFParameterCard::CreateProperties() {
  // This calls the grandparent and passes over TMaltorenMFCard, whose version would create one
  // layout straight away. Here the directory has to come first, and three tables follow.
  TCustomNordivMFCard::CreateProperties();
  // The directory is created ahead of the parameters because each of them keeps a pointer to it
  // and asks it for its address.
  m_Directory = CreateCardProperty<TMaltorenMFParameterDirectory>(this);
  m_Directory->SetBytes(
      CreateCardProperty<TByteCardProperty>(this, 1990, &SParameterVersion, std::vector<uint8_t>{},
                                            RelativeAddress, Writable, uint8_t(1), uint8_t(0), uint8_t(1)),
      CreateCardProperty<TMaltorenMFParameterDirectoryIndexCount>(this, 1999, &SDirectorySize, m_Directory));
  m_Kind.Create(this, {MFRestrictionFields, {}});
  m_Kind.Create(this, {MFFactoryParameterFields, {}});
  m_Kind.Create(this, {MFWorkParameterFields, {}});

  // A word-table parameter is listed, then its ID words go in front of its value words.
  const auto addWords = [&](TCustomMemoryCardProperty *parameter, uint16_t id, bool doubleWord) {
    if (doubleWord)
      m_Directory->AddDWordParameter(parameter);
    else
      m_Directory->AddWordParameter(parameter);
    // The address is valid only after the parameter was listed above; before that WordAddress
    // would give -1 and the ID would land at a wrong place.
    const int address = m_Directory->WordAddress(parameter);
    // The layout of a double word is ID, high half, ID + 1, low half, each two bytes. The partner
    // number with ID 2017 therefore also uses 2018, and the station continues with 2019.
    WriteWord(address - 2, id);
    if (doubleWord)
      WriteWord(address + 2, uint16_t(id + 1));
    m_Parameters.push_back(parameter);
  };
  const auto addTime = [&](uint16_t id, const TResourceString &caption, int hour, int minute) {
    addWords(
        CreateCardProperty<TMaltorenMFTimeParameter>(this, m_Directory, id, &caption, TimeOf(hour, minute)),
        id, false);
  };
  // The last two arguments are the default hour and minute. These four times correspond to the
  // stored words 0x000A, 0x0B00, 0x1100 and 0x1700.
  addTime(1985, SDeliveryOffline, 0, 10);
  addTime(1988, SDeliveryOnline1, 11, 0);
  addTime(1989, SDeliveryOnline2, 17, 0);
  addTime(1990, SDeliveryOnline3, 23, 0);
  addWords(CreateCardProperty<TMaltorenMFWordParameter>(this, m_Directory, 2016, &SOperator, 0, 0, 65535),
           2016, false);
  addWords(
      CreateCardProperty<TMaltorenMFDWordParameter>(this, m_Directory, 2017, &SPartner, 0, 0, 0xFFFFFFFF),
      2017, true);
  addWords(CreateCardProperty<TMaltorenMFWordParameter>(this, m_Directory, 2019, &SStation, 0, 0, 65535),
           2019, false);

  // FieldSize counts the bytes on the card including the length byte, so a default may have at
  // most FieldSize - 1 characters. Id is a parameter number and not an address, although 2048 also
  // occurs as an address in the factory table.
  struct TText {
    uint16_t Id;
    const TResourceString *Caption;
    int FieldSize;
    const char *Default;
  };
  static constexpr TText Texts[] = {
      {2048, &SServerPort, 64, "80"},
      {2080, &SServerHost, 192, "sorvex"},
      {2176, &SServerUri, 192, "/cgi-bin/Sorvex.dll/FWS"},
      {2368, &SSimPin, 64, "0000"},
      {2400, &SGprsApn, 64, "internet"},
      {2432, &SGprsProvider, 64, "5911"},
      {2464, &SGprsDialin, 64, "*99***1#"},
      {2496, &SPppUser, 64, ""},
      {2528, &SPppPassword, 64, ""},
      {2560, &SPppAuthentication, 64, "0"},
  };
  // The texts come after all word parameters, since their addresses start behind the last word
  // entry. Their order in the table sets their place on the card, so a new text belongs at the
  // end.
  for (const TText &text : Texts) {
    auto *parameter = CreateCardProperty<TMaltorenMFStringParameter>(
        this, m_Directory, text.Id, text.Caption, text.FieldSize, QString::fromLatin1(text.Default));
    m_Directory->AddStringParameter(parameter);
    m_Parameters.push_back(parameter);
  }
}

void TMaltorenMFParameterCard::GetCardData(TNordivCardData &data) const {
  FillCardData(data, TSmartCardType::SCT_CL_MIFARE_4K, BlankDescription());
  // Must follow FillCardData, which sets the number to 0.
  data.Number = 1;
}

QString TMaltorenMFParameterCard::GetCardName() {
  return SParameterCardName.Load();
}
QString TMaltorenMFParameterCard::BlankDescription() {
  return SBlankParameterCard.Load();
}

// --- registration

std::vector<TCardClassRegistration> RegisterMaltorenCards() {
  // Enter and exit traces bracket the building of the list, so a failure in between shows up as an
  // enter without its exit.
  TraceUnitInitializationEnter(ComponentLogger(), QString::fromLatin1(Unit));
  std::vector<TCardClassRegistration> list;
  const QString maltoren = SFamilyMaltoren.Load();
  // The template arguments are appended from left to right, so the order written here is the order
  // of registration.
  AddRegistrations<TMaltorenValueCard, TMaltorenVorlanCard, TMaltorenParameterCard, TMaltorenAdminCard,
                   TMaltorenServiceCard2, TMaltorenCashInitCard, TMaltorenCounterCard, TMaltorenServiceCard>(
      list, maltoren);
  const QString maltorenMF = SFamilyMaltorenMF.Load();
  AddRegistrations<TMaltorenMFValueCard, TMaltorenMFValueCardID, TMaltorenMFValueCardCustom11,
                   TMaltorenMFValueCardCustom12, TMaltorenMFVorlanCard, TMaltorenMFCounterCard,
                   TMaltorenMFServiceCard, TMaltorenMFHardwareTestCard>(list, maltorenMF);
  // Continues the Mifare family begun in the call before; both calls use the same family name and
  // append to the same list.
  AddRegistrations<TMaltorenMFParameterCard, TMaltorenMFAdminCard, TMaltorenMFGlobalAdminCard>(list,
                                                                                               maltorenMF);
  TraceUnitInitializationExit(ComponentLogger(), QString::fromLatin1(Unit));
  return list;
}

void FinalizeMaltorenCards() {
  TraceUnitFinalizationEnter(ComponentLogger(), QString::fromLatin1(Unit));
  TraceUnitFinalizationExit(ComponentLogger(), QString::fromLatin1(Unit));
}
