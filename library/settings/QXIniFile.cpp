#include "library/settings/QXIniFile.h"
#include "library/core/QXDamagedFiles.h"
#include "library/core/QXFormat.h"
#include "library/core/QXLogging.h"
#include "library/core/QXResourceString.h"
#include "library/core/QXSaveFile.h"
#include "library/core/QXTiming.h"
#include "platform/registry/FileWrites.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QMutex>
#include <QScopeGuard>

#include <cerrno>
#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr const char *Unit = "QXIniFile";

QX_RESOURCESTRING(SNotWritten, Unit, "Die Datei \"%0:s\" kann nicht geschrieben werden: %1:s.");
QX_RESOURCESTRING(SLocked, Unit, "Die Datei \"%s\" ist von einem anderen Programm gesperrt.");
QX_RESOURCESTRING(SInvalidName, Unit, "Ungültiger Name in einer INI-Datei: \"%s\"");
QX_RESOURCESTRING(SLineBreak, Unit, "Ein Wert mit Zeilenumbruch kann nicht in \"%s\" gespeichert werden.");

constexpr uint64_t LockTimeoutMs = 10000;
constexpr uint64_t LockRetryMs = 5;

struct TIniLine {
  // Damaged: a section line that lost a bracket; it ends the section before
  // it without starting one, so its values are read by no section.
  enum TKind { Section, Entry, Damaged, Other } Kind = Other;
  QString Raw;
  QString Name;  // section or value name
  QString Value; // trimmed and unquoted
};

QString Unquoted(const QString &value) {
  if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
      value.back() == value.front())
    return value.mid(1, value.size() - 2);
  return value;
}

TIniLine ParseLine(const QString &raw) {
  TIniLine line;
  line.Raw = raw;
  const QString text = raw.trimmed();
  if (text.startsWith(QLatin1Char('['))) {
    const qsizetype close = text.indexOf(QLatin1Char(']'));
    line.Kind = close < 0 ? TIniLine::Damaged : TIniLine::Section;
    line.Name = text.mid(1, close - 1).trimmed();
    return line;
  }
  const qsizetype equals = text.indexOf(QLatin1Char('='));
  if (text.startsWith(QLatin1Char(';')))
    return line;
  if (equals < 0 && text.endsWith(QLatin1Char(']'))) {
    line.Kind = TIniLine::Damaged;
    return line;
  }
  if (equals <= 0)
    return line;
  line.Kind = TIniLine::Entry;
  line.Name = text.left(equals).trimmed();
  line.Value = Unquoted(text.mid(equals + 1).trimmed());
  return line;
}

bool SameName(const QString &a, const QString &b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Keeps a copy of a damaged file's content beside it and logs it; once per
// damage and process (every access reads the file again, and writes keep the
// damaged lines in place). The copy's path (empty when none could be made) for
// the operator's message, nothing when the damage was known already.
std::optional<QString> KeepDamage(const QString &fileName, const QByteArray &bytes,
                                  const QStringList &damagedLines) {
  static QMutex mutex;
  static QHash<QString, QStringList> reported; // file -> its damaged lines
  {
    const QMutexLocker locker(&mutex);
    if (reported.value(fileName) == damagedLines)
      return std::nullopt;
    reported.insert(fileName, damagedLines);
  }
  QString problem;
  const QString copy = qxfile::KeepDamagedCopy(fileName, bytes, problem);
  DefaultLogger()->SendError(
      copy.isEmpty()
          ? Format("INI-Datei \"%0:s\" ist beschädigt; eine Kopie kann nicht angelegt werden: %1:s",
                   {fileName, problem})
          : Format("INI-Datei \"%0:s\" ist beschädigt; die beschädigte Fassung liegt in \"%1:s\"",
                   {fileName, copy}));
  return copy;
}

// The lines of the file and the line break it uses. A damage not known yet is
// told to the operator at once, or left in `untoldDamage` for a caller that
// holds the write lock.
class TIniContent {
public:
  explicit TIniContent(const QString &fileName, std::optional<QString> *untoldDamage = nullptr) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
      return;
    const QByteArray bytes = file.readAll();
    Parse(QString::fromUtf8(bytes));
    QStringList damaged;
    for (const TIniLine &line : m_Lines)
      if (line.Kind == TIniLine::Damaged)
        damaged << line.Raw;
    if (damaged.isEmpty())
      return;
    const std::optional<QString> copy = KeepDamage(fileName, bytes, damaged);
    if (untoldDamage)
      *untoldDamage = copy;
    else if (copy)
      ReportDamagedFile(fileName, *copy);
  }

  // [first, end) of the section's lines after its header; nullopt when missing.
  std::optional<std::pair<size_t, size_t>> SectionRange(const QString &section) const {
    for (size_t i = 0; i < m_Lines.size(); ++i) {
      if (m_Lines[i].Kind != TIniLine::Section || !SameName(m_Lines[i].Name, section))
        continue;
      size_t end = i + 1;
      while (end < m_Lines.size() && m_Lines[end].Kind != TIniLine::Section &&
             m_Lines[end].Kind != TIniLine::Damaged)
        ++end;
      return std::make_pair(i + 1, end);
    }
    return std::nullopt;
  }

  std::optional<size_t> EntryIndex(const QString &section, const QString &ident) const {
    const auto range = SectionRange(section);
    if (range)
      for (size_t i = range->first; i < range->second; ++i)
        if (m_Lines[i].Kind == TIniLine::Entry && SameName(m_Lines[i].Name, ident))
          return i;
    return std::nullopt;
  }

  // The value lines of the section, in file order.
  std::vector<const TIniLine *> Entries(const QString &section) const {
    std::vector<const TIniLine *> entries;
    if (const auto range = SectionRange(section))
      for (size_t i = range->first; i < range->second; ++i)
        if (m_Lines[i].Kind == TIniLine::Entry)
          entries.push_back(&m_Lines[i]);
    return entries;
  }

  std::vector<TIniLine> &Lines() { return m_Lines; }
  const std::vector<TIniLine> &Lines() const { return m_Lines; }

  void Save(const QString &fileName) const {
    QString text;
    for (const TIniLine &line : m_Lines)
      text += line.Raw + m_LineBreak;
    QString error;
    if (!SaveFileAtomically(fileName, text.toUtf8(), &error))
      throw EQXIniFileError(Format(SNotWritten.Load(), {fileName, error}));
  }

private:
  void Parse(QString text) {
    // An editor may have put a byte-order mark before the first section.
    if (text.startsWith(QChar(0xFEFF)))
      text.remove(0, 1);
    if (text.contains(QStringLiteral("\r\n")))
      m_LineBreak = QStringLiteral("\r\n");
    QStringList raws = text.split(QLatin1Char('\n'));
    if (!raws.isEmpty() && raws.back().isEmpty())
      raws.removeLast();
    for (QString &raw : raws) {
      if (raw.endsWith(QLatin1Char('\r')))
        raw.chop(1);
      m_Lines.push_back(ParseLine(raw));
    }
  }

  std::vector<TIniLine> m_Lines;
  QString m_LineBreak = QStringLiteral("\n");
};

// A write's read, change and replace of the file, under a lock that other
// processes respect: a lock file beside it, as the registry store takes.
class TIniWriteLock {
public:
  explicit TIniWriteLock(const QString &fileName) : m_Lock(fileName + QStringLiteral(".lock")) {
    const uint64_t start = Clock().TickCount();
    while (!m_Lock.tryLock(0)) {
      if (m_Lock.error() != QLockFile::LockFailedError)
        throw EQXIniFileError(Format(SNotWritten.Load(), {fileName, LockCause(fileName, m_Lock.error())}));
      if (TimeElapsed(start, LockTimeoutMs))
        throw EQXIniFileError(Format(SLocked.Load(), {fileName}));
      Clock().Sleep(LockRetryMs);
    }
  }

private:
  static QString LockCause(const QString &fileName, QLockFile::LockError error) {
    const QFileInfo folder(QFileInfo(fileName).absolutePath());
    if (!folder.isDir())
      return qxfile::FileErrorCause(ENOENT);
    if (error == QLockFile::PermissionError)
      return qxfile::FileErrorCause(EACCES);
    // The lock file could not be written.
    return qxfile::LockFileCause(folder.absoluteFilePath());
  }

  QLockFile m_Lock;
};

TIniLine MakeLine(TIniLine::TKind kind, const QString &raw) {
  TIniLine line = ParseLine(raw);
  line.Kind = kind;
  return line;
}

// A name that would not read back as itself: a line break anywhere, a "]"
// in a section, an "=" in an ident or an ident read as a comment or section.
void CheckName(const QString &name, bool ident) {
  const QString trimmed = name.trimmed();
  if (name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r')) ||
      (!ident && name.contains(QLatin1Char(']'))) ||
      (ident && (name.contains(QLatin1Char('=')) || trimmed.isEmpty() ||
                 trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('[')))))
    throw EQXIniFileError(Format(SInvalidName.Load(), {name}));
}

// Reads, changes and saves the file under the write lock; `change` answers
// whether it changed the content. A damage found is told once the lock is
// released: the operator's answer must never hold other writers up.
void ChangeFile(const QString &fileName, const std::function<bool(TIniContent &)> &change) {
  std::optional<QString> untoldDamage;
  const auto tell = qScopeGuard([&] {
    if (untoldDamage)
      ReportDamagedFile(fileName, *untoldDamage);
  });
  const TIniWriteLock lock(fileName);
  TIniContent content(fileName, &untoldDamage);
  if (change(content))
    content.Save(fileName);
}

} // namespace

TQXIniFile::TQXIniFile(QString FileName) : m_FileName(std::move(FileName)) {}

QString TQXIniFile::ReadString(const QString &Section, const QString &Ident, const QString &Default) const {
  const TIniContent content(m_FileName);
  const auto index = content.EntryIndex(Section, Ident);
  return index ? content.Lines()[*index].Value : Default;
}

void TQXIniFile::WriteString(const QString &Section, const QString &Ident, const QString &Value) {
  CheckName(Section, false);
  CheckName(Ident, true);
  if (Value.contains(QLatin1Char('\n')) || Value.contains(QLatin1Char('\r')))
    throw EQXIniFileError(Format(SLineBreak.Load(), {Ident}));
  ChangeFile(m_FileName, [&](TIniContent &content) {
    std::vector<TIniLine> &lines = content.Lines();
    const TIniLine entry = MakeLine(TIniLine::Entry, Ident + QLatin1Char('=') + Value);
    if (const auto index = content.EntryIndex(Section, Ident)) {
      lines[*index] = MakeLine(TIniLine::Entry, lines[*index].Name + QLatin1Char('=') + Value);
    } else if (const auto range = content.SectionRange(Section)) {
      size_t at = range->second;
      while (at > range->first && lines[at - 1].Raw.trimmed().isEmpty())
        --at;
      lines.insert(lines.begin() + qsizetype(at), entry);
    } else {
      if (!lines.empty() && !lines.back().Raw.trimmed().isEmpty())
        lines.push_back(TIniLine{});
      lines.push_back(MakeLine(TIniLine::Section, QLatin1Char('[') + Section + QLatin1Char(']')));
      lines.push_back(entry);
    }
    return true;
  });
}

QStringList TQXIniFile::ReadSection(const QString &Section) const {
  const TIniContent content(m_FileName);
  QStringList names;
  for (const TIniLine *entry : content.Entries(Section))
    names << entry->Name;
  return names;
}

QStringList TQXIniFile::ReadSections() const {
  const TIniContent content(m_FileName);
  QStringList names;
  for (const TIniLine &line : content.Lines())
    if (line.Kind == TIniLine::Section)
      names << line.Name;
  return names;
}

QStringList TQXIniFile::ReadSectionValues(const QString &Section) const {
  const TIniContent content(m_FileName);
  QStringList values;
  for (const TIniLine *entry : content.Entries(Section))
    values << entry->Name + QLatin1Char('=') + entry->Value;
  return values;
}

bool TQXIniFile::SectionExists(const QString &Section) const {
  return TIniContent(m_FileName).SectionRange(Section).has_value();
}

bool TQXIniFile::ValueExists(const QString &Section, const QString &Ident) const {
  return TIniContent(m_FileName).EntryIndex(Section, Ident).has_value();
}

void TQXIniFile::EraseSection(const QString &Section) {
  ChangeFile(m_FileName, [&](TIniContent &content) {
    const auto range = content.SectionRange(Section);
    if (!range)
      return false;
    std::vector<TIniLine> &lines = content.Lines();
    lines.erase(lines.begin() + qsizetype(range->first - 1), lines.begin() + qsizetype(range->second));
    return true;
  });
}

void TQXIniFile::DeleteKey(const QString &Section, const QString &Ident) {
  ChangeFile(m_FileName, [&](TIniContent &content) {
    const auto index = content.EntryIndex(Section, Ident);
    if (!index)
      return false;
    content.Lines().erase(content.Lines().begin() + qsizetype(*index));
    return true;
  });
}
