#pragma once

// Card files: the formats of the file dialogs, the body that a memory card
// puts into a card stream, and the exports of a memory card (raw image, word
// and byte listings).
//
// Memory-card body (integers little-endian):
//   1 byte chip type, 4 bytes N + N image bytes, 4 bytes P + P protection
//   bytes, 4 bytes C + C bytes of the chip-ID text.
#include "cards/model/SmartCardDefs.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

class TCustomMemoryCard;

// Format indexes of TCustomSmartCard::SaveToFile.
enum TCardFileFormat : int {
  cffCardStream = 0,
  cffEncipheredCardStream = 1,
  cffRawImage = 3,
  cffWordListing = 4,
  cffByteListing = 5,
};

// "<filter text>|<mask>" of a format; empty for an unknown index.
QString FileFormatFilter(int index);
// The mask of a format ("*.qxcdf"); empty for an unknown index.
QString FileFormatMask(int index);

// The cipher of enciphered card streams (AES-256 in the mode "CTSx" under the
// card-stream key, QXCipher.h) and the digest that guards the plain body.
QByteArray EncipherCardStream(const QByteArray &body);
QByteArray DecipherCardStream(const QByteArray &cipher);
QByteArray StreamDigest(const QByteArray &body);
int StreamDigestSize();

// The contents of a memory-card body.
struct TMemoryCardBody {
  TSmartCardType ChipType = TSmartCardType::SCT_UNKNOWN;
  QByteArray Image;
  QByteArray ProtectionMemory;
  QString ChipID;
};

// Reads a body without touching any card. ESmartCardError "Ungültiger
// Kartenstream" when the chip type is not one of `supported`, when a length
// does not fit in what remains of the stream, or when the image or the
// protection memory is longer than the chip has.
TMemoryCardBody ReadMemoryCardBody(QIODevice &stream, TSmartCardTypes supported);
// Writes N = the chip's memory size; a shorter image is completed with the
// chip's erase byte (0x00 on Mifare, 0xFF elsewhere).
void WriteMemoryCardBody(QIODevice &stream, const TMemoryCardBody &body);

// The body of a memory card, and loading one into it: the card takes chip
// type, image, protection memory and chip ID only after the whole body has
// been read, so a failing stream leaves the card as it was.
TMemoryCardBody MemoryCardBody(const TCustomMemoryCard &card);
void LoadMemoryCardBody(TCustomMemoryCard &card, QIODevice &stream);

// The vendor's label of a byte address: on chips with protection memory ""
// for 0-7 and 16-31, "2", "1", "0", "8" for the pairs 8-9 .. 14-15 and
// address / 2 - 16 from 32 on; elsewhere address / 2.
QString LocationLabel(TSmartCardType type, int address);

// Word (width 2) or byte (width 1) listing of an image as CSV lines ending
// with CR LF; words are read high byte first on every chip.
QByteArray MemoryCardListing(TSmartCardType type, const QByteArray &image, int width);
// Formats 3, 4 and 5 of a memory card; false for any other index.
bool SaveMemoryCardFormat(const TCustomMemoryCard &card, QIODevice &stream, int formatIndex);
