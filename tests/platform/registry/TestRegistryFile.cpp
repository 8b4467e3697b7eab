// The root files: damaged content, unreadable files, and several registry objects
// (as several processes) sharing one file.
#include "tests/platform/registry/RegistryFixture.h"
#include "tests/support/FileSizeLimit.h"

namespace {

const QString kUser = QStringLiteral("HKEY_CURRENT_USER");

TEST_F(RegistryTest, DamagedLinesAreSkippedAndReportedTheRestIsKept) {
  WriteFileText(kUser, "\"VorDemSchluessel\"=\"x\"\n"            // 1: header missing, value without key
                       "[HKEY_CURRENT_USER\\Software\\Gut]\n"    // 2
                       "\"Text\"=\"a\\\"b\"\n"                   // 3
                       "\"Offen\"=\"nicht beendet\n"             // 4
                       "\"Escape\"=\"\\q\"\n"                    // 5
                       "\"Zahl\"=dword:0000002a\n"               // 6
                       "\"ZuLang\"=dword:123456789\n"            // 7
                       "\"Hex\"=hex:01,zz\n"                     // 8
                       "\"Rest\"=\"x\" Müll\n"                   // 9
                       "\xff\xfe kaputt\n"                       // 10
                       "; Kommentar\n"                           // 11
                       "[HKEY_LOCAL_MACHINE\\Software\\Fremd]\n" // 12
                       "\"Fremd\"=\"x\"\n"                       // 13
                       "[HKEY_CURRENT_USER\\Software\\Gut\\Unter]\n"
                       "@=hex:ff\n"
                       "\"Kurz\"=hex(3\n"
                       "\"Typ\"=hex(4):01,00,00,00\n"
                       "\"Bytes\"=hex: 0a , b ,FF\n"
                       "\"\\u00e4\\u00\"=\"x\"\n");

  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Software\\Gut"), false));
  EXPECT_EQ(registry.GetValueNames(), QStringList({"Text", "Zahl"}));
  EXPECT_EQ(registry.ReadString(QStringLiteral("Text")), QStringLiteral("a\"b"));
  EXPECT_EQ(registry.ReadInteger(QStringLiteral("Zahl")), 42);
  ASSERT_TRUE(registry.OpenKey(QStringLiteral("Unter"), false));
  EXPECT_EQ(registry.ReadBinaryData(QString()), QByteArray("\xff", 1));
  EXPECT_EQ(registry.ReadBinaryData(QStringLiteral("Bytes")), QByteArray("\x0a\x0b\xff", 3));
  EXPECT_FALSE(registry.KeyExists(QStringLiteral("\\Software\\Fremd")));

  const QStringList expectedLines = {"1", "1", "4", "5", "7", "8", "9", "10", "12", "13", "16", "17", "19"};
  ASSERT_EQ(warnings.size(), expectedLines.size()) << warnings.join('\n').toStdString();
  for (qsizetype i = 0; i < warnings.size(); ++i)
    EXPECT_TRUE(warnings[i].contains(QStringLiteral("Zeile %1 ").arg(expectedLines[i])))
        << warnings[i].toStdString();

  ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Software\\Gut"), false));
  registry.WriteString(QStringLiteral("Neu"), QStringLiteral("y"));
  TRegistry reread;
  ASSERT_TRUE(reread.OpenKeyReadOnly(QStringLiteral("\\Software\\Gut")));
  EXPECT_EQ(reread.GetValueNames(), QStringList({"Text", "Zahl", "Neu"}));
  EXPECT_EQ(reread.ReadString(QStringLiteral("Text")), QStringLiteral("a\"b"));
}

TEST_F(RegistryTest, AFileThatCannotBeReadIsNeverOverwritten) {
  ASSERT_TRUE(QDir().mkpath(RootFile(kUser))); // a folder where the file belongs
  TRegistry registry;
  EXPECT_FALSE(registry.KeyExists(QStringLiteral("\\Software")));
  EXPECT_FALSE(registry.OpenKey(QStringLiteral("\\Software"), true));
  ASSERT_TRUE(registry.OpenKey(QString(), false));
  EXPECT_THROW(registry.WriteString(QStringLiteral("Wert"), QStringLiteral("x")), ERegistryError);
  EXPECT_TRUE(QFileInfo(RootFile(kUser)).isDir());
  EXPECT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString(); // reported once, not per read
}

TEST_F(RegistryTest, AWriteThatEndsShortRaisesAndKeepsTheOldFile) {
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Software"), true));
  registry.WriteString(QStringLiteral("Alt"), QStringLiteral("a"));
  const QByteArray before = FileText(kUser);
  {
    qxtest::TFileSizeLimit limit(before.size() + 8); // too small for the next version of the file
    EXPECT_THROW(registry.WriteString(QStringLiteral("Neu"), QString(200, QChar('x'))), ERegistryError);
  }
  EXPECT_EQ(FileText(kUser), before);
  EXPECT_EQ(QDir(qEnvironmentVariable("QX_REGISTRY_DIR")).entryList(QDir::Files),
            QStringList{kUser + QStringLiteral(".reg")});
}

TEST_F(RegistryTest, TwoRegistryObjectsSeeEachOthersWrites) {
  TRegistry first;
  TRegistry second;
  ASSERT_TRUE(first.OpenKey(QStringLiteral("\\Software\\Firma\\Vorlan"), true));
  ASSERT_TRUE(second.OpenKey(QStringLiteral("\\Software\\Firma\\Vorlan"), false));

  first.WriteString(QStringLiteral("A"), QStringLiteral("1"));
  EXPECT_EQ(second.ReadString(QStringLiteral("A")), QStringLiteral("1"));
  second.WriteString(QStringLiteral("A"), QStringLiteral("2"));
  EXPECT_EQ(first.ReadString(QStringLiteral("A")), QStringLiteral("2"));

  // Neither reads before writing: each write starts from what the other saved.
  for (int round = 0; round < 20; ++round) {
    first.WriteInteger(QStringLiteral("Erster%1").arg(round), round);
    second.WriteInteger(QStringLiteral("Zweiter%1").arg(round), round);
  }
  first.WriteString(QStringLiteral("A"), QStringLiteral("3"));
  EXPECT_TRUE(second.DeleteValue(QStringLiteral("Erster0")));

  TRegistry third;
  ASSERT_TRUE(third.OpenKeyReadOnly(QStringLiteral("\\Software\\Firma\\Vorlan")));
  EXPECT_EQ(third.GetValueNames().size(), 1 + 19 + 20);
  EXPECT_EQ(third.ReadString(QStringLiteral("A")), QStringLiteral("3"));
  EXPECT_EQ(third.ReadInteger(QStringLiteral("Zweiter19")), 19);
  EXPECT_FALSE(first.ValueExists(QStringLiteral("Erster0")));
}

TEST_F(RegistryTest, AChangedFileIsReadAgainEvenWithTheSameSize) {
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Software"), true));
  registry.WriteString(QStringLiteral("Wert"), QStringLiteral("aaaa"));
  QByteArray text = FileText(kUser);
  text.replace("aaaa", "bbbb");
  WriteFileText(kUser, text);
  EXPECT_EQ(registry.ReadString(QStringLiteral("Wert")), QStringLiteral("bbbb"));
}

TEST_F(RegistryTest, LockOfAnotherWriterLeavesNoTraceAfterTheWrite) {
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Software"), true));
  registry.WriteInteger(QStringLiteral("Wert"), 1);
  const QStringList entries = QDir(qEnvironmentVariable("QX_REGISTRY_DIR")).entryList(QDir::Files);
  EXPECT_EQ(entries, QStringList{kUser + QStringLiteral(".reg")});
}

TEST_F(RegistryTest, WithoutTheVariableTheUserRootLivesInTheConfigurationFolder) {
  const QByteArray configured = qgetenv("QX_REGISTRY_DIR");
  qunsetenv("QX_REGISTRY_DIR");
  const QString userFolder = qxreg::RegistryFolder(HKEY_CURRENT_USER);
  const QString machineFolder = qxreg::RegistryFolder(HKEY_LOCAL_MACHINE);
  const QString usersFolder = qxreg::RegistryFolder(HKEY_USERS);
  qputenv("QX_REGISTRY_DIR", configured);

  EXPECT_EQ(userFolder, qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/qx-registry"));
  EXPECT_EQ(machineFolder, QStringLiteral("/var/lib/qx-registry"));
  EXPECT_EQ(usersFolder, machineFolder);
  EXPECT_EQ(qxreg::RegistryFolder(HKEY_CURRENT_USER), QString::fromLocal8Bit(configured));
}

} // namespace
