#pragma once

// The card base: `TCustomSmartCard` (chip type, areas on demand, properties,
// update mode, card streams), `TCustomCardEditSmartCard` (the editing view)
// and `TSmartCard`. A card is a plain in-memory model; it never talks to a
// reader itself.
//
// Card classes are values: `TSmartCardClass::Of<C>()` is the class C with its
// factory and class functions. A concrete card class declares itself with
// QX_DECLARE_SMARTCARD and provides the class function
//   static QString GetCardName();
// and may redefine DefaultSmartCardTypes, Maturity and DefaultViewMode; a
// class function it does not redefine is its parent's.
#include "cards/model/CardEditModels.h"
#include "cards/model/SmartCardDefs.h"
#include "cards/model/SmartCardErrors.h"
#include "cards/model/SmartCardProperty.h"
#include "cards/model/SmartCardWorkSpace.h"
#include "library/core/QXClasses.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TCustomSmartCard;

// A card class as a value: descriptor, factory and class functions.
class TSmartCardClass {
public:
  using TFactory = std::unique_ptr<TCustomSmartCard> (*)(TSmartCardType type);

  const TQXClassInfo &Info() const { return *m_Info; }
  QString ClassName() const { return m_Info->ClassName(); }
  bool InheritsFrom(const TQXClassInfo &ancestor) const { return m_Info->InheritsFrom(ancestor); }

  // A new, initialised card of the class; SCT_UNKNOWN gives the class's
  // DefaultSmartCardType. EQXException for an abstract class.
  std::unique_ptr<TCustomSmartCard> Create(TSmartCardType type = TSmartCardType::SCT_UNKNOWN) const;

  // Display name of the card kind.
  QString GetCardName() const { return m_CardName(); }
  // The chip types the class prefers.
  TSmartCardTypes DefaultSmartCardTypes() const { return m_DefaultSmartCardTypes(); }
  // The highest chip type from SCT_CL_MIFARE_4K down to SCT_I2C_1K in
  // DefaultSmartCardTypes; SCT_UNKNOWN when none.
  TSmartCardType DefaultSmartCardType() const;
  // 3: released.
  int Maturity() const { return m_Maturity(); }
  // The view mode the editing view starts with for this kind.
  uint8_t DefaultViewMode() const { return m_DefaultViewMode(); }

  template <class C> static const TSmartCardClass &Of();

private:
  TSmartCardClass(const TQXClassInfo &info, TFactory factory, QString (*cardName)(),
                  TSmartCardTypes (*defaultTypes)(), int (*maturity)(), uint8_t (*defaultViewMode)())
      : m_Info(&info), m_Factory(factory), m_CardName(cardName), m_DefaultSmartCardTypes(defaultTypes),
        m_Maturity(maturity), m_DefaultViewMode(defaultViewMode) {}

  const TQXClassInfo *m_Info;
  TFactory m_Factory;
  QString (*m_CardName)();
  TSmartCardTypes (*m_DefaultSmartCardTypes)();
  int (*m_Maturity)();
  uint8_t (*m_DefaultViewMode)();
};

// Declares a concrete card class: its descriptor and its card class.
#define QX_DECLARE_SMARTCARD(cls, parent)                                                                    \
  QX_DECLARE_CLASS(cls, parent)                                                                              \
public:                                                                                                      \
  const TSmartCardClass &CardClass() const override {                                                        \
    return TSmartCardClass::Of<cls>();                                                                       \
  }                                                                                                          \
                                                                                                             \
private:

// What a card stream starts with.
enum class TCardStreamHeader { None, Plain, Enciphered };

class TCustomSmartCard : public TQXPersistent {
  QX_DECLARE_CLASS(TCustomSmartCard, TQXPersistent)
public:
  // Create cards through TSmartCardClass::Create or QXCreate, which run Init:
  // the chip type (SCT_UNKNOWN: the class's default), the empty image (Clear)
  // and the layout's properties (CreateProperties).
  explicit TCustomSmartCard(TSmartCardType type = TSmartCardType::SCT_UNKNOWN);
  // Frees the areas, then the properties.
  ~TCustomSmartCard() override;

  virtual const TSmartCardClass &CardClass() const = 0;

  // Class functions of every card class.
  static TSmartCardTypes DefaultSmartCardTypes() { return {}; }
  static int Maturity() { return 3; }

  // Set first in the destructor; properties freed meanwhile leave the lists alone.
  bool Destroying() const { return m_Destroying; }

  virtual QString GetDescription() const { return m_Description; }
  virtual TSmartCardType GetSmartCardType() const { return m_SmartCardType; }
  virtual void SetDescription(const QString &value) { m_Description = value; }
  // A new chip type drops the areas; they come back on demand in its geometry.
  virtual void SetSmartCardType(TSmartCardType value);

  // --- areas

  // True when there are no areas or every area is Loaded.
  virtual bool AllWorkSpacesLoaded();
  // Area i, created on demand with the areas before it; an index outside
  // 0 .. count-1 gives the card's empty area (no card, index -1).
  virtual TSmartCardWorkSpace *GetWorkSpace(int index);
  // The area class; the base's is abstract, every card kind gives its own.
  virtual TSmartCardWorkSpaceClass WorkSpaceClass() const;
  // 0 for SCT_UNKNOWN, 64 for Mifare 1K, 256 for Mifare 4K, else memory size / page size.
  virtual int GetWorkSpaceCount() const;
  virtual QByteArray GetWorkSpaceData(int index) const = 0;
  // Index of the area that holds the byte address, -1 for none.
  virtual int WorkSpaceOfAddress(int address) const = 0;
  // Stores bytes read from the card for area i.
  virtual void SetWorkSpaceData(int index, const QByteArray &data) = 0;
  // Name "Bereich %d", Readable and Writable set, Modified and Loaded cleared.
  virtual void InitWorkSpace(int index, TSmartCardWorkSpace &area);
  // Position of an area in the card's areas, -1 when it is none of them.
  int IndexOfWorkSpace(const TSmartCardWorkSpace *area) const;
  // Number of areas created so far.
  int CreatedWorkSpaceCount() const { return int(m_WorkSpaces.size()); }

  // --- image

  // Makes the image the chip's empty image.
  virtual void Clear() = 0;
  virtual void SetImage(const QByteArray &image) = 0;
  virtual QByteArray GetImage() const = 0;
  // Makes the image a blank card of the chip type.
  virtual void PrepareFormat() = 0;

  // --- properties

  // The collection class of the card's properties.
  virtual const TQXClassInfo &PropertyCollectionClass() const = 0;
  // Creates the layout's properties.
  virtual void CreateProperties() = 0;
  // Adds the property unless it is there.
  virtual void AddProperty(TCustomSmartCardProperty *property);
  // Takes the property out of the card's lists (without freeing it), unless
  // the card is being destroyed.
  virtual void RemoveProperty(TCustomSmartCardProperty *property);
  // The property collection, created on first use.
  TCustomSmartCardPropertyCollection *Properties();

  // Update mode: read-only properties may be written (TCardUpdateMode).
  bool Updating() const { return m_Updating; }
  void SetUpdating(bool value) { m_Updating = value; }
  // In update mode: SetDefault of every property in list order.
  virtual void SetDefaults();
  // In update mode: ValidateOrDefault of every property in list order.
  virtual void ValidateProperties();

  // --- reading and writing by the card manager

  virtual void AfterRead() {}
  virtual void AfterWrite() {}
  virtual void BeforeRead() {}
  virtual void BeforeWrite() {}

  // --- card streams and files

  // The card body: one byte, the chip type.
  virtual void ReadData(QIODevice &stream);
  virtual void WriteData(QIODevice &stream) const;
  // Plain or header-less stream: ReadData; enciphered: ReadEnciphered.
  virtual void LoadFromStream(QIODevice &stream);
  virtual void LoadFromFile(const QString &fileName);
  // The header, then the body plain or enciphered.
  virtual void SaveToStream(QIODevice &stream, bool enciphered) const;
  // Format 0: plain card stream, 1: enciphered card stream; other formats
  // raise ESmartCardError before the file is created. The file is written
  // under a temporary name and renamed into place.
  virtual void SaveToFile(const QString &fileName, int formatIndex) const;
  // "QXCS\0", "QXSCS\0" or none (the stream is set back to where it was);
  // ESmartCardError for any other text after "QX".
  virtual TCardStreamHeader ReadHeader(QIODevice &stream);
  virtual void WriteHeader(QIODevice &stream, bool enciphered) const;
  // Length, ciphertext and SHA-256 digest of the body; EMemoryCardError
  // naming "Size" or "Hash" when the block is short or damaged.
  virtual void ReadEnciphered(QIODevice &stream);
  virtual void WriteEnciphered(QIODevice &stream) const;

  // A new card of the same class and chip type with this card assigned to it;
  // null when that fails.
  std::unique_ptr<TCustomSmartCard> Clone() const;
  // Copies description, chip type, the areas both cards have and Updating.
  void Assign(const TQXPersistentBase *Source) override;

protected:
  void Init() override;
  // Marks the card as being destroyed; destructors of derived cards call it first.
  void BeginDestroy() { m_Destroying = true; }
  // Saves in the given format to the open file; false for a format the class does not write.
  virtual bool SaveFormatToStream(QIODevice &stream, int formatIndex) const;

private:
  TSmartCardWorkSpace *EmptyWorkSpace();

  bool m_Destroying = false;
  QString m_Description;
  TSmartCardType m_SmartCardType;
  std::vector<std::unique_ptr<TSmartCardWorkSpace>> m_WorkSpaces;
  std::unique_ptr<TSmartCardWorkSpace> m_EmptyWorkSpace;
  bool m_Updating = false;
  std::unique_ptr<TCustomSmartCardPropertyCollection> m_Properties;
};

// Update mode for the lifetime of the guard; the card's former mode comes
// back afterwards, also when an exception leaves the scope.
class TCardUpdateMode {
public:
  explicit TCardUpdateMode(TCustomSmartCard &card) : m_Card(card), m_Previous(card.Updating()) {
    card.SetUpdating(true);
  }
  ~TCardUpdateMode() { m_Card.SetUpdating(m_Previous); }
  TCardUpdateMode(const TCardUpdateMode &) = delete;
  TCardUpdateMode &operator=(const TCardUpdateMode &) = delete;

private:
  TCustomSmartCard &m_Card;
  bool m_Previous;
};

// The editing view of a card: a grid of its raw bytes, raw words or
// properties, a check list and a menu of its areas.
class TCustomCardEditSmartCard : public TCustomSmartCard {
  QX_DECLARE_CLASS(TCustomCardEditSmartCard, TCustomSmartCard)
public:
  using TCustomSmartCard::TCustomSmartCard;
  // Detaches the grid and lists it fills, then frees the views.
  ~TCustomCardEditSmartCard() override;

  static uint8_t DefaultViewMode() { return 0; }

  bool EditEnabled() const { return m_EditEnabled; }
  void SetEditEnabled(bool value) { m_EditEnabled = value; }
  TCardEditColumnOptions ColumnOptions() const { return m_ColumnOptions; }
  void SetColumnOptions(TCardEditColumnOptions value) { m_ColumnOptions = value; }
  // 0 decimal, 1 hexadecimal, 2 bits.
  uint8_t TextFormat() const { return m_TextFormat; }
  void SetTextFormat(uint8_t value) { m_TextFormat = value; }
  // 0 raw bytes, 1 raw words, 2 and 3 the card's properties.
  uint8_t ViewMode() const { return m_ViewMode; }
  void SetViewMode(uint8_t value) { m_ViewMode = value; }

  virtual TCardEditColumnOptions GetGridOption1() const { return m_ColumnOptions; }
  virtual uint8_t GetGridOption2() const { return m_TextFormat; }
  virtual uint8_t GetViewMode() const { return m_ViewMode; }
  // View mode 0: the byte view; 1: the word view; else the property collection.
  virtual TCardEditSmartCardPropertyCollection *GetViewProperties();
  // The byte and word views, created and filled on first use.
  TCardEditByteSmartCardPropertyCollection *ByteProperties();
  TCardEditWordSmartCardPropertyCollection *WordProperties();

  // Grid handlers (attached by ShowInGrid). A value cell that is not focused,
  // in a row of a property, is drawn with the property's cell text, yellow
  // when read-only and red when not valid (red wins).
  virtual TCardEditCellDrawing GridDrawCell(const TCardEditGrid &grid, int col, int row, bool focused) const;
  // The row property's caption in the caption column, its text in the value column.
  virtual QString GridGetEditText(const TCardEditGrid &grid, int col, int row) const;
  // Stores a changed, non-empty text of the value column in a writable property.
  virtual void GridSetEditText(TCardEditGrid &grid, int col, int row, const QString &text);

  // Fill the byte and the word view with raw cells.
  virtual void CreateByteProperties() = 0;
  virtual void CreateWordProperties() = 0;

  // Every area's caption.
  virtual void FillWorkSpaceList(QStringList &list);
  // One item per area, checked when Readable; the operator's ticks set Readable.
  virtual void FillWorkSpaceCheckList(TCardEditCheckList &list);
  // One sub-item per area: erase caption, tag = area index, click = handler.
  virtual void BuildWorkSpaceMenu(TCardEditMenuItem &item,
                                  const std::function<void(const TCardEditMenuItem &)> &handler);
  virtual void RefreshGrid(TCardEditGrid &grid);
  // Stores the options, fills the grid with the view's properties and
  // attaches the card's grid handlers.
  virtual void ShowInGrid(TCardEditGrid &grid, bool setupColumns, TCardEditColumnOptions columnOptions,
                          uint8_t textFormat, uint8_t viewMode);
  // Fills area i with its erase byte.
  virtual void EraseWorkSpace(int index) = 0;
  // The check-list handler: ticking an area makes it Readable.
  virtual void WorkSpaceCheckClicked(int index, bool checked);

  // Byte cells go to the byte view, word cells to the word view, the rest to
  // the property collection.
  void AddProperty(TCustomSmartCardProperty *property) override;
  void RemoveProperty(TCustomSmartCardProperty *property) override;

  // Also copies the four view settings.
  void Assign(const TQXPersistentBase *Source) override;

  // Cuts the link of a control the card fills (the control's destructor calls it).
  void DetachControl(TCardEditControl &control);

private:
  void AttachControl(TCardEditControl &control);
  TCustomCardEditSmartCardProperty *RowProperty(const TCardEditGrid &grid, int row) const;

  bool m_EditEnabled = true;
  TCardEditColumnOptions m_ColumnOptions;
  uint8_t m_TextFormat = 0;
  uint8_t m_ViewMode = 1;
  std::unique_ptr<TCardEditByteSmartCardPropertyCollection> m_ByteProperties;
  std::unique_ptr<TCardEditWordSmartCardPropertyCollection> m_WordProperties;
  std::vector<TCardEditControl *> m_Controls;
};

class TSmartCard : public TCustomCardEditSmartCard {
  QX_DECLARE_CLASS(TSmartCard, TCustomCardEditSmartCard)
public:
  using TCustomCardEditSmartCard::TCustomCardEditSmartCard;
};

// --- implementation of the template

template <class C> const TSmartCardClass &TSmartCardClass::Of() {
  static_assert(std::is_base_of_v<TCustomSmartCard, C>);
  TFactory factory = nullptr;
  if constexpr (!std::is_abstract_v<C>)
    factory = [](TSmartCardType type) -> std::unique_ptr<TCustomSmartCard> { return QXCreate<C>(type); };
  uint8_t (*defaultViewMode)() = [] { return uint8_t(0); };
  if constexpr (requires { C::DefaultViewMode(); })
    defaultViewMode = &C::DefaultViewMode;
  static const TSmartCardClass cls(C::ClassInfo(), factory, &C::GetCardName, &C::DefaultSmartCardTypes,
                                   &C::Maturity, defaultViewMode);
  return cls;
}
