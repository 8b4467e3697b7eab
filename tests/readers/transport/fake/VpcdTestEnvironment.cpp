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
  const QString name = qEnvironmentVariable("QX_VPCD_READER");
  const auto port = static_cast<uint16_t>(qEnvironmentVariableIntValue("QX_VPCD_PORT"));
  return {name + QStringLiteral(" 00 00"), port, name + QStringLiteral(" 00 01"),
          static_cast<uint16_t>(port + 1)};
}

} // namespace pcscfake
