/*
 * Implements the common behaviour of card objects: memory areas made on demand, a property
 * collection, streams and files, and copying. A derived editing class adds byte and word views of
 * the properties and the controls that show them. The card type governs the rest, since it fixes
 * the number of areas and changing it discards the existing ones, so pointers from GetWorkSpace
 * must not be kept across a type change or a load. Loading runs from ReadHeader to ReadData,
 * directly or by way of ReadEnciphered, and saving mirrors that path. Init has to follow the
 * constructor before the card is used.
 */
#include "cards/model/SmartCard.h"

#include "cards/model/CardStreamIO.h"
#include "library/core/QXCipher.h"
#include "library/core/QXFormat.h"
#include "library/core/QXResourceString.h"
#include "library/core/QXSaveFile.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>

namespace {

QX_RESOURCESTRING(SWorkSpaceName, "SmartCard", "Bereich %d");
QX_RESOURCESTRING(SNotImplemented, "SmartCard", "%0:s nicht vollständig implementiert in %1:s (%2:s)");
QX_RESOURCESTRING(SInvalidCardStream, "SmartCard",
                  "Ungültiger Kartenstream (%s), Operation wird abgebrochen.");
QX_RESOURCESTRING(SFileOpenError, "SmartCard", "Datei %s kann nicht geöffnet werden");
QX_RESOURCESTRING(SFileCreateError, "SmartCard", "Datei %s kann nicht erstellt werden");

// The lengths are given explicitly so that the closing zero byte belongs to the header; ReadHeader
// uses it to find the end and compares it too.
const QByteArray PlainHeader("QXCS\0", 5);
const QByteArray EncipheredHeader("QXSCS\0", 6);

// Header text read from a stream can contain zero bytes, which are taken out before it goes into
// the message.
QString InvalidStreamMessage(const QByteArray &text) {
  QByteArray shown = text;
  shown.replace('\0', QByteArray());
  return Format(SInvalidCardStream.Load(), {QString::fromLatin1(shown)});
}

} // namespace

// --- card classes

std::unique_ptr<TCustomSmartCard> TSmartCardClass::Create(TSmartCardType type) const {
  if (!m_Factory)
    throw EQXException(Format(SClassNotCreatable.Load(), {ClassName()}));
  return m_Factory(type);
}

TSmartCardType TSmartCardClass::DefaultSmartCardType() const {
  const TSmartCardTypes types = DefaultSmartCardTypes();
  // Counts down so that the highest supported ordinal wins: of types 3 and 7 the default is 7.
  // Ordinal 0 is not tried, and an empty set gives SCT_UNKNOWN.
  for (int ordinal = SmartCardTypeCount - 1; ordinal >= 1; --ordinal)
    if (types.Contains(SmartCardTypeFromOrdinal(ordinal)))
      return SmartCardTypeFromOrdinal(ordinal);
  return TSmartCardType::SCT_UNKNOWN;
}

// --- card base

TCustomSmartCard::TCustomSmartCard(TSmartCardType type) : m_SmartCardType(type) {}

TCustomSmartCard::~TCustomSmartCard() {
  // Has to come first: RemoveProperty does nothing on a card being destroyed, so properties that
  // die with the collection do not reach back into it.
  BeginDestroy();
  m_WorkSpaces.clear();
  m_EmptyWorkSpace.reset();
  m_Properties.reset();
}

void TCustomSmartCard::Init() {
  TQXPersistent::Init();
  const TQXDebugLog log = GetDebugLog();
  log.EnterMethod(QStringLiteral("Create"));
  // The type must be settled before Clear and CreateProperties run, because the number of areas
  // depends on it.
  if (m_SmartCardType == TSmartCardType::SCT_UNKNOWN)
    m_SmartCardType = CardClass().DefaultSmartCardType();
  Clear();
  // Called for its side effect: the collection exists from here on, even if CreateProperties adds
  // nothing.
  Properties();
  CreateProperties();
  log.ExitMethod(QStringLiteral("Create"));
}

void TCustomSmartCard::SetSmartCardType(TSmartCardType value) {
  if (value == m_SmartCardType)
    return;
  m_SmartCardType = value;
  // Areas of the old type do not fit the new one. They are dropped with their contents and marks,
  // and GetWorkSpace builds new ones when asked.
  m_WorkSpaces.clear();
}

// GetWorkSpace creates areas that do not exist yet, and InitWorkSpace marks them as not loaded, so
// an untouched card answers false. A card without areas answers true.
bool TCustomSmartCard::AllWorkSpacesLoaded() {
  for (int i = 0; i < GetWorkSpaceCount(); ++i)
    if (!GetWorkSpace(i)->Loaded())
      return false;
  return true;
}

TSmartCardWorkSpace *TCustomSmartCard::GetWorkSpace(int index) {
  if (index < 0 || index >= GetWorkSpaceCount())
    return EmptyWorkSpace();
  // An area's position in the list is its index, so the gap below is filled as well: with 2 areas
  // present, asking for index 5 creates 2, 3, 4 and 5.
  while (int(m_WorkSpaces.size()) <= index) {
    m_WorkSpaces.push_back(WorkSpaceClass().Create(this));
    try {
      InitWorkSpace(int(m_WorkSpaces.size()) - 1, *m_WorkSpaces.back());
    } catch (...) {
      // The area is already in the list while InitWorkSpace runs, so a failure must take it out
      // again; otherwise a later call would return it half set up. Areas finished before it stay.
      m_WorkSpaces.pop_back();
      throw;
    }
  }
  return m_WorkSpaces[size_t(index)].get();
}

// Out-of-range indexes share one empty area per card: it belongs to no card,
// so marks set on it reach no area of the card.
TSmartCardWorkSpace *TCustomSmartCard::EmptyWorkSpace() {
  if (!m_EmptyWorkSpace)
    m_EmptyWorkSpace = WorkSpaceClass().Create(nullptr);
  return m_EmptyWorkSpace.get();
}

TSmartCardWorkSpaceClass TCustomSmartCard::WorkSpaceClass() const {
  return TSmartCardWorkSpaceClass::Of<TSmartCardWorkSpace>();
}

int TCustomSmartCard::GetWorkSpaceCount() const {
  switch (m_SmartCardType) {
  case TSmartCardType::SCT_UNKNOWN:
    return 0;
  case TSmartCardType::SCT_CL_MIFARE_1K:
    return 64;
  // One area per block: 32 sectors of 4 and 8 sectors of 16 blocks make 128 + 128 = 256.
  case TSmartCardType::SCT_CL_MIFARE_4K:
    return 256;
  default:
    return int(ChipMemorySize(m_SmartCardType) / ChipPageSize(m_SmartCardType));
  }
}

// Sets every mark explicitly because Assign also calls it to put areas already in use back to
// their initial state.
void TCustomSmartCard::InitWorkSpace(int index, TSmartCardWorkSpace &area) {
  area.SetName(Format(SWorkSpaceName.Load(), {index}));
  area.SetReadable(true);
  area.SetWritable(true);
  area.SetModified(false);
  area.SetLoaded(false);
}

// Compares addresses, not contents, so the shared empty area and areas of other cards give -1.
int TCustomSmartCard::IndexOfWorkSpace(const TSmartCardWorkSpace *area) const {
  const auto found = std::find_if(m_WorkSpaces.begin(), m_WorkSpaces.end(),
                                  [area](const auto &own) { return own.get() == area; });
  return found == m_WorkSpaces.end() ? -1 : int(found - m_WorkSpaces.begin());
}

// --- properties

TCustomSmartCardPropertyCollection *TCustomSmartCard::Properties() {
  if (!m_Properties)
    m_Properties = QXCreateAs<TCustomSmartCardPropertyCollection>(PropertyCollectionClass());
  return m_Properties.get();
}

void TCustomSmartCard::AddProperty(TCustomSmartCardProperty *property) {
  TCustomSmartCardPropertyCollection *properties = Properties();
  if (!properties->Contains(property))
    properties->Add(property);
}

// Tests m_Properties directly, since calling Properties() would create a collection merely to
// remove something from it.
void TCustomSmartCard::RemoveProperty(TCustomSmartCardProperty *property) {
  if (!m_Destroying && m_Properties)
    m_Properties->Extract(property);
}

void TCustomSmartCard::SetDefaults() {
  // The guard lives until the method returns, so the update mode also ends when a property throws.
  TCardUpdateMode update(*this);
  Properties()->SetDefaults();
}

void TCustomSmartCard::ValidateProperties() {
  TCardUpdateMode update(*this);
  TCustomSmartCardPropertyCollection *properties = Properties();
  for (int i = 0; i < properties->Count(); ++i)
    properties->Items(i)->ValidateOrDefault();
}

// --- streams and files

void TCustomSmartCard::ReadData(QIODevice &stream) {
  // The byte is checked before it becomes an enumeration value. Setting the type may discard the
  // areas, so area contents can be read only after this step.
  const uint8_t ordinal = ReadStreamByte(stream);
  if (ordinal >= SmartCardTypeCount)
    throw ESmartCardError(InvalidStreamMessage(QByteArray::number(ordinal)));
  SetSmartCardType(SmartCardTypeFromOrdinal(ordinal));
}

// The ordinal itself is the stored form, so renumbering TSmartCardType would change the meaning of
// existing streams.
void TCustomSmartCard::WriteData(QIODevice &stream) const {
  WriteStreamByte(stream, uint8_t(Ord(m_SmartCardType)));
}

void TCustomSmartCard::LoadFromStream(QIODevice &stream) {
  // Without a header nothing has been consumed, and ReadData starts at the first byte of the
  // stream.
  if (ReadHeader(stream) == TCardStreamHeader::Enciphered)
    ReadEnciphered(stream);
  else
    ReadData(stream);
}

void TCustomSmartCard::LoadFromFile(const QString &fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw ESmartCardError(Format(SFileOpenError.Load(), {fileName}));
  LoadFromStream(file);
}

void TCustomSmartCard::SaveToStream(QIODevice &stream, bool enciphered) const {
  WriteHeader(stream, enciphered);
  if (enciphered)
    WriteEnciphered(stream);
  else
    WriteData(stream);
}

// Format 0 is plain and 1 enciphered; for another index nothing is written and the caller decides
// how to report it.
bool TCustomSmartCard::SaveFormatToStream(QIODevice &stream, int formatIndex) const {
  if (formatIndex != 0 && formatIndex != 1)
    return false;
  SaveToStream(stream, formatIndex == 1);
  return true;
}

void TCustomSmartCard::SaveToFile(const QString &fileName, int formatIndex) const {
  // The content is built in memory first, so an unsupported format or a failing write method
  // throws before the target file is touched.
  QByteArray content;
  QBuffer buffer(&content);
  buffer.open(QIODevice::WriteOnly);
  if (!SaveFormatToStream(buffer, formatIndex))
    throw ESmartCardError(
        Format(SNotImplemented.Load(), {"SaveToFile", ClassName(), QString::number(formatIndex)}));
  if (!SaveFileAtomically(fileName, content))
    throw ESmartCardError(Format(SFileCreateError.Load(), {fileName}));
}

TCardStreamHeader TCustomSmartCard::ReadHeader(QIODevice &stream) {
  // Peeking leaves the two bytes in the stream, where ReadData needs them if this is not a header.
  const QByteArray start = stream.peek(2);
  if (start.size() < 2)
    throw ESmartCardError(InvalidStreamMessage(start));
  if (start != "QX")
    return TCardStreamHeader::None;
  QByteArray text;
  char c = 0;
  // Reads byte by byte and stops at the zero byte, so a plain header takes exactly 5 bytes and the
  // first byte of the body stays in the stream. The limit of 6 ends the search when no zero byte
  // comes.
  while (text.size() < EncipheredHeader.size() && !text.endsWith('\0') && stream.getChar(&c))
    text += c;
  if (text == PlainHeader)
    return TCardStreamHeader::Plain;
  if (text == EncipheredHeader)
    return TCardStreamHeader::Enciphered;
  throw ESmartCardError(InvalidStreamMessage(text));
}

void TCustomSmartCard::WriteHeader(QIODevice &stream, bool enciphered) const {
  WriteStreamBytes(stream, enciphered ? EncipheredHeader : PlainHeader);
}

// Expects the length of the cipher text, the cipher text and a SHA-256 digest, in the order
// WriteEnciphered writes them. A stream that ends too early is reported as a size error.
void TCustomSmartCard::ReadEnciphered(QIODevice &stream) {
  QByteArray cipher;
  QByteArray digest;
  try {
    cipher = ReadStreamBytes(stream, ReadStreamUInt32(stream));
    digest = ReadStreamBytes(stream, SHA256DigestSize);
  } catch (const ESmartCardError &) {
    throw EMemoryCardError(InvalidStreamMessage("Size"));
  }
  QByteArray body = RijndaelDecode(CardStreamKey, cipher);
  // The digest covers the decoded body, so a wrong key or altered data is noticed before ReadData
  // changes the card. For the same reason decoding must restore the body's exact length.
  if (SHA256Digest(body) != digest)
    throw EMemoryCardError(InvalidStreamMessage("Hash"));
  QBuffer buffer(&body);
  buffer.open(QIODevice::ReadOnly);
  ReadData(buffer);
}

void TCustomSmartCard::WriteEnciphered(QIODevice &stream) const {
  QByteArray body;
  QBuffer buffer(&body);
  buffer.open(QIODevice::WriteOnly);
  WriteData(buffer);
  const QByteArray cipher = RijndaelEncode(CardStreamKey, body);
  // This is the length of the cipher text, not of the body, because the reader needs it to find
  // where the digest begins.
  WriteStreamUInt32(stream, uint32_t(cipher.size()));
  WriteStreamBytes(stream, cipher);
  WriteStreamBytes(stream, SHA256Digest(body));
}

// --- copies

std::unique_ptr<TCustomSmartCard> TCustomSmartCard::Clone() const {
  try {
    std::unique_ptr<TCustomSmartCard> copy = CardClass().Create(m_SmartCardType);
    copy->Assign(this);
    return copy;
  } catch (const std::exception &) {
    return nullptr;
  }
}

void TCustomSmartCard::Assign(const TQXPersistentBase *Source) {
  const auto *source = dynamic_cast<const TCustomSmartCard *>(Source);
  if (!source) {
    TQXPersistent::Assign(Source);
    return;
  }
  SetDescription(source->GetDescription());
  // The type goes first because it fixes the number of areas and may discard those present; areas
  // copied earlier would be lost.
  SetSmartCardType(source->GetSmartCardType());
  // An area the source never created is in its initial state.
  const int common = std::min(source->GetWorkSpaceCount(), GetWorkSpaceCount());
  // If the source has created 3 areas and this card 5, areas 0 to 2 are copied, 3 and 4 are reset,
  // and later ones stay uncreated. The source is only read, so no areas are created in it.
  for (int i = 0; i < common; ++i)
    if (i < source->CreatedWorkSpaceCount())
      GetWorkSpace(i)->Assign(source->m_WorkSpaces[size_t(i)].get());
    else if (i < CreatedWorkSpaceCount())
      InitWorkSpace(i, *m_WorkSpaces[size_t(i)]);
  m_Updating = source->m_Updating;
}

// --- editing view

TCustomCardEditSmartCard::~TCustomCardEditSmartCard() {
  // Repeated here because the base destructor runs only after this class's members are gone, too
  // late for RemoveProperty to notice.
  BeginDestroy();
  // DetachControl erases the control from the list, which is what ends the loop.
  while (!m_Controls.empty())
    DetachControl(*m_Controls.back());
  m_ByteProperties.reset();
  m_WordProperties.reset();
}

TCardEditSmartCardPropertyCollection *TCustomCardEditSmartCard::GetViewProperties() {
  switch (GetViewMode()) {
  case 0:
    return ByteProperties();
  case 1:
    return WordProperties();
  default:
    // The result is null when the card's collection is not of the editing kind; ShowInGrid tests
    // for that.
    return dynamic_cast<TCardEditSmartCardPropertyCollection *>(Properties());
  }
}

TCardEditByteSmartCardPropertyCollection *TCustomCardEditSmartCard::ByteProperties() {
  if (!m_ByteProperties) {
    // Must be stored before CreateByteProperties runs: a byte property added through AddProperty
    // comes back to this method, which would otherwise start over without end. WordProperties
    // follows the same order.
    m_ByteProperties = QXCreate<TCardEditByteSmartCardPropertyCollection>();
    CreateByteProperties();
  }
  return m_ByteProperties.get();
}

TCardEditWordSmartCardPropertyCollection *TCustomCardEditSmartCard::WordProperties() {
  if (!m_WordProperties) {
    m_WordProperties = QXCreate<TCardEditWordSmartCardPropertyCollection>();
    CreateWordProperties();
  }
  return m_WordProperties.get();
}

// Byte and word properties go to their own lists, other kinds to the base collection, and a
// property already in its list is not added twice.
void TCustomCardEditSmartCard::AddProperty(TCustomSmartCardProperty *property) {
  TCustomSmartCardPropertyCollection *view = nullptr;
  if (dynamic_cast<TCardEditByteSmartCardProperty *>(property))
    view = ByteProperties();
  else if (dynamic_cast<TCardEditWordSmartCardProperty *>(property))
    view = WordProperties();
  if (!view)
    TCustomSmartCard::AddProperty(property);
  else if (!view->Contains(property))
    view->Add(property);
}

// A property leaving its card is already partly destroyed, so its kind is
// unknown here: it is taken out of whichever list holds it.
void TCustomCardEditSmartCard::RemoveProperty(TCustomSmartCardProperty *property) {
  if (Destroying())
    return;
  TCustomSmartCard::RemoveProperty(property);
  if (m_ByteProperties)
    m_ByteProperties->Extract(property);
  if (m_WordProperties)
    m_WordProperties->Extract(property);
  // Grid rows refer to properties, so each attached control is told, whichever list held the
  // property.
  for (TCardEditControl *control : m_Controls)
    control->PropertyRemoved(property);
}

TCustomCardEditSmartCardProperty *TCustomCardEditSmartCard::RowProperty(const TCardEditGrid &grid,
                                                                        int row) const {
  if (row < grid.FixedRows() || row >= grid.RowCount())
    return nullptr;
  return grid.Objects(row);
}

TCardEditCellDrawing TCustomCardEditSmartCard::GridDrawCell(const TCardEditGrid &grid, int col, int row,
                                                            bool focused) const {
  TCardEditCellDrawing drawing;
  TCustomCardEditSmartCardProperty *property = RowProperty(grid, row);
  if (col != grid.FixedCols() || focused || !property)
    return drawing;
  drawing.OwnerDrawn = true;
  // Invalid takes precedence: a property that is both invalid and read-only is shown red.
  if (!property->IsValid())
    drawing.Background = TCardEditCellColour::Red;
  else if (property->GetReadOnly())
    drawing.Background = TCardEditCellColour::Yellow;
  drawing.Text = property->GetCellText();
  return drawing;
}

QString TCustomCardEditSmartCard::GridGetEditText(const TCardEditGrid &grid, int col, int row) const {
  if (TCustomCardEditSmartCardProperty *property = RowProperty(grid, row)) {
    if (col == grid.FixedCols() - 1)
      return property->GetCaption();
    if (col == grid.FixedCols())
      return property->GetText();
  }
  return grid.Cells(col, row);
}

void TCustomCardEditSmartCard::GridSetEditText(TCardEditGrid &grid, int col, int row, const QString &text) {
  TCustomCardEditSmartCardProperty *property = RowProperty(grid, row);
  // Empty text is refused as well, so clearing a cell leaves the property's value as it was.
  if (col != grid.FixedCols() || !property || text.isEmpty() || text == property->GetText() ||
      property->GetReadOnly())
    return;
  property->SetText(text);
  // The cell takes the property's own form of the value, which can differ from what was typed.
  grid.SetCells(col, row, property->GetCellText());
  RefreshGrid(grid);
}

void TCustomCardEditSmartCard::FillWorkSpaceList(QStringList &list) {
  list.clear();
  for (int i = 0; i < GetWorkSpaceCount(); ++i)
    list.append(GetWorkSpace(i)->GetCaption());
}

void TCustomCardEditSmartCard::FillWorkSpaceCheckList(TCardEditCheckList &list) {
  list.Clear();
  for (int i = 0; i < GetWorkSpaceCount(); ++i)
    list.Add(GetWorkSpace(i)->GetCaption(), GetWorkSpace(i)->Readable());
  AttachControl(list);
}

void TCustomCardEditSmartCard::WorkSpaceCheckClicked(int index, bool checked) {
  // The range test matters because GetWorkSpace answers a bad index with the shared empty area,
  // which would then take the mark.
  if (index >= 0 && index < GetWorkSpaceCount())
    GetWorkSpace(index)->SetReadable(checked);
}

void TCustomCardEditSmartCard::BuildWorkSpaceMenu(
    TCardEditMenuItem &item, const std::function<void(const TCardEditMenuItem &)> &handler) {
  item.Items.clear();
  // Entries carry the index and not a pointer, since areas can be discarded while the menu exists.
  for (int i = 0; i < GetWorkSpaceCount(); ++i)
    item.Items.push_back({GetWorkSpace(i)->GetEraseCaption(), i, handler, {}});
}

void TCustomCardEditSmartCard::RefreshGrid(TCardEditGrid &grid) {
  grid.Refresh();
}

void TCustomCardEditSmartCard::ShowInGrid(TCardEditGrid &grid, bool setupColumns,
                                          TCardEditColumnOptions columnOptions, uint8_t textFormat,
                                          uint8_t viewMode) {
  m_ColumnOptions = columnOptions;
  m_TextFormat = textFormat;
  m_ViewMode = viewMode;
  // Also detaches a grid that already shows this card, so it lets go of the old rows before it is
  // filled again.
  if (TCustomCardEditSmartCard *attached = grid.Card())
    attached->DetachControl(grid);
  if (setupColumns) {
    // Every column but the value column is fixed: the option columns lie left of it.
    int columns = 2;
    // View mode 3 with editing enabled and two column options gives 2 + 1 + 2 = 5 columns, 4 of
    // them fixed; the value column has index 4.
    if (viewMode == 3)
      ++columns;
    if (m_EditEnabled)
      columns += columnOptions.Count();
    grid.SetRowCount(grid.FixedRows() + 1);
    grid.SetColCount(columns);
    grid.SetFixedCols(columns - 1);
  }
  if (TCardEditSmartCardPropertyCollection *properties = GetViewProperties())
    properties->FillGrid(grid, viewMode, columnOptions);
  AttachControl(grid);
}

void TCustomCardEditSmartCard::AttachControl(TCardEditControl &control) {
  if (control.m_Card == this)
    return;
  // A control belongs to one card at a time, so the old card gives it up before this one enters
  // it. The list holds plain pointers and does not own the controls.
  if (control.m_Card)
    control.m_Card->DetachControl(control);
  control.m_Card = this;
  m_Controls.push_back(&control);
}

void TCustomCardEditSmartCard::DetachControl(TCardEditControl &control) {
  std::erase(m_Controls, &control);
  if (control.m_Card == this) {
    // Cleared before the callback, so that CardDetached already finds the control without a card.
    control.m_Card = nullptr;
    control.CardDetached();
  }
}

void TCustomCardEditSmartCard::Assign(const TQXPersistentBase *Source) {
  TCustomSmartCard::Assign(Source);
  // A source that is a card of another kind passes on only the base part. Attached controls are
  // not copied.
  if (const auto *source = dynamic_cast<const TCustomCardEditSmartCard *>(Source)) {
    m_EditEnabled = source->m_EditEnabled;
    m_ColumnOptions = source->m_ColumnOptions;
    m_TextFormat = source->m_TextFormat;
    m_ViewMode = source->m_ViewMode;
  }
}
