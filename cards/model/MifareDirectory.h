#pragma once

// The native view of a Mifare card for the editor's block view: sectors, their
// data, value and manufacturer blocks, sector trailers with keys and access
// conditions, and the application directory sectors 0 and 16 (MAD 1 and 2).
//
// Block objects and access conditions read and write the bytes of their own
// block directly (no trailer skipping). The card's native collection owns them;
// a sector object only points to its blocks. A trailer or access condition is
// written only with access bytes that pass the inversion check.
#include "cards/model/MifareCard.h"
#include "cards/model/MifareDefs.h"

class TMifareNativeDataCardProperty;
class TMifareSectorTrailer;

// One sector of the native view.
class TMifareNativeSectorCardProperty : public TQXObject {
  QX_DECLARE_CLASS(TMifareNativeSectorCardProperty, TQXObject)
public:
  // Creates the sector's block objects (Init).
  TMifareNativeSectorCardProperty(TCustomNordivMFCard *card, uint8_t sector);

  TCustomNordivMFCard *Card() const { return m_Card; }
  uint8_t Sector() const { return m_Sector; }
  int BlockCount() const;
  TMifareNativeDataCardProperty *Blocks(int index) const { return m_Blocks.at(size_t(index)); }
  TMifareSectorTrailer *Trailer() const;

protected:
  void Init() override;
  // The block objects in block order; the base types data blocks by the
  // access conditions the trailer holds now.
  virtual void CreateBlocks();
  void AddBlock(TMifareNativeDataCardProperty *block) { m_Blocks.push_back(block); }

private:
  TCustomNordivMFCard *m_Card;
  uint8_t m_Sector;
  std::vector<TMifareNativeDataCardProperty *> m_Blocks;
};

// One whole block as a 16-byte text.
class TMifareNativeDataCardProperty : public TStringCardProperty {
  QX_DECLARE_CLASS(TMifareNativeDataCardProperty, TStringCardProperty)
public:
  TMifareNativeDataCardProperty(TMifareNativeSectorCardProperty *sector, const TResourceString *caption,
                                int blockInSector);

  TMifareNativeSectorCardProperty *SectorObject() const { return m_Sector; }
  int BlockInSector() const;
  // The resource caption, else "Sektor 0x.. / Block 0x..".
  QString GetCaption() const override;

  QByteArray ReadStringValue(int address, int length) const override;
  void WriteStringValue(int address, const QByteArray &text) override;

protected:
  // Whether the bytes may replace the block.
  virtual bool AcceptsBlock(const QByteArray &) const { return true; }
  // The block's 16 bytes as they are.
  QByteArray BlockBytes() const;

private:
  TMifareNativeSectorCardProperty *m_Sector;
};

class TMifareNativeDataBlock : public TMifareNativeDataCardProperty {
  QX_DECLARE_CLASS(TMifareNativeDataBlock, TMifareNativeDataCardProperty)
public:
  using TMifareNativeDataCardProperty::TMifareNativeDataCardProperty;
};

// A block in the value format: value, inverted value, value, address byte
// pattern.
class TMifareNativeValueBlock : public TMifareNativeDataCardProperty {
  QX_DECLARE_CLASS(TMifareNativeValueBlock, TMifareNativeDataCardProperty)
public:
  using TMifareNativeDataCardProperty::TMifareNativeDataCardProperty;

  uint8_t GetBlockAddress() const;
  // The signed 32-bit value at block byte 0.
  int32_t GetBlockValue() const;
  // B, not B, B, not B at bytes 12..15.
  void SetBlockAddress(uint8_t value);
  // V, not V, V at bytes 0, 4, 8.
  void SetBlockValue(int32_t value);
};

// Block 0: serial number and manufacturer data.
class TMifareManufacturerBlock : public TMifareNativeDataCardProperty {
  QX_DECLARE_CLASS(TMifareManufacturerBlock, TMifareNativeDataCardProperty)
public:
  explicit TMifareManufacturerBlock(TMifareNativeSectorCardProperty *sector);
};

// Trailer bytes 6..9: access bytes and user byte.
class TMifareAccessConditions : public TStringCardProperty {
  QX_DECLARE_CLASS(TMifareAccessConditions, TStringCardProperty)
public:
  TMifareAccessConditions(TMifareSectorTrailer *trailer, const TResourceString *caption);

  TMifareSectorTrailer *Trailer() const { return m_Trailer; }
  QByteArray AccessBytes() const { return ReadStringValue(EffectiveAddress(), MifareAccessBytesSize); }
  uint8_t GetDataBlockCondition(int block) const;
  uint8_t GetTrailerCondition() const { return MifareTrailerCondition(AccessBytes()); }
  uint8_t GetUserByte() const { return MifareUserByte(AccessBytes()); }
  // "DB0: 000 / ... / ST: 001 / Res: 0x69".
  QString GetCellText() const override;

  QByteArray ReadStringValue(int address, int length) const override;
  // Access bytes that fail the inversion check are never written.
  void WriteStringValue(int address, const QByteArray &text) override;

private:
  TMifareSectorTrailer *m_Trailer;
};

// The last block of a sector: key A, access bytes, user byte, key B.
class TMifareSectorTrailer : public TMifareNativeDataCardProperty {
  QX_DECLARE_CLASS(TMifareSectorTrailer, TMifareNativeDataCardProperty)
public:
  TMifareSectorTrailer(TMifareNativeSectorCardProperty *sector, const TResourceString *caption);

  TMifareAccessConditions *GetAccessConditions() const { return m_AccessConditions; }
  QByteArray GetKeyA() const { return BlockBytes().left(MifareKeySize); }
  QByteArray GetKeyB() const { return BlockBytes().right(MifareKeySize); }
  // "Key A: 0x... / Key B: 0x... / <access conditions>".
  QString GetCellText() const override;

protected:
  void Init() override;
  bool AcceptsBlock(const QByteArray &block) const override;

private:
  TMifareAccessConditions *m_AccessConditions = nullptr;
};

// --- the application directory (MAD)

// The general purpose byte of the directory: byte 9 of sector 0's trailer.
// Setting the card's defaults leaves it alone.
class TMADGeneralPurposeByte : public TByteCardProperty {
  QX_DECLARE_CLASS(TMADGeneralPurposeByte, TByteCardProperty)
public:
  explicit TMADGeneralPurposeByte(TCustomNordivMFCard *card);
  void SetDefault() override {}
};

class TCustomMADSectorTrailer : public TMifareSectorTrailer {
  QX_DECLARE_CLASS(TCustomMADSectorTrailer, TMifareSectorTrailer)
public:
  using TMifareSectorTrailer::TMifareSectorTrailer;
  TMADGeneralPurposeByte *GeneralPurposeByte() const { return m_GeneralPurposeByte; }

protected:
  void Init() override;

private:
  TMADGeneralPurposeByte *m_GeneralPurposeByte = nullptr;
};

class TMAD1SectorTrailer : public TCustomMADSectorTrailer {
  QX_DECLARE_CLASS(TMAD1SectorTrailer, TCustomMADSectorTrailer)
public:
  using TCustomMADSectorTrailer::TCustomMADSectorTrailer;
};

class TMAD2SectorTrailer : public TCustomMADSectorTrailer {
  QX_DECLARE_CLASS(TMAD2SectorTrailer, TCustomMADSectorTrailer)
public:
  using TCustomMADSectorTrailer::TCustomMADSectorTrailer;
};

// A directory sector: its data blocks stay plain data blocks.
class TCustomMifareApplicationDirectoryCardProperty : public TMifareNativeSectorCardProperty {
  QX_DECLARE_CLASS(TCustomMifareApplicationDirectoryCardProperty, TMifareNativeSectorCardProperty)
public:
  using TMifareNativeSectorCardProperty::TMifareNativeSectorCardProperty;
};

// Sector 0: manufacturer block, two directory blocks, MAD 1 trailer.
class TMifareApplicationDirectory1CardProperty : public TCustomMifareApplicationDirectoryCardProperty {
  QX_DECLARE_CLASS(TMifareApplicationDirectory1CardProperty, TCustomMifareApplicationDirectoryCardProperty)
public:
  explicit TMifareApplicationDirectory1CardProperty(TCustomNordivMFCard *card)
      : TCustomMifareApplicationDirectoryCardProperty(card, 0) {}

protected:
  void CreateBlocks() override;
};

// Sector 16 of a 4K card: three directory blocks, MAD 2 trailer.
class TMifareApplicationDirectory2CardProperty : public TCustomMifareApplicationDirectoryCardProperty {
  QX_DECLARE_CLASS(TMifareApplicationDirectory2CardProperty, TCustomMifareApplicationDirectoryCardProperty)
public:
  explicit TMifareApplicationDirectory2CardProperty(TCustomNordivMFCard *card)
      : TCustomMifareApplicationDirectoryCardProperty(card, 16) {}

protected:
  void CreateBlocks() override;
};
