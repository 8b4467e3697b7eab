// The start-up check on a database that another workstation locks, that cannot
// be written, that is no database, or that two workstations open at once.
#include "app/database/DataBaseTables.h"
#include "app/database/DataBaseVersion.h"
#include "library/core/QXFileAccess.h"
#include "library/core/QXFormat.h"
#include "library/database/QXDBConnection.h"
#include "library/database/QXDBTables.h"
#include "tests/support/DBPeer.h"
#include "tests/support/FakeDialogService.h"
#include "tests/support/FullFilesystem.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestCommand.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUuid>
#include <unistd.h>

namespace {

// Version values are read from the database as text, so the number is compared in that form.
const QString Structure = QString::number(ProgramStructureVersion);

// Runs as an ordinary user while it lives when the tests run as root, whom file
// permissions do not bind.
class TScopedOrdinaryUser {
public:
  // Only the effective user changes. The real user stays root, which is what lets the destructor
  // switch back. Whether the process was root is kept in m_root, because geteuid no longer tells
  // it after the switch.
  TScopedOrdinaryUser() : m_root(geteuid() == 0) {
    if (m_root && seteuid(65534) != 0) // nobody
      ADD_FAILURE() << "seteuid";
  }
  ~TScopedOrdinaryUser() {
    if (m_root && seteuid(0) != 0)
      ADD_FAILURE() << "seteuid";
  }
  // A copy would switch back to root a second time, while the other object still counts on the
  // ordinary user.
  TScopedOrdinaryUser(const TScopedOrdinaryUser &) = delete;
  TScopedOrdinaryUser &operator=(const TScopedOrdinaryUser &) = delete;

private:
  bool m_root;
};

// Common ground for the tests on both kinds of database and for those on SQLite files: runs the
// check with fixed options, counts how often it restores the report files, and keeps the messages
// shown.
class DataBaseAccess : public qxtest::DatabaseTest {
protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    dialogs = qxtest::InstallFakeDialogService();
  }
  // The database name given here is the one that appears in the operator's message. The minimum
  // password cost keeps the building of the user table quick, and the callback counts into the
  // fixture, so the options must not outlive it.
  TCheckDataBaseOptions Options(const QString &databaseName) {
    TCheckDataBaseOptions options;
    options.DatabaseName = databaseName;
    options.ContentVersion = QStringLiteral("3.0.0.0");
    options.PasswordCost = TPasswordCost::Minimum();
    options.RestoreReportFiles = [this] { ++restoredReports; };
    return options;
  }
  TCheckDataBaseResult Check(const QSqlDatabase &connection, const QString &databaseName) {
    return CheckDataBase(connection, Options(databaseName));
  }
  QString VersionValue(const char *type) {
    const QVariantList row =
        Row(QStringLiteral(R"(SELECT "Value" FROM "DatabaseVersion" WHERE "VersionType" = ?)"), {type});
    // A version type without a row gives an empty text, so a comparison fails instead of reading
    // past the list.
    return row.isEmpty() ? QString() : row[0].toString();
  }
  int Count(const char *table) {
    return Row(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(QLatin1String(table)))[0].toInt();
  }
  // The only message shown; a test failure when there is not exactly one.
  QString Message() {
    EXPECT_EQ(dialogs->Boxes.size(), 1u);
    // The expectation above does not end the function, so an empty list must be handled before
    // back() is called.
    return dialogs->Boxes.empty() ? QString() : dialogs->Boxes.back().Text;
  }
  // A second connection to a SQLite file.
  QSqlDatabase OpenFile(const QString &fileName) {
    // Each connection gets a name of its own, since Qt replaces an existing connection when a name
    // is used again. The name is noted so that TearDown can remove it.
    const QString name = QUuid::createUuid().toString();
    connectionNames << name;
    QSqlDatabase connection =
        ConnectionFromString(BuildConnectionString(ckFile, fileName, {}, {}, {}, {}), name);
    connection.open();
    return connection;
  }
  void TearDown() override {
    for (const QString &name : connectionNames) {
      // The false keeps Qt from opening the connection just to close it. The temporary object is
      // gone at the end of the statement, because removeDatabase wants no connection object left
      // in use.
      QSqlDatabase::database(name, false).close();
      QSqlDatabase::removeDatabase(name);
    }
    DatabaseTest::TearDown();
  }

  std::shared_ptr<qxtest::TFakeDialogService> dialogs;
  int restoredReports = 0;
  QStringList connectionNames;
};

using DataBaseAccessOn = DataBaseAccess;

TEST_P(DataBaseAccessOn, ALockedDatabaseIsNamedAndLeftAsItIs) {
  ASSERT_TRUE(Check(Db(), QStringLiteral("daten")).Ok);
  // The first check built the tables and restored the reports; from zero, the count below shows
  // whether the refused check did so again.
  restoredReports = 0;
  // Another workstation holds the lock longer than this one waits.
  ExecSQL(Db(), IsPostgreSQL() ? QStringLiteral("SET statement_timeout = 300")
                               : QStringLiteral("PRAGMA busy_timeout = 300"));
  {
    qxtest::TDBPeer peer(QStringLiteral("lock"), ConnectionString(), TableDatabaseVersion);
    // Waiting for this line puts the two processes in order: without it the check could run before
    // the peer has its lock. The block ends the peer's life before the tables are read again
    // below.
    ASSERT_EQ(peer.ReadLine(), "locked") << peer.Errors().toStdString();
    const TCheckDataBaseResult result = Check(Db(), QStringLiteral("daten"));
    EXPECT_FALSE(result.Ok);
    EXPECT_FALSE(result.Reorganised);
  }
  EXPECT_EQ(Message(),
            "Auf die daten konnte nicht zugegriffen werden. Wenden Sie sich an den Administrator, "
            "falls der Fehler wieder auftritt.\n\nDie Datenbank ist durch einen anderen Arbeitsplatz "
            "oder ein anderes Programm gesperrt.");
  EXPECT_EQ(restoredReports, 0);
  EXPECT_EQ(VersionValue("StructureVersion"), Structure);
  EXPECT_EQ(Count("Cards"), 3);
}

TEST_P(DataBaseAccessOn, TwoWorkstationsStartingTogetherBuildTheTablesOnce) {
  // SQLite: a file that does not exist yet, as on a first start.
  const QString connectionString =
      IsPostgreSQL()
          ? ConnectionString()
          : BuildConnectionString(ckFile, QDir(qxtest::TempRoot()).filePath(QStringLiteral("neu.db")), {}, {},
                                  {}, {});
  // Both processes are created before either is told to go, so that their checks overlap as
  // closely as possible.
  std::vector<std::unique_ptr<qxtest::TDBPeer>> peers;
  for (int i = 0; i < 2; ++i)
    peers.push_back(std::make_unique<qxtest::TDBPeer>(QStringLiteral("check"), connectionString,
                                                      QStringLiteral("3.0.0.0")));
  for (auto &peer : peers)
    peer->WriteLine(QStringLiteral("go"));
  QStringList results;
  for (auto &peer : peers) {
    results << peer->ReadLine();
    EXPECT_TRUE(peer->Finish()) << peer->Errors().toStdString();
  }
  // Either process may win the race, so the answers are sorted before they are compared.
  results.sort();
  EXPECT_EQ(results, QStringList({"ok", "reorganised"})); // one builds, the other goes on

  // With SQLite the peers worked on a new file and not on the fixture's database, so that file is
  // opened for the checks that follow.
  const QSqlDatabase connection =
      IsPostgreSQL() ? Db() : OpenFile(QDir(qxtest::TempRoot()).filePath(QStringLiteral("neu.db")));
  QSqlQuery versions = ExecSQL(
      connection, QStringLiteral(R"(SELECT "VersionType", "Value" FROM "DatabaseVersion" ORDER BY 1)"));
  QStringList rows;
  while (versions.next())
    rows << versions.value(0).toString() + "=" + versions.value(1).toString();
  EXPECT_EQ(rows,
            QStringList({"ContentVersion=3.0.0.0", "StructureVersion=" + Structure, "SurfaceVersion=2"}));
  QSqlQuery cards = ExecSQL(connection, QStringLiteral(R"(SELECT COUNT(*) FROM "Cards")"));
  ASSERT_TRUE(cards.next());
  EXPECT_EQ(cards.value(0).toInt(), 3); // two root groups and the sample card, once
  QSqlQuery users = ExecSQL(connection, QStringLiteral(R"(SELECT COUNT(*) FROM "UCS_USERS")"));
  ASSERT_TRUE(users.next());
  // Two users would mean that both processes had filled the table.
  EXPECT_EQ(users.value(0).toInt(), 1);
}

TEST_P(DataBaseAccessOn, AWorkstationKilledWhileWritingRowsLosesNoCommittedRow) {
  ASSERT_TRUE(Check(Db(), QStringLiteral("daten")).Ok);
  QStringList committed;
  {
    // So many rows are asked for that the peer is still writing when it is killed after the
    // fortieth key.
    qxtest::TDBPeer peer(QStringLiteral("append"), ConnectionString(), QStringLiteral("100000"));
    for (int i = 0; i < 40; ++i) {
      const QString key = peer.ReadLine();
      // An empty line means that the peer delivered no key; its error output then tells why.
      ASSERT_FALSE(key.isEmpty()) << peer.Errors().toStdString();
      committed << key;
    }
    peer.Kill(); // SIGKILL, in the middle of its next rows
  }
  if (!IsPostgreSQL()) {
    // SQLite answers with the single row "ok" when the file is sound, and with a description of
    // each problem otherwise.
    const QVariantList check = Row(QStringLiteral("PRAGMA integrity_check"));
    ASSERT_EQ(check.size(), 1);
    EXPECT_EQ(check[0].toString(), "ok");
  }
  // The Card column holds the running number of the row: the first key read must belong to card 1
  // and the fortieth to card 40.
  for (const QString &key : committed)
    EXPECT_EQ(Row(QStringLiteral(R"(SELECT "Card" FROM "UserActions" WHERE "PK" = ?)"), {key.toLongLong()}),
              QVariantList{committed.indexOf(key) + 1})
        << key.toStdString();
  // The peer may have written further rows between the last key read here and the kill, so 40 is
  // the lower limit.
  EXPECT_GE(Count("UserActions"), 40);
}

QX_INSTANTIATE_DATABASE_TEST(DataBaseAccessOn);

// SQLite files that cannot be written or are no database.
class SQLiteFileAccess : public DataBaseAccess {
protected:
  void SetUp() override {
    DataBaseAccess::SetUp();
    // A folder an ordinary user can reach (the test's own is private to root).
    folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/qxtest-access-XXXXXX"));
    ASSERT_TRUE(folder->isValid());
    fileName = folder->filePath(QStringLiteral("daten.db"));
  }
  void TearDown() override {
    // A test may have left the folder without write permission, and QTemporaryDir could then not
    // delete the file inside it. The folder itself goes with the fixture, after the base class has
    // closed its connections.
    QFile::setPermissions(folder->path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    DataBaseAccess::TearDown();
  }
  std::unique_ptr<QTemporaryDir> folder;
  QString fileName;
};

TEST_P(SQLiteFileAccess, AReadOnlyFileOrFolderIsNamedAndLeftAsItIs) {
  ASSERT_TRUE(Check(Db(), QStringLiteral("daten")).Ok);
  // The copy is a finished database with current versions, so that only the permissions stand in
  // the way of the check.
  ASSERT_TRUE(QFile::copy(Db().databaseName(), fileName));
  const auto all = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther |
                   QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
  const auto write = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
  // Root's files are told to nobody, who has root's group; an ordinary user's to their owner.
  const bool root = geteuid() == 0;
  // The owner is determined before any switch of user, while the process still is the one that
  // created the file and the folder.
  const QString owner = root ? QStringLiteral("root") : UserName(geteuid());
  const QString group = root ? QStringLiteral("root") : GroupName(getegid());
  // Builds the hint expected at the end of the message. For a read-only file, root's run expects
  // "chmod g+rw" and an ordinary user's "chmod u+rw", each followed by the path.
  const auto mend = [&](const QString &mode, const char *groupBits, const char *ownerBits,
                        const QString &path) {
    return Format(
        "Besitzer \"%0:s\", Gruppe \"%1:s\", Rechte %2:s. So wird es behoben (als Benutzer \"%0:s\" "
        "oder als Administrator): chmod %3:s %4:s",
        {owner, group, mode, QString::fromLatin1(root ? groupBits : ownerBits), path});
  };
  // The first case is a read-only file in a writable folder, the second the reverse. The second
  // matters because SQLite creates its journal next to the database, so a writable file alone is
  // not enough.
  const struct {
    QFileDevice::Permissions File, Folder;
    QString Reason;
  } cases[] = {
      {all & ~(QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther), all | write,
       "Die Datei \"" + QDir::toNativeSeparators(fileName) + "\" ist schreibgeschützt. " +
           mend(QStringLiteral("-r--r--r--"), "g+rw", "u+rw", fileName)},
      {(all & ~(QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther)) | write, all,
       "Der Ordner \"" + QDir::toNativeSeparators(folder->path()) + "\" ist schreibgeschützt. " +
           mend(QStringLiteral("dr-xr-xr-x"), "g+rwxs", "u+rwx", folder->path())},
  };
  const QByteArray before = qxtest::FileSha256(fileName);
  for (const auto &c : cases) {
    // Message expects exactly one box, so the one from the previous case has to go.
    dialogs->Boxes.clear();
    ASSERT_TRUE(QFile::setPermissions(fileName, c.File));
    ASSERT_TRUE(QFile::setPermissions(folder->path(), c.Folder));
    {
      // The file is opened and checked as the ordinary user. The block ends before the next round,
      // because only the owner or root may change the permissions again.
      TScopedOrdinaryUser user;
      EXPECT_FALSE(Check(OpenFile(fileName), fileName).Ok);
    }
    EXPECT_EQ(Message(), "Auf die " + fileName +
                             " konnte nicht zugegriffen werden. Wenden Sie sich an den Administrator, falls "
                             "der Fehler wieder auftritt.\n\n" +
                             c.Reason);
    EXPECT_EQ(qxtest::FileSha256(fileName), before);
  }
  EXPECT_EQ(restoredReports, 1); // only the first build
}

TEST_P(SQLiteFileAccess, AFileOfAnotherKindIsNamedAndLeftAsItIs) {
  QFile other(fileName);
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  // The text comes to 6200 bytes (31 times 200), well over the 100 bytes of a SQLite header, so
  // the file is refused for its content and not for being too short.
  other.write(QByteArray("Sehr geehrte Damen und Herren,\n").repeated(200));
  other.close();
  const QByteArray before = qxtest::FileSha256(fileName);
  EXPECT_FALSE(Check(OpenFile(fileName), fileName).Ok);
  EXPECT_EQ(Message(),
            "Auf die " + fileName +
                " konnte nicht zugegriffen werden. Wenden Sie sich an den Administrator, falls der "
                "Fehler wieder auftritt.\n\nDie Datei ist keine Datenbank dieses Programms.");
  EXPECT_EQ(qxtest::FileSha256(fileName), before);
  // The fixture's own database was not checked in this test, so not even a first build is counted.
  EXPECT_EQ(restoredReports, 0);
}

// A database file whose pages are damaged is refused before anything reads or
// writes its rows: the operator learns that it is damaged and what to do.
TEST_P(SQLiteFileAccess, ADamagedFileIsNamedAndLeftAsItIs) {
  ASSERT_TRUE(Check(Db(), QStringLiteral("daten")).Ok);
  // SQLite numbers its pages from 1, so page n begins at byte (n - 1) * page size.
  const qint64 cardsPage =
      Row(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'Cards'"))[0].toLongLong();
  const qint64 pageSize = Row(QStringLiteral("PRAGMA page_size"))[0].toLongLong();
  // The connection is closed before the raw bytes are read, so that the file on disk is complete.
  Db().close();
  const QByteArray good = [this] {
    QFile file(Db().databaseName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  // Makes sure that the overwritten stretch lies inside the file, so that replacing it keeps the
  // length. An unreadable file gives no bytes and fails here too.
  ASSERT_GT(good.size(), (cardsPage + 2) * pageSize);
  // The fixed seed gives the same noise in every run.
  QRandomGenerator noise(4711);
  QByteArray pages(8192, '\0');
  for (char &byte : pages)
    byte = char(noise.bounded(256));
  // In the first case two pages of 4096 bytes are overwritten: with Cards on page 5 that is bytes
  // 16384 to 24575. The header stays intact in both cases, so the file still looks like a
  // database, unlike the letter in the test above.
  const struct {
    const char *Name;
    QByteArray Bytes;
  } cases[] = {
      {"data pages overwritten", QByteArray(good).replace((cardsPage - 1) * pageSize, pages.size(), pages)},
      {"cut off", good.left(good.size() / 2)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    dialogs->Boxes.clear();
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(c.Bytes);
    file.close();
    EXPECT_FALSE(Check(OpenFile(fileName), fileName).Ok);
    EXPECT_EQ(Message(), "Auf die " + fileName +
                             " konnte nicht zugegriffen werden. Wenden Sie sich an den Administrator, falls "
                             "der Fehler wieder auftritt.\n\nDie Datei \"" +
                             fileName +
                             "\" ist beschädigt. Stellen Sie die Datenbank aus der letzten "
                             "Datensicherung wieder her.");
    // Compared with the bytes just written, since each case has its own damage.
    EXPECT_EQ(qxtest::FileSha256(fileName), QCryptographicHash::hash(c.Bytes, QCryptographicHash::Sha256));
  }
  EXPECT_EQ(restoredReports, 1); // only the first build
}

// Runs only as the child of the test below, on a small file system.
TEST_P(SQLiteFileAccess, DISABLED_AFullDiskIsNamedAndTheFileLeftAsItIs) {
  // Without the small file system there is no folder, and the test skips itself if someone runs
  // disabled tests directly.
  const QString small = qxtest::SmallFilesystemFolder();
  if (small.isEmpty())
    GTEST_SKIP();
  ASSERT_TRUE(Check(Db(), QStringLiteral("daten")).Ok);
  // Small pages: the file fits the small file system.
  ExecSQL(Db(), QStringLiteral("PRAGMA page_size = 512"));
  // SQLite applies a new page size to an existing database only when VACUUM rebuilds the file.
  ExecSQL(Db(), QStringLiteral("VACUUM"));
  Db().close();
  const QString full = small + QStringLiteral("/daten.db");
  ASSERT_TRUE(QFile::copy(Db().databaseName(), full));
  const QByteArray before = qxtest::FileSha256(full);
  // The disk is filled only after the copy, which needs room itself.
  ASSERT_TRUE(qxtest::FillSmallFilesystem(0));
  TCheckDataBaseOptions options = Options(full);
  options.ContentVersion = QStringLiteral("3.1.0.0"); // an updated program writes at the start
  EXPECT_FALSE(CheckDataBase(OpenFile(full), options).Ok);
  EXPECT_EQ(Message(),
            "Auf die " + full +
                " konnte nicht zugegriffen werden. Wenden Sie sich an den Administrator, falls der "
                "Fehler wieder auftritt.\n\nDer Datenträger des Ordners \"" +
                small + "\" ist voll. Schaffen Sie dort Platz und starten Sie das Programm erneut.");
  EXPECT_EQ(qxtest::FileSha256(full), before);
}

TEST_P(SQLiteFileAccess, AFullDiskIsNamedAndTheFileLeftAsItIs) {
  // The name is put together from the instantiation prefix, the suite, the test and the driver,
  // and has to be changed here when any of them changes.
  const qxtest::TChildRun run = qxtest::RunOnSmallFilesystem(
      QStringLiteral("Databases/SQLiteFileAccess.DISABLED_AFullDiskIsNamedAndTheFileLeftAsItIs/SQLite"));
  if (!run.Started)
    QX_SKIP_OUTSIDE_TEST_COMMAND(run.Output);
  EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
  // The exit code is also 0 when the name matches no test or the test skips itself, so the output
  // must show that one test really passed.
  EXPECT_TRUE(run.Output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << run.Output.toStdString();
}

// These tests are about files and their permissions, so they run for SQLite only. The prefix and
// the driver name are part of the test name used above.
INSTANTIATE_TEST_SUITE_P(Databases, SQLiteFileAccess, ::testing::Values(qxtest::TestDriver::SQLite),
                         qxtest::DriverTestName);

} // namespace
