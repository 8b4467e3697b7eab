/*
 * Works out which registry keys hold the application's settings and reads and writes values
 * through an ini file placed on one key. The path builders start from the company name, add a
 * developer key when there is one, and append the product name; the scope functions pair such a
 * path with its root. SetPath opens the key and notes the outcome in m_PathOpen, which later reads
 * and writes consult first. Store errors raised inside Guarded come out as EQXRegistry. The
 * update-mode functions combine both halves across the three scopes.
 */
#include "library/core/QXRegistry.h"

#include "library/core/QXAppIdentity.h"
#include "library/core/QXFormat.h"
#include "library/core/QXResourceString.h"

#include <QtEndian>

#include <bit>

namespace {

// The two placeholders stand without a separator because the paths built here begin with a
// backslash, as in HKEY_CURRENT_USER\Software\X.
QX_RESOURCESTRING(SKeyNotOpened, "QXRegistry", "Der Schlüssel %0:s%1:s kann nicht geöffnet werden.");

const QString DefaultUserPrefix = QStringLiteral("\\.DEFAULT");
const QLatin1Char Backslash('\\');

// Runs a registry operation; the store's own error becomes EQXRegistry.
template <class F> auto Guarded(F &&call) -> decltype(call()) {
  try {
    return call();
  } catch (const ERegistryError &error) {
    // Carries over the message only; exceptions of other types pass through unchanged.
    throw EQXRegistry(error);
  }
}

// The prefix must be a whole path component: "\.default\Software" matches, "\.DEFAULTS" does not.
// The startsWith test comes first and makes the index in the last comparison valid, since a longer
// path has a character there.
bool HasDefaultUserPrefix(const QString &path) {
  return path.startsWith(DefaultUserPrefix, Qt::CaseInsensitive) &&
         (path.size() == DefaultUserPrefix.size() || path[DefaultUserPrefix.size()] == Backslash);
}

QString WithoutLeadingBackslash(const QString &path) {
  return path.startsWith(Backslash) ? path.mid(1) : path;
}

// Fixes the byte order, so the stored value does not depend on the host. The uninitialized buffer
// is fully overwritten by the eight bytes.
QByteArray EightBytes(quint64 bits) {
  QByteArray bytes(sizeof bits, Qt::Uninitialized);
  qToLittleEndian(bits, bytes.data());
  return bytes;
}

} // namespace

// --- key layout

TQXRegKeys BuildCompanyRegKeys(HKEY RootKey) {
  const QString prefix = RootKey == HKEY_USERS ? DefaultUserPrefix : QString();
  const QString software = prefix + QStringLiteral("\\Software\\");
  TQXRegKeys keys{software + GetCompanyName()};
  // Without this test an empty developer name would add the bare key "\Software\". The company key
  // is always in the list, in first place, which is what lets GetCompanyRegKey and GetAppRegKey
  // call first().
  if (!GetDeveloperName().isEmpty())
    keys.append(software + GetDeveloperName());
  return keys;
}

QString GetCompanyRegKey(HKEY RootKey) {
  return BuildCompanyRegKeys(RootKey).first();
}

TQXRegKeys BuildAppRegKeys(HKEY RootKey) {
  TQXRegKeys keys = BuildCompanyRegKeys(RootKey);
  for (QString &key : keys) {
    // An empty company name leaves the key ending in a backslash already; adding another would
    // double it.
    if (!key.endsWith(Backslash))
      key += Backslash;
    key += GetProductName();
  }
  return keys;
}

QString GetAppRegKey(HKEY RootKey) {
  return BuildAppRegKeys(RootKey).first();
}

QString GetSurfaceRegKey(HKEY RootKey) {
  return GetAppRegKey(RootKey) + QStringLiteral("\\Surface");
}

HKEY GetScopeRootKey(int Scope) {
  switch (Scope) {
  case 0:
    return HKEY_LOCAL_MACHINE;
  case 1:
    return HKEY_USERS;
  case 2:
    return HKEY_CURRENT_USER;
  default:
    throw ERangeError();
  }
}

QString GetScopeAppRegKey(int Scope) {
  return GetAppRegKey(GetScopeRootKey(Scope));
}

HKEY CrashReportRootKey() {
  return HKEY_CURRENT_USER;
}

// The path holds no product name, so applications with the same company name share this key.
QString CrashReportRegKey() {
  return GetCompanyRegKey(HKEY_CURRENT_USER) + QStringLiteral("\\EurekaLog");
}

QString CrashReportValueName(int Index) {
  switch (Index) {
  case 0:
    return QStringLiteral("EmailSendMode");
  case 1:
    return QStringLiteral("WebSendMode");
  default:
    throw EQXRegistry(Format("QXEurekaLogName not defined (%d)", {Index}));
  }
}

QString UpdatesValueName() {
  return QStringLiteral("Updates");
}

QString RootKeyName(HKEY RootKey) {
  static const char *const names[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",     "HKEY_LOCAL_MACHINE",
                                      "HKEY_USERS",        "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG",
                                      "HKEY_DYN_DATA"};
  // The names stand in the order of the root handles, so the distance from HKEY_CLASSES_ROOT is
  // the index: HKEY_CURRENT_USER is one above it and gives 1. A smaller RootKey would wrap in this
  // unsigned subtraction, hence the separate comparison below.
  const quint32 index = RootKey - HKEY_CLASSES_ROOT;
  if (RootKey >= HKEY_CLASSES_ROOT && index < std::size(names))
    return QString::fromLatin1(names[index]);
  return Format("%.8x", {RootKey});
}

// --- TQXRegIniFile

TQXRegIniFile::TQXRegIniFile(quint32 Access) : TRegIniFile(QString(), Access) {}

TQXRegIniFile::TQXRegIniFile(HKEY RootKey, quint32 Access, bool ReadOnly, bool CanCreate, const QString &Path)
    : TQXRegIniFile(Access) {
  SetPath(RootKey, Path, ReadOnly, CanCreate);
}

// Brings the path into the form its root needs, then opens it and records the result in m_PathOpen
// instead of raising when the open call answers false. With HKEY_USERS, "\Software\X" becomes
// "\.DEFAULT\Software\X"; passing that result on with HKEY_CURRENT_USER turns it back into
// "\Software\X".
void TQXRegIniFile::SetPath(HKEY RootKey, const QString &Path, bool ReadOnly, bool CanCreate) {
  m_ReadOnly = ReadOnly;
  m_CanCreate = CanCreate;
  if (RootKey != GetRootKey() || Path != m_Path) {
    if (RootKey == HKEY_USERS)
      m_Path =
          HasDefaultUserPrefix(Path) ? Path : DefaultUserPrefix + Backslash + WithoutLeadingBackslash(Path);
    else
      m_Path = HasDefaultUserPrefix(Path) ? Path.mid(DefaultUserPrefix.size()) : Path;
    SetRootKey(RootKey);
  }
  // CurrentPath is compared without a leading backslash, so it is taken off here and put back for
  // opening. "Software\X" and "\Software\X" therefore open the same key.
  const QString wanted = WithoutLeadingBackslash(m_Path);
  if (HasCurrentKey() && CurrentPath() == wanted && m_PathOpen)
    return;
  CloseKey();
  const QString absolute = Backslash + wanted;
  m_PathOpen = ReadOnly ? OpenKeyReadOnly(absolute) : OpenKey(absolute, CanCreate);
}

// Guards the writing and deleting methods; they call it before touching the store, so the message
// can name the root and path that failed to open.
void TQXRegIniFile::CheckPathOpen() const {
  if (!m_PathOpen)
    throw EQXRegistry(Format(SKeyNotOpened.Load(), {RootKeyName(GetRootKey()), m_Path}));
}

QString TQXRegIniFile::ReadString(const QString &Section, const QString &Name, const QString &Default) {
  if (!m_PathOpen)
    return Default;
  return Guarded([&] { return TRegIniFile::ReadString(Section, Name, Default); });
}

qint32 TQXRegIniFile::ReadInteger(const QString &Section, const QString &Name, qint32 Default) {
  if (!m_PathOpen)
    return Default;
  return Guarded([&] { return TRegIniFile::ReadInteger(Section, Name, Default); });
}

// Goes through ReadInteger, so its string conversion and its errors apply here too; any number
// other than 0 is true.
bool TQXRegIniFile::ReadBool(const QString &Section, const QString &Name, bool Default) {
  return ReadInteger(Section, Name, Default ? 1 : 0) != 0;
}

qint64 TQXRegIniFile::ReadBinaryStream(const QString &Section, const QString &Name, QIODevice &Stream) {
  if (!m_PathOpen)
    return 0;
  // Only the registry access runs inside Guarded; the bytes are copied out first and written to
  // Stream afterwards.
  const QByteArray bytes = Guarded([&] {
    TSectionScope scope(*this, Section, false);
    if (!scope.IsOpen() || !ValueExists(Name))
      return QByteArray();
    const TRegDataType type = GetDataType(Name);
    return type == rdBinary || type == rdUnknown ? ReadBinaryData(Name) : QByteArray();
  });
  // A value holding no bytes ends up here as well, so callers cannot tell it from a missing one;
  // Stream is not touched.
  if (bytes.isEmpty())
    return 0;
  const qint64 written = Stream.write(bytes);
  // QIODevice reports a failed write as -1, which becomes 0, so the result is never negative.
  return written < 0 ? 0 : written;
}

void TQXRegIniFile::WriteString(const QString &Section, const QString &Name, const QString &Value) {
  CheckPathOpen();
  Guarded([&] { TRegIniFile::WriteString(Section, Name, Value); });
}

void TQXRegIniFile::WriteInteger(const QString &Section, const QString &Name, qint32 Value) {
  CheckPathOpen();
  Guarded([&] { TRegIniFile::WriteInteger(Section, Name, Value); });
}

void TQXRegIniFile::WriteBool(const QString &Section, const QString &Name, bool Value) {
  WriteInteger(Section, Name, Value ? 1 : 0);
}

// Common path of the stream, float, currency and date writers; the key check and the error
// conversion for them sit here.
void TQXRegIniFile::WriteBinary(const QString &Section, const QString &Name, const QByteArray &Bytes) {
  CheckPathOpen();
  Guarded([&] {
    TSectionScope scope(*this, Section, true);
    if (!scope.IsOpen())
      RaiseSectionWriteError(Name, Section);
    WriteBinaryData(Name, Bytes);
  });
}

// The argument is evaluated first, so the stream has been read to its end even when WriteBinary
// then raises because the key is not open.
void TQXRegIniFile::WriteBinaryStream(const QString &Section, const QString &Name, QIODevice &Stream) {
  WriteBinary(Section, Name, Stream.readAll());
}

// Stores the bit pattern, not a text: 1.0 becomes the bytes 00 00 00 00 00 00 F0 3F.
void TQXRegIniFile::WriteFloat(const QString &Section, const QString &Name, double Value) {
  WriteBinary(Section, Name, EightBytes(std::bit_cast<quint64>(Value)));
}

void TQXRegIniFile::WriteCurrency(const QString &Section, const QString &Name, Currency Value) {
  WriteBinary(Section, Name, EightBytes(quint64(Value.Raw())));
}

void TQXRegIniFile::WriteDateTime(const QString &Section, const QString &Name, TDateTime Value) {
  WriteFloat(Section, Name, Value.Value);
}

void TQXRegIniFile::WriteDate(const QString &Section, const QString &Name, TDateTime Value) {
  WriteFloat(Section, Name, Value.Value);
}

QStringList TQXRegIniFile::ReadSection(const QString &Section) {
  if (!m_PathOpen)
    return QStringList();
  return Guarded([&] { return TRegIniFile::ReadSection(Section); });
}

QStringList TQXRegIniFile::ReadSections() {
  if (!m_PathOpen)
    return QStringList();
  return Guarded([&] { return TRegIniFile::ReadSections(); });
}

void TQXRegIniFile::EraseSection(const QString &Section) {
  CheckPathOpen();
  Guarded([&] { TRegIniFile::EraseSection(Section); });
}

void TQXRegIniFile::DeleteKey(const QString &Section, const QString &Name) {
  CheckPathOpen();
  Guarded([&] { TRegIniFile::DeleteKey(Section, Name); });
}

// WriteInteger leaves a string value a string, so a caller that wants another type has to remove
// the old value first. A missing value, or one already of DataType, is left alone, and a key that
// is not open is passed over silently, unlike in DeleteKey.
void TQXRegIniFile::DeleteValueOfOtherType(const QString &Section, const QString &Name,
                                           TRegDataType DataType) {
  if (!m_PathOpen)
    return;
  Guarded([&] {
    bool otherType = false;
    {
      // The inner block ends this scope before DeleteKey runs, which is given Section again and
      // finds it by itself.
      TSectionScope scope(*this, Section, false);
      otherType = scope.IsOpen() && ValueExists(Name) && GetDataType(Name) != DataType;
    }
    if (otherType)
      TRegIniFile::DeleteKey(Section, Name);
  });
}

// --- update mode

TQXUpdateMode ReadUpdateMode(TQXUpdateMode Default) {
  TQXUpdateMode mode = Default;
  // Runs from HKEY_CURRENT_USER to HKEY_LOCAL_MACHINE, each hit replacing the one before: 2 for
  // the user and 1 for the machine give 1.
  for (int scope = 2; scope >= 0; --scope) {
    TQXRegIniFile registry(GetScopeRootKey(scope), KEY_READ, true, false, GetScopeAppRegKey(scope));
    // Presence is tested separately because a missing value must keep the mode found so far, while
    // a present but unusable one sets it to 0.
    if (!registry.ReadSection(QString()).contains(UpdatesValueName(), Qt::CaseInsensitive))
      continue;
    qint32 value = -1;
    try {
      value = registry.ReadInteger(QString(), UpdatesValueName(), -1);
    } catch (const EQXRegistry &) {
      // a value of another type counts like an unknown number
    }
    mode = value >= 0 && value <= 3 ? TQXUpdateMode(value) : 0;
  }
  return mode;
}

bool WriteUpdateMode(TQXUpdateMode Mode) {
  bool written = false;
  for (int scope = 0; scope <= 2; ++scope) {
    try {
      // When the key can neither be opened nor created, WriteInteger raises EQXRegistry, and the
      // loop goes on with the next root.
      TQXRegIniFile registry(GetScopeRootKey(scope), KEY_ALL_ACCESS, false, true, GetScopeAppRegKey(scope));
      registry.WriteInteger(QString(), UpdatesValueName(), Mode);
      written = true;
    } catch (const EQXRegistry &) {
      // no rights under this root: skipped
    }
  }
  return written;
}
