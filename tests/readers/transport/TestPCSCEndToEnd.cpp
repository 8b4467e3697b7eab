// The connector on pcsc-lite, through the private pcscd that scripts/test
// starts: the virtual reader (vpcd) with our virtual card on the other end.
#include "readers/transport/PCSCConnector.h"
#include "tests/readers/transport/fake/ProcessEvents.h"
#include "tests/readers/transport/fake/VpcdTestEnvironment.h"
#include "tests/support/TestCommand.h"
#include "tools/virtualcard/VirtualMifareCard.h"
#include "tools/virtualcard/VirtualSle4442Card.h"

#include <gtest/gtest.h>

using namespace virtualcard;
using pcscfake::VpcdTestEnvironment;

namespace {

class PCSCConnectorEndToEnd : public ::testing::Test {
protected:
  void SetUp() override {
    QX_SKIP_OUTSIDE_TEST_COMMAND(VpcdTestEnvironment::Missing());
    const VpcdTestEnvironment vpcd = VpcdTestEnvironment::Get();
    m_Reader = vpcd.reader;
    m_Port = vpcd.port;
    m_Connector.SetOnCardInserted([this](TObject *) { m_Events.append("inserted"); });
    m_Connector.SetOnCardActive([this](TObject *) {
      m_Events.append("active");
      m_Atr = m_Connector.AttrCardATR();
      m_Protocol = m_Connector.AttrProtocol();
    });
    m_Connector.SetOnCardRemoved([this](TObject *) { m_Events.append("removed"); });
    m_Connector.SetOnReaderWaiting([this](TObject *) { m_Events.append("waiting"); });
    m_Connector.SetOnError([this](TObject *, TErrSource, uint32_t code) { m_Errors.append(code); });
    ASSERT_TRUE(m_Connector.UpdateReaderList());
    const int index = static_cast<int>(m_Connector.ReaderList().indexOf(vpcd.reader));
    ASSERT_GE(index, 0) << m_Connector.ReaderList().join(',').toStdString();
    m_Connector.SetUseReaderNum(index);
    ASSERT_TRUE(m_Connector.Open());
    // A card of an earlier test may not be seen as removed yet.
    ASSERT_TRUE(WaitFor("waiting"));
  }

  bool WaitFor(const QString &event) {
    return pcscfake::ProcessEventsUntil([&] { return m_Events.contains(event); });
  }

  TPCSCConnector m_Connector;
  QString m_Reader;
  uint16_t m_Port = 0;
  QStringList m_Events;
  QList<uint32_t> m_Errors;
  QByteArray m_Atr;
  int m_Protocol = 0;
};

TEST_F(PCSCConnectorEndToEnd, SeesCardsComeAndGo) {
  std::unique_ptr<VirtualCard> cards[] = {
      std::make_unique<VirtualSle4442Card>(QByteArray::fromHex("FFFFFF")),
      std::make_unique<VirtualMifareCard>(VirtualMifareCard::Model::Classic1K),
  };
  for (const auto &card : cards) {
    m_Events.clear();
    auto lent = std::make_unique<pcscfake::LentCard>(*card, m_Reader, m_Port);
    ASSERT_TRUE(WaitFor("active"));
    EXPECT_EQ(m_Events, (QStringList{"inserted", "active"}));
    EXPECT_TRUE(m_Connector.Connected());
    EXPECT_EQ(m_Atr, card->Atr());
    EXPECT_TRUE(m_Protocol == SCARD_PROTOCOL_T0 || m_Protocol == SCARD_PROTOCOL_T1) << m_Protocol;
    EXPECT_NE(m_Connector.OpenCardChannel(), nullptr);

    ASSERT_TRUE(lent->Close());
    ASSERT_TRUE(WaitFor("removed"));
    EXPECT_FALSE(m_Connector.Connected());
    EXPECT_TRUE(m_Connector.AttrCardATR().isEmpty());
  }
  EXPECT_TRUE(m_Errors.isEmpty());
  m_Connector.Close();
  EXPECT_FALSE(m_Connector.Opened());
}

// A card pulled and then reset (let go) before pcscd looked again shows as
// absent at once, though pcscd's watch has not seen it go: the next card must
// still arrive as a card of its own, not slip in unseen in its place.
TEST_F(PCSCConnectorEndToEnd, CardLentAfterOneResetWhilePulledArrives) {
  VirtualSle4442Card first(QByteArray::fromHex("FFFFFF"));
  VirtualMifareCard second(VirtualMifareCard::Model::Classic1K);
  auto lent = std::make_unique<pcscfake::LentCard>(first, m_Reader, m_Port);
  ASSERT_TRUE(WaitFor("active"));
  lent->PullAfter(1);
  QByteArray response;
  m_Connector.OpenCardChannel()->Transmit(QByteArray::fromHex("FFCA000000"), response);
  m_Connector.Disconnect();
  ASSERT_TRUE(lent->Close());

  m_Events.clear();
  lent = std::make_unique<pcscfake::LentCard>(second, m_Reader, m_Port);
  ASSERT_TRUE(WaitFor("active"));
  EXPECT_EQ(m_Atr, second.Atr());
  m_Events.clear();
  ASSERT_TRUE(lent->Close());
  ASSERT_TRUE(WaitFor("removed"));
}

} // namespace
