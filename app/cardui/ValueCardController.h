#pragma once

// What the value-card frames ask of the card-event controller: the card in
// the reader, its value, a load or a clearing. TDM answers through
// TDMValueCardController.
#include "library/core/QXCurrency.h"

#include <QtGlobal>

class TDM;

class IValueCardController {
public:
  virtual ~IValueCardController() = default;
  virtual bool CardPresent() = 0;
  // A card is present and its type code is a value card's.
  virtual bool ValueCardPresent() = 0;
  // Changes with every card put in or pulled: tells the card in the reader
  // from the one before.
  virtual quint64 CardGeneration() = 0;
  // False when there is no value card to read; `inconsistent` when the
  // card's value copies disagree.
  virtual bool ReadValueCard(Currency &value, int &number, bool &inconsistent) = 0;
  virtual void WriteValueCard(bool Delete, Currency amount) = 0;
  // Starts TCardEventPush, so that the card is read and shown again.
  virtual void StartCardEventPush() = 0;
};

class TDMValueCardController : public IValueCardController {
public:
  explicit TDMValueCardController(TDM &dm) : m_DM(dm) {}

  bool CardPresent() override;
  bool ValueCardPresent() override;
  quint64 CardGeneration() override;
  bool ReadValueCard(Currency &value, int &number, bool &inconsistent) override;
  void WriteValueCard(bool Delete, Currency amount) override;
  void StartCardEventPush() override;

private:
  TDM &m_DM;
};
