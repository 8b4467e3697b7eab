/*
 * Finds the program's translation files and switches its language while it runs. Init lists the
 * files of a folder and applies the choice stored in the registry; SetLanguage swaps the program's
 * translator and Qt's own; StoreLanguage writes the choice back. At start, ChooseLanguageAtStart
 * weighs the command-line argument, the stored choice and a start locale, in that order of
 * preference. CreateQXLocalizer has to come first, because it sets the localizer, folder and
 * program name used there; FinalizeQXLocalization clears them and deletes a cache folder made by
 * this process.
 */
#include "library/core/QXLocalization.h"

#include "library/core/QXClasses.h"
#include "library/core/QXCmdLine.h"
#include "library/core/QXDialogService.h"
#include "library/core/QXExceptions.h"
#include "library/core/QXFolders.h"
#include "library/core/QXFormat.h"
#include "library/core/QXLogging.h"
#include "library/core/QXRegistry.h"
#include "library/core/QXResourceString.h"
#include "library/core/QXVersionInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTranslator>

#include <unistd.h>

namespace {

constexpr const char *Unit = "QXLocalization";

QX_RESOURCESTRING(SNotDeleted, Unit,
                  "Die Datei \"%s\" konnte nicht gelöscht werden. Um Fehler in der Übersetzung zu vermeiden, "
                  "löschen Sie diese Datei manuell!");
QX_RESOURCESTRING(SLangValueName, Unit, "Abkürzung");
QX_RESOURCESTRING(SLangCaption, Unit, "Sprache");
QX_RESOURCESTRING(SNoLanguageFile, Unit, "Die Sprache \"%s\" ist nicht vorhanden.");
QX_RESOURCESTRING(SLanguageNotLoaded, Unit, "Die Sprachdatei \"%s\" konnte nicht geladen werden.");

const QString LangSwitch = QStringLiteral("Lang");
const QString LocalizerExtName = QStringLiteral("LocalizerExt");
const QString NativeExtension = QStringLiteral("ntv");
const QString TranslationSuffix = QStringLiteral(".qm");
// The language the program is written in.
constexpr LCID NativeLocale = 0x0407;

// clang-format off
constexpr TQXLocaleInfo Locales[] = {
    {0x0007, "DEU", "de"},    {0x0407, "DEU", "de_DE"}, {0x0807, "DES", "de_CH"}, {0x0C07, "DEA", "de_AT"},
    {0x1007, "DEL", "de_LU"}, {0x1407, "DEC", "de_LI"},
    {0x0009, "ENU", "en"},    {0x0409, "ENU", "en_US"}, {0x0809, "ENG", "en_GB"}, {0x0C09, "ENA", "en_AU"},
    {0x1009, "ENC", "en_CA"}, {0x1409, "ENZ", "en_NZ"}, {0x1809, "ENI", "en_IE"},
    {0x000C, "FRA", "fr"},    {0x040C, "FRA", "fr_FR"}, {0x080C, "FRB", "fr_BE"}, {0x0C0C, "FRC", "fr_CA"},
    {0x100C, "FRS", "fr_CH"}, {0x140C, "FRL", "fr_LU"},
    {0x0010, "ITA", "it"},    {0x0410, "ITA", "it_IT"}, {0x0810, "ITS", "it_CH"},
    {0x000A, "ESP", "es"},    {0x040A, "ESP", "es_ES"}, {0x080A, "ESM", "es_MX"},
    {0x0013, "NLD", "nl"},    {0x0413, "NLD", "nl_NL"}, {0x0813, "NLB", "nl_BE"},
    {0x0016, "PTB", "pt"},    {0x0416, "PTB", "pt_BR"}, {0x0816, "PTG", "pt_PT"},
    {0x0015, "PLK", "pl"},    {0x0415, "PLK", "pl_PL"}, {0x0005, "CSY", "cs"},    {0x0405, "CSY", "cs_CZ"},
    {0x000E, "HUN", "hu"},    {0x040E, "HUN", "hu_HU"}, {0x0019, "RUS", "ru"},    {0x0419, "RUS", "ru_RU"},
    {0x001D, "SVE", "sv"},    {0x041D, "SVE", "sv_SE"}, {0x0006, "DAN", "da"},    {0x0406, "DAN", "da_DK"},
    {0x0014, "NOR", "nb"},    {0x0414, "NOR", "nb_NO"}, {0x000B, "FIN", "fi"},    {0x040B, "FIN", "fi_FI"},
    {0x001F, "TRK", "tr"},    {0x041F, "TRK", "tr_TR"},
};
// clang-format on

std::unique_ptr<TQXLocalizerOnFly> TheLocalizer;
// Set by CreateQXLocalizer together with LanguageProgram and read when the start language is
// chosen, which may happen later in a start-up procedure.
QString LanguageFolder;
QString LanguageProgram;
// The cache folder when this process made it; deleted at the end.
QString OwnCacheFolder;

QString ProgramName() {
  return QFileInfo(ProgramFileName()).completeBaseName();
}

QString ProgramFolder() {
  return QFileInfo(ProgramFileName()).path();
}

// The abbreviation of "<program>.<abbreviation>.qm"; empty for another name.
QString TranslationAbbreviation(const QString &fileName, const QString &programName) {
  // For "prog.DES.qm" and the program "prog" the prefix has 5 characters, and 11 - 5 - 3 leaves
  // the 3 characters "DES".
  const QString prefix = programName + QLatin1Char('.');
  if (!fileName.startsWith(prefix) || !fileName.endsWith(TranslationSuffix))
    return QString();
  return fileName.mid(prefix.size(), fileName.size() - prefix.size() - TranslationSuffix.size());
}

// Accepts "ntv" as well, so a caller that means real languages has to exclude it separately.
bool IsLanguageAbbreviation(const QString &text) {
  static const QRegularExpression letters(QStringLiteral("^[A-Za-z]{2,3}$"));
  return letters.match(text).hasMatch();
}

// The stored choice when it counts as present.
QString StoredAbbreviation(const QString &regKey) {
  // A registry that cannot be read counts as no choice, like an empty value, "exe" or "ntv" in any
  // case. " DES " gives "DES".
  QString value;
  try {
    TQXRegIniFile registry(HKEY_CURRENT_USER, KEY_READ, true, false, regKey);
    value = registry.ReadString(QString(), LocalizerExtName, QString());
  } catch (const EQXRegistry &) {
    return QString();
  }
  const QString lower = value.trimmed().toLower();
  return lower.isEmpty() || lower == QLatin1String("exe") || lower == NativeExtension ? QString()
                                                                                      : value.trimmed();
}

// The cache folder: <local application data>Localization<session>, the
// temporary folder when it cannot be made.
QString MakeCacheFolder() {
  // The session id makes processes of one session share a folder: session 4711 uses
  // "Localization4711". If the id cannot be had, 0 takes its place.
  const pid_t session = getsid(0);
  const QString folder = GetLocalAppDataFolder(false) + QStringLiteral("Localization") +
                         QString::number(session < 0 ? 0 : session);
  // Looked up before mkpath, because just the process that creates the folder may delete it at its
  // end; others could still be using a folder found here.
  const bool existed = QFileInfo(folder).isDir();
  if (existed || QDir().mkpath(folder)) {
    if (!existed)
      OwnCacheFolder = folder;
    // The closing slash is needed, since SetLanguage appends the file name directly.
    return folder + QLatin1Char('/');
  }
  return GetTempFolder();
}

void Trace(const QString &text) {
  GeneralLogger()->Send(text, QString::fromLatin1(Unit));
}

void RemoveTranslator(std::unique_ptr<QTranslator> &translator) {
  // Without an application object there is nothing to remove the translator from, but it is still
  // freed.
  if (translator && QCoreApplication::instance())
    QCoreApplication::removeTranslator(translator.get());
  translator.reset();
}

} // namespace

const TQXLocaleInfo *FindLocaleInfo(LCID Locale) {
  for (const TQXLocaleInfo &info : Locales)
    if (info.Locale == Locale)
      return &info;
  return nullptr;
}

// Returns 0 for an empty or unknown abbreviation; case and outer blanks do not matter.
LCID LocaleFromAbbreviation(const QString &Abbreviation) {
  const QString wanted = Abbreviation.trimmed();
  if (wanted.isEmpty())
    return 0;
  for (const TQXLocaleInfo &info : Locales) {
    QString name = QString::fromLatin1(info.Abbreviation);
    // Locales below 1024 are bare languages and match by two letters: "DE" gives 0x0007, while
    // "DEU" passes that entry by and gives 0x0407.
    if (info.Locale < 1024)
      name.truncate(2);
    if (wanted.compare(name, Qt::CaseInsensitive) == 0)
      return info.Locale;
  }
  return 0;
}

LCID LocaleFromName(const QString &Name) {
  // Drops the encoding and modifier: "de-AT.UTF-8" becomes "de_AT" and gives 0x0C07.
  QString name = Name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
  name.replace(QLatin1Char('-'), QLatin1Char('_'));
  for (const TQXLocaleInfo &info : Locales)
    if (name.compare(QLatin1String(info.Name), Qt::CaseInsensitive) == 0)
      return info.Locale;
  // An unlisted region falls back to its language: "de_XX" gives 0x0007. "C" matches nothing and
  // gives 0.
  const QString language = name.section(QLatin1Char('_'), 0, 0);
  for (const TQXLocaleInfo &info : Locales)
    if (info.Locale < 1024 && language.compare(QLatin1String(info.Name), Qt::CaseInsensitive) == 0)
      return info.Locale;
  return 0;
}

QString LanguageName(LCID Locale) {
  const TQXLocaleInfo *language = FindLocaleInfo(PrimaryLanguage(Locale));
  if (!language)
    return QString();
  QString name = QLocale(QString::fromLatin1(language->Name)).nativeLanguageName();
  // Qt's native name for English may be that of a regional variety, so the plain name is set here.
  if (PrimaryLanguage(Locale) == 0x09)
    name = QStringLiteral("English");
  if (!name.isEmpty())
    name[0] = name[0].toUpper();
  return name;
}

// Completes a bare language with a region, preferably the user's: 0x07 with the user default
// 0x0807 gives 0x0807, with 0x0409 it gives 0x0407. A locale that has a region stays as it is.
LCID FullLocale(LCID Locale, LCID UserDefault) {
  if (Locale >= 1024)
    return Locale;
  if (PrimaryLanguage(UserDefault) == Locale)
    return UserDefault;
  return Locale + 1024;
}

LCID ProcessLocale() {
  // The first variable that is not empty decides, even if its value is unknown: LC_ALL=C gives 0
  // although LANG is de_DE.
  for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty())
      return LocaleFromName(value);
  }
  return 0;
}

// --- TQXLocalizerOnFly

TQXLocalizerOnFly::TQXLocalizerOnFly() = default;

TQXLocalizerOnFly::~TQXLocalizerOnFly() {
  Release();
  RemoveTranslator(m_QtTranslator);
}

int TQXLocalizerOnFly::IndexOf(LCID Locale) const {
  for (size_t i = 0; i < m_Languages.size(); ++i)
    if (m_Languages[i].Locale == Locale)
      return int(i);
  return -1;
}

// Lists the languages, starts in the native one and then applies the stored choice. Throws when
// the stored language has no file or its file cannot be loaded.
void TQXLocalizerOnFly::Init(const QString &RegKey, const QString &Folder, const QString &ProgramName) {
  m_RegKey = RegKey;
  m_Languages.clear();
  const QFileInfoList files = QDir(Folder).entryInfoList(
      {ProgramName + QStringLiteral(".*") + TranslationSuffix}, QDir::Files, QDir::Name);
  for (const QFileInfo &file : files) {
    const QString abbreviation = TranslationAbbreviation(file.fileName(), ProgramName);
    TQXLanguage language;
    language.FileName = file.absoluteFilePath();
    language.Native = abbreviation.compare(NativeExtension, Qt::CaseInsensitive) == 0;
    // The file "ntv" stands for the native language, so it is listed as 0x0407 with the
    // abbreviation "DEU".
    language.Locale = language.Native ? NativeLocale : LocaleFromAbbreviation(abbreviation);
    language.Abbreviation = language.Native ? QString::fromLatin1(FindLocaleInfo(NativeLocale)->Abbreviation)
                                            : abbreviation.toUpper();
    // Unknown abbreviations are left out, and of two files for one locale the first by name stays:
    // "prog.DEU.qm" comes before "prog.ntv.qm" and keeps it off the list.
    if (language.Locale != 0 && IndexOf(language.Locale) < 0)
      m_Languages.push_back(language);
  }
  m_CurrentLocale = NativeLocale;
  // The program's own texts need no translator in the native language, but Qt's do, as their
  // source is English.
  LoadQtTranslation(NativeLocale);
  // Set before the stored choice is tried, so that the list stays usable if that throws;
  // ChooseLanguageAtStart goes on with it.
  m_Initialized = true;
  const QString stored = StoredAbbreviation(RegKey);
  if (stored.isEmpty())
    return;
  const int index = IndexOf(LocaleFromAbbreviation(stored));
  if (index < 0)
    throw EQXException(Format(SNoLanguageFile.Load(), {stored}));
  SetLanguage(index);
}

void TQXLocalizerOnFly::SetLanguage(int Index) {
  // An index outside the list, -1 included, throws std::out_of_range before anything has changed.
  const TQXLanguage &language = m_Languages.at(size_t(Index));
  // The new translator is loaded completely before the old one is released, so a file that fails
  // to load leaves the current language in place. For the native language it stays null and the
  // source texts show.
  std::unique_ptr<QTranslator> translator;
  if (!language.Native) {
    // Loaded from a copy: the program's own file may be replaced while it runs.
    QString file = language.FileName;
    if (!m_CacheFolder.isEmpty()) {
      const QString copy = m_CacheFolder + QFileInfo(file).fileName();
      // QFile::copy refuses to overwrite, so an older copy has to go first. If copying fails, the
      // original file is loaded.
      QFile::remove(copy);
      if (QFile::copy(file, copy))
        file = copy;
    }
    translator = std::make_unique<QTranslator>();
    if (!translator->load(file))
      throw EQXException(Format(SLanguageNotLoaded.Load(), {language.FileName}));
  }
  Release();
  m_Translator = std::move(translator);
  // Without an application object the translator is kept but not installed.
  if (m_Translator && QCoreApplication::instance())
    QCoreApplication::installTranslator(m_Translator.get());
  m_CurrentLocale = language.Locale;
  LoadQtTranslation(language.Locale);
  Trace(QStringLiteral("Sprache ") + language.Abbreviation);
}

// Replaces the translator for Qt's own texts. If the locale is unlisted or Qt has no file for it,
// the old one is gone all the same and Qt shows its English source texts.
void TQXLocalizerOnFly::LoadQtTranslation(LCID Locale) {
  RemoveTranslator(m_QtTranslator);
  const TQXLocaleInfo *info = FindLocaleInfo(Locale);
  if (!info)
    return;
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QLocale(QString::fromLatin1(info->Name)), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    Trace(QStringLiteral("Qt translation missing: ") + QString::fromLatin1(info->Name));
    return;
  }
  m_QtTranslator = std::move(translator);
  if (QCoreApplication::instance())
    QCoreApplication::installTranslator(m_QtTranslator.get());
}

void TQXLocalizerOnFly::StoreLanguage() const {
  // A current locale without an entry in the list is not stored, so the earlier choice remains.
  const int index = IndexOf(m_CurrentLocale);
  if (index < 0)
    return;
  TQXRegIniFile registry(HKEY_CURRENT_USER, KEY_ALL_ACCESS, false, true, m_RegKey);
  // The native language is stored as "DEU", not "ntv", so StoredAbbreviation takes it for a real
  // choice next time.
  registry.WriteString(QString(), LocalizerExtName, m_Languages[size_t(index)].Abbreviation);
}

void TQXLocalizerOnFly::Release() {
  RemoveTranslator(m_Translator);
}

// --- start-up

TQXLocalizerOnFly *Localizer() {
  return TheLocalizer.get();
}

// Switches to the listed translation nearest to Locale, leaving the native entry out. Returns
// false, with the language unchanged, when Locale is 0, nothing fits or loading fails.
bool SelectLanguage(LCID Locale) {
  TQXLocalizerOnFly *localizer = Localizer();
  if (!localizer || Locale == 0)
    return false;
  const std::vector<TQXLanguage> &languages = localizer->Languages();
  const auto find = [&](auto matches) {
    for (size_t i = 0; i < languages.size(); ++i)
      if (!languages[i].Native && matches(languages[i]))
        return int(i);
    return -1;
  };
  // Three searches from near to far: the same locale, its bare language, then any region of that
  // language. With DES and ENU listed, 0x0C07 fails the first two and finds DES through the shared
  // language 0x07.
  int index = find([&](const TQXLanguage &language) { return language.Locale == Locale; });
  if (index < 0)
    index = find([&](const TQXLanguage &language) { return language.Locale == PrimaryLanguage(Locale); });
  if (index < 0)
    index = find([&](const TQXLanguage &language) {
      return PrimaryLanguage(language.Locale) == PrimaryLanguage(Locale);
    });
  if (index < 0)
    return false;
  try {
    localizer->SetLanguage(index);
    return true;
  } catch (const Exception &error) {
    Trace(error.Message());
    return false;
  }
}

void LoadLanguageAtStart(LCID Start) {
  QString argument;
  if (TCmdLineSwitches *switches = CmdLineSwitches())
    switches->GetSwitchValue(LangSwitch, argument);
  ChooseLanguageAtStart(argument, Start);
}

void ChooseLanguageAtStart(const QString &Argument, LCID Start) {
  TQXLocalizerOnFly *localizer = Localizer();
  const QString &program = LanguageProgram;
  const QString &folder = LanguageFolder;
  // Runs once per localizer, and only if the native file, such as "prog.ntv.qm", lies in the
  // folder; otherwise the program stays in its source language.
  if (!localizer || localizer->Initialized() ||
      !QFileInfo(folder + QLatin1Char('/') + program + QLatin1Char('.') + NativeExtension + TranslationSuffix)
           .isFile())
    return;
  const QString regKey = GetAppRegKey(HKEY_CURRENT_USER);
  const QString stored = StoredAbbreviation(regKey);
  const bool given = !stored.isEmpty();
  // Has to precede Init, which may already load a translation through the cache.
  localizer->SetCacheFolder(MakeCacheFolder());
  bool chosen = given;
  try {
    localizer->Init(regKey, folder, program);
  } catch (const Exception &error) {
    Trace(error.Message());
    // The stored language could not be applied, so a related one is tried: for "DEA" that may be
    // DES. When an argument is given, this is skipped and the argument gets its turn below.
    chosen = Argument.isEmpty() && given && SelectLanguage(LocaleFromAbbreviation(stored));
  }
  // An argument that fits overrides the stored choice; one that does not leaves the result of Init
  // as it is.
  if (!Argument.isEmpty() && SelectLanguage(LocaleFromAbbreviation(Argument)))
    chosen = true;
  if (!chosen) {
    // A start locale of 0 or one without a fitting file changes nothing, so the native language
    // remains.
    SelectLanguage(Start);
  } else {
    // A stored "DEU" can lead Init to the native entry. SelectLanguage skips that entry, so a
    // translation file for another German locale, such as DES, is taken if there is one; otherwise
    // the native language stays.
    const int index = localizer->IndexOf(localizer->CurrentLocale());
    if (index >= 0 && localizer->Languages()[size_t(index)].Native)
      SelectLanguage(localizer->CurrentLocale());
  }
}

// For a translation file such as "prog.DES.qm", deletes a plain file "prog.DES" beside it. Files
// without a matching .qm are not touched, nor are folders.
void RemoveStaleExtracts(const QString &Folder, const QString &ProgramName) {
  const QDir dir(Folder);
  const QFileInfoList files =
      dir.entryInfoList({ProgramName + QStringLiteral(".*") + TranslationSuffix}, QDir::Files, QDir::Name);
  for (const QFileInfo &file : files) {
    const QString abbreviation = TranslationAbbreviation(file.fileName(), ProgramName);
    if (!IsLanguageAbbreviation(abbreviation) ||
        abbreviation.compare(NativeExtension, Qt::CaseInsensitive) == 0)
      continue;
    const QString extract = dir.absoluteFilePath(ProgramName + QLatin1Char('.') + abbreviation);
    const QFileInfo info(extract);
    if (!info.exists() || !info.isFile())
      continue;
    // A file that cannot be deleted is reported to the user, and the loop goes on with the next.
    if (!QFile::remove(extract))
      ShowOperatorMessage(Format(SNotDeleted.Load(), {extract}), mtWarning, {mbOK});
  }
}

void LoadLanguageOfArguments(const QStringList &Arguments, const QString &Folder,
                             const QString &ProgramName) {
  // The parameter ProgramName hides the function of that name, hence the leading :: in the call.
  CreateQXLocalizer(Folder.isEmpty() ? ProgramFolder() : Folder,
                    ProgramName.isEmpty() ? QString(::ProgramName()) : ProgramName);
  // Takes "/Lang=ENU" as well as "-lang:enu". If several arguments match, the last one wins,
  // because the loop overwrites the value.
  static const QRegularExpression lang(QStringLiteral("^[/-]Lang[:=](.*)$"),
                                       QRegularExpression::CaseInsensitiveOption);
  QString argument;
  for (const QString &candidate : Arguments)
    if (const QRegularExpressionMatch match = lang.match(candidate); match.hasMatch())
      argument = match.captured(1);
  ChooseLanguageAtStart(argument, ProcessLocale());
}

void CreateQXLocalizer(const QString &Folder, const QString &ProgramName) {
  // Replacing an earlier localizer destroys it, which takes its translators out of the
  // application. The new one is not initialized, so a language can be chosen again.
  TheLocalizer = std::make_unique<TQXLocalizerOnFly>();
  LanguageFolder = Folder;
  LanguageProgram = ProgramName;
  RemoveStaleExtracts(Folder, ProgramName);
}

void RegisterQXLocalization() {
  TraceUnitInitializationEnter(GeneralLogger(), QString::fromLatin1(Unit));
  // Registered before the language is chosen, since LoadLanguageAtStart asks the switches for its
  // value.
  RegisterCmdLineSwitchEx(LangSwitch, {}, SLangValueName, {}, SLangCaption);
  CreateQXLocalizer(ProgramFolder(), ProgramName());
  // With a dialog service the choice is left to the start-up procedures; without one it is made
  // right here.
  if (DialogService())
    AddStartupProc([] { LoadLanguageAtStart(); });
  else
    LoadLanguageAtStart();
  TraceUnitInitializationExit(GeneralLogger(), QString::fromLatin1(Unit));
}

void FinalizeQXLocalization() {
  TraceUnitFinalizationEnter(GeneralLogger(), QString::fromLatin1(Unit));
  // Frees the translators before the cache folder is deleted, as they were loaded from copies in
  // it.
  TheLocalizer.reset();
  LanguageFolder.clear();
  LanguageProgram.clear();
  // OwnCacheFolder is empty when the folder already existed, so a folder made by another process
  // stays.
  if (!OwnCacheFolder.isEmpty() && QFileInfo(OwnCacheFolder).isDir())
    QDir(OwnCacheFolder).removeRecursively();
  OwnCacheFolder.clear();
  TraceUnitFinalizationExit(GeneralLogger(), QString::fromLatin1(Unit));
}
