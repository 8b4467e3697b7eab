// Why a database file cannot be written, told as an ordinary user (nobody,
// with root's group): the group to join where its members may, else the owner,
// group and mode with the command that gives the access, and a file in a group
// folder that the group may not write with the command that gives it to the group.
#include "library/database/QXDBFailure.h"
#include "tests/support/TestCommand.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The expected texts call this user "nobody", so the system's user database has to give that name
// to this id.
constexpr uid_t Nobody = 65534;

// Runs as root so that it can build folders and files with foreign owners; SetUp chooses the
// paths, Make builds the state of one case, and AsNobody drops the rights just for the question
// under test.
class FileWriteReasonTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Make gives files to other owners and AsNobody changes the effective user; both need root.
    QX_SKIP_OUTSIDE_TEST_COMMAND(geteuid() == 0 ? QString()
                                                : QStringLiteral("needs root to act as another user"));
    const struct group *users = getgrnam("users");
    ASSERT_NE(users, nullptr) << "the group users";
    m_Users = users->gr_gid;
    // A folder an ordinary user can reach (the test's own is private to root).
    ASSERT_TRUE(m_Base.isValid());
    // QTemporaryDir creates its folder with mode 0700. Left so, nobody would already be stopped
    // here, and the answers would name this folder instead of "daten".
    ASSERT_EQ(chmod(QFile::encodeName(m_Base.path()).constData(), 0755), 0);
    folder = m_Base.filePath(QStringLiteral("daten"));
    file = folder + QStringLiteral("/daten.db");
  }

  // The folder anew, with the file when `fileMode` is not -1; owners and groups as given.
  void Make(mode_t folderMode, gid_t folderGroup, int fileMode, uid_t fileOwner, gid_t fileGroup) {
    // Starts from nothing, so that no mode, owner or file of the case before is left.
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    if (fileMode >= 0) {
      QFile created(file);
      ASSERT_TRUE(created.open(QIODevice::WriteOnly));
      created.close();
      ASSERT_EQ(chown(QFile::encodeName(file).constData(), fileOwner, fileGroup), 0);
      // Set after chown, which may clear special mode bits, and with chmod because it ignores the
      // umask that applies when the file is created.
      ASSERT_EQ(chmod(QFile::encodeName(file).constData(), mode_t(fileMode)), 0);
    }
    ASSERT_EQ(chown(QFile::encodeName(folder).constData(), 0, folderGroup), 0);
    // The mode comes last here too: 02770 must keep its set-group-ID bit (02000), which marks a
    // group folder in these tests, and 0777 must not be narrowed by the umask.
    ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), folderMode), 0);
  }

  // Changes the effective user alone. The group stays root's, so group 0 counts as the user's own
  // group, and the saved user id stays 0, which allows the way back to root.
  static QString AsNobody(const std::function<QString()> &ask) {
    EXPECT_EQ(seteuid(Nobody), 0);
    const QString answer = ask();
    EXPECT_EQ(seteuid(0), 0);
    return answer;
  }

  // Removes itself with its content when the fixture is destroyed, which happens as root again.
  QTemporaryDir m_Base{QDir::tempPath() + QStringLiteral("/qxtest-reason-XXXXXX")};
  // The group that the asking user is not in; the cases need a test process without membership in
  // it.
  gid_t m_Users = 0;
  QString folder, file;
};

TEST_F(FileWriteReasonTest, NamesTheCauseAndTheFix) {
  // Expected where the group has the access that the user lacks, so that joining it would be
  // enough.
  const QString join = QStringLiteral(
      "Zugang haben dort nur Mitglieder der Gruppe \"users\", und Sie gehören ihr nicht an: Bitten Sie den "
      "Administrator, Sie in diese Gruppe aufzunehmen (usermod -a -G users nobody); das wirkt ab Ihrer "
      "nächsten Anmeldung.");
  // The owner is named because chmod is open to the owner of a file and to root, not to other
  // members of its group.
  const auto mend = [](const QString &owner, const QString &command) {
    return "So wird es behoben (als Benutzer \"" + owner + "\" oder als Administrator): " + command;
  };
  // Group 0 is one the user belongs to and m_Users one it does not. So a file root:users 0664
  // gives nobody the last digit, 4, which is reading alone, and joining "users" would help; with
  // 0644 the group may not write either, and the administrator has to be asked.
  const struct {
    const char *Case;
    mode_t FolderMode;
    gid_t FolderGroup;
    int FileMode; // -1: no file
    uid_t FileOwner;
    gid_t FileGroup;
    QString Reason;
  } cases[] = {
      {"a group's folder, outside the group", 02770, m_Users, -1, 0, 0,
       "Der Ordner \"" + folder + "\" darf von Ihnen nicht geöffnet werden. " + join},
      {"a group's file, outside the group", 0777, m_Users, 0664, 0, m_Users,
       "Die Datei \"" + file + "\" ist schreibgeschützt. " + join},
      {"a folder its group may not write, in the group", 0755, 0, -1, 0, 0,
       "Der Ordner \"" + folder + "\" ist schreibgeschützt. Besitzer \"root\", Gruppe \"root\", Rechte " +
           "drwxr-xr-x. " + mend("root", "chmod g+rwxs " + folder)},
      {"an own file without write permission", 0777, 0, 0444, Nobody, 0,
       "Die Datei \"" + file + "\" ist schreibgeschützt. Besitzer \"nobody\", Gruppe \"root\", Rechte " +
           "-r--r--r--. " + mend("nobody", "chmod u+rw " + file)},
      {"another's file of another group", 0777, 0, 0644, 0, m_Users,
       "Die Datei \"" + file + "\" ist schreibgeschützt. Besitzer \"root\", Gruppe \"users\", Rechte " +
           "-rw-r--r--. Bitten Sie den Administrator, Ihnen Zugang zu geben."},
      {"a group folder's file its group may not write", 02777, 0, 0644, 0, 0,
       "Die Datei \"" + file + "\" (Besitzer \"root\", Gruppe \"root\", Rechte -rw-r--r--) darf von der " +
           "Gruppe \"root\" ihres Ordners nicht geschrieben werden: Die anderen Mitglieder der Gruppe "
           "können " +
           "sie nicht verwenden. " + mend("root", "chmod g+rw " + file)},
      {"a group folder's file of another group", 02777, 0, 0664, 0, m_Users,
       "Die Datei \"" + file + "\" (Besitzer \"root\", Gruppe \"users\", Rechte -rw-rw-r--) darf von der " +
           "Gruppe \"root\" ihres Ordners nicht geschrieben werden: Die anderen Mitglieder der Gruppe "
           "können " +
           "sie nicht verwenden. " + mend("root", "chgrp root " + file + " && chmod g+rw " + file)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Case);
    // Built as root, then asked as nobody. A failed ASSERT in Make leaves Make but not this loop,
    // so the trace names the case to look at first.
    Make(c.FolderMode, c.FolderGroup, c.FileMode, c.FileOwner, c.FileGroup);
    EXPECT_EQ(AsNobody([this] { return FileWriteReason(file); }).toStdString(), c.Reason.toStdString());
  }
  // Asked as root, whom modes do not stop: a missing folder is reported as missing, not as a
  // matter of rights.
  EXPECT_EQ(FileWriteReason(m_Base.filePath(QStringLiteral("fehlt/daten.db"))),
            "Der Ordner \"" + m_Base.filePath(QStringLiteral("fehlt")) + "\" existiert nicht.");
}

// The file (0666) and its folder (0777) are open to everybody, so the answer must come from the
// parent above them. Its mode 0700 gives the group "users" nothing, which is why joining that
// group is not advised.
TEST_F(FileWriteReasonTest, AFolderOnTheWayThatMayNotBeEnteredIsNamed) {
  Make(0777, 0, 0666, 0, 0);
  ASSERT_EQ(chown(QFile::encodeName(m_Base.path()).constData(), 0, m_Users), 0);
  ASSERT_EQ(chmod(QFile::encodeName(m_Base.path()).constData(), 0700), 0);
  EXPECT_EQ(AsNobody([this] { return FileWriteReason(file); }).toStdString(),
            "Der Ordner \"" + m_Base.path().toStdString() +
                "\" darf von Ihnen nicht geöffnet werden. Besitzer \"root\", Gruppe \"users\", Rechte "
                "drwx------. Bitten Sie den Administrator, Ihnen Zugang zu geben.");
}

// Asked as root, so the answer has to come from group and mode bits and not from what the caller
// may do. In a 02770 folder of group 0, a file 0660 of group 0 is fine, while 0640 lacks the
// group's write bit. Without the 02000 bit even a 0600 file of another group is not told.
TEST_F(FileWriteReasonTest, AGroupFolderIsToldOnlyOfAFileItsGroupMayNotUse) {
  const struct {
    const char *Case;
    mode_t FolderMode;
    int FileMode;
    gid_t FileGroup;
    bool Told;
  } cases[] = {
      {"the group's file", 02770, 0660, 0, false},
      {"read-only for the group", 02770, 0640, 0, true},
      {"another group", 02770, 0660, m_Users, true},
      {"no group folder", 0770, 0600, m_Users, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Case);
    Make(c.FolderMode, 0, c.FileMode, 0, c.FileGroup);
    EXPECT_EQ(!GroupWriteProblem(file).isEmpty(), c.Told) << GroupWriteProblem(file).toStdString();
  }
}

} // namespace
