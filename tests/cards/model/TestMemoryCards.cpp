/*
 * Decodes hexadecimal text for the tests and compares the members of the test relation.
 */
#include "TestMemoryCards.h"

namespace qxtest {

QByteArray Bytes(const char *hex) {
  return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

bool TEqualRelation::IsValid() const {
  const auto *first = dynamic_cast<const TProbeProperty *>(Members(0));
  const auto *second = dynamic_cast<const TProbeProperty *>(Members(1));
  // An empty slot counts as valid, so a half-filled relation never fails.
  return !first || !second || first->GetValue() == second->GetValue();
}

} // namespace qxtest
