#pragma once

// The in-memory content of one registry root: keys with sub-keys and values.
// Names compare ignoring case and keep the case they were created with.
#include "platform/registry/RegistryTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <map>
#include <memory>
#include <vector>

namespace qxreg {

struct RegistryValue {
  QString name;          // "" is the key's default value
  quint32 type = REG_SZ; // REG_SZ, REG_DWORD, REG_BINARY or any other raw type
  QString text;          // REG_SZ
  quint32 number = 0;    // REG_DWORD
  QByteArray bytes;      // REG_BINARY and unknown types

  static RegistryValue String(const QString &name, const QString &text);
  static RegistryValue Integer(const QString &name, quint32 number);
  static RegistryValue Bytes(const QString &name, quint32 type, const QByteArray &bytes);

  bool SameData(const RegistryValue &other) const;
  TRegDataType DataType() const;
  // Size in bytes as the Windows registry reports it (strings as UTF-16 with terminator).
  int DataSize() const;
};

// A key name: not empty, at most 255 characters, no backslash, no control character,
// and storable as UTF-8 unchanged.
bool IsValidKeyName(const QString &name);

class RegistryKey {
public:
  explicit RegistryKey(QString name = {}) : m_name(std::move(name)) {}

  const QString &Name() const { return m_name; }

  const RegistryKey *Find(const QStringList &path) const;
  RegistryKey *Find(const QStringList &path);
  // Creates the missing keys of the path; returns whether any key was created.
  bool Create(const QStringList &path);
  bool RemoveChild(const QString &name);
  QStringList ChildNames() const;
  std::vector<const RegistryKey *> Children() const;

  const RegistryValue *Value(const QString &name) const;
  const std::vector<RegistryValue> &Values() const { return m_values; }
  QStringList ValueNames() const;
  // Stores the value under the case of an existing name; returns whether anything changed.
  bool SetValue(const RegistryValue &value);
  bool RemoveValue(const QString &name);

private:
  RegistryKey *Child(const QString &name) const;
  std::ptrdiff_t IndexOf(const QString &name) const;

  QString m_name;
  std::map<QString, std::unique_ptr<RegistryKey>> m_children; // by case-folded name
  std::vector<RegistryValue> m_values;                        // in order of creation
};

} // namespace qxreg
