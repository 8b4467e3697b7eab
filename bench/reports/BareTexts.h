#pragma once

// The texts the protocol lists show of a row, built bare from the row's values
// as the bare client reads them: the date-time as
// "dd.mm.yyyy hh:nn:ss" (the date alone at midnight), a card action's
// "<type> mit <amount> <unit>", its receipt mark, its status and notes; a user
// action's type and notes.
#include "bench/reports/BareClient.h"

#include <array>
#include <string>
#include <vector>

// The texts of the codes, by code.
struct TBareCodeTexts {
  std::vector<std::string> CardActionTypes;
  std::vector<std::string> CardActionStatuses;
  std::vector<std::string> UserActionTypes;
  std::string Unit;
  char DecimalSeparator = '.';
};

using TBareRowTexts = std::array<std::string, 5>;

// The values: PK, DateStamp, Type, Receipt, CardStatus, VorlandUnits, Notes.
void CardActionTexts(const TBareRow &row, const TBareCodeTexts &codes, TBareRowTexts &texts);
// The values: PK, DateStamp, Type, Notes.
void UserActionTexts(const TBareRow &row, const TBareCodeTexts &codes, TBareRowTexts &texts);
