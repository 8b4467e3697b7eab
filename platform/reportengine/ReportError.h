#pragma once

// The one exception of the report engine: a template that cannot be read, an
// expression that cannot be parsed or evaluated, a report that cannot be laid
// out or written. The message is the German text the operator sees.
#include <QString>

#include <stdexcept>

class EReportError : public std::runtime_error {
public:
  explicit EReportError(const QString &message)
      : std::runtime_error(message.toStdString()), m_Message(message) {}

  const QString &Message() const { return m_Message; }

private:
  QString m_Message;
};
