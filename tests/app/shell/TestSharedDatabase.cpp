// Several operators on one machine: the start-up of the program as users of
// the operators' group, who book into the one database in the folder for all
// users; as a user outside the group, who is told which group to join; and on
// a machine without that folder, where the user's own database is used and
// the user is told so once.
#include "library/core/QXFolders.h"
#include "tests/app/shell/MainWindowFixture.h"
#include "tests/support/ChildTest.h"
#include "tests/support/TestCommand.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using qxtest::MainWindowTest;

const QString CompanyFolder = QStringLiteral("MALTOREN AG/Vorlan");

// Logs in and takes the options of a new database.
void AcceptTheDialogs(TFMain &main) {
  TMainDialogs dialogs;
  dialogs.Login = [] { return true; };
  dialogs.MasterSettings = [](int) { return mrOk; };
  main.SetDialogs(std::move(dialogs));
}

// A machine whose folder for all users has no company folder in it.
class WithoutTheMachineFolder : public MainWindowTest {
protected:
  WithoutTheMachineFolder() { machineFolder = folder.path() + QStringLiteral("/machine"); }
};

TEST_F(WithoutTheMachineFolder, TheUsersOwnDatabaseIsUsedAndTheUserIsToldOnce) {
  AcceptTheDialogs(*main);
  RunStartUp();
  const QString own = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/MALTOREN AG/Vorlan/Vorlan.db");
  EXPECT_EQ(database->Data().databaseName(), own);
  ASSERT_EQ(dialogs->Boxes.size(), 1u) << Boxes().join('\n').toStdString();
  EXPECT_EQ(dialogs->Boxes[0].Type, mtWarning);
  EXPECT_EQ(Boxes()[0],
            "Der Ordner für alle Benutzer \"" + machineFolder + "/" + CompanyFolder +
                "/\" existiert nicht. Ihre Daten werden deshalb in der Datenbank \"" + own +
                "\" gespeichert, die nur Sie verwenden. Damit die Benutzer dieses Computers eine "
                "Datenbank teilen, richtet der Administrator den Ordner ein, wie es die README im "
                "Abschnitt \"The data database on a machine with several users\" beschreibt.");
  EXPECT_EQ(UserActions(), std::vector<TUserActionType>({TUserActionType::uatProgramStarted}));

  // The next start uses the same database without saying it again.
  main.reset();
  dm = std::make_unique<TDM>(*database);
  CreateMain();
  AcceptTheDialogs(*main);
  RunStartUp();
  EXPECT_EQ(database->Data().databaseName(), own);
  EXPECT_EQ(dialogs->Boxes.size(), 1u) << Boxes().join('\n').toStdString();
}

// The child: the start-up as the user it runs as, in the machine's folder that
// QX_TEST_MACHINE_DATA names; it prints the database it used and the messages.
class OperatorStartUp : public MainWindowTest {
protected:
  OperatorStartUp() { machineFolder = qEnvironmentVariable("QX_TEST_MACHINE_DATA"); }
};

TEST_F(OperatorStartUp, DISABLED_StartUp) {
  AcceptTheDialogs(*main);
  RunStartUp();
  printf("database: %s\n", qPrintable(database->Data().databaseName()));
  for (const QString &box : Boxes())
    printf("message: %s\n", qPrintable(QString(box).replace(QLatin1Char('\n'), QLatin1Char('|'))));
}

// Users with numbers of their own, started as the program's operators would be
// after the README's set-up: the folder for all users given to the operators'
// group with the set-group-ID bit, umask 002.
class Operators : public ::testing::Test {
protected:
  void SetUp() override {
    QX_SKIP_OUTSIDE_TEST_COMMAND(geteuid() == 0 ? QString()
                                                : QStringLiteral("needs root to start other users"));
    const struct group *users = getgrnam("users");
    ASSERT_NE(users, nullptr) << "the group users";
    m_Group = users->gr_gid;
    group = QString::fromLocal8Bit(users->gr_name);
    // As /var/lib: everybody may look in.
    ASSERT_TRUE(m_Machine.isValid());
    ASSERT_EQ(chmod(QFile::encodeName(m_Machine.path()).constData(), 0755), 0);
    ASSERT_TRUE(QDir(m_Machine.path()).mkpath(CompanyFolder));
    ASSERT_EQ(chmod(QFile::encodeName(m_Machine.filePath(QStringLiteral("MALTOREN AG"))).constData(), 0755),
              0);
    company = m_Machine.filePath(CompanyFolder);
    const QByteArray path = QFile::encodeName(company);
    ASSERT_EQ(chown(path.constData(), 0, m_Group), 0);
    ASSERT_EQ(chmod(path.constData(), 02770), 0);
    databaseFile = company + QStringLiteral("/Vorlan.db");
  }

  // The output of the start-up as `user`, in the operators' group or not.
  QString StartAs(uid_t user, bool inGroup) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QX_TEST_MACHINE_DATA"), m_Machine.path());
    environment.remove(QStringLiteral("TMPDIR"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const gid_t group = m_Group;
    child.setChildProcessModifier([user, inGroup, group] {
      if (setgroups(inGroup ? 1 : 0, &group) != 0 || setgid(user) != 0 || setuid(user) != 0)
        _exit(126);
      umask(002);
    });
    child.start(ProgramForOtherUsers(),
                qxtest::ChildTestArguments(QStringLiteral("OperatorStartUp.DISABLED_StartUp")));
    EXPECT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    return output;
  }

  static QStringList Lines(const QString &output, const QString &prefix) {
    QStringList lines;
    for (const QString &line : output.split(QLatin1Char('\n')))
      if (line.startsWith(prefix))
        lines << line.mid(prefix.size());
    return lines;
  }

  int ProgramStarts() {
    const QString name = QUuid::createUuid().toString();
    int count = -1;
    {
      QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
      connection.setDatabaseName(databaseFile);
      QSqlQuery query(connection);
      if (connection.open() &&
          query.exec(QStringLiteral(R"(SELECT COUNT(*) FROM "UserActions" WHERE "Type" = )") +
                     QString::number(UserActionTypeCode(TUserActionType::uatProgramStarted))) &&
          query.next())
        count = query.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(name);
    return count;
  }

  // The test program, copied where the other users may run it: the build tree
  // may lie in a folder that only its owner can enter.
  QString ProgramForOtherUsers() {
    const QString program = m_Machine.filePath(QStringLiteral("tests_app_shell"));
    if (!QFile::exists(program)) {
      EXPECT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), program));
      EXPECT_EQ(chmod(QFile::encodeName(program).constData(), 0755), 0);
    }
    return program;
  }

  QTemporaryDir m_Machine{QDir::tempPath() + QStringLiteral("/qxtest-machine-XXXXXX")};
  gid_t m_Group = 0;
  QString group, company, databaseFile;
};

TEST_F(Operators, TwoOperatorsOfTheGroupBookIntoOneDatabase) {
  for (const uid_t user : {64101u, 64102u}) {
    const QString output = StartAs(user, true);
    EXPECT_EQ(Lines(output, QStringLiteral("database: ")), QStringList({databaseFile}))
        << output.toStdString();
    EXPECT_EQ(Lines(output, QStringLiteral("message: ")), QStringList()) << output.toStdString();
  }
  EXPECT_EQ(ProgramStarts(), 2) << "both starts in the one database";
  struct stat file {};
  ASSERT_EQ(stat(QFile::encodeName(databaseFile).constData(), &file), 0);
  EXPECT_EQ(file.st_uid, 64101u) << "the first operator made it";
  EXPECT_EQ(file.st_gid, m_Group);
  EXPECT_EQ(file.st_mode & 0777, 0664u);
}

TEST_F(Operators, AnOperatorOutsideTheGroupIsToldWhichGroupToJoin) {
  for (const bool made : {false, true}) {
    SCOPED_TRACE(made ? "after an operator made the database" : "before any operator made it");
    if (made)
      StartAs(64101, true);
    const QString output = StartAs(64103, false);
    EXPECT_EQ(Lines(output, QStringLiteral("database: ")), QStringList({QString()}))
        << "no other database in its place: " << output.toStdString();
    EXPECT_EQ(
        Lines(output, QStringLiteral("message: ")),
        QStringList({"Die Datenbank \"" + databaseFile + "\" konnte nicht angelegt werden.||Der Ordner \"" +
                     company + "\" ist schreibgeschützt. Schreiben dürfen dort nur Mitglieder der Gruppe \"" +
                     group +
                     "\": Bitten Sie den Administrator, Sie in diese Gruppe aufzunehmen (wirksam ab Ihrer "
                     "nächsten Anmeldung)."}))
        << output.toStdString();
  }
  EXPECT_EQ(ProgramStarts(), 1) << "only the operator of the group started";
}

} // namespace
