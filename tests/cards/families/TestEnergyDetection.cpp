// The card manager recognises every energy memory kind on every memory chip
// that holds its layout from the codes its header carries.
#include "cards/families/EnergyCards.h"
#include "tests/cards/families/FamilyDetection.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using S = TSmartCardType;

class EnergyDetection : public FamilyDetection {
protected:
  // Registering the energy kinds is enough here; a chip they cannot claim falls back to
  // TNordivCard.
  void SetUp() override { StartManager({RegisterEnergyCards()}); }
};

TEST_F(EnergyDetection, EveryKindIsRecognisedOnEveryMemoryChipThatHoldsItsLayout) {
  int recognised = 0;
  for (const TCardClassRegistration &registration : RegisterEnergyCards()) {
    if (registration.Family != QStringLiteral("Energie"))
      continue;
    // Walks the ordinals between two enumerators, so a chip type inserted between them joins the
    // test by itself.
    for (int ordinal = Ord(S::SCT_I2C_1K); ordinal <= Ord(S::SCT_MX_4K); ++ordinal) {
      const S chip = SmartCardTypeFromOrdinal(ordinal);
      SCOPED_TRACE((registration.CardClass->ClassName() + " on " + ChipTypeName(chip)).toStdString());
      std::unique_ptr<TCustomSmartCard> card = registration.CardClass->Create(chip);
      auto &energyCard = dynamic_cast<TEnergyCard &>(*card);
      {
        // The update mode is confined to this block, so it has ended before the image goes into
        // the simulated reader.
        TCardUpdateMode update(energyCard);
        energyCard.CardTypeProperty()->SetDefault();
        energyCard.CardUserProperty()->SetDefault();
      }
      sim->InsertCard(energyCard.Image(), chip);
      // Layouts too long for the chip are inserted as well: for them the manager must answer
      // TNordivCard instead of the kind.
      const bool holds = energyCard.PropertiesFitMemory();
      recognised += holds ? 1 : 0;
      EXPECT_EQ(manager->CardClass().ClassName(),
                holds ? registration.CardClass->ClassName() : QStringLiteral("TNordivCard"));
      sim->RemoveCard();
    }
  }
  // Without this the test would also pass if no registration matched the family or no layout
  // fitted a chip.
  EXPECT_GT(recognised, 0);
}

// The value card's layout ends at byte 221 (253 on SLE chips).
TEST(EnergyValueCardChips, HeldByTheCommonValueCardChips) {
  for (S chip : {S::SCT_I2C_2K, S::SCT_SLE_4428, S::SCT_SLE_4442, S::SCT_MX_4K})
    EXPECT_TRUE(QXCreate<TEnergyValueCard>(chip)->PropertiesFitMemory()) << ChipTypeName(chip).toStdString();
  // Chips of 128 bytes end before byte 221, while the 256 bytes of an SLE 4442 still hold 253.
  for (S chip : {S::SCT_I2C_1K, S::SCT_MX_1K})
    EXPECT_FALSE(QXCreate<TEnergyValueCard>(chip)->PropertiesFitMemory()) << ChipTypeName(chip).toStdString();
}

} // namespace
