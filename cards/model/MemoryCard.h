#pragma once

// The memory card: a card held as a byte image, with the protection memory of
// SLE chips and the chip ID of contactless chips, its areas, the typed
// accessors in each chip's byte order, the base of every typed card property
// (relative addressing, backup groups, relations) and the raw byte and word
// cells of the editing view.
//
// Byte order: Mifare chips keep every number low byte first; every other chip
// keeps 16- and 24-bit numbers high byte first and 32-bit numbers as two such
// words, the low word first. On chips with an SLE header an access with the
// relative flag lies 32 bytes further on.
//
// A concrete memory card class declares itself with QX_DECLARE_MEMORYCARD and
// provides, besides the class functions of a card class (SmartCard.h),
//   static TCardPSC GetFixedPSC();
// and may redefine SupportedSmartCardTypes and PSCKind.
#include "cards/model/CardPSC.h"
#include "cards/model/SmartCard.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class TCustomMemoryCard;
class TCustomMemoryCardProperty;

// The class functions of a memory card class.
class TMemoryCardClass {
public:
  // The chip types the class accepts.
  TSmartCardTypes SupportedSmartCardTypes() const { return m_SupportedSmartCardTypes(); }
  // 1 and 2: the code is derived from the image; 3: the fixed code; else the factory code.
  int PSCKind() const { return m_PSCKind(); }
  TCardPSC GetFixedPSC() const { return m_GetFixedPSC(); }

  template <class C> static const TMemoryCardClass &Of() {
    static const TMemoryCardClass cls(&C::SupportedSmartCardTypes, &C::PSCKind, &C::GetFixedPSC);
    return cls;
  }

private:
  TMemoryCardClass(TSmartCardTypes (*supported)(), int (*pscKind)(), TCardPSC (*fixedPSC)())
      : m_SupportedSmartCardTypes(supported), m_PSCKind(pscKind), m_GetFixedPSC(fixedPSC) {}

  TSmartCardTypes (*m_SupportedSmartCardTypes)();
  int (*m_PSCKind)();
  TCardPSC (*m_GetFixedPSC)();
};

// Declares a concrete memory card class: its descriptor and its class functions.
#define QX_DECLARE_MEMORYCARD(cls, parent)                                                                   \
  QX_DECLARE_SMARTCARD(cls, parent)                                                                          \
public:                                                                                                      \
  const TMemoryCardClass &MemoryCardClass() const override {                                                 \
    return TMemoryCardClass::Of<cls>();                                                                      \
  }                                                                                                          \
                                                                                                             \
private:

// An area of a memory card: a page of a memory chip, a block of a Mifare card.
class TMemoryCardWorkSpace : public TSmartCardWorkSpace {
  QX_DECLARE_CLASS(TMemoryCardWorkSpace, TSmartCardWorkSpace)
public:
  // EMemoryCardError when `card` is not a memory card; no card makes the
  // card's empty area.
  explicit TMemoryCardWorkSpace(TCustomSmartCard *card);

  // The byte EraseWorkSpace writes over the area.
  uint8_t EraseByte() const { return m_EraseByte; }
  void SetEraseByte(uint8_t value) { m_EraseByte = value; }
  int Length() const { return m_Length; }
  void SetLength(int value) { m_Length = value; }
  int Start() const { return m_Start; }
  void SetStart(int value) { m_Start = value; }
  // The start as a block number on Mifare, else as a byte address.
  int StartUnit() const;

  // "<name> (<first>-<last>)".
  QString GetCaption() const override;
  // "<name> (<first>-<last>) löschen mit <erase byte>".
  QString GetEraseCaption() const override;

  // Also copies erase byte, length and start.
  void Assign(const TQXPersistentBase *Source) override;

private:
  uint8_t m_EraseByte = 0;
  int m_Length = 0;
  int m_Start = 0;
};

// The joint verdict on the values of several properties. Each member property
// holds a reference; the relation is freed with the last of them.
class TMemoryCardPropertyRelation : public TQXObject {
  QX_DECLARE_CLASS(TMemoryCardPropertyRelation, TQXObject)
public:
  int MemberCount() const { return int(m_Members.size()); }
  TCustomMemoryCardProperty *Members(int index) const;
  // ERangeError for an index outside the slots or not below 256.
  void SetMember(TCustomMemoryCardProperty *property, int index);
  // Clears every slot that holds the property.
  void RemoveMember(const TCustomMemoryCardProperty *property);
  // No slot holds a property (also when there are no slots).
  bool IsEmpty() const;
  virtual bool IsValid() const = 0;

protected:
  // Subclasses give the number of slots.
  void SetMemberCount(int count);

private:
  std::vector<TCustomMemoryCardProperty *> m_Members;
};

// The properties that mirror a property; the list does not own them.
class TBackupMemoryCardPropertyCollection : public TQXListOf<TCustomMemoryCardProperty> {
  QX_DECLARE_CLASS(TBackupMemoryCardPropertyCollection, TQXInterfacedObject)
};

// The base of every typed card property: a place in the image of a memory card.
class TCustomMemoryCardProperty : public TSmartCardProperty {
  QX_DECLARE_CLASS(TCustomMemoryCardProperty, TSmartCardProperty)
public:
  // A relative address counts from the end of an SLE chip's 32-byte header.
  TCustomMemoryCardProperty(TCustomMemoryCard *card, bool readOnly, bool relative,
                            const TResourceString *caption, int address);
  // Leaves its relation and every backup group.
  ~TCustomMemoryCardProperty() override;

  TCustomMemoryCard *MemoryCard() const { return m_MemoryCard; }
  int Address() const { return m_Address; }
  bool Relative() const { return m_Relative; }
  // Address, plus 32 on an SLE header chip when Relative.
  virtual int EffectiveAddress() const;
  int GetAddress() const override { return EffectiveAddress(); }
  // The vendor's word number of the place.
  QString GetLocationText() const override;
  // ReadOnly, or a byte of the place is write-protected.
  bool GetReadOnly() const override;
  // The bytes of the place (texts skip Mifare trailers).
  QByteArray GetData() const override;
  // Stores differing bytes as a text and marks the property modified.
  void SetData(const QByteArray &data) override;
  bool IsValid() const override { return IsValidByRelation(); }
  // The relation's verdict; true without a relation.
  virtual bool IsValidByRelation() const;

  // Readers at an absolute address through the card's accessor of the same kind.
  virtual uint32_t ReadInt24Value(int address) const;
  virtual uint8_t ReadByteValue(int address) const;
  virtual uint32_t ReadCardinalValue(int address) const;
  virtual int32_t ReadIntegerValue(int address) const;
  virtual QByteArray ReadStringValue(int address, int length) const;
  virtual QByteArray ReadSwappedStringValue(int address, int length) const;
  virtual int64_t ReadInt56Value(int address) const;
  virtual QByteArray ReadRawBytesValue(int address) const;
  virtual uint16_t ReadWordValue(int address) const;
  // Writers: they change the image only while the property may be written
  // (writable or update mode, and available) and only when the value
  // differs; then, in every case, UpdateBackups. Texts are padded with bytes
  // 0x00 to (or cut at) the property's width.
  virtual void WriteInt24Value(int address, uint32_t value);
  virtual void WriteByteValue(int address, uint8_t value);
  virtual void WriteCardinalValue(int address, uint32_t value);
  virtual void WriteIntegerValue(int address, int32_t value);
  virtual void WriteStringValue(int address, const QByteArray &text);
  virtual void WriteSwappedStringValue(int address, const QByteArray &text);
  virtual void WriteInt56Value(int address, int64_t value);
  virtual void WriteRawBytesValue(int address, const QByteArray &bytes);
  virtual void WriteWordValue(int address, uint16_t value);

  // True while a backup group copies a value (process-wide).
  static bool IsCopyingBackup();
  virtual void Increment() = 0;
  virtual void Decrement() = 0;

  // The members of the property's backup group, created on first use.
  TBackupMemoryCardPropertyCollection *BackupGroup();
  // Joins the two properties' groups so that every member knows every other.
  void AddBackup(TCustomMemoryCardProperty *other);
  // Unless a backup copy runs: assigns this property to every member of its group.
  virtual void UpdateBackups();

  TMemoryCardPropertyRelation *Relation() const { return m_Relation.get(); }
  // Takes the relation only when the property has none yet.
  void SetRelation(TMemoryCardPropertyRelation *relation);

  // From another memory property: its AssignTo.
  void Assign(const TQXPersistentBase *Source) override;

protected:
  // Outside a backup copy: caption, flags, address and relative flag.
  void AssignTo(TQXPersistentBase *Dest) const override;
  // Writable (or the card in update mode) and available.
  bool MayWrite() const;
  // The first steps of every SetValue: a read-only property (outside update
  // mode, unless `honourUpdateMode` is false) or a value that is not allowed
  // is dropped silently and only the backups follow; otherwise `write` stores
  // the value through a writer.
  template <class Write> void StoreValue(bool allowed, Write write, bool honourUpdateMode = true) {
    if (RefusesValue(allowed, honourUpdateMode))
      UpdateBackups();
    else
      write();
  }
  // The card's word number of a place inside an SLE chip's header, or -1;
  // the header properties name theirs.
  virtual int SLEHeaderWordNumber() const { return -1; }

private:
  bool RefusesValue(bool allowed, bool honourUpdateMode) const;
  template <class T, class Read, class Write> void WriteIfChanged(const T &value, Read read, Write write);

  TCustomMemoryCard *m_MemoryCard;
  int m_Address;
  std::unique_ptr<TBackupMemoryCardPropertyCollection> m_BackupGroup;
  TQXRef<TMemoryCardPropertyRelation> m_Relation;
  bool m_Relative;
};

// A raw cell of the byte view: the byte at an address after the SLE header.
class TMCCardEditByteSmartCardProperty : public TCardEditByteSmartCardProperty {
  QX_DECLARE_CLASS(TMCCardEditByteSmartCardProperty, TCardEditByteSmartCardProperty)
public:
  // EMemoryCardError when `card` is not a memory card.
  TMCCardEditByteSmartCardProperty(TCustomSmartCard *card, int address);

  int GetAddress() const override;
  QString GetLocationText() const override { return QString::number(Address()); }
  // The protection bit of the byte is set.
  bool GetReadOnly() const override;
  QByteArray GetData() const override;
  void SetData(const QByteArray &data) override;
  uint8_t GetValue() const override;
  // Nothing on a read-only cell or an unchanged value.
  void SetValue(uint8_t value) override;
};

// A raw cell of the word view: the word at an address after the SLE header.
class TMCCardEditWordSmartCardProperty : public TCardEditWordSmartCardProperty {
  QX_DECLARE_CLASS(TMCCardEditWordSmartCardProperty, TCardEditWordSmartCardProperty)
public:
  // EMemoryCardError when `card` is not a memory card.
  TMCCardEditWordSmartCardProperty(TCustomSmartCard *card, int address);

  int GetAddress() const override;
  QString GetLocationText() const override { return QString::number(Address()); }
  // The protection bit of either byte is set.
  bool GetReadOnly() const override;
  QByteArray GetData() const override;
  void SetData(const QByteArray &data) override;
  uint16_t GetValue() const override;
  // Nothing on a read-only cell or an unchanged value.
  void SetValue(uint16_t value) override;
};

class TMemoryCardPropertyCollection : public TSmartCardPropertyCollection {
  QX_DECLARE_CLASS(TMemoryCardPropertyCollection, TSmartCardPropertyCollection)
};

class TCustomMemoryCard : public TSmartCard {
  QX_DECLARE_CLASS(TCustomMemoryCard, TSmartCard)
public:
  using TSmartCard::TSmartCard;

  static constexpr int SLEHeaderSize = 32;

  virtual const TMemoryCardClass &MemoryCardClass() const = 0;

  // Class functions: every memory chip, no Mifare; the code derived from the image.
  static TSmartCardTypes SupportedSmartCardTypes();
  static int PSCKind() { return 1; }

  // --- chip kinds
  bool IsSmallI2C() const { return IsSmallI2CChip(GetSmartCardType()); }
  bool HasSLEHeader() const { return HasSLEHeaderChip(GetSmartCardType()); }
  bool HasProtectionMemory() const { return HasProtectionMemoryChip(GetSmartCardType()); }
  bool HasPSC() const { return HasPSCChip(GetSmartCardType()); }
  bool IsNordivChip() const { return ::IsNordivChip(GetSmartCardType()); }
  bool IsMifare() const { return IsMifareChip(GetSmartCardType()); }
  bool IsContactless() const { return IsMifare(); }
  bool NeedsAuthentication() const { return IsMifare(); }

  // The image is cut or filled to the new chip's size (FillEmpty).
  void SetSmartCardType(TSmartCardType value) override;

  // --- image
  int MemorySize() const { return int(ChipMemorySize(GetSmartCardType())); }
  const QByteArray &Image() const { return m_Image; }
  // `count` bytes from `start`; ERangeError beyond the image.
  QByteArray ImageCopy(int start, int count) const;
  // Copies bytes into the image, touching no flags; ERangeError beyond the image.
  void WriteImageBytes(int position, const QByteArray &bytes);
  // Empties image, protection memory and chip ID, then FillEmpty: an erased chip.
  void Clear() override;
  // The first MemorySize bytes, then FillEmpty.
  void SetImage(const QByteArray &image) override;
  QByteArray GetImage() const override { return m_Image; }
  // Pads the image to the memory size (0x00 on Mifare, 0xFF elsewhere) and
  // the protection memory of SLE chips with 0x00; the chip ID stays.
  virtual void FillEmpty();
  // Clear; value-card kinds do more.
  virtual void ResetCard() { Clear(); }
  // The blank card of the chip type (the header region zeroed);
  // EQXSmartCardTypeNotDefined for a chip without a blank image.
  void PrepareFormat() override;

  // --- protection memory and chip ID
  // 4 for SCT_SLE_4418 .. SCT_SLE_4442, else 0.
  int ProtectionMemoryLength() const { return HasProtectionMemory() ? 4 : 0; }
  // SLE header chips only: the first ProtectionMemoryLength bytes, then FillEmpty.
  virtual void SetProtectionMemory(const QByteArray &value);
  virtual QByteArray GetProtectionMemory() const;
  // False at or beyond ProtectionMemoryLength * 8.
  bool IsProtected(int address) const;
  // Nothing beyond the bits.
  void SetProtected(int address, bool flag);
  // The protection flags as "1" and "0", flag 0 first.
  QString ProtectionText() const;
  const QString &ChipID() const { return m_ChipID; }
  void SetChipID(const QString &value);
  // The code to present: by PSCKind derived from the image, fixed or the factory code.
  virtual TCardPSC GetPSC() const;

  // --- typed accessors (address, relative flag); ERangeError beyond the image
  uint8_t ReadByte(int address, bool relative = false) const;
  void WriteByte(int address, uint8_t value, bool relative = false);
  uint16_t ReadWord(int address, bool relative = false) const;
  void WriteWord(int address, uint16_t value, bool relative = false);
  uint32_t ReadInt24(int address, bool relative = false) const;
  // ERangeError above 0xFFFFFF.
  void WriteInt24(int address, uint32_t value, bool relative = false);
  uint32_t ReadCardinal(int address, bool relative = false) const;
  void WriteCardinal(int address, uint32_t value, bool relative = false);
  int32_t ReadInteger(int address, bool relative = false) const;
  void WriteInteger(int address, int32_t value, bool relative = false);
  // Seven bytes on Mifare; 0 on other chips.
  int64_t ReadInt56(int address, bool relative = false) const;
  // ERangeError outside 0 .. 2^56 - 1. Other chips than Mifare get three
  // words and a byte, which ReadInt56 does not read back.
  void WriteInt56(int address, int64_t value, bool relative = false);
  // Eight bytes as they lie on Mifare; eight zeros on other chips.
  QByteArray ReadRawBytes(int address, bool relative = false) const;
  // Eight bytes on Mifare; nothing on other chips.
  void WriteRawBytes(int address, const QByteArray &bytes, bool relative = false);
  // `length` bytes; on Mifare the text continues past sector trailers.
  QByteArray ReadString(int address, int length, bool relative = false) const;
  void WriteString(int address, const QByteArray &text, bool relative = false);
  // Each pair of bytes exchanged: the byte at address + 1 is the first character.
  QByteArray ReadSwappedString(int address, int length, bool relative = false) const;
  // The text padded with spaces (or cut) to `length`, written pair by pair.
  void WriteSwappedString(int address, const QByteArray &text, int length, bool relative = false);

  // --- areas
  int WorkSpaceOfAddress(int address) const override;
  QByteArray GetWorkSpaceData(int index) const override;
  // The bytes replace the image from the area's start; the area is Loaded, not Modified.
  void SetWorkSpaceData(int index, const QByteArray &data) override;
  void InitWorkSpace(int index, TSmartCardWorkSpace &area) override;
  TSmartCardWorkSpaceClass WorkSpaceClass() const override;
  // Writes the erase byte over the area; Mifare trailers stay.
  void EraseWorkSpace(int index) override;
  // The memory area of index i (the empty area outside the areas).
  TMemoryCardWorkSpace *MemoryWorkSpace(int index);

  // --- properties
  const TQXClassInfo &PropertyCollectionClass() const override;
  // Whether every available property lies inside the memory; a layout
  // bigger than the chip does not.
  bool PropertiesFitMemory();
  // One cell per byte, one per even address; on SLE header chips the cells
  // count from the end of the header and stop at the end of the image.
  void CreateByteProperties() override;
  void CreateWordProperties() override;

  // Also copies image, protection memory and chip ID.
  void Assign(const TQXPersistentBase *Source) override;

  // --- card streams and files (CardFiles.h)
  // The memory-card body; loading checks the whole body before the card takes it.
  void ReadData(QIODevice &stream) override;
  void WriteData(QIODevice &stream) const override;
  // The vendor's label of a byte address.
  QString LocationLabel(int address) const;

protected:
  // Also the raw image and the word and byte listings.
  bool SaveFormatToStream(QIODevice &stream, int formatIndex) const override;

private:
  int Effective(int address, bool relative) const;
  void CheckSpan(int address, int count) const;
  // The image address of byte k (bits 8k..8k+7) of a number of `width` bytes.
  int NumberByteAddress(int address, int width, int k) const;
  uint64_t ReadNumber(int address, int width) const;
  void WriteNumber(int address, int width, uint64_t value);
  // The image addresses of a text; on Mifare they skip sector trailers.
  std::vector<int> TextAddresses(int address, int length) const;
  void StoreByte(int address, uint8_t value);
  int AreaUnit() const;

  QByteArray m_Image;
  QByteArray m_ProtectionMemory;
  QString m_ChipID;
};
