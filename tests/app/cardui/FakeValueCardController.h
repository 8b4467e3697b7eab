#pragma once

// A card-event controller for the value-card frames' tests: a card with a
// value and a number, and a log of the loads and clearings asked for.
#include "app/cardui/ValueCardController.h"

#include <vector>

namespace qxtest {

class TFakeValueCardController : public IValueCardController {
public:
  struct TWrite {
    bool Delete;
    Currency Amount;
    friend bool operator==(const TWrite &, const TWrite &) = default;
  };

  bool Present = true;
  // The card present is a value card.
  bool ValueCard = true;
  // The card in the reader: another number is another card.
  quint64 Generation = 1;
  bool Readable = true;
  Currency Value;
  int Number = 0;
  bool Inconsistent = false;
  std::vector<TWrite> Writes;
  int Pushes = 0;

  bool CardPresent() override { return Present; }
  bool ValueCardPresent() override { return Present && ValueCard; }
  quint64 CardGeneration() override { return Generation; }
  bool ReadValueCard(Currency &value, int &number, bool &inconsistent) override {
    value = Readable ? Value : Currency::FromUnits(-1);
    number = Readable ? Number : 0;
    inconsistent = Readable && Inconsistent;
    return Present && Readable;
  }
  void WriteValueCard(bool Delete, Currency amount) override { Writes.push_back({Delete, amount}); }
  void StartCardEventPush() override { ++Pushes; }
};

} // namespace qxtest
