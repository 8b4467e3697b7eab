// The root files: damaged content, unreadable files, and several registry objects
// (as several processes) sharing one file.
#include "tests/platform/registry/RegistryFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FullFilesystem.h"
#include "tests/support/TestCommand.h"
#include "tests/support/WithoutFileOverrides.h"

#include <QLockFile>
#include <QScopeGuard>
#include <gmock/gmock.h>

namespace {

// Tests how the registry behaves on top of its text files, one .reg file per root. Tests plant
// damaged, unreadable or oversized content, or make a write fail, then check what a registry
// object still reads, what it reports and what is left in the folder. Several TRegistry objects
// stand in for several programs: they share nothing but the file, and a .lock file beside it
// orders their writes. The folder comes from QX_REGISTRY_DIR, and lock timeout and damage handler
// are global settings that a test puts back after changing them.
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
                       "\"Bytes\"=hex: 0a , 0b ,FF\n"
                       "\"\\u00e4\\u00\"=\"x\"\n");

  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Software\\Gut"), false));
  // Text and Zahl are the only lines under Gut in a valid form; 0x2a is 42.
  EXPECT_EQ(registry.GetValueNames(), QStringList({"Text", "Zahl"}));
  EXPECT_EQ(registry.ReadString(QStringLiteral("Text")), QStringLiteral("a\"b"));
  EXPECT_EQ(registry.ReadInteger(QStringLiteral("Zahl")), 42);
  ASSERT_TRUE(registry.OpenKey(QStringLiteral("Unter"), false));
  EXPECT_EQ(registry.ReadBinaryData(QString()), QByteArray("\xff", 1));
  EXPECT_EQ(registry.ReadBinaryData(QStringLiteral("Bytes")), QByteArray("\x0a\x0b\xff", 3));
  EXPECT_FALSE(registry.KeyExists(QStringLiteral("\\Software\\Fremd")));

  const QStringList expectedLines = {"1", "1", "4", "5", "7", "8", "9", "10", "12", "13", "16", "17", "19"};
  // Keeps the warnings that name a line; others would upset the count.
  const QStringList lineWarnings = warnings.filter(QStringLiteral(", Zeile "));
  ASSERT_EQ(lineWarnings.size(), expectedLines.size()) << warnings.join('\n').toStdString();
  for (qsizetype i = 0; i < lineWarnings.size(); ++i)
    EXPECT_TRUE(lineWarnings[i].contains(QStringLiteral("Zeile %1 ").arg(expectedLines[i])))
        << lineWarnings[i].toStdString();

  // The open key is Unter by now. Writing after damage must save the entries that were understood,
  // and the new value goes behind them.
  ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Software\\Gut"), false));
  registry.WriteString(QStringLiteral("Neu"), QStringLiteral("y"));
  TRegistry reread;
  ASSERT_TRUE(reread.OpenKeyReadOnly(QStringLiteral("\\Software\\Gut")));
  EXPECT_EQ(reread.GetValueNames(), QStringList({"Text", "Zahl", "Neu"}));
  EXPECT_EQ(reread.ReadString(QStringLiteral("Text")), QStringLiteral("a\"b"));
}

// Files beside the root file (copies, locks).
QStringList FilesBeside(const QString &rootName) {
  // Leaves out the root file itself, so an empty list means that neither a copy nor a lock file is
  // there.
  QStringList files = QDir(qEnvironmentVariable("QX_REGISTRY_DIR")).entryList(QDir::Files);
  files.removeAll(rootName + QStringLiteral(".reg"));
  return files;
}

// An empty result can mean an empty file or one that could not be opened.
QByteArray ReadFile(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A key line that lost a bracket or was cut short never gives its values to the
// key above it: everything up to the next well-formed key line is skipped, the
// damaged content is kept in a copy beside the file, and the damage is reported
// once, also when the next write drops the skipped part from the file.
TEST_F(RegistryTest, ADamagedKeyLineNeverMovesItsValuesIntoAnotherKey) {
  // In turn: closing bracket lost, opening bracket lost, line cut in the middle of the path, both
  // brackets lost.
  const char *damagedLines[] = {"[HKEY_CURRENT_USER\\Software\\B", "HKEY_CURRENT_USER\\Software\\B]",
                                "[HKEY_CURRENT_USER\\Softw", "HKEY_CURRENT_USER\\Software\\B"};
  for (const char *damaged : damagedLines) {
    SCOPED_TRACE(damaged);
    // Each round needs an empty folder, because exactly one copy is expected further down.
    ASSERT_TRUE(EmptyRegistryFolder());
    QStringList reported;
    // The handler refers to this round's list of reports, so the previous handler is put back
    // before the round ends.
    const RegistryDamageHandler previous =
        SetRegistryDamageHandler([&](const QString &file, const QString &copy) { reported << file << copy; });
    // Were the damaged line simply dropped, its values would fall to A: x would turn from 1 into 2
    // and y would appear there. C shows that reading resumes at the next good key line.
    const QByteArray text =
        QByteArray("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\A]\n\"x\"=dword:00000001\n\n") + damaged +
        "\n\"x\"=dword:00000002\n\"y\"=\"b\"\n\n" + "[HKEY_CURRENT_USER\\Software\\C]\n\"z\"=\"c\"\n";
    WriteFileText(kUser, text);

    for (int reader = 0; reader < 2; ++reader) { // each registry object reads the file itself
      TRegistry registry;
      ASSERT_TRUE(registry.OpenKeyReadOnly(QStringLiteral("\\Software\\A")));
      EXPECT_EQ(registry.GetValueNames(), QStringList{"x"});
      EXPECT_EQ(registry.ReadInteger(QStringLiteral("x")), 1);
      EXPECT_FALSE(registry.KeyExists(QStringLiteral("\\Software\\B")));
      // A has no sub keys, so the damaged line was not turned into a key below it either.
      EXPECT_EQ(registry.GetKeyNames(), QStringList{});
      ASSERT_TRUE(registry.OpenKeyReadOnly(QStringLiteral("\\Software\\C")));
      EXPECT_EQ(registry.ReadString(QStringLiteral("z")), QStringLiteral("c"));
    }
    const QStringList copies = FilesBeside(kUser);
    // Two objects read the damaged file, yet there is one copy and, below, one call of the handler
    // with the file and its copy.
    ASSERT_EQ(copies.size(), 1);
    EXPECT_THAT(copies[0].toStdString(), testing::StartsWith("HKEY_CURRENT_USER.reg.damaged-"));
    const QString copy = QDir(qEnvironmentVariable("QX_REGISTRY_DIR")).filePath(copies[0]);
    // The copy holds the bytes as they were, including the part that was skipped.
    EXPECT_EQ(ReadFile(copy), text);
    EXPECT_EQ(reported, QStringList({RootFile(kUser), copy}));
    EXPECT_EQ(warnings.filter(copy).size(), 1) << warnings.join('\n').toStdString();

    TRegistry writer;
    ASSERT_TRUE(writer.OpenKey(QStringLiteral("\\Software\\A"), false));
    // This write saves only what was understood, so y disappears from the root file. From here on
    // the copy alone still has it and must stay unchanged.
    writer.WriteInteger(QStringLiteral("w"), 3);
    EXPECT_FALSE(FileText(kUser).contains("\"y\""));
    EXPECT_EQ(ReadFile(copy), text);
    SetRegistryDamageHandler(previous);
  }
}

// A damage that a write finds (under the file lock) reaches the handler only
// once the lock is released: the operator's answer never holds other writers up.
TEST_F(RegistryTest, ADamageFoundByAWriteIsToldAfterTheLock) {
  // QLockFile removes its file on unlocking, so a missing .lock file tells the handler that the
  // lock is free.
  const QString lockFile = RootFile(kUser) + QStringLiteral(".lock");
  int told = 0;
  const RegistryDamageHandler previous = SetRegistryDamageHandler([&](const QString &, const QString &) {
    ++told;
    EXPECT_FALSE(QFileInfo::exists(lockFile));
  });
  TRegistry registry;
  // Creating the key first means that the object has already seen an undamaged file.
  ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Software\\B"), true));
  // Damaged by another program after this one read it: the write finds it.
  WriteFileText(kUser, "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\A\n\"x\"=dword:00000001\n"
                       "[HKEY_CURRENT_USER\\Software\\B]\n");
  // The key line of B is intact in the new text, so the write itself succeeds. Only the part under
  // the broken line of A is reported, and just once.
  registry.WriteInteger(QStringLiteral("y"), 2);
  EXPECT_EQ(told, 1);
  SetRegistryDamageHandler(previous);
}

// A value line counts only in its full form: cut inside its digits it is
// skipped and reported like any damage, and the key keeps its other values.
TEST_F(RegistryTest, AValueCutShortDoesNotCount) {
  // A dword with three digits or none, hex lists whose last byte has one digit instead of two, and
  // a string without its closing quote.
  const char *cutLines[] = {"\"v\"=dword:000", "\"v\"=dword:",      "\"v\"=hex:01,0",
                            "\"v\"=hex:0",     "\"v\"=hex(7):41,0", "\"v\"=\"abc"};
  for (const char *cut : cutLines) {
    SCOPED_TRACE(cut);
    // Clears away the round before: the counts of one warning and one copy hold only from a fresh
    // start.
    ASSERT_TRUE(EmptyRegistryFolder());
    WriteFileText(kUser, QByteArray("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\A]\n") + cut +
                             "\n\"after\"=dword:0000000a\n");
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(QStringLiteral("\\Software\\A")));
    // Unlike a damaged key line, a damaged value line does not end its key: the line after it
    // still belongs to A.
    EXPECT_EQ(registry.GetValueNames(), QStringList{"after"});
    EXPECT_EQ(warnings.filter(QStringLiteral("Zeile 4 ")).size(), 1) << warnings.join('\n').toStdString();
    EXPECT_EQ(FilesBeside(kUser).size(), 1); // the copy of the damaged file
  }
}

// Each failure names its real cause in German.
TEST_F(RegistryTest, AWriteThatFailsNamesTheCause) {
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Software"), true));
  // Turns the outcome of a write into text, so the same call can check a failure by its message
  // and a success by "no error".
  const auto messageOf = [&registry] {
    try {
      registry.WriteString(QStringLiteral("Wert"), QStringLiteral("x"));
    } catch (const ERegistryError &error) {
      return error.Message().toStdString();
    }
    return std::string("no error");
  };
  {
    // Plays the other program. The lock ends with this block, so the next case does not fail for
    // the same reason.
    QLockFile other(RootFile(kUser) + QStringLiteral(".lock"));
    ASSERT_TRUE(other.tryLock(0));
    // Shortened because the write waits for the lock until the timeout runs out; the longer value
    // is set again right after.
    SetRegistryLockTimeout(50);
    EXPECT_THAT(messageOf(), testing::HasSubstr("ist von einem anderen Programm gesperrt"));
    SetRegistryLockTimeout(10000);
  }
  const QString folder = qEnvironmentVariable("QX_REGISTRY_DIR");
  // Without write permission on the folder no new file can be created in it, whatever the
  // permissions of the root file.
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  {
    // A privileged process may write despite the missing permission, so the check runs while this
    // object is in scope.
    qxtest::TWithoutFileOverrides bound;
    EXPECT_THAT(messageOf(), testing::HasSubstr("keine Berechtigung"));
  }
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // The earlier attempts stored nothing, so this is a real write. It shows that none of the
  // failures left a lock or a state that blocks later ones.
  EXPECT_EQ(messageOf(), "no error");
}

TEST_F(RegistryTest, AValueTheFileHoldsIsNotWrittenAgain) {
  TRegistry registry, other;
  ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Software"), true));
  ASSERT_TRUE(other.OpenKey(QStringLiteral("\\Software"), true));
  registry.WriteString(QStringLiteral("Wert"), QStringLiteral("a"));
  registry.WriteInteger(QStringLiteral("Zahl"), 7);
  const QByteArray before = FileText(kUser);
  // The held lock makes the difference visible: a write that changes nothing passes, and a real
  // change runs into the short timeout and raises.
  QLockFile writer(RootFile(kUser) + QStringLiteral(".lock")); // another program writing
  ASSERT_TRUE(writer.tryLock(0));
  SetRegistryLockTimeout(50);
  // Puts the timeout back even when an ASSERT below leaves the test early.
  const auto cleanup = qScopeGuard([] { SetRegistryLockTimeout(10000); });
  // The same values need neither the lock nor the file.
  EXPECT_NO_THROW(registry.WriteString(QStringLiteral("wert"), QStringLiteral("a")));
  // This object never wrote or read the value itself, so the comparison must be with what the file
  // holds.
  EXPECT_NO_THROW(other.WriteInteger(QStringLiteral("Zahl"), 7));
  EXPECT_EQ(FileText(kUser), before);
  // Another value, or another type, is a change and waits for the lock.
  EXPECT_THROW(registry.WriteString(QStringLiteral("Wert"), QStringLiteral("b")), ERegistryError);
  // The text "7" reads like the stored number 7, but the type differs, so it counts as a change.
  EXPECT_THROW(registry.WriteString(QStringLiteral("Zahl"), QStringLiteral("7")), ERegistryError);
  writer.unlock();
  // What another writer stored since counts, not what this object read before.
  other.WriteString(QStringLiteral("Wert"), QStringLiteral("b"));
  ASSERT_TRUE(writer.tryLock(0));
  // This object last wrote "a" itself. Comparing with that memory would skip the write and leave
  // the other's "b" in place, so the exception proves that the file was looked at.
  EXPECT_THROW(registry.WriteString(QStringLiteral("Wert"), QStringLiteral("a")), ERegistryError);
  writer.unlock();
  // With the lock free the same write goes through, and the other object sees it.
  registry.WriteString(QStringLiteral("Wert"), QStringLiteral("a"));
  EXPECT_EQ(other.ReadString(QStringLiteral("Wert")), QStringLiteral("a"));
}

// Runs only as the child of the test below, on a small file system.
TEST(RegistryOnASmallFilesystem, DISABLED_AFullDiskIsNamed) {
  // An empty folder name means that no small file system is at hand, as when the test is started
  // directly.
  const QString folder = qxtest::SmallFilesystemFolder();
  if (folder.isEmpty())
    GTEST_SKIP();
  // This is a plain TEST without the fixture, so it has to point the registry at its folder
  // itself, before the first registry object.
  qputenv("QX_REGISTRY_DIR", QFile::encodeName(folder));
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(QString(), false));
  // Stored while there is still room, to have something that the failed writes must not destroy.
  registry.WriteString(QStringLiteral("Klein"), QStringLiteral("x"));
  // Room for the lock file, not for the file; then not even for the lock file.
  for (qint64 room : {4096, 0}) {
    SCOPED_TRACE(room);
    ASSERT_TRUE(qxtest::FillSmallFilesystem(room));
    try {
      // 20000 characters cannot fit into the 4096 left in the first round, let alone into none in
      // the second.
      registry.WriteString(QStringLiteral("Gross"), QString(20000, QLatin1Char('x')));
      ADD_FAILURE() << "the write did not fail";
    } catch (const ERegistryError &error) {
      EXPECT_THAT(error.Message().toStdString(), testing::HasSubstr("der Datenträger ist voll"));
    }
    // A failed write must leave the earlier file in place and readable.
    EXPECT_EQ(registry.ReadString(QStringLiteral("Klein")), QStringLiteral("x"));
  }
}

TEST_F(RegistryTest, AFullDiskIsNamedAsTheCause) {
  const qxtest::TChildRun run =
      qxtest::RunOnSmallFilesystem(QStringLiteral("RegistryOnASmallFilesystem.DISABLED_AFullDiskIsNamed"));
  // Where the child cannot be started there is nothing to judge, so its output becomes the reason
  // for skipping.
  if (!run.Started)
    QX_SKIP_OUTSIDE_TEST_COMMAND(run.Output);
  EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
  // The exit code alone is not enough: a run that skips its test or finds none to run also ends
  // with 0. This line shows that one test really passed.
  EXPECT_TRUE(run.Output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << run.Output.toStdString();
}

TEST_F(RegistryTest, AFileThatCannotBeReadIsNeverOverwritten) {
  // A folder under the file's name exists but cannot be read as a file, whatever rights the
  // process has.
  ASSERT_TRUE(QDir().mkpath(RootFile(kUser))); // a folder where the file belongs
  TRegistry registry;
  EXPECT_FALSE(registry.KeyExists(QStringLiteral("\\Software")));
  // Creating has to fail as well. Taking the unreadable file for an empty one would start a new
  // root and lose the content.
  EXPECT_FALSE(registry.OpenKey(QStringLiteral("\\Software"), true));
  // The root itself can still be opened, which lets the next line reach the write and its
  // exception.
  ASSERT_TRUE(registry.OpenKey(QString(), false));
  EXPECT_THROW(registry.WriteString(QStringLiteral("Wert"), QStringLiteral("x")), ERegistryError);
  EXPECT_TRUE(QFileInfo(RootFile(kUser)).isDir());
  EXPECT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString(); // reported once, not per read
}

TEST_F(RegistryTest, AFileOverTheLimitIsNeitherReadNorOverwritten) {
  // 67108864 bytes; the file is made one byte longer to fall just outside.
  constexpr qint64 limit = 64 * 1024 * 1024;
  TRegistry writer;
  ASSERT_TRUE(writer.OpenKey(QStringLiteral("\\Software"), true));
  writer.WriteString(QStringLiteral("Wert"), QStringLiteral("a"));
  {
    QFile file(RootFile(kUser));
    ASSERT_TRUE(file.resize(limit + 1)); // its keys stay at the front, zeros after them
  }
  TRegistry registry;
  // The key is in the file, so the answer false comes from refusing the file and not from a
  // missing key.
  EXPECT_FALSE(registry.KeyExists(QStringLiteral("\\Software")));
  ASSERT_TRUE(registry.OpenKey(QString(), false));
  EXPECT_THROW(registry.WriteString(QStringLiteral("Wert"), QStringLiteral("x")), ERegistryError);
  // The unchanged size shows that the write did not replace the file with a small new one.
  EXPECT_EQ(QFileInfo(RootFile(kUser)).size(), limit + 1);
  ASSERT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
  EXPECT_TRUE(warnings.first().contains(QStringLiteral("Datei zu groß"))) << warnings.first().toStdString();
}

TEST_F(RegistryTest, AWriteThatEndsShortRaisesAndKeepsTheOldFile) {
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Software"), true));
  registry.WriteString(QStringLiteral("Alt"), QStringLiteral("a"));
  const QByteArray before = FileText(kUser);
  {
    // The next version needs at least 200 more characters but gets 8 more bytes, so writing stops
    // part of the way.
    qxtest::TFileSizeLimit limit(before.size() + 8); // too small for the next version of the file
    EXPECT_THROW(registry.WriteString(QStringLiteral("Neu"), QString(200, QChar('x'))), ERegistryError);
  }
  EXPECT_EQ(FileText(kUser), before);
  // Neither a half-written file nor the lock file may remain after the failure.
  EXPECT_EQ(QDir(qEnvironmentVariable("QX_REGISTRY_DIR")).entryList(QDir::Files),
            QStringList{kUser + QStringLiteral(".reg")});
}

TEST_F(RegistryTest, TwoRegistryObjectsSeeEachOthersWrites) {
  TRegistry first;
  TRegistry second;
  ASSERT_TRUE(first.OpenKey(QStringLiteral("\\Software\\Firma\\Vorlan"), true));
  // Opens without creating, so it succeeds only if the key made by the first object is already in
  // the file.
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
  // A, then Erster1 to Erster19 as Erster0 was deleted, then Zweiter0 to Zweiter19: 40 in all. A
  // write based on an outdated state would have dropped some of them.
  EXPECT_EQ(third.GetValueNames().size(), 1 + 19 + 20);
  EXPECT_EQ(third.ReadString(QStringLiteral("A")), QStringLiteral("3"));
  EXPECT_EQ(third.ReadInteger(QStringLiteral("Zweiter19")), 19);
  // A deletion by the other object must be noticed just like a write.
  EXPECT_FALSE(first.ValueExists(QStringLiteral("Erster0")));
}

TEST_F(RegistryTest, AChangedFileIsReadAgainEvenWithTheSameSize) {
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Software"), true));
  registry.WriteString(QStringLiteral("Wert"), QStringLiteral("aaaa"));
  QByteArray text = FileText(kUser);
  // Four letters replace four, so the size stays the same and cannot be what reveals the change.
  text.replace("aaaa", "bbbb");
  WriteFileText(kUser, text);
  EXPECT_EQ(registry.ReadString(QStringLiteral("Wert")), QStringLiteral("bbbb"));
}

TEST_F(RegistryTest, LockOfAnotherWriterLeavesNoTraceAfterTheWrite) {
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Software"), true));
  registry.WriteInteger(QStringLiteral("Wert"), 1);
  // Lists every ordinary file in the folder, so a leftover lock or temporary file would show up
  // here.
  const QStringList entries = QDir(qEnvironmentVariable("QX_REGISTRY_DIR")).entryList(QDir::Files);
  EXPECT_EQ(entries, QStringList{kUser + QStringLiteral(".reg")});
}

TEST_F(RegistryTest, WithoutTheVariableTheUserRootLivesInTheConfigurationFolder) {
  const QByteArray configured = qgetenv("QX_REGISTRY_DIR");
  // Only folder names are asked for while the variable is unset, and no key is opened. It is set
  // again before the checks, the last of which depends on it.
  qunsetenv("QX_REGISTRY_DIR");
  const QString userFolder = qxreg::RegistryFolder(HKEY_CURRENT_USER);
  const QString machineFolder = qxreg::RegistryFolder(HKEY_LOCAL_MACHINE);
  const QString usersFolder = qxreg::RegistryFolder(HKEY_USERS);
  qputenv("QX_REGISTRY_DIR", configured);

  EXPECT_EQ(userFolder, qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/qx-registry"));
  EXPECT_EQ(machineFolder, QStringLiteral("/var/lib/qx-registry"));
  // The two machine-wide roots share one folder; only the user's root goes to the configuration
  // folder.
  EXPECT_EQ(usersFolder, machineFolder);
  EXPECT_EQ(qxreg::RegistryFolder(HKEY_CURRENT_USER), QString::fromLocal8Bit(configured));
}

} // namespace
