// The controller's main road through the private pcscd that scripts/test
// starts, the Omnikey reader and our virtual cards: a value card is put in,
// read and shown, loaded with 20.00, recorded, its receipt printed (as PDF
// files), and read again with the new value.
#include "app/controller/DataModule.h"
#include "app/database/DataBaseRows.h"
#include "app/database/GlobalSettings.h"
#include "app/reports/DMReports.h"
#include "cards/families/SchulthessCards.h"
#include "cards/manager/QXCardManager.h"
#include "cards/model/MifareCard.h"
#include "cards/model/MifareKeys.h"
#include "library/core/QXService.h"
#include "tests/app/controller/ControllerDoubles.h"
#include "tests/readers/omnikey/OKCardManagerFixture.h"
#include "tests/support/PdfText.h"
#include "tests/support/TestDatabase.h"
#include "tools/virtualcard/VirtualSle4442Card.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using namespace virtualcard;

namespace {

// Takes value cards through the controller, TDM, while doubles replace the main window and the
// card administration. SetUp builds the database, the controller and the receipt module, and puts
// the controller behind the fixture's own card events. A card inserted then reaches the window's
// OnShowValueCard, which reads it into m_Shown, and the tests wait for m_Shown.Count to grow.
// LoadAndCheck needs a card that was just shown; it writes the load, compares dialogs, rows and
// PDF files, and has the card read again.
const Currency Amount = Currency::FromCents(2000);

// The Omnikey fixture's card manager with the controller on its events.
class ControllerEndToEnd : public oktest::OKCardManagerEndToEnd {
protected:
  void SetUp() override {
    OKCardManagerEndToEnd::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    // The default locale is process-wide, so TearDown has to put it back for the tests that
    // follow.
    m_SavedLocale = QLocale();
    QLocale::setDefault(QLocale(QStringLiteral("de_CH")));
    m_Db = std::make_unique<qxtest::TestDatabase>(qxtest::TestDriver::SQLite);
    ASSERT_TRUE(m_Db->Connection().isOpen());
    ReorganiseTables(m_Db->Connection(), QStringLiteral("3.0.0.0"));
    const QString connection = QStringLiteral("controller-") + QUuid::createUuid().toString(QUuid::Id128);
    // The controller gets its own connection, under a fresh name because Qt replaces a connection
    // added again under the same name. Row reads through the other one and so sees what really
    // reached the database.
    ASSERT_TRUE(QSqlDatabase::cloneDatabase(m_Db->Connection(), connection).open());
    m_Database = std::make_unique<TDMDB>(connection);
    m_DM = std::make_unique<TDM>(*m_Database);
    m_Administration = std::make_unique<qxtest::TFakeCardAdministration>(m_Database->Data());
    m_DM->SetMainWindow(&m_Window);
    m_DM->SetCardAdministration(m_Administration.get());
    // The report module prints the receipts into PDF files.
    TReportModuleLinks links;
    links.DataConnection = [this] { return m_Database->Data(); };
    links.ReportFolder = [this] { return m_Reports.path(); };
    links.PrintOutput = [] { return poPrinter; };
    m_Receipts = std::make_unique<TDMR>(links);
    // Writes files instead of printing. Each is numbered by how many there are already, so the
    // first is receipt-1.pdf and the copy receipt-2.pdf.
    m_Receipts->Output = [this](TReportEngine &report, TReportOutputKind kind) {
      EXPECT_EQ(kind, TReportOutputKind::Printer);
      m_ReceiptFiles << m_Reports.filePath(QStringLiteral("receipt-%1.pdf").arg(m_ReceiptFiles.size() + 1));
      report.ExportToPdf(m_ReceiptFiles.back());
      return true;
    };
    m_Receipts->LoadReports();
    m_DM->SetReceiptPrinter(m_Receipts.get());
    // Count goes up only after ReadValueCard has filled Value and Number, so a wait that sees it
    // grow finds the results of that read.
    m_Window.OnShowValueCard = [this] {
      bool inconsistent = false;
      m_Shown.Ok = m_DM->ReadValueCard(m_Shown.Value, m_Shown.Number, inconsistent);
      ++m_Shown.Count;
    };
    m_GlobalSettings.Install(QXCreate<TGlobalSettings>());
    GlobalSettings().SetCardUnit(QStringLiteral("CHF"));
    GlobalSettings().Operator().SetOperatorNo(1234);

    // The program block binds the controller's handlers to the card manager.
    TDM *dm = m_DM.get();
    // The old handler is copied into first before the event is reassigned, so the fixture's
    // handler still runs, ahead of the controller's. A plain assignment would cut the fixture off
    // from its events.
    const auto chain = [](TNotifyEvent first, std::function<void(TObject *)> then) {
      return [first, then](TObject *sender) {
        first(sender);
        then(sender);
      };
    };
    m_Manager->OnCardInserted =
        chain(m_Manager->OnCardInserted, [dm](TObject *sender) { dm->CardTerminal1CardInserted(sender); });
    m_Manager->OnCardRemoved =
        chain(m_Manager->OnCardRemoved, [dm](TObject *sender) { dm->CardTerminal1CardRemoved(sender); });
    m_Manager->OnProgress = [dm](TObject *sender, int total, int complete, bool &go) {
      dm->CardTerminal1Progress(sender, total, complete, go);
    };
  }

  // The controller was given the database, the receipt module and the administration by reference
  // or raw pointer, so it goes before them. Left to the destructor, m_Receipts and
  // m_Administration would die before m_DM, since members go in reverse order of declaration.
  void TearDown() override {
    OKCardManagerEndToEnd::TearDown();
    m_DM.reset();
    m_Receipts.reset();
    m_Administration.reset();
    m_Database.reset();
    m_Db.reset();
    QLocale::setDefault(m_SavedLocale);
  }

  // Puts the card in and waits until the controller showed it.
  void Show(virtualcard::VirtualCard &card) {
    // Taken before the insertion, since the card may be shown while Insert is still running; a
    // count read afterwards would then wait for a second showing.
    const int shown = m_Shown.Count;
    ASSERT_NO_FATAL_FAILURE(Insert(card));
    ASSERT_TRUE(pcscfake::ProcessEventsUntil([&] { return m_Shown.Count > shown; }));
  }

  // Reads the card again as the value frame does after a load.
  void ShowAgain() {
    const int shown = m_Shown.Count;
    m_DM->TCardEventPush().Start();
    ASSERT_TRUE(pcscfake::ProcessEventsUntil([&] { return m_Shown.Count > shown; }));
  }

  // Loads 20.00 on the card shown and checks what was recorded.
  void LoadAndCheck(int row, Currency before) {
    ASSERT_TRUE(m_Shown.Ok) << m_Dialogs->Boxes.size();
    EXPECT_EQ(m_Shown.Value, before);
    EXPECT_EQ(m_Administration->Selected, row);
    m_Dialogs->Boxes.clear();
    m_DM->WriteValueCard(false, Amount);
    ASSERT_EQ(m_Dialogs->Boxes.size(), 1u);
    EXPECT_EQ(m_Dialogs->Boxes[0].Text.toStdString(), "Karte wurde erstellt.");
    // Without a WHERE this relies on the load being the only card action in the database, so
    // LoadAndCheck fits once into a test. The PK in action[0] is the reference expected on the
    // receipt.
    const QVariantList action =
        Row("SELECT \"PK\", \"Type\", \"Card\", \"VorlandUnits\" FROM \"CardActions\"");
    ASSERT_EQ(action.size(), 4);
    EXPECT_EQ(action[1].toInt(), CardActionTypeCode(TCardActionType::catLoad));
    EXPECT_EQ(action[2].toInt(), row);
    EXPECT_EQ(action[3].toDouble(), 20.0);
    // The receipt, twice (ReceiptCount 2): the operator's company, the card, the amount; "Kopie" on the
    // second.
    ASSERT_EQ(m_ReceiptFiles.size(), 2);
    const QString cardNumber =
        Row("SELECT \"CardNumber\" FROM \"Cards\" WHERE \"PK\" = ?", {row}).value(0).toString();
    for (const QString &file : m_ReceiptFiles) {
      const QStringList lines = qxtest::PdfLines(file);
      EXPECT_TRUE(lines.contains(QStringLiteral("Muster AG"))) << lines.join(QLatin1Char('\n')).toStdString();
      EXPECT_TRUE(lines.contains(QStringLiteral("Betrag 20.00")));
      EXPECT_TRUE(lines.contains(QStringLiteral("Karte Nr. ") + cardNumber));
      EXPECT_TRUE(lines.contains(QStringLiteral("Referenz %1").arg(action[0].toInt())));
    }
    EXPECT_TRUE(qxtest::PdfLines(m_ReceiptFiles[0]).contains(QStringLiteral("Quittung")));
    EXPECT_TRUE(qxtest::PdfLines(m_ReceiptFiles[1]).contains(QStringLiteral("Quittung Kopie")));
    // Row gives an empty list when nothing is found, and value(0) of that is a null variant, so a
    // missing row fails here too.
    EXPECT_FALSE(Row("SELECT \"Receipt\" FROM \"CardActions\"").value(0).isNull());
    EXPECT_EQ(Row("SELECT \"Notes\" FROM \"UserActions\" WHERE \"Type\" = ?",
                  {UserActionTypeCode(TUserActionType::uatCardWritten)}),
              QVariantList{QStringLiteral("Wertkarte mit 20.00 CHF")});

    ASSERT_NO_FATAL_FAILURE(ShowAgain());
    EXPECT_EQ(m_Shown.Value, before + Amount);
  }

  QVariantList Row(const char *sql, const QVariantList &values = {}) {
    QSqlQuery query = ExecSQL(m_Db->Connection(), QString::fromLatin1(sql), values);
    QVariantList row;
    if (query.next())
      for (int i = 0; i < query.record().count(); ++i)
        row << query.value(i);
    return row;
  }

  int AddRow(int cardNumber) {
    const int root =
        Row("SELECT \"PK\" FROM \"Cards\" WHERE \"Type\" = 2 AND \"Series\" = 1").value(0).toInt();
    return int(m_Administration->AddRow(cardNumber, root));
  }

  QLocale m_SavedLocale;
  std::unique_ptr<qxtest::TestDatabase> m_Db;
  TQXOwnedService<TGlobalSettings> m_GlobalSettings;
  std::unique_ptr<TDMDB> m_Database;
  std::unique_ptr<TDM> m_DM;
  std::unique_ptr<qxtest::TFakeCardAdministration> m_Administration;
  qxtest::TFakeMainWindow m_Window;
  QTemporaryDir m_Reports;
  std::unique_ptr<TDMR> m_Receipts;
  QStringList m_ReceiptFiles;
  struct {
    int Count = 0;
    bool Ok = false;
    Currency Value;
    int Number = 0;
  } m_Shown;
};

TEST_F(ControllerEndToEnd, SchulthessValueCardOnSle4442) {
  VirtualSle4442Card chip;
  chip.SetProtectionBits(QByteArray::fromHex("30FF1FF8")); // as the chips leave their maker
  // Formatted as a Schulthess value card by the card manager, then put in again.
  m_Window.Visible = false;
  // While the window is hidden the controller does not read the card, so this insertion is not a
  // showing.
  ASSERT_NO_FATAL_FAILURE(Insert(chip));
  ASSERT_NO_THROW(m_Manager->FormatCard(oktest::ValueCard));
  ASSERT_NO_FATAL_FAILURE(Remove());
  m_Window.Visible = true;

  // The formatting decided the card number, so it is decoded from the chip's memory; the row must
  // carry the same one for the controller to select it.
  auto formatted = QXCreate<TSchulthessValueCard>(TSmartCardType::SCT_SLE_4442);
  formatted->SetImage(chip.Memory());
  const int number = int(formatted->CardNumberProperty()->GetValue());
  const int row = AddRow(number);

  ASSERT_NO_FATAL_FAILURE(Show(chip));
  EXPECT_EQ(m_Shown.Number, number);
  ASSERT_NO_FATAL_FAILURE(LoadAndCheck(row, Currency()));

  ASSERT_NO_FATAL_FAILURE(Remove());
  ASSERT_NO_FATAL_FAILURE(Show(chip));
  EXPECT_EQ(m_Shown.Value, Amount) << "read from the card put in again";
  // The counter has one bit for each PSC attempt left, so 0x07 means all three.
  EXPECT_EQ(chip.ErrorCounter(), 0x07) << "no PSC attempt was lost";
}

TEST_F(ControllerEndToEnd, SchulthessMifareValueCard) {
  const QByteArray uid = QByteArray::fromHex("04C0FFEE");
  VirtualMifareCard chip(VirtualMifareCard::Model::Classic1K, uid);
  // A value card of 10.00 with the keys of its class in every sector; data
  // blocks are read with key A or B and written with key B.
  auto card = QXCreate<TSchulthessMFValueCard>(TSmartCardType::SCT_CL_MIFARE_1K);
  card->SetChipID(QString::fromLatin1(uid));
  {
    TCardUpdateMode update(*card);
    card->SetDefaults();
    card->CardTypeProperty()->SetDefault();
    card->CardUserProperty()->SetDefault();
    card->CardValueProperty()->SetValue(Currency::FromCents(1000));
  }
  const auto bytes = [](const TMifareKey &key) {
    return QByteArray(reinterpret_cast<const char *>(key.data()), qsizetype(key.size()));
  };
  // Block 0 is left out because it holds the maker's data with the UID the chip was built with.
  for (int block = 1; block < chip.BlockCount(); ++block) {
    const int sector = VirtualMifareCard::SectorOfBlock(block);
    if (block != VirtualMifareCard::TrailerOfSector(sector)) {
      // A block's data lie at block * 16 in the card image: block 6 is bytes 96 to 111.
      chip.SetBlock(block,
                    card->ImageCopy(block * VirtualMifareCard::BlockSize, VirtualMifareCard::BlockSize));
      continue;
    }
    const auto *area = dynamic_cast<TMifareWorkSpace *>(card->GetWorkSpace(block));
    ASSERT_NE(area, nullptr);
    // A sector trailer is 16 bytes: six of key A, four of access conditions, six of key B.
    chip.SetBlock(block, bytes(area->GetKeyA(0)) + QByteArray::fromHex("78778869") + bytes(area->GetKeyB(0)));
  }
  // 0xEEFFC004 is 4009738244, too large for an int, and becomes -285229052; the row and the number
  // shown carry this negative value.
  const int number = int(uint32_t(0xEEFFC004)); // the serial number, low byte first
  const int row = AddRow(number);

  ASSERT_NO_FATAL_FAILURE(Show(chip));
  EXPECT_EQ(m_Shown.Number, number);
  ASSERT_NO_FATAL_FAILURE(LoadAndCheck(row, Currency::FromCents(1000)));
  // Block 6 lies in sector 1 and block 8 in sector 2; the last four bytes of each are not
  // compared.
  EXPECT_EQ(chip.Block(6).left(12), chip.Block(8).left(12)) << "the balance and its backup block agree";

  ASSERT_NO_FATAL_FAILURE(Remove());
  ASSERT_NO_FATAL_FAILURE(Show(chip));
  EXPECT_EQ(m_Shown.Value, Currency::FromCents(3000)) << "read from the card put in again";
}

} // namespace
