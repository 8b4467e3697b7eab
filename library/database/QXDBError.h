#pragma once

// The error of the database layer: the operator's text, and the database's own
// text for the log.
#include "library/core/QXExceptions.h"

class EQXDatabaseError : public EQXException {
public:
  explicit EQXDatabaseError(QString message, QString databaseText = QString())
      : EQXException(std::move(message)), m_databaseText(std::move(databaseText)) {}

  // The driver's or server's message, empty when the error is our own.
  const QString &DatabaseText() const { return m_databaseText; }

private:
  QString m_databaseText;
};
