#pragma once

// The registry: roots HKEY_CURRENT_USER, HKEY_USERS (with "\.DEFAULT") and
// HKEY_LOCAL_MACHINE, each kept in one file (see RegistryRootFile.h). Key paths use
// "\"; a path starting with "\" is taken from the root, any other from the open key
// (from the root when none is open). Key and value names compare ignoring case and
// keep the case they were created with; "" names a key's default value.
#include "platform/registry/RegistryRootFile.h"
#include "platform/registry/RegistryTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class TRegistry {
public:
  explicit TRegistry(quint32 access = KEY_ALL_ACCESS);
  virtual ~TRegistry();
  TRegistry(const TRegistry &) = delete;
  TRegistry &operator=(const TRegistry &) = delete;

  HKEY RootKey() const { return m_root; }
  // Changing the root closes the open key.
  void SetRootKey(HKEY root);
  // The rights OpenKey asks for.
  quint32 Access() const { return m_access; }
  void SetAccess(quint32 access) { m_access = access; }
  // The open key's path without leading "\", as it was given; empty for the root.
  QString CurrentPath() const { return m_path.join(QLatin1Char('\\')); }
  bool HasCurrentKey() const { return m_open; }

  // Opens with Access(); creates the key when missing and canCreate. False when the
  // key is missing or cannot be created. Writes to a read-only root raise.
  bool OpenKey(const QString &key, bool canCreate);
  // Opens an existing key for reading; never creates anything.
  bool OpenKeyReadOnly(const QString &key);
  void CloseKey();
  // True or raises ERegistryError.
  bool CreateKey(const QString &key);
  // Deletes the key with all its sub-keys; false when it is missing or cannot be deleted.
  bool DeleteKey(const QString &key);
  bool KeyExists(const QString &key) const;
  QStringList GetKeyNames() const;

  bool ValueExists(const QString &name) const;
  // rdUnknown for a missing value.
  TRegDataType GetDataType(const QString &name) const;
  // Bytes of the value (a string counts as UTF-16 with terminator); -1 when missing.
  int GetDataSize(const QString &name) const;
  QStringList GetValueNames() const;
  // False when the value is missing or cannot be deleted.
  bool DeleteValue(const QString &name);

  // Reads raise ERegistryError for a value of another type. A missing value reads
  // as "" or as no bytes; a missing integer raises.
  QString ReadString(const QString &name) const;
  qint32 ReadInteger(const QString &name) const;
  bool ReadBool(const QString &name) const;
  // The bytes of a binary value or of a value of unknown type.
  QByteArray ReadBinaryData(const QString &name) const;

  // Writes replace a value of another type; a failed write raises ERegistryError.
  void WriteString(const QString &name, const QString &value);
  void WriteInteger(const QString &name, qint32 value);
  void WriteBool(const QString &name, bool value);
  void WriteBinaryData(const QString &name, const QByteArray &value);

protected:
  // Makes a section (a path relative to the open key, a leading "\" ignored) the open
  // key for its lifetime; the previous key is open again afterwards.
  class TSectionScope {
  public:
    TSectionScope(TRegistry &registry, const QString &section, bool create);
    ~TSectionScope();
    TSectionScope(const TSectionScope &) = delete;
    TSectionScope &operator=(const TSectionScope &) = delete;
    bool IsOpen() const { return m_isOpen; }

  private:
    TRegistry &m_registry;
    bool m_open, m_writable, m_isOpen;
    QStringList m_path;
  };

  static QString RelativeSection(const QString &section);
  [[noreturn]] static void RaiseWriteError(const QString &name, const QString &reason);
  // The write error of a value whose section could not be opened.
  [[noreturn]] static void RaiseSectionWriteError(const QString &name, const QString &section);

private:
  qxreg::RegistryRootFile *File() const;
  std::optional<QStringList> Resolve(const QString &key) const;
  const qxreg::RegistryKey *CurrentKey() const;
  const qxreg::RegistryValue *Value(const QString &name) const;
  void WriteValue(qxreg::RegistryValue value);
  void OpenPath(const QStringList &path, bool writable);

  HKEY m_root = HKEY_CURRENT_USER;
  quint32 m_access;
  bool m_open = false;
  bool m_writable = false;
  QStringList m_path;
  mutable std::unique_ptr<qxreg::RegistryRootFile> m_file;
};

// An ini file on the registry: its sections are sub-keys of the open key, its idents
// values. Each section access leaves the open key as it was.
class TRegIniFile : public TRegistry {
public:
  // Opens (creating) fileName under HKEY_CURRENT_USER; "" opens the root.
  explicit TRegIniFile(const QString &fileName, quint32 access = KEY_ALL_ACCESS);

  const QString &FileName() const { return m_fileName; }

  using TRegistry::DeleteKey;
  using TRegistry::ReadBool;
  using TRegistry::ReadInteger;
  using TRegistry::ReadString;
  using TRegistry::WriteBool;
  using TRegistry::WriteInteger;
  using TRegistry::WriteString;

  // Default when the section or the value is missing; a value of another type raises.
  QString ReadString(const QString &section, const QString &ident, const QString &defaultValue);
  // A string value is converted (default when it is no number); other types raise.
  qint32 ReadInteger(const QString &section, const QString &ident, qint32 defaultValue);
  bool ReadBool(const QString &section, const QString &ident, bool defaultValue);

  // Writes create the section; a failed write raises ERegistryError.
  void WriteString(const QString &section, const QString &ident, const QString &value);
  // A value stored as a string stays a string.
  void WriteInteger(const QString &section, const QString &ident, qint32 value);
  void WriteBool(const QString &section, const QString &ident, bool value);

  // Value names of a section; sub-keys of the open key.
  QStringList ReadSection(const QString &section);
  QStringList ReadSections();
  // Delete a section with its sub-keys, or one value; raise when it exists and stays.
  void EraseSection(const QString &section);
  void DeleteKey(const QString &section, const QString &ident);

private:
  QString m_fileName;
};
