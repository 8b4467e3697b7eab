/*
 * Checks the way of a log entry from a logger to the installed sinks, and who creates and enables
 * the loggers. An entry passes while its logger is enabled and a sink is installed; the memory
 * sink then gives it back as a line "logger: [category] text", which the tests compare literally.
 * Sinks and loggers are shared by the whole process, so a test has to take out the sink it added.
 * Where the command line or the creation of the loggers matters, the code runs in a child process
 * and reports its result as the exit code. There the arguments must be set before the library
 * services are built.
 */
#include "library/core/QXClasses.h"
#include "library/core/QXLibraryServices.h"
#include "library/core/QXLogging.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

#include <thread>

namespace {

// A memory sink installed for one test, with the loggers it looks at enabled.
class LoggingTest : public ::testing::Test {
protected:
  // Needs running library services, because ComponentLogger() and GeneralLogger() return null
  // without them. The loggers are enabled by hand so that the tests do not depend on the command
  // line of the test program. Clearing comes last, so nothing logged during the set-up counts
  // among the expected lines.
  void SetUp() override {
    AddLogSink(m_Sink);
    DefaultLogger()->SetEnabled(true);
    ComponentLogger()->SetEnabled(true);
    GeneralLogger()->SetEnabled(true);
    m_Sink->Clear();
  }
  // One test has already removed the sink itself when this runs, so a second removal must do no
  // harm.
  void TearDown() override { RemoveLogSink(m_Sink); }

  QStringList Lines() const { return m_Sink->Lines(); }
  // The fixture shares the ownership with the list of sinks, so the lines can still be read after
  // the sink was removed.
  std::shared_ptr<TQXMemoryLogSink> m_Sink = std::make_shared<TQXMemoryLogSink>();
};

// The whole argument has to be the dash or slash and the one letter: "-LOG" and "--L" do not
// count. The position does not matter as long as it comes after the program name.
TEST(Logging, TheSwitchIsLAfterDashOrSlashInEitherCase) {
  struct SwitchCase {
    QStringList arguments;
    bool expected;
  };
  const SwitchCase cases[] = {
      {{"vorlan", "-L"}, true},
      {{"vorlan", "/l"}, true},
      {{"vorlan", "-x", "-l"}, true},
      {{"vorlan"}, false},
      {{"vorlan", "L"}, false},
      {{"vorlan", "-LOG"}, false},
      {{"-L"}, false}, // the program itself is no argument
      {{"vorlan", "--L"}, false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(HasLogSwitch(c.arguments), c.expected) << c.arguments.join(' ').toStdString();
}

// The loggers take their enabled state from the command line when the
// library's services build them; each variant runs in a fresh process.
void ExpectLoggersEnabled(const QStringList &arguments, bool expected) {
  // In this style gtest starts the test program anew for the child instead of just forking, so the
  // child inherits no threads or loggers from the tests that ran before.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Exit code 0 means as expected, 1 a wrong state and 3 that the dummy logger is enabled.
  // "enabled" and "disabled" are asked separately so that a mixed state fails either way: with the
  // general logger on and the component logger off both are false, and the code is 1 for both
  // values of "expected".
  EXPECT_EXIT(
      {
        SetLogArguments(arguments);
        const TQXLibraryServices services;
        const bool enabled = GeneralLogger()->Enabled() && ComponentLogger()->Enabled();
        const bool disabled = !GeneralLogger()->Enabled() && !ComponentLogger()->Enabled();
        std::exit(DummyLogger()->Enabled() ? 3 : (expected ? enabled : disabled) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Logging, GeneralAndComponentLoggersFollowTheSwitch) {
  ExpectLoggersEnabled({"vorlan", "/L"}, true);
  ExpectLoggersEnabled({"vorlan", "-d"}, false);
}

TEST_F(LoggingTest, TheLibraryServicesCreateTheLoggersOnceWithTheirNames) {
  // The logger in force before the inner services. They build loggers of their own and put this
  // one back when they end, so a pointer fetched inside the block belongs to the block.
  TQXLogger *outer = ComponentLogger();
  {
    const TQXLibraryServices services;
    TQXLogger *component = ComponentLogger();
    EXPECT_NE(component, outer);
    EXPECT_EQ(component, ComponentLogger());
    EXPECT_EQ(component->Name(), QStringLiteral("QXC_CodeSite"));
    EXPECT_EQ(component->Category(), QStringLiteral("Nordiv Components"));
    EXPECT_EQ(component->CategoryColor(), 0x0000FFFFu);
    EXPECT_EQ(GeneralLogger()->Name(), QStringLiteral("QX_CodeSite"));

    // The disabled logger is switched off again on every fetch.
    DummyLogger()->SetEnabled(true);
    EXPECT_FALSE(DummyLogger()->Enabled());
    EXPECT_EQ(DummyLogger()->Name(), QStringLiteral("DummyCodeSite"));
  }
  EXPECT_EQ(ComponentLogger(), outer);
}

// The sink is added before the services are built, or the "Create" lines would be lost. The
// services end in their own block so that the closing "<- QXLogging" is written before the lines
// are read. The first five lines are compared in order; the closing line may stand anywhere.
TEST(Logging, EachLoggerIsAnnouncedOnTheKitsLoggerWhenCreated) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto sink = std::make_shared<TQXMemoryLogSink>();
        AddLogSink(sink);
        SetLogArguments({"vorlan", "/L"});
        { const TQXLibraryServices services; }
        const QStringList lines = sink->Lines();
        std::exit(lines.mid(0, 5) ==
                              QStringList({"CodeSite: Create QX_CodeSite", "CodeSite: Create QXC_CodeSite",
                                           "CodeSite: Create DummyCodeSite", "CodeSite: ---",
                                           "CodeSite: -> QXLogging"}) &&
                          lines.contains(QStringLiteral("CodeSite: <- QXLogging"))
                      ? 0
                      : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A logger built directly is enabled from the start, as "eins" arrives without SetEnabled. Two
// entries are dropped for different reasons: "verworfen" because the logger is off, the last one
// because no sink is left although the logger is on again.
TEST_F(LoggingTest, EntriesReachSinksOnlyWhileEnabledAndActive) {
  TQXLogger logger(QStringLiteral("Test"));
  logger.SetCategory(QStringLiteral("Karten"));
  logger.Send(QStringLiteral("eins"));
  logger.SendMsgValue(QStringLiteral("Wert"), 42);
  logger.SetEnabled(false);
  logger.Send(QStringLiteral("verworfen"));
  logger.SetEnabled(true);
  RemoveLogSink(m_Sink);
  EXPECT_FALSE(LogKitActive());
  logger.Send(QStringLiteral("ohne Empfänger"));
  EXPECT_EQ(Lines(), QStringList({"Test: [Karten] eins", "Test: [Karten] Wert = 42"}));
}

// Both threads write through the same logger, each with a TQXDebugLog that carries its own
// category. The text repeats the category, so an entry that picked up the other thread's category
// shows at once. Were the category set on the shared logger, "TReaderB" could appear on entries of
// "TReaderA".
TEST_F(LoggingTest, CategoriesOfConcurrentCallersDoNotMix) {
  // As a constexpr it can be used in the lambda below without a capture.
  constexpr int kEntries = 2000;
  auto writer = [](const QString &category) {
    const TQXDebugLog log(ComponentLogger(), category);
    for (int i = 0; i < kEntries; ++i)
      log.Send(category);
  };
  std::thread a(writer, QStringLiteral("TReaderA"));
  std::thread b(writer, QStringLiteral("TReaderB"));
  a.join();
  b.join();
  // Read after both joins, when nobody writes any more. The count of 4000 shows that no entry was
  // lost; the loop then compares each one.
  const auto entries = m_Sink->Entries();
  ASSERT_EQ(entries.size(), size_t(2 * kEntries));
  for (const auto &entry : entries)
    ASSERT_EQ(entry.Category, entry.Text);
}

// Entering writes two lines, a separator and the arrow, and leaving writes one, so four calls give
// six lines. The call with a null logger is ignored and adds nothing. The category in brackets is
// the logger's own.
TEST_F(LoggingTest, UnitTraceBracketsInitializationAndFinalization) {
  TraceUnitInitializationEnter(ComponentLogger(), QStringLiteral("QXCardManager"));
  TraceUnitInitializationExit(ComponentLogger(), QStringLiteral("QXCardManager"));
  TraceUnitFinalizationEnter(ComponentLogger(), QStringLiteral("QXCardManager"));
  TraceUnitFinalizationExit(ComponentLogger(), QStringLiteral("QXCardManager"));
  TraceUnitInitializationEnter(nullptr, QStringLiteral("skipped"));
  EXPECT_EQ(Lines(), QStringList({
                         "QXC_CodeSite: --- [Nordiv Components]",
                         "QXC_CodeSite: -> [Nordiv Components] QXCardManager.initialization",
                         "QXC_CodeSite: <- [Nordiv Components] QXCardManager.initialization",
                         "QXC_CodeSite: --- [Nordiv Components]",
                         "QXC_CodeSite: -> [Nordiv Components] QXCardManager.finalization",
                         "QXC_CodeSite: <- [Nordiv Components] QXCardManager.finalization",
                     }));
}

// Codes without a name become two hexadecimal digits in capitals with a leading zero: 7 gives "07"
// and 105, the first after the named run from 100 to 104, gives "69". The codes are kept as int so
// that a failure prints a number; a quint8 would be printed as a character.
TEST(Logging, ChannelNames) {
  const std::pair<int, const char *> cases[] = {
      {100, "LOG_SERIAL3"}, {101, "LOG_USLB"},  {102, "LOG_ZRD"}, {103, "LOG_WSI"},
      {104, "LOG_D2XX"},    {200, "LOG_DEBUG"}, {7, "07"},        {1, "01"},
      {255, "FF"},          {0, "00"},          {105, "69"},
  };
  for (const auto &[code, name] : cases)
    EXPECT_EQ(LogChannelName(quint8(code)), QString::fromLatin1(name)) << code;
}

// The number in the first argument shows up in brackets after the step, as in "(5)", and is left
// out when it is 0. The channel goes through the same naming as above, so 1 becomes "01".
TEST_F(LoggingTest, LogStepWritesOneLineOnTheGeneralLogger) {
  EXPECT_EQ(LogStepText(0, "before", "open database", "TDMDB.CheckDataBase", 1),
            QStringLiteral("TDMDB.CheckDataBase - before: \"open database\" for 01"));
  LogStep(5, QStringLiteral("after"), QStringLiteral("read"), QStringLiteral("TUSLB.Read"), LOG_USLB);
  EXPECT_EQ(Lines(), QStringList({"QX_CodeSite: TUSLB.Read - after: \"read\" (5) for LOG_USLB"}));
}

TEST_F(LoggingTest, FileSinkAppendsOneLinePerEntry) {
  const QString fileName = qxtest::TempRoot() + QStringLiteral("/trace/vorlan.log");
  {
    auto file = std::make_shared<TQXFileLogSink>(fileName);
    ASSERT_TRUE(file->IsOpen());
    AddLogSink(file);
    GeneralLogger()->Send(QStringLiteral("Zeile mit Ä"));
    GeneralLogger()->EnterMethod(QStringLiteral("TFoo.Bar"));
    // Removing the sink and leaving the block drops both references to it, which closes the file
    // before it is read below.
    RemoveLogSink(file);
  }
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);
  // The start of the line is left open; just the part from the logger's name on is fixed.
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral("QX_CodeSite: Zeile mit Ä"))) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].endsWith(QStringLiteral("QX_CodeSite: -> TFoo.Bar"))) << lines[1].toStdString();
}

// Two loggers write here: "kit" lines come from the default logger and "own" lines from the
// component logger, with the class name as category. Their nesting is part of the expectation, and
// it differs: TQXObject has own lines at creation only, TQXList none, TQXPersistent at both ends.
// The texts, including "Destroing" and "Destroied", must match the library letter by letter.
TEST_F(LoggingTest, ConstructionTraceOfTheBaseClasses) {
  struct TraceCase {
    const char *name;
    // The result of QXCreate is discarded, so the object dies within the same statement and one
    // call yields the trace of creation and destruction.
    std::function<void()> createAndFree;
    QStringList expected;
  };
  const auto kit = [](const char *line) { return QStringLiteral("CodeSite: ") + QString::fromUtf8(line); };
  const auto own = [](const char *line) {
    return QStringLiteral("QXC_CodeSite: ") + QString::fromUtf8(line);
  };
  const TraceCase cases[] = {
      {"TQXObject",
       [] { QXCreate<TQXObject>(); },
       {kit("-> TQXObject.Create"), kit("Creating = TQXObject"), own("-> [TQXObject] TQXObject.Create"),
        own("<- [TQXObject] TQXObject.Create"), kit("<- TQXObject.Create"), kit("-> TQXObject.Destroy"),
        kit("Destroing = TQXObject"), kit("Destroied = TQXObject"), kit("<- TQXObject.Destroy")}},
      {"TQXList",
       [] { QXCreate<TQXList>(); },
       {kit("-> TQXList.Create"), kit("Creating = TQXList"), kit("<- TQXList.Create"),
        kit("-> TQXList.Destroy"), kit("Destroing = TQXList"), kit("Destroied = TQXList"),
        kit("<- TQXList.Destroy")}},
      {"TQXPersistent",
       [] { QXCreate<TQXPersistent>(); },
       {kit("-> TQXPersistent.Create"), kit("Creating = TQXPersistent"),
        own("-> [TQXPersistent] TQXPersistent.Create"), own("<- [TQXPersistent] TQXPersistent.Create"),
        kit("<- TQXPersistent.Create"), kit("-> TQXPersistent.Destroy"), kit("Destroing = TQXPersistent"),
        own("-> [TQXPersistent] TQXPersistent.Destroy"), own("<- [TQXPersistent] TQXPersistent.Destroy"),
        kit("Destroied = TQXPersistent"), kit("<- TQXPersistent.Destroy")}},
  };
  for (const auto &c : cases) {
    m_Sink->Clear();
    c.createAndFree();
    EXPECT_EQ(Lines(), c.expected) << c.name;
  }
}

// Turns its debug log off, which makes GetDebugLog hand out the dummy logger. The category is
// still the class name.
class TQuiet : public TQXPersistent {
  QX_DECLARE_CLASS(TQuiet, TQXPersistent)
public:
  bool IsDebugLog() const override { return false; }
};

TEST_F(LoggingTest, TheObjectsDebugLogCarriesItsClassName) {
  const auto list = QXCreate<TQXInterfacedObjectList>();
  const TQXDebugLog log = list->GetDebugLog();
  EXPECT_EQ(log.Logger(), ComponentLogger());
  EXPECT_EQ(log.Category(), QStringLiteral("TQXInterfacedObjectList"));

  // The object is gone at the end of this statement while the log is used below, so a debug log
  // must not depend on the object it came from.
  const TQXDebugLog quiet = QXCreate<TQuiet>()->GetDebugLog();
  EXPECT_EQ(quiet.Logger(), DummyLogger());
  EXPECT_EQ(quiet.Category(), QStringLiteral("TQuiet"));
}

TEST(Logging, TheSwitchOpensTheTraceFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const QString fileName = qxtest::TempRoot() + QStringLiteral("/switch.log");
  // The child reads the file itself, after the inner block has ended the services. Only then is
  // "<- QXLogging" written and the file's sink removed, which LogKitActive() confirms.
  EXPECT_EXIT(
      {
        SetLogArguments({"vorlan", "-l"});
        TQXLibraryOptions options;
        options.LogFileName = fileName;
        {
          const TQXLibraryServices services(options);
          GeneralLogger()->Send(QStringLiteral("Start"));
        }
        // The trace file is closed with the services.
        const bool closed = !LogKitActive();
        QFile file(fileName);
        file.open(QIODevice::ReadOnly);
        const QString text = QString::fromUtf8(file.readAll());
        std::exit(closed && text.contains(QStringLiteral("CodeSite: -> QXLogging")) &&
                          text.contains(QStringLiteral("QX_CodeSite: Start")) &&
                          text.contains(QStringLiteral("CodeSite: <- QXLogging"))
                      ? 0
                      : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // A file name in the options is not enough without the switch: no sink is installed and no file
  // made. The check runs while the services are still alive, since std::exit does not destroy
  // local objects.
  EXPECT_EXIT(
      {
        SetLogArguments({"vorlan"});
        TQXLibraryOptions options;
        options.LogFileName = fileName + QStringLiteral(".off");
        const TQXLibraryServices services(options);
        std::exit(LogKitActive() || QFile::exists(fileName + QStringLiteral(".off")) ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(LoggingTest, WithoutTheLibraryServicesThereAreNoLoggers) {
  qxtest::EndLibraryServices();
  // The default logger does not depend on the services. It carries the two messages expected below
  // about what is missing.
  DefaultLogger()->SetEnabled(true);
  // Drops what the end of the services wrote.
  m_Sink->Clear();
  EXPECT_EQ(ComponentLogger(), nullptr);
  EXPECT_EQ(GeneralLogger(), nullptr);
  EXPECT_EQ(DummyLogger(), nullptr);
  const auto object = QXCreate<TQXObject>(); // traces without its debug log
  EXPECT_FALSE(object->GetDebugLog());
  const QStringList lines = Lines();
  EXPECT_TRUE(lines.contains(QStringLiteral("CodeSite: !! QXC_CodeSite ist nicht zugewiesen")));
  EXPECT_TRUE(lines.contains(QStringLiteral("CodeSite: !! TQXObject.GetDebugLog ist nicht zugewiesen")));
}

} // namespace
