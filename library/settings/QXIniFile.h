#pragma once

// An ini file that behaves like the Windows profile functions: section and
// value names compare ignoring case, section names such as
// "Settings\Reports" are kept verbatim ("\" is no separator), values are read
// trimmed and without enclosing quotes, comments and unknown lines stay as
// they are. Every read sees the file as it is on disk; every write reads,
// changes and replaces the file atomically (a temporary file renamed into
// place) under a lock that the writes of other processes respect ("<file>.lock"
// beside it). A missing or unreadable file reads as empty. A section line that
// lost a bracket ends the section before it, and the values after it belong to
// no section up to the next well-formed section line; such a file is kept in a
// copy beside it and reported to the operator (QXDamagedFiles.h).
#include "library/core/QXExceptions.h"

#include <QStringList>

class EQXIniFileError : public Exception {
public:
  using Exception::Exception;
};

class TQXIniFile {
public:
  explicit TQXIniFile(QString FileName);

  const QString &FileName() const { return m_FileName; }

  QString ReadString(const QString &Section, const QString &Ident, const QString &Default) const;
  // Names with a line break or "=" (in the ident) and values with a line
  // break raise EQXIniFileError, as does a file that cannot be locked or
  // written (the message names the cause).
  void WriteString(const QString &Section, const QString &Ident, const QString &Value);
  // The value names of a section, in file order.
  QStringList ReadSection(const QString &Section) const;
  QStringList ReadSections() const;
  // "name=value" for each value of the section.
  QStringList ReadSectionValues(const QString &Section) const;
  bool SectionExists(const QString &Section) const;
  bool ValueExists(const QString &Section, const QString &Ident) const;
  // Removes the section with its values; nothing when it is missing.
  void EraseSection(const QString &Section);
  void DeleteKey(const QString &Section, const QString &Ident);
  // Every write is on disk when it returns; nothing is pending.
  void UpdateFile() {}

private:
  QString m_FileName;
};
