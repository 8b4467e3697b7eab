// The program block's switches.
#include "app/shell/VRLProgram.h"

#include "library/core/QXCmdLine.h"
#include "tests/support/FakeDialogService.h"

#include <gtest/gtest.h>

namespace {

// Passes one command-line argument at a time to a freshly registered switch manager and checks
// that processing continues, the expected switch is set and no message box appears.
struct TSwitchCase {
  const char *Argument;
  const char *Switch; // the switch it gives
};

class ProgramSwitches : public ::testing::TestWithParam<TSwitchCase> {};

TEST_P(ProgramSwitches, AreKnownToTheSwitchManager) {
  const auto dialogs = qxtest::InstallFakeDialogService();
  auto switches = QXCreate<TCmdLineSwitches>();
  RegisterVRLSwitches(switches.get());
  const TSwitchCase &c = GetParam();
  // The program name takes the first place, as in argv, so the switch comes second.
  const TQXCmdLineResult result =
      switches->ProcessSwitches({QStringLiteral("vorlan"), QString::fromLatin1(c.Argument)});
  EXPECT_EQ(result, TQXCmdLineResult::crContinue);
  EXPECT_TRUE(switches->HasSwitch(QString::fromLatin1(c.Switch)));
  EXPECT_TRUE(dialogs->Boxes.empty()) << "no help";
  SetDialogService(nullptr);
}

// The last pair passes "/rsac" and looks up "RSAC", so lower case must work too.
INSTANTIATE_TEST_SUITE_P(Switches, ProgramSwitches,
                         ::testing::Values(TSwitchCase{"/R", "R"}, TSwitchCase{"-CETDB", "CETDB"},
                                           TSwitchCase{"/RSAC", "RSAC"}, TSwitchCase{"/rsac", "RSAC"}));

} // namespace
