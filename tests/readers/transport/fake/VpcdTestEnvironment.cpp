#include "tests/readers/transport/fake/VpcdTestEnvironment.h"

#include <QtGlobal>

namespace pcscfake {

QString VpcdTestEnvironment::Missing() {
  if (qEnvironmentVariableIsEmpty("PCSCLITE_CSOCK_NAME") || qEnvironmentVariableIsEmpty("QX_VPCD_PORT") ||
      qEnvironmentVariableIsEmpty("QX_VPCD_READER"))
    return QStringLiteral(
        "no private pcscd with the virtual reader: scripts/test starts one "
        "(scripts/pcscd-start) and sets PCSCLITE_CSOCK_NAME, QX_VPCD_PORT and QX_VPCD_READER");
  return {};
}

VpcdTestEnvironment VpcdTestEnvironment::Get() {
  return {qEnvironmentVariable("QX_VPCD_READER") + QStringLiteral(" 00 00"),
          static_cast<uint16_t>(qEnvironmentVariableIntValue("QX_VPCD_PORT"))};
}

} // namespace pcscfake
