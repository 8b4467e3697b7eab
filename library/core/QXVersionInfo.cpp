/*
 * Stores version strings in a hash keyed by their full sub-block path and composes the version
 * text from them. The running program's record is filled once from build-time macros and then
 * shared read-only; LoadVersionResource hands out a copy of it for the program's own path and
 * nothing for other paths. SetString and StringValue both build keys through StringSubBlock, so
 * writing and reading agree on them.
 */
#include "library/core/QXVersionInfo.h"

#include "library/core/QXFormat.h"

#include "QXVersionResource.h"

#include <QFileInfo>
#include <QStringList>

void TQXVersionInfo::SetString(quint32 translation, const QString &name, const QString &value) {
  m_Strings.insert(StringSubBlock(translation, name), value);
}

std::optional<QString> TQXVersionInfo::QueryString(const QString &subBlock) const {
  const auto it = m_Strings.constFind(subBlock);
  if (it == m_Strings.constEnd())
    return std::nullopt;
  return *it;
}

QString TQXVersionInfo::StringValue(const QString &name) const {
  if (Translations.isEmpty())
    return QString();
  return QueryString(StringSubBlock(Translations.first(), name)).value_or(QString());
}

QString TQXVersionInfo::StringSubBlock(quint32 translation, const QString &name) {
  // The literal zeros pad words of three hexadecimal digits to four: 0x04E40407 splits into 407
  // and 4E4 and gives "040704E4".
  return Format("\\StringFileInfo\\0%x0%x\\%s", {translation & 0xFFFFu, translation >> 16, name});
}

namespace {

// German, Windows code page 1252.
constexpr quint32 ProgramTranslation = 0x04E40407;

TQXVersionInfo MakeProgramVersionInfo() {
  TQXVersionInfo info;
  TQXFixedFileInfo &fixed = info.Fixed;
  fixed.Signature = 0xFEEF04BD;
  fixed.StrucVersion = 0x00010000;
  // Two 16-bit numbers share each field, so version 2.5 becomes 0x00020005.
  fixed.FileVersionMS = (quint32(QX_VERSION_MAJOR) << 16) | quint32(QX_VERSION_MINOR);
  fixed.FileVersionLS = (quint32(QX_VERSION_PATCH) << 16) | quint32(QX_VERSION_BUILD);
  fixed.ProductVersionMS = fixed.FileVersionMS;
  fixed.ProductVersionLS = fixed.FileVersionLS;
  fixed.FileFlagsMask = 0x3F;
  fixed.FileFlags = QX_VERSION_FILE_FLAGS;
  fixed.FileType = 1; // application
  // StringValue looks under the first translation, so this must be the one the strings below are
  // stored with.
  info.Translations.append(ProgramTranslation);
  const std::pair<const char *, const char *> strings[] = {
      {"CompanyName", QX_VERSION_COMPANY_NAME},       {"FileDescription", QX_VERSION_FILE_DESCRIPTION},
      {"FileVersion", QX_VERSION_FILE_VERSION},       {"InternalName", QX_VERSION_INTERNAL_NAME},
      {"LegalCopyright", QX_VERSION_LEGAL_COPYRIGHT}, {"OriginalFilename", QX_VERSION_ORIGINAL_FILENAME},
      {"ProductName", QX_VERSION_PRODUCT_NAME},       {"ProductVersion", QX_VERSION_PRODUCT_VERSION},
  };
  for (const auto &[name, value] : strings)
    info.SetString(ProgramTranslation, QString::fromLatin1(name), QString::fromUtf8(value));
  return info;
}

} // namespace

const TQXVersionInfo *ProgramVersionInfo() {
  static const TQXVersionInfo info = MakeProgramVersionInfo();
  return &info;
}

QString ProgramFileName() {
  // The link is resolved on the first call only; later calls return the same path.
  static const QString fileName = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  return fileName;
}

QString ProgramBaseName() {
  return QFileInfo(ProgramFileName()).completeBaseName();
}

std::optional<TQXVersionInfo> LoadVersionResource(const QString &fileName) {
  const QString path = QFileInfo(fileName).canonicalFilePath();
  // A file that does not exist has an empty canonical path. Comparing canonical paths lets
  // relative names and symbolic links to the program match too.
  if (path.isEmpty() || path != ProgramFileName())
    return std::nullopt;
  return *ProgramVersionInfo();
}

QString GetVersionText(const TQXVersionInfo *versionInfo) {
  const TQXVersionInfo *info = versionInfo ? versionInfo : ProgramVersionInfo();
  // Padding to four parts keeps the indexes below valid: "1.2" yields "1", "2" and two empty
  // texts, and so "1.2.".
  QStringList parts = info->StringValue(QStringLiteral("FileVersion")).split(QLatin1Char('.'));
  while (parts.size() < 4)
    parts.append(QString());
  const std::initializer_list<TFormatArg> args{parts[0], parts[1], parts[2], parts[3]};
  QString text = Format("%0:s.%1:s.%2:s", args);

  static const std::pair<quint32, const char *> flagTexts[] = {
      {VS_FF_DEBUG, "Debug"},       {VS_FF_INFOINFERRED, "InfoInferred"}, {VS_FF_PATCHED, "Patched"},
      {VS_FF_PRERELEASE, "RC%3:s"}, {VS_FF_PRIVATEBUILD, "Private"},      {VS_FF_SPECIALBUILD, "Special"},
  };
  QStringList flags;
  for (const auto &[bit, flagText] : flagTexts)
    if (info->Fixed.FileFlags & bit)
      flags.append(Format(flagText, args));
  if (!flags.isEmpty())
    text += QStringLiteral(" - ") + flags.join(QStringLiteral(", "));
  return text;
}
