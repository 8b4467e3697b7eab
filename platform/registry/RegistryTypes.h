#pragma once

// Root keys, access rights, data types and the error of the registry store.
#include <QString>
#include <QtGlobal>
#include <stdexcept>

using HKEY = quint32;

inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr HKEY HKEY_USERS = 0x80000003u;
inline constexpr HKEY HKEY_PERFORMANCE_DATA = 0x80000004u;
inline constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;
inline constexpr HKEY HKEY_DYN_DATA = 0x80000006u;

// Access rights asked for when a key is opened.
inline constexpr quint32 KEY_QUERY_VALUE = 0x0001u;
inline constexpr quint32 KEY_SET_VALUE = 0x0002u;
inline constexpr quint32 KEY_CREATE_SUB_KEY = 0x0004u;
inline constexpr quint32 KEY_ENUMERATE_SUB_KEYS = 0x0008u;
inline constexpr quint32 KEY_NOTIFY = 0x0010u;
inline constexpr quint32 KEY_READ = 0x20019u;
inline constexpr quint32 KEY_WRITE = 0x20006u;
inline constexpr quint32 KEY_ALL_ACCESS = 0xF003Fu;

// Raw value types as stored; any other number is kept as a value of unknown type.
inline constexpr quint32 REG_SZ = 1u;
inline constexpr quint32 REG_BINARY = 3u;
inline constexpr quint32 REG_DWORD = 4u;

enum TRegDataType { rdUnknown, rdString, rdInteger, rdBinary };

// Raised when a value cannot be read as asked or a change cannot be stored.
class ERegistryError : public std::runtime_error {
public:
  explicit ERegistryError(const QString &message)
      : std::runtime_error(message.toStdString()), m_message(message) {}

  const QString &Message() const { return m_message; }

private:
  QString m_message;
};
