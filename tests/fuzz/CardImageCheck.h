#pragma once

// What the card-image check builds on, for the seeds.
#include "cards/model/CommonCards.h"

#include <vector>

namespace qxfuzz {

// Every registered card class.
const std::vector<TCardClassRegistration> &CardRegistrations();
// The chips a class is tried on: of those it prefers, else of those it
// supports, the chips its fields fit on.
std::vector<TSmartCardType> CardChips(const TSmartCardClass &cls);

} // namespace qxfuzz
