/*
 * Runs the login loop of the user security with a script in place of the dialog and checks which
 * attempts get in, what name each request starts with and what the login trace records. A test
 * sets the answers with Script, calls Login or ForcedLogin and then reads the recorded requests.
 * Each Script call drops the former answers and requests, so the counts start afresh.
 */
#include "app/dialogs/UserSecurityFrontEnd.h"
#include "library/core/QXCmdLine.h"
#include "tests/app/dialogs/DialogsFixture.h"

namespace {

using qxtest::MasterPassword;

// The login dialog as a script: each request is recorded and answered with the
// next scripted entry; Cancel when the script is used up.
struct TScriptedLogin {
  // The defaults make a pair such as anna and geheim a typed login confirmed with OK; a third
  // value can turn it into a Cancel and a fourth into a key card.
  struct TAnswer {
    QString UserName;
    QString Password;
    TModalResult Result = mrOk;
    bool KeyCard = false;
  };
  std::vector<TAnswer> Answers;
  std::vector<TLoginRequest> Requests;

  TModalResult operator()(TLoginRequest &request) {
    // Copied before the answer is filled in, so Requests shows what the login passed and not what
    // was typed. Its size also picks the answer: a third request against two answers gives 3 > 2
    // and cancels.
    Requests.push_back(request);
    if (Requests.size() > Answers.size())
      return mrCancel;
    const TAnswer &answer = Answers[Requests.size() - 1];
    request.UserName = answer.UserName;
    request.Password = answer.Password;
    request.KeyCard = answer.KeyCard;
    return answer.Result;
  }
};

class UserSecurityFrontEnd : public qxtest::DialogsTest {
protected:
  void SetUp() override {
    DialogsTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    AddUser(QStringLiteral("anna"), QStringLiteral("geheim"));
    users = std::make_unique<TUserSecurityFrontEnd>(*database, TPasswordCost::Minimum());
    // The lambda reaches the script member itself; a copy would miss later Script calls and keep
    // the recorded requests to itself.
    users->OnLogin = [this](TLoginRequest &request) { return script(request); };
  }
  void TearDown() override {
    users.reset();
    DialogsTest::TearDown();
  }
  void Script(std::vector<TScriptedLogin::TAnswer> answers) {
    script = {};
    script.Answers = std::move(answers);
  }
  QStringList RequestedNames() const {
    QStringList names;
    for (const TLoginRequest &request : script.Requests)
      names << request.UserName;
    return names;
  }
  int Logins() { return Count(QStringLiteral("UCS_LOGIN_TRACE")); }

  TScriptedLogin script;
  std::unique_ptr<TUserSecurityFrontEnd> users;
};

const QString Refused = QStringLiteral("Benutzername oder Kennwort ist ungültig!");

TEST_P(UserSecurityFrontEnd, AWrongPasswordThreeTimesDoesNotLogIn) {
  // Wrong by case, by a trailing blank and by being empty. The fourth answer would be right, but
  // the login gives up after three requests and never reaches it.
  Script({{"anna", "Geheim"}, {"anna", "geheim "}, {"anna", ""}, {"anna", "geheim"}});
  EXPECT_FALSE(users->Login());
  EXPECT_EQ(script.Requests.size(), 3u);
  EXPECT_EQ(Messages(), QStringList({Refused, Refused, Refused}));
  EXPECT_FALSE(users->LoggedIn());
  EXPECT_EQ(Logins(), 0);
  EXPECT_EQ(Count(TableUserActions), 0);
}

TEST_P(UserSecurityFrontEnd, TheRightPasswordWithinThreeAttemptsLogsInAgainstTheHash) {
  // The stored column holds a hash: typing it as the password is refused.
  const QString hash = Row(R"(SELECT "USER_PWD" FROM "UCS_USERS" WHERE "USER_NAME" = 'anna')")[0].toString();
  ASSERT_TRUE(hash.startsWith(QLatin1String("$argon2id$")));
  Script({{"anna", hash}, {"anna", "geheim"}});
  ASSERT_TRUE(users->Login());
  EXPECT_EQ(Messages(), QStringList({Refused}));
  EXPECT_EQ(users->CurrentUser(), "anna");
  EXPECT_FALSE(users->IsAdministrator());
  EXPECT_EQ(Logins(), 1);
  // Every request after the first starts with the name typed before; the
  // password never comes back.
  EXPECT_EQ(RequestedNames(), QStringList({"", "anna"}));
  for (const TLoginRequest &request : script.Requests)
    EXPECT_TRUE(request.Password.isEmpty());

  // The next login starts with the last user, after logging out.
  Script({{"master", MasterPassword}});
  // anna is still logged in here. This login closes her trace row, so of the two rows only
  // master's has no logout time until Logout fills it.
  ASSERT_TRUE(users->Login());
  EXPECT_EQ(RequestedNames(), QStringList({"anna"}));
  EXPECT_TRUE(users->IsAdministrator());
  EXPECT_EQ(Count(QStringLiteral("UCS_LOGIN_TRACE"), QStringLiteral("\"LOGOUT_DATE_TIME\" IS NULL")), 1);
  users->Logout();
  EXPECT_FALSE(users->LoggedIn());
  EXPECT_EQ(Count(QStringLiteral("UCS_LOGIN_TRACE"), QStringLiteral("\"LOGOUT_DATE_TIME\" IS NULL")), 0);
}

TEST_P(UserSecurityFrontEnd, CancelEndsTheLoginAtOnce) {
  // The cancelled entry carries the right password: the result decides, not the content, and
  // Cancel adds no message.
  Script({{"anna", "falsch"}, {"anna", "geheim", mrCancel}});
  EXPECT_FALSE(users->Login());
  EXPECT_EQ(Messages(), QStringList({Refused}));
  EXPECT_FALSE(users->LoggedIn());
  users->OnLogin = nullptr;
  EXPECT_FALSE(users->Login());
}

TEST_P(UserSecurityFrontEnd, AKeyCardLogsItsUserInWithoutAPassword) {
  Script({{"anna", "", mrOk, true}});
  ASSERT_TRUE(users->Login());
  EXPECT_EQ(users->CurrentUser(), "anna");
  EXPECT_EQ(Logins(), 1);
  // A key card naming a user that is gone logs nobody in.
  Script({{"niemand", "", mrOk, true}, {"niemand", "", mrOk, true}, {"niemand", "", mrOk, true}});
  // The script holds an answer for each of the three attempts, so a Cancel from a used-up script
  // cannot be what ends this login.
  EXPECT_FALSE(users->Login());
  EXPECT_EQ(Logins(), 1);
}

struct TForcedCase {
  const char *Name;
  std::vector<TScriptedLogin::TAnswer> Answers;
  // ActionRuns tells whether the forced login let an administrator in; Result is the outcome of
  // the normal login after it. The last case runs the action and still returns false.
  bool ActionRuns;
  bool Result;
  std::vector<const char *> Requested; // the user names the requests start with
};

TEST_P(UserSecurityFrontEnd, TheForcedLoginStartsEmptyAndIsFollowedByANormalOne) {
  // The first request is empty, a retry starts with the name just typed, and the normal login
  // starts with whoever got in last. In the refused case that gives an empty name, then master
  // after the wrong password, then anna from the login before, since master never got in.
  const TForcedCase cases[] = {
      {"administrator", {{"master", MasterPassword}, {"anna", "geheim"}}, true, true, {"", "master"}},
      {"no administrator", {{"anna", "geheim"}, {"anna", "geheim"}}, false, true, {"", "anna"}},
      {"cancelled", {{"", "", mrCancel}, {"anna", "geheim"}}, false, true, {"", "anna"}},
      {"refused, then cancelled",
       {{"master", "x"}, {"master", "", mrCancel}, {"anna", "geheim"}},
       false,
       true,
       {"", "master", "anna"}},
      {"the normal login fails",
       {{"master", MasterPassword}, {"", "", mrCancel}},
       true,
       false,
       {"", "master"}},
  };
  for (const TForcedCase &c : cases) {
    SCOPED_TRACE(c.Name);
    // With anna logged in, an ordinary login would start with her name, so the empty first request
    // shows the effect of the forced one.
    Script({{"anna", "geheim"}});
    ASSERT_TRUE(users->Login());
    Script(c.Answers);
    bool ran = false;
    EXPECT_EQ(users->ForcedLogin([&] {
      ran = true;
      EXPECT_TRUE(users->IsAdministrator());
    }),
              c.Result);
    EXPECT_EQ(ran, c.ActionRuns);
    QStringList expected;
    for (const char *name : c.Requested)
      expected << QString::fromLatin1(name);
    EXPECT_EQ(RequestedNames(), expected);
    EXPECT_EQ(users->LoggedIn(), c.Result);
  }
}

TEST_P(UserSecurityFrontEnd, TheSwitchesRSACAndCETDBStartEveryRequestEmpty) {
  for (const char *name : {"RSAC", "CETDB"}) {
    SCOPED_TRACE(name);
    // Declared before the front end, which gets a plain pointer to it, and so destroyed after it.
    auto switches = QXCreate<TCmdLineSwitches>();
    switches->Register(QXCreate<TQXCmdLineSwitch>(QString::fromLatin1(name), TQXCmdLineSwitchEvent{},
                                                  TResourceString{}, TResourceString{}));
    ASSERT_EQ(switches->ProcessSwitches({QStringLiteral("vorlan"), QLatin1Char('/') + QLatin1String(name)}),
              TQXCmdLineResult::crContinue);
    TUserSecurityFrontEnd empty(*database, TPasswordCost::Minimum(), switches.get());
    empty.OnLogin = [this](TLoginRequest &request) { return script(request); };
    Script({{"anna", "falsch"}, {"anna", "geheim"}});
    ASSERT_TRUE(empty.Login());
    Script({{"anna", "geheim"}});
    // Without the switch this login would start with anna, the last user. Script has dropped the
    // first login's requests, so the one name compared belongs to this login.
    ASSERT_TRUE(empty.Login());
    EXPECT_EQ(RequestedNames(), QStringList({""}));
  }
}

QX_INSTANTIATE_DATABASE_TEST(UserSecurityFrontEnd);

} // namespace
