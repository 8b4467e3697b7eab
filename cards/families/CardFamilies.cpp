/*
 * Joins the class lists of five card families into one list in a fixed order, and runs the
 * finalisers of four of them in the opposite order.
 */
#include "cards/families/CardFamilies.h"

#include "cards/families/EnergyCards.h"
#include "cards/families/MaltorenCards.h"
#include "cards/families/SchulthessCards.h"
#include "cards/families/VZugCards.h"

std::vector<TCardClassRegistration> RegisterCardFamilies() {
  std::vector<TCardClassRegistration> families;
  for (std::vector<TCardClassRegistration> (*family)() :
       {&RegisterCommonCards, &RegisterSchulthessCards, &RegisterMaltorenCards, &RegisterEnergyCards,
        &RegisterVZugCards}) {
    const std::vector<TCardClassRegistration> classes = family();
    // Appending at the end keeps both the order of the table and each family's own order.
    families.insert(families.end(), classes.begin(), classes.end());
  }
  return families;
}

void FinalizeCardFamilies() {
  FinalizeVZugCards();
  FinalizeEnergyCards();
  FinalizeMaltorenCards();
  FinalizeSchulthessCards();
}
