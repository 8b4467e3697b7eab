// The settings tree on the in-memory store: the load/save/defaults state
// machine, the Changed rule, the error policy, registration, Enabled and
// Visible, Assign, the process-wide root and the switch "SDB".
#include "SettingsFixtures.h"
#include "library/core/QXCmdLine.h"
#include "library/settings/QXSettingsServices.h"
#include "tests/support/FakeDialogService.h"

#include <gtest/gtest.h>

using namespace qxtest;

namespace {

// Drives the settings tree on a memory destination, whose value and default stores the tests fill,
// make fail by name and inspect through a log of writes. MemoryTree creates a root with one
// destination, lets a callback add the properties and can hand the destination back; the pointers
// caught on the way are valid while the root lives. A typical case plants stored values, calls
// Load or Save on the root and then checks values, state flags and recorded dialog boxes. Later
// cases cover registration errors, paths, visibility, copying, the process-wide root and a command
// line switch.
const QString Section = QStringLiteral("Settings");

TEST(SettingsTree, EveryLoadStartsFromTheDefaults) {
  TMemoryDestination *dest = nullptr;
  TQXSPInteger *number = nullptr;
  auto root = MemoryTree([&](TCustomQXSettings *n) { number = AddInteger(n, "Number", 5); }, &dest);

  dest->Values()->WriteInteger(Section, "Number", 7);
  root->Load();
  EXPECT_EQ(number->Value(), 7);
  EXPECT_TRUE(number->Loaded());
  EXPECT_TRUE(root->Loaded());
  EXPECT_FALSE(root->Changed());

  // With the stored value gone, a load that kept the previous state would still show 7; starting
  // from the defaults gives 5.
  dest->Values()->DeleteKey(Section, "Number");
  root->Load();
  EXPECT_EQ(number->Value(), 5);
}

TEST(SettingsTree, RequestedDefaultsLoadFirstAndStoredValuesWin) {
  TMemoryDestination *dest = nullptr;
  TQXSPInteger *number = nullptr;
  TQXSPString *text = nullptr;
  TQXSPInteger *inner = nullptr;
  auto root = MemoryTree(
      [&](TCustomQXSettings *n) {
        number = AddInteger(n, "Number", 5);
        text = AddString(n, "Text", "abc");
        AddGroup(n, "Group", [&](TCustomQXSettings *g) { inner = AddInteger(g, "Inner", 1); });
      },
      &dest);
  // The request makes Load() read the defaults store before the values store.
  dest->SetLoadDefaultsRequest(true);
  dest->Defaults()->WriteInteger(Section, "Number", 3);
  dest->Defaults()->WriteString(Section, "Text", "def");
  dest->Defaults()->WriteInteger(Section + "\\Group", "Inner", 2);
  // Number is the only name in both stores, so it goes from 5 to 3 to 9. Text and Inner exist only
  // among the defaults and end at "def" and 2.
  dest->Values()->WriteInteger(Section, "Number", 9);

  root->Load();
  EXPECT_EQ(number->Value(), 9);
  EXPECT_EQ(text->Value(), "def");
  EXPECT_EQ(inner->Value(), 2);
  // One pass over the defaults covers the nested group as well.
  EXPECT_EQ(dest->DefaultsLoads, 1);
  // The flag for loaded defaults stays set after the load, while the one for a running load is
  // cleared.
  EXPECT_TRUE(dest->State().Contains(sDefaultsLoaded));
  EXPECT_FALSE(dest->State().Contains(sLoading));
}

// A property that loads its owner again from inside its own load.
class TReentrantInteger : public TQXSPInteger {
public:
  using TQXSPInteger::TQXSPInteger;
  int Loads = 0;

protected:
  void DoLoad() override {
    // Counted before the nested call, so a second entry would show up as 2.
    ++Loads;
    // The owner is already loading at this point and returns at once; without that guard the two
    // calls would recurse without end.
    Owner()->Load();
    TQXSPInteger::DoLoad();
  }
};

TEST(SettingsTree, ANodeLoadedFromInsideItsOwnLoadReturnsAtOnce) {
  TReentrantInteger *property = nullptr;
  auto root = MemoryTree([&](TCustomQXSettings *n) {
    property = QXSettingsCreate<TReentrantInteger>(n, "Number", TResourceString{}, TResourceString{}, 1);
  });
  root->Load();
  EXPECT_EQ(property->Loads, 1);
  EXPECT_TRUE(property->Loaded());
}

// The Changed rule decides what Save writes.
TEST(SettingsTree, SaveWritesWhatTheChangedRuleAsks) {
  struct TCase {
    const char *Name;
    bool StoredBefore;
    bool StoreDefaultValue;
    // Zero doubles as the marker for no change, so no case can set the value 0.
    int NewValue; // 0: keep the loaded value
    bool Written;
  };
  // A default missing in the store is written only if defaults may be stored. A value that was
  // loaded and not touched is not written again, while 8 differs from the default 5 and is written
  // in either mode.
  const TCase cases[] = {
      {"default missing in the store", false, true, 0, true},
      {"default missing, defaults not stored", false, false, 0, false},
      {"value already stored", true, true, 0, false},
      {"value changed after loading", true, true, 8, true},
      {"other value, defaults not stored", false, false, 8, true},
  };
  for (const TCase &c : cases) {
    TMemoryDestination *dest = nullptr;
    TQXSPInteger *number = nullptr;
    auto root = MemoryTree([&](TCustomQXSettings *n) { number = AddInteger(n, "Number", 5); }, &dest);
    number->SetStoreDefaultValue(c.StoreDefaultValue);
    // The planted 5 equals the default, so this case depends on whether the value is stored and
    // not on what it is.
    if (c.StoredBefore)
      dest->Values()->WriteInteger(Section, "Number", 5);
    root->Load();
    if (c.NewValue)
      number->SetValue(c.NewValue);
    // Empties the log so that only what Save() writes counts, not the value planted above.
    dest->Values()->Writes.clear();
    root->Save();
    EXPECT_EQ(!dest->Values()->Writes.isEmpty(), c.Written) << c.Name;
    // The flag is clear after each save, also when the rule decided that nothing was to be
    // written.
    EXPECT_FALSE(number->State().Contains(sChanged)) << c.Name;
  }
}

TEST(SettingsTree, SavingDefaultsWritesEveryValueToTheDefaultsStore) {
  TMemoryDestination *dest = nullptr;
  auto root = MemoryTree([&](TCustomQXSettings *n) { AddInteger(n, "Number", 5); }, &dest);
  dest->Values()->WriteInteger(Section, "Number", 6);
  dest->Defaults()->WriteInteger(Section, "Number", 1);
  root->Load();
  // Set after loading. Number then holds the stored 6 and is unchanged, yet the save replaces the
  // 1 in the defaults store with it.
  dest->SetSaveDefaultsRequest(true);
  root->Save();
  EXPECT_EQ(dest->Defaults()->Value(Section, "Number"), "6");
  EXPECT_TRUE(dest->State().Contains(sDefaultsLoaded));
}

// --- error policy

struct TErrorTree {
  TMemoryDestination *Dest = nullptr;
  TQXSPInteger *First = nullptr;
  TQXSPInteger *Second = nullptr;
  std::unique_ptr<TTestSettings> Root;

  // A is added first and fails, B follows with 20 in the store and 2 as default. The value of B
  // therefore tells whether the load went on after the error.
  TErrorTree() {
    Root = MemoryTree(
        [&](TCustomQXSettings *n) {
          First = AddInteger(n, "A", 1);
          Second = AddInteger(n, "B", 2);
        },
        &Dest);
    Dest->Values()->WriteInteger(Section, "B", 20);
    Dest->Values()->FailingIdents.insert("A");
  }
};

enum class TOutcome { Returns, SilentAbort };

// Only EAbort is turned into a result. Another exception passes through and fails the test instead
// of being taken for a silent abort.
template <class F> TOutcome Outcome(F operation) {
  try {
    operation();
    return TOutcome::Returns;
  } catch (const EAbort &) {
    return TOutcome::SilentAbort;
  }
}

TEST(SettingsErrors, AFailingPropertyIsReportedAsTheRootsNotificationAsks) {
  struct TCase {
    TQXErrorNotification Notification;
    bool SilentLoad;
    size_t Boxes;
    TOutcome Outcome;
  };
  // The last case shows that a silent load goes before the notification: nMessageAbort then gives
  // neither a box nor an abort.
  const TCase cases[] = {
      {nMessageAbort, false, 1, TOutcome::SilentAbort},
      {nMessageContinue, false, 1, TOutcome::Returns},
      {nContinue, false, 0, TOutcome::Returns},
      {nMessageAbort, true, 0, TOutcome::Returns},
  };
  for (const TCase &c : cases) {
    // Installed anew for each case, so the count of boxes starts at zero.
    auto dialogs = InstallFakeDialogService();
    TErrorTree tree;
    tree.Root->SetErrorNotification(c.Notification);
    tree.Root->SetSilentLoad(c.SilentLoad);
    EXPECT_EQ(Outcome([&] { tree.Root->Load(); }), c.Outcome) << c.Notification;
    ASSERT_EQ(dialogs->Boxes.size(), c.Boxes) << c.Notification;
    if (c.Boxes) {
      EXPECT_EQ(dialogs->Boxes[0].Text, "Fehler beim Laden der Eigenschaft \"A\" aus Speicher \"Speicher\" "
                                        "Sektion \"Settings\": Speicherfehler");
    }
    EXPECT_FALSE(tree.First->Loaded());
    // If the load stopped at A, B still has its default 2; if it went on, B has the stored 20.
    EXPECT_EQ(tree.Second->Value(), c.Outcome == TOutcome::Returns ? 20 : 2) << c.Notification;
    // guards and the remembered notification are restored on every exit
    EXPECT_EQ(tree.Root->ErrorNotification(), c.Notification);
    EXPECT_FALSE(tree.Dest->State().Contains(sLoading));
    EXPECT_FALSE(tree.Root->State().Contains(sLoading));
  }
}

TEST(SettingsErrors, TheImpliedDefaultsStepIsSilentADirectCallIsNot) {
  auto dialogs = InstallFakeDialogService();
  TErrorTree tree;
  // The constructor made A fail in the values store. That is undone here, so the defaults store is
  // the only one that fails.
  tree.Dest->Values()->FailingIdents.clear();
  tree.Dest->Defaults()->FailingIdents.insert("A");
  tree.Dest->SetLoadDefaultsRequest(true);

  // The failure happens in the defaults step that Load() runs by itself, so it is swallowed and
  // the load returns.
  EXPECT_EQ(Outcome([&] { tree.Root->Load(); }), TOutcome::Returns);
  EXPECT_TRUE(dialogs->Boxes.empty());
  // The silence was set only for the implied step and is off again afterwards.
  EXPECT_FALSE(tree.Root->SilentLoadDefaults());

  // Called directly, the same step follows the root's notification, which is still the initial
  // nMessageAbort: one box, then EAbort.
  EXPECT_EQ(Outcome([&] { tree.Dest->LoadDefaults(); }), TOutcome::SilentAbort);
  EXPECT_EQ(dialogs->Boxes.size(), 1u);
}

// A property whose value must not appear in messages.
class TMaskedString : public TQXSPString {
public:
  using TQXSPString::TQXSPString;
  // The save error takes its text for the value from here, so a property with a confidential value
  // has to override it.
  QString MessageText() const override { return QStringLiteral("********"); }
};

TEST(SettingsErrors, ASaveErrorNamesTheValueAsThePropertyShowsIt) {
  auto dialogs = InstallFakeDialogService();
  TMemoryDestination *dest = nullptr;
  TMaskedString *secret = nullptr;
  auto root = MemoryTree(
      [&](TCustomQXSettings *n) {
        secret = QXSettingsCreate<TMaskedString>(n, "Secret", TResourceString{}, TResourceString{}, "");
        AddInteger(n, "Plain", 4);
      },
      &dest);
  secret->SetValue("geheim");
  dest->Values()->FailingIdents = {"Secret", "Plain"};
  // The save must go on after the first failure to reach Plain and give a second box.
  root->SetErrorNotification(nMessageContinue);
  root->Save();
  ASSERT_EQ(dialogs->Boxes.size(), 2u);
  EXPECT_EQ(dialogs->Boxes[0].Text,
            "Fehler beim Speichern der Eigenschaft \"Secret\" mit Wert \"********\" in "
            "Speicher \"Speicher\" Sektion \"Settings\": Speicherfehler");
  // Plain was not touched, but its default 4 is missing in the store, so the save tries to write
  // it and fails.
  EXPECT_TRUE(dialogs->Boxes[1].Text.contains("mit Wert \"4\""));
}

// --- registration

TEST(SettingsRegistration, WrongRegistrationsFailWithTheirTexts) {
  struct TCase {
    const char *Name;
    std::function<void()> Register;
    QString Message;
  };
  // The tree already has one destination with the property Number, which the first case collides
  // with.
  auto root = MemoryTree([](TCustomQXSettings *n) { AddInteger(n, "Number", 0); });
  auto *dest = static_cast<TMemoryDestination *>(root->SubSettings()->Items(0));
  const TCase cases[] = {
      {"two properties of one name", [&] { AddInteger(dest, "Number", 1); },
       "Komponente mit der Bezeichnung Number existiert bereits"},
      {"two children of one name",
       [&] {
         // The first group is accepted; the second call with the same name is the one that has to
         // throw.
         AddGroup(dest, "Group", {});
         AddGroup(dest, "Group", {});
       },
       "Komponente mit der Bezeichnung Group existiert bereits"},
      {"a property at the root", [&] { root->AddProperty(dest->Properties()->Items(0)); },
       "Auf dieser Ebene werden keine Eigenschaften unterstützt!"},
      {"sub-settings at the root", [&] { root->AddSettings(AddGroup(dest, "Other", {})); },
       "Auf dieser Ebene werden nur Einstellungen der Klasse \"TAbstractQXSettingsDestination\" unterstützt! "
       "Die "
       "zu registrierende Klasse ist \"TCustomQXSubSettings\"."},
      {"a destination below a destination", [&] { dest->AddSettings(root->SubSettings()->Items(0)); },
       "Auf dieser Ebene werden nur Einstellungen der Klasse \"TCustomQXSubSettings\" unterstützt! Die zu "
       "registrierende Klasse ist \"TAbstractQXSettingsDestination\"."},
      {"a class without CreateProperties", [&] { QXSettingsCreate<TQXSDIniLocal>(root.get()); },
       "CreateProperties ist in Klasse \"TQXSDIniLocal\" nicht definiert!"},
  };
  for (const TCase &c : cases) {
    try {
      c.Register();
      // Reached only if the registration did not throw. Exceptions of another type are not caught
      // and fail the test as a whole.
      ADD_FAILURE() << c.Name;
    } catch (const EQXSettingsException &e) {
      EXPECT_EQ(e.Message(), c.Message) << c.Name;
    }
  }
  // the failed registrations left nothing behind
  EXPECT_EQ(dest->Properties()->Count(), 1);
  EXPECT_EQ(root->SubSettings()->Count(), 1);
}

TEST(SettingsRegistration, TheSameNameInDifferentNodesIsFineAndPathsFollowTheTree) {
  TQXSPInteger *outer = nullptr;
  TQXSPInteger *inner = nullptr;
  TCustomQXSubSettings *deep = nullptr;
  auto root = MemoryTree([&](TCustomQXSettings *n) {
    outer = AddInteger(n, "Number", 1);
    AddGroup(n, "Reports", [&](TCustomQXSettings *g) {
      deep = AddGroup(g, "Print", [&](TCustomQXSettings *p) { inner = AddInteger(p, "Number", 2); });
    });
  });
  EXPECT_EQ(outer->StorePath(), "Settings");
  // A property reports the path of its node, without its own name.
  EXPECT_EQ(inner->StorePath(), "Settings\\Reports\\Print");
  EXPECT_EQ(deep->ItemName(), "QXSISettings_Memory_Reports_Print");
  // Item names also contain the name of the destination, and for a property its own name at the
  // end, joined by underscores instead of backslashes.
  EXPECT_EQ(inner->ItemName(), "QXSISettings_Memory_Reports_Print_Number");
  EXPECT_EQ(deep->DisplayText(), "...");
}

// --- Enabled and Visible

TEST(SettingsVisibility, NodesFollowTheirPropertiesAndParents) {
  TMemoryDestination *dest = nullptr;
  TQXSPInteger *hidden = nullptr;
  TQXSPInteger *shown = nullptr;
  TCustomQXSubSettings *empty = nullptr;
  TCustomQXSubSettings *group = nullptr;
  auto root = MemoryTree(
      [&](TCustomQXSettings *n) {
        empty = AddGroup(n, "Empty", [&](TCustomQXSettings *g) { hidden = AddInteger(g, "Hidden", 1); });
        group = AddGroup(n, "Group", [&](TCustomQXSettings *g) { shown = AddInteger(g, "Shown", 1); });
      },
      &dest);
  // Hidden is the only property of its group, so the group disappears with it, while the other
  // branch keeps the destination visible.
  hidden->SetHidden(true);
  EXPECT_FALSE(empty->Visible());
  EXPECT_FALSE(hidden->Visible());
  EXPECT_TRUE(group->Visible());
  EXPECT_TRUE(shown->Visible());
  EXPECT_TRUE(dest->Visible());

  group->SetVisible(false);
  EXPECT_FALSE(shown->Visible());
  // Both groups are now invisible, one through its property and one by its own setting, so the
  // destination is too.
  EXPECT_FALSE(dest->Visible());

  // It works upwards as well: a group whose only property is disabled counts as disabled.
  shown->SetEnabled(false);
  EXPECT_FALSE(group->Enabled());
  EXPECT_TRUE(empty->Enabled());
  // Disabling the destination reaches down to a property that was not disabled itself.
  dest->SetEnabled(false);
  EXPECT_FALSE(hidden->Enabled());
  EXPECT_FALSE(root->AnyChildEnabled());
}

TEST(SettingsVisibility, DisabledValuesAreNotWritten) {
  TMemoryDestination *dest = nullptr;
  TQXSPInteger *off = nullptr;
  TCustomQXSubSettings *group = nullptr;
  auto root = MemoryTree(
      [&](TCustomQXSettings *n) {
        off = AddInteger(n, "Off", 1);
        AddInteger(n, "On", 2);
        group = AddGroup(n, "Group", [](TCustomQXSettings *g) { AddInteger(g, "Inner", 3); });
      },
      &dest);
  off->SetEnabled(false);
  group->SetEnabled(false);
  root->Save();
  // None of the values is stored, so each would be written if it were enabled. Only On remains,
  // logged as section, name and value; Inner is left out because its group is disabled.
  EXPECT_EQ(dest->Values()->Writes, QStringList{"Settings|On=2"});
}

// --- Assign, the root, the switch

TEST(SettingsTree, AssignCopiesPropertiesAndChildrenByPosition) {
  TQXSPInteger *a = nullptr;
  TQXSPInteger *b = nullptr;
  // The inner callbacks capture the reference parameter by reference. That binds to the caller's a
  // or b and not to the parameter, so they can still be used after build has returned.
  auto build = [](TQXSPInteger *&number) {
    return [&number](TCustomQXSettings *g) {
      AddGroup(g, "Inner", [&number](TCustomQXSettings *i) { number = AddInteger(i, "Number", 0); });
      AddString(g, "Text", "x");
    };
  };
  auto root = MemoryTree([&](TCustomQXSettings *n) {
    AddGroup(n, "One", build(a));
    AddGroup(n, "Two", build(b));
  });
  // The root's first child is the memory destination; the two groups are its children 0 and 1 in
  // the order they were added.
  auto *one = root->SubSettings()->Items(0)->SubSettings()->Items(0);
  auto *two = root->SubSettings()->Items(0)->SubSettings()->Items(1);
  a->SetValue(42);
  static_cast<TQXSPString *>(one->Properties()->Items(0))->SetValue("kopiert");
  two->Assign(one);
  EXPECT_EQ(b->Value(), 42);
  EXPECT_EQ(static_cast<TQXSPString *>(two->Properties()->Items(0))->Value(), "kopiert");
  // The name is copied along with the values, so both groups are called "One" afterwards.
  EXPECT_EQ(two->Name(), "One");
  // A property cannot be assigned to a node; the attempt throws instead of being ignored.
  EXPECT_THROW(two->Assign(a), EConvertError);
}

TEST(SettingsTree, TheFirstRootIsTheApplicationsSettingsWhileItLives) {
  {
    const auto outside = QXCreate<TTestSettings>(TTestSettings::TBuildRoot{});
    // A root alone does not register itself: without a services object there is no
    // application-wide tree, even while this root lives.
    EXPECT_EQ(ApplicationSettings(), nullptr); // no settings services
  }
  TQXSettingsServices services;
  EXPECT_EQ(ApplicationSettings(), nullptr);
  auto first = QXCreate<TTestSettings>(TTestSettings::TBuildRoot{});
  // A later root does not take the place of the first.
  auto second = QXCreate<TTestSettings>(TTestSettings::TBuildRoot{});
  EXPECT_EQ(ApplicationSettings(), first.get());
  EXPECT_EQ(first->Caption(), "Einstellungen");
  EXPECT_EQ(first->Hint(), "Programm-Einstellungen");
  EXPECT_EQ(first->ItemName(), "QXSISettings");
  first.reset();
  // The second root is still alive but does not move up, so callers get null once the first is
  // gone.
  EXPECT_EQ(ApplicationSettings(), nullptr);
}

TEST(SettingsTree, TheSwitchSDBTakesADatabaseNumber) {
  // Registers the switch in the process-wide list, which the lookup below needs.
  RegisterQXSettings();
  auto *option = dynamic_cast<TQXCmdLineSwitchEx *>(CmdLineSwitches()->Find("sdb"));
  ASSERT_NE(option, nullptr);
  EXPECT_EQ(option->GetValueName(), "Nummer");
  EXPECT_EQ(option->GetDescription(), "Datenbank");
  // The switch is found as "sdb" and given as "/SDB:2", so its name is matched without regard to
  // case, and the text after the colon becomes its value. The first list element stands in the
  // place of the program name.
  EXPECT_EQ(CmdLineSwitches()->ProcessSwitches({"vorlan", "/SDB:2"}), TQXCmdLineResult::crContinue);
  QString value;
  EXPECT_TRUE(CmdLineSwitches()->GetSwitchValue("SDB", value));
  EXPECT_EQ(value, "2");
}

} // namespace
