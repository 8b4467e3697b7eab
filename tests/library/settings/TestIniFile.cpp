// The ini file and the text encodings of the stores on it.
#include "library/core/QXRegistry.h"
#include "library/settings/QXIniFile.h"
#include "library/settings/QXSettings.h"
#include "library/settings/QXSettingsServices.h"
#include "library/settings/QXSettingsStorage.h"
#include "tests/support/ChildTest.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeDialogService.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FullFilesystem.h"
#include "tests/support/TestCommand.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WithoutFileOverrides.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLockFile>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Gives a path and creates nothing. The tests share one folder, so a test that must not meet
// another's content needs its own name.
QString TempFile(const QString &name) {
  return qxtest::TempRoot() + QLatin1Char('/') + name;
}

// Replaces the whole content, byte for byte: without QIODevice::Text the line ends stay as given.
// The file is closed on return, so a reader opened afterwards sees the full text.
void WriteText(const QString &fileName, const QByteArray &text) {
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

// A file that is missing or cannot be opened reads as empty, so a comparison with an expected text
// fails instead of stopping the test.
QByteArray ReadText(const QString &fileName) {
  QFile file(fileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(IniFile, NamesIgnoreCaseAndSectionsKeepTheirBackslashes) {
  TQXIniFile ini(TempFile("names.ini"));
  ini.WriteString("Settings\\Reports", "Path", "/srv/berichte");
  // Meets the entry written above in spite of the other spelling and changes just its value; the
  // file keeps the names as they were first written.
  ini.WriteString("SETTINGS\\REPORTS", "path", "/srv/neu");
  EXPECT_EQ(ini.ReadString("settings\\reports", "PATH", "-"), "/srv/neu");
  // A section name is flat text: "Settings" is not a parent of "Settings\Reports" and holds no
  // Path, so the default comes back.
  EXPECT_EQ(ini.ReadString("Settings", "Path", "-"), "-");
  EXPECT_EQ(ReadText(ini.FileName()), "[Settings\\Reports]\nPath=/srv/neu\n");
  EXPECT_EQ(ini.ReadSections(), QStringList{"Settings\\Reports"});
}

TEST(IniFile, ValuesAreReadTrimmedAndUnquoted) {
  const QString fileName = TempFile("values.ini");
  // Space around a value is dropped first, then one matching pair of quotes, so space inside the
  // quotes survives. "Half" has no closing quote and keeps the opening one. "noentry" has no
  // equals sign, so it is not listed as a name and reading it gives the default.
  WriteText(fileName, "; Kommentar\n[ Main ]\n  Name =  \"  mit Abstand  \"  \nSingle=' x '\nPlain =  v  \n"
                      "Half=\"offen\nnoentry\n[Other]\nName=anders\n");
  const TQXIniFile ini(fileName);
  const std::pair<const char *, const char *> cases[] = {
      {"Name", "  mit Abstand  "}, {"single", " x "}, {"Plain", "v"}, {"Half", "\"offen"}, {"noentry", "-"}};
  for (const auto &[ident, expected] : cases)
    EXPECT_EQ(ini.ReadString("Main", ident, "-"), expected) << ident;
  EXPECT_EQ(ini.ReadSection("main"), (QStringList{"Name", "Single", "Plain", "Half"}));
  EXPECT_EQ(ini.ReadSectionValues("Other"), QStringList{"Name=anders"});
  EXPECT_TRUE(ini.ValueExists("MAIN", "plain"));
  EXPECT_FALSE(ini.SectionExists("Missing"));

  // The three bytes are the UTF-8 byte order mark; taken as text, they would keep the first line
  // from starting with a bracket. The same object must see the new content, so it may not hold on
  // to what it read before.
  WriteText(fileName, "\xEF\xBB\xBF[Main]\nName=mit Kennung\n");
  EXPECT_EQ(ini.ReadString("Main", "Name", "-"), "mit Kennung");
}

TEST(IniFile, WritesKeepEverythingElseInPlace) {
  const QString fileName = TempFile("keep.ini");
  // Windows line ends, which the lines added below must take over.
  WriteText(fileName, "; Kopf\r\n[A]\r\nOne=1\r\n\r\n[B]\r\nTwo=2\r\n");
  TQXIniFile ini(fileName);
  ini.WriteString("a", "ONE", "eins");
  // A new value goes behind the last one of its section, before the blank line that sets off [B].
  ini.WriteString("A", "Three", "3");
  // A section that does not exist yet is added at the end, after a blank line of its own.
  ini.WriteString("C", "Four", "4");
  EXPECT_EQ(ReadText(fileName),
            "; Kopf\r\n[A]\r\nOne=eins\r\nThree=3\r\n\r\n[B]\r\nTwo=2\r\n\r\n[C]\r\nFour=4\r\n");

  ini.DeleteKey("A", "one");
  // The blank line behind the section goes with it, so one blank line, not two, is left between
  // [A] and [C].
  ini.EraseSection("b");
  // Deleting from a missing section neither raises an error nor creates the section.
  ini.DeleteKey("Missing", "x");
  EXPECT_EQ(ReadText(fileName), "; Kopf\r\n[A]\r\nThree=3\r\n\r\n[C]\r\nFour=4\r\n");
}

TEST(IniFile, TextsThatWouldBreakTheFileAreRefused) {
  TQXIniFile ini(TempFile("unsafe.ini"));
  ini.WriteString("A", "Name", "gut");
  // Written as it is, this value would end its line and open a section [B] with an entry of its
  // own.
  EXPECT_THROW(ini.WriteString("A", "Name", "zwei\n[B]\nx=y"), EQXIniFileError);
  // Would read back as the name "Na" with the value "me=x".
  EXPECT_THROW(ini.WriteString("A", "Na=me", "x"), EQXIniFileError);
  EXPECT_THROW(ini.WriteString("A\n[B]", "Name", "x"), EQXIniFileError);
  EXPECT_THROW(ini.WriteString("A]B", "Name", "x"), EQXIniFileError);
  // A line that starts with a semicolon is a comment, so the value could not be found again.
  EXPECT_THROW(ini.WriteString("A", "; Name", "x"), EQXIniFileError);
  EXPECT_THROW(ini.WriteString("A", "[B]", "x"), EQXIniFileError);
  // None of the refused calls may have changed the file: the first value and the one section are
  // still all it holds.
  EXPECT_EQ(ini.ReadSectionValues("A"), QStringList{"Name=gut"});
  EXPECT_EQ(ini.ReadSections(), QStringList{"A"});
}

TEST(IniFile, AWriteThatCannotCompleteLeavesTheOldFile) {
  // A folder of its own, so that the listing at the end shows whatever a failed write leaves
  // behind.
  const QString folder = TempFile("limited");
  QDir().mkpath(folder);
  const QString fileName = folder + "/limited.ini";
  WriteText(fileName, "[A]\nName=alt\n");
  TQXIniFile ini(fileName);
  {
    // The old file has 13 bytes. The new one would have 110: 4 for the section line, 5 for
    // "Name=", 100 for the value and 1 for the line end. So the write breaks off on the way. The
    // block ends the limit before the file is checked.
    qxtest::TFileSizeLimit limit(64);
    EXPECT_THROW(ini.WriteString("A", "Name", QString(100, QLatin1Char('x'))), EQXIniFileError);
  }
  EXPECT_EQ(ReadText(fileName), "[A]\nName=alt\n");
  // Neither a partly written file nor a lock file may remain.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"limited.ini"});
}

// The message of the exception `write` raises, or "no error".
template <class Write> std::string MessageOf(Write write) {
  // Other exception types pass through and fail the test. The text for "no exception" contains
  // none of the parts the callers look for, so a write that wrongly succeeds is noticed too.
  try {
    write();
  } catch (const EQXIniFileError &error) {
    return error.Message().toStdString();
  }
  return "no error";
}

TEST(IniFile, AFailedWriteLeavesTheOldFileAndNamesTheCause) {
  const QString folder = TempFile("readonly");
  QDir().mkpath(folder);
  const QString fileName = folder + "/locked.ini";
  WriteText(fileName, "[A]\nName=alt\n");
  // The file itself stays writable; what the folder now refuses is the creation of files beside
  // it, such as the lock file.
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  TQXIniFile ini(fileName);
  {
    qxtest::TWithoutFileOverrides bound; // folder permissions bind root too
    EXPECT_THAT(MessageOf([&] { ini.WriteString("A", "Name", "neu"); }),
                testing::HasSubstr("kann nicht geschrieben werden: keine Berechtigung."));
  }
  // Given back so that the folder and its file can be removed after the test.
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(ReadText(fileName), "[A]\nName=alt\n");
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"locked.ini"});
}

TEST(IniFile, AFileLockedByAnotherWriterIsNamedSo) {
  const QString fileName = TempFile("held.ini");
  WriteText(fileName, "[A]\nName=alt\n");
  // Takes the lock under the name that TQXIniFile uses, the ini file's name with ".lock" added,
  // and so plays the other writer.
  QLockFile other(fileName + ".lock");
  ASSERT_TRUE(other.tryLock(0));
  qxtest::FakeClock clock; // the wait for the other writer passes at once
  TQXIniFile ini(fileName);
  EXPECT_THAT(MessageOf([&] { ini.WriteString("A", "Name", "neu"); }),
              testing::HasSubstr("ist von einem anderen Programm gesperrt"));
  // Deleting and erasing rewrite the file as well, so they have to respect the lock just as a
  // write does.
  EXPECT_THAT(MessageOf([&] { ini.DeleteKey("A", "Name"); }), testing::HasSubstr("gesperrt"));
  EXPECT_THAT(MessageOf([&] { ini.EraseSection("A"); }), testing::HasSubstr("gesperrt"));
  // Now has to reach at least 11000, which shows that the calls waited for the lock before they
  // gave up.
  EXPECT_GE(clock.Now, 1000u + 10000u);
  EXPECT_EQ(ReadText(fileName), "[A]\nName=alt\n");
  other.unlock();
  // The same object works again once the lock is free; the earlier failures leave nothing behind
  // in it.
  ini.WriteString("A", "Name", "neu");
  EXPECT_EQ(ReadText(fileName), "[A]\nName=neu\n");
}

// Runs only as the child of the test below, on a small file system.
TEST(IniFileOnASmallFilesystem, DISABLED_AFullDiskIsNamed) {
  const QString folder = qxtest::SmallFilesystemFolder();
  // Without the folder this was started by hand and not as the child, and there is no small disk
  // to fill.
  if (folder.isEmpty())
    GTEST_SKIP();
  TQXIniFile ini(folder + "/full.ini");
  // Written while there is still room, as the content that must survive both failures.
  ini.WriteString("A", "Klein", "x");
  // Room for the lock file, not for the file; then not even for the lock file.
  for (qint64 room : {4096, 0}) {
    SCOPED_TRACE(room);
    ASSERT_TRUE(qxtest::FillSmallFilesystem(room));
    // 20000 characters exceed even the larger room of 4096 bytes. Both rounds must name the full
    // disk, whichever file the write fails on.
    EXPECT_THAT(MessageOf([&] { ini.WriteString("A", "Gross", QString(20000, QLatin1Char('x'))); }),
                testing::HasSubstr("kann nicht geschrieben werden: der Datenträger ist voll."));
    EXPECT_EQ(ini.ReadSectionValues("A"), QStringList{"Klein=x"});
  }
}

TEST(IniFile, AFullDiskIsNamedAsTheCause) {
  const qxtest::TChildRun run =
      qxtest::RunOnSmallFilesystem(QStringLiteral("IniFileOnASmallFilesystem.DISABLED_AFullDiskIsNamed"));
  // Not started means that the small file system could not be set up here, which says nothing
  // about the ini file.
  if (!run.Started)
    QX_SKIP_OUTSIDE_TEST_COMMAND(run.Output);
  EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
  // The exit code is not enough: a child that skipped its test or found none by that name also
  // ends with 0. This line proves that one test ran and passed.
  EXPECT_TRUE(run.Output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << run.Output.toStdString();
}

// --- several writers

constexpr int WriterValues = 200;

// Runs only as a child of the test below, which names the shared file.
TEST(IniWriterProcess, DISABLED_WritesItsValues) {
  // The parent passes the file and the writer's number in the environment, so both children run
  // the same code on one file.
  const QString fileName = qEnvironmentVariable("QX_TEST_SHARED_INI");
  if (fileName.isEmpty())
    GTEST_SKIP();
  const QString writer = qEnvironmentVariable("QX_TEST_WRITER");
  TQXIniFile ini(fileName);
  // Each value is a write of its own, so the two processes get many chances to meet. The writer's
  // number is part of the name, as in "Schreiber1_199", so neither can replace a value of the
  // other.
  for (int i = 0; i < WriterValues; ++i)
    ini.WriteString("Gemeinsam", QStringLiteral("Schreiber%1_%2").arg(writer).arg(i), QString::number(i));
}

TEST(IniFile, TwoWriterProcessesLoseNoValue) {
  const QString fileName = TempFile("shared.ini");
  WriteText(fileName, "; beide Schreiber\n");
  // Both are started before either is waited for; otherwise they would run one after the other and
  // never compete.
  std::vector<std::unique_ptr<QProcess>> writers;
  for (int i = 0; i < 2; ++i)
    writers.push_back(qxtest::StartChildTest(QStringLiteral("IniWriterProcess.DISABLED_WritesItsValues"),
                                             {{QStringLiteral("QX_TEST_SHARED_INI"), fileName},
                                              {QStringLiteral("QX_TEST_WRITER"), QString::number(i)}}));
  for (const auto &process : writers) {
    // Waits up to two minutes for each child.
    ASSERT_TRUE(process->waitForFinished(120000));
    EXPECT_EQ(process->exitCode(), 0) << process->readAll().toStdString();
  }
  const TQXIniFile ini(fileName);
  // If a writer read the file before the other's change and wrote it back afterwards, that change
  // would be lost and fewer than 400 names would remain.
  EXPECT_EQ(ini.ReadSection("Gemeinsam").size(), 2 * WriterValues);
  EXPECT_EQ(ini.ReadString("Gemeinsam", "Schreiber1_199", "-"), "199");
  // The pattern also matches lock files and other files named after the ini file, so this shows
  // that none is left.
  EXPECT_EQ(QDir(qxtest::TempRoot()).entryList({"shared.ini*"}, QDir::Files), QStringList{"shared.ini"});
}

// --- damaged files

// The copies of damaged files kept beside `fileName`.
QStringList CopiesOf(const QString &fileName) {
  // Finds the copies by the ini file's name followed by ".damaged-", so copies of other files in
  // the folder are not counted.
  const QFileInfo file(fileName);
  return file.dir().entryList({file.fileName() + ".damaged-*"}, QDir::Files);
}

// A section line that lost a bracket never gives its values to the section
// above it; the damaged file is kept in a copy, the operator is told once, and
// writes leave the damaged part in place.
TEST(IniFile, ADamagedSectionLineNeverGivesItsValuesToAnotherSection) {
  auto dialogs = qxtest::InstallFakeDialogService();
  // A lost closing bracket, a lost opening one, and a name cut off behind a backslash.
  const char *damagedLines[] = {"[B", "B]", "[Settings\\Rep"};
  int number = 0;
  for (const char *damaged : damagedLines) {
    SCOPED_TRACE(damaged);
    // One fake service serves all the cases, so the boxes of the case before must go before they
    // are counted.
    dialogs->Boxes.clear();
    const QString fileName = TempFile(QStringLiteral("damaged%1.ini").arg(++number));
    const QByteArray text = QByteArray("[A]\nx=1\n\n") + damaged + "\nx=2\ny=b\n\n[C]\nz=c\n";
    WriteText(fileName, text);

    // The second reader is a new object on the unchanged file. It must read the same values but
    // add no copy and no message, so what has been reported is remembered beyond a single object.
    for (int reader = 0; reader < 2; ++reader) {
      TQXIniFile ini(fileName);
      // The damaged part has an x too. Were it added to [A], x=2 would show up here, or y in the
      // next check.
      EXPECT_EQ(ini.ReadSectionValues("A"), QStringList{"x=1"});
      EXPECT_EQ(ini.ReadString("A", "y", "-"), "-");
      EXPECT_EQ(ini.ReadSections(), QStringList({"A", "C"}));
      EXPECT_EQ(ini.ReadString("C", "z", "-"), "c");
    }
    const QStringList copies = CopiesOf(fileName);
    // Stops here without a copy, as the next line reads the first entry.
    ASSERT_EQ(copies.size(), 1);
    const QString copy = QFileInfo(fileName).dir().filePath(copies[0]);
    // The copy has to hold the damaged file byte for byte, as it was before any write.
    EXPECT_EQ(ReadText(copy), text);
    ASSERT_EQ(dialogs->Boxes.size(), 1u);
    EXPECT_EQ(dialogs->Boxes[0].Type, mtWarning);
    EXPECT_THAT(dialogs->Boxes[0].Text.toStdString(),
                testing::AllOf(testing::StartsWith("Die Einstellungsdatei \""),
                               testing::HasSubstr(fileName.toStdString()),
                               testing::HasSubstr(copy.toStdString())));

    TQXIniFile ini(fileName);
    // The new value must go to the end of [A], before the blank line, and not behind the damaged
    // lines that follow.
    ini.WriteString("A", "w", "3");
    EXPECT_EQ(ini.ReadString("A", "w", "-"), "3");
    EXPECT_EQ(CopiesOf(fileName).size(), 1); // the damage kept in place is not reported again
    EXPECT_EQ(dialogs->Boxes.size(), 1u);
    EXPECT_EQ(ReadText(fileName), QByteArray("[A]\nx=1\nw=3\n\n") + damaged + "\nx=2\ny=b\n\n[C]\nz=c\n");
  }
}

// A dialog service that notes whether the ini file's write lock was free
// while the operator read a message.
class TLockCheckingDialogs : public qxtest::TFakeDialogService {
public:
  explicit TLockCheckingDialogs(QString lockFile) : m_LockFile(std::move(lockFile)) {}
  TModalResult MessageBox(const QString &text, const QString &title, TMsgDlgType type, TMsgDlgButtons buttons,
                          TMsgDlgBtn defaultButton) override {
    // The lock counts as free when its file is gone. This is noted before the call is passed on,
    // at the moment the message would appear.
    LockFree.push_back(!QFileInfo::exists(m_LockFile));
    return TFakeDialogService::MessageBox(text, title, type, buttons, defaultButton);
  }
  // One entry for each message box, so its length also tells how many were shown.
  std::vector<bool> LockFree;

private:
  QString m_LockFile;
};

// A message waits for the operator, and a lock held during that time would keep other writers out.
TEST(IniFile, ADamageFoundByAWriteIsToldAfterTheLock) {
  const QString fileName = TempFile("damaged-write.ini");
  WriteText(fileName, "[A]\nx=1\nB]\ny=2\n");
  auto dialogs = std::make_shared<TLockCheckingDialogs>(fileName + ".lock");
  SetDialogService(dialogs);
  // The write is the first access to the file, so the damage is found while it runs and not by an
  // earlier read.
  TQXIniFile(fileName).WriteString("A", "w", "3");
  // Compares number and value in one: exactly one message, shown with the lock file gone.
  EXPECT_EQ(dialogs->LockFree, std::vector<bool>{true});
  // Takes this service out again, so that later tests do not report to it.
  SetDialogService(nullptr);
}

// The registry store's damage reaches the operator in the same way while the
// settings framework's services live.
TEST(SettingsFiles, ADamagedRegistryFileIsToldToTheOperatorOnce) {
  auto dialogs = qxtest::InstallFakeDialogService();
  const TQXSettingsServices services;
  const QString fileName = QDir(qEnvironmentVariable("QX_REGISTRY_DIR")).filePath("HKEY_CURRENT_USER.reg");
  // The key line of B lacks its closing bracket. Both keys have an x, so reading 2 below would
  // mean that B's value had slipped into A.
  WriteText(fileName, "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\A]\n\"x\"=dword:00000001\n"
                      "[HKEY_CURRENT_USER\\Software\\B\n\"x\"=dword:00000002\n");
  // As with the ini file, two readers must lead to a single message.
  for (int reader = 0; reader < 2; ++reader) {
    TQXRegIniFile ini(HKEY_CURRENT_USER, KEY_READ, true, false, "\\Software");
    EXPECT_EQ(ini.ReadInteger("A", "x", 0), 1);
  }
  ASSERT_EQ(dialogs->Boxes.size(), 1u);
  EXPECT_THAT(dialogs->Boxes[0].Text.toStdString(),
              testing::AllOf(testing::HasSubstr(fileName.toStdString()), testing::HasSubstr(".damaged-")));
}

// --- text encodings of the stores

std::unique_ptr<TQXSettingsIniFileStorage> Store(const QByteArray &content) {
  // Each call overwrites the same file, so a store made by an earlier call would then see the new
  // content.
  const QString fileName = TempFile("store.ini");
  WriteText(fileName, "[S]\n" + content);
  return QXCreate<TQXSettingsIniFileStorage>(fileName);
}

TEST(IniStorage, IntegersReadDecimalOrHexadecimal) {
  // -1 is the default passed in, so it marks texts that are no number, such as a bare "0x" or
  // "0xZZ". "0x1F" is 1 * 16 + 15 = 31, and the prefix and digits may be in either case.
  const std::pair<const char *, qint32> cases[] = {{"0x1F", 31}, {"0XfF", 255},     {"0x", -1},
                                                   {"0xZZ", -1}, {"-12", -12},      {"abc", -1},
                                                   {"", -1},     {"0xFFFFFFFF", -1}};
  for (const auto &[text, expected] : cases)
    EXPECT_EQ(Store(QByteArray("V=") + text + "\n")->ReadInteger("S", "V", -1), expected) << text;
  auto store = Store("");
  store->WriteBool("S", "B", true);
  EXPECT_EQ(store->ReadString("S", "B", ""), "1");
  EXPECT_TRUE(store->ReadBool("s", "b", false));
  EXPECT_EQ(store->StoreName(), TempFile("store.ini"));
}

TEST(IniStorage, BinaryStringsReadHexadecimalOnlyAfterThePrefix) {
  // "AB" would be valid hexadecimal, but without the prefix it stays the two letters. A prefix
  // with no digits behind it is plain text too, and an empty entry gives the default.
  const std::pair<const char *, QByteArray> cases[] = {{"0x0AFF", QByteArray("\x0A\xFF", 2)},
                                                       {"0X41", "A"},
                                                       {"AB", "AB"},
                                                       {"0x", "0x"},
                                                       {"Text", "Text"},
                                                       {"", "default"}};
  for (const auto &[text, expected] : cases)
    EXPECT_EQ(Store(QByteArray("V=") + text + "\n")->ReadBinaryString("S", "V", "default"), expected) << text;
  auto store = Store("");
  store->WriteBinaryString("S", "Key", QByteArray("\x0A\xFF", 2));
  // Empty bytes are stored as an empty entry without a prefix; as the last case above shows,
  // reading that gives the default.
  store->WriteBinaryString("S", "Empty", QByteArray());
  EXPECT_EQ(store->ReadSectionValues("S"), (QStringList{"Key=0x0AFF", "Empty="}));
}

TEST(IniStorage, StreamsDatesAndFloatsAsText) {
  auto store = Store("Bad=31.02.2020\n");
  QByteArray bytes("\x01\x02\xFE", 3);
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  store->WriteBinaryStream("S", "Stream", in);
  // A stream is stored as bare hexadecimal digits, without the "0x" that WriteBinaryString puts in
  // front.
  EXPECT_EQ(store->ReadString("S", "Stream", ""), "0102FE");
  QByteArray read;
  QBuffer out(&read);
  out.open(QIODevice::WriteOnly);
  // Returns the number of bytes written to the stream, three for the six digits.
  EXPECT_EQ(store->ReadBinaryStream("S", "Stream", out), 3);
  EXPECT_EQ(read, bytes);

  store->WriteDate("S", "Date", EncodeDate(2009, 2, 1));
  EXPECT_EQ(store->ReadString("S", "Date", ""), "01.02.2009");
  EXPECT_EQ(store->ReadDate("S", "Date", TDateTime()), EncodeDate(2009, 2, 1));
  // 31 February does not exist, so the default comes back; 7 is chosen as a value that the text
  // could not yield.
  EXPECT_EQ(store->ReadDate("S", "Bad", TDateTime(7)), TDateTime(7));
  store->WriteFloat("S", "Float", 2.5);
  // Stored with a decimal comma, which ReadFloat has to accept again.
  EXPECT_EQ(store->ReadString("S", "Float", ""), "2,5");
  EXPECT_EQ(store->ReadFloat("S", "Float", 0), 2.5);
  EXPECT_TRUE(store->SectionExists("s"));
  EXPECT_TRUE(store->ValueExists("S", "float"));
}

} // namespace
