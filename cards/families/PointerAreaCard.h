#pragma once

// Memory cards whose areas follow a pointer word at 126: area 0 "Karten-Header",
// 1 "Daten" and 2 "Reserve", each an extent that lies inside the memory. The
// collector and service-test-program cards of several families share this.
#include "cards/model/MemoryCard.h"
#include "cards/model/MemoryCardProperties.h"

#include <QByteArray>

#include <algorithm>
#include <cstdint>

struct TAreaExtent {
  int Start;
  int Length;
};

// Rounded up to whole 64-byte pages.
constexpr int64_t RoundUp64(int64_t value) {
  return (value + 63) / 64 * 64;
}

// The extent clipped to a memory of `memorySize` bytes.
inline TAreaExtent ClippedExtent(int64_t start, int64_t length, int memorySize) {
  start = std::clamp<int64_t>(start, 0, memorySize);
  length = std::clamp<int64_t>(length, 0, memorySize - start);
  return {int(start), int(length)};
}

// Names area `index` and makes it readable, writable, with its erase byte and extent.
void InitPointerArea(int index, TMemoryCardWorkSpace &area, TAreaExtent extent);

// `Base` is a family's card base with FieldAs<P>(address); the kind gives
// ExtentFor and InitialPointer. Computing the areas never writes the card.
template <class Base> class TPointerAreaCard : public Base {
public:
  using Base::Base;
  using TExtent = TAreaExtent;

  static constexpr int PointerAddress = 126;

  // The pointer word; the new card's pointer while the image does not hold it.
  uint16_t DataPointer() const {
    const auto *pointer = this->template FieldAs<TWordCardProperty>(PointerAddress);
    if (!pointer || pointer->EffectiveAddress() + pointer->GetSize() > this->MemorySize())
      return InitialPointer();
    return pointer->GetValue();
  }
  // The extent of area `index` for the pointer on the card.
  TExtent CurrentExtent(int index) const { return ExtentFor(index, DataPointer(), this->MemorySize()); }

  // Also brings the area's extent up to the pointer.
  TSmartCardWorkSpace *GetWorkSpace(int index) override {
    TSmartCardWorkSpace *area = Base::GetWorkSpace(index);
    if (index >= 0 && index < this->GetWorkSpaceCount()) {
      const TExtent extent = CurrentExtent(index);
      auto *memoryArea = static_cast<TMemoryCardWorkSpace *>(area);
      memoryArea->SetStart(extent.Start);
      memoryArea->SetLength(extent.Length);
    }
    return area;
  }
  // Names the area and gives it its erase byte and extent; writes nothing,
  // so a pointer read from the card stays.
  void InitWorkSpace(int index, TSmartCardWorkSpace &area) override {
    Base::InitWorkSpace(index, area);
    InitPointerArea(index, static_cast<TMemoryCardWorkSpace &>(area), CurrentExtent(index));
  }
  // The first area that holds the address owns it.
  int WorkSpaceOfAddress(int address) const override {
    for (int index = 0; index < this->GetWorkSpaceCount(); ++index) {
      const TExtent extent = CurrentExtent(index);
      if (address >= extent.Start && address < extent.Start + extent.Length)
        return index;
    }
    return -1;
  }
  QByteArray GetWorkSpaceData(int index) const override {
    if (index < 0 || index >= this->GetWorkSpaceCount())
      return {};
    const TExtent extent = CurrentExtent(index);
    return this->Image().mid(extent.Start, extent.Length);
  }
  void SetWorkSpaceData(int index, const QByteArray &data) override {
    if (index < 0 || index >= this->GetWorkSpaceCount())
      return;
    const TExtent extent = CurrentExtent(index);
    this->WriteImageBytes(extent.Start, data.left(extent.Length));
    TSmartCardWorkSpace *area = GetWorkSpace(index);
    area->SetModified(false);
    area->SetLoaded(true);
  }

protected:
  // The extent of area `index` for `pointer` on a chip of `memorySize` bytes.
  virtual TExtent ExtentFor(int index, uint16_t pointer, int memorySize) const = 0;
  // The pointer a new card object starts with.
  virtual uint16_t InitialPointer() const = 0;

  // A new card object starts with its initial pointer; nothing to write yet.
  void Init() override {
    Base::Init();
    auto *pointer = this->template FieldAs<TWordCardProperty>(PointerAddress);
    if (pointer->EffectiveAddress() + pointer->GetSize() <= this->MemorySize()) {
      this->WriteWord(pointer->EffectiveAddress(), InitialPointer());
      GetWorkSpace(WorkSpaceOfAddress(pointer->EffectiveAddress()))->SetModified(false);
    }
  }
};
