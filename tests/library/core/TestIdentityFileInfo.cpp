// TQXFileInfo: the version resource of a file as properties, and its texts.
#include "library/core/QXFileInfo.h"

#include "tests/support/TestEnvironment.h"

#include "QXVersionResource.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(FileInfo, ShowsTheProgramsVersionResource) {
  const auto info = QXCreate<TQXFileInfo>();
  // A new object describes the running program without a file being set.
  EXPECT_EQ(info->FileName(), ProgramFileName());
  EXPECT_EQ(info->Signature(), 0xFEEF04BDu);
  // Each 32-bit half packs two version parts, the first in the upper 16 bits: version 2.1 would be
  // 0x00020001. The lower half holds patch and build in the same way.
  EXPECT_EQ(info->FileVersionMS(), (quint32(QX_VERSION_MAJOR) << 16) | QX_VERSION_MINOR);
  EXPECT_EQ(info->FileVersionLS(), (quint32(QX_VERSION_PATCH) << 16) | QX_VERSION_BUILD);
  EXPECT_EQ(info->FileFlags(), quint32(QX_VERSION_FILE_FLAGS));
  EXPECT_EQ(info->Translation(), 0x04E40407u);
  EXPECT_EQ(info->TranslationLS(), 0x0407);
  EXPECT_EQ(info->TranslationMS(), 0x04E4);
  EXPECT_EQ(info->CompanyName(), QStringLiteral(QX_VERSION_COMPANY_NAME));
  EXPECT_EQ(info->ProductName(), QStringLiteral(QX_VERSION_PRODUCT_NAME));
  EXPECT_EQ(info->FileVersion(), QStringLiteral(QX_VERSION_FILE_VERSION));
  EXPECT_EQ(info->LegalCopyright(), QString::fromUtf8(QX_VERSION_LEGAL_COPYRIGHT));
  EXPECT_EQ(info->OriginalFilename(), QStringLiteral(QX_VERSION_ORIGINAL_FILENAME));
  // A string the resource does not contain reads as empty.
  EXPECT_EQ(info->Comments(), QString());
  EXPECT_EQ(info->sFileType(), QStringLiteral("Application"));
  EXPECT_EQ(info->Version(), GetVersionText());
}

TEST(FileInfo, AFileWithoutResourceClearsEverythingAndAMissingFileIsIgnored) {
  const QString textFile = QDir(qxtest::TempRoot()).filePath(QStringLiteral("readme.txt"));
  QFile file(textFile);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("kein Programm");
  file.close();

  const auto info = QXCreate<TQXFileInfo>();
  // A path to a missing file is ignored as a whole: the old file name stays, and so do the values
  // read from it.
  info->SetFileName(QDir(qxtest::TempRoot()).filePath(QStringLiteral("fehlt.exe")));
  EXPECT_EQ(info->FileName(), ProgramFileName());
  EXPECT_EQ(info->ProductName(), QStringLiteral(QX_VERSION_PRODUCT_NAME));

  // This file exists but has no version resource. The name is taken over and all values of the
  // program have to go, or they would seem to belong to the text file.
  info->SetFileName(textFile);
  EXPECT_EQ(info->FileName(), textFile);
  EXPECT_EQ(info->Signature(), 0u);
  EXPECT_EQ(info->Translation(), 0u);
  EXPECT_EQ(info->ProductName(), QString());
  EXPECT_EQ(info->sFileFlags(), QString());

  // Going back to the program shows that the cleared object can be filled again.
  info->SetFileName(ProgramFileName());
  EXPECT_EQ(info->ProductName(), QStringLiteral(QX_VERSION_PRODUCT_NAME));
}

TEST(FileInfo, GettersAreTracedOnTheDefaultLogger) {
  auto sink = std::make_shared<TQXMemoryLogSink>();
  // The sink hangs on the logger shared by the process, so it is taken off again before the
  // results are compared.
  AddLogSink(sink);
  DefaultLogger()->SetEnabled(true);
  const auto info = QXCreate<TQXFileInfo>();
  // Drops whatever creating the object logged, leaving only the two getters below.
  sink->Clear();
  // The results are thrown away on purpose; what counts is that each getter logs one entry and one
  // exit, under its name with "Get" in front.
  info->CompanyName();
  info->FileOS();
  RemoveLogSink(sink);
  std::vector<std::pair<TQXLogKind, QString>> traced;
  for (const TQXLogEntry &entry : sink->Entries())
    traced.emplace_back(entry.Kind, entry.Text);
  const std::vector<std::pair<TQXLogKind, QString>> expected = {
      {TQXLogKind::EnterMethod, QStringLiteral("GetCompanyName")},
      {TQXLogKind::ExitMethod, QStringLiteral("GetCompanyName")},
      {TQXLogKind::EnterMethod, QStringLiteral("GetFileOS")},
      {TQXLogKind::ExitMethod, QStringLiteral("GetFileOS")},
  };
  EXPECT_EQ(traced, expected);
}

// 0x3F sets the six lowest flags and names them all, in the order of their bits. 0x40 is the next
// bit up; it has no name and gives an empty text.
TEST(FileInfoTexts, FileFlags) {
  EXPECT_EQ(FileFlagsText(0), QString());
  EXPECT_EQ(FileFlagsText(0x02), QStringLiteral("RC"));
  EXPECT_EQ(FileFlagsText(0x3F),
            QStringLiteral("Fehlersuche, RC, Patched, Privatebuild, Infoinferred, Spezialversion"));
  EXPECT_EQ(FileFlagsText(0x40), QString());
}

TEST(FileInfoTexts, FileOS) {
  // A value that is not in the list is shown in decimal after "unbekannt", so 0x50000 appears as
  // 327680. Zero gets the word alone.
  const std::pair<quint32, const char *> cases[] = {
      {0, "unbekannt"},
      {4, "Win32 API"},
      {0x10001, "Win16 API auf DOS"},
      {0x30003, "PM32 auf OS/2 32-bit"},
      {0x40004, "Win32 API auf Windows NT"},
      {5, "unbekannt: 5"},
      {0x50000, "unbekannt: 327680"},
  };
  for (const auto &[fileOS, text] : cases)
    EXPECT_EQ(FileOSText(fileOS), QString::fromLatin1(text)) << fileOS;
}

TEST(FileInfoTexts, FileTypeWithSubtype) {
  struct TCase {
    quint32 Type, Subtype;
    const char *Text;
  };
  // Only drivers (3) and fonts (4) show their subtype. If it is unknown, the dash stays with
  // nothing after it, as for 3/11 and 4/4. For an application the subtype 5 is ignored, and the
  // unlisted type 6 gives an empty text.
  const TCase cases[] = {
      {0, 0, "Unknown"},
      {1, 5, "Application"},
      {2, 0, "Dynamic Link Library"},
      {3, 10, "Device driver - Communication"},
      {3, 11, "Device driver - "},
      {4, 3, "Font - TrueType"},
      {4, 4, "Font - "},
      {5, 0, "Virtual Device"},
      {6, 0, ""},
      {7, 0, "Static Link Library"},
  };
  for (const TCase &c : cases)
    EXPECT_EQ(FileTypeText(c.Type, c.Subtype), QString::fromLatin1(c.Text)) << c.Type << "/" << c.Subtype;
}

} // namespace
