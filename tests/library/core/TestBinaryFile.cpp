// The binary-file component: loading and compressing, writing back with the
// file date rules, the stored form, damaged data, reload rules and a file
// embedded at build time.
#include "library/core/QXBinaryFile.h"
#include "library/core/QXZLib.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestEnvironment.h"

#include "embedded/ReadEmbeddedSample.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

QString TempFile(const QString &name) {
  return qxtest::TempRoot() + QLatin1Char('/') + name;
}

QByteArray ReadFile(const QString &fileName) {
  QFile file(fileName);
  // The marker keeps a file that cannot be opened apart from an empty one, which some tests
  // expect.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteFile(const QString &fileName, const QByteArray &bytes) {
  QFile file(fileName);
  // A failed ASSERT leaves this helper but not the calling test, which goes on with the failure
  // recorded.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

QByteArray Sample(qsizetype size, bool random) {
  QByteArray bytes(size, Qt::Uninitialized);
  // The size is the seed, so the same size gives the same bytes in every run. The other kind is
  // made of runs of 1000 equal bytes with values 0 to 6 (byte 2500 is 2) and compresses well.
  QRandomGenerator generator{quint32(size)};
  for (qsizetype i = 0; i < size; ++i)
    bytes[i] = random ? char(generator.bounded(256)) : char(i / 1000 % 7);
  return bytes;
}

// Takes the bytes by value because QBuffer needs an array it may modify.
void Load(TCustomBinaryFile &file, QByteArray bytes) {
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  file.LoadFromStream(buffer);
}

QByteArray Save(TCustomBinaryFile &file) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  file.SaveToStream(buffer);
  return bytes;
}

QByteArray Form(const TCustomBinaryFile &file) {
  QByteArray form;
  QBuffer buffer(&form);
  buffer.open(QIODevice::WriteOnly);
  file.WriteForm(buffer);
  return form;
}

void ReadForm(TCustomBinaryFile &file, QByteArray form) {
  QBuffer buffer(&form);
  buffer.open(QIODevice::ReadOnly);
  file.ReadForm(buffer);
}

// A stored form of the given entries.
QByteArray MakeForm(const QList<std::pair<QString, QVariant>> &values) {
  QByteArray form;
  QDataStream out(&form, QIODevice::WriteOnly);
  out.setVersion(QDataStream::Qt_6_0);
  // The head is the tag, the number 1 and the count of entries, followed by a name and a QVariant
  // for each entry. The casts matter: QDataStream writes as many bytes as the type has. The fixed
  // stream version keeps the encoding of the variants the same under later Qt releases.
  out << QByteArray("QXBinaryFile") << qint32(1) << qint32(values.size());
  for (const auto &[name, value] : values)
    out << name << value;
  return form;
}

QDateTime Modified(const QString &fileName) {
  return QFileInfo(fileName).lastModified();
}

TEST(BinaryFile, AComponentCreatedInCodeWritesAnEmptyFileDatedWithItsCreation) {
  const TDateTime before = Now();
  TQXBinaryFile file;
  EXPECT_TRUE(file.Data().isEmpty());
  EXPECT_EQ(file.Reload(), rmDesignTime);
  EXPECT_TRUE(file.Compress());
  EXPECT_TRUE(file.RestoreFileAge());
  EXPECT_TRUE(Save(file).isEmpty());
  const QString name = TempFile("empty.bin");
  EXPECT_TRUE(file.SaveToFile(name));
  EXPECT_EQ(ReadFile(name), QByteArray());
  EXPECT_EQ(Modified(name), ToQDateTime(file.FileAge()));
  // A file date counts in steps of two seconds.
  EXPECT_LE(std::abs(before.Value - file.FileAge().Value) * 86400, 2.0);
}

TEST(BinaryFile, WithoutRestoringTheAgeAFileIsDatedByItsVersion) {
  TQXBinaryFile file;
  Load(file, "Inhalt");
  file.SetFileVersion(6);
  file.SetRestoreFileAge(false);
  const QString name = TempFile("version.bin");
  file.SaveToFile(name);
  // Version 0 stands for 1 January 2000 and each further version for one day more, so version 6
  // gives 7 January.
  EXPECT_EQ(Modified(name), QDateTime(QDate(2000, 1, 7), QTime(0, 0)));
  EXPECT_EQ(TCustomBinaryFile::FileVersionToFileAge(0), DateTimeToFileDate(EncodeDate(2000, 1, 1)));
}

TEST(BinaryFile, BytesRoundTripAcrossTheBufferBoundariesAndThroughTheStoredForm) {
  // The sizes lie just below, at and just above 65536 bytes, plus three full blocks with a
  // remainder of 7, where a loop that works in blocks would lose or repeat bytes.
  const qsizetype sizes[] = {1, 65535, 65536, 65537, 3 * 65536 + 7};
  for (const bool compress : {true, false})
    for (const bool random : {true, false})
      for (const qsizetype size : sizes) {
        const QByteArray bytes = Sample(size, random);
        TQXBinaryFile file;
        file.SetCompress(compress);
        Load(file, bytes);
        EXPECT_EQ(file.FileSize(), size);
        EXPECT_EQ(file.Compressed(), compress);
        // Random bytes hardly shrink, and for a single byte a tenth of the size would be 0, so the
        // gain is checked for the larger regular samples alone.
        if (compress && !random && size > 1000) {
          EXPECT_LT(file.Data().size(), size / 10) << size;
        }
        EXPECT_EQ(Save(file), bytes) << size << compress << random;

        TQXBinaryFile copy;
        // The copy never sees the original bytes: data, size, date and the compressed state all
        // have to come out of the form.
        ReadForm(copy, Form(file));
        EXPECT_EQ(copy.Data(), file.Data());
        EXPECT_EQ(copy.Compressed(), compress);
        EXPECT_EQ(copy.FileSize(), size);
        EXPECT_EQ(copy.FileDate(), file.FileDate());
        EXPECT_EQ(Save(copy), bytes) << size << compress << random;
      }
}

// An empty stream counts as nothing to load, whereas an empty file is a valid content that
// replaces "abc" and sets the size to 0.
TEST(BinaryFile, AnEmptyStreamKeepsTheHeldDataAnEmptyFileDoesNot) {
  TQXBinaryFile file;
  Load(file, "abc");
  Load(file, QByteArray());
  EXPECT_EQ(Save(file), "abc");
  EXPECT_EQ(file.FileSize(), 3);

  const QString name = TempFile("leer.txt");
  WriteFile(name, QByteArray());
  EXPECT_TRUE(file.LoadFromFile(name));
  EXPECT_TRUE(Save(file).isEmpty());
  EXPECT_EQ(file.FileSize(), 0);
}

TEST(BinaryFile, DataThatDoesNotExpandToTheFileSizeIsAnError) {
  TQXBinaryFile packed;
  const QByteArray bytes = Sample(100000, true);
  Load(packed, bytes);
  QByteArray damaged = packed.Data();
  // XOR with a value other than 0 is sure to change the byte. The sample is random, so the packed
  // data stays long and its middle lies well inside the compressed bytes.
  damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x55);
  struct TCase {
    const char *Name;
    QByteArray Data;
    qint64 FileSize;
    bool Compressed = true;
  };
  // In each case the held data and the stated size disagree or the data is damaged. "larger file
  // size" is off by a single byte: intact data expands to 100000 bytes where 100001 are promised.
  const TCase cases[] = {
      {"damaged", damaged, 100000},
      {"cut short", packed.Data().left(packed.Data().size() / 2), 100000},
      {"larger file size", packed.Data(), 100001},
      {"no data", QByteArray(), 100000},
      {"uncompressed, cut short", bytes.left(500), 100000, false},
  };
  const QString name = TempFile("old.bin");
  for (const TCase &c : cases) {
    WriteFile(name, "alte Datei");
    TQXBinaryFile file;
    ReadForm(
        file,
        MakeForm({{"FileSize", c.FileSize}, {"BinaryDataCompressed", c.Compressed}, {"BinaryData", c.Data}}));
    // Saving has to fail both to a stream and to a file. In the second case the file already there
    // must keep its content, so the target may not be emptied before the data has proved complete.
    EXPECT_THROW(Save(file), Exception) << c.Name;
    EXPECT_THROW(file.SaveToFile(name), Exception) << c.Name;
    EXPECT_EQ(ReadFile(name), "alte Datei") << c.Name;
  }
}

TEST(BinaryFile, ASaveThatCannotCompleteLeavesTheOldFile) {
  const QString name = TempFile("limited.bin");
  struct TCase {
    qsizetype Size;
    rlim_t Limit;
  };
  // Both sizes exceed their limit, but 5000 bytes fit into one block of 65536 and 200000 do not.
  // The write thus fails once with little data, where buffering may delay the error to the end,
  // and once in the middle of a longer run.
  for (const TCase c : {TCase{5000, 1000}, TCase{200000, 100000}})
    for (const bool compress : {true, false}) {
      WriteFile(name, "alte Datei");
      TQXBinaryFile file;
      file.SetCompress(compress);
      Load(file, Sample(c.Size, true));
      {
        // The limit holds for this inner block and has to be gone before the next round writes its
        // old file again.
        qxtest::TFileSizeLimit limit(c.Limit);
        EXPECT_THROW(file.SaveToFile(name), Exception) << c.Size << compress;
      }
      EXPECT_EQ(ReadFile(name), "alte Datei") << c.Size << compress;
      // The pattern also matches names that begin with the target's name, so a temporary file left
      // beside it under such a name would show up here.
      EXPECT_EQ(QDir(QFileInfo(name).path()).entryList({"limited.bin*"}, QDir::Files),
                QStringList{"limited.bin"});
    }
}

TEST(BinaryFile, UncompressedDataIsStoredAsItIs) {
  TQXBinaryFile file;
  file.SetCompress(false);
  Load(file, "roh");
  TQXBinaryFile copy;
  ReadForm(copy, Form(file));
  EXPECT_FALSE(copy.Compressed());
  // A new component has Compress on, so false here comes from the form.
  EXPECT_FALSE(copy.Compress());
  EXPECT_EQ(copy.Data(), "roh");
  EXPECT_EQ(Save(copy), "roh");
}

TEST(BinaryFile, ADamagedFormIsRefused) {
  TQXBinaryFile file;
  EXPECT_THROW(ReadForm(file, "kein Formular"), EQXException);
  EXPECT_THROW(ReadForm(file, MakeForm({{"Unbekannt", 1}})), EQXException);
  // The cut falls inside the first name: the tag takes 4 + 12 bytes, the two numbers 8 and the
  // length of the name 4, which makes 28, so 30 bytes hold one UTF-16 character of "FileSize".
  EXPECT_THROW(ReadForm(file, MakeForm({{"FileSize", 1}}).left(30)), EQXException);
  // A value of a type the form is not written with (Qt would trust its sizes).
  EXPECT_THROW(ReadForm(file, MakeForm({{"FileAge", QStringList{"1"}}})), EQXException);
}

TEST(BinaryFile, LoadingAFileTakesItsSizeDateAndName) {
  const QString name = TempFile("source.txt");
  WriteFile(name, "Quelle");
  // The seconds are even on purpose. File dates count in steps of two seconds, so an odd value
  // would not compare equal below.
  const QDateTime modified(QDate(2020, 5, 17), QTime(8, 30, 12));
  {
    QFile source(name);
    ASSERT_TRUE(source.open(QIODevice::ReadWrite));
    ASSERT_TRUE(source.setFileTime(modified, QFileDevice::FileModificationTime));
  }
  TQXBinaryFile file;
  EXPECT_FALSE(file.LoadFromFile(TempFile("missing.txt")));
  EXPECT_TRUE(file.Data().isEmpty());

  QStringList asked;
  // The handler sees the requested name first and may then refuse the load or put another name in
  // its place. The name is noted before it is replaced, so the list holds what was asked for,
  // while SourceFile holds the name that was really read.
  file.SetOnLoadFromFile([&](TObject *, QString &fileName, bool &load) {
    asked << fileName;
    load = !fileName.endsWith("veto");
    fileName = name;
  });
  EXPECT_FALSE(file.LoadFromFile("veto"));
  EXPECT_TRUE(file.LoadFromFile("anderer Name"));
  EXPECT_EQ(asked, (QStringList{"veto", "anderer Name"}));
  EXPECT_EQ(file.SourceFile(), name);
  EXPECT_EQ(file.FileSize(), 6);
  EXPECT_EQ(ToQDateTime(file.FileAge()), modified);
  EXPECT_GT(file.LastReload().Value, 0);
  EXPECT_EQ(Save(file), "Quelle");
}

TEST(BinaryFile, ANewSourceFileLoadsOrEmptiesTheData) {
  const QString name = TempFile("source.txt");
  WriteFile(name, "eins");
  TQXBinaryFile file;
  file.SetSourceFile(name);
  EXPECT_EQ(Save(file), "eins");
  WriteFile(name, "zwei");
  // Clearing the time of the last reload makes the component read its source again, so the next
  // save delivers "zwei" and not the data it held.
  file.SetLastReload(TDateTime());
  EXPECT_EQ(Save(file), "zwei");
  file.SetSourceFile(TempFile("missing.txt"));
  EXPECT_TRUE(file.Data().isEmpty());
  EXPECT_EQ(file.FileSize(), 0);
  EXPECT_EQ(Save(file), QByteArray());
  // The name is kept although the file is missing and the data has been emptied.
  EXPECT_EQ(file.SourceFile(), TempFile("missing.txt"));
}

TEST(BinaryFile, ReadingTheFormReloadsAsTheReloadMethodAsks) {
  const QString name = TempFile("reload.txt");
  WriteFile(name, "neu");
  struct TCase {
    TReloadMethod Reload;
    bool Designing;
    bool Reloaded;
  };
  // Each method is tried at run time and in the designer. A reload is expected where the method
  // names the current mode, with rmAlways in both and with rmNever in neither.
  const TCase cases[] = {{rmNever, false, false},    {rmNever, true, false},   {rmDesignTime, false, false},
                         {rmDesignTime, true, true}, {rmRunTime, false, true}, {rmRunTime, true, false},
                         {rmAlways, false, true},    {rmAlways, true, true}};
  for (const TCase &c : cases) {
    TQXBinaryFile file;
    file.SetDesigning(c.Designing);
    // The form carries "alt" while the source file holds "neu". Both are 3 bytes long, so the
    // stated size fits either way and the saved text alone tells which one was used.
    ReadForm(file, MakeForm({{"Reload", int(c.Reload)},
                             {"SourceFile", name},
                             {"FileSize", 3},
                             {"Compress", false},
                             {"BinaryDataCompressed", false},
                             {"BinaryData", QByteArray("alt")}}));
    EXPECT_EQ(Save(file), c.Reloaded ? "neu" : "alt") << c.Reload << c.Designing;
  }

  TQXBinaryFile missing;
  // The default method reloads at design time, so designing is enough to make the missing file an
  // error here. The run-time reload further down passes over a missing file and keeps the data of
  // the form.
  missing.SetDesigning(true);
  try {
    ReadForm(missing, MakeForm({{"SourceFile", "fehlt.txt"}}));
    ADD_FAILURE();
  } catch (const EQXException &e) {
    EXPECT_EQ(e.Message(), "Cannot load BinaryData - File fehlt.txt not found!");
  }
  TQXBinaryFile silent;
  ReadForm(
      silent,
      MakeForm({{"Reload", int(rmRunTime)}, {"SourceFile", "fehlt.txt"}, {"BinaryData", QByteArray("x")}}));
  EXPECT_EQ(silent.Data(), "x");
}

TEST(BinaryFile, DosFileDates) {
  TDateTime moment;
  EXPECT_FALSE(TryFileDateToDateTime(0, moment));
  // DOS dates begin with 1980, so an earlier day gives 0, the value that the reverse conversion
  // above refuses.
  EXPECT_EQ(DateTimeToFileDate(EncodeDate(1979, 12, 31)), 0u);
  const TDateTime noon = EncodeDateTime(2009, 2, 1, 12, 34, 57, 0);
  ASSERT_TRUE(TryFileDateToDateTime(DateTimeToFileDate(noon), moment));
  // Seconds are stored halved: 57 / 2 gives 28, which reads back as 56.
  EXPECT_EQ(moment, EncodeDateTime(2009, 2, 1, 12, 34, 56, 0));
}

TEST(BinaryFile, AnEmbeddedFileIsWrittenBackByteForByte) {
  TQXBinaryFile file;
  ReadEmbeddedSample(file);
  EXPECT_TRUE(file.Compressed());
  EXPECT_EQ(file.FileVersion(), 6);
  const QString name = TempFile("sample.bin");
  file.SaveToFile(name);
  EXPECT_EQ(ReadFile(name), ReadFile(qxtest::DataFile("binaryfile/sample.bin")));
  // This is the day that version 6 stands for, six days after 1 January 2000, and not the date of
  // the sample file on disk.
  EXPECT_EQ(Modified(name), QDateTime(QDate(2000, 1, 7), QTime(0, 0)));
}

} // namespace
