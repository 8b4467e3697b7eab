/*
 * Connects single values on a card with the rows of an editing grid. A property registers with its
 * card in Init and leaves it in its destructor. To show a view, a collection walks its items in
 * list order and lets each one write its own row, passing over those that are unavailable or whose
 * area is not loaded. Text entered for a raw cell takes the opposite path: it is parsed, checked
 * against the cell's range and stored as a number.
 */
#include "cards/model/SmartCardProperty.h"

#include "cards/model/SmartCard.h"
#include "library/core/QXBits.h"
#include "library/core/QXFormat.h"

#include <optional>

namespace {

QX_RESOURCESTRING(SByteCellHint, "SmartCardProperty",
                  "Byte-Kartenplatz, Werte von %0:d bis %1:d sind möglich.");
QX_RESOURCESTRING(SWordCellHint, "SmartCardProperty",
                  "Word-Kartenplatz, Werte von %0:d bis %1:d sind möglich.");
QX_RESOURCESTRING(SCellValues, "SmartCardProperty", "%0:s..%1:s");

constexpr int MifareAddressLimit = 0x20000;
constexpr int MifareBlockSize = 16;
constexpr int MifareSmallSectors = 32; // sectors of 4 blocks; the rest have 16

// Sector, block within the sector, byte within the block and absolute block.
QString MifareLocation(int address) {
  if (address < 0 || address >= MifareAddressLimit)
    throw ERangeError();
  const int block = address / MifareBlockSize;
  const int byte = address % MifareBlockSize;
  const int smallBlocks = 4 * MifareSmallSectors;
  // The first 128 blocks form 32 sectors of 4; later sectors have 16. Address 2100 is byte 4 of
  // block 131, which is block 3 of sector 32, and gives "032-003-04 | 131".
  const int sector = block < smallBlocks ? block / 4 : MifareSmallSectors + (block - smallBlocks) / 16;
  const int blockInSector = block < smallBlocks ? block % 4 : (block - smallBlocks) % 16;
  return Format("%0:.3u-%1:.3u-%2:.2u | %3:.3u", {sector, blockInSector, byte, block});
}

// The text format of the card's editing view: 0 decimal, 1 hexadecimal, 2 bits.
uint8_t TextFormatOf(const TCustomSmartCard *card) {
  const auto *editCard = dynamic_cast<const TCustomCardEditSmartCard *>(card);
  return editCard ? editCard->GetGridOption2() : 0;
}

} // namespace

// Hexadecimal needs a prefix: "$1F" and "0x1F" give 31, while "1F", an empty text or a lone prefix
// gives the fallback. Negative numbers are parsed too, so the range check is up to the caller.
int64_t ParseCellValue(const QString &text, int64_t fallback) {
  const QString trimmed = text.trimmed();
  bool ok = false;
  int64_t value = 0;
  if (trimmed.startsWith(QLatin1Char('$')))
    value = trimmed.mid(1).toLongLong(&ok, 16);
  else if (trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
    value = trimmed.mid(2).toLongLong(&ok, 16);
  else
    value = trimmed.toLongLong(&ok, 10);
  return ok ? value : fallback;
}

// --- property base

TCustomSmartCardProperty::TCustomSmartCardProperty(TCustomSmartCard *card, const TResourceString *caption,
                                                   bool readOnly)
    : m_Card(card), m_Caption(caption), m_ReadOnly(readOnly) {}

TCustomSmartCardProperty::~TCustomSmartCardProperty() {
  // The card must still exist here. The derived parts of the property are already destroyed, so a
  // dynamic_cast to a derived class inside RemoveProperty would fail.
  if (m_Card)
    m_Card->RemoveProperty(this);
}

// Registration waits for Init because the object has its final class only after construction, and
// the editing card chooses the collection by the kind of property.
void TCustomSmartCardProperty::Init() {
  TQXPersistent::Init();
  if (m_Card)
    m_Card->AddProperty(this);
}

QString TCustomSmartCardProperty::GetCaption() const {
  return m_Caption ? m_Caption->Load() : QString();
}

QByteArray TCustomSmartCardProperty::GetBlankData() const {
  return QByteArray(GetSize(), '\0');
}

void TCustomSmartCardProperty::ValidateOrDefault() {
  if (!IsValid())
    SetDefault();
}

// The card link is not copied, so the target stays with its own card.
void TCustomSmartCardProperty::Assign(const TQXPersistentBase *Source) {
  const auto *source = dynamic_cast<const TCustomSmartCardProperty *>(Source);
  if (!source) {
    TQXPersistent::Assign(Source);
    return;
  }
  m_Caption = source->m_Caption;
  m_ReadOnly = source->m_ReadOnly;
  m_Modified = source->m_Modified;
}

// --- edit layer

TCustomCardEditSmartCardProperty::TCustomCardEditSmartCardProperty(TCustomSmartCard *card,
                                                                   const TResourceString *caption,
                                                                   bool readOnly)
    : TCustomSmartCardProperty(card, caption, readOnly) {}

QString TCustomCardEditSmartCardProperty::GetAddressText() const {
  return QString::number(GetAddress());
}

QString TCustomCardEditSmartCardProperty::GetMifareLocationText() const {
  return MifareLocation(GetAddress());
}

QString TCustomCardEditSmartCardProperty::GetWordAddressText() const {
  return QString::number(GetAddress() / 2);
}

void TCustomCardEditSmartCardProperty::ValidateOrDefault() {
  if (GetAvailable())
    TCustomSmartCardProperty::ValidateOrDefault();
}

// No value means that the cell keeps what it shows; an empty text, as for an unknown option, is
// written and clears it.
std::optional<QString> TCustomCardEditSmartCardProperty::ColumnText(int option, uint8_t viewMode) const {
  switch (option) {
  case TCardEditColumnOptions::coAddress:
    return GetAddressText();
  case TCardEditColumnOptions::coWordAddress:
    return GetWordAddressText();
  case TCardEditColumnOptions::coMifareLocation:
    return GetMifareLocationText();
  case TCardEditColumnOptions::coLocation:
    return GetLocationText();
  case TCardEditColumnOptions::coCaption:
    return viewMode == 2 || viewMode == 3 ? std::optional(GetCaption()) : std::nullopt;
  case TCardEditColumnOptions::coValues:
    return viewMode == 3 ? std::optional(GetValuesText()) : std::nullopt;
  default:
    return QString();
  }
}

bool TCustomCardEditSmartCardProperty::FillGridRow(TCardEditGrid &grid, int row, uint8_t viewMode,
                                                   TCardEditColumnOptions options) {
  TCustomSmartCard *card = GetCard();
  // An address in no area gives index -1, for which GetWorkSpace returns the card's empty area and
  // not null, so Loaded can be called without another test.
  if (!GetAvailable() || !card || !card->GetWorkSpace(card->WorkSpaceOfAddress(GetAddress()))->Loaded())
    return false;
  auto write = [&grid, row](int col, const QString &text) {
    grid.SetCells(col, row, text);
    const int width = grid.TextWidth(text) + 16;
    if (grid.ColWidths(col) < width)
      grid.SetColWidths(col, width);
  };
  grid.SetObjects(row, this);
  // The option columns lie left of the value column, the highest option next to it.
  const int valueCol = grid.FixedCols();
  int col = valueCol - 1;
  // With three fixed columns and options 1 and 4, option 4 goes to column 2 and option 1 to column
  // 1. When the fixed columns run out, the options with the lowest numbers are dropped.
  for (int option = 7; option >= 0 && col >= 0; --option)
    if (options.Contains(option)) {
      if (const std::optional<QString> text = ColumnText(option, viewMode))
        write(col, *text);
      --col;
    }
  // The value cell is written twice: the second text stays, while the first still counts for the
  // column width.
  write(valueCol, GetText());
  write(valueCol, GetCellText());
  return true;
}

// --- raw cells

TCardEditRawSmartCardProperty::TCardEditRawSmartCardProperty(TCustomSmartCard *card, int address, int bits,
                                                             const TResourceString &hint)
    : TCustomCardEditSmartCardProperty(card, nullptr, false), m_Address(address), m_Bits(bits),
      m_Hint(&hint) {}

QString TCardEditRawSmartCardProperty::GetCaption() const {
  return QString::number(m_Address);
}

QString TCardEditRawSmartCardProperty::GetText() const {
  switch (TextFormatOf(GetCard())) {
  case 1:
    // One hexadecimal digit per four bits: 5 shows as 05 in a byte cell and as 0005 in a word
    // cell.
    return Format("%.*x", {m_Bits / 4, RawValue()});
  case 2:
    return IntToBitText(RawValue(), m_Bits);
  default:
    return QString::number(RawValue());
  }
}

QString TCardEditRawSmartCardProperty::GetHint() const {
  return Format(m_Hint->Load(), {0, MaxValue()});
}

QString TCardEditRawSmartCardProperty::GetValuesText() const {
  return Format(SCellValues.Load(), {"0", QString::number(MaxValue())});
}

void TCardEditRawSmartCardProperty::SetText(const QString &text) {
  // Text that is not a number falls back to the current value, which is then stored again. The
  // 64-bit result keeps negative and too large numbers intact for the test below.
  const int64_t value = ParseCellValue(text, RawValue());
  if (value < 0 || value > int64_t(MaxValue()))
    throw ERangeError();
  SetRawValue(uint32_t(value));
}

TCardEditByteSmartCardProperty::TCardEditByteSmartCardProperty(TCustomSmartCard *card, int address)
    : TCardEditRawSmartCardProperty(card, address, 8, SByteCellHint) {}

TCardEditWordSmartCardProperty::TCardEditWordSmartCardProperty(TCustomSmartCard *card, int address)
    : TCardEditRawSmartCardProperty(card, address, 16, SWordCellHint) {}

// --- collections

TCustomSmartCardProperty *TCustomSmartCardPropertyCollection::Items(int index) const {
  return static_cast<TCustomSmartCardProperty *>(TQXInterfacedObjectList::Items(index));
}

void TCustomSmartCardPropertyCollection::SetDefaults() {
  for (int i = 0; i < Count(); ++i)
    Items(i)->SetDefault();
}

void TCustomSmartCardPropertyCollection::Notify(TObject *item, TListNotification action) {
  // An item may be in the list more than once: added twice and removed once, it keeps a count of
  // 1, and the second removal drops the entry. Every action other than lnAdded counts as a
  // removal.
  if (action == TListNotification::lnAdded) {
    ++m_Members[item];
  } else if (const auto member = m_Members.find(item); member != m_Members.end() && --member->second == 0) {
    m_Members.erase(member);
  }
  TQXInterfacedObjectList::Notify(item, action);
}

void TCardEditSmartCardPropertyCollection::FillGrid(TCardEditGrid &grid, uint8_t viewMode,
                                                    TCardEditColumnOptions options) {
  const int firstRow = grid.FixedRows();
  int row = firstRow;
  for (int i = 0; i < Count(); ++i) {
    auto *property = dynamic_cast<TCustomCardEditSmartCardProperty *>(Items(i));
    // The row has to exist before FillGridRow writes to it; if the property is then refused, the
    // next one reuses it.
    if (grid.RowCount() <= row)
      grid.SetRowCount(row + 1);
    // Refused properties leave no gap. With one fixed row and three of five properties shown, row
    // ends at 4, which is also the final row count.
    if (property && property->FillGridRow(grid, row, viewMode, options))
      ++row;
  }
  // Rows left from an earlier filling would point at properties that are gone.
  grid.SetRowCount(std::max(row, firstRow + 1));
  // One row stays below the fixed rows even when nothing was shown, so its old object and texts
  // are cleared.
  if (row == firstRow) {
    grid.SetObjects(firstRow, nullptr);
    for (int col = 0; col < grid.ColCount(); ++col)
      grid.SetCells(col, firstRow, QString());
  }
}
