// An operator's cards are safe through the card manager, the Omnikey reader,
// the private pcscd and our virtual cards: the next card never gets the
// previous card's data, whichever way the reader came to another card, and a
// card with a used PSC attempt is left alone with a clear message.
#include "OKCardManagerFixture.h"

#include "cards/model/CommonCards.h"
#include "cards/model/MifareCard.h"
#include "tools/virtualcard/VirtualI2CCard.h"
#include "tools/virtualcard/VirtualMifareCard.h"
#include "tools/virtualcard/VirtualSle4442Card.h"

#include <functional>

using namespace virtualcard;
using namespace oktest;

namespace {

// A Schulthess value card on a 256-byte I2C chip, as formatting leaves it, with a balance.
std::unique_ptr<VirtualI2CCard> ValueCardChip(qint64 Number, Currency Balance) {
  auto card = QXCreate<TSchulthessValueCard>(TSmartCardType::SCT_I2C_2K);
  {
    TCardUpdateMode update(*card);
    card->PrepareFormat();
    card->SetDefaults();
    card->CardNumberProperty()->SetValue(Number);
  }
  card->CardValue1Property()->SetValue(Balance);
  auto chip = std::make_unique<VirtualI2CCard>(14);
  chip->SetMemory(0, card->Image());
  return chip;
}

Currency BalanceOf(const VirtualI2CCard &Chip) {
  auto card = QXCreate<TSchulthessValueCard>(TSmartCardType::SCT_I2C_2K);
  card->SetImage(Chip.Memory());
  return card->CardValue1Property()->GetValue();
}

TSchulthessValueCard *ValueCardOf(TQXCardManager &Manager) {
  return dynamic_cast<TSchulthessValueCard *>(Manager.Card());
}

class OKCardSafety : public OKCardManagerEndToEnd {
protected:
  std::unique_ptr<pcscfake::LentCard> Lend(VirtualCard &Card, const QString &Reader, uint16_t Port) {
    return std::make_unique<pcscfake::LentCard>(Card, Reader, Port);
  }

  // Pulls a card from a reader that our reader does not watch.
  void PullUnwatched(std::unique_ptr<pcscfake::LentCard> &Connection) {
    ASSERT_TRUE(Connection->Close());
    Connection.reset();
  }
};

struct TSwitchCase {
  const char *Name;
  bool ChangeOfReader; // else the reader is switched off and on
  std::function<void()> SwitchOff, SwitchOn;
};

TEST_F(OKCardSafety, TheNextCardNeverGetsThePreviousCardsData) {
  const TSwitchCase cases[] = {
      {"reader off and on through the card manager", false,
       [this] { ASSERT_TRUE(m_Manager->DeactivateReader()); },
       [this] { ASSERT_TRUE(m_Manager->ActivateReader()); }},
      {"reader off and on at the reader facade", false, [] { ASSERT_EQ(CardReader()->Deactivate(), 0); },
       [] { ASSERT_EQ(CardReader()->Activate(), 0); }},
      {"change of reader", true, [] {},
       [this] { ASSERT_NO_FATAL_FAILURE(SelectReader(m_Vpcd.secondReader)); }},
  };
  for (const TSwitchCase &c : cases) {
    SCOPED_TRACE(c.Name);
    const auto first = ValueCardChip(101, Currency::FromCents(1000));
    const auto second = ValueCardChip(102, Currency::FromCents(2000));
    const QByteArray firstMemory = first->Memory();
    ASSERT_NO_FATAL_FAILURE(Insert(*first));
    ASSERT_TRUE(m_Manager->ReadCard());
    ASSERT_NE(ValueCardOf(*m_Manager), nullptr);
    EXPECT_EQ(ValueCardOf(*m_Manager)->CardValue1Property()->GetValue(), Currency::FromCents(1000));

    // The reader comes to the second card without seeing the first leave.
    const QString secondReader = c.ChangeOfReader ? m_Vpcd.secondReader : m_Vpcd.reader;
    ASSERT_NO_FATAL_FAILURE(c.SwitchOff());
    std::unique_ptr<pcscfake::LentCard> firstLent = std::move(m_Connection);
    if (!c.ChangeOfReader) {
      ASSERT_NO_FATAL_FAILURE(PullUnwatched(firstLent));
    }
    m_Connection = Lend(*second, secondReader, c.ChangeOfReader ? m_Vpcd.secondPort : m_Vpcd.port);
    ASSERT_NO_FATAL_FAILURE(c.SwitchOn());
    ASSERT_TRUE(pcscfake::ProcessEventsUntil(
        [&] { return (m_Reader->PCSCReader().ReaderState() & SCARD_STATE_PRESENT) != 0; }));

    // Loading 5.00 reads the second card and writes its own balance plus 5.00.
    ASSERT_TRUE(m_Manager->ReadCard());
    TSchulthessValueCard *card = ValueCardOf(*m_Manager);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->CardValue1Property()->GetValue(), Currency::FromCents(2000));
    card->CardValue1Property()->SetValue(card->CardValue1Property()->GetValue() + Currency::FromCents(500));
    EXPECT_TRUE(m_Manager->WriteCard()) << m_Manager->ResultText().toStdString();
    ASSERT_NO_FATAL_FAILURE(Remove());
    EXPECT_EQ(BalanceOf(*second), Currency::FromCents(2500));
    EXPECT_EQ(first->Memory(), firstMemory);

    if (firstLent) {
      ASSERT_NO_FATAL_FAILURE(PullUnwatched(firstLent));
    }
    ASSERT_NO_FATAL_FAILURE(SelectReader(m_Vpcd.reader));
  }
  EXPECT_TRUE(m_Dialogs->Boxes.empty());
}

// Recognising an I2C card never costs it its card type: pulled at any command
// of the size detection, the card keeps every byte and is recognised afterwards.
TEST_F(OKCardSafety, AnI2CCardPulledDuringItsSizeDetectionKeepsItsType) {
  const auto chip = ValueCardChip(101, Currency::FromCents(4250));
  const QByteArray memory = chip->Memory();
  ASSERT_NO_FATAL_FAILURE(Insert(*chip));
  const int before = m_Connection->Commands();
  EXPECT_EQ(m_Manager->ChipType(), TSmartCardType::SCT_I2C_2K);
  const int commands = m_Connection->Commands() - before;
  ASSERT_GT(commands, 0);
  ASSERT_NO_FATAL_FAILURE(Remove());

  for (int pull = 1; pull <= commands; ++pull) {
    SCOPED_TRACE(pull);
    ASSERT_NO_FATAL_FAILURE(Insert(*chip));
    m_Connection->PullAfter(pull);
    const int removed = m_Removed;
    m_Manager->ChipType();
    ASSERT_TRUE(pcscfake::ProcessEventsUntil([&] { return m_Removed > removed; }));
    m_Connection.reset();
    ASSERT_EQ(chip->Memory().toHex().toStdString(), memory.toHex().toStdString());
  }
  ASSERT_NO_FATAL_FAILURE(Insert(*chip));
  EXPECT_EQ(m_Manager->DetectCardClass(), ValueCard);
  ASSERT_TRUE(m_Manager->ReadCard());
  ASSERT_NE(ValueCardOf(*m_Manager), nullptr);
  EXPECT_EQ(ValueCardOf(*m_Manager)->CardValue1Property()->GetValue(), Currency::FromCents(4250));
}

std::unique_ptr<VirtualMifareCard> MifareChip(const QByteArray &UID) {
  auto chip = std::make_unique<VirtualMifareCard>(VirtualMifareCard::Model::Classic1K, UID);
  SetClassKeys(*chip, UID);
  return chip;
}

struct TUnseenSwapCase {
  const char *Name;
  std::function<std::unique_ptr<VirtualCard>()> First, Second;
  int Address; // of a byte of the image that the test changes
};

// The program may write before the reader's event of the new card is
// handled: the card in the reader is checked before anything is written.
TEST_F(OKCardSafety, AWriteBeforeTheReaderReportsAnotherCardIsRefused) {
  const TUnseenSwapCase cases[] = {
      {"memory cards with other card numbers", [] { return ValueCardChip(101, Currency::FromCents(1000)); },
       [] { return ValueCardChip(102, Currency::FromCents(2000)); }, 100},
      {"Mifare cards with other UIDs", [] { return MifareChip(QByteArray::fromHex("04C0FFEE")); },
       [] { return MifareChip(QByteArray::fromHex("04C0FFEF")); }, 16 * 5 + 2},
  };
  for (const TUnseenSwapCase &c : cases) {
    SCOPED_TRACE(c.Name);
    const std::unique_ptr<VirtualCard> first = c.First();
    const std::unique_ptr<VirtualCard> second = c.Second();
    ASSERT_NO_FATAL_FAILURE(Insert(*first));
    ASSERT_TRUE(m_Manager->ReadCard());
    TCustomMemoryCard *card = m_Manager->Card();
    ASSERT_NE(card, nullptr);
    card->WriteByte(c.Address, 0x42);
    card->MemoryWorkSpace(card->WorkSpaceOfAddress(c.Address))->SetModified(true);

    // Off and on at the reader itself: neither the facade nor the manager sees it.
    ASSERT_EQ(m_Reader->Deactivate(), 0);
    ASSERT_NO_FATAL_FAILURE(PullUnwatched(m_Connection));
    m_Connection = Lend(*second, m_Vpcd.reader, m_Vpcd.port);
    const int inserted = m_Inserted;
    ASSERT_EQ(m_Reader->Activate(), 0);
    ASSERT_TRUE(m_Manager->CardPresent());
    const auto memory = [](VirtualCard &chip) {
      if (auto *i2c = dynamic_cast<VirtualI2CCard *>(&chip))
        return i2c->Memory();
      auto &mifare = dynamic_cast<VirtualMifareCard &>(chip);
      QByteArray blocks;
      for (int block = 0; block < mifare.BlockCount(); ++block)
        blocks += mifare.Block(block);
      return blocks;
    };
    const QByteArray secondMemory = memory(*second);
    bool written = true;
    EXPECT_NO_THROW(written = m_Manager->WriteCard());
    EXPECT_FALSE(written);
    EXPECT_EQ(m_Manager->LastResult(), CardManagerWrongCard);
    EXPECT_EQ(m_Manager->ResultText(), "Im Kartenleser steckt nicht die Karte, die gelesen wurde. Die Karte "
                                       "wurde nicht beschrieben; bitte die Karte neu lesen.");

    // The reader's event of the card follows; then the card is read afresh.
    ASSERT_TRUE(pcscfake::ProcessEventsUntil([&] { return m_Inserted > inserted; }));
    ASSERT_TRUE(m_Manager->ReadCard());
    ASSERT_NE(m_Manager->Card(), nullptr);
    EXPECT_EQ(m_Manager->Card()->ImageCopy(c.Address, 1), secondMemory.mid(c.Address, 1));
    ASSERT_NO_FATAL_FAILURE(Remove());
    EXPECT_EQ(memory(*second), secondMemory);
  }
  EXPECT_TRUE(m_Dialogs->Boxes.empty());
}

// A wrong PSC costs one of three attempts for good: with an attempt used up
// the card is not written, and the operator learns why.
TEST_F(OKCardSafety, ACardWithAUsedPSCAttemptIsLeftAloneWithAClearMessage) {
  VirtualSle4442Card chip;
  chip.SetProtectionBits(QByteArray::fromHex("30FF1FF8")); // as the chips leave their maker
  ASSERT_NO_FATAL_FAILURE(Insert(chip));
  ASSERT_NO_THROW(m_Manager->FormatCard(ValueCard));
  ASSERT_NO_FATAL_FAILURE(Reinsert(chip));
  ASSERT_TRUE(m_Manager->ReadCard());
  TSchulthessValueCard *card = ValueCardOf(*m_Manager);
  ASSERT_NE(card, nullptr);
  card->CardValue1Property()->SetValue(Currency::FromCents(500));
  const QByteArray memory = chip.Memory();
  for (const auto &[counter, left] : {std::pair{0x03, 2}, std::pair{0x01, 1}, std::pair{0x00, 0}}) {
    SCOPED_TRACE(left);
    chip.SetErrorCounter(uint8_t(counter));
    bool written = true;
    EXPECT_NO_THROW(written = m_Manager->WriteCard());
    EXPECT_FALSE(written);
    EXPECT_EQ(m_Manager->LastResult(), CardManagerPSCRefused);
    EXPECT_EQ(
        m_Manager->ResultText(),
        QStringLiteral("Auf der Karte sind nur noch %1 von 3 PSC-Versuchen frei. Der PSC wird nicht "
                       "vorgelegt, damit die Karte nicht gesperrt wird. Die Karte wurde nicht beschrieben "
                       "und muss vom Service des Herstellers geprüft werden.")
            .arg(left));
    EXPECT_EQ(chip.ErrorCounter(), counter) << "no attempt was spent";
    EXPECT_EQ(chip.Memory(), memory);
  }
  EXPECT_TRUE(m_Dialogs->Boxes.empty());
}

} // namespace
