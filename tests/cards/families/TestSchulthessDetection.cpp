// The card manager recognises every Schulthess and Talvero kind on every
// memory chip that holds its layout from the codes its header carries, and
// offers for formatting only the kinds that a chip holds.
#include "cards/families/SchulthessCards.h"
#include "cards/manager/QXCardManager.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/SimulatedCardReader.h"

#include <gtest/gtest.h>

namespace {

using S = TSmartCardType;

class SchulthessDetection : public ::testing::Test {
protected:
  qxtest::TSimulatedCardReader *sim = nullptr;
  TQXCardManager *manager = nullptr;

  void SetUp() override {
    RegisterQXSmartCardReader();
    qxtest::RegisterSimulatedCardReader();
    CardReader()->InstantiateReaders();
    for (TCustomQXCardReader *reader : CardReaderInstances())
      if (auto *found = dynamic_cast<qxtest::TSimulatedCardReader *>(reader))
        sim = found;
    ASSERT_NE(sim, nullptr);
    sim->Devices = {{QStringLiteral("Simulator")}};
    manager = CardManager();
    RegisterCardClasses(RegisterSchulthessCards());
    ASSERT_TRUE(manager->Initialize({}, false, 0, 0));
  }

  void TearDown() override {
    FinalizeCardManager();
    FinalizeQXSmartCardReader();
  }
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
      const bool holds = HoldsLayout(registration.CardClass->ClassName(), chip);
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

} // namespace
