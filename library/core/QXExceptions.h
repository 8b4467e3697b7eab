#pragma once

// The exception classes every layer above platform/ raises. A message is the
// German text the operator sees.
#include "library/core/QXResourceString.h"

#include <QString>
#include <exception>

// Base of the platform-level exceptions (the original's Exception).
class Exception : public std::exception {
public:
  explicit Exception(QString message) : m_Message(std::move(message)), m_Utf8(m_Message.toUtf8()) {}
  ~Exception() override = default;

  const QString &Message() const { return m_Message; }
  void SetMessage(const QString &message) {
    m_Message = message;
    m_Utf8 = message.toUtf8();
  }
  const char *what() const noexcept override { return m_Utf8.constData(); }

private:
  QString m_Message;
  QByteArray m_Utf8;
};

// The silent abort: ends an operation without showing anything to the operator.
class EAbort : public Exception {
public:
  using Exception::Exception;
};

QX_RESOURCESTRING(SRangeError, "QXExceptions", "Fehler bei Bereichsprüfung");

// A value does not fit the range of its destination.
class ERangeError : public Exception {
public:
  explicit ERangeError(QString message = SRangeError.Load()) : Exception(std::move(message)) {}
};

// A text or format could not be converted.
class EConvertError : public Exception {
public:
  using Exception::Exception;
};

// Base of the library's own exceptions.
class EQXException : public Exception {
public:
  using Exception::Exception;
};
