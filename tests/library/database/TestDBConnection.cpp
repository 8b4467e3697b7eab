/*
 * Tests how database connection strings are built and parsed, how connections are opened from
 * them, and how new SQLite files come into being. The string tests compare text alone. The opening
 * tests send a built string through ConnectionFromString and ask the live connection what arrived.
 * The file tests check header bytes, access mode, group and leftover files on disk. A connection
 * made under a name here is removed in the same test, once the block holding its handles has
 * ended.
 */
#include "library/database/QXDBConnection.h"
#include "library/database/QXDBError.h"
#include "library/database/QXDBTables.h"
#include "tests/support/TestCommand.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The table pins down which parts reach the string. A file's user name counts only together with a
// password: "Admin" alone is dropped, while "Admin" with "geheim" gives both entries and turns
// Persist Security Info to True. Integrated login ignores the given user and password. Kind 3 is
// no known kind and gives an empty string, and a value containing a semicolon is put in double
// quotes.
TEST(DBConnection, BuildConnectionStringPerKind) {
  struct Case {
    int Kind;
    const char *DataSource, *User, *Password, *Catalog;
    const char *Expected;
  } cases[] = {
      {ckFile, "/var/lib/vorlan/data.db", "", "", "",
       "Driver=QSQLITE;Data Source=/var/lib/vorlan/data.db;Persist Security Info=False"},
      {ckFile, "data.db", "Admin", "", "", "Driver=QSQLITE;Data Source=data.db;Persist Security Info=False"},
      {ckFile, "data.db", "Admin", "geheim", "",
       "Driver=QSQLITE;Data Source=data.db;User ID=Admin;Password=geheim;Persist Security Info=True"},
      {ckServerUser, "db.local:5433", "kasse", "pw", "vorlan",
       "Driver=QPSQL;Data Source=db.local:5433;Initial Catalog=vorlan;Application Name=Vorlan;"
       "User ID=kasse;Password=pw;Persist Security Info=True"},
      {ckServerIntegrated, "db.local", "kasse", "pw", "vorlan",
       "Driver=QPSQL;Data Source=db.local;Initial Catalog=vorlan;Application Name=Vorlan;"
       "Integrated Security=True;Persist Security Info=False"},
      {3, "data.db", "", "", "", ""},
      {ckFile, "/daten/a;b.db", "", "", "",
       "Driver=QSQLITE;Data Source=\"/daten/a;b.db\";Persist Security Info=False"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Expected);
    EXPECT_EQ(BuildConnectionString(c.Kind, QString::fromUtf8(c.DataSource), QString::fromUtf8(c.User),
                                    QString::fromUtf8(c.Password), QString::fromUtf8(c.Catalog),
                                    QStringLiteral("Vorlan")),
              QString::fromUtf8(c.Expected));
  }
}

// The password holds a separator, an equals sign, both kinds of quote and a trailing space, and
// the user name starts with a space, so a parser that splits or trims carelessly fails here. The
// keys are looked up in lower case because QMap compares them exactly, although the built text
// writes "User ID".
TEST(DBConnection, ValuesWithSeparatorsAndQuotesSurviveTheRoundTrip) {
  const QString password = QStringLiteral("a;b=\"c\" 'd' ");
  const QString text = BuildConnectionString(ckServerUser, QStringLiteral("host"), QStringLiteral(" kasse"),
                                             password, QStringLiteral("vorlan"), QStringLiteral("Vorlan"));
  const QMap<QString, QString> pairs = ParseConnectionString(text);
  EXPECT_EQ(pairs.value("driver"), "QPSQL");
  EXPECT_EQ(pairs.value("user id"), " kasse");
  EXPECT_EQ(pairs.value("password"), password);
  EXPECT_EQ(pairs.value("initial catalog"), "vorlan");
  EXPECT_EQ(pairs.value("persist security info"), "True");
}

TEST(DBConnection, AFileConnectionStringOpensTheFile) {
  // The semicolon and space in the name make the path depend on quoting. Unquoted, the data source
  // would end at "Daten".
  const QString file = QDir(qxtest::TempRoot()).filePath(QStringLiteral("Daten; Kopie.db"));
  ASSERT_TRUE(CreateEmptySQLiteDatabase(file));
  {
    // The handle lives in its own block because removeDatabase warns and leaves queries unusable
    // while a QSqlDatabase for that name still exists.
    QSqlDatabase db =
        ConnectionFromString(BuildConnectionString(ckFile, file, {}, {}, {}, {}), QStringLiteral("file"));
    ASSERT_TRUE(db.open());
    EXPECT_EQ(db.databaseName(), file);
    ExecSQL(db, QStringLiteral("CREATE TABLE \"T\" (\"A\" INTEGER)"));
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("file"));
  EXPECT_GT(QFile(file).size(), 0);
}

TEST(DBConnection, AServerConnectionStringOpensTheServer) {
  QX_SKIP_OUTSIDE_TEST_COMMAND(qxtest::TestDatabase::Unavailable(qxtest::TestDriver::PostgreSQL));
  // Host and port travel as one value, "host:port", which ConnectionFromString has to take apart
  // again for the driver.
  const QString server =
      qEnvironmentVariable("QX_TEST_PGHOST") + ':' + qEnvironmentVariable("QX_TEST_PGPORT");
  {
    // The application name carries an apostrophe and a backslash, the two characters that need
    // escaping in a quoted libpq connection option. Asking the server for application_name shows
    // what arrived there, not merely what was put into the string.
    QSqlDatabase db = ConnectionFromString(
        BuildConnectionString(ckServerUser, server, qEnvironmentVariable("QX_TEST_PGUSER"), {},
                              QStringLiteral("postgres"), QStringLiteral("Vorlan's \\Test")),
        QStringLiteral("server"));
    ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
    QSqlQuery query = ExecSQL(db, QStringLiteral("SELECT current_setting('application_name')"));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toString(), "Vorlan's \\Test");
    // Ends the result before the connection under it is closed.
    query.finish();
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("server"));
}

TEST(DBConnection, AnUnknownDriverIsRefused) {
  EXPECT_THROW(ConnectionFromString(QStringLiteral("Driver=QODBC;Data Source=x"), QStringLiteral("odbc")),
               EQXDatabaseError);
  // The refusal must come before a connection is registered, or the name would stay taken after
  // the exception.
  EXPECT_FALSE(QSqlDatabase::contains(QStringLiteral("odbc")));
  EXPECT_THROW(ConnectionFromString(QString(), QStringLiteral("none")), EQXDatabaseError);
}

TEST(DBConnection, CreateEmptySQLiteDatabaseWritesAValidFile) {
  const QDir root(QDir(qxtest::TempRoot()).filePath(QStringLiteral("leer")));
  // None of the folders "leer", "neu" and "unter" is made by the test, so creating the file has to
  // create the whole path.
  const QString file = root.filePath(QStringLiteral("neu/unter/daten.db"));
  ASSERT_TRUE(CreateEmptySQLiteDatabase(file));
  QFile written(file);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // The literal has 15 characters. The length 16 takes in its terminating zero byte, which is part
  // of the SQLite file header.
  EXPECT_EQ(written.read(16), QByteArray("SQLite format 3", 16));
  written.close();
  EXPECT_EQ(root.entryList(QDir::Files | QDir::Hidden, QDir::Name),
            QStringList()); // no temporary file left next to the root
  EXPECT_EQ(QDir(root.filePath(QStringLiteral("neu/unter"))).entryList(QDir::Files | QDir::Hidden),
            QStringList({"daten.db"}));

  // An existing file, such as one another workstation just created, stays as it is.
  QFile old(file);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // The content is deliberately no database: success is still expected, and the unchanged size of
  // 100000 shows that the file was neither replaced nor cut short.
  old.write(QByteArray(100000, 'x'));
  old.close();
  ASSERT_TRUE(CreateEmptySQLiteDatabase(file));
  EXPECT_EQ(QFile(file).size(), 100000);
  EXPECT_EQ(QDir(root.filePath(QStringLiteral("neu/unter"))).entryList(QDir::Files | QDir::Hidden),
            QStringList({"daten.db"}));
}

// Gives the permission bits together with setuid, setgid and sticky. A file that cannot be
// examined gives 0, which equals none of the modes expected here.
mode_t ModeOf(const QString &path) {
  struct stat status {};
  return stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

TEST(DBConnection, ANewDatabaseFileFollowsTheUmaskAndTheFoldersGroup) {
  const QString folder = QDir(qxtest::TempRoot()).filePath(QStringLiteral("gemeinsam"));
  ASSERT_TRUE(QDir().mkpath(folder));
  // The operators' group of a shared data folder; only root may hand out any group.
  const gid_t group = geteuid() == 0 ? 100 : getegid();
  ASSERT_EQ(chown(QFile::encodeName(folder).constData(), uid_t(-1), group), 0);
  // In a plain folder the mode is 0666 without the umask bits: 027 leaves 0640. In a setgid folder
  // the group's read and write bits are added afterwards: 022 leaves 0644, which becomes 0664, and
  // 077 leaves 0600, which becomes 0660. Others still get only what the umask allows.
  const struct {
    mode_t FolderMode, Mask, Mode;
  } cases[] = {{0775, 002, 0664},
               {0775, 027, 0640},
               // A group folder: its group may read and write whatever the umask.
               {02775, 022, 0664},
               {02775, 077, 0660}};
  for (const auto &c : cases) {
    ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), c.FolderMode), 0);
    // Mode and mask are written in octal, as in "daten-775-002.db". Each case needs a name of its
    // own, since an existing file would be kept with its old mode.
    const QString file =
        folder +
        QStringLiteral("/daten-%1-%2.db").arg(c.FolderMode, 0, 8).arg(c.Mask, 3, 8, QLatin1Char('0'));
    SCOPED_TRACE(file.toStdString());
    // The umask belongs to the whole process, so it is put back before the first assertion that
    // could leave the test.
    const mode_t old = umask(c.Mask);
    const bool created = CreateEmptySQLiteDatabase(file);
    umask(old);
    ASSERT_TRUE(created);
    EXPECT_EQ(ModeOf(file), c.Mode);
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(file).constData(), &status), 0);
    // The group must match in the first two cases too, where the folder has no setgid bit to hand
    // its group down.
    EXPECT_EQ(status.st_gid, group);
  }
}

TEST(DBConnection, SQLiteGivesTheJournalOfAGroupFoldersFileToTheGroup) {
  const QString folder = QDir(qxtest::TempRoot()).filePath(QStringLiteral("gruppe"));
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 02770), 0);
  const QString file = folder + QStringLiteral("/daten.db");
  const mode_t old = umask(077);
  // A guard rather than a plain call, because each failing ASSERT below returns at once and would
  // leave the mask at 077 for later tests.
  const auto restore = qScopeGuard([old] { umask(old); });
  ASSERT_TRUE(CreateEmptySQLiteDatabase(file));
  {
    QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("journal"));
    connection.setDatabaseName(file);
    ASSERT_TRUE(connection.open());
    ASSERT_TRUE(connection.transaction());
    // The first write of the transaction makes SQLite create the journal. SQLite gives it the
    // database file's mode, so 0660 here follows from the mode the file was created with, despite
    // the umask 077.
    ASSERT_TRUE(QSqlQuery(connection).exec(QStringLiteral("CREATE TABLE t (x INTEGER)")));
    EXPECT_EQ(ModeOf(file + QStringLiteral("-journal")), mode_t(0660)) << "while the transaction runs";
    connection.rollback();
    connection.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("journal"));
}

TEST(DBConnection, CreateEmptySQLiteDatabaseAnswersFalseWhenItCannotWrite) {
  const QString blocker = QDir(qxtest::TempRoot()).filePath(QStringLiteral("datei"));
  QFile file(blocker);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  // The parent is a regular file, so neither the folder nor the database can be created, whatever
  // rights the user has, root included.
  EXPECT_FALSE(CreateEmptySQLiteDatabase(blocker + QStringLiteral("/daten.db")));
  EXPECT_FALSE(CreateEmptySQLiteDatabase(QString()));
}

} // namespace
