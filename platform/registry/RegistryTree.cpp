/*
 * Holds registry keys as a tree in which each key owns its sub-keys and values. Sub-keys sit in a
 * map under their case-folded names and are listed in that order; values sit in a vector that is
 * searched one by one. Find and Create walk a path from the key they are called on, one name per
 * level, and the methods that change a key return whether anything changed. Pointers handed out
 * stay owned by the tree.
 */
#include "platform/registry/RegistryTree.h"

#include <algorithm>

namespace qxreg {

namespace {

QString Folded(const QString &name) {
  return name.toCaseFolded();
}

bool SameName(const QString &a, const QString &b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

RegistryValue RegistryValue::String(const QString &name, const QString &text) {
  RegistryValue value;
  value.name = name;
  value.text = text;
  return value;
}

RegistryValue RegistryValue::Integer(const QString &name, quint32 number) {
  RegistryValue value;
  value.name = name;
  value.type = REG_DWORD;
  value.number = number;
  return value;
}

RegistryValue RegistryValue::Bytes(const QString &name, quint32 type, const QByteArray &bytes) {
  RegistryValue value;
  value.name = name;
  value.type = type;
  value.bytes = bytes;
  return value;
}

bool RegistryValue::SameData(const RegistryValue &other) const {
  // The name is left out. Comparing all data fields whatever the type works because the factories
  // leave the unused ones at their defaults.
  return type == other.type && text == other.text && number == other.number && bytes == other.bytes;
}

TRegDataType RegistryValue::DataType() const {
  switch (type) {
  case REG_SZ:
    return rdString;
  case REG_DWORD:
    return rdInteger;
  case REG_BINARY:
    return rdBinary;
  default:
    return rdUnknown;
  }
}

int RegistryValue::DataSize() const {
  switch (type) {
  case REG_SZ:
    // "abc" counts (3 + 1) * 2 = 8 bytes; an empty text still counts 2.
    return int((text.size() + 1) * 2);
  case REG_DWORD:
    return 4;
  default:
    return int(bytes.size());
  }
}

bool IsValidKeyName(const QString &name) {
  if (name.isEmpty() || name.size() > 255 || name.contains(QLatin1Char('\\')))
    return false;
  const bool hasControl = std::any_of(name.begin(), name.end(),
                                      [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
  // An unpaired surrogate does not survive the round trip through UTF-8, so such a name is
  // refused.
  return !hasControl && QString::fromUtf8(name.toUtf8()) == name;
}

RegistryKey *RegistryKey::Child(const QString &name) const {
  const auto it = m_children.find(Folded(name));
  return it == m_children.end() ? nullptr : it->second.get();
}

const RegistryKey *RegistryKey::Find(const QStringList &path) const {
  // An empty path returns this key itself.
  const RegistryKey *key = this;
  for (const QString &name : path) {
    key = key->Child(name);
    if (!key)
      return nullptr;
  }
  return key;
}

RegistryKey *RegistryKey::Find(const QStringList &path) {
  return const_cast<RegistryKey *>(std::as_const(*this).Find(path));
}

bool RegistryKey::Create(const QStringList &path) {
  bool created = false;
  RegistryKey *key = this;
  for (const QString &name : path) {
    // The lookup inserts an empty slot for a new name, filled at once because the other methods
    // expect a key in each slot. An existing key keeps its spelling. Names are not checked here.
    auto &slot = key->m_children[Folded(name)];
    if (!slot) {
      slot = std::make_unique<RegistryKey>(name);
      created = true;
    }
    key = slot.get();
  }
  return created;
}

bool RegistryKey::RemoveChild(const QString &name) {
  // Destroys the whole branch, so pointers into it from Find or Children become invalid.
  return m_children.erase(Folded(name)) > 0;
}

QStringList RegistryKey::ChildNames() const {
  QStringList names;
  for (const auto &[folded, child] : m_children)
    names << child->Name();
  return names;
}

std::vector<const RegistryKey *> RegistryKey::Children() const {
  std::vector<const RegistryKey *> children;
  for (const auto &[folded, child] : m_children)
    children.push_back(child.get());
  return children;
}

std::ptrdiff_t RegistryKey::IndexOf(const QString &name) const {
  const auto it = std::find_if(m_values.begin(), m_values.end(),
                               [&](const RegistryValue &value) { return SameName(value.name, name); });
  return it == m_values.end() ? -1 : it - m_values.begin();
}

const RegistryValue *RegistryKey::Value(const QString &name) const {
  const auto index = IndexOf(name);
  // Points into m_values, so it must not be kept once a value is added or removed.
  return index < 0 ? nullptr : &m_values[std::size_t(index)];
}

QStringList RegistryKey::ValueNames() const {
  QStringList names;
  for (const RegistryValue &value : m_values)
    names << value.name;
  return names;
}

bool RegistryKey::SetValue(const RegistryValue &value) {
  const auto index = IndexOf(value.name);
  if (index < 0) {
    m_values.push_back(value);
    return true;
  }
  RegistryValue *existing = &m_values[std::size_t(index)];
  if (existing->SameData(value))
    return false;
  // The assignment copies the name too, so the first spelling is put back: setting COUNT where
  // Count exists changes the data and leaves Count.
  const QString keptName = existing->name;
  *existing = value;
  existing->name = keptName;
  return true;
}

bool RegistryKey::RemoveValue(const QString &name) {
  const auto index = IndexOf(name);
  if (index < 0)
    return false;
  m_values.erase(m_values.begin() + index);
  return true;
}

} // namespace qxreg
