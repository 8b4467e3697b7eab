// Why a database refused: its errors sorted into the reasons the operator is
// told, and the sentence each reason gives for a file and for a server.
#include "library/database/QXDBFailure.h"
#include "tests/support/QtPrinters.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using F = TDBFailure;

// Each row becomes a QSqlError whose native code is the given text, and FailureOf must sort it by
// dialect. SQLite's extended codes keep the primary code in their low byte: 517 is 2 * 256 + 5 and
// counts as 5, 778 is 3 * 256 + 10 and counts as 10. For PostgreSQL an empty code is decided by
// the error type: a connection error means the connection is lost, a statement error stays Other.
TEST(DBFailure, TheDatabasesErrorsAreSortedIntoTheirReasons) {
  constexpr auto S = TSQLDialect::SQLite;
  constexpr auto P = TSQLDialect::PostgreSQL;
  constexpr auto Statement = QSqlError::StatementError;
  const struct {
    TSQLDialect Dialect;
    const char *Code;
    QSqlError::ErrorType Type;
    TDBFailure Failure;
  } cases[] = {
      // SQLite's result codes, primary and extended.
      {S, "5", Statement, F::Locked},
      {S, "6", Statement, F::Locked},
      {S, "517", Statement, F::Locked}, // busy, snapshot
      {S, "3", Statement, F::ReadOnly},
      {S, "8", Statement, F::ReadOnly},
      {S, "14", QSqlError::ConnectionError, F::ReadOnly},
      {S, "26", Statement, F::NotADatabase},
      {S, "11", Statement, F::Damaged},
      {S, "13", Statement, F::DiskFull},
      {S, "10", Statement, F::InputOutput},
      {S, "778", Statement, F::InputOutput}, // I/O error while writing
      {S, "22", Statement, F::InputOutput},
      {S, "7", Statement, F::OutOfMemory},
      {S, "1", Statement, F::Other},
      {S, "19", Statement, F::Other}, // a constraint: the statement's own fault
      {S, "", Statement, F::Other},
      // PostgreSQL's SQLSTATEs; a connection that fails has none.
      {P, "08006", Statement, F::ConnectionLost},
      {P, "57P01", Statement, F::ConnectionLost},
      {P, "", QSqlError::ConnectionError, F::ConnectionLost},
      {P, "55P03", Statement, F::Locked},
      {P, "57014", Statement, F::Locked},
      {P, "40P01", Statement, F::Locked},
      {P, "25006", Statement, F::ReadOnly},
      {P, "42501", Statement, F::ReadOnly},
      {P, "53100", Statement, F::DiskFull},
      {P, "53200", Statement, F::OutOfMemory},
      {P, "53300", Statement, F::ServerBusy},
      {P, "58030", Statement, F::InputOutput},
      {P, "XX001", Statement, F::Damaged},
      {P, "XX002", Statement, F::Damaged},
      {P, "23505", Statement, F::Other},
      {P, "42P01", Statement, F::Other},
      {P, "", Statement, F::Other},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Code);
    // The order is driver text, database text, type, native code. Both texts are the same for
    // every row, so only dialect, type and code can make the difference.
    const QSqlError error(QStringLiteral("driver"), QStringLiteral("database"), c.Type,
                          QString::fromLatin1(c.Code));
    EXPECT_EQ(int(FailureOf(c.Dialect, error)), int(c.Failure));
  }
}

// Provides one file and one server connection for FailureReason to describe. Setting them up opens
// neither: the file path need not exist, and the sentences are built from the connection's
// settings alone.
class DBFailureReason : public ::testing::Test {
protected:
  void SetUp() override {
    file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("file"));
    // The sentences are expected to quote this path, or for a full disk only its folder,
    // "/daten/vorlan".
    file.setDatabaseName(QStringLiteral("/daten/vorlan/Vorlan.db"));
    server = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("server"));
  }
  void TearDown() override {
    // Both members must let go of their connections first, as removeDatabase complains about a
    // connection that is still held. The names are then free for the next test's SetUp.
    file = server = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("file"));
    QSqlDatabase::removeDatabase(QStringLiteral("server"));
  }
  QSqlDatabase file, server;
};

// Each reason says what is wrong, naming the file or its folder where they are
// at fault, and what to do where the operator can do something.
TEST_F(DBFailureReason, EachReasonTellsTheOperatorWhy) {
  // A null File marks a reason that only a server can have, and the file check is skipped for it.
  // An empty string is a real expectation: Other has no sentence of its own, for a file or for a
  // server.
  const struct {
    TDBFailure Failure;
    const char *File;
    const char *Server;
  } cases[] = {
      {F::Damaged,
       "Die Datei \"/daten/vorlan/Vorlan.db\" ist beschädigt. Stellen Sie die Datenbank aus der letzten "
       "Datensicherung wieder her.",
       "Die Datenbank auf dem Server ist beschädigt. Stellen Sie sie aus der letzten Datensicherung wieder "
       "her."},
      {F::DiskFull,
       "Der Datenträger des Ordners \"/daten/vorlan\" ist voll. Schaffen Sie dort Platz und starten Sie das "
       "Programm erneut.",
       "Der Datenträger des Datenbankservers ist voll."},
      {F::InputOutput,
       "Die Datei \"/daten/vorlan/Vorlan.db\" kann nicht gelesen oder geschrieben werden: Der Datenträger "
       "oder "
       "das Netzlaufwerk meldet einen Fehler.",
       "Der Datenbankserver kann seine Dateien nicht lesen oder schreiben."},
      {F::OutOfMemory, "Der Arbeitsspeicher reicht nicht aus.",
       "Der Arbeitsspeicher des Datenbankservers reicht nicht aus."},
      {F::Locked, "Die Datenbank ist durch einen anderen Arbeitsplatz oder ein anderes Programm gesperrt.",
       "Die Datenbank ist durch einen anderen Arbeitsplatz oder ein anderes Programm gesperrt."},
      {F::NotADatabase, "Die Datei ist keine Datenbank dieses Programms.",
       "Die Datei ist keine Datenbank dieses Programms."},
      {F::ServerBusy, nullptr,
       "Der Datenbankserver nimmt keine weiteren Verbindungen an. Versuchen Sie es später wieder."},
      {F::ConnectionLost, nullptr,
       "Die Verbindung zum Datenbankserver kann nicht hergestellt werden. Prüfen Sie Server, Datenbank, "
       "Benutzername und Passwort in den Einstellungen."},
      {F::Other, "", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(int(c.Failure));
    if (c.File) {
      // The expected texts hold umlauts and are UTF-8 in the source, hence fromUtf8 on both sides
      // of the table.
      EXPECT_EQ(FailureReason(c.Failure, file), QString::fromUtf8(c.File));
    }
    // The server connection has not been opened in this test and so has no error to quote.
    // ConnectionLost therefore ends after its advice, without the part "Meldung des Servers" that
    // the next test expects.
    EXPECT_EQ(FailureReason(c.Failure, server), QString::fromUtf8(c.Server));
  }
}

TEST_F(DBFailureReason, AServerThatRefusesTheConnectionIsQuoted) {
  server.setHostName(QStringLiteral("127.0.0.1"));
  server.setPort(1); // nobody listens there
  // The attempt has to fail first, because it is what leaves the error in the connection. The next
  // step reads that error twice over: lastError sorts it into a reason, and the connection handed
  // to FailureReason supplies the quoted message.
  ASSERT_FALSE(server.open());
  // Only the program's own sentence is compared word for word. The quoted rest comes from the
  // PostgreSQL client library and may vary, so it is merely searched for the port that was tried.
  EXPECT_THAT(FailureReason(FailureOf(TSQLDialect::PostgreSQL, server.lastError()), server).toStdString(),
              testing::AllOf(testing::StartsWith("Die Verbindung zum Datenbankserver kann nicht hergestellt "
                                                 "werden. Prüfen Sie Server, Datenbank, Benutzername und "
                                                 "Passwort in den Einstellungen. Meldung des Servers: "),
                             testing::HasSubstr("port 1")));
}

} // namespace
