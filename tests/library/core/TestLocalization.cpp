// The localizer: abbreviations and locales, the start-up's choice of the
// language among the language files of a program "vorlan", the stale copies
// beside them and the cache folder.
#include "library/core/QXLocalization.h"
#include "library/core/QXRegistry.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The lookup ignores case, so "ENU" and "enu" both give 0x0409. Two letters name a bare language,
// which has no sub-language bits: "DE" is 0x0007, while "DEU" is 0x0407 and "DES" 0x0807. Unknown,
// empty or one-letter input gives 0 and no error.
TEST(Localization, AbbreviationsNameLocalesOfOurTable) {
  const struct {
    const char *Abbreviation;
    LCID Locale;
  } cases[] = {{"ENU", 0x0409}, {"enu", 0x0409}, {"ENG", 0x0809}, {"DES", 0x0807}, {"DEU", 0x0407},
               {"DE", 0x0007},  {"en", 0x0009},  {"XYZ", 0},      {"", 0},         {"D", 0}};
  for (const auto &entry : cases)
    EXPECT_EQ(LocaleFromAbbreviation(QString::fromLatin1(entry.Abbreviation)), entry.Locale)
        << entry.Abbreviation;
  // The encoding after the dot is ignored. A region the table does not have falls back to the bare
  // language, so "en_ZA" gives 0x0009, and "C" names no language at all and gives 0.
  EXPECT_EQ(LocaleFromName(QStringLiteral("de_CH.UTF-8")), 0x0807u);
  EXPECT_EQ(LocaleFromName(QStringLiteral("en_ZA")), 0x0009u);
  EXPECT_EQ(LocaleFromName(QStringLiteral("C")), 0u);
  EXPECT_EQ(LanguageName(0x0807), QStringLiteral("Deutsch"));
  EXPECT_EQ(LanguageName(0x0409), QStringLiteral("English"));
}

// The low ten bits of a locale are its language. 2055 is 0x0807 and so also language 7: the user's
// value is taken. 0x0409 is language 9, so 7 gets its default sub-language instead, 1031 or
// 0x0407. A locale that already has a sub-language stays as it is.
TEST(Localization, FullLocaleTakesTheUsersSubLanguageOfTheSameLanguage) {
  EXPECT_EQ(FullLocale(7, 2055), 2055u);
  EXPECT_EQ(FullLocale(7, 0x0409), 1031u);
  EXPECT_EQ(FullLocale(0x0807, 0x0409), 0x0807u);
}

class LocalizationFiles : public ::testing::Test {
protected:
  // Both leftovers of an earlier test would change the choice: a language file in the folder and
  // an abbreviation stored under the program's key.
  void SetUp() override {
    Folder = qxtest::TempRoot() + QStringLiteral("/program");
    QDir(Folder).removeRecursively();
    QDir().mkpath(Folder);
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    registry.DeleteKey(GetAppRegKey(HKEY_CURRENT_USER));
  }
  // Also runs where no localizer was started, and twice in a row after the table test below, so
  // finalizing has to bear both.
  void TearDown() override { FinalizeQXLocalization(); }

  // Copies the real translation if there is a fixture of that name, else makes an empty file.
  // QFile::copy does not overwrite, so a name can be added again only after its file was removed.
  // A failed ASSERT leaves just this helper, not the calling test.
  void Add(const QString &name) {
    const QString fixture = QStringLiteral(QX_L10N_FIXTURES "/") + name;
    if (QFileInfo::exists(fixture))
      ASSERT_TRUE(QFile::copy(fixture, Folder + QLatin1Char('/') + name));
    else
      Touch(name);
  }
  void Touch(const QString &name) {
    QFile file(Folder + QLatin1Char('/') + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  bool Exists(const QString &name) const { return QFileInfo::exists(Folder + QLatin1Char('/') + name); }

  // The empty section stands for the program's key itself. An empty abbreviation is written as a
  // value too, which replaces the one stored before.
  void Store(const QString &abbreviation) {
    TQXRegIniFile registry(HKEY_CURRENT_USER, KEY_ALL_ACCESS, false, true, GetAppRegKey(HKEY_CURRENT_USER));
    registry.WriteString(QString(), QStringLiteral("LocalizerExt"), abbreviation);
  }

  // The start-up with the value of the switch "Lang" and the process locale Start.
  void Start(const QString &lang, const char *start) {
    CreateQXLocalizer(Folder, QStringLiteral("vorlan"));
    ChooseLanguageAtStart(lang, LocaleFromName(QString::fromLatin1(start)));
  }

  // Without a matching translation translate() returns the source text, so "Datei" alone cannot
  // tell the native language from no localization. The tests therefore check the locale or
  // Initialized() as well.
  static QString Datei() { return QCoreApplication::translate("Test", "Datei"); }

  QString Folder;
};

TEST_F(LocalizationFiles, TheStartChoosesFromSwitchStoredChoiceAndLocale) {
  const struct {
    const char *Stored, *Lang, *Start;
    LCID Locale;
    const char *Datei;
  } cases[] = {
      {"", "", "fr_FR", 0x0407, "Datei"},      // no translation for the locale: the native language
      {"", "", "de_DE", 0x0807, "Datei (CH)"}, // ... else the translation of the locale's language
      {"", "ENU", "fr_FR", 0x0409, "File"},    // the switch
      {"", "xyz", "fr_FR", 0x0407, "Datei"},   // an unknown language: German
      {"", "xyz", "en_GB", 0x0409, "File"},    // ... or the locale's language
      {"ENU", "", "de_CH", 0x0409, "File"},    // the stored choice
      {"EXE", "", "fr_FR", 0x0407, "Datei"},   // counts as none
      {"ENU", "xyz", "de_CH", 0x0409, "File"}, // an unknown switch keeps the stored choice
      {"FRA", "", "en_US", 0x0409, "File"},    // a stored language without a file: the locale
      {"DEU", "ENU", "fr_FR", 0x0409, "File"}, // the switch wins
  };
  for (const char *file : {"vorlan.ntv.qm", "vorlan.ENU.qm", "vorlan.DES.qm"})
    Add(QString::fromLatin1(file));
  for (const auto &entry : cases) {
    SCOPED_TRACE(std::string(entry.Stored) + "/" + entry.Lang + "/" + entry.Start);
    // Written in every round, even when empty, or the choice of the previous row would still
    // count.
    Store(QString::fromLatin1(entry.Stored));
    Start(QString::fromLatin1(entry.Lang), entry.Start);
    ASSERT_NE(Localizer(), nullptr);
    EXPECT_EQ(Localizer()->CurrentLocale(), entry.Locale);
    EXPECT_EQ(Datei(), QString::fromUtf8(entry.Datei));
    // Each row needs a start without the localizer of the row before.
    TearDown();
  }
}

// The switch names a language whose file is there, yet nothing is loaded: the native file is the
// condition for all others. The localizer object exists all the same.
TEST_F(LocalizationFiles, WithoutTheNativeFileThereIsNoLocalization) {
  Add(QStringLiteral("vorlan.ENU.qm"));
  Start(QStringLiteral("ENU"), "de_DE");
  EXPECT_FALSE(Localizer()->Initialized());
  EXPECT_EQ(Datei(), QStringLiteral("Datei"));
}

TEST_F(LocalizationFiles, TheChoiceIsStoredAndTheTranslationLoadedFromTheCacheFolder) {
  Add(QStringLiteral("vorlan.ntv.qm"));
  Add(QStringLiteral("vorlan.ENU.qm"));
  Start(QString(), "fr_FR");
  TQXLocalizerOnFly &localizer = *Localizer();
  ASSERT_EQ(localizer.Languages().size(), 2u);
  localizer.SetLanguage(localizer.IndexOf(0x0409));
  localizer.StoreLanguage();
  EXPECT_EQ(Datei(), QStringLiteral("File"));
  // Copied out now because the path is still needed after the localizer is finalized. It ends with
  // a separator, as the file name is appended directly.
  const QString cache = localizer.CacheFolder();
  EXPECT_TRUE(QFileInfo::exists(cache + QStringLiteral("vorlan.ENU.qm")));
  // The program's own file may be replaced while the translation is in use.
  QFile::remove(Folder + QStringLiteral("/vorlan.ENU.qm"));
  EXPECT_EQ(Datei(), QStringLiteral("File"));

  // The cache folder this process made goes at the end.
  FinalizeQXLocalization();
  EXPECT_FALSE(QFileInfo::exists(cache));
  EXPECT_EQ(Datei(), QStringLiteral("Datei"));

  // The file was removed above and has to be back for the second start. Neither the empty switch
  // nor fr_FR leads to English, so 0x0409 can come only from the stored choice.
  Add(QStringLiteral("vorlan.ENU.qm"));
  Start(QString(), "fr_FR");
  EXPECT_EQ(Localizer()->CurrentLocale(), 0x0409u);
}

TEST_F(LocalizationFiles, ACacheFolderThatExistedBeforeStays) {
  Add(QStringLiteral("vorlan.ntv.qm"));
  Add(QStringLiteral("vorlan.ENU.qm"));
  Start(QStringLiteral("ENU"), "de_DE");
  const QString cache = Localizer()->CacheFolder();
  FinalizeQXLocalization();
  // The first start served to learn the path. Now the folder exists before the second start, which
  // therefore does not own it and must leave it in place.
  QDir().mkpath(cache);
  Start(QStringLiteral("ENU"), "de_DE");
  FinalizeQXLocalization();
  EXPECT_TRUE(QFileInfo(cache).isDir());
  QDir(cache).removeRecursively();
}

TEST_F(LocalizationFiles, OnlyCopiesBesideATranslationWithAShortAbbreviationAreDeleted) {
  for (const char *file : {"vorlan.ntv.qm", "vorlan.ntv", "vorlan.DEU.qm", "vorlan.DEU", "vorlan.conf.qm",
                           "vorlan.conf", "vorlan.FRA", "other.ENU.qm", "other.ENU"})
    Touch(QString::fromLatin1(file));
  RemoveStaleExtracts(Folder, QStringLiteral("vorlan"));
  EXPECT_TRUE(Exists("vorlan.ntv"));
  EXPECT_FALSE(Exists("vorlan.DEU"));
  EXPECT_TRUE(Exists("vorlan.DEU.qm"));
  EXPECT_TRUE(Exists("vorlan.conf"));
  EXPECT_TRUE(Exists("vorlan.FRA"));
  EXPECT_TRUE(Exists("other.ENU"));
}

} // namespace
