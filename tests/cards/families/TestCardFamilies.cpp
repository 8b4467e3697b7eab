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

} // namespace
