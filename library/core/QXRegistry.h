#pragma once

// Registry layout of the application: the company, developer and application
// keys under each root, the scopes, the crash-report and update values, and
// TQXRegIniFile, the registry ini file the settings storage uses.
//
// Errors of the registry store reach callers as EQXRegistry.
#include "library/core/QXCurrency.h"
#include "library/core/QXDateTime.h"
#include "library/core/QXExceptions.h"
#include "platform/registry/Registry.h"

#include <QIODevice>
#include <QStringList>

class EQXRegistry : public Exception {
public:
  using Exception::Exception;
  explicit EQXRegistry(const ERegistryError &error) : Exception(error.Message()) {}
};

// Key paths, most significant first.
using TQXRegKeys = QStringList;

// "\Software\<company>" and "\Software\<developer>"; under HKEY_USERS each
// starts with "\.DEFAULT".
TQXRegKeys BuildCompanyRegKeys(HKEY RootKey);
QString GetCompanyRegKey(HKEY RootKey);
// The company keys, each followed by "\<product>".
TQXRegKeys BuildAppRegKeys(HKEY RootKey);
QString GetAppRegKey(HKEY RootKey);
QString GetSurfaceRegKey(HKEY RootKey);

// Scope 0 is HKEY_LOCAL_MACHINE, 1 HKEY_USERS, 2 HKEY_CURRENT_USER; others raise ERangeError.
HKEY GetScopeRootKey(int Scope);
QString GetScopeAppRegKey(int Scope);

HKEY CrashReportRootKey();
QString CrashReportRegKey();
// 0 "EmailSendMode", 1 "WebSendMode"; any other raises EQXRegistry.
QString CrashReportValueName(int Index);

QString UpdatesValueName();

// "HKEY_CURRENT_USER" and the other root names; any other value as eight hexadecimal digits.
QString RootKeyName(HKEY RootKey);

// A registry ini file positioned on a root and a key path; its sections are
// sub-keys of Path. The key at Path is opened read-only when ReadOnly, else
// opened (created when CanCreate). While it cannot be opened, reads give their
// defaults and writes raise EQXRegistry.
class TQXRegIniFile : public TRegIniFile {
public:
  explicit TQXRegIniFile(quint32 Access = KEY_ALL_ACCESS);
  TQXRegIniFile(HKEY RootKey, quint32 Access, bool ReadOnly, bool CanCreate, const QString &Path);

  const QString &Path() const { return m_Path; }
  bool ReadOnly() const { return m_ReadOnly; }
  bool CanCreate() const { return m_CanCreate; }
  // Whether the key at Path is open.
  bool PathOpen() const { return m_PathOpen; }

  // Under HKEY_USERS the path gets the prefix "\.DEFAULT"; under other roots it loses it.
  void SetPath(HKEY RootKey, const QString &Path, bool ReadOnly, bool CanCreate);
  HKEY GetRootKey() const { return RootKey(); }

  QString ReadString(const QString &Section, const QString &Name, const QString &Default);
  // A string value is converted (Default when it is no number); a value of
  // another type than string or integer raises.
  qint32 ReadInteger(const QString &Section, const QString &Name, qint32 Default);
  bool ReadBool(const QString &Section, const QString &Name, bool Default);
  // Appends the bytes of a binary (or untyped) value at the stream's position;
  // the number of bytes, 0 for a missing value or one of another type.
  qint64 ReadBinaryStream(const QString &Section, const QString &Name, QIODevice &Stream);

  void WriteString(const QString &Section, const QString &Name, const QString &Value);
  // A value stored as a string stays a string.
  void WriteInteger(const QString &Section, const QString &Name, qint32 Value);
  void WriteBool(const QString &Section, const QString &Name, bool Value);
  // The bytes from the stream's position to its end, as one binary value.
  void WriteBinaryStream(const QString &Section, const QString &Name, QIODevice &Stream);
  // The 8 bytes of the value (little-endian) as a binary value.
  void WriteFloat(const QString &Section, const QString &Name, double Value);
  void WriteCurrency(const QString &Section, const QString &Name, Currency Value);
  void WriteDateTime(const QString &Section, const QString &Name, TDateTime Value);
  void WriteDate(const QString &Section, const QString &Name, TDateTime Value);

  QStringList ReadSection(const QString &Section);
  QStringList ReadSections();
  void EraseSection(const QString &Section);
  void DeleteKey(const QString &Section, const QString &Name);
  // Deletes the value when the section holds it with another data type.
  void DeleteValueOfOtherType(const QString &Section, const QString &Name, TRegDataType DataType);

private:
  void CheckPathOpen() const;
  void WriteBinary(const QString &Section, const QString &Name, const QByteArray &Bytes);

  QString m_Path;
  bool m_ReadOnly = false;
  bool m_CanCreate = false;
  bool m_PathOpen = true;
};

// The update-check mode 0..3 in the value "Updates" of the application key.
using TQXUpdateMode = quint8;

// Reads "Updates" under HKEY_CURRENT_USER, HKEY_USERS and HKEY_LOCAL_MACHINE;
// the last one found wins. A number outside 0..3 (or a value that is no
// number) reads as 0; without any value the result is Default.
TQXUpdateMode ReadUpdateMode(TQXUpdateMode Default);
// Writes "Updates" under every root that allows it; true when any write succeeded.
bool WriteUpdateMode(TQXUpdateMode Mode);
