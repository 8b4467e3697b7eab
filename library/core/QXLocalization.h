#pragma once

// The program's languages. German is the language the program is written in;
// translations are Qt .qm files beside the program, named after it:
// "<program>.ntv.qm" marks the native language (without it there is no
// localization) and "<program>.<abbreviation>.qm" is a translation, the
// abbreviation Windows-style ("ENU", "DEU", "DES"). A translation is loaded
// from a copy in the cache folder, so that the program's files may be replaced
// while it runs. The start-up chooses the language from the switch "Lang", the
// stored choice "LocalizerExt" (under the application key of the current
// user) and the process locale.
//
//   RegisterQXLocalization();   // switch "Lang", stale copies, start-up step
//   ...
//   FinalizeQXLocalization();
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class QTranslator;

// A Windows locale identifier: the primary language in the low 10 bits, the
// sub-language above; below 1024 it names a language only.
using LCID = uint32_t;

inline constexpr LCID PrimaryLanguage(LCID Locale) {
  return Locale & 0x3FF;
}

// Our table of locales: LCID, Windows abbreviation, Qt locale name.
struct TQXLocaleInfo {
  LCID Locale;
  const char *Abbreviation;
  const char *Name;
};
// The row of Locale, or null.
const TQXLocaleInfo *FindLocaleInfo(LCID Locale);
// The locale of an abbreviation, ignoring case; a row that names a language
// only counts with the first two letters of its abbreviation. 0 when none fits.
LCID LocaleFromAbbreviation(const QString &Abbreviation);
// The locale of a Qt locale name ("de_CH", "en"); 0 when the table lacks it.
LCID LocaleFromName(const QString &Name);
// The language's own name ("Deutsch", "English"); empty for an unknown one.
QString LanguageName(LCID Locale);
// Locale itself when it names a sub-language; else UserDefault when that is of
// the same language; else the language's default sub-language (Locale + 1024).
LCID FullLocale(LCID Locale, LCID UserDefault);
// The process locale (LC_ALL, LC_MESSAGES, LANG) as an LCID, 0 when unknown.
LCID ProcessLocale();

struct TQXLanguage {
  LCID Locale = 0;
  QString Abbreviation;
  QString FileName;
  bool Native = false;
};

class TQXLocalizerOnFly {
public:
  TQXLocalizerOnFly();
  ~TQXLocalizerOnFly();
  TQXLocalizerOnFly(const TQXLocalizerOnFly &) = delete;
  TQXLocalizerOnFly &operator=(const TQXLocalizerOnFly &) = delete;

  const std::vector<TQXLanguage> &Languages() const { return m_Languages; }
  // The index of Locale in the language list, -1 when missing.
  int IndexOf(LCID Locale) const;
  LCID CurrentLocale() const { return m_CurrentLocale; }
  bool Initialized() const { return m_Initialized; }
  const QString &CacheFolder() const { return m_CacheFolder; }
  void SetCacheFolder(const QString &Folder) { m_CacheFolder = Folder; }

  // Reads the language list from Folder (files named after ProgramName) and
  // the stored choice "LocalizerExt" under RegKey; the current locale is that
  // choice, else the native language. Raises EQXException when the stored
  // choice names a language without a file.
  void Init(const QString &RegKey, const QString &Folder, const QString &ProgramName);
  // Switches to the language at Index and loads its translation (none for
  // the native language), with Qt's own translation for that language (its
  // dialogs' buttons and captions, where Qt's translations are installed);
  // raises when the program's file cannot be loaded.
  void SetLanguage(int Index);
  // Stores the current language as "LocalizerExt".
  void StoreLanguage() const;
  // Unloads the translation.
  void Release();

private:
  std::vector<TQXLanguage> m_Languages;
  LCID m_CurrentLocale = 0;
  bool m_Initialized = false;
  QString m_RegKey;
  QString m_CacheFolder;
  std::unique_ptr<QTranslator> m_Translator;
  std::unique_ptr<QTranslator> m_QtTranslator;

  void LoadQtTranslation(LCID Locale);
};

// The process's localizer; null before RegisterQXLocalization.
TQXLocalizerOnFly *Localizer();

// Switches to the translation that fits Locale best; false when none fits or the switch failed.
bool SelectLanguage(LCID Locale);
// The start-up choice of the language (once) with the value of the switch
// "Lang"; Start is the process locale.
void LoadLanguageAtStart(LCID Start = ProcessLocale());
// The same with Argument for the switch's value.
void ChooseLanguageAtStart(const QString &Argument, LCID Start);

// Deletes, in Folder, the copies "<ProgramName>.<abbreviation>" left beside a
// translation "<ProgramName>.<abbreviation>.qm" (abbreviations of 2 or 3
// letters only); a copy that cannot be deleted is told to the operator.
void RemoveStaleExtracts(const QString &Folder, const QString &ProgramName);

// The start-up choice for another process of the program (the crash
// reporter), whose command line is not processed: the localizer on the files
// in Folder named after ProgramName (empty: beside the program), with the
// value of a switch "Lang" among Arguments.
void LoadLanguageOfArguments(const QStringList &Arguments, const QString &Folder = QString(),
                             const QString &ProgramName = QString());

// The localizer on the language files in Folder named after ProgramName; the
// stale copies there are removed.
void CreateQXLocalizer(const QString &Folder, const QString &ProgramName);
// The switch "Lang", the localizer on the files beside the program, and
// LoadLanguageAtStart in the start-up chain (at once in a console program).
void RegisterQXLocalization();
// Unloads the translation and deletes the cache folder when this process made it.
void FinalizeQXLocalization();
