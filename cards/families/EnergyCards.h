#pragma once

// The memory card kinds of the energy and access terminals (key set uUser8).
// Most kinds are field tables (CardLayout.h); the value card carries its own
// property classes: a customer number in two word orders, a big-value mode
// that moves the operator number and changes the value's unit, and fifteen
// transfer records written by the terminals.
#include "cards/families/CardLayout.h"
#include "cards/model/CommonCards.h"
#include "cards/model/MifareCardProperties.h"

#include <array>
#include <memory>
#include <vector>

class TEnergyValueCard;

// A word in the SLE header, present only on chips with protection memory;
// always absolute.
class TSLEOnlyWordCardProperty : public TWordCardProperty {
  QX_DECLARE_CLASS(TSLEOnlyWordCardProperty, TWordCardProperty)
public:
  TSLEOnlyWordCardProperty(TCustomMemoryCard *card, int address, const TResourceString *caption,
                           std::vector<uint16_t> extraValues, uint16_t defaultValue, uint16_t min,
                           uint16_t max)
      : TWordCardProperty(card, address, caption, std::move(extraValues), false, false, defaultValue, min,
                          max) {}
  bool GetAvailable() const override;
};

// A 32-bit customer number of two memory words at 2 (34 on SLE chips); a
// validation pass never resets it.
class TCustomEnergyCustomerNumberCardProperty : public TCardinalCardProperty {
  QX_DECLARE_CLASS(TCustomEnergyCustomerNumberCardProperty, TCardinalCardProperty)
public:
  TCustomEnergyCustomerNumberCardProperty(TCustomMemoryCard *card, const TResourceString *caption);

  uint32_t GetValue() const override;
  void SetValue(uint32_t value) override;
  void ValidateOrDefault() override {}

protected:
  // Whether the high word lies first, at the lower address.
  virtual bool HighWordFirst() const = 0;
};

// SLE chips: high word first; other chips: low word first.
class TEnergyCustomerNumberCardProperty : public TCustomEnergyCustomerNumberCardProperty {
  QX_DECLARE_CLASS(TEnergyCustomerNumberCardProperty, TCustomEnergyCustomerNumberCardProperty)
public:
  using TCustomEnergyCustomerNumberCardProperty::TCustomEnergyCustomerNumberCardProperty;

protected:
  bool HighWordFirst() const override { return MemoryCard()->HasSLEHeader(); }
};

// The same four bytes in the other word order.
class TEnergyCustomerNumberVKTCardProperty : public TCustomEnergyCustomerNumberCardProperty {
  QX_DECLARE_CLASS(TEnergyCustomerNumberVKTCardProperty, TCustomEnergyCustomerNumberCardProperty)
public:
  using TCustomEnergyCustomerNumberCardProperty::TCustomEnergyCustomerNumberCardProperty;

protected:
  bool HighWordFirst() const override { return !MemoryCard()->HasSLEHeader(); }
};

// The big-value flag (65535) at 12, its backup at 34; in normal mode the
// same words hold the operator number. The backup is there only in big mode.
class TEnergyIsBigValueCardCardProperty : public TWordCardProperty {
  QX_DECLARE_CLASS(TEnergyIsBigValueCardCardProperty, TWordCardProperty)
public:
  static constexpr uint16_t BigFlag = 65535;

  TEnergyIsBigValueCardCardProperty(TEnergyValueCard *card, bool backup);

  bool IsBigValueCard() const { return GetValue() == BigFlag; }
  // Switches the card between normal and big mode, keeping operator number
  // and value; only SLE cards become big. ERangeError, and nothing changes,
  // when the value does not fit the other mode.
  void SetBigValueCard(bool flag);

  void SetDefault() override {}
  bool GetAvailable() const override;
  bool GetVisible() const override { return GetAvailable(); }

private:
  TEnergyValueCard *m_Card;
  bool m_Backup;
};

// The operator number: at 28 in big mode, else 12 (backup 34), relative.
// The backup is not there in big mode.
class TEnergyVCOperatorNumberCardProperty : public TWordCardProperty {
  QX_DECLARE_CLASS(TEnergyVCOperatorNumberCardProperty, TWordCardProperty)
public:
  TEnergyVCOperatorNumberCardProperty(TEnergyValueCard *card, bool backup);

  int EffectiveAddress() const override;
  bool GetAvailable() const override;
  bool GetVisible() const override { return GetAvailable(); }
  // Outside big mode the main number lies on the flag word: 65535 there would
  // switch the card to big mode unseen (an I2C card too, and the card value
  // not converted), so only SetBigValueCard writes it.
  bool IsAllowed(uint16_t value) const override;

private:
  TEnergyValueCard *m_Card;
  bool m_Backup;
};

// The card value: hundredths up to 650.00, in big mode whole units up to 65000.
class TEnergyVCAssetCardProperty : public TCurrencyCardProperty {
  QX_DECLARE_CLASS(TEnergyVCAssetCardProperty, TCurrencyCardProperty)
public:
  TEnergyVCAssetCardProperty(TEnergyValueCard *card, int address, const TResourceString *caption);

  int GetDecimals() const override;
  Currency GetMax() const override;
  // The limits of the given mode.
  static int DecimalsIn(bool big) { return big ? 0 : 2; }
  static Currency MaxIn(bool big) { return big ? Currency::FromUnits(65000) : Currency::FromCents(65000); }

private:
  TEnergyValueCard *m_Card;
};

// The currency word at 28; in big mode that word holds the operator number.
class TEnergyVCCurrencyCardProperty : public TWordCardProperty {
  QX_DECLARE_CLASS(TEnergyVCCurrencyCardProperty, TWordCardProperty)
public:
  TEnergyVCCurrencyCardProperty(TEnergyValueCard *card, int address, const TResourceString *caption);

  bool GetAvailable() const override;
  bool GetVisible() const override { return GetAvailable(); }

private:
  TEnergyValueCard *m_Card;
};

// The device byte, 0..6.
class TEnergyDeviceCardProperty : public TByteCardProperty {
  QX_DECLARE_CLASS(TEnergyDeviceCardProperty, TByteCardProperty)
public:
  TEnergyDeviceCardProperty(TCustomMemoryCard *card, int address, const TResourceString *caption)
      : TByteCardProperty(card, address, caption, {}, true, false, 1, 0, 6) {}

  // The byte; the default when it cannot be read.
  int8_t GetDevice() const;
  // ERangeError for a negative device.
  void SetDevice(int8_t value);
};

// The protocol-version byte, 0..1.
class TEnergyProtocolVersionCardProperty : public TByteCardProperty {
  QX_DECLARE_CLASS(TEnergyProtocolVersionCardProperty, TByteCardProperty)
public:
  TEnergyProtocolVersionCardProperty(TCustomMemoryCard *card, int address, const TResourceString *caption)
      : TByteCardProperty(card, address, caption, {}, true, false, 1, 0, 1) {}
};

// The device and protocol-version bytes of one card, seen together.
class TEnergyIDCardProperty : public TQXObject {
  QX_DECLARE_CLASS(TEnergyIDCardProperty, TQXObject)
public:
  TEnergyIDCardProperty(TEnergyDeviceCardProperty *device, TEnergyProtocolVersionCardProperty *protocol)
      : m_Device(device), m_Protocol(protocol) {}

  TEnergyDeviceCardProperty *Device() const { return m_Device; }
  TEnergyProtocolVersionCardProperty *ProtocolVersion() const { return m_Protocol; }

private:
  TEnergyDeviceCardProperty *m_Device;
  TEnergyProtocolVersionCardProperty *m_Protocol;
};

// The date a terminal took the card's data: the word year, then the word
// month x 100 + day. A year 0, a second word up to 101 or an impossible date
// read as no date (0); writing no date writes two zeros.
class TEnergyVCTransferDataDateProperty : public TAbstractDateCardProperty {
  QX_DECLARE_CLASS(TEnergyVCTransferDataDateProperty, TAbstractDateCardProperty)
public:
  TEnergyVCTransferDataDateProperty(TCustomMemoryCard *card, int address, const TResourceString *caption);

  int GetSize() const override { return 4; }
  TDateTime GetValue() const override;
  void SetValue(TDateTime value) override;
};

// One transfer record of a terminal ending at address b: three values, three
// addresses and a check byte, each its own property on the card, listed
// after the record as address and value pairs, then the check byte. The
// record is valid when its parts are and the check byte is the XOR of the other
// nine bytes.
class TEnergyVCTransferDataProperty : public TCustomMemoryCardProperty {
  QX_DECLARE_CLASS(TEnergyVCTransferDataProperty, TCustomMemoryCardProperty)
public:
  TEnergyVCTransferDataProperty(TCustomMemoryCard *card, int endAddress, int recordNumber);

  enum TPart { Value1, Value2, Value3, Address1, Address2, Address3, CheckByte, PartCount };

  int RecordNumber() const { return m_RecordNumber; }
  TCustomMemoryCardProperty *Part(TPart part) const { return m_Parts[size_t(part)]; }
  // The XOR of the value and address bytes.
  uint8_t ComputedCheckByte() const;

  int GetSize() const override { return 10; }
  // The caption text, a blank and the record number.
  QString GetCaption() const override;
  bool IsValid() const override;
  void SetDefault() override;
  QString GetText() const override { return {}; }
  QString GetHint() const override;
  QString GetValuesText() const override { return {}; }
  void SetText(const QString &) override {}
  void Increment() override {}
  void Decrement() override {}

protected:
  // Creates the parts after the record.
  void Init() override;

private:
  int m_RecordNumber;
  std::array<TCustomMemoryCardProperty *, PartCount> m_Parts{};
};

// The base of the memory kinds: the header with the backups of card user
// and type and two test places, then the kind's own fields.
class TEnergyCard : public TCustomNordivCard, public TCardLayoutFields {
  QX_DECLARE_CLASS(TEnergyCard, TCustomNordivCard)
public:
  using TCustomNordivCard::TCustomNordivCard;

  static TQXCardUser CardUser() { return TQXCardUser::uUser8; }

  void CreateProperties() override;

  static TCardLayoutDef HeaderLayout();

protected:
  // The kind's own fields, created after the header extension.
  virtual void CreateKindProperties() {}
};

class TEnergyValueCard : public TEnergyCard {
  QX_DECLARE_NORDIVCARD(TEnergyValueCard, TEnergyCard)
public:
  using TEnergyCard::TEnergyCard;
  static QString GetCardName();
  static TQXCardType CardType() { return TQXCardType::qxValueCard; }

  static constexpr int TransferRecordCount = 15;
  // The area the terminals write, refilled by InitializeCard (absolute).
  static constexpr int ReversedAreaStart = 84;
  static constexpr int ReversedAreaLength = 170;

  bool IsBigValueCard() const { return m_BigValueCard && m_BigValueCard->IsBigValueCard(); }

  // The card's number as the application sees it.
  TEnergyCustomerNumberCardProperty *CustomerNumberProperty() const { return m_CustomerNumber; }
  TEnergyCustomerNumberVKTCardProperty *CustomerNumberVKTProperty() const { return m_CustomerNumberVKT; }
  // The value; writing it writes "Kartenwert 2" and "Kartenwert 3".
  TEnergyVCAssetCardProperty *CardValueProperty() const { return m_Asset; }
  TEnergyVCOperatorNumberCardProperty *OperatorNumberProperty() const { return m_OperatorNumber; }
  TEnergyVCOperatorNumberCardProperty *BackupOperatorNumberProperty() const { return m_BackupOperatorNumber; }
  TEnergyIsBigValueCardCardProperty *BigValueCardProperty() const { return m_BigValueCard; }
  TEnergyIsBigValueCardCardProperty *BackupBigValueCardProperty() const { return m_BackupBigValueCard; }
  TEnergyVCCurrencyCardProperty *CurrencyProperty() const { return m_Currency; }
  TEnergyIDCardProperty *IDProperty() const { return m_ID.get(); }
  TEnergyVCTransferDataDateProperty *TransferDateProperty() const { return m_TransferDate; }
  // Record i = 0..14, the one ending at 200 - 10 i.
  TEnergyVCTransferDataProperty *TransferRecord(int index) const;

  // Clears what the terminals wrote before a loaded card is written.
  void InitializeCard();
  // Up to 170 bytes, padded with 0xFF, reversed and written pair by pair
  // swapped from absolute address 84.
  void WriteReversedArea(const QByteArray &bytes);

protected:
  void CreateKindProperties() override;

private:
  TEnergyCustomerNumberCardProperty *m_CustomerNumber = nullptr;
  TEnergyCustomerNumberVKTCardProperty *m_CustomerNumberVKT = nullptr;
  TEnergyVCOperatorNumberCardProperty *m_OperatorNumber = nullptr;
  TEnergyVCOperatorNumberCardProperty *m_BackupOperatorNumber = nullptr;
  TEnergyIsBigValueCardCardProperty *m_BigValueCard = nullptr;
  TEnergyIsBigValueCardCardProperty *m_BackupBigValueCard = nullptr;
  TEnergyVCAssetCardProperty *m_Asset = nullptr;
  TEnergyVCCurrencyCardProperty *m_Currency = nullptr;
  std::unique_ptr<TEnergyIDCardProperty> m_ID;
  TEnergyVCTransferDataDateProperty *m_TransferDate = nullptr;
  std::array<TEnergyVCTransferDataProperty *, TransferRecordCount> m_Records{};
};

// The service card: the transfer words a terminal wrote, indexed by their
// word number i (address 2 i).
class TEnergyServiceCard : public TEnergyCard {
  QX_DECLARE_NORDIVCARD(TEnergyServiceCard, TEnergyCard)
public:
  using TEnergyCard::TEnergyCard;
  static QString GetCardName();
  static TQXCardType CardType() { return TQXCardType::qxServiceCard; }
  static TCardLayoutDef Layout();

  // The word of index 26..100 or 103..106; null for other indexes.
  TWordCardProperty *GetTransferWord(int index) const;

protected:
  void CreateKindProperties() override { m_Kind.Create(this, Layout()); }
};

// A service card with the device and protocol-version bytes.
class TEnergyServiceCardX1 : public TEnergyServiceCard {
  QX_DECLARE_NORDIVCARD(TEnergyServiceCardX1, TEnergyServiceCard)
public:
  using TEnergyServiceCard::TEnergyServiceCard;
  static QString GetCardName();
  static TQXCardType CardType() { return TQXCardType::qxServiceCard7; }

  TEnergyIDCardProperty *IDProperty() const { return m_ID.get(); }

protected:
  void CreateKindProperties() override;

private:
  std::unique_ptr<TEnergyIDCardProperty> m_ID;
};

class TEnergyServiceCardX2 : public TEnergyServiceCardX1 {
  QX_DECLARE_NORDIVCARD(TEnergyServiceCardX2, TEnergyServiceCardX1)
public:
  using TEnergyServiceCardX1::TEnergyServiceCardX1;
  static QString GetCardName();
  static TQXCardType CardType() { return TQXCardType::qxServiceCard9; }
};

// The layouts of the collector, parameter and loading cards.
TCardLayoutDef EnergyCollectorLayout();
TCardLayoutDef EnergyParameterLayout();
TCardLayoutDef EnergyVorlanLayout();

// A kind that differs from the others only by type, name and layout table.
#define QX_ENERGY_KIND(cls, type, layout)                                                                    \
  class cls : public TEnergyCard {                                                                           \
    QX_DECLARE_NORDIVCARD(cls, TEnergyCard)                                                                  \
  public:                                                                                                    \
    using TEnergyCard::TEnergyCard;                                                                          \
    static QString GetCardName();                                                                            \
    static TQXCardType CardType() { return TQXCardType::type; }                                              \
                                                                                                             \
  protected:                                                                                                 \
    void CreateKindProperties() override { m_Kind.Create(this, layout); }                                    \
  };

QX_ENERGY_KIND(TEnergyCollectorCard, qxCollectorCard, EnergyCollectorLayout())
QX_ENERGY_KIND(TEnergyParameterCard, qxParameterCard, EnergyParameterLayout())
QX_ENERGY_KIND(TEnergyVorlanCard, qxVorlanCard, EnergyVorlanLayout())
// The kinds whose layout is the common base alone.
QX_ENERGY_KIND(TEnergyAdminCard, qxAdminCard, TCardLayoutDef{})
QX_ENERGY_KIND(TEnergyCounterCard, qxCounterCard, TCardLayoutDef{})
QX_ENERGY_KIND(TEnergyCodeCard, qxTransactionCard, TCardLayoutDef{})
#undef QX_ENERGY_KIND

// --- Mifare kinds

// The operator number of a Mifare card, 1000..9999 (or 0): a card works only
// at the systems of its operator.
class TEnergyOperatorNumberCardProperty : public TWordCardProperty {
  QX_DECLARE_CLASS(TEnergyOperatorNumberCardProperty, TWordCardProperty)
public:
  TEnergyOperatorNumberCardProperty(TCustomMemoryCard *card, int address, const TResourceString *caption)
      : TWordCardProperty(card, address, caption, {0}, false, false, 0, 1000, 9999) {}
  QString GetHint() const override;
};

// The balance of a Mifare value card.
class TEnergyMFValueCardProperty : public TMifareValueBlockCardProperty {
  QX_DECLARE_CLASS(TEnergyMFValueCardProperty, TMifareValueBlockCardProperty)
public:
  using TMifareValueBlockCardProperty::TMifareValueBlockCardProperty;
  QString GetHint() const override;
};

// The date and time a hardware-test card was made.
class TEnergyMFDateTimeProperty : public TMFDateTimeCardProperty {
  QX_DECLARE_CLASS(TEnergyMFDateTimeProperty, TMFDateTimeCardProperty)
public:
  TEnergyMFDateTimeProperty(TCustomMemoryCard *card, int address, const TResourceString *caption)
      : TMFDateTimeCardProperty(card, address, caption, {}, false, false, TDateTime(0), TDateTime(0),
                                TDateTime(65535)) {}
  QString GetHint() const override;
};

// The base of the Mifare kinds: the Mifare header, then the kind's fields.
class TEnergyMFCard : public TCustomNordivMFCard {
  QX_DECLARE_CLASS(TEnergyMFCard, TCustomNordivMFCard)
public:
  using TCustomNordivMFCard::TCustomNordivMFCard;

  static TQXCardUser CardUser() { return TQXCardUser::uUser8; }
  static TMifareKeyRoutine KeyAlgorithm() { return MifareKeyRoutine(TQXCardUser::uUser8); }

  void CreateProperties() override;
  // The chip type of the kind; the blank's texts of the base.
  void GetCardData(TNordivCardData &data) const override;

protected:
  virtual void CreateKindProperties() {}
  // The one chip the kind is made on.
  virtual TSmartCardType KindChip() const = 0;
};

#define QX_ENERGY_MF_KIND(cls, type, chip)                                                                   \
  class cls : public TEnergyMFCard {                                                                         \
    QX_DECLARE_NORDIVCARD(cls, TEnergyMFCard)                                                                \
  public:                                                                                                    \
    using TEnergyMFCard::TEnergyMFCard;                                                                      \
    static QString GetCardName();                                                                            \
    static TSmartCardTypes DefaultSmartCardTypes() { return SupportedSmartCardTypes(); }                     \
    static TSmartCardTypes SupportedSmartCardTypes() { return {TSmartCardType::chip}; }                      \
    static TQXCardType CardType() { return TQXCardType::type; }                                              \
                                                                                                             \
  protected:                                                                                                 \
    TSmartCardType KindChip() const override { return TSmartCardType::chip; }                                \
    void CreateKindProperties() override;                                                                    \
  };

QX_ENERGY_MF_KIND(TEnergyMFValueCard, qxValueCard, SCT_CL_MIFARE_4K)
QX_ENERGY_MF_KIND(TEnergyMFVorlanCard, qxVorlanCard, SCT_CL_MIFARE_1K)
QX_ENERGY_MF_KIND(TEnergyMFCounterCard, qxCounterCard, SCT_CL_MIFARE_1K)
QX_ENERGY_MF_KIND(TEnergyMFServiceCard, qxServiceCard, SCT_CL_MIFARE_4K)
QX_ENERGY_MF_KIND(TEnergyMFAdminCard, qxAdminCard, SCT_CL_MIFARE_1K)
#undef QX_ENERGY_MF_KIND

// The hardware-test card also reads and writes sectors 31..39 (blocks 124..243).
class TEnergyMFHardwareTestCard : public TEnergyMFCard {
  QX_DECLARE_NORDIVCARD(TEnergyMFHardwareTestCard, TEnergyMFCard)
public:
  using TEnergyMFCard::TEnergyMFCard;
  static QString GetCardName();
  static TSmartCardTypes DefaultSmartCardTypes() { return SupportedSmartCardTypes(); }
  static TSmartCardTypes SupportedSmartCardTypes() { return {TSmartCardType::SCT_CL_MIFARE_4K}; }
  static TQXCardType CardType() { return TQXCardType::qxServiceCard2; }

  static constexpr int FirstTestBlock = 124;
  static constexpr int LastTestBlock = 243;

  void InitWorkSpace(int index, TSmartCardWorkSpace &area) override;

protected:
  TSmartCardType KindChip() const override { return TSmartCardType::SCT_CL_MIFARE_4K; }
  void CreateKindProperties() override;
};

// The classes to register, in order: the memory kinds under "Energie", then
// the Mifare kinds under "Energie MF".
std::vector<TCardClassRegistration> RegisterEnergyCards();
// Unit end (traced only).
void FinalizeEnergyCards();
