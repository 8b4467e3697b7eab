/*
 * Runs the controller against a test database and a simulated card reader. Card images are built
 * in memory from a table of card kinds and put into the reader; the card manager's events then
 * reach the controller, which defers its work to two timers, and Settle pumps the event loop until
 * both are idle. Tests compare the results through the database rows, the card's memory and the
 * recorded window calls. A second workstation with its own connection, controller and reader
 * shares the database. The set-up and tear-down order matters, because the manager's callbacks use
 * the controller and the card services are built on the reader services.
 */
#include "tests/app/controller/ControllerFixture.h"

#include "tests/app/controller/OpenWriteCounts.h"

#include "app/controller/StatusText.h"
#include "app/database/DataBaseRows.h"
#include "app/database/GlobalSettings.h"
#include "cards/families/EnergyCards.h"
#include "cards/families/MaltorenCards.h"
#include "cards/families/SchulthessCards.h"
#include "cards/families/VZugCards.h"
#include "cards/manager/CardManagerServices.h"
#include "cards/manager/QXCardManager.h"
#include "cards/model/MifareKeys.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QUuid>

#include <stdexcept>

namespace qxtest {

using S = TSmartCardType;

// Built on the first call and kept until the program ends, so references to its entries stay
// valid. One class may appear with several chips, as Schulthess does with SLE 4442 and I2C 2K.
const std::vector<TCardKind> &HandledValueCards() {
  static const std::vector<TCardKind> kinds = {
      {"Maltoren", &TSmartCardClass::Of<TMaltorenValueCard>(), S::SCT_SLE_4442},
      {"Maltoren MF", &TSmartCardClass::Of<TMaltorenMFValueCard>(), S::SCT_CL_MIFARE_1K},
      {"Maltoren MF Custom11", &TSmartCardClass::Of<TMaltorenMFValueCardCustom11>(), S::SCT_CL_MIFARE_4K,
       true},
      {"Schulthess", &TSmartCardClass::Of<TSchulthessValueCard>(), S::SCT_SLE_4442},
      {"Schulthess I2C", &TSmartCardClass::Of<TSchulthessValueCard>(), S::SCT_I2C_2K},
      {"Schulthess MF", &TSmartCardClass::Of<TSchulthessMFValueCard>(), S::SCT_CL_MIFARE_1K},
      {"V-Zug", &TSmartCardClass::Of<TVZugValueCard>(), S::SCT_SLE_4442},
      {"V-Zug MF", &TSmartCardClass::Of<TVZugMFValueCard>(), S::SCT_CL_MIFARE_1K},
      {"Energie", &TSmartCardClass::Of<TEnergyValueCard>(), S::SCT_SLE_4442},
  };
  return kinds;
}

// The match is exact and case-sensitive; an unknown name throws, so a misspelt kind cannot pass as
// another one.
const TCardKind &HandledValueCard(const char *name) {
  for (const TCardKind &kind : HandledValueCards())
    if (qstrcmp(kind.Name, name) == 0)
      return kind;
  throw std::invalid_argument(name);
}

// Fills a new card with defaults and returns its bytes. The adjust callback runs after the
// defaults and the card number, so what it sets prevails.
QByteArray CardImage(const TCardKind &kind, int number,
                     const std::function<void(TCustomNordivCard &)> &adjust) {
  std::unique_ptr<TCustomSmartCard> created = kind.Class->Create(kind.Chip);
  auto &card = dynamic_cast<TCustomNordivCard &>(*created);
  {
    // The inner block ends the update mode before the image is taken below.
    TCardUpdateMode update(card);
    card.SetDefaults();
    card.CardTypeProperty()->SetDefault();
    card.CardUserProperty()->SetDefault();
    // A Mifare card gets its number through the serial in the image instead, further down.
    if (!card.IsMifare())
      card.CardNumberProperty()->SetValue(number);
    if (adjust)
      adjust(card);
  }
  QByteArray image = card.Image();
  // The number becomes the four-byte serial, lowest byte first, followed by the XOR of those
  // bytes. Number 1000 is 0x3E8, giving E8 03 00 00 and the check byte EB. Five bytes replace
  // five, so the image keeps its length.
  if (card.IsMifare()) {
    QByteArray serial;
    for (int i = 0; i < 4; ++i)
      serial.append(char(uint32_t(number) >> (8 * i)));
    serial.append(char(serial[0] ^ serial[1] ^ serial[2] ^ serial[3]));
    image.replace(0, 5, serial);
  }
  return image;
}

// Builds on CardImage, with its adjust step used to set the value. The bigValueCard flag matters
// for energy cards alone; other kinds ignore it.
QByteArray ValueCardImage(const TCardKind &kind, int number, Currency value, bool bigValueCard,
                          const std::function<void(TCustomNordivCard &)> &adjust) {
  const bool energy = kind.Class == &TSmartCardClass::Of<TEnergyValueCard>();
  // On an energy card the number given is the customer number, so the card number is a fixed 777
  // and a test can tell the two apart.
  return CardImage(kind, energy ? 777 : number, [&](TCustomNordivCard &card) {
    if (auto *energyCard = dynamic_cast<TEnergyValueCard *>(&card)) {
      energyCard->CustomerNumberProperty()->SetValue(uint32_t(number));
      energyCard->BigValueCardProperty()->SetBigValueCard(bigValueCard);
    }
    if (adjust)
      adjust(card);
    // The value is written after adjust has run, so it is stored on the card as adjust left it.
    ValueCardAccess(card)->Value().SetValue(value);
  });
}

// Turns raw bytes back into a card object, so that its properties can be read without a reader.
// The kind must be the one the image was made for, since it decides the class and the chip.
std::unique_ptr<TCustomMemoryCard> CardOfImage(const TCardKind &kind, const QByteArray &image) {
  std::unique_ptr<TCustomSmartCard> created = kind.Class->Create(kind.Chip);
  std::unique_ptr<TCustomMemoryCard> card(dynamic_cast<TCustomMemoryCard *>(created.release()));
  card->SetImage(image);
  return card;
}

void PutCard(TSimulatedCardReader &reader, const TCardKind &kind, const QByteArray &image,
             const QByteArray &uid) {
  // Keys of the previous card must not open this one; a card without Mifare keys leaves the map
  // empty.
  reader.SectorKeys.clear();
  if (IsMifareChip(kind.Chip)) {
    // The header sector opens only with the keys of the class's key set.
    reader.UID = uid.isEmpty() ? image.left(4) : uid;
    // The key set depends on the card's class user, which is asked of a temporary card made from
    // the image. Without an explicit uid, the UID is the image's first four bytes, the serial that
    // CardImage wrote there.
    const TQXCardUser user = dynamic_cast<TCustomNordivCard &>(*CardOfImage(kind, image)).ClassCardUser();
    // Derives one key from the UID and the key type, so the A and B keys of sector 1 below come
    // from the same routine.
    const auto key = [&](uint8_t keyType) {
      uint8_t keyUser = 0;
      TMifareKey bytes{};
      MifareKeyRoutine(user)(QString::fromLatin1(reader.UID), 4, keyType, keyUser,
                             uint8_t(TQXCardType::qxUnknown), 0, bytes);
      return QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
    };
    reader.SectorKeys[1] = {key(MifareKeyTypeA), key(MifareKeyTypeB)};
  }
  // Inserted last, so the UID and the keys are already in place when the reader reports the card.
  reader.InsertCard(image, kind.Chip);
}

namespace {

// A simulated reader on fresh reader services, and the handled families on
// fresh card-manager services over them.
TSimulatedCardReader *InstallSimulatedReader(std::unique_ptr<TCardReaderServices> &readers,
                                             std::unique_ptr<TCardManagerServices> &cards) {
  // The fresh services come first, then the simulated reader is registered, and only then are the
  // readers instantiated, so that the search below can find it.
  readers = std::make_unique<TCardReaderServices>();
  RegisterSimulatedCardReader();
  CardReader()->InstantiateReaders();
  // The pointer found is not owned by the caller; the instance belongs to the reader services and
  // must not be used after they are reset.
  TSimulatedCardReader *sim = nullptr;
  for (TCustomQXCardReader *reader : CardReaderInstances())
    if (auto *found = dynamic_cast<TSimulatedCardReader *>(reader))
      sim = found;
  if (!sim)
    return nullptr;
  sim->Devices = {{QStringLiteral("Simulator"), 0}};
  // Built on the reader services, so it has to be destroyed before them.
  cards = std::make_unique<TCardManagerServices>(*readers);
  for (const auto &family :
       {RegisterSchulthessCards(), RegisterMaltorenCards(), RegisterEnergyCards(), RegisterVZugCards()})
    RegisterCardClasses(family);
  return sim;
}

// A connection of its own to the test's database.
std::unique_ptr<TDMDB> OwnConnection(const QSqlDatabase &database) {
  // Qt keeps connections by name, and adding one under a name in use replaces the old one; the
  // UUID keeps the fixture and the other workstation apart.
  const QString connection = QStringLiteral("controller-") + QUuid::createUuid().toString(QUuid::Id128);
  QSqlDatabase data = QSqlDatabase::cloneDatabase(database, connection);
  // cloneDatabase copies the settings but does not open the connection.
  if (!data.open())
    throw std::runtime_error(data.lastError().text().toStdString());
  // SQLite keeps this setting per connection, so the one made in SetUp for Db() does not carry
  // over to this clone.
  if (data.driverName() == QLatin1String("QSQLITE"))
    ExecSQL(data, QStringLiteral("PRAGMA synchronous = OFF"));
  return std::make_unique<TDMDB>(connection);
}

} // namespace

// Wires a second controller to the same database with its own reader. No event callbacks are given
// to Initialize, so inserting a card starts nothing here; Read and Load call the controller
// directly.
TOtherWorkstation::TOtherWorkstation(const QSqlDatabase &database) {
  m_Database = OwnConnection(database);
  m_Administration = std::make_unique<TFakeCardAdministration>(m_Database->Data());
  m_DM = std::make_unique<TDM>(*m_Database);
  m_DM->SetMainWindow(&m_Window);
  m_DM->SetCardAdministration(m_Administration.get());
  m_DM->SetReceiptPrinter(&Printer);
  m_Sim = InstallSimulatedReader(m_Readers, m_Cards);
  if (!m_Sim || !CardManager()->Initialize({}, false, 0, 0, {}, {}, {}, {}, {}))
    throw std::runtime_error("the other workstation's reader did not open");
}

TOtherWorkstation::~TOtherWorkstation() {
  // Card services go before the reader services they are built on, and the controller goes while
  // its administration and database still exist.
  m_Cards.reset();
  m_Readers.reset();
  m_DM.reset();
}

// A failed read returns -1 units, which a test can tell from a card that holds 0. The card stays
// in the reader afterwards, ready for Load.
Currency TOtherWorkstation::Read(const TCardKind &kind, const QByteArray &image) {
  PutCard(*m_Sim, kind, image);
  Currency value;
  int number = 0;
  bool inconsistent = false;
  return m_DM->ReadValueCard(value, number, inconsistent) ? value : Currency::FromUnits(-1);
}

// Writes to the card that an earlier Read left in the reader. The row is selected directly, so no
// SelectCardByID entry is recorded.
void TOtherWorkstation::Load(int row, Currency amount) {
  m_Administration->Selected = row;
  m_DM->WriteValueCard(false, amount);
}

QByteArray TOtherWorkstation::Memory() const {
  return m_Sim->Memory;
}

void ControllerTest::SetUp() {
  DatabaseTest::SetUp();
  // A skip in the base SetUp returns from that function alone, so it has to be checked here before
  // the database is used.
  if (IsSkipped())
    return;
  // The default locale is global to the process, so it is kept for TearDown to restore. A fixed
  // de_CH makes formatted amounts the same on any machine.
  m_SavedLocale = QLocale();
  QLocale::setDefault(QLocale(QStringLiteral("de_CH")));
  dialogs = InstallFakeDialogService();
  clock = std::make_unique<FakeClock>();
  // The tables have to exist before RootGroup looks up the parent group below.
  ReorganiseTables(Db(), QStringLiteral("3.0.0.0"));

  // The tests write many rows; a crash-safe file is not needed here.
  if (!IsPostgreSQL())
    ExecSQL(Db(), QStringLiteral("PRAGMA synchronous = OFF"));
  database = OwnConnection(Db());
  administration = std::make_unique<TFakeCardAdministration>(database->Data());
  administration->AddParent = RootGroup(TCardSeries::srSeries1);
  // The controller must exist before the manager is initialized, because the callbacks passed
  // there dereference dm.
  StartController();
  // Reads the card at the moment the controller asks for it to be shown and keeps the result and a
  // count in shown for the test to check.
  window.OnShowValueCard = [this] {
    ++shown.Count;
    shown.Ok = dm->ReadValueCard(shown.Value, shown.Number, shown.Inconsistent);
  };

  globalSettings.Install(QXCreate<TGlobalSettings>());
  TGlobalSettings &settings = GlobalSettings();
  settings.SetCardUnit(QStringLiteral("CHF"));
  settings.Operator().SetOperatorNo(1234);
  settings.SetUser(TQXCardUser::uUnknown);

  sim = InstallSimulatedReader(readers, cards);
  ASSERT_NE(sim, nullptr);
  manager = CardManager();
  // The events reach the controller of the moment (see Restart).
  ASSERT_TRUE(manager->Initialize(
      {}, false, 0, 0,
      [this](TObject *sender, int total, int complete, bool &go) {
        dm->CardTerminal1Progress(sender, total, complete, go);
      },
      [this](TObject *sender) { dm->CardTerminal1CardRemoved(sender); }, {},
      [this](TObject *sender) { dm->CardTerminal1CardInserted(sender); },
      [this](TObject *sender) { dm->CardTerminal1CardReaderChange(sender); }));
  window.Calls.clear(); // the reader's name shown at the start
}

// Shared by SetUp and Restart: makes a new controller over the existing database, window and
// administration, so their recorded state survives a restart.
void ControllerTest::StartController() {
  dm = std::make_unique<TDM>(*database);
  // The timers only defer the card work to the event loop; the tests need not wait 10 ms each time.
  dm->TCardEventPush().SetInterval(1);
  dm->TCardEventPull().SetInterval(1);
  dm->SetMainWindow(&window);
  dm->SetCardAdministration(administration.get());
  dm->SetLogonDialogs(&logon);
  dm->SetReceiptPrinter(&printer);
}

void ControllerTest::Restart() {
  // The old controller is destroyed first; the assignment in StartController alone would build the
  // new one while the old one still lived. No events may be processed until StartController has
  // run, as the callbacks would find dm null.
  dm.reset();
  administration->Selected = 0;
  StartController();
}

void ControllerTest::TearDown() {
  // The card and reader services go before the controller, because the manager's callbacks still
  // point to it. The administration then goes before the database whose connection it uses.
  cards.reset();
  readers.reset();
  dm.reset();
  administration.reset();
  database.reset();
  clock.reset();
  QLocale::setDefault(m_SavedLocale);
  // Checked after the controller is gone, so a text that it pushed and left behind shows up here.
  EXPECT_EQ(StatusDepth(), 0) << "every status text pushed is popped";
  DatabaseTest::TearDown();
}

// Events are processed once before the timers are looked at, since an event still waiting may be
// what starts them. The wait ends when both timers are idle, or with a test failure after 10
// seconds.
void ControllerTest::Settle() {
  QDeadlineTimer deadline(10000);
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (deadline.hasExpired()) {
      ADD_FAILURE() << "the controller did not settle";
      return;
    }
  } while (dm->TCardEventPush().Active() || dm->TCardEventPull().Active());
}

void ControllerTest::Insert(const TCardKind &kind, const QByteArray &image) {
  PutCard(*sim, kind, image);
  Settle();
}

void ControllerTest::Pull() {
  sim->RemoveCard();
  Settle();
}

// Finds the group row of a series, which serves as the parent of new value-card rows.
int ControllerTest::RootGroup(TCardSeries series) {
  return Row(QStringLiteral("SELECT \"PK\" FROM \"Cards\" WHERE \"Type\" = 2 AND \"Series\" = ?"),
             {SeriesCode(series)})
      .value(0)
      .toInt();
}

// Adds the row behind the controller's back: unlike AddValueCard it neither selects the row nor
// records a call.
int ControllerTest::AddRow(int cardNumber, TCardSeries series) {
  return int(administration->AddRow(cardNumber, RootGroup(series)));
}

// Reads over the test's own connection rather than the controller's, so a row appears here once it
// is committed. Rows come in PK order, and a missing date stamp fails the test.
std::vector<ControllerTest::TUserActionRow> ControllerTest::UserActions() {
  std::vector<TUserActionRow> rows;
  QSqlQuery query =
      ExecSQL(Db(), QStringLiteral("SELECT \"Type\", \"Notes\", \"Card\", \"User\", \"DateStamp\" "
                                   "FROM \"UserActions\" ORDER BY \"PK\""));
  while (query.next()) {
    rows.push_back(
        {UserActionTypeFromCode(query.value(0).toInt()), query.value(1).toString(), query.value(2).toInt()});
    EXPECT_FALSE(query.value(4).isNull());
  }
  return rows;
}

// Also reads over the test's connection, in PK order. It expects an empty receipt time on each
// row, so it cannot be used once a receipt time has been stored.
std::vector<ControllerTest::TCardActionRow> ControllerTest::CardActions() {
  std::vector<TCardActionRow> rows;
  QSqlQuery query =
      ExecSQL(Db(), QStringLiteral("SELECT \"PK\", \"Type\", \"User\", \"Card\", \"CardStatus\", "
                                   "\"VorlandUnits\", \"DateStamp\", \"Receipt\" FROM "
                                   "\"CardActions\" ORDER BY \"PK\""));
  while (query.next()) {
    rows.push_back({query.value(0).toInt(), CardActionTypeFromCode(query.value(1).toInt()),
                    query.value(2).toInt(), query.value(3).toInt(),
                    CardActionStatusFromCode(query.value(4).toInt()), query.value(5).toDouble()});
    EXPECT_FALSE(query.value(6).isNull());
    EXPECT_TRUE(query.value(7).isNull()) << "no receipt time before the receipt is printed";
  }
  return rows;
}

int ControllerTest::Undecided() {
  return UndecidedCount(Db());
}

// Counts the rows that match card, type and status together; a COUNT query returns a row even
// without a match, so the result is then 0.
int ControllerTest::Actions(int row, TCardActionType type, TCardActionStatus status) {
  return Row(QStringLiteral("SELECT COUNT(*) FROM \"CardActions\" WHERE \"Card\" = ? AND \"Type\" = ? AND "
                            "\"CardStatus\" = ?"),
             {row, CardActionTypeCode(type), CardActionStatusCode(status)})
      .value(0)
      .toInt();
}

// Goes through UserActions, so its date stamp check applies here too.
int ControllerTest::CountUserActions(TUserActionType type) {
  int count = 0;
  for (const TUserActionRow &row : UserActions())
    count += row.Type == type ? 1 : 0;
  return count;
}

// Returns the stored copies of the value rather than a single amount, so a test can see whether
// they differ.
std::vector<Currency> ControllerTest::ValuesInReader(const TCardKind &kind) {
  std::unique_ptr<TCustomMemoryCard> card = CardInReader(kind);
  return ValueCardAccess(*card)->Value().Copies();
}

QStringList ControllerTest::Texts() const {
  QStringList texts;
  for (const TShownBox &box : dialogs->Boxes)
    texts << box.Text;
  return texts;
}

} // namespace qxtest
