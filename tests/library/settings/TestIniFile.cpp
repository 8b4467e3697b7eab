// The ini file and the text encodings of the stores on it.
#include "library/settings/QXIniFile.h"
#include "library/settings/QXSettingsStorage.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestEnvironment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

QString TempFile(const QString &name) {
  return qxtest::TempRoot() + QLatin1Char('/') + name;
}

void WriteText(const QString &fileName, const QByteArray &text) {
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

QByteArray ReadText(const QString &fileName) {
  QFile file(fileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(IniFile, NamesIgnoreCaseAndSectionsKeepTheirBackslashes) {
  TQXIniFile ini(TempFile("names.ini"));
  ini.WriteString("Settings\\Reports", "Path", "/srv/berichte");
  ini.WriteString("SETTINGS\\REPORTS", "path", "/srv/neu");
  EXPECT_EQ(ini.ReadString("settings\\reports", "PATH", "-"), "/srv/neu");
  EXPECT_EQ(ini.ReadString("Settings", "Path", "-"), "-");
  EXPECT_EQ(ReadText(ini.FileName()), "[Settings\\Reports]\nPath=/srv/neu\n");
  EXPECT_EQ(ini.ReadSections(), QStringList{"Settings\\Reports"});
}

TEST(IniFile, ValuesAreReadTrimmedAndUnquoted) {
  const QString fileName = TempFile("values.ini");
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

  WriteText(fileName, "\xEF\xBB\xBF[Main]\nName=mit Kennung\n");
  EXPECT_EQ(ini.ReadString("Main", "Name", "-"), "mit Kennung");
}

TEST(IniFile, WritesKeepEverythingElseInPlace) {
  const QString fileName = TempFile("keep.ini");
  WriteText(fileName, "; Kopf\r\n[A]\r\nOne=1\r\n\r\n[B]\r\nTwo=2\r\n");
  TQXIniFile ini(fileName);
  ini.WriteString("a", "ONE", "eins");
  ini.WriteString("A", "Three", "3");
  ini.WriteString("C", "Four", "4");
  EXPECT_EQ(ReadText(fileName),
            "; Kopf\r\n[A]\r\nOne=eins\r\nThree=3\r\n\r\n[B]\r\nTwo=2\r\n\r\n[C]\r\nFour=4\r\n");

  ini.DeleteKey("A", "one");
  ini.EraseSection("b");
  ini.DeleteKey("Missing", "x");
  EXPECT_EQ(ReadText(fileName), "; Kopf\r\n[A]\r\nThree=3\r\n\r\n[C]\r\nFour=4\r\n");
}

TEST(IniFile, TextsThatWouldBreakTheFileAreRefused) {
  TQXIniFile ini(TempFile("unsafe.ini"));
  ini.WriteString("A", "Name", "gut");
  EXPECT_THROW(ini.WriteString("A", "Name", "zwei\n[B]\nx=y"), EQXIniFileError);
  EXPECT_THROW(ini.WriteString("A", "Na=me", "x"), EQXIniFileError);
  EXPECT_THROW(ini.WriteString("A\n[B]", "Name", "x"), EQXIniFileError);
  EXPECT_THROW(ini.WriteString("A]B", "Name", "x"), EQXIniFileError);
  EXPECT_THROW(ini.WriteString("A", "; Name", "x"), EQXIniFileError);
  EXPECT_THROW(ini.WriteString("A", "[B]", "x"), EQXIniFileError);
  EXPECT_EQ(ini.ReadSectionValues("A"), QStringList{"Name=gut"});
  EXPECT_EQ(ini.ReadSections(), QStringList{"A"});
}

TEST(IniFile, AWriteThatCannotCompleteLeavesTheOldFile) {
  const QString folder = TempFile("limited");
  QDir().mkpath(folder);
  const QString fileName = folder + "/limited.ini";
  WriteText(fileName, "[A]\nName=alt\n");
  TQXIniFile ini(fileName);
  {
    qxtest::TFileSizeLimit limit(64);
    EXPECT_THROW(ini.WriteString("A", "Name", QString(100, QLatin1Char('x'))), EQXIniFileError);
  }
  EXPECT_EQ(ReadText(fileName), "[A]\nName=alt\n");
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"limited.ini"});
}

TEST(IniFile, AFailedWriteLeavesTheOldFile) {
  if (geteuid() == 0)
    GTEST_SKIP() << "folder permissions do not bind root";
  const QString folder = TempFile("readonly");
  QDir().mkpath(folder);
  const QString fileName = folder + "/locked.ini";
  WriteText(fileName, "[A]\nName=alt\n");
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  TQXIniFile ini(fileName);
  EXPECT_THROW(ini.WriteString("A", "Name", "neu"), EQXIniFileError);
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(ReadText(fileName), "[A]\nName=alt\n");
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"locked.ini"});
}

// --- text encodings of the stores

std::unique_ptr<TQXSettingsIniFileStorage> Store(const QByteArray &content) {
  const QString fileName = TempFile("store.ini");
  WriteText(fileName, "[S]\n" + content);
  return QXCreate<TQXSettingsIniFileStorage>(fileName);
}

TEST(IniStorage, IntegersReadDecimalOrHexadecimal) {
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
  store->WriteBinaryString("S", "Empty", QByteArray());
  EXPECT_EQ(store->ReadSectionValues("S"), (QStringList{"Key=0x0AFF", "Empty="}));
}

TEST(IniStorage, StreamsDatesAndFloatsAsText) {
  auto store = Store("Bad=31.02.2020\n");
  QByteArray bytes("\x01\x02\xFE", 3);
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  store->WriteBinaryStream("S", "Stream", in);
  EXPECT_EQ(store->ReadString("S", "Stream", ""), "0102FE");
  QByteArray read;
  QBuffer out(&read);
  out.open(QIODevice::WriteOnly);
  EXPECT_EQ(store->ReadBinaryStream("S", "Stream", out), 3);
  EXPECT_EQ(read, bytes);

  store->WriteDate("S", "Date", EncodeDate(2009, 2, 1));
  EXPECT_EQ(store->ReadString("S", "Date", ""), "01.02.2009");
  EXPECT_EQ(store->ReadDate("S", "Date", TDateTime()), EncodeDate(2009, 2, 1));
  EXPECT_EQ(store->ReadDate("S", "Bad", TDateTime(7)), TDateTime(7));
  store->WriteFloat("S", "Float", 2.5);
  EXPECT_EQ(store->ReadString("S", "Float", ""), "2,5");
  EXPECT_EQ(store->ReadFloat("S", "Float", 0), 2.5);
  EXPECT_TRUE(store->SectionExists("s"));
  EXPECT_TRUE(store->ValueExists("S", "float"));
}

} // namespace
