#pragma once

// Test doubles of the memory card: a card kind without a layout of its own,
// kinds with each PSC kind, a word property and a relation.
#include "cards/model/MemoryCard.h"

#include <QByteArray>

#include <memory>

namespace qxtest {

class TTestMemoryCard : public TCustomMemoryCard {
  QX_DECLARE_MEMORYCARD(TTestMemoryCard, TCustomMemoryCard)
public:
  using TCustomMemoryCard::TCustomMemoryCard;

  static constexpr TCardPSC FixedPSC{0x12, 0x34, 0x56};

  static QString GetCardName() { return QStringLiteral("Speicher-Testkarte"); }
  static TSmartCardTypes DefaultSmartCardTypes() { return {TSmartCardType::SCT_I2C_1K}; }
  static TCardPSC GetFixedPSC() { return FixedPSC; }
  void CreateProperties() override {}
};

// A card kind whose class answers the given PSC kind.
template <int Kind> class TPSCKindCard : public TTestMemoryCard {
  QX_DECLARE_MEMORYCARD(TPSCKindCard, TTestMemoryCard)
public:
  using TTestMemoryCard::TTestMemoryCard;
  static int PSCKind() { return Kind; }
};

template <class C = TTestMemoryCard> std::unique_ptr<C> NewMemoryCard(TSmartCardType type) {
  return QXCreate<C>(type);
}

// Bytes from a text of hexadecimal pairs ("12 34").
QByteArray Bytes(const char *hex);

// A word at an address; counts how often it is assigned to.
class TProbeProperty : public TCustomMemoryCardProperty {
  QX_DECLARE_CLASS(TProbeProperty, TCustomMemoryCardProperty)
public:
  TProbeProperty(TCustomMemoryCard *card, int address, bool relative = false, bool readOnly = false)
      : TCustomMemoryCardProperty(card, readOnly, relative, nullptr, address) {}

  int HeaderWord = -1;
  int Assigned = 0;

  uint16_t GetValue() const { return ReadWordValue(EffectiveAddress()); }
  void SetValue(uint16_t value) { WriteWordValue(EffectiveAddress(), value); }

  int GetSize() const override { return 2; }
  void SetDefault() override { SetValue(0); }
  QString GetText() const override { return QString::number(GetValue()); }
  QString GetHint() const override { return {}; }
  QString GetValuesText() const override { return {}; }
  void SetText(const QString &text) override { SetValue(uint16_t(text.toUInt())); }
  void Increment() override {}
  void Decrement() override {}

protected:
  int SLEHeaderWordNumber() const override { return HeaderWord; }
  void AssignTo(TQXPersistentBase *Dest) const override {
    TCustomMemoryCardProperty::AssignTo(Dest);
    if (auto *dest = dynamic_cast<TProbeProperty *>(Dest)) {
      ++dest->Assigned;
      dest->SetValue(GetValue());
    }
  }
};

// Valid when its two members hold equal values; records its destruction.
class TEqualRelation : public TMemoryCardPropertyRelation {
  QX_DECLARE_CLASS(TEqualRelation, TMemoryCardPropertyRelation)
public:
  explicit TEqualRelation(bool *destroyed = nullptr) : m_Destroyed(destroyed) { SetMemberCount(2); }
  ~TEqualRelation() override {
    if (m_Destroyed)
      *m_Destroyed = true;
  }
  bool IsValid() const override;

private:
  bool *m_Destroyed;
};

} // namespace qxtest
