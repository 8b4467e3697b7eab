// Through the private pcscd that scripts/test starts: the virtual reader
// (vpcd), our virtual card on the other end, pcsc-lite calls and the
// synchronous-card operations over SCardTransmit.
#include "platform/syncapi/PcscCardChannel.h"
#include "platform/syncapi/SyncCardApi.h"
#include "platform/syncapi/SyncStatus.h"
#include "tests/support/TestCommand.h"
#include "tools/virtualcard/VirtualI2CCard.h"
#include "tools/virtualcard/VirtualMifareCard.h"
#include "tools/virtualcard/VirtualSle4442Card.h"
#include "tools/virtualcard/VpcdConnection.h"

#include <QDeadlineTimer>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <winscard.h>

using namespace syncapi;
using namespace virtualcard;

namespace {

constexpr int WaitLimitMs = 20000; // a limit for a stuck daemon, not a measurement

// Holds one PC/SC session for each test. SetUp opens the context and waits for an empty reader,
// Insert() connects a virtual card and builds the API over it, and Remove() pulls the card again.
// A test calls Insert() before it uses m_api.
class PcscEndToEnd : public ::testing::Test {
protected:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("PCSCLITE_CSOCK_NAME") || qEnvironmentVariableIsEmpty("QX_VPCD_PORT") ||
        qEnvironmentVariableIsEmpty("QX_VPCD_READER"))
      QX_SKIP_OUTSIDE_TEST_COMMAND(QStringLiteral(
          "no private pcscd with the virtual reader: scripts/test starts one "
          "(scripts/pcscd-start) and sets PCSCLITE_CSOCK_NAME, QX_VPCD_PORT and QX_VPCD_READER"));
    m_port = static_cast<uint16_t>(qEnvironmentVariableIntValue("QX_VPCD_PORT"));
    // pcsc-lite adds a reader number and a slot number to the name. These are the first reader and
    // its first slot.
    m_reader = qEnvironmentVariable("QX_VPCD_READER").toUtf8() + " 00 00";
    ASSERT_EQ(SCardEstablishContext(SCARD_SCOPE_USER, nullptr, nullptr, &m_context), SCARD_S_SUCCESS);
    // A card of an earlier test may not be seen as removed yet.
    ASSERT_TRUE(WaitForCard(false));
  }

  void TearDown() override {
    // TearDown also runs after a skipped or failed SetUp, so each handle is released only if it
    // was obtained. The card handle goes first and the context it belongs to last.
    if (m_card)
      SCardDisconnect(m_card, SCARD_LEAVE_CARD);
    m_connection.reset();
    if (m_context)
      SCardReleaseContext(m_context);
  }

  // Waits for the status change that shows the card present or gone.
  bool WaitForCard(bool present) {
    SCARD_READERSTATE state{};
    state.szReader = m_reader.constData();
    // With UNAWARE the first call returns at once with the present state, so a card that is
    // already there or already gone is noticed without waiting.
    state.dwCurrentState = SCARD_STATE_UNAWARE;
    const QDeadlineTimer deadline(WaitLimitMs);
    while (!deadline.hasExpired()) {
      // Each call gets only the time that is left, so several state changes cannot stretch the
      // limit. A timeout comes back as an error code and ends the wait with false.
      const LONG result =
          SCardGetStatusChange(m_context, static_cast<DWORD>(deadline.remainingTime()), &state, 1);
      if (result != SCARD_S_SUCCESS)
        return false;
      if (((state.dwEventState & SCARD_STATE_PRESENT) != 0) == present)
        return true;
      // Passing back the state just seen makes the next call block until something differs from
      // it. Without this the loop would spin.
      state.dwCurrentState = state.dwEventState & ~SCARD_STATE_CHANGED;
    }
    return false;
  }

  // Puts the card into the reader and connects to it.
  void Insert(VirtualCard &card, DWORD protocols = SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1) {
    m_connection = std::make_unique<VpcdConnection>(card, m_port);
    // The daemon notices the card with a delay, and connecting before that would fail for want of
    // a card.
    ASSERT_TRUE(WaitForCard(true));
    ASSERT_EQ(
        SCardConnect(m_context, m_reader.constData(), SCARD_SHARE_EXCLUSIVE, protocols, &m_card, &m_protocol),
        SCARD_S_SUCCESS);
    // The channel needs the protocol that SCardConnect has just chosen, so it can only be built
    // now. The API refers to the channel and comes after it.
    m_channel = std::make_unique<PcscCardChannel>(m_card, m_protocol);
    m_api = std::make_unique<SyncCardApi>(*m_channel);

    char name[256];
    // The lengths go in as the sizes of the buffers and come back as the lengths used.
    DWORD nameLength = sizeof name, state = 0, protocol = 0;
    unsigned char atr[MAX_ATR_SIZE];
    DWORD atrLength = sizeof atr;
    ASSERT_EQ(SCardStatus(m_card, name, &nameLength, &state, &protocol, atr, &atrLength), SCARD_S_SUCCESS);
    // The ATR must arrive exactly as the virtual card gave it, after passing through the reader
    // and the daemon.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(atr), static_cast<qsizetype>(atrLength)), card.Atr());
    EXPECT_STREQ(name, m_reader.constData());
    EXPECT_EQ(protocol, m_protocol);
  }

  // Pulls the card: the reader sees it gone and the handle fails.
  void Remove() {
    m_connection->Close();
    ASSERT_TRUE(WaitForCard(false));
    QByteArray uid;
    // The error from PC/SC comes through the API unchanged as the status. Either code is accepted,
    // since both say that the card is gone.
    const uint32_t status = m_api->SCardCLGetUID(uid);
    EXPECT_TRUE(status == static_cast<uint32_t>(SCARD_W_REMOVED_CARD) ||
                status == static_cast<uint32_t>(SCARD_E_NO_SMARTCARD))
        << std::hex << status;
  }

  SCARDCONTEXT m_context = 0;
  QByteArray m_reader;
  uint16_t m_port = 0;
  std::unique_ptr<VpcdConnection> m_connection;
  // Zero means not connected, which TearDown checks.
  SCARDHANDLE m_card = 0;
  DWORD m_protocol = 0;
  // Declared before m_api, so it is destroyed after the API that uses it.
  std::unique_ptr<PcscCardChannel> m_channel;
  std::unique_ptr<SyncCardApi> m_api;
};

TEST_F(PcscEndToEnd, ListsBothVirtualReaders) {
  DWORD length = 0;
  // The first call has no buffer and only asks for the length, the second fetches the names.
  ASSERT_EQ(SCardListReaders(m_context, nullptr, nullptr, &length), SCARD_S_SUCCESS);
  QByteArray names(static_cast<qsizetype>(length), '\0');
  ASSERT_EQ(SCardListReaders(m_context, nullptr, names.data(), &length), SCARD_S_SUCCESS);
  // The names are separated by zero bytes and the list ends with an extra one. Skipping empty
  // parts removes what follows the last name.
  const QStringList readers = QString::fromUtf8(names).split(QChar(0), Qt::SkipEmptyParts);
  const QString prefix = qEnvironmentVariable("QX_VPCD_READER");
  EXPECT_TRUE(readers.contains(prefix + QStringLiteral(" 00 00"))) << readers.join(',').toStdString();
  EXPECT_TRUE(readers.contains(prefix + QStringLiteral(" 00 01"))) << readers.join(',').toStdString();
}

TEST_F(PcscEndToEnd, MifareClassic1K) {
  VirtualMifareCard card(VirtualMifareCard::Model::Classic1K, QByteArray::fromHex("04112233"));
  Insert(card, SCARD_PROTOCOL_T0); // the ATR offers T=1 as well
  QByteArray uid;
  ASSERT_EQ(m_api->SCardCLGetUID(uid), SyncStatus::Success);
  EXPECT_EQ(uid, QByteArray::fromHex("04112233"));

  const QByteArray key = QByteArray::fromHex("FFFFFFFFFFFF");
  // A wrong key first, to show that the failure reaches the caller and that the right key still
  // works afterwards.
  EXPECT_EQ(m_api->SCardCLMifareStdAuthent(8, 0x60, 0, 0, QByteArray::fromHex("A0A1A2A3A4A5")),
            SyncStatus::AuthenticationFailed);
  ASSERT_EQ(m_api->SCardCLMifareStdAuthent(8, 0x60, 0, 0, key), SyncStatus::Success);
  const QByteArray data = QByteArray::fromHex("0102030405060708090A0B0C0D0E0F10");
  // Block 9 is in the same sector as block 8, so the authentication above covers it.
  ASSERT_EQ(m_api->SCardCLMifareStdWrite(9, data), SyncStatus::Success);
  QByteArray read;
  ASSERT_EQ(m_api->SCardCLMifareStdRead(9, read), SyncStatus::Success);
  EXPECT_EQ(read, data);
  Remove();
  // Looks into the card object itself, which shows that the data reached the card and was not
  // merely read back along the same path.
  EXPECT_EQ(card.Block(9), data);
}

TEST_F(PcscEndToEnd, MifareClassic4K) {
  VirtualMifareCard card(VirtualMifareCard::Model::Classic4K);
  Insert(card);
  // Insert() allowed both protocols here, and T=1 was chosen.
  EXPECT_EQ(m_protocol, static_cast<DWORD>(SCARD_PROTOCOL_T1));
  ASSERT_EQ(m_api->SCardCLMifareStdAuthent(250, 0x60, 0, 0, QByteArray::fromHex("FFFFFFFFFFFF")),
            SyncStatus::Success);
  QByteArray read;
  // Block 255 is the trailer of the sector that block 250 belongs to.
  ASSERT_EQ(m_api->SCardCLMifareStdRead(255, read), SyncStatus::Success);
  EXPECT_EQ(read.mid(6, 4), QByteArray::fromHex("FF078069"));
  Remove();
}

TEST_F(PcscEndToEnd, Sle4442) {
  VirtualSle4442Card card(QByteArray::fromHex("A1B2C3"));
  Insert(card, SCARD_PROTOCOL_T0); // as the PC/SC connector asks
  uint8_t counter = 0;
  ASSERT_EQ(m_api->SCard2WBPReadErrorCounter(counter), SyncStatus::Success);
  // Each set bit is one attempt left: 07 means three, and the wrong PIN below takes it to 03.
  EXPECT_EQ(counter, 0x07);
  EXPECT_EQ(m_api->SCard2WBPPresentPIN(QByteArray::fromHex("000000")), SyncStatus::WrongPin);
  ASSERT_EQ(m_api->SCard2WBPReadErrorCounter(counter), SyncStatus::Success);
  EXPECT_EQ(counter, 0x03);
  // Writing needs the right PIN first.
  ASSERT_EQ(m_api->SCard2WBPPresentPIN(QByteArray::fromHex("A1B2C3")), SyncStatus::Success);

  const QByteArray data(100, '\x3C');
  // Starts at 32, past the first 32 bytes, which are the ones that the protection memory can lock.
  ASSERT_EQ(m_api->SCard2WBPWriteData(data, 32), SyncStatus::Success);
  QByteArray read;
  ASSERT_EQ(m_api->SCard2WBPReadData(256, read, 0), SyncStatus::Success);
  EXPECT_EQ(read.mid(32, 100), data);
  QByteArray flags;
  ASSERT_EQ(m_api->SCard2WBPReadProtectionMemory(flags), SyncStatus::Success);
  // Four bytes hold one protection bit for each of the first 32 bytes.
  EXPECT_EQ(flags, QByteArray::fromHex("0F000000"));
  Remove();
  EXPECT_EQ(card.Memory(), read);
}

TEST_F(PcscEndToEnd, I2CMemory) {
  VirtualI2CCard card(19); // 4096 bytes, 32-byte pages, two address bytes
  Insert(card);
  ASSERT_EQ(m_api->SCardI2CInit(19), SyncStatus::Success);
  // 1000 bytes from address 17 start in the middle of a 32-byte page, so the first piece is 15
  // bytes and many page boundaries follow.
  QByteArray data(1000, '\0');
  for (qsizetype i = 0; i < data.size(); ++i)
    data[i] = static_cast<char>(i % 253);
  ASSERT_EQ(m_api->SCardI2CWriteData(data, 17), SyncStatus::Success);
  QByteArray read;
  ASSERT_EQ(m_api->SCardI2CReadData(read, 17, 1000), SyncStatus::Success);
  EXPECT_EQ(read, data);
  // Type 17 uses one address byte, but this chip expects two and does not answer.
  ASSERT_EQ(m_api->SCardI2CInit(17), SyncStatus::Success);
  EXPECT_EQ(m_api->SCardI2CReadData(read, 0, 1), SyncStatus::NoAcknowledge);
  Remove();
  // The failed read under the wrong type must not have changed the memory.
  EXPECT_EQ(card.Memory().mid(17, 1000), data);
}

} // namespace
