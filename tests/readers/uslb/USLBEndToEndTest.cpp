// The card manager on the USLB reader over a real pseudo-terminal served by
// tools/uslbterminal: a blank SLE 4442 is formatted as a Schulthess value
// card, read, loaded, written and read back after it was pulled and put in
// again, with the terminal's card events; a terminal that stops answering
// in the middle of a transfer ends it with a time-out.
#include "USLBTestSupport.h"
#include "cards/families/SchulthessCards.h"
#include "cards/manager/CardManagerServices.h"
#include "cards/manager/QXCardManager.h"
#include "readers/facade/CardReader.h"
#include "readers/facade/CardReaderServices.h"
#include "readers/uslb/QXUSLB.h"
#include "tests/readers/transport/fake/FakeFtdiApi.h"
#include "tests/readers/transport/fake/ProcessEvents.h"
#include "tests/support/FakeDialogService.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

const TQXCardClass ValueCard = TQXCardClass::Of<TSchulthessValueCard>();
constexpr int TerminalPort = 3;
constexpr quint8 CodeSLE4442 = 42;

class USLBEndToEnd : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_Terminal.Start());
    m_Ports->Devices[TerminalPort] = m_Terminal.Device();
    m_Dialogs = qxtest::InstallFakeDialogService();
    m_Readers = std::make_unique<TCardReaderServices>();
    RegisterUSLB();
    // The facade takes this reader for its class instead of making one.
    m_Reader = QXCreate<TUSLB>(m_Ports, std::make_shared<ftdifake::FakeFtdiApi>());
    m_Reader->SetAcousticEvents(false);
    CardReader()->InstantiateReaders();

    m_Cards = std::make_unique<TCardManagerServices>(*m_Readers);
    m_Manager = CardManager();
    std::vector<TQXCardClass> schulthess;
    for (const TCardClassRegistration &registration : RegisterSchulthessCards())
      schulthess.push_back(TQXCardClass::FromRegistration(registration));
    m_Manager->RegisterKnownCards(QStringLiteral("Schulthess"), schulthess);
    m_Manager->Initialize(
        {}, false, 0, 0, {}, [this](TObject *) { ++m_Removed; }, {}, [this](TObject *) { ++m_Inserted; });
    TUSLBSettings settings;
    settings.Interface = TUSLBProtocol::InterfaceSerial;
    settings.Port = TerminalPort;
    settings.Baudrate = 19200;
    m_Manager->SelectReaderBySettings(&settings); // false when that terminal is the one selected already
    ASSERT_TRUE(m_Manager->ActivateReader());
    ASSERT_TRUE(m_Manager->ReaderActive());
    ASSERT_EQ(CardReader()->ActiveReader(), m_Reader.get());
  }

  void TearDown() override {
    m_Cards.reset();
    m_Reader.reset();
    m_Readers.reset();
  }

  // Sends a card command to the terminal and waits for the reader's event.
  void CardCommand(const QString &command, const int &counter) {
    const int before = counter;
    ASSERT_EQ(m_Terminal.Command(command), QStringLiteral("ok"));
    ASSERT_TRUE(pcscfake::ProcessEventsUntil([&] { return counter > before; })) << command.toStdString();
  }
  void Insert() { CardCommand(QStringLiteral("insert 42"), m_Inserted); }
  void Remove() { CardCommand(QStringLiteral("remove"), m_Removed); }
  void Reinsert() {
    ASSERT_NO_FATAL_FAILURE(Remove());
    EXPECT_EQ(m_Manager->Card(), nullptr) << "the card object leaves with the card";
    CardCommand(QStringLiteral("reinsert"), m_Inserted);
  }

  qxtest::TUSLBTerminalProcess m_Terminal;
  std::shared_ptr<qxtest::TFakePortList> m_Ports = std::make_shared<qxtest::TFakePortList>();
  std::shared_ptr<qxtest::TFakeDialogService> m_Dialogs;
  std::unique_ptr<TCardReaderServices> m_Readers;
  std::unique_ptr<TCardManagerServices> m_Cards;
  std::unique_ptr<TUSLB> m_Reader;
  TQXCardManager *m_Manager = nullptr;
  int m_Inserted = 0;
  int m_Removed = 0;
};

TEST_F(USLBEndToEnd, SchulthessValueCardOnSle4442) {
  ASSERT_NO_FATAL_FAILURE(Insert());
  ASSERT_TRUE(m_Manager->CardPresent());
  EXPECT_EQ(m_Manager->ChipType(), TSmartCardType::SCT_SLE_4442);
  EXPECT_EQ(m_Manager->ReaderName(), QStringLiteral("UniReader (COM3)"));
  ASSERT_NO_THROW(m_Manager->FormatCard(ValueCard));

  ASSERT_NO_FATAL_FAILURE(Reinsert());
  EXPECT_EQ(m_Manager->DetectCardClass(), ValueCard);
  ASSERT_TRUE(m_Manager->ReadCard());
  auto *card = dynamic_cast<TSchulthessValueCard *>(m_Manager->Card());
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->CardValue1Property()->GetValue(), Currency());
  card->CardValue1Property()->SetValue(Currency::FromCents(4250));
  card->LoadCountProperty()->SetValue(1);
  ASSERT_TRUE(m_Manager->WriteCard());

  ASSERT_NO_FATAL_FAILURE(Reinsert());
  ASSERT_TRUE(m_Manager->ReadCard());
  card = dynamic_cast<TSchulthessValueCard *>(m_Manager->Card());
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->CardValue1Property()->GetValue(), Currency::FromCents(4250));
  EXPECT_EQ(card->LoadCountProperty()->GetValue(), 1);
  ASSERT_NO_FATAL_FAILURE(Remove());
  EXPECT_FALSE(m_Manager->CardPresent());
  EXPECT_TRUE(m_Dialogs->Boxes.empty());
}

TEST_F(USLBEndToEnd, ATerminalThatStopsAnsweringEndsTheTransferWithATimeout) {
  ASSERT_NO_FATAL_FAILURE(Insert());
  m_Reader->OnProgress = [this](TObject *, int, int, bool &) {
    if (m_Terminal.Command(QStringLiteral("silent")) != QStringLiteral("ok"))
      ADD_FAILURE() << "the terminal did not take the command";
  };
  QByteArray data;
  QElapsedTimer timer;
  timer.start();
  EXPECT_EQ(m_Reader->ReadData(0, 256, data), 19);
  EXPECT_LT(timer.elapsed(), 5000) << "two read time-outs, no more";
  EXPECT_EQ(m_Reader->ResultCode(), USLB_TIMEOUT);
  EXPECT_TRUE(m_Reader->HasError());
  EXPECT_EQ(data.size(), 64);
}

// The terminal sends its removal frame while the read runs: the card manager hears of it.
TEST_F(USLBEndToEnd, ACardPulledDuringALongReadIsReportedRemoved) {
  ASSERT_NO_FATAL_FAILURE(Insert());
  int frames = 0;
  m_Reader->OnProgress = [&](TObject *, int, int, bool &) {
    if (++frames == 1 && m_Terminal.Command(QStringLiteral("remove")) != QStringLiteral("ok"))
      ADD_FAILURE() << "the terminal did not take the command";
  };
  const int removed = m_Removed;
  QByteArray data;
  EXPECT_EQ(m_Reader->ReadData(0, 256, data), 19) << "the card left after the first frame";
  EXPECT_TRUE(pcscfake::ProcessEventsUntil([&] { return m_Removed > removed; }));
  EXPECT_EQ(m_Removed, removed + 1);
  EXPECT_FALSE(m_Manager->CardPresent());
}

} // namespace
