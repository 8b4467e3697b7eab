#pragma once

// The exception classes every layer above platform/ raises. A message is the
// German text the operator sees.
#include <QString>
#include <exception>

// Base of the platform-level exceptions (the original's Exception).
class Exception : public std::exception {
public:
  explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
  ~Exception() override = default;

  const QString &Message() const { return m_message; }
  void SetMessage(const QString &message) {
    m_message = message;
    m_utf8 = message.toUtf8();
  }
  const char *what() const noexcept override { return m_utf8.constData(); }

private:
  QString m_message;
  QByteArray m_utf8;
};

// The silent abort: ends an operation without showing anything to the operator.
class EAbort : public Exception {
public:
  using Exception::Exception;
};

// A value does not fit the range of its destination.
class ERangeError : public Exception {
public:
  explicit ERangeError(QString message = QStringLiteral("Fehler bei Bereichsprüfung"))
      : Exception(std::move(message)) {}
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
