/*
 * Implements a smart card whose memory is a byte array, together with properties that read and
 * write it. Work spaces are page-sized slices of Image, while properties and cells reach the same
 * bytes by address, so a change through one shows in the other. The shared journal records calls
 * and freed properties and holds the switches that make Clear or SetDefault throw.
 */
#include "TestCards.h"

namespace qxtest {

// Built on first use and shared by the whole process, so entries and switches carry over between
// tests until they are reset.
TTestJournal &Journal() {
  static TTestJournal journal;
  return journal;
}

// --- card

QByteArray TTestCard::GetWorkSpaceData(int index) const {
  const int page = ChipPageSize(GetSmartCardType());
  return index < GetWorkSpaceCount() ? Image.mid(index * page, page) : QByteArray();
}

// With a page size of 8, address 17 lies in work space 2. A page size of zero gives -1 instead of
// a division by zero.
int TTestCard::WorkSpaceOfAddress(int address) const {
  const int page = ChipPageSize(GetSmartCardType());
  return page && address >= 0 && address < Image.size() ? address / page : -1;
}

// Overwrites as many bytes as data holds, so shorter data leaves the rest of the page unchanged.
void TTestCard::SetWorkSpaceData(int index, const QByteArray &data) {
  Image.replace(index * ChipPageSize(GetSmartCardType()), data.size(), data);
  GetWorkSpace(index)->SetLoaded(true);
}

void TTestCard::Clear() {
  // The exchange resets the switch, so one Clear fails and the next succeeds. The throw comes
  // before the journal entry and leaves Image untouched.
  if (std::exchange(Journal().FailNextClear, false))
    throw ESmartCardError(QStringLiteral("Clear"));
  Journal().Calls << QStringLiteral("Clear");
  Image = QByteArray(int(ChipMemorySize(GetSmartCardType())), '\xFF');
}

void TTestCard::CreateProperties() {
  Journal().Calls << QStringLiteral("CreateProperties");
  int index = 0;
  for (int address : PropertyAddresses) {
    // The property at address 20 is read-only; index is the position in the list, which
    // FailingDefault refers to.
    CreateCardProperty<TTestProperty>(this, address, address == 20, index);
    ++index;
  }
}

void TTestCard::CreateByteProperties() {
  for (int address = 0; address < Image.size(); ++address)
    CreateCardProperty<TTestByteCell>(this, address);
}

void TTestCard::CreateWordProperties() {
  // Stops before an odd last byte: five bytes give cells at 0 and 2.
  for (int address = 0; address + 1 < Image.size(); address += 2)
    CreateCardProperty<TTestWordCell>(this, address);
}

void TTestCard::EraseWorkSpace(int index) {
  const int page = ChipPageSize(GetSmartCardType());
  // Erased pages hold 0x00, whereas Clear fills with 0xFF, so the two can be told apart.
  Image.replace(index * page, page, QByteArray(page, '\0'));
}

// --- properties

const TResourceString TTestProperty::Caption{nullptr, "Wert"};

TTestProperty::TTestProperty(TCustomSmartCard *card, int address, bool readOnly, int index)
    : TSmartCardProperty(card, &Caption, readOnly), m_Address(address), m_Index(index) {}

TTestProperty::~TTestProperty() {
  ++Journal().PropertiesFreed;
}

QByteArray TTestProperty::GetData() const {
  return Card()->Image.mid(m_Address, 1);
}

void TTestProperty::SetData(const QByteArray &data) {
  // A write to a read-only property is dropped silently, except while the card is updating.
  if (GetReadOnly() && !Card()->Updating())
    return;
  Card()->Image.replace(m_Address, 1, data.left(1));
}

void TTestProperty::SetDefault() {
  // Recorded before the possible throw, so the failing call appears in the journal too.
  Journal().Calls
      << QStringLiteral("SetDefault %1 %2").arg(m_Index).arg(Card()->Updating() ? "updating" : "idle");
  if (m_Index == Journal().FailingDefault)
    throw ESmartCardError(QStringLiteral("SetDefault"));
  SetData(QByteArray(1, '\0'));
}

uint8_t TTestByteCell::GetValue() const {
  return uint8_t(static_cast<TTestCard *>(GetCard())->Image[Address()]);
}

void TTestByteCell::SetValue(uint8_t value) {
  static_cast<TTestCard *>(GetCard())->Image[Address()] = char(value);
}

QByteArray TTestWordCell::GetData() const {
  return static_cast<TTestCard *>(GetCard())->Image.mid(Address(), 2);
}

void TTestWordCell::SetData(const QByteArray &data) {
  static_cast<TTestCard *>(GetCard())->Image.replace(Address(), 2, data.left(2));
}

uint16_t TTestWordCell::GetValue() const {
  const QByteArray bytes = GetData();
  // High byte first: 0x12 0x34 gives 0x1234. The casts keep bytes from 0x80 up from being
  // sign-extended.
  return uint16_t(uint8_t(bytes[0]) << 8 | uint8_t(bytes[1]));
}

void TTestWordCell::SetValue(uint16_t value) {
  SetData(QByteArray(1, char(value >> 8)) + QByteArray(1, char(value & 0xFF)));
}

std::unique_ptr<TTestCard> NewTestCard(TSmartCardType type) {
  // The downcast holds because the class object was made for TTestCard; release hands ownership to
  // the new pointer.
  return std::unique_ptr<TTestCard>(
      static_cast<TTestCard *>(TSmartCardClass::Of<TTestCard>().Create(type).release()));
}

void LoadAllWorkSpaces(TCustomSmartCard &card) {
  for (int i = 0; i < card.GetWorkSpaceCount(); ++i)
    card.GetWorkSpace(i)->SetLoaded(true);
}

} // namespace qxtest
