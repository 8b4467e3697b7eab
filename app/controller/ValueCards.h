#pragma once

// The value-card classes the controller reads and loads, each seen the same
// way: the card number the card administration knows it by, how that number
// selects its row, the balance as money and the fields a load or a clearing
// sets. The test is on the exact class; the Maltoren Mifare value card also
// admits its descendants.
#include "cards/model/MemoryCardProperties.h"
#include "library/core/QXCurrency.h"

#include <memory>
#include <vector>

// How a card's number finds its row in the card administration.
enum class TCardSelection {
  csNumberAddMissing, // by card number; a value-card row is added when none has it
  csPK                // the number is the PK of the card's row
};

// The balance of a value card as money, whatever the card keeps it in.
class TCardValue {
public:
  virtual ~TCardValue() = default;
  virtual Currency GetValue() const = 0;
  virtual Currency GetMin() const = 0;
  virtual Currency GetMax() const = 0;
  virtual bool IsAllowed(Currency value) const = 0;
  virtual void SetValue(Currency value) = 0;
  // The decimals the card keeps an amount in: an amount finer than that is
  // cut off when stored.
  virtual int Decimals() const = 0;
  // The balance in every place the card keeps it: the value, then its backups.
  virtual std::vector<Currency> Copies() const = 0;
  // The properties of those places, in the same order.
  virtual std::vector<TCustomMemoryCardProperty *> Places() const = 0;
  // Whether the card keeps `amount` exactly (a multiple of its smallest unit).
  bool Keeps(Currency amount) const;
};

// The balance of a money property (memory amounts, Mifare value blocks).
class TCurrencyCardValue : public TCardValue {
public:
  explicit TCurrencyCardValue(TCurrencyCardProperty &property) : m_Property(property) {}
  Currency GetValue() const override { return m_Property.GetValue(); }
  Currency GetMin() const override { return m_Property.GetMin(); }
  Currency GetMax() const override { return m_Property.GetMax(); }
  bool IsAllowed(Currency value) const override { return m_Property.IsAllowed(value); }
  void SetValue(Currency value) override { m_Property.SetValue(value); }
  int Decimals() const override { return m_Property.GetDecimals(); }
  std::vector<Currency> Copies() const override;
  std::vector<TCustomMemoryCardProperty *> Places() const override;

private:
  TCurrencyCardProperty &m_Property;
};

// What a load or a clearing writes besides the amount.
struct TValueCardWrite {
  bool Delete = false;
  // The installation's operator number.
  quint16 OperatorNo = 0;
  // The PK of the card-administration row the load is booked on.
  int RowPK = 0;
  // The row's root group is of series 2: an energy card becomes a big value card.
  bool BigValueCard = false;
  // The unit shown after amounts in messages.
  QString CardUnit;
};

// One handled value card.
class TValueCardAccess {
public:
  virtual ~TValueCardAccess() = default;

  // The number the card administration knows the card by.
  virtual int Number() const = 0;
  virtual TCardSelection Selection() const = 0;
  virtual TCardValue &Value() = 0;
  // Sets the fields of a load or a clearing that come before the amount; a
  // refusal is the operator's message, and the card must not be written then.
  virtual QString BeforeAmount(const TValueCardWrite &write) = 0;
  // Sets the fields that follow the amount.
  virtual void AfterAmount(const TValueCardWrite &) {}
  // The load counter with its backups; none on a card without one.
  virtual std::vector<TCustomMemoryCardProperty *> LoadCounter() { return {}; }
  // Counts the write as one load more, where the card counts its loads. It is
  // written after the rest of the write, so that an advanced counter tells
  // that everything else landed.
  virtual void AdvanceLoadCounter() {}
  // The fields a machine changes when it debits the card: the balance in all
  // its places, and the debit value where the card keeps one.
  virtual std::vector<TCustomMemoryCardProperty *> UsageFields();
};

// The access to a card of a handled class; null for any other class.
std::unique_ptr<TValueCardAccess> ValueCardAccess(TCustomMemoryCard &card);

// A Mifare serial number of four or seven bytes is kept as its 32-bit pattern
// in an Integer, as the card administration stores it (shown with %u).
int CardNumberAsInteger(int64_t number);
