#include "cards/families/SchulthessCards.h"

#include "library/core/QXLogging.h"

#include <algorithm>

namespace {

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
QX_RESOURCESTRING(SAreaHeader, Unit, "Karten-Header");
QX_RESOURCESTRING(SAreaData, Unit, "Daten");
QX_RESOURCESTRING(SAreaReserve, Unit, "Reserve");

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

QX_RESOURCESTRING(SFamilySchulthess, Unit, "Schulthess");
QX_RESOURCESTRING(SFamilyTalvero, Unit, "Talvero");

constexpr TCardFieldDef HeaderFields[] = {
    CardTypeCopyField(30, SCardTypeBackup),
    CardUserCopyField(38, SUserBackup),
    WordField(50, STestPlace1, 0, 65535, 0),
    WordField(52, STestPlace2, 0, 65535, 0),
    WordField(54, STestPlace3, 0, 65535, 0),
};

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

TMemoryCardPropertyRelation *CreateOperatorRelation() { return QXCreate<TSchulthessOperatorAssetCPR>().release(); }

const TCardRelationDef ValueCardRelations[] = {
    {&CreateOperatorRelation, {20, 24}, 2},
};

constexpr TCardFieldDef VorlanCardFields[] = {
    WordField(12, SLoadCode, 0, 65535, 0),
    WordField(34, SBackupLoadCode, 0, 65535, 0).BackupOf(12),
};

constexpr TCardFieldDef WashKitchenFields[] = {
    WordField(12, SWashKitchenNumber, 0, 65535, 0),
    WordField(34, SBackupWashKitchenNumber, 0, 65535, 0).BackupOf(12),
};

constexpr TCardFieldDef ServiceCard2Fields[] = {
    WordField(64, SDeviceID, 0, 65535, 0),
    WordField(98, SLoadCode, 1000, 9999, 1000),
};

constexpr TCardFieldDef CollectorCardFields[] = {
    WordField(12, SCardSystem, 0, 65535, 0),
    WordField(120, SSerialNumber, 0, 19999, 0),
    CollectorDateField(122, SLastBlockDate),
    WordField(TSchulthessCollectorCard::PointerAddress, SLastBlockPointer, 0, 65535, 0),
};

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

int RoundUp64(int64_t value) { return int((value + 63) / 64 * 64); }

} // namespace

// --- relation

bool TSchulthessOperatorAssetCPR::IsValid() const {
  const auto *operatorNumber = dynamic_cast<const TWordCardProperty *>(Members(0));
  const auto *value4 = dynamic_cast<const TCurrencyCardProperty *>(Members(1));
  if (!operatorNumber || !value4)
    return true;
  return operatorNumber->GetValue() != 0 || value4->GetValue() == Currency();
}

// --- base

TCardLayoutDef TSchulthessCard::HeaderLayout() { return {HeaderFields, {}}; }

void TSchulthessCard::CreateProperties() {
  TCustomNordivCard::CreateProperties();
  m_Header.Create(this, HeaderLayout());
  m_Kind.Create(this, KindLayout());
}

TCustomMemoryCardProperty *TSchulthessCard::FieldAt(int address) const {
  if (TCustomMemoryCardProperty *property = m_Kind.At(address))
    return property;
  return m_Header.At(address);
}

std::vector<TCardLayout::TEntry> TSchulthessCard::LayoutFields() const {
  std::vector<TCardLayout::TEntry> fields = m_Header.Entries();
  fields.insert(fields.end(), m_Kind.Entries().begin(), m_Kind.Entries().end());
  return fields;
}

// --- kinds

TCardLayoutDef TSchulthessValueCard::Layout() { return {ValueCardFields, ValueCardRelations}; }
TCardLayoutDef SchulthessVorlanLayout() { return {VorlanCardFields, {}}; }
TCardLayoutDef SchulthessWashKitchenLayout() { return {WashKitchenFields, {}}; }
TCardLayoutDef CashInitCardLayout() { return {CashInitCardFields, {}}; }
TCardLayoutDef SchulthessServiceTestLayout() { return {ServiceCard2Fields, {}}; }
TCardLayoutDef TSchulthessCollectorCard::Layout() { return {CollectorCardFields, {}}; }

QString TSchulthessValueCard::GetCardName() { return SValueCardName.Load(); }
QString TSchulthessVorlanCard::GetCardName() { return SVorlanCardName.Load(); }
QString TSchulthessParameterCard::GetCardName() { return SParameterCardName.Load(); }
QString TSchulthessAdminCard::GetCardName() { return SAdminCardName.Load(); }
QString TSchulthessCashInitCard::GetCardName() { return SCashInitCardName.Load(); }
QString TSchulthessCollectorCard::GetCardName() { return SCollectorCardName.Load(); }
QString TSchulthessServiceCard::GetCardName() { return SServiceCardName.Load(); }
QString TSchulthessServiceCard2::GetCardName() { return SServiceCard2Name.Load(); }
QString TSchulthessCounterCard::GetCardName() { return SCounterCardName.Load(); }
QString TSchulthessProgrammCardWSI::GetCardName() { return SProgrammCardWSIName.Load(); }
QString TSchulthessProgrammCardSpirit::GetCardName() { return SProgrammCardSpiritName.Load(); }
QString TSchulthessProgrammCardWI::GetCardName() { return SProgrammCardWIName.Load(); }
QString TSchulthessProgrammCardUSE::GetCardName() { return SProgrammCardUSEName.Load(); }
QString TSchulthessParameterCard2::GetCardName() { return SParameterCard2Name.Load(); }
QString TTalveroValueCard::GetCardName() { return STalveroValueCardName.Load(); }
QString TTalveroVorlanCard::GetCardName() { return STalveroVorlanCardName.Load(); }
QString TTalveroParameterCard::GetCardName() { return STalveroParameterCardName.Load(); }
QString TTalveroAdminCard::GetCardName() { return STalveroAdminCardName.Load(); }
QString TTalveroCashInitCard::GetCardName() { return STalveroCashInitCardName.Load(); }
QString TTalveroCounterCard::GetCardName() { return STalveroCounterCardName.Load(); }
QString TTalveroServiceCard::GetCardName() { return STalveroServiceCardName.Load(); }

// --- collector card

void TSchulthessCollectorCard::Init() {
  TSchulthessCard::Init();
  auto *pointer = FieldAs<TWordCardProperty>(PointerAddress);
  if (pointer->EffectiveAddress() + pointer->GetSize() <= MemorySize())
    WriteWord(pointer->EffectiveAddress(), NewCardPointer);
}

uint16_t TSchulthessCollectorCard::DataPointer() const {
  const auto *pointer = FieldAs<TWordCardProperty>(PointerAddress);
  if (!pointer || pointer->EffectiveAddress() + pointer->GetSize() > MemorySize())
    return NewCardPointer;
  return pointer->GetValue();
}

TSchulthessCollectorCard::TExtent TSchulthessCollectorCard::AreaExtent(int index, uint16_t pointer,
                                                                       int memorySize) {
  constexpr int HeaderLength = 128;
  const int64_t dataEnd = 2 * int64_t(pointer) + 2; // the byte after the last data word
  int64_t dataLength = dataEnd - HeaderLength;
  if (dataLength <= 0)
    dataLength = 64;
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
    start = pointer == 0xFFFF ? RoundUp64(HeaderLength + dataLength) : RoundUp64(dataEnd);
    length = RoundUp64(memorySize - start);
    break;
  default:
    return {0, 0};
  }
  start = std::clamp<int64_t>(start, 0, memorySize);
  length = std::clamp<int64_t>(length, 0, memorySize - start);
  return {int(start), int(length)};
}

TSmartCardWorkSpace *TSchulthessCollectorCard::GetWorkSpace(int index) {
  TSmartCardWorkSpace *area = TSchulthessCard::GetWorkSpace(index);
  if (index >= 0 && index < GetWorkSpaceCount()) {
    auto *memoryArea = static_cast<TMemoryCardWorkSpace *>(area);
    const TExtent extent = AreaExtent(index);
    memoryArea->SetStart(extent.Start);
    memoryArea->SetLength(extent.Length);
  }
  return area;
}

void TSchulthessCollectorCard::InitWorkSpace(int index, TSmartCardWorkSpace &area) {
  TSchulthessCard::InitWorkSpace(index, area);
  static constexpr const TResourceString *Names[] = {&SAreaHeader, &SAreaData, &SAreaReserve};
  auto &memoryArea = static_cast<TMemoryCardWorkSpace &>(area);
  area.SetName(Names[std::clamp(index, 0, 2)]->Load());
  area.SetReadable(true);
  area.SetWritable(true);
  memoryArea.SetEraseByte(index == 0 ? 0x00 : 0xFF);
  const TExtent extent = AreaExtent(index);
  memoryArea.SetStart(extent.Start);
  memoryArea.SetLength(extent.Length);
}

int TSchulthessCollectorCard::WorkSpaceOfAddress(int address) const {
  for (int index = 0; index < GetWorkSpaceCount(); ++index) {
    const TExtent extent = AreaExtent(index);
    if (address >= extent.Start && address < extent.Start + extent.Length)
      return index;
  }
  return -1;
}

QByteArray TSchulthessCollectorCard::GetWorkSpaceData(int index) const {
  if (index < 0 || index >= GetWorkSpaceCount())
    return {};
  const TExtent extent = AreaExtent(index);
  return Image().mid(extent.Start, extent.Length);
}

void TSchulthessCollectorCard::SetWorkSpaceData(int index, const QByteArray &data) {
  if (index < 0 || index >= GetWorkSpaceCount())
    return;
  const TExtent extent = AreaExtent(index);
  WriteImageBytes(extent.Start, data.left(extent.Length));
  TSmartCardWorkSpace *area = GetWorkSpace(index);
  area->SetModified(false);
  area->SetLoaded(true);
}

// --- registration

std::vector<TCardClassRegistration> RegisterSchulthessCards() {
  TraceUnitInitializationEnter(ComponentLogger(), QString::fromLatin1(Unit));
  std::vector<TCardClassRegistration> list;
  auto add = [&list]<class C>(const QString &family) {
    list.push_back({family, &TSmartCardClass::Of<C>(), &TNordivCardClass::Of<C>()});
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
  // TMultiWashCard follows here, the "Schulthess MF" group after it.
  const QString talvero = SFamilyTalvero.Load();
  add.operator()<TTalveroValueCard>(talvero);
  add.operator()<TTalveroVorlanCard>(talvero);
  add.operator()<TTalveroParameterCard>(talvero);
  add.operator()<TTalveroAdminCard>(talvero);
  add.operator()<TTalveroCashInitCard>(talvero);
  add.operator()<TTalveroCounterCard>(talvero);
  add.operator()<TTalveroServiceCard>(talvero);
  TraceUnitInitializationExit(ComponentLogger(), QString::fromLatin1(Unit));
  return list;
}

void FinalizeSchulthessCards() {
  TraceUnitFinalizationEnter(ComponentLogger(), QString::fromLatin1(Unit));
  TraceUnitFinalizationExit(ComponentLogger(), QString::fromLatin1(Unit));
}
