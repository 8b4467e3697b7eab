/*
 * Creates card areas through a class value's factory, finds an area's position by asking its card,
 * and copies the name and flags between areas.
 */
#include "cards/model/SmartCardWorkSpace.h"

#include "cards/model/SmartCard.h"

std::unique_ptr<TSmartCardWorkSpace> TSmartCardWorkSpaceClass::Create(TCustomSmartCard *card) const {
  // A default-constructed class value has neither factory nor descriptor, so the message then
  // names "nil".
  if (!Factory)
    throw EQXException(Format(SClassNotCreatable.Load(), {Info ? Info->ClassName() : QStringLiteral("nil")}));
  return Factory(card);
}

TSmartCardWorkSpace::TSmartCardWorkSpace(TCustomSmartCard *card) : m_Card(card) {}

int TSmartCardWorkSpace::GetIndex() const {
  return m_Card ? m_Card->IndexOfWorkSpace(this) : -1;
}

void TSmartCardWorkSpace::Assign(const TQXPersistentBase *Source) {
  const auto *source = dynamic_cast<const TSmartCardWorkSpace *>(Source);
  if (!source) {
    TQXPersistent::Assign(Source);
    return;
  }
  // m_Card is not copied: the target stays with its own card.
  m_Name = source->m_Name;
  m_Modified = source->m_Modified;
  m_Readable = source->m_Readable;
  m_Writable = source->m_Writable;
  m_Loaded = source->m_Loaded;
}
