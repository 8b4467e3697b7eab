/*
 * Fits the general card model to Mifare cards: it decides which blocks may be read or written,
 * derives block keys and offers a second view by sector. A key request runs from the area through
 * BlockKey to GetMifareKey, which calls the key routine of the card class. The sector view is
 * built when view mode 2 is first asked for and is kept in two members, a property collection and
 * a list of sectors. Both are dropped together when the card type changes, so that the next
 * request rebuilds them.
 */
#include "cards/model/MifareCard.h"

#include "cards/model/MifareDirectory.h"
#include "cards/model/SC_MifareDefs.h"
#include "library/core/QXFormat.h"
#include "library/core/QXResourceString.h"

namespace {

QX_RESOURCESTRING(SListIndexError, "MifareCard", "Listenindex überschreitet das Maximum (%d)");
QX_RESOURCESTRING(SNoKeyRoutine, "MifareCard", "Abstrakter Fehler");
QX_RESOURCESTRING(SVersionCaption, "MifareCard", "Version");

// Counted over the whole card: block 4 starts at byte 64, and 64 + 15 = 79.
constexpr int VersionAddress = 79; // sector 1, block 0, byte 15
constexpr int FirstLayoutBlock = 4;
constexpr int LastLayoutBlock = 8;

// The access-condition row the vendor's layout gives a block.
uint8_t LayoutKeySelector(int block) {
  switch (block) {
  case 1:
  case 2:
  case 5:
  case 60:
  case 61:
  case 62:
  case 64:
  case 65:
  case 66:
    return 2;
  case 3:
  case 63:
  case 67:
    return 5;
  case 4:
    return 1;
  case 6:
  case 8:
    return 3;
  case 7:
    return 6;
  default:
    return 0;
  }
}

} // namespace

// --- areas

TMifareKey TMifareWorkSpace::GetKeyA(int index) const {
  return Key(index, MifareKeyTypeA);
}

TMifareKey TMifareWorkSpace::GetKeyB(int index) const {
  return Key(index, MifareKeyTypeB);
}

TMifareKey TMifareWorkSpace::Key(int index, uint8_t keyType) const {
  if (index < 0 || index >= GetKeyCount())
    throw EQXCardError(Format(SListIndexError.Load(), {index}));
  // The area computes no key itself; a card of another kind fails with the same error as a class
  // without a key routine.
  const auto *card = dynamic_cast<const TCustomNordivMFCard *>(GetCard());
  if (!card)
    throw EQXCardError(SNoKeyRoutine.Load());
  return card->BlockKey(GetIndex(), keyType, uint8_t(index));
}

void TMifareWorkSpace::Assign(const TQXPersistentBase *Source) {
  TMemoryCardWorkSpace::Assign(Source);
  if (const auto *source = dynamic_cast<const TMifareWorkSpace *>(Source))
    m_KeySelector = source->m_KeySelector;
}

// --- the card

TCustomNordivMFCard::~TCustomNordivMFCard() {
  // Must come first: RemoveProperty checks Destroying() and then leaves the collections alone
  // while they are being torn down.
  BeginDestroy();
  m_NativeProperties.reset();
  m_NativeSectors.clear();
}

TMifareKey TCustomNordivMFCard::GetMifareKey(const TNordivCardClass &cls, const QString &chipID, int block,
                                             uint8_t keyType, uint8_t cardType, uint8_t keyIndex) {
  // Tested before the block number is narrowed to a byte, where a negative or too large value
  // would wrap to another block.
  if (block < 0 || block >= int(MifareBlockCount))
    throw ERangeError();
  const TMifareKeyRoutine routine = cls.KeyAlgorithm();
  if (!routine)
    throw EQXCardError(SNoKeyRoutine.Load());
  uint8_t cardUser = 0;
  TMifareKey key{};
  routine(chipID, uint8_t(block), keyType, cardUser, cardType, keyIndex, key);
  return key;
}

TMifareKey TCustomNordivMFCard::GetMifareKeyEx(const TNordivCardClass &cls, const QString &chipID, int block,
                                               uint8_t keyType, uint8_t, uint8_t cardType, uint8_t keyIndex) {
  return GetMifareKey(cls, chipID, block, keyType, cardType, keyIndex);
}

TMifareKey TCustomNordivMFCard::BlockKey(int block, uint8_t keyType, uint8_t keyIndex) const {
  return GetMifareKey(NordivCardClass(), ChipID(), block, keyType, uint8_t(ClassCardType()), keyIndex);
}

TSmartCardWorkSpaceClass TCustomNordivMFCard::WorkSpaceClass() const {
  return TSmartCardWorkSpaceClass::Of<TMifareWorkSpace>();
}

void TCustomNordivMFCard::InitWorkSpace(int index, TSmartCardWorkSpace &area) {
  TCustomNordivCard::InitWorkSpace(index, area);
  if (auto *block = dynamic_cast<TMifareWorkSpace *>(&area))
    block->SetKeySelector(LayoutKeySelector(index));
  const bool layoutBlock = index >= FirstLayoutBlock && index <= LastLayoutBlock;
  // Runs after the base setup to override it. On a Mifare card blocks 4, 5, 6 and 8 become
  // readable and writable, trailer 7 and block 0 only readable, and block 9 neither.
  area.SetReadable(index == 0 || layoutBlock);
  area.SetWritable(layoutBlock && IsMifare() && !MifareIsTrailerBlock(uint32_t(index)));
}

void TCustomNordivMFCard::BeforeWrite() {
  TCustomNordivCard::BeforeWrite();
  if (!IsMifare())
    return;
  // Repeated just before writing, in case an area was made writable since InitWorkSpace. A trailer
  // holds the sector's keys and access bits, and wrong bits can lock the sector for good.
  for (int block = 0; block < GetWorkSpaceCount(); ++block)
    if (MifareIsTrailerBlock(uint32_t(block)))
      GetWorkSpace(block)->SetWritable(false);
}

void TCustomNordivMFCard::CreateProperties() {
  TCustomNordivCard::CreateProperties();
  m_Version =
      CreateCardProperty<TByteCardProperty>(this, VersionAddress, &SVersionCaption, std::vector<uint8_t>{},
                                            false, true, uint8_t(1), uint8_t(0), uint8_t(1));
}

void TCustomNordivMFCard::SetSmartCardType(TSmartCardType value) {
  // Dropped before the type changes, because the number of sectors depends on it. Pointers
  // obtained from the native view are invalid afterwards.
  if (value != GetSmartCardType())
    DropNativeView();
  TCustomNordivCard::SetSmartCardType(value);
}

TCardEditSmartCardPropertyCollection *TCustomNordivMFCard::GetViewProperties() {
  if (GetViewMode() != 2)
    return TCustomNordivCard::GetViewProperties();
  if (!m_NativeProperties) {
    m_NativeProperties = QXCreate<TMifareCardPropertyCollection>();
    CreateNativeSectors();
  }
  return m_NativeProperties.get();
}

void TCustomNordivMFCard::AddProperty(TCustomSmartCardProperty *property) {
  // Only these two kinds belong to the native view; everything else stays in the ordinary
  // collection. Adding the same one twice has no effect.
  if (!dynamic_cast<TMifareNativeDataCardProperty *>(property) &&
      !dynamic_cast<TMifareAccessConditions *>(property)) {
    TCustomNordivCard::AddProperty(property);
    return;
  }
  if (!m_NativeProperties)
    m_NativeProperties = QXCreate<TMifareCardPropertyCollection>();
  if (!m_NativeProperties->Contains(property))
    m_NativeProperties->Add(property);
}

void TCustomNordivMFCard::RemoveProperty(TCustomSmartCardProperty *property) {
  if (Destroying())
    return;
  TCustomNordivCard::RemoveProperty(property);
  if (m_NativeProperties)
    m_NativeProperties->Extract(property);
}

void TCustomNordivMFCard::CreateNativeSectors() {
  const TSmartCardType type = GetSmartCardType();
  // Types other than these two get no sectors, so their native view stays empty. Sector 16, with
  // the second directory, is reached only on a 4K card, since a 1K card ends at 15.
  const int count = type == TSmartCardType::SCT_CL_MIFARE_1K   ? 16
                    : type == TSmartCardType::SCT_CL_MIFARE_4K ? int(MifareSectorCount)
                                                               : 0;
  for (int sector = 0; sector < count; ++sector) {
    if (sector == 0)
      m_NativeSectors.push_back(QXCreate<TMifareApplicationDirectory1CardProperty>(this));
    else if (sector == 16)
      m_NativeSectors.push_back(QXCreate<TMifareApplicationDirectory2CardProperty>(this));
    else
      m_NativeSectors.push_back(QXCreate<TMifareNativeSectorCardProperty>(this, uint8_t(sector)));
  }
}

// The directory's general purpose byte is an ordinary property: it goes with the view.
void TCustomNordivMFCard::DropNativeView() {
  // Has to run before the sectors are cleared, as the byte can be found only through its sector's
  // trailer. It is taken out of the ordinary collection before it is freed, so no dangling entry
  // remains there.
  for (const auto &sector : m_NativeSectors)
    if (auto *trailer = dynamic_cast<TCustomMADSectorTrailer *>(sector->Trailer()))
      if (TMADGeneralPurposeByte *byte = trailer->GeneralPurposeByte()) {
        TCustomNordivCard::RemoveProperty(byte);
        byte->Free();
      }
  m_NativeProperties.reset();
  m_NativeSectors.clear();
}
