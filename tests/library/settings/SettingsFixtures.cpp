#include "SettingsFixtures.h"
#include "library/core/QXAppIdentity.h"

namespace qxtest {

void UseTestIdentity() {
  UseExplicitIdentity();
  SetCompanyName(QStringLiteral("MALTOREN AG"));
  SetProductName(QStringLiteral("Vorlan"));
}

} // namespace qxtest
