/*
 * Holds the state of the card editor's grid and check list and lets an attached card decide how
 * cells are drawn and edited. Without a card the grid falls back to its own cell texts. Card and
 * control point at each other, so each end is released: the destructor detaches the control, while
 * CardDetached and PropertyRemoved clear the row pointers. Indexes out of range raise ERangeError.
 */
#include "cards/model/CardEditModels.h"

#include "cards/model/SmartCard.h"
#include "library/core/QXExceptions.h"

#include <bit>

int TCardEditColumnOptions::Count() const {
  return std::popcount(m_Bits);
}

TCardEditControl::~TCardEditControl() {
  if (m_Card)
    m_Card->DetachControl(*this);
}

// --- grid

TCardEditGrid::TCardEditGrid() : TextWidth([](const QString &text) { return 8 * int(text.size()); }) {
  SetColCount(2);
  SetRowCount(2);
}

void TCardEditGrid::SetRowCount(int value) {
  if (value < 0)
    throw ERangeError();
  // Rows that remain keep their texts; new ones get one empty text per column. m_Objects must keep
  // the same length, because Objects and SetObjects check the row against RowCount() only.
  m_Cells.resize(size_t(value), QStringList(m_ColCount));
  m_Objects.resize(size_t(value), nullptr);
}

void TCardEditGrid::SetColCount(int value) {
  if (value < 0)
    throw ERangeError();
  m_ColCount = value;
  for (QStringList &row : m_Cells)
    row.resize(value);
  // Only added columns get the default: widths 50 and 80 grown to three columns become 50, 80,
  // DefaultColWidth.
  m_ColWidths.resize(size_t(value), DefaultColWidth);
}

void TCardEditGrid::CheckCell(int col, int row) const {
  if (col < 0 || col >= m_ColCount || row < 0 || row >= RowCount())
    throw ERangeError();
}

QString TCardEditGrid::Cells(int col, int row) const {
  CheckCell(col, row);
  return m_Cells[size_t(row)][col];
}

void TCardEditGrid::SetCells(int col, int row, const QString &text) {
  CheckCell(col, row);
  m_Cells[size_t(row)][col] = text;
}

TCustomCardEditSmartCardProperty *TCardEditGrid::Objects(int row) const {
  // Column 0 stands in for the row check, so a grid without columns raises for every row.
  CheckCell(0, row);
  return m_Objects[size_t(row)];
}

void TCardEditGrid::SetObjects(int row, TCustomCardEditSmartCardProperty *object) {
  CheckCell(0, row);
  m_Objects[size_t(row)] = object;
}

int TCardEditGrid::ColWidths(int col) const {
  // Likewise needs at least one row, although widths belong to columns.
  CheckCell(col, 0);
  return m_ColWidths[size_t(col)];
}

void TCardEditGrid::SetColWidths(int col, int width) {
  CheckCell(col, 0);
  m_ColWidths[size_t(col)] = width;
}

void TCardEditGrid::Refresh() {
  if (OnRepaint)
    OnRepaint();
}

TCardEditCellDrawing TCardEditGrid::DrawCell(int col, int row, bool focused) const {
  return Card() ? Card()->GridDrawCell(*this, col, row, focused) : TCardEditCellDrawing{};
}

QString TCardEditGrid::EditText(int col, int row) const {
  return Card() ? Card()->GridGetEditText(*this, col, row) : Cells(col, row);
}

void TCardEditGrid::SetEditText(int col, int row, const QString &text) {
  if (Card())
    Card()->GridSetEditText(*this, col, row, text);
  else
    SetCells(col, row, text);
}

// The row objects are the card's properties: they go with the card.
void TCardEditGrid::CardDetached() {
  std::fill(m_Objects.begin(), m_Objects.end(), nullptr);
}

void TCardEditGrid::PropertyRemoved(const TCustomSmartCardProperty *property) {
  // Runs through all rows, since several may hold the same property. Their cell texts stay.
  for (TCustomCardEditSmartCardProperty *&object : m_Objects)
    if (static_cast<const TCustomSmartCardProperty *>(object) == property)
      object = nullptr;
}

// --- check list

void TCardEditCheckList::SetChecked(int index, bool checked) {
  if (index < 0 || index >= int(m_Items.size()))
    throw ERangeError();
  // Stored before the card is told, so a card that reads the item back sees the new state.
  m_Items[size_t(index)].Checked = checked;
  if (Card())
    Card()->WorkSpaceCheckClicked(index, checked);
}
