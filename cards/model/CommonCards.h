#pragma once

// The card kinds that belong to no machine family: the master card, the
// generic contact and Mifare cards (the fallbacks of card detection) and the
// Mifare ID card.
#include "cards/model/MifareCard.h"

#include <vector>

// A card class with the family name it is registered under and its class
// functions of card type, card user and key routine.
struct TCardClassRegistration {
  QString Family;
  const TSmartCardClass *CardClass;
  const TMemoryCardClass *MemoryClass;
  const TNordivCardClass *NordivClass;

  // The class C with its class functions, under the family name.
  template <class C> static TCardClassRegistration Of(QString family) {
    return {std::move(family), &TSmartCardClass::Of<C>(), &TMemoryCardClass::Of<C>(),
            &TNordivCardClass::Of<C>()};
  }
};

// A card that programs the target card type and user of a machine.
class TMasterCard : public TCustomNordivCard {
  QX_DECLARE_NORDIVCARD(TMasterCard, TCustomNordivCard)
public:
  using TCustomNordivCard::TCustomNordivCard;

  static QString GetCardName() { return CardTypeName(CardType()); }
  static TSmartCardTypes DefaultSmartCardTypes() { return SupportedSmartCardTypes(); }
  static TSmartCardTypes SupportedSmartCardTypes() {
    return TSmartCardTypes::Range(TSmartCardType::SCT_I2C_1K, TSmartCardType::SCT_MX_4K);
  }
  static TQXCardType CardType() { return TQXCardType::qxMasterCard; }
  static TQXCardUser CardUser() { return TQXCardUser::uUnknown; }

  TQXCardTypeCardProperty *TargetCardTypeProperty() const { return m_TargetCardType; }
  TQXCardUserCardProperty *TargetCardUserProperty() const { return m_TargetCardUser; }
  TStringCardProperty *MasterTextProperty() const { return m_MasterText; }

  // The header, "Zielkartentyp" at 18, "Zieluser" at 34 and "Master-Text" at 40 (relative).
  void CreateProperties() override;

private:
  TQXCardTypeCardProperty *m_TargetCardType = nullptr;
  TQXCardUserCardProperty *m_TargetCardUser = nullptr;
  TStringCardProperty *m_MasterText = nullptr;
};

// Any memory card that no registered class claims.
class TNordivCard : public TCustomNordivCard {
  QX_DECLARE_NORDIVCARD(TNordivCard, TCustomNordivCard)
public:
  using TCustomNordivCard::TCustomNordivCard;

  static QString GetCardName();
  static uint8_t DefaultViewMode() { return 1; }
  static TSmartCardTypes DefaultSmartCardTypes() { return SupportedSmartCardTypes(); }
  static TSmartCardTypes SupportedSmartCardTypes() {
    return TSmartCardTypes::Range(TSmartCardType::SCT_I2C_1K, TSmartCardType::SCT_CL_MIFARE_4K);
  }
  static TQXCardType CardType() { return TQXCardType::qxUnknown; }
  static TQXCardUser CardUser() { return TQXCardUser::uUnknown; }
};

// The Mifare cards of the general key set.
class TCommonMFCard : public TCustomNordivMFCard {
  QX_DECLARE_CLASS(TCommonMFCard, TCustomNordivMFCard)
public:
  using TCustomNordivMFCard::TCustomNordivMFCard;

  static TQXCardUser CardUser() { return TQXCardUser::uGlobal; }
  static TMifareKeyRoutine KeyAlgorithm() { return MifareKeyRoutine(TQXCardUser::uGlobal); }
};

// A Mifare 1K card that carries an ID number.
class TMFIDCard : public TCommonMFCard {
  QX_DECLARE_NORDIVCARD(TMFIDCard, TCommonMFCard)
public:
  using TCommonMFCard::TCommonMFCard;

  static QString GetCardName();
  static TSmartCardTypes DefaultSmartCardTypes() { return SupportedSmartCardTypes(); }
  static TSmartCardTypes SupportedSmartCardTypes() { return {TSmartCardType::SCT_CL_MIFARE_1K}; }
  static TQXCardType CardType() { return TQXCardType::qxIDCard; }

  TCardinalCardProperty *IDNumberProperty() const { return m_IDNumber; }

  // The Mifare header, then "ID-Nummer" at sector 1, block 1, byte 8.
  void CreateProperties() override;
  void GetCardData(TNordivCardData &data) const override;

private:
  TCardinalCardProperty *m_IDNumber = nullptr;
};

// Any Mifare card that no registered class claims.
class TNordivMFCard : public TCommonMFCard {
  QX_DECLARE_NORDIVCARD(TNordivMFCard, TCommonMFCard)
public:
  using TCommonMFCard::TCommonMFCard;

  static QString GetCardName();
  static uint8_t DefaultViewMode() { return 2; }
  static TSmartCardTypes DefaultSmartCardTypes() { return SupportedSmartCardTypes(); }
  static TQXCardType CardType() { return TQXCardType::qxUnknown; }
  static TQXCardUser CardUser() { return TQXCardUser::uUnknown; }

  // Every block is read; every block but block 0 and the trailers is written.
  void InitWorkSpace(int index, TSmartCardWorkSpace &area) override;
};

// The classes to register, in order: TMasterCard under "Allgemein", TMFIDCard
// under "Allgemein MF". The fallback classes are not registered.
std::vector<TCardClassRegistration> RegisterCommonCards();
