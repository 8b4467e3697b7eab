// Checks every registered kind's layout: each field lies inside the image,
// keeps clear of the header words and of every other field, carries a
// caption (unless it is a group that is never shown as a whole), and its
// default is a value it accepts (Mifare kinds: also clear of block 0 and the
// sector trailers).
#include "cards/families/MaltorenCards.h"
#include "cards/families/SchulthessCards.h"
#include "cards/model/SC_MifareDefs.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using S = TSmartCardType;

template <class P> bool DefaultAllowed(const TCustomMemoryCardProperty *property, bool &known) {
  if (const auto *typed = dynamic_cast<const P *>(property)) {
    known = true;
    return typed->IsAllowed(typed->GetDefault());
  }
  return false;
}

bool DefaultIsAllowed(const TCustomMemoryCardProperty *property) {
  bool known = false;
  const bool allowed = DefaultAllowed<TWordCardProperty>(property, known) ||
                       DefaultAllowed<TCurrencyCardProperty>(property, known);
  return known ? allowed : true;
}

// Fields whose default is not among their values, so that SetDefault keeps the stored word.
bool RefusesItsDefaultOnPurpose(const TCustomMemoryCard &card, int address) {
  return card.ClassName() == QStringLiteral("TMaltorenMFParameterCard") && address == 1988;
}

// The fields lie inside the card's memory, clear of the header words, of
// Mifare sector trailers and of each other.
void CheckLayout(const TCustomMemoryCard &card, const std::vector<TCardLayout::TEntry> &fields) {
  const S chip = card.GetSmartCardType();
  std::vector<int> owner(size_t(card.MemorySize()), -1);
  for (TQXHeaderField field :
       {TQXHeaderField::CardType, TQXHeaderField::CardNumberLow, TQXHeaderField::CardNumberHigh,
        TQXHeaderField::FormattingDate, TQXHeaderField::FormattingTerminal, TQXHeaderField::CardUser}) {
    const int address = HeaderFieldAddress(chip, field);
    for (int b = address; b >= 0 && b < address + 2; ++b)
      owner[size_t(b)] = -2;
  }
  if (card.IsMifare())
    for (int b = 0; b < card.MemorySize(); ++b)
      if (b < 16 || MifareIsTrailerBlock(uint32_t(b / 16)))
        owner[size_t(b)] = -2;
  for (size_t i = 0; i < fields.size(); ++i) {
    const TCustomMemoryCardProperty *property = fields[i].Property;
    const int start = property->EffectiveAddress();
    const int end = start + property->GetSize();
    SCOPED_TRACE(testing::Message() << "field at " << fields[i].Address);
    EXPECT_EQ(property->Address(), fields[i].Address);
    EXPECT_TRUE(!property->GetAvailable() || !property->GetCaption().isEmpty());
    EXPECT_TRUE(DefaultIsAllowed(property) || RefusesItsDefaultOnPurpose(card, fields[i].Address));
    ASSERT_GE(start, 0);
    ASSERT_LE(end, card.MemorySize());
    if (!property->GetAvailable())
      continue; // a group never shown as a whole: its items place themselves around the trailers
    for (int b = start; b < end; ++b) {
      EXPECT_EQ(owner[size_t(b)], -1) << "byte " << b;
      owner[size_t(b)] = int(i);
    }
  }
}

// The fields of a kind made from layout tables; of any other kind the
// properties it adds to the header.
std::vector<TCardLayout::TEntry> LayoutFieldsOf(TCustomSmartCard *card) {
  if (const auto *fields = dynamic_cast<const TCardLayoutFields *>(card))
    return fields->LayoutFields();
  std::vector<TCardLayout::TEntry> entries;
  TCustomSmartCardPropertyCollection *properties = card->Properties();
  for (int i = 0; i < properties->Count(); ++i) {
    auto *property = dynamic_cast<TCustomMemoryCardProperty *>(properties->Items(i));
    if (property && !dynamic_cast<TQXHeaderCardProperty *>(property))
      entries.push_back({property->Address(), property});
  }
  EXPECT_FALSE(entries.empty()) << "a kind without fields of its own";
  return entries;
}

std::vector<S> LintChips(const TSmartCardClass &cls) {
  const auto probe = cls.Create(S::SCT_CL_MIFARE_4K);
  const TSmartCardTypes supported =
      dynamic_cast<TCustomMemoryCard &>(*probe).MemoryCardClass().SupportedSmartCardTypes();
  std::vector<S> chips;
  for (S chip : {S::SCT_I2C_2K, S::SCT_SLE_4442, S::SCT_MX_4K, S::SCT_CL_MIFARE_1K, S::SCT_CL_MIFARE_4K})
    if (supported.Contains(chip))
      chips.push_back(chip);
  return chips;
}

TEST(LayoutLint, FieldsOfEveryRegisteredKindFitAndDoNotOverlap) {
  for (const TCardClassRegistration &registration : RegisterSchulthessCards()) {
    for (S chip : LintChips(*registration.CardClass)) {
      SCOPED_TRACE((registration.CardClass->ClassName() + " on " + ChipTypeName(chip)).toStdString());
      auto card = registration.CardClass->Create(chip);
      CheckLayout(dynamic_cast<const TCustomMemoryCard &>(*card), LayoutFieldsOf(card.get()));
    }
  }
}

TEST(LayoutLint, FieldsOfEveryMaltorenKindFitAndDoNotOverlap) {
  for (const TCardClassRegistration &registration : RegisterMaltorenCards()) {
    TSmartCardTypes chips = registration.CardClass->DefaultSmartCardTypes();
    if (chips.IsEmpty())
      chips = {S::SCT_I2C_2K, S::SCT_SLE_4442, S::SCT_MX_4K};
    for (int ordinal = 0; ordinal < SmartCardTypeCount; ++ordinal) {
      const S chip = SmartCardTypeFromOrdinal(ordinal);
      if (!chips.Contains(chip))
        continue;
      SCOPED_TRACE((registration.CardClass->ClassName() + " on " + ChipTypeName(chip)).toStdString());
      auto card = registration.CardClass->Create(chip);
      CheckLayout(dynamic_cast<const TCustomMemoryCard &>(*card), LayoutFieldsOf(card.get()));
    }
  }
}

// A layout that names a backup head it does not have is refused.
constexpr TResourceString SCaption{nullptr, "Feld"};
constexpr TCardFieldDef BrokenFields[] = {WordField(60, SCaption, 0, 10, 0).BackupOf(62)};

class TBrokenLayoutCard : public TSchulthessCard {
  QX_DECLARE_NORDIVCARD(TBrokenLayoutCard, TSchulthessCard)
public:
  using TSchulthessCard::TSchulthessCard;
  static QString GetCardName() { return QStringLiteral("Kaputt"); }
  static TQXCardType CardType() { return TQXCardType::qxValueCard; }

protected:
  TCardLayoutDef KindLayout() const override { return {BrokenFields, {}}; }
};

TEST(LayoutLint, UnknownBackupHeadIsRefused) {
  EXPECT_THROW(QXCreate<TBrokenLayoutCard>(S::SCT_I2C_2K), EQXCardError);
}

} // namespace
