// Several operators on one machine: the start-up of the program as users of
// the operators' group, who book into the one database in the folder for all
// users; as users who may not use it, who are told why and what mends it; and
// on a machine without that folder, where the user's own database is used and
// the user is told so at every start.
#include "library/core/QXFolders.h"
#include "library/database/QXDBConnection.h"
#include "tests/app/shell/MainWindowFixture.h"
#include "tests/support/ChildTest.h"
#include "tests/support/TestCommand.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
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

TEST_F(WithoutTheMachineFolder, TheUsersOwnDatabaseIsUsedAndTheUserIsToldAtEveryStart) {
  const QString ownFolder = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/MALTOREN AG/Vorlan");
  const QString own = ownFolder + QStringLiteral("/Vorlan.db");
  // A first start cut short left the file without tables.
  ASSERT_TRUE(CreateEmptySQLiteDatabase(own));
  const QString told =
      "Der Ordner für alle Benutzer \"" + machineFolder + "/" + CompanyFolder +
      "/\" existiert nicht. Ihre Daten werden deshalb in Ihrem eigenen Ordner \"" + ownFolder +
      "\" gespeichert (Datenbank \"Vorlan.db\"), den nur Sie verwenden. Damit die Benutzer dieses Computers "
      "eine Datenbank teilen, legt der Administrator den Ordner für alle Benutzer als Ordner ihrer Gruppe "
      "an, "
      "zum Beispiel für die Gruppe \"vorlan\" mit: install -d -m 2770 -g vorlan '" +
      machineFolder + "/" + CompanyFolder + "'";
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE(start);
    if (start > 1) {
      main.reset();
      dm = std::make_unique<TDM>(*database);
      CreateMain();
    }
    AcceptTheDialogs(*main);
    RunStartUp();
    EXPECT_EQ(database->Data().databaseName(), own);
    ASSERT_EQ(dialogs->Boxes.size(), size_t(start)) << Boxes().join('\n').toStdString();
    EXPECT_EQ(dialogs->Boxes.back().Type, mtWarning);
    EXPECT_EQ(Boxes().back().toStdString(), told.toStdString());
  }
  EXPECT_EQ(UserActions(), std::vector<TUserActionType>(
                               {TUserActionType::uatProgramStarted, TUserActionType::uatProgramStarted}))
      << "the tables were built";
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
// group with the set-group-ID bit.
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
    SetCompanyMode(02770);
    databaseFile = company + QStringLiteral("/Vorlan.db");
  }

  void SetCompanyMode(mode_t mode) {
    const QByteArray path = QFile::encodeName(company);
    ASSERT_EQ(chown(path.constData(), 0, m_Group), 0);
    ASSERT_EQ(chmod(path.constData(), mode), 0);
  }

  struct TStart {
    uid_t User;
    bool InGroup = true; // the session has the operators' group
    mode_t Umask = 002;
  };

  // The output of the start-up as the user. With a user database (UseUserDatabase),
  // the child sees that one in place of the system's.
  QString StartAs(const TStart &start) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QX_TEST_MACHINE_DATA"), m_Machine.path());
    environment.remove(QStringLiteral("TMPDIR"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const gid_t group = m_Group;
    const QByteArray passwd = m_Passwd, groups = m_Groups;
    child.setChildProcessModifier([start, group, passwd, groups] {
      if (!passwd.isEmpty() &&
          (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
           mount(passwd.constData(), "/etc/passwd", nullptr, MS_BIND, nullptr) != 0 ||
           mount(groups.constData(), "/etc/group", nullptr, MS_BIND, nullptr) != 0))
        _exit(125);
      if (setgroups(start.InGroup ? 1 : 0, &group) != 0 || setgid(start.User) != 0 || setuid(start.User) != 0)
        _exit(126);
      umask(start.Umask);
    });
    child.start(ProgramForOtherUsers(),
                qxtest::ChildTestArguments(QStringLiteral("OperatorStartUp.DISABLED_StartUp")));
    EXPECT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    return output;
  }

  // The system's user and group databases with `lines` added to each, for the
  // children of StartAs; the group's line lists `member`. Answers false where no
  // private mount namespace can hold them: the root is no mount point (a chroot).
  bool UseUserDatabase(const QByteArray &user, const QByteArray &member) {
    if (!RootIsAMountPoint())
      return false;
    QFile systemGroups(QStringLiteral("/etc/group")), systemUsers(QStringLiteral("/etc/passwd"));
    if (!systemGroups.open(QIODevice::ReadOnly) || !systemUsers.open(QIODevice::ReadOnly))
      return false;
    QByteArray groupLines;
    for (QByteArray line : systemGroups.readAll().split('\n')) {
      if (line.startsWith(group.toLocal8Bit() + ':'))
        line += (line.endsWith(':') ? "" : ",") + member;
      if (!line.isEmpty())
        groupLines += line + '\n';
    }
    m_Passwd = QFile::encodeName(m_Machine.filePath(QStringLiteral("passwd")));
    m_Groups = QFile::encodeName(m_Machine.filePath(QStringLiteral("group")));
    return WriteReadable(m_Passwd, systemUsers.readAll() + user + '\n') &&
           WriteReadable(m_Groups, groupLines);
  }

  static bool RootIsAMountPoint() {
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    if (!mounts.open(QIODevice::ReadOnly))
      return false;
    for (const QByteArray &line : mounts.readAll().split('\n'))
      if (line.split(' ').value(4) == "/")
        return true;
    return false;
  }

  static bool WriteReadable(const QByteArray &path, const QByteArray &contents) {
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size() &&
           file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                               QFileDevice::ReadOther);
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

  // The message that the database cannot be used, with the reason, as the child prints it.
  QString Refusal(const QString &reason) const {
    return "Auf die " + databaseFile +
           " konnte nicht zugegriffen werden. Wenden Sie sich an den Administrator, falls der Fehler wieder "
           "auftritt.||" +
           reason;
  }

  QTemporaryDir m_Machine{QDir::tempPath() + QStringLiteral("/qxtest-machine-XXXXXX")};
  gid_t m_Group = 0;
  QByteArray m_Passwd, m_Groups;
  QString group, company, databaseFile;
};

TEST_F(Operators, TwoOperatorsOfTheGroupBookIntoOneDatabaseWhateverTheirUmask) {
  for (const mode_t mask : {mode_t(002), mode_t(022), mode_t(077)}) {
    SCOPED_TRACE(mask);
    QFile::remove(databaseFile);
    for (const uid_t user : {64101u, 64102u}) {
      const QString output = StartAs({user, true, mask});
      EXPECT_EQ(Lines(output, QStringLiteral("database: ")), QStringList({databaseFile}))
          << output.toStdString();
      EXPECT_EQ(Lines(output, QStringLiteral("message: ")), QStringList()) << output.toStdString();
    }
    EXPECT_EQ(ProgramStarts(), 2) << "both starts in the one database";
    struct stat file {};
    ASSERT_EQ(stat(QFile::encodeName(databaseFile).constData(), &file), 0);
    EXPECT_EQ(file.st_uid, 64101u) << "the first operator made it";
    EXPECT_EQ(file.st_gid, m_Group);
    EXPECT_EQ(file.st_mode & 0060, 0060u) << "the group may read and write it";
  }
}

TEST_F(Operators, AFileTheGroupMayNotWriteIsToldWithItsOwnerModeAndFix) {
  StartAs({64102});
  // As a file made before the program gave it to the group.
  ASSERT_EQ(chmod(QFile::encodeName(databaseFile).constData(), 0644), 0);
  const QString problem =
      "Die Datei \"" + databaseFile + "\" (Besitzer \"64102\", Gruppe \"" + group +
      "\", Rechte -rw-r--r--) darf von der Gruppe \"" + group +
      "\" ihres Ordners nicht geschrieben werden: Die anderen Mitglieder der Gruppe können sie nicht "
      "verwenden. So wird es behoben (als Benutzer \"64102\" oder als Administrator): chmod g+rw '" +
      databaseFile + "'";
  const QString owner = StartAs({64102});
  EXPECT_EQ(Lines(owner, QStringLiteral("message: ")), QStringList({problem})) << owner.toStdString();
  const QString other = StartAs({64101});
  EXPECT_EQ(Lines(other, QStringLiteral("message: ")), QStringList({Refusal(problem)}))
      << other.toStdString();
  EXPECT_EQ(ProgramStarts(), 2) << "the owner booked; the other operator was refused";
}

TEST_F(Operators, AnOperatorOutsideTheGroupIsToldWhichGroupToJoin) {
  const QString reason =
      "Der Ordner \"" + company +
      "\" darf von Ihnen nicht geöffnet werden. Zugang haben dort nur Mitglieder der " + "Gruppe \"" + group +
      "\", und Sie gehören ihr nicht an: Bitten Sie den Administrator, Sie in diese Gruppe " +
      "aufzunehmen (usermod -a -G " + group + " 64103); das wirkt ab Ihrer nächsten Anmeldung.";
  for (const bool made : {false, true}) {
    SCOPED_TRACE(made ? "after an operator made the database" : "before any operator made it");
    if (made)
      StartAs({64101});
    const QString output = StartAs({64103, false});
    EXPECT_EQ(Lines(output, QStringLiteral("database: ")), QStringList({databaseFile}))
        << "no other database in its place: " << output.toStdString();
    EXPECT_EQ(Lines(output, QStringLiteral("message: ")), QStringList({Refusal(reason)}))
        << output.toStdString();
  }
  EXPECT_EQ(ProgramStarts(), 1) << "only the operator of the group started";
}

TEST_F(Operators, AMemberWhoseSessionBeganBeforeIsToldToLogInAgain) {
  if (!UseUserDatabase("erik:x:64104:64104::/nonexistent:/usr/sbin/nologin", "erik"))
    GTEST_SKIP() << "the root is no mount point: no private user database for the operators";
  const QString output = StartAs({64104, false});
  EXPECT_EQ(
      Lines(output, QStringLiteral("message: ")),
      QStringList({Refusal("Der Ordner \"" + company +
                           "\" darf von Ihnen nicht geöffnet werden. Zugang haben dort nur Mitglieder der "
                           "Gruppe \"" +
                           group +
                           "\". Sie sind Mitglied, aber Ihre Sitzung begann vor der Aufnahme in die "
                           "Gruppe: Melden Sie sich ab und wieder an, damit die Mitgliedschaft wirkt.")}))
      << output.toStdString();
}

TEST_F(Operators, AFolderItsGroupMayNotEnterIsToldWithItsOwnerModeAndFix) {
  SetCompanyMode(02700);
  const QString output = StartAs({64101});
  EXPECT_EQ(
      Lines(output, QStringLiteral("message: ")),
      QStringList({Refusal("Der Ordner \"" + company + "\" darf von Ihnen nicht geöffnet werden. Besitzer " +
                           "\"root\", Gruppe \"" + group +
                           "\", Rechte drwx--S---. So wird es behoben (als Benutzer \"root\" oder als "
                           "Administrator): chmod g+rwxs '" +
                           company + "'")}))
      << output.toStdString();
}

} // namespace
