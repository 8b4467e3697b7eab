/*
 * Adds to the Nordiv and Mifare base classes what the general card kinds need: property fields at
 * fixed addresses, names, and access rules for blocks. Each override here calls its base class
 * first and then adds to or replaces what that call set up. RegisterCommonCards hands out the
 * classes that are to be registered, together with their family names.
 */
#include "cards/model/CommonCards.h"

#include "cards/model/SC_MifareDefs.h"
#include "library/core/QXResourceString.h"

namespace {

QX_RESOURCESTRING(STargetCardType, "CommonCards", "Zielkartentyp");
QX_RESOURCESTRING(STargetCardUser, "CommonCards", "Zieluser");
QX_RESOURCESTRING(SMasterText, "CommonCards", "Master-Text");
QX_RESOURCESTRING(SIDNumber, "CommonCards", "ID-Nummer");
QX_RESOURCESTRING(SNordivCardName, "CommonCards", "Kontaktierte Karte");
QX_RESOURCESTRING(SMFIDCardName, "CommonCards", "MF ID-Card");
QX_RESOURCESTRING(SNordivMFCardName, "CommonCards", "Mifare Karte");
QX_RESOURCESTRING(SMFIDCardBlank, "CommonCards", "Mifare Classic 1K ID-Karte");
QX_RESOURCESTRING(SFamilyCommon, "CommonCards", "Allgemein");
QX_RESOURCESTRING(SFamilyCommonMF, "CommonCards", "Allgemein MF");

constexpr int TargetCardTypeAddress = 18;
constexpr int TargetCardUserAddress = 34;
constexpr int MasterTextAddress = 40;
constexpr int MasterTextLength = 20;
// Sector 1 starts at block 4, so its block 1 is block 5 of the card: 5 * 16 + 8 = 88.
constexpr int IDNumberAddress = 88; // sector 1, block 1, byte 8

} // namespace

void TMasterCard::CreateProperties() {
  TCustomNordivCard::CreateProperties();
  m_TargetCardType =
      CreateCardProperty<TQXCardTypeCardProperty>(this, &STargetCardType, TargetCardTypeAddress);
  m_TargetCardUser =
      CreateCardProperty<TQXCardUserCardProperty>(this, &STargetCardUser, TargetCardUserAddress);
  m_MasterText = CreateCardProperty<TStringCardProperty>(this, MasterTextAddress, &SMasterText,
                                                         MasterTextLength, true, false, QString());
}

QString TNordivCard::GetCardName() {
  return SNordivCardName.Load();
}

QString TMFIDCard::GetCardName() {
  return SMFIDCardName.Load();
}

void TMFIDCard::CreateProperties() {
  TCommonMFCard::CreateProperties();
  m_IDNumber = CreateCardProperty<TCardinalCardProperty>(
      this, IDNumberAddress, &SIDNumber, std::vector<uint32_t>{}, false, false, 0u, 0u, 0xFFFFFFFFu);
}

void TMFIDCard::GetCardData(TNordivCardData &data) const {
  // The inherited call runs first, so the chip type and blank name set below replace whatever it
  // stored.
  TCommonMFCard::GetCardData(data);
  data.ChipType = Ord(TSmartCardType::SCT_CL_MIFARE_1K);
  data.BlankName = SMFIDCardBlank.Load();
}

QString TNordivMFCard::GetCardName() {
  return SNordivMFCardName.Load();
}

void TNordivMFCard::InitWorkSpace(int index, TSmartCardWorkSpace &area) {
  TCommonMFCard::InitWorkSpace(index, area);
  area.SetReadable(true);
  // Set after the inherited call, so these flags have the last word: block 3, the trailer of
  // sector 0, is readable but not writable, while block 4 is writable on a Mifare chip.
  area.SetWritable(index != 0 && IsMifare() && !MifareIsTrailerBlock(uint32_t(index)));
}

std::vector<TCardClassRegistration> RegisterCommonCards() {
  return {TCardClassRegistration::Of<TMasterCard>(SFamilyCommon.Load()),
          TCardClassRegistration::Of<TMFIDCard>(SFamilyCommonMF.Load())};
}
