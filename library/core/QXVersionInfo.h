#pragma once

// Version resources: the fixed version numbers, the translations and the
// version strings of a program file, and the version text made of them.
//
// The running program's resource comes from the header that CMake generates
// from the project version (generated/QXVersionResource.h). Linux program
// files carry no version resource of their own, so every other file has none.
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// Bits of TQXFixedFileInfo::FileFlags.
inline constexpr quint32 VS_FF_DEBUG = 0x01;
inline constexpr quint32 VS_FF_PRERELEASE = 0x02;
inline constexpr quint32 VS_FF_PATCHED = 0x04;
inline constexpr quint32 VS_FF_PRIVATEBUILD = 0x08;
inline constexpr quint32 VS_FF_INFOINFERRED = 0x10;
inline constexpr quint32 VS_FF_SPECIALBUILD = 0x20;

struct TQXFixedFileInfo {
  quint32 Signature = 0;
  quint32 StrucVersion = 0;
  quint32 FileVersionMS = 0;
  quint32 FileVersionLS = 0;
  quint32 ProductVersionMS = 0;
  quint32 ProductVersionLS = 0;
  quint32 FileFlagsMask = 0;
  quint32 FileFlags = 0;
  quint32 FileOS = 0;
  quint32 FileType = 0;
  quint32 FileSubtype = 0;
  quint32 FileDateMS = 0;
  quint32 FileDateLS = 0;
};

// A version resource. Strings are addressed like the original's sub-blocks:
// "\StringFileInfo\040704E4\ProductName".
class TQXVersionInfo {
public:
  TQXFixedFileInfo Fixed;
  // Language in the low word, code page in the high word.
  QList<quint32> Translations;

  void SetString(quint32 translation, const QString &name, const QString &value);
  // The string of the sub-block, or nothing when the resource lacks it.
  std::optional<QString> QueryString(const QString &subBlock) const;
  // The named string of the first translation; empty when missing.
  QString StringValue(const QString &name) const;

  // "\StringFileInfo\<language><code page>\<name>" in upper-case hexadecimal.
  static QString StringSubBlock(quint32 translation, const QString &name);

private:
  QHash<QString, QString> m_Strings;
};

// The running program's version resource; created on first use.
const TQXVersionInfo *ProgramVersionInfo();

// The version resource of a file, when it has one.
std::optional<TQXVersionInfo> LoadVersionResource(const QString &fileName);

// The program's own file, and its name without folder and extension.
QString ProgramFileName();
QString ProgramBaseName();

// "major.minor.release" of the string "FileVersion", followed by " - " and the
// texts of the set file flags when there are any. Null means the running program.
QString GetVersionText(const TQXVersionInfo *versionInfo = nullptr);
