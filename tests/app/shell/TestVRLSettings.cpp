/*
 * Checks the application's settings tree against a cleared registry: names and store paths,
 * defaults, loading, saving and the choice of the database in use. The fixture builds a new root
 * for each of its tests, and AppSettings() then hands out that root. Tests seed the registry
 * before Load() and read it back after Save() with a registry object of their own, so the result
 * does not rest on the tree under test. Messages land in a fake dialog service, whose recorded
 * boxes show whether the operator was told something.
 */
#include "app/shell/VRLSettings.h"

#include "library/core/QXAppIdentity.h"
#include "library/core/QXFolders.h"
#include "library/core/QXRegistry.h"
#include "library/database/QXDBConnection.h"
#include "library/settings/QXSettingsServices.h"
#include "tests/app/shell/MainWindowFixture.h"
#include "tests/support/FakeDialogService.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

const QString AppKey = QStringLiteral("\\Software\\MALTOREN AG\\Vorlan");

// The application's settings root with the program's identity.
class VRLSettings : public ::testing::Test {
protected:
  void SetUp() override {
    qxtest::ClearRegistry();
    // Must come before the folder calls below: the folders are named after the identity registered
    // here.
    RegisterVRLSettings();
    // The folder for all users, as an administrator makes it.
    ASSERT_TRUE(QDir().mkpath(GetMachineAppDataFolder()));
    // Each test starts without settings and without a database file.
    QFile::remove(DefaultFile());
    dialogs = qxtest::InstallFakeDialogService();
    root = QXCreate<TVRLSettings>();
  }

  static void WriteCurrentUser(const QString &section, const QString &name, const QString &value) {
    TQXRegIniFile(HKEY_CURRENT_USER, KEY_ALL_ACCESS, false, true, AppKey).WriteString(section, name, value);
  }
  static QString DefaultFile() { return GetCommonAppDataFolder(false) + QStringLiteral("Vorlan.db"); }

  std::shared_ptr<qxtest::TFakeDialogService> dialogs;
  // Declared above the root, so it exists before SetUp() creates the root and is destroyed after
  // it.
  TQXSettingsServices services;
  std::unique_ptr<TVRLSettings> root;
};

TEST_F(VRLSettings, TheTreeCarriesTheIdentityNodesAndDefaults) {
  EXPECT_EQ(GetCompanyName(), "MALTOREN AG");
  EXPECT_EQ(GetProductName(), "Vorlan");
  TVRLSettings *settings = AppSettings();
  EXPECT_EQ(AppSettings(), settings);
  EXPECT_EQ(settings->Caption(), "Einstellungen");
  EXPECT_EQ(settings->StorePath(), "Settings");
  EXPECT_EQ(settings->Databases()->Name(), "VRLRegDatabases");
  EXPECT_EQ(settings->User()->Name(), "VRLRegUser");

  TVRLSDatabaseSettings *jet = settings->Databases()->Jet();
  EXPECT_EQ(jet->StorePath(), "Databases\\Jet");
  EXPECT_EQ(jet->Caption(), "Daten");
  EXPECT_EQ(jet->_FileName()->DefaultValue(), DefaultFile());
  EXPECT_TRUE(jet->_FileName()->MustExist());
  EXPECT_EQ(jet->_ConnectionTimeout()->DefaultValue(), 15);
  EXPECT_EQ(jet->_CommandTimeout()->DefaultValue(), 30);
  // False, although Load() does write the default file on a first start, as the next test shows.
  EXPECT_FALSE(jet->CreateOnLoad());

  TVRLSUReports *reports = settings->User()->Reports();
  EXPECT_EQ(reports->StorePath(), "Settings\\Reports");
  EXPECT_EQ(reports->Path()->Name(), "Path");
  EXPECT_EQ(reports->Path()->DefaultValue(), GetLocalAppDataFolder(false) + "Reports");
  EXPECT_EQ(reports->Output()->Name(), "PrintMode");
  EXPECT_EQ(reports->Output()->Caption(), "Druckausgabe");
  // Nothing is stored yet, so this is the default: the printer, whose ordinal is 1, not 0.
  EXPECT_EQ(reports->Output()->Value(), poPrinter);
}

TEST_F(VRLSettings, AFirstStartWritesTheDefaultDatabaseFile) {
  ASSERT_FALSE(QFile::exists(DefaultFile()));
  AppSettings()->Load();
  EXPECT_EQ(AppSettings()->Databases()->Jet()->FileName(), DefaultFile());
  QFile file(DefaultFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // An SQLite 3 file begins with these 15 characters and a zero byte; a file of length zero would
  // fail here.
  EXPECT_EQ(file.read(15), QByteArray("SQLite format 3"));
  EXPECT_TRUE(dialogs->Boxes.empty());
  EXPECT_EQ(AppSettings()->Databases()->DataDatabase(), AppSettings()->Databases()->Jet());
}

TEST_F(VRLSettings, AStoredDatabaseFileThatIsMissingIsNamedToTheOperator) {
  const QString stored = QDir(qxtest::TempRoot()).filePath(QStringLiteral("netz/Vorlan.db"));
  WriteCurrentUser("Databases\\Jet", "FileName", stored);
  AppSettings()->Load();
  // The fallback leaves the stored name in the registry: the second Load() below finds it without
  // it being written again.
  EXPECT_EQ(AppSettings()->Databases()->Jet()->FileName(), DefaultFile());
  ASSERT_EQ(dialogs->Boxes.size(), 1u);
  EXPECT_EQ(dialogs->Boxes[0].Type, mtWarning);
  EXPECT_TRUE(dialogs->Boxes[0].Text.contains(stored));
  EXPECT_TRUE(dialogs->Boxes[0].Text.contains(DefaultFile()));
  EXPECT_FALSE(QFile::exists(stored)); // nothing is created in its place

  // Once the file is there again it is taken without a word.
  ASSERT_TRUE(CreateEmptySQLiteDatabase(stored));
  AppSettings()->Load();
  EXPECT_EQ(AppSettings()->Databases()->Jet()->FileName(), stored);
  // Still the box of the first Load(); a second warning would make it 2.
  EXPECT_EQ(dialogs->Boxes.size(), 1u);
}

TEST_F(VRLSettings, TheLegacyDatabaseKeyIsReadAndSavedUnderDatabases) {
  const QString stored = QDir(qxtest::TempRoot()).filePath(QStringLiteral("alt.db"));
  ASSERT_TRUE(CreateEmptySQLiteDatabase(stored));
  // The old section is "DataBase", the one read back after Save() is "Databases".
  WriteCurrentUser("DataBase\\Jet", "FileName", stored);
  AppSettings()->Load();
  EXPECT_EQ(AppSettings()->Databases()->Jet()->FileName(), stored);
  AppSettings()->Save();
  EXPECT_EQ(TQXRegIniFile(HKEY_CURRENT_USER, KEY_READ, true, false, AppKey)
                .ReadString("Databases\\Jet", "FileName", "-"),
            stored);
  EXPECT_TRUE(dialogs->Boxes.empty());
}

TEST_F(VRLSettings, TheServerDatabaseIsUsedOnceItIsNamed) {
  WriteCurrentUser("Databases\\Server", "Database", "vorlan");
  WriteCurrentUser("Databases\\Server", "Host", "db.local");
  AppSettings()->Load();
  TVRLSDatabases *databases = AppSettings()->Databases();
  EXPECT_EQ(databases->DataDatabase(), databases->Server());
  const QMap<QString, QString> pairs = ParseConnectionString(databases->DataDatabase()->ConnectionString());
  EXPECT_EQ(pairs.value("driver"), "QPSQL");
  // No port was stored, so 5432 comes from the default and is joined to the host.
  EXPECT_EQ(pairs.value("data source"), "db.local:5432");
  EXPECT_EQ(pairs.value("initial catalog"), "vorlan");
}

TEST_F(VRLSettings, PrintOutputStoresItsOrdinalAndMapsTheDialogList) {
  TVRLSUPrintOutput *output = AppSettings()->User()->Reports()->Output();
  QStringList choices;
  output->GetChoices([&](const QString &text, bool) { choices << text; });
  EXPECT_EQ(choices, QStringList({"Bildschirm", "Drucker", "Dialog"}));
  // 7 lies outside the ordinals 0 to 2 and gets a text instead of failing.
  EXPECT_EQ(output->ValueDisplayName(7), "unbekannt");
  output->SelectChoice([](const QString &text) { return text == "Bildschirm"; });
  EXPECT_EQ(output->Value(), poPreview);
  // The text is the ordinal in digits, not the name shown to the operator.
  EXPECT_EQ(output->Text(), "0");
  output->SelectChoice([](const QString &text) { return text == "Drucker"; });
  EXPECT_EQ(output->Text(), "1");
  output->SetValue(poDialog);
  AppSettings()->Save();
  // The fallback -1 is no ordinal, so a value that was not saved cannot pass for one.
  EXPECT_EQ(TQXRegIniFile(HKEY_CURRENT_USER, KEY_READ, true, false, AppKey)
                .ReadInteger("Settings\\Reports", "PrintMode", -1),
            2);

  // The dialog's list is ordered differently from the ordinals: poPreview is ordinal 0 but item 1,
  // poPrinter ordinal 1 but item 0. A plain cast would swap the two.
  struct Case {
    TPrintOutput Output;
    int Index;
  } cases[] = {{poPrinter, 0}, {poPreview, 1}, {poDialog, 2}};
  for (const Case &c : cases) {
    EXPECT_EQ(PrintOutputToItemIndex(c.Output), c.Index);
    EXPECT_EQ(PrintOutputFromItemIndex(c.Index), c.Output);
  }
  // Indexes just outside 0 to 2 on either side fall back to the printer.
  EXPECT_EQ(PrintOutputFromItemIndex(-1), poPrinter);
  EXPECT_EQ(PrintOutputFromItemIndex(3), poPrinter);
}

// Does without the fixture, whose SetUp() would already have created a root of the right type.
TEST(VRLSettingsRoot, AnotherRootIsAnInvalidCastAndNoneIsNull) {
  class TOther : public TQXAbstractSettings {
  protected:
    void CreateProperties() override {}
  };
  const TQXSettingsServices services;
  EXPECT_EQ(AppSettings(), nullptr);
  auto other = QXCreate<TOther>();
  // A root exists now but is no TVRLSettings: that throws, while having no root gives null.
  EXPECT_THROW(AppSettings(), EInvalidCast);
}

} // namespace
