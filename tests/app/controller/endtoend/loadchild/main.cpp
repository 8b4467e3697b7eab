// qx_loadchild: the controller as a program of its own, on the private pcscd's
// first virtual reader (Omnikey) and a test database, so that a test can kill
// it anywhere in a load. Arguments:
//   load <connection> <reader> <row> <cents> <statement>
//       loads the amount onto the card in the reader, booked on the
//       card-administration row; with a statement number above 0 the program
//       kills itself (SIGKILL) before that statement of the load goes to the
//       database
//   read <connection> <reader>
//       reads the card in the reader as the value frame does
//   format <connection> <reader>
//       makes the card in the reader a Schulthess value card
// It prints the messages shown to the operator ("message: ..."), then
// "statements: <n>" (the database statements of the load) and the value read
// ("value: ..." or "inconsistent").
#include "app/controller/DataModule.h"
#include "app/database/GlobalSettings.h"
#include "cards/families/EnergyCards.h"
#include "cards/families/MaltorenCards.h"
#include "cards/families/SchulthessCards.h"
#include "cards/families/VZugCards.h"
#include "cards/manager/CardManagerServices.h"
#include "cards/manager/QXCardManager.h"
#include "library/core/QXLibraryServices.h"
#include "library/core/QXService.h"
#include "library/database/QXDBConnection.h"
#include "readers/facade/CardReaderServices.h"
#include "readers/omnikey/OKReaders.h"
#include "tests/app/controller/ControllerDoubles.h"
#include "tests/readers/transport/fake/ProcessEvents.h"
#include "tests/support/FakeDialogService.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSqlDriver>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <iostream>

namespace {

void Say(const QString &line) {
  std::cout << line.toStdString() << std::endl;
}

// Counts the statements that go to the database once armed and ends the
// process before the one numbered `KillAt`.
struct TStatementCounter {
  bool Armed = false;
  int Count = 0;
  int KillAt = 0;
  std::string Line; // PostgreSQL: the trace line being written

  void Statement() {
    if (!Armed)
      return;
    if (++Count == KillAt)
      std::raise(SIGKILL);
  }
} Counter;

int SQLiteTrace(unsigned, void *, void *, void *) {
  Counter.Statement();
  return 0;
}

// libpq traces each message it is about to send as one line ("F <length>
// Query ..."); a Query or a Sync hands a statement to the server.
ssize_t PostgreSQLTrace(void *, const char *buffer, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (buffer[i] != '\n') {
      Counter.Line += buffer[i];
      continue;
    }
    const QStringList fields = QString::fromStdString(Counter.Line).split(QLatin1Char('\t'));
    if (fields.size() > 2 && fields[0] == QLatin1String("F") &&
        (fields[2] == QLatin1String("Query") || fields[2] == QLatin1String("Sync")))
      Counter.Statement();
    Counter.Line.clear();
  }
  return ssize_t(size);
}

void WatchStatements(const QSqlDatabase &connection) {
  const QVariant handle = connection.driver()->handle();
  if (qstrcmp(handle.typeName(), "sqlite3*") == 0) {
    sqlite3_trace_v2(*static_cast<sqlite3 *const *>(handle.data()), SQLITE_TRACE_STMT, SQLiteTrace, nullptr);
  } else if (qstrcmp(handle.typeName(), "pg_conn*") == 0) {
    cookie_io_functions_t functions{nullptr, PostgreSQLTrace, nullptr, nullptr};
    FILE *trace = fopencookie(nullptr, "w", functions);
    setvbuf(trace, nullptr, _IONBF, 0);
    PGconn *server = *static_cast<PGconn *const *>(handle.data());
    PQtrace(server, trace);
    PQsetTraceFlags(server, PQTRACE_SUPPRESS_TIMESTAMPS);
  }
}

int Run(const QStringList &arguments) {
  const QString &command = arguments[1];
  QSqlDatabase connection = ConnectionFromString(arguments[2], QStringLiteral("ADOCData"));
  if (!connection.open()) {
    std::cerr << "qx_loadchild: cannot open the database" << std::endl;
    return 1;
  }
  WatchStatements(connection);
  auto dialogs = qxtest::InstallFakeDialogService();
  TQXOwnedService<TGlobalSettings> globalSettings;
  globalSettings.Install(QXCreate<TGlobalSettings>());
  GlobalSettings().SetCardUnit(QStringLiteral("CHF"));
  GlobalSettings().Operator().SetOperatorNo(1234);

  TCardReaderServices readers;
  RegisterOKReaders();
  CardReader()->InstantiateReaders();
  TOKCardReader *reader = nullptr;
  for (TCustomQXCardReader *instance : CardReaderInstances())
    if (auto *found = dynamic_cast<TOKCardReader *>(instance))
      reader = found;
  if (!reader)
    return 1;
  reader->SetAcousticEvents(false);
  TCardManagerServices cards(readers);
  for (const auto &family :
       {RegisterSchulthessCards(), RegisterMaltorenCards(), RegisterEnergyCards(), RegisterVZugCards()})
    RegisterCardClasses(family);
  TQXCardManager *manager = CardManager();
  if (!manager->Initialize({}, false, 0, 0, {}, {}, {}, {}))
    return 1;
  TOKSettings settings;
  settings.SetReaderNumber(qint32(reader->PCSCReader().ReaderList().indexOf(arguments[3])));
  manager->SelectReaderBySettings(&settings);
  if (!pcscfake::ProcessEventsUntil([&] { return manager->CardPresent(); })) {
    std::cerr << "qx_loadchild: no card" << std::endl;
    return 1;
  }

  TDMDB database;
  TDM dm(database);
  qxtest::TFakeCardAdministration administration(database.Data());
  dm.SetCardAdministration(&administration);
  qxtest::TFakeReceiptPrinter printer;
  dm.SetReceiptPrinter(&printer);
  if (command == QLatin1String("load")) {
    // The card is shown (read) when it is put in, then loaded; a card that
    // pcscd is still powering up is read again.
    Currency value;
    int number = 0;
    bool inconsistent = false;
    if (!pcscfake::ProcessEventsUntil([&] { return dm.ReadValueCard(value, number, inconsistent); })) {
      std::cerr << "qx_loadchild: the card cannot be read" << std::endl;
      return 1;
    }
    dialogs->Boxes.clear();
    administration.Selected = arguments[4].toInt();
    Counter.KillAt = arguments[6].toInt();
    Counter.Armed = true;
    dm.WriteValueCard(false, Currency::FromCents(arguments[5].toInt()));
    Counter.Armed = false;
  } else if (command == QLatin1String("format")) {
    // A card that pcscd is still powering up cannot be formatted yet: its
    // error counter does not read, and nothing is written then.
    bool formatted = false;
    pcscfake::ProcessEventsUntil([&] {
      try {
        if (!formatted)
          manager->FormatCard(TQXCardClass::Of<TSchulthessValueCard>());
        formatted = true;
      } catch (const std::exception &) {
      }
      return formatted;
    });
    if (!formatted) {
      std::cerr << "qx_loadchild: the card cannot be formatted" << std::endl;
      return 1;
    }
  } else {
    Currency value;
    int number = 0;
    bool inconsistent = false;
    if (dm.ReadValueCard(value, number, inconsistent))
      Say(inconsistent ? QStringLiteral("inconsistent") : QStringLiteral("value: ") + value.ToString());
  }
  for (const qxtest::TShownBox &box : dialogs->Boxes)
    Say(QStringLiteral("message: ") + box.Text);
  Say(QStringLiteral("statements: %1").arg(Counter.Count));
  return 0;
}

} // namespace

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  QLocale::setDefault(QLocale(QStringLiteral("de_CH")));
  const TQXLibraryServices services;
  const QStringList arguments = app.arguments();
  const bool load = arguments.size() == 7 && arguments[1] == QLatin1String("load");
  const bool read = arguments.size() == 4 &&
                    (arguments[1] == QLatin1String("read") || arguments[1] == QLatin1String("format"));
  if (!load && !read) {
    std::cerr << "usage: qx_loadchild load <connection> <reader> <row> <cents> <statement> | read|format "
                 "<connection> <reader>"
              << std::endl;
    return 2;
  }
  return Run(arguments);
}
