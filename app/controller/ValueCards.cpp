/*
 * Wraps a card object in an adapter, so that a load or a clearing runs the same way for each
 * handled card family. The factory at the end picks the adapter by the card's class. The adapter's
 * first step sets the fields around the balance or returns a refusal text, the amount then goes
 * through its value object, and a last step sets what depends on the result. Adapters keep
 * references to the card and its properties, so the card must outlive them. Balances and counters
 * are listed together with their backup places, so that a caller can compare every copy.
 */
#include "app/controller/ValueCards.h"

#include "cards/families/EnergyCards.h"
#include "cards/families/MaltorenCards.h"
#include "cards/families/SchulthessCards.h"
#include "cards/families/VZugCards.h"
#include "library/core/QXFormat.h"
#include "library/core/QXResourceString.h"

#include <limits>

namespace {

constexpr const char *Unit = "DataModule";

// Captions of the fields the controller sets, as the families name them.
constexpr const char *SWashKitchenNumber = "Waschküchennummer";
constexpr const char *SDebitValue = "Abbuchwert";
constexpr const char *SCreditDate = "Kreditdatum";
constexpr const char *SCardBalance = "Kartenguthaben";
constexpr const char *SMachineNumber = "Automatennummer";
constexpr const char *STerminalCounters[] = {"Verfügbare Transaktionen", "Ladefaktor",
                                             "Fehlerhafte Transaktionen", "Zufallszahl"};

QX_RESOURCESTRING(
    SEnergyOperatorNo, Unit,
    "Die Betreibernummer %d kann nicht auf eine Energie-Wertkarte geschrieben werden. Stellen Sie "
    "in den Optionen eine Betreibernummer zwischen 1000 und 9999 ein. Die Karte wurde nicht "
    "beschrieben.");
QX_RESOURCESTRING(
    SNotBigValueCard, Unit,
    "Die Karte kann nicht in eine grosse Wertkarte umgewandelt werden: Der Kartenwert von %0:f %1:s "
    "hat Nachkommastellen, eine grosse Wertkarte speichert nur ganze Beträge. Die Karte wurde nicht "
    "beschrieben.");
// The unit is argument 1 and appears twice, which is why the placeholders are numbered.
QX_RESOURCESTRING(
    SNotNormalValueCard, Unit,
    "Die Karte kann nicht in eine normale Wertkarte umgewandelt werden: Der Kartenwert von %0:f "
    "%1:s ist grösser als der Höchstwert einer normalen Wertkarte von %2:f %1:s. Die Karte wurde "
    "nicht beschrieben.");

// Compares the identity of the class objects, so a derived card with a class object of its own
// does not match.
template <class C> bool IsExactly(const TCustomMemoryCard &card) {
  return &card.CardClass() == &TSmartCardClass::Of<C>();
}

// The card's property of that class whose caption is that (untranslated)
// text, where the chip has it.
template <class P> P *PropertyNamed(TCustomMemoryCard &card, const char *caption) {
  TCustomSmartCardPropertyCollection *properties = card.Properties();
  // The first match in collection order wins; a property with the right caption but another class
  // is passed over.
  for (int i = 0; i < properties->Count(); ++i) {
    auto *property = dynamic_cast<P *>(properties->Items(i));
    if (property && property->GetAvailable() && property->Caption() && property->Caption()->Text &&
        qstrcmp(property->Caption()->Text, caption) == 0)
      return property;
  }
  return nullptr;
}

// Sets a word field the card has; a field the chip lacks is left out.
void SetWord(TCustomMemoryCard &card, const char *caption, uint16_t value) {
  // A caption that differs by one character is not reported either: the field is skipped as if the
  // chip lacked it.
  if (auto *property = PropertyNamed<TWordCardProperty>(card, caption))
    property->SetValue(value);
}

// The members of a property's backup group of class P that the card has.
template <class P> std::vector<P *> BackupsOf(TCustomMemoryCardProperty &property) {
  // The pointers still belong to the card; the vector only lists them.
  std::vector<P *> backups;
  TBackupMemoryCardPropertyCollection *group = property.BackupGroup();
  for (int i = 0; i < group->Count(); ++i)
    if (auto *backup = dynamic_cast<P *>(group->Items(i)); backup && backup->GetAvailable())
      backups.push_back(backup);
  return backups;
}

// The property and the members of its backup group that the card has.
std::vector<TCustomMemoryCardProperty *> WithBackups(TCustomMemoryCardProperty &property) {
  // The property itself comes first and is not tested for availability; only its backups are
  // filtered.
  std::vector<TCustomMemoryCardProperty *> places{&property};
  for (TCustomMemoryCardProperty *backup : BackupsOf<TCustomMemoryCardProperty>(property))
    places.push_back(backup);
  return places;
}

// The balance's places and the given fields with their backups.
std::vector<TCustomMemoryCardProperty *>
BalanceAnd(TValueCardAccess &access, std::initializer_list<TCustomMemoryCardProperty *> fields) {
  // A null field is skipped, so the result of a search by caption can be passed in unchecked.
  std::vector<TCustomMemoryCardProperty *> result = access.Value().Places();
  for (TCustomMemoryCardProperty *field : fields)
    if (field)
      for (TCustomMemoryCardProperty *place : WithBackups(*field))
        result.push_back(place);
  return result;
}

// A card whose header card number is its number in the card administration.
template <class C> class TNumberedValueCard : public TValueCardAccess {
public:
  explicit TNumberedValueCard(C &card) : m_Card(card) {}
  // Throws ERangeError when the header holds a number that does not fit 32 bits.
  int Number() const override { return CardNumberAsInteger(m_Card.CardNumberProperty()->GetValue()); }

protected:
  C &m_Card;
};

// The memory value cards of the Maltoren and V-Zug families: wash-kitchen
// number and debit value (the load count follows the write).
template <class C> void PrepareMemoryLoad(C &card, const TValueCardWrite &write) {
  // The wash-kitchen number field takes the operator number of the write, for loads and clearings
  // alike.
  card.WashKitchenNumberProperty()->SetValue(write.OperatorNo);
  card.DebitValueProperty()->SetValue(0);
}

// A memory value card that counts its loads and keeps its debit value.
template <class C> class TCountingValueCard : public TNumberedValueCard<C> {
public:
  using TNumberedValueCard<C>::TNumberedValueCard;
  // The counter is listed with its backups, as the balance is, and is not among the usage fields
  // below.
  std::vector<TCustomMemoryCardProperty *> LoadCounter() override {
    return WithBackups(*this->m_Card.LoadCountProperty());
  }
  // Kept out of BeforeAmount because the counter goes to the card in a second write, after the one
  // that carries the amount.
  void AdvanceLoadCounter() override { this->m_Card.LoadCountProperty()->Increment(); }
  std::vector<TCustomMemoryCardProperty *> UsageFields() override {
    return BalanceAnd(*this, {this->m_Card.DebitValueProperty()});
  }
};

class TMaltorenValue : public TCountingValueCard<TMaltorenValueCard> {
public:
  // The balance is the first card value; its backup group supplies the other copies.
  explicit TMaltorenValue(TMaltorenValueCard &card)
      : TCountingValueCard(card), m_Value(*card.CardValue1Property()) {}
  TCardSelection Selection() const override { return TCardSelection::csNumberAddMissing; }
  TCardValue &Value() override { return m_Value; }
  QString BeforeAmount(const TValueCardWrite &write) override {
    PrepareMemoryLoad(m_Card, write);
    return {};
  }

private:
  TCurrencyCardValue m_Value;
};

class TSchulthessValue : public TCountingValueCard<TSchulthessValueCard> {
public:
  explicit TSchulthessValue(TSchulthessValueCard &card)
      : TCountingValueCard(card), m_Value(*card.CardValue1Property()) {}
  TCardSelection Selection() const override { return TCardSelection::csNumberAddMissing; }
  TCardValue &Value() override { return m_Value; }
  QString BeforeAmount(const TValueCardWrite &write) override {
    m_Card.WashKitchenNumberProperty()->SetValue(write.OperatorNo);
    // The fourth card value is zeroed on a load too, not only on a clearing.
    m_Card.CardValue4Property()->SetValue(Currency());
    m_Card.DebitValueProperty()->SetValue(0);
    // Only a clearing zeroes the operator number; a load leaves the one on the card as it stands.
    if (write.Delete)
      m_Card.OperatorNumberProperty()->SetValue(0);
    return {};
  }

private:
  TCurrencyCardValue m_Value;
};

// The Mifare value cards: the balance in a value block.
class TMifareValue : public TNumberedValueCard<TCustomNordivMFCard> {
public:
  // The balance block is passed in because it is found by caption. It is kept twice: as the block
  // itself for its address, and inside the currency adapter for the amount.
  TMifareValue(TCustomNordivMFCard &card, TMifareValueBlockCardProperty &balance)
      : TNumberedValueCard(card), m_Balance(balance), m_Value(balance) {}
  TCardSelection Selection() const override { return TCardSelection::csNumberAddMissing; }
  TCardValue &Value() override { return m_Value; }
  QString BeforeAmount(const TValueCardWrite &write) override {
    SetWord(m_Card, SWashKitchenNumber, write.OperatorNo);
    // The credit date is reset to day zero rather than set to the day of the load; a chip without
    // the field is left alone.
    if (auto *date = PropertyNamed<TMFDateCardProperty>(m_Card, SCreditDate))
      date->SetValue(TDateTime(0));
    m_Balance.SetBlockAddress(0);
    return {};
  }

private:
  TMifareValueBlockCardProperty &m_Balance;
  TCurrencyCardValue m_Value;
};

// The V-Zug memory value card keeps its balance as a word of hundredths,
// 0.00 to 190.00: an amount finer than hundredths is not allowed.
class TVZugCardValue : public TCardValue {
public:
  explicit TVZugCardValue(TVZugValueCard &card) : m_Card(card) {}
  Currency GetValue() const override { return m_Card.GetCardValue(); }
  Currency GetMin() const override { return m_Card.CardValueMin(); }
  Currency GetMax() const override { return m_Card.CardValueMax(); }
  // The amount must survive a round trip through hundredths: 12.34 becomes 1234 and comes back
  // equal, while 12.345 comes back as another amount and is refused, although it lies within the
  // range.
  bool IsAllowed(Currency value) const override {
    return value >= GetMin() && value <= GetMax() && Currency::FromScaled(value.ToScaled(2), 2) == value;
  }
  void SetValue(Currency value) override { m_Card.SetCardValue(value); }
  int Decimals() const override { return 2; }
  std::vector<Currency> Copies() const override {
    TWordCardProperty &balance = *m_Card.CardValue1Property();
    // The stored words are read directly, so the primary and its backups are scaled alike: a word
    // of 1234 is 12.34. The primary comes first.
    std::vector<Currency> copies{Currency::FromScaled(balance.GetValue(), 2)};
    for (TWordCardProperty *backup : BackupsOf<TWordCardProperty>(balance))
      copies.push_back(Currency::FromScaled(backup->GetValue(), 2));
    return copies;
  }
  std::vector<TCustomMemoryCardProperty *> Places() const override {
    return WithBackups(*m_Card.CardValue1Property());
  }

private:
  TVZugValueCard &m_Card;
};

class TVZugValue : public TCountingValueCard<TVZugValueCard> {
public:
  explicit TVZugValue(TVZugValueCard &card) : TCountingValueCard(card), m_Value(card) {}
  TCardSelection Selection() const override { return TCardSelection::csNumberAddMissing; }
  TCardValue &Value() override { return m_Value; }
  QString BeforeAmount(const TValueCardWrite &write) override {
    PrepareMemoryLoad(m_Card, write);
    return {};
  }

private:
  TVZugCardValue m_Value;
};

// The energy value card: its customer number is the PK of its row; a load
// under series 2 makes it a big value card (whole units up to 65000).
class TEnergyValue : public TValueCardAccess {
public:
  explicit TEnergyValue(TEnergyValueCard &card) : m_Card(card), m_Value(*card.CardValueProperty()) {}
  // Reads back the row key that BeforeAmount stored as the customer number, which is why the row
  // is selected by PK.
  int Number() const override { return CardNumberAsInteger(m_Card.CustomerNumberProperty()->GetValue()); }
  TCardSelection Selection() const override { return TCardSelection::csPK; }
  TCardValue &Value() override { return m_Value; }

  QString BeforeAmount(const TValueCardWrite &write) override {
    // Both operator number checks come before the first change, so this refusal leaves the card
    // object as it was.
    TEnergyVCOperatorNumberCardProperty &operatorNumber = *m_Card.OperatorNumberProperty();
    // In normal mode the flag word holds the operator number: 65535 there
    // would make it a big value card.
    if (write.OperatorNo == TEnergyIsBigValueCardCardProperty::BigFlag ||
        !operatorNumber.IsAllowed(write.OperatorNo))
      return Format(SEnergyOperatorNo.Load(), {int(write.OperatorNo)});
    // Zeroed on loads and clearings alike; a counter the chip lacks is skipped.
    for (const char *caption : STerminalCounters)
      SetWord(m_Card, caption, 0);
    // Must be worked out before the customer and operator numbers are overwritten below. A card of
    // row 57 with operator 1200 keeps its machine number when loaded again for 57 and 1200; with
    // operator 1300, for another row, or on a clearing it drops to 0.
    const bool sameMachine = !write.Delete &&
                             m_Card.CustomerNumberProperty()->GetValue() == uint32_t(write.RowPK) &&
                             operatorNumber.GetValue() == write.OperatorNo;
    if (!sameMachine)
      SetWord(m_Card, SMachineNumber, 0);
    // A clearing empties the card before its mode may change.
    if (write.Delete)
      m_Card.CardValueProperty()->SetValue(Currency());
    // Read after a possible clearing, so the mode change and the refusal texts see the same
    // balance.
    const Currency value = m_Card.CardValueProperty()->GetValue();
    try {
      // Throws when the present balance does not fit the new mode: 12.50 cannot become a big
      // card's whole amount. The counters are already reset in the card object by then, so a
      // caller that gets a text back must not write the object.
      m_Card.BigValueCardProperty()->SetBigValueCard(write.BigValueCard);
    } catch (const ERangeError &) {
      const TFormatSettings regional = RegionalFormatSettings();
      if (write.BigValueCard)
        return Format(SNotBigValueCard.Load(), {value, write.CardUnit}, regional);
      return Format(SNotNormalValueCard.Load(),
                    {value, write.CardUnit, TEnergyVCAssetCardProperty::MaxIn(false)}, regional);
    }
    // A negative key wraps to a large unsigned number here, and Number turns it back into the same
    // key.
    m_Card.CustomerNumberProperty()->SetValue(uint32_t(write.RowPK));
    // Set after the mode, because in normal mode this number sits in the very word that marks a
    // big value card.
    operatorNumber.SetValue(write.OperatorNo);
    return {};
  }

  void AfterAmount(const TValueCardWrite &) override {
    SetWord(m_Card, SDebitValue, 0);
    // The mode is read back from the card object, so device and protocol version match what was
    // really set: 1 and 1 for a big card, 0 and 0 for a normal one.
    const bool big = m_Card.IsBigValueCard();
    m_Card.IDProperty()->Device()->SetDevice(big ? 1 : 0);
    m_Card.IDProperty()->ProtocolVersion()->SetValue(big ? 1 : 0);
    // Comes last, when the mode, the numbers and the debit value have their final contents.
    m_Card.InitializeCard();
  }
  std::vector<TCustomMemoryCardProperty *> UsageFields() override {
    // The debit value may be missing on the chip; the null is then dropped and the balance's
    // places remain.
    return BalanceAnd(*this, {PropertyNamed<TWordCardProperty>(m_Card, SDebitValue)});
  }

private:
  TEnergyValueCard &m_Card;
  TCurrencyCardValue m_Value;
};

} // namespace

// Tests only the fineness, not the range: with 2 decimals 500.00 passes even where the maximum is
// 190.00, while 0.005 fails. With 0 decimals 2.50 fails.
bool TCardValue::Keeps(Currency amount) const {
  return Currency::FromScaled(amount.ToScaled(Decimals()), Decimals()) == amount;
}

// The default for a card without a debit value to watch: the balance and its backups alone.
std::vector<TCustomMemoryCardProperty *> TValueCardAccess::UsageFields() {
  return Value().Places();
}

std::vector<TCustomMemoryCardProperty *> TCurrencyCardValue::Places() const {
  return WithBackups(m_Property);
}

std::vector<Currency> TCurrencyCardValue::Copies() const {
  // The primary copy goes first, then the backups the chip has; a card without backups gives one
  // entry, which cannot disagree with itself.
  std::vector<Currency> copies{m_Property.GetValue()};
  for (TCurrencyCardProperty *backup : BackupsOf<TCurrencyCardProperty>(m_Property))
    copies.push_back(backup->GetValue());
  return copies;
}

int CardNumberAsInteger(int64_t number) {
  // Accepts 0 to 4294967295. Numbers above 2147483647 come out negative, for instance 4294967295
  // as -1, so a negative result is still a valid card number.
  if (number < 0 || number > int64_t(std::numeric_limits<uint32_t>::max()))
    throw ERangeError();
  return int(uint32_t(number));
}

// Gives null for a class that is not handled, so the result must be tested before use. The exact
// class match is what makes each cast below valid.
std::unique_ptr<TValueCardAccess> ValueCardAccess(TCustomMemoryCard &card) {
  if (IsExactly<TMaltorenValueCard>(card))
    return std::make_unique<TMaltorenValue>(static_cast<TMaltorenValueCard &>(card));
  if (IsExactly<TSchulthessValueCard>(card))
    return std::make_unique<TSchulthessValue>(static_cast<TSchulthessValueCard &>(card));
  if (IsExactly<TVZugValueCard>(card))
    return std::make_unique<TVZugValue>(static_cast<TVZugValueCard &>(card));
  if (IsExactly<TEnergyValueCard>(card))
    return std::make_unique<TEnergyValue>(static_cast<TEnergyValueCard &>(card));
  // Maltoren Mifare cards match with their derived classes too, the other two only exactly.
  const bool mifare = dynamic_cast<TMaltorenMFValueCard *>(&card) ||
                      IsExactly<TSchulthessMFValueCard>(card) || IsExactly<TVZugMFValueCard>(card);
  // A Mifare card on which no available balance block is found falls through to null, just like an
  // unhandled class.
  if (mifare)
    if (auto *balance = PropertyNamed<TMifareValueBlockCardProperty>(card, SCardBalance))
      return std::make_unique<TMifareValue>(static_cast<TCustomNordivMFCard &>(card), *balance);
  return nullptr;
}
