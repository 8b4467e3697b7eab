// The whole program started on a data file it must not use: it says why,
// leaves the file as it was and ends with a non-zero exit code, which a
// script or service that starts it sees.
#include "app/database/DataBaseVersion.h"
#include "app/database/DataModule.h"
#include "app/shell/VRLSettings.h"
#include "library/core/QXFolders.h"
#include "tests/support/FakeDialogService.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

struct TProgramRun {
  int ExitCode = -1;
  QStringList Messages;
  QString Output;
};

class DamagedStart : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterVRLSettings(); // the program's folders are named after its identity
    // The folder for all users exists: the data file is the shared one.
    ASSERT_TRUE(QDir().mkpath(GetMachineAppDataFolder()));
    dataFile = GetCommonAppDataFolder(false) + QStringLiteral("Vorlan.db");
  }

  // The data file as a first start leaves it.
  QByteArray BuiltDataFile() {
    const auto dialogs = qxtest::InstallFakeDialogService();
    {
      QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("build"));
      connection.setDatabaseName(dataFile);
      TCheckDataBaseOptions options;
      options.PasswordCost = TPasswordCost::Minimum();
      EXPECT_TRUE(CheckDataBase(connection, options).Ok);
      connection.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("build"));
    SetDialogService(nullptr);
    return ReadDataFile();
  }
  QByteArray ReadDataFile() const {
    QFile file(dataFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  void WriteDataFile(const QByteArray &bytes) const {
    QFile file(dataFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }

  // Runs the program until it ends, answering each message it shows with the
  // button `answer`; a program that shows more than a few is ended. A message
  // is counted once however long it stays in front: each question waits for
  // its own answer, and one that gets none within its time drops the
  // connection, so that a late answer is never taken for the next one's.
  TProgramRun RunProgram(const QString &answer) {
    const QString probe = qxtest::TempRoot() + QStringLiteral("/probe");
    QProcess program;
    QProcessEnvironment environment = qxtest::WithoutTheTestReaders(QProcessEnvironment::systemEnvironment());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QX_UI_PROBE"), probe);
    environment.insert(QStringLiteral("QX_BENCH_NO_SPLASH"), QStringLiteral("1"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(QX_PROGRAM), {});
    TProgramRun run;
    if (!program.waitForStarted())
      return run;
    QLocalSocket socket;
    // The answer to `request`; empty when none came in time.
    const auto ask = [&socket](const QString &request) {
      socket.write(request.toUtf8() + '\n');
      socket.flush();
      QDeadlineTimer deadline(10000);
      while (!socket.canReadLine())
        if (deadline.hasExpired() ||
            !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
          socket.abort();
          return QString();
        }
      return QString::fromUtf8(socket.readLine()).trimmed();
    };
    QDeadlineTimer deadline(60000);
    QString shown;        // the message in front, counted, until it is gone
    bool pressed = false; // its button was pressed
    while (program.state() != QProcess::NotRunning && !deadline.hasExpired() && run.Messages.size() < 5) {
      if (socket.state() != QLocalSocket::ConnectedState) {
        socket.connectToServer(probe);
        if (!socket.waitForConnected(100))
          program.waitForFinished(100);
        continue;
      }
      const QString modal = ask(QStringLiteral("modal"));
      if (modal == QLatin1String("-")) {
        shown.clear();
      } else if (!modal.isEmpty()) {
        if (modal != shown) {
          run.Messages << QString(modal).replace(QLatin1String("\\n"), QLatin1String("\n"));
          shown = modal;
          pressed = false;
        }
        if (!pressed)
          pressed = !ask(QStringLiteral("press ") + answer).isEmpty();
      }
      program.waitForFinished(100);
    }
    if (program.state() != QProcess::NotRunning) {
      program.kill();
      program.waitForFinished();
    }
    run.ExitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    run.Output = QString::fromLocal8Bit(program.readAll());
    return run;
  }

  QString dataFile;
};

TEST_F(DamagedStart, TheProgramSaysWhyLeavesTheFileAndEndsWithAFailure) {
  const QByteArray good = BuiltDataFile();
  ASSERT_GT(good.size(), 16 * 4096);
  QByteArray damaged = good;
  for (qsizetype i = 16 * 4096; i < 18 * 4096; ++i)
    damaged[i] = char((i * 7919) >> 3);
  const struct {
    const char *Name;
    QByteArray Bytes;
    const char *Answer;
    const char *Says;
  } cases[] = {
      {"damaged pages", damaged, "OK",
       "ist beschädigt. Stellen Sie die Datenbank aus der letzten Datensicherung"},
      {"cut off", good.left(good.size() / 2), "OK", "ist beschädigt."},
      {"text", QByteArray("Sehr geehrte Damen und Herren,\n").repeated(300), "OK",
       "Die Datei ist keine Datenbank dieses Programms."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    WriteDataFile(c.Bytes);
    const TProgramRun run = RunProgram(QString::fromLatin1(c.Answer));
    ASSERT_EQ(run.Messages.size(), 1) << run.Output.toStdString();
    EXPECT_THAT(run.Messages[0].toStdString(),
                testing::AllOf(testing::StartsWith("Auf die " + dataFile.toStdString() +
                                                   " konnte nicht zugegriffen werden."),
                               testing::HasSubstr(c.Says)));
    EXPECT_EQ(run.ExitCode, DatabaseFailureExitCode) << run.Output.toStdString();
    EXPECT_EQ(ReadDataFile(), c.Bytes);
  }
}

TEST_F(DamagedStart, AnotherProgramsDatabaseIsLeftByTheDefaultAnswer) {
  {
    QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
    connection.setDatabaseName(dataFile);
    ASSERT_TRUE(connection.open());
    QSqlQuery(connection).exec(QStringLiteral("CREATE TABLE Kunden (Nr INTEGER, Name TEXT)"));
    QSqlQuery(connection).exec(QStringLiteral("INSERT INTO Kunden VALUES (1, 'Muster')"));
    connection.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("other"));
  const QByteArray before = ReadDataFile();
  const TProgramRun run = RunProgram(QStringLiteral("Nein"));
  ASSERT_EQ(run.Messages.size(), 1) << run.Output.toStdString();
  EXPECT_THAT(run.Messages[0].toStdString(),
              testing::HasSubstr("vermutlich zu einem anderen Programm (Kunden)"));
  EXPECT_EQ(run.ExitCode, DatabaseFailureExitCode) << run.Output.toStdString();
  EXPECT_EQ(ReadDataFile(), before);
}

} // namespace
