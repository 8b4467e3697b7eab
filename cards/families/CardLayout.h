#pragma once

// Card layouts as data: a table of fields (address, property class, caption,
// limits, default, backup group) and the relations between fields, turned
// into the typed properties of a card by one small engine.
//
// Addresses are relative (32 bytes further on SLE chips); every field is
// writable (a byte field may be marked read-only). Number limits are plain
// integers: bytes and words as stored, money in hundredths, a language as its
// row index.
#include "cards/model/MemoryCardProperties.h"
#include "cards/model/NordivCard.h"
#include "library/core/QXRange.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

enum class TCardFieldKind : uint8_t {
  Word,              // TWordCardProperty
  Cents,             // TCurrencyCardProperty, two decimals
  CardTypeCopy,      // TQXCardTypeCardProperty, in the group of the header's card type
  CardUserCopy,      // TQXCardUserCardProperty, in the group of the header's card user
  CollectorDate,     // TCollectorCardDateProperty
  CashInitLanguage,  // TCashInitCardLanguageProperty
  ParameterLanguage, // TParameterCardLanguageProperty
  Byte,              // TByteCardProperty
  Custom,            // made by the field's own factory
  ServiceDate,       // TServiceCardDateProperty
};

struct TCardFieldDef;
// The factory of a Custom field: the property for the field's place, caption and limits.
using TCardFieldFactory = TCustomMemoryCardProperty *(*)(TCustomNordivCard *card, const TCardFieldDef &field);

struct TCardFieldDef {
  static constexpr int MaxExtra = 3;

  int Address = 0;
  TCardFieldKind Kind = TCardFieldKind::Word;
  const TResourceString *Caption = nullptr;
  int64_t Min = 0;
  int64_t Max = 0;
  int64_t Default = 0;
  std::array<int64_t, MaxExtra> Extra{};
  int ExtraCount = 0;
  // The address of the field whose backup group this field joins; -1 for none.
  int BackupOfAddress = -1;
  bool IsReadOnly = false;
  TCardFieldFactory Factory = nullptr;

  // The field with extra allowed values outside Min..Max.
  constexpr TCardFieldDef Also(int64_t a) const {
    TCardFieldDef copy = *this;
    copy.Extra[copy.ExtraCount++] = a;
    return copy;
  }
  constexpr TCardFieldDef Also(int64_t a, int64_t b) const { return Also(a).Also(b); }
  constexpr TCardFieldDef Also(int64_t a, int64_t b, int64_t c) const { return Also(a).Also(b).Also(c); }
  constexpr TCardFieldDef BackupOf(int address) const {
    TCardFieldDef copy = *this;
    copy.BackupOfAddress = address;
    return copy;
  }
  // Read-only; honoured by byte fields only.
  constexpr TCardFieldDef ReadOnly() const {
    TCardFieldDef copy = *this;
    copy.IsReadOnly = true;
    return copy;
  }
};

constexpr TCardFieldDef WordField(int address, const TResourceString &caption, int64_t min, int64_t max,
                                  int64_t defaultValue) {
  return {address, TCardFieldKind::Word, &caption, min, max, defaultValue};
}
constexpr TCardFieldDef CentsField(int address, const TResourceString &caption, int64_t minCents,
                                   int64_t maxCents, int64_t defaultCents) {
  return {address, TCardFieldKind::Cents, &caption, minCents, maxCents, defaultCents};
}
constexpr TCardFieldDef CardTypeCopyField(int address, const TResourceString &caption) {
  return {address, TCardFieldKind::CardTypeCopy, &caption};
}
constexpr TCardFieldDef CardUserCopyField(int address, const TResourceString &caption) {
  return {address, TCardFieldKind::CardUserCopy, &caption};
}
constexpr TCardFieldDef CollectorDateField(int address, const TResourceString &caption) {
  return {address, TCardFieldKind::CollectorDate, &caption};
}
constexpr TCardFieldDef ServiceDateField(int address, const TResourceString &caption) {
  return {address, TCardFieldKind::ServiceDate, &caption};
}
constexpr TCardFieldDef CashInitLanguageField(int address, const TResourceString &caption,
                                              int64_t defaultIndex) {
  return {address, TCardFieldKind::CashInitLanguage, &caption, 0, 5, defaultIndex};
}

constexpr TCardFieldDef ParameterLanguageField(int address, const TResourceString &caption,
                                               int64_t defaultIndex) {
  return {address, TCardFieldKind::ParameterLanguage, &caption, 0, 255, defaultIndex};
}
constexpr TCardFieldDef ByteField(int address, const TResourceString &caption, int64_t min, int64_t max,
                                  int64_t defaultValue) {
  return {address, TCardFieldKind::Byte, &caption, min, max, defaultValue};
}
// The field's extra allowed values, each range-checked into T.
template <class T> std::vector<T> FieldExtras(const TCardFieldDef &field) {
  std::vector<T> extras;
  for (int i = 0; i < field.ExtraCount; ++i)
    extras.push_back(RangeChecked<T>(field.Extra[size_t(i)]));
  return extras;
}

// A field of a family's own property class; the limits are the factory's to use.
constexpr TCardFieldDef CustomField(int address, TCardFieldFactory factory, const TResourceString &caption,
                                    int64_t min = 0, int64_t max = 0, int64_t defaultValue = 0) {
  TCardFieldDef field{address, TCardFieldKind::Custom, &caption, min, max, defaultValue};
  field.Factory = factory;
  return field;
}

// A relation over fields: its factory and its members' addresses in slot order.
struct TCardRelationDef {
  TMemoryCardPropertyRelation *(*Create)();
  std::array<int, 4> Members{};
  int MemberCount = 0;
};

struct TCardLayoutDef {
  std::span<const TCardFieldDef> Fields;
  std::span<const TCardRelationDef> Relations;
};

// The properties a layout made, by address.
class TCardLayout {
public:
  struct TEntry {
    int Address;
    TCustomMemoryCardProperty *Property;
  };

  // Creates the fields of `def` on the card, then joins backup groups and
  // relations. A backup or relation address that names no field of this or an
  // earlier layout of the card raises EQXCardError.
  void Create(TCustomNordivCard *card, const TCardLayoutDef &def);

  const std::vector<TEntry> &Entries() const { return m_Entries; }
  // The property at the address; null when there is none.
  TCustomMemoryCardProperty *At(int address) const;
  template <class P> P *As(int address) const { return dynamic_cast<P *>(At(address)); }

private:
  TCustomMemoryCardProperty *Required(int address) const;

  std::vector<TEntry> m_Entries;
};

// The fields a family's card made from its tables: the header extension, then
// the kind's own fields, which are looked up first.
class TCardLayoutFields {
public:
  // The field at a (relative) address; null when there is none.
  TCustomMemoryCardProperty *FieldAt(int address) const;
  template <class P> P *FieldAs(int address) const { return dynamic_cast<P *>(FieldAt(address)); }
  // In table order, the header extension first.
  std::vector<TCardLayout::TEntry> LayoutFields() const;

protected:
  TCardLayout m_Header;
  TCardLayout m_Kind;
};
