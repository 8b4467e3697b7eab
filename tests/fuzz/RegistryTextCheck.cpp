// A registry root file of any bytes reads without failing; what was read
// writes to a text that reads back without a warning to the same content.
#include "FuzzChecks.h"

#include "platform/registry/RegistryText.h"

namespace {

const QString RootName = QStringLiteral("HKEY_CURRENT_USER");

} // namespace

QString CheckRegistryText(const QByteArray &bytes) {
  return qxfuzz::Guard([&] {
    const auto tree = qxreg::ParseRegistry(bytes, RootName, [](int, const QString &) {});
    if (!tree)
      return QStringLiteral("no tree");
    const QByteArray written = qxreg::SerializeRegistry(*tree, RootName);
    QString warning;
    const auto again = qxreg::ParseRegistry(written, RootName, [&](int line, const QString &reason) {
      warning = QStringLiteral("line %1 of the written text: %2").arg(line).arg(reason);
    });
    if (!warning.isEmpty())
      return warning;
    if (!again || qxreg::SerializeRegistry(*again, RootName) != written)
      return QStringLiteral("the written text reads back to other content");
    return QString();
  });
}
