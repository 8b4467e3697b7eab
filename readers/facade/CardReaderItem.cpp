/*
 * Copies a reader's current description into a list entry, and turns the settings of a device into
 * bytes and back. AssignFrom fills the entries; TCardReaderList keeps them and deletes them only
 * when it owns them. Settings go out through SaveToRegistry, which wraps SaveToStream, and return
 * through CreateFromRegistry and CreateFromStream. There the class name at the head of the stream
 * picks the class to create, before that class reads its own fields.
 */
#include "readers/facade/CardReaderItem.h"

#include "cards/model/CardStreamIO.h"
#include "platform/registry/Registry.h"

#include <QBuffer>

#include <algorithm>

// --- TCardReaderItem

TCardReaderItem::~TCardReaderItem() = default;

void TCardReaderItem::AssignFrom(TAbstractCardReaderItem &Source) {
  m_Name = Source.GetName();
  m_Capabilities = Source.GetCapabilities();
  // Cleared first, so that a text the source does not set ends up empty instead of surviving from
  // an earlier call.
  m_Info = {};
  Source.GetInfo(m_Info);
  m_SettingsClass = Source.GetSettingsClass();
  if (!m_SettingsClass)
    return;
  if (!m_Settings)
    m_Settings = TCardReaderSettings::CreateOfClass(*m_SettingsClass, &Source);
  // A source can name a settings class and still return no object; m_Settings then stays as it is.
  if (TCardReaderSettings *settings = Source.GetReaderSettings())
    m_Settings->Assign(settings);
}

QString TCardReaderItem::DisplayName() const {
  return m_Name.isEmpty() ? ClassName() : m_Name;
}

// --- TCardReaderList

TCardReaderList::TCardReaderList(bool ownsItems) : m_OwnsItems(ownsItems) {}

TCardReaderList::~TCardReaderList() {
  Clear();
}

int TCardReaderList::Add(TCardReaderItem *Item) {
  m_Items.push_back(Item);
  return Count() - 1;
}

TCardReaderItem *TCardReaderList::Items(int Index) const {
  return Index >= 0 && Index < Count() ? m_Items[Index] : nullptr;
}

int TCardReaderList::IndexOf(const TCardReaderItem *Item) const {
  const auto found = std::find(m_Items.begin(), m_Items.end(), Item);
  return found == m_Items.end() ? -1 : static_cast<int>(found - m_Items.begin());
}

void TCardReaderList::Clear() {
  // The list is emptied before the first delete, so an entry's destructor that looks at it finds
  // no pointers to freed entries.
  std::vector<TCardReaderItem *> items = std::exchange(m_Items, {});
  if (m_OwnsItems)
    for (TCardReaderItem *item : items)
      delete item;
}

void TCardReaderList::AssignTo(TQXPersistentBase *Dest) const {
  auto *list = dynamic_cast<TCardReaderList *>(Dest);
  if (!list) {
    TQXPersistent::AssignTo(Dest);
    return;
  }
  // Entries are compared by address, not by content: A, B assigned to a list holding B gives B, A.
  // Only pointers are copied, so at most one of the two lists may own them.
  for (TCardReaderItem *item : m_Items)
    if (list->IndexOf(item) < 0)
      list->Add(item);
}

// --- TCardReaderSettings

void TCardReaderSettings::LoadFromStream(QIODevice &Stream) {
  (void)Stream;
}

void TCardReaderSettings::SaveToStream(QIODevice &Stream) const {
  // A 21-character class name gives the length bytes 15 00 00 00 and then 21 bytes, so a
  // descendant's fields start at offset 25.
  const QByteArray name = ClassName().toLatin1();
  WriteStreamUInt32(Stream, quint32(name.size()));
  WriteStreamBytes(Stream, name);
}

void TCardReaderSettings::SaveToRegistry(TRegistry &Registry) const {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  // The virtual call includes the descendant's fields. The registry is touched only after the
  // whole stream is built, so an exception here leaves the stored value unchanged.
  SaveToStream(buffer);
  Registry.WriteBinaryData(QString::fromLatin1(SmartCardReaderValueName), buffer.data());
}

std::unique_ptr<TCardReaderSettings> TCardReaderSettings::CreateOfClass(const TQXClassInfo &Class,
                                                                        TAbstractCardReaderItem *reader) {
  auto settings = QXCreateAs<TCardReaderSettings>(Class);
  settings->SetReader(reader);
  return settings;
}

std::unique_ptr<TCardReaderSettings> TCardReaderSettings::CreateFromStream(TAbstractCardReaderItem *reader,
                                                                           QIODevice &Stream) {
  // A stream of 3 bytes cannot hold the length and counts as no settings, not as an error.
  if (Stream.bytesAvailable() < 4)
    return nullptr;
  const qint32 length = qint32(ReadStreamUInt32(Stream));
  const QString name = QString::fromLatin1(ReadStreamBytes(Stream, length));
  const TQXClassInfo *info = FindClassByName(name);
  if (!info)
    throw EQXException(Format(SClassNotRegistered.Load(), {name}));
  auto settings = CreateOfClass(*info, reader);
  // The stream now stands just behind the class name, so an override must read only its own
  // fields, in the order its SaveToStream wrote them.
  settings->LoadFromStream(Stream);
  return settings;
}

std::unique_ptr<TCardReaderSettings> TCardReaderSettings::CreateFromRegistry(TAbstractCardReaderItem *reader,
                                                                             TRegistry &Registry) {
  const QString valueName = QString::fromLatin1(SmartCardReaderValueName);
  if (Registry.GetDataSize(valueName) <= 0)
    return nullptr;
  QByteArray bytes = Registry.ReadBinaryData(valueName);
  // QBuffer works on this array itself, not on a copy, so bytes has to outlive buffer.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  return CreateFromStream(reader, buffer);
}
