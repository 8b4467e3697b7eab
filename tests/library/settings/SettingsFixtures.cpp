/*
 * Gives the tests a fixed application identity and empties the folders behind the settings stores.
 */
#include "SettingsFixtures.h"
#include "library/core/QXAppIdentity.h"
#include "platform/registry/RegistryRootFile.h"

#include <QDir>

namespace qxtest {

void UseTestIdentity() {
  UseExplicitIdentity();
  SetCompanyName(QStringLiteral("MALTOREN AG"));
  SetProductName(QStringLiteral("Vorlan"));
}

void ClearStores() {
  // The folders are deleted with all their content, so these variables must point to folders made
  // for tests.
  for (const char *variable : {"QX_REGISTRY_DIR", "QX_COMMON_DATA_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
    QDir folder(qEnvironmentVariable(variable));
    folder.removeRecursively();
    folder.mkpath(QStringLiteral("."));
  }
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_USERS, HKEY_LOCAL_MACHINE})
    SetRegistryRootReadOnly(root, false);
}

} // namespace qxtest
