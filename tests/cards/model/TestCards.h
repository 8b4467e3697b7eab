#pragma once

// Test doubles of the card base: a card with a plain byte image whose areas
// are pages, a property of one byte, and the raw byte and word cells.
#include "cards/model/SmartCard.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace qxtest {

class TTestWorkSpace : public TSmartCardWorkSpace {
  QX_DECLARE_CLASS(TTestWorkSpace, TSmartCardWorkSpace)
public:
  using TSmartCardWorkSpace::TSmartCardWorkSpace;
  QString GetCaption() const override { return Name(); }
  QString GetEraseCaption() const override { return Name() + QStringLiteral(" löschen"); }
};

// Records what the card and its properties do, in order.
struct TTestJournal {
  QStringList Calls;
  int PropertiesFreed = 0;
  // The property whose SetDefault raises, or -1.
  int FailingDefault = -1;
  // The next card construction fails in Clear.
  bool FailNextClear = false;
};

TTestJournal &Journal();

class TTestCard : public TSmartCard {
  QX_DECLARE_SMARTCARD(TTestCard, TSmartCard)
public:
  using TSmartCard::TSmartCard;

  static QString GetCardName() { return QStringLiteral("Testkarte"); }
  static TSmartCardTypes DefaultSmartCardTypes() {
    return {TSmartCardType::SCT_I2C_1K, TSmartCardType::SCT_I2C_2K};
  }

  QByteArray Image;
  // Addresses of the layout's properties; the one at 20 is read-only.
  static constexpr int PropertyAddresses[] = {0, 10, 20};

  TSmartCardWorkSpaceClass WorkSpaceClass() const override {
    return TSmartCardWorkSpaceClass::Of<TTestWorkSpace>();
  }
  QByteArray GetWorkSpaceData(int index) const override;
  int WorkSpaceOfAddress(int address) const override;
  void SetWorkSpaceData(int index, const QByteArray &data) override;
  void Clear() override;
  void SetImage(const QByteArray &image) override { Image = image; }
  QByteArray GetImage() const override { return Image; }
  void PrepareFormat() override { Image.fill('\0'); }
  const TQXClassInfo &PropertyCollectionClass() const override {
    return TSmartCardPropertyCollection::ClassInfo();
  }
  void CreateProperties() override;
  void CreateByteProperties() override;
  void CreateWordProperties() override;
  void EraseWorkSpace(int index) override;
};

// A card kind without preferred chips.
class TPlainTestCard : public TTestCard {
  QX_DECLARE_SMARTCARD(TPlainTestCard, TTestCard)
public:
  using TTestCard::TTestCard;
  static TSmartCardTypes DefaultSmartCardTypes() { return {}; }
  static int Maturity() { return 1; }
  static uint8_t DefaultViewMode() { return 2; }
};

// One byte of the image; valid unless 0xFF.
class TTestProperty : public TSmartCardProperty {
  QX_DECLARE_CLASS(TTestProperty, TSmartCardProperty)
public:
  static const TResourceString Caption; // "Wert"

  TTestProperty(TCustomSmartCard *card, int address, bool readOnly, int index);
  ~TTestProperty() override;

  int GetAddress() const override { return m_Address; }
  QString GetLocationText() const override { return QStringLiteral("(%1)").arg(m_Address / 2); }
  int GetSize() const override { return 1; }
  QByteArray GetData() const override;
  void SetData(const QByteArray &data) override;
  bool IsValid() const override { return uint8_t(GetData()[0]) != 0xFF; }
  void SetDefault() override;
  QString GetText() const override { return QString::number(uint8_t(GetData()[0])); }
  QString GetCellText() const override { return GetText() + QStringLiteral(" Stk."); }
  QString GetHint() const override { return {}; }
  QString GetValuesText() const override { return QStringLiteral("0..254"); }
  void SetText(const QString &text) override { SetData(QByteArray(1, char(text.toInt()))); }

private:
  TTestCard *Card() const { return static_cast<TTestCard *>(GetCard()); }
  int m_Address;
  int m_Index;
};

class TTestByteCell : public TCardEditByteSmartCardProperty {
  QX_DECLARE_CLASS(TTestByteCell, TCardEditByteSmartCardProperty)
public:
  using TCardEditByteSmartCardProperty::TCardEditByteSmartCardProperty;
  ~TTestByteCell() override { ++Journal().PropertiesFreed; }
  int GetAddress() const override { return Address(); }
  QString GetLocationText() const override { return {}; }
  QByteArray GetData() const override { return QByteArray(1, char(GetValue())); }
  void SetData(const QByteArray &data) override { SetValue(uint8_t(data[0])); }
  uint8_t GetValue() const override;
  void SetValue(uint8_t value) override;
};

class TTestWordCell : public TCardEditWordSmartCardProperty {
  QX_DECLARE_CLASS(TTestWordCell, TCardEditWordSmartCardProperty)
public:
  using TCardEditWordSmartCardProperty::TCardEditWordSmartCardProperty;
  ~TTestWordCell() override { ++Journal().PropertiesFreed; }
  int GetAddress() const override { return Address(); }
  QString GetLocationText() const override { return {}; }
  QByteArray GetData() const override;
  void SetData(const QByteArray &data) override;
  uint16_t GetValue() const override;
  void SetValue(uint16_t value) override;
};

// Tests of the card base start with an empty journal.
class CardTest : public ::testing::Test {
protected:
  void SetUp() override { Journal() = {}; }
};

// A card of the test class, initialised.
std::unique_ptr<TTestCard> NewTestCard(TSmartCardType type = TSmartCardType::SCT_I2C_1K);

// Marks every area of the card as loaded.
void LoadAllWorkSpaces(TCustomSmartCard &card);

} // namespace qxtest
