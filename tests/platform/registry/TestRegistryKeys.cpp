// Keys: opening, creating, case, enumeration, deletion, roots and the read-only hook.
#include "tests/platform/registry/RegistryFixture.h"

namespace {

// Tests the key side of the registry: how paths are resolved, what creating and deleting touch,
// and who may change what. Most tests prepare keys with one TRegistry and look at them with
// another, so the result has to pass through the root file. A pattern runs through the refusals:
// opening, deleting and asking answer false, while writing a value and CreateKey raise
// ERegistryError. Several tests also check the file itself, since a refused or purely reading call
// must not create or change it.
const QString kUser = QStringLiteral("HKEY_CURRENT_USER");

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirFirstCase) {
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Software\\MALTOREN AG\\Vorlan"), true));
  registry.WriteString(QStringLiteral("LocalizerExt"), QStringLiteral("DEU"));
  // Hits the value written the line before: the data becomes ENU, but the name keeps the spelling
  // LocalizerExt of its first write.
  registry.WriteString(QStringLiteral("LOCALIZEREXT"), QStringLiteral("ENU"));

  TRegistry other;
  ASSERT_TRUE(other.OpenKey(QStringLiteral("\\software\\maltoren ag\\VORLAN"), false));
  EXPECT_TRUE(other.ValueExists(QStringLiteral("localizerext")));
  EXPECT_EQ(other.ReadString(QStringLiteral("localizerEXT")), QStringLiteral("ENU"));
  EXPECT_EQ(other.GetValueNames(), QStringList{QStringLiteral("LocalizerExt")});
  ASSERT_TRUE(other.OpenKey(QStringLiteral("\\SOFTWARE"), false));
  EXPECT_EQ(other.GetKeyNames(), QStringList{QStringLiteral("MALTOREN AG")});
  EXPECT_TRUE(other.KeyExists(QStringLiteral("maltoren ag\\vorlan")));
}

TEST_F(RegistryTest, ReadOnlyOpenOfAMissingKeyFailsAndCreatesNothing) {
  TRegistry registry;
  EXPECT_FALSE(registry.OpenKeyReadOnly(QStringLiteral("\\Software\\Fehlt")));
  EXPECT_FALSE(registry.OpenKey(QStringLiteral("\\Software\\Fehlt"), false));
  EXPECT_FALSE(registry.HasCurrentKey());
  // Not even the parent of the missing key may appear, and no root file is started.
  EXPECT_FALSE(registry.KeyExists(QStringLiteral("\\Software")));
  EXPECT_FALSE(QFile::exists(RootFile(kUser)));
}

TEST_F(RegistryTest, KeyOpenedReadOnlyRefusesWrites) {
  TRegistry writer;
  ASSERT_TRUE(writer.OpenKey(QStringLiteral("\\Software\\X"), true));
  writer.WriteInteger(QStringLiteral("Updates"), 1);

  // Write protection comes in two ways: from OpenKeyReadOnly for one key, and below from KEY_READ
  // for the whole object, even when it uses the ordinary OpenKey.
  TRegistry reader;
  ASSERT_TRUE(reader.OpenKeyReadOnly(QStringLiteral("\\Software\\X")));
  EXPECT_EQ(reader.ReadInteger(QStringLiteral("Updates")), 1);
  EXPECT_THROW(reader.WriteInteger(QStringLiteral("Updates"), 2), ERegistryError);
  EXPECT_FALSE(reader.DeleteValue(QStringLiteral("Updates")));

  TRegistry readAccess(KEY_READ);
  ASSERT_TRUE(readAccess.OpenKey(QStringLiteral("\\Software\\X"), false));
  EXPECT_THROW(readAccess.WriteString(QStringLiteral("Updates"), QStringLiteral("2")), ERegistryError);
  EXPECT_EQ(writer.ReadInteger(QStringLiteral("Updates")), 1);
}

TEST_F(RegistryTest, WritingWithoutAnOpenKeyRaises) {
  TRegistry registry;
  // Without an open key the value does not go to the root; writing raises, while asking and
  // deleting just answer false.
  EXPECT_THROW(registry.WriteString(QStringLiteral("Wert"), QStringLiteral("x")), ERegistryError);
  EXPECT_FALSE(registry.ValueExists(QStringLiteral("Wert")));
  EXPECT_FALSE(registry.DeleteValue(QStringLiteral("Wert")));
}

TEST_F(RegistryTest, RelativePathsStartAtTheOpenKey) {
  TRegistry registry;
  // With no key open yet, a path without a leading backslash starts at the root.
  ASSERT_TRUE(registry.OpenKey(QStringLiteral("Software\\Firma"), true));
  EXPECT_EQ(registry.CurrentPath(), QStringLiteral("Software\\Firma"));
  // Continues below Software\Firma; the backslash at the end does not become part of the path.
  ASSERT_TRUE(registry.OpenKey(QStringLiteral("Produkt\\"), true));
  EXPECT_EQ(registry.CurrentPath(), QStringLiteral("Software\\Firma\\Produkt"));
  EXPECT_TRUE(registry.KeyExists(QStringLiteral("\\Software\\Firma\\Produkt")));
  // The leading backslash leaves the open key and starts at the root again.
  ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Software"), false));
  EXPECT_EQ(registry.CurrentPath(), QStringLiteral("Software"));
  // An empty path opens the current key again instead of going to the root.
  ASSERT_TRUE(registry.OpenKey(QString(), false));
  EXPECT_EQ(registry.CurrentPath(), QStringLiteral("Software"));
  registry.CloseKey();
  // After CloseKey a relative path counts from the root once more.
  EXPECT_TRUE(registry.KeyExists(QStringLiteral("Software\\Firma")));
}

TEST_F(RegistryTest, KeyNamesWithSpecialCharactersSurviveTheFile) {
  // Each name holds something that has a meaning in the file: brackets, quotes, a semicolon,
  // blanks at the ends, a whole key line, or the sign for the default value. Ending a key line at
  // its first closing bracket would cut the first name short.
  const QStringList names = {QStringLiteral("Mit ]Klammer["), QStringLiteral(" \"Zitat\" ; Kommentar? "),
                             QStringLiteral("[HKEY_USERS]"), QStringLiteral("Grüße 😀"), QStringLiteral("@")};
  TRegistry writer;
  for (const QString &name : names) {
    ASSERT_TRUE(writer.OpenKey(QStringLiteral("\\Sonder\\") + name, true)) << name.toStdString();
    // The default value of each key holds the key's own name, so the reader notices when two keys
    // were mixed up.
    writer.WriteString(QString(), name);
  }
  TRegistry reader;
  ASSERT_TRUE(reader.OpenKeyReadOnly(QStringLiteral("\\Sonder")));
  EXPECT_EQ(reader.GetKeyNames().size(), names.size());
  for (const QString &name : names) {
    ASSERT_TRUE(reader.OpenKeyReadOnly(QStringLiteral("\\Sonder\\") + name)) << name.toStdString();
    EXPECT_EQ(reader.ReadString(QString()), name);
  }
  // Names that were written properly must not be taken for damage on reading.
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(RegistryTest, InvalidKeyNamesAreRefused) {
  TRegistry registry;
  // A line break, a tab, a name of 256 characters, and half of a surrogate pair, which is not
  // valid UTF-16.
  for (const QString &key : {QStringLiteral("a\nb"), QStringLiteral("a\tb"), QString(256, QLatin1Char('k')),
                             QString::fromUtf16(u"x\xDC00", 2)}) {
    EXPECT_FALSE(registry.OpenKey(key, true)) << key.toStdString();
    EXPECT_THROW(registry.CreateKey(key), ERegistryError);
  }
  EXPECT_FALSE(QFile::exists(RootFile(kUser)));
}

TEST_F(RegistryTest, EnumeratesSubKeysSortedAndValuesInOrderOfCreation) {
  TRegistry registry;
  for (const char *key : {"Zeta", "alpha", "Mitte"})
    registry.CreateKey(QStringLiteral("\\Liste\\") + QLatin1String(key));
  ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Liste"), false));
  for (const char *name : {"Zweiter", "Erster", "Dritter"})
    registry.WriteInteger(QLatin1String(name), 1);

  // Sorted without regard to case: by character code the lower-case alpha would come after Mitte
  // and Zeta. Values keep the order in which they were written.
  EXPECT_EQ(registry.GetKeyNames(), QStringList({"alpha", "Mitte", "Zeta"}));
  EXPECT_EQ(registry.GetValueNames(), QStringList({"Zweiter", "Erster", "Dritter"}));
  ASSERT_TRUE(registry.OpenKey(QStringLiteral("alpha"), false));
  EXPECT_TRUE(registry.GetKeyNames().isEmpty());
  EXPECT_TRUE(registry.GetValueNames().isEmpty());
}

TEST_F(RegistryTest, DeleteKeyRemovesTheWholeSubtreeAndNothingElse) {
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Software\\A\\B\\C"), true));
  registry.WriteString(QStringLiteral("Tief"), QStringLiteral("x"));
  ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Software\\A"), false));
  registry.WriteString(QStringLiteral("Oben"), QStringLiteral("x"));
  // AB begins with the same letters as A. Deleting by a plain comparison of path beginnings would
  // take it along.
  ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Software\\AB"), true));
  registry.WriteString(QStringLiteral("Nachbar"), QStringLiteral("x"));

  EXPECT_TRUE(registry.DeleteKey(QStringLiteral("\\software\\a")));
  TRegistry other;
  EXPECT_FALSE(other.KeyExists(QStringLiteral("\\Software\\A")));
  EXPECT_FALSE(other.KeyExists(QStringLiteral("\\Software\\A\\B\\C")));
  ASSERT_TRUE(other.OpenKeyReadOnly(QStringLiteral("\\Software\\AB")));
  EXPECT_EQ(other.ReadString(QStringLiteral("Nachbar")), QStringLiteral("x"));
  // The key is already gone, so a second deletion answers false. The root itself cannot be deleted
  // either.
  EXPECT_FALSE(registry.DeleteKey(QStringLiteral("\\Software\\A")));
  EXPECT_FALSE(registry.DeleteKey(QStringLiteral("\\")));
}

TEST_F(RegistryTest, WritingIntoAKeyDeletedMeanwhileRaises) {
  TRegistry first;
  ASSERT_TRUE(first.OpenKey(QStringLiteral("\\Software\\Weg"), true));
  TRegistry second;
  ASSERT_TRUE(second.DeleteKey(QStringLiteral("\\Software\\Weg")));
  // The first object still has the key open, but writing must not bring back what the other one
  // deleted.
  EXPECT_THROW(first.WriteString(QStringLiteral("Wert"), QStringLiteral("x")), ERegistryError);
  EXPECT_FALSE(second.KeyExists(QStringLiteral("\\Software\\Weg")));
}

TEST_F(RegistryTest, RootsAreSeparateFilesAndUsersHasDefault) {
  TRegistry registry;
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_USERS, HKEY_LOCAL_MACHINE}) {
    registry.SetRootKey(root);
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\.DEFAULT\\Software\\Firma"), true));
    // The low digit of the root's handle gives each root its own number, 1 for the user and 2 for
    // the machine, so a value that landed in the wrong file would be noticed.
    registry.WriteInteger(QStringLiteral("Updates"), int(root & 0xF));
  }
  registry.SetRootKey(HKEY_USERS);
  // Changing the root drops the open key, since its path belonged to the root before.
  EXPECT_FALSE(registry.HasCurrentKey());
  EXPECT_TRUE(FileText(QStringLiteral("HKEY_USERS")).contains("[HKEY_USERS\\.DEFAULT\\Software\\Firma]"));
  EXPECT_TRUE(FileText(QStringLiteral("HKEY_LOCAL_MACHINE")).contains("\"Updates\"=dword:00000002"));
  EXPECT_TRUE(FileText(kUser).contains("\"Updates\"=dword:00000001"));

  TRegistry fresh;
  fresh.SetRootKey(HKEY_USERS);
  // .DEFAULT itself stays, in whatever case it is named, but the keys below it can be deleted.
  EXPECT_FALSE(fresh.DeleteKey(QStringLiteral("\\.default")));
  EXPECT_TRUE(fresh.DeleteKey(QStringLiteral("\\.DEFAULT\\Software")));
  fresh.SetRootKey(HKEY_LOCAL_MACHINE);
  // The same path under another root is untouched by the deletion.
  EXPECT_TRUE(fresh.KeyExists(QStringLiteral("\\.DEFAULT\\Software\\Firma")));
}

TEST_F(RegistryTest, DefaultKeyOfUsersExistsWithoutAFile) {
  TRegistry registry;
  registry.SetRootKey(HKEY_USERS);
  EXPECT_TRUE(registry.OpenKeyReadOnly(QStringLiteral("\\.DEFAULT")));
  EXPECT_EQ(registry.GetKeyNames(), QStringList());
  // .DEFAULT is there without being stored, and opening it for reading must not write it.
  EXPECT_FALSE(QFile::exists(RootFile(QStringLiteral("HKEY_USERS"))));
}

TEST_F(RegistryTest, RootsThatAreNotKeptCannotBeOpened) {
  TRegistry registry;
  registry.SetRootKey(HKEY_CLASSES_ROOT);
  // Asking to create the key does not help: a root without a file refuses even that.
  EXPECT_FALSE(registry.OpenKey(QStringLiteral("\\x"), true));
  EXPECT_FALSE(registry.KeyExists(QString()));
  EXPECT_THROW(registry.CreateKey(QStringLiteral("\\x")), ERegistryError);
}

TEST_F(RegistryTest, ReadOnlyRootRefusesEveryChangeButReads) {
  TRegistry registry;
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  // Opened and filled before the root is locked, so that the refusals below meet an open key that
  // was writable until then.
  ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Software\\Firma"), true));
  registry.WriteInteger(QStringLiteral("Updates"), 3);
  const QByteArray before = FileText(QStringLiteral("HKEY_LOCAL_MACHINE"));

  // Takes effect at once, also for the object that already has a key open.
  SetRegistryRootReadOnly(HKEY_LOCAL_MACHINE, true);
  EXPECT_THROW(registry.WriteInteger(QStringLiteral("Updates"), 1), ERegistryError);
  EXPECT_THROW(registry.WriteString(QStringLiteral("Neu"), QStringLiteral("x")), ERegistryError);
  EXPECT_FALSE(registry.DeleteValue(QStringLiteral("Updates")));
  EXPECT_FALSE(registry.DeleteKey(QStringLiteral("\\Software\\Firma")));
  EXPECT_THROW(registry.CreateKey(QStringLiteral("\\Software\\Neu")), ERegistryError);

  TRegistry other;
  other.SetRootKey(HKEY_LOCAL_MACHINE);
  EXPECT_FALSE(other.OpenKey(QStringLiteral("\\Software\\Neu"), true));
  // Opening an existing key for writing still works on a read-only root; only the change itself
  // raises.
  ASSERT_TRUE(other.OpenKey(QStringLiteral("\\Software\\Firma"), false));
  EXPECT_EQ(other.ReadInteger(QStringLiteral("Updates")), 3);
  EXPECT_THROW(other.WriteInteger(QStringLiteral("Updates"), 1), ERegistryError);
  EXPECT_EQ(FileText(QStringLiteral("HKEY_LOCAL_MACHINE")), before);

  TRegistry user;
  // The setting belongs to one root, so the user's root can still be written.
  ASSERT_TRUE(user.OpenKey(QStringLiteral("\\Software\\Firma"), true));
  user.WriteInteger(QStringLiteral("Updates"), 1);
  EXPECT_EQ(user.ReadInteger(QStringLiteral("Updates")), 1);
}

} // namespace
