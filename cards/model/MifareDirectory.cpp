/*
 * Builds the block objects of a card sector and lets them read and write their bytes in the card
 * image. A sector's Init calls CreateBlocks, which adds the blocks in order with the trailer last;
 * a trailer's own Init adds an object for its access bytes. Whole-block and access-byte writes
 * share one sequence: fit the text to the size, check MayWrite and the access bytes, store the
 * bytes that differ, then update the backups. The value block setters use the integer and byte
 * writers instead. Trailer and access object both read bytes 6..9 from the image, so a change
 * through one shows in the other.
 */
#include "cards/model/MifareDirectory.h"

#include "cards/model/CardText.h"
#include "cards/model/SC_MifareDefs.h"
#include "library/core/QXBits.h"
#include "library/core/QXFormat.h"
#include "library/core/QXResourceString.h"

#include <QStringList>

namespace {

QX_RESOURCESTRING(SBlockCaption, "MifareDirectory", "Sektor 0x%0:.2x / Block 0x%1:.2x");
QX_RESOURCESTRING(SManufacturerBlock, "MifareDirectory", "Manufacturer Block");
QX_RESOURCESTRING(SGeneralPurposeByte, "MifareDirectory", "General Purpose Byte");
QX_RESOURCESTRING(SDataBlockCondition, "MifareDirectory", "DB%0:d: %1:s");
QX_RESOURCESTRING(STrailerCondition, "MifareDirectory", "ST: %0:s");
QX_RESOURCESTRING(SUserByte, "MifareDirectory", "Res: 0x%0:s");
QX_RESOURCESTRING(STrailerText, "MifareDirectory", "Key A: 0x%0:s / Key B: 0x%1:s / %2:s");

constexpr int AccessBytesOffset = 6;
// Block 3 of sector 0 starts at 3 * 16 = 48, and 48 + 9 = 57.
constexpr int GeneralPurposeByteAddress = 57; // byte 9 of sector 0's trailer

// The bytes padded with 0x00 to (or cut at) `size`.
QByteArray Fitted(const QByteArray &bytes, int size) {
  QByteArray fitted = bytes.left(size);
  fitted.append(size - fitted.size(), '\0');
  return fitted;
}

// Writes the bytes that differ, marking their areas modified.
void StoreDirect(TCustomMemoryCard &card, int address, const QByteArray &bytes) {
  for (int k = 0; k < bytes.size(); ++k)
    if (card.ReadByte(address + k) != uint8_t(bytes[k]))
      card.WriteByte(address + k, uint8_t(bytes[k]));
}

} // namespace

// --- sectors

TMifareNativeSectorCardProperty::TMifareNativeSectorCardProperty(TCustomNordivMFCard *card, uint8_t sector)
    : m_Card(card), m_Sector(sector) {}

int TMifareNativeSectorCardProperty::BlockCount() const {
  return int(MifareBlocksInSector(m_Sector));
}

// Relies on CreateBlocks adding the trailer last. The result is null before the blocks exist, or
// when the last block is of another type.
TMifareSectorTrailer *TMifareNativeSectorCardProperty::Trailer() const {
  return m_Blocks.empty() ? nullptr : dynamic_cast<TMifareSectorTrailer *>(m_Blocks.back());
}

void TMifareNativeSectorCardProperty::Init() {
  TQXObject::Init();
  // CreateBlocks is virtual and the directory sectors override it. Called from the constructor it
  // would run the base version, so the call belongs here, once the object is complete.
  CreateBlocks();
}

void TMifareNativeSectorCardProperty::CreateBlocks() {
  const int count = BlockCount();
  // The access bytes sit in the sector's last block, so they are read from the image before any
  // block object exists. For sector 1 with four blocks this is address 64 + 48 + 6 = 118.
  const QByteArray access = m_Card->ImageCopy(
      int(MifareAddress(m_Sector, uint32_t(count - 1), AccessBytesOffset)), MifareAccessBytesSize);
  for (int block = 0; block < count - 1; ++block) {
    const uint8_t row = MifareDataBlockCondition(access, block, count);
    // The class of a block is settled here, once, from the rows found now; a later write of access
    // bytes does not exchange the object. In a sector of 16 blocks a group of five shares its row,
    // so blocks 0..4 become the same kind together.
    if (row == MifareValueRowIncrement || row == MifareValueRowDecrement)
      AddBlock(CreateCardProperty<TMifareNativeValueBlock>(this, nullptr, block));
    else
      AddBlock(CreateCardProperty<TMifareNativeDataBlock>(this, nullptr, block));
  }
  // Must stay the last addition, because Trailer() takes the last entry.
  AddBlock(CreateCardProperty<TMifareSectorTrailer>(this, nullptr));
}

// --- blocks

TMifareNativeDataCardProperty::TMifareNativeDataCardProperty(TMifareNativeSectorCardProperty *sector,
                                                             const TResourceString *caption,
                                                             int blockInSector)
    : TStringCardProperty(sector->Card(), int(MifareAddress(sector->Sector(), uint32_t(blockInSector), 0)),
                          caption, int(MifareBlockSize), false, false, QString()),
      m_Sector(sector) {}

int TMifareNativeDataCardProperty::BlockInSector() const {
  return int(MifareBlockInSector(uint32_t(Address())));
}

QString TMifareNativeDataCardProperty::GetCaption() const {
  // A block created with a null caption, as the data blocks and trailers here are, gets the text
  // with its sector and block number.
  if (Caption() && Caption()->IsAssigned())
    return TStringCardProperty::GetCaption();
  return Format(SBlockCaption.Load(), {int(m_Sector->Sector()), BlockInSector()});
}

QByteArray TMifareNativeDataCardProperty::ReadStringValue(int address, int length) const {
  return MemoryCard()->ImageCopy(address, length);
}

void TMifareNativeDataCardProperty::WriteStringValue(int address, const QByteArray &text) {
  // The text is brought to full size before the check, so AcceptsBlock judges exactly the bytes
  // that would be stored. A short text clears the rest of the block: 3 bytes given means 13 zero
  // bytes after them.
  const QByteArray block = Fitted(text, GetSize());
  // A refused block raises no error here: the bytes stay as they were, and UpdateBackups still
  // runs.
  if (MayWrite() && AcceptsBlock(block))
    StoreDirect(*MemoryCard(), address, block);
  UpdateBackups();
}

QByteArray TMifareNativeDataCardProperty::BlockBytes() const {
  return ReadStringValue(EffectiveAddress(), int(MifareBlockSize));
}

uint8_t TMifareNativeValueBlock::GetBlockAddress() const {
  return ReadByteValue(EffectiveAddress() + 12);
}

int32_t TMifareNativeValueBlock::GetBlockValue() const {
  return ReadIntegerValue(EffectiveAddress());
}

void TMifareNativeValueBlock::SetBlockAddress(uint8_t value) {
  const int address = EffectiveAddress() + 12;
  // Even positions take the byte and odd ones its complement: 5 gives 05 FA 05 FA.
  for (int k = 0; k < 4; ++k)
    WriteByteValue(address + k, k % 2 ? uint8_t(~value) : value);
}

void TMifareNativeValueBlock::SetBlockValue(int32_t value) {
  const int address = EffectiveAddress();
  // The three integers must change together for the block to keep its value format: 100 is stored
  // as 100, -101, 100. The address bytes 12..15 are not touched.
  WriteIntegerValue(address, value);
  WriteIntegerValue(address + 4, ~value);
  WriteIntegerValue(address + 8, value);
}

TMifareManufacturerBlock::TMifareManufacturerBlock(TMifareNativeSectorCardProperty *sector)
    : TMifareNativeDataCardProperty(sector, &SManufacturerBlock, 0) {}

// --- trailers

TMifareAccessConditions::TMifareAccessConditions(TMifareSectorTrailer *trailer,
                                                 const TResourceString *caption)
    : TStringCardProperty(trailer->MemoryCard(), trailer->EffectiveAddress() + AccessBytesOffset, caption,
                          MifareAccessBytesSize, false, false,
                          CardTextFromBytes(MifareTransportAccessBytes())),
      m_Trailer(trailer) {}

uint8_t TMifareAccessConditions::GetDataBlockCondition(int block) const {
  // The block count decides how blocks map to condition slots, so block 3 is in the first group of
  // a 16-block sector but is the trailer of a 4-block one. The access bytes are read again on each
  // call.
  return MifareDataBlockCondition(AccessBytes(), block, m_Trailer->SectorObject()->BlockCount());
}

QString TMifareAccessConditions::GetCellText() const {
  QStringList parts;
  for (int block = 0; block < m_Trailer->SectorObject()->BlockCount(); ++block)
    parts << Format(SDataBlockCondition.Load(), {block, MifareConditionText(GetDataBlockCondition(block))});
  parts << Format(STrailerCondition.Load(), {MifareConditionText(GetTrailerCondition())});
  parts << Format(SUserByte.Load(), {Format("%.2x", {int(GetUserByte())})});
  return parts.join(QStringLiteral(" / "));
}

QByteArray TMifareAccessConditions::ReadStringValue(int address, int length) const {
  return MemoryCard()->ImageCopy(address, length);
}

void TMifareAccessConditions::WriteStringValue(int address, const QByteArray &text) {
  // Missing bytes become 0. The text FF 07 80 passes the check and is stored with user byte 00,
  // while an empty text becomes four zero bytes, fails the check and is not stored.
  const QByteArray bytes = Fitted(text, GetSize());
  if (MayWrite() && MifareAccessBytesValid(bytes))
    StoreDirect(*MemoryCard(), address, bytes);
  UpdateBackups();
}

TMifareSectorTrailer::TMifareSectorTrailer(TMifareNativeSectorCardProperty *sector,
                                           const TResourceString *caption)
    : TMifareNativeDataCardProperty(sector, caption, sector->BlockCount() - 1) {}

void TMifareSectorTrailer::Init() {
  TMifareNativeDataCardProperty::Init();
  // The access object's constructor asks the trailer for its card and address, so it is created
  // after the trailer's own set-up. Until then m_AccessConditions is null and GetCellText must not
  // be called.
  m_AccessConditions = CreateCardProperty<TMifareAccessConditions>(this, nullptr);
}

bool TMifareSectorTrailer::AcceptsBlock(const QByteArray &block) const {
  // A text that ends before the access bytes was padded with zeros, which fail the inversion
  // check. A six-byte text meant to replace just key A is therefore refused as a whole.
  return MifareAccessBytesValid(block.mid(AccessBytesOffset, MifareAccessBytesSize));
}

QString TMifareSectorTrailer::GetCellText() const {
  // The keys are cut from the block as the image holds it, so they show what is in the image and
  // not what a key set would give.
  return Format(STrailerText.Load(),
                {StrToHex(GetKeyA()), StrToHex(GetKeyB()), m_AccessConditions->GetCellText()});
}

// --- application directory

TMADGeneralPurposeByte::TMADGeneralPurposeByte(TCustomNordivMFCard *card)
    : TByteCardProperty(card, GeneralPurposeByteAddress, &SGeneralPurposeByte, {}, true, false, 0, 0, 255) {}

// The directory has one general purpose byte, in sector 0.
void TCustomMADSectorTrailer::Init() {
  TMifareSectorTrailer::Init();
  // In another sector, such as 16, the pointer stays null, so users of GeneralPurposeByte() must
  // test it. The byte is created for the card and is not added to the sector's block list.
  if (SectorObject()->Sector() == 0)
    m_GeneralPurposeByte = CreateCardProperty<TMADGeneralPurposeByte>(SectorObject()->Card());
}

void TMifareApplicationDirectory1CardProperty::CreateBlocks() {
  // The layout is fixed and the access bytes are not consulted, so a value row in this sector does
  // not turn blocks 1 and 2 into value blocks.
  AddBlock(CreateCardProperty<TMifareManufacturerBlock>(this));
  for (int block = 1; block < 3; ++block)
    AddBlock(CreateCardProperty<TMifareNativeDataBlock>(this, nullptr, block));
  AddBlock(CreateCardProperty<TMAD1SectorTrailer>(this, nullptr));
}

void TMifareApplicationDirectory2CardProperty::CreateBlocks() {
  // Sector 16 has no manufacturer block, so block 0 is a plain data block like 1 and 2. The
  // trailer again goes last for Trailer().
  for (int block = 0; block < 3; ++block)
    AddBlock(CreateCardProperty<TMifareNativeDataBlock>(this, nullptr, block));
  AddBlock(CreateCardProperty<TMAD2SectorTrailer>(this, nullptr));
}
