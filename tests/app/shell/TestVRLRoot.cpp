// The application's root: every service built, reachable through its
// accessor, connected to the others, freed in the reverse order, and fresh in
// every root.
#include "app/shell/VRLRoot.h"

#include "cards/manager/QXSPSmartCardReader.h"
#include "library/core/QXAppIdentity.h"
#include "library/core/QXLocalization.h"
#include "library/settings/QXSettingsDestinations.h"
#include "readers/facade/NoCardReader.h"
#include "readers/omnikey/OKReaders.h"
#include "readers/uslb/QXUSLB.h"
#include "tests/support/FakeDialogService.h"
#include "tests/support/SimulatedCardReader.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using qxtest::TSimulatedCardReader;

// Registers the simulator in place of the program's readers. Without an argument the dialog
// service stays empty.
TVRLRootOptions SimulatedReader(std::shared_ptr<IQXDialogService> Dialogs = {}) {
  TVRLRootOptions options;
  options.DialogService = std::move(Dialogs);
  options.RegisterReaders = qxtest::RegisterSimulatedCardReader;
  return options;
}

// The readers have to be instantiated before the list can be searched. The pointer is only
// borrowed and ends with the root; it is null where no simulator was registered.
TSimulatedCardReader *Simulator() {
  CardReader()->InstantiateReaders();
  for (TCustomQXCardReader *reader : CardReaderInstances())
    if (auto *found = dynamic_cast<TSimulatedCardReader *>(reader))
      return found;
  return nullptr;
}

TEST(VRLRoot, BuildsEveryServiceOfTheProgramAndTheAccessorsAnswerItWhileItLives) {
  // The switches that are installed before the root exists. The root puts its own in their place
  // and has to bring these back at its end.
  const TCmdLineSwitches *testSwitches = CmdLineSwitches();
  auto dialogs = std::make_shared<qxtest::TFakeDialogService>();
  {
    // RegisterReaders is left unset, so the root registers the program's own readers, which are
    // compared by class and order below.
    TVRLRootOptions options;
    options.DialogService = dialogs;
    TVRLRoot root(options);
    EXPECT_EQ(GetCompanyName(), "MALTOREN AG");
    EXPECT_EQ(GetProductName(), "Vorlan");
    EXPECT_EQ(DialogService(), dialogs);
    ASSERT_NE(CmdLineSwitches(), testSwitches);
    for (const char *name : {"SDB", "LogCT", "R", "CETDB", "RSAC", "Lang"})
      EXPECT_NE(CmdLineSwitches()->Find(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(SettingsNotifier(), &root.Settings().Notifier());

    EXPECT_EQ(AppSettings(), &root.AppSettings());
    // The reader choice's class was there before the settings root was built.
    EXPECT_NE(dynamic_cast<TQXSPSmartCardReader *>(root.AppSettings().User()->SmartCardReader()), nullptr);

    EXPECT_EQ(CardReader(), root.Readers().Facade());
    EXPECT_EQ(CardReaderClasses(),
              (std::vector{&TNoCardReader::ClassInfo(), &TUSLB::ClassInfo(), &TOKCardReader::ClassInfo()}));
    EXPECT_EQ(CardManager(), &root.CardManager());
    ASSERT_NE(UserKeyAlgorithms(), nullptr);
    EXPECT_EQ(UserKeyAlgorithms()->Count(), 5);
    TQXCardList *known = root.CardManager().KnownCards();
    ASSERT_GT(known->Count(), 0);
    EXPECT_EQ(known->Items(0)->FamilyName(), "Allgemein");
    EXPECT_EQ(known->Items(known->Count() - 1)->FamilyName(), "V-ZUG MF");

    EXPECT_EQ(&GlobalSettings(), &root.GlobalSettings());
    EXPECT_EQ(DMDB(), &root.DataModule());
    EXPECT_TRUE(DMDB()->ConnectGate());
    EXPECT_NE(Localizer(), nullptr);
  }
  // The root has been destroyed at the brace above; from here on the accessors must no longer lead
  // to its services.
  EXPECT_EQ(Localizer(), nullptr);
  for (bool gone : {CardManager() == nullptr, CardReader() == nullptr, AppSettings() == nullptr,
                    DMDB() == nullptr, SettingsNotifier() == nullptr, UserKeyAlgorithms() == nullptr})
    EXPECT_TRUE(gone);
  // This accessor returns a reference and cannot answer null as the others do, so it throws.
  EXPECT_THROW(GlobalSettings(), std::logic_error);
  EXPECT_EQ(CmdLineSwitches(), testSwitches);
  EXPECT_EQ(DialogService(), nullptr);
  EXPECT_EQ(GetProductName(), ProgramBaseName());
}

TEST(VRLRoot, EachRootStartsFresh) {
  for (int round = 0; round < 2; ++round) {
    // Built and destroyed within each round. The checks at the top of the second round therefore
    // meet whatever the first round's changes left behind.
    TVRLRoot root(SimulatedReader(std::make_shared<qxtest::TFakeDialogService>()));
    SCOPED_TRACE(round);
    EXPECT_EQ(CmdLineSwitches()->Find(QStringLiteral("Neu")), nullptr);
    // Compared with newly built settings: if "Punkte" outlived the first round, the second would
    // fail here.
    EXPECT_EQ(GlobalSettings().CardUnit(), TGlobalSettings().CardUnit());
    EXPECT_TRUE(DMDB()->ConnectGate());
    TSimulatedCardReader *sim = Simulator();
    ASSERT_NE(sim, nullptr);
    EXPECT_FALSE(sim->GetActive());
    EXPECT_FALSE(CardManager()->Initialized());

    // What a round changes goes with its root.
    RegisterCmdLineSwitch(QStringLiteral("Neu"));
    GlobalSettings().SetCardUnit(QStringLiteral("Punkte"));
    DMDB()->SetConnectGate(false);
    sim->Devices = {{QStringLiteral("Leser"), CardReaderCapMifare}};
    ASSERT_TRUE(CardManager()->Initialize({}, false, CardReaderCapMifare, 0));
    EXPECT_TRUE(sim->GetActive());
  }
}

// A simulated reader that leaves its calls behind when it is freed.
QStringList g_CallsOfFreedReader;
class TRecordedSimulator : public qxtest::TCustomSimulatedCardReader {
  QX_DECLARE_CLASS(TRecordedSimulator, qxtest::TCustomSimulatedCardReader)
public:
  TRecordedSimulator() = default;
  // The call list dies with the reader, so it is copied out at the last moment. The base class and
  // its list still exist while this destructor runs.
  ~TRecordedSimulator() override { g_CallsOfFreedReader = Calls; }
  const TQXClassInfo *GetSettingsClass() override { return &qxtest::TSimulatedReaderSettings::ClassInfo(); }
};

TEST(VRLRoot, EndsInTheReverseOrderClosingTheReaderWhileItsFacadeLives) {
  auto sink = std::make_shared<TQXMemoryLogSink>();
  {
    TVRLRootOptions options;
    // The settings class is registered along with the reader, because GetSettingsClass names it.
    options.RegisterReaders = [] {
      RegisterCardReader(TRecordedSimulator::ClassInfo());
      RegisterClass(qxtest::TSimulatedReaderSettings::ClassInfo());
    };
    TVRLRoot root(options);
    CardReader()->InstantiateReaders();
    auto *sim = dynamic_cast<TRecordedSimulator *>(CardReaderInstances().back());
    ASSERT_NE(sim, nullptr);
    sim->Devices = {{QStringLiteral("Leser"), 0}};
    ASSERT_TRUE(CardManager()->Initialize({}, false, 0, 0));
    ASSERT_TRUE(sim->GetActive());
    // Drops the calls made while opening, so that the copy taken in the destructor holds only what
    // the root's end causes.
    sim->Calls.clear();
    AddLogSink(sink);
    // Switched on only now, so the log covers the end of the root and not its construction.
    ComponentLogger()->SetEnabled(true);
  }
  // Taken out before its lines are read, so nothing more is added to them.
  RemoveLogSink(sink);
  QStringList units;
  for (const QString &line : sink->Lines())
    if (line.endsWith(QStringLiteral(".finalization")) && line.contains(QStringLiteral("-> ")))
      units << line.section(QLatin1Char(' '), -1).section(QLatin1Char('.'), 0, 0);
  // Of a line that ends in "-> VZugCards.finalization" the last word is taken, and of that the
  // part before the dot. The list shows the card families going first, then the card manager, and
  // the reader services after it.
  EXPECT_EQ(units, (QStringList{"VZugCards", "EnergyCards", "MaltorenCards", "SchulthessCards",
                                "QXCardManager", "QXSmartCardReader"}));
  // The card manager closed its reader before the reader services freed it.
  EXPECT_EQ(g_CallsOfFreedReader, QStringList{"SetActive 0"});
}

} // namespace
