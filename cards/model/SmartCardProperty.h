#pragma once

// Card properties: named, typed views on card bytes that make up a card
// kind's layout, their edit layer for the editing grid, the raw byte and word
// cells of the byte and word views, and the collections that own them.
#include "cards/model/CardEditModels.h"
#include "library/core/QXClasses.h"
#include "library/core/QXResourceString.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <unordered_map>

class TCustomSmartCard;

// A number as the operator types it: decimal, or hexadecimal after "$" or
// "0x"; anything else gives `fallback`.
int64_t ParseCellValue(const QString &text, int64_t fallback);

class TCustomSmartCardProperty : public TQXPersistent {
  QX_DECLARE_CLASS(TCustomSmartCardProperty, TQXPersistent)
public:
  // The card owns its properties: create them with CreateCardProperty, which
  // adds the property to the card (Init). `caption` may be null.
  TCustomSmartCardProperty(TCustomSmartCard *card, const TResourceString *caption, bool readOnly);
  // Leaves the card's lists, unless the card itself is being destroyed.
  ~TCustomSmartCardProperty() override;

  virtual TCustomSmartCard *GetCard() const { return m_Card; }
  // The caption resource's text, loaded on every request.
  virtual QString GetCaption() const;
  virtual bool GetModified() const { return m_Modified; }
  // GetSize bytes of value 0.
  virtual QByteArray GetBlankData() const;
  // Width in bytes.
  virtual int GetSize() const = 0;
  virtual QByteArray GetData() const = 0;
  virtual bool GetReadOnly() const { return m_ReadOnly; }
  virtual bool IsValid() const = 0;
  virtual void SetData(const QByteArray &data) = 0;
  // SetDefault unless IsValid.
  virtual void ValidateOrDefault();
  virtual void SetDefault() = 0;

  const TResourceString *Caption() const { return m_Caption; }
  void SetCaption(const TResourceString *value) { m_Caption = value; }
  bool ReadOnly() const { return m_ReadOnly; }
  void SetReadOnly(bool value) { m_ReadOnly = value; }
  // Raw bytes stored through SetData differed from the image.
  bool Modified() const { return m_Modified; }
  void SetModified(bool value) { m_Modified = value; }

  // Copies caption, ReadOnly and Modified.
  void Assign(const TQXPersistentBase *Source) override;

protected:
  // Adds the property to its card.
  void Init() override;

private:
  TCustomSmartCard *m_Card;
  const TResourceString *m_Caption;
  bool m_ReadOnly;
  bool m_Modified = false;
};

// Creates a property of a card; the card's lists own it.
template <class P, class... Args> P *CreateCardProperty(Args &&...args) {
  return QXCreate<P>(std::forward<Args>(args)...).release();
}

// The edit layer: what the editing grid shows of a property.
class TCustomCardEditSmartCardProperty : public TCustomSmartCardProperty {
  QX_DECLARE_CLASS(TCustomCardEditSmartCardProperty, TCustomSmartCardProperty)
public:
  TCustomCardEditSmartCardProperty(TCustomSmartCard *card, const TResourceString *caption, bool readOnly);

  // Byte address on the card.
  virtual int GetAddress() const = 0;
  // Location in the vendor's word numbering.
  virtual QString GetLocationText() const = 0;
  // The address in decimal.
  virtual QString GetAddressText() const;
  // "sector-block-byte | block" of the address on a Mifare card; ERangeError
  // from address 0x20000 on.
  virtual QString GetMifareLocationText() const;
  // The address / 2 in decimal.
  virtual QString GetWordAddressText() const;
  virtual QString GetText() const = 0;
  virtual bool GetVisible() const { return m_Visible; }
  virtual QString GetHint() const = 0;
  // The text a grid cell shows; GetText unless a property shows more.
  virtual QString GetCellText() const { return GetText(); }
  // The allowed values as text.
  virtual QString GetValuesText() const = 0;
  virtual bool GetAvailable() const { return m_Available; }
  // Parses and stores a value.
  virtual void SetText(const QString &text) = 0;
  // Fills row `row` of the grid and answers true; a property that is not
  // available, or whose area is not loaded, fills nothing and answers false.
  virtual bool FillGridRow(TCardEditGrid &grid, int row, uint8_t viewMode, TCardEditColumnOptions options);

  // Acts only while the property is available.
  void ValidateOrDefault() override;

  bool Visible() const { return m_Visible; }
  void SetVisible(bool value) { m_Visible = value; }
  bool Available() const { return m_Available; }
  void SetAvailable(bool value) { m_Available = value; }

private:
  // The text of an option column; none where the view mode hides the column.
  std::optional<QString> ColumnText(int option, uint8_t viewMode) const;

  bool m_Visible = true;
  bool m_Available = true;
};

class TSmartCardProperty : public TCustomCardEditSmartCardProperty {
  QX_DECLARE_CLASS(TSmartCardProperty, TCustomCardEditSmartCardProperty)
public:
  using TCustomCardEditSmartCardProperty::TCustomCardEditSmartCardProperty;
};

// A raw cell of the byte or word view: one unsigned value at an address.
class TCardEditRawSmartCardProperty : public TCustomCardEditSmartCardProperty {
  QX_DECLARE_CLASS(TCardEditRawSmartCardProperty, TCustomCardEditSmartCardProperty)
public:
  int Address() const { return m_Address; }
  int GetSize() const override { return m_Bits / 8; }
  // The address in decimal.
  QString GetCaption() const override;
  bool IsValid() const override { return true; }
  void SetDefault() override { SetRawValue(0); }
  // By the card's text format: 1 hexadecimal, 2 bits, else decimal.
  QString GetText() const override;
  QString GetHint() const override;
  QString GetValuesText() const override;
  // A number (decimal, or hexadecimal after "$" or "0x"); an unreadable text
  // keeps the value, a number outside the cell's range raises ERangeError.
  void SetText(const QString &text) override;

protected:
  TCardEditRawSmartCardProperty(TCustomSmartCard *card, int address, int bits, const TResourceString &hint);
  virtual uint32_t RawValue() const = 0;
  virtual void SetRawValue(uint32_t value) = 0;

private:
  uint32_t MaxValue() const { return (uint32_t(1) << m_Bits) - 1; }

  int m_Address;
  int m_Bits;
  const TResourceString *m_Hint;
};

// A raw cell of the byte view: one byte at an address.
class TCardEditByteSmartCardProperty : public TCardEditRawSmartCardProperty {
  QX_DECLARE_CLASS(TCardEditByteSmartCardProperty, TCardEditRawSmartCardProperty)
public:
  TCardEditByteSmartCardProperty(TCustomSmartCard *card, int address);

  virtual uint8_t GetValue() const = 0;
  virtual void SetValue(uint8_t value) = 0;

protected:
  uint32_t RawValue() const final { return GetValue(); }
  void SetRawValue(uint32_t value) final { SetValue(uint8_t(value)); }
};

// A raw cell of the word view: two bytes at an address.
class TCardEditWordSmartCardProperty : public TCardEditRawSmartCardProperty {
  QX_DECLARE_CLASS(TCardEditWordSmartCardProperty, TCardEditRawSmartCardProperty)
public:
  TCardEditWordSmartCardProperty(TCustomSmartCard *card, int address);

  virtual uint16_t GetValue() const = 0;
  virtual void SetValue(uint16_t value) = 0;

protected:
  uint32_t RawValue() const final { return GetValue(); }
  void SetRawValue(uint32_t value) final { SetValue(uint16_t(value)); }
};

// --- collections (each owns its properties)

class TCustomSmartCardPropertyCollection : public TQXInterfacedObjectList {
  QX_DECLARE_CLASS(TCustomSmartCardPropertyCollection, TQXInterfacedObjectList)
public:
  TCustomSmartCardProperty *Items(int index) const;
  // SetDefault of every property in list order.
  virtual void SetDefaults();
  // Whether the property is in the list; the same however long the list is.
  bool Contains(const TCustomSmartCardProperty *property) const { return m_Members.count(property) != 0; }

protected:
  void Notify(TObject *item, TListNotification action) override;

private:
  // How often each property is in the list.
  std::unordered_map<const TObject *, int> m_Members;
};

class TCardEditSmartCardPropertyCollection : public TCustomSmartCardPropertyCollection {
  QX_DECLARE_CLASS(TCardEditSmartCardPropertyCollection, TCustomSmartCardPropertyCollection)
public:
  // One row per property that shows itself, from the first row below the
  // fixed rows on; the grid keeps one row below the fixed rows at least.
  virtual void FillGrid(TCardEditGrid &grid, uint8_t viewMode, TCardEditColumnOptions options);
};

class TCardEditByteSmartCardPropertyCollection : public TCardEditSmartCardPropertyCollection {
  QX_DECLARE_CLASS(TCardEditByteSmartCardPropertyCollection, TCardEditSmartCardPropertyCollection)
};

class TCardEditWordSmartCardPropertyCollection : public TCardEditSmartCardPropertyCollection {
  QX_DECLARE_CLASS(TCardEditWordSmartCardPropertyCollection, TCardEditSmartCardPropertyCollection)
};

class TSmartCardPropertyCollection : public TCardEditSmartCardPropertyCollection {
  QX_DECLARE_CLASS(TSmartCardPropertyCollection, TCardEditSmartCardPropertyCollection)
};
