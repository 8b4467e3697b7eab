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
  // The card carries the keys of its class in every sector, with data blocks
  // read with key A or B and written with key B.
  auto keys = QXCreate<TNordivMFCard>(TSmartCardType::SCT_CL_MIFARE_1K);
  keys->SetChipID(QString::fromLatin1(QByteArray::fromHex("04C0FFEE")));
  for (int sector = 0; sector < 16; ++sector) {
    const int trailer = VirtualMifareCard::TrailerOfSector(sector);
    const auto *area = dynamic_cast<TMifareWorkSpace *>(keys->GetWorkSpace(trailer));
    ASSERT_NE(area, nullptr);
    const auto bytes = [](const TMifareKey &key) {
      return QByteArray(reinterpret_cast<const char *>(key.data()), qsizetype(key.size()));
    };
    chip.SetBlock(trailer,
                  bytes(area->GetKeyA(0)) + QByteArray::fromHex("78778869") + bytes(area->GetKeyB(0)));
  }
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

} // namespace
