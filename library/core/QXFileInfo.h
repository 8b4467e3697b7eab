#pragma once

// TQXFileInfo: the whole version resource of a file (by default the program's
// own) as properties, with German texts for its flags, operating system and
// file type. Every getter traces its call on the logging kit's default logger.
#include "library/core/QXClasses.h"
#include "library/core/QXVersionInfo.h"

// The German texts of the fixed version numbers, as TQXFileInfo shows them.
QString FileFlagsText(quint32 fileFlags);
QString FileOSText(quint32 fileOS);
QString FileTypeText(quint32 fileType, quint32 fileSubtype);

class TQXFileInfo : public TQXComponent {
  QX_DECLARE_CLASS(TQXFileInfo, TQXComponent)
public:
  explicit TQXFileInfo(TQXComponent *owner = nullptr);

  QString FileName() const;
  // Takes only a different name of an existing file and loads its resource;
  // other names are ignored.
  void SetFileName(const QString &value);

  quint32 Signature() const { return Number("GetSignature", &TQXFixedFileInfo::Signature); }
  quint32 StrucVersion() const { return Number("GetStrucVersion", &TQXFixedFileInfo::StrucVersion); }
  quint32 FileVersionMS() const { return Number("GetFileVersionMS", &TQXFixedFileInfo::FileVersionMS); }
  quint32 FileVersionLS() const { return Number("GetFileVersionLS", &TQXFixedFileInfo::FileVersionLS); }
  quint32 ProductVersionMS() const {
    return Number("GetProductVersionMS", &TQXFixedFileInfo::ProductVersionMS);
  }
  quint32 ProductVersionLS() const {
    return Number("GetProductVersionLS", &TQXFixedFileInfo::ProductVersionLS);
  }
  quint32 FileFlagsMask() const { return Number("GetFileFlagsMask", &TQXFixedFileInfo::FileFlagsMask); }
  quint32 FileFlags() const { return Number("GetFileFlags", &TQXFixedFileInfo::FileFlags); }
  quint32 FileOS() const { return Number("GetFileOS", &TQXFixedFileInfo::FileOS); }
  quint32 FileType() const { return Number("GetFileType", &TQXFixedFileInfo::FileType); }
  quint32 FileSubtype() const { return Number("GetFileSubtype", &TQXFixedFileInfo::FileSubtype); }
  quint32 FileDateMS() const { return Number("GetFileDateMS", &TQXFixedFileInfo::FileDateMS); }
  quint32 FileDateLS() const { return Number("GetFileDateLS", &TQXFixedFileInfo::FileDateLS); }

  // Language in the low word, code page in the high word.
  quint32 Translation() const;
  quint16 TranslationMS() const;
  quint16 TranslationLS() const;

  QString CompanyName() const { return String("CompanyName"); }
  QString FileDescription() const { return String("FileDescription"); }
  QString FileVersion() const { return String("FileVersion"); }
  QString InternalName() const { return String("InternalName"); }
  QString LegalCopyright() const { return String("LegalCopyright"); }
  QString LegalTrademarks() const { return String("LegalTrademarks"); }
  QString OriginalFilename() const { return String("OriginalFilename"); }
  QString ProductName() const { return String("ProductName"); }
  QString ProductVersion() const { return String("ProductVersion"); }
  QString Comments() const { return String("Comments"); }

  QString sFileFlags() const;
  QString sFileOS() const;
  QString sFileType() const;
  // The version text of the running program.
  QString Version() const;

private:
  void LoadVersionInfo();
  quint32 Number(const char *getter, quint32 TQXFixedFileInfo::*field) const;
  QString String(const char *name) const;

  QString m_FileName;
  TQXFixedFileInfo m_Fixed;
  quint32 m_Translation = 0;
  QHash<QString, QString> m_Strings;
};
