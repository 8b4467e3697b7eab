// The memory size of I2C cards: detected from the content where it tells
// (the start of the memory shows again where a smaller chip ends), by a byte
// written for a moment on a blank card, or taken from I2CForce.
#include "OKReaderFixture.h"

#include "library/core/QXApplication.h"
#include "tools/virtualcard/VirtualI2CCard.h"

#include <QCoreApplication>
#include <QScopeGuard>

using namespace oktest;
using virtualcard::VirtualI2CCard;

namespace {

struct SizeCase {
  uint8_t cardCode;
  TSmartCardType expected;
};

class OKI2CSizeTest : public OKReaderTest, public ::testing::WithParamInterface<SizeCase> {};

// Bytes without a period a size detection could take for a mirror.
QByteArray Noise(qsizetype size) {
  QByteArray bytes(size, '\0');
  quint32 state = 0x2545F491;
  for (char &byte : bytes) {
    state = state * 1664525 + 1013904223;
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

TEST_P(OKI2CSizeTest, DetectsTheSizeAndLeavesTheMemoryAsItWas) {
  ASSERT_NO_FATAL_FAILURE(Open());
  VirtualI2CCard card(GetParam().cardCode);
  // A blank (erased) card first, where only a write can tell, then one with data.
  for (const QByteArray &memory : {card.Memory(), Noise(card.Memory().size())}) {
    SCOPED_TRACE(memory == card.Memory() ? "blank" : "data");
    card.SetMemory(0, memory);
    ASSERT_NO_FATAL_FAILURE(Insert(card));
    EXPECT_EQ(m_Reader->GetSmartCardType(), GetParam().expected);
    EXPECT_EQ(m_Reader->GetMemorySize(), static_cast<int>(memory.size()));
    EXPECT_EQ(card.Memory(), memory);
    ASSERT_NO_FATAL_FAILURE(Remove());
  }
  ASSERT_NO_FATAL_FAILURE(Insert(card));
  const QByteArray memory = card.Memory();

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

// Counts the APDUs it answers, and the writes among them.
class CountingI2CCard : public VirtualI2CCard {
public:
  using VirtualI2CCard::VirtualI2CCard;
  int Answered = 0;
  int Writes = 0;

protected:
  virtualcard::ResponseApdu Process(const virtualcard::CommandApdu &apdu) override {
    ++Answered;
    if (syncapi::IsCommand(Commands().I2CWrite, apdu))
      ++Writes;
    return VirtualI2CCard::Process(apdu);
  }
};

TEST_F(OKReaderTest, CardPulledDuringTheSizeDetectionIsReportedAfterIt) {
  PumpingApplication application;
  RegisterApplication(&application);
  const auto registered = qScopeGuard([&] { UnregisterApplication(&application); });
  ASSERT_NO_FATAL_FAILURE(Open());
  CountingI2CCard card(14);
  ASSERT_NO_FATAL_FAILURE(Insert(card));
  bool pulled = false;
  application.OnPump = [&] {
    if (pulled || card.Answered < 5)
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
}

// Where two memories differ, for a short failure message.
std::string Differences(const QByteArray &before, const QByteArray &after) {
  std::string text;
  for (qsizetype i = 0; i < std::min(before.size(), after.size()); ++i)
    if (before[i] != after[i])
      text += QStringLiteral("[%1] %2->%3 ")
                  .arg(i)
                  .arg(quint8(before[i]), 2, 16, QLatin1Char('0'))
                  .arg(quint8(after[i]), 2, 16, QLatin1Char('0'))
                  .toStdString();
  return text;
}

struct TPullCase {
  const char *Name;
  uint8_t CardCode;
  QByteArray Memory;
  bool Blank; // only a write can tell its size
};

// A card may leave the reader at any command of the size detection: a card
// with data is never written to, a blank one loses at most the byte it was
// being probed at, and never a byte of its header.
TEST_F(OKReaderTest, ACardPulledAtAnyCommandOfTheSizeDetectionKeepsItsContent) {
  ASSERT_NO_FATAL_FAILURE(Open());
  constexpr int BlankHeader = 62; // what formatting requires blank
  const TPullCase cases[] = {
      {"256 bytes of data", 14, Noise(256), false},
      {"4096 bytes of data", 19, Noise(4096), false},
      {"a blank card of 256 bytes", 14, QByteArray(256, '\0'), true},
      {"an erased card of 128 bytes", 13, QByteArray(128, '\xFF'), true},
  };
  for (const TPullCase &c : cases) {
    SCOPED_TRACE(c.Name);
    CountingI2CCard card(c.CardCode);
    card.SetMemory(0, c.Memory);
    ASSERT_NO_FATAL_FAILURE(Insert(card));
    card.Answered = 0;
    const TSmartCardType detected = m_Reader->GetSmartCardType();
    ASSERT_NE(detected, TSmartCardType::SCT_UNKNOWN);
    const int commands = card.Answered;
    EXPECT_EQ(card.Writes > 0, c.Blank) << card.Writes << " writes";
    ASSERT_NO_FATAL_FAILURE(Remove());

    for (int pull = 1; pull <= commands; ++pull) {
      SCOPED_TRACE(pull);
      card.SetMemory(0, c.Memory);
      ASSERT_NO_FATAL_FAILURE(Insert(card));
      m_Api->PullAfter(ContactlessReader, pull);
      const int removed = m_Removed;
      m_Reader->GetSmartCardType();
      ASSERT_TRUE(pcscfake::ProcessEventsUntil([&] { return m_Removed > removed; }));
      const QByteArray after = card.Memory();
      if (!c.Blank) {
        EXPECT_EQ(Differences(c.Memory, after), "");
        continue;
      }
      EXPECT_EQ(Differences(c.Memory.left(BlankHeader), after.left(BlankHeader)), "");
      int changed = 0;
      for (qsizetype i = 0; i < after.size(); ++i)
        changed += after[i] != c.Memory[i];
      EXPECT_LE(changed, 1) << Differences(c.Memory, after);
    }
    card.SetMemory(0, c.Memory);
    ASSERT_NO_FATAL_FAILURE(Insert(card));
    EXPECT_EQ(m_Reader->GetSmartCardType(), detected);
    ASSERT_NO_FATAL_FAILURE(Remove());
  }
}

} // namespace
