/*
 * Describes the memory of Schulthess and Talvero smart cards, on plain memory chips and on Mifare
 * chips, and registers the card classes by family. Constant tables tie byte addresses to captions,
 * ranges, defaults and backup links; layout functions hand these tables out, and the
 * CreateProperties methods turn them into property objects on a card. Values that need their own
 * decoding, limits or hint get property classes, and larger structures become containers that
 * build their members at computed addresses. On Mifare cards the item loops step over sector
 * trailers and the workspace setup keeps those trailers write-protected.
 */
#include "cards/families/SchulthessCards.h"

#include "cards/families/MultiWashCard.h"
#include "cards/model/SC_MifareDefs.h"
#include "library/core/QXDateUtils.h"
#include "library/core/QXFormat.h"
#include "library/core/QXLogging.h"
#include "library/core/QXRange.h"

#include <algorithm>

namespace {

// Serves both as the unit key of the resource strings and as the unit name in the trace calls, so
// a change here affects both.
constexpr const char *Unit = "SchulthessCards";

QX_RESOURCESTRING(SCardTypeBackup, Unit, "Kartentyp (Backup)");
QX_RESOURCESTRING(SUserBackup, Unit, "User (Backup)");
QX_RESOURCESTRING(STestPlace1, Unit, "Testplatz 1");
QX_RESOURCESTRING(STestPlace2, Unit, "Testplatz 2");
QX_RESOURCESTRING(STestPlace3, Unit, "Testplatz 3");

QX_RESOURCESTRING(SLoadCount, Unit, "Anzahl Ladungen");
QX_RESOURCESTRING(SWashKitchenNumber, Unit, "Waschküchennummer");
QX_RESOURCESTRING(SCardValue1, Unit, "Kartenwert 1");
QX_RESOURCESTRING(SCardValue2, Unit, "Kartenwert 2");
QX_RESOURCESTRING(SOperatorNumber, Unit, "Betreibernummer");
QX_RESOURCESTRING(SCardValue3, Unit, "Kartenwert 3");
QX_RESOURCESTRING(SCardValue4, Unit, "Kartenwert 4");
QX_RESOURCESTRING(SDebitValue, Unit, "Abbuchwert");
QX_RESOURCESTRING(SBackupLoadCount, Unit, "Backup Anzahl Ladungen");
QX_RESOURCESTRING(SBackupWashKitchenNumber, Unit, "Backup Waschküchennummer");
QX_RESOURCESTRING(SBackupCardValue1, Unit, "Backup Kartenwert 1");
QX_RESOURCESTRING(SBackupCardValue2, Unit, "Backup Kartenwert 2");
QX_RESOURCESTRING(SBackupCardValue3, Unit, "Backup Kartenwert 3");
QX_RESOURCESTRING(SBackupDebitValue, Unit, "Backup Abbuchwert");

QX_RESOURCESTRING(SLoadCode, Unit, "Ladecode");
QX_RESOURCESTRING(SBackupLoadCode, Unit, "Backup Ladecode");
QX_RESOURCESTRING(SDeviceID, Unit, "Geräte ID");

QX_RESOURCESTRING(SCardSystem, Unit, "Card System");
QX_RESOURCESTRING(SSerialNumber, Unit, "Seriennummer");
QX_RESOURCESTRING(SLastBlockDate, Unit, "Datum vom letzten Block");
QX_RESOURCESTRING(SLastBlockPointer, Unit, "Zeiger zum letzten Servicedatenblock");

QX_RESOURCESTRING(SUser1, Unit, "User 1 Schulthess");
QX_RESOURCESTRING(SUser2, Unit, "User 2 Nordiv");
QX_RESOURCESTRING(SUser4, Unit, "User 4 V-Zug");
QX_RESOURCESTRING(SUser5, Unit, "User 5 Talvero");
QX_RESOURCESTRING(SCheckWashKitchen, Unit, "Überprüfe Waschküchennummer");
QX_RESOURCESTRING(SLoadAmount, Unit, "Ladebetrag [Rp.]");
QX_RESOURCESTRING(SLoadStep, Unit, "Ladebetrag Schrittgrösse [Rp.]");
QX_RESOURCESTRING(SMaxCardValue, Unit, "Maximaler Kartenwert [Rp.]");
QX_RESOURCESTRING(SAcceptedCards, Unit, "Akzeptierte Karten 0 = G2/S2 / 1 = S2");
QX_RESOURCESTRING(SLanguage, Unit, "Sprache");
QX_RESOURCESTRING(SDelivery, Unit, "Einlieferung");
QX_RESOURCESTRING(SExchNrTransfer, Unit, "CARDPAR_CASH_EXCH_NR_TRANSFER");
QX_RESOURCESTRING(SExchNrMSW, Unit, "CARDPAR_CASH_EXCH_NR_MSW");
QX_RESOURCESTRING(SExchNrLSW, Unit, "CARDPAR_CASH_EXCH_NR_LSW");
QX_RESOURCESTRING(SBalMaxTransfer, Unit, "CARDPAR_CASH_OPE_PDV_BAL_MAX_TRANSFER");
QX_RESOURCESTRING(SBalMaxMSW, Unit, "CARDPAR_CASH_OPE_PDV_BAL_MAX_MSW");
QX_RESOURCESTRING(SBalMaxLSW, Unit, "CARDPAR_CASH_OPE_PDV_BAL_MAX_LSW");
QX_RESOURCESTRING(SLgCash, Unit, "CARDPAR_CASH_LG_CASH");
QX_RESOURCESTRING(SLgCustDefault, Unit, "CARDPAR_CASH_LG_CUST_DEFAULT");
QX_RESOURCESTRING(SLcdCust, Unit, "CARDPAR_CASH_PDV_LCD_CUST");
QX_RESOURCESTRING(SLcdOpe, Unit, "CARDPAR_CASH_PDV_LCD_OPE");
QX_RESOURCESTRING(SAutoFinBal, Unit, "CARDPAR_CASH_PDV_AUTO_FIN_BAL");
QX_RESOURCESTRING(SAutoFinBalDayInterval, Unit, "CARDPAR_CASH_PDV_AUTO_FIN_BAL_DAY_INTERVAL");
QX_RESOURCESTRING(SAutoFinBalDayTime, Unit, "CARDPAR_CASH_PDV_AUTO_FIN_BAL_DAY_TIME");
QX_RESOURCESTRING(SAutoFinBalMon, Unit, "CARDPAR_CASH_PDV_AUTO_FIN_BAL_MON");
QX_RESOURCESTRING(SClctAutoPctNight, Unit, "CARDPAR_CASH_PDV_CLCT_AUTO_PCT_NIGHT");
QX_RESOURCESTRING(SClctAutoPctNow, Unit, "CARDPAR_CASH_PDV_CLCT_AUTO_PCT_NOW");

QX_RESOURCESTRING(SValueCardName, Unit, "Schulthess Wertkarte");
QX_RESOURCESTRING(SVorlanCardName, Unit, "Schulthess Ladekarte");
QX_RESOURCESTRING(SParameterCardName, Unit, "Schulthess Parameterkarte");
QX_RESOURCESTRING(SAdminCardName, Unit, "Schulthess Verwaltungskarte");
QX_RESOURCESTRING(SCashInitCardName, Unit, "Schulthess Cash-Init Card");
QX_RESOURCESTRING(SCollectorCardName, Unit, "Schulthess Collector Card");
QX_RESOURCESTRING(SServiceCardName, Unit, "Schulthess Servicekarte");
QX_RESOURCESTRING(SServiceCard2Name, Unit, "Schulthess Service Testprogramm");
QX_RESOURCESTRING(SCounterCardName, Unit, "Schulthess Zählerstandskarte");
QX_RESOURCESTRING(SProgrammCardWSIName, Unit, "Schulthess Programmkarte WSI");
QX_RESOURCESTRING(SProgrammCardSpiritName, Unit, "Schulthess Programmkarte Spirit");
QX_RESOURCESTRING(SProgrammCardWIName, Unit, "Schulthess Programmkarte WI");
QX_RESOURCESTRING(SProgrammCardUSEName, Unit, "Schulthess Programmkarte USE");
QX_RESOURCESTRING(SParameterCard2Name, Unit, "Schulthess Parametrierung");
QX_RESOURCESTRING(STalveroValueCardName, Unit, "Talvero Wertkarte");
QX_RESOURCESTRING(STalveroVorlanCardName, Unit, "Talvero Ladekarte");
QX_RESOURCESTRING(STalveroParameterCardName, Unit, "Talvero Parameterkarte");
QX_RESOURCESTRING(STalveroAdminCardName, Unit, "Talvero Verwaltungskarte");
QX_RESOURCESTRING(STalveroCashInitCardName, Unit, "Talvero Cash-Init Card");
QX_RESOURCESTRING(STalveroCounterCardName, Unit, "Talvero Zählerstandskarte");
QX_RESOURCESTRING(STalveroServiceCardName, Unit, "Talvero Servicekarte");

QX_RESOURCESTRING(SCreditDate, Unit, "Kreditdatum");
QX_RESOURCESTRING(STransaction, Unit, "Transaktion");
QX_RESOURCESTRING(SCardBalance, Unit, "Kartenguthaben");
QX_RESOURCESTRING(SCardBalanceBackup, Unit, "Kartenguthaben Backup");
QX_RESOURCESTRING(SDate, Unit, "Datum");
QX_RESOURCESTRING(SBlockCount, Unit, "Anzahl Blöcke");
QX_RESOURCESTRING(SMachineVariant, Unit, "Maschinenvariante");
QX_RESOURCESTRING(SMachineGeneration, Unit, "Maschinengeneration");
QX_RESOURCESTRING(SWTabVersion, Unit, "WTab Programmversion");
QX_RESOURCESTRING(SWashProgramSet, Unit, "Waschprogrammset");

QX_RESOURCESTRING(
    SWashKitchenNumberHint, Unit,
    "Waschküchennummer, verhindert die Verwedung von Karten an Systemen mit unterschiedlicher Nummer.");
QX_RESOURCESTRING(SDateHint, Unit, "Datum");
QX_RESOURCESTRING(SDateTimeHint, Unit, "Datum und Uhrzeit");
QX_RESOURCESTRING(SDeviceSerialHint, Unit, "Seriennummer, eindeutige Nummer zur Identifizierung des Gerätes");
QX_RESOURCESTRING(SValueHint, Unit, "Kartenguthaben in Währungseinheiten.");

QX_RESOURCESTRING(SLastError, Unit, "Letzter Fehler");
QX_RESOURCESTRING(SPreviousError, Unit, "Vorletzter Fehler");
QX_RESOURCESTRING(SLastProgram, Unit, "Letzte Programmnummer");
QX_RESOURCESTRING(SProgramCounter, Unit, "Programmzähler");
QX_RESOURCESTRING(SOperationTime, Unit, "Betriebszeit");
QX_RESOURCESTRING(SSoftwareNo, Unit, "Softwarenummer");
QX_RESOURCESTRING(SSoftwareRevision, Unit, "Softwarerevision");
QX_RESOURCESTRING(SSoftwareDate, Unit, "Softwaredatum");
QX_RESOURCESTRING(SProductionDate, Unit, "Produktionsdatum");
QX_RESOURCESTRING(SIncrementalNo, Unit, "Fortlaufende Nummer");
QX_RESOURCESTRING(SLastService, Unit, "Letzter Service");
QX_RESOURCESTRING(STechnician, Unit, "Techniker");
QX_RESOURCESTRING(SMachineTime, Unit, "Maschinenzeit");

// The indexed captions take a one-based number: TIndexedCardProperty::GetCaption formats them with
// m_Index + 1, so index 0 shows as "1. Programmnummer". A caption used with an indexed property
// must contain exactly this one integer placeholder.
QX_RESOURCESTRING(SItemProgramNumber, Unit, "%d. Programmnummer");
QX_RESOURCESTRING(SItemTemperatureIndex, Unit, "%d. Temperatureindex");
QX_RESOURCESTRING(SItemProgramPrice, Unit, "%d. Programmpreis");
QX_RESOURCESTRING(SLogCounter, Unit, "%d. Zähler");
QX_RESOURCESTRING(SLogCardNumber, Unit, "%d. Kartennummer");
QX_RESOURCESTRING(SLogProgramPointer, Unit, "%d. Programmpointer");
// "%0:d" names argument 0 explicitly, and GetCaption passes just one argument. The trailing 1 to 5
// is fixed text for the position within a log entry, while the placeholder is the number of the
// entry itself.
QX_RESOURCESTRING(SLogProgramNumber1, Unit, "%0:d. Programmnummer 1");
QX_RESOURCESTRING(SLogProgramNumber2, Unit, "%0:d. Programmnummer 2");
QX_RESOURCESTRING(SLogProgramNumber3, Unit, "%0:d. Programmnummer 3");
QX_RESOURCESTRING(SLogProgramNumber4, Unit, "%0:d. Programmnummer 4");
QX_RESOURCESTRING(SLogProgramNumber5, Unit, "%0:d. Programmnummer 5");

// Some of these texts repeat those of the plain memory cards, but they are separate resources. A
// change of wording has to be made in both places.
QX_RESOURCESTRING(SMFValueCardName, Unit, "Schulthess Wertkarte");
QX_RESOURCESTRING(SMFVorlanCardName, Unit, "Schulthess Ladekarte");
QX_RESOURCESTRING(SMFCounterCardName, Unit, "Schulthess Zählerstandskarte");
QX_RESOURCESTRING(SMFServiceCardName, Unit, "Schulthess Servicekarte");
QX_RESOURCESTRING(SMFHardwareTestCardName, Unit, "Schulthess HWT-Karte");
QX_RESOURCESTRING(SMFAdminCardName, Unit, "Schulthess Verwaltungskarte");
QX_RESOURCESTRING(SMFDataAdminCardName, Unit, "Schulthess Daten- / Verwaltungskarte");
QX_RESOURCESTRING(SMFWashCardName, Unit, "Schulthess Washcard");
QX_RESOURCESTRING(SMF1KBlank, Unit, "Schulthess Mifare Classic 1K Karte");
QX_RESOURCESTRING(SMF4KBlank, Unit, "Schulthess Mifare Classic 4K Karte");

QX_RESOURCESTRING(SFamilySchulthess, Unit, "Schulthess");
QX_RESOURCESTRING(SFamilySchulthessMF, Unit, "Schulthess MF");
QX_RESOURCESTRING(SFamilyTalvero, Unit, "Talvero");

// clang-format off
constexpr TCardFieldDef HeaderFields[] = {
    CardTypeCopyField(30, SCardTypeBackup),
    CardUserCopyField(38, SUserBackup),
    WordField(50, STestPlace1, 0, 65535, 0),
    WordField(52, STestPlace2, 0, 65535, 0),
    WordField(54, STestPlace3, 0, 65535, 0),
};
// clang-format on

constexpr TCardFieldDef ValueCardFields[] = {
    WordField(10, SLoadCount, 0, 65535, 0),
    WordField(12, SWashKitchenNumber, 1000, 19999, 0).Also(0),
    CentsField(14, SCardValue1, 0, 19000, 0),
    CentsField(18, SCardValue2, 0, 19000, 0).BackupOf(14),
    WordField(20, SOperatorNumber, 1000, 9999, 0).Also(0),
    CentsField(22, SCardValue3, 0, 19000, 0).BackupOf(14),
    CentsField(24, SCardValue4, 0, 19000, 0),
    WordField(26, SDebitValue, 0, 1000, 0),
    WordField(32, SBackupLoadCount, 0, 65535, 0).BackupOf(10),
    WordField(34, SBackupWashKitchenNumber, 1000, 19999, 0).Also(0).BackupOf(12),
    CentsField(36, SBackupCardValue1, 0, 19000, 0).BackupOf(14),
    CentsField(40, SBackupCardValue2, 0, 19000, 0).BackupOf(14),
    CentsField(42, SBackupCardValue3, 0, 19000, 0).BackupOf(14),
    WordField(44, SBackupDebitValue, 0, 1000, 0).BackupOf(26),
};

// release() gives up ownership, so whoever calls this factory through the relation table must take
// over and delete the returned object.
TMemoryCardPropertyRelation *CreateOperatorRelation() {
  return QXCreate<TSchulthessOperatorAssetCPR>().release();
}

// The order of the addresses matters: 20 (operator number) becomes member 0 and 24 (card value 4)
// becomes member 1. IsValid casts the members by position and reports a valid relation when a cast
// fails, so swapped addresses would silently switch the check off.
const TCardRelationDef ValueCardRelations[] = {
    {&CreateOperatorRelation, {20, 24}, 2},
};

// BackupOf takes the address of the primary field, not a distance. The copy at 34 points to the
// load code at 12, so moving the primary field means changing both numbers.
constexpr TCardFieldDef VorlanCardFields[] = {
    WordField(12, SLoadCode, 0, 65535, 0),
    WordField(34, SBackupLoadCode, 0, 65535, 0).BackupOf(12),
};

// Uses the same addresses 12 and 34 as VorlanCardFields, but the word there is a wash kitchen
// number here. A card kind must therefore use one of the two layouts, not both. Unlike in
// ValueCardFields, the full word range is allowed.
constexpr TCardFieldDef WashKitchenFields[] = {
    WordField(12, SWashKitchenNumber, 0, 65535, 0),
    WordField(34, SBackupWashKitchenNumber, 0, 65535, 0).BackupOf(12),
};

// The three numbers after a caption are minimum, maximum and default. The load code here starts at
// 1000 because 0 would lie outside its range.
constexpr TCardFieldDef ServiceCard2Fields[] = {
    WordField(64, SDeviceID, 0, 65535, 0),
    WordField(98, SLoadCode, 1000, 9999, 1000),
};

// The serial number at 120 and the date at 122 still lie inside the first 128 bytes, which
// TSchulthessCollectorCard::AreaExtent treats as the header area.
constexpr TCardFieldDef CollectorCardFields[] = {
    WordField(12, SCardSystem, 0, 65535, 0),
    WordField(120, SSerialNumber, 0, 19999, 0),
    CollectorDateField(122, SLastBlockDate),
    WordField(TSchulthessCollectorCard::PointerAddress, SLastBlockPointer, 0, 65535, 0),
};

// For the device ID, minimum, maximum and default are all 252, so that is its one permitted value.
// The four user words work the same way, except that Also(0) admits 0 as well: user 1 may hold
// 0x01AA or 0 and nothing else. Amounts are in Rappen, so the default load amount of 2000 means
// 20.00. Many of the remaining words default to 65535, the value of two 0xFF bytes.
constexpr TCardFieldDef CashInitCardFields[] = {
    WordField(64, SDeviceID, 252, 252, 252),
    WordField(70, SUser1, 0x01AA, 0x01AA, 0x01AA).Also(0),
    WordField(72, SUser2, 0x02AA, 0x02AA, 0x02AA).Also(0),
    WordField(74, SUser4, 0x04AA, 0x04AA, 0x04AA).Also(0),
    WordField(76, SUser5, 0x05AA, 0x05AA, 0x05AA).Also(0),
    WordField(80, SCheckWashKitchen, 0, 1, 0),
    WordField(82, SWashKitchenNumber, 0, 65535, 0).Also(0, 65535),
    WordField(84, SLoadAmount, 100, 10000, 2000),
    WordField(86, SLoadStep, 0, 1000, 500),
    WordField(88, SMaxCardValue, 1000, 19900, 19000),
    WordField(90, SOperatorNumber, 0, 65535, 0),
    WordField(92, SAcceptedCards, 0, 1, 0),
    CashInitLanguageField(94, SLanguage, 1),
    WordField(96, SDelivery, 0, 65535, 65535),
    WordField(160, SExchNrTransfer, 0, 65535, 65535),
    WordField(162, SExchNrMSW, 0, 65535, 65535),
    WordField(164, SExchNrLSW, 0, 65535, 65535),
    WordField(166, SBalMaxTransfer, 0, 65535, 65535),
    WordField(168, SBalMaxMSW, 0, 65535, 65535),
    WordField(170, SBalMaxLSW, 0, 65535, 65535),
    WordField(172, SLgCash, 0, 65535, 65535),
    WordField(174, SLgCustDefault, 0, 65535, 65535),
    WordField(176, SLcdCust, 0, 65535, 65535),
    WordField(178, SLcdOpe, 0, 65535, 65535),
    WordField(180, SAutoFinBal, 0, 65535, 65535),
    WordField(182, SAutoFinBalDayInterval, 0, 65535, 65535),
    WordField(184, SAutoFinBalDayTime, 0, 65535, 65535),
    WordField(186, SAutoFinBalMon, 0, 65535, 65535),
    WordField(188, SClctAutoPctNight, 0, 65535, 65535),
    WordField(190, SClctAutoPctNow, 0, 65535, 65535),
};

// --- Mifare layouts

constexpr bool RelativeField = true;

// Takes just the address, caption, extra values and default from the table entry. The range 1000
// to 19999 is fixed in the property's constructor, so changing the minimum or maximum in a table
// alone does not change what this property accepts. RangeChecked guards the narrowing of the
// default to 16 bits.
TCustomMemoryCardProperty *MakeWashKitchenNumber(TCustomNordivCard *card, const TCardFieldDef &field) {
  return CreateCardProperty<TSchulthessWashKitchenNumberCardProperty>(card, field.Address, field.Caption,
                                                                      FieldExtras<uint16_t>(field),
                                                                      RangeChecked<uint16_t>(field.Default));
}
// Used for property classes that set their own range and default in the constructor. Nothing but
// address and caption reaches the property, so limits written into such a table entry would have
// no effect on it.
template <class P> TCustomMemoryCardProperty *Make(TCustomNordivCard *card, const TCardFieldDef &field) {
  return CreateCardProperty<P>(card, field.Address, field.Caption);
}
// A group of member properties; it has no caption of its own.
template <class P>
TCustomMemoryCardProperty *MakeContainer(TCustomNordivCard *card, const TCardFieldDef &field) {
  return CreateCardProperty<P>(card, field.Address);
}
// Builds the entry at compile time and stores the matching MakeContainer instance as its factory.
// P needs a constructor that takes a card and an address. The address is the start of the whole
// structure, from which the container derives those of its members.
template <class P> constexpr TCardFieldDef ContainerField(int address) {
  TCardFieldDef field{address, TCardFieldKind::Custom};
  field.Factory = &MakeContainer<P>;
  return field;
}

// The first four fields share block 5 (bytes 80 to 95): the date at 92 has two bytes before the
// transaction byte at 94. The balance starts block 6 at byte 96 and its backup starts block 8 at
// byte 128. Block 7 between them is a sector trailer, so the two copies lie in different sectors.
constexpr TCardFieldDef MFValueCardFields[] = {
    CustomField(80, &MakeWashKitchenNumber, SWashKitchenNumber, 1000, 19999, 0).Also(0),
    CustomField(92, &Make<TSchulthessMFDateProperty>, SCreditDate),
    ByteField(94, STransaction, 0, 255, 0),
    ByteField(95, SLanguage, 1, 5, 1),
    CustomField(96, &Make<TSchulthessMFValueCardProperty>, SCardBalance),
    CustomField(128, &Make<TSchulthessMFValueCardProperty>, SCardBalanceBackup).BackupOf(96),
};

// The load code occupies the same place, byte 80, as the wash kitchen number in the other Mifare
// layouts. It is a plain word with the full range, so it needs no factory of its own.
constexpr TCardFieldDef MFVorlanCardFields[] = {
    WordField(80, SLoadCode, 0, 65535, 0).Also(0),
};

constexpr TCardFieldDef MFWashKitchenFields[] = {
    CustomField(80, &MakeWashKitchenNumber, SWashKitchenNumber, 1000, 19999, 0).Also(0),
};

// Byte 1984 is the start of block 124, the first block that
// TSchulthessMFHardwareTestCard::InitWorkSpace opens. The serial number and the date take four
// bytes each, which puts the block count at 1992. A field added beyond that method's block range
// would not be opened by it.
constexpr TCardFieldDef MFHardwareTestFields[] = {
    CustomField(1984, &Make<TSchulthessMFDeviceSerialNumber>, SSerialNumber),
    CustomField(1988, &Make<TSchulthessMFDateTimeProperty>, SDate),
    WordField(1992, SBlockCount, 0, 65535, 0),
};

// The four read-only bytes from 1088 on lie at the start of block 68, which
// TSchulthessMFDataAdminCard::InitWorkSpace opens. The containers get their start addresses from
// constants of the card class. When a structure moves, the block ranges in InitWorkSpace have to
// be checked as well.
constexpr TCardFieldDef MFDataAdminFields[] = {
    CustomField(80, &MakeWashKitchenNumber, SWashKitchenNumber, 1000, 19999, 0).Also(0),
    ByteField(1088, SMachineVariant, 0, 255, 0).ReadOnly(),
    ByteField(1089, SMachineGeneration, 0, 255, 0).ReadOnly(),
    ByteField(1090, SWTabVersion, 0, 255, 1).ReadOnly(),
    ByteField(1091, SWashProgramSet, 0, 255, 0).ReadOnly(),
    ContainerField<TASPBusDParameters>(TSchulthessMFDataAdminCard::MachineInfoAddress),
    ContainerField<TSchulthessUITableData>(TSchulthessMFDataAdminCard::PriceTableAddress),
    ContainerField<TSchulthessCashCardLog>(TSchulthessMFDataAdminCard::CashCardLogAddress),
};

// Price items 250..269 carry the program numbers 31..50.
constexpr int FirstFixedPriceItem = 250;
constexpr int FirstFixedProgramNumber = 31;

// Both ends are included: InBlocks(13, 8, 13) is true and InBlocks(14, 8, 13) is false.
bool InBlocks(int index, int first, int last) {
  return index >= first && index <= last;
}

// The address, or the same place in the next block when it lies in a sector trailer.
int PastTrailer(int address) {
  // Byte 112 is in block 7, a trailer, and becomes 128, the start of block 8; byte 96 in block 6
  // stays as it is. One step is enough because two trailers never follow each other directly on a
  // Mifare Classic card.
  return MifareIsTrailerBlock(MifareBlockOfAddress(uint32_t(address))) ? address + int(MifareBlockSize)
                                                                       : address;
}

} // namespace

// --- relation

bool TSchulthessOperatorAssetCPR::IsValid() const {
  // The casts rely on the member order given in ValueCardRelations: the operator number first,
  // card value 4 second.
  const auto *operatorNumber = dynamic_cast<const TWordCardProperty *>(Members(0));
  const auto *value4 = dynamic_cast<const TCurrencyCardProperty *>(Members(1));
  // A missing member or one of another type cannot be judged, so it counts as valid rather than
  // marking the card as faulty.
  if (!operatorNumber || !value4)
    return true;
  // A nonzero card value 4 requires an operator number. With operator 0 and value 5.00 the
  // relation is invalid; with operator 0 and value 0.00, or operator 1234 and any value, it is
  // valid.
  return operatorNumber->GetValue() != 0 || value4->GetValue() == Currency();
}

// --- base

TCardLayoutDef TSchulthessCard::HeaderLayout() {
  return {HeaderFields, {}};
}

// Builds the properties in three steps: those of the base class, then the header fields common to
// these cards, then the fields of the concrete kind from KindLayout(). The header and the kind
// have separate collections, so a kind's table should not list the header addresses again.
void TSchulthessCard::CreateProperties() {
  TCustomNordivCard::CreateProperties();
  m_Header.Create(this, HeaderLayout());
  m_Kind.Create(this, KindLayout());
}

// --- kinds

TCardLayoutDef TSchulthessValueCard::Layout() {
  // The second member of a layout holds its relations. This is the one layout here that has any;
  // the others pass an empty list.
  return {ValueCardFields, ValueCardRelations};
}
// A free function rather than a class method, so the layout is not bound to a single card class. A
// change to its table reaches each kind that uses it.
TCardLayoutDef SchulthessVorlanLayout() {
  return {VorlanCardFields, {}};
}
TCardLayoutDef SchulthessWashKitchenLayout() {
  return {WashKitchenFields, {}};
}
TCardLayoutDef CashInitCardLayout() {
  return {CashInitCardFields, {}};
}
TCardLayoutDef SchulthessServiceTestLayout() {
  return {ServiceCard2Fields, {}};
}
TCardLayoutDef TSchulthessCollectorCard::Layout() {
  return {CollectorCardFields, {}};
}

QString TSchulthessValueCard::GetCardName() {
  return SValueCardName.Load();
}
QString TSchulthessVorlanCard::GetCardName() {
  return SVorlanCardName.Load();
}
QString TSchulthessParameterCard::GetCardName() {
  return SParameterCardName.Load();
}
QString TSchulthessAdminCard::GetCardName() {
  return SAdminCardName.Load();
}
QString TSchulthessCashInitCard::GetCardName() {
  return SCashInitCardName.Load();
}
QString TSchulthessCollectorCard::GetCardName() {
  return SCollectorCardName.Load();
}
QString TSchulthessServiceCard::GetCardName() {
  return SServiceCardName.Load();
}
QString TSchulthessServiceCard2::GetCardName() {
  return SServiceCard2Name.Load();
}
QString TSchulthessCounterCard::GetCardName() {
  return SCounterCardName.Load();
}
QString TSchulthessProgrammCardWSI::GetCardName() {
  return SProgrammCardWSIName.Load();
}
QString TSchulthessProgrammCardSpirit::GetCardName() {
  return SProgrammCardSpiritName.Load();
}
QString TSchulthessProgrammCardWI::GetCardName() {
  return SProgrammCardWIName.Load();
}
QString TSchulthessProgrammCardUSE::GetCardName() {
  return SProgrammCardUSEName.Load();
}
QString TSchulthessParameterCard2::GetCardName() {
  return SParameterCard2Name.Load();
}
// The Talvero kinds define nothing but their names here. What sets them apart further is the
// family under which RegisterSchulthessCards lists them.
QString TTalveroValueCard::GetCardName() {
  return STalveroValueCardName.Load();
}
QString TTalveroVorlanCard::GetCardName() {
  return STalveroVorlanCardName.Load();
}
QString TTalveroParameterCard::GetCardName() {
  return STalveroParameterCardName.Load();
}
QString TTalveroAdminCard::GetCardName() {
  return STalveroAdminCardName.Load();
}
QString TTalveroCashInitCard::GetCardName() {
  return STalveroCashInitCardName.Load();
}
QString TTalveroCounterCard::GetCardName() {
  return STalveroCounterCardName.Load();
}
QString TTalveroServiceCard::GetCardName() {
  return STalveroServiceCardName.Load();
}

// --- collector card

TSchulthessCollectorCard::TExtent TSchulthessCollectorCard::AreaExtent(int index, uint16_t pointer,
                                                                       int memorySize) {
  // Divides the memory into three areas by index: 0 is the fixed header, 1 the recorded data and 2
  // the rest of the memory. The pointer is the word index of the last data word and decides where
  // area 1 ends and area 2 begins.
  constexpr int HeaderLength = 128;
  // Pointer 100 names the word at bytes 200 and 201, so dataEnd is 202. The 64-bit type leaves
  // room for the subtractions below, which can go negative.
  const int64_t dataEnd = 2 * int64_t(pointer) + 2; // the byte after the last data word
  int64_t dataLength = dataEnd - HeaderLength;
  // Pointers up to 63 end within the header: 63 gives dataEnd 128 and a length of 0. The data area
  // then still gets 64 bytes instead of being empty or negative.
  if (dataLength <= 0)
    dataLength = 64;
  // Areas grow in steps of 64 bytes. For pointer 100 the length is 202 - 128 = 74, which becomes
  // 128, so area 1 covers bytes 128 to 255.
  dataLength = RoundUp64(dataLength);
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
    // For pointer 100, RoundUp64(202) gives 256, exactly where area 1 ends. Pointer 0xFFFF, the
    // value of two 0xFF bytes, takes the start from the data length instead.
    start = pointer == 0xFFFF ? RoundUp64(HeaderLength + dataLength) : RoundUp64(dataEnd);
    length = RoundUp64(memorySize - start);
    break;
  // An unknown index gives an empty extent rather than an error.
  default:
    return {0, 0};
  }
  // The pointer comes from the card and can lie far beyond the chip: 0xFFFF gives a dataEnd of
  // 131072. The extent is therefore passed on together with the real memory size before it is
  // returned.
  return ClippedExtent(start, length, memorySize);
}

// --- Mifare properties

TSchulthessWashKitchenNumberCardProperty::TSchulthessWashKitchenNumberCardProperty(
    TCustomMemoryCard *card, int address, const TResourceString *caption, std::vector<uint16_t> extraValues,
    uint16_t defaultValue)
    : TWordCardProperty(card, address, caption, std::move(extraValues), RelativeField, false, defaultValue,
                        1000, 19999) {}

QString TSchulthessWashKitchenNumberCardProperty::GetHint() const {
  return SWashKitchenNumberHint.Load();
}

// Default and minimum are day 0 and the maximum is day 65535, which is the span of an unsigned
// 16-bit day count. No extra values are accepted outside it.
TSchulthessMFDateProperty::TSchulthessMFDateProperty(TCustomMemoryCard *card, int address,
                                                     const TResourceString *caption)
    : TMFDateCardProperty(card, address, caption, {}, RelativeField, false, TDateTime(0), TDateTime(0),
                          TDateTime(65535)) {}

QString TSchulthessMFDateProperty::GetHint() const {
  return SDateHint.Load();
}

TSchulthessMFDateTimeProperty::TSchulthessMFDateTimeProperty(TCustomMemoryCard *card, int address,
                                                             const TResourceString *caption)
    : TMFDateTimeCardProperty(card, address, caption, {}, RelativeField, false, TDateTime(0), TDateTime(0),
                              TDateTime(65535)) {}

QString TSchulthessMFDateTimeProperty::GetHint() const {
  return SDateTimeHint.Load();
}

// Accepts 1000 to 19999 and, as an extra value, 0xFFFFFFFF, which is what four 0xFF bytes read as.
// Without that entry such a field would count as out of range. The default is the minimum, 1000.
TSchulthessMFDeviceSerialNumber::TSchulthessMFDeviceSerialNumber(TCustomMemoryCard *card, int address,
                                                                 const TResourceString *caption)
    : TCardinalCardProperty(card, address, caption, {0xFFFFFFFFu}, RelativeField, false, 1000u, 1000u,
                            19999u) {}

QString TSchulthessMFDeviceSerialNumber::GetHint() const {
  return SDeviceSerialHint.Load();
}

// The limits come from these overrides and not from constructor arguments or the field table.
// 65000 cents is an upper limit of 650.00, well above the 190.00 (19000 cents) used for the card
// values in ValueCardFields.
Currency TSchulthessMFValueCardProperty::GetMax() const {
  return Currency::FromCents(65000);
}
Currency TSchulthessMFValueCardProperty::GetMin() const {
  return Currency();
}
QString TSchulthessMFValueCardProperty::GetHint() const {
  return SValueHint.Load();
}

// Mifare cards use the byte order of the base class. On other cards the value is two words with
// the high word first: 0x0001 at the address and 0x2345 two bytes on give 0x00012345. The cast
// before the shift keeps the high word from being shifted in a signed int.
uint32_t TSchulthessMIOperationTime::GetValue() const {
  if (MemoryCard()->IsMifare())
    return TCardinalCardProperty::GetValue();
  const int address = EffectiveAddress();
  return uint32_t(ReadWordValue(address)) << 16 | ReadWordValue(address + 2);
}

// Mirrors GetValue and has to choose the same branch and word order, or a stored value would read
// back differently. In the second branch the range check is done first, and its result goes to
// StoreValue along with the write of both words.
void TSchulthessMIOperationTime::SetValue(uint32_t value) {
  if (MemoryCard()->IsMifare()) {
    TCardinalCardProperty::SetValue(value);
    return;
  }
  StoreValue(IsAllowed(value), [&] {
    WriteWordValue(EffectiveAddress(), uint16_t(value >> 16));
    WriteWordValue(EffectiveAddress() + 2, uint16_t(value));
  });
}

// --- machine-information texts

namespace {

// Two is a minimum width, not a maximum: 7 gives "07", but 255 gives "255". The comparisons with
// "255 255" and "255.255.255" below depend on this.
QString TwoDigits(uint8_t value) {
  return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Reads the high byte first: 0x12 and 0x34 give 18 * 256 + 52 = 4660. The casts to uint8_t matter
// because a plain char may be signed, which would make bytes from 0x80 on negative. The array must
// hold at least two bytes.
int WordOf(const QByteArray &bytes) {
  return uint8_t(bytes.at(0)) * 256 + uint8_t(bytes.at(1));
}

// Delphi's Trim: strips control characters and blanks (every byte up to 0x20).
QString TrimmedRaw(const QByteArray &bytes) {
  qsizetype first = 0, last = bytes.size();
  // Input made up of blanks and control characters alone moves first up to last, so the second
  // loop does not run and the result is an empty string. Bytes inside the text are left alone.
  while (first < last && uint8_t(bytes.at(first)) <= 0x20)
    ++first;
  while (last > first && uint8_t(bytes.at(last - 1)) <= 0x20)
    --last;
  // Latin-1 maps each byte to the character with the same code, so a 0xFF byte stays recognisable
  // as U+00FF. The technician check relies on this.
  return QString::fromLatin1(bytes.mid(first, last - first));
}

const QString Dash = QStringLiteral("-");

} // namespace

// Supplies the undecoded bytes, as many as the length given when the property was created. The
// Text functions below index into such bytes without checking the size, so the lengths passed in
// TASPBusDParameters have to match what they read.
QByteArray TSchulthessMIStringProperty::RawBytes() const {
  return ReadStringValue(EffectiveAddress(), GetLength());
}

QString TSchulthessMISoftwareNo::Text(const QByteArray &bytes) {
  QString text = TrimmedRaw(bytes);
  // Sets off the first three characters: "123456" becomes "123 456". The std::min matters for
  // short text, since QString::insert beyond the end would first pad the string with blanks.
  text.insert(std::min<qsizetype>(3, text.size()), QLatin1Char(' '));
  return text;
}

QString TSchulthessMISoftwareRevision::Text(const QByteArray &bytes) {
  return TrimmedRaw(bytes);
}

QString TSchulthessMISoftwareDate::Text(const QByteArray &bytes) {
  QString text = TrimmedRaw(bytes);
  // Anything other than six characters after trimming is not taken as a date and gives an empty
  // text, not a dash.
  if (text.size() != 6)
    return {};
  const QChar separator = SystemDateSeparator();
  // The later position comes first, so that it is not shifted by the other insertion. With a dot
  // as separator "010203" becomes "0102.03" and then "01.02.03".
  text.insert(4, separator);
  text.insert(2, separator);
  return text;
}

QString TSchulthessMISerialNo::Text(const QByteArray &bytes) {
  // The leading zero is put in front whatever the number of digits: 1234 gives "01234". Two 0xFF
  // bytes give "065535", which is why the comparison below includes the zero.
  const QString text = QLatin1Char('0') + QString::number(WordOf(bytes));
  return text == QLatin1String("065535") ? Dash : text;
}

QString TSchulthessMIProductionDate::Text(const QByteArray &bytes) {
  // The bytes 5 and 21 give "05 21". Two 0xFF bytes give "255 255" and are shown as a dash; if
  // just one of them is 0xFF, the numbers are still shown.
  const QString text = TwoDigits(uint8_t(bytes.at(0))) + QLatin1Char(' ') + TwoDigits(uint8_t(bytes.at(1)));
  return text == QLatin1String("255 255") ? Dash : text;
}

QString TSchulthessMIIncrementalNo::Text(const QByteArray &bytes) {
  const QString text = QString::number(WordOf(bytes));
  return text == QLatin1String("65535") ? Dash : text;
}

QString TSchulthessMILastService::Text(const QByteArray &bytes) {
  // Joins three bytes with fixed dots, not the system date separator: 5, 3 and 21 give "05.03.21".
  // The dash appears only if all three bytes are 0xFF.
  const QString text = TwoDigits(uint8_t(bytes.at(0))) + QLatin1Char('.') + TwoDigits(uint8_t(bytes.at(1))) +
                       QLatin1Char('.') + TwoDigits(uint8_t(bytes.at(2)));
  return text == QLatin1String("255.255.255") ? Dash : text;
}

QString TSchulthessMITechnician::Text(const QByteArray &bytes) {
  const QString text = TrimmedRaw(bytes);
  // The sign must be exactly two characters after trimming, so one letter and a blank also give a
  // dash. The second test catches two 0xFF bytes, which trimming does not remove.
  if (text.size() != 2 || text == QString(2, QChar(0xFF)))
    return Dash;
  return text;
}

QString TSchulthessMITime::Text(const QByteArray &bytes) {
  return TwoDigits(uint8_t(bytes.at(0))) + QLatin1Char(':') + TwoDigits(uint8_t(bytes.at(1)));
}

// --- indexed properties

template <class Base> QString TIndexedCardProperty<Base>::GetCaption() const {
  // The base caption is a format pattern, and the zero-based index is shown from one: index 0 with
  // "%d. Zähler" gives "1. Zähler".
  return Format(Base::GetCaption(), {m_Index + 1});
}

// GetCaption is defined in this source file, so other units cannot instantiate it themselves. An
// indexed property over a further base class needs its own line here, or linking can fail.
template class TIndexedCardProperty<TByteCardProperty>;
template class TIndexedCardProperty<TWordCardProperty>;
template class TIndexedCardProperty<TUInt64CardProperty>;
template class TIndexedCardProperty<TCurrencyCardProperty>;

// Outside Mifare the eight bytes are stored with the highest first, so each step shifts the
// earlier bytes up and adds the next at the bottom. The sum is built unsigned because shifting
// bits into the sign of an int64_t is best avoided; the conversion comes at the end.
int64_t TIndexedUInt64CardProperty::GetValue() const {
  if (MemoryCard()->IsMifare())
    return TUInt64CardProperty::GetValue();
  uint64_t value = 0;
  for (int k = 0; k < 8; ++k)
    value = value << 8 | ReadByteValue(EffectiveAddress() + k);
  return int64_t(value);
}

void TIndexedUInt64CardProperty::SetValue(int64_t value) {
  if (MemoryCard()->IsMifare()) {
    TUInt64CardProperty::SetValue(value);
    return;
  }
  StoreValue(IsAllowed(value), [&] {
    // Writes in the order GetValue reads: k = 0 stores bits 56 to 63 and k = 7 the lowest eight
    // bits. Both loops must keep the same order.
    for (int k = 0; k < 8; ++k)
      WriteByteValue(EffectiveAddress() + k, uint8_t(uint64_t(value) >> (8 * (7 - k))));
  });
}

namespace {
// A price byte of 0xFF is 255 tenths, or 25.5. It serves as the extra value, default and maximum
// of the price property, so resetting an item writes 0xFF to its price and not zero.
const Currency ErasedPrice = Currency::FromScaled(255, 1);
}

TIndexedCurrencyCardProperty::TIndexedCurrencyCardProperty(int index, TCustomMemoryCard *card, int address,
                                                           const TResourceString *caption, bool readOnly)
    : TIndexedCardProperty(index, card, address, caption, std::vector<Currency>{ErasedPrice}, RelativeField,
                           readOnly, 1, ErasedPrice, Currency(), ErasedPrice) {}

// The single byte counts tenths: 35 is read as 3.5. The fixed scale of 1 has to agree with the
// number of decimals given in the constructor, because SetValue scales with GetDecimals().
Currency TIndexedCurrencyCardProperty::GetValue() const {
  return Currency::FromScaled(ReadByteValue(EffectiveAddress()), 1);
}

void TIndexedCurrencyCardProperty::SetValue(Currency value) {
  StoreValue(IsAllowed(value), [&] {
    // With one decimal 3.5 is stored as 35. RangeChecked keeps a scaled value that does not fit in
    // one byte from being cut down to a different price.
    WriteByteValue(EffectiveAddress(), RangeChecked<uint8_t>(value.ToScaled(GetDecimals())));
  });
}

// --- containers

TSchulthessMFContainerProperty::TSchulthessMFContainerProperty(TCustomMemoryCard *card, int address)
    : TCustomMemoryCardProperty(card, true, RelativeField, nullptr, address) {}

// A container has no single value to show, so its text is the class name in square brackets.
QString TSchulthessMFContainerProperty::GetText() const {
  return QLatin1Char('[') + ClassName() + QLatin1Char(']');
}

namespace {

// Creates a read-only byte with default 0 and the full range. The address of caption is passed on,
// so the argument must be a long-lived resource string and never a temporary.
TByteCardProperty *MakeByte(TCustomMemoryCard *card, int address, const TResourceString &caption) {
  return CreateCardProperty<TByteCardProperty>(card, address, &caption, std::vector<uint8_t>{}, RelativeField,
                                               true, uint8_t(0), uint8_t(0), uint8_t(255));
}

template <class P>
P *MakeText(TCustomMemoryCard *card, int address, const TResourceString &caption, int length) {
  // The length is the number of raw bytes that P::Text gets to decode. The property is read-only
  // with an empty default.
  return CreateCardProperty<P>(card, address, &caption, length, RelativeField, true, QString());
}

// The index affects the caption and not the address, which the caller must work out for each item.
TIndexedByteCardProperty *MakeByteIndexed(TCustomMemoryCard *card, int address, int index,
                                          const TResourceString &caption, uint8_t max = 255) {
  return CreateCardProperty<TIndexedByteCardProperty>(index, card, address, &caption, std::vector<uint8_t>{},
                                                      RelativeField, true, uint8_t(0), uint8_t(0), max);
}

} // namespace

TASPBusDParameters::TASPBusDParameters(TCustomMemoryCard *card, int address)
    : TSchulthessMFContainerProperty(card, address) {
  // Each offset is written twice, as the key for Member() and within the address of the property.
  // Both must be changed together.
  const auto add = [&](int offset, TCustomMemoryCardProperty *property) {
    m_Members.emplace_back(offset, property);
  };
  add(0, MakeByte(card, address, SLastError));
  add(1, MakeByte(card, address + 1, SPreviousError));
  add(2, MakeByte(card, address + 2, SLastProgram));
  // A three-byte counter at offsets 3 to 5, which is why its maximum is 0xFFFFFF and the next
  // member starts at 6.
  add(3, CreateCardProperty<T3ByteCardProperty>(card, address + 3, &SProgramCounter, std::vector<uint32_t>{},
                                                RelativeField, true, 0u, 0u, 0xFFFFFFu));
  add(6, CreateCardProperty<TSchulthessMIOperationTime>(card, address + 6, &SOperationTime,
                                                        std::vector<uint32_t>{}, RelativeField, true, 0u, 0u,
                                                        0xFFFFFFFFu));
  // From here on the third number is the field length, and each offset plus its length gives the
  // next offset: 10 + 6 = 16, 16 + 2 = 18, 18 + 6 = 24. The last member ends at offset 36, so the
  // structure takes up 37 bytes.
  add(10, MakeText<TSchulthessMISoftwareNo>(card, address + 10, SSoftwareNo, 6));
  add(16, MakeText<TSchulthessMISoftwareRevision>(card, address + 16, SSoftwareRevision, 2));
  add(18, MakeText<TSchulthessMISoftwareDate>(card, address + 18, SSoftwareDate, 6));
  add(24, MakeText<TSchulthessMISerialNo>(card, address + 24, SSerialNumber, 2));
  add(26, MakeText<TSchulthessMIProductionDate>(card, address + 26, SProductionDate, 2));
  add(28, MakeText<TSchulthessMIIncrementalNo>(card, address + 28, SIncrementalNo, 2));
  add(30, MakeText<TSchulthessMILastService>(card, address + 30, SLastService, 3));
  add(33, MakeText<TSchulthessMITechnician>(card, address + 33, STechnician, 2));
  add(35, MakeText<TSchulthessMITime>(card, address + 35, SMachineTime, 2));
}

// Finds a member by its exact start offset. Offset 3 gives the program counter, but 4 lies inside
// it and gives nullptr, so callers have to check the result.
TCustomMemoryCardProperty *TASPBusDParameters::Member(int offset) const {
  for (const auto &[memberOffset, property] : m_Members)
    if (memberOffset == offset)
      return property;
  return nullptr;
}

// An item takes three bytes: program number, temperature index and price. The first two are
// created read-only, while the price can be edited.
TSchulthessUITableDataItem::TSchulthessUITableDataItem(TCustomMemoryCard *card, int address, int index)
    : TSchulthessMFContainerProperty(card, address),
      m_ProgramNumber(MakeByteIndexed(card, address, index, SItemProgramNumber)),
      m_TemperatureIndex(MakeByteIndexed(card, address + 1, index, SItemTemperatureIndex)),
      m_Price(CreateCardProperty<TIndexedCurrencyCardProperty>(index, card, address + 2, &SItemProgramPrice,
                                                               false)) {}

void TSchulthessUITableDataItem::SetDefault() {
  m_ProgramNumber->SetDefault();
  m_TemperatureIndex->SetDefault();
  m_Price->SetDefault();
}

TSchulthessUITableData::TSchulthessUITableData(TCustomMemoryCard *card, int address)
    : TSchulthessMFContainerProperty(card, address) {
  // Five items of three bytes fill bytes 0 to 14 of a block, and byte 15 stays unused. The start
  // address should be the beginning of a data block; from a start at byte 1, for example, the
  // position would never be 15 and items would run across block borders.
  int current = address;
  for (int i = 0; i < ItemCount; ++i) {
    m_Items.push_back(CreateCardProperty<TSchulthessUITableDataItem>(card, current, i));
    current += 3;
    // After the fifth item the position is byte 15, and one more step reaches the next block. If
    // that block is a trailer, PastTrailer moves on by another 16 bytes, so no price item
    // overwrites keys or access bits.
    if (MifareByteInBlock(uint32_t(current)) == 15)
      current += 1;
    current = PastTrailer(current);
  }
}

// Resets the items one by one: program number and temperature index go to 0, the price to its 0xFF
// default.
void TSchulthessUITableData::SetDefault() {
  for (TSchulthessUITableDataItem *item : m_Items)
    item->SetDefault();
}

// One log entry fills a 16-byte block: the counter in bytes 0 and 1, the card number in bytes 2 to
// 9, the program pointer in byte 10 and the program numbers from byte 11 on. These members are
// read-only. The pointer is limited to 0 to 4, which gives as many values as there are program
// captions.
TSchulthessCashCardLogItem::TSchulthessCashCardLogItem(TCustomMemoryCard *card, int address, int index)
    : TSchulthessMFContainerProperty(card, address),
      m_Counter(CreateCardProperty<TIndexedWordCardProperty>(index, card, address, &SLogCounter,
                                                             std::vector<uint16_t>{}, RelativeField, true,
                                                             uint16_t(0), uint16_t(0), uint16_t(65535))),
      m_CardNumber(CreateCardProperty<TIndexedUInt64CardProperty>(
          index, card, address + 2, &SLogCardNumber, std::vector<int64_t>{}, RelativeField, true, int64_t(0),
          std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max())),
      m_ProgramPointer(MakeByteIndexed(card, address + 10, index, SLogProgramPointer, 4)) {
  // The captions are matched to the program numbers by position, so a larger ProgramCount needs
  // more entries here; missing ones would be null pointers and are dereferenced in the loop.
  static constexpr const TResourceString *ProgramCaptions[ProgramCount] = {
      &SLogProgramNumber1, &SLogProgramNumber2, &SLogProgramNumber3, &SLogProgramNumber4,
      &SLogProgramNumber5};
  for (int i = 0; i < ProgramCount; ++i)
    m_ProgramNumbers[size_t(i)] = MakeByteIndexed(card, address + 11 + i, index, *ProgramCaptions[i]);
}

void TSchulthessCashCardLogItem::SetDefault() {
  m_Counter->SetDefault();
  m_CardNumber->SetDefault();
  m_ProgramPointer->SetDefault();
  for (TIndexedByteCardProperty *number : m_ProgramNumbers)
    number->SetDefault();
}

TSchulthessCashCardLog::TSchulthessCashCardLog(TCustomMemoryCard *card, int address)
    : TSchulthessMFContainerProperty(card, address) {
  int current = address;
  for (int i = 0; i < ItemCount; ++i) {
    m_Items.push_back(CreateCardProperty<TSchulthessCashCardLogItem>(card, current, i));
    // Each entry has a block of its own, so the step is a full block, plus another one when the
    // next block is a trailer. As with the price table, the start address itself is not checked.
    current = PastTrailer(current + int(MifareBlockSize));
  }
}

void TSchulthessCashCardLog::SetDefault() {
  for (TSchulthessCashCardLogItem *item : m_Items)
    item->SetDefault();
}

// --- Mifare kinds

void TSchulthessMFCard::CreateProperties() {
  TCustomNordivMFCard::CreateProperties();
  // Unlike TSchulthessCard, the Mifare kinds create no shared header fields; the kind's own layout
  // is all that is added to the base properties.
  m_Kind.Create(this, KindLayout());
}

// Lets the base class fill the record first and then sets the chip type and blank name, so these
// two values win. Any chip other than the 4K type gets the name of the 1K blank.
void TSchulthessMFCard::FillCardData(TNordivCardData &data, TSmartCardType chip) const {
  TCustomNordivMFCard::GetCardData(data);
  data.ChipType = Ord(chip);
  data.BlankName = (chip == TSmartCardType::SCT_CL_MIFARE_4K ? SMF4KBlank : SMF1KBlank).Load();
}

TCardLayoutDef TSchulthessMFValueCard::Layout() {
  return {MFValueCardFields, {}};
}
TCardLayoutDef SchulthessMFVorlanLayout() {
  return {MFVorlanCardFields, {}};
}
TCardLayoutDef SchulthessMFWashKitchenLayout() {
  return {MFWashKitchenFields, {}};
}
TCardLayoutDef SchulthessMFHardwareTestLayout() {
  return {MFHardwareTestFields, {}};
}
TCardLayoutDef SchulthessMFDataAdminLayout() {
  return {MFDataAdminFields, {}};
}

QString TSchulthessMFValueCard::GetCardName() {
  return SMFValueCardName.Load();
}
QString TSchulthessMFVorlanCard::GetCardName() {
  return SMFVorlanCardName.Load();
}
QString TSchulthessMFCounterCard::GetCardName() {
  return SMFCounterCardName.Load();
}
QString TSchulthessMFServiceCard::GetCardName() {
  return SMFServiceCardName.Load();
}
QString TSchulthessMFHardwareTestCard::GetCardName() {
  return SMFHardwareTestCardName.Load();
}
QString TSchulthessMFAdminCard::GetCardName() {
  return SMFAdminCardName.Load();
}
QString TSchulthessMFDataAdminCard::GetCardName() {
  return SMFDataAdminCardName.Load();
}
QString TSchulthessMFWashCard::GetCardName() {
  return SMFWashCardName.Load();
}

void TSchulthessMFValueCard::GetCardData(TNordivCardData &data) const {
  FillCardData(data, TSmartCardType::SCT_CL_MIFARE_1K);
}
void TSchulthessMFVorlanCard::GetCardData(TNordivCardData &data) const {
  FillCardData(data, TSmartCardType::SCT_CL_MIFARE_1K);
}
void TSchulthessMFCounterCard::GetCardData(TNordivCardData &data) const {
  FillCardData(data, TSmartCardType::SCT_CL_MIFARE_1K);
}
void TSchulthessMFServiceCard::GetCardData(TNordivCardData &data) const {
  FillCardData(data, TSmartCardType::SCT_CL_MIFARE_1K);
}
// The administration card leaves the record as the caller filled it.
void TSchulthessMFAdminCard::GetCardData(TNordivCardData &) const {}
// Needs the 4K chip because its fields start at byte 1984, beyond the 1024 bytes of a 1K card. The
// data administration card, with fields from byte 1088 on, has the same need.
void TSchulthessMFHardwareTestCard::GetCardData(TNordivCardData &data) const {
  FillCardData(data, TSmartCardType::SCT_CL_MIFARE_4K);
}
void TSchulthessMFDataAdminCard::GetCardData(TNordivCardData &data) const {
  FillCardData(data, TSmartCardType::SCT_CL_MIFARE_4K);
}
void TSchulthessMFWashCard::GetCardData(TNordivCardData &data) const {
  FillCardData(data, TSmartCardType::SCT_CL_MIFARE_4K);
}

void TSchulthessMFHardwareTestCard::InitWorkSpace(int index, TSmartCardWorkSpace &area) {
  TSchulthessMFCard::InitWorkSpace(index, area);
  // Opens blocks 124 to 243 on top of what the base class has set. Sector trailers in this range
  // become readable but not writable, since they hold the keys and access bits and a wrong write
  // can lock the sector. Without a Mifare chip none of these blocks is writable.
  if (InBlocks(index, 124, 243)) {
    area.SetReadable(true);
    area.SetWritable(IsMifare() && !MifareIsTrailerBlock(uint32_t(index)));
  }
}

void TSchulthessMFDataAdminCard::InitWorkSpace(int index, TSmartCardWorkSpace &area) {
  TSchulthessMFAdminCard::InitWorkSpace(index, area);
  // Sorts blocks into two groups: those listed here can be read and written, while 72 to 74 and
  // 192 to 212 are opened for reading alone. The first group still contains trailers, such as
  // block 11, which the check below excludes from writing. Of the 57 blocks from 128 to 184, the
  // trailers 143, 159 and 175 drop out, leaving 54.
  const bool writable = InBlocks(index, 8, 13) || index == 68 || InBlocks(index, 128, 184);
  if (writable || InBlocks(index, 72, 74) || InBlocks(index, 192, 212))
    area.SetReadable(true);
  if (writable)
    area.SetWritable(IsMifare() && !MifareIsTrailerBlock(uint32_t(index)));
}

void TSchulthessMFDataAdminCard::Init() {
  // The base initialisation has to come first, so that the program numbers set below are not
  // overwritten by it.
  TSchulthessMFAdminCard::Init();
  TSchulthessUITableData *table = PriceTable();
  // Has to stay in scope for the whole loop: the program numbers were created read-only by
  // MakeByteIndexed and are nevertheless written here.
  TCardUpdateMode update(*this);
  for (int i = FirstFixedPriceItem; i < TSchulthessUITableData::ItemCount; ++i) {
    TIndexedByteCardProperty *number = table->Items(i)->ProgramNumber();
    // Skips an item whose bytes would end beyond the memory, so a card object with less memory is
    // not written past its end.
    if (number->EffectiveAddress() + number->GetSize() <= MemorySize())
      number->SetValue(uint8_t(i - FirstFixedPriceItem + FirstFixedProgramNumber));
  }
}

// --- registration

std::vector<TCardClassRegistration> RegisterSchulthessCards() {
  TraceUnitInitializationEnter(ComponentLogger(), QString::fromLatin1(Unit));
  std::vector<TCardClassRegistration> list;
  // The card class is a template argument that cannot be deduced from the family name, hence the
  // explicit add.operator()<C> calls. Entries are appended in call order, which is the order the
  // caller receives.
  auto add = [&list]<class C>(const QString &family) {
    list.push_back(TCardClassRegistration::Of<C>(family));
  };
  const QString schulthess = SFamilySchulthess.Load();
  add.operator()<TSchulthessCashInitCard>(schulthess);
  add.operator()<TSchulthessCollectorCard>(schulthess);
  add.operator()<TSchulthessValueCard>(schulthess);
  add.operator()<TSchulthessVorlanCard>(schulthess);
  add.operator()<TSchulthessParameterCard>(schulthess);
  add.operator()<TSchulthessAdminCard>(schulthess);
  add.operator()<TSchulthessServiceCard>(schulthess);
  add.operator()<TSchulthessServiceCard2>(schulthess);
  add.operator()<TSchulthessCounterCard>(schulthess);
  add.operator()<TSchulthessProgrammCardWSI>(schulthess);
  add.operator()<TSchulthessProgrammCardSpirit>(schulthess);
  add.operator()<TSchulthessProgrammCardWI>(schulthess);
  add.operator()<TSchulthessProgrammCardUSE>(schulthess);
  add.operator()<TSchulthessParameterCard2>(schulthess);
  // This class comes from MultiWashCard.h and is listed in the Schulthess family together with the
  // plain memory cards.
  add.operator()<TMultiWashCard>(schulthess);
  const QString schulthessMF = SFamilySchulthessMF.Load();
  add.operator()<TSchulthessMFValueCard>(schulthessMF);
  add.operator()<TSchulthessMFVorlanCard>(schulthessMF);
  add.operator()<TSchulthessMFCounterCard>(schulthessMF);
  add.operator()<TSchulthessMFServiceCard>(schulthessMF);
  add.operator()<TSchulthessMFHardwareTestCard>(schulthessMF);
  add.operator()<TSchulthessMFAdminCard>(schulthessMF);
  add.operator()<TSchulthessMFDataAdminCard>(schulthessMF);
  add.operator()<TSchulthessMFWashCard>(schulthessMF);
  const QString talvero = SFamilyTalvero.Load();
  add.operator()<TTalveroValueCard>(talvero);
  add.operator()<TTalveroVorlanCard>(talvero);
  add.operator()<TTalveroParameterCard>(talvero);
  add.operator()<TTalveroAdminCard>(talvero);
  add.operator()<TTalveroCashInitCard>(talvero);
  add.operator()<TTalveroCounterCard>(talvero);
  add.operator()<TTalveroServiceCard>(talvero);
  // Pairs with the enter call at the top; an early return added above would leave the trace
  // without its exit entry.
  TraceUnitInitializationExit(ComponentLogger(), QString::fromLatin1(Unit));
  return list;
}

// Has nothing to release, because RegisterSchulthessCards returns its list by value and keeps no
// copy. It just writes the pair of trace entries.
void FinalizeSchulthessCards() {
  TraceUnitFinalizationEnter(ComponentLogger(), QString::fromLatin1(Unit));
  TraceUnitFinalizationExit(ComponentLogger(), QString::fromLatin1(Unit));
}
