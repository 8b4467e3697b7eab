// A multi-wash card through the card manager, the Omnikey reader, the
// private pcscd and our virtual 32 KB I2C card: recognised, formatted,
// filled with programs, written, pulled, put back and read back.
#include "OKCardManagerFixture.h"

#include "cards/families/MultiWashCard.h"
#include "tests/cards/families/MultiWashFixture.h"
#include "tools/virtualcard/VirtualI2CCard.h"

using namespace oktest;

namespace {

// Type code handed to the virtual chip; the manager is expected to name it SCT_I2CX_256K, 256 Kbit
// being the chip's 32 KB.
constexpr uint8_t I2C256KCode = 22;

TEST_F(OKCardManagerEndToEnd, MultiWashCardIsWrittenAndReadBack) {
  // Serves twice: it tells FormatCard what to make of the blank chip and is the class
  // DetectCardClass must report after each reinsertion.
  const TQXCardClass multiWash = TQXCardClass::Of<TMultiWashCard>();
  virtualcard::VirtualI2CCard chip(I2C256KCode);
  chip.SetMemory(0, QByteArray(TCustomMultiWashCard::HeaderLength, '\0')); // a blank card of the system
  ASSERT_NO_FATAL_FAILURE(Insert(chip));
  EXPECT_EQ(m_Manager->ChipType(), TSmartCardType::SCT_I2CX_256K);
  ASSERT_NO_THROW(m_Manager->FormatCard(multiWash));

  ASSERT_NO_FATAL_FAILURE(Reinsert(chip));
  EXPECT_EQ(m_Manager->DetectCardClass(), multiWash);
  ASSERT_TRUE(m_Manager->ReadCard());
  // Programs and properties are set on the manager's own card object, because WriteCard takes no
  // card and writes the one the manager holds.
  auto *card = dynamic_cast<TMultiWashCard *>(m_Manager->Card());
  ASSERT_NE(card, nullptr);
  card->AssignPrograms(*multiwash::SamplePrograms());
  // The umlaut makes the name check cover the text encoding on the card as well.
  card->CardNameProperty()->SetValue(QStringLiteral("Waschküche 7"));
  card->MachineVersionProperty()->SetGeneration(1);
  auto byQuantity = QXCreate<TSpiritLDFunction>();
  byQuantity->SetValue(2);
  card->LDFunctionProperty()->SetFunction(*byQuantity);
  ASSERT_TRUE(m_Manager->WriteCard(true));
  // A copy of the whole chip, so that the second WriteCard is compared byte for byte, including
  // areas no property check looks at.
  const QByteArray written = chip.Memory();

  ASSERT_NO_FATAL_FAILURE(Reinsert(chip));
  EXPECT_EQ(m_Manager->DetectCardClass(), multiWash);
  ASSERT_TRUE(m_Manager->ReadCard());
  // Fetched again after the second ReadCard, so the checks below see what that read produced.
  card = dynamic_cast<TMultiWashCard *>(m_Manager->Card());
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->CardNameProperty()->GetValue(), QStringLiteral("Waschküche 7"));
  EXPECT_EQ(card->LDFunctionProperty()->GetFunction().Value(), 2);
  EXPECT_EQ(card->ReadWord(TCustomMultiWashCard::TypeCopyAddress), 4025);
  multiwash::ExpectSamplePrograms(card->Programs(), 2);
  ASSERT_TRUE(m_Manager->WriteCard(true));
  EXPECT_EQ(chip.Memory(), written) << "what was read is written back unchanged";
  ASSERT_NO_FATAL_FAILURE(Remove());
  EXPECT_TRUE(m_Dialogs->Boxes.empty());
}

} // namespace
