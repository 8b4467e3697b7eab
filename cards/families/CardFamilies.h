#pragma once

// Every card family of the program, in the system's order: "Allgemein",
// "Allgemein MF", "Schulthess", "Schulthess MF", "Talvero", "Maltoren",
// "Maltoren MF", "Energie", "Energie MF", "V-ZUG", "V-ZUG MF". Detection takes
// the first class that fits, so the order is part of the behaviour.
//
//   RegisterCardClasses(RegisterCardFamilies());   // into the card manager
//   ...
//   FinalizeCardFamilies();
#include "cards/model/CommonCards.h"

#include <vector>

// The families' classes (each family unit traces its initialisation).
std::vector<TCardClassRegistration> RegisterCardFamilies();
// The family units' finalisation trace, in the reverse order.
void FinalizeCardFamilies();
