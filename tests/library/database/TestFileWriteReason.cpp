// Why a database file cannot be written, told as an ordinary user: the
// group to join is named only where its members may write.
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

TEST(FileWriteReason, NamesTheGroupWhoseMembersMayWrite) {
  QX_SKIP_OUTSIDE_TEST_COMMAND(geteuid() == 0 ? QString()
                                              : QStringLiteral("needs root to act as another user"));
  const struct group *users = getgrnam("users");
  ASSERT_NE(users, nullptr) << "the group users";
  const gid_t group = users->gr_gid;
  const QString join =
      QStringLiteral(" Schreiben dürfen dort nur Mitglieder der Gruppe \"users\": Bitten Sie den "
                     "Administrator, Sie in diese Gruppe aufzunehmen (wirksam ab Ihrer nächsten "
                     "Anmeldung).");
  // A folder an ordinary user can reach (the test's own is private to root).
  QTemporaryDir base(QDir::tempPath() + QStringLiteral("/qxtest-reason-XXXXXX"));
  ASSERT_TRUE(base.isValid());
  ASSERT_EQ(chmod(QFile::encodeName(base.path()).constData(), 0755), 0);
  const QString folder = base.filePath(QStringLiteral("daten"));
  const QString file = folder + QStringLiteral("/daten.db");
  const struct {
    const char *Case;
    mode_t FolderMode;
    gid_t FolderGroup;
    int FileMode; // -1: no file
    QString Reason;
  } cases[] = {
      {"folder of the group", 02770, group, -1, "Der Ordner \"" + folder + "\" ist schreibgeschützt." + join},
      {"file of the group", 0777, group, 0664, "Die Datei \"" + file + "\" ist schreibgeschützt." + join},
      {"folder nobody may write", 02750, group, -1, "Der Ordner \"" + folder + "\" ist schreibgeschützt."},
      {"file nobody may write", 0777, group, 0444, "Die Datei \"" + file + "\" ist schreibgeschützt."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Case);
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    if (c.FileMode >= 0) {
      QFile created(file);
      ASSERT_TRUE(created.open(QIODevice::WriteOnly));
      created.close();
      ASSERT_EQ(chown(QFile::encodeName(file).constData(), 0, c.FolderGroup), 0);
      ASSERT_EQ(chmod(QFile::encodeName(file).constData(), mode_t(c.FileMode)), 0);
    }
    ASSERT_EQ(chown(QFile::encodeName(folder).constData(), 0, c.FolderGroup), 0);
    ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), c.FolderMode), 0);
    ASSERT_EQ(seteuid(65534), 0); // nobody, outside the group
    const QString reason = FileWriteReason(file);
    ASSERT_EQ(seteuid(0), 0);
    EXPECT_EQ(reason, c.Reason);
  }
  EXPECT_EQ(FileWriteReason(base.filePath(QStringLiteral("fehlt/daten.db"))),
            "Der Ordner \"" + base.filePath(QStringLiteral("fehlt")) + "\" existiert nicht.");
}

} // namespace
