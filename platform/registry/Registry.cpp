/*
 * Implements registry access on top of one file per root, and an ini-style view in which sections
 * are sub-keys. The open key is only a path with two flags, so reads look it up again in the tree
 * from File(), which is loaded anew when the file on disk has changed. Changes pass a callback to
 * Modify(), which finds the key afresh under the file lock and returns whether anything changed.
 * The section methods make a section the open key with a TSectionScope and then call the plain
 * methods.
 */
#include "platform/registry/Registry.h"

#include <QCoreApplication>

#include <algorithm>
#include <cctype>
#include <cstdint>

using qxreg::RegistryKey;
using qxreg::RegistryValue;

namespace {

[[noreturn]] void RaiseTypeError(const QString &name) {
  throw ERegistryError(QCoreApplication::translate("Registry", "Ungültiger Datentyp für '%1'").arg(name));
}

// The integer of a text, read like StrToIntDef: decimal, or
// hexadecimal after "$" or "0x"; nothing when it is no 32-bit number.
std::optional<qint32> TextToInteger(const QString &text) {
  QString digits = text.trimmed();
  bool negative = false;
  if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+'))) {
    negative = digits.front() == QLatin1Char('-');
    digits.remove(0, 1);
  }
  int base = 10;
  if (digits.startsWith(QLatin1Char('$'))) {
    digits.remove(0, 1);
    base = 16;
  } else if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
    digits.remove(0, 2);
    base = 16;
  }
  // toLongLong would itself accept a further sign or prefix, so texts such as "-+5" are stopped
  // here. The bound 0x80 keeps the argument in the range the ctype functions take.
  const auto isDigit = [base](QChar c) {
    return c.unicode() < 0x80 && (base == 16 ? std::isxdigit(c.unicode()) : std::isdigit(c.unicode()));
  };
  const bool plain = !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), isDigit);
  bool ok = false;
  const qint64 magnitude = plain ? digits.toLongLong(&ok, base) : 0;
  // Reached for an empty text, a foreign character and a number too large for 64 bits.
  if (!ok)
    return std::nullopt;
  const qint64 number = negative ? -magnitude : magnitude;
  // "$FFFFFFFF" is 4294967295 and becomes -1, while the same number in decimal fails the range
  // check below. A signed text such as "-$10" skips this branch and gives -16.
  if (base == 16 && !negative && number <= 0xFFFFFFFFLL)
    return qint32(quint32(number)); // hexadecimal texts fill all 32 bits
  if (number < INT32_MIN || number > INT32_MAX)
    return std::nullopt;
  return qint32(number);
}

} // namespace

// ---- TRegistry -----------------------------------------------------------------

TRegistry::TRegistry(quint32 access) : m_access(access) {}

TRegistry::~TRegistry() = default;

void TRegistry::SetRootKey(HKEY root) {
  if (root == m_root)
    return;
  // The open path belongs to the old root's tree, so it goes together with the file object; File()
  // makes the new one on demand.
  CloseKey();
  m_root = root;
  m_file.reset();
}

// Made at first use and kept until the root changes. Null for a root that has no file, which
// callers must check before using it.
qxreg::RegistryRootFile *TRegistry::File() const {
  if (!m_file)
    m_file = qxreg::RegistryRootFile::ForRoot(m_root);
  return m_file.get();
}

// Turns a key text into a full path without asking whether the key exists. With "A\B" open, "C"
// gives A, B, C and "\C" gives just C; doubled backslashes are skipped, and "" gives the open key
// itself. One invalid name makes the whole result empty.
std::optional<QStringList> TRegistry::Resolve(const QString &key) const {
  const bool absolute = key.startsWith(QLatin1Char('\\'));
  QStringList path = absolute || !m_open ? QStringList() : m_path;
  for (const QString &name : key.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
    if (!qxreg::IsValidKeyName(name))
      return std::nullopt;
    path << name;
  }
  return path;
}

void TRegistry::OpenPath(const QStringList &path, bool writable) {
  m_open = true;
  m_writable = writable;
  m_path = path;
}

// When this returns false, the key that was open before is still open, since the state changes
// only in OpenPath at the end.
bool TRegistry::OpenKey(const QString &key, bool canCreate) {
  const auto path = Resolve(key);
  auto *file = File();
  if (!path || !file)
    return false;
  // Looked up first, so that opening an existing key takes no lock and also works on a read-only
  // root.
  if (!file->Tree().Find(*path)) {
    if (!canCreate)
      return false;
    try {
      file->Modify([&](RegistryKey &root) { return root.Create(*path); });
    } catch (const ERegistryError &) {
      return false;
    }
  }
  // The access mask alone decides this; a read-only root is noticed only when a write is tried.
  OpenPath(*path, (m_access & KEY_SET_VALUE) != 0);
  return true;
}

// The cleared write flag makes WriteValue raise and DeleteValue return false, whatever Access()
// holds.
bool TRegistry::OpenKeyReadOnly(const QString &key) {
  const auto path = Resolve(key);
  auto *file = File();
  if (!path || !file || !file->Tree().Find(*path))
    return false;
  OpenPath(*path, false);
  return true;
}

void TRegistry::CloseKey() {
  m_open = false;
  m_writable = false;
  m_path.clear();
}

// Creates the key without opening it; the open key stays the same. Errors from Modify() are raised
// again with the key's name in front.
bool TRegistry::CreateKey(const QString &key) {
  const auto path = Resolve(key);
  auto *file = File();
  const QString failed =
      QCoreApplication::translate("Registry", "Der Schlüssel '%1' kann nicht erstellt werden").arg(key);
  if (!path)
    throw ERegistryError(failed + QStringLiteral(": ") +
                         QCoreApplication::translate("Registry", "ungültiger Name."));
  if (!file)
    throw ERegistryError(failed + QStringLiteral(": ") +
                         QCoreApplication::translate("Registry", "unbekannte Wurzel."));
  try {
    file->Modify([&](RegistryKey &root) { return root.Create(*path); });
  } catch (const ERegistryError &error) {
    throw ERegistryError(failed + QStringLiteral(": ") + error.Message());
  }
  return true;
}

// A relative path counts from the open key, so "" deletes the open key itself. Its path then stays
// set, but lookups find nothing there.
bool TRegistry::DeleteKey(const QString &key) {
  const auto path = Resolve(key);
  auto *file = File();
  // A root cannot be deleted, nor can .DEFAULT, which is put back whenever the tree of HKEY_USERS
  // is loaded. The test for an invalid path comes first because the others dereference it.
  const bool protectedKey = !path || path->isEmpty() ||
                            (m_root == HKEY_USERS && path->size() == 1 &&
                             path->front().compare(QStringLiteral(".DEFAULT"), Qt::CaseInsensitive) == 0);
  if (protectedKey || !file)
    return false;
  bool deleted = false;
  try {
    file->Modify([&](RegistryKey &root) {
      RegistryKey *parent = root.Find(path->mid(0, path->size() - 1));
      deleted = parent && parent->RemoveChild(path->back());
      // False for a missing key, which spares writing the file.
      return deleted;
    });
  } catch (const ERegistryError &) {
    // The file is saved after the callback has run, so deleted can already be true here although
    // nothing reached the disk.
    return false;
  }
  return deleted;
}

bool TRegistry::KeyExists(const QString &key) const {
  const auto path = Resolve(key);
  auto *file = File();
  return path && file && file->Tree().Find(*path);
}

// Null when no key is open, and also when the open key was deleted since, perhaps by another
// process. The pointer belongs to the file's tree: do not keep it across another lookup or a
// Modify(), as either may load a new tree.
const RegistryKey *TRegistry::CurrentKey() const {
  auto *file = File();
  return m_open && file ? file->Tree().Find(m_path) : nullptr;
}

QStringList TRegistry::GetKeyNames() const {
  const RegistryKey *key = CurrentKey();
  return key ? key->ChildNames() : QStringList();
}

const RegistryValue *TRegistry::Value(const QString &name) const {
  const RegistryKey *key = CurrentKey();
  return key ? key->Value(name) : nullptr;
}

bool TRegistry::ValueExists(const QString &name) const {
  return Value(name) != nullptr;
}

TRegDataType TRegistry::GetDataType(const QString &name) const {
  const RegistryValue *value = Value(name);
  return value ? value->DataType() : rdUnknown;
}

int TRegistry::GetDataSize(const QString &name) const {
  const RegistryValue *value = Value(name);
  return value ? value->DataSize() : -1;
}

QStringList TRegistry::GetValueNames() const {
  const RegistryKey *key = CurrentKey();
  return key ? key->ValueNames() : QStringList();
}

bool TRegistry::DeleteValue(const QString &name) {
  // Without these checks a key opened for reading could be changed, as Modify() knows only the
  // root's protection and not the flag of this object.
  if (!m_open || !m_writable || !File())
    return false;
  bool deleted = false;
  try {
    File()->Modify([&](RegistryKey &root) {
      RegistryKey *key = root.Find(m_path);
      deleted = key && key->RemoveValue(name);
      return deleted;
    });
  } catch (const ERegistryError &) {
    return false;
  }
  return deleted;
}

QString TRegistry::ReadString(const QString &name) const {
  const RegistryValue *value = Value(name);
  if (!value)
    return {};
  if (value->type != REG_SZ)
    RaiseTypeError(name);
  return value->text;
}

qint32 TRegistry::ReadInteger(const QString &name) const {
  const RegistryValue *value = Value(name);
  if (!value)
    throw ERegistryError(
        QCoreApplication::translate("Registry", "Der Wert '%1' kann nicht gelesen werden: er fehlt.")
            .arg(name));
  if (value->type != REG_DWORD)
    RaiseTypeError(name);
  // The number is stored unsigned, so 0xFFFFFFFF reads as -1; WriteInteger does the reverse.
  return qint32(value->number);
}

bool TRegistry::ReadBool(const QString &name) const {
  return ReadInteger(name) != 0;
}

QByteArray TRegistry::ReadBinaryData(const QString &name) const {
  const RegistryValue *value = Value(name);
  if (!value)
    return {};
  if (value->type == REG_SZ || value->type == REG_DWORD)
    RaiseTypeError(name);
  return value->bytes;
}

void TRegistry::RaiseWriteError(const QString &name, const QString &reason) {
  throw ERegistryError(
      QCoreApplication::translate("Registry", "Der Wert '%1' kann nicht geschrieben werden: %2")
          .arg(name, reason));
}

void TRegistry::RaiseSectionWriteError(const QString &name, const QString &section) {
  RaiseWriteError(
      name,
      QCoreApplication::translate("Registry", "der Abschnitt '%1' kann nicht geöffnet werden.").arg(section));
}

// The typed write methods all end here. Each failure is raised with the value's name in front,
// including those that come out of Modify().
void TRegistry::WriteValue(RegistryValue value) {
  if (!m_open)
    RaiseWriteError(value.name, QCoreApplication::translate("Registry", "kein Schlüssel geöffnet."));
  if (!m_writable)
    RaiseWriteError(value.name,
                    QCoreApplication::translate("Registry", "der Schlüssel ist nur zum Lesen geöffnet."));
  if (!File())
    RaiseWriteError(value.name, QCoreApplication::translate("Registry", "unbekannte Wurzel."));
  // A value the file already holds is not written again: no lock, no sync.
  const RegistryValue *current = Value(value.name);
  // On a read-only root even an unchanged value goes on to Modify(), so that the write raises
  // there as any other would.
  if (current && current->SameData(value) && !IsRegistryRootReadOnly(m_root))
    return;
  try {
    File()->Modify([&](RegistryKey &root) {
      // Searched again under the lock: the key may have been deleted after it was opened, and a
      // write must not bring it back.
      RegistryKey *key = root.Find(m_path);
      if (!key)
        throw ERegistryError(QCoreApplication::translate("Registry", "der Schlüssel %1 existiert nicht mehr.")
                                 .arg(CurrentPath()));
      return key->SetValue(value);
    });
  } catch (const ERegistryError &error) {
    RaiseWriteError(value.name, error.Message());
  }
}

void TRegistry::WriteString(const QString &name, const QString &value) {
  WriteValue(RegistryValue::String(name, value));
}

void TRegistry::WriteInteger(const QString &name, qint32 value) {
  WriteValue(RegistryValue::Integer(name, quint32(value)));
}

void TRegistry::WriteBool(const QString &name, bool value) {
  WriteInteger(name, value ? 1 : 0);
}

void TRegistry::WriteBinaryData(const QString &name, const QByteArray &value) {
  WriteValue(RegistryValue::Bytes(name, REG_BINARY, value));
}

// Without this, Resolve() would take "\A" from the root instead of from the open key. A text of
// backslashes only becomes "", which stands for the open key.
QString TRegistry::RelativeSection(const QString &section) {
  qsizetype start = 0;
  while (start < section.size() && section[start] == QLatin1Char('\\'))
    ++start;
  return section.mid(start);
}

// The old state is copied before OpenKey replaces it. If the section cannot be opened, the outer
// key is still the open one, so callers must check IsOpen() or they would read and write there.
TRegistry::TSectionScope::TSectionScope(TRegistry &registry, const QString &section, bool create)
    : m_registry(registry), m_open(registry.m_open), m_writable(registry.m_writable), m_isOpen(false),
      m_path(registry.m_path) {
  m_isOpen = registry.OpenKey(RelativeSection(section), create);
}

// Puts the fields back directly instead of reopening: this cannot fail, and a key that was open
// for reading only stays so. A root changed during the scope is not restored.
TRegistry::TSectionScope::~TSectionScope() {
  m_registry.m_open = m_open;
  m_registry.m_writable = m_writable;
  m_registry.m_path = m_path;
}

// ---- TRegIniFile ---------------------------------------------------------------

TRegIniFile::TRegIniFile(const QString &fileName, quint32 access) : TRegistry(access), m_fileName(fileName) {
  OpenKey(fileName, true);
}

QString TRegIniFile::ReadString(const QString &section, const QString &ident, const QString &defaultValue) {
  TSectionScope scope(*this, section, false);
  // The existence check tells a missing value, which gives the default, from a stored empty
  // string, which is returned as it is.
  return scope.IsOpen() && ValueExists(ident) ? ReadString(ident) : defaultValue;
}

qint32 TRegIniFile::ReadInteger(const QString &section, const QString &ident, qint32 defaultValue) {
  TSectionScope scope(*this, section, false);
  if (!scope.IsOpen() || !ValueExists(ident))
    return defaultValue;
  // A stored "$1F" reads as 31 and "abc" as the default. Types other than string and integer raise
  // in the plain ReadInteger below.
  if (GetDataType(ident) == rdString)
    return TextToInteger(ReadString(ident)).value_or(defaultValue);
  return ReadInteger(ident);
}

// Any number but 0 is true, also one stored as a string. The text "true" is no number and gives
// the default.
bool TRegIniFile::ReadBool(const QString &section, const QString &ident, bool defaultValue) {
  return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TRegIniFile::WriteString(const QString &section, const QString &ident, const QString &value) {
  TSectionScope scope(*this, section, true);
  // Going on here would put the value into the outer key.
  if (!scope.IsOpen())
    RaiseSectionWriteError(ident, section);
  WriteString(ident, value);
}

void TRegIniFile::WriteInteger(const QString &section, const QString &ident, qint32 value) {
  TSectionScope scope(*this, section, true);
  if (!scope.IsOpen())
    RaiseSectionWriteError(ident, section);
  // The plain WriteInteger would replace the string by an integer value. A missing value has type
  // rdUnknown and is therefore created as an integer.
  if (GetDataType(ident) == rdString)
    WriteString(ident, QString::number(value));
  else
    WriteInteger(ident, value);
}

void TRegIniFile::WriteBool(const QString &section, const QString &ident, bool value) {
  WriteInteger(section, ident, value ? 1 : 0);
}

QStringList TRegIniFile::ReadSection(const QString &section) {
  TSectionScope scope(*this, section, false);
  return scope.IsOpen() ? GetValueNames() : QStringList();
}

QStringList TRegIniFile::ReadSections() {
  return GetKeyNames();
}

void TRegIniFile::EraseSection(const QString &section) {
  const QString relative = RelativeSection(section);
  // An empty path would mean the open key itself, so "" and "\" erase nothing. A missing section
  // is no error either.
  if (!relative.isEmpty() && KeyExists(relative) && !TRegistry::DeleteKey(relative))
    throw ERegistryError(
        QCoreApplication::translate("Registry", "Der Abschnitt '%1' kann nicht gelöscht werden.")
            .arg(section));
}

void TRegIniFile::DeleteKey(const QString &section, const QString &ident) {
  TSectionScope scope(*this, section, false);
  // Also raises when Access() lacks KEY_SET_VALUE, because the section is then opened for reading
  // only.
  if (scope.IsOpen() && ValueExists(ident) && !DeleteValue(ident))
    throw ERegistryError(
        QCoreApplication::translate("Registry", "Der Wert '%1' kann nicht gelöscht werden.").arg(ident));
}
