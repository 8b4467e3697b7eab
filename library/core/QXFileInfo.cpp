/*
 * Copies a file's version resource into members and answers the getters from that copy. The
 * constructor and SetFileName both lead to LoadVersionInfo, which fills the fixed numbers, the
 * first translation and the strings, so reading a property opens no file. Number and String serve
 * the inline getters of the class, while the free functions turn flags, operating system and type
 * into German text through the tables below. A trace guard at the top of each getter logs its
 * enter and exit.
 */
#include "library/core/QXFileInfo.h"

#include <QFileInfo>
#include <QStringList>

#include <array>

namespace {

// These names are both the keys asked of the resource and the keys of m_Strings. A getter that
// passes String a name not listed here gets an empty text.
constexpr std::array<const char *, 10> VersionStringNames = {
    "CompanyName",     "FileDescription",  "FileVersion", "InternalName",   "LegalCopyright",
    "LegalTrademarks", "OriginalFilename", "ProductName", "ProductVersion", "Comments",
};

// Enter and exit of a getter on the logging kit's default logger.
class TGetterTrace {
public:
  // The name is kept because the destructor needs it again. The exit is logged when the getter's
  // scope ends, after its return value is built, and also when an exception leaves it.
  explicit TGetterTrace(QString name) : m_Name(std::move(name)) { DefaultLogger()->EnterMethod(m_Name); }
  ~TGetterTrace() { DefaultLogger()->ExitMethod(m_Name); }
  // A copy would log a second exit for one enter.
  TGetterTrace(const TGetterTrace &) = delete;
  TGetterTrace &operator=(const TGetterTrace &) = delete;

private:
  QString m_Name;
};

template <class Key> struct TKeyText {
  Key Key_;
  const char *Text;
};

// Compares whole keys, not bits. Null means no match, and each caller picks its own fallback.
template <class Key, size_t N> const char *FindText(const TKeyText<Key> (&table)[N], Key key) {
  for (const auto &entry : table)
    if (entry.Key_ == key)
      return entry.Text;
  return nullptr;
}

// Combined values need their own entry: 0x40004 is not put together from 0x40000 and 4.
constexpr TKeyText<quint32> FileOSTexts[] = {
    {0, "unbekannt"},
    {1, "Win16 API"},
    {2, "PM16"},
    {3, "PM32"},
    {4, "Win32 API"},
    {0x10000, "DOS"},
    {0x10001, "Win16 API auf DOS"},
    {0x10004, "Win32 API auf DOS"},
    {0x20000, "OS/2 16-bit"},
    {0x20002, "PM16 auf OS/2 16-bit"},
    {0x30000, "OS/2 32-bit"},
    {0x30003, "PM32 auf OS/2 32-bit"},
    {0x40000, "Windows NT"},
    {0x40004, "Win32 API auf Windows NT"},
};

// Types 3 and 4 end in a dash because FileTypeText appends the subtype to them. Type 6 has no
// entry and gives an empty text.
constexpr TKeyText<quint32> FileTypeTexts[] = {
    {0, "Unknown"}, {1, "Application"},    {2, "Dynamic Link Library"}, {3, "Device driver - "},
    {4, "Font - "}, {5, "Virtual Device"}, {7, "Static Link Library"},
};

// The position is the subtype number, so the order must stay: 1 is "Printer", 10 is
// "Communication".
constexpr const char *DriverSubtypeTexts[] = {"Unknown",     "Printer", "Keyboard",     "Language",
                                              "Display",     "Mouse",   "Network",      "System",
                                              "Installable", "Sound",   "Communication"};
constexpr const char *FontSubtypeTexts[] = {"Unknown", "Raster", "Vector", "TrueType"};

constexpr TKeyText<quint32> FileFlagTexts[] = {
    {0x01, "Fehlersuche"},  {0x02, "RC"},           {0x04, "Patched"},
    {0x08, "Privatebuild"}, {0x10, "Infoinferred"}, {0x20, "Spezialversion"},
};

// A subtype past the end of the table gives an empty text instead of reading beyond it.
template <size_t N> QString SubtypeText(const char *const (&texts)[N], quint32 subtype) {
  return subtype < N ? QString::fromLatin1(texts[subtype]) : QString();
}

} // namespace

// Texts follow the table's order: 0x03 gives "Fehlersuche, RC". Bits without an entry are left
// out, and 0 gives an empty text.
QString FileFlagsText(quint32 fileFlags) {
  QStringList texts;
  for (const auto &[bit, text] : FileFlagTexts)
    if (fileFlags & bit)
      texts.append(QString::fromLatin1(text));
  return texts.join(QStringLiteral(", "));
}

QString FileOSText(quint32 fileOS) {
  if (const char *text = FindText(FileOSTexts, fileOS))
    return QString::fromLatin1(text);
  // The number is shown in decimal, so 0x10002 becomes "unbekannt: 65538".
  return QStringLiteral("unbekannt: ") + QString::number(fileOS);
}

QString FileTypeText(quint32 fileType, quint32 fileSubtype) {
  const char *text = FindText(FileTypeTexts, fileType);
  if (!text)
    return QString();
  QString result = QString::fromLatin1(text);
  // Only drivers and fonts use the subtype: type 4 with subtype 3 gives "Font - TrueType".
  if (fileType == 3)
    result += SubtypeText(DriverSubtypeTexts, fileSubtype);
  else if (fileType == 4)
    result += SubtypeText(FontSubtypeTexts, fileSubtype);
  return result;
}

TQXFileInfo::TQXFileInfo(TQXComponent *owner) : TQXComponent(owner), m_FileName(ProgramFileName()) {
  LoadVersionInfo();
}

QString TQXFileInfo::FileName() const {
  const TGetterTrace trace(QStringLiteral("GetFileName"));
  return m_FileName;
}

void TQXFileInfo::SetFileName(const QString &value) {
  // Setting the current name again does not reread the file, even if it has changed on disk.
  if (value == m_FileName || !QFileInfo::exists(value))
    return;
  m_FileName = value;
  LoadVersionInfo();
}

void TQXFileInfo::LoadVersionInfo() {
  const std::optional<TQXVersionInfo> info = LoadVersionResource(m_FileName);
  if (!info) {
    // Without a version resource, nothing of a file loaded earlier may stay visible.
    m_Fixed = {};
    m_Translation = 0;
    m_Strings.clear();
    return;
  }
  m_Fixed = info->Fixed;
  // Only the first translation is used, and 0 stands for none. It also selects the block the
  // strings are read from.
  m_Translation = info->Translations.value(0, 0);
  for (const char *name : VersionStringNames) {
    const QString key = QString::fromLatin1(name);
    if (const std::optional<QString> value =
            info->QueryString(TQXVersionInfo::StringSubBlock(m_Translation, key)))
      m_Strings.insert(key, *value);
  }
}

// The member pointer picks the field, so one function serves all the fixed numbers. The getter's
// name is only for the trace.
quint32 TQXFileInfo::Number(const char *getter, quint32 TQXFixedFileInfo::*field) const {
  const TGetterTrace trace(QString::fromLatin1(getter));
  return m_Fixed.*field;
}

QString TQXFileInfo::String(const char *name) const {
  const QString key = QString::fromLatin1(name);
  const TGetterTrace trace(QStringLiteral("Get") + key);
  return m_Strings.value(key);
}

quint32 TQXFileInfo::Translation() const {
  const TGetterTrace trace(QStringLiteral("GetTranslation"));
  return m_Translation;
}

quint16 TQXFileInfo::TranslationMS() const {
  const TGetterTrace trace(QStringLiteral("GetTranslationMS"));
  // For 0x04B00407 this is 0x04B0, code page 1200; TranslationLS gives 0x0407.
  return quint16(m_Translation >> 16);
}

quint16 TQXFileInfo::TranslationLS() const {
  const TGetterTrace trace(QStringLiteral("GetTranslationLS"));
  return quint16(m_Translation & 0xFFFFu);
}

QString TQXFileInfo::sFileFlags() const {
  const TGetterTrace trace(QStringLiteral("GetsFileFlags"));
  // Reads the field directly, since calling FileFlags() would log a second, nested trace.
  return FileFlagsText(m_Fixed.FileFlags);
}

QString TQXFileInfo::sFileOS() const {
  const TGetterTrace trace(QStringLiteral("GetsFileOS"));
  return FileOSText(m_Fixed.FileOS);
}

QString TQXFileInfo::sFileType() const {
  const TGetterTrace trace(QStringLiteral("GetsFileType"));
  return FileTypeText(m_Fixed.FileType, m_Fixed.FileSubtype);
}

QString TQXFileInfo::Version() const {
  const TGetterTrace trace(QStringLiteral("GetVersion"));
  return GetVersionText();
}
