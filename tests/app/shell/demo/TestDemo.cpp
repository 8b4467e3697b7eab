// The real program under Xvfb, started by scripts/demo with its private pcscd,
// virtual reader and virtual cards: the operator logs in, puts a value card
// in, loads it through the window and closes the program; the administration
// card opens the security settings, where a key card is registered, and the
// key card then logs its user on. The test drives the program through its
// test hook (QX_UI_PROBE) and keeps screenshots of the main window at
// 1024x768 and at its minimum size, and of the security settings.
#include "tests/support/QtPrinters.h"
#include "tests/support/TestCommand.h"
#include "tests/support/TestEnvironment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <iostream>
#include <unistd.h>

namespace {

const QString SourceDir = QStringLiteral(QX_SOURCE_DIR);
const QString BuildDir = QStringLiteral(QX_BUILD_DIR);
// The screenshots, for a look at the window.
const QString ShotDir = BuildDir + QStringLiteral("/screenshots");

QString Missing() {
  if (geteuid() != 0)
    return QStringLiteral("the demo needs root for its private pcscd");
  if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
    return QStringLiteral("xvfb-run is not installed");
  return QString();
}

class Demo : public ::testing::Test {
protected:
  void SetUp() override {
    QX_SKIP_OUTSIDE_TEST_COMMAND(Missing());
    m_Folder = qxtest::TempRoot() + QStringLiteral("/demo-test");
    QDir().mkpath(m_Folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The program shows its windows on the X server of xvfb-run.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("QX_DEMO_DIR"), m_Folder + QStringLiteral("/demo"));
    environment.insert(QStringLiteral("QX_DEMO_NO_BUILD"), QStringLiteral("1"));
    environment.insert(QStringLiteral("BUILD_DIR"), BuildDir);
    environment.insert(QStringLiteral("QX_UI_PROBE"), m_Folder + QStringLiteral("/probe"));
    m_Demo.setProcessEnvironment(environment);
    m_Demo.setProcessChannelMode(QProcess::MergedChannels);
    // A group of its own, so that whatever is left can be ended at once.
    m_Demo.setChildProcessModifier([] { setsid(); });
    m_Demo.start(QStringLiteral("xvfb-run"),
                 {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1024x768x24"),
                  SourceDir + QStringLiteral("/scripts/demo")});
    ASSERT_TRUE(m_Demo.waitForStarted());
    ASSERT_TRUE(Until(
        [this] {
          m_Probe.connectToServer(m_Folder + QStringLiteral("/probe"));
          return m_Probe.waitForConnected(200) || m_Demo.state() == QProcess::NotRunning;
        },
        60000))
        << "the program did not answer within 60 s";
    ASSERT_EQ(m_Demo.state(), QProcess::Running) << "the demo ended with exit code " << m_Demo.exitCode();
    ASSERT_EQ(m_Probe.state(), QLocalSocket::ConnectedState);
  }

  void TearDown() override {
    if (m_Demo.state() != QProcess::NotRunning && !m_Demo.waitForFinished(100)) {
      ::kill(-pid_t(m_Demo.processId()), SIGTERM);
      m_Demo.waitForFinished(20000);
    }
    if (HasFailure())
      std::cout << "The demo's output:\n" << Output().toStdString() << std::endl;
  }

  // Runs until `done` or `ms` have passed; meanwhile the demo's output is
  // read and its end noticed.
  bool Until(const std::function<bool()> &done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
      if (deadline.hasExpired())
        return false;
      if (m_Demo.state() == QProcess::NotRunning)
        QThread::msleep(100);
      else
        m_Demo.waitForFinished(100);
    }
    return true;
  }

  // One request of the test hook and its answer; "" when none came.
  QString Ask(const QString &request, int ms = 10000) {
    m_Probe.write(request.toUtf8() + '\n');
    m_Probe.flush();
    QDeadlineTimer deadline(ms);
    while (!m_Probe.canReadLine())
      if (deadline.hasExpired() || !m_Probe.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
        return QString();
    return QString::fromUtf8(m_Probe.readLine()).trimmed();
  }
  bool AskUntil(const QString &request, const QString &answer, int ms = 20000) {
    return Until([&] { return Ask(request) == answer; }, ms);
  }

  // The demo's card command.
  int Card(const QStringList &arguments) {
    QProcess card;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QX_DEMO_DIR"), m_Folder + QStringLiteral("/demo"));
    environment.insert(QStringLiteral("BUILD_DIR"), BuildDir);
    card.setProcessEnvironment(environment);
    card.start(SourceDir + QStringLiteral("/scripts/demo"), QStringList{QStringLiteral("card")} + arguments);
    return card.waitForFinished(20000) ? card.exitCode() : -1;
  }

  // Answers every message in front with OK until `request` gives `answer`;
  // the messages' texts.
  QStringList AnswerMessagesUntil(const QString &request, const QString &answer) {
    QStringList messages;
    Until(
        [&] {
          if (Ask(request) == answer)
            return true;
          const QString modal = Ask(QStringLiteral("modal"));
          if (!modal.isEmpty() && modal != QLatin1String("-")) {
            messages << modal;
            Ask(QStringLiteral("press OK"));
          }
          return false;
        },
        60000);
    return messages;
  }

  // All the demo has printed so far.
  QString Output() {
    m_Output += QString::fromLocal8Bit(m_Demo.readAll());
    return m_Output;
  }

  QString m_Folder;
  QProcess m_Demo;
  QString m_Output;
  QLocalSocket m_Probe;
};

TEST_F(Demo, AValueCardIsLoadedThroughTheWindow) {
  // The login of a new database: the user "master". The value card in the
  // reader is no key card: the login says so first.
  const QStringList atLogin = AnswerMessagesUntil(QStringLiteral("visible FUserLogon"), QStringLiteral("1"));
  ASSERT_EQ(Ask(QStringLiteral("visible FUserLogon")), QStringLiteral("1"));
  EXPECT_EQ(atLogin, QStringList({QStringLiteral("Falsche oder unbekannte Karte gefunden [1000].")}));
  ASSERT_EQ(Ask(QStringLiteral("set FUserLogon/EUser master")), QStringLiteral("ok"));
  ASSERT_EQ(Ask(QStringLiteral("set FUserLogon/EPassword Tamvik58")), QStringLiteral("ok"));
  ASSERT_EQ(Ask(QStringLiteral("press OK")), QStringLiteral("ok"));
  ASSERT_EQ(Ask(QStringLiteral("wait-ready"), 60000), QStringLiteral("1"));
  EXPECT_EQ(Ask(QStringLiteral("title")), QStringLiteral("Vorlan"));
  EXPECT_EQ(Ask(QStringLiteral("text FMain/PCMain")), QStringLiteral("Kartenverwaltung"));
  // The card that was in the reader at the start is not shown; the frame says so.
  const QString value = QStringLiteral("text FMain/FCAValueCard/PCardValue");
  EXPECT_EQ(Ask(value),
            QStringLiteral("Eine Karte steckt im Kartenleser. Stecken Sie sie neu ein, um sie anzuzeigen."));

  // The operator swaps it for card 2 (1002, 10.00): the card administration shows it.
  ASSERT_EQ(Card({QStringLiteral("swap")}), 0);
  ASSERT_TRUE(AskUntil(value, QStringLiteral("10.00 CHF (1002)"))) << Ask(value).toStdString();
  EXPECT_EQ(Ask(QStringLiteral("visible FMain/FCAValueCard/GBWriteCard")), QStringLiteral("1"));

  // 5.00 loaded with the first row's button; the card is read again.
  ASSERT_EQ(Ask(QStringLiteral("text FMain/FCAValueCard/FSCValue0/ASBWriteCard")),
            QStringLiteral("CHF auf Karte schreiben"));
  ASSERT_EQ(Ask(QStringLiteral("click FMain/FCAValueCard/FSCValue0/ASBWriteCard")), QStringLiteral("ok"));
  const QStringList messages = AnswerMessagesUntil(value, QStringLiteral("15.00 CHF (1002)"));
  EXPECT_EQ(Ask(value), QStringLiteral("15.00 CHF (1002)")) << messages.join('\n').toStdString();
  EXPECT_TRUE(messages.contains(QStringLiteral("Karte wurde erstellt.")))
      << messages.join('\n').toStdString();

  // The window as it looks, at the size of the screen and at its minimum size.
  QDir().mkpath(ShotDir);
  for (const auto &[width, height] : {std::pair{1024, 768}, std::pair{610, 450}}) {
    ASSERT_EQ(Ask(QStringLiteral("resize %1 %2").arg(width).arg(height)), QStringLiteral("ok"));
    QThread::msleep(500);
    const QString shot = ShotDir + QStringLiteral("/demo-%1x%2.png").arg(width).arg(height);
    ASSERT_EQ(Ask(QStringLiteral("grab-window ") + shot), QStringLiteral("ok"));
    const QImage image(shot);
    EXPECT_EQ(image.width(), width);
    EXPECT_EQ(image.height(), height);
  }

  ASSERT_EQ(Ask(QStringLiteral("close")), QStringLiteral("ok"));
  ASSERT_TRUE(m_Demo.waitForFinished(30000));
  EXPECT_EQ(m_Demo.exitCode(), 0);
  EXPECT_FALSE(QDir(m_Folder + QStringLiteral("/demo")).exists()) << "the demo removed what it made";
}

// The options, made when the operator first opens them, show the database in
// use, and their database settings the file that the settings name.
TEST_F(Demo, TheOptionsShowTheDatabaseInUse) {
  AnswerMessagesUntil(QStringLiteral("visible FUserLogon"), QStringLiteral("1"));
  ASSERT_EQ(Ask(QStringLiteral("set FUserLogon/EUser master")), QStringLiteral("ok"));
  ASSERT_EQ(Ask(QStringLiteral("set FUserLogon/EPassword Tamvik58")), QStringLiteral("ok"));
  ASSERT_EQ(Ask(QStringLiteral("press OK")), QStringLiteral("ok"));
  ASSERT_EQ(Ask(QStringLiteral("wait-ready"), 60000), QStringLiteral("1"));

  ASSERT_EQ(Ask(QStringLiteral("click FMain/AEMasterSettings")), QStringLiteral("ok"));
  ASSERT_TRUE(AskUntil(QStringLiteral("visible FMasterSettings"), QStringLiteral("1")))
      << Ask(QStringLiteral("modal")).toStdString();
  const QString inUse = Ask(QStringLiteral("text FMasterSettings/EDataBase"));
  EXPECT_TRUE(inUse.startsWith(m_Folder)) << inUse.toStdString();
  ASSERT_EQ(Ask(QStringLiteral("click FMasterSettings/ADBSettings")), QStringLiteral("ok"));
  ASSERT_TRUE(AskUntil(QStringLiteral("visible FDBSettings"), QStringLiteral("1")))
      << Ask(QStringLiteral("modal")).toStdString();
  EXPECT_EQ(Ask(QStringLiteral("text FDBSettings/BEDataBase")), inUse);
  ASSERT_EQ(Ask(QStringLiteral("press Abbrechen")), QStringLiteral("ok"));
  ASSERT_TRUE(AskUntil(QStringLiteral("visible FDBSettings"), QStringLiteral("0")));
  ASSERT_EQ(Ask(QStringLiteral("press Abbrechen")), QStringLiteral("ok"));
  ASSERT_TRUE(AskUntil(QStringLiteral("visible FMasterSettings"), QStringLiteral("0")));

  ASSERT_EQ(Ask(QStringLiteral("close")), QStringLiteral("ok"));
  ASSERT_TRUE(m_Demo.waitForFinished(30000));
  EXPECT_EQ(m_Demo.exitCode(), 0);
}

// The administration card opens the security settings; there the key card is
// registered for the user master, and it then answers the login of the user
// administration (Ctrl+S) and the login after it without a password.
TEST_F(Demo, AnAdministrationCardRegistersAKeyCardThatLogsItsUserOn) {
  AnswerMessagesUntil(QStringLiteral("visible FUserLogon"), QStringLiteral("1"));
  ASSERT_EQ(Ask(QStringLiteral("visible FUserLogon")), QStringLiteral("1"));
  ASSERT_EQ(Ask(QStringLiteral("set FUserLogon/EUser master")), QStringLiteral("ok"));
  ASSERT_EQ(Ask(QStringLiteral("set FUserLogon/EPassword Tamvik58")), QStringLiteral("ok"));
  ASSERT_EQ(Ask(QStringLiteral("press OK")), QStringLiteral("ok"));
  ASSERT_EQ(Ask(QStringLiteral("wait-ready"), 60000), QStringLiteral("1"));

  // The administration card, put in while the main window is in front, once
  // the program has seen the value card go.
  ASSERT_EQ(Card({QStringLiteral("pull")}), 0);
  ASSERT_TRUE(AskUntil(QStringLiteral("text FMain/FCAValueCard/PCardValue"),
                       QStringLiteral("Keine Karte gefunden. Bitte Karte einstecken.")));
  ASSERT_EQ(Card({QStringLiteral("insert"), QStringLiteral("admin")}), 0);
  ASSERT_TRUE(AskUntil(QStringLiteral("visible FSecuritySettings"), QStringLiteral("1")))
      << Ask(QStringLiteral("modal")).toStdString();
  ASSERT_EQ(Ask(QStringLiteral("press Mit Key Card")), QStringLiteral("ok"));

  // The key card, put in while the settings show, gets its row; the operator
  // describes it and links it to the user master.
  ASSERT_EQ(Card({QStringLiteral("pull")}), 0);
  // As long as a hand takes: the reader sees the card go before the next comes.
  QThread::msleep(1500);
  ASSERT_EQ(Card({QStringLiteral("insert"), QStringLiteral("key")}), 0);
  const QString row = QStringLiteral("cell FSecuritySettings/DBGIdentity 0 ");
  ASSERT_TRUE(AskUntil(row + QStringLiteral("0"), QStringLiteral("4002")))
      << Ask(QStringLiteral("modal")).toStdString();
  ASSERT_EQ(Ask(row + QStringLiteral("1 Karte von Master")), QStringLiteral("ok"));
  ASSERT_EQ(Ask(row + QStringLiteral("2 MA")), QStringLiteral("ok"));
  ASSERT_EQ(Ask(row + QStringLiteral("3 master")), QStringLiteral("ok"));
  QDir().mkpath(ShotDir);
  EXPECT_EQ(Ask(QStringLiteral("grab ") + ShotDir + QStringLiteral("/demo-security-settings.png")),
            QStringLiteral("ok"));
  ASSERT_EQ(Ask(QStringLiteral("press OK")), QStringLiteral("ok"));
  ASSERT_TRUE(AskUntil(QStringLiteral("visible FSecuritySettings"), QStringLiteral("0")));
  EXPECT_EQ(Ask(QStringLiteral("modal")), QStringLiteral("-"));

  // The user administration logs in afresh, without a user name: the key card
  // in the reader names master, an administrator, so the administration opens.
  ASSERT_EQ(Ask(QStringLiteral("click FMain/ASUserAdministration")), QStringLiteral("ok"));
  ASSERT_TRUE(AskUntil(QStringLiteral("visible TFUserAdministration"), QStringLiteral("1")))
      << Ask(QStringLiteral("modal")).toStdString();
  EXPECT_EQ(Ask(QStringLiteral("modal")), QStringLiteral("Benutzerverwaltung"));
  EXPECT_EQ(Ask(QStringLiteral("visible FUserLogon")), QStringLiteral("0")) << "no password was asked for";
  ASSERT_EQ(Ask(QStringLiteral("press Schließen")), QStringLiteral("ok"));
  // The login after it: the key card answers again, no dialog stays.
  ASSERT_TRUE(AskUntil(QStringLiteral("modal"), QStringLiteral("-")));
  EXPECT_EQ(Ask(QStringLiteral("visible FUserLogon")), QStringLiteral("0"));
  EXPECT_EQ(Ask(QStringLiteral("visible FMain/PCMain")), QStringLiteral("1"));
  // The key card's user is the program's user: the protocol lists that
  // user's actions, the newest its login.
  ASSERT_EQ(Ask(QStringLiteral("show FMain/TSUserActions")), QStringLiteral("ok"));
  const QString newest = QStringLiteral("cell FMain/FUserActions 0 ");
  ASSERT_TRUE(AskUntil(newest + QStringLiteral("2"), QStringLiteral("Karte von Master")))
      << Ask(newest + QStringLiteral("1")).toStdString() << " "
      << Ask(newest + QStringLiteral("2")).toStdString();
  EXPECT_EQ(Ask(newest + QStringLiteral("1")), QStringLiteral("Benutzer angemeldet"));

  ASSERT_EQ(Ask(QStringLiteral("close")), QStringLiteral("ok"));
  ASSERT_TRUE(m_Demo.waitForFinished(30000));
  EXPECT_EQ(m_Demo.exitCode(), 0);
}

} // namespace
