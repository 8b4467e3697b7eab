// The memory property base, its backup groups and relations (MemoryCard.h).
#include "cards/model/MemoryCard.h"

#include <algorithm>

namespace {

// Shared by the properties of all cards. While it is set, UpdateBackups returns at once, so a
// write on a partner does not bounce back to its source.
bool CopyingBackup = false;

// Sets the process-wide backup flag for its lifetime.
class TBackupCopy {
public:
  TBackupCopy() { CopyingBackup = true; }
  // The flag is cleared, not restored to an earlier value, so two of these must not nest.
  // UpdateBackups tests the flag before it creates one.
  ~TBackupCopy() { CopyingBackup = false; }
  TBackupCopy(const TBackupCopy &) = delete;
  TBackupCopy &operator=(const TBackupCopy &) = delete;
};

constexpr int MaxRelationMembers = 256;

} // namespace

// --- relations

TCustomMemoryCardProperty *TMemoryCardPropertyRelation::Members(int index) const {
  if (index < 0 || index >= MemberCount())
    throw ERangeError();
  return m_Members[size_t(index)];
}

void TMemoryCardPropertyRelation::SetMember(TCustomMemoryCardProperty *property, int index) {
  // The highest index is 255, and the slot must already exist, so SetMemberCount has to come
  // first. Null is accepted and empties the slot.
  if (index < 0 || index >= MaxRelationMembers || index >= MemberCount())
    throw ERangeError();
  m_Members[size_t(index)] = property;
}

void TMemoryCardPropertyRelation::RemoveMember(const TCustomMemoryCardProperty *property) {
  // The slot is emptied, not erased, so the other members keep their indexes and Members may
  // return null for a valid index. The casts give std::replace one common value type.
  std::replace(m_Members.begin(), m_Members.end(), const_cast<TCustomMemoryCardProperty *>(property),
               static_cast<TCustomMemoryCardProperty *>(nullptr));
}

bool TMemoryCardPropertyRelation::IsEmpty() const {
  return std::all_of(m_Members.begin(), m_Members.end(),
                     [](const auto *member) { return member == nullptr; });
}

void TMemoryCardPropertyRelation::SetMemberCount(int count) {
  // A negative count acts as 0. Growing adds null slots, shrinking drops the highest ones.
  m_Members.resize(size_t(std::max(count, 0)), nullptr);
}

// --- the property base

TCustomMemoryCardProperty::TCustomMemoryCardProperty(TCustomMemoryCard *card, bool readOnly, bool relative,
                                                     const TResourceString *caption, int address)
    : TSmartCardProperty(card, caption, readOnly), m_MemoryCard(card), m_Address(address),
      m_Relative(relative) {}

// A partner that outlives the property must not copy into it later.
TCustomMemoryCardProperty::~TCustomMemoryCardProperty() {
  if (m_Relation)
    m_Relation->RemoveMember(this);
  // This changes the partners' lists, not the one being walked, because AddBackup refuses to list
  // a property in its own group.
  if (m_BackupGroup)
    for (TCustomMemoryCardProperty *member : *m_BackupGroup)
      if (member->m_BackupGroup)
        member->m_BackupGroup->Extract(this);
}

int TCustomMemoryCardProperty::EffectiveAddress() const {
  return m_Relative && m_MemoryCard->HasSLEHeader() ? m_Address + TCustomMemoryCard::SLEHeaderSize
                                                    : m_Address;
}

QString TCustomMemoryCardProperty::GetLocationText() const {
  const int address = EffectiveAddress();
  // Locations count two-byte words: without a header, address 10 gives "5". With one, counting
  // restarts behind the header, and an address inside it shows its header word in parentheses, or
  // nothing if that number is negative.
  if (!m_MemoryCard->HasSLEHeader())
    return QString::number(address / 2);
  if (address >= TCustomMemoryCard::SLEHeaderSize)
    return QString::number((address - TCustomMemoryCard::SLEHeaderSize) / 2);
  const int word = SLEHeaderWordNumber();
  return word < 0 ? QString() : QStringLiteral("(%1)").arg(word);
}

bool TCustomMemoryCardProperty::GetReadOnly() const {
  if (TSmartCardProperty::GetReadOnly())
    return true;
  const int address = EffectiveAddress();
  // One protected byte makes the whole property read-only, as its bytes are written together.
  for (int k = 0; k < GetSize(); ++k)
    if (m_MemoryCard->IsProtected(address + k))
      return true;
  return false;
}

QByteArray TCustomMemoryCardProperty::GetData() const {
  return ReadStringValue(EffectiveAddress(), GetSize());
}

void TCustomMemoryCardProperty::SetData(const QByteArray &data) {
  if (data == GetData())
    return;
  WriteStringValue(EffectiveAddress(), data);
  SetModified(true);
}

bool TCustomMemoryCardProperty::IsValidByRelation() const {
  return !m_Relation || m_Relation->IsValid();
}

bool TCustomMemoryCardProperty::MayWrite() const {
  // Updating the card overrides read-only, but not a property that is unavailable.
  return (!GetReadOnly() || m_MemoryCard->Updating()) && GetAvailable();
}

bool TCustomMemoryCardProperty::RefusesValue(bool allowed, bool honourUpdateMode) const {
  // Unlike in MayWrite, update mode lifts read-only here only if the caller asks for it, and it
  // does not rescue a value that is not allowed.
  return !allowed || (GetReadOnly() && !(honourUpdateMode && m_MemoryCard->Updating()));
}

// --- readers and writers

uint32_t TCustomMemoryCardProperty::ReadInt24Value(int address) const {
  return m_MemoryCard->ReadInt24(address);
}
uint8_t TCustomMemoryCardProperty::ReadByteValue(int address) const {
  return m_MemoryCard->ReadByte(address);
}
uint32_t TCustomMemoryCardProperty::ReadCardinalValue(int address) const {
  return m_MemoryCard->ReadCardinal(address);
}
int32_t TCustomMemoryCardProperty::ReadIntegerValue(int address) const {
  return m_MemoryCard->ReadInteger(address);
}
QByteArray TCustomMemoryCardProperty::ReadStringValue(int address, int length) const {
  return m_MemoryCard->ReadString(address, length);
}
QByteArray TCustomMemoryCardProperty::ReadSwappedStringValue(int address, int length) const {
  return m_MemoryCard->ReadSwappedString(address, length);
}
int64_t TCustomMemoryCardProperty::ReadInt56Value(int address) const {
  return m_MemoryCard->ReadInt56(address);
}
QByteArray TCustomMemoryCardProperty::ReadRawBytesValue(int address) const {
  return m_MemoryCard->ReadRawBytes(address);
}
uint16_t TCustomMemoryCardProperty::ReadWordValue(int address) const {
  return m_MemoryCard->ReadWord(address);
}

template <class T, class Read, class Write>
void TCustomMemoryCardProperty::WriteIfChanged(const T &value, Read read, Write write) {
  // MayWrite comes first, so a refused write does not even read the card. The partners are
  // refreshed in either case, which also brings one that differs back into line when this value
  // has not changed.
  if (MayWrite() && read() != value)
    write();
  UpdateBackups();
}

void TCustomMemoryCardProperty::WriteInt24Value(int address, uint32_t value) {
  WriteIfChanged(
      value, [&] { return ReadInt24Value(address); }, [&] { m_MemoryCard->WriteInt24(address, value); });
}

void TCustomMemoryCardProperty::WriteByteValue(int address, uint8_t value) {
  WriteIfChanged(
      value, [&] { return ReadByteValue(address); }, [&] { m_MemoryCard->WriteByte(address, value); });
}

void TCustomMemoryCardProperty::WriteCardinalValue(int address, uint32_t value) {
  WriteIfChanged(
      value, [&] { return ReadCardinalValue(address); },
      [&] { m_MemoryCard->WriteCardinal(address, value); });
}

void TCustomMemoryCardProperty::WriteIntegerValue(int address, int32_t value) {
  WriteIfChanged(
      value, [&] { return ReadIntegerValue(address); }, [&] { m_MemoryCard->WriteInteger(address, value); });
}

// The text is compared in the width it is written in, so that padding alone
// never counts as a change.
void TCustomMemoryCardProperty::WriteStringValue(int address, const QByteArray &text) {
  // With a size of 4, "AB" gains two zero bytes and "ABCDE" is cut to "ABCD", so a write neither
  // leaves an old tail behind nor runs past the property.
  const QByteArray padded = text.left(GetSize()).leftJustified(GetSize(), '\0');
  WriteIfChanged(
      padded, [&] { return ReadStringValue(address, GetSize()); },
      [&] { m_MemoryCard->WriteString(address, padded); });
}

void TCustomMemoryCardProperty::WriteSwappedStringValue(int address, const QByteArray &text) {
  const QByteArray padded = text.left(GetSize()).leftJustified(GetSize(), '\0');
  WriteIfChanged(
      padded, [&] { return ReadSwappedStringValue(address, GetSize()); },
      [&] { m_MemoryCard->WriteSwappedString(address, padded, GetSize()); });
}

void TCustomMemoryCardProperty::WriteInt56Value(int address, int64_t value) {
  WriteIfChanged(
      value, [&] { return ReadInt56Value(address); }, [&] { m_MemoryCard->WriteInt56(address, value); });
}

void TCustomMemoryCardProperty::WriteRawBytesValue(int address, const QByteArray &bytes) {
  // Nothing is padded or cut here, so bytes of another length than those read count as a change.
  WriteIfChanged(
      bytes, [&] { return ReadRawBytesValue(address); },
      [&] { m_MemoryCard->WriteRawBytes(address, bytes); });
}

void TCustomMemoryCardProperty::WriteWordValue(int address, uint16_t value) {
  WriteIfChanged(
      value, [&] { return ReadWordValue(address); }, [&] { m_MemoryCard->WriteWord(address, value); });
}

// --- backup groups

bool TCustomMemoryCardProperty::IsCopyingBackup() {
  return CopyingBackup;
}

TBackupMemoryCardPropertyCollection *TCustomMemoryCardProperty::BackupGroup() {
  if (!m_BackupGroup)
    m_BackupGroup = QXCreate<TBackupMemoryCardPropertyCollection>();
  return m_BackupGroup.get();
}

void TCustomMemoryCardProperty::AddBackup(TCustomMemoryCardProperty *other) {
  // The IndexOf test ends the mutual recursion below. It also creates the group, which the next
  // lines use without a null test.
  if (!other || other == this || BackupGroup()->IndexOf(other) >= 0)
    return;
  m_BackupGroup->Add(other);
  // Copy the list: the calls below may add to it.
  const std::vector<TCustomMemoryCardProperty *> members(m_BackupGroup->begin(), m_BackupGroup->end());
  // Links all partners with each other. If A holds B and C is added, A lists B and C; B then takes
  // C, and C takes B and A, so a change to one of the three reaches the other two.
  for (TCustomMemoryCardProperty *member : members) {
    member->AddBackup(other);
    member->AddBackup(this);
  }
}

void TCustomMemoryCardProperty::UpdateBackups() {
  if (CopyingBackup || !m_BackupGroup)
    return;
  TBackupCopy copy;
  for (TCustomMemoryCardProperty *member : *m_BackupGroup)
    member->Assign(this);
}

// --- relations and assignment

void TCustomMemoryCardProperty::SetRelation(TMemoryCardPropertyRelation *relation) {
  // The first relation stays; later calls have no effect, even with null.
  if (!m_Relation)
    m_Relation = relation;
}

void TCustomMemoryCardProperty::Assign(const TQXPersistentBase *Source) {
  // The call is turned round so that the source's AssignTo decides what is copied.
  if (const auto *source = dynamic_cast<const TCustomMemoryCardProperty *>(Source))
    source->AssignTo(this);
  else
    TSmartCardProperty::Assign(Source);
}

void TCustomMemoryCardProperty::AssignTo(TQXPersistentBase *Dest) const {
  auto *dest = dynamic_cast<TCustomMemoryCardProperty *>(Dest);
  if (!dest) {
    TSmartCardProperty::AssignTo(Dest);
    return;
  }
  // A backup keeps its own address. Taking over the source's would make both properties refer to
  // the same bytes and leave no second copy.
  if (CopyingBackup)
    return;
  // The qualified call bypasses the Assign override above, which would lead straight back here
  // without end.
  dest->TSmartCardProperty::Assign(this);
  dest->m_Address = m_Address;
  dest->m_Relative = m_Relative;
}
