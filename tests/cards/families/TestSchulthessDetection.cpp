// The card manager recognises every Schulthess and Talvero kind on every
// memory chip from the codes its header carries.
#include "cards/families/SchulthessCards.h"
#include "cards/manager/QXCardManager.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/SimulatedCardReader.h"

#include <gtest/gtest.h>

namespace {

TEST(SchulthessDetection, EveryKindIsRecognisedOnEveryMemoryChip) {
  RegisterQXSmartCardReader();
  qxtest::RegisterSimulatedCardReader();
  CardReader()->InstantiateReaders();
  qxtest::TSimulatedCardReader *sim = nullptr;
  for (TCustomQXCardReader *reader : CardReaderInstances())
    if (auto *found = dynamic_cast<qxtest::TSimulatedCardReader *>(reader))
      sim = found;
  ASSERT_NE(sim, nullptr);
  sim->Devices = {{QStringLiteral("Simulator")}};
  TQXCardManager *manager = CardManager();
  RegisterCardClasses(RegisterSchulthessCards());
  ASSERT_TRUE(manager->Initialize({}, false, 0, 0));

  for (const TCardClassRegistration &registration : RegisterSchulthessCards()) {
    for (int ordinal = Ord(TSmartCardType::SCT_I2C_1K); ordinal <= Ord(TSmartCardType::SCT_MX_4K); ++ordinal) {
      const TSmartCardType chip = SmartCardTypeFromOrdinal(ordinal);
      SCOPED_TRACE((registration.CardClass->ClassName() + " on " + ChipTypeName(chip)).toStdString());
      std::unique_ptr<TCustomSmartCard> card = registration.CardClass->Create(chip);
      auto &nordivCard = dynamic_cast<TCustomNordivCard &>(*card);
      {
        TCardUpdateMode update(nordivCard);
        nordivCard.CardTypeProperty()->SetDefault();
        nordivCard.CardUserProperty()->SetDefault();
      }
      sim->InsertCard(nordivCard.Image(), chip);
      EXPECT_EQ(manager->CardClass().ClassName(), registration.CardClass->ClassName());
      sim->RemoveCard();
    }
  }
  FinalizeCardManager();
  FinalizeQXSmartCardReader();
}

} // namespace
