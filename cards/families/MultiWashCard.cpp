/*
 * Translates between the memory image of a wash card and a collection of program objects, so that
 * programs are handled as objects and become bytes when an area is encoded. Header and name data
 * stay in the image and are reached through properties; program and FLW areas are encoded from the
 * collection and decoded into it. Decoding needs an order: the name area holds the machine
 * generation and FLW function, so it comes first, then the program records, then the FLW table,
 * whose records are offered to those programs. Reading a stream follows this order on local copies
 * before it touches the card.
 */
#include "cards/families/MultiWashCard.h"

#include "cards/model/CardFiles.h"
#include "cards/model/CardStreamIO.h"
#include "library/core/QXResourceString.h"

#include <algorithm>

namespace {

constexpr const char *Unit = "WashCards";

QX_RESOURCESTRING(SMultiWashCard, Unit, "Schulthess Multi Wash-Card");
QX_RESOURCESTRING(SCardName, Unit, "Kartenbezeichnung");
QX_RESOURCESTRING(SClearLDData, Unit, "FLW-Daten löschen");
QX_RESOURCESTRING(SMachineVersion, Unit, "Maschinengeneration");
QX_RESOURCESTRING(SLDFunction, Unit, "FLW-Funktion");
QX_RESOURCESTRING(SDetergentTableFull, Unit,
                  "Die FLW-Tabelle fasst %0:d Einträge; die Programme der Karte brauchen %1:d.");

constexpr uint8_t RecordWithBase = 0x01;

// A word high byte first, as the card's chip keeps it.
void PutWord(QByteArray &bytes, int address, uint16_t value) {
  bytes[address] = char(value >> 8);
  bytes[address + 1] = char(value & 0xFF);
}

// `length` bytes from `start` of the image, filled up with 0x00 where the image ends.
QByteArray ImageSpan(const QByteArray &image, int start, int length) {
  // A start behind the end yields an empty span, so the result has `length` bytes either way: a
  // 1930-byte image asked for 128 bytes from 1920 gives 10 bytes and 118 zeros.
  QByteArray span = image.mid(start, length);
  span.append(length - span.size(), '\0');
  return span;
}

} // namespace

// --- properties

TSpiritClearLDDataProperty::TSpiritClearLDDataProperty(TCustomMemoryCard *card, int address)
    : TByteCardProperty(card, address, &SClearLDData, {ClearValue}, false, false, 0, 0, 0) {}

TSpiritMachineVersionProperty::TSpiritMachineVersionProperty(TCustomMemoryCard *card, int address)
    : TByteCardProperty(card, address, &SMachineVersion, {}, false, false, 0, 0, 1) {}

// Bytes 1..3: function 2 (dosing by quantity) is stored as 3.
TSpiritLDFunctionProperty::TSpiritLDFunctionProperty(TCustomMemoryCard *card, int address)
    : TByteCardProperty(card, address, &SLDFunction, {}, false, false, 0, 1, 3),
      m_Function(QXCreate<TSpiritLDFunction>()) {}

TSpiritLDFunctionProperty::~TSpiritLDFunctionProperty() = default;

TSpiritLDFunction &TSpiritLDFunctionProperty::GetFunction() const {
  // Refreshed from the card byte on each call, so a change made to the returned object does not
  // reach the card and is lost at the next call.
  m_Function->SetValue(FunctionOfByte(GetValue()));
  return *m_Function;
}

void TSpiritLDFunctionProperty::SetFunction(const TSpiritLDFunction &function) {
  // The comparison is by function, not by byte: a stored 0 already reads as function 1, so setting
  // function 1 leaves the 0 instead of storing 2.
  if (function.Value() == GetFunction().Value())
    return;
  m_Function->SetValue(function.Value());
  SetValue(uint8_t(function.Value() + 1));
}

// --- TCustomMultiWashCard

TCustomMultiWashCard::TCustomMultiWashCard(TSmartCardType)
    : TCustomNordivCard(TSmartCardType::SCT_I2CX_256K),
      m_Programs(std::make_unique<TSpiritWashProgramCollection>(ProgramSlots, FirstProgramNumber)) {}

TCustomMultiWashCard::~TCustomMultiWashCard() = default;

QString TCustomMultiWashCard::GetCardName() {
  return SMultiWashCard.Load();
}

void TCustomMultiWashCard::Init() {
  TCustomNordivCard::Init();
  ResetCard();
  NormalizePrograms();
}

void TCustomMultiWashCard::CreateProperties() {
  TCustomNordivCard::CreateProperties();
  // These pointers are null until this has run, and DetergentFunction and the area decoding use
  // them unchecked. All four fields lie within 1920..2047, so copying area 1 as raw image carries
  // them.
  m_CardName = CreateCardProperty<TStringCardProperty>(this, CardNameAddress, &SCardName, CardNameLength,
                                                       false, false, QString());
  m_ClearLDData = CreateCardProperty<TSpiritClearLDDataProperty>(this, ClearLDDataAddress);
  m_MachineVersion = CreateCardProperty<TSpiritMachineVersionProperty>(this, MachineVersionAddress);
  m_LDFunction = CreateCardProperty<TSpiritLDFunctionProperty>(this, LDFunctionAddress);
}

void TCustomMultiWashCard::InitializeCard() {
  const uint16_t type = CardTypeCode(CardTypeProperty()->GetValue());
  const uint16_t user = CardUserCode(CardUserProperty()->GetValue());
  for (const auto &[address, code] :
       {std::pair{0, type}, {TypeCopyAddress, type}, {16, user}, {UserCopyAddress, user}})
    if (ReadWord(address) != code)
      WriteWord(address, code);
}

void TCustomMultiWashCard::AssignPrograms(const TWashProgramCollection &source) {
  m_Programs->AssignFrom(source);
}

int TCustomMultiWashCard::DetergentFunction() const {
  return m_LDFunction->GetFunction().Value();
}

// --- areas

TCustomMultiWashCard::TAreaExtent TCustomMultiWashCard::AreaExtent(int index) const {
  if (index == HeaderArea)
    return {0, HeaderLength};
  if (index == NameArea)
    return {NameAreaStart, NameAreaLength};
  // Index 4 is slot 2: it starts at 2048 + 2 * 576 = 3200. The ten slots end at 7807, well before
  // the FLW table at 19328.
  if (index >= FirstProgramArea && index < DetergentArea)
    return {ProgramAreaStart + (index - FirstProgramArea) * TSpiritWashProgram::RecordSize,
            TSpiritWashProgram::RecordSize};
  if (index == DetergentArea)
    return {DetergentAreaStart, DetergentRecordCount() * TSpiritWashProgram::DetergentRecordSize};
  return {0, 0};
}

TSmartCardWorkSpace *TCustomMultiWashCard::GetWorkSpace(int index) {
  TSmartCardWorkSpace *area = TCustomNordivCard::GetWorkSpace(index);
  if (index < 0 || index >= GetWorkSpaceCount())
    return area;
  const TAreaExtent extent = AreaExtent(index);
  auto *memoryArea = static_cast<TMemoryCardWorkSpace *>(area);
  memoryArea->SetStart(extent.Start);
  memoryArea->SetLength(extent.Length);
  area->SetReadable(true);
  const int slot = index - FirstProgramArea;
  // Worked out on each call because the programs can change between calls; a slot the collection
  // does not hold yet counts as writable.
  area->SetWritable(!(slot >= 0 && slot < ProgramSlots && slot < m_Programs->Count() &&
                      m_Programs->Items(slot)->IsBaseEntry()));
  return area;
}

void TCustomMultiWashCard::InitWorkSpace(int index, TSmartCardWorkSpace &area) {
  TCustomNordivCard::InitWorkSpace(index, area);
  const TAreaExtent extent = AreaExtent(index);
  auto &memoryArea = static_cast<TMemoryCardWorkSpace &>(area);
  memoryArea.SetStart(extent.Start);
  memoryArea.SetLength(extent.Length);
}

int TCustomMultiWashCard::WorkSpaceOfAddress(int address) const {
  for (int index = 0; index < GetWorkSpaceCount(); ++index) {
    const TAreaExtent extent = AreaExtent(index);
    if (address >= extent.Start && address < extent.Start + extent.Length)
      return index;
  }
  return -1;
}

QByteArray TCustomMultiWashCard::GetWorkSpaceData(int index) const {
  if (index == HeaderArea) {
    // The codes go into a copy: the image stays as it is, yet the encoded header has the right
    // codes even when InitializeCard has not run.
    QByteArray header = ImageSpan(Image(), 0, HeaderLength);
    const uint16_t type = CardTypeCode(CardTypeProperty()->GetValue());
    const uint16_t user = CardUserCode(CardUserProperty()->GetValue());
    PutWord(header, 0, type);
    PutWord(header, TypeCopyAddress, type);
    PutWord(header, 16, user);
    PutWord(header, UserCopyAddress, user);
    return header;
  }
  if (index == NameArea)
    return ImageSpan(Image(), NameAreaStart, NameAreaLength);
  const int slot = index - FirstProgramArea;
  // A slot without a program still gives a full record of zeros, which keeps the area at its fixed
  // length.
  if (slot >= 0 && slot < ProgramSlots)
    return slot < m_Programs->Count() ? m_Programs->Items(slot)->EncodeRecord(false)
                                      : QByteArray(TSpiritWashProgram::RecordSize, '\0');
  if (index == DetergentArea) {
    const int function = DetergentFunction();
    QByteArray table;
    for (int i = 0; i < m_Programs->Count(); ++i)
      table += m_Programs->Items(i)->EncodeDetergentRecords(function);
    const int length = AreaExtent(DetergentArea).Length;
    // Checked before the fill: 151 records make 4832 bytes against 150 * 32 = 4800 and raise the
    // error with 150 and 151.
    if (table.size() > length)
      throw EQXCardError(
          Format(SDetergentTableFull.Load(),
                 {DetergentRecordCount(), int(table.size()) / TSpiritWashProgram::DetergentRecordSize}));
    // A zero first byte is not RecordWithBase, so the unused rest never turns into base entries
    // when decoded.
    table.append(length - table.size(), '\0');
    return table;
  }
  return {};
}

void TCustomMultiWashCard::SetWorkSpaceData(int index, const QByteArray &data) {
  if (index < 0 || index >= GetWorkSpaceCount())
    return;
  const TAreaExtent extent = AreaExtent(index);
  const int slot = index - FirstProgramArea;
  if (index == HeaderArea || index == NameArea) {
    if (extent.Start < Image().size())
      WriteImageBytes(extent.Start, data.left(std::min<int>(extent.Length, Image().size() - extent.Start)));
  } else if (slot >= 0 && slot < ProgramSlots) {
    // DecodeProgramArea takes the slot's program without a check, so the collection is filled up
    // first.
    if (m_Programs->Count() <= slot)
      NormalizePrograms();
    DecodeProgramArea(*m_Programs, slot, m_MachineVersion->GetGeneration(), data);
  } else {
    DecodeDetergentArea(*m_Programs, m_MachineVersion->GetGeneration(), DetergentFunction(), data);
  }
  TSmartCardWorkSpace *area = GetWorkSpace(index);
  area->SetModified(false);
  area->SetLoaded(true);
}

void TCustomMultiWashCard::DecodeProgramArea(TSpiritWashProgramCollection &programs, int slot,
                                             uint8_t generation, const QByteArray &data) {
  TSpiritWashProgram *program = programs.Items(slot);
  // Kept because decoding can replace it; an empty record gives the slot its old number back.
  const uint8_t number = program->Number();
  program->SetMachineGeneration(generation);
  program->DecodeRecord(ImageSpan(data, 0, TSpiritWashProgram::RecordSize));
  if (program->IsEmpty())
    program->SetNumber(number);
}

void TCustomMultiWashCard::DecodeDetergentArea(TSpiritWashProgramCollection &programs, uint8_t generation,
                                               int function, const QByteArray &data) const {
  const int size = TSpiritWashProgram::DetergentRecordSize;
  // An incomplete record at the end is skipped: 100 bytes give three records, and the last 4 bytes
  // are ignored.
  for (int r = 0; r < DetergentRecordCount() && (r + 1) * size <= data.size(); ++r) {
    const QByteArray record = data.mid(r * size, size);
    bool taken = false;
    // The decode call stands left of `||` so that it runs for every program even after one has
    // taken the record. Count is read anew for each record, so base entries added below are
    // offered the records that follow.
    for (int i = 0; i < programs.Count(); ++i)
      taken = programs.Items(i)->DecodeDetergentRecord(function, record) || taken;
    if (taken || uint8_t(record[0]) != RecordWithBase)
      continue;
    TSpiritWashProgram *entry = programs.AddProgram();
    // The generation first: it decides which temperature indexes the entry takes.
    entry->SetMachineGeneration(generation);
    entry->SetBaseEntry(true);
    entry->SetShortNumber(uint8_t(record[1]));
    entry->BaseProgram().SetValue(uint8_t(record[1]));
    entry->Temperature().SetValue(uint8_t(record[3]));
    // The record that created the entry is decoded into it as well; otherwise its detergent
    // settings would be lost.
    entry->DecodeDetergentRecord(function, record);
  }
}

void TCustomMultiWashCard::BeforeRead() {
  TCustomNordivCard::BeforeRead();
  // Decoding the table adds to the programs already present instead of rebuilding the collection,
  // so what a previous read left is reset first.
  m_Programs->ResetDetergentFlags();
}

void TCustomMultiWashCard::BeforeWrite() {
  TCustomNordivCard::BeforeWrite();
  InitializeCard();
  for (int index = 0; index < GetWorkSpaceCount(); ++index)
    GetWorkSpaceData(index);
}

// --- card streams

QByteArray TCustomMultiWashCard::EncodedImage() const {
  // Starts from the raw image so that bytes outside the areas are kept; within 32 KB every area
  // fits, the last ending at 24127.
  QByteArray image = Image();
  for (int index = 0; index < GetWorkSpaceCount(); ++index) {
    const TAreaExtent extent = AreaExtent(index);
    const QByteArray data = GetWorkSpaceData(index);
    if (extent.Start < image.size())
      image.replace(extent.Start, std::min<int>(data.size(), image.size() - extent.Start), data);
  }
  return image;
}

void TCustomMultiWashCard::WriteData(QIODevice &stream) const {
  TMemoryCardBody body = MemoryCardBody(*this);
  body.Image = EncodedImage();
  WriteMemoryCardBody(stream, body);
}

void TCustomMultiWashCard::ReadData(QIODevice &stream) {
  const TMemoryCardBody body = ReadMemoryCardBody(stream, MemoryCardClass().SupportedSmartCardTypes());
  // The image as the card takes it: erased (0xFF) where the stream ends.
  QByteArray image = body.Image;
  // Padding to at least 19328 bytes, even for a smaller chip, keeps the `at` calls below and all
  // program records in range. The FLW table may still be cut short, which DecodeDetergentArea
  // accepts.
  image.append(std::max(int(ChipMemorySize(body.ChipType)), DetergentAreaStart) - image.size(), '\xFF');
  // Read from the stream's bytes, because the properties still show the card's old image.
  const uint8_t generation = MachineGenerationFromCode(uint8_t(image.at(MachineVersionAddress)));
  const int function = TSpiritLDFunctionProperty::FunctionOfByte(uint8_t(image.at(LDFunctionAddress)));
  auto programs = std::make_unique<TSpiritWashProgramCollection>(ProgramSlots, FirstProgramNumber);
  programs->Normalize();
  for (int slot = 0; slot < ProgramSlots; ++slot) {
    const TAreaExtent extent = AreaExtent(FirstProgramArea + slot);
    DecodeProgramArea(*programs, slot, generation, image.mid(extent.Start, extent.Length));
  }
  const TAreaExtent table = AreaExtent(DetergentArea);
  DecodeDetergentArea(*programs, generation, function, image.mid(table.Start, table.Length));

  if (body.ChipType != GetSmartCardType())
    SetSmartCardType(body.ChipType);
  SetImage(body.Image);
  SetProtectionMemory(body.ProtectionMemory);
  SetChipID(body.ChipID);
  // Replaces the collection object, so references taken from Programs() earlier are no longer
  // valid.
  m_Programs = std::move(programs);
}

bool TCustomMultiWashCard::SaveFormatToStream(QIODevice &stream, int formatIndex) const {
  switch (formatIndex) {
  case cffRawImage:
    WriteStreamBytes(stream, EncodedImage());
    return true;
  case cffWordListing:
  case cffByteListing:
    WriteStreamBytes(
        stream, MemoryCardListing(GetSmartCardType(), EncodedImage(), formatIndex == cffWordListing ? 2 : 1));
    return true;
  default:
    return TCustomNordivCard::SaveFormatToStream(stream, formatIndex);
  }
}

void TCustomMultiWashCard::Assign(const TQXPersistentBase *Source) {
  TCustomNordivCard::Assign(Source);
  const auto *source = dynamic_cast<const TCustomMultiWashCard *>(Source);
  // A source of another class passes on just what the base Assign copies; self-assignment stops
  // here too.
  if (!source || source == this)
    return;
  m_CardGeneration = source->m_CardGeneration;
  // Built with the source's capacity and first number, and moved in once the copy is complete, so
  // a failing AssignFrom leaves the old programs.
  auto programs = std::make_unique<TSpiritWashProgramCollection>(source->m_Programs->Capacity(),
                                                                 source->m_Programs->FirstNumber());
  programs->AssignFrom(*source->m_Programs);
  m_Programs = std::move(programs);
}
