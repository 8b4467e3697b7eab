#pragma once

// The card header and the base of every card kind of the supported machines.
//
// The header holds five 16-bit fields, read and written with the card's word
// accessor (high byte first on memory chips, low byte first on Mifare), at
// standard places per chip family:
//
//   field                I2C, large I2C, vendor   SLE            Mifare
//   card type            0                        12             64
//   card number          low 2, high 4            low 10, high 8 the serial number in block 0
//   formatting date      6                        4              -
//   formatting terminal  8                        -              -
//   card user            16                       14             - (the class's card user)
//
// The card type and card user of a card kind are class functions: a concrete
// class declares itself with QX_DECLARE_NORDIVCARD and provides, besides the
// class functions of a memory card class,
//   static TQXCardType CardType();
//   static TQXCardUser CardUser();
// and a Mifare kind also `static TMifareKeyRoutine KeyAlgorithm();`.
// qxUnknown and uUnknown mean any type or user: the card keeps what it carries.
#include "cards/model/MemoryCard.h"
#include "cards/model/MifareKeys.h"
#include "cards/model/QXCardDefs.h"

#include <QDate>

#include <array>

// Failures of the system's own cards.
class EQXCardError : public EMemoryCardError {
public:
  using EMemoryCardError::EMemoryCardError;
};

class TCustomNordivCard;

// The card blank of a card kind.
struct TNordivCardData {
  int32_t ChipType = 0; // TSmartCardType ordinal
  QString BlankName;
  QString ArticleNumber;
  QString ShortArticleNumber;
  QString PictureName;
  int32_t Number = 0;
};

// The class functions of a card kind.
class TNordivCardClass {
public:
  TQXCardType CardType() const { return m_CardType(); }
  TQXCardUser CardUser() const { return m_CardUser(); }
  // The key routine of a Mifare kind; null for other kinds.
  TMifareKeyRoutine KeyAlgorithm() const { return m_KeyAlgorithm ? m_KeyAlgorithm() : nullptr; }

  template <class C> static const TNordivCardClass &Of() {
    TMifareKeyRoutine (*keyAlgorithm)() = nullptr;
    if constexpr (requires { C::KeyAlgorithm(); })
      keyAlgorithm = &C::KeyAlgorithm;
    static const TNordivCardClass cls(&C::CardType, &C::CardUser, keyAlgorithm);
    return cls;
  }

private:
  TNordivCardClass(TQXCardType (*cardType)(), TQXCardUser (*cardUser)(), TMifareKeyRoutine (*keyAlgorithm)())
      : m_CardType(cardType), m_CardUser(cardUser), m_KeyAlgorithm(keyAlgorithm) {}

  TQXCardType (*m_CardType)();
  TQXCardUser (*m_CardUser)();
  TMifareKeyRoutine (*m_KeyAlgorithm)();
};

#define QX_DECLARE_NORDIVCARD(cls, parent)                                                                   \
  QX_DECLARE_MEMORYCARD(cls, parent)                                                                         \
public:                                                                                                      \
  const TNordivCardClass &NordivCardClass() const override {                                                 \
    return TNordivCardClass::Of<cls>();                                                                      \
  }                                                                                                          \
                                                                                                             \
private:

enum class TQXHeaderField {
  CardType,
  CardNumberLow,
  CardNumberHigh,
  FormattingDate,
  FormattingTerminal,
  CardUser
};

// The standard address of a header field on a chip; -1 where the chip has none.
int HeaderFieldAddress(TSmartCardType chip, TQXHeaderField field);

// The address that asks a header property for its standard place.
inline constexpr int HeaderStandardAddress = 0x1FFFF;

// A 16-bit header field. A property given an explicit address counts it as
// relative and is not available on SLE and Mifare chips.
class TQXHeaderCardProperty : public TCustomMemoryCardProperty {
  QX_DECLARE_CLASS(TQXHeaderCardProperty, TCustomMemoryCardProperty)
public:
  TQXHeaderCardProperty(TCustomNordivCard *card, TQXHeaderField field, bool readOnly,
                        const TResourceString *caption, int address = HeaderStandardAddress);

  TCustomNordivCard *NordivCard() const { return m_Card; }
  TQXHeaderField Field() const { return m_Field; }
  bool IsStandardPlace() const { return m_Standard; }
  int EffectiveAddress() const override;
  bool GetAvailable() const override;
  int GetSize() const override { return 2; }
  // The header fields neither count up nor down.
  void Increment() override {}
  void Decrement() override {}

protected:
  int SLEHeaderWordNumber() const override;
  // The word at the place; 0 where the chip has none.
  uint16_t ReadField() const;

private:
  TCustomNordivCard *m_Card;
  TQXHeaderField m_Field;
  bool m_Standard;
};

// A header field that holds the code of the card type or the card user.
class TQXCodeCardProperty : public TQXHeaderCardProperty {
  QX_DECLARE_CLASS(TQXCodeCardProperty, TQXHeaderCardProperty)
public:
  using TQXHeaderCardProperty::TQXHeaderCardProperty;

  virtual uint16_t GetRawValue() const { return ReadField(); }
  virtual void SetRawValue(uint16_t value);
  // The code of GetDefault.
  uint16_t DefaultCode() const;

  QString GetText() const override;
  QString GetValuesText() const override;
  // When not valid: the class's code.
  void SetDefault() override;
  // A number (codes above 0xFFFF and other text are ignored) taken through the
  // enumeration, so an unknown code stores the code of "unknown".
  void SetText(const QString &text) override;

protected:
  // The code of the class's value, whether the class takes any value, and a
  // code taken through the enumeration.
  virtual uint16_t ClassCode() const = 0;
  virtual bool ClassTakesAny() const = 0;
  virtual uint16_t Normalized(uint16_t code) const = 0;
  // The number that unreadable text stands for.
  virtual uint16_t TextFallback() const = 0;
  void AssignTo(TQXPersistentBase *Dest) const override;
};

// The card type, stored as its code.
class TQXCardTypeCardProperty : public TQXCodeCardProperty {
  QX_DECLARE_CLASS(TQXCardTypeCardProperty, TQXCodeCardProperty)
public:
  // Caption "Kartentyp" unless another is given.
  explicit TQXCardTypeCardProperty(TCustomNordivCard *card, const TResourceString *caption = nullptr,
                                   int address = HeaderStandardAddress);

  // The class's card type, or the card's current one for a class of any type.
  TQXCardType GetDefault() const { return CardTypeFromCode(DefaultCode()); }
  TQXCardType GetValue() const { return CardTypeFromCode(GetRawValue()); }
  void SetValue(TQXCardType value) { SetRawValue(CardTypeCode(value)); }

  // The type's display text; a code 0 shows the text of qxUnknown.
  QString GetCellText() const override;
  QString GetHint() const override;
  bool IsValid() const override;

protected:
  uint16_t ClassCode() const override;
  bool ClassTakesAny() const override;
  uint16_t Normalized(uint16_t code) const override { return CardTypeCode(CardTypeFromCode(code)); }
  uint16_t TextFallback() const override { return GetRawValue(); }
};

// The card user, stored as its code; on Mifare the class's card user.
class TQXCardUserCardProperty : public TQXCodeCardProperty {
  QX_DECLARE_CLASS(TQXCardUserCardProperty, TQXCodeCardProperty)
public:
  // Caption "User" unless another is given.
  explicit TQXCardUserCardProperty(TCustomNordivCard *card, const TResourceString *caption = nullptr,
                                   int address = HeaderStandardAddress);

  TQXCardUser GetDefault() const { return CardUserFromCode(DefaultCode()); }
  TQXCardUser GetValue() const { return CardUserFromCode(GetRawValue()); }
  void SetValue(TQXCardUser value) { SetRawValue(CardUserCode(value)); }
  uint16_t GetRawValue() const override;
  void SetRawValue(uint16_t value) override;

  QString GetCellText() const override;
  QString GetHint() const override;
  bool IsValid() const override;

protected:
  uint16_t ClassCode() const override;
  bool ClassTakesAny() const override;
  uint16_t Normalized(uint16_t code) const override { return CardUserCode(CardUserFromCode(code)); }
  uint16_t TextFallback() const override { return DefaultCode(); }
};

// Year and week of formatting: (year mod 100) * 100 + week.
class TQXFormattingDateCardProperty : public TQXHeaderCardProperty {
  QX_DECLARE_CLASS(TQXFormattingDateCardProperty, TQXHeaderCardProperty)
public:
  explicit TQXFormattingDateCardProperty(TCustomNordivCard *card);

  // The value for a day: its calendar year and its ISO 8601 week.
  static uint16_t FormattingDateOf(const QDate &date);
  // FormattingDateOf today.
  uint16_t GetDefault() const;
  uint16_t GetValue() const { return ReadField(); }
  void SetValue(uint16_t value);

  QString GetText() const override;
  QString GetValuesText() const override;
  QString GetHint() const override;
  bool IsValid() const override;
  void SetDefault() override;
  // ERangeError above 0xFFFF; text that is no number keeps the value.
  void SetText(const QString &text) override;
};

// The number of the formatting terminal, 1 to 9999.
class TQXFormattingTerminalProperty : public TQXHeaderCardProperty {
  QX_DECLARE_CLASS(TQXFormattingTerminalProperty, TQXHeaderCardProperty)
public:
  explicit TQXFormattingTerminalProperty(TCustomNordivCard *card);

  uint16_t GetDefault() const { return 9999; }
  uint16_t GetValue() const { return ReadField(); }
  // A value that is not allowed is dropped.
  void SetValue(uint16_t value);
  static bool IsAllowed(uint16_t value) { return value >= 1 && value <= 9999; }

  QString GetText() const override;
  QString GetValuesText() const override;
  QString GetHint() const override;
  bool IsValid() const override;
  void SetDefault() override;
  // ERangeError above 0xFFFF; text that is no number keeps the value.
  void SetText(const QString &text) override;
};

// A card number in three parts (a Mifare serial number may need all three).
using TQXCardNumberEx = std::array<uint32_t, 3>;

// The card number: on memory chips two words (low part = number mod 1000,
// high part = number div 1000), so 1 to 19999999; on Mifare the chip's serial
// number in block 0, never written.
class TQXCardNumberCardProperty : public TQXHeaderCardProperty {
  QX_DECLARE_CLASS(TQXCardNumberCardProperty, TQXHeaderCardProperty)
public:
  explicit TQXCardNumberCardProperty(TCustomNordivCard *card);

  static constexpr int64_t MaxNumber = 19999999;

  int GetSize() const override { return 8; }
  // The lower of the two words on memory chips, block 0 on Mifare.
  int EffectiveAddress() const override;
  // GetMin on memory chips (no counter decides numbers here), 0 on Mifare.
  int64_t GetDefault() const;
  TQXCardNumberEx GetDefaultEx() const { return {}; }
  int64_t GetMax() const;
  int64_t GetMin() const;
  // EQXCardError for a 10-byte Mifare serial number (GetValueEx reads it).
  int64_t GetValue() const;
  TQXCardNumberEx GetValueEx() const;
  // Memory chips: ERangeError outside 0 .. MaxNumber; Mifare: nothing.
  void SetValue(int64_t value);
  // Stores nothing.
  void SetValueEx(const TQXCardNumberEx &) {}

  // The number in decimal; a 10-byte serial number as its bytes in hexadecimal.
  QString GetText() const override;
  QString GetValuesText() const override;
  QString GetHint() const override { return {}; }
  bool IsValid() const override;
  void SetDefault() override;
  // A validation pass never renumbers a card.
  void ValidateOrDefault() override {}
  // ERangeError for a negative or too large number; text that is no number keeps the value.
  void SetText(const QString &text) override;

private:
  QByteArray Block0() const;
  uint16_t LowPart() const;
  uint16_t HighPart() const;
};

class TCustomNordivCard : public TCustomMemoryCard {
  QX_DECLARE_CLASS(TCustomNordivCard, TCustomMemoryCard)
public:
  using TCustomMemoryCard::TCustomMemoryCard;

  static uint8_t DefaultViewMode() { return 3; }
  static TCardPSC GetFixedPSC() { return FactoryPSC; }

  virtual const TNordivCardClass &NordivCardClass() const = 0;
  TQXCardType ClassCardType() const { return NordivCardClass().CardType(); }
  TQXCardUser ClassCardUser() const { return NordivCardClass().CardUser(); }

  TQXCardNumberCardProperty *CardNumberProperty() const { return m_CardNumber; }
  TQXCardTypeCardProperty *CardTypeProperty() const { return m_CardType; }
  TQXFormattingDateCardProperty *FormattingDateProperty() const { return m_FormattingDate; }
  TQXFormattingTerminalProperty *FormattingTerminalProperty() const { return m_FormattingTerminal; }
  TQXCardUserCardProperty *CardUserProperty() const { return m_CardUser; }

  // Type, number, date, terminal and user, in this order.
  void CreateProperties() override;
  // The blank header (memory chips), then in update mode the defaults of the
  // five header fields, each only where its value is not valid.
  void PrepareFormat() override;
  // 0, four times "unbekannt" and 0.
  virtual void GetCardData(TNordivCardData &data) const;

private:
  TQXCardNumberCardProperty *m_CardNumber = nullptr;
  TQXCardTypeCardProperty *m_CardType = nullptr;
  TQXFormattingDateCardProperty *m_FormattingDate = nullptr;
  TQXFormattingTerminalProperty *m_FormattingTerminal = nullptr;
  TQXCardUserCardProperty *m_CardUser = nullptr;
};
