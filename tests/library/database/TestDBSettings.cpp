/*
 * Loads, saves and uses the settings nodes that describe database connections, a file node and a
 * server node below one root. Values go from the registry storage through Load into the
 * properties, from there into a QSqlDatabase by CreateConnection or AssignTo, and back through
 * Save. The tests plant values directly in the same storage, including those under legacy names,
 * and look there at what Save leaves. A second root on the unchanged storage shows what a later
 * start would read. The fixture sets identity and registry key before a root is created.
 */
#include "library/core/QXAppIdentity.h"
#include "library/core/QXBits.h"
#include "library/core/QXCmdLine.h"
#include "library/database/QXDBConnection.h"
#include "library/database/QXDBError.h"
#include "library/database/QXDBSettings.h"
#include "library/database/QXDBTables.h"
#include "library/settings/QXSettingsDestinations.h"
#include "library/settings/QXSettingsStorage.h"
#include "platform/registry/Registry.h"
#include "tests/support/TestCommand.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// A root with the database destination holding a file node "Jet" and a server
// node "Server", on the registry of the test.
class TDBDestination : public TQXSDRegAppDatabases {
public:
  TDBDestination(TQXAbstractSettings *owner, QString defaultFile, bool createOnLoad)
      : TQXSDRegAppDatabases(owner), m_DefaultFile(std::move(defaultFile)), m_CreateOnLoad(createOnLoad) {}
  // Both pointers are null until CreateProperties has run; after NewRoot they can be used without
  // a Load.
  TQXSSDBJet *Jet = nullptr;
  TQXSSDBServer *Server = nullptr;

protected:
  // A base constructor cannot reach this override, so the nodes come into being in a step after
  // construction. That is why the constructor arguments are kept in members until here.
  void CreateProperties() override {
    Jet = QXSettingsCreate<TQXSSDBJet>(this, QStringLiteral("Jet"), TResourceString{}, TResourceString{}, -1,
                                       TQXDBFileOptions{m_DefaultFile, false, {}, {}, false}, m_CreateOnLoad);
    Server = QXSettingsCreate<TQXSSDBServer>(this, QStringLiteral("Server"), TResourceString{},
                                             TResourceString{}, -1, QStringLiteral("Vorlan"));
  }

private:
  QString m_DefaultFile;
  bool m_CreateOnLoad;
};

class TDBRoot : public TQXAbstractSettings {
public:
  TDBRoot(QString defaultFile, bool createOnLoad)
      : m_DefaultFile(std::move(defaultFile)), m_CreateOnLoad(createOnLoad) {}
  TDBDestination *Databases = nullptr;

protected:
  void CreateProperties() override {
    Databases = QXSettingsCreate<TDBDestination>(this, m_DefaultFile, m_CreateOnLoad);
  }

private:
  QString m_DefaultFile;
  bool m_CreateOnLoad;
};

class DBSettings : public ::testing::Test {
protected:
  void SetUp() override {
    UseExplicitIdentity();
    SetCompanyName(QStringLiteral("MALTOREN AG"));
    SetProductName(QStringLiteral("Vorlan"));
    RegisterQXSettings();
    // The application's key, as an installed program finds it.
    TRegistry registry(KEY_ALL_ACCESS);
    registry.SetRootKey(HKEY_CURRENT_USER);
    // The path repeats the company and product names set above, and the two must agree. A failed
    // assertion here keeps the test body from running.
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Software\\MALTOREN AG\\Vorlan\\Databases\\Jet"), true));
  }

  // The root comes back unloaded, so a test can first plant values with Store() and then call
  // Load. Roots of one test share the registry and the default file.
  std::unique_ptr<TDBRoot> NewRoot(bool createOnLoad = false) {
    auto root = QXCreate<TDBRoot>(DefaultFile(), createOnLoad);
    root->SetErrorNotification(nContinue);
    return root;
  }
  QString DefaultFile() const { return QDir(qxtest::TempRoot()).filePath(QStringLiteral("daten/Vorlan.db")); }
  // Gives the storage the nodes themselves use; section names such as "Databases\\Jet" are the
  // StorePath of a node.
  static TAbstractQXSettingsStorage &Store(TDBRoot &root) { return *root.Databases->Storage(); }
};

TEST_F(DBSettings, NodesCreateTheirPropertiesInOrderWithTheirDefaults) {
  auto root = NewRoot();
  TQXSSDBJet *jet = root->Databases->Jet;
  QStringList names;
  for (int i = 0; i < jet->Properties()->Count(); ++i)
    names << jet->Properties()->Items(i)->Name();
  // The order is part of the check: the four connection properties come first, and the file name
  // of the file node follows them.
  EXPECT_EQ(names, QStringList({"UserID", "EPassword", "ConnectionTimeout", "CommandTimeout", "FileName"}));
  EXPECT_EQ(jet->_User()->Caption(), "Benutzername");
  EXPECT_EQ(jet->_ConnectionTimeout()->Value(), 15);
  EXPECT_EQ(jet->_CommandTimeout()->Value(), 30);
  EXPECT_TRUE(jet->_Password()->Visible());
  EXPECT_EQ(jet->_FileName()->Filter(), "SQLite-Datenbank (*.db)|*.db|Alle Dateien (*.*)|*.*");
  EXPECT_EQ(jet->_FileName()->DefaultExt(), ".db");
  EXPECT_EQ(jet->StorePath(), "Databases\\Jet");
  // Nothing has been entered for the server yet. The server test below expects true once host,
  // port, database and user are set.
  EXPECT_FALSE(root->Databases->Server->Configured());
}

TEST_F(DBSettings, ALegacyPasswordLoadsAndTheNextSaveEnciphersIt) {
  auto root = NewRoot();
  TAbstractQXSettingsStorage &store = Store(*root);
  store.WriteString("Databases\\Jet", "Password", "klar");
  root->Load();
  TQXSPDBPassword *password = root->Databases->Jet->_Password();
  EXPECT_EQ(password->Value(), "klar");
  // The mask has eight stars although "klar" has four letters, so it does not show the length.
  EXPECT_EQ(password->DisplayText(), "********");
  EXPECT_TRUE(password->Changed()); // until the legacy value is gone

  // Saving moves the value: the plain "Password" disappears and the enciphered "EPassword" takes
  // its place.
  root->Save();
  EXPECT_FALSE(store.ValueExists("Databases\\Jet", "Password"));
  const QByteArray stored = store.ReadBinaryString("Databases\\Jet", "EPassword", {});
  // This comparison relies on EncipherDBPassword giving the same bytes whenever it gets the same
  // text.
  EXPECT_EQ(stored, EncipherDBPassword("klar"));
  EXPECT_NE(stored, QByteArray("klar"));
  EXPECT_FALSE(password->Changed());
  EXPECT_EQ(password->InstallerValueText(), "#x" + StrToHex(stored));

  // The new root has nothing in memory, so "klar" can only come from deciphering the stored bytes.
  auto again = NewRoot();
  again->Load();
  EXPECT_EQ(again->Databases->Jet->_Password()->Value(), "klar");
}

// Up to three stored forms of the password exist side by side, and the case table walks through
// their rank. With plain and scrambled both present the scrambled "gemischt" is read; once the
// enciphered form is added, that one is. The last case stores none and expects an empty password.
TEST_F(DBSettings, TheEncipheredPasswordWinsOverTheScrambledOverThePlain) {
  struct Case {
    bool Plain, Scrambled, Enciphered;
    const char *Expected;
  } cases[] = {
      {true, false, false, "plain"},      {true, true, false, "gemischt"},
      {true, true, true, "Geheimnis äö"}, {false, false, true, "Geheimnis äö"},
      {false, false, false, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Expected);
    auto root = NewRoot();
    TAbstractQXSettingsStorage &store = Store(*root);
    // The roots of all cases share one storage, so the values of the case before would otherwise
    // still take part.
    store.EraseSection("Databases\\Jet");
    if (c.Plain)
      store.WriteString("Databases\\Jet", "Password", "plain");
    if (c.Scrambled)
      store.WriteString("Databases\\Jet", "SPassword", ScrambleLegacyDBPassword("gemischt"));
    if (c.Enciphered)
      store.WriteBinaryString("Databases\\Jet", "EPassword",
                              EncipherDBPassword(QString::fromUtf8("Geheimnis äö")));
    root->Load();
    EXPECT_EQ(root->Databases->Jet->_Password()->Value(), QString::fromUtf8(c.Expected));
    // The first character is the terminator only in the case without a password. The installer
    // text is then empty, not a "#x" without digits.
    if (!*c.Expected) {
      EXPECT_EQ(root->Databases->Jet->_Password()->InstallerValueText(), "");
    }
  }
}

TEST_F(DBSettings, TheFileNameFallsBackToTheLegacyDataSource) {
  auto root = NewRoot();
  TAbstractQXSettingsStorage &store = Store(*root);
  store.WriteString("Databases\\Jet", "DataSource", "/alt/daten.db");
  root->Load();
  EXPECT_EQ(root->Databases->Jet->FileName(), "/alt/daten.db");
  // Saving carries the path over to "FileName" and removes "DataSource", so the fallback is needed
  // once.
  root->Save();
  EXPECT_FALSE(store.ValueExists("Databases\\Jet", "DataSource"));
  EXPECT_EQ(store.ReadString("Databases\\Jet", "FileName", {}), "/alt/daten.db");

  store.WriteString("Databases\\Jet", "DataSource", "/alt/anders.db");
  root->Load();
  EXPECT_EQ(root->Databases->Jet->FileName(), "/alt/daten.db"); // "FileName" wins
}

TEST_F(DBSettings, CreateOnLoadWritesAnEmptyDatabaseForAMissingFile) {
  auto root = NewRoot(true);
  root->Load();
  QFile file(DefaultFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // These 15 characters open the header of an SQLite file. Reading them shows that a real database
  // was written and not just a file of zero bytes.
  EXPECT_EQ(file.read(15), QByteArray("SQLite format 3"));

  auto plain = NewRoot(false);
  // The file from the first half has to go, or the check below could not tell whether the second
  // root created one.
  ASSERT_TRUE(QFile::remove(DefaultFile()));
  plain->Load();
  EXPECT_FALSE(QFile::exists(DefaultFile()));
}

TEST_F(DBSettings, TheFileNodeConfiguresAndReopensAConnection) {
  auto root = NewRoot(true);
  root->Load();
  QSqlDatabase db = root->Databases->Jet->CreateConnection(QStringLiteral("jet"));
  EXPECT_EQ(db.databaseName(), DefaultFile());
  // The command time-out of 30 seconds reaches SQLite as its busy time-out, which counts in
  // milliseconds: 30 * 1000 = 30000.
  EXPECT_EQ(db.connectOptions(), "QSQLITE_BUSY_TIMEOUT=30000");
  ASSERT_TRUE(db.open());

  const QString other = QDir(qxtest::TempRoot()).filePath(QStringLiteral("zwei.db"));
  ASSERT_TRUE(CreateEmptySQLiteDatabase(other));
  root->Databases->Jet->SetFileName(other);
  root->Databases->Jet->AssignTo(db);
  EXPECT_TRUE(db.isOpen()); // open before, open again
  EXPECT_EQ(db.databaseName(), other);

  // A file node cannot turn a server connection into a file connection.
  QSqlDatabase server = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("pg"));
  EXPECT_THROW(root->Databases->Jet->AssignTo(server), EQXDatabaseError);
  db.close();
}

TEST_F(DBSettings, TheServerNodeReachesThePostgreSQLDatabase) {
  QX_SKIP_OUTSIDE_TEST_COMMAND(qxtest::TestDatabase::Unavailable(qxtest::TestDriver::PostgreSQL));
  auto root = NewRoot();
  TQXSSDBServer *server = root->Databases->Server;
  root->Load();
  server->_Host()->SetValue(qEnvironmentVariable("QX_TEST_PGHOST"));
  server->_Port()->SetValue(qEnvironmentVariable("QX_TEST_PGPORT").toInt());
  server->_Database()->SetValue(QStringLiteral("postgres"));
  server->_User()->SetValue(qEnvironmentVariable("QX_TEST_PGUSER"));
  // Seven differs from the default of 30, so the answer of the server below proves that the stored
  // value was used.
  server->_CommandTimeout()->SetValue(7);
  EXPECT_TRUE(server->Configured());
  root->Save();

  // The connection is made from a second root, so the values have to pass through the registry
  // first.
  auto again = NewRoot();
  again->Load();
  {
    QSqlDatabase db = again->Databases->Server->CreateConnection(QStringLiteral("server"));
    ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
    QSqlQuery query = ExecSQL(db, QStringLiteral("SELECT current_setting('statement_timeout'), "
                                                 "current_setting('application_name')"));
    ASSERT_TRUE(query.next());
    // PostgreSQL shows the setting with its largest fitting unit, hence "7s" for 7000 ms.
    EXPECT_EQ(query.value(0).toString(), "7s");
    EXPECT_EQ(query.value(1).toString(), "Vorlan");
    query.finish();
    db.close();
  }
  // Qt wants no QSqlDatabase or QSqlQuery of a connection alive when it is removed; the block
  // above ends both.
  QSqlDatabase::removeDatabase(QStringLiteral("server"));
}

// The switch "SDB" with a number above 0 moves the database values to a
// numbered sub-key; anything else leaves them where they are.
class DBSettingsSet : public DBSettings,
                      public ::testing::WithParamInterface<std::pair<const char *, const char *>> {};

// The parameter pairs the switch value with the expected path suffix: "/SDB:2" gives
// "Databases\\Jet\\2", while "0" and "zwei" leave "Databases\\Jet". The switches are processed
// before the root is built, and the properties must use the same path as their node.
TEST_P(DBSettingsSet, TheSwitchSDBSelectsTheSubKey) {
  CmdLineSwitches()->ProcessSwitches({QStringLiteral("vorlan"), QStringLiteral("/SDB:") + GetParam().first});
  auto root = NewRoot();
  const QString path = QStringLiteral("Databases\\Jet") + QString::fromLatin1(GetParam().second);
  EXPECT_EQ(root->Databases->Jet->StorePath(), path);
  EXPECT_EQ(root->Databases->Jet->_User()->StorePath(), path);
  Store(*root).WriteString(path, "UserID", "satz");
  root->Load();
  EXPECT_EQ(root->Databases->Jet->_User()->Value(), "satz");
}

// GoogleTest allows only letters, digits and underscores in these names, so a new switch value
// with other characters needs another name here.
INSTANTIATE_TEST_SUITE_P(Values, DBSettingsSet,
                         ::testing::Values(std::pair{"2", "\\2"}, std::pair{"0", ""}, std::pair{"zwei", ""}),
                         [](const auto &info) { return std::string("SDB_") + info.param.first; });

} // namespace
