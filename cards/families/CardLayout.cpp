/*
 * Turns rows of field and relation tables into properties on a card. Create runs three passes: it
 * makes a property per row through CreateField and records it by address, then joins backup
 * groups, then builds relations, so the later passes can rely on the addresses recorded by the
 * first. Each call appends to the same entry list, which lets one layout be filled in several
 * steps. TCardLayoutFields searches the kind's entries before the header's, so a kind field hides
 * a header field at the same address.
 */
#include "cards/families/CardLayout.h"

#include "library/core/QXRange.h"

namespace {

constexpr bool Relative = true;
constexpr bool Writable = false; // the readOnly argument

std::vector<Currency> CentsExtras(const TCardFieldDef &field) {
  std::vector<Currency> extras;
  for (int i = 0; i < field.ExtraCount; ++i)
    extras.push_back(Currency::FromCents(field.Extra[size_t(i)]));
  return extras;
}

// Numbers are range-checked into the stored type here, not when the table is built, so a limit
// such as 70000 in a Word row fails when the card is created. Only Byte rows pass IsReadOnly on.
TCustomMemoryCardProperty *CreateField(TCustomNordivCard *card, const TCardFieldDef &field) {
  switch (field.Kind) {
  case TCardFieldKind::Word:
    return CreateCardProperty<TWordCardProperty>(
        card, field.Address, field.Caption, FieldExtras<uint16_t>(field), Relative, Writable,
        RangeChecked<uint16_t>(field.Default), RangeChecked<uint16_t>(field.Min),
        RangeChecked<uint16_t>(field.Max));
  case TCardFieldKind::Cents:
    return CreateCardProperty<TCurrencyCardProperty>(
        card, field.Address, field.Caption, CentsExtras(field), Relative, Writable, 2,
        Currency::FromCents(field.Default), Currency::FromCents(field.Min), Currency::FromCents(field.Max));
  case TCardFieldKind::CardTypeCopy: {
    auto *property = CreateCardProperty<TQXCardTypeCardProperty>(card, field.Caption, field.Address);
    // The copy joins the group of the header's own property, so that one must exist before the
    // layout is created.
    card->CardTypeProperty()->AddBackup(property);
    return property;
  }
  case TCardFieldKind::CardUserCopy: {
    auto *property = CreateCardProperty<TQXCardUserCardProperty>(card, field.Caption, field.Address);
    card->CardUserProperty()->AddBackup(property);
    return property;
  }
  case TCardFieldKind::CollectorDate:
    return CreateCardProperty<TCollectorCardDateProperty>(card, field.Address, field.Caption);
  case TCardFieldKind::ServiceDate:
    return CreateCardProperty<TServiceCardDateProperty>(card, field.Address, field.Caption);
  case TCardFieldKind::CashInitLanguage:
    return CreateCardProperty<TCashInitCardLanguageProperty>(card, field.Address, field.Caption, Relative,
                                                             Writable, RangeChecked<uint8_t>(field.Default));
  case TCardFieldKind::ParameterLanguage:
    return CreateCardProperty<TParameterCardLanguageProperty>(card, field.Address, field.Caption, Relative,
                                                              Writable, RangeChecked<uint8_t>(field.Default));
  case TCardFieldKind::Byte:
    return CreateCardProperty<TByteCardProperty>(
        card, field.Address, field.Caption, FieldExtras<uint8_t>(field), Relative, field.IsReadOnly,
        RangeChecked<uint8_t>(field.Default), RangeChecked<uint8_t>(field.Min),
        RangeChecked<uint8_t>(field.Max));
  case TCardFieldKind::Custom:
    if (!field.Factory)
      throw EQXCardError(QStringLiteral("TCardLayout: no factory for the field at %1").arg(field.Address));
    return field.Factory(card, field);
  }
  throw ERangeError();
}

} // namespace

void TCardLayout::Create(TCustomNordivCard *card, const TCardLayoutDef &def) {
  for (const TCardFieldDef &field : def.Fields)
    m_Entries.push_back({field.Address, CreateField(card, field)});
  // A separate pass, so a backup row may stand before the row it backs up. Address 0 is a valid
  // target, hence the test against negative values.
  for (const TCardFieldDef &field : def.Fields)
    if (field.BackupOfAddress >= 0)
      Required(field.BackupOfAddress)->AddBackup(At(field.Address));
  for (const TCardRelationDef &relationDef : def.Relations) {
    std::vector<TCustomMemoryCardProperty *> members;
    // Members are resolved before the relation is made, so a missing address throws while no
    // relation exists yet.
    for (int i = 0; i < relationDef.MemberCount; ++i)
      members.push_back(Required(relationDef.Members[size_t(i)]));
    TMemoryCardPropertyRelation *relation = relationDef.Create();
    for (size_t i = 0; i < members.size(); ++i) {
      // Both sides are linked; the position in Members becomes the slot number.
      members[i]->SetRelation(relation);
      relation->SetMember(members[i], int(i));
    }
  }
}

TCustomMemoryCardProperty *TCardLayout::At(int address) const {
  // With a duplicate address the first row made wins.
  for (const TEntry &entry : m_Entries)
    if (entry.Address == address)
      return entry.Property;
  return nullptr;
}

TCustomMemoryCardProperty *TCardLayout::Required(int address) const {
  if (TCustomMemoryCardProperty *property = At(address))
    return property;
  throw EQXCardError(QStringLiteral("TCardLayout: no field at %1").arg(address));
}

TCustomMemoryCardProperty *TCardLayoutFields::FieldAt(int address) const {
  if (TCustomMemoryCardProperty *property = m_Kind.At(address))
    return property;
  return m_Header.At(address);
}

std::vector<TCardLayout::TEntry> TCardLayoutFields::LayoutFields() const {
  std::vector<TCardLayout::TEntry> fields = m_Header.Entries();
  fields.insert(fields.end(), m_Kind.Entries().begin(), m_Kind.Entries().end());
  return fields;
}
