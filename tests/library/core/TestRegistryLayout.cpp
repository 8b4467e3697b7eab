// Registry layout: key paths of the identity, TQXRegIniFile and the update mode.
#include "library/core/QXAppIdentity.h"
#include "library/core/QXRegistry.h"

#include <QBuffer>

#include <QScopeGuard>
#include <gtest/gtest.h>

#include <optional>

namespace {

// The names give the paths that AppKey spells out, so the two have to be changed together.
void UseVorlanIdentity() {
  UseExplicitIdentity();
  SetCompanyName(QStringLiteral("MALTOREN AG"));
  SetProductName(QStringLiteral("Vorlan"));
}

// Spelled out and not asked from the identity, so the expected paths do not come from the code
// under test. The ini file tests use it as a plain path and need no identity for it.
const QString AppKey = QStringLiteral("\\Software\\MALTOREN AG\\Vorlan");

// Each root has two candidates, first the company's key and then the one of "Nordiv AG"; the Get
// functions return the first. Under HKEY_USERS the paths start with "\.DEFAULT", the profile of
// the default user.
TEST(RegistryLayout, KeysOfTheIdentityUnderEveryRoot) {
  UseVorlanIdentity();
  struct TCase {
    HKEY Root;
    QStringList Company, App;
  };
  const TCase cases[] = {
      {HKEY_CURRENT_USER,
       {"\\Software\\MALTOREN AG", "\\Software\\Nordiv AG"},
       {"\\Software\\MALTOREN AG\\Vorlan", "\\Software\\Nordiv AG\\Vorlan"}},
      {HKEY_LOCAL_MACHINE,
       {"\\Software\\MALTOREN AG", "\\Software\\Nordiv AG"},
       {"\\Software\\MALTOREN AG\\Vorlan", "\\Software\\Nordiv AG\\Vorlan"}},
      {HKEY_USERS,
       {"\\.DEFAULT\\Software\\MALTOREN AG", "\\.DEFAULT\\Software\\Nordiv AG"},
       {"\\.DEFAULT\\Software\\MALTOREN AG\\Vorlan", "\\.DEFAULT\\Software\\Nordiv AG\\Vorlan"}},
  };
  for (const TCase &c : cases) {
    EXPECT_EQ(BuildCompanyRegKeys(c.Root), c.Company) << c.Root;
    EXPECT_EQ(BuildAppRegKeys(c.Root), c.App) << c.Root;
    EXPECT_EQ(GetCompanyRegKey(c.Root), c.Company.first());
    EXPECT_EQ(GetAppRegKey(c.Root), c.App.first());
    EXPECT_EQ(GetSurfaceRegKey(c.Root), c.App.first() + QStringLiteral("\\Surface"));
  }
  // Scope 0 is the machine, 1 the default user and 2 the current user, so the prefix appears for 1
  // alone.
  EXPECT_EQ(GetScopeAppRegKey(0), AppKey);
  EXPECT_EQ(GetScopeAppRegKey(1), QStringLiteral("\\.DEFAULT") + AppKey);
  EXPECT_EQ(GetScopeAppRegKey(2), AppKey);
  EXPECT_EQ(CrashReportRootKey(), HKEY_CURRENT_USER);
  // Lies beside the product's key, directly under the company.
  EXPECT_EQ(CrashReportRegKey(), QStringLiteral("\\Software\\MALTOREN AG\\EurekaLog"));
}

// Here the company is "Nordiv AG" itself, so both candidates are the same path, and the list keeps
// the duplicate. The test sets no names and therefore needs a process in which no explicit
// identity is in force.
TEST(RegistryLayout, DefaultIdentityUsesTheDeveloperAsCompany) {
  EXPECT_EQ(BuildCompanyRegKeys(HKEY_CURRENT_USER),
            QStringList({"\\Software\\Nordiv AG", "\\Software\\Nordiv AG"}));
  EXPECT_EQ(GetAppRegKey(HKEY_CURRENT_USER), QStringLiteral("\\Software\\Nordiv AG\\tests_library_core"));
}

TEST(RegistryLayout, ScopesNamesAndValueNames) {
  EXPECT_EQ(GetScopeRootKey(0), HKEY_LOCAL_MACHINE);
  EXPECT_EQ(GetScopeRootKey(1), HKEY_USERS);
  EXPECT_EQ(GetScopeRootKey(2), HKEY_CURRENT_USER);
  // Scopes run from 0 to 2; a number on either side raises an error instead of being mapped to
  // some root.
  EXPECT_THROW(GetScopeRootKey(3), ERangeError);
  EXPECT_THROW(GetScopeRootKey(-1), ERangeError);

  // A root without a name is shown as eight hexadecimal digits, padded with zeros: 0x1234 becomes
  // "00001234".
  const std::pair<HKEY, const char *> roots[] = {
      {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},
      {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
      {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},
      {HKEY_USERS, "HKEY_USERS"},
      {HKEY_PERFORMANCE_DATA, "HKEY_PERFORMANCE_DATA"},
      {HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG"},
      {HKEY_DYN_DATA, "HKEY_DYN_DATA"},
      {0x80000007u, "80000007"},
      {0x1234u, "00001234"},
  };
  for (const auto &[root, name] : roots)
    EXPECT_EQ(RootKeyName(root), QString::fromLatin1(name));

  EXPECT_EQ(UpdatesValueName(), QStringLiteral("Updates"));
  EXPECT_EQ(CrashReportValueName(0), QStringLiteral("EmailSendMode"));
  EXPECT_EQ(CrashReportValueName(1), QStringLiteral("WebSendMode"));
  // Caught by hand because the text of the error is compared, including the number in brackets.
  try {
    CrashReportValueName(2);
    FAIL() << "no exception";
  } catch (const EQXRegistry &error) {
    EXPECT_EQ(error.Message(), QStringLiteral("QXEurekaLogName not defined (2)"));
  }
}

// A plain view on the store, independent of TQXRegIniFile.
std::optional<TRegDataType> StoredType(HKEY root, const QString &key, const QString &name) {
  // Read access is enough, and looking must not create the key whose absence some tests check.
  TRegistry registry(KEY_READ);
  registry.SetRootKey(root);
  // The key has to be open before the value can be asked for. A missing key and a missing value
  // both give nullopt.
  if (!registry.OpenKeyReadOnly(key) || !registry.ValueExists(name))
    return std::nullopt;
  return registry.GetDataType(name);
}

// A missing key gives an empty array, not an error.
QByteArray StoredBytes(HKEY root, const QString &key, const QString &name) {
  TRegistry registry(KEY_READ);
  registry.SetRootKey(root);
  return registry.OpenKeyReadOnly(key) ? registry.ReadBinaryData(name) : QByteArray();
}

// Every value is read back through the ini file or checked as raw type and bytes, since other
// programs may depend on the stored form.
TEST(RegIniFile, ValuesRoundTripWithTheirTypes) {
  TQXRegIniFile ini(HKEY_CURRENT_USER, KEY_ALL_ACCESS, false, true, AppKey);
  ASSERT_TRUE(ini.PathOpen());
  ini.WriteString(QStringLiteral("Settings"), QStringLiteral("Text"), QStringLiteral("Grüße"));
  ini.WriteInteger(QStringLiteral("Settings"), QStringLiteral("Count"), -17);
  ini.WriteBool(QStringLiteral("Settings\\Sub"), QStringLiteral("Flag"), true);
  ini.WriteFloat(QStringLiteral("Settings"), QStringLiteral("Float"), 1.5);
  // The raw number 123450 is 0x1E23A and is stored as eight bytes, lowest first: 3a e2 01 and five
  // zeros.
  ini.WriteCurrency(QStringLiteral("Settings"), QStringLiteral("Money"), Currency::FromRaw(123450));
  ini.WriteDateTime(QStringLiteral("Settings"), QStringLiteral("When"), TDateTime(2.0));

  // Written as "Settings" and "Text": section and value names are found regardless of case.
  EXPECT_EQ(ini.ReadString(QStringLiteral("settings"), QStringLiteral("text"), QString()),
            QStringLiteral("Grüße"));
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("Settings"), QStringLiteral("Count"), 0), -17);
  EXPECT_TRUE(ini.ReadBool(QStringLiteral("Settings\\Sub"), QStringLiteral("Flag"), false));
  // A missing value and a missing section both return the default passed in.
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("Settings"), QStringLiteral("Missing"), 5), 5);
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("Nowhere"), QStringLiteral("Count"), 6), 6);

  const QString settingsKey = AppKey + QStringLiteral("\\Settings");
  EXPECT_EQ(StoredType(HKEY_CURRENT_USER, settingsKey, QStringLiteral("Count")), rdInteger);
  // Floats are stored as the eight bytes of a double, lowest first: 1.5 is 3FF8000000000000. The
  // date further down is stored the same way, with 2.0 as 4000000000000000.
  EXPECT_EQ(StoredBytes(HKEY_CURRENT_USER, settingsKey, QStringLiteral("Float")),
            QByteArray::fromHex("000000000000f83f"));
  EXPECT_EQ(StoredBytes(HKEY_CURRENT_USER, settingsKey, QStringLiteral("Money")),
            QByteArray::fromHex("3ae2010000000000"));
  EXPECT_EQ(StoredBytes(HKEY_CURRENT_USER, settingsKey, QStringLiteral("When")),
            QByteArray::fromHex("0000000000000040"));
  // Lists the direct sections only, so "Settings\Sub" does not appear. For the same reason the
  // count below is 5: Text, Count, Float, Money and When, but not Flag, which lies in Sub.
  EXPECT_EQ(ini.ReadSections(), QStringList({"Settings"}));
  EXPECT_EQ(ini.ReadSection(QStringLiteral("Settings")).size(), 5);
}

// Reading an integer accepts a string that holds a number, gives the default for other text and
// throws for binary data.
TEST(RegIniFile, IntegerTypeRules) {
  TQXRegIniFile ini(HKEY_CURRENT_USER, KEY_ALL_ACCESS, false, true, AppKey);
  ini.WriteString(QString(), QStringLiteral("Number"), QStringLiteral("42"));
  ini.WriteString(QString(), QStringLiteral("Word"), QStringLiteral("abc"));
  QBuffer bytes;
  bytes.setData(QByteArray("\x01\x02", 2));
  bytes.open(QIODevice::ReadOnly);
  ini.WriteBinaryStream(QString(), QStringLiteral("Bytes"), bytes);

  EXPECT_EQ(ini.ReadInteger(QString(), QStringLiteral("Number"), 0), 42);
  EXPECT_EQ(ini.ReadInteger(QString(), QStringLiteral("Word"), 9), 9);
  EXPECT_THROW(ini.ReadInteger(QString(), QStringLiteral("Bytes"), 0), EQXRegistry);

  // An existing string keeps its type, so the 7 is stored as text. Only a new value such as
  // "Fresh" becomes an integer.
  ini.WriteInteger(QString(), QStringLiteral("Number"), 7);
  EXPECT_EQ(StoredType(HKEY_CURRENT_USER, AppKey, QStringLiteral("Number")), rdString);
  EXPECT_EQ(ini.ReadString(QString(), QStringLiteral("Number"), QString()), QStringLiteral("7"));
  ini.WriteInteger(QString(), QStringLiteral("Fresh"), 8);
  EXPECT_EQ(StoredType(HKEY_CURRENT_USER, AppKey, QStringLiteral("Fresh")), rdInteger);
}

// Both directions start at the current position of the stream. Writing from position 1 stores the
// three bytes BB CC DD; reading to position 4 overwrites the "5" and extends the buffer to 4 + 3 =
// 7 bytes.
TEST(RegIniFile, BinaryStreamsUseTheStreamPosition) {
  TQXRegIniFile ini(HKEY_CURRENT_USER, KEY_ALL_ACCESS, false, true, AppKey);
  QBuffer source;
  source.setData(QByteArray("\xAA\xBB\xCC\xDD", 4));
  source.open(QIODevice::ReadOnly);
  source.seek(1);
  ini.WriteBinaryStream(QStringLiteral("Data"), QStringLiteral("Blob"), source);
  ini.WriteString(QStringLiteral("Data"), QStringLiteral("Text"), QStringLiteral("x"));

  QBuffer target;
  target.setData(QByteArray("12345", 5));
  target.open(QIODevice::ReadWrite);
  target.seek(4);
  EXPECT_EQ(ini.ReadBinaryStream(QStringLiteral("Data"), QStringLiteral("Blob"), target), 3);
  EXPECT_EQ(target.data(), QByteArray("1234\xBB\xCC\xDD", 7));
  // A value of another type and a missing one both return 0 and leave the target as it was, which
  // the size of 7 confirms.
  EXPECT_EQ(ini.ReadBinaryStream(QStringLiteral("Data"), QStringLiteral("Text"), target), 0);
  EXPECT_EQ(ini.ReadBinaryStream(QStringLiteral("Data"), QStringLiteral("Missing"), target), 0);
  EXPECT_EQ(target.data().size(), 7);
}

// Removes the value only if its type differs from the given one: asked for rdString the string
// stays, asked for rdInteger it goes. This has to come before WriteInteger, which would otherwise
// keep the old string type.
TEST(RegIniFile, DeleteValueOfOtherType) {
  TQXRegIniFile ini(HKEY_CURRENT_USER, KEY_ALL_ACCESS, false, true, AppKey);
  ini.WriteString(QStringLiteral("S"), QStringLiteral("Value"), QStringLiteral("12"));
  ini.DeleteValueOfOtherType(QStringLiteral("S"), QStringLiteral("Value"), rdString);
  EXPECT_EQ(StoredType(HKEY_CURRENT_USER, AppKey + QStringLiteral("\\S"), QStringLiteral("Value")), rdString);
  ini.DeleteValueOfOtherType(QStringLiteral("S"), QStringLiteral("Value"), rdInteger);
  EXPECT_EQ(StoredType(HKEY_CURRENT_USER, AppKey + QStringLiteral("\\S"), QStringLiteral("Value")),
            std::nullopt);
  ini.WriteInteger(QStringLiteral("S"), QStringLiteral("Value"), 12);
  EXPECT_EQ(StoredType(HKEY_CURRENT_USER, AppKey + QStringLiteral("\\S"), QStringLiteral("Value")),
            rdInteger);
  // A missing section is no error.
  ini.DeleteValueOfOtherType(QStringLiteral("Missing"), QStringLiteral("Value"), rdInteger);
}

// The path is fitted to the root: HKEY_USERS adds "\.DEFAULT" and HKEY_CURRENT_USER takes it away,
// so one path can be used for both.
TEST(RegIniFile, SetPathMovesTheDefaultUserPrefix) {
  TQXRegIniFile ini;
  ini.SetPath(HKEY_USERS, QStringLiteral("\\Software\\X"), false, true);
  EXPECT_EQ(ini.GetRootKey(), HKEY_USERS);
  EXPECT_EQ(ini.Path(), QStringLiteral("\\.DEFAULT\\Software\\X"));
  ini.WriteInteger(QString(), QStringLiteral("V"), 1);
  EXPECT_EQ(StoredType(HKEY_USERS, QStringLiteral("\\.DEFAULT\\Software\\X"), QStringLiteral("V")),
            rdInteger);

  ini.SetPath(HKEY_CURRENT_USER, QStringLiteral("\\.DEFAULT\\Software\\X"), false, true);
  EXPECT_EQ(ini.Path(), QStringLiteral("\\Software\\X"));
  ini.WriteInteger(QString(), QStringLiteral("V"), 2);
  EXPECT_EQ(StoredType(HKEY_CURRENT_USER, QStringLiteral("\\Software\\X"), QStringLiteral("V")), rdInteger);
  // The prefix must be gone from the stored key as well, not just from Path().
  EXPECT_FALSE(TRegistry().KeyExists(QStringLiteral("\\.DEFAULT")));

  // The prefix is recognized regardless of case, so it is neither added a second time nor
  // rewritten.
  ini.SetPath(HKEY_USERS, QStringLiteral("\\.default\\Software\\Y"), true, false);
  EXPECT_EQ(ini.Path(), QStringLiteral("\\.default\\Software\\Y"));
  EXPECT_TRUE(ini.ReadOnly());
  EXPECT_FALSE(ini.CanCreate());
}

TEST(RegIniFile, AKeyThatCannotBeOpenedIsNeitherReadNorWrittenElsewhere) {
  {
    // Puts a value where a fallback to the root would find it. If the failed open were ignored
    // below, the read would give 1 instead of the default 9.
    TQXRegIniFile root(HKEY_CURRENT_USER, KEY_ALL_ACCESS, false, true, QString());
    root.WriteInteger(QStringLiteral("Section"), QStringLiteral("V"), 1);
  }
  // Without the right to create the key, write access makes no difference: writing throws in both
  // modes.
  for (const bool readOnly : {true, false}) {
    TQXRegIniFile ini(HKEY_CURRENT_USER, KEY_ALL_ACCESS, readOnly, false,
                      QStringLiteral("\\Software\\Fehlt"));
    EXPECT_FALSE(ini.PathOpen());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Section"), QStringLiteral("V"), 9), 9)
        << "not the root's value";
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    EXPECT_THROW(ini.WriteInteger(QStringLiteral("Section"), QStringLiteral("W"), 2), EQXRegistry);
    EXPECT_FALSE(TRegistry().KeyExists(QStringLiteral("\\Software\\Fehlt")));
    // The failed write must not have landed in the root's own section either.
    EXPECT_EQ(StoredType(HKEY_CURRENT_USER, QStringLiteral("\\Section"), QStringLiteral("W")), std::nullopt);
  }
}

TEST(RegIniFile, StoreErrorsBecomeEQXRegistry) {
  TQXRegIniFile ini(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS, false, true, AppKey);
  // Set after the ini file was opened, so that the error arises in writing and not in opening. The
  // flag belongs to the root and outlives the ini file, hence the reset at the end.
  SetRegistryRootReadOnly(HKEY_LOCAL_MACHINE, true);
  EXPECT_THROW(ini.WriteString(QStringLiteral("Settings"), QStringLiteral("Text"), QStringLiteral("x")),
               EQXRegistry);
  SetRegistryRootReadOnly(HKEY_LOCAL_MACHINE, false);
}

// --- update mode

void StoreUpdates(int scope, qint32 value) {
  // Root and path both come from the same scope; scope 1 needs the "\.DEFAULT" prefix that belongs
  // to HKEY_USERS.
  TQXRegIniFile ini(GetScopeRootKey(scope), KEY_ALL_ACCESS, false, true, GetScopeAppRegKey(scope));
  ini.WriteInteger(QString(), UpdatesValueName(), value);
}

// The first scope that has a value decides, even if the value is no valid mode. With 9 for the
// default user and 2 for the current user the result is 0, not 2. A stored 0 counts as a value
// too: 0, 3, 2 gives 0. The default of 1 applies only if no scope has a value.
TEST(UpdateMode, TheMachineOverridesTheDefaultUserWhichOverridesTheCurrentUser) {
  struct TCase {
    std::optional<qint32> Machine, DefaultUser, CurrentUser;
    TQXUpdateMode Expected;
  };
  const TCase cases[] = {
      {{}, {}, {}, 1}, {{}, {}, 2, 2}, {3, {}, 1, 3},   {{}, 2, 1, 2},
      {0, 3, 2, 0},    {{}, {}, 9, 0}, {{}, {}, -1, 0}, {{}, 9, 2, 0},
  };
  for (const TCase &c : cases) {
    // Clears all three roots before each row, since a value left at a higher scope would hide the
    // ones below.
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_USER}) {
      TRegistry registry;
      registry.SetRootKey(root);
      registry.DeleteKey(root == HKEY_USERS ? QStringLiteral("\\.DEFAULT\\Software")
                                            : QStringLiteral("\\Software"));
    }
    if (c.Machine)
      StoreUpdates(0, *c.Machine);
    if (c.DefaultUser)
      StoreUpdates(1, *c.DefaultUser);
    if (c.CurrentUser)
      StoreUpdates(2, *c.CurrentUser);
    // In the failure message -9 stands for a scope without a value.
    EXPECT_EQ(ReadUpdateMode(1), c.Expected)
        << c.Machine.value_or(-9) << "/" << c.DefaultUser.value_or(-9) << "/" << c.CurrentUser.value_or(-9);
  }
}

// The text "2" is read as a number. "nie" is no number and gives 0, not the default of 1, because
// a value is present. Binary data gives 0 as well, although ReadInteger throws for it: the mode is
// read without an exception reaching the caller.
TEST(UpdateMode, ValuesOfOtherTypes) {
  TQXRegIniFile ini(HKEY_CURRENT_USER, KEY_ALL_ACCESS, false, true, GetScopeAppRegKey(2));
  ini.WriteString(QString(), UpdatesValueName(), QStringLiteral("2"));
  EXPECT_EQ(ReadUpdateMode(1), 2);
  ini.WriteString(QString(), UpdatesValueName(), QStringLiteral("nie"));
  EXPECT_EQ(ReadUpdateMode(1), 0);
  ini.DeleteKey(QString(), UpdatesValueName());
  QBuffer bytes;
  bytes.setData(QByteArray(1, '\x02'));
  bytes.open(QIODevice::ReadOnly);
  ini.WriteBinaryStream(QString(), UpdatesValueName(), bytes);
  EXPECT_EQ(ReadUpdateMode(1), 0);
}

TEST(UpdateMode, WriteSkipsRootsWithoutRights) {
  // Restores the rights when the test ends, also if it is left early; otherwise later tests could
  // not write.
  const auto writable = qScopeGuard([] {
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_USERS, HKEY_LOCAL_MACHINE})
      SetRegistryRootReadOnly(root, false);
  });
  SetRegistryRootReadOnly(HKEY_LOCAL_MACHINE, true);
  // One root that accepts the value is enough for success. The locked machine root is skipped
  // without an error.
  EXPECT_TRUE(WriteUpdateMode(2));
  EXPECT_EQ(StoredType(HKEY_LOCAL_MACHINE, GetScopeAppRegKey(0), UpdatesValueName()), std::nullopt);
  EXPECT_EQ(StoredType(HKEY_USERS, GetScopeAppRegKey(1), UpdatesValueName()), rdInteger);
  // The machine has no value, so the one of the default user is read.
  EXPECT_EQ(ReadUpdateMode(1), 2);

  SetRegistryRootReadOnly(HKEY_USERS, true);
  SetRegistryRootReadOnly(HKEY_CURRENT_USER, true);
  // Now all three roots are locked. The failure is reported as false, and the mode of 2 written
  // before stays in force.
  EXPECT_FALSE(WriteUpdateMode(3));
  EXPECT_EQ(ReadUpdateMode(1), 2);
}

} // namespace
