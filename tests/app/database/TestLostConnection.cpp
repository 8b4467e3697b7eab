// A PostgreSQL server restarted in the middle of a session: every way the
// program writes goes on after one reconnect. The server is a private cluster
// of this test (scripts/pg-start), restarted with pg_ctl.
#include "app/database/DataBaseTables.h"
#include "app/database/DataBaseVersion.h"
#include "app/database/SettingsRows.h"
#include "app/database/UCSTables.h"
#include "library/database/QXDBConnection.h"
#include "library/database/QXDBTables.h"
#include "library/database/QXDataSet.h"
#include "tests/support/FakeDialogService.h"
#include "tests/support/TestCommand.h"
#include "tests/support/TestDatabase.h"

#include <QDateTime>
#include <QProcess>
#include <QRegularExpression>
#include <functional>
#include <unistd.h>

namespace {

// The macro is a string literal that the compiler joins with the relative part, so two levels
// above the test data must lie the folder that holds scripts.
const QString SourceFolder = QStringLiteral(QX_TEST_DATA_DIR "/../..");

// A private cluster: started by scripts/pg-start, stopped by scripts/pg-stop.
class TPrivateServer {
public:
  // Runs the start script to its end and reads the cluster's values from its output. A failed
  // start does not throw; the caller has to ask Running() and finds the script's messages in
  // Error().
  TPrivateServer() {
    QProcess start;
    start.start(QStringLiteral("bash"), {SourceFolder + QStringLiteral("/scripts/pg-start")});
    start.waitForFinished(120000);
    const QString output = QString::fromUtf8(start.readAllStandardOutput());
    m_error = QString::fromUtf8(start.readAllStandardError());
    for (const char *name : {"QX_TEST_PGDIR", "QX_TEST_PGBIN", "QX_TEST_PGPORT"}) {
      const QRegularExpressionMatch match =
          QRegularExpression(QStringLiteral("%1='?([^' \\n]+)").arg(QLatin1String(name))).match(output);
      // The output QX_TEST_PGPORT='5433' gives 5433, with or without the quotes. Without a match
      // an empty string is stored, which also hides a value inherited from the system environment,
      // so Running() answers false.
      m_environment.insert(QLatin1String(name), match.captured(1));
    }
    m_environment.insert(QStringLiteral("QX_TEST_PGUSER"), QStringLiteral("postgres"));
  }
  // Runs on every way out of the test, also when an ASSERT returns early. The stop script receives
  // the values gathered at the start through its environment.
  ~TPrivateServer() {
    QProcess stop;
    stop.setProcessEnvironment(m_environment);
    stop.start(QStringLiteral("bash"), {SourceFolder + QStringLiteral("/scripts/pg-stop")});
    stop.waitForFinished(60000);
  }
  // A copy would stop the same cluster a second time.
  TPrivateServer(const TPrivateServer &) = delete;
  TPrivateServer &operator=(const TPrivateServer &) = delete;

  bool Running() const { return !m_environment.value(QStringLiteral("QX_TEST_PGPORT")).isEmpty(); }
  const QString &Error() const { return m_error; }
  int Port() const { return m_environment.value(QStringLiteral("QX_TEST_PGPORT")).toInt(); }

  // Stops the server (its clients' connections end) and starts it again.
  bool Restart() {
    // The fast mode ends the clients' sessions instead of waiting for them to leave, and -w
    // returns only when the server is up again, so a write may follow at once.
    QStringList command = {m_environment.value(QStringLiteral("QX_TEST_PGBIN")) + QStringLiteral("/pg_ctl"),
                           QStringLiteral("-D"),
                           m_environment.value(QStringLiteral("QX_TEST_PGDIR")) + "/data",
                           QStringLiteral("-m"),
                           QStringLiteral("fast"),
                           QStringLiteral("-w"),
                           QStringLiteral("restart")};
    if (geteuid() == 0) // the server refuses to run as root
      command = QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--")} + command;
    QProcess restart;
    restart.setWorkingDirectory(QStringLiteral("/")); // the server user may not enter the caller's folder
    // As root the program is runuser and pg_ctl stays in the list behind "--". Otherwise
    // takeFirst() moves pg_ctl out of the list; start() takes the list by reference and so sees it
    // shortened, whichever argument is evaluated first.
    restart.start(geteuid() == 0 ? QStringLiteral("runuser") : command.takeFirst(), command);
    return restart.waitForFinished(60000) && restart.exitCode() == 0;
  }

private:
  QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
  QString m_error;
};

TEST(LostConnection, EveryWriteGoesOnAfterTheServerWasRestarted) {
  QX_SKIP_OUTSIDE_TEST_COMMAND(qxtest::TestDatabase::Unavailable(qxtest::TestDriver::PostgreSQL));
  auto dialogs = qxtest::InstallFakeDialogService();
  TPrivateServer server;
  ASSERT_TRUE(server.Running()) << server.Error().toStdString();
  {
    // The surrounding block ends the connection, the table and the lambdas before removeDatabase()
    // below, since Qt wants no handle left by then.
    QSqlDatabase connection = ConnectionFromString(
        BuildConnectionString(ckServerUser, QStringLiteral("127.0.0.1:%1").arg(server.Port()),
                              QStringLiteral("postgres"), {}, QStringLiteral("postgres"),
                              QStringLiteral("Vorlan")),
        QStringLiteral("lost"));
    ASSERT_TRUE(connection.open());
    TCheckDataBaseOptions options;
    options.ContentVersion = QStringLiteral("3.0.0.0");
    options.PasswordCost = TPasswordCost::Minimum();
    ASSERT_TRUE(CheckDataBase(connection, options).Ok);

    // The -1 matches none of the expected counts, so a missing result fails the write that asked.
    const auto userActions = [&] {
      QSqlQuery query = ExecSQL(connection, QStringLiteral(R"(SELECT COUNT(*) FROM "UserActions")"));
      return query.next() ? query.value(0).toInt() : -1;
    };
    TQXADOTable table(connection, ApplicationTable(TableUserActions));
    TGlobalSettings settings;
    settings.SetCardUnit(QStringLiteral("EUR"));
    // The order matters: the counts build on each other, 1 row after InsertRow() and 2 after the
    // append. An exact count also catches a row written twice by a repeated attempt.
    const std::pair<const char *, std::function<bool()>> writes[] = {
        {"InsertRow",
         [&] {
           InsertRow(
               ApplicationTable(TableUserActions),
               {{QStringLiteral("DateStamp"), QDateTime::currentDateTime()}, {QStringLiteral("Type"), 7}},
               connection);
           return userActions() == 1;
         }},
        {"a data set's append",
         [&] {
           if (!table.OpenTable(5000, false))
             return false;
           table.Append();
           table.SetFieldValue(QStringLiteral("Type"), 1);
           table.Post();
           table.Close();
           return userActions() == 2;
         }},
        {"SaveSettings", [&] { return SaveSettings(settings, connection); }},
        {"a login", [&] {
           return ProgramUserSecurity(connection, TPasswordCost::Minimum())
               .Login(QStringLiteral("master"), QStringLiteral("Tamvik58"));
         }}};
    for (const auto &[name, write] : writes) {
      // A restart before each write makes each one the first to meet the ended connection. With a
      // single restart the first write would reconnect for all the others.
      ASSERT_TRUE(server.Restart());
      EXPECT_TRUE(write()) << name;
    }
    // The reconnect must not ask the operator. The text after << is evaluated only on failure,
    // when there is a box for front() to read.
    EXPECT_TRUE(dialogs->Boxes.empty()) << dialogs->Boxes.front().Text.toStdString();
    connection.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("lost"));
}

} // namespace
