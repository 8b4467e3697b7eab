// The card manager against the simulated reader: registries, detection,
// event chaining, reading and writing with progress, abort and card changes,
// PSC safety, Mifare authentication order, formatting and waiting for a card.
#include "cards/manager/CardManagerServices.h"
#include "cards/manager/QXCardManager.h"
#include "cards/manager/QXSPSmartCardReader.h"
#include "cards/model/MifareCard.h"
#include "library/settings/QXSettingsServices.h"
#include "readers/facade/CardReaderServices.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeDialogService.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/SimulatedCardReader.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

using qxtest::TSimulatedCardReader;

// Counts the read and write brackets of every test card.
struct TBrackets {
  // Raised once per read, also when the read was aborted or the card was pulled; the tests of
  // those cases expect exactly 1 here.
  int AfterRead = 0;
  int AfterWrite = 0;
};
// Global because the manager creates the card objects itself, so a test has no instance at hand in
// which to keep counters. It outlives a single test, which is why SetUp clears it.
TBrackets g_Brackets;

// The range follows the order of the enum: a chip type added between its two ends would join the
// set, and with it the chips on which the test cards are detected, offered and formatted.
constexpr TSmartCardTypes ContactChips =
    TSmartCardTypes::Range(TSmartCardType::SCT_I2C_1K, TSmartCardType::SCT_SLE_4442);

// A value card of one user, on contact chips.
class TTestValueCard : public TCustomNordivCard {
  QX_DECLARE_NORDIVCARD(TTestValueCard, TCustomNordivCard)
public:
  using TCustomNordivCard::TCustomNordivCard;
  // Goes into the menu captions and decides the sort order there. Renaming a test card therefore
  // changes the expected caption lists and the fixed positions by which the menu tests pick an
  // entry.
  static QString GetCardName() { return QStringLiteral("Testwertkarte"); }
  static TSmartCardTypes DefaultSmartCardTypes() { return ContactChips; }
  static TSmartCardTypes SupportedSmartCardTypes() { return ContactChips; }
  // This is type code 1000, 0x03E8 on the card; the user below is code 426, 0x01AA. The images and
  // captions of the tests spell these numbers out, so neither can change alone.
  static TQXCardType CardType() { return TQXCardType::qxValueCard; }
  static TQXCardUser CardUser() { return TQXCardUser::uSchulthess; }
  // For a card of this kind the write test expects the PSC bytes ffffff to be presented.
  static int PSCKind() { return 0; }
  void AfterRead() override { ++g_Brackets.AfterRead; }
  void AfterWrite() override { ++g_Brackets.AfterWrite; }
};

// A value card of any user.
class TTestAnyUserCard : public TTestValueCard {
  QX_DECLARE_NORDIVCARD(TTestAnyUserCard, TTestValueCard)
public:
  using TTestValueCard::TTestValueCard;
  static QString GetCardName() { return QStringLiteral("Allgemeine Wertkarte"); }
  // Shown as 65535 in the menu. In detection it acts as a wildcard: a card with type 1000 and user
  // 0x02AA finds no class for that user and ends up here.
  static TQXCardUser CardUser() { return TQXCardUser::uUnknown; }
};

// An ID card on I2C chips only.
class TTestIDCard : public TTestValueCard {
  QX_DECLARE_NORDIVCARD(TTestIDCard, TTestValueCard)
public:
  using TTestValueCard::TTestValueCard;
  static QString GetCardName() { return QStringLiteral("Ausweis"); }
  // Must be redefined although it only forwards. These functions are static, so the inherited
  // version would not see the narrower set below and would go on returning ContactChips.
  static TSmartCardTypes DefaultSmartCardTypes() { return SupportedSmartCardTypes(); }
  static TSmartCardTypes SupportedSmartCardTypes() {
    return TSmartCardTypes::Range(TSmartCardType::SCT_I2C_1K, TSmartCardType::SCT_I2C_16K);
  }
  // Type code 1100, 0x044C. The user code 426 is inherited, hence the caption "Ausweis (1100 /
  // 426)".
  static TQXCardType CardType() { return TQXCardType::qxIDCard; }
};

// An init card whose layout ends at 162 (relative): beyond a 128-byte chip.
constexpr TResourceString SLastWordCaption{nullptr, "Letztes Wort"};
class TTestLargeCard : public TTestValueCard {
  QX_DECLARE_NORDIVCARD(TTestLargeCard, TTestValueCard)
public:
  using TTestValueCard::TTestValueCard;
  static QString GetCardName() { return QStringLiteral("Initkarte"); }
  // Type code 1311, which the layout test writes into its header to have this class detected.
  static TQXCardType CardType() { return TQXCardType::qxAdminCard11; }
  void CreateProperties() override {
    // The inherited properties come first; the word below is added to that layout and moves its
    // end.
    TTestValueCard::CreateProperties();
    // A word at 160 fills bytes 160 and 161, so the layout ends at 162. That is too much for the
    // 128 bytes of an I2C 1K and fits the 256 of a 2K. On an SLE 4442 the layout starts 32 bytes
    // later and ends at 194, which fits too.
    CreateCardProperty<TWordCardProperty>(this, 160, &SLastWordCaption, std::vector<uint16_t>{}, true, false,
                                          uint16_t(0xFFFF), uint16_t(0), uint16_t(0xFFFF));
  }
};

// A class that nobody registered.
class TTestUnregisteredCard : public TTestValueCard {
  // Inherits type, user and chips from the value card, so only the missing registration can be the
  // reason when formatting refuses it.
  QX_DECLARE_NORDIVCARD(TTestUnregisteredCard, TTestValueCard)
public:
  using TTestValueCard::TTestValueCard;
};

const TQXCardClass ValueCard = TQXCardClass::Of<TTestValueCard>();
const TQXCardClass UnregisteredCard = TQXCardClass::Of<TTestUnregisteredCard>();
const TQXCardClass AnyUserCard = TQXCardClass::Of<TTestAnyUserCard>();
const TQXCardClass IDCard = TQXCardClass::Of<TTestIDCard>();
const TQXCardClass LargeCard = TQXCardClass::Of<TTestLargeCard>();
// The fallback class for contact chips, as the next one is for Mifare. SetUp registers neither,
// yet the manager allows both; detection relies on that when no registered class matches.
const TQXCardClass NordivCard = TQXCardClass::Of<TNordivCard>();
const TQXCardClass NordivMFCard = TQXCardClass::Of<TNordivMFCard>();

// A 128-byte I2C image (16 areas of 8 bytes): a valid header with the codes.
QByteArray I2CImage(quint16 TypeCode, quint16 UserCode) {
  // The header comes from a real card object, so it follows the card class's own defaults instead
  // of a copy of them kept here. The cast further down is valid because the class created is a
  // memory card.
  std::unique_ptr<TCustomSmartCard> card =
      TSmartCardClass::Of<TTestValueCard>().Create(TSmartCardType::SCT_I2C_1K);
  card->SetDefaults();
  QByteArray image = static_cast<TCustomMemoryCard &>(*card).Image();
  // Codes are stored high byte first: 1000 becomes 03 E8 at 0 and 1, and 426 becomes 01 AA at 16
  // and 17. Mifare cards hold them the other way round, see InsertMifare.
  image[0] = char(TypeCode >> 8);
  image[1] = char(TypeCode & 0xFF);
  image[16] = char(UserCode >> 8);
  image[17] = char(UserCode & 0xFF);
  // Behind the 32-byte header each byte equals its own address, so area 5 reads 28 29 2a up to 2f.
  // A write that went to the wrong place or carried the wrong bytes shows at once in the call log.
  for (int i = 32; i < image.size(); ++i)
    image[i] = char(i);
  return image;
}

// A factory-fresh SLE 4442 image (256 bytes of 0xFF).
QByteArray SLEImage() {
  return QByteArray(256, char(0xFF));
}

// The factory protection flags of an SLE 4442.
TProtectionFlags FactoryProtection() {
  // The braces set all flags to false first; only the twelve bits listed become true. Leaving them
  // out would leave the other flags undefined.
  TProtectionFlags flags{};
  for (int bit : {0, 1, 2, 3, 6, 7, 21, 22, 23, 24, 25, 26})
    flags[size_t(bit)] = true;
  return flags;
}

// Compares plain text, so the prefix decides how much is caught. "PresentPIN" also covers
// PresentPINBytes, while a block number needs a trailing space: "WriteData 3 " must not match
// block 31. The order of the calls is kept, which lets tests compare whole sequences.
QStringList CallsStartingWith(const QStringList &Calls, const QString &Prefix) {
  QStringList result;
  for (const QString &call : Calls)
    if (call.startsWith(Prefix))
      result << call;
  return result;
}

// Sets up the reader services with a simulated reader, then the manager on top, but does not
// initialize the manager. Each test first arranges devices, handlers or registrations and then
// calls Init or Initialize, because the manager picks its reader and takes over the facade's
// handlers at that moment. Tests act on the card through sim, ask the manager, and then compare
// sim->Memory, the sim->Calls log and the recorded dialogs.
class Manager : public ::testing::Test {
protected:
  std::shared_ptr<qxtest::TFakeDialogService> dialogs;
  TCardReaderServices readers;
  // Declared after readers because it is built on them: members are destroyed in reverse order, so
  // the manager goes before the readers it uses. The two raw pointers below own nothing, and
  // manager dangles once this is reset.
  std::unique_ptr<TCardManagerServices> cards;
  TSimulatedCardReader *sim = nullptr;
  TQXCardManager *manager = nullptr;

  void SetUp() override {
    g_Brackets = {};
    dialogs = qxtest::InstallFakeDialogService();
    // The simulated class has to be registered before InstantiateReaders, which creates the reader
    // objects; the loop then looks for the simulated one among them by its type.
    qxtest::RegisterSimulatedCardReader();
    CardReader()->InstantiateReaders();
    for (TCustomQXCardReader *reader : CardReaderInstances())
      if (auto *found = dynamic_cast<TSimulatedCardReader *>(reader))
        sim = found;
    // A fatal failure in SetUp makes the test framework skip the test body, so no test runs with a
    // null sim.
    ASSERT_NE(sim, nullptr);
    // One device with both capabilities. Tests that need other devices replace this list before
    // they initialize the manager, since the choice of reader happens there.
    sim->Devices = {{QStringLiteral("Simulator"), CardReaderCapMifare | CardReaderCapCardEvents}};
    cards = std::make_unique<TCardManagerServices>(readers);
    manager = CardManager();
    // Other tests count from these three entries: classes registered later take the places 3 and
    // 4, and the family "Test" is the one they expect in the menus.
    manager->RegisterKnownCards(QStringLiteral("Test"), {ValueCard, AnyUserCard, IDCard});
  }

  void TearDown() override { cards.reset(); }

  // No extra allowed classes and neither preferred nor required capabilities, so the device of
  // SetUp will do. The assertion only leaves this helper: if it fails, the test is marked as
  // failed but its body goes on.
  void Init() { ASSERT_TRUE(manager->Initialize({}, false, 0, 0)); }

  // The default chip goes with the 128-byte images of I2CImage; an image of another size needs its
  // chip named. Inserting does not remove a card first, which some tests use to imitate a reader
  // that reports arrivals only.
  void Insert(const QByteArray &Image, TSmartCardType Chip = TSmartCardType::SCT_I2C_1K) {
    sim->InsertCard(Image, Chip);
  }
};

// --- registries

TEST_F(Manager, RegistriesKeepEachClassOnceAndAllowEveryClassOfTheSystem) {
  // Registering a class again under another family adds nothing and does not move it: the count
  // stays at 3 and the family of the first registration remains.
  manager->RegisterKnownCards(QStringLiteral("Wieder"), {ValueCard});
  EXPECT_EQ(manager->KnownCards()->Count(), 3);
  EXPECT_EQ(manager->KnownCards()->Items(0)->FamilyName(), "Test");
  EXPECT_THROW(manager->KnownCards()->Items(3), ERangeError);

  // Fetching the registrations does not allow their classes yet. The class taken here is refused
  // until it is registered as allowed, and refused again after it has been taken out.
  const TQXCardClass master = TQXCardClass::FromRegistration(RegisterCommonCards().front());
  EXPECT_FALSE(manager->IsAllowedCard(master));
  manager->RegisterAllowedCard(master);
  EXPECT_TRUE(manager->IsAllowedCard(master));
  EXPECT_TRUE(manager->AllowedCards()->Items(0)->Hidden());
  manager->UnRegisterAllowedCard(master);
  EXPECT_FALSE(manager->IsAllowedCard(master));

  // A known class is allowed without a separate entry, and so are the two fallback classes that
  // nobody registered here. An empty class reference is refused.
  for (const TQXCardClass &cls : {ValueCard, NordivCard, NordivMFCard})
    EXPECT_TRUE(manager->IsAllowedCard(cls)) << cls.ClassName().toStdString();
  EXPECT_FALSE(manager->IsAllowedCard({}));
}

TEST_F(Manager, CommonCardsRegisterUnderTheirFamilies) {
  // The three classes of SetUp plus two common ones make 5; the new ones are appended behind the
  // existing entries.
  RegisterCardClasses(RegisterCommonCards());
  ASSERT_EQ(manager->KnownCards()->Count(), 5);
  EXPECT_EQ(manager->KnownCards()->Items(3)->FamilyName(), "Allgemein");
  EXPECT_EQ(manager->KnownCards()->Items(4)->FamilyName(), "Allgemein MF");
  EXPECT_TRUE(manager->KnownCards()->Items(4)->CardClass().SupportedSmartCardTypes().Contains(
      TSmartCardType::SCT_CL_MIFARE_1K));
}

TEST_F(Manager, FormatMenuListsVisibleClassesOfTheChipByFamily) {
  // Three things must be missing from the menu: this class, because its chips do not include the
  // I2C 1K asked for, the hidden class below, and the old entry "alt", because building replaces
  // what the menu held.
  manager->RegisterKnownCards(QStringLiteral("Andere"), {NordivMFCard});
  manager->RegisterKnownCards(QString(), {NordivCard}); // hidden
  TCardEditMenuItem menu;
  menu.Items.push_back({QStringLiteral("alt"), 0, {}, {}});
  manager->BuildFormatMenu(menu, 1, nullptr, {TSmartCardType::SCT_I2C_1K});
  ASSERT_EQ(menu.Items.size(), 1u);
  EXPECT_EQ(menu.Items[0].Caption, "Test");
  QStringList captions;
  for (const TCardEditMenuItem &entry : menu.Items[0].Items)
    captions << entry.Caption;
  // Sorted by card name (ordinal); codes of qxValueCard, qxIDCard, uSchulthess, uUnknown.
  EXPECT_EQ(captions, QStringList({"Allgemeine Wertkarte (1000 / 65535)", "Ausweis (1100 / 426)",
                                   "Testwertkarte (1000 / 426)"}));
  // A tag names the item's place in the sorted list.
  for (const TCardEditMenuItem &entry : menu.Items[0].Items)
    EXPECT_EQ(manager->KnownCards()->Items(entry.Tag)->CardClass().GetCardName() + " ",
              entry.Caption.section(QLatin1Char('('), 0, 0));
}

TEST_F(Manager, ItsServicesEndBeforeTheReadersAndCloseTheReaderAndTakeTheirHooksBack) {
  TCardReader *facade = CardReader();
  int outsideInserts = 0;
  // Has to be in place before Init: the manager saves the handler it finds and calls it after its
  // own work. Installed later, it would replace the manager's handler.
  facade->OnCardInserted = [&](TObject *) { ++outsideInserts; };
  Init();
  Insert(I2CImage(1000, 0x01AA));
  ASSERT_TRUE(sim->GetActive());
  EXPECT_EQ(facade->GetCardTypeCode(), 1000);
  EXPECT_EQ(outsideInserts, 1) << "the manager chains the facade's own handler";

  // From here on the manager pointer of the fixture is invalid, so the checks go through the
  // facade, the simulator and the global accessor, which now returns null.
  cards.reset();
  EXPECT_EQ(CardManager(), nullptr);
  EXPECT_FALSE(sim->GetActive()) << "the manager closed its reader";
  EXPECT_EQ(UserKeyAlgorithms(), nullptr);
  Insert(I2CImage(1000, 0x01AA));
  EXPECT_EQ(outsideInserts, 2) << "the facade has its own handler back";
  EXPECT_EQ(facade->GetCardTypeCode(), CardTypeCode(TQXCardType::qxEmpty)) << "no one reads the codes now";
}

// --- before Initialize

TEST_F(Manager, BeforeInitializeEveryOperationGivesItsNeutralAnswer) {
  // A valid card lies in the reader, so the neutral answers below come from the missing
  // initialization and not from an empty reader. Neither a dialog nor a read command may result
  // from asking.
  Insert(I2CImage(1000, 0x01AA));
  EXPECT_FALSE(manager->CardPresent());
  EXPECT_EQ(manager->ChipType(), TSmartCardType::SCT_UNKNOWN);
  EXPECT_EQ(manager->CardTypeCode(), CardTypeCode(TQXCardType::qxUnknown));
  EXPECT_EQ(manager->CardUserCode(), CardUserCode(TQXCardUser::uUnknown));
  EXPECT_EQ(manager->ReaderName(), "Kein Kartenleser gefunden!");
  EXPECT_FALSE(manager->DeactivateReader());
  EXPECT_EQ(manager->Card(), nullptr);
  EXPECT_FALSE(manager->ReadCard());
  EXPECT_FALSE(manager->WriteCard(true));
  EXPECT_FALSE(manager->WaitForCard());
  EXPECT_FALSE(manager->WaitForCardRemoval());
  EXPECT_TRUE(dialogs->Boxes.empty());
  EXPECT_TRUE(CallsStartingWith(sim->Calls, "ReadData").isEmpty());
}

TEST_F(Manager, InitializeFallsBackFromPreferredCapabilitiesAndActivates) {
  // The only device lacks the preferred capability. A preference gives way, so initialization
  // succeeds with this device; the same value passed as the last argument is a requirement, and
  // the next test sees it fail.
  sim->Devices = {{QStringLiteral("Kontakt"), 0}};
  EXPECT_TRUE(manager->Initialize({IDCard}, false, CardReaderCapMifare, 0));
  EXPECT_TRUE(manager->ReaderActive());
  EXPECT_EQ(manager->ReaderName(), "Kontakt");
  // The classes passed as the first argument of Initialize end up in the list of allowed cards.
  EXPECT_GE(manager->AllowedCards()->IndexOf(IDCard), 0);
}

TEST_F(Manager, InitializeFailsWhenTheRequiredCapabilitiesAreMissing) {
  sim->Devices = {{QStringLiteral("Kontakt"), 0}};
  EXPECT_FALSE(manager->Initialize({}, false, 0, CardReaderCapMifare));
}

// --- detection

struct TDetectionCase {
  // Becomes part of the generated test name, so it may hold letters and digits but no spaces or
  // punctuation.
  const char *Name;
  TSmartCardType Chip;
  quint16 TypeCode;
  quint16 UserCode;
  TQXCardClass Expected;
};

class Detection : public Manager, public ::testing::WithParamInterface<TDetectionCase> {};

TEST_P(Detection, TakesExactMatchThenWildcardsThenFallback) {
  const TDetectionCase &c = GetParam();
  Init();
  // The codes of the case are not put on a Mifare card: its memory stays zero and no class is
  // found, so the case ends at the Mifare fallback.
  if (IsMifareChip(c.Chip))
    Insert(QByteArray(1024, '\0'), c.Chip);
  else if (HasSLEHeaderChip(c.Chip)) {
    QByteArray image = SLEImage();
    // An SLE chip keeps the codes at 12 to 15, type before user and high byte first; 1100 becomes
    // 04 4C. An I2C chip has them at 0 and 16, which I2CImage takes care of.
    image[12] = char(c.TypeCode >> 8);
    image[13] = char(c.TypeCode);
    image[14] = char(c.UserCode >> 8);
    image[15] = char(c.UserCode);
    Insert(image, c.Chip);
  } else
    Insert(I2CImage(c.TypeCode, c.UserCode), c.Chip);
  EXPECT_EQ(manager->CardClass().ClassName(), c.Expected.ClassName());
  EXPECT_EQ(manager->SelectedClass(), c.Expected);
  ASSERT_NE(manager->Card(), nullptr);
  EXPECT_EQ(manager->Card()->GetSmartCardType(), c.Chip);
}

// The cases follow the order of the search. Codes 1000 and 0x01AA fit the value card exactly. With
// user 0x02AA only the class for any user is left. 5 and 5 fit nothing and give the contact
// fallback, as does 1100 on an SLE 4442, because the ID card class supports I2C chips only.
INSTANTIATE_TEST_SUITE_P(
    Cards, Detection,
    ::testing::Values(
        // AnyUserCard is registered before ValueCard, yet the exact match wins.
        TDetectionCase{"Exact", TSmartCardType::SCT_I2C_1K, 1000, 0x01AA, ValueCard},
        // IDCard matches the codes but not the chip.
        TDetectionCase{"ChipNotSupported", TSmartCardType::SCT_SLE_4442, 1100, 0x01AA, NordivCard},
        TDetectionCase{"ExactOnSLE", TSmartCardType::SCT_SLE_4442, 1000, 0x01AA, ValueCard},
        TDetectionCase{"AnyUser", TSmartCardType::SCT_I2C_1K, 1000, 0x02AA, AnyUserCard},
        TDetectionCase{"NoClassContact", TSmartCardType::SCT_I2C_1K, 5, 5, NordivCard},
        TDetectionCase{"NoClassMifare", TSmartCardType::SCT_CL_MIFARE_1K, 1000, 0x01AA, NordivMFCard}),
    [](const ::testing::TestParamInfo<TDetectionCase> &info) { return std::string(info.param.Name); });

TEST_F(Manager, NoCardNoClass) {
  Init();
  EXPECT_FALSE(manager->CardClass());
  EXPECT_EQ(manager->Card(), nullptr);
  EXPECT_FALSE(manager->ReadCard());
}

TEST_F(Manager, CodesComeFromTheChipsHeaderPlaces) {
  Init();
  QByteArray image = SLEImage();
  // 03 E8 is type 1000 and 02 AA is user 682, stored at 12 to 15 on this chip.
  image[12] = 0x03;
  image[13] = char(0xE8);
  image[14] = 0x02;
  image[15] = char(0xAA);
  Insert(image, TSmartCardType::SCT_SLE_4442);
  EXPECT_EQ(manager->ReadCardTypeCode(*sim), 1000);
  EXPECT_EQ(manager->ReadCardUserCode(*sim), 0x02AA);
  // The codes are read from the given reader on each of these calls, so a single failed command is
  // enough to turn the answer into 0xFFFF. A missing card gives the same value, and callers cannot
  // tell the two apart by it.
  sim->FailNext("ReadData", qxtest::SimAddressError);
  EXPECT_EQ(manager->ReadCardTypeCode(*sim), 0xFFFF);
  sim->RemoveCard();
  EXPECT_EQ(manager->ReadCardTypeCode(*sim), 0xFFFF);
  EXPECT_EQ(manager->ReadCardUserCode(*sim), 0xFFFF);
}

// --- events

TEST_F(Manager, EventsCallTheOwnHandlerThenTheSavedOne) {
  QStringList order;
  // A second device is needed for the change event further down, which is raised by selecting
  // index 1.
  sim->Devices.push_back({QStringLiteral("Zweiter")});
  // These handlers belong to the facade before the manager arrives. Initialize saves them and puts
  // its own in their place, so an event runs the handler passed to Initialize first and the saved
  // one second.
  CardReader()->OnCardInserted = [&](TObject *) { order << "saved inserted"; };
  CardReader()->OnCardRemoved = [&](TObject *) { order << "saved removed"; };
  CardReader()->OnCardReaderChange = [&](TObject *) { order << "saved change"; };
  ASSERT_TRUE(manager->Initialize(
      {}, false, 0, 0, {},
      [&](TObject *Sender) {
        order << "own removed";
        // The handler is given the facade as the sender, not the manager or the simulated reader.
        EXPECT_EQ(Sender, CardReader());
      },
      {}, [&](TObject *) { order << "own inserted"; }, [&](TObject *) { order << "own change"; }));
  order.clear(); // the choice of reader at start-up
  Insert(I2CImage(1000, 0x01AA));
  sim->RemoveCard();
  EXPECT_EQ(order, QStringList({"own inserted", "saved inserted", "own removed", "saved removed"}));

  order.clear();
  ASSERT_TRUE(CardReader()->SelectIndex(1));
  EXPECT_EQ(order, QStringList({"own change", "saved change"}));
  EXPECT_EQ(manager->ReaderName(), "Zweiter");
}

TEST_F(Manager, ACardRemovedAndInsertedIsDetectedAnewWithAFreshObject) {
  Init();
  Insert(I2CImage(1000, 0x01AA));
  ASSERT_TRUE(manager->ReadCard(true));
  EXPECT_TRUE(manager->LastReadResult());
  EXPECT_EQ(manager->SelectedClass(), ValueCard);
  sim->RemoveCard();
  // Removal drops the detected class and the result of the last read together, so nothing learned
  // from the old card can be taken for the next one.
  EXPECT_FALSE(manager->SelectedClass());
  EXPECT_FALSE(manager->LastReadResult());
  Insert(I2CImage(1100, 0x01AA));
  EXPECT_EQ(manager->CardClass(), IDCard);
  // Detection has read the codes, but the new object starts without loaded areas; the full read
  // before the change belonged to the object of the first card.
  EXPECT_FALSE(manager->Card()->AllWorkSpacesLoaded());
}

TEST_F(Manager, AnotherCardInsertedWithoutARemovalEventDropsTheCachedImage) {
  Init();
  Insert(I2CImage(1000, 0x01AA));
  ASSERT_TRUE(manager->ReadCard(true));
  TCustomMemoryCard *first = manager->Card();
  first->WriteByte(40, 0x77);
  // A write goes by the Modified flag of an area, so the tests set it themselves after changing
  // bytes. Byte 40 is the first of area 5, 40 being 5 times 8.
  first->MemoryWorkSpace(5)->SetModified(true);
  // Same type and user code, different content in the very area that is waiting to be written. A
  // check of the detected class alone would let the old area 5 overwrite this card.
  const QByteArray other = I2CImage(1000, 0x01AA).replace(40, 1, "\x11");
  Insert(other); // e.g. a reader that reports only arrivals
  EXPECT_FALSE(manager->WriteCard());
  EXPECT_EQ(manager->LastResult(), CardManagerCardChanged);
  EXPECT_EQ(sim->Memory, other); // nothing of either image reached it
}

// A card swapped behind the reader's back (a reader that saw no event) gets
// nothing of the image read from the first: the manager checks the UID of a
// Mifare card and the chip header with the card number of a memory card.
TEST_F(Manager, AWriteReachesOnlyTheCardTheImageWasReadFrom) {
  struct TSwapCase {
    const char *Name;
    TSmartCardType Chip;
    QByteArray Memory, OtherMemory, UID, OtherUID;
    // Each address lies outside the bytes used to tell the cards apart. For Mifare, 16 * 5 + 2 is
    // byte 2 of block 5, a data block of sector 1 and not its trailer.
    int Address; // of a byte the test changes
  };
  const QByteArray i2c = I2CImage(1000, 0x01AA);
  QByteArray sle = SLEImage();
  sle.replace(8, 8, QByteArray::fromHex("0001007b03e801aa")); // card number 1123, a value card
  const QByteArray mifare(1024, '\0');
  const QByteArray uid = QByteArray::fromHex("01020304");
  // Each pair differs in one byte of its identity only: byte 3 of the I2C header, byte 10 of the
  // SLE header, or the last byte of the UID. The Mifare cards have identical memory, so there the
  // UID has to decide.
  const TSwapCase cases[] = {
      {"I2C: another card number",
       TSmartCardType::SCT_I2C_1K,
       i2c,
       QByteArray(i2c).replace(3, 1, "\x07"),
       {},
       {},
       42},
      {"SLE 4442: another card number",
       TSmartCardType::SCT_SLE_4442,
       sle,
       QByteArray(sle).replace(10, 1, "\x01"),
       {},
       {},
       100},
      {"Mifare: another UID", TSmartCardType::SCT_CL_MIFARE_1K, mifare, mifare, uid,
       QByteArray::fromHex("01020305"), 16 * 5 + 2},
  };
  Init();
  for (const TSwapCase &c : cases) {
    SCOPED_TRACE(c.Name);
    sim->UID = c.UID;
    Insert(c.Memory, c.Chip);
    ASSERT_TRUE(manager->ReadCard(true));
    TCustomMemoryCard *card = manager->Card();
    ASSERT_NE(card, nullptr);
    card->WriteByte(c.Address, 0x42);
    card->MemoryWorkSpace(card->WorkSpaceOfAddress(c.Address))->SetModified(true);

    // Set directly and not through Insert, so no event tells the manager about the swap. It has to
    // find out by looking at the card before it writes.
    sim->Memory = c.OtherMemory;
    sim->UID = c.OtherUID;
    sim->Calls.clear();
    EXPECT_FALSE(manager->WriteCard());
    EXPECT_EQ(manager->LastResult(), CardManagerWrongCard);
    EXPECT_EQ(manager->ResultText(),
              "Im Kartenleser steckt nicht die Karte, die gelesen wurde. Die Karte wurde "
              "nicht beschrieben; bitte die Karte neu lesen.");
    // The refusal comes before anything that could alter the card: no data is written and no PSC
    // is presented, as a wrong one would cost the other card an attempt.
    EXPECT_EQ(sim->Memory, c.OtherMemory);
    EXPECT_TRUE(CallsStartingWith(sim->Calls, "WriteData").isEmpty());
    EXPECT_TRUE(CallsStartingWith(sim->Calls, "PresentPIN").isEmpty());

    // The refused write left the image and its Modified flag in place, so putting the first card
    // back is enough and no new read is needed.
    sim->Memory = c.Memory; // the right card again
    sim->UID = c.UID;
    ASSERT_TRUE(manager->WriteCard());
    EXPECT_EQ(quint8(sim->Memory[c.Address]), 0x42);
    sim->RemoveCard();
  }
}

TEST_F(Manager, ACardKeepsItsIdentityThroughWritesOfItsOwnHeader) {
  Init();
  Insert(I2CImage(1000, 0x01AA));
  ASSERT_TRUE(manager->ReadCard(true));
  TCustomMemoryCard *card = manager->Card();
  // Byte 3 belongs to the header by which the manager recognizes the card. After writing it the
  // manager must compare with the new header, or the second write below would be refused as going
  // to the wrong card.
  card->WriteByte(3, 0x07); // as formatting renumbers a card
  card->MemoryWorkSpace(0)->SetModified(true);
  ASSERT_TRUE(manager->WriteCard());
  EXPECT_EQ(quint8(sim->Memory[3]), 0x07);
  card->WriteByte(42, 0x99);
  card->MemoryWorkSpace(5)->SetModified(true);
  EXPECT_TRUE(manager->WriteCard()) << manager->ResultText().toStdString();
  EXPECT_EQ(quint8(sim->Memory[42]), 0x99);
}

TEST_F(Manager, ProgressReachesBothHandlersAndAFalseAnswerAborts) {
  std::vector<std::pair<int, int>> own, saved;
  CardReader()->OnProgress = [&](TObject *, int Total, int Done, bool &) { saved.emplace_back(Total, Done); };
  // Stops when three areas are done: areas 0 to 2 have been read and area 3, at address 24, is not
  // asked for. The saved handler gets the same pairs, including the closing one after the abort.
  ASSERT_TRUE(manager->Initialize({}, false, 0, 0, [&](TObject *, int Total, int Done, bool &Continue) {
    own.emplace_back(Total, Done);
    Continue = Done < 3;
  }));
  Insert(I2CImage(1000, 0x01AA));
  EXPECT_FALSE(manager->ReadCard(true));
  EXPECT_EQ(manager->LastResult(), CardManagerAborted);
  EXPECT_TRUE(manager->Aborted());
  EXPECT_EQ(own, saved);
  // Areas 0-2 read; progress 0..3, then the closing (0, 0).
  EXPECT_EQ(own.back(), std::make_pair(0, 0));
  // Counts the areas at 8 and 16, one read each.
  EXPECT_EQ(CallsStartingWith(sim->Calls, "ReadData 8 8").size() +
                CallsStartingWith(sim->Calls, "ReadData 16 8").size(),
            2);
  EXPECT_TRUE(CallsStartingWith(sim->Calls, "ReadData 24 8").isEmpty());
  EXPECT_EQ(g_Brackets.AfterRead, 1);
}

// --- reading

TEST_F(Manager, ReadCardLoadsEveryAreaOnceUnderTheBusyMessage) {
  Init();
  const QByteArray image = I2CImage(1000, 0x01AA);
  Insert(image);
  // Detection happens on this first request. Doing it before counting keeps its read commands out
  // of the number compared below.
  manager->Card(); // detection reads the codes
  const int before = CallsStartingWith(sim->Calls, "ReadData").size();
  ASSERT_TRUE(manager->ReadCard());
  EXPECT_EQ(manager->Card()->Image(), image);
  // 128 bytes in areas of 8 give 16 reads, and the header is read once more before them to
  // identify the card.
  EXPECT_EQ(CallsStartingWith(sim->Calls, "ReadData").size() - before, 1 + 16); // the chip header, the areas
  ASSERT_EQ(dialogs->ModelessMessages.size(), 1u);
  EXPECT_EQ(dialogs->ModelessMessages[0].Text, "Karte wird gelesen, bitte warten...");
  EXPECT_TRUE(dialogs->ModelessMessages[0].Buttons.Contains(mbCancel));
  EXPECT_FALSE(dialogs->ModelessShown());
  // All areas loaded: the reader is not asked again.
  const int calls = sim->Calls.size();
  EXPECT_TRUE(manager->ReadCard());
  EXPECT_EQ(sim->Calls.size(), calls);
}

TEST_F(Manager, CancelOnTheBusyMessageEndsTheReadAfterTheCurrentArea) {
  Init();
  Insert(I2CImage(1000, 0x01AA));
  manager->Card();
  // The simulator logs a command before calling this hook, so the condition first holds while area
  // 1, at address 8, is being read. The click arrives during that read: area 1 is still completed
  // and area 2 is not begun.
  sim->OnCommand = [&](const QString &Operation) {
    if (Operation == "ReadData" && CallsStartingWith(sim->Calls, "ReadData 8 8").size() == 1)
      dialogs->ClickModeless(mbCancel);
  };
  EXPECT_FALSE(manager->ReadCard(true));
  EXPECT_EQ(manager->LastResult(), CardManagerAborted);
  EXPECT_TRUE(manager->Card()->MemoryWorkSpace(1)->Loaded());
  EXPECT_FALSE(manager->Card()->MemoryWorkSpace(2)->Loaded());
  EXPECT_EQ(g_Brackets.AfterRead, 1);
}

TEST_F(Manager, AFailedAreaStopsTheReadUnlessAskedToContinueAndStaysAFailure) {
  Init();
  Insert(I2CImage(1000, 0x01AA));
  manager->Card();
  // The first read command of ReadCard is the header check. Letting it pass makes the prepared
  // failure hit area 0; without this line it would hit the header instead.
  sim->PassNext("ReadData"); // the chip header
  sim->FailNext("ReadData", qxtest::SimAddressError);
  EXPECT_FALSE(manager->ReadCard(true, false, false));
  EXPECT_FALSE(manager->Card()->MemoryWorkSpace(1)->Loaded());

  // Taking the card out and putting it in again gives a new object, so the second part does not
  // start with areas left over from the first.
  sim->RemoveCard();
  Insert(I2CImage(1000, 0x01AA));
  manager->Card();
  sim->PassNext("ReadData");
  sim->FailNext("ReadData", qxtest::SimAddressError);
  // The third argument keeps the read going after an error. All later areas up to 15 are loaded,
  // yet the result stays false and the first error is kept as the last result.
  EXPECT_FALSE(manager->ReadCard(true, false, true));
  EXPECT_EQ(manager->LastResult(), qxtest::SimAddressError);
  EXPECT_FALSE(manager->Card()->MemoryWorkSpace(0)->Loaded());
  EXPECT_TRUE(manager->Card()->MemoryWorkSpace(15)->Loaded());
}

TEST_F(Manager, ACardPulledDuringAReadEndsItWithAnErrorAndKeepsTheObjectAlive) {
  Init();
  Insert(I2CImage(1000, 0x01AA));
  manager->Card();
  // Pulls the card in the middle of reading area 2, at address 16. The read must notice this
  // before area 3, end with an error and still finish on the object it began with.
  sim->OnCommand = [&](const QString &Operation) {
    if (Operation == "ReadData" && CallsStartingWith(sim->Calls, "ReadData 16 8").size() == 1) {
      sim->OnCommand = nullptr;
      sim->RemoveCard();
    }
  };
  EXPECT_FALSE(manager->ReadCard(true));
  EXPECT_EQ(manager->LastResult(), CardManagerCardChanged);
  EXPECT_EQ(g_Brackets.AfterRead, 1); // ran on the object the read used
  EXPECT_EQ(manager->Card(), nullptr);
  EXPECT_TRUE(CallsStartingWith(sim->Calls, "ReadData 24 8").isEmpty());
}

TEST_F(Manager, ReadingNeverPresentsThePSC) {
  Init();
  // Set before the card is inserted, so the full read finds the protection bits. The text below
  // prints bit 0 first: 0 to 3, 6 and 7, then 21 to 26 are set.
  sim->Protection = FactoryProtection();
  Insert(SLEImage(), TSmartCardType::SCT_SLE_4442);
  ASSERT_TRUE(manager->ReadCard(true, true));
  EXPECT_TRUE(CallsStartingWith(sim->Calls, "PresentPIN").isEmpty());
  EXPECT_EQ(manager->Card()->ProtectionText(), "11110011000000000000011111100000");
}

// --- writing

TEST_F(Manager, AreasThatAreNotDueAreSkipped) {
  Init();
  Insert(I2CImage(1000, 0x01AA));
  TCustomMemoryCard *card = manager->Card();
  // Two reasons for skipping an area: area 3 is marked as not readable and area 4 as already
  // loaded. Of 16 areas, 14 remain.
  card->MemoryWorkSpace(3)->SetReadable(false);
  card->MemoryWorkSpace(4)->SetLoaded(true);
  sim->Calls.clear();
  ASSERT_TRUE(manager->ReadCard());
  EXPECT_EQ(CallsStartingWith(sim->Calls, "ReadData").size(), 1 + 14); // the chip header, the areas
  EXPECT_TRUE(CallsStartingWith(sim->Calls, "ReadData 24 ").isEmpty());
  EXPECT_TRUE(CallsStartingWith(sim->Calls, "ReadData 32 ").isEmpty());
  sim->Calls.clear();
  ASSERT_TRUE(manager->ReadCard(true)); // all areas: the unreadable one too, the loaded one not
  EXPECT_EQ(CallsStartingWith(sim->Calls, "ReadData"), QStringList({"ReadData 0 32", "ReadData 24 8"}));

  // Both areas are due for writing, but area 5 is then marked as not writable. Only area 6 may
  // reach the card, at address 6 times 8, that is 48.
  for (int area : {5, 6}) {
    card->WriteByte(area * 8, 0x55);
    card->MemoryWorkSpace(area)->SetModified(true);
  }
  card->MemoryWorkSpace(5)->SetWritable(false);
  sim->Calls.clear();
  ASSERT_TRUE(manager->WriteCard());
  EXPECT_EQ(CallsStartingWith(sim->Calls, "WriteData").size(), 1);
  EXPECT_EQ(CallsStartingWith(sim->Calls, "WriteData 48 ").size(), 1);
}

TEST_F(Manager, AMifareSectorTrailerIsNeverWritten) {
  Init();
  Insert(QByteArray(1024, '\0'), TSmartCardType::SCT_CL_MIFARE_1K);
  ASSERT_TRUE(manager->ReadCard(true));
  // Block 7 closes sector 1, which has blocks 4 to 7. A trailer holds the keys and access bits of
  // its sector, and wrong content there can lock the sector for good. Hence neither the flags set
  // here nor the request to write all areas may get it written.
  TMemoryCardWorkSpace *trailer = manager->Card()->MemoryWorkSpace(7);
  trailer->SetWritable(true);
  trailer->SetModified(true);
  sim->Calls.clear();
  ASSERT_TRUE(manager->WriteCard(true));
  const QStringList writes = CallsStartingWith(sim->Calls, "WriteData");
  // Without this check the loop would also pass if nothing had been written at all. The loop
  // covers blocks 3, 7 and so on to 63, the 16 trailers of a 1K card.
  EXPECT_FALSE(writes.isEmpty());
  for (int block = 3; block < 64; block += 4)
    EXPECT_TRUE(CallsStartingWith(writes, QStringLiteral("WriteData %1 ").arg(block)).isEmpty()) << block;
}

TEST_F(Manager, WriteCardWritesOnlyModifiedAreas) {
  Init();
  Insert(I2CImage(1000, 0x01AA));
  ASSERT_TRUE(manager->ReadCard(true));
  manager->Card()->WriteByte(42, 0x99);
  manager->Card()->MemoryWorkSpace(5)->SetModified(true);
  sim->Calls.clear();
  ASSERT_TRUE(manager->WriteCard());
  // One changed byte sends the whole area: addresses 40 to 47 hold 28 to 2f, and only 2a at 42 has
  // become 99.
  EXPECT_EQ(CallsStartingWith(sim->Calls, "WriteData"), QStringList({"WriteData 40 2829992b2c2d2e2f"}));
  EXPECT_EQ(quint8(sim->Memory[42]), 0x99);
  // The flag is cleared once the area is on the card, so a later write does not send it again.
  EXPECT_FALSE(manager->Card()->MemoryWorkSpace(5)->Modified());
  EXPECT_EQ(g_Brackets.AfterWrite, 1);
  EXPECT_EQ(dialogs->ModelessMessages.back().Text, "Karte wird geschrieben, bitte warten...");
  EXPECT_FALSE(dialogs->ModelessShown());
}

TEST_F(Manager, AFailedWriteIsReportedEvenWhenLaterAreasAreWritten) {
  Init();
  Insert(I2CImage(1000, 0x01AA));
  ASSERT_TRUE(manager->ReadCard(true));
  for (int area : {4, 6}) {
    manager->Card()->WriteByte(area * 8, 0x55);
    manager->Card()->MemoryWorkSpace(area)->SetModified(true);
  }
  // Meets area 4, the first one due. With the second argument true the write goes on to area 6 at
  // address 48, but still reports the failure.
  sim->FailNext("WriteData", qxtest::SimAddressError);
  EXPECT_FALSE(manager->WriteCard(false, true));
  EXPECT_EQ(manager->LastResult(), qxtest::SimAddressError);
  EXPECT_EQ(quint8(sim->Memory[48]), 0x55);
  // A failed area keeps its mark, so the next WriteCard tries it again; the call below does so
  // once.
  EXPECT_TRUE(manager->Card()->MemoryWorkSpace(4)->Modified());

  sim->FailNext("WriteData", qxtest::SimAddressError);
  sim->Calls.clear();
  EXPECT_FALSE(manager->WriteCard(false, false));
  EXPECT_EQ(CallsStartingWith(sim->Calls, "WriteData").size(), 1);
}

TEST_F(Manager, ACardReplacedDuringAWriteReceivesNothingOfTheImage) {
  Init();
  Insert(I2CImage(1000, 0x01AA));
  ASSERT_TRUE(manager->ReadCard(true));
  for (int area : {4, 6}) {
    manager->Card()->WriteByte(area * 8, 0x55);
    manager->Card()->MemoryWorkSpace(area)->SetModified(true);
  }
  // Differs from the first card only at byte 100, outside the header. The header cannot give the
  // swap away, so the write has to react to the card having been changed.
  const QByteArray other = I2CImage(1000, 0x01AA).replace(100, 1, "\x01");
  // Swaps the cards during the first write command, the one for area 4. Area 6 is the one due
  // after the swap, and its bytes are compared at the end.
  sim->OnCommand = [&](const QString &Operation) {
    if (Operation == "WriteData") {
      sim->OnCommand = nullptr;
      sim->RemoveCard();
      sim->InsertCard(other, TSmartCardType::SCT_I2C_1K);
    }
  };
  EXPECT_FALSE(manager->WriteCard());
  EXPECT_EQ(manager->LastResult(), CardManagerCardChanged);
  EXPECT_EQ(sim->Memory.mid(48, 8), other.mid(48, 8));
  EXPECT_EQ(g_Brackets.AfterWrite, 1);
}

TEST_F(Manager, APSCIsPresentedForAWriteOnlyWhileEveryAttemptRemains) {
  Init();
  sim->Protection = FactoryProtection();
  for (const auto &[chip, size] :
       {std::pair{TSmartCardType::SCT_SLE_4442, 256}, std::pair{TSmartCardType::SCT_SLE_4428, 1024}}) {
    SCOPED_TRACE(ChipTypeName(chip).toStdString());
    QByteArray image(size, char(0xFF));
    image.replace(12, 4, QByteArray::fromHex("03e801aa")); // a value card: PSC kind 0
    Insert(image, chip);
    ASSERT_TRUE(manager->ReadCard(true));
    ASSERT_EQ(manager->SelectedClass(), ValueCard);
    // The area is looked up from the address because the loop runs over two chip types; a fixed
    // number would assume that both divide their memory alike.
    manager->Card()->WriteByte(100, 0x42);
    manager->Card()->MemoryWorkSpace(manager->Card()->WorkSpaceOfAddress(100))->SetModified(true);

    // Two attempts are left of three. The refusal arrives as a result code and not as an
    // exception, before any PSC or data command, and the busy message is taken down again.
    sim->ErrorCounter = 2;
    sim->Calls.clear();
    // Starts as true so that the check below fails as well if WriteCard throws and never assigns
    // it.
    bool written = true;
    EXPECT_NO_THROW(written = manager->WriteCard());
    EXPECT_FALSE(written);
    EXPECT_EQ(manager->LastResult(), CardManagerPSCRefused);
    EXPECT_EQ(
        manager->ResultText(),
        "Auf der Karte sind nur noch 2 von 3 PSC-Versuchen frei. Der PSC wird nicht vorgelegt, damit die "
        "Karte nicht gesperrt wird. Die Karte wurde nicht beschrieben und muss vom Service des "
        "Herstellers geprüft werden.");
    EXPECT_TRUE(CallsStartingWith(sim->Calls, "PresentPIN").isEmpty());
    EXPECT_TRUE(CallsStartingWith(sim->Calls, "WriteData").isEmpty());
    EXPECT_FALSE(dialogs->ModelessShown());

    // With the full counter the same pending change goes through, and the PSC is presented exactly
    // once.
    sim->ErrorCounter = 3;
    sim->Calls.clear();
    ASSERT_TRUE(manager->WriteCard());
    EXPECT_EQ(CallsStartingWith(sim->Calls, "PresentPINBytes"), QStringList({"PresentPINBytes 0 ffffff"}));
    EXPECT_EQ(quint8(sim->Memory[100]), 0x42);
    sim->RemoveCard();
  }

  // A counter that cannot be read counts as used.
  Insert(SLEImage().replace(12, 4, QByteArray::fromHex("03e801aa")), TSmartCardType::SCT_SLE_4442);
  ASSERT_TRUE(manager->ReadCard(true));
  // Gives the write something to do; the content is unchanged, and the flag alone makes the area
  // due.
  manager->Card()->MemoryWorkSpace(3)->SetModified(true);
  sim->FailNext("ReadErrorCounter", qxtest::SimAddressError);
  sim->Calls.clear();
  EXPECT_FALSE(manager->WriteCard());
  EXPECT_EQ(manager->LastResult(), CardManagerPSCRefused);
  EXPECT_TRUE(manager->ResultText().startsWith("Der Fehlerzähler der Karte kann nicht gelesen werden."));
  EXPECT_TRUE(CallsStartingWith(sim->Calls, "PresentPIN").isEmpty());
}

// --- Mifare

TEST_F(Manager, MifareReadTriesTheKeysInOrder) {
  Init();
  sim->UID = QByteArray::fromHex("01020304");
  Insert(QByteArray(1024, '\0'), TSmartCardType::SCT_CL_MIFARE_1K);
  TCustomMemoryCard *card = manager->Card();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->ChipID(), QString::fromLatin1(sim->UID));
  // Marks every area except area 0 as loaded, so the read concerns block 0 alone and the log holds
  // the key attempts for that one block.
  for (int i = 1; i < card->GetWorkSpaceCount(); ++i)
    card->GetWorkSpace(i)->SetLoaded(true);
  // The failures are used up in order: two for VerifyKey and one for the first default key. The
  // area's own key A, the key from the sector table and the first default are refused, and the
  // second default opens the block.
  sim->FailNext("VerifyKey", qxtest::SimNotMifare);
  sim->FailNext("VerifyKey", qxtest::SimNotMifare);
  sim->FailNext("MifareAuthenticateDefault", qxtest::SimNotMifare);
  sim->Calls.clear();
  ASSERT_TRUE(manager->ReadCard(true));
  const QStringList auth =
      CallsStartingWith(sim->Calls, "VerifyKey") + CallsStartingWith(sim->Calls, "Mifare");
  const auto *area = static_cast<TMifareWorkSpace *>(card->GetWorkSpace(0));
  const TMifareKey keyA = area->GetKeyA(0);
  const TMifareKey table = MifareSectorTableKey(0);
  EXPECT_EQ(auth, QStringList({
                      "VerifyKey 2 0 " + QByteArray(reinterpret_cast<const char *>(keyA.data()), 6).toHex(),
                      "VerifyKey 2 0 " + QByteArray(reinterpret_cast<const char *>(table.data()), 6).toHex(),
                      "MifareAuthenticateDefault 0 0",
                      "MifareAuthenticateDefault 1 0",
                  }));
}

TEST_F(Manager, MifareWriteUsesTheKeyOfTheAreasSelector) {
  Init();
  Insert(QByteArray(1024, '\0'), TSmartCardType::SCT_CL_MIFARE_1K);
  ASSERT_TRUE(manager->ReadCard(true));
  TCustomMemoryCard *card = manager->Card();
  struct TSelectorCase {
    uint8_t Selector;
    QString Expected;
  };
  auto *area = static_cast<TMifareWorkSpace *>(card->GetWorkSpace(5));
  const auto hex = [](const TMifareKey &key) {
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(key.data()), 6).toHex());
  };
  // Selector 0 takes the area's key A and 3 its key B; 1 takes the key from the sector table. In
  // the log, 2 stands before a key A and 3 before a key B, followed by the block number.
  for (const TSelectorCase &c : {TSelectorCase{0, "VerifyKey 2 5 " + hex(area->GetKeyA(0))},
                                 TSelectorCase{3, "VerifyKey 3 5 " + hex(area->GetKeyB(0))},
                                 TSelectorCase{1, "VerifyKey 2 5 " + hex(MifareSectorTableKey(5))}}) {
    area->SetKeySelector(c.Selector);
    area->SetModified(true);
    sim->Calls.clear();
    ASSERT_TRUE(manager->WriteCard()) << int(c.Selector);
    EXPECT_EQ(CallsStartingWith(sim->Calls, "VerifyKey"), QStringList({c.Expected})) << int(c.Selector);
    EXPECT_EQ(CallsStartingWith(sim->Calls, "WriteData").size(), 1);
  }
}

// A sector stays authenticated while the key the next block would take is
// the one that opened it; a failed command is tried once more after a fresh
// authentication.
TEST_F(Manager, MifareAuthenticatesOncePerSectorAndKeyAndAgainAfterAFailure) {
  Init();
  Insert(QByteArray(1024, '\0'), TSmartCardType::SCT_CL_MIFARE_1K);
  ASSERT_NE(manager->Card(), nullptr);
  // Sector 2 refuses the area's key A and the sector table's: it opens with the transport key.
  sim->SectorKeys[2] = {QByteArray(6, char(0xFF)), {}};
  const auto authentications = [&] {
    return CallsStartingWith(sim->Calls, "VerifyKey").size() +
           CallsStartingWith(sim->Calls, "MifareAuthenticateDefault").size();
  };
  sim->Calls.clear();
  ASSERT_TRUE(manager->ReadCard(true));
  // 15 sectors open at the first attempt and sector 2 at the third, which gives 18. Authenticating
  // for each block would add dozens more for the 64 reads.
  EXPECT_EQ(authentications(), 16 + 2); // one per sector, and the keys sector 2 refuses
  EXPECT_EQ(CallsStartingWith(sim->Calls, "ReadData").size(), 64);

  // A read of block 9 fails although sector 2 stands authenticated (another
  // command may have come between): sector 2 is authenticated anew, the block read again.
  for (int area = 0; area < manager->Card()->GetWorkSpaceCount(); ++area)
    manager->Card()->GetWorkSpace(area)->SetLoaded(false);
  // Blocks 0 to 8 pass and the tenth read fails, which is block 9, the second block of sector 2.
  for (int block = 0; block < 9; ++block)
    sim->PassNext("ReadData");
  sim->FailNext("ReadData", qxtest::SimAuthFailed);
  sim->Calls.clear();
  ASSERT_TRUE(manager->ReadCard(true));
  // The new authentication of sector 2 starts from the first key again and takes the same three
  // attempts, so 18 becomes 21.
  EXPECT_EQ(authentications(), 16 + 2 + 3);
  EXPECT_EQ(CallsStartingWith(sim->Calls, "ReadData 9 ").size(), 2);

  // Writing: a change of key within the sector authenticates anew.
  sim->SectorKeys.clear();
  TCustomMemoryCard *card = manager->Card();
  // Two blocks each in sectors 1 and 2. Within a sector the second block can use the open
  // authentication only if it takes the same key, which the selector set below prevents for block
  // 10.
  for (int block : {5, 6, 9, 10}) {
    card->WriteByte(block * 16, 0x42);
    card->GetWorkSpace(block)->SetModified(true);
  }
  static_cast<TMifareWorkSpace *>(card->GetWorkSpace(10))->SetKeySelector(3); // key B, unlike block 9
  sim->Calls.clear();
  ASSERT_TRUE(manager->WriteCard());
  EXPECT_EQ(authentications(), 1 + 1 + 1); // sector 1 with key B; sector 2 with key A, then key B
  EXPECT_EQ(CallsStartingWith(sim->Calls, "WriteData").size(), 4);
}

// --- formatting

struct TFormatCase {
  const char *Name;
  TSmartCardType Chip;
  QByteArray Image;
  TProtectionFlags Protection;
  TQXCardClass Class;
  QString Message;
};

class Formatting : public Manager, public ::testing::WithParamInterface<TFormatCase> {};

TEST_P(Formatting, RefusesCardsThatAreNotFactoryFresh) {
  const TFormatCase &c = GetParam();
  Init();
  // Set before inserting, so the card shows these protection flags from the start.
  sim->Protection = c.Protection;
  Insert(c.Image, c.Chip);
  const QByteArray before = sim->Memory;
  // Catches the common base class, since the cases end in different exception types, and compares
  // the message, which tells the reasons apart.
  try {
    manager->FormatCard(c.Class);
    FAIL() << "no exception";
  } catch (const EQXException &e) {
    EXPECT_EQ(e.Message(), c.Message);
  }
  // A refusal must come before the first write command, so the card is byte for byte what it was.
  EXPECT_EQ(sim->Memory, before);
  EXPECT_TRUE(CallsStartingWith(sim->Calls, "WriteData").isEmpty());
}

TProtectionFlags WithBit4() {
  // The smallest deviation from the factory state: one additional flag, enough for the protection
  // check to refuse the card.
  TProtectionFlags flags = FactoryProtection();
  flags[4] = true;
  return flags;
}

// The messages show the order of the checks: class, chip, codes, then memory. The Mifare case
// fails as not implemented and not as a chip foreign to the class. For I2C the factory state is
// zero, so a header with only the type or only the user filled in fails at that code. The number
// 10 in the last message is the address of the changed byte.
INSTANTIATE_TEST_SUITE_P(
    Cards, Formatting,
    ::testing::Values(TFormatCase{"NoClass",
                                  TSmartCardType::SCT_I2C_1K,
                                  QByteArray(128, '\0'),
                                  {},
                                  {},
                                  "Kartenklasse wurde nicht angegeben!"},
                      TFormatCase{"ClassNotAllowed",
                                  TSmartCardType::SCT_I2C_1K,
                                  QByteArray(128, '\0'),
                                  {},
                                  UnregisteredCard,
                                  "Kartenklasse \"TTestUnregisteredCard\" ist nicht erlaubt!"},
                      TFormatCase{"MifareChip",
                                  TSmartCardType::SCT_CL_MIFARE_1K,
                                  QByteArray(1024, '\0'),
                                  {},
                                  IDCard,
                                  "Kartentyp \"Mifare Classic 1k\" ist nicht vollständig implementiert!"},
                      TFormatCase{
                          "ChipNotOfTheClass", TSmartCardType::SCT_SLE_4442, SLEImage(), FactoryProtection(),
                          IDCard,
                          "Kartentyp \"SLE 4442\" ist für die Kartenklasse \"TTestIDCard\" nicht zulässig!"},
                      TFormatCase{"SLE4432",
                                  TSmartCardType::SCT_SLE_4432,
                                  SLEImage(),
                                  {},
                                  ValueCard,
                                  "Kartentyp \"SLE 4432\" ist nicht vollständig implementiert!"},
                      TFormatCase{"TypeCode",
                                  TSmartCardType::SCT_I2C_1K,
                                  I2CImage(1000, 0).left(32) + QByteArray(96, '\0'),
                                  {},
                                  IDCard,
                                  "Kartentyp entspricht nicht der Werkseinstellung!"},
                      TFormatCase{"UserCode",
                                  TSmartCardType::SCT_I2C_1K,
                                  I2CImage(0, 0x01AA).left(32) + QByteArray(96, '\0'),
                                  {},
                                  IDCard,
                                  "User entspricht nicht der Werkseinstellung!"},
                      TFormatCase{"MainMemory",
                                  TSmartCardType::SCT_I2C_1K,
                                  QByteArray(128, '\0').replace(10, 1, "\x05"),
                                  {},
                                  IDCard,
                                  "Main Memory entspricht nicht der Werkseinstellung (10)!"}),
    [](const ::testing::TestParamInfo<TFormatCase> &info) { return std::string(info.param.Name); });

TEST_F(Manager, FormattingAnSLE4442ChecksProtectionAndMemoryThenWritesAndChangesThePSC) {
  Init();
  sim->Protection = WithBit4();
  Insert(SLEImage(), TSmartCardType::SCT_SLE_4442);
  try {
    manager->FormatCard(ValueCard);
    FAIL() << "no exception";
  } catch (const EQXCardNotFactoryDefault &e) {
    EXPECT_EQ(e.Message(), "Protection Memory entspricht nicht der Werkseinstellung!");
  }

  sim->RemoveCard();
  sim->Protection = FactoryProtection();
  // The length is passed explicitly because the literal is a zero byte; taken as a C string it
  // would be empty, and the byte would be removed instead of replaced. The flags are right this
  // time, so the memory check has to find the change at 200.
  Insert(SLEImage().replace(200, 1, "\x00", 1), TSmartCardType::SCT_SLE_4442);
  EXPECT_THROW(manager->FormatCard(ValueCard), EQXCardNotFactoryDefault);

  sim->RemoveCard();
  Insert(SLEImage(), TSmartCardType::SCT_SLE_4442);
  sim->Calls.clear();
  manager->FormatCard(ValueCard);
  EXPECT_EQ(quint8(sim->Memory[12]), 0x03); // the type code of the class
  EXPECT_EQ(quint8(sim->Memory[13]), 0xE8);
  EXPECT_EQ(CallsStartingWith(sim->Calls, "ChangePINBytes").size(), 1);
  EXPECT_EQ(CallsStartingWith(sim->Calls, "ReadErrorCounter").size(), 2); // format check and write

  // An attempt already used: the factory PSC is not tried.
  sim->RemoveCard();
  // FormatCard reports the refused PSC with an exception, where WriteCard returns false and sets a
  // result code.
  sim->ErrorCounter = 2;
  Insert(SLEImage(), TSmartCardType::SCT_SLE_4442);
  sim->Calls.clear();
  EXPECT_THROW(manager->FormatCard(ValueCard), EQXPSCNotPresented);
  EXPECT_TRUE(CallsStartingWith(sim->Calls, "PresentPIN").isEmpty());
  EXPECT_TRUE(CallsStartingWith(sim->Calls, "WriteData").isEmpty());
}

TEST_F(Manager, FormatMenuFormatsOnlyWhenTheOperatorDoesNotCancel) {
  Init();
  Insert(QByteArray(128, '\0'), TSmartCardType::SCT_I2C_1K);
  TCardEditMenuItem menu;
  // Without a chip list nothing is filtered by chip. The entries are sorted by card name, which
  // puts "Ausweis" second.
  manager->BuildFormatMenu(menu, 0, nullptr, {});
  const TCardEditMenuItem &entry = menu.Items.at(0).Items.at(1); // "Ausweis"
  // The second question asks whether to cancel, so Yes there stops the formatting and the card
  // stays blank. The next round answers No and goes ahead.
  dialogs->Answers = {mrYes, mrYes};
  entry.Click();
  EXPECT_EQ(dialogs->Boxes.back().Text,
            "Die Karte wird unwiederruflich überschrieben. Soll der Vorgang abgebrochen werden?");
  EXPECT_EQ(sim->Memory, QByteArray(128, '\0'));

  dialogs->Answers = {mrYes, mrNo};
  entry.Click();
  EXPECT_EQ(dialogs->Boxes.front().Text, "Soll die Karte als \"Ausweis (1100 / 426)\" formatiert werden?");
  EXPECT_EQ(dialogs->Boxes.back().Text, "Die Karte wurde formatiert und kann jetzt verwendet werden!");
  EXPECT_EQ(quint8(sim->Memory[0]), 0x04); // 1100, the type code of the class
  EXPECT_EQ(quint8(sim->Memory[1]), 0x4C);

  dialogs->Answers = {mrYes, mrNo};
  // The same answers as before, but the card is no longer blank. The failure is shown in a message
  // box and does not leave the click as an exception.
  entry.Click(); // now carries a type code
  EXPECT_EQ(dialogs->Boxes.back().Text,
            "Fehler beim Formatieren der Karte: Kartentyp entspricht nicht der Werkseinstellung!");
}

// A kind whose layout outgrows a chip is neither offered for it, nor
// detected on it, nor formatted on it; a chip that holds the layout takes it.
TEST_F(Manager, AClassWhoseLayoutOutgrowsTheChipIsLeftOutOnThatChip) {
  // The layout of this class ends at 162, while its list of chips still includes the I2C 1K. Only
  // the size check can keep it off that chip.
  manager->RegisterKnownCards(QStringLiteral("Init"), {LargeCard});
  const auto families = [&](TSmartCardType Chip) {
    TCardEditMenuItem menu;
    manager->BuildFormatMenu(menu, 0, nullptr, {Chip});
    QStringList captions;
    for (const TCardEditMenuItem &family : menu.Items)
      captions << family.Caption;
    return captions;
  };
  EXPECT_EQ(families(TSmartCardType::SCT_I2C_1K), QStringList({"Test"}));
  EXPECT_EQ(families(TSmartCardType::SCT_I2C_2K), QStringList({"Init", "Test"}));
  EXPECT_EQ(families(TSmartCardType::SCT_SLE_4442), QStringList({"Init", "Test"})); // ends at 194 of 256

  Init();
  // Carries the codes of the large class. On the 1K chip detection passes over that class and
  // takes the fallback; with 128 bytes more, as a 2K card, the same header gives the large class.
  const QByteArray header = I2CImage(1311, 0x01AA);
  Insert(header, TSmartCardType::SCT_I2C_1K);
  EXPECT_EQ(manager->CardClass(), NordivCard);
  sim->RemoveCard();
  Insert(header + QByteArray(128, char(0xFF)), TSmartCardType::SCT_I2C_2K);
  EXPECT_EQ(manager->CardClass(), LargeCard);
  sim->RemoveCard();

  Insert(QByteArray(128, '\0'), TSmartCardType::SCT_I2C_1K);
  try {
    manager->FormatCard(LargeCard);
    FAIL() << "no exception";
  } catch (const EQXSmartCardTypeNotPermitted &e) {
    EXPECT_EQ(e.Message(),
              "Kartentyp \"I2C 1K\" ist für die Kartenklasse \"TTestLargeCard\" nicht zulässig!");
  }
  EXPECT_TRUE(CallsStartingWith(sim->Calls, "WriteData").isEmpty());
}

TEST_F(Manager, EraseMenuOverwritesTheAreaAndWritesIt) {
  Init();
  Insert(I2CImage(1000, 0x01AA));
  ASSERT_TRUE(manager->ReadCard(true));
  TCardEditMenuItem menu;
  manager->BuildEraseMenu(menu, nullptr);
  ASSERT_EQ(menu.Items.size(), 16u);
  dialogs->Answers = {mrYes};
  // The entries follow the areas, so item 6 is area 6, bytes 48 to 55. They are filled with the
  // erase byte of that area, not with a fixed value, and written at once after a single
  // confirmation.
  menu.Items[6].Click();
  EXPECT_EQ(dialogs->Boxes.back().Text, "Kartenbereich wurde gelöscht!");
  EXPECT_EQ(sim->Memory.mid(48, 8), QByteArray(8, char(manager->Card()->MemoryWorkSpace(6)->EraseByte())));
}

// --- waiting

TEST_F(Manager, WaitingAsksUntilTheOperatorCancels) {
  // Records the pauses between two questions so that the test can compare them.
  qxtest::FakeClock clock;
  Init();
  dialogs->Answers = {mrCancel};
  EXPECT_FALSE(manager->WaitForCard());
  EXPECT_EQ(dialogs->Boxes.back().Text, "Karte in den Kartenleser einfügen und mit OK bestätigen.");
  EXPECT_TRUE(clock.Sleeps.empty());

  // OK without a card leads to one pause of 1000 and then the same question again; Cancel ends the
  // waiting without a further pause.
  dialogs->Answers = {mrOk, mrCancel};
  EXPECT_FALSE(manager->WaitForCard(QStringLiteral("Bitte Karte")));
  EXPECT_EQ(clock.Sleeps, std::vector<uint64_t>({1000}));
  EXPECT_EQ(dialogs->Boxes.back().Text, "Bitte Karte");

  Insert(I2CImage(1000, 0x01AA));
  // With a card already present the answer comes without a question, so no dialog answer is
  // prepared here. Waiting for removal works the same way once the card is out.
  EXPECT_TRUE(manager->WaitForCard());
  dialogs->Answers = {mrCancel};
  EXPECT_FALSE(manager->WaitForCardRemoval());
  EXPECT_EQ(dialogs->Boxes.back().Text, "Karte aus dem Kartenleser entfernen und mit OK bestätigen.");
  sim->RemoveCard();
  EXPECT_TRUE(manager->WaitForCardRemoval());
}

// --- Mifare card codes

// A Mifare 1K card whose header block 4 holds the codes (low byte first) and
// whose sector 1 opens with the Schulthess key set's key A.
class MifareCodes : public Manager {
protected:
  void SetUp() override {
    Manager::SetUp();
    // Has to follow the base SetUp, which finds sim, and precede HeaderKey, which computes the key
    // from this UID.
    sim->UID = QByteArray::fromHex("04a1b2c3");
  }

  TMifareKey HeaderKey(TQXCardUser User) const {
    uint8_t user = 0;
    TMifareKey key{};
    // Computes key A for block 4 from the UID in the same way as the key set of the given user.
    // The routine also fills in a user value, which is not needed here and is dropped.
    MifareKeyRoutine(User)(QString::fromLatin1(sim->UID), 4, MifareKeyTypeA, user,
                           uint8_t(TQXCardType::qxUnknown), 0, key);
    return key;
  }

  void InsertMifare(quint16 TypeCode, quint16 UserCode, TQXCardUser KeySet = TQXCardUser::uSchulthess) {
    const TMifareKey key = HeaderKey(KeySet);
    // Sector 1 covers blocks 4 to 7, so the header in block 4 opens only with the key of the
    // chosen key set; there is no key B.
    sim->SectorKeys[1] = {QByteArray(reinterpret_cast<const char *>(key.data()), 6), {}};
    QByteArray image(1024, '\0');
    // Block 4 starts at 4 times 16, that is 64. Here the low byte comes first: 1000 is stored as
    // E8 03, the reverse of the contact chips.
    image[64] = char(TypeCode);
    image[65] = char(TypeCode >> 8);
    image[66] = char(UserCode);
    image[67] = char(UserCode >> 8);
    Insert(image, TSmartCardType::SCT_CL_MIFARE_1K);
  }
};

TEST_F(MifareCodes, TheFirstKeySetThatOpensTheHeaderNamesTheUser) {
  struct TCase {
    const char *Name;
    quint16 UserOnCard;
    quint16 TypeCode;
    quint16 UserCode;
  };
  const quint16 unknownUser = CardUserCode(TQXCardUser::uUnknown);
  // The user on the card counts if it is a known one, as 0x05AA is. 0x1234 is not, so the user of
  // the key set that opened the block takes its place. Without a type code the user is unknown
  // too, even though 0x01AA is on the card.
  for (const TCase &c : {TCase{"named on the card", 0x05AA, 1000, 0x05AA},
                         TCase{"unknown on the card: the key set's user", 0x1234, 1000, 0x01AA},
                         TCase{"no code", 0x01AA, 0xFFFF, unknownUser}}) {
    InsertMifare(c.TypeCode, c.UserOnCard);
    sim->Calls.clear();
    // The type is read first and the user second. The three key attempts counted below cover both
    // calls, so the second one does not go through the key sets again.
    EXPECT_EQ(manager->ReadCardTypeCode(*sim), c.TypeCode) << c.Name;
    EXPECT_EQ(manager->ReadCardUserCode(*sim), c.UserCode) << c.Name;
    // Global and Maltoren key sets come first and fail; the Schulthess key opens the block.
    EXPECT_EQ(CallsStartingWith(sim->Calls, "VerifyKey 2 4").size(), 3) << c.Name;
    sim->RemoveCard();
  }

  InsertMifare(1000, 0x01AA);
  sim->SectorKeys[1].KeyA = QByteArray(6, '\x42'); // no key set opens it
  EXPECT_EQ(manager->ReadCardTypeCode(*sim), 0xFFFF);
  EXPECT_EQ(manager->ReadCardUserCode(*sim), unknownUser);
}

TEST_F(MifareCodes, TheRememberedUserIsForgottenWhenAnotherCardArrives) {
  Init();
  InsertMifare(1000, 0x05AA);
  EXPECT_EQ(manager->CardTypeCode(), 1000);
  EXPECT_EQ(manager->CardUserCode(), 0x05AA);
  // Another card, no removal event in between; its user is asked for first.
  sim->SectorKeys[1].KeyA = QByteArray(6, '\x42');
  Insert(QByteArray(1024, '\0'), TSmartCardType::SCT_CL_MIFARE_1K);
  EXPECT_EQ(manager->CardUserCode(), CardUserCode(TQXCardUser::uUnknown));
}

// --- the program closing

// An application object that reports the program closing on request.
class TClosingApplication : public TQXDummyApplication {
public:
  bool Closing = false;
  // The manager asks the registered application for this while it works on a card; the test
  // switches the answer in the middle of a write.
  bool IsTerminating() const override { return Closing; }
};

TEST_F(Manager, TheProgramClosingDuringAWriteEndsItWithAnError) {
  TClosingApplication application;
  RegisterApplication(&application);
  // The application object is local, so it must be unregistered before it is destroyed, also when
  // an assertion leaves the test early. The guard is declared later and therefore runs first.
  const auto registered = qScopeGuard([&] { UnregisterApplication(&application); });
  Init();
  Insert(I2CImage(1000, 0x01AA));
  ASSERT_TRUE(manager->ReadCard(true));
  for (int area : {4, 6}) {
    manager->Card()->WriteByte(area * 8, 0x55);
    manager->Card()->MemoryWorkSpace(area)->SetModified(true);
  }
  // The program starts closing during the write of area 4. That command is the last one: area 6 is
  // not sent, the result is the same as for a changed card, and AfterWrite still runs.
  sim->OnCommand = [&](const QString &Operation) {
    if (Operation == "WriteData")
      application.Closing = true;
  };
  EXPECT_FALSE(manager->WriteCard());
  EXPECT_EQ(manager->LastResult(), CardManagerCardChanged);
  EXPECT_EQ(CallsStartingWith(sim->Calls, "WriteData").size(), 1);
  EXPECT_EQ(g_Brackets.AfterWrite, 1);
}

// --- the reader choice in the settings

TEST_F(Manager, ReaderChoiceShowsAndChangesTheManagersReader) {
  TQXSettingsServices settings;
  RegisterQXSPSmartCardReader(settings);
  // Created through the registered property class, as the settings would do it; the cast then
  // checks that the registration supplied this very type.
  std::unique_ptr<TAbstractQXSPSmartCardReader> owned(SmartCardReaderPropertyClass()(nullptr));
  auto *choice = dynamic_cast<TQXSPSmartCardReader *>(owned.get());
  ASSERT_NE(choice, nullptr);
  EXPECT_EQ(choice->Name(), "SmartCardReader");
  EXPECT_EQ(choice->Caption(), "Kartenleser");
  EXPECT_EQ(choice->Hint(), "Der gewählte Kartenleser wird in der Applikation verwendet.");
  EXPECT_EQ(choice->EditFrameClass(), "TQXSPComboBoxEditFrame");
  // Without an initialized manager there is no reader to choose, so the property is disabled and
  // hidden and shows a question mark.
  EXPECT_FALSE(choice->Enabled());
  EXPECT_FALSE(choice->Visible());
  EXPECT_EQ(choice->Text(), "?");

  sim->Devices = {{QStringLiteral("Leser A")}, {QStringLiteral("Leser B")}};
  Init();
  EXPECT_TRUE(choice->Enabled());
  EXPECT_EQ(choice->DisplayText(), "Leser A");
  // Assigning a text does not switch the reader and does not count as a change. Only SelectChoice,
  // further down, selects another one.
  choice->SetText(QStringLiteral("Leser B"));
  EXPECT_EQ(choice->Text(), "Leser A");
  EXPECT_FALSE(choice->IsDefault());
  EXPECT_TRUE(choice->InstallerValueText().isEmpty());
  EXPECT_FALSE(choice->Changed());

  const auto choices = [&] {
    QStringList shown;
    // Marks the selected reader with a star, so one comparison covers both the list and the
    // selection.
    choice->GetChoices([&](const QString &Text, bool Selected) { shown << Text + (Selected ? "*" : ""); });
    return shown;
  };
  EXPECT_EQ(choices(), QStringList({"Leser A*", "Leser B"}));
  // The choice is made by a condition on the shown text. The manager's reader changes with it, and
  // only now does the property report a change.
  choice->SelectChoice([](const QString &Text) { return Text == "Leser B"; });
  EXPECT_EQ(choice->Text(), "Leser B");
  EXPECT_EQ(choices(), QStringList({"Leser A", "Leser B*"}));
  EXPECT_TRUE(choice->Changed());
}

} // namespace
