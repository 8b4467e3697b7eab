// The Omnikey reader on pcsc-lite, through the private pcscd that scripts/test
// starts: the virtual reader (vpcd) with our virtual cards on the other end.
#include "readers/omnikey/OKReaders.h"
#include "tests/readers/transport/fake/ProcessEvents.h"
#include "tests/readers/transport/fake/VpcdTestEnvironment.h"
#include "tests/support/TestCommand.h"
#include "tools/virtualcard/VirtualI2CCard.h"
#include "tools/virtualcard/VirtualMifareCard.h"
#include "tools/virtualcard/VirtualSle4442Card.h"

#include <gtest/gtest.h>

using namespace virtualcard;
using pcscfake::VpcdTestEnvironment;

namespace {

// Each test gets its own reader object and counts its insert and remove events. Insert and Remove
// use fatal assertions, which leave only the helper itself, so tests wrap the calls in
// ASSERT_NO_FATAL_FAILURE to stop as well.
class OKReaderEndToEnd : public ::testing::Test {
protected:
  void SetUp() override {
    QX_SKIP_OUTSIDE_TEST_COMMAND(VpcdTestEnvironment::Missing());
    m_Vpcd = VpcdTestEnvironment::Get();
    m_Reader = QXCreate<TOKCardReader>();
    m_Reader->SetAcousticEvents(false);
    m_Reader->OnCardInserted = [this](TObject *) { ++m_Inserted; };
    m_Reader->OnCardRemoved = [this](TObject *) { ++m_Removed; };
    ASSERT_TRUE(m_Reader->AutoSearch());
    TPCSCConnector &connector = m_Reader->PCSCReader();
    // The index is looked up by name in the list that is there after AutoSearch; indexOf gives -1
    // for a name not in it, and the failure then prints the names found.
    const int number = static_cast<int>(connector.ReaderList().indexOf(m_Vpcd.reader));
    ASSERT_GE(number, 0) << connector.ReaderList().join(',').toStdString();
    connector.SetUseReaderNum(number);
    ASSERT_EQ(m_Reader->Activate(), 0);
    EXPECT_EQ(m_Reader->GetCapabilities(), 48);
    EXPECT_TRUE(m_Reader->GetName().contains("-RFID"));
    // A card of an earlier test or process may not be seen as removed yet.
    ASSERT_TRUE(pcscfake::ProcessEventsUntil(
        [&] { return (m_Reader->PCSCReader().ReaderState() & SCARD_STATE_EMPTY) != 0; }));
  }

  void Insert(VirtualCard &card) {
    // Taken before the card is lent, so that only an event that comes after this point ends the
    // wait, also on a second insertion.
    const int inserted = m_Inserted;
    m_Connection = std::make_unique<pcscfake::LentCard>(card, m_Vpcd.reader, m_Vpcd.port);
    ASSERT_TRUE(pcscfake::ProcessEventsUntil([&] { return m_Inserted > inserted; }));
    ASSERT_TRUE(m_Reader->GetCardActive());
  }

  // Needs an earlier Insert, since m_Connection is dereferenced unchecked.
  void Remove() {
    const int removed = m_Removed;
    ASSERT_TRUE(m_Connection->Close());
    ASSERT_TRUE(pcscfake::ProcessEventsUntil([&] { return m_Removed > removed; }));
    EXPECT_FALSE(m_Reader->GetCardActive());
  }

  VpcdTestEnvironment m_Vpcd;
  std::unique_ptr<TOKCardReader> m_Reader;
  // Declared after m_Reader and so destroyed before it, also when a test stops halfway with a card
  // still lent.
  std::unique_ptr<pcscfake::LentCard> m_Connection;
  int m_Inserted = 0;
  int m_Removed = 0;
};

TEST_F(OKReaderEndToEnd, Sle4442) {
  const QByteArray psc = QByteArray::fromHex("2468AC");
  VirtualSle4442Card card(psc);
  ASSERT_NO_FATAL_FAILURE(Insert(card));
  EXPECT_EQ(m_Reader->GetSmartCardType(), TSmartCardType::SCT_SLE_4442);
  ASSERT_EQ(m_Reader->PresentPIN(3, psc), 0);
  // Written at 60, the data covers bytes 60 to 209, clear of the first 32 bytes, which an SLE 4442
  // can write-protect.
  const QByteArray data(150, '\x42');
  ASSERT_EQ(m_Reader->WriteData(60, data), 0);
  QByteArray read;
  ASSERT_EQ(m_Reader->ReadData(0, 256, read), 0);
  EXPECT_EQ(read.mid(60, 150), data);
  ASSERT_NO_FATAL_FAILURE(Remove());
  // Compares all 256 bytes, so a stray write outside the 150 bytes would show too unless the read
  // returned it as well.
  EXPECT_EQ(card.Memory(), read);
}

TEST_F(OKReaderEndToEnd, I2CMemory) {
  VirtualI2CCard card(19);
  ASSERT_NO_FATAL_FAILURE(Insert(card));
  EXPECT_EQ(m_Reader->GetSmartCardType(), TSmartCardType::SCT_I2CX_32K);
  QByteArray data(500, '\0');
  // The pattern repeats every 251 bytes, out of step with 256: offset 0 holds 0 and offset 256
  // holds 5, so a chunk misplaced by 256 bytes is noticed.
  for (qsizetype i = 0; i < data.size(); ++i)
    data[i] = static_cast<char>(i % 251);
  ASSERT_EQ(m_Reader->WriteData(1000, data), 0);
  QByteArray read;
  ASSERT_EQ(m_Reader->ReadData(1000, 500, read), 0);
  EXPECT_EQ(read, data);
  ASSERT_NO_FATAL_FAILURE(Remove());
  EXPECT_EQ(card.Memory().mid(1000, 500), data);
}

TEST_F(OKReaderEndToEnd, MifareClassic) {
  VirtualMifareCard card(VirtualMifareCard::Model::Classic1K, QByteArray::fromHex("04C0FFEE"));
  ASSERT_NO_FATAL_FAILURE(Insert(card));
  EXPECT_EQ(m_Reader->GetSmartCardType(), TSmartCardType::SCT_CL_MIFARE_1K);
  QByteArray uid;
  ASSERT_EQ(m_Reader->GetUID(uid), 0);
  EXPECT_EQ(uid, QByteArray::fromHex("04C0FFEE"));
  // Block 12 is the first of sector 3 (blocks 12 to 15), so this authentication also covers block
  // 13, used below.
  ASSERT_EQ(m_Reader->VerifyKey(TMifareKeyKind::KeyA, 12, QByteArray::fromHex("FFFFFFFFFFFF")), 0);
  const QByteArray block = QByteArray::fromHex("00112233445566778899AABBCCDDEEFF");
  ASSERT_EQ(m_Reader->WriteData(13, block), 0);
  QByteArray read;
  // For Mifare the address and length count blocks, not bytes: a length of 1 returns 16 bytes.
  ASSERT_EQ(m_Reader->ReadData(13, 1, read), 0);
  EXPECT_EQ(read, block);
  ASSERT_NO_FATAL_FAILURE(Remove());
  EXPECT_EQ(card.Block(13), block);
}

} // namespace
