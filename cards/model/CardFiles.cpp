/*
 * Converts a memory card to the bytes of a card file and back. Loading runs through
 * ReadMemoryCardBody, whose helpers test the chip type and each length before the bytes are taken,
 * and LoadMemoryCardBody then hands the finished body to the card. Saving goes the opposite way,
 * from MemoryCardBody to WriteMemoryCardBody, while SaveMemoryCardFormat produces the exports
 * straight from the image. One table of formats serves both the dialog filters and the masks.
 */
#include "cards/model/CardFiles.h"

#include "cards/model/CardStreamIO.h"
#include "cards/model/MemoryCard.h"
#include "library/core/QXCipher.h"
#include "library/core/QXFormat.h"
#include "library/core/QXResourceString.h"

#include <array>

namespace {

QX_RESOURCESTRING(SInvalidCardStream, "CardFiles",
                  "Ungültiger Kartenstream (%s), Operation wird abgebrochen.");
QX_RESOURCESTRING(SFilterCardStream, "CardFiles", "Kartendateien (*.qxcdf)");
QX_RESOURCESTRING(SFilterEncipheredCardStream, "CardFiles", "Verschlüsselte Kartendateien (*.qxscdf)");
QX_RESOURCESTRING(SFilterRawImage, "CardFiles", "Binärdatien (*.bin)");
QX_RESOURCESTRING(SFilterWordListing, "CardFiles", "Word-CSV-Dateien (*.csv)");
QX_RESOURCESTRING(SFilterByteListing, "CardFiles", "Byte-CSV-Dateien (*.csv)");
QX_RESOURCESTRING(SListingLocation, "CardFiles", "Kartenplatz");
QX_RESOURCESTRING(SListingVendorLocation, "CardFiles", "Kartenplatz Nordiv");
QX_RESOURCESTRING(SListingDecimal, "CardFiles", "Dezimalwert (%db)");
QX_RESOURCESTRING(SListingHexadecimal, "CardFiles", "Hexadezimalwert (%db)");

struct TFileFormat {
  int Index;
  const TResourceString *Filter;
  const char *Mask;
};

// Lookups go by Index and not by array position, because the indexes have a gap: the raw image
// stands at position 2 but has index 3, and index 2 finds nothing.
constexpr std::array<TFileFormat, 5> FileFormats{{
    {cffCardStream, &SFilterCardStream, "*.qxcdf"},
    {cffEncipheredCardStream, &SFilterEncipheredCardStream, "*.qxscdf"},
    {cffRawImage, &SFilterRawImage, "*.bin"},
    {cffWordListing, &SFilterWordListing, "*.csv"},
    {cffByteListing, &SFilterByteListing, "*.csv"},
}};

const TFileFormat *FindFormat(int index) {
  for (const TFileFormat &format : FileFormats)
    if (format.Index == index)
      return &format;
  return nullptr;
}

ESmartCardError InvalidStream(const QString &text) {
  return ESmartCardError(Format(SInvalidCardStream.Load(), {text}));
}

// The stream must still hold `count` bytes.
void Require(QIODevice &stream, int64_t count) {
  // bytesAvailable must cover the whole rest of the stream, as it does for a file or a buffer; on
  // a sequential device it counts just the bytes that have arrived.
  if (count > stream.bytesAvailable())
    throw InvalidStream(QStringLiteral("Size"));
}

// A length field whose bytes must follow in the stream and fit in `limit`.
int64_t ReadLength(QIODevice &stream, int64_t limit) {
  Require(stream, 4);
  // Held in 64 bits, a length field of 0xFFFFFFFF stays the positive number 4294967295 and fails
  // the test below instead of passing as -1.
  const int64_t length = ReadStreamUInt32(stream);
  if (length > stream.bytesAvailable() || length > limit)
    throw InvalidStream(QStringLiteral("Size"));
  return length;
}

TSmartCardType ReadChipType(QIODevice &stream, TSmartCardTypes supported) {
  Require(stream, 1);
  const int ordinal = ReadStreamByte(stream);
  // The range test comes first so that SmartCardTypeFromOrdinal receives ordinals below
  // SmartCardTypeCount; SCT_UNKNOWN is refused even when the set contains it.
  if (ordinal >= SmartCardTypeCount || !supported.Contains(SmartCardTypeFromOrdinal(ordinal)) ||
      ordinal == Ord(TSmartCardType::SCT_UNKNOWN))
    throw InvalidStream(QString::number(ordinal));
  return SmartCardTypeFromOrdinal(ordinal);
}

// Four bytes carry 32 bits, one for each image address from 0 to 31; on other chips the limit 0
// refuses a body that brings protection bytes.
int ProtectionLength(TSmartCardType type) {
  return HasProtectionMemoryChip(type) ? 4 : 0;
}

QString ListingHeader(int width) {
  const int bits = 8 * width;
  return QStringList{SListingLocation.Load(), SListingVendorLocation.Load(),
                     Format(SListingDecimal.Load(), {bits}), Format(SListingHexadecimal.Load(), {bits})}
      .join(u';');
}

} // namespace

QString FileFormatFilter(int index) {
  const TFileFormat *format = FindFormat(index);
  return format ? format->Filter->Load() + u'|' + QLatin1String(format->Mask) : QString();
}

QString FileFormatMask(int index) {
  const TFileFormat *format = FindFormat(index);
  return format ? QString::fromLatin1(format->Mask) : QString();
}

QByteArray EncipherCardStream(const QByteArray &body) {
  return RijndaelEncode(CardStreamKey, body);
}

QByteArray DecipherCardStream(const QByteArray &cipher) {
  return RijndaelDecode(CardStreamKey, cipher);
}

QByteArray StreamDigest(const QByteArray &body) {
  return SHA256Digest(body);
}

int StreamDigestSize() {
  return SHA256DigestSize;
}

TMemoryCardBody ReadMemoryCardBody(QIODevice &stream, TSmartCardTypes supported) {
  TMemoryCardBody body;
  body.ChipType = ReadChipType(stream, supported);
  // The chip type read above sets this limit. A shorter image passes here and is padded later by
  // SetImage.
  body.Image = ReadStreamBytes(stream, ReadLength(stream, ChipMemorySize(body.ChipType)));
  body.ProtectionMemory = ReadStreamBytes(stream, ReadLength(stream, ProtectionLength(body.ChipType)));
  body.ChipID = QString::fromLatin1(ReadStreamBytes(stream, ReadLength(stream, stream.bytesAvailable())));
  return body;
}

void WriteMemoryCardBody(QIODevice &stream, const TMemoryCardBody &body) {
  const int size = int(ChipMemorySize(body.ChipType));
  // A longer image is cut; a 100-byte image for a 256-byte chip gets 156 erase bytes.
  QByteArray image = body.Image.left(size);
  image.append(size - image.size(), IsMifareChip(body.ChipType) ? '\x00' : '\xFF');
  const QByteArray chipID = body.ChipID.toLatin1();
  WriteStreamByte(stream, uint8_t(Ord(body.ChipType)));
  WriteStreamUInt32(stream, uint32_t(image.size()));
  WriteStreamBytes(stream, image);
  // Written uncut, so the caller must pass no more than ProtectionLength allows, or
  // ReadMemoryCardBody refuses the stream.
  WriteStreamUInt32(stream, uint32_t(body.ProtectionMemory.size()));
  WriteStreamBytes(stream, body.ProtectionMemory);
  WriteStreamUInt32(stream, uint32_t(chipID.size()));
  WriteStreamBytes(stream, chipID);
}

TMemoryCardBody MemoryCardBody(const TCustomMemoryCard &card) {
  return {card.GetSmartCardType(), card.Image(), card.GetProtectionMemory(), card.ChipID()};
}

void LoadMemoryCardBody(TCustomMemoryCard &card, QIODevice &stream) {
  const TMemoryCardBody body = ReadMemoryCardBody(stream, card.MemoryCardClass().SupportedSmartCardTypes());
  // The type goes first: SetImage cuts and pads to the memory size of the current type, and
  // SetProtectionMemory ignores its value on a chip without an SLE header.
  if (body.ChipType != card.GetSmartCardType())
    card.SetSmartCardType(body.ChipType);
  card.SetImage(body.Image);
  card.SetProtectionMemory(body.ProtectionMemory);
  card.SetChipID(body.ChipID);
}

QString LocationLabel(TSmartCardType type, int address) {
  if (!HasProtectionMemoryChip(type))
    return QString::number(address / 2);
  static const char *const HeaderLabels[] = {"2", "1", "0", "8"};
  // The first 32 bytes are 16 words, so address 32 gets the label 0 and address 40 the label 4.
  if (address >= 32)
    return QString::number(address / 2 - 16);
  if (address >= 8 && address < 16)
    return QString::fromLatin1(HeaderLabels[(address - 8) / 2]);
  return QString();
}

QByteArray MemoryCardListing(TSmartCardType type, const QByteArray &image, int width) {
  QString text = ListingHeader(width) + QStringLiteral("\r\n");
  const int size = int(ChipMemorySize(type));
  for (int address = 0, n = 0; address + width <= size; address += width, ++n) {
    unsigned value = 0;
    for (int k = 0; k < width; ++k)
      value = value << 8 | (address + k < image.size() ? uint8_t(image[address + k]) : 0u);
    const QString hex = Format(width == 2 ? "%.4x" : "%.2x", {value});
    text += Format("%0:d;%1:s;%2:u;0x%3:s\r\n", {n, LocationLabel(type, address), value, hex});
  }
  return text.toLatin1();
}

bool SaveMemoryCardFormat(const TCustomMemoryCard &card, QIODevice &stream, int formatIndex) {
  switch (formatIndex) {
  case cffRawImage:
    WriteStreamBytes(stream, card.Image());
    return true;
  case cffWordListing:
    WriteStreamBytes(stream, MemoryCardListing(card.GetSmartCardType(), card.Image(), 2));
    return true;
  case cffByteListing:
    WriteStreamBytes(stream, MemoryCardListing(card.GetSmartCardType(), card.Image(), 1));
    return true;
  default:
    return false;
  }
}
