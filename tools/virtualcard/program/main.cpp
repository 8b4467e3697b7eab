// virtualcard: puts an emulated card into the virtual PC/SC reader (vpcd)
// until vpcd closes the connection or the program is ended.
//   virtualcard --card mifare1k|mifare4k|sle4442|i2c:<bytes> [--port N] [--host A]
#include "tools/virtualcard/VirtualI2CCard.h"
#include "tools/virtualcard/VirtualMifareCard.h"
#include "tools/virtualcard/VirtualSle4442Card.h"
#include "tools/virtualcard/VpcdConnection.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <memory>

using namespace virtualcard;

namespace {

// Returns null for an unknown kind, which main() reports as a usage error.
std::unique_ptr<VirtualCard> CreateCard(const QString &kind) {
  if (kind == QLatin1String("mifare1k"))
    return std::make_unique<VirtualMifareCard>(VirtualMifareCard::Model::Classic1K);
  if (kind == QLatin1String("mifare4k"))
    return std::make_unique<VirtualMifareCard>(VirtualMifareCard::Model::Classic4K);
  if (kind == QLatin1String("sle4442"))
    return std::make_unique<VirtualSle4442Card>();
  if (kind.startsWith(QLatin1String("i2c:"))) {
    // Text that is not a number becomes 0 and is looked up like any other size. The size must
    // equal a table entry exactly, and the first match decides the type.
    const uint32_t size = kind.mid(4).toUInt();
    for (const syncapi::I2CCardType &type : syncapi::I2CCardTypes())
      if (type.MemorySize == size)
        return std::make_unique<VirtualI2CCard>(type.Code);
  }
  return nullptr;
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication application(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Emulated chip card for the virtual PC/SC reader"));
  parser.addHelpOption();
  const QCommandLineOption card(QStringLiteral("card"),
                                QStringLiteral("mifare1k, mifare4k, sle4442 or i2c:<bytes>"),
                                QStringLiteral("kind"));
  const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("vpcd port (35963)"),
                                QStringLiteral("port"), QStringLiteral("35963"));
  const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("vpcd address (127.0.0.1)"),
                                QStringLiteral("address"), QStringLiteral("127.0.0.1"));
  parser.addOptions({card, port, host});
  // Ends the program itself for --help or an unknown option, so the code below sees only parsed
  // options.
  parser.process(application);

  // Declared before the connection, so the card still exists while the serving thread is being
  // joined. Without --card the kind is empty and no card is created.
  const std::unique_ptr<VirtualCard> emulated = CreateCard(parser.value(card));
  bool portValid = false;
  // The conversion fails for text that is no number and for values above 65535, such as 70000.
  const uint16_t portNumber = parser.value(port).toUShort(&portValid);
  if (!emulated || !portValid) {
    std::fprintf(stderr, "virtualcard: unknown card kind or port\n");
    return 2;
  }
  try {
    // Construction inserts the card, and Wait() then blocks until vpcd ends the connection, giving
    // exit code 0. A failed connection throws and gives 1, while bad arguments have already
    // returned 2.
    VpcdConnection connection(*emulated, portNumber, parser.value(host));
    connection.Wait();
  } catch (const std::exception &error) {
    std::fprintf(stderr, "virtualcard: %s\n", error.what());
    return 1;
  }
  return 0;
}
