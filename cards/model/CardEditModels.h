#pragma once

// What the editing view of a card fills, without any widget: a string grid
// (cells, row objects, column widths, the colours of a value cell), a check
// list of the card's areas and a menu of its areas. A Qt view shows these
// models and forwards the operator's edits to them.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

class TCustomCardEditSmartCard;
class TCustomCardEditSmartCardProperty;
class TCustomSmartCardProperty;

// Column options of the editing grid: a set of the numbers 0 to 7.
class TCardEditColumnOptions {
public:
  static constexpr int coAddress = 0;        // byte address
  static constexpr int coWordAddress = 1;    // address / 2
  static constexpr int coMifareLocation = 2; // sector-block-byte | block
  static constexpr int coLocation = 3;       // the vendor's word numbering
  static constexpr int coCaption = 4;        // view modes 2 and 3
  static constexpr int coValues = 6;         // view mode 3

  constexpr TCardEditColumnOptions() = default;
  constexpr TCardEditColumnOptions(std::initializer_list<int> options) {
    for (int option : options)
      Include(option);
  }
  static constexpr TCardEditColumnOptions FromBits(uint8_t bits) {
    TCardEditColumnOptions result;
    result.m_Bits = bits;
    return result;
  }

  constexpr bool Contains(int option) const { return option >= 0 && option < 8 && (m_Bits >> option) & 1; }
  // Numbers outside 0..7 are ignored.
  constexpr void Include(int option) {
    if (option >= 0 && option < 8)
      m_Bits = uint8_t(m_Bits | (1u << option));
  }
  constexpr uint8_t Bits() const { return m_Bits; }
  int Count() const;
  constexpr bool operator==(const TCardEditColumnOptions &) const = default;

private:
  uint8_t m_Bits = 0;
};

// A control that a card fills and whose edits it handles. The link is cut from
// either side: a control freed before the card, or a card freed before the
// control, leaves no dangling reference behind.
class TCardEditControl {
public:
  TCardEditControl() = default;
  TCardEditControl(const TCardEditControl &) = delete;
  TCardEditControl &operator=(const TCardEditControl &) = delete;
  virtual ~TCardEditControl();

  // The card whose handlers are attached, or null.
  TCustomCardEditSmartCard *Card() const { return m_Card; }

protected:
  // Called when the card detaches itself (also when it is freed).
  virtual void CardDetached() {}
  // Called when a property leaves the attached card.
  virtual void PropertyRemoved(const TCustomSmartCardProperty *property) { (void)property; }

private:
  friend class TCustomCardEditSmartCard;
  TCustomCardEditSmartCard *m_Card = nullptr;
};

enum class TCardEditCellColour { Default, Yellow, Red };

// How a cell is drawn: OwnerDrawn cells show Text at (TextLeft, TextTop) on the
// Background; other cells are drawn by the view from the cell text.
struct TCardEditCellDrawing {
  bool OwnerDrawn = false;
  TCardEditCellColour Background = TCardEditCellColour::Default;
  QString Text;
  int TextLeft = 2;
  int TextTop = 2;
};

// A string grid: fixed rows and columns at the top and left, a text per cell,
// an object per row and a width per column.
class TCardEditGrid : public TCardEditControl {
public:
  static constexpr int DefaultColWidth = 64;

  TCardEditGrid();

  int RowCount() const { return int(m_Objects.size()); }
  void SetRowCount(int value);
  int ColCount() const { return m_ColCount; }
  void SetColCount(int value);
  int FixedRows() const { return m_FixedRows; }
  void SetFixedRows(int value) { m_FixedRows = value; }
  int FixedCols() const { return m_FixedCols; }
  void SetFixedCols(int value) { m_FixedCols = value; }

  // Cells and objects outside the grid raise ERangeError.
  QString Cells(int col, int row) const;
  void SetCells(int col, int row, const QString &text);
  TCustomCardEditSmartCardProperty *Objects(int row) const;
  void SetObjects(int row, TCustomCardEditSmartCardProperty *object);
  int ColWidths(int col) const;
  void SetColWidths(int col, int width);

  // Width in pixels of a text in the grid's font; the view sets it from its
  // font metrics (the default counts 8 pixels per character).
  std::function<int(const QString &)> TextWidth;
  // Repaints the view; called by Refresh.
  std::function<void()> OnRepaint;
  void Refresh();

  // What the view calls: the attached card's handlers, or the plain cells.
  TCardEditCellDrawing DrawCell(int col, int row, bool focused) const;
  QString EditText(int col, int row) const;
  void SetEditText(int col, int row, const QString &text);

protected:
  void CardDetached() override;
  void PropertyRemoved(const TCustomSmartCardProperty *property) override;

private:
  void CheckCell(int col, int row) const;

  int m_ColCount = 0;
  int m_FixedRows = 1;
  int m_FixedCols = 1;
  std::vector<QStringList> m_Cells; // per row
  std::vector<TCustomCardEditSmartCardProperty *> m_Objects;
  std::vector<int> m_ColWidths;
};

// A check list: one caption and check mark per item.
class TCardEditCheckList : public TCardEditControl {
public:
  struct TItem {
    QString Caption;
    bool Checked = false;
  };

  const std::vector<TItem> &Items() const { return m_Items; }
  void Clear() { m_Items.clear(); }
  void Add(const QString &caption, bool checked) { m_Items.push_back({caption, checked}); }
  // The operator ticks or unticks an item: the mark changes and the attached
  // card hears of it. ERangeError for an index outside the list.
  void SetChecked(int index, bool checked);

protected:
  void CardDetached() override { Clear(); }

private:
  std::vector<TItem> m_Items;
};

// A menu item with sub-items; a click calls OnClick with the item.
struct TCardEditMenuItem {
  QString Caption;
  int Tag = 0;
  std::function<void(const TCardEditMenuItem &sender)> OnClick;
  std::vector<TCardEditMenuItem> Items;

  void Click() const {
    if (OnClick)
      OnClick(*this);
  }
};
