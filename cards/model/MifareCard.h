#pragma once

// The base of every Mifare card kind of the system: its block areas with the
// access condition the layout expects and the keys of its key set, the
// Version byte, and the native view of the card as sectors and blocks.
//
// Sector trailers are written only through the native view, and only with
// access bytes that pass the inversion check; the block areas of a trailer
// are not Writable when a write starts, so a write of the card's areas leaves
// them alone.
#include "cards/model/MemoryCardProperties.h"
#include "cards/model/NordivCard.h"

#include <memory>
#include <vector>

class TMifareNativeSectorCardProperty;

// An area of a Mifare card: one block.
class TMifareWorkSpace : public TMemoryCardWorkSpace {
  QX_DECLARE_CLASS(TMifareWorkSpace, TMemoryCardWorkSpace)
public:
  using TMemoryCardWorkSpace::TMemoryCardWorkSpace;

  // The access-condition row the layout gives the block (0 after construction).
  virtual uint8_t GetKeySelector() const { return m_KeySelector; }
  // Key A or B of the block from the owner card's key set; EQXCardError for
  // an index outside 0 .. GetKeyCount - 1.
  virtual TMifareKey GetKeyA(int index) const;
  virtual TMifareKey GetKeyB(int index) const;
  virtual int GetKeyCount() const { return 1; }
  virtual void SetKeySelector(uint8_t row) { m_KeySelector = row; }

  // Also copies the key selector.
  void Assign(const TQXPersistentBase *Source) override;

private:
  TMifareKey Key(int index, uint8_t keyType) const;

  uint8_t m_KeySelector = 0;
};

// The card's native block objects and access conditions, apart from its
// ordinary properties.
class TMifareCardPropertyCollection : public TMemoryCardPropertyCollection {
  QX_DECLARE_CLASS(TMifareCardPropertyCollection, TMemoryCardPropertyCollection)
};

class TCustomNordivMFCard : public TCustomNordivCard {
  QX_DECLARE_CLASS(TCustomNordivMFCard, TCustomNordivCard)
public:
  using TCustomNordivCard::TCustomNordivCard;
  // Frees the native view before the card's properties.
  ~TCustomNordivMFCard() override;

  static TSmartCardTypes SupportedSmartCardTypes() {
    return {TSmartCardType::SCT_CL_MIFARE_1K, TSmartCardType::SCT_CL_MIFARE_4K};
  }

  // The key of a block of a card of the class: its key routine's answer.
  // ERangeError for a block outside 0..255; EQXCardError for a class without one.
  static TMifareKey GetMifareKey(const TNordivCardClass &cls, const QString &chipID, int block,
                                 uint8_t keyType, uint8_t cardType, uint8_t keyIndex);
  // The same; the argument after the key type is not used.
  static TMifareKey GetMifareKeyEx(const TNordivCardClass &cls, const QString &chipID, int block,
                                   uint8_t keyType, uint8_t unused, uint8_t cardType, uint8_t keyIndex);
  // The key of a block of this card (its chip ID and class card type).
  TMifareKey BlockKey(int block, uint8_t keyType, uint8_t keyIndex) const;

  TSmartCardWorkSpaceClass WorkSpaceClass() const override;
  // The memory card's block set-up, then key selector and read and write flags.
  void InitWorkSpace(int index, TSmartCardWorkSpace &area) override;
  // Clears Writable on every trailer area, whatever a layout set, so that a
  // write of the card's areas never writes a trailer.
  void BeforeWrite() override;
  // The header, then "Version" at sector 1, block 0, byte 15.
  void CreateProperties() override;
  TByteCardProperty *VersionProperty() const { return m_Version; }

  // A new chip type drops the native view; it is built again on request.
  void SetSmartCardType(TSmartCardType value) override;
  // View mode 2: the native collection, built on the first request.
  TCardEditSmartCardPropertyCollection *GetViewProperties() override;
  void AddProperty(TCustomSmartCardProperty *property) override;
  void RemoveProperty(TCustomSmartCardProperty *property) override;
  // One sector object per sector of the chip; none on another chip.
  virtual void CreateNativeSectors();
  const std::vector<std::unique_ptr<TMifareNativeSectorCardProperty>> &NativeSectors() const {
    return m_NativeSectors;
  }
  TMifareCardPropertyCollection *NativeProperties() const { return m_NativeProperties.get(); }

private:
  void DropNativeView();

  TByteCardProperty *m_Version = nullptr;
  std::unique_ptr<TMifareCardPropertyCollection> m_NativeProperties;
  std::vector<std::unique_ptr<TMifareNativeSectorCardProperty>> m_NativeSectors;
};

// The native view's classes complete the card for every user of this header.
#include "cards/model/MifareDirectory.h"
