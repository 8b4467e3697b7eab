// The program's card families: every family unit's classes, in the system's order.
#include "cards/families/CardFamilies.h"

#include <gtest/gtest.h>

namespace {

TEST(CardFamilies, ComeInTheSystemsOrder) {
  QStringList families;
  for (const TCardClassRegistration &registration : RegisterCardFamilies())
    if (families.isEmpty() || families.back() != registration.Family)
      families << registration.Family;
  EXPECT_EQ(families, (QStringList{"Allgemein", "Allgemein MF", "Schulthess", "Schulthess MF", "Talvero",
                                   "Maltoren", "Maltoren MF", "Energie", "Energie MF", "V-ZUG", "V-ZUG MF"}));
}

// A registration names the class functions of its card class, so that the
// manager takes them without making a card of every class.
TEST(CardFamilies, NameTheClassFunctionsOfTheirCards) {
  for (const TCardClassRegistration &registration : RegisterCardFamilies()) {
    SCOPED_TRACE(registration.CardClass->ClassName().toStdString());
    const std::unique_ptr<TCustomSmartCard> card = registration.CardClass->Create();
    const auto *memoryCard = dynamic_cast<const TCustomMemoryCard *>(card.get());
    ASSERT_NE(memoryCard, nullptr);
    ASSERT_NE(registration.MemoryClass, nullptr);
    const TMemoryCardClass &made = memoryCard->MemoryCardClass();
    EXPECT_EQ(registration.MemoryClass->SupportedSmartCardTypes(), made.SupportedSmartCardTypes());
    EXPECT_EQ(registration.MemoryClass->PSCKind(), made.PSCKind());
    EXPECT_EQ(registration.MemoryClass->GetFixedPSC(), made.GetFixedPSC());
  }
}

} // namespace
