/*
 * Carries one file as a byte array, deflated by default, with its name, size and DOS date. Loading
 * runs from LoadFromFile to LoadFromStream, which deflates; saving runs from SaveToFile through
 * SaveToStream to CopyInflated, which inflates. WriteForm and ReadForm move the held bytes to and
 * from a serialized form without converting them. Two flags steer the shared methods: m_Loading
 * makes setters store form values instead of acting on them, and m_Streaming makes LoadFromStream
 * keep bytes as they come. Once a form is read, Loaded decides whether the source file replaces
 * the data.
 */
#include "library/core/QXBinaryFile.h"
#include "library/core/QXResourceString.h"
#include "library/core/QXZLib.h"

#include <QBuffer>
#include <QDataStream>
#include <QFileInfo>
#include <QMetaType>
#include <QSaveFile>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr const char *Unit = "QXBinaryFile";

QX_RESOURCESTRING(SDamaged, Unit, "Die gespeicherte Binärdatei ist beschädigt.");
QX_RESOURCESTRING(SDateNotSet, Unit, "Das Datum der Datei \"%s\" kann nicht gesetzt werden.");
QX_RESOURCESTRING(SDataNotWritten, Unit, "Die Daten können nicht geschrieben werden: %s");
QX_RESOURCESTRING(SDataShort, Unit, "Die gespeicherten Daten ergeben nur %0:d von %1:d Bytes.");
QX_RESOURCESTRING(SFileNotCreated, Unit, "Die Datei \"%0:s\" kann nicht erstellt werden: %1:s");
QX_RESOURCESTRING(SFileNotWritten, Unit, "Die Datei \"%0:s\" kann nicht geschrieben werden: %1:s");

// ReadForm compares signature and version for equality, so changing either one makes it refuse
// forms written before.
const QByteArray FormSignature("QXBinaryFile");
constexpr int FormVersion = 1;

// Trace of one operation on the component logger.
class TMethodTrace {
public:
  // Logging is asked for once and the answer kept, so an exit is written exactly when an entry
  // was, even if logging is switched in between.
  TMethodTrace(const TQXBase &object, const char *method) : m_Active(LogKitActive()) {
    if (!m_Active)
      return;
    m_Log = object.GetDebugLog();
    m_Method = QString::fromLatin1(method);
    m_Log.EnterMethod(m_Method);
  }
  ~TMethodTrace() {
    if (m_Active)
      m_Log.ExitMethod(m_Method);
  }
  TMethodTrace(const TMethodTrace &) = delete;
  TMethodTrace &operator=(const TMethodTrace &) = delete;

private:
  bool m_Active;
  TQXDebugLog m_Log;
  QString m_Method;
};

[[noreturn]] void RaiseInvalidForm() {
  throw EQXException(SDamaged.Load());
}

// Gives the file the local moment of a DOS date as its modification time.
void SetFileDate(const QString &fileName, quint32 fileDate) {
  TDateTime moment;
  // A date of 0, which stands for a moment outside the DOS range, has no valid month or day; the
  // file then keeps the time it got when written.
  if (!TryFileDateToDateTime(fileDate, moment))
    return;
  const qint64 seconds = ToQDateTime(moment).toSecsSinceEpoch();
  const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  if (::utimensat(AT_FDCWD, QFile::encodeName(fileName).constData(), times, 0) != 0)
    throw EQXException(Format(SDateNotSet.Load(), {fileName}));
}

// A short write (a full disk, a size limit) is an error, not a shorter file.
void WriteAll(QIODevice &stream, const char *data, qint64 count) {
  if (stream.write(data, count) != count)
    throw EQXException(Format(SDataNotWritten.Load(), {stream.errorString()}));
}

quint32 FileDateOf(const QString &fileName) {
  return DateTimeToFileDate(FromQDateTime(QFileInfo(fileName).lastModified()));
}

} // namespace

quint32 DateTimeToFileDate(TDateTime value) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, minute, second, millisecond);
  // The year has seven bits counted from 1980, so 1980 + 127 = 2107 is the last that fits.
  if (year < 1980 || year > 2107)
    return 0;
  // 15 March 2024 10:30:45 packs as year 44, month 3, day 15, hour 10, minute 30 and 45 / 2 = 22,
  // giving 0x586F53D6. Read back it is 10:30:44, as odd seconds are lost.
  return (quint32(year - 1980) << 25) | (quint32(month) << 21) | (quint32(day) << 16) |
         (quint32(hour) << 11) | (quint32(minute) << 5) | quint32(second / 2);
}

bool TryFileDateToDateTime(quint32 fileDate, TDateTime &value) {
  TDateTime date, time;
  // The bit fields can hold more than a calendar allows, such as month 15 or second 31 * 2 = 62,
  // so both parts go through checked encoders; value stays untouched on failure.
  if (!TryEncodeDate(int(fileDate >> 25) + 1980, int((fileDate >> 21) & 0x0F), int((fileDate >> 16) & 0x1F),
                     date) ||
      !TryEncodeTime(int((fileDate >> 11) & 0x1F), int((fileDate >> 5) & 0x3F), int(fileDate & 0x1F) * 2, 0,
                     time))
    return false;
  value = TDateTime(date.Value + time.Value);
  return true;
}

// --- TCustomBinaryFile

TCustomBinaryFile::TCustomBinaryFile(TQXComponent *owner)
    : TQXComponent(owner), m_FileAge(DateTimeToFileDate(Now())) {
  TMethodTrace trace(*this, "Create");
}

TCustomBinaryFile::~TCustomBinaryFile() {
  TMethodTrace trace(*this, "Destroy");
}

void TCustomBinaryFile::SetSourceFile(const QString &value) {
  TMethodTrace trace(*this, "SetSourceFile");
  if (value == m_SourceFile)
    return;
  m_SourceFile = value;
  // While a form is read only the name is taken, since the data comes from the form itself. A
  // failed load leaves an empty file of size 0, which SaveToStream accepts; the new name stays.
  if (!m_Loading && !LoadFromFile(value)) {
    m_Data.clear();
    m_Compressed = false;
    m_FileSize = 0;
  }
}

void TCustomBinaryFile::SetLastReload(TDateTime value) {
  TMethodTrace trace(*this, "SetLastReload");
  if (m_Loading)
    m_LastReload = value;
  else
    LoadFromFile(m_SourceFile);
}

TDateTime TCustomBinaryFile::FileAge() const {
  TDateTime value;
  return TryFileDateToDateTime(m_FileAge, value) ? value : TDateTime();
}

void TCustomBinaryFile::SetFileAge(TDateTime value) {
  m_FileAge = DateTimeToFileDate(value);
}

void TCustomBinaryFile::SetFileSize(qint64 value) {
  if (m_Loading)
    m_FileSize = value;
}

quint32 TCustomBinaryFile::FileVersionToFileAge(qint32 Version) {
  // Version 366 gives 1 January 2001, as 2000 is a leap year. A version leading outside the DOS
  // range gives 0, and SetFileDate then sets no date.
  return DateTimeToFileDate(TDateTime(EncodeDate(2000, 1, 1).Value + Version));
}

bool TCustomBinaryFile::LoadFromFile(const QString &FileName) {
  TMethodTrace trace(*this, "LoadFromFile");
  // A copy is needed because the handler may change the name, and because FileName can refer to
  // m_SourceFile itself, as in SetLastReload.
  QString name = FileName;
  bool load = true;
  if (m_OnLoadFromFile)
    m_OnLoadFromFile(this, name, load);
  if (!load || !QFileInfo(name).isFile())
    return false;
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly))
    return false;
  if (file.size() == 0) {
    // an empty file empties the data (an empty stream would keep it)
    m_Data.clear();
    m_Compressed = false;
  }
  LoadFromStream(file);
  m_LastReload = Now();
  m_FileAge = FileDateOf(name);
  // Set here as well, because LoadFromStream returns before setting it when the file is empty.
  m_FileSize = file.size();
  m_SourceFile = name;
  return true;
}

void TCustomBinaryFile::LoadFromStream(QIODevice &Stream) {
  TMethodTrace trace(*this, "LoadFromStream");
  Stream.seek(0);
  const QByteArray bytes = Stream.readAll();
  Stream.seek(0);
  if (bytes.isEmpty())
    return;
  // Streaming means the bytes come from a form and may already be deflated: they are kept as they
  // are, and m_Compressed and m_FileSize keep the values the form supplies. Deflating here could
  // compress them twice.
  if (!m_Compress || m_Streaming) {
    m_Data = bytes;
    if (!m_Streaming)
      m_Compressed = false;
  } else {
    m_Data.clear();
    QBuffer target(&m_Data);
    target.open(QIODevice::WriteOnly);
    TZCompressionStream compression(&target, TZCompressionLevel::zcMax);
    compression.write(bytes);
    compression.Finish();
    m_Compressed = true;
  }
  if (!m_Streaming)
    m_FileSize = bytes.size();
}

void TCustomBinaryFile::SaveToStream(QIODevice &Stream) {
  TMethodTrace trace(*this, "SaveToStream");
  qint64 written = 0;
  if (!m_Data.isEmpty() && (!m_Compressed || m_Streaming)) {
    WriteAll(Stream, m_Data.constData(), m_Data.size());
    written = m_Data.size();
  } else if (!m_Data.isEmpty()) {
    written = CopyInflated(Stream);
  }
  // Held data short of the file size (none at all, cut short, damaged) is no file.
  if (written < m_FileSize)
    throw EQXException(Format(SDataShort.Load(), {written, m_FileSize}));
  Stream.seek(0);
}

qint64 TCustomBinaryFile::CopyInflated(QIODevice &Stream) {
  QBuffer source(&m_Data);
  source.open(QIODevice::ReadOnly);
  TZDecompressionStream inflate(&source);
  QByteArray chunk(ZStreamBufferSize, Qt::Uninitialized);
  qint64 written = 0;
  while (written < m_FileSize) {
    // Asks for no more than is still missing from FileSize: with 10 bytes left, at most 10 are
    // requested. Data that would expand further is cut off there, and data that ends early leaves
    // a smaller count for SaveToStream to report.
    const qint64 read = inflate.read(chunk.data(), std::min<qint64>(chunk.size(), m_FileSize - written));
    if (read <= 0)
      break;
    WriteAll(Stream, chunk.constData(), read);
    written += read;
  }
  return written;
}

bool TCustomBinaryFile::SaveToFile(const QString &FileName) {
  TMethodTrace trace(*this, "SaveToFile");
  QSaveFile file(FileName);
  // Unbuffered: a write that ends short is seen, not lost in a flush at commit.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    throw EQXException(Format(SFileNotCreated.Load(), {FileName, file.errorString()}));
  SaveToStream(file);
  if (!file.commit())
    throw EQXException(Format(SFileNotWritten.Load(), {FileName, file.errorString()}));
  // Comes after the commit, because only then does the finished file stand under FileName.
  SetFileDate(FileName, m_RestoreFileAge ? m_FileAge : FileVersionAsFileAge());
  return true;
}

// --- stored form

void TCustomBinaryFile::ReadCompressed(bool value) {
  m_Compressed = value;
}
bool TCustomBinaryFile::WriteCompressed() const {
  return m_Compressed && !m_Data.isEmpty();
}

void TCustomBinaryFile::ReadBinaryData(QIODevice &Stream) {
  // Tells LoadFromStream to keep the bytes raw. The flag is cleared on both ways out; left set,
  // the next file loaded would be stored without deflating.
  m_Streaming = true;
  try {
    LoadFromStream(Stream);
  } catch (...) {
    m_Streaming = false;
    throw;
  }
  m_Streaming = false;
}

// The held bytes as they are, as SaveToStream writes them while streaming.
void TCustomBinaryFile::WriteBinaryData(QIODevice &Stream) const {
  Stream.write(m_Data);
}

void TCustomBinaryFile::WriteForm(QIODevice &Stream) const {
  TMethodTrace trace(*this, "WriteForm");
  // Each value must have one of the types NextIsFormValue lists, hence the int cast for Reload; a
  // new type has to be added there or ReadForm refuses the form.
  QList<std::pair<QString, QVariant>> values;
  if (m_Reload != rmDesignTime)
    values.append({QStringLiteral("Reload"), int(m_Reload)});
  if (!m_SourceFile.isEmpty())
    values.append({QStringLiteral("SourceFile"), m_SourceFile});
  if (m_LastReload.Value != 0)
    values.append({QStringLiteral("LastReload"), m_LastReload.Value});
  // Written whatever its value: the constructor starts it at the current time, so there is no
  // fixed default to compare with.
  values.append({QStringLiteral("FileAge"), m_FileAge});
  if (m_FileSize != 0)
    values.append({QStringLiteral("FileSize"), m_FileSize});
  if (m_FileVersion != 0)
    values.append({QStringLiteral("FileVersion"), m_FileVersion});
  if (!m_RestoreFileAge)
    values.append({QStringLiteral("RestoreFileAge"), false});
  if (!m_Compress)
    values.append({QStringLiteral("Compress"), false});
  values.append({QStringLiteral("BinaryDataCompressed"), WriteCompressed()});
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  WriteBinaryData(buffer);
  values.append({QStringLiteral("BinaryData"), data});

  QDataStream out(&Stream);
  out.setVersion(QDataStream::Qt_6_0);
  out << FormSignature << qint32(FormVersion) << qint32(values.size());
  for (const auto &[name, value] : values)
    out << name << value;
}

namespace {

// Whether the value next in the form is of a type the form is written with;
// Qt reads other types trusting the sizes they give (a damaged form could ask
// for gigabytes).
bool NextIsFormValue(QIODevice &stream) {
  // Peeking leaves the type number in the stream for the read that follows. QDataStream writes it
  // big-endian in front of a QVariant's value, so a QString, type 10, shows as 00 00 00 0A.
  const QByteArray type = stream.peek(4);
  if (type.size() < 4)
    return true; // the read fails
  switch (qFromBigEndian<quint32>(type.constData())) {
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::LongLong:
  case QMetaType::Double:
  case QMetaType::Bool:
  case QMetaType::QString:
  case QMetaType::QByteArray:
    return true;
  default:
    return false;
  }
}

} // namespace

void TCustomBinaryFile::ReadForm(QIODevice &Stream) {
  TMethodTrace trace(*this, "ReadForm");
  QDataStream in(&Stream);
  in.setVersion(QDataStream::Qt_6_0);
  QByteArray signature;
  qint32 version = 0, count = 0;
  in >> signature >> version >> count;
  if (in.status() != QDataStream::Ok || signature != FormSignature || version != FormVersion || count < 0)
    RaiseInvalidForm();
  // From here the setters store what the form holds: SetSourceFile loads nothing, SetLastReload
  // does not reload, and SetFileSize takes effect.
  m_Loading = true;
  try {
    for (qint32 i = 0; i < count; ++i) {
      QString name;
      QVariant value;
      in >> name;
      if (in.status() != QDataStream::Ok || !NextIsFormValue(Stream))
        RaiseInvalidForm();
      in >> value;
      if (in.status() != QDataStream::Ok)
        RaiseInvalidForm();
      // An out-of-range Reload fails this test, matches no later name and ends in the final
      // branch, so a value of 7 refuses the form just as an unknown name does.
      if (name == QLatin1String("Reload") && value.toInt() >= rmNever && value.toInt() <= rmAlways)
        SetReload(TReloadMethod(value.toInt()));
      else if (name == QLatin1String("SourceFile"))
        SetSourceFile(value.toString());
      else if (name == QLatin1String("LastReload"))
        SetLastReload(TDateTime(value.toDouble()));
      else if (name == QLatin1String("FileAge"))
        m_FileAge = value.toUInt();
      else if (name == QLatin1String("FileSize"))
        SetFileSize(value.toLongLong());
      else if (name == QLatin1String("FileVersion"))
        SetFileVersion(value.toInt());
      else if (name == QLatin1String("RestoreFileAge"))
        SetRestoreFileAge(value.toBool());
      else if (name == QLatin1String("Compress"))
        SetCompress(value.toBool());
      else if (name == QLatin1String("BinaryDataCompressed"))
        ReadCompressed(value.toBool());
      else if (name == QLatin1String("BinaryData")) {
        QByteArray data = value.toByteArray();
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        ReadBinaryData(buffer);
      } else
        RaiseInvalidForm();
    }
  } catch (...) {
    m_Loading = false;
    throw;
  }
  // Cleared before Loaded, so a handler called during the reload meets the setters in their normal
  // mode.
  m_Loading = false;
  Loaded();
}

void TCustomBinaryFile::Loaded() {
  TMethodTrace trace(*this, "Loaded");
  const bool reload = m_Reload == rmAlways || (m_Reload == rmDesignTime && m_Designing) ||
                      (m_Reload == rmRunTime && !m_Designing);
  // At run time a failed reload is passed over and the data from the form stays in use; while
  // designing it raises.
  if (reload && !LoadFromFile(m_SourceFile) && m_Designing)
    throw EQXException(Format("Cannot load BinaryData - File %s not found!", {m_SourceFile}));
}
