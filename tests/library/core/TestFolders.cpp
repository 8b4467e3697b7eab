/*
 * Checks which paths the folder functions return, when they create a folder, and where they turn
 * if that is impossible. Expected paths are built from environment variables read at the moment of
 * the call, so a test that changes a variable has to fetch the old value first. The checks on
 * creation need a home and data folders in which the folders asked for do not exist yet.
 */
#include "library/core/QXAppIdentity.h"
#include "library/core/QXExceptions.h"
#include "library/core/QXFolders.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Adds the slash the folder functions end their results with. A variable that is not set gives
// just "/".
QString Env(const char *name) {
  return qEnvironmentVariable(name) + QLatin1Char('/');
}
QString ProgramFolder() {
  return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

// A path that cannot be created: it lies below a regular file.
QString Uncreatable() {
  const QString file = qxtest::TempRoot() + QStringLiteral("/plain-file");
  QFile f(file);
  // Opening for writing creates the file. A regular file in the path stops the creation of folders
  // even for root, whom missing write permission would not stop.
  f.open(QIODevice::WriteOnly);
  return file + QStringLiteral("/below");
}

TEST(Folders, SpecialFoldersAreTheXdgFolders) {
  const QString home = Env("HOME");
  const struct {
    TQXSpecialFolder kind;
    QString expected;
  } cases[] = {
      {sfDesktop, home + QStringLiteral("Desktop/")},
      {sfDocuments, home + QStringLiteral("Documents/")},
      {sfLocalAppData, Env("XDG_DATA_HOME")},
      {sfLocalAppDataLow, Env("XDG_DATA_HOME")},
      {sfRoamingAppData, Env("XDG_CONFIG_HOME")},
      {sfPublicDocuments, home + QStringLiteral("Public/")},
      {sfProgram, ProgramFolder()},
      // Windows' own folders have no counterpart here.
      {sfProgramFiles, ProgramFolder()},
      {sfProgramFilesX64, ProgramFolder()},
      {sfProgramFilesCommonX86, ProgramFolder()},
      {sfSystem, ProgramFolder()},
      {sfWindows, ProgramFolder()},
  };
  // Compared as std::string so that a failure prints readable paths, with the number of the folder
  // kind behind them.
  for (const auto &c : cases)
    EXPECT_EQ(GetSpecialFolder(c.kind).toStdString(), c.expected.toStdString()) << int(c.kind);
  EXPECT_EQ(GetDocumentsFolder(), home + QStringLiteral("Documents/"));
  EXPECT_EQ(GetWindowsFolder(), ProgramFolder());
}

TEST(Folders, CreateFlagCreatesTheFolderOrFallsBackToTheProgramFolder) {
  const QString documents = GetDocumentsFolder();
  // If the folder were already there, the check after sffCreate would prove nothing.
  ASSERT_FALSE(QFileInfo::exists(documents));
  EXPECT_EQ(GetSpecialFolder(sfDocuments, sffCreate), documents);
  EXPECT_TRUE(QFileInfo(documents).isDir());

  // The data folder now lies below a plain file, so creating it fails and the program's folder is
  // returned instead of an error.
  qputenv("XDG_DATA_HOME", QFile::encodeName(Uncreatable()));
  EXPECT_EQ(GetSpecialFolder(sfLocalAppData, sffCreate), ProgramFolder());
}

// The folder for all users is the machine's ($QX_COMMON_DATA_DIR, else /var/lib)
// once an administrator made the company folder in it; until then the user's
// own data folder stands in.
TEST(Folders, TheCommonFolderIsTheMachineFolderOnceTheCompanyFolderIsInIt) {
  SetCompanyName(QStringLiteral("MALTOREN AG"));
  SetProductName(QStringLiteral("Vorlan"));
  const QString below = QStringLiteral("MALTOREN AG/Vorlan/");
  // Both roots are fetched here because QX_COMMON_DATA_DIR is unset further down while the old
  // values are still needed.
  const QString machine = Env("QX_COMMON_DATA_DIR");
  const QString user = Env("XDG_DATA_HOME");
  EXPECT_EQ(GetMachineAppDataFolder(), machine + below);

  // The company folder is not in the machine's folder yet, so the user's data folder answers, and
  // creating happens there only.
  EXPECT_EQ(GetSpecialFolder(sfCommonAppData), user);
  EXPECT_EQ(GetCommonAppDataFolder(true), user + below) << "created in the user's folder";
  EXPECT_TRUE(QFileInfo(user + below).isDir());
  EXPECT_FALSE(QFileInfo::exists(machine + below)) << "the machine's folder is the administrator's";

  // This plays the administrator's part. From here on the machine's folder wins, although the
  // user's folder made above still exists.
  ASSERT_TRUE(QDir().mkpath(machine + below));
  EXPECT_EQ(GetSpecialFolder(sfCommonAppData), machine);
  EXPECT_EQ(GetCommonAppDataFolder(false), machine + below);
  EXPECT_EQ(GetCommonAppDataFolder(true), machine + below);
  // Only root can switch to another effective user and back, so this part is left out in ordinary
  // runs.
  if (geteuid() == 0) {
    // A user who may not even look into it is sent there too (and told why it
    // cannot be used), never silently to a folder of their own.
    ASSERT_EQ(seteuid(65534), 0); // nobody; the test's folders are root's alone
    // The result is kept and compared only after root is restored, so that the check itself and
    // all that follows run with the rights the test began with.
    const QString common = GetCommonAppDataFolder(false);
    ASSERT_EQ(seteuid(0), 0);
    EXPECT_EQ(common, machine + below);
  }

  qunsetenv("QX_COMMON_DATA_DIR");
  EXPECT_EQ(GetMachineAppDataFolder(), QStringLiteral("/var/lib/") + below);
  // Whether the real /var/lib holds this folder depends on the machine running the test, so the
  // expectation is worked out by the same rule.
  EXPECT_EQ(GetCommonAppDataFolder(false), QFileInfo(QStringLiteral("/var/lib/") + below).isDir()
                                               ? QStringLiteral("/var/lib/") + below
                                               : user + below);
}

TEST(Folders, CompanyFoldersLieBelowTheSpecialFolders) {
  SetCompanyName(QStringLiteral("MALTOREN AG"));
  SetProductName(QStringLiteral("Vorlan"));
  const QString below = QStringLiteral("MALTOREN AG/Vorlan/");
  const struct {
    QString (*function)(bool);
    const char *variable;
  } cases[] = {{GetRoamingAppDataFolder, "XDG_CONFIG_HOME"}, {GetLocalAppDataFolder, "XDG_DATA_HOME"}};
  for (const auto &c : cases) {
    const QString expected = Env(c.variable) + below;
    EXPECT_EQ(c.function(false).toStdString(), expected.toStdString()) << c.variable;
    // Asking with false only names the folder. This must be checked before the call with true,
    // which creates it.
    EXPECT_FALSE(QFileInfo::exists(expected)) << c.variable;
    EXPECT_EQ(c.function(true).toStdString(), expected.toStdString()) << c.variable;
    EXPECT_TRUE(QFileInfo(expected).isDir()) << c.variable;
  }
}

TEST(Folders, TempFolderIsCreatedOrRaises) {
  const QString temp = qxtest::TempRoot() + QStringLiteral("/tmp/a/b");
  // Several levels are missing at once (tmp, a and b), so the whole path has to be created, not
  // just its last folder.
  qputenv("TMPDIR", QFile::encodeName(temp));
  EXPECT_EQ(GetTempFolder(), temp + QLatin1Char('/'));
  EXPECT_TRUE(QFileInfo(temp).isDir());

  const QString bad = Uncreatable();
  qputenv("TMPDIR", QFile::encodeName(bad));
  // Caught by hand instead of with EXPECT_THROW because the message is compared too; it names the
  // folder with its closing slash.
  try {
    GetTempFolder();
    FAIL() << "no exception";
  } catch (const EQXException &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Das Verzeichnis \"%1/\" kann nicht erstellt werden!").arg(bad));
  }
}

} // namespace
