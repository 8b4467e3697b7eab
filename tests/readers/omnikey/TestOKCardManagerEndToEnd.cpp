// The card manager on the Omnikey reader, through the private pcscd that
// scripts/test starts and our virtual cards: a blank memory card is formatted
// as a Schulthess value card, read, loaded, written and read back after it was
// pulled and put in again; a Mifare card is read, changed, written and read back.
#include "OKCardManagerFixture.h"

#include "cards/model/CommonCards.h"
#include "cards/model/MifareCard.h"
#include "tools/virtualcard/VirtualI2CCard.h"
#include "tools/virtualcard/VirtualMifareCard.h"
#include "tools/virtualcard/VirtualSle4442Card.h"

#include <functional>
#include <map>

using namespace virtualcard;
using namespace oktest;

namespace {

struct TMemoryChipCase {
  const char *Name;
  TSmartCardType Chip;
  std::function<std::unique_ptr<VirtualCard>()> Blank;
};

TEST_F(OKCardManagerEndToEnd, SchulthessValueCardOnMemoryChips) {
  const TMemoryChipCase cases[] = {
      {"SLE 4442", TSmartCardType::SCT_SLE_4442,
       [] {
         auto card = std::make_unique<VirtualSle4442Card>();
         card->SetProtectionBits(QByteArray::fromHex("30FF1FF8")); // as the chips leave their maker
         return card;
       }},
      {"I2C 256 bytes", TSmartCardType::SCT_I2C_2K,
       [] {
         auto card = std::make_unique<VirtualI2CCard>(14);
         card->SetMemory(0, QByteArray(256, '\0')); // a blank card of the system
         return card;
       }},
  };
  for (const TMemoryChipCase &c : cases) {
    SCOPED_TRACE(c.Name);
    const std::unique_ptr<VirtualCard> chip = c.Blank();
    ASSERT_NO_FATAL_FAILURE(Insert(*chip));
    EXPECT_EQ(m_Manager->ChipType(), c.Chip);
    ASSERT_NO_THROW(m_Manager->FormatCard(ValueCard));

    ASSERT_NO_FATAL_FAILURE(Reinsert(*chip));
    EXPECT_EQ(m_Manager->DetectCardClass(), ValueCard);
    ASSERT_TRUE(m_Manager->ReadCard());
    auto *card = dynamic_cast<TSchulthessValueCard *>(m_Manager->Card());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->CardValue1Property()->GetValue(), Currency());
    card->CardValue1Property()->SetValue(Currency::FromCents(4250));
    card->LoadCountProperty()->SetValue(1);
    ASSERT_TRUE(m_Manager->WriteCard());

    ASSERT_NO_FATAL_FAILURE(Reinsert(*chip));
    ASSERT_TRUE(m_Manager->ReadCard());
    card = dynamic_cast<TSchulthessValueCard *>(m_Manager->Card());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->CardValue1Property()->GetValue(), Currency::FromCents(4250));
    EXPECT_EQ(card->LoadCountProperty()->GetValue(), 1);
    if (auto *sle = dynamic_cast<VirtualSle4442Card *>(chip.get())) {
      EXPECT_EQ(sle->ErrorCounter(), 0x07) << "no PSC attempt was lost";
      EXPECT_NE(sle->Psc(), QByteArray::fromHex("FFFFFF")) << "formatting gave the card its own PSC";
    }
    ASSERT_NO_FATAL_FAILURE(Remove());
  }
  EXPECT_TRUE(m_Dialogs->Boxes.empty());
}

TEST_F(OKCardManagerEndToEnd, MifareCard) {
  VirtualMifareCard chip(VirtualMifareCard::Model::Classic1K, QByteArray::fromHex("04C0FFEE"));
  SetClassKeys(chip, QByteArray::fromHex("04C0FFEE"));
  ASSERT_NO_FATAL_FAILURE(Insert(chip));
  EXPECT_EQ(m_Manager->ChipType(), TSmartCardType::SCT_CL_MIFARE_1K);
  EXPECT_EQ(m_Manager->DetectCardClass(), TQXCardClass::Of<TNordivMFCard>());
  ASSERT_TRUE(m_Manager->ReadCard());
  TCustomMemoryCard *card = m_Manager->Card();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->ImageCopy(0, 5), QByteArray::fromHex("04C0FFEE") + char(0x04 ^ 0xC0 ^ 0xFF ^ 0xEE));
  card->WriteWord(16 * 5 + 2, 0x1234);
  const QByteArray trailer = chip.Block(7);
  ASSERT_TRUE(m_Manager->WriteCard());
  EXPECT_EQ(chip.Block(7), trailer);

  ASSERT_NO_FATAL_FAILURE(Reinsert(chip));
  ASSERT_TRUE(m_Manager->ReadCard());
  ASSERT_NE(m_Manager->Card(), nullptr);
  EXPECT_EQ(m_Manager->Card()->ReadWord(16 * 5 + 2), 0x1234);
  EXPECT_EQ(chip.Block(5).mid(2, 2), QByteArray::fromHex("3412")) << "low byte first on Mifare";
  EXPECT_TRUE(m_Dialogs->Boxes.empty());
}

// Counts the APDUs it answers by instruction.
class CountingMifareCard : public VirtualMifareCard {
public:
  using VirtualMifareCard::VirtualMifareCard;
  std::map<int, int> Answered;

protected:
  ResponseApdu Process(const CommandApdu &apdu) override {
    ++Answered[apdu.Ins];
    return VirtualMifareCard::Process(apdu);
  }
};

// A whole transfer takes the least commands: the UID (which card it is), for
// each sector and key one key load and one authentication, one command per block.
TEST_F(OKCardManagerEndToEnd, MifareTransfersTakeTheLeastCommands) {
  enum : int { GetUID = 0xCA, LoadKey = 0x82, Authenticate = 0x86, ReadBlock = 0xB0, UpdateBlock = 0xD6 };
  CountingMifareCard chip(VirtualMifareCard::Model::Classic1K, QByteArray::fromHex("04C0FFEE"));
  SetClassKeys(chip, QByteArray::fromHex("04C0FFEE"));
  ASSERT_NO_FATAL_FAILURE(Insert(chip));
  auto image = QXCreate<TNordivMFCard>(TSmartCardType::SCT_CL_MIFARE_1K);
  chip.Answered.clear();
  ASSERT_EQ(m_Manager->ReadCardData(*image, true, false, false), 0);
  EXPECT_EQ(chip.Answered,
            (std::map<int, int>{{GetUID, 1}, {LoadKey, 16}, {Authenticate, 16}, {ReadBlock, 64}}));

  // Blocks 5 and 6 are written with key B of sector 1; in sector 2 block 8
  // with key B, blocks 9 and 10 with key A.
  for (int block : {5, 6, 8, 9, 10}) {
    image->WriteImageBytes(block * 16, QByteArray(16, char(block)));
    image->GetWorkSpace(block)->SetModified(true);
  }
  chip.Answered.clear();
  ASSERT_EQ(m_Manager->WriteCardData(*image, false, false), 0);
  EXPECT_EQ(chip.Answered,
            (std::map<int, int>{{GetUID, 1}, {LoadKey, 3}, {Authenticate, 3}, {UpdateBlock, 5}}));
  EXPECT_EQ(chip.Block(9), QByteArray(16, char(9)));
}

} // namespace
