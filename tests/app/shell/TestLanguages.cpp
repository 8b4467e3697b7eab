// The program's languages in the main window: the switch "Lang" at start and
// the language menu, with the translations built beside the program.
#include "library/core/QXCmdLine.h"
#include "library/core/QXLocalization.h"
#include "library/core/QXRegistry.h"
#include "library/core/ui/QXCrashDialog.h"
#include "tests/app/shell/MainWindowFixture.h"
#include "tests/support/ChildTest.h"
#include "tests/support/TestCommand.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLibraryInfo>
#include <QMenu>
#include <QPushButton>

namespace {

using qxtest::MainWindowTest;

// Used both as the base name of the translation files and as the first element of the command
// lines, where the program's own name stands.
const QString ProgramName = QStringLiteral("vorlan");

// The order is fixed: the tests compare these titles as a list or joined with "|", as in
// "&File|E&xtras|Language|&Quit".
QStringList MenuTitles(const TFMain &main) {
  return {main.MFile->title(), main.MExtras->title(), main.MLanguage->title(), main.AFQuit->text()};
}

// The child: the start-up with the command line in QX_TEST_COMMAND_LINE, then
// the main window; it prints the titles of its menus.
TEST_F(MainWindowTest, DISABLED_StartWithCommandLine) {
  // The switch must be registered before the command line is processed, and both must come before
  // the language is loaded, which depends on it.
  RegisterCmdLineSwitchEx(QStringLiteral("Lang"));
  CmdLineSwitches()->ProcessSwitches({ProgramName, qEnvironmentVariable("QX_TEST_COMMAND_LINE")});
  CreateQXLocalizer(QStringLiteral(QX_TRANSLATIONS_DIR), ProgramName);
  // The French locale matches neither language of the menu, so the titles printed depend on the
  // switch or on the fallback to German.
  LoadLanguageAtStart(LocaleFromName(QStringLiteral("fr_FR")));
  CreateMain();
  printf("menus: %s\n", qPrintable(MenuTitles(*main).join(QLatin1Char('|'))));
  FinalizeQXLocalization();
}

// The first two cases show that upper and lower case do not matter in the switch or its value. The
// unknown XYZ is not an error: the child still ends with 0 and shows German menus.
TEST(Languages, TheSwitchLangChoosesTheLanguageOfTheMainMenu) {
  const struct {
    const char *CommandLine, *Menus;
  } cases[] = {{"/Lang:ENU", "&File|E&xtras|Language|&Quit"},
               {"/lang:enu", "&File|E&xtras|Language|&Quit"},
               {"/Lang:XYZ", "&Datei|E&xtras|Sprache|&Beenden"}};
  for (const auto &entry : cases) {
    // Each case gets its own process, so switches and language left by one cannot influence the
    // next. The name must match the disabled test above, which runs only when asked for.
    auto child = qxtest::StartChildTest(QStringLiteral("MainWindowTest.DISABLED_StartWithCommandLine"),
                                        {{"QX_TEST_COMMAND_LINE", QString::fromLatin1(entry.CommandLine)}});
    ASSERT_TRUE(child->waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child->readAll());
    EXPECT_EQ(child->exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("menus: ") + QString::fromLatin1(entry.Menus)))
        << entry.CommandLine << "\n"
        << output.toStdString();
  }
}

// With no choice given and a French locale, the window starts in German. Item 0 of the menu is
// English and item 1 German, and the later steps rely on these positions.
TEST_F(MainWindowTest, TheLanguageMenuSwitchesTheWindowAndKeepsTheChoice) {
  CreateQXLocalizer(QStringLiteral(QX_TRANSLATIONS_DIR), ProgramName);
  ChooseLanguageAtStart(QString(), LocaleFromName(QStringLiteral("fr_FR")));
  CreateMain();
  QStringList items;
  for (QAction *item : main->MLanguage->actions())
    items << item->text() + (item->isChecked() ? QStringLiteral("*") : QString());
  EXPECT_EQ(items, QStringList({"English", "Deutsch*"}));

  main->MLanguage->actions().at(0)->trigger();
  // Lets events posted by the switch be handled before the titles are read.
  QCoreApplication::processEvents();
  EXPECT_EQ(MenuTitles(*main), QStringList({"&File", "E&xtras", "Language", "&Quit"}));
  EXPECT_EQ(main->PCMain->tabText(main->PCMain->indexOf(main->TSCardAdministration)),
            QStringLiteral("Card administration"));
  EXPECT_TRUE(main->MLanguage->actions().at(0)->isChecked());
  // Opened for reading only, so the value found was written by the menu. The same object is read
  // again after the second switch and must then give DEU.
  TQXRegIniFile registry(HKEY_CURRENT_USER, KEY_READ, true, false, GetAppRegKey(HKEY_CURRENT_USER));
  EXPECT_EQ(registry.ReadString(QString(), QStringLiteral("LocalizerExt"), QString()), QStringLiteral("ENU"));

  main->MLanguage->actions().at(1)->trigger();
  QCoreApplication::processEvents();
  EXPECT_EQ(MenuTitles(*main), QStringList({"&Datei", "E&xtras", "Sprache", "&Beenden"}));
  EXPECT_EQ(registry.ReadString(QString(), QStringLiteral("LocalizerExt"), QString()), QStringLiteral("DEU"));
  FinalizeQXLocalization();
}

// Qt's own dialogs (print, file and button texts) speak the language chosen,
// from Qt's translations of the system (the package qt6-translations-l10n).
TEST(Languages, QtsOwnDialogsSpeakTheLanguageChosen) {
  const QDir translations(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  QX_SKIP_OUTSIDE_TEST_COMMAND(translations.exists(QStringLiteral("qtbase_de.qm"))
                                   ? QString()
                                   : QStringLiteral("Qt's translations are not installed in ") +
                                         translations.path() + QStringLiteral(" (qt6-translations-l10n)"));
  // Creates and finalises the localizer on each call, so no call inherits a language. The button
  // box is built after the choice, and its text is copied before the translations go.
  const auto cancel = [](const QString &lang) {
    CreateQXLocalizer(QStringLiteral(QX_TRANSLATIONS_DIR), ProgramName);
    ChooseLanguageAtStart(lang, LocaleFromName(QStringLiteral("de_CH")));
    const QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    const QString text = buttons.button(QDialogButtonBox::Cancel)->text();
    FinalizeQXLocalization();
    return text;
  };
  // With no language named, the locale de_CH decides and gives German; the next line shows that a
  // named language overrides it.
  EXPECT_EQ(cancel(QString()), QStringLiteral("Abbrechen"));
  EXPECT_EQ(cancel(QStringLiteral("ENU")), QStringLiteral("Cancel"));
  EXPECT_EQ(cancel(QStringLiteral("DEU")), QStringLiteral("Abbrechen"));
}

// The crash reporter runs in a process of its own, whose command line is not
// processed: it speaks the language of the switch, else the stored choice.
TEST_F(MainWindowTest, TheCrashReporterSpeaksTheProgramsLanguage) {
  // Works from the bare arguments, without registering or processing switches. The title is taken
  // before the localizer is finalised.
  const auto caption = [](const QStringList &arguments) {
    LoadLanguageOfArguments(arguments, QStringLiteral(QX_TRANSLATIONS_DIR), ProgramName);
    TQXCrashDialog dialog(QStringLiteral("log"), false, QString());
    const QString title = dialog.windowTitle();
    FinalizeQXLocalization();
    return title;
  };
  EXPECT_EQ(caption({ProgramName, QStringLiteral("/Lang:ENU")}), QStringLiteral("Error"));
  // German again directly after a call with /Lang:ENU, so the switch holds for its own call and is
  // not stored as the choice.
  EXPECT_EQ(caption({ProgramName}), QStringLiteral("Fehler"));
  TQXRegIniFile registry(HKEY_CURRENT_USER, KEY_ALL_ACCESS, false, true, GetAppRegKey(HKEY_CURRENT_USER));
  // Writes the same value that the language menu stores; the call without a switch then has to
  // follow it.
  registry.WriteString(QString(), QStringLiteral("LocalizerExt"), QStringLiteral("ENU"));
  EXPECT_EQ(caption({ProgramName}), QStringLiteral("Error"));
}

} // namespace
