// The whole program, started as a desktop or a terminal starts it: without a
// display it says so and ends before it touches any file; the signals of a
// logout or shutdown, of a closed terminal and of Ctrl-C end it as the main
// window's close does, with exit code 0.
#include "app/database/CodeTables.h"
#include "app/shell/VRLSettings.h"
#include "library/core/QXFolders.h"
#include "tests/support/TestCommand.h"
#include "tests/support/TestEnvironment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QLocalSocket>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <unistd.h>

namespace {

const char *const OwnFolders[] = {"QX_COMMON_DATA_DIR", "QX_REGISTRY_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                  "XDG_RUNTIME_DIR"};

// Every file and folder below the folders the program keeps its files in.
QStringList FilesOfTheProgram() {
  QStringList files;
  for (const char *variable : OwnFolders) {
    QDirIterator entries(qEnvironmentVariable(variable),
                         QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext())
      files << entries.next();
  }
  return files;
}

TEST(WholeProgram, WithoutADisplayItSaysSoAndTouchesNoFile) {
  const QStringList before = FilesOfTheProgram();
  for (const char *platform : {"", "xcb", "wayland;xcb"}) {
    SCOPED_TRACE(platform);
    QProcessEnvironment environment = qxtest::WithoutTheTestReaders(QProcessEnvironment::systemEnvironment());
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
      environment.remove(QString::fromLatin1(variable));
    if (*platform)
      environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(platform));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QX_PROGRAM), {});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_EQ(
        QString::fromLocal8Bit(program.readAllStandardError()).toStdString(),
        "Das Programm braucht eine grafische Sitzung: Weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt, etwa "
        "nach einer Anmeldung über ssh oder an der Konsole. Starten Sie es in Ihrer Desktop-Sitzung, oder "
        "ohne Bildschirm unter einem virtuellen (zum Beispiel mit \"xvfb-run -a\").\n");
  }
  EXPECT_EQ(FilesOfTheProgram(), before);
}

// The program started in a session of its own (the folder of its languages is
// named after the session), with the test hook; the folder for all users exists.
class QuitSignal : public ::testing::TestWithParam<int> {
protected:
  void SetUp() override {
    RegisterVRLSettings(); // the program's folders are named after its identity
    ASSERT_TRUE(QDir().mkpath(GetMachineAppDataFolder()));
    m_DataFile = GetCommonAppDataFolder(false) + QStringLiteral("Vorlan.db");
    m_Probe = qxtest::TempRoot() + QStringLiteral("/probe");
    QProcessEnvironment environment = qxtest::WithoutTheTestReaders(QProcessEnvironment::systemEnvironment());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QX_UI_PROBE"), m_Probe);
    environment.insert(QStringLiteral("QX_BENCH_NO_SPLASH"), QStringLiteral("1"));
    m_Program.setProcessEnvironment(environment);
    m_Program.setProcessChannelMode(QProcess::MergedChannels);
    m_Program.setChildProcessModifier([] { setsid(); });
  }
  void TearDown() override {
    if (m_Program.state() != QProcess::NotRunning) {
      m_Program.kill();
      m_Program.waitForFinished();
    }
  }

  // Runs until a modal window is in front: the start-up asks for the card
  // reader or the login, after it recorded the start.
  bool WaitForAQuestion() {
    QLocalSocket probe;
    const QDeadlineTimer deadline(120000);
    while (!deadline.hasExpired() && m_Program.state() != QProcess::NotRunning) {
      if (probe.state() != QLocalSocket::ConnectedState) {
        probe.connectToServer(m_Probe);
        if (!probe.waitForConnected(100))
          m_Program.waitForFinished(100);
        continue;
      }
      probe.write("modal\n");
      probe.flush();
      while (!probe.canReadLine() && probe.waitForReadyRead(10000)) {
      }
      const QString modal = QString::fromUtf8(probe.readLine()).trimmed();
      if (!modal.isEmpty() && modal != QLatin1String("-"))
        return true;
      m_Program.waitForFinished(100);
    }
    return false;
  }

  std::vector<int> UserActionTypes() const {
    const QString name = QUuid::createUuid().toString();
    std::vector<int> types;
    {
      QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
      connection.setDatabaseName(m_DataFile);
      QSqlQuery query(connection);
      if (connection.open() &&
          query.exec(QStringLiteral(R"(SELECT "Type" FROM "UserActions" ORDER BY "PK")")))
        while (query.next())
          types.push_back(query.value(0).toInt());
    }
    QSqlDatabase::removeDatabase(name);
    return types;
  }

  // A load whose card was pulled while it was written, as the database keeps it.
  void LeaveALoadOpen() const {
    Exec({QStringLiteral(R"(INSERT INTO "CardActions" ("DateStamp", "Type", "User", "Card", "CardStatus", )"
                         R"("VorlandUnits") VALUES ('2026-03-01 10:15:00', 0, 0, 1, 3, 20.0))"),
          QStringLiteral(R"(INSERT INTO "CardWrites" ("CardAction", "CardClass", "CardNumber", "ChipID", )"
                         R"("OldValue", "NewValue") SELECT MAX("PK"), 'TSchulthessValueCard', '4711', '', )"
                         R"('100000', '300000' FROM "CardActions")")});
  }
  int OpenWrites() const {
    int count = -1;
    Exec({QStringLiteral(R"(SELECT COUNT(*) FROM "CardWrites")")}, [&](QSqlQuery &query) {
      if (query.next())
        count = query.value(0).toInt();
    });
    return count;
  }
  // Runs the statements on the program's data file, the last one's rows to `read`.
  void Exec(const QStringList &statements, const std::function<void(QSqlQuery &)> &read = {}) const {
    const QString name = QUuid::createUuid().toString();
    {
      QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
      connection.setDatabaseName(m_DataFile);
      EXPECT_TRUE(connection.open());
      QSqlQuery query(connection);
      for (const QString &statement : statements)
        EXPECT_TRUE(query.exec(statement)) << statement.toStdString();
      if (read)
        read(query);
    }
    QSqlDatabase::removeDatabase(name);
  }

  static QString CurrentUserRegistry() {
    QFile file(qEnvironmentVariable("QX_REGISTRY_DIR") + QStringLiteral("/HKEY_CURRENT_USER.reg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

  QString LanguageFolder() const {
    return GetLocalAppDataFolder(false) + QStringLiteral("Localization") +
           QString::number(m_Program.processId());
  }

  QString m_DataFile, m_Probe;
  QProcess m_Program;
};

TEST_P(QuitSignal, EndsTheProgramAsTheMainWindowsCloseDoes) {
  m_Program.start(QStringLiteral(QX_PROGRAM), {});
  ASSERT_TRUE(m_Program.waitForStarted());
  ASSERT_TRUE(WaitForAQuestion()) << m_Program.readAll().toStdString();
  EXPECT_TRUE(QFileInfo(LanguageFolder()).isDir()) << "the languages are loaded from a folder of the session";
  EXPECT_FALSE(CurrentUserRegistry().contains(QStringLiteral("\\FMain]")));

  ASSERT_EQ(::kill(pid_t(m_Program.processId()), GetParam()), 0);
  ASSERT_TRUE(m_Program.waitForFinished(60000));
  const QString output = QString::fromLocal8Bit(m_Program.readAll());
  EXPECT_EQ(m_Program.exitStatus(), QProcess::NormalExit) << output.toStdString();
  EXPECT_EQ(m_Program.exitCode(), 0) << output.toStdString();
  const std::vector<int> types = UserActionTypes();
  ASSERT_FALSE(types.empty());
  EXPECT_EQ(types.front(), UserActionTypeCode(TUserActionType::uatProgramStarted));
  EXPECT_EQ(types.back(), UserActionTypeCode(TUserActionType::uatProgramEnded)) << "\"Programm beendet\"";
  EXPECT_TRUE(CurrentUserRegistry().contains(QStringLiteral("\\FMain]"))) << "the window's state is saved";
  EXPECT_FALSE(QFileInfo::exists(LanguageFolder())) << "the session's folder goes with the program";
}

// A load left open is written to the trace on the way out, not asked about:
// the session that ends waits for no answer.
TEST_P(QuitSignal, AnOpenLoadHoldsUpNoQuit) {
  for (int start = 0; start < 2; ++start) {
    m_Program.start(QStringLiteral(QX_PROGRAM), {});
    ASSERT_TRUE(m_Program.waitForStarted());
    ASSERT_TRUE(WaitForAQuestion()) << m_Program.readAll().toStdString();
    ASSERT_EQ(::kill(pid_t(m_Program.processId()), GetParam()), 0);
    ASSERT_TRUE(m_Program.waitForFinished(60000)) << "the quit waits for an answer";
    EXPECT_EQ(m_Program.exitCode(), 0);
    if (start == 0)
      LeaveALoadOpen();
  }
  EXPECT_EQ(UserActionTypes().back(), UserActionTypeCode(TUserActionType::uatProgramEnded));
  EXPECT_EQ(OpenWrites(), 1) << "left for the card's next read";
}

// A pcscd of the test's own with the virtual readers (scripts/pcscd-start):
// the program's reader meets no card of another test. Stopped at the end.
class TOwnPcscd {
public:
  static QString Missing() {
    return geteuid() == 0 ? QString() : QStringLiteral("a pcscd of the test's own needs root");
  }
  TOwnPcscd() {
    QProcess start;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *variable : {"PCSCLITE_CSOCK_NAME", "QX_VPCD_PORT", "QX_VPCD_READER"})
      environment.remove(QString::fromLatin1(variable));
    start.setProcessEnvironment(environment);
    start.setProcessChannelMode(QProcess::MergedChannels);
    start.start(Script("pcscd-start"), {m_Folder});
    if (!start.waitForFinished(60000) || start.exitCode() != 0) {
      m_Error = QString::fromLocal8Bit(start.readAll());
      return;
    }
    QFile variables(m_Folder + QStringLiteral("/env"));
    if (variables.open(QIODevice::ReadOnly))
      for (const QByteArray &line : variables.readAll().split('\n'))
        if (line.startsWith("export PCSCLITE_CSOCK_NAME="))
          m_Socket = QString::fromLocal8Bit(line.mid(line.indexOf('=') + 1));
    if (m_Socket.isEmpty())
      m_Error = QStringLiteral("pcscd-start named no socket");
  }
  ~TOwnPcscd() { QProcess::execute(Script("pcscd-stop"), {m_Folder}); }
  TOwnPcscd(const TOwnPcscd &) = delete;
  TOwnPcscd &operator=(const TOwnPcscd &) = delete;

  QString Error() const { return m_Error; }
  QString Socket() const { return m_Socket; }

private:
  static QString Script(const char *name) {
    return QStringLiteral(QX_SOURCE_DIR "/scripts/") + QString::fromLatin1(name);
  }
  const QString m_Folder = qxtest::TempRoot() + QStringLiteral("/pcscd");
  QString m_Error, m_Socket;
};

// The program on SQLite, up to its first question: the libraries of the
// database server and of the crash reports are loaded only when used, and
// those of the FTDI transport only when a reader search looks for USB readers;
// Qt's network library not at all.
class ProgramStart : public QuitSignal {
protected:
  // Starts the program and ends it at its first question; the libraries it
  // had loaded by then.
  QString LibrariesUpToTheFirstQuestion() {
    m_Program.start(QStringLiteral(QX_PROGRAM), {});
    EXPECT_TRUE(m_Program.waitForStarted());
    EXPECT_TRUE(WaitForAQuestion()) << m_Program.readAll().toStdString();
    QFile maps(QStringLiteral("/proc/%1/maps").arg(m_Program.processId()));
    const QString libraries =
        maps.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(maps.readAll()) : QString();
    EXPECT_TRUE(libraries.contains(QStringLiteral("libQt6Core"))) << "the program's maps are read";
    EXPECT_EQ(::kill(pid_t(m_Program.processId()), SIGTERM), 0);
    EXPECT_TRUE(m_Program.waitForFinished(60000));
    EXPECT_EQ(m_Program.exitCode(), 0);
    return libraries;
  }
};

TEST_F(ProgramStart, LoadsNeitherLibpqLibcurlNorQtNetworkOnSQLite) {
  const QString libraries = LibrariesUpToTheFirstQuestion();
  for (const char *library : {"libpq.so", "libcurl", "libQt6Network"})
    EXPECT_FALSE(libraries.contains(QString::fromLatin1(library))) << library;
}

// The first start, without a reader of its settings, searches every kind of
// reader and keeps the PC/SC reader it finds; the next start uses that reader.
TEST_F(ProgramStart, OnItsPCSCReaderLoadsNeitherLibftdiNorLibusb) {
  QX_SKIP_OUTSIDE_TEST_COMMAND(TOwnPcscd::Missing());
  if (QProcess::execute(QStringLiteral("mountpoint"), {QStringLiteral("-q"), QStringLiteral("/")}) != 0)
    GTEST_SKIP() << "in a chroot whose root is no mount point only the test command's pcscd can run";
  TOwnPcscd pcscd;
  ASSERT_EQ(pcscd.Error(), QString());
  QProcessEnvironment environment = m_Program.processEnvironment();
  environment.insert(QStringLiteral("PCSCLITE_CSOCK_NAME"), pcscd.Socket());
  m_Program.setProcessEnvironment(environment);
  LibrariesUpToTheFirstQuestion();
  const QString libraries = LibrariesUpToTheFirstQuestion();
  for (const char *library : {"libftdi1", "libusb-1.0"})
    EXPECT_FALSE(libraries.contains(QString::fromLatin1(library))) << library;
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignal, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const ::testing::TestParamInfo<int> &info) {
                           return std::string(info.param == SIGTERM  ? "SIGTERM"
                                              : info.param == SIGHUP ? "SIGHUP"
                                                                     : "SIGINT");
                         });

} // namespace
