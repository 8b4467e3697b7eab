// The tree on the real stores: the same cases on the memory, ini and registry
// destinations, then what only the registry destinations do (order of
// priority, company and developer keys, the legacy database key, defaults).
#include "SettingsFixtures.h"
#include "library/core/QXFolders.h"
#include "library/settings/QXSettingsList.h"
#include "library/settings/QXSettingsServices.h"
#include "platform/registry/RegistryRootFile.h"
#include "tests/support/FakeDialogService.h"
#include "tests/support/FileSizeLimit.h"

#include <QBuffer>

#include <optional>

#include <gtest/gtest.h>

using namespace qxtest;

namespace {

// Runs one small settings tree against memory, ini and registry destinations and checks what is
// loaded, written and reported. TValues adds the properties through a build callback and keeps
// pointers to them, TStoreTree hangs them below one destination, and its Store() lets a test plant
// or inspect values past the tree. The parameterised suite repeats its cases for each TStoreKind,
// while the later cases write the registry directly under the company and developer keys. Ini and
// registry contents outlive a tree, so both fixtures clear the stores around each test and set the
// test identity before a tree is built.
const QString CompanyKey = QStringLiteral("\\Software\\MALTOREN AG\\Vorlan");
// Values here load when the company key has none, and a save leaves them as they are.
const QString DeveloperKey = QStringLiteral("\\Software\\Nordiv AG\\Vorlan");

// An entry holds a single integer, so its Item() is that integer and the unchecked casts in Port()
// and in the tests depend on it.
class TEntry : public TAbstractQXSettingsSimplePropertyListItem {
public:
  using TAbstractQXSettingsSimplePropertyListItem::TAbstractQXSettingsSimplePropertyListItem;

protected:
  void CreateProperties() override { AddInteger(this, "Port", 0); }
};

// The properties every tree of these tests has.
struct TValues {
  // These pointers are null until the callback from Build() has run, and they point into the tree,
  // so they are of use only while its root lives.
  TQXSPInteger *Number = nullptr;
  TQXSPString *Path = nullptr;
  TQXSPBinaryString *Key = nullptr;
  TQXSettingsPropertyList *Ports = nullptr;

  // The callback captures this and fills the pointers later, so the object must stay at its
  // address until the tree is built. The order of the calls fixes the property indexes: Number
  // comes first, which a later test relies on.
  TBuildNode Build() {
    return [this](TCustomQXSettings *n) {
      Number = AddInteger(n, "Number", 5);
      AddGroup(n, "Reports", [this](TCustomQXSettings *g) { Path = AddString(g, "Path", "berichte"); });
      // The length is passed explicitly, giving a default of one byte that HexValue() shows as
      // "01".
      Key = QXSettingsCreate<TQXSPBinaryString>(n, "Key", TResourceString{}, TResourceString{},
                                                QByteArray("\x01", 1));
      Ports = QXSettingsCreate<TQXSettingsPropertyList>(n, "Ports", TResourceString{}, TResourceString{},
                                                        QXSettingsListItemClass<TEntry>());
    };
  }
  // The casts are unchecked and index has to be below Count(), so callers check the count first.
  qint32 Port(int index) const {
    return static_cast<TQXSPInteger *>(static_cast<TEntry *>(Ports->Items(index))->Item())->Value();
  }
};

enum class TStoreKind { Memory, Ini, Registry };

// A root with one destination of the kind; values written through Store() land where the tree reads.
struct TStoreTree {
  // Declared before Root, so it is destroyed after it and outlives the tree whose builder holds
  // its address.
  TValues Values;
  // A plain pointer into the tree, valid while Root lives.
  TCustomQXSettings *Destination = nullptr;
  std::unique_ptr<TTestSettings> Root;

  // The destination is created inside the root's build callback, which runs before QXCreate
  // returns, so Values and Destination are filled when the constructor ends. The test class has to
  // be wrapped in TBuilt for the ini and registry kinds, because those take their properties from
  // CreateProperties.
  explicit TStoreTree(TStoreKind kind) {
    Root = QXCreate<TTestSettings>([&](TTestSettings *root) {
      switch (kind) {
      case TStoreKind::Memory:
        Destination = QXSettingsCreate<TMemoryDestination>(root, QStringLiteral("Memory"), Values.Build());
        break;
      case TStoreKind::Ini:
        Destination = QXSettingsCreate<TBuilt<TQXSDIniLocal>>(Values.Build(), root);
        break;
      case TStoreKind::Registry:
        Destination = QXSettingsCreate<TBuilt<TQXSDRegAppUser>>(Values.Build(), root);
        break;
      }
    });
  }
  // The destination's store; a registry store is opened for writing on its current key.
  TAbstractQXSettingsStorage &Store() const {
    // A registry store is left open for reading only, as the company key test checks after a save.
    // It is reopened with its own root key and path, so only the access changes and the write
    // lands where the tree reads.
    if (auto *registry = dynamic_cast<TCustomQXSDRegistry *>(Destination)) {
      TQXSettingsRegistryStorage &store = *registry->RegistryStorage();
      store.Reopen(store.RootKey(), store.KeyPath(), true);
    }
    return *Destination->Storage();
  }
};

class SettingsOnEveryStore : public ::testing::TestWithParam<TStoreKind> {
protected:
  void SetUp() override {
    // Cleared here as well as in TearDown, so a test does not depend on how an earlier run ended.
    ClearStores();
    UseTestIdentity();
  }
  void TearDown() override { ClearStores(); }
};

TEST_P(SettingsOnEveryStore, SavedValuesLoadIntoAFreshTree) {
  {
    TStoreTree tree(GetParam());
    tree.Values.Number->SetValue(42);
    tree.Values.Path->SetValue("/srv/berichte");
    // Two hex digits make one byte, so this is 0A FF. The leading zero digit shows whether the
    // round trip keeps it.
    tree.Values.Key->SetHexValue("0AFF");
    // Raising the count creates the entries, so it has to come before Items(1) is used. Entry 0
    // keeps its default port.
    tree.Values.Ports->_Count()->SetValue(2);
    static_cast<TQXSPInteger *>(static_cast<TEntry *>(tree.Values.Ports->Items(1))->Item())->SetValue(8080);
    tree.Root->Save();
  }
  if (GetParam() == TStoreKind::Memory)
    return; // the memory store goes with its tree
  // A second set of objects, so the values checked below can only have come through the store.
  TStoreTree tree(GetParam());
  tree.Root->Load();
  EXPECT_EQ(tree.Values.Number->Value(), 42);
  EXPECT_EQ(tree.Values.Path->Value(), "/srv/berichte");
  EXPECT_EQ(tree.Values.Key->HexValue(), "0AFF");
  ASSERT_EQ(tree.Values.Ports->Count(), 2);
  EXPECT_EQ(tree.Values.Port(1), 8080);
  // Each value came from the store, so there is nothing left for a save to write.
  EXPECT_FALSE(tree.Root->Changed());
}

TEST_P(SettingsOnEveryStore, AValueMissingInTheStoreIsWrittenOnceAndRevertsWhenRemoved) {
  TStoreTree tree(GetParam());
  const QString section = tree.Values.Number->StorePath();
  // 7 differs from the default 5, so the two sources cannot be confused.
  tree.Store().WriteInteger(section, "Number", 7);
  tree.Root->Load();
  EXPECT_EQ(tree.Values.Number->Value(), 7);
  EXPECT_FALSE(tree.Values.Number->Changed());
  // Path was not in the store, so its default counts as changed and the next save will write it.
  EXPECT_TRUE(tree.Values.Path->Changed());

  tree.Root->Save();
  EXPECT_FALSE(tree.Values.Path->Changed());
  // The fallback "-" makes a value that was not written distinguishable from the default
  // "berichte".
  EXPECT_EQ(tree.Store().ReadString(tree.Values.Path->StorePath(), "Path", "-"), "berichte");

  tree.Store().DeleteKey(section, "Number");
  // A load goes back to the defaults first. If it kept old values, Number would still be 7 here
  // instead of 5.
  tree.Root->Load();
  EXPECT_EQ(tree.Values.Number->Value(), 5);
}

TEST_P(SettingsOnEveryStore, AValueThatCannotBeReadIsReportedWithTheStoreAndSection) {
  auto dialogs = InstallFakeDialogService();
  TStoreTree tree(GetParam());
  tree.Store().WriteString(tree.Values.Key->StorePath(), "Key", "0xZZ");
  // The error is shown and the load goes on. With the root's initial nMessageAbort, Load() would
  // end in an exception and the checks below would not be reached.
  tree.Root->SetErrorNotification(nMessageContinue);
  tree.Root->Load();
  if (GetParam() == TStoreKind::Registry) {
    EXPECT_TRUE(dialogs->Boxes.empty()); // a text value is no binary value: the default stays
  } else {
    ASSERT_EQ(dialogs->Boxes.size(), 1u);
    // Only the start is compared, because the reason after the colon comes from the failed
    // conversion and is not part of what is tested.
    EXPECT_TRUE(
        dialogs->Boxes[0].Text.startsWith("Fehler beim Laden der Eigenschaft \"Key\" aus Speicher \"" +
                                          tree.Store().StoreName() + "\" Sektion \"Settings\": "))
        << dialogs->Boxes[0].Text.toStdString();
  }
  // The failed read leaves the one-byte default in place.
  EXPECT_EQ(tree.Values.Key->HexValue(), "01");
  EXPECT_TRUE(tree.Values.Number->Loaded());
}

TEST_P(SettingsOnEveryStore, AValueThatCannotBeWrittenIsReportedAndWrittenOnTheNextSave) {
  auto dialogs = InstallFakeDialogService();
  TStoreTree tree(GetParam());
  // Taken before writing is blocked, because Store() reopens a registry store for writing.
  const QString storeName = tree.Store().StoreName();
  tree.Values.Number->SetValue(42);
  tree.Root->SetErrorNotification(nMessageContinue);
  {
    // a store that takes no write
    std::optional<TFileSizeLimit> limit;
    // Each kind is blocked in its own way: the memory store refuses listed names, the ini file may
    // not grow beyond zero bytes, and the registry root turns read-only.
    switch (GetParam()) {
    case TStoreKind::Memory:
      static_cast<TMemoryDestination *>(tree.Destination)->Values()->FailingIdents = {"Number", "Path", "Key",
                                                                                      "Count"};
      break;
    case TStoreKind::Ini:
      // The limit lives in the enclosing block and ends with it, so the second save can write the
      // file again.
      limit.emplace(0);
      break;
    case TStoreKind::Registry:
      SetRegistryRootReadOnly(HKEY_CURRENT_USER, true);
      break;
    }
    tree.Root->Save();
    // Unlike the file limit, this switch is not tied to the block and has to be undone by hand
    // before the second save.
    SetRegistryRootReadOnly(HKEY_CURRENT_USER, false);
    if (GetParam() == TStoreKind::Memory)
      static_cast<TMemoryDestination *>(tree.Destination)->Values()->FailingIdents.clear();
  }
  // Other defaults missing in the store may fail too, so the number of boxes is left open. Number
  // was added first and therefore owns the first box.
  ASSERT_GE(dialogs->Boxes.size(), 1u);
  EXPECT_TRUE(
      dialogs->Boxes[0].Text.startsWith("Fehler beim Speichern der Eigenschaft \"Number\" mit Wert \"42\" in "
                                        "Speicher \"" +
                                        storeName + "\" Sektion \"Settings\": "))
      << dialogs->Boxes[0].Text.toStdString();
  // The failed write leaves the value marked as changed, which is why the next save tries it again
  // without another SetValue().
  EXPECT_TRUE(tree.Values.Number->Changed());

  dialogs->Boxes.clear();
  tree.Root->Save();
  EXPECT_TRUE(dialogs->Boxes.empty());
  EXPECT_FALSE(tree.Values.Number->Changed());
  EXPECT_EQ(tree.Store().ReadInteger("Settings", "Number", 0), 42);
}

// A new kind has to be added here, in the constructor of TStoreTree and in the switch that blocks
// writing.
INSTANTIATE_TEST_SUITE_P(Stores, SettingsOnEveryStore,
                         ::testing::Values(TStoreKind::Memory, TStoreKind::Ini, TStoreKind::Registry));

// --- registry destinations

// A value written straight into the registry.
void WriteRegistry(HKEY root, const QString &key, const QString &section, const QString &name, qint32 value) {
  // The ini object is a temporary that ends with this statement, so it is gone before a tree
  // loads.
  TQXRegIniFile(root, KEY_ALL_ACCESS, false, true, key).WriteInteger(section, name, value);
}

// Returns -1 for a missing value, so tests must not store -1 themselves.
qint32 ReadRegistry(HKEY root, const QString &key, const QString &section, const QString &name) {
  return TQXRegIniFile(root, KEY_READ, true, false, key).ReadInteger(section, name, -1);
}

class RegistryDestinations : public ::testing::Test {
protected:
  void SetUp() override {
    ClearStores();
    UseTestIdentity();
  }
  void TearDown() override { ClearStores(); }
};

TEST_F(RegistryDestinations, TheCompanyKeyWinsOverTheDevelopersAndSavingWritesOnlyTheCompanys) {
  WriteRegistry(HKEY_CURRENT_USER, DeveloperKey, "Settings", "Number", 2);
  {
    // The block ends this tree before the company key is written, so the second tree makes its
    // choice afresh.
    TStoreTree tree(TStoreKind::Registry);
    tree.Root->Load();
    EXPECT_EQ(tree.Values.Number->Value(), 2);
    // reading creates no key
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_USERS, HKEY_LOCAL_MACHINE}) {
      // The developer key exists at this point, so the check asks for the application's own key,
      // which loading must not have created.
      TRegistry registry(KEY_READ);
      registry.SetRootKey(root);
      EXPECT_FALSE(registry.KeyExists(GetAppRegKey(root))) << RootKeyName(root).toStdString();
    }
  }
  WriteRegistry(HKEY_CURRENT_USER, CompanyKey, "Settings", "Number", 1);
  TStoreTree tree(TStoreKind::Registry);
  tree.Root->Load();
  EXPECT_EQ(tree.Values.Number->Value(), 1);
  tree.Values.Number->SetValue(3);
  tree.Root->Save();
  EXPECT_EQ(ReadRegistry(HKEY_CURRENT_USER, CompanyKey, "Settings", "Number"), 3);
  // The save went to the company key alone: 3 there, still 2 here.
  EXPECT_EQ(ReadRegistry(HKEY_CURRENT_USER, DeveloperKey, "Settings", "Number"), 2);
  auto *store = static_cast<TCustomQXSDRegistry *>(tree.Destination)->RegistryStorage();
  EXPECT_EQ(store->StoreName(), "HKEY_CURRENT_USER" + CompanyKey);
  // After the save the store is open for reading only again, which is why Store() has to reopen it
  // before a direct write.
  EXPECT_FALSE(store->OpenForWrite());
}

TEST_F(RegistryDestinations, TheCurrentUserFallsBackToNewUsersThenToTheMachine) {
  struct TCase {
    const char *Name;
    std::vector<std::pair<HKEY, qint32>> Stored;
    qint32 Loaded;
  };
  const TCase cases[] = {
      {"machine only", {{HKEY_LOCAL_MACHINE, 30}}, 30},
      {"new users over the machine", {{HKEY_LOCAL_MACHINE, 30}, {HKEY_USERS, 20}}, 20},
      {"the user over both", {{HKEY_LOCAL_MACHINE, 30}, {HKEY_USERS, 20}, {HKEY_CURRENT_USER, 10}}, 10},
  };
  // The stores are not cleared between the cases, so their order matters: each adds a root of
  // higher priority. If the last came first, its 10 under the current user would remain and
  // "machine only" would load 10 instead of 30.
  for (const TCase &c : cases) {
    for (const auto &[root, value] : c.Stored)
      WriteRegistry(root, GetAppRegKey(root), "Settings", "Number", value);
    TStoreTree tree(TStoreKind::Registry);
    tree.Root->Load();
    EXPECT_EQ(tree.Values.Number->Value(), c.Loaded) << c.Name;
  }
}

TEST_F(RegistryDestinations, NewUsersReadTheirDefaultsFromTheUserAndTheMachine) {
  WriteRegistry(HKEY_LOCAL_MACHINE, GetAppRegKey(HKEY_LOCAL_MACHINE), "Settings", "Number", 30);
  WriteRegistry(HKEY_CURRENT_USER, GetAppRegKey(HKEY_CURRENT_USER), "Settings", "Number", 10);
  auto root = QXCreate<TTestSettings>([](TTestSettings *r) {
    QXSettingsCreate<TBuilt<TQXSDRegAppDefaultUser>>([](TCustomQXSettings *n) { AddInteger(n, "Number", 5); },
                                                     r);
  });
  root->Load();
  auto *number = static_cast<TQXSPInteger *>(root->RegAppDefaultUser()->Properties()->Items(0));
  // Nothing is stored under HKEY_USERS yet, so the value comes from a fallback: the user's 10 goes
  // before the machine's 30.
  EXPECT_EQ(number->Value(), 10);
  number->SetValue(11);
  root->Save();
  EXPECT_EQ(ReadRegistry(HKEY_USERS, GetAppRegKey(HKEY_USERS), "Settings", "Number"), 11);
  // The fallback roots are only read. The new value 11 went to HKEY_USERS and the user's own 10
  // stays.
  EXPECT_EQ(ReadRegistry(HKEY_CURRENT_USER, GetAppRegKey(HKEY_CURRENT_USER), "Settings", "Number"), 10);
}

// FileName must stay declared before Root. Members are initialised in order, so the builder run by
// Root's initialiser fills a pointer that is already set to null; the other way round, the null
// would overwrite it.
struct TDatabaseTree {
  TQXSPString *FileName = nullptr;
  std::unique_ptr<TTestSettings> Root = QXCreate<TTestSettings>([this](TTestSettings *r) {
    QXSettingsCreate<TBuilt<TQXSDRegAppDatabases>>(
        [this](TCustomQXSettings *n) {
          AddGroup(n, "Jet",
                   [this](TCustomQXSettings *g) { FileName = AddString(g, "FileName", "neu.mdb"); });
        },
        r);
  });
};

QString ReadFileName(HKEY root, const QString &section) {
  return TQXRegIniFile(root, KEY_READ, true, false, GetAppRegKey(root)).ReadString(section, "FileName", "-");
}

TEST_F(RegistryDestinations, TheLegacyDatabaseKeyIsReadAndMovesOnSave) {
  // The legacy section is "DataBase\Jet", the current one "Databases\Jet". Only the legacy one is
  // filled, so a loaded "alt.mdb" must have come from there.
  TQXRegIniFile(HKEY_CURRENT_USER, KEY_ALL_ACCESS, false, true, CompanyKey)
      .WriteString("DataBase\\Jet", "FileName", "alt.mdb");
  TDatabaseTree tree;
  EXPECT_EQ(tree.Root->RegAppDatabases()->Name(), "VRLRegDatabases");
  tree.Root->Load();
  EXPECT_EQ(tree.FileName->Value(), "alt.mdb");
  // The path names the current section even though the value was read from the legacy one, so
  // saving goes to the new place.
  EXPECT_EQ(tree.FileName->StorePath(), "Databases\\Jet");

  tree.Root->Save();
  EXPECT_EQ(ReadFileName(HKEY_CURRENT_USER, "Databases\\Jet"), "alt.mdb");
  // saving also writes the defaults for new users and the machine
  EXPECT_EQ(ReadFileName(HKEY_USERS, "Databases\\Jet"), "alt.mdb");
  EXPECT_EQ(ReadFileName(HKEY_LOCAL_MACHINE, "Databases\\Jet"), "alt.mdb");
  // The legacy section is not created for new users; "-" is the fallback for a missing value.
  EXPECT_EQ(ReadFileName(HKEY_USERS, "DataBase\\Jet"), "-");

  TQXRegIniFile(HKEY_CURRENT_USER, KEY_ALL_ACCESS, false, true, CompanyKey)
      .WriteString("Databases\\Jet", "FileName", "aktuell.mdb");
  tree.Root->Load();
  // Once the current section has a value of its own, that value is the one loaded. Whether the
  // legacy section still exists is not checked.
  EXPECT_EQ(tree.FileName->Value(), "aktuell.mdb");
}

TEST_F(RegistryDestinations, IntegersAndBytesAreStoredWithTheirRegistryTypes) {
  // The number is planted as text, to show that loading accepts it and that saving replaces it
  // with a real integer.
  TQXRegIniFile(HKEY_CURRENT_USER, KEY_ALL_ACCESS, false, true, CompanyKey)
      .WriteString("Settings", "Number", "7");
  TStoreTree tree(TStoreKind::Registry);
  tree.Root->Load();
  EXPECT_EQ(tree.Values.Number->Value(), 7);
  // The value has to change, because an unchanged 7 would not be written and the text type would
  // stay.
  tree.Values.Number->SetValue(8);
  tree.Values.Key->SetHexValue("0AFF");
  tree.Root->Save();

  TRegistry registry(KEY_READ);
  registry.SetRootKey(HKEY_CURRENT_USER);
  // The type checks below read from the opened key, so the test stops here if it is missing.
  ASSERT_TRUE(registry.OpenKeyReadOnly(CompanyKey + "\\Settings"));
  EXPECT_EQ(registry.GetDataType("Number"), rdInteger);
  EXPECT_EQ(registry.GetDataType("Key"), rdBinary);
  EXPECT_EQ(registry.ReadBinaryData("Key"), QByteArray("\x0A\xFF", 2));
}

TEST_F(RegistryDestinations, DestinationsKnowTheirNamesAndTheRootFindsThem) {
  auto root = QXCreate<TTestSettings>([](TTestSettings *r) {
    // An empty build callback gives a destination without properties, which is enough to test
    // names and lookup.
    QXSettingsCreate<TBuilt<TQXSDRegUser>>(TBuildNode{}, r);
    QXSettingsCreate<TBuilt<TQXSDRegLocal>>(TBuildNode{}, r);
    QXSettingsCreate<TBuilt<TQXSDRegAppLocal>>(TBuildNode{}, r);
    QXSettingsCreate<TBuilt<TQXSDIniUserRoaming>>(TBuildNode{}, r);
  });
  EXPECT_EQ(root->RegUser()->Name(), "RegUser");
  EXPECT_EQ(root->RegUser()->Caption(), "TQXSDRegUser");
  EXPECT_EQ(root->RegUser()->StorePath(), "");
  // The comparison includes the order: the machine comes first for this destination.
  EXPECT_EQ(root->RegLocal()->RootList(), (QList<HKEY>{HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_USERS}));
  EXPECT_EQ(root->RegAppLocal()->Name(), "VRLRegLocal");
  EXPECT_EQ(root->RegAppLocal()->Caption(), "Aktueller Computer");
  EXPECT_EQ(root->RegAppLocal()->StorePath(), "Settings");
  EXPECT_EQ(root->RegAppLocal()->ImageIndex(), 2);
  EXPECT_EQ(root->RegAppLocal()->ItemName(), "QXSISettings_VRLRegLocal");
  EXPECT_EQ(root->IniUserRoaming()->FileName(), GetRoamingAppDataFolder(false) + "UserRoaming.ini");
  EXPECT_EQ(root->IniUserRoaming()->ImageIndex(), 6);
  // A destination that was not registered is returned as null, so callers have to check before
  // using it.
  EXPECT_EQ(root->RegAppUser(), nullptr);
  EXPECT_EQ(root->IniLocal(), nullptr);
}

TEST_F(RegistryDestinations, AMachineThatCannotBeWrittenIsReportedPerValueOrSilentlyForDefaults) {
  auto dialogs = InstallFakeDialogService();
  SetRegistryRootReadOnly(HKEY_LOCAL_MACHINE, true);
  auto root = QXCreate<TTestSettings>([](TTestSettings *r) {
    QXSettingsCreate<TBuilt<TQXSDRegAppLocal>>(
        [](TCustomQXSettings *n) {
          AddInteger(n, "A", 1);
          AddInteger(n, "B", 2);
        },
        r);
  });
  EXPECT_EQ(root->ErrorNotification(), nMessageAbort);
  // The save is expected to return although the notification is nMessageAbort: after A fails it
  // goes on to B, giving two boxes.
  root->Save();
  ASSERT_EQ(dialogs->Boxes.size(), 2u);
  EXPECT_TRUE(
      dialogs->Boxes[1].Text.startsWith("Fehler beim Speichern der Eigenschaft \"B\" mit Wert \"2\" in "
                                        "Speicher \"HKEY_LOCAL_MACHINE" +
                                        CompanyKey + "\""));
  EXPECT_EQ(root->ErrorNotification(), nMessageAbort);

  dialogs->Boxes.clear();
  TDatabaseTree tree;
  tree.FileName->SetValue("daten.mdb");
  tree.Root->Save();
  // The database destination also writes defaults for the machine, but a failure there shows no
  // box, and the value for new users is still written.
  EXPECT_TRUE(dialogs->Boxes.empty());
  EXPECT_EQ(ReadFileName(HKEY_USERS, "Databases\\Jet"), "daten.mdb");
  EXPECT_EQ(ReadFileName(HKEY_LOCAL_MACHINE, "Databases\\Jet"), "-");
  // The switch belongs to the registry root and not to a tree, so it is put back for the tests
  // that follow.
  SetRegistryRootReadOnly(HKEY_LOCAL_MACHINE, false);
}

// The card-reader choice the card manager would provide.
class TTestReaderChoice : public TAbstractQXSPSmartCardReader {
public:
  explicit TTestReaderChoice(TCustomQXSettings *AOwner)
      : TAbstractQXSPSmartCardReader(AOwner, "SmartCardReader", {}, {}) {}
  // An empty name is enough, since the test opens no editor for this property.
  QString DefaultEditFrameClass() const override { return {}; }
};

TEST_F(RegistryDestinations, TheCurrentUserHoldsTheReaderChoiceWhenItsClassIsSet) {
  {
    TStoreTree tree(TStoreKind::Registry);
    // Without a registered property class the destination has no reader choice and returns null.
    EXPECT_EQ(static_cast<TQXSDRegAppUser *>(tree.Destination)->SmartCardReader(), nullptr);
  }
  // The services and the class must be in place before the tree is built, because the destination
  // creates the property during its own construction.
  TQXSettingsServices services;
  services.SetSmartCardReaderPropertyClass([](TCustomQXSettings *owner) -> TAbstractQXSPSmartCardReader * {
    return QXSettingsCreate<TTestReaderChoice>(owner);
  });
  TStoreTree tree(TStoreKind::Registry);
  auto *user = static_cast<TQXSDRegAppUser *>(tree.Destination);
  ASSERT_NE(user->SmartCardReader(), nullptr);
  // The reader choice is added ahead of the properties from the builder, so Number moves from
  // index 0 to index 1.
  EXPECT_EQ(user->SmartCardReader(), user->Properties()->Items(0));
  EXPECT_EQ(user->SmartCardReader()->ImageIndex(), 19);
  EXPECT_EQ(user->Properties()->Items(1), tree.Values.Number);
}

} // namespace
