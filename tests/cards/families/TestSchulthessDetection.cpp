// The card manager recognises every Schulthess and Talvero kind on every
// memory chip that holds its layout from the codes its header carries, and
// offers for formatting only the kinds that a chip holds.
#include "cards/families/SchulthessCards.h"
#include "cards/model/MifareDefs.h"
#include "tests/cards/families/FamilyDetection.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using S = TSmartCardType;

class SchulthessDetection : public FamilyDetection {
protected:
  void SetUp() override { StartManager({RegisterSchulthessCards()}); }
};

// The Mifare kinds take no memory chip. The cash-init layout ends at byte 191: beyond the 128-byte chips. The
// header's backups lie beyond the 32 bytes of an SLE 4404.
bool HoldsLayout(const QString &ClassName, S Chip) {
  if (ClassName.startsWith(QLatin1String("TSchulthessMF")))
    return false;
  if (Chip == S::SCT_SLE_4404)
    return false;
  const bool cashInit = ClassName == "TSchulthessCashInitCard" || ClassName == "TTalveroCashInitCard";
  return !(cashInit && (Chip == S::SCT_I2C_1K || Chip == S::SCT_MX_1K));
}

TEST_F(SchulthessDetection, EveryKindIsRecognisedOnEveryMemoryChipThatHoldsItsLayout) {
  for (const TCardClassRegistration &registration : RegisterSchulthessCards()) {
    if (!HoldsLayout(registration.CardClass->ClassName(), S::SCT_I2C_2K))
      continue;
    for (int ordinal = Ord(S::SCT_I2C_1K); ordinal <= Ord(S::SCT_MX_4K); ++ordinal) {
      const S chip = SmartCardTypeFromOrdinal(ordinal);
      SCOPED_TRACE((registration.CardClass->ClassName() + " on " + ChipTypeName(chip)).toStdString());
      std::unique_ptr<TCustomSmartCard> card = registration.CardClass->Create(chip);
      auto &nordivCard = dynamic_cast<TCustomNordivCard &>(*card);
      {
        TCardUpdateMode update(nordivCard);
        nordivCard.CardTypeProperty()->SetDefault();
        nordivCard.CardUserProperty()->SetDefault();
      }
      sim->InsertCard(nordivCard.Image(), chip);
      // A multi-wash card object is always made on its 32 KB chip: its header
      // lies where the chips other than the SLE ones carry theirs.
      const bool multiWash = registration.CardClass->ClassName() == QLatin1String("TMultiWashCard");
      const bool holds =
          HoldsLayout(registration.CardClass->ClassName(), chip) && !(multiWash && HasSLEHeaderChip(chip));
      EXPECT_EQ(manager->CardClass().ClassName(),
                holds ? registration.CardClass->ClassName() : QStringLiteral("TNordivCard"));
      sim->RemoveCard();
    }
  }
}

TEST_F(SchulthessDetection, TheFormatMenuOffersTheKindsThatTheChipHolds) {
  for (S chip : {S::SCT_I2C_1K, S::SCT_I2C_2K, S::SCT_SLE_4442, S::SCT_MX_1K}) {
    SCOPED_TRACE(ChipTypeName(chip).toStdString());
    TCardEditMenuItem menu;
    manager->BuildFormatMenu(menu, 0, nullptr, {chip});
    QStringList offered;
    for (const TCardEditMenuItem &family : menu.Items)
      for (const TCardEditMenuItem &entry : family.Items)
        offered << manager->KnownCards()->Items(entry.Tag)->CardClass().ClassName();
    int expected = 0;
    for (const TCardClassRegistration &registration : RegisterSchulthessCards()) {
      const bool holds = HoldsLayout(registration.CardClass->ClassName(), chip);
      EXPECT_EQ(offered.contains(registration.CardClass->ClassName()), holds)
          << registration.CardClass->ClassName().toStdString();
      expected += holds ? 1 : 0;
    }
    EXPECT_EQ(offered.size(), expected);
  }
}

// An empty Mifare image whose header block carries the type and the
// Schulthess user code, low byte first.
QByteArray MifareImage(S chip, TQXCardType type) {
  QByteArray image(int(ChipMemorySize(chip)), '\0');
  const uint16_t typeCode = CardTypeCode(type);
  const uint16_t userCode = CardUserCode(TQXCardUser::uSchulthess);
  image[64] = char(typeCode);
  image[65] = char(typeCode >> 8);
  image[66] = char(userCode);
  image[67] = char(userCode >> 8);
  return image;
}

// A Mifare card whose header block opens with the Schulthess key set and
// carries the kind's type code is recognised on the kind's chip; on the
// other Mifare chip it stays the generic Mifare card.
TEST_F(SchulthessDetection, MifareKindsAreRecognisedOnTheirChipUnderTheSchulthessKeySet) {
  sim->UID = QByteArray::fromHex("04a1b2c3");
  constexpr int HeaderBlock = 4;
  uint8_t user = 0;
  TMifareKey key{};
  MifareKeyRoutine(TQXCardUser::uSchulthess)(QString::fromLatin1(sim->UID), HeaderBlock, MifareKeyTypeA, user,
                                             uint8_t(TQXCardType::qxUnknown), 0, key);
  sim->SectorKeys[1] = {QByteArray(reinterpret_cast<const char *>(key.data()), int(key.size())), {}};
  int mifareKinds = 0;
  for (const TCardClassRegistration &registration : RegisterSchulthessCards()) {
    if (registration.Family != QLatin1String("Schulthess MF"))
      continue;
    ++mifareKinds;
    for (S chip : {S::SCT_CL_MIFARE_1K, S::SCT_CL_MIFARE_4K}) {
      SCOPED_TRACE((registration.CardClass->ClassName() + " on " + ChipTypeName(chip)).toStdString());
      sim->InsertCard(MifareImage(chip, registration.NordivClass->CardType()), chip);
      auto probe = registration.CardClass->Create(chip);
      const bool supported =
          dynamic_cast<TCustomMemoryCard &>(*probe).MemoryCardClass().SupportedSmartCardTypes().Contains(
              chip);
      EXPECT_EQ(manager->CardClass().ClassName(),
                supported ? registration.CardClass->ClassName() : QStringLiteral("TNordivMFCard"));
      sim->RemoveCard();
    }
  }
  EXPECT_EQ(mifareKinds, 8);
}

// The main road on a Mifare value card: read, load, write, read back.
TEST_F(SchulthessDetection, MifareValueCardIsReadLoadedAndWrittenBack) {
  sim->UID = QByteArray::fromHex("04a1b2c3");
  QByteArray image = MifareImage(S::SCT_CL_MIFARE_1K, TQXCardType::qxValueCard);
  image[80] = char(0xE8); // wash kitchen 1000
  image[81] = char(0x03);
  const QByteArray trailer = QByteArray::fromHex("ffffffffffff") + MifareTransportAccessBytes() +
                             QByteArray::fromHex("ffffffffffff");
  image.replace(7 * 16, 16, trailer);
  sim->InsertCard(image, S::SCT_CL_MIFARE_1K);

  ASSERT_TRUE(manager->ReadCard());
  auto *card = dynamic_cast<TSchulthessMFValueCard *>(manager->Card());
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->WashKitchenNumberProperty()->GetValue(), 1000);
  EXPECT_EQ(card->CardValueProperty()->GetValue(), Currency());
  card->CardValueProperty()->SetValue(Currency::FromCents(4250));
  ASSERT_TRUE(manager->WriteCard());

  const QByteArray amount = QByteArray::fromHex("9a100000"
                                                "65efffff"
                                                "9a100000");
  EXPECT_EQ(sim->Memory.mid(96, 12), amount);
  EXPECT_EQ(sim->Memory.mid(128, 12), amount);
  EXPECT_EQ(sim->Memory.mid(7 * 16, 16), trailer);

  sim->RemoveCard();
  sim->InsertCard(sim->Memory, S::SCT_CL_MIFARE_1K);
  ASSERT_TRUE(manager->ReadCard());
  card = dynamic_cast<TSchulthessMFValueCard *>(manager->Card());
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->CardValueProperty()->GetValue(), Currency::FromCents(4250));
}

} // namespace
