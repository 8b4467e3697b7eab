// The memory size of I2C cards: detected by writing at the last address of
// each type and looking for the mirror, or taken from I2CForce.
#include "OKReaderFixture.h"

#include "library/core/QXApplication.h"
#include "tools/virtualcard/VirtualI2CCard.h"

#include <QCoreApplication>

using namespace oktest;
using virtualcard::VirtualI2CCard;

namespace {

struct SizeCase {
  uint8_t cardCode;
  TSmartCardType expected;
};

class OKI2CSizeTest : public OKReaderTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(OKI2CSizeTest, DetectsTheSizeAndLeavesTheMemoryAsItWas) {
  ASSERT_NO_FATAL_FAILURE(Open());
  VirtualI2CCard card(GetParam().cardCode);
  QByteArray memory(card.Memory().size(), '\0');
  for (qsizetype i = 0; i < memory.size(); ++i)
    memory[i] = static_cast<char>(i * 13 + i / 256);
  card.SetMemory(0, memory);
  ASSERT_NO_FATAL_FAILURE(Insert(card));
  EXPECT_EQ(m_Reader->GetSmartCardType(), GetParam().expected);
  EXPECT_EQ(m_Reader->GetMemorySize(), static_cast<int>(memory.size()));
  EXPECT_EQ(card.Memory(), memory);

  const QByteArray written(70, '\x5A');
  const quint16 address = static_cast<quint16>(memory.size() - 80);
  ASSERT_EQ(m_Reader->WriteData(address, written), 0);
  QByteArray read;
  ASSERT_EQ(m_Reader->ReadData(address, 70, read), 0);
  EXPECT_EQ(read, written);
  EXPECT_EQ(card.Memory().mid(address, 70), written);
}

INSTANTIATE_TEST_SUITE_P(
    EveryI2CSize, OKI2CSizeTest,
    ::testing::Values(SizeCase{13, TSmartCardType::SCT_I2C_1K}, SizeCase{14, TSmartCardType::SCT_I2C_2K},
                      SizeCase{15, TSmartCardType::SCT_I2C_4K}, SizeCase{16, TSmartCardType::SCT_I2C_8K},
                      SizeCase{17, TSmartCardType::SCT_I2C_16K}, SizeCase{19, TSmartCardType::SCT_I2CX_32K},
                      SizeCase{20, TSmartCardType::SCT_I2CX_64K}, SizeCase{21, TSmartCardType::SCT_I2CX_128K},
                      SizeCase{22, TSmartCardType::SCT_I2CX_256K},
                      SizeCase{25, TSmartCardType::SCT_I2CX_512K},
                      SizeCase{26, TSmartCardType::SCT_I2CX_1024K}));

TEST_F(OKReaderTest, I2CForceTakesTheTypeWithoutTesting) {
  ASSERT_NO_FATAL_FAILURE(Open());
  m_Reader->SetI2CForce(TSmartCardType::SCT_I2C_16K);
  VirtualI2CCard card(14); // 256 bytes
  ASSERT_NO_FATAL_FAILURE(Insert(card));
  const QByteArray before = card.Memory();
  EXPECT_EQ(m_Reader->GetSmartCardType(), TSmartCardType::SCT_I2C_16K);
  EXPECT_EQ(m_Reader->GetMemorySize(), 2048);
  EXPECT_EQ(card.Memory(), before);
}

TEST_F(OKReaderTest, I2CCardIsReadAfterClosingAndOpeningTheReader) {
  ASSERT_NO_FATAL_FAILURE(Open());
  VirtualI2CCard card(19);
  ASSERT_NO_FATAL_FAILURE(Insert(card));
  ASSERT_EQ(m_Reader->GetSmartCardType(), TSmartCardType::SCT_I2CX_32K);
  ASSERT_EQ(m_Reader->Deactivate(), 0);
  ASSERT_EQ(m_Reader->Activate(), 0);
  ASSERT_TRUE(m_Reader->GetCardActive()); // a new connection
  QByteArray read;
  ASSERT_EQ(m_Reader->ReadData(4000, 16, read), 0);
  EXPECT_EQ(read, card.Memory().mid(4000, 16));
}

// An application object that pumps the event loop whenever the reader lets
// messages be processed, as the program's does.
class PumpingApplication : public TQXDummyApplication {
public:
  std::function<void()> OnPump;
  bool ProcessMessagesEvery(int, int) override {
    ProcessMessages();
    return true;
  }
  void ProcessMessages() override {
    if (OnPump)
      OnPump();
    QCoreApplication::processEvents();
  }
};

// Counts the APDUs it answers.
class CountingI2CCard : public VirtualI2CCard {
public:
  using VirtualI2CCard::VirtualI2CCard;
  int Commands = 0;

protected:
  virtualcard::ResponseApdu Process(const virtualcard::CommandApdu &apdu) override {
    ++Commands;
    return VirtualI2CCard::Process(apdu);
  }
};

TEST_F(OKReaderTest, CardPulledDuringTheSizeDetectionIsReportedAfterIt) {
  PumpingApplication application;
  RegisterApplication(&application);
  ASSERT_NO_FATAL_FAILURE(Open());
  CountingI2CCard card(14);
  ASSERT_NO_FATAL_FAILURE(Insert(card));
  bool pulled = false;
  application.OnPump = [&] {
    if (pulled || card.Commands < 5)
      return;
    pulled = true;
    m_Api->Remove(ContactlessReader);
    // The connector reports the removal while the detection still runs.
    pcscfake::ProcessEventsUntil(
        [&] { return !(m_Reader->PCSCReader().ReaderState() & SCARD_STATE_PRESENT); });
    EXPECT_EQ(m_Removed, 0);
  };
  EXPECT_EQ(m_Reader->GetSmartCardType(), TSmartCardType::SCT_UNKNOWN);
  EXPECT_TRUE(pulled);
  EXPECT_EQ(m_Removed, 1);
  EXPECT_FALSE(m_Reader->GetCardActive());
  application.OnPump = nullptr;
  UnregisterApplication(&application);
}

} // namespace
