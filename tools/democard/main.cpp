// democard: the peers of scripts/demo.
//   democard database FILE NUMBER...
//     creates the data database FILE as the program does at its first start,
//     with a value card of each NUMBER under the first root group.
//   democard serve STATE [--card value|admin|key] --number N --value V [--port P]
//     puts a card on an SLE 4442 into the virtual PC/SC reader (vpcd) until
//     the program is ended (the card is pulled): a Schulthess value card
//     (number N, value V), an administration card or a key card (key-card
//     number N). The chip is kept in the file STATE, made on the first insertion.
#include "app/database/CodeTables.h"
#include "app/database/DataBaseTables.h"
#include "app/database/DataBaseVersion.h"
#include "cards/families/SchulthessCards.h"
#include "library/core/QXLibraryServices.h"
#include "library/database/QXDBTables.h"
#include "tools/democard/DemoCards.h"
#include "tools/virtualcard/VirtualSle4442Card.h"
#include "tools/virtualcard/VpcdConnection.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

using namespace virtualcard;

namespace {

volatile std::sig_atomic_t Pulled = 0;

void Pull(int) {
  Pulled = 1;
}

int Fail(const QString &text) {
  std::fprintf(stderr, "democard: %s\n", qPrintable(text));
  return 1;
}

// The chip state file: the main memory, the protection bits and the PSC.
constexpr qsizetype StateSize = VirtualSle4442Card::MemorySize + 4 + 3;

// A fresh chip formatted as a Schulthess value card with `number` and `value`.
QByteArray NewValueCardChip(int number, Currency value) {
  const QByteArray image = SchulthessValueCardImage(number, value);
  std::unique_ptr<TCustomSmartCard> card =
      TSmartCardClass::Of<TSchulthessValueCard>().Create(TSmartCardType::SCT_SLE_4442);
  // The maker's header stays in the bytes the chip protects for good.
  VirtualSle4442Card chip;
  QByteArray memory = image.left(VirtualSle4442Card::MemorySize);
  memory.replace(0, 4, chip.Memory().left(4));
  // The code the card manager presents is derived from the chip's header.
  auto &memoryCard = dynamic_cast<TCustomMemoryCard &>(*card);
  memoryCard.SetImage(memory);
  const TCardPSC psc = memoryCard.GetPSC();
  return memory + chip.ProtectionBits() + QByteArray(reinterpret_cast<const char *>(psc.data()), 3);
}

// A fresh chip with the memory of an administration or key card; it is only read.
QByteArray NewAccessCardChip(QByteArray memory) {
  VirtualSle4442Card chip;
  memory.replace(0, 4, chip.Memory().left(4));
  return memory + chip.ProtectionBits() + chip.Psc();
}

// The chip of a new card of the kind ("value", "admin", "key"); empty for another kind.
QByteArray NewChip(const QString &kind, int number, Currency value) {
  if (kind == QLatin1String("value"))
    return NewValueCardChip(number, value);
  if (kind == QLatin1String("admin"))
    return NewAccessCardChip(AdministrationCardImage());
  if (kind == QLatin1String("key"))
    return NewAccessCardChip(KeyCardImage(number));
  return {};
}

int Serve(const QString &stateFile, const QString &kind, int number, Currency value, quint16 port) {
  QByteArray state;
  QFile file(stateFile);
  if (file.open(QIODevice::ReadOnly))
    state = file.readAll();
  file.close();
  if (state.isEmpty())
    state = NewChip(kind, number, value);
  if (state.isEmpty())
    return Fail(QStringLiteral("no card of the kind %1 (value, admin or key)").arg(kind));
  if (state.size() != StateSize)
    return Fail(QStringLiteral("%1 is no chip state").arg(stateFile));

  VirtualSle4442Card chip(state.right(3));
  chip.SetMemory(0, state.left(VirtualSle4442Card::MemorySize));
  chip.SetProtectionBits(state.mid(VirtualSle4442Card::MemorySize, 4));
  std::signal(SIGTERM, Pull);
  std::signal(SIGINT, Pull);
  try {
    VpcdConnection connection(chip, port);
    while (!Pulled && connection.IsOpen())
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    connection.Close();
  } catch (const std::exception &error) {
    return Fail(QString::fromLocal8Bit(error.what()));
  }
  QSaveFile out(stateFile);
  if (!out.open(QIODevice::WriteOnly))
    return Fail(out.errorString());
  out.write(chip.Memory() + chip.ProtectionBits() + chip.Psc());
  return out.commit() ? 0 : Fail(out.errorString());
}

int CreateDatabase(const QString &fileName, const QStringList &numbers) {
  if (QFile::exists(fileName))
    return Fail(QStringLiteral("%1 exists already").arg(fileName));
  QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("democard"));
  connection.setDatabaseName(fileName);
  if (!connection.open())
    return Fail(connection.lastError().text());
  TCheckDataBaseOptions options;
  options.IsNew = true;
  options.DatabaseName = fileName;
  if (!CheckDataBase(connection, options).Ok)
    return Fail(QStringLiteral("the tables could not be built"));
  QSqlQuery root =
      ExecSQL(connection, QStringLiteral(R"(SELECT "PK" FROM "Cards" WHERE "Type" = ? ORDER BY "Series")"),
              {NodeTypeCode(TCardNodeType::ntRootGroup)});
  const int parent = root.next() ? root.value(0).toInt() : 0;
  for (const QString &number : numbers)
    InsertReturningKey(ApplicationTable(TableCards),
                       {{"CardNumber", number.toInt()},
                        {"Status", StatusCode(TCardStatus::csActive)},
                        {"Parent", parent},
                        {"Type", NodeTypeCode(TCardNodeType::ntValueCard)},
                        {"Description", number},
                        {"Series", 0}},
                       connection);
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication application(argc, argv);
  const TQXLibraryServices services;
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("The virtual card and the database of the demonstration"));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("database or serve"));
  const QCommandLineOption card(QStringLiteral("card"), QStringLiteral("value, admin or key (value)"),
                                QStringLiteral("kind"), QStringLiteral("value"));
  const QCommandLineOption number(QStringLiteral("number"), QStringLiteral("card or key-card number"),
                                  QStringLiteral("number"), QStringLiteral("1001"));
  const QCommandLineOption value(QStringLiteral("value"), QStringLiteral("value of a new card"),
                                 QStringLiteral("value"), QStringLiteral("25"));
  const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("vpcd port (35963)"),
                                QStringLiteral("port"), QStringLiteral("35963"));
  parser.addOptions({card, number, value, port});
  parser.process(application);
  const QStringList arguments = parser.positionalArguments();
  if (arguments.size() >= 2 && arguments[0] == QLatin1String("database"))
    return CreateDatabase(arguments[1], arguments.mid(2));
  if (arguments.size() == 2 && arguments[0] == QLatin1String("serve"))
    return Serve(arguments[1], parser.value(card), parser.value(number).toInt(),
                 Currency::FromUnits(parser.value(value).toInt()), parser.value(port).toUShort());
  parser.showHelp(2);
}
