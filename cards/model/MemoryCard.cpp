/*
 * Keeps the memory image of a card and gives typed access to it as numbers, texts, areas and edit
 * cells. The typed accessors turn a relative address into an image address with Effective and
 * check the span before they touch a byte; their writes end in StoreByte, which also marks the
 * area of the byte as modified. Whole-image changes bypass StoreByte and leave those marks alone.
 * FillEmpty brings image and protection memory back to the sizes of the current chip type, so it
 * must follow each change of type or contents that can alter a size.
 */
#include "cards/model/MemoryCard.h"

#include "cards/model/CardFiles.h"
#include "cards/model/SC_MifareDefs.h"
#include "library/core/QXBits.h"
#include "library/core/QXClassCheck.h"
#include "library/core/QXFormat.h"
#include "library/core/QXRange.h"

#include <algorithm>

namespace {

QX_RESOURCESTRING(SWorkSpaceCaption, "MemoryCard", "%0:s (%1:d-%2:d)");
QX_RESOURCESTRING(SWorkSpaceEraseCaption, "MemoryCard", "%0:s (%1:d-%2:d) löschen mit %3:d");
QX_RESOURCESTRING(SMifareWorkSpaceName, "MemoryCard", "Sektor %d / Block %d");
QX_RESOURCESTRING(SChipTypeNotImplemented, "MemoryCard",
                  "Kartentyp \"%s\" ist nicht vollständig implementiert!");

constexpr int RawBytesSize = 8;
constexpr int Int56Size = 7;
constexpr int64_t Int56Limit = int64_t(1) << 56;

// The blank header regions that PrepareFormat zeroes.
constexpr int SLEBlankFirst = 40;
// The region includes both ends: 91 - 40 + 1 = 52 bytes are zeroed.
constexpr int SLEBlankLast = 91;
constexpr int I2CBlankLast = 61;

} // namespace

// --- areas

// The card's empty area is the one area without a card.
TMemoryCardWorkSpace::TMemoryCardWorkSpace(TCustomSmartCard *card) : TSmartCardWorkSpace(card) {
  // A null card is let through unchecked. Any other card must be a TCustomMemoryCard, because
  // StartUnit casts it without a test.
  if (card)
    CheckInheritsFrom<EMemoryCardError>(card, TCustomMemoryCard::ClassInfo());
}

// On Mifare the start is counted in blocks, so byte 80 gives 80 / 16 = 5; other chips and an area
// without a card give the byte address.
int TMemoryCardWorkSpace::StartUnit() const {
  const auto *card = static_cast<const TCustomMemoryCard *>(GetCard());
  return card && card->IsMifare() ? m_Start / int(MifareBlockSize) : m_Start;
}

// The second number is the last address inside the area: start 16 and length 16 show 16-31.
QString TMemoryCardWorkSpace::GetCaption() const {
  return Format(SWorkSpaceCaption.Load(), {Name(), m_Start, m_Start + m_Length - 1});
}

QString TMemoryCardWorkSpace::GetEraseCaption() const {
  return Format(SWorkSpaceEraseCaption.Load(), {Name(), m_Start, m_Start + m_Length - 1, int(m_EraseByte)});
}

void TMemoryCardWorkSpace::Assign(const TQXPersistentBase *Source) {
  TSmartCardWorkSpace::Assign(Source);
  // A source of another area class passes on just what the inherited Assign copies; start, length
  // and erase byte then stay as they are.
  if (const auto *source = dynamic_cast<const TMemoryCardWorkSpace *>(Source)) {
    m_EraseByte = source->m_EraseByte;
    m_Length = source->m_Length;
    m_Start = source->m_Start;
  }
}

// --- the card

TSmartCardTypes TCustomMemoryCard::SupportedSmartCardTypes() {
  return TSmartCardTypes::Range(TSmartCardType::SCT_I2C_1K, TSmartCardType::SCT_MX_4K);
}

void TCustomMemoryCard::SetSmartCardType(TSmartCardType value) {
  TSmartCard::SetSmartCardType(value);
  // The sizes depend on the type, so this runs after the new type is set. It trims or pads what
  // the image holds and does not blank it.
  FillEmpty();
}

QByteArray TCustomMemoryCard::ImageCopy(int start, int count) const {
  // QByteArray::mid would silently return fewer bytes at the end of the image; the check raises
  // ERangeError instead.
  CheckSpan(start, count);
  return m_Image.mid(start, count);
}

void TCustomMemoryCard::WriteImageBytes(int position, const QByteArray &bytes) {
  CheckSpan(position, int(bytes.size()));
  // As many bytes go in as come out, so the image keeps its size. Unlike StoreByte, this does not
  // mark an area as modified.
  m_Image.replace(position, bytes.size(), bytes);
}

void TCustomMemoryCard::Clear() {
  m_Image.clear();
  m_ProtectionMemory.clear();
  m_ChipID.clear();
  FillEmpty();
}

void TCustomMemoryCard::SetImage(const QByteArray &image) {
  m_Image = image.left(MemorySize());
  FillEmpty();
}

// The chip ID stays: the keys of a Mifare card are derived from it, so an
// image loaded into the card keeps the card it belongs to.
void TCustomMemoryCard::FillEmpty() {
  const int size = MemorySize();
  m_Image.truncate(size);
  if (m_Image.size() < size)
    m_Image.append(size - m_Image.size(), IsMifare() ? '\x00' : '\xFF');
  if (HasSLEHeader()) {
    m_ProtectionMemory.truncate(ProtectionMemoryLength());
    // New protection bytes are zero, so the addresses they cover start out unprotected.
    if (m_ProtectionMemory.size() < ProtectionMemoryLength())
      m_ProtectionMemory.append(ProtectionMemoryLength() - m_ProtectionMemory.size(), '\x00');
  } else {
    // With no protection bytes left, IsProtected answers false for each address and SetProtected
    // does nothing.
    m_ProtectionMemory.clear();
  }
}

void TCustomMemoryCard::PrepareFormat() {
  const TSmartCardType type = GetSmartCardType();
  // The SLE blank region lies beyond the 32 bytes of an SLE 4404.
  const bool sle = HasSLEHeader() && MemorySize() > SLEBlankLast;
  // The comparison relies on the I2C types lying next to each other in the enumeration; a type
  // inserted between the two ends would count as I2C.
  const bool i2c =
      Ord(type) >= Ord(TSmartCardType::SCT_I2C_1K) && Ord(type) <= Ord(TSmartCardType::SCT_I2CX_1024K);
  if (sle)
    WriteImageBytes(SLEBlankFirst, QByteArray(SLEBlankLast - SLEBlankFirst + 1, '\0'));
  else if (i2c || IsNordivChip())
    WriteImageBytes(0, QByteArray(I2CBlankLast + 1, '\0'));
  else
    throw EQXSmartCardTypeNotDefined(Format(SChipTypeNotImplemented.Load(), {ChipTypeName(type)}));
}

void TCustomMemoryCard::SetProtectionMemory(const QByteArray &value) {
  if (!HasSLEHeader())
    return;
  // A value that is too long is cut, and one that is too short is completed with zero bytes by
  // FillEmpty, which leaves the addresses it did not cover unprotected.
  m_ProtectionMemory = value.left(ProtectionMemoryLength());
  FillEmpty();
}

QByteArray TCustomMemoryCard::GetProtectionMemory() const {
  return HasSLEHeader() ? m_ProtectionMemory.left(ProtectionMemoryLength()) : QByteArray();
}

bool TCustomMemoryCard::IsProtected(int address) const {
  if (address < 0 || address >= m_ProtectionMemory.size() * 8)
    return false;
  // One bit per image byte, lowest bit first: address 10 is bit 2 of protection byte 1, mask 0x04.
  // A set bit means protected.
  return (uint8_t(m_ProtectionMemory[address / 8]) >> (address % 8)) & 1;
}

void TCustomMemoryCard::SetProtected(int address, bool flag) {
  if (address < 0 || address >= m_ProtectionMemory.size() * 8)
    return;
  const uint8_t bit = uint8_t(1 << (address % 8));
  // The non-const operator[] detaches shared data first, so copies handed out earlier keep their
  // old bits.
  uint8_t &byte = reinterpret_cast<uint8_t &>(m_ProtectionMemory[address / 8]);
  byte = flag ? uint8_t(byte | bit) : uint8_t(byte & ~bit);
}

QString TCustomMemoryCard::ProtectionText() const {
  return BytesToBitText(m_ProtectionMemory);
}

void TCustomMemoryCard::SetChipID(const QString &value) {
  if (value != m_ChipID)
    m_ChipID = value;
}

// Kinds 1 and 2 derive the code from the image as it is now, with the kind as part of the digest,
// so overwriting addresses 10 to 15 can change the result. Kind 3 takes the fixed code of the
// class, and other kinds get the factory code.
TCardPSC TCustomMemoryCard::GetPSC() const {
  const TMemoryCardClass &cls = MemoryCardClass();
  switch (cls.PSCKind()) {
  case 1:
  case 2:
    return DeriveCardPSC(m_Image, cls.PSCKind());
  case 3:
    return cls.GetFixedPSC();
  default:
    return FactoryPSC;
  }
}

// --- accessors

int TCustomMemoryCard::Effective(int address, bool relative) const {
  // The relative flag matters just on chips with an SLE header, where address 0 then means the
  // first byte behind it; elsewhere both kinds of address are the same.
  return relative && HasSLEHeader() ? address + SLEHeaderSize : address;
}

void TCustomMemoryCard::CheckSpan(int address, int count) const {
  // The sum is formed in 64 bits, so an address near the largest int cannot wrap round to a
  // negative number and pass. A count of 0 is allowed right at the end of the image.
  if (address < 0 || count < 0 || int64_t(address) + count > m_Image.size())
    throw ERangeError();
}

// Gives the place of byte k of a number, where k = 0 is the lowest byte. Mifare stores the lowest
// byte first. Elsewhere three bytes run from high to low, and four bytes at address 8 take k = 0
// to 3 at 9, 8, 11 and 10, so 0x12345678 lies in the image as 56 78 12 34. Reading and writing
// share this mapping, so a change here alters the meaning of stored cards.
int TCustomMemoryCard::NumberByteAddress(int address, int width, int k) const {
  if (IsMifare())
    return address + k;
  if (width == 3)
    return address + 2 - k;
  // Words high byte first, the low word first; an odd last byte stands alone.
  const int word = k / 2;
  if (2 * word + 1 >= width)
    return address + k;
  return address + 2 * word + 1 - k % 2;
}

uint64_t TCustomMemoryCard::ReadNumber(int address, int width) const {
  CheckSpan(address, width);
  uint64_t value = 0;
  for (int k = 0; k < width; ++k)
    value |= uint64_t(uint8_t(m_Image[NumberByteAddress(address, width, k)])) << (8 * k);
  return value;
}

void TCustomMemoryCard::WriteNumber(int address, int width, uint64_t value) {
  // The whole width is checked before the first byte is stored, so a number that does not fit
  // leaves the image untouched.
  CheckSpan(address, width);
  for (int k = 0; k < width; ++k)
    StoreByte(NumberByteAddress(address, width, k), uint8_t(value >> (8 * k)));
}

// Has no bounds test of its own; callers check the span first.
void TCustomMemoryCard::StoreByte(int address, uint8_t value) {
  m_Image[address] = char(value);
  GetWorkSpace(WorkSpaceOfAddress(address))->SetModified(true);
}

// Lists the image address of each character and steps over Mifare trailer blocks, which hold keys
// and access bits. A text of 10 bytes at address 40 takes 40 to 47; address 48 is in block 3, a
// trailer, so the last two go to 64 and 65.
std::vector<int> TCustomMemoryCard::TextAddresses(int address, int length) const {
  std::vector<int> addresses;
  addresses.reserve(size_t(std::max(length, 0)));
  int offset = 0;
  for (int i = 0; i < length; ++i) {
    int a = address + i + offset;
    CheckSpan(a, 1);
    if (IsMifare() && MifareIsTrailerBlock(MifareBlockOfAddress(uint32_t(a)))) {
      // The offset stays for the following characters and grows by another block at each further
      // trailer.
      offset += int(MifareBlockSize);
      a += int(MifareBlockSize);
      // The jump can lead past the end of the image, so the new address needs its own check.
      CheckSpan(a, 1);
    }
    addresses.push_back(a);
  }
  return addresses;
}

uint8_t TCustomMemoryCard::ReadByte(int address, bool relative) const {
  return uint8_t(ReadNumber(Effective(address, relative), 1));
}

void TCustomMemoryCard::WriteByte(int address, uint8_t value, bool relative) {
  WriteNumber(Effective(address, relative), 1, value);
}

uint16_t TCustomMemoryCard::ReadWord(int address, bool relative) const {
  return uint16_t(ReadNumber(Effective(address, relative), 2));
}

void TCustomMemoryCard::WriteWord(int address, uint16_t value, bool relative) {
  WriteNumber(Effective(address, relative), 2, value);
}

uint32_t TCustomMemoryCard::ReadInt24(int address, bool relative) const {
  return uint32_t(ReadNumber(Effective(address, relative), 3));
}

void TCustomMemoryCard::WriteInt24(int address, uint32_t value, bool relative) {
  // WriteNumber would drop the bits above the 24th without notice, so the value passes CheckRange
  // first.
  WriteNumber(Effective(address, relative), 3, CheckRange<uint32_t>(value, 0, 0xFFFFFF));
}

uint32_t TCustomMemoryCard::ReadCardinal(int address, bool relative) const {
  return uint32_t(ReadNumber(Effective(address, relative), 4));
}

void TCustomMemoryCard::WriteCardinal(int address, uint32_t value, bool relative) {
  WriteNumber(Effective(address, relative), 4, value);
}

int32_t TCustomMemoryCard::ReadInteger(int address, bool relative) const {
  return int32_t(ReadCardinal(address, relative));
}

void TCustomMemoryCard::WriteInteger(int address, int32_t value, bool relative) {
  // The bit pattern is kept, so -1 is stored as 0xFFFFFFFF and ReadInteger turns it back into -1.
  WriteCardinal(address, uint32_t(value), relative);
}

int64_t TCustomMemoryCard::ReadInt56(int address, bool relative) const {
  // Other chips answer 0 without a look at the image or a check of the address.
  if (!IsMifare())
    return 0;
  return int64_t(ReadNumber(Effective(address, relative), Int56Size));
}

void TCustomMemoryCard::WriteInt56(int address, int64_t value, bool relative) {
  WriteNumber(Effective(address, relative), Int56Size,
              uint64_t(CheckRange<int64_t>(value, 0, Int56Limit - 1)));
}

QByteArray TCustomMemoryCard::ReadRawBytes(int address, bool relative) const {
  if (!IsMifare())
    return QByteArray(RawBytesSize, '\0');
  return ImageCopy(Effective(address, relative), RawBytesSize);
}

void TCustomMemoryCard::WriteRawBytes(int address, const QByteArray &bytes, bool relative) {
  if (!IsMifare())
    return;
  const int start = Effective(address, relative);
  CheckSpan(start, RawBytesSize);
  // Always eight bytes are stored: longer input is cut, and three bytes are followed by five zero
  // bytes, so no old bytes remain.
  const QByteArray value = bytes.left(RawBytesSize).leftJustified(RawBytesSize, '\0');
  for (int k = 0; k < RawBytesSize; ++k)
    StoreByte(start + k, uint8_t(value[k]));
}

QByteArray TCustomMemoryCard::ReadString(int address, int length, bool relative) const {
  QByteArray text;
  for (int a : TextAddresses(Effective(address, relative), length))
    text += m_Image[a];
  return text;
}

void TCustomMemoryCard::WriteString(int address, const QByteArray &text, bool relative) {
  // All addresses are worked out and checked before the first store, so a text that runs off the
  // image raises ERangeError with nothing written.
  const std::vector<int> addresses = TextAddresses(Effective(address, relative), int(text.size()));
  for (size_t i = 0; i < addresses.size(); ++i)
    StoreByte(addresses[i], uint8_t(text[qsizetype(i)]));
}

QByteArray TCustomMemoryCard::ReadSwappedString(int address, int length, bool relative) const {
  const QByteArray bytes = ReadString(address, length, relative);
  QByteArray text = bytes;
  // Pairs are exchanged and an odd last byte stays in place: the stored bytes ABCDE read as BADCE.
  // The unchanged copy in bytes is needed because text is overwritten on the way.
  for (qsizetype i = 0; i + 1 < text.size(); i += 2) {
    text[i] = bytes[i + 1];
    text[i + 1] = bytes[i];
  }
  return text;
}

void TCustomMemoryCard::WriteSwappedString(int address, const QByteArray &text, int length, bool relative) {
  // Blanks fill the text up to the field length before the swap, so the rest of an older, longer
  // text is overwritten: ABC in a field of 4 is stored as BA, a blank and C.
  QByteArray swapped = text.left(length).leftJustified(length, ' ');
  for (qsizetype i = 0; i + 1 < swapped.size(); i += 2)
    std::swap(swapped[i], swapped[i + 1]);
  WriteString(address, swapped, relative);
}

// --- areas

int TCustomMemoryCard::AreaUnit() const {
  return IsMifare() ? int(MifareBlockSize) : ChipPageSize(GetSmartCardType());
}

int TCustomMemoryCard::WorkSpaceOfAddress(int address) const {
  const int unit = AreaUnit();
  // The test for a unit of 0 must come before the division below. An address outside the areas
  // gives -1; on Mifare address 50 gives area 3.
  if (unit == 0 || address < 0 || address >= GetWorkSpaceCount() * unit)
    return -1;
  return address / unit;
}

QByteArray TCustomMemoryCard::GetWorkSpaceData(int index) const {
  if (index < 0 || index >= GetWorkSpaceCount())
    return {};
  return m_Image.mid(index * AreaUnit(), AreaUnit());
}

void TCustomMemoryCard::SetWorkSpaceData(int index, const QByteArray &data) {
  if (index < 0 || index >= GetWorkSpaceCount())
    return;
  const int start = index * AreaUnit();
  // Cut at the end of the image, so the replacement cannot make it grow.
  const QByteArray fitting = data.left(m_Image.size() - start);
  m_Image.replace(start, fitting.size(), fitting);
  TSmartCardWorkSpace *area = GetWorkSpace(index);
  // The area now counts as loaded and unchanged, the opposite of a write through StoreByte, which
  // would mark it as modified.
  area->SetModified(false);
  area->SetLoaded(true);
}

void TCustomMemoryCard::InitWorkSpace(int index, TSmartCardWorkSpace &area) {
  TSmartCard::InitWorkSpace(index, area);
  // The cast holds because WorkSpaceClass names TMemoryCardWorkSpace as the class of the areas; an
  // override that names another class must derive from it.
  auto &memoryArea = static_cast<TMemoryCardWorkSpace &>(area);
  memoryArea.SetStart(index * AreaUnit());
  memoryArea.SetLength(AreaUnit());
  if (IsMifare()) {
    // Areas are blocks on Mifare: index 5 lies in sector 1, whose first block is 4, and is named
    // Sektor 1 / Block 1.
    const uint32_t sector = MifareSectorOfBlock(uint32_t(index));
    area.SetName(
        Format(SMifareWorkSpaceName.Load(), {sector, uint32_t(index) - MifareFirstBlockOfSector(sector)}));
    // Block 0 of a Mifare card holds the maker's data and cannot be rewritten. Trailers stay
    // writable at this level; a derived class may narrow that.
    area.SetWritable(index != 0);
  }
}

TSmartCardWorkSpaceClass TCustomMemoryCard::WorkSpaceClass() const {
  return TSmartCardWorkSpaceClass::Of<TMemoryCardWorkSpace>();
}

TMemoryCardWorkSpace *TCustomMemoryCard::MemoryWorkSpace(int index) {
  return static_cast<TMemoryCardWorkSpace *>(GetWorkSpace(index));
}

void TCustomMemoryCard::EraseWorkSpace(int index) {
  // A trailer is left out because the erase byte would overwrite the sector's keys and access
  // conditions.
  if (IsMifare() && index >= 0 && index < GetWorkSpaceCount() && MifareIsTrailerBlock(uint32_t(index)))
    return;
  const TMemoryCardWorkSpace *area = MemoryWorkSpace(index);
  for (int address = area->Start(); address < area->Start() + area->Length(); ++address)
    WriteByte(address, area->EraseByte());
}

// --- properties

const TQXClassInfo &TCustomMemoryCard::PropertyCollectionClass() const {
  return TMemoryCardPropertyCollection::ClassInfo();
}

// Skips properties that are unavailable or have no memory address. A property may end exactly at
// the memory size: address 88 with 4 bytes needs 92.
bool TCustomMemoryCard::PropertiesFitMemory() {
  TCustomSmartCardPropertyCollection *properties = Properties();
  for (int i = 0; i < properties->Count(); ++i) {
    const auto *property = dynamic_cast<const TCustomMemoryCardProperty *>(properties->Items(i));
    if (property && property->GetAvailable() &&
        property->EffectiveAddress() + property->GetSize() > MemorySize())
      return false;
  }
  return true;
}

void TCustomMemoryCard::CreateByteProperties() {
  // Cell addresses are relative, so the SLE header, whose size Effective(0, true) returns, is
  // taken off the count.
  const int cells = MemorySize() - Effective(0, true);
  for (int address = 0; address < cells; ++address)
    CreateCardProperty<TMCCardEditByteSmartCardProperty>(this, address);
}

void TCustomMemoryCard::CreateWordProperties() {
  const int cells = MemorySize() - Effective(0, true);
  // With an odd number of bytes the last one gets no word cell.
  for (int address = 0; address + 1 < cells; address += 2)
    CreateCardProperty<TMCCardEditWordSmartCardProperty>(this, address);
}

void TCustomMemoryCard::Assign(const TQXPersistentBase *Source) {
  TSmartCard::Assign(Source);
  if (const auto *source = dynamic_cast<const TCustomMemoryCard *>(Source)) {
    m_Image = source->m_Image;
    m_ProtectionMemory = source->m_ProtectionMemory;
    m_ChipID = source->m_ChipID;
    // The copied image may come from a chip of another size, so it is fitted to this card's type
    // at the end.
    FillEmpty();
  }
}

// --- raw cells

namespace {

const TCustomMemoryCard &CellCard(const TCustomCardEditSmartCardProperty &cell) {
  // The unchecked cast relies on RequireMemoryCard, through which the cell constructors pass their
  // card.
  return *static_cast<const TCustomMemoryCard *>(cell.GetCard());
}

TCustomMemoryCard &CellCard(TCustomCardEditSmartCardProperty &cell) {
  return *static_cast<TCustomMemoryCard *>(cell.GetCard());
}

// The image address of a cell: its address after the SLE header.
int CellImageAddress(const TCardEditRawSmartCardProperty &cell) {
  return cell.Address() + (CellCard(cell).HasSLEHeader() ? TCustomMemoryCard::SLEHeaderSize : 0);
}

// Any protected byte of the cell makes it read-only.
bool CellProtected(const TCardEditRawSmartCardProperty &cell) {
  for (int k = 0; k < cell.GetSize(); ++k)
    if (CellCard(cell).IsProtected(CellImageAddress(cell) + k))
      return true;
  return false;
}

// The bytes of the cell as they lie in the image, byte by byte (a text write
// would skip a Mifare trailer and land in the next block); nothing on a
// read-only cell.
void SetCellData(TCardEditRawSmartCardProperty &cell, const QByteArray &data) {
  const QByteArray bytes = data.left(cell.GetSize());
  // Data shorter than the cell is ignored as a whole, and equal data is not written, which keeps
  // the area from being marked as modified.
  if (bytes.size() != cell.GetSize() || cell.GetReadOnly() || bytes == cell.GetData())
    return;
  for (int k = 0; k < cell.GetSize(); ++k)
    CellCard(cell).WriteByte(CellImageAddress(cell) + k, uint8_t(bytes[k]));
}

// Returns the card so that the check can stand in the initialiser list and run before the base
// constructor receives the card.
TCustomSmartCard *RequireMemoryCard(TCustomSmartCard *card) {
  CheckInheritsFrom<EMemoryCardError>(card, TCustomMemoryCard::ClassInfo());
  return card;
}

} // namespace

TMCCardEditByteSmartCardProperty::TMCCardEditByteSmartCardProperty(TCustomSmartCard *card, int address)
    : TCardEditByteSmartCardProperty(RequireMemoryCard(card), address) {}

int TMCCardEditByteSmartCardProperty::GetAddress() const {
  return CellImageAddress(*this);
}

bool TMCCardEditByteSmartCardProperty::GetReadOnly() const {
  return CellProtected(*this);
}

QByteArray TMCCardEditByteSmartCardProperty::GetData() const {
  return CellCard(*this).ImageCopy(GetAddress(), 1);
}

void TMCCardEditByteSmartCardProperty::SetData(const QByteArray &data) {
  SetCellData(*this, data);
}

uint8_t TMCCardEditByteSmartCardProperty::GetValue() const {
  // Address() is relative while GetAddress() is already the image address; combining GetAddress()
  // with the relative flag would add the SLE header twice.
  return CellCard(*this).ReadByte(Address(), true);
}

void TMCCardEditByteSmartCardProperty::SetValue(uint8_t value) {
  if (!GetReadOnly() && value != GetValue())
    CellCard(*this).WriteByte(Address(), value, true);
}

TMCCardEditWordSmartCardProperty::TMCCardEditWordSmartCardProperty(TCustomSmartCard *card, int address)
    : TCardEditWordSmartCardProperty(RequireMemoryCard(card), address) {}

int TMCCardEditWordSmartCardProperty::GetAddress() const {
  return CellImageAddress(*this);
}

bool TMCCardEditWordSmartCardProperty::GetReadOnly() const {
  return CellProtected(*this);
}

// Gives the two bytes in image order on each chip, whereas GetValue follows the chip's byte order:
// 12 34 is the value 0x1234 on a contact chip and 0x3412 on Mifare.
QByteArray TMCCardEditWordSmartCardProperty::GetData() const {
  return CellCard(*this).ImageCopy(GetAddress(), 2);
}

void TMCCardEditWordSmartCardProperty::SetData(const QByteArray &data) {
  SetCellData(*this, data);
}

uint16_t TMCCardEditWordSmartCardProperty::GetValue() const {
  return CellCard(*this).ReadWord(Address(), true);
}

void TMCCardEditWordSmartCardProperty::SetValue(uint16_t value) {
  if (!GetReadOnly() && value != GetValue())
    CellCard(*this).WriteWord(Address(), value, true);
}

// --- card streams and files

void TCustomMemoryCard::ReadData(QIODevice &stream) {
  LoadMemoryCardBody(*this, stream);
}

void TCustomMemoryCard::WriteData(QIODevice &stream) const {
  WriteMemoryCardBody(stream, MemoryCardBody(*this));
}

QString TCustomMemoryCard::LocationLabel(int address) const {
  // Without the leading colons the name would find this method itself, which takes one argument,
  // and the call would not compile.
  return ::LocationLabel(GetSmartCardType(), address);
}

bool TCustomMemoryCard::SaveFormatToStream(QIODevice &stream, int formatIndex) const {
  // The base class has the first try; the memory-card exports write to the stream only when it
  // returns false.
  return TSmartCard::SaveFormatToStream(stream, formatIndex) ||
         SaveMemoryCardFormat(*this, stream, formatIndex);
}
