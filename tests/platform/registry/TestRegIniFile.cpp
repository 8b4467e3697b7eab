// The ini file on the registry: sections below the open key, which stays open.
#include "tests/platform/registry/RegistryFixture.h"

namespace {

// Runs section-style reads and writes through one TRegIniFile opened on a fixed key. A section is
// a path below that key: each call names its section, and the tests check that CurrentPath is the
// same afterwards. Results are read back through the same object, through a second TRegIniFile
// with KEY_READ or through a plain TRegistry. Failure cases separate a missing value, which gives
// the default, from a wrong type or a refused write, which raises ERegistryError.
class RegIniFileTest : public RegistryTest {
protected:
  TRegIniFile ini{QStringLiteral("\\Software\\Firma\\Vorlan")};
};

TEST_F(RegIniFileTest, SectionsAreSubKeysAndTheOpenKeyStays) {
  ini.WriteString(QStringLiteral("Settings\\Reports"), QStringLiteral("Path"), QStringLiteral("/tmp/x"));
  ini.WriteInteger(QStringLiteral("Settings\\Reports"), QStringLiteral("PrintMode"), 2);
  ini.WriteBool(QStringLiteral("FMain"), QStringLiteral("Minimized"), true);
  EXPECT_EQ(ini.CurrentPath(), QStringLiteral("Software\\Firma\\Vorlan"));

  // A plain TRegistry with an absolute path proves that a section is an ordinary sub key, not
  // something only the ini object can find.
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKeyReadOnly(QStringLiteral("\\Software\\Firma\\Vorlan\\Settings\\Reports")));
  EXPECT_EQ(registry.ReadString(QStringLiteral("Path")), QStringLiteral("/tmp/x"));
  EXPECT_EQ(registry.ReadInteger(QStringLiteral("PrintMode")), 2);

  // Section and value name are both given in another case than they were written in.
  EXPECT_EQ(ini.ReadString(QStringLiteral("settings\\reports"), QStringLiteral("PATH"), QString()),
            QStringLiteral("/tmp/x"));
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("Settings\\Reports"), QStringLiteral("PrintMode"), 0), 2);
  EXPECT_TRUE(ini.ReadBool(QStringLiteral("FMain"), QStringLiteral("Minimized"), false));
  // Only direct sub keys count: Settings\Reports shows up as Settings. FMain comes first although
  // it was written last.
  EXPECT_EQ(ini.ReadSections(), QStringList({"FMain", "Settings"}));
  EXPECT_EQ(ini.ReadSection(QStringLiteral("Settings\\Reports")), QStringList({"Path", "PrintMode"}));
  EXPECT_EQ(ini.CurrentPath(), QStringLiteral("Software\\Firma\\Vorlan"));
}

TEST_F(RegIniFileTest, MissingSectionsReadDefaultsAndAreNotCreated) {
  EXPECT_EQ(ini.ReadString(QStringLiteral("Fehlt"), QStringLiteral("Wert"), QStringLiteral("vorgabe")),
            QStringLiteral("vorgabe"));
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("Fehlt"), QStringLiteral("Wert"), 5), 5);
  EXPECT_TRUE(ini.ReadSection(QStringLiteral("Fehlt")).isEmpty());
  // Checked last, so that it also covers the three reads above: none of them may leave the key
  // behind.
  EXPECT_FALSE(ini.KeyExists(QStringLiteral("Fehlt")));
}

TEST_F(RegIniFileTest, IntegersStoredAsTextStayText) {
  struct Case {
    const char *text;
    qint32 expected;
  };
  // 0x and $ both mark hexadecimal. 0xFFFFFFFF fills all 32 bits and comes back as -1, while
  // 4294967296 needs a 33rd bit and gives the default 99, as does text that is no whole number.
  const Case cases[] = {{"31", 31}, {" -7", -7}, {"0x1F", 31}, {"$ff", 255},       {"0xFFFFFFFF", -1},
                        {"0x", 99}, {"abc", 99}, {"", 99},     {"4294967296", 99}, {"1,5", 99}};
  for (const Case &c : cases) {
    ini.WriteString(QStringLiteral("Text"), QStringLiteral("Zahl"), QString::fromUtf8(c.text));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Text"), QStringLiteral("Zahl"), 99), c.expected) << c.text;
  }
  // The value exists as text, so writing the integer 12 stores the string "12" and leaves the type
  // alone.
  ini.WriteInteger(QStringLiteral("Text"), QStringLiteral("Zahl"), 12);
  ASSERT_TRUE(ini.OpenKey(QStringLiteral("Text"), false));
  EXPECT_EQ(ini.GetDataType(QStringLiteral("Zahl")), rdString);
  EXPECT_EQ(ini.ReadString(QStringLiteral("Zahl")), QStringLiteral("12"));
}

TEST_F(RegIniFileTest, BinaryValueReadAsIntegerRaises) {
  // WriteBinaryData takes no section, so the section is opened as a key first. The absolute path
  // then leads back, since "Daten" would otherwise be looked up below Daten itself.
  ASSERT_TRUE(ini.OpenKey(QStringLiteral("Daten"), true));
  ini.WriteBinaryData(QStringLiteral("Wert"), QByteArray(8, '\0'));
  ini.CloseKey();
  ASSERT_TRUE(ini.OpenKey(QStringLiteral("\\Software\\Firma\\Vorlan"), false));
  // The default stands in for a missing value only, not for one of the wrong type.
  EXPECT_THROW(ini.ReadInteger(QStringLiteral("Daten"), QStringLiteral("Wert"), 0), ERegistryError);
  EXPECT_THROW(ini.ReadString(QStringLiteral("Daten"), QStringLiteral("Wert"), QString()), ERegistryError);
}

TEST_F(RegIniFileTest, EraseSectionAndDeleteKey) {
  ini.WriteString(QStringLiteral("A\\B"), QStringLiteral("x"), QStringLiteral("1"));
  ini.WriteString(QStringLiteral("C"), QStringLiteral("x"), QStringLiteral("1"));
  ini.WriteString(QStringLiteral("C"), QStringLiteral("y"), QStringLiteral("2"));
  // A goes together with its sub key B. Erasing or deleting a name that does not exist passes
  // without an exception.
  ini.EraseSection(QStringLiteral("A"));
  ini.EraseSection(QStringLiteral("Fehlt"));
  ini.DeleteKey(QStringLiteral("C"), QStringLiteral("x"));
  ini.DeleteKey(QStringLiteral("C"), QStringLiteral("fehlt"));
  EXPECT_EQ(ini.ReadSections(), QStringList{"C"});
  EXPECT_EQ(ini.ReadSection(QStringLiteral("C")), QStringList{"y"});
}

TEST_F(RegIniFileTest, ChangesOfAReadOnlyRootRaise) {
  // Has to come before the root turns read-only, so that there is a value to protect and to read
  // at the end.
  ini.WriteString(QStringLiteral("C"), QStringLiteral("x"), QStringLiteral("1"));
  SetRegistryRootReadOnly(HKEY_CURRENT_USER, true);
  EXPECT_THROW(ini.WriteString(QStringLiteral("C"), QStringLiteral("x"), QStringLiteral("2")),
               ERegistryError);
  EXPECT_THROW(ini.WriteInteger(QStringLiteral("Neu"), QStringLiteral("x"), 2), ERegistryError);
  EXPECT_THROW(ini.DeleteKey(QStringLiteral("C"), QStringLiteral("x")), ERegistryError);
  EXPECT_THROW(ini.EraseSection(QStringLiteral("C")), ERegistryError);
  // A refused write into a section must still come back to the open key.
  EXPECT_EQ(ini.CurrentPath(), QStringLiteral("Software\\Firma\\Vorlan"));

  TRegIniFile reader(QStringLiteral("\\Software\\Firma\\Vorlan"), KEY_READ);
  EXPECT_EQ(reader.ReadString(QStringLiteral("C"), QStringLiteral("x"), QString()), QStringLiteral("1"));
}

TEST_F(RegIniFileTest, ReadAccessCannotWrite) {
  TRegIniFile reader(QStringLiteral("\\Software\\Firma\\Vorlan"), KEY_READ);
  EXPECT_THROW(reader.WriteString(QStringLiteral("C"), QStringLiteral("x"), QStringLiteral("1")),
               ERegistryError);
}

} // namespace
