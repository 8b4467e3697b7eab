// The command-line switch manager: parsing, help texts, unknown arguments, handlers.
#include "library/core/QXCmdLine.h"
#include "library/core/QXFormat.h"
#include "library/core/QXLibraryServices.h"

#include "tests/support/FakeDialogService.h"
#include "tests/support/TestEnvironment.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The value texts appear in the help between quotes after the switch name, as in
// /Lang:"Abkürzung"; the captions follow the equals sign.
QX_RESOURCESTRING(SLangValue, nullptr, "Abkürzung");
QX_RESOURCESTRING(SLangCaption, nullptr, "Sprache");
QX_RESOURCESTRING(SSdbValue, nullptr, "Nummer");
QX_RESOURCESTRING(SSdbCaption, nullptr, "Datenbank");
QX_RESOURCESTRING(SLogCTCaption, nullptr, "Logging USLB");
QX_RESOURCESTRING(SLogCTDescription, nullptr, "Aktiviert das Logging für UniReader- und USLB-Kartenleser");
QX_RESOURCESTRING(SLogCaption, nullptr, "Protokollierung");
QX_RESOURCESTRING(SLogDescription, nullptr, "Aktiviert die Protokollierung");

// A manager with the program's switches, registered in a mixed order.
class CmdLine : public testing::Test {
protected:
  // Registers seven switches. Tests that replace m_Switches call this again, since a new manager
  // starts out empty.
  void SetUp() override {
    Add<TQXCmdLineSwitchEx>(QStringLiteral("SDB"), TQXCmdLineSwitchEvent{}, SSdbValue, TResourceString{},
                            SSdbCaption);
    Add<TQXCmdLineSwitch>(QStringLiteral("L"), TQXCmdLineSwitchEvent{}, SLogDescription, SLogCaption);
    Add<TQXCmdLineSwitchEx>(QStringLiteral("Lang"), TQXCmdLineSwitchEvent{}, SLangValue, TResourceString{},
                            SLangCaption);
    Add<TQXCmdLineSwitch>(QStringLiteral("LogCT"), TQXCmdLineSwitchEvent{}, SLogCTDescription, SLogCTCaption);
    for (const char *name : {"R", "CETDB", "RSAC"})
      Add<TQXCmdLineSwitch>(QString::fromLatin1(name), TQXCmdLineSwitchEvent{}, TResourceString{},
                            TResourceString{});
  }

  template <class T, class... Args> void Add(Args &&...args) {
    ASSERT_TRUE(m_Switches->Register(QXCreate<T>(std::forward<Args>(args)...)));
  }

  TQXCmdLineResult Process(std::initializer_list<const char *> arguments) {
    // The first entry is the program path, as in a real argument list, and is not treated as a
    // switch.
    QStringList list{QStringLiteral("/opt/vorlan/vorlan")};
    for (const char *argument : arguments)
      list.append(QString::fromUtf8(argument));
    return m_Switches->ProcessSwitches(list);
  }

  // Builds the text around the option list that general and single-option help share, so the tests
  // spell out only the part that differs.
  QString Frame(const QString &body) const {
    return Format("Vorlan Version %0:s\nCopyright © MALTOREN AG\n\nSyntax: vorlan [Optionen]\n%1:s\n\n"
                  "Weitere Informationen zu einer Option mit vorlan /?:[Option]",
                  {GetVersionText(), body});
  }

  std::unique_ptr<TCmdLineSwitches> m_Switches = QXCreate<TCmdLineSwitches>();
  // Installed for the whole test, so help that would open a dialog is recorded in Boxes instead.
  std::shared_ptr<qxtest::TFakeDialogService> m_Dialogs = qxtest::InstallFakeDialogService();
};

struct TParseCase {
  std::vector<const char *> Arguments;
  QStringList Parsed;
};

// No switches are registered here, so parsing is seen to be independent of which names are known.
// Positional arguments get a two-digit number of their own, which the /L between them does not
// advance, and blank arguments vanish.
TEST_F(CmdLine, ParsesSwitchesValuesAndPositionalArguments) {
  const TParseCase cases[] = {
      {{"/L"}, {"L"}},
      {{"-lang:DE", "/SDB"}, {"lang:DE", "SDB"}},
      {{"/Lang:EN:US"}, {"Lang:EN:US"}},
      {{"/ \"Lang:EN\" "}, {"Lang:EN"}},
      {{"data.mdb", "/L", "zweite Datei"}, {"!P00:data.mdb", "L", "!P01:zweite Datei"}},
      {{"", "  ", "/R"}, {"R"}},
  };
  for (const TParseCase &c : cases) {
    auto switches = QXCreate<TCmdLineSwitches>();
    QStringList arguments{QStringLiteral("vorlan")};
    for (const char *argument : c.Arguments)
      arguments.append(QString::fromUtf8(argument));
    switches->ProcessSwitches(arguments);
    EXPECT_EQ(switches->Parsed(), c.Parsed) << arguments.join(QLatin1Char(' ')).toStdString();
  }
}

TEST_F(CmdLine, SwitchesAndValuesAreFoundIgnoringCase) {
  EXPECT_EQ(Process({"/lang:DE", "-SDB", "/r"}), TQXCmdLineResult::crContinue);
  EXPECT_TRUE(m_Dialogs->Boxes.empty());
  QString value = QStringLiteral("alt");
  EXPECT_TRUE(m_Switches->GetSwitchValue(QStringLiteral("Lang"), value));
  EXPECT_EQ(value, QStringLiteral("DE"));
  // HasSwitch is true only for a switch given without a value; Lang came with DE and is found
  // through GetSwitchValue alone.
  EXPECT_FALSE(m_Switches->HasSwitch(QStringLiteral("Lang")));
  EXPECT_TRUE(m_Switches->HasSwitch(QStringLiteral("sdb")));
  // SDB was given without a value, so the call fails and also clears the variable, which still
  // held DE from the call before.
  EXPECT_FALSE(m_Switches->GetSwitchValue(QStringLiteral("SDB"), value));
  EXPECT_EQ(value, QString());
  EXPECT_TRUE(m_Switches->HasSwitch(QStringLiteral("R")));
  EXPECT_FALSE(m_Switches->HasSwitch(QStringLiteral("L")));
}

TEST_F(CmdLine, GeneralHelpListsEverySwitchSortedByName) {
  EXPECT_EQ(Process({"/?"}), TQXCmdLineResult::crHelpShown);
  ASSERT_EQ(m_Dialogs->Boxes.size(), 1u);
  EXPECT_EQ(m_Dialogs->Boxes[0].Title, QStringLiteral("Hilfe über Befehlszeilenparameter"));
  EXPECT_EQ(m_Dialogs->Boxes[0].Type, mtInformation);
  // SDB was registered first but comes last in the sorted list. Switches without a caption keep
  // their line, ending after the equals sign.
  EXPECT_EQ(m_Dialogs->Boxes[0].Text,
            Frame(QStringLiteral("\n/CETDB = \n/L = Protokollierung\n"
                                 "/Lang:\"Abkürzung\" = Sprache\n/LogCT = Logging USLB\n"
                                 "/R = \n/RSAC = \n/SDB:\"Nummer\" = Datenbank")));
}

// The title repeats the option as it was typed, while the body uses the registered spelling:
// /?:lang gives "lang" above and /Lang below. A missing description still leaves its blank line.
TEST_F(CmdLine, HelpForOneOption) {
  struct TCase {
    const char *Argument;
    const char *Title;
    const char *Body;
  };
  const TCase cases[] = {
      {"-?:LogCT", "Hilfe über Befehlszeilenparameter \"LogCT\"",
       "\n/LogCT = Logging USLB\n\nAktiviert das Logging für UniReader- und USLB-Kartenleser"},
      {"/?:lang", "Hilfe über Befehlszeilenparameter \"lang\"", "\n/Lang:\"Abkürzung\" = Sprache\n\n"},
  };
  for (const TCase &c : cases) {
    m_Dialogs->Boxes.clear();
    // A manager processes only one command line, so each case needs a new one.
    auto switches = QXCreate<TCmdLineSwitches>();
    m_Switches.swap(switches);
    SetUp();
    EXPECT_EQ(Process({c.Argument}), TQXCmdLineResult::crHelpShown);
    ASSERT_EQ(m_Dialogs->Boxes.size(), 1u);
    EXPECT_EQ(m_Dialogs->Boxes[0].Title, QString::fromUtf8(c.Title));
    EXPECT_EQ(m_Dialogs->Boxes[0].Text, Frame(QString::fromUtf8(c.Body)));
  }
}

TEST_F(CmdLine, HelpForAnUnknownOptionIsTheGeneralHelp) {
  // The result is still crHelpShown: asking for help on an unknown name is a help request, not an
  // unknown argument.
  EXPECT_EQ(Process({"/?:Nichts"}), TQXCmdLineResult::crHelpShown);
  ASSERT_EQ(m_Dialogs->Boxes.size(), 1u);
  EXPECT_EQ(m_Dialogs->Boxes[0].Title, QStringLiteral("Hilfe über Befehlszeilenparameter"));
  EXPECT_EQ(m_Dialogs->Boxes[0].Text, m_Switches->GeneralHelpMessage());
}

TEST_F(CmdLine, UnknownSwitchesAndPositionalArgumentsShowTheHelpAndEnd) {
  // These are an unregistered name, a positional argument, a switch character without a name, and
  // a name that merely begins like the registered Lang.
  for (const char *argument : {"/X", "data.mdb", "/", "-Lang2:DE"}) {
    auto switches = QXCreate<TCmdLineSwitches>();
    m_Switches.swap(switches);
    SetUp();
    m_Dialogs->Boxes.clear();
    bool executed = false;
    m_Switches->Register(QXCreate<TQXCmdLineSwitch>(
        QStringLiteral("Y"),
        [&](TQXCmdLineSwitch *, const QString &, const QString &, bool &) { executed = true; },
        TResourceString{}, TResourceString{}));
    // The valid /Y comes first, yet its handler must not run: the whole line is checked before any
    // handler is called.
    EXPECT_EQ(Process({"/Y", argument}), TQXCmdLineResult::crUnknownArgument) << argument;
    ASSERT_EQ(m_Dialogs->Boxes.size(), 1u) << argument;
    EXPECT_EQ(m_Dialogs->Boxes[0].Title, QStringLiteral("Hilfe über Befehlszeilenparameter"));
    EXPECT_FALSE(executed) << "nothing runs after an unknown argument";
  }
}

TEST_F(CmdLine, HandlersTakeTheirSwitchOutOfTheParsedList) {
  QStringList calls;
  // The handled flag arrives as true, so a handler that leaves it alone takes its switch out of
  // the parsed list, and one that clears it keeps the switch there.
  const auto record = [&](bool keep) {
    return
        [&calls, keep](TQXCmdLineSwitch *sender, const QString &name, const QString &value, bool &handled) {
          calls.append(sender->GetName() + QLatin1Char('|') + name + QLatin1Char('|') + value);
          if (keep)
            handled = false;
        };
  };
  m_Switches->Register(QXCreate<TQXCmdLineSwitch>(QStringLiteral("Take"), record(false), TResourceString{},
                                                  TResourceString{}));
  m_Switches->Register(
      QXCreate<TQXCmdLineSwitch>(QStringLiteral("Keep"), record(true), TResourceString{}, TResourceString{}));
  EXPECT_EQ(Process({"/take:1", "/Keep", "/L", "-Take"}), TQXCmdLineResult::crContinue);
  // Handlers run in command line order, once per occurrence, and receive the registered spelling
  // Take even for /take:1. L stays in the list because it has no handler.
  EXPECT_EQ(calls, QStringList({"Take|Take|1", "Keep|Keep|", "Take|Take|"}));
  EXPECT_EQ(m_Switches->Parsed(), QStringList({"Keep", "L"}));
}

TEST_F(CmdLine, TheFirstRegistrationOfANameStays) {
  EXPECT_FALSE(m_Switches->Register(QXCreate<TQXCmdLineSwitch>(
      QStringLiteral("lang"), TQXCmdLineSwitchEvent{}, TResourceString{}, TResourceString{})));
  // The refused duplicate changes neither the count of 7 nor the value text and caption of the
  // first registration.
  EXPECT_EQ(m_Switches->Count(), 7);
  EXPECT_EQ(m_Switches->Find(QStringLiteral("LANG"))->GetHelpLine(),
            QStringLiteral("/Lang:\"Abkürzung\" = Sprache"));
}

TEST_F(CmdLine, TheCommandLineIsProcessedOnce) {
  EXPECT_EQ(Process({"/X"}), TQXCmdLineResult::crUnknownArgument);
  // The second call does not look at /L. It returns the stored result of the first and shows no
  // further box.
  EXPECT_EQ(Process({"/L"}), TQXCmdLineResult::crUnknownArgument);
  EXPECT_EQ(m_Dialogs->Boxes.size(), 1u);
}

TEST_F(CmdLine, EndingAfterHelpStopsTheEventLoopWithTheExitCode) {
  QTimer guard; // ends the loop only when nothing else does
  guard.setSingleShot(true);
  // Exit code 99 cannot be mistaken for the expected 2, so a loop ended by this timer fails the
  // test instead of hanging it.
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  guard.start(10000);
  EXPECT_EQ(Process({"/X"}), TQXCmdLineResult::crUnknownArgument);
  // QCoreApplication::exit has no effect before the loop runs, so the request made while
  // processing must wait in the event queue until exec starts.
  EXPECT_EQ(QCoreApplication::exec(), 2);
  EXPECT_EQ(CmdLineExitCode(TQXCmdLineResult::crHelpShown), 0);
  EXPECT_EQ(CmdLineExitCode(TQXCmdLineResult::crContinue), 0);
}

TEST(CmdLineConsole, HelpGoesToStandardOutputAndAfterAnUnknownArgumentToStandardError) {
  // Without a dialog service the help text goes to the console, followed by one line break.
  SetDialogService(nullptr);
  auto asked = QXCreate<TCmdLineSwitches>();
  testing::internal::CaptureStdout();
  asked->ProcessSwitches({QStringLiteral("vorlan"), QStringLiteral("/?")});
  EXPECT_EQ(QString::fromLocal8Bit(testing::internal::GetCapturedStdout()),
            asked->GeneralHelpMessage() + "\n");

  auto unknown = QXCreate<TCmdLineSwitches>();
  // Only the error stream is captured here, which keeps an error apart from help that was asked
  // for and may be piped onward.
  testing::internal::CaptureStderr();
  unknown->ProcessSwitches({QStringLiteral("vorlan"), QStringLiteral("/X")});
  EXPECT_EQ(QString::fromLocal8Bit(testing::internal::GetCapturedStderr()),
            unknown->GeneralHelpMessage() + "\n");
}

TEST(CmdLineManager, RegistersWithTheManagerOfTheLibraryServicesWhileTheyLive) {
  TCmdLineSwitches *outer = CmdLineSwitches();
  ASSERT_NE(outer, nullptr);
  {
    // The services object brings its own manager, which becomes the current one until the block
    // ends; then the outer manager returns, untouched by the registrations made inside.
    const TQXLibraryServices services;
    ASSERT_NE(CmdLineSwitches(), outer);
    EXPECT_NE(RegisterCmdLineSwitchEx(QStringLiteral("Lang"), {}, SLangValue, {}, SLangCaption), nullptr);
    // A duplicate name, compared without regard to case, yields a null pointer instead of the
    // existing switch.
    EXPECT_EQ(RegisterCmdLineSwitch(QStringLiteral("LANG")), nullptr);
    EXPECT_EQ(CmdLineSwitches()->Count(), 1);
  }
  EXPECT_EQ(CmdLineSwitches(), outer);
  EXPECT_EQ(outer->Count(), 0);
  qxtest::EndLibraryServices();
  EXPECT_EQ(CmdLineSwitches(), nullptr);
  // With no manager left, registering returns null, so callers have to expect that result as well.
  EXPECT_EQ(RegisterCmdLineSwitch(QStringLiteral("L")), nullptr);
}

TEST(CmdLineManager, TheStartupChainRegistersTheLogSwitchAndProcessesTheCommandLine) {
  qxtest::InstallFakeDialogService(); // the test program's own arguments are unknown switches
  RegisterCmdLineSwitches();
  // Registering the switches does not yet read the command line; that happens when the startup
  // hook runs.
  EXPECT_FALSE(CmdLineSwitches()->Processed());
  RunStartupHook();
  EXPECT_TRUE(CmdLineSwitches()->Processed());
  ASSERT_NE(CmdLineSwitches()->Find(QStringLiteral("l")), nullptr);
  EXPECT_EQ(CmdLineSwitches()->Find(QStringLiteral("L"))->GetHelpText(),
            QStringLiteral("/L = Protokollierung\n\nAktiviert die Protokollierung"));
}

// One leading switch character is removed, so //x keeps its second slash. Surrounding blanks and a
// complete pair of quotes go too, and a doubled quote inside becomes a single one; an opening
// quote without its partner stays.
TEST(CmdLineText, DequoteSwitch) {
  const std::pair<const char *, const char *> cases[] = {
      {"/L", "L"},
      {"-Lang:DE", "Lang:DE"},
      {"/ \"Lang:EN\" ", "Lang:EN"},
      {"\"a\"\"b\"", "a\"b"},
      {"data.mdb", "data.mdb"},
      {"/\"offen", "\"offen"},
      {"//x", "/x"},
      {"", ""},
  };
  for (const auto &[argument, expected] : cases)
    EXPECT_EQ(DequoteSwitch(QString::fromUtf8(argument), TCmdLineSwitches::SwitchChars()),
              QString::fromUtf8(expected))
        << argument;
}

// The argument after -platform is its value and leaves with it, unless the list ends there; forms
// with an equals sign carry their value themselves. Only a dash marks a Qt option, so /platform
// stays.
TEST(CmdLineText, QtOptionsAreTakenOut) {
  const std::pair<QStringList, QStringList> cases[] = {
      {{"vorlan", "-platform", "offscreen", "/L"}, {"vorlan", "/L"}},
      {{"vorlan", "--style=fusion", "-reverse", "-L"}, {"vorlan", "-L"}},
      {{"vorlan", "-qmljsdebugger=port:1234", "/Lang:DE"}, {"vorlan", "/Lang:DE"}},
      {{"vorlan", "/platform", "-SDB:2"}, {"vorlan", "/platform", "-SDB:2"}},
      {{"vorlan", "-platform"}, {"vorlan"}},
  };
  for (const auto &[arguments, expected] : cases)
    EXPECT_EQ(RemoveQtOptions(arguments), expected) << arguments.join(QLatin1Char(' ')).toStdString();
}

} // namespace
